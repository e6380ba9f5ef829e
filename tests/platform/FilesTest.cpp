// Files and names: dispositions, reading and writing, positions, times,
// attributes, deleting, moving and copying with the Windows rules.
#include "platform/win32.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using qvtest::ReadFileBytes;
using qvtest::TempDir;
using qvtest::W;
using qvtest::WriteFileBytes;
using qvtest::WString;

HANDLE Open(const WString& path, DWORD access, DWORD disposition, DWORD flags = FILE_ATTRIBUTE_NORMAL,
            DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE) {
    // Every call goes through CreateFileW with no security attributes and no template handle. By
    // default it lets other handles read and write the same file, so the tests that pass a
    // narrower share mode are the ones that test sharing.
    return CreateFileW(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
}

bool Exists(const WString& path) {
    // Any failure of the attribute query counts as "missing". That includes a missing parent
    // directory, not only a missing file.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Each case says whether the file exists before the call, how it is opened, whether a handle comes
// back, and which last error follows. contentAfter is "" for a file that exists and is empty,
// which is different from nullptr.
struct DispositionCase {
    const char* what;
    bool exists;
    DWORD disposition;
    DWORD access;
    bool opens;
    DWORD error;               // GetLastError after the call
    const char* contentAfter;  // nullptr: the file does not exist afterwards
};

TEST(FilesTest, CreationDispositions) {
    // The table has ten rows: five dispositions, each tried on a missing and on an existing file.
    // For example, CREATE_ALWAYS on an existing "old" file succeeds but still sets
    // ERROR_ALREADY_EXISTS and leaves the file empty. OPEN_ALWAYS sets the same error but keeps
    // "old".
    const DispositionCase cases[] = {
        {"create new, missing", false, CREATE_NEW, GENERIC_WRITE, true, ERROR_SUCCESS, ""},
        {"create new, existing", true, CREATE_NEW, GENERIC_WRITE, false, ERROR_FILE_EXISTS, "old"},
        {"create always, missing", false, CREATE_ALWAYS, GENERIC_WRITE, true, ERROR_SUCCESS, ""},
        {"create always, existing", true, CREATE_ALWAYS, GENERIC_WRITE, true, ERROR_ALREADY_EXISTS, ""},
        {"open existing, missing", false, OPEN_EXISTING, GENERIC_READ, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"open existing, existing", true, OPEN_EXISTING, GENERIC_READ, true, ERROR_SUCCESS, "old"},
        {"open always, missing", false, OPEN_ALWAYS, GENERIC_WRITE, true, ERROR_SUCCESS, ""},
        {"open always, existing", true, OPEN_ALWAYS, GENERIC_WRITE, true, ERROR_ALREADY_EXISTS, "old"},
        {"truncate existing, missing", false, TRUNCATE_EXISTING, GENERIC_WRITE, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"truncate existing, existing", true, TRUNCATE_EXISTING, GENERIC_WRITE, true, ERROR_SUCCESS, ""},
    };
    TempDir dir;
    for (const DispositionCase& c : cases) {
        WString path = dir.Join(W("f.txt"));
        // Each case starts from a clean name, so the file left by the previous case cannot leak
        // into this one. The failure when nothing is there is ignored.
        DeleteFileW(path.c_str());
        if (c.exists) {
            ASSERT_TRUE(WriteFileBytes(path, "old"));
        }
        // The error slot is first filled with a value that no row expects. A row that expects
        // ERROR_SUCCESS therefore proves that the call itself cleared the error, not just that it
        // left it alone.
        SetLastError(12345);
        HANDLE h = Open(path, c.access, c.disposition);
        // The error is read at once, before any other call can overwrite it.
        DWORD error = GetLastError();
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
        }
        // Existence and content are checked only after the handle is closed, so the file is seen
        // as a later opener sees it.
        EXPECT_EQ(Exists(path), c.contentAfter != nullptr) << c.what;
        if (c.contentAfter) {
            EXPECT_EQ(ReadFileBytes(path), c.contentAfter) << c.what;
        }
    }
}

TEST(FilesTest, MissingDirectoryIsAPathError) {
    TempDir dir;
    HANDLE h = Open(dir.Join(W("nodir\\f.txt")), GENERIC_READ, OPEN_EXISTING);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesW(dir.Join(W("nodir\\f.txt")).c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesW(dir.Join(W("missing.txt")).c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // The error of a miss is the same asked once or twice, until another
    // error or SetLastError replaces it.
    EXPECT_EQ(GetFileAttributesW(dir.Join(W("nodir\\f.txt")).c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesW(dir.Join(W("missing.txt")).c_str()), INVALID_FILE_ATTRIBUTES);
    // SetLastError replaces the error left by the miss just before it. The next read returns only
    // the value that was set.
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(GetFileAttributesW(dir.Join(W("missing.txt")).c_str()), INVALID_FILE_ATTRIBUTES);
    // CloseHandle on a value that was never returned as a handle fails with FALSE and sets
    // ERROR_INVALID_HANDLE.
    EXPECT_EQ(CloseHandle(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x7FF0))), FALSE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(FilesTest, ReadWriteSeekTruncate) {
    TempDir dir;
    WString path = dir.Join(W("data.bin"));
    HANDLE h = Open(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    // The writes and seeks below trace one file. 11 bytes are written, the position is set to 6
    // and 5 bytes ("world") are read back. The position is then set to 11 - 6 = 5 and the file is
    // cut there, which leaves "hello".
    ASSERT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
    EXPECT_EQ(n, 11u);
    EXPECT_EQ(GetFileSize(h, nullptr), 11u);
    LARGE_INTEGER size;
    ASSERT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size.QuadPart, 11);

    EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
    char buf[16] = {};
    // The buffer holds 16 bytes, more than the file has left, so the read stops at the end and n
    // reports only the 5 bytes that exist.
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "world");
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));  // at the end: success with nothing
    EXPECT_EQ(n, 0u);

    LARGE_INTEGER distance;
    distance.QuadPart = -6;
    LARGE_INTEGER now;
    // With FILE_END the distance counts from the current size of 11, so -6 lands at 5. The new
    // position comes back through now.
    ASSERT_TRUE(SetFilePointerEx(h, distance, &now, FILE_END));
    EXPECT_EQ(now.QuadPart, 5);
    // SetEndOfFile cuts the file at the current position, so both size queries afterwards report
    // 5.
    ASSERT_TRUE(SetEndOfFile(h));
    EXPECT_EQ(GetFileSize(h, nullptr), 5u);

    // Before the start of the file.
    EXPECT_EQ(SetFilePointer(h, -10, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));

    // A 64-bit position through the high part; success is told by the last error.
    LONG high = 1;
    // A low part of the result can equal INVALID_SET_FILE_POINTER even when the call succeeds.
    // That is why the error is cleared first and then checked afterwards.
    SetLastError(ERROR_SUCCESS);
    // With high = 1 the target position is 2^32 + 16. The low part returns as 16 and high stays 1.
    // Moving past the end without writing does not grow the file, so it still reads back as
    // "hello".
    EXPECT_EQ(SetFilePointer(h, 16, &high, FILE_BEGIN), 16u);
    EXPECT_EQ(high, 1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_TRUE(FlushFileBuffers(h));
    EXPECT_EQ(GetFileType(h), static_cast<DWORD>(FILE_TYPE_DISK));
    CloseHandle(h);
    EXPECT_EQ(ReadFileBytes(path), "hello");
}

TEST(FilesTest, LongPathFormOpensTheSameFile) {
    // Files are opened in the "\\?\" form the buffered file uses.
    TempDir dir;
    WString path = dir.Join(W("long.txt"));
    ASSERT_TRUE(WriteFileBytes(path, "long"));
    // The same full path with the "\\?\" prefix in front reaches the same bytes, for reading and
    // for the attribute query alike.
    EXPECT_EQ(ReadFileBytes(W("\\\\?\\") + path), "long");
    EXPECT_NE(GetFileAttributesW((W("\\\\?\\") + path).c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(FilesTest, AccessIsChecked) {
    TempDir dir;
    WString path = dir.Join(W("r.txt"));
    ASSERT_TRUE(WriteFileBytes(path, "abc"));
    HANDLE h = Open(path, GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    // The handle was opened with GENERIC_READ only, so the write is refused with
    // ERROR_ACCESS_DENIED and the file keeps "abc".
    EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(h);
    // After the first close the handle value is stale, so a second close fails with
    // ERROR_INVALID_HANDLE.
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(ReadFileBytes(path), "abc");
}

TEST(FilesTest, FileTimesRoundTrip) {
    TempDir dir;
    WString path = dir.Join(W("t.txt"));
    ASSERT_TRUE(WriteFileBytes(path, "t"));
    HANDLE h = Open(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // 2020-01-02 03:04:05.1234567 and 2001-09-09 01:46:40 UTC, in 100-ns units since 1601.
    ULARGE_INTEGER write;
    write.QuadPart = 132224522451234567ULL;
    ULARGE_INTEGER access;
    access.QuadPart = 126444736000000000ULL;
    FILETIME ftWrite = {write.LowPart, write.HighPart};
    FILETIME ftAccess = {access.LowPart, access.HighPart};
    // A null creation time leaves it unchanged. The other two times are set to the exact 100-ns
    // values, down to the last digit.
    ASSERT_TRUE(SetFileTime(h, nullptr, &ftAccess, &ftWrite));
    FILETIME gotCreation, gotAccess, gotWrite;
    ASSERT_TRUE(GetFileTime(h, &gotCreation, &gotAccess, &gotWrite));
    EXPECT_EQ(gotWrite.dwLowDateTime, ftWrite.dwLowDateTime);
    EXPECT_EQ(gotWrite.dwHighDateTime, ftWrite.dwHighDateTime);
    EXPECT_EQ(gotAccess.dwLowDateTime, ftAccess.dwLowDateTime);
    EXPECT_EQ(gotAccess.dwHighDateTime, ftAccess.dwHighDateTime);
    CloseHandle(h);

    WIN32_FILE_ATTRIBUTE_DATA data;
    // After the handle is closed, the query by path shows the same write time. The time was stored
    // with the file, not kept only on the handle. The size of 1 is the single byte "t".
    ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, ftWrite.dwLowDateTime);
    EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, ftWrite.dwHighDateTime);
    EXPECT_EQ(data.nFileSizeLow, 1u);
}

TEST(FilesTest, DirectoriesOpenOnlyWithBackupSemantics) {
    TempDir dir;
    WString sub = dir.Join(W("sub"));
    ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
    // Creating a directory that already exists fails with ERROR_ALREADY_EXISTS. Creating one under
    // a missing parent fails with ERROR_PATH_NOT_FOUND.
    EXPECT_FALSE(CreateDirectoryW(sub.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(CreateDirectoryW(dir.Join(W("no\\such")).c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    // Without FILE_FLAG_BACKUP_SEMANTICS a directory cannot be opened and the call fails with
    // ERROR_ACCESS_DENIED. With the flag it opens, and its times can be read.
    HANDLE h = Open(sub, GENERIC_READ, OPEN_EXISTING);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    h = Open(sub, GENERIC_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME write;
    EXPECT_TRUE(GetFileTime(h, nullptr, nullptr, &write));
    CloseHandle(h);

    ASSERT_TRUE(WriteFileBytes(sub + W("\\f"), "x"));
    // A directory that still holds a file cannot be removed. RemoveDirectoryW on a file gives
    // ERROR_DIRECTORY, and DeleteFileW on a directory gives ERROR_ACCESS_DENIED. The file must go
    // first, then the directory.
    EXPECT_FALSE(RemoveDirectoryW(sub.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    EXPECT_FALSE(RemoveDirectoryW((sub + W("\\f")).c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
    EXPECT_FALSE(DeleteFileW(sub.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ASSERT_TRUE(DeleteFileW((sub + W("\\f")).c_str()));
    EXPECT_TRUE(RemoveDirectoryW(sub.c_str()));
    EXPECT_FALSE(Exists(sub));
}

TEST(FilesTest, DeleteOnClose) {
    TempDir dir;
    WString path = dir.Join(W("temp.tmp"));
    // The share mode here includes FILE_SHARE_DELETE. The file exists while the handle is open and
    // is gone once it closes.
    HANDLE h = Open(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(Exists(path));
    CloseHandle(h);
    EXPECT_FALSE(Exists(path));
}

TEST(FilesTest, ReadOnlyAttributeKeepsWritersAndDeletersOut) {
    TempDir dir;
    WString path = dir.Join(W("ro.txt"));
    ASSERT_TRUE(WriteFileBytes(path, "keep"));
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_NE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);

    // The read-only attribute makes DeleteFileW fail with ERROR_ACCESS_DENIED, and the content
    // stays.
    EXPECT_FALSE(DeleteFileW(path.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(ReadFileBytes(path), "keep");

    // Setting FILE_ATTRIBUTE_NORMAL clears read-only, after which the delete succeeds. A second
    // delete of the same name then reports ERROR_FILE_NOT_FOUND.
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_TRUE(DeleteFileW(path.c_str()));
    EXPECT_FALSE(Exists(path));
    EXPECT_FALSE(DeleteFileW(path.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(FilesTest, HiddenAttributeIsKept) {
    TempDir dir;
    WString path = dir.Join(W("h.txt"));
    ASSERT_TRUE(WriteFileBytes(path, "h"));
    EXPECT_EQ(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    // SetFileAttributesW replaces the whole set of attributes rather than adding to it. Setting
    // HIDDEN alone leaves READONLY clear, and NORMAL takes HIDDEN away again.
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
    DWORD attributes = GetFileAttributesW(path.c_str());
    EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_READONLY, 0u);
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);

    // A file made hidden and read-only from the start; the handle still writes.
    WString made = dir.Join(W("made.txt"));
    // Attributes passed at creation are applied to the new file. Read-only does not stop the
    // handle that created it from writing "ok".
    HANDLE h = Open(made, GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(h, "ok", 2, &n, nullptr));
    CloseHandle(h);
    attributes = GetFileAttributesW(made.c_str());
    EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_NE(attributes & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(ReadFileBytes(made), "ok");
}

TEST(FilesTest, MoveNeverReplaces) {
    TempDir dir;
    WString a = dir.Join(W("a.txt"));
    WString b = dir.Join(W("b.txt"));
    ASSERT_TRUE(WriteFileBytes(a, "A"));
    ASSERT_TRUE(WriteFileBytes(b, "B"));
    EXPECT_FALSE(MoveFileW(a.c_str(), b.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(ReadFileBytes(a), "A");
    EXPECT_EQ(ReadFileBytes(b), "B");

    WString c = dir.Join(W("c.txt"));
    EXPECT_TRUE(MoveFileW(a.c_str(), c.c_str()));
    EXPECT_FALSE(Exists(a));
    EXPECT_EQ(ReadFileBytes(c), "A");
    // After a successful move the old name is gone, so moving from it again fails with
    // ERROR_FILE_NOT_FOUND.
    EXPECT_FALSE(MoveFileW(a.c_str(), c.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // Directories move (rename) the same way.
    WString d1 = dir.Join(W("d1"));
    WString d2 = dir.Join(W("d2"));
    ASSERT_TRUE(CreateDirectoryW(d1.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(d2.c_str(), nullptr));
    // An existing directory is not replaced either. Renaming to a free name succeeds.
    EXPECT_FALSE(MoveFileW(d1.c_str(), d2.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(MoveFileW(d1.c_str(), dir.Join(W("d3")).c_str()));
}

TEST(FilesTest, MoveAcrossDrivesCopies) {
    // The test runs map S: to a second file system (/dev/shm) on both systems.
    if (GetDriveTypeW(W("S:\\").c_str()) != DRIVE_FIXED) {
        GTEST_SKIP() << "drive S: is not mapped";
    }
    TempDir dir;
    // MakeUnder returns an empty string when it cannot create a directory on S:, which the next
    // check catches.
    WString other = TempDir::MakeUnder(W("S:\\"));
    ASSERT_FALSE(other.empty());
    WString from = dir.Join(W("move.txt"));
    WString to = other + W("\\moved.txt");
    ASSERT_TRUE(WriteFileBytes(from, "across"));
    HANDLE h = Open(from, GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME stamp = {0x12345600, 0x01D5C0DE};
    // A fixed write time is set before the move so the check after it can tell whether the time
    // was carried to the other drive.
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &stamp));
    CloseHandle(h);

    // The move takes the file to another drive. The source disappears, and the target keeps both
    // the bytes and the last-write time.
    EXPECT_TRUE(MoveFileW(from.c_str(), to.c_str()));
    EXPECT_FALSE(Exists(from));
    EXPECT_EQ(ReadFileBytes(to), "across");
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExW(to.c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, stamp.dwLowDateTime);
    EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, stamp.dwHighDateTime);

    // Onto an existing file on the other drive: refused, both kept.
    ASSERT_TRUE(WriteFileBytes(from, "again"));
    // Across drives an existing target is refused in the same way, with ERROR_ALREADY_EXISTS, and
    // both files keep their content.
    EXPECT_FALSE(MoveFileW(from.c_str(), to.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(ReadFileBytes(from), "again");
    EXPECT_EQ(ReadFileBytes(to), "across");
    qvtest::RemoveTree(other);
}

TEST(FilesTest, CopyingAFileOntoItselfIsRefused) {
    TempDir dir;
    WString path = dir.Join(W("self.txt"));
    ASSERT_TRUE(WriteFileBytes(path, "precious"));
    // The copy's reader lets others read only; its writer is then refused.
    HANDLE reader = Open(path, GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    // The reader shares read access only, so a writer asking for GENERIC_WRITE gets
    // ERROR_SHARING_VIOLATION. Its CREATE_ALWAYS never truncates the file.
    HANDLE writer = Open(path, GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(reader);
    EXPECT_EQ(ReadFileBytes(path), "precious");

    for (BOOL failIfExists : {FALSE, TRUE}) {
        // Copying a file onto itself fails whether or not failIfExists is set, and the content
        // survives either way.
        EXPECT_FALSE(CopyFileW(path.c_str(), path.c_str(), failIfExists));
        EXPECT_EQ(ReadFileBytes(path), "precious");
    }

    WString copy = dir.Join(W("copy.txt"));
    EXPECT_TRUE(CopyFileW(path.c_str(), copy.c_str(), TRUE));
    EXPECT_EQ(ReadFileBytes(copy), "precious");
    // With failIfExists TRUE a second copy onto the now existing target fails with
    // ERROR_FILE_EXISTS.
    EXPECT_FALSE(CopyFileW(path.c_str(), copy.c_str(), TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
}

// A file may say it is empty and still hold text (the system's own files on
// Linux do): its copy is read to its end, never cut at the size it gave.
TEST(FilesTest, AFileThatSaysItIsEmptyIsCopiedToItsEnd) {
    const WString from = W("C:\\proc\\version");
    WIN32_FILE_ATTRIBUTE_DATA data;
    // The test runs only when the path exists and both size parts are zero. The read that follows
    // must still return text, or the assertion fails.
    if (!GetFileAttributesExW(from.c_str(), GetFileExInfoStandard, &data) || data.nFileSizeLow != 0 ||
        data.nFileSizeHigh != 0) {
        GTEST_SKIP() << "no file here that says it is empty and holds text";
    }
    const std::string text = ReadFileBytes(from);
    ASSERT_FALSE(text.empty());
    TempDir dir;
    const WString to = dir.Join(W("version"));
    // GetLastError is streamed only on failure, to show why the copy failed. The copy must then
    // equal the text read directly, not the zero size reported.
    ASSERT_TRUE(CopyFileW(from.c_str(), to.c_str(), TRUE)) << GetLastError();
    EXPECT_EQ(text, ReadFileBytes(to));
}

TEST(FilesTest, DevicesAndStandardHandles) {
    // NUL opens as a character device. A write to it succeeds and counts all 4 bytes as written.
    HANDLE nul = CreateFileW(W("NUL").c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(nul, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(nul), static_cast<DWORD>(FILE_TYPE_CHAR));
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(nul, "gone", 4, &n, nullptr));
    EXPECT_EQ(n, 4u);
    CloseHandle(nul);

    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    EXPECT_NE(out, INVALID_HANDLE_VALUE);
    // GetStdHandle returns the same value on every call for the same standard handle.
    // INVALID_HANDLE_VALUE has type FILE_TYPE_UNKNOWN.
    EXPECT_EQ(out, GetStdHandle(STD_OUTPUT_HANDLE));
    EXPECT_EQ(GetFileType(INVALID_HANDLE_VALUE), static_cast<DWORD>(FILE_TYPE_UNKNOWN));
}

}  // namespace
