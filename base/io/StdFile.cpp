/*
 * Opens files through OpenHandle, which builds the long-path form, the sharing flags and the
 * creation disposition, and then drives one buffer that holds either bytes read ahead of the
 * caller or bytes waiting to be written. filePos is where the handle stands, and Tell derives the
 * caller's position from it together with bufferCount and bufferPos. Turning from writing to
 * reading flushes first (SwitchToReading). Turning from reading to writing moves the handle back
 * to Tell, because reading has carried it past. Every failure goes through Keep, so Read and Write
 * can hand back the kept code before they touch the file.
 */
#include "base/io/StdFile.h"

#include <cstdlib>
#include <cstring>

#include "base/strings/Utf16String.h"

namespace {

// Indexed by the share level enum, 0 through 3; OpenHandle gives a level outside that range no
// sharing.
const DWORD ShareModes[] = {
    FILE_SHARE_READ | FILE_SHARE_WRITE,  // others may read and write
    FILE_SHARE_WRITE,                    // others may write
    FILE_SHARE_READ,                     // others may read
    0,                                   // no sharing
};

// Without ModeWrite the file must exist, whatever ModeCreate says. With write: Keep alone gives
// OPEN_EXISTING, Create with Keep gives OPEN_ALWAYS, Create alone gives CREATE_ALWAYS, and neither
// gives TRUNCATE_EXISTING, which empties an existing file and fails on a missing one.
DWORD CreationDisposition(int mode) {
    if (!(mode & StdFile::ModeWrite)) {
        return OPEN_EXISTING;
    }
    bool create = (mode & StdFile::ModeCreate) != 0;
    bool keep = (mode & StdFile::ModeKeep) != 0;
    if (keep) {
        return create ? OPEN_ALWAYS : OPEN_EXISTING;
    }
    return create ? CREATE_ALWAYS : TRUNCATE_EXISTING;
}

// Room for the resolved path, as the long-path form allows it.
const DWORD FullPathRoom = 4092;

}  // namespace

StdFile::StdFile()
    : handle(nullptr), lastError(0), buffer(static_cast<unsigned char*>(malloc(BufferSize))), bufferPos(0),
      bufferCount(0), bufferMode(BufferReading), filePos(0), shareLevel(0), textMode(false) {}

StdFile::StdFile(const Westring& path, int mode, int shareLevel) : StdFile() {
    if (!path.IsEmpty()) {
        Open(path, mode, shareLevel);
    }
}

StdFile::StdFile(const char* path, int mode, int shareLevel) : StdFile() {
    if (path != nullptr && *path != 0) {
        OpenNarrow(path, mode, shareLevel);
    }
}

StdFile::~StdFile() {
    Close();
    free(buffer);
}

// Any buffered byte blocks the change, read-ahead data as well as waiting writes, because both lie
// at offsets the new buffer would lose.
bool StdFile::SetBufferCapacity(uint32_t bytes) {
    if (bufferCount != 0 || bytes == 0) {
        return false;
    }
    unsigned char* grown = static_cast<unsigned char*>(malloc(bytes));
    if (grown == nullptr) {
        return false;
    }
    free(buffer);
    buffer = grown;
    bufferCapacity = bytes;
    bufferPos = 0;
    return true;
}

uint32_t StdFile::OpenNarrow(const char* narrowPath, int mode, int level) {
    return Open(Westring(narrowPath, CP_ACP), mode, level);
}

HANDLE StdFile::OpenHandle(const Westring& path, int mode, int level, uint32_t& error) {
    Utf16String given(path);
    const WCHAR* name = given.Data();
    // Everything but UNC and already prefixed paths is opened in the long-path
    // form, which takes only absolute paths.
    WCHAR longForm[4 + FullPathRoom];
    if (!(name[0] == '\\' && name[1] == '\\')) {
        // The resolved path is written after four characters left free for the prefix. When the
        // room is too small, GetFullPathNameW returns the size it needs, including the terminator,
        // so n >= FullPathRoom means the path did not fit.
        DWORD n = GetFullPathNameW(name, FullPathRoom, longForm + 4, nullptr);
        if (n == 0) {
            error = GetLastError();
            return INVALID_HANDLE_VALUE;
        }
        if (n >= FullPathRoom) {
            error = ERROR_FILENAME_EXCED_RANGE;
            return INVALID_HANDLE_VALUE;
        }
        longForm[0] = '\\';
        longForm[1] = '\\';
        longForm[2] = '?';
        longForm[3] = '\\';
        name = longForm;
    }

    DWORD access = 0;
    if (mode & ModeRead) {
        access |= GENERIC_READ;
    }
    if (mode & ModeWrite) {
        access |= GENERIC_WRITE;
    }
    DWORD share = (level >= 0 && level <= 3) ? ShareModes[level] : 0;
    HANDLE h = CreateFileW(name, access, share, nullptr, CreationDisposition(mode), 0, nullptr);
    error = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    return h;
}

// The new mode and path are recorded before Close, so the old file's waiting bytes are flushed
// first. Every buffer counter is then reset whether or not the new open succeeds.
uint32_t StdFile::Open(const Westring& newPath, int mode, int level) {
    textMode = (mode & ModeText) != 0;
    shareLevel = level;
    path = newPath;
    Close();
    lastError = 0;
    bufferPos = bufferCount = 0;
    bufferMode = BufferReading;
    filePos = 0;

    uint32_t error = 0;
    HANDLE h = OpenHandle(newPath, mode, level, error);
    if (h == INVALID_HANDLE_VALUE) {
        return Keep(error);
    }
    handle = h;
    // An appending writer starts at the end, and filePos takes that end so that Tell and Write
    // agree with the handle.
    if ((mode & ModeWrite) && (mode & ModeKeep)) {
        LARGE_INTEGER zero;
        LARGE_INTEGER end;
        zero.QuadPart = 0;
        if (!SetFilePointerEx(handle, zero, &end, FILE_END)) {
            return Keep(GetLastError());
        }
        filePos = end.QuadPart;
    }
    return 0;
}

void StdFile::Attach(HANDLE newHandle) {
    // Close keeps its own error, so lastError is cleared after it; the new handle starts clean
    // even when closing the old one failed.
    Close();
    handle = newHandle;
    lastError = 0;
    bufferPos = bufferCount = 0;
    bufferMode = BufferReading;
    filePos = 0;
}

void StdFile::Attach(HANDLE newHandle, const Westring& newPath) {
    Attach(newHandle);
    path = newPath;
    textMode = false;
}

uint32_t StdFile::Close() {
    if (handle == nullptr) {
        return 0;
    }
    uint32_t error = Flush();
    // The flush error wins over the close error, and Keep stores 0 on success, which also clears
    // the kept error.
    if (!CloseHandle(handle) && error == 0) {
        error = GetLastError();
    }
    handle = nullptr;
    bufferPos = bufferCount = 0;
    bufferMode = BufferReading;
    filePos = 0;
    return Keep(error);
}

uint32_t StdFile::WriteAll(const unsigned char* bytes, uint32_t n, uint32_t& written) {
    // A pipe or a full disk may take less than asked; write on until all is out.
    written = 0;
    while (written < n) {
        DWORD done = 0;
        if (!WriteFile(handle, bytes + written, n - written, &done, nullptr)) {
            return GetLastError();
        }
        // A write that succeeds but takes nothing would otherwise make this loop spin forever.
        if (done == 0) {
            return ERROR_WRITE_FAULT;
        }
        written += done;
    }
    return 0;
}

uint32_t StdFile::Flush() {
    lastError = 0;
    if (handle == nullptr) {
        return Keep(ERROR_INVALID_HANDLE);
    }
    if (bufferMode != BufferWriting || bufferCount == 0) {
        return 0;
    }
    uint32_t written = 0;
    uint32_t error = WriteAll(buffer, bufferCount, written);
    // filePos counts only what reached the file. For example, 4096 waiting bytes of which 1000
    // went out leave filePos 1000 further on and 3096 bytes moved to the front of the buffer.
    filePos += written;
    if (error != 0) {
        // What did not go out stays waiting for the next flush.
        memmove(buffer, buffer + written, bufferCount - written);
        bufferCount -= written;
        return Keep(error);
    }
    bufferCount = 0;
    bufferPos = 0;
    return 0;
}

bool StdFile::DropWaiting(uint32_t from, uint32_t to) {
    // Offsets count from the start of the waiting bytes. For example, with 10 waiting, from 2 to 5
    // moves bytes 5 to 9 down to 2 to 6 and leaves 7. An empty range (from == to) succeeds and
    // changes nothing.
    if (from > to || to > Waiting()) {
        return false;
    }
    memmove(buffer + from, buffer + to, bufferCount - to);
    bufferCount -= to - from;
    return true;
}

uint32_t StdFile::SwitchToReading() {
    if (bufferMode == BufferWriting) {
        if (Flush() != 0) {
            return lastError;
        }
        // The handle already stands where the flushed bytes ended, so reading resumes exactly at
        // Tell.
        bufferPos = bufferCount = 0;
        bufferMode = BufferReading;
    }
    return 0;
}

uint32_t StdFile::MoveHandle(int64_t position) {
    LARGE_INTEGER to;
    to.QuadPart = position;
    if (!SetFilePointerEx(handle, to, nullptr, FILE_BEGIN)) {
        return GetLastError();
    }
    return 0;
}

uint32_t StdFile::FillBuffer() {
    DWORD got = 0;
    // Emptying the buffer first means a failed read leaves nothing stale to hand out.
    bufferPos = bufferCount = 0;
    if (!ReadFile(handle, buffer, bufferCapacity, &got, nullptr)) {
        return GetLastError();
    }
    bufferCount = got;
    filePos += got;
    return 0;
}

uint32_t StdFile::Read(void* out, uint32_t n, uint32_t* count) {
    if (count != nullptr) {
        *count = 0;
    }
    // A kept error, EndOfFile included, stops every further read until something clears it.
    if (lastError != 0) {
        return lastError;
    }
    if (handle == nullptr) {
        return Keep(ERROR_INVALID_HANDLE);
    }
    if (SwitchToReading() != 0) {
        return lastError;
    }
    unsigned char* to = static_cast<unsigned char*>(out);
    uint32_t delivered = 0;
    uint32_t error = 0;
    while (delivered < n) {
        // For example, n = 10000 with 100 bytes left in the buffer: those 100 are copied first,
        // then the remaining 9900 are at least the 4096-byte capacity and go straight into the
        // caller's memory in one ReadFile.
        if (bufferPos == bufferCount && n - delivered >= bufferCapacity) {
            // A buffer's worth or more goes straight to the caller: one read
            // for a whole block, and no copy of it. The buffer then holds
            // nothing of where the handle has gone.
            bufferPos = bufferCount = 0;
            DWORD got = 0;
            if (!ReadFile(handle, to + delivered, n - delivered, &got, nullptr)) {
                error = GetLastError();
                break;
            }
            filePos += got;
            delivered += got;
            if (got == 0) {
                break;
            }
            continue;
        }
        if (bufferPos == bufferCount) {
            error = FillBuffer();
            if (error != 0 || bufferCount == 0) {
                break;
            }
        }
        uint32_t piece = bufferCount - bufferPos;
        if (piece > n - delivered) {
            piece = n - delivered;
        }
        memcpy(to + delivered, buffer + bufferPos, piece);
        bufferPos += piece;
        delivered += piece;
    }
    if (count != nullptr) {
        *count = delivered;
    }
    if (error != 0) {
        return Keep(error);
    }
    // A partial read still returns 0; EndOfFile is kept only when nothing at all came.
    if (delivered > 0 || n == 0) {
        return 0;
    }
    return Keep(EndOfFile);
}

uint32_t StdFile::ReadLine(char* out, int n) {
    if (n <= 0) {
        return lastError;
    }
    std::string line;
    const uint32_t result = ReadLineUpTo(line, static_cast<size_t>(n - 1));
    // At most n - 1 characters were taken, so the terminator always fits; n == 1 gives an empty
    // string and the kept error.
    memcpy(out, line.data(), line.size());
    out[line.size()] = 0;
    return result;
}

uint32_t StdFile::ReadLine(std::string& line) {
    return ReadLineUpTo(line, std::string::npos);
}

uint32_t StdFile::ReadLineUpTo(std::string& line, size_t most) {
    line.clear();
    // A line cut at `most` leaves its end (and the rest) for the next call.
    while (line.size() < most) {
        char c;
        uint32_t got = 0;
        // The bytes come one at a time through Read, so the buffer keeps this from costing one
        // system call per character.
        if (Read(&c, 1, &got) != 0 || got == 0) {
            break;
        }
        if (c == '\n' || c == 0) {
            break;
        }
        line += c;
    }
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.pop_back();
    }
    // An empty line read before an LF returns 0 because nothing was kept. At the end of the file
    // Read has kept EndOfFile, so that code comes back. A last line without an LF is returned with
    // 0, and the next call meets EndOfFile.
    return !line.empty() ? 0 : lastError;
}

uint32_t StdFile::Write(const void* bytes, uint32_t n) {
    if (lastError != 0) {
        return lastError;
    }
    if (handle == nullptr) {
        return Keep(ERROR_INVALID_HANDLE);
    }
    if (bufferMode == BufferReading) {
        // For example, with filePos 4096, bufferCount 4096 and bufferPos 100, the caller stands at
        // 100, so the handle is moved back there and the unread 3996 bytes are dropped.
        int64_t logical = Tell();
        if (logical != filePos) {
            uint32_t error = MoveHandle(logical);
            if (error != 0) {
                return Keep(error);
            }
            filePos = logical;
        }
        bufferPos = bufferCount = 0;
        bufferMode = BufferWriting;
    }
    const unsigned char* from = static_cast<const unsigned char*>(bytes);
    while (n > 0) {
        uint32_t piece = bufferCapacity - bufferCount;
        if (piece > n) {
            piece = n;
        }
        memcpy(buffer + bufferCount, from, piece);
        bufferCount += piece;
        from += piece;
        n -= piece;
        // A full buffer goes out before more is copied in; a failed flush keeps the unwritten
        // part, and the kept error stops later writes.
        if (bufferCount == bufferCapacity && Flush() != 0) {
            return lastError;
        }
    }
    return 0;
}

uint32_t StdFile::WriteText(const char* text) {
    if (!textMode) {
        return Write(text, static_cast<uint32_t>(strlen(text)));
    }
    // Each run up to an LF goes out as it is, the LF as CR LF.
    while (*text != 0) {
        const char* lf = strchr(text, '\n');
        uint32_t run = lf != nullptr ? static_cast<uint32_t>(lf - text) : static_cast<uint32_t>(strlen(text));
        if (run > 0 && Write(text, run) != 0) {
            return lastError;
        }
        if (lf == nullptr) {
            break;
        }
        if (Write("\r\n", 2) != 0) {
            return lastError;
        }
        text = lf + 1;
    }
    // In text mode the result is the kept error, which may come from before this call even when
    // the text is empty.
    return lastError;
}

uint32_t StdFile::WriteLine(const char* text) {
    // The CR LF follows only when the text itself was accepted.
    if (Write(text, static_cast<uint32_t>(strlen(text))) == 0) {
        Write("\r\n", 2);
    }
    return lastError;
}

int64_t StdFile::Tell() const {
    if (bufferMode == BufferWriting) {
        return filePos + bufferCount;
    }
    // For example, filePos 8192 after reading two 4096-byte buffers, with bufferPos 10 in the
    // second, gives 8192 - 4096 + 10 = 4106.
    return filePos - bufferCount + bufferPos;
}

uint32_t StdFile::Seek(int64_t position) {
    if (handle == nullptr) {
        return Keep(ERROR_INVALID_HANDLE);
    }
    if (SwitchToReading() != 0) {
        return lastError;
    }
    int64_t bufferStart = filePos - bufferCount;
    // A target inside what the buffer holds, including its very end, only moves bufferPos, with no
    // system call.
    if (position >= bufferStart && position <= filePos) {
        bufferPos = static_cast<uint32_t>(position - bufferStart);
        lastError = 0;
        return 0;
    }
    lastError = 0;
    bufferPos = bufferCount = 0;
    // The handle is moved only when it is not already at the target, and the buffer is emptied
    // either way.
    if (position != filePos) {
        uint32_t error = MoveHandle(position);
        if (error != 0) {
            return Keep(error);
        }
        filePos = position;
    }
    return 0;
}

uint32_t StdFile::Rewind() {
    // With an empty buffer, Seek can reuse nothing, so position 0 is read again from the handle.
    if (lastError == 0 && (shareLevel == ShareReadWrite || shareLevel == ShareWrite) && bufferMode == BufferReading) {
        // Others may have changed the file since it was buffered: Seek then
        // reads it afresh from the handle.
        bufferPos = bufferCount = 0;
    }
    return Seek(0);
}

uint32_t StdFile::SeekRelative(int32_t offset) {
    return Seek(Tell() + offset);
}

uint32_t StdFile::Truncate(int64_t position) {
    if (Flush() != 0) {
        return lastError;
    }
    // Reads and writes go on at the logical position; read data buffered from
    // beyond the new end must not be handed out.
    int64_t logical = Tell();
    uint32_t error = MoveHandle(position);
    if (error == 0 && !SetEndOfFile(handle)) {
        error = GetLastError();
    }
    // The return to the caller's position is attempted even after a failed cut; the cut's error is
    // kept in preference to this one.
    uint32_t back = MoveHandle(logical);
    bufferPos = bufferCount = 0;
    filePos = logical;
    if (error == 0) {
        error = back;
    }
    return Keep(error);
}

int64_t StdFile::GetSize() {
    if (handle == nullptr) {
        Keep(ERROR_INVALID_HANDLE);
        return 0;
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle, &size)) {
        Keep(GetLastError());
        return 0;
    }
    int64_t result = size.QuadPart;
    // Bytes still waiting in the buffer belong to the file already.
    if (bufferMode == BufferWriting && filePos + bufferCount > result) {
        result = filePos + bufferCount;
    }
    return result;
}

uint32_t StdFile::GetModifyTime(TTimestamp& time) {
    if (handle == nullptr) {
        return Keep(ERROR_INVALID_HANDLE);
    }
    FILETIME written;
    if (!GetFileTime(handle, nullptr, nullptr, &written)) {
        return Keep(GetLastError());
    }
    time = TTimestamp::FromFileTime(written);
    return 0;
}

uint32_t StdFile::GetModifyDosTime(uint16_t& date, uint16_t& time) {
    TTimestamp stamp;
    uint32_t error = GetModifyTime(stamp);
    // On failure date and time are left as they were.
    if (error == 0) {
        stamp.ToDosDateTime(date, time);
    }
    return error;
}
