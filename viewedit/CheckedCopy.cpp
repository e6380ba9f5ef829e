#include "viewedit/CheckedCopy.h"

#include <cstring>
#include <memory>

#include "app/settings/DataFiles.h"
#include "app/settings/OwnTemporaryFiles.h"
#include "base/io/StdFile.h"
#include "base/os/PathNormalizer.h"
#include "base/strings/Utf16String.h"
#include "platform/win32.h"

namespace {

const uint32_t ChunkBytes = 65536;

// Up to n bytes, fewer only at the end of the file; 0 or the error.
uint32_t ReadChunk(StdFile& file, unsigned char* buffer, uint32_t n, uint32_t& got) {
    got = 0;
    while (got < n) {
        uint32_t count = 0;
        uint32_t error = file.Read(buffer + got, n - got, &count);
        got += count;
        if (error == StdFile::EndOfFile)
            return 0;
        if (error != 0)
            return error;
    }
    return 0;
}

// Every byte of one open file into another, from the start of both; the
// target ends where the source ended.
uint32_t CopyContents(StdFile& in, StdFile& out) {
    uint32_t error = out.Seek(0);
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[ChunkBytes]);
    int64_t total = 0;
    for (uint32_t got = ChunkBytes; error == 0 && got == ChunkBytes;) {
        error = ReadChunk(in, buffer.get(), ChunkBytes, got);
        if (error == 0 && got > 0)
            error = out.Write(buffer.get(), got);
        total += got;
    }
    if (error == 0)
        error = out.Flush();
    if (error == 0)
        error = out.Truncate(total);
    return error;
}

// 0 when two open files hold the same bytes from their starts,
// ERROR_WRITE_FAULT when they differ, or the error of a read.
uint32_t CompareContents(StdFile& a, StdFile& b) {
    uint32_t error = a.Seek(0);
    if (error == 0)
        error = b.Seek(0);
    std::unique_ptr<unsigned char[]> left(new unsigned char[ChunkBytes]);
    std::unique_ptr<unsigned char[]> right(new unsigned char[ChunkBytes]);
    for (uint32_t n = ChunkBytes; error == 0 && n == ChunkBytes;) {
        uint32_t m = 0;
        error = ReadChunk(a, left.get(), ChunkBytes, n);
        if (error == 0)
            error = ReadChunk(b, right.get(), ChunkBytes, m);
        if (error == 0 && (n != m || memcmp(left.get(), right.get(), n) != 0))
            error = ERROR_WRITE_FAULT;
    }
    return error;
}

// Copies `from` into `to` and reads both back to compare them.
uint32_t CopyChecked(StdFile& from, StdFile& to) {
    uint32_t error = CopyContents(from, to);
    return error != 0 ? error : CompareContents(from, to);
}

}  // namespace

CCheckedCopy::CCheckedCopy(const Westring& path, const TFileIdentity& identity) : path(path), identity(identity) {}

CCheckedCopy::~CCheckedCopy() {
    if (made && !kept)
        copyFolder.Remove(copy.name, copy.identity, true);
}

HANDLE CCheckedCopy::OpenFile(bool write, uint32_t& error) {
    error = fileFolder.IsOpen() ? 0 : fileFolder.OpenRoot(ExtractDirectory(path));
    if (error != 0)
        return INVALID_HANDLE_VALUE;
    Utf16String name(ExtractFileName(path));
    HANDLE handle = write ? CreateFileAtW(fileFolder.Handle(), name.Data(), OPEN_EXISTING)
                          : OpenFileAtW(fileFolder.Handle(), name.Data());
    if (handle == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return handle;
    }
    TFileIdentity now;
    error = GetHandleIdentity(handle, now);
    if (error == 0 && now != identity)
        error = ERROR_FILE_INVALID;
    if (error != 0) {
        CloseHandle(handle);
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

uint32_t CCheckedCopy::Take() {
    // The user's own data folder first: the copy holds the user's text, and
    // the temporary folder may be everybody's. It is made there as a new
    // file (never through a name someone put there), the user's alone.
    const Westring folders[] = {
        ExtractDirectory(DataFilePath(DataFileIni, DataFileUserFolder)),
        GetTempDirectory(),
    };
    uint32_t error = ERROR_ALREADY_EXISTS;
    for (const Westring& folder : folders) {
        if (made)
            copyFolder.Remove(copy.name, copy.identity, true);
        made = false;
        if (copyFolder.OpenRoot(folder) != 0)
            continue;
        HANDLE handle = INVALID_HANDLE_VALUE;
        for (int n = 0; n < 1000 && handle == INVALID_HANDLE_VALUE; n++) {
            copyPath = ReplacingTemporaryName(copyFolder.PathOf(ExtractFileName(path)), n);
            Utf16String name(ExtractFileName(copyPath));
            handle = CreateFileAtW(copyFolder.Handle(), name.Data(), CREATE_NEW | FOLDER_CREATE_PRIVATE);
            if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
                break;
        }
        if (handle == INVALID_HANDLE_VALUE || copyFolder.Examine(ExtractFileName(copyPath), copy) != 0) {
            if (handle != INVALID_HANDLE_VALUE)
                CloseHandle(handle);
            continue;
        }
        made = true;
        StdFile out;
        out.Attach(handle, copyPath);
        HANDLE original = OpenFile(false, error);
        if (original == INVALID_HANDLE_VALUE)
            return error;
        StdFile in;
        in.Attach(original, path);
        error = CopyChecked(in, out);
        uint32_t closed = out.Close();
        if (error == 0)
            error = closed;
        if (error == 0)
            return 0;
    }
    return error;
}

uint32_t CCheckedCopy::PutBack() {
    uint32_t error = 0;
    HANDLE target = OpenFile(true, error);
    if (target == INVALID_HANDLE_VALUE)
        return error;
    StdFile out;
    out.Attach(target, path);
    Utf16String name(copy.name);
    HANDLE kept = OpenFileAtW(copyFolder.Handle(), name.Data());
    if (kept == INVALID_HANDLE_VALUE)
        return GetLastError();
    // Only the copy made goes back: another file given its name since (the
    // temporary folder may be everybody's) is not written into the file.
    TFileIdentity opened;
    if (GetHandleIdentity(kept, opened) != 0 || opened != copy.identity) {
        CloseHandle(kept);
        return ERROR_FILE_INVALID;
    }
    StdFile in;
    in.Attach(kept, copyPath);
    error = CopyChecked(in, out);
    uint32_t closed = out.Close();
    return error != 0 ? error : closed;
}
