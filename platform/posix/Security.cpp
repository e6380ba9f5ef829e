// File security over POSIX: a file's owner and group stand for the owner and
// group of its security descriptor. The descriptor is this layer's own
// record; callers only pass it from GetFileSecurityW to SetFileSecurityW.
#include "platform/ObjectTrust.h"
#include "platform/posix/HandleObject.h"
#include "platform/posix/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <string>

namespace {

struct OwnerRecord {
    uint32_t tag;
    uint32_t information;
    uid_t owner;
    gid_t group;
};

const uint32_t kOwnerTag = 0x51564f47;  // "QVOG"

bool Translate(LPCWSTR path, std::string& posix) {
    if (!path || !*path) {
        return w32::Fail(ERROR_INVALID_PARAMETER);
    }
    return w32::ToPosixPath(path, posix);
}

// The record of `st` for the caller's buffer, as both readers give it.
BOOL GiveRecord(const struct stat& st, SECURITY_INFORMATION requested, PSECURITY_DESCRIPTOR descriptor, DWORD length,
                LPDWORD needed) {
    *needed = sizeof(OwnerRecord);
    if (!descriptor || length < sizeof(OwnerRecord)) {
        return w32::Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    const uint32_t kept = static_cast<uint32_t>(requested & (OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION));
    OwnerRecord record{kOwnerTag, kept, st.st_uid, st.st_gid};
    std::memcpy(descriptor, &record, sizeof record);
    return TRUE;
}

// The owner and group a record asks for, -1 for what it leaves alone; false
// (and the error) for a record that is not one.
bool WantedOwner(SECURITY_INFORMATION information, PSECURITY_DESCRIPTOR descriptor, uid_t& owner, gid_t& group) {
    if (!descriptor) {
        return w32::Fail(ERROR_INVALID_PARAMETER);
    }
    OwnerRecord record;
    std::memcpy(&record, descriptor, sizeof record);
    if (record.tag != kOwnerTag) {
        return w32::Fail(ERROR_INVALID_SECURITY_DESCR);
    }
    const uint32_t wanted = static_cast<uint32_t>(information & record.information);
    owner = (wanted & OWNER_SECURITY_INFORMATION) ? record.owner : static_cast<uid_t>(-1);
    group = (wanted & GROUP_SECURITY_INFORMATION) ? record.group : static_cast<gid_t>(-1);
    return true;
}

std::shared_ptr<w32::FileObject> OpenFile(HANDLE handle) {
    return w32::LookupHandleAs<w32::FileObject>(handle, w32::HandleKind::File);
}

// The status of the open file or folder; false with the error set.
bool StatOpenFile(HANDLE handle, struct stat& st) {
    std::shared_ptr<w32::FileObject> file = OpenFile(handle);
    if (!file) {
        return false;
    }
    if (::fstat(file->fd, &st) != 0) {
        return w32::FailErrno(errno);
    }
    return true;
}

}  // namespace

BOOL WINAPI GetKernelObjectSecurity(HANDLE Handle, SECURITY_INFORMATION RequestedInformation,
                                    PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD nLength,
                                    LPDWORD lpnLengthNeeded) {
    if (!lpnLengthNeeded) {
        return w32::Fail(ERROR_INVALID_PARAMETER);
    }
    struct stat st;
    if (!StatOpenFile(Handle, st)) {
        return FALSE;
    }
    return GiveRecord(st, RequestedInformation, pSecurityDescriptor, nLength, lpnLengthNeeded);
}

BOOL WINAPI SetKernelObjectSecurity(HANDLE Handle, SECURITY_INFORMATION SecurityInformation,
                                    PSECURITY_DESCRIPTOR SecurityDescriptor) {
    // Set by WantedOwner when it succeeds; -1 is "unchanged" to chown.
    uid_t owner = static_cast<uid_t>(-1);
    gid_t group = static_cast<gid_t>(-1);
    if (!WantedOwner(SecurityInformation, SecurityDescriptor, owner, group)) {
        return FALSE;
    }
    std::shared_ptr<w32::FileObject> file = OpenFile(Handle);
    struct stat before;
    if (!file) {
        return FALSE;
    }
    const int fd = file->fd;
    if (::fstat(fd, &before) != 0 || ::fchown(fd, owner, group) != 0) {
        return w32::FailErrno(errno);
    }
    struct stat after;
    if (::fstat(fd, &after) == 0 && (after.st_mode & 07777) != (before.st_mode & 07777)) {
        ::fchmod(fd, before.st_mode & 07777);
    }
    return TRUE;
}

BOOL WINAPI GetFileSecurityW(LPCWSTR lpFileName, SECURITY_INFORMATION RequestedInformation,
                             PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD nLength, LPDWORD lpnLengthNeeded) {
    std::string posix;
    if (!lpnLengthNeeded || !Translate(lpFileName, posix)) {
        return lpnLengthNeeded ? FALSE : w32::Fail(ERROR_INVALID_PARAMETER);
    }
    struct stat st;
    if (::stat(posix.c_str(), &st) != 0) {
        return w32::FailPathErrno(errno, posix);
    }
    return GiveRecord(st, RequestedInformation, pSecurityDescriptor, nLength, lpnLengthNeeded);
}

BOOL WINAPI SetFileSecurityW(LPCWSTR lpFileName, SECURITY_INFORMATION SecurityInformation,
                             PSECURITY_DESCRIPTOR pSecurityDescriptor) {
    std::string posix;
    // Set by WantedOwner when it succeeds; -1 is "unchanged" to chown.
    uid_t owner = static_cast<uid_t>(-1);
    gid_t group = static_cast<gid_t>(-1);
    if (!WantedOwner(SecurityInformation, pSecurityDescriptor, owner, group) || !Translate(lpFileName, posix)) {
        return FALSE;
    }
    // The path is looked up once (a link followed, as chown does): the owner
    // and the permissions kept go on the object found, never on whatever the
    // name leads to by the time the second change is made.
    w32::UniqueFd opened(w32::RetryEintr([&] { return ::open(posix.c_str(), O_PATH | O_CLOEXEC); }));
    const int fd = opened.fd;
    if (fd < 0) {
        return w32::FailPathErrno(errno, posix);
    }
    struct stat before;
    if (::fstat(fd, &before) != 0) {
        return w32::FailPathErrno(errno, posix);
    }
    w32::BeforeAct(posix);
    if (::fchownat(fd, "", owner, group, AT_EMPTY_PATH) != 0) {
        return w32::FailPathErrno(errno, posix);
    }
    // A new owner leaves the permissions as they were (the kernel clears
    // the set-id bits of a file whose owner changes). A descriptor opened
    // only to name the object takes no chmod itself; its entry under
    // /proc/self/fd leads to exactly that object.
    struct stat after;
    if (::fstat(fd, &after) == 0 && (after.st_mode & 07777) != (before.st_mode & 07777)) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        ::chmod(self.c_str(), before.st_mode & 07777);
    }
    return TRUE;
}

namespace {

// The calling user or the system's administrator.
bool TrustedOwner(uid_t owner) {
    return owner == ::geteuid() || owner == 0;
}

// What speaks against an object by its owner and who may write it.
DWORD DoubtsOf(const struct stat& st) {
    return (TrustedOwner(st.st_uid) ? 0 : OBJECT_DOUBT_OWNER) |
           ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 ? OBJECT_DOUBT_WRITABLE : 0);
}

}  // namespace

BOOL GetObjectDoubtsW(HANDLE hObject, LPDWORD lpDoubts) {
    if (!lpDoubts) {
        return w32::Fail(ERROR_INVALID_PARAMETER);
    }
    struct stat st;
    if (!StatOpenFile(hObject, st)) {
        return FALSE;
    }
    *lpDoubts = DoubtsOf(st);
    return TRUE;
}

namespace {

DWORD FolderDoubts(int folder) {
    struct stat st;
    if (::fstat(folder, &st) != 0) {
        return OBJECT_DOUBT_FOLDER_OWNER;
    }
    const DWORD doubts = DoubtsOf(st);
    return ((doubts & OBJECT_DOUBT_OWNER) != 0 ? OBJECT_DOUBT_FOLDER_OWNER : 0) |
           ((doubts & OBJECT_DOUBT_WRITABLE) != 0 ? OBJECT_DOUBT_FOLDER_WRITABLE : 0);
}

// What speaks against a folder on the way to the file (the root of the file
// system, every folder gone through, the ones links lead through too), as
// it was opened: whoever owns it, or may write it, may rename what it
// holds and put another folder in its place. A folder others may write
// that has the sticky bit lets nobody but an entry's owner (or the folder's)
// rename or remove the entry, so one of the user's or root's (/tmp) lets
// no one else move what stands on the way; its entry is judged next.
DWORD WayDoubts(const struct stat& st) {
    const bool writable = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0;
    return (TrustedOwner(st.st_uid) ? 0 : OBJECT_DOUBT_WAY_OWNER) | (writable ? OBJECT_DOUBT_WAY_WRITABLE : 0);
}

// The names of a path, in order, without the empty ones and "." (which name
// the folder they stand in).
void PrependNames(std::deque<std::string>& names, const std::string& path) {
    std::deque<std::string> parts;
    size_t at = 0;
    while (at <= path.size()) {
        size_t end = path.find('/', at);
        end = end == std::string::npos ? path.size() : end;
        std::string part = path.substr(at, end - at);
        if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    names.insert(names.begin(), parts.begin(), parts.end());
}

// The text of the link open (O_PATH) as `link`; false with errno set.
bool ReadOpenLink(int link, std::string& target) {
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = ::readlinkat(link, "", &buffer[0], buffer.size());
        if (n < 0) {
            return false;
        }
        if (static_cast<size_t>(n) < buffer.size()) {
            target.assign(buffer, 0, static_cast<size_t>(n));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// As many links as the system follows on one path.
const int MaxLinksOnTheWay = 40;

}  // namespace

HANDLE OpenTrustedFileW(LPCWSTR lpPath, LPDWORD lpDoubts) {
    std::string posix;
    if (lpDoubts == nullptr) {
        w32::Fail(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (!Translate(lpPath, posix)) {
        return INVALID_HANDLE_VALUE;
    }
    // The path is walked a name at a time, as the system resolves it, each
    // step relative to the folder the one before opened and no link
    // followed by the system: a link met is judged by its owner, then its
    // text takes its place in the walk. Nothing is looked up by name twice.
    std::deque<std::string> names;
    PrependNames(names, posix);
    w32::UniqueFd folder(w32::RetryEintr(
        [&] { return ::open(posix.empty() || posix[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC); }));
    DWORD doubts = 0;
    // Every folder the walk leaves on its way down (the root first) is
    // judged as it was opened, when it is left: what leads to the file is
    // as much the file as the folder holding it, which is judged as such.
    auto judgeWay = [&](int fd) {
        struct stat st;
        doubts |= ::fstat(fd, &st) == 0 ? WayDoubts(st) : OBJECT_DOUBT_WAY_OWNER;
    };
    int links = 0;
    // The error of the step that failed; a path that ends on a folder
    // names no file.
    int error = folder.fd < 0 ? errno : EISDIR;
    while (folder.fd >= 0 && !names.empty()) {
        const std::string name = names.front();
        names.pop_front();
        const bool last = names.empty();
        w32::UniqueFd entry(w32::RetryEintr([&] { return ::openat(folder.fd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC); }));
        struct stat st;
        if (entry.fd < 0 || ::fstat(entry.fd, &st) != 0) {
            error = errno;
            break;
        }
        if (S_ISLNK(st.st_mode)) {
            std::string target;
            if (++links > MaxLinksOnTheWay) {
                error = ELOOP;
                break;
            }
            if (!ReadOpenLink(entry.fd, target)) {
                error = errno;
                break;
            }
            doubts |= TrustedOwner(st.st_uid) ? 0 : OBJECT_DOUBT_LINK_OWNER;
            if (last) {
                // The folder holding the name, as well as the one holding
                // what it leads to.
                doubts |= FolderDoubts(folder.fd);
            }
            if (!target.empty() && target[0] == '/') {
                if (!last) {
                    judgeWay(folder.fd);
                }
                folder.Reset(w32::RetryEintr([] { return ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC); }));
                if (folder.fd < 0) {
                    error = errno;
                    break;
                }
            }
            PrependNames(names, target);
            continue;
        }
        if (!last) {
            if (!S_ISDIR(st.st_mode)) {
                error = ENOTDIR;
                break;
            }
            judgeWay(folder.fd);
            folder.Reset(entry.Release());
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            error = EISDIR;
            break;
        }
        // The file is opened where it was found; what is judged is what was
        // opened (a FIFO does not wait for a writer).
        doubts |= FolderDoubts(folder.fd);
        const int fd = w32::RetryEintr(
            [&] { return ::openat(folder.fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); });
        if (fd < 0 || ::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
            error = fd < 0 ? errno : EISDIR;
            if (fd >= 0) {
                ::close(fd);
            }
            break;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        *lpDoubts = doubts | DoubtsOf(st);
        auto file = std::make_shared<w32::FileObject>(fd, true, posix);
        file->access = GENERIC_READ;
        return w32::RegisterHandle(file);
    }
    // A folder is no file to read, as OpenFileAtW answers.
    w32::FailPathErrno(error == EISDIR ? EACCES : error, posix);
    return INVALID_HANDLE_VALUE;
}
