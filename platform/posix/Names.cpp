// Operations on names: directories made and removed, files deleted, moved and
// copied, with the rules Windows keeps (no silent replacing, read-only files
// stay, moves across file systems copy).
#include "platform/posix/FileCopy.h"
#include "platform/posix/FileInfo.h"
#include "platform/posix/HandleObject.h"
#include "platform/posix/Paths.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using w32::WString;

bool Translate(LPCWSTR path, std::string& posix) {
    if (!path || !*path) {
        return w32::Fail(ERROR_PATH_NOT_FOUND);
    }
    return w32::ToPosixPath(path, posix);
}

bool IsDirectoryLink(int dirfd, const std::string& name, const struct stat& lst) {
    struct stat target;
    return S_ISLNK(lst.st_mode) && ::fstatat(dirfd, name.c_str(), &target, 0) == 0 && S_ISDIR(target.st_mode);
}

}  // namespace

namespace w32 {

// The process's umask, read once without changing it (the umask call
// itself would set it, for a moment, under every other thread); all bits
// when it cannot be read, so that nothing is taken as already right. The
// program never changes its umask.
mode_t ProcessUmask() {
    static const mode_t mask = [] {
        mode_t found = 0777;
        if (FILE* status = ::fopen("/proc/self/status", "re")) {
            char line[128];
            unsigned value = 0;
            while (::fgets(line, sizeof line, status) != nullptr) {
                if (::sscanf(line, "Umask: %o", &value) == 1) {
                    found = static_cast<mode_t>(value & 0777);
                    break;
                }
            }
            ::fclose(status);
        }
        return found;
    }();
    return mask;
}

// Copies a regular file's bytes, times, permissions and kept attributes to a
// new file (or over an existing one when `replace`), each name relative to
// its folder (AT_FDCWD for a path). With `noFollow` neither last step follows
// a link: a link there is refused, never written through. On failure the
// partial target is removed and the last error set.
bool CopyRegularFileAt(int fromDir, const std::string& from, int toDir, const std::string& to, bool replace,
                       const CopyProgress& progress, const CopyFileChoices& choices, struct stat* copied) {
    const int noFollow = choices.noFollow ? O_NOFOLLOW : 0;
    // Opened without waiting: a FIFO would wait here for a writer. Only a
    // regular file's bytes are copied.
    int in = w32::RetryEintr(
        [&] { return ::openat(fromDir, from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | noFollow); });
    if (in < 0) {
        if (errno == ELOOP && choices.noFollow) {
            return w32::Fail(ERROR_STOPPED_ON_SYMLINK);
        }
        return errno == ENXIO ? w32::Fail(ERROR_BAD_FILE_TYPE) : w32::FailPathErrno(errno, from);  // a socket
    }
    struct stat src;
    if (::fstat(in, &src) != 0 || !S_ISREG(src.st_mode)) {
        bool directory = S_ISDIR(src.st_mode);
        ::close(in);
        return w32::Fail(directory ? ERROR_ACCESS_DENIED : ERROR_BAD_FILE_TYPE);
    }
    // A file copied onto itself would be truncated before it is read; Windows
    // refuses it as a sharing violation on the open source.
    auto isSource = [&](const struct stat& dst) { return dst.st_dev == src.st_dev && dst.st_ino == src.st_ino; };
    struct stat dst;
    if (replace && ::fstatat(toDir, to.c_str(), &dst, 0) == 0) {
        if (isSource(dst)) {
            ::close(in);
            return w32::Fail(ERROR_SHARING_VIOLATION);
        }
        if (S_ISDIR(dst.st_mode) || !(dst.st_mode & S_IWUSR)) {
            ::close(in);
            return w32::Fail(ERROR_ACCESS_DENIED);
        }
    }
    // Without `replace` the exclusive creation itself finds a name in the way;
    // only then is it looked at.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (replace ? O_TRUNC : O_EXCL);
    const mode_t made = (src.st_mode & 0777) | S_IWUSR;
    int out = w32::RetryEintr([&] { return ::openat(toDir, to.c_str(), flags | noFollow, made); });
    if (out < 0) {
        int err = errno;
        ::close(in);
        if (err == EEXIST) {
            return w32::Fail(::fstatat(toDir, to.c_str(), &dst, 0) == 0 && isSource(dst) ? ERROR_SHARING_VIOLATION
                                                                                        : ERROR_FILE_EXISTS);
        }
        if (err == ELOOP && choices.noFollow) {
            return w32::Fail(ERROR_STOPPED_ON_SYMLINK);
        }
        return w32::FailPathErrno(err, to);
    }
    auto abandon = [&](DWORD code, int err) {
        ::close(in);
        ::close(out);
        ::unlinkat(toDir, to.c_str(), 0);
        return code ? w32::Fail(code) : w32::FailErrno(err);
    };
    LARGE_INTEGER total;
    total.QuadPart = src.st_size;
    LARGE_INTEGER done;
    done.QuadPart = 0;
    bool quiet = progress.routine == nullptr;
    auto report = [&](DWORD reason) -> DWORD {
        if (quiet) {
            return PROGRESS_CONTINUE;
        }
        DWORD answer = progress.routine(total, done, total, done, 1, reason, nullptr, nullptr, progress.data);
        if (answer == PROGRESS_QUIET) {
            quiet = true;
            return PROGRESS_CONTINUE;
        }
        return answer;
    };
    if (report(CALLBACK_STREAM_SWITCH) != PROGRESS_CONTINUE) {
        return abandon(ERROR_REQUEST_ABORTED, 0);
    }
    // The kernel copies between the files itself where it can (no trip
    // through user memory, and extents shared where the file system allows),
    // in pieces so that progress is reported and a cancel is seen; where it
    // cannot, the bytes go through a buffer.
    //
    // A sparse source (fewer blocks than its size needs) goes extent by
    // extent and its holes are left unwritten, so they stay holes; an
    // ordinary file costs no call more.
    const size_t piece = 8 << 20;
    bool kernelCopy = true;
    std::vector<char> buffer;
    bool sparse = src.st_blocks * 512 < src.st_size;
    off_t at = 0;
    off_t extentEnd = 0;
    for (;;) {
        if (progress.cancel && *progress.cancel) {
            return abandon(ERROR_REQUEST_ABORTED, 0);
        }
        // All the bytes the file had when it was opened are across: asking
        // for more would only learn the end (a file that grows meanwhile is
        // copied as it was). A size of 0 says nothing (the system's own
        // files read as 0 and hold text), so such a file is read to its end.
        if (!sparse && src.st_size > 0 && at >= src.st_size) {
            break;
        }
        if (sparse && at >= extentEnd) {
            off_t data = ::lseek(in, at, SEEK_DATA);
            off_t hole = data < 0 ? -1 : ::lseek(in, data, SEEK_HOLE);
            if (data < 0 && errno == ENXIO) {
                break;  // holes to the end
            }
            if (hole < 0 || ::lseek(in, data, SEEK_SET) < 0 || ::lseek(out, data, SEEK_SET) < 0) {
                // The file system cannot tell its holes: every byte is copied.
                sparse = false;
                if (::lseek(in, at, SEEK_SET) < 0 || ::lseek(out, at, SEEK_SET) < 0) {
                    return abandon(0, errno);
                }
            } else {
                done.QuadPart += data - at;
                at = data;
                extentEnd = hole;
            }
        }
        size_t want = sparse ? static_cast<size_t>(std::min(static_cast<off_t>(piece), extentEnd - at)) : piece;
        if (kernelCopy) {
            ssize_t moved = w32::RetryEintr([&] { return ::copy_file_range(in, nullptr, out, nullptr, want, 0); });
            if (moved > 0) {
                done.QuadPart += moved;
                at += moved;
                if (report(CALLBACK_CHUNK_FINISHED) != PROGRESS_CONTINUE) {
                    return abandon(ERROR_REQUEST_ABORTED, 0);
                }
                continue;
            }
            if (moved == 0) {
                break;
            }
            if (errno == EIO) {
                return abandon(ERROR_CRC, 0);
            }
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != EBADF &&
                errno != EPERM) {
                return abandon(0, errno);
            }
            kernelCopy = false;
        }
        if (buffer.empty()) {
            buffer.resize(1 << 20);
        }
        ssize_t got = w32::RetryEintr([&] { return ::read(in, buffer.data(), std::min(buffer.size(), want)); });
        if (got < 0) {
            // A failing medium is a read error the caller may retry.
            return errno == EIO ? abandon(ERROR_CRC, 0) : abandon(0, errno);
        }
        if (got == 0) {
            break;
        }
        for (ssize_t put = 0; put < got;) {
            ssize_t n =
                w32::RetryEintr([&] { return ::write(out, buffer.data() + put, static_cast<size_t>(got - put)); });
            if (n < 0) {
                return abandon(0, errno);
            }
            put += n;
        }
        done.QuadPart += got;
        at += got;
        if (report(CALLBACK_CHUNK_FINISHED) != PROGRESS_CONTINUE) {
            return abandon(ERROR_REQUEST_ABORTED, 0);
        }
    }
    // A source that another program shortened, lengthened or wrote while it
    // was copied gave a copy that is not what it holds, nor what it held: the
    // copy is not whole, and says so (a move then keeps its source). A size
    // of 0 said nothing to begin with (see above).
    struct stat now;
    if (::fstat(in, &now) != 0) {
        return abandon(0, errno);
    }
    const bool sameState = now.st_size == src.st_size && now.st_mtim.tv_sec == src.st_mtim.tv_sec &&
                           now.st_mtim.tv_nsec == src.st_mtim.tv_nsec;
    if (!sameState || (!sparse && src.st_size > 0 && at != src.st_size)) {
        return abandon(ERROR_FILE_INVALID, 0);
    }
    if (sparse && ::ftruncate(out, now.st_size) != 0) {
        // A hole at the end is a length, not data.
        return abandon(0, errno);
    }
    struct timespec times[2] = {src.st_atim, src.st_mtim};
    ::futimens(out, times);
    // The attributes go on before the permissions: a read-only copy would
    // refuse them after.
    const bool noXattrs = w32::CopyUserXattrs(in, out);
    // A moved file keeps its owner where the system lets it (a new owner
    // clears the set-id bits, so the permissions go on after).
    bool ownerKept = choices.keepOwner && ::fchown(out, src.st_uid, src.st_gid) == 0;
    mode_t wanted = src.st_mode & 07777;
    // A copy that belongs to someone else than the source does not run as
    // the source's owner or group: the set-id bits stay behind.
    struct stat own;
    if (!ownerKept && (wanted & (S_ISUID | S_ISGID)) != 0 &&
        (::fstat(out, &own) != 0 || own.st_uid != src.st_uid || own.st_gid != src.st_gid)) {
        wanted &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
    }
    // The source's ACL comes along, so that its mode's group bits (the ACL's
    // mask) grant no more than they did. A file that listed no extended
    // attribute, where the listing names the ACL, has none.
    if (!noXattrs || !choices.aclsListed || src.st_dev != choices.aclsDevice) {
        wanted = w32::CarryAcls(in, out, wanted, false);
    }
    // A new file made with the source's bits, none of them taken by the umask
    // and no set-id bit to put back, has them already.
    if (replace || !choices.modeAsMade || wanted != made || (made & ProcessUmask()) != 0) {
        ::fchmod(out, wanted);
    }
    ::close(in);
    if (::close(out) != 0) {
        int err = errno;
        ::unlinkat(toDir, to.c_str(), 0);
        return w32::FailErrno(err);
    }
    if (copied) {
        *copied = src;
    }
    return true;
}

}  // namespace w32

namespace {

bool CopyRegularFile(const std::string& from, const std::string& to, bool replace, const w32::CopyProgress& progress) {
    return w32::CopyRegularFileAt(AT_FDCWD, from, AT_FDCWD, to, replace, progress, w32::CopyFileChoices(), nullptr);
}

// Moves across file systems: a file is copied and then removed, a link made
// anew; a directory cannot move there, as on Windows. Both sides act in the
// folders opened here, once: the source is removed from the folder it was
// copied from, only while its name there still holds the file copied.
bool MoveAcross(const std::string& from, const std::string& to, const struct stat& lst, bool replace) {
    if (S_ISDIR(lst.st_mode)) {
        return w32::Fail(ERROR_NOT_SAME_DEVICE);
    }
    w32::ParentFolder source(from);
    if (source.fd < 0) {
        return w32::FailPathErrno(errno, from);
    }
    w32::ParentFolder destination(to);
    if (destination.fd < 0) {
        return w32::FailPathErrno(errno, to);
    }
    struct stat moved;
    if (S_ISLNK(lst.st_mode)) {
        std::vector<char> target(4096);
        ssize_t n = ::readlinkat(source.fd, source.name.c_str(), target.data(), target.size() - 1);
        if (n < 0 || ::fstatat(source.fd, source.name.c_str(), &moved, AT_SYMLINK_NOFOLLOW) != 0) {
            return w32::FailPathErrno(errno, from);
        }
        target[static_cast<size_t>(n)] = 0;
        if (replace) {
            ::unlinkat(destination.fd, destination.name.c_str(), 0);
        }
        if (::symlinkat(target.data(), destination.fd, destination.name.c_str()) != 0) {
            return errno == EEXIST ? w32::Fail(ERROR_ALREADY_EXISTS) : w32::FailPathErrno(errno, to);
        }
    } else {
        // The copy keeps its owner where permitted, set on the file it made
        // (never by its name again, which another may have taken meanwhile);
        // neither name is followed through a link put there.
        w32::CopyFileChoices choices;
        choices.keepOwner = true;
        choices.noFollow = true;
        if (!w32::CopyRegularFileAt(source.fd, source.name, destination.fd, destination.name, replace,
                                    w32::CopyProgress(), choices, &moved)) {
            return GetLastError() == ERROR_FILE_EXISTS ? w32::Fail(ERROR_ALREADY_EXISTS) : false;
        }
    }
    // The source goes only while its name still leads to what was copied,
    // unchanged (else both stay: the copy holds what the source was).
    struct stat now;
    if (::fstatat(source.fd, source.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_dev != moved.st_dev ||
        now.st_ino != moved.st_ino || now.st_size != moved.st_size || now.st_mtim.tv_sec != moved.st_mtim.tv_sec ||
        now.st_mtim.tv_nsec != moved.st_mtim.tv_nsec) {
        return w32::Fail(ERROR_SHARING_VIOLATION);
    }
    w32::BeforeAct(from);
    if (::unlinkat(source.fd, source.name.c_str(), 0) != 0) {
        int err = errno;
        ::unlinkat(destination.fd, destination.name.c_str(), 0);  // the move did not happen: leave the source
        return w32::FailPathErrno(err, from);
    }
    return true;
}

// A rename that must not replace: the kernel's no-replace rename, atomic; where
// the file system refuses that flag, a hard link (also atomic) for files, and
// only for directories a check followed by a rename.
int RenameNoReplace(const std::string& from, const std::string& to, bool isDir) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return -1;
    }
    // The steps that follow each other act in the two folders opened once.
    w32::ParentFolder source(from);
    w32::ParentFolder destination(to);
    if (source.fd < 0 || destination.fd < 0) {
        return -1;
    }
    const char* fromName = source.name.c_str();
    const char* toName = destination.name.c_str();
    if (!isDir) {
        if (::linkat(source.fd, fromName, destination.fd, toName, 0) == 0) {
            w32::BeforeAct(from);
            ::unlinkat(source.fd, fromName, 0);
            return 0;
        }
        if (errno != EPERM && errno != ENOTSUP && errno != EMLINK) {
            return -1;
        }
    }
    struct stat st;
    if (::fstatat(destination.fd, toName, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::renameat(source.fd, fromName, destination.fd, toName);
}

BOOL MoveImpl(LPCWSTR existing, LPCWSTR target, DWORD flags) {
    std::string from;
    std::string to;
    if (!Translate(existing, from) || !Translate(target, to)) {
        return FALSE;
    }
    bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;
    // The common case, a rename that replaces nothing, costs one call; the
    // source is looked at only when it failed, to tell why.
    if (!replace && from != to && ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return TRUE;
    }
    struct stat lst;
    if (::lstat(from.c_str(), &lst) != 0) {
        return w32::FailPathErrno(errno, from);
    }
    if (from == to) {
        return TRUE;
    }
    bool isDir = S_ISDIR(lst.st_mode);
    int rc;
    if (replace) {
        // What is replaced is looked at, and replaced, in the folder opened
        // once: a folder on the way swapped meanwhile does not lead the
        // rename over a file that was never looked at.
        w32::ParentFolder source(from);
        w32::ParentFolder destination(to);
        if (source.fd < 0) {
            return w32::FailPathErrno(errno, from);
        }
        if (destination.fd < 0) {
            return w32::FailPathErrno(errno, to);
        }
        struct stat dst;
        if (::fstatat(destination.fd, destination.name.c_str(), &dst, AT_SYMLINK_NOFOLLOW) == 0 &&
            (S_ISDIR(dst.st_mode) || (S_ISREG(dst.st_mode) && !(dst.st_mode & S_IWUSR)))) {
            return w32::Fail(ERROR_ACCESS_DENIED);  // Windows replaces neither directories nor read-only files
        }
        w32::BeforeAct(to);
        rc = ::renameat(source.fd, source.name.c_str(), destination.fd, destination.name.c_str());
    } else {
        rc = RenameNoReplace(from, to, isDir);
    }
    if (rc == 0) {
        return TRUE;
    }
    int err = errno;
    if (err == EXDEV) {
        if (!(flags & MOVEFILE_COPY_ALLOWED) && !isDir) {
            return w32::Fail(ERROR_NOT_SAME_DEVICE);
        }
        return MoveAcross(from, to, lst, replace);
    }
    if (err == EEXIST || err == ENOTEMPTY) {
        return w32::Fail(ERROR_ALREADY_EXISTS);
    }
    if (err == EINVAL) {
        return w32::Fail(ERROR_ACCESS_DENIED);  // a directory into itself
    }
    return w32::FailPathErrno(err, to);
}

}  // namespace

BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
    std::string posix;
    if (!Translate(lpPathName, posix)) {
        return FALSE;
    }
    if (::mkdir(posix.c_str(), 0777) != 0) {
        if (errno == EEXIST) {
            return w32::Fail(ERROR_ALREADY_EXISTS);
        }
        return errno == ENOENT ? w32::Fail(ERROR_PATH_NOT_FOUND) : w32::FailPathErrno(errno, posix);
    }
    return TRUE;
}

// The new directory takes the template's permissions (set-id and sticky
// bits too), never wider than the template's; while it is being filled its
// owner may enter and write it, and SetFileAttributesW takes write
// permission away afterwards where the template has none.
BOOL WINAPI CreateDirectoryExW(LPCWSTR lpTemplateDirectory, LPCWSTR lpNewDirectory,
                               LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
    std::string from;
    std::string posix;
    if (!Translate(lpTemplateDirectory, from) || !Translate(lpNewDirectory, posix)) {
        return FALSE;
    }
    struct stat st;
    if (::stat(from.c_str(), &st) != 0) {
        return w32::FailPathErrno(errno, from);
    }
    // Made and then given its permissions in one opened folder, the new
    // folder opened without following a link: a name swapped meanwhile (for
    // a link, or a folder of someone else) is not given them.
    w32::ParentFolder parent(posix);
    if (parent.fd < 0 || ::mkdirat(parent.fd, parent.name.c_str(), 0700) != 0) {
        if (errno == EEXIST) {
            return w32::Fail(ERROR_ALREADY_EXISTS);
        }
        return errno == ENOENT ? w32::Fail(ERROR_PATH_NOT_FOUND) : w32::FailPathErrno(errno, posix);
    }
    w32::BeforeAct(posix);
    int made = w32::RetryEintr(
        [&] { return ::openat(parent.fd, parent.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
    struct stat now;
    if (made >= 0) {
        if (::fstat(made, &now) == 0 && now.st_uid == ::geteuid()) {
            ::fchmod(made, (st.st_mode & 07777) | S_IRWXU);
        }
        ::close(made);
    }
    return TRUE;
}

BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName) {
    std::string posix;
    if (!Translate(lpPathName, posix)) {
        return FALSE;
    }
    // Looked at and removed in one opened folder (as DeleteFileW).
    w32::ParentFolder parent(posix);
    struct stat lst;
    if (parent.fd < 0 || ::fstatat(parent.fd, parent.name.c_str(), &lst, AT_SYMLINK_NOFOLLOW) != 0) {
        return w32::FailPathErrno(errno, posix);
    }
    if (S_ISLNK(lst.st_mode)) {
        // A directory link goes as a directory does; its target stays.
        if (!IsDirectoryLink(parent.fd, parent.name, lst)) {
            return w32::Fail(ERROR_DIRECTORY);
        }
        w32::BeforeAct(posix);
        return ::unlinkat(parent.fd, parent.name.c_str(), 0) == 0 ? TRUE : w32::FailPathErrno(errno, posix);
    }
    if (!S_ISDIR(lst.st_mode)) {
        return w32::Fail(ERROR_DIRECTORY);
    }
    if (!(lst.st_mode & S_IWUSR)) {
        return w32::Fail(ERROR_ACCESS_DENIED);  // read-only
    }
    w32::BeforeAct(posix);
    if (::unlinkat(parent.fd, parent.name.c_str(), AT_REMOVEDIR) != 0) {
        if (errno == ENOTEMPTY || errno == EEXIST) {
            return w32::Fail(ERROR_DIR_NOT_EMPTY);
        }
        return w32::FailPathErrno(errno, posix);
    }
    return TRUE;
}

BOOL WINAPI DeleteFileW(LPCWSTR lpFileName) {
    std::string posix;
    if (!Translate(lpFileName, posix)) {
        return FALSE;
    }
    // The name is looked at and removed in one opened folder: a folder on
    // the way swapped for a link between the look and the removal leads the
    // removal nowhere else (where a read-only file would go unasked).
    w32::ParentFolder parent(posix);
    struct stat lst;
    if (parent.fd < 0 || ::fstatat(parent.fd, parent.name.c_str(), &lst, AT_SYMLINK_NOFOLLOW) != 0) {
        return w32::FailPathErrno(errno, posix);
    }
    // Directories, directory links included, go with RemoveDirectoryW; a
    // read-only file stays, whoever asks.
    if (S_ISDIR(lst.st_mode) || IsDirectoryLink(parent.fd, parent.name, lst) ||
        (S_ISREG(lst.st_mode) && !(lst.st_mode & S_IWUSR))) {
        return w32::Fail(ERROR_ACCESS_DENIED);
    }
    w32::BeforeAct(posix);
    if (::unlinkat(parent.fd, parent.name.c_str(), 0) != 0) {
        return errno == EISDIR ? w32::Fail(ERROR_ACCESS_DENIED) : w32::FailPathErrno(errno, posix);
    }
    return TRUE;
}

BOOL WINAPI MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName) {
    return MoveImpl(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL WINAPI MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags) {
    if (!lpNewFileName) {
        return w32::Fail(ERROR_INVALID_PARAMETER);  // delete-at-reboot has no meaning here
    }
    return MoveImpl(lpExistingFileName, lpNewFileName, dwFlags);
}

BOOL WINAPI CopyFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, LPPROGRESS_ROUTINE lpProgressRoutine,
                        LPVOID lpData, LPBOOL pbCancel, DWORD dwCopyFlags) {
    std::string from;
    std::string to;
    if (!Translate(lpExistingFileName, from) || !Translate(lpNewFileName, to)) {
        return FALSE;
    }
    w32::CopyProgress progress;
    progress.routine = lpProgressRoutine;
    progress.data = lpData;
    progress.cancel = pbCancel;
    return CopyRegularFile(from, to, !(dwCopyFlags & COPY_FILE_FAIL_IF_EXISTS), progress) ? TRUE : FALSE;
}

BOOL WINAPI CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists) {
    return CopyFileExW(lpExistingFileName, lpNewFileName, nullptr, nullptr, nullptr,
                       bFailIfExists ? COPY_FILE_FAIL_IF_EXISTS : 0);
}
