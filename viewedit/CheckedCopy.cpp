#include "viewedit/CheckedCopy.h"

#include <cstring>
#include <memory>

#include "app/settings/DataFiles.h"
#include "app/settings/ReplacingFile.h"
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

// Every byte of one file into another; the target is opened with the mode
// given and ends where the source ended.
uint32_t CopyContents(const Westring& from, const Westring& to, int toMode) {
    StdFile in;
    uint32_t error = in.Open(from, StdFile::ModeRead, StdFile::ShareReadWrite);
    if (error != 0)
        return error;
    StdFile out;
    error = out.Open(to, toMode, StdFile::ShareRead);
    if (error != 0)
        return error;
    error = out.Seek(0);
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
    uint32_t closed = out.Close();
    return error != 0 ? error : closed;
}

// 0 when two files hold the same bytes, ERROR_WRITE_FAULT when they differ,
// or the error of a read.
uint32_t CompareContents(const Westring& one, const Westring& other) {
    StdFile a, b;
    uint32_t error = a.Open(one, StdFile::ModeRead, StdFile::ShareReadWrite);
    if (error == 0)
        error = b.Open(other, StdFile::ModeRead, StdFile::ShareReadWrite);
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

}  // namespace

CCheckedCopy::CCheckedCopy(const Westring& path) : path(path) {}

CCheckedCopy::~CCheckedCopy() {
    if (made && !kept)
        DeleteFileW(Utf16String(copyPath).Data());
}

uint32_t CCheckedCopy::Take() {
    // The user's own data folder first: the copy holds the user's text, and
    // the temporary folder may be everybody's.
    const Westring folders[] = {
        AddTrailingBackslash(ExtractDirectory(DataFilePath(DataFileIni, DataFileUserFolder))),
        AddTrailingBackslash(GetTempDirectory()),
    };
    uint32_t error = ERROR_ALREADY_EXISTS;
    for (const Westring& folder : folders) {
        if (made)
            DeleteFileW(Utf16String(copyPath).Data());
        copyPath = CReplacingFile::FreeNameBeside(folder + ExtractFileName(path));
        made = false;
        if (copyPath.IsEmpty())
            continue;
        // Whatever this makes is this run's own: the name was free a moment ago.
        made = true;
        error = CopyContents(path, copyPath, StdFile::ModeWrite | StdFile::ModeCreate);
        if (error == 0)
            error = CompareContents(path, copyPath);
        if (error == 0)
            return 0;
    }
    return error;
}

uint32_t CCheckedCopy::PutBack() {
    uint32_t error = CopyContents(copyPath, path, StdFile::ModeWrite | StdFile::ModeKeep);
    if (error == 0)
        error = CompareContents(copyPath, path);
    return error;
}
