// ReplaceFileW over POSIX: one rename() puts the replacement in the place of
// the replaced file, so a reader sees the old contents or the new ones and
// never a mixture; it takes the old file's permissions, owner, group and
// extended attributes. A file with more than one name, or whose owner the
// replacement cannot take, is written in place instead, so that every name
// keeps seeing the file it names. A backup is a hard link to the old file
// made beforehand.
#include "platform/posix/FileInfo.h"
#include "platform/posix/HandleObject.h"
#include "platform/posix/Paths.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

bool Translate(LPCWSTR path, std::string& posix) {
    if (!path || !*path) {
        return w32::Fail(ERROR_INVALID_PARAMETER);
    }
    return w32::ToPosixPath(path, posix);
}

// Writes a file's data (or a directory's entries) to the disk.
void SyncPath(const std::string& path, int flags) {
    int fd = w32::RetryEintr([&] { return ::open(path.c_str(), flags | O_CLOEXEC); });
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Every byte of one open file into another, from the start of both; the
// target ends where the source ended.
bool CopyBytes(int from, int to) {
    std::vector<char> buffer(1 << 20);
    off_t at = 0;
    for (;;) {
        ssize_t got = w32::RetryEintr([&] { return ::pread(from, buffer.data(), buffer.size(), at); });
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            break;
        }
        for (ssize_t put = 0; put < got;) {
            ssize_t n = w32::RetryEintr(
                [&] { return ::pwrite(to, buffer.data() + put, static_cast<size_t>(got - put), at + put); });
            if (n <= 0) {
                return false;
            }
            put += n;
        }
        at += got;
    }
    return ::ftruncate(to, at) == 0;
}

}  // namespace

namespace w32 {

bool WriteOverFile(int dirfd, int target, int replacement, const std::string& asideName, const std::string& keepName,
                   bool writeThrough) {
    struct stat old;
    bool named = false;
    int aside = -1;
    if (::fstat(target, &old) == 0 && S_ISREG(old.st_mode)) {
        aside = ::openat(dirfd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (aside < 0) {
            aside = ::openat(dirfd, asideName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            named = aside >= 0;
        }
    }
    struct stat copied;
    bool checked = aside >= 0 && CopyBytes(target, aside) && ::fsync(aside) == 0 && ::fstat(aside, &copied) == 0 &&
                   copied.st_size == old.st_size;
    bool written = false;
    int err = EIO;
    if (checked) {
        written = CopyBytes(replacement, target) && (!writeThrough || ::fsync(target) == 0);
        err = errno;
        if (!written && !(CopyBytes(aside, target) && ::fsync(target) == 0)) {
            if (!named) {
                std::string self = "/proc/self/fd/" + std::to_string(aside);
                ::linkat(AT_FDCWD, self.c_str(), dirfd, keepName.c_str(), AT_SYMLINK_FOLLOW);
            } else if (::renameat2(dirfd, asideName.c_str(), dirfd, keepName.c_str(), RENAME_NOREPLACE) == 0) {
                named = false;
            }
        }
    }
    if (aside >= 0) {
        ::close(aside);
    }
    if (named) {
        ::unlinkat(dirfd, asideName.c_str(), 0);
    }
    if (!written) {
        return checked ? FailErrno(err) : Fail(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
    }
    return true;
}

}  // namespace w32

namespace {

// The replacement's contents written into the replaced file itself, both
// named by path (ReplaceFileW's own road).
bool WriteInPlace(const std::string& replaced, const std::string& replacement, bool writeThrough) {
    int dirfd = w32::RetryEintr(
        [&] { return ::open(DirectoryOf(replaced).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (dirfd < 0) {
        return w32::FailPathErrno(errno, replaced);
    }
    int in = w32::RetryEintr([&] { return ::open(replacement.c_str(), O_RDONLY | O_CLOEXEC); });
    if (in < 0) {
        int err = errno;
        ::close(dirfd);
        return w32::FailPathErrno(err, replacement);
    }
    int target =
        w32::RetryEintr([&] { return ::open(replaced.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK); });
    if (target < 0) {
        int err = errno;
        ::close(in);
        ::close(dirfd);
        return w32::FailPathErrno(err, replaced);
    }
    bool written = w32::WriteOverFile(dirfd, target, in, w32::BaseName(replacement) + ".old",
                                      w32::BaseName(replaced) + ".~old", writeThrough);
    ::close(in);
    ::close(target);
    ::close(dirfd);
    if (written) {
        ::unlink(replacement.c_str());
    }
    return written;
}

}  // namespace

BOOL WINAPI ReplaceFileW(LPCWSTR lpReplacedFileName, LPCWSTR lpReplacementFileName, LPCWSTR lpBackupFileName,
                         DWORD dwReplaceFlags, LPVOID lpExclude, LPVOID lpReserved) {
    if (lpExclude || lpReserved) {
        return w32::Fail(ERROR_INVALID_PARAMETER);
    }
    std::string replaced;
    std::string replacement;
    std::string backup;
    if (!Translate(lpReplacedFileName, replaced) || !Translate(lpReplacementFileName, replacement)) {
        return FALSE;
    }
    if (lpBackupFileName && *lpBackupFileName && !w32::ToPosixPath(lpBackupFileName, backup)) {
        return FALSE;
    }
    struct stat old;
    if (::lstat(replaced.c_str(), &old) != 0) {
        return w32::FailPathErrno(errno, replaced);
    }
    struct stat fresh;
    if (::lstat(replacement.c_str(), &fresh) != 0) {
        return w32::FailPathErrno(errno, replacement);
    }
    // Only files replace files, and a read-only file is not replaced, as
    // the caller needs write access to it.
    if (!S_ISREG(old.st_mode) || !S_ISREG(fresh.st_mode) || !(old.st_mode & S_IWUSR)) {
        return w32::Fail(ERROR_ACCESS_DENIED);
    }
    if (old.st_dev == fresh.st_dev && old.st_ino == fresh.st_ino) {
        return w32::Fail(ERROR_SHARING_VIOLATION);  // a file cannot replace itself
    }
    if (old.st_dev != fresh.st_dev) {
        return w32::Fail(ERROR_UNABLE_TO_MOVE_REPLACEMENT);  // no single rename across volumes
    }
    // The replacement takes on the old file's owner and group (before its
    // permissions: a change of owner clears the set-id bits), permissions
    // and extended attributes.
    bool owned = (old.st_uid == fresh.st_uid && old.st_gid == fresh.st_gid) ||
                 ::lchown(replacement.c_str(), old.st_uid, old.st_gid) == 0;
    if (!owned || old.st_nlink > 1) {
        return WriteInPlace(replaced, replacement, (dwReplaceFlags & REPLACEFILE_WRITE_THROUGH) != 0) ? TRUE : FALSE;
    }
    ::chmod(replacement.c_str(), old.st_mode & 07777);
    w32::CopyUserXattrs(replaced, replacement);
    if (dwReplaceFlags & REPLACEFILE_WRITE_THROUGH) {
        SyncPath(replacement, O_RDONLY);
    }
    if (!backup.empty()) {
        if (::unlink(backup.c_str()) != 0 && errno != ENOENT) {
            return w32::Fail(ERROR_UNABLE_TO_REMOVE_REPLACED);
        }
        if (::link(replaced.c_str(), backup.c_str()) != 0) {
            return w32::Fail(ERROR_UNABLE_TO_REMOVE_REPLACED);
        }
    }
    if (::rename(replacement.c_str(), replaced.c_str()) != 0) {
        if (!backup.empty()) {
            ::unlink(backup.c_str());
        }
        return w32::Fail(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
    }
    if (dwReplaceFlags & REPLACEFILE_WRITE_THROUGH) {
        SyncPath(DirectoryOf(replaced), O_RDONLY | O_DIRECTORY);
    }
    return TRUE;
}
