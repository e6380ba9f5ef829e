/*
 * Reads a file through a small cache of BlockSize blocks, kept most recent first, with a
 * background thread that reads one block ahead. ByteAtSlow finds or loads the block for an offset.
 * LoadBlock takes the read-ahead buffer when it already holds that block, or else reads the block
 * itself, and then names the next block to read ahead from the direction of the last two blocks.
 * lock guards the handle, lastError and the read-ahead fields, because the thread seeks and reads
 * the same StdFile; ReadAt and Read go straight to the file under that lock. knownSize follows
 * what reads find, so the file may grow or shrink while it is open.
 */
#include "base/io/RandomFile.h"

#include <cstdlib>
#include <cstring>

#include "base/os/Threads.h"

namespace {

// Holds the reader's lock for one scope, so that every way out releases it.
class CLockHolder {
public:
    // Lock waits without a timeout.
    explicit CLockHolder(CMutex& mutex) : mutex(mutex) { mutex.Lock(INFINITE); }
    ~CLockHolder() { mutex.Unlock(); }
    CLockHolder(const CLockHolder&) = delete;
    CLockHolder& operator=(const CLockHolder&) = delete;

private:
    CMutex& mutex;
};

}  // namespace

CRandomFile::CRandomFile()
    : growing(false), knownSize(0), blockCount(0), currentBlock(nullptr), currentOffset(0), currentAvailable(0),
      readAheadOffset(-1), readAheadBuffer(nullptr), readAheadCount(0), quitReadAhead(false), position(0),
      openError(0) {
    for (int i = 0; i < MaxBlocks; i++) {
        blocks[i] = nullptr;
        blockOffsets[i] = -1;
        blockBytes[i] = 0;
    }
}

CRandomFile::CRandomFile(const Westring& path, int shareLevel) : CRandomFile() {
    Open(path, ModeRead, shareLevel);
}

CRandomFile::~CRandomFile() {
    Close();
}

uint32_t CRandomFile::Open(const Westring& path, int mode, int shareLevel) {
    return OpenWith([&] { return StdFile::Open(path, mode, shareLevel); });
}

uint32_t CRandomFile::Open(HANDLE handle, const Westring& path) {
    return OpenWith([&] {
        StdFile::Attach(handle, path);
        return uint32_t(0);
    });
}

template <typename Opener>
uint32_t CRandomFile::OpenWith(Opener open) {
    // Blocks cached from a previously open file are dropped before another is opened.
    DropBlocks();
    growing = false;
    position = 0;
    {
        // The read-ahead thread of a file still open may be reading it.
        CLockHolder hold(lock);
        readAheadOffset = -1;
        readAheadCount = 0;
        openError = open();
        if (openError != 0)
            return openError;
        knownSize = GetSize();
        openError = lastError;
    }
    // The read-ahead buffer is allocated once and kept across reopenings; if malloc fails,
    // WakeReadAhead never starts the thread.
    if (!readAheadBuffer)
        readAheadBuffer = static_cast<unsigned char*>(malloc(BlockSize));
    return openError;
}

uint32_t CRandomFile::FileError() {
    CLockHolder hold(lock);
    return lastError;
}

void CRandomFile::StopReadAhead() {
    if (!thread.IsValid())
        return;
    {
        // The quit flag is set under the lock. The event then wakes the thread so that it sees the
        // flag and leaves. request is reset after the join, so a later thread does not start from
        // a stale signal.
        CLockHolder hold(lock);
        quitReadAhead = true;
        readAheadOffset = -1;
    }
    request.Set();
    thread.WaitAndClose();
    request.Reset();
    quitReadAhead = false;
}

uint32_t CRandomFile::Close() {
    DropBlocks();
    StopReadAhead();
    // The buffer is freed only after StopReadAhead has joined the thread, so the thread can no
    // longer read into it.
    free(readAheadBuffer);
    readAheadBuffer = nullptr;
    readAheadCount = 0;
    readAheadOffset = -1;
    return StdFile::Close();
}

void CRandomFile::DropBlocks() {
    for (int i = 0; i < blockCount; i++) {
        free(blocks[i]);
        blocks[i] = nullptr;
        blockOffsets[i] = -1;
        blockBytes[i] = 0;
    }
    blockCount = 0;
    UpdateCurrent();
    // A block read ahead before the file changed would bring old bytes back.
    CLockHolder hold(lock);
    readAheadOffset = -1;
    readAheadCount = 0;
}

bool CRandomFile::NoticeShrink() {
    if (!IsOpen())
        return false;
    LARGE_INTEGER size;
    {
        // The read-ahead thread shares the handle.
        CLockHolder hold(lock);
        // Only a shrink is handled; an equal or larger size returns false.
        if (!GetFileSizeEx(handle, &size) || size.QuadPart >= knownSize)
            return false;
        // The file's own read buffer may hold bytes of what it was too.
        if (bufferMode == BufferReading)
            bufferPos = bufferCount = 0;
    }
    // Called after the held scope ends, since DropBlocks takes the lock itself.
    DropBlocks();
    SetKnownSize(size.QuadPart);
    return true;
}

void CRandomFile::UpdateCurrent() {
    // Only the front block serves the fast path, clipped to knownSize: a block at offset 0 holding
    // 100 bytes with knownSize 60 gives currentAvailable 60.
    if (blockCount == 0 || blockOffsets[0] >= knownSize) {
        currentBlock = nullptr;
        currentOffset = 0;
        currentAvailable = 0;
        return;
    }
    currentBlock = blocks[0];
    currentOffset = blockOffsets[0];
    uint64_t belowEnd = uint64_t(knownSize - blockOffsets[0]);
    currentAvailable = belowEnd < blockBytes[0] ? belowEnd : blockBytes[0];
}

// Moves a hit to the front and keeps the others in order, so the last slot is the least recently
// used, which a new load reuses.
void CRandomFile::MoveBlockToFront(int index) {
    if (index <= 0 || index >= blockCount)
        return;
    unsigned char* block = blocks[index];
    int64_t offset = blockOffsets[index];
    uint32_t bytes = blockBytes[index];
    for (int i = index; i > 0; i--) {
        blocks[i] = blocks[i - 1];
        blockOffsets[i] = blockOffsets[i - 1];
        blockBytes[i] = blockBytes[i - 1];
    }
    blocks[0] = block;
    blockOffsets[0] = offset;
    blockBytes[0] = bytes;
}

uint32_t CRandomFile::ByteAtSlow(int64_t offset) {
    if (!IsOpen() || offset < 0)
        return NoByte;
    bool pastEnd = offset >= knownSize;
    if (pastEnd && !growing)
        return NoByte;

    int64_t blockOffset = offset - offset % BlockSize;
    int slot = -1;
    for (int i = 0; i < blockCount; i++) {
        if (blockOffsets[i] == blockOffset) {
            slot = i;
            break;
        }
    }
    if (slot >= 0) {
        MoveBlockToFront(slot);
        // A byte beyond what the block held when it was read may have been
        // written since: with the growing flag, read the block again.
        if (!pastEnd && uint64_t(offset - blockOffset) < blockBytes[0]) {
            UpdateCurrent();
            return blocks[0][offset - blockOffset];
        }
        if (!growing) {
            UpdateCurrent();
            return NoByte;
        }
    } else {
        unsigned char* block;
        // Below MaxBlocks a new block is allocated; at the limit, the memory of the last, least
        // recently used slot is reused, and the shift below brings it to the front.
        if (blockCount < MaxBlocks) {
            block = static_cast<unsigned char*>(malloc(BlockSize));
            if (!block)
                return NoByte;
            blockCount++;
        } else {
            block = blocks[MaxBlocks - 1];
        }
        for (int i = blockCount - 1; i > 0; i--) {
            blocks[i] = blocks[i - 1];
            blockOffsets[i] = blockOffsets[i - 1];
            blockBytes[i] = blockBytes[i - 1];
        }
        blocks[0] = block;
        blockOffsets[0] = blockOffset;
        blockBytes[0] = 0;
    }

    uint32_t count = 0;
    // LoadBlock may swap blocks[0] with the read-ahead buffer, which is why it takes the pointer
    // by reference.
    uint32_t error = LoadBlock(blockOffset, blocks[0], count);
    if (error != 0) {
        // A block that failed to read holds no data: drop it rather than
        // serve its filler bytes later.
        free(blocks[0]);
        // Shifts the remaining blocks down over slot 0 to close the gap.
        for (int i = 0; i + 1 < blockCount; i++) {
            blocks[i] = blocks[i + 1];
            blockOffsets[i] = blockOffsets[i + 1];
            blockBytes[i] = blockBytes[i + 1];
        }
        blockCount--;
        blocks[blockCount] = nullptr;
        blockOffsets[blockCount] = -1;
        blockBytes[blockCount] = 0;
        UpdateCurrent();
        return NoByte;
    }
    blockBytes[0] = count;

    // The file grew, or shrank, since it was opened. A block past the end
    // that gave nothing says only that the file ends before it: never that
    // it reaches that far.
    int64_t end = blockOffset + count;
    // For example, a block at offset 0 that gives 100 bytes raises a knownSize of 60 to 100; if
    // knownSize was 500, the short read lowers it to 100. A read of 0 bytes never raises it.
    if ((count > 0 && end > knownSize) || (count < uint32_t(BlockSize) && end < knownSize))
        knownSize = end;
    UpdateCurrent();
    if (offset >= knownSize)
        return NoByte;
    return blocks[0][offset - blockOffset];
}

uint32_t CRandomFile::LoadBlock(int64_t blockOffset, unsigned char*& block, uint32_t& count) {
    int64_t next = -1;
    {
        CLockHolder hold(lock);
        // The read-ahead buffer is handed over by swapping pointers, not by copying; the caller's
        // old block becomes the next read-ahead buffer.
        if (lastError == 0 && readAheadOffset == blockOffset && readAheadCount > 0) {
            unsigned char* swap = block;
            block = readAheadBuffer;
            readAheadBuffer = swap;
            count = readAheadCount;
            readAheadCount = 0;
        } else {
            count = 0;
            uint32_t error = Seek(blockOffset);
            if (error == 0)
                error = StdFile::Read(block, BlockSize, &count);
            // The end of the file counts as zero bytes, not as an error, so ByteAtSlow keeps the
            // empty block.
            if (error == EndOfFile) {
                count = 0;
                return 0;
            }
            if (error != 0) {
                memset(block, 0xFF, BlockSize);
                count = 0;
                return error;
            }
        }
        // A short block means the end has been reached, so nothing is read ahead.
        if (count < uint32_t(BlockSize))
            return 0;

        // If the block used before this one, now in slot 1, lies just below it, reading runs
        // forward and the next block is asked for. If it lies just above, reading runs backward
        // and the previous block is asked for, never below offset 0. With a single cached block
        // the file is taken as read forward.
        if (blockCount == 1 || (blockCount > 1 && blockOffsets[1] == blockOffset - BlockSize))
            next = blockOffset + BlockSize;
        else if (blockCount > 1 && blockOffsets[1] == blockOffset + BlockSize && blockOffset != 0)
            next = blockOffset - BlockSize;
        readAheadOffset = next;
        readAheadCount = 0;
    }
    // While readAheadHeld is set the thread is not woken; ReleaseReadAhead wakes it later if the
    // request is still pending.
    if (next != -1 && !readAheadHeld) {
        WakeReadAhead();
    }
    return 0;
}

void CRandomFile::WakeReadAhead() {
    // The thread starts with the first read-ahead: a file that fits in one
    // block never needs it, and a search through many small files would
    // otherwise start and join one thread for each.
    if (!thread.IsValid() && readAheadBuffer) {
        quitReadAhead = false;
        thread.Reset(StartThread(&CRandomFile::ReadAheadThread, this));
    }
    request.Set();
}

void CRandomFile::ReleaseReadAhead() {
    readAheadHeld = false;
    bool asked = false;
    {
        CLockHolder hold(lock);
        // A request is pending when an offset is named and nothing has yet been read for it.
        asked = readAheadOffset != -1 && readAheadCount == 0;
    }
    if (asked) {
        WakeReadAhead();
    }
}

unsigned __stdcall CRandomFile::ReadAheadThread(void* self) {
    static_cast<CRandomFile*>(self)->ReadAheadLoop();
    return 0;
}

void CRandomFile::ReadAheadLoop() {
    RaiseThreadPriority();
    for (;;) {
        // The whole read happens under the lock, so LoadBlock and ReadAt never see the shared
        // handle moved between its seek and its read.
        request.Wait(INFINITE);
        CLockHolder hold(lock);
        if (quitReadAhead)
            break;
        if (readAheadOffset != -1 && lastError == 0) {
            uint32_t count = 0;
            uint32_t error = Seek(readAheadOffset);
            if (error == 0)
                error = StdFile::Read(readAheadBuffer, BlockSize, &count);
            // A failed read leaves the count at 0, which LoadBlock treats as nothing read ahead.
            readAheadCount = error == 0 ? count : 0;
        }
        request.Reset();
    }
}

uint32_t CRandomFile::ReadAt(int64_t offset, void* buffer, uint32_t& count) {
    CLockHolder hold(lock);
    // count goes in as the room in the buffer and comes out as the bytes read.
    uint32_t room = count;
    count = 0;
    uint32_t error = Seek(offset);
    if (error != 0)
        return error;
    return StdFile::Read(buffer, room, &count);
}

uint32_t CRandomFile::Read(void* buffer, uint32_t n, uint32_t* count) {
    uint32_t got = n;
    uint32_t error = ReadAt(position, buffer, got);
    // The position advances by the bytes actually read. With a count pointer a short read is not
    // an error; without one it reports EndOfFile.
    position += got;
    if (count) {
        *count = got;
    } else if (error == 0 && got < n) {
        error = EndOfFile;
    }
    return error;
}

uint32_t CRandomFile::ReadLine(char* buffer, int size) {
    // A size of 1 gets only the terminator; a size of 0 or less writes nothing.
    if (size <= 1) {
        if (size == 1)
            buffer[0] = 0;
        return 0;
    }
    int length = 0;
    uint32_t error = 0;
    bool endSeen = false;
    while (length < size - 1) {
        char byte;
        uint32_t got = 0;
        error = Read(&byte, 1, &got);
        if (error != 0 || got == 0)
            break;
        if (byte == '\n' || byte == 0) {
            endSeen = true;
            break;
        }
        buffer[length++] = byte;
    }
    // Nothing read at all: the end of the file or a failure.
    if (length == 0 && !endSeen && error != 0) {
        buffer[0] = 0;
        return error;
    }
    // Trailing carriage returns are stripped, so CRLF lines come out like LF lines. A line longer
    // than size - 1 is split, and the rest comes on the next call.
    while (length > 0 && (buffer[length - 1] == '\r' || buffer[length - 1] == '\n'))
        length--;
    buffer[length] = 0;
    return 0;
}
