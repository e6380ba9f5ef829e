// ReplaceFileW over POSIX: one rename() puts the replacement in the place of
// the replaced file, so a reader sees the old contents or the new ones and
// never a mixture; it takes the old file's permissions, owner, group,
// extended attributes and access control list. A file with more than one name, or whose owner the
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

// The replacement's contents written into the replaced file itself, opened
// in its folder without following a link and only while its name still
// holds the file examined.
bool WriteInPlace(const w32::ParentFolder& replacedDir, const std::string& replaced, const struct stat& old,
                  const w32::ParentFolder& replacementDir, int in, bool writeThrough) {
    w32::UniqueFd target(w32::RetryEintr([&] {
        return ::openat(replacedDir.fd, replacedDir.name.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    }));
    if (target.fd < 0) {
        return w32::FailPathErrno(errno, replaced);
    }
    struct stat now;
    if (::fstat(target.fd, &now) != 0 || now.st_dev != old.st_dev || now.st_ino != old.st_ino) {
        return w32::Fail(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
    }
    // The folder itself for the copy kept aside (the descriptor that names
    // it only takes no new file).
    w32::UniqueFd folder(
        w32::RetryEintr([&] { return ::openat(replacedDir.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    if (folder.fd < 0) {
        return w32::FailPathErrno(errno, replaced);
    }
    bool written = w32::WriteOverFile(folder.fd, target.fd, in, replacementDir.name + ".old",
                                      replacedDir.name + ".~old", writeThrough);
    if (written) {
        ::unlinkat(replacementDir.fd, replacementDir.name.c_str(), 0);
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
    // Each name is looked up once, in its folder opened here, and every
    // change after acts on what was found: the replacement's owner and
    // permissions go on its descriptor, the backup and the rename relative
    // to the folders, no link followed.
    w32::ParentFolder replacedDir(replaced);
    struct stat old;
    if (replacedDir.fd < 0 || ::fstatat(replacedDir.fd, replacedDir.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) {
        return w32::FailPathErrno(errno, replaced);
    }
    w32::ParentFolder replacementDir(replacement);
    if (replacementDir.fd < 0) {
        return w32::FailPathErrno(errno, replacement);
    }
    w32::UniqueFd fresh(w32::RetryEintr([&] {
        return ::openat(replacementDir.fd, replacementDir.name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    }));
    struct stat made;
    if (fresh.fd < 0) {
        return errno == ELOOP ? w32::Fail(ERROR_ACCESS_DENIED) : w32::FailPathErrno(errno, replacement);
    }
    if (::fstat(fresh.fd, &made) != 0) {
        return w32::FailPathErrno(errno, replacement);
    }
    // Only files replace files, and a read-only file is not replaced, as
    // the caller needs write access to it.
    if (!S_ISREG(old.st_mode) || !S_ISREG(made.st_mode) || !(old.st_mode & S_IWUSR)) {
        return w32::Fail(ERROR_ACCESS_DENIED);
    }
    if (old.st_dev == made.st_dev && old.st_ino == made.st_ino) {
        return w32::Fail(ERROR_SHARING_VIOLATION);  // a file cannot replace itself
    }
    if (old.st_dev != made.st_dev) {
        return w32::Fail(ERROR_UNABLE_TO_MOVE_REPLACEMENT);  // no single rename across volumes
    }
    w32::BeforeAct(replacement);
    // The replacement takes on the old file's owner and group, permissions
    // and extended attributes; one that cannot take the owner and group is
    // written over the old file instead.
    const w32::TOwnerKept kept = w32::TakeOwnerAndGroup(fresh.fd, old, made, false);
    const bool writeThrough = (dwReplaceFlags & REPLACEFILE_WRITE_THROUGH) != 0;
    if (!kept.owner || !kept.group || old.st_nlink > 1) {
        return WriteInPlace(replacedDir, replaced, old, replacementDir, fresh.fd, writeThrough) ? TRUE : FALSE;
    }
    w32::UniqueFd previous(w32::RetryEintr([&] {
        return ::openat(replacedDir.fd, replacedDir.name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    }));
    struct stat seen;
    const bool same = previous.fd >= 0 && ::fstat(previous.fd, &seen) == 0 && seen.st_dev == old.st_dev &&
                      seen.st_ino == old.st_ino;
    if (same) {
        w32::CopyUserXattrs(previous.fd, fresh.fd);
    }
    // The old file's list before its bits, so that the bits never widen a
    // list the new file took from its folder.
    w32::TakeAclAndMode(same ? previous.fd : -1, fresh.fd, kept.mode);
    if (writeThrough) {
        ::fsync(fresh.fd);
    }
    if (!backup.empty()) {
        w32::ParentFolder backupDir(backup);
        if (backupDir.fd < 0) {
            return w32::Fail(ERROR_UNABLE_TO_REMOVE_REPLACED);
        }
        if (::unlinkat(backupDir.fd, backupDir.name.c_str(), 0) != 0 && errno != ENOENT) {
            return w32::Fail(ERROR_UNABLE_TO_REMOVE_REPLACED);
        }
        if (::linkat(replacedDir.fd, replacedDir.name.c_str(), backupDir.fd, backupDir.name.c_str(), 0) != 0) {
            return w32::Fail(ERROR_UNABLE_TO_REMOVE_REPLACED);
        }
        if (::renameat(replacementDir.fd, replacementDir.name.c_str(), replacedDir.fd, replacedDir.name.c_str()) != 0) {
            ::unlinkat(backupDir.fd, backupDir.name.c_str(), 0);
            return w32::Fail(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
        }
    } else if (::renameat(replacementDir.fd, replacementDir.name.c_str(), replacedDir.fd, replacedDir.name.c_str()) !=
               0) {
        return w32::Fail(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
    }
    if (writeThrough) {
        w32::UniqueFd folder(
            w32::RetryEintr([&] { return ::openat(replacedDir.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
        if (folder.fd >= 0) {
            ::fsync(folder.fd);
        }
    }
    return TRUE;
}
