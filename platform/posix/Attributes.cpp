// File attributes and times as Windows reports them.
#include "platform/posix/FileInfo.h"

#include "platform/posix/HandleObject.h"
#include "platform/posix/Paths.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <atomic>
#include <climits>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

// Reading an extended attribute relative to a directory came with Linux 6.13;
// the C library may not name the call yet (its number is the same on every
// architecture).
#if defined(__linux__) && !defined(__NR_getxattrat)
#define __NR_getxattrat 464
#endif

namespace w32 {

const char* const kAttribXattr = "user.quorvane.attrib";

namespace {

// 100-ns intervals between 1601-01-01 and 1970-01-01.
const LONGLONG kEpochDelta = 116444736000000000LL;

// The bits kept in the extended attribute, or -1 when it is absent (or the file
// system keeps none).
long ReadXattrBits(const std::string& posix) {
    char buf[32];
    ssize_t n = RetryEintr([&] { return ::lgetxattr(posix.c_str(), kAttribXattr, buf, sizeof buf - 1); });
    if (n <= 0) {
        return -1;
    }
    buf[n] = 0;
    return std::strtol(buf, nullptr, 10) & kXattrBits;
}

long ParseXattrBits(char* buf, ssize_t n) {
    if (n <= 0) {
        return -1;
    }
    buf[n] = 0;
    return std::strtol(buf, nullptr, 10) & kXattrBits;
}

// The kernel's argument block of getxattrat.
struct XattrArgs {
    uint64_t value;
    uint32_t size;
    uint32_t flags;
};

// 1 while the kernel answers getxattrat, 0 once it said it has none.
std::atomic<int> g_haveGetxattrAt{1};

// The kept bits of the entry `name` of an open directory, or -1. Where the
// kernel has no getxattrat, the entry is named through the directory's
// descriptor in /proc, which spares the kernel the walk of the full path.
long ReadXattrBitsAt(int dirfd, const char* name) {
    char buf[32];
#ifdef __NR_getxattrat
    if (g_haveGetxattrAt.load(std::memory_order_relaxed)) {
        XattrArgs args{reinterpret_cast<uint64_t>(buf), sizeof buf - 1, 0};
        long n = RetryEintr([&] {
            return ::syscall(__NR_getxattrat, dirfd, name, AT_SYMLINK_NOFOLLOW, kAttribXattr, &args, sizeof args);
        });
        if (n >= 0 || errno != ENOSYS) {
            return ParseXattrBits(buf, n);
        }
        g_haveGetxattrAt.store(0, std::memory_order_relaxed);
    }
#endif
    char path[64 + 256];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d/%s", dirfd, name);
    ssize_t n = RetryEintr([&] { return ::lgetxattr(path, kAttribXattr, buf, sizeof buf - 1); });
    return ParseXattrBits(buf, n);
}

FILETIME OlderOf(const struct timespec& ctime, const struct timespec& mtime);

// The attribute bits of an entry from what the file system says of it: the
// directory and link bits, read-only from the owner's write permission, the
// bits kept in the extended attribute (asked only of an entry that is not a
// link, through `readKept`), hidden for a dot name. Sets the reparse tag too.
template <class ReadKept>
void ComposeAttributes(bool isDir, bool isLink, mode_t mode, const std::string& name, FileInfo& info,
                       ReadKept readKept) {
    DWORD attributes = 0;
    if (isDir) {
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    }
    if (isLink) {
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        info.reparseTag = static_cast<DWORD>(IO_REPARSE_TAG_SYMLINK);
    } else {
        info.reparseTag = 0;
        if (!(mode & S_IWUSR)) {
            attributes |= FILE_ATTRIBUTE_READONLY;
        }
        long kept = readKept();
        if (kept > 0) {
            attributes |= static_cast<DWORD>(kept);
        }
    }
    if (!name.empty() && name[0] == '.' && name != "." && name != "..") {
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    }
    if (attributes == 0) {
        attributes = FILE_ATTRIBUTE_NORMAL;
    }
    info.attributes = attributes;
}

// File systems whose files are made up by the kernel as they are read: a walk
// over a whole tree that went into one would read without end or hang.
const char* const kVirtualFileSystems[] = {"proc",    "sysfs",    "devtmpfs", "devpts",     "cgroup",
                                           "cgroup2", "debugfs",  "tracefs",  "securityfs", "pstore",
                                           "bpf",     "configfs", "fusectl",  "mqueue",     "hugetlbfs"};

bool IsVirtualFileSystemType(const char* type) {
    for (const char* name : kVirtualFileSystems) {
        if (std::strcmp(type, name) == 0) {
            return true;
        }
    }
    return false;
}

// The file system type of a mount by its id, from the process's mount table;
// an empty string when the table does not list it.
std::string MountTypeOf(uint64_t mountId) {
    FILE* table = std::fopen("/proc/self/mountinfo", "re");
    if (table == nullptr) {
        return std::string();
    }
    std::string type;
    char line[4096];
    while (std::fgets(line, sizeof line, table) != nullptr) {
        char* end = nullptr;
        unsigned long long id = std::strtoull(line, &end, 10);
        if (end == line || id != mountId) {
            continue;
        }
        // The optional fields end at " - ", after which the type comes.
        const char* dash = std::strstr(line, " - ");
        if (dash != nullptr) {
            const char* start = dash + 3;
            size_t length = std::strcspn(start, " \n");
            type.assign(start, length);
        }
        break;
    }
    std::fclose(table);
    return type;
}

// Whether the mount an entry is the root of is a virtual file system. Mount
// roots are few, and the answers are kept per mount id; without the id the
// file system's magic number answers, for the kinds that have one of their own.
bool IsVirtualMountRoot(int dirfd, const char* name, const struct statx& sx) {
#ifdef STATX_MNT_ID
    if (sx.stx_mask & STATX_MNT_ID) {
        static std::mutex lock;
        static std::map<uint64_t, bool> known;
        std::lock_guard<std::mutex> guard(lock);
        auto found = known.find(sx.stx_mnt_id);
        if (found != known.end()) {
            return found->second;
        }
        bool isVirtual = IsVirtualFileSystemType(MountTypeOf(sx.stx_mnt_id).c_str());
        known[sx.stx_mnt_id] = isVirtual;
        return isVirtual;
    }
#endif
    int fd = ::openat(dirfd, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct statfs fs;
    bool ok = ::fstatfs(fd, &fs) == 0;
    ::close(fd);
    if (!ok) {
        return false;
    }
    static const unsigned long magics[] = {0x9fa0,     0x62656572, 0x1cd1,     0x27e0eb,   0x63677270,
                                           0x64626720, 0x74726163, 0x73636673, 0x6165676C, 0xcafe4a11,
                                           0x62656570, 0x65735543, 0x19800202, 0x958458f6};
    for (unsigned long magic : magics) {
        if (static_cast<unsigned long>(fs.f_type) == magic) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool DirectoryKeepsXattrs(int dirfd) {
    char buf[32];
    ssize_t n = ::fgetxattr(dirfd, kAttribXattr, buf, sizeof buf);
    return n >= 0 || (errno != ENOTSUP && errno != EOPNOTSUPP);
}

namespace {

// The attributes, times and size of an entry from one statx answer (a link is
// not followed). `readKept` gives the bits kept in the extended attribute;
// `markVirtual` flags the root of a virtual file system, which only listings
// need.
template <class ReadKept>
void InfoFromStatx(int dirfd, const char* name, const struct statx& sx, const std::string& hiddenName,
                   bool markVirtual, ReadKept readKept, FileInfo& info) {
    bool isLink = S_ISLNK(sx.stx_mode);
    struct stat target;
    bool isDir = S_ISDIR(sx.stx_mode) || (isLink && ::fstatat(dirfd, name, &target, 0) == 0 && S_ISDIR(target.st_mode));
    ComposeAttributes(isDir, isLink, sx.stx_mode, hiddenName, info, readKept);
#ifdef STATX_ATTR_MOUNT_ROOT
    // The root of a virtual file system is flagged as Windows flags what the
    // system itself makes up, so that whole-tree walks can pass it by.
    if (markVirtual && S_ISDIR(sx.stx_mode) && (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
        (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) && IsVirtualMountRoot(dirfd, name, sx)) {
        info.attributes |= FILE_ATTRIBUTE_VIRTUAL;
    }
#else
    (void)markVirtual;
#endif
    auto spec = [](const struct statx_timestamp& t) {
        struct timespec ts;
        ts.tv_sec = t.tv_sec;
        ts.tv_nsec = t.tv_nsec;
        return ts;
    };
    if (sx.stx_mask & STATX_BTIME) {
        info.creation = FileTimeFromTimespec(spec(sx.stx_btime));
    } else {
        info.creation = OlderOf(spec(sx.stx_ctime), spec(sx.stx_mtime));
    }
    info.access = FileTimeFromTimespec(spec(sx.stx_atime));
    info.write = FileTimeFromTimespec(spec(sx.stx_mtime));
    info.size = S_ISREG(sx.stx_mode) ? static_cast<ULONGLONG>(sx.stx_size) : 0;
}

// The basic fields and the birth time in one call.
int StatxNoFollow(int dirfd, const char* name, bool mountId, struct statx& sx) {
    unsigned int wanted = STATX_BASIC_STATS | STATX_BTIME;
#ifdef STATX_MNT_ID
    if (mountId) {
        wanted |= STATX_MNT_ID;
    }
#else
    (void)mountId;
#endif
    return RetryEintr([&] { return ::statx(dirfd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, wanted, &sx); });
}

}  // namespace

bool QueryEntryInfoAt(int dirfd, const char* name, const std::string& hiddenName, bool xattrs, FileInfo& info,
                      struct statx* seen) {
    struct statx sx;
    if (StatxNoFollow(dirfd, name, true, sx) != 0) {
        return false;
    }
    InfoFromStatx(dirfd, name, sx, hiddenName, true, [&] { return xattrs ? ReadXattrBitsAt(dirfd, name) : -1L; },
                  info);
    if (seen != nullptr) {
        *seen = sx;
    }
    return true;
}

FILETIME FileTimeFromTimespec(const struct timespec& ts) {
    LONGLONG value = static_cast<LONGLONG>(ts.tv_sec) * 10000000LL + ts.tv_nsec / 100 + kEpochDelta;
    if (value < 0) {
        value = 0;
    }
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(value & 0xFFFFFFFF);
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<ULONGLONG>(value) >> 32);
    return ft;
}

struct timespec TimespecFromFileTime(const FILETIME& ft) {
    LONGLONG value = static_cast<LONGLONG>((static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
    value -= kEpochDelta;
    struct timespec ts;
    ts.tv_sec = static_cast<time_t>(value / 10000000LL);
    LONGLONG rest = value % 10000000LL;
    if (rest < 0) {
        rest += 10000000LL;
        ts.tv_sec -= 1;
    }
    ts.tv_nsec = static_cast<long>(rest * 100);
    return ts;
}

FILETIME CreationTime(int dirfd, const char* path, int flags, const struct stat& st) {
    struct statx sx;
    if (::statx(dirfd, path, flags, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME)) {
        struct timespec ts;
        ts.tv_sec = sx.stx_btime.tv_sec;
        ts.tv_nsec = sx.stx_btime.tv_nsec;
        return FileTimeFromTimespec(ts);
    }
    return OlderOf(st.st_ctim, st.st_mtim);
}

bool IgnoreBirthTime = false;

ULONGLONG IdentityMark(const struct statx& sx) {
    const bool born = (sx.stx_mask & STATX_BTIME) != 0 && !IgnoreBirthTime &&
                      (sx.stx_btime.tv_sec != 0 || sx.stx_btime.tv_nsec != 0);
    if (!born && S_ISDIR(sx.stx_mode)) {
        // A folder's change time moves with every entry the program itself
        // makes or removes in it (a tree deleted from its leaves up): its
        // identity is its volume, index and owner, a new folder of another
        // user never taking it over unseen.
        return 1ULL << 63;
    }
    const struct statx_timestamp& t = born ? sx.stx_btime : sx.stx_ctime;
    ULONGLONG mark = static_cast<ULONGLONG>(t.tv_sec) * 1000000000ULL + t.tv_nsec;
    mark &= ~(1ULL << 63);
    mark |= born ? 0 : (1ULL << 63);
    return mark != 0 ? mark : 1;
}

bool StatWithMark(int dirfd, const char* name, int flags, struct stat& st, ULONGLONG& mark) {
    struct statx sx;
    if (RetryEintr([&] { return ::statx(dirfd, name, flags, STATX_BASIC_STATS | STATX_BTIME, &sx); }) != 0) {
        if (errno != ENOSYS) {
            return false;
        }
        // A kernel without statx: the change time is all there is.
        if (::fstatat(dirfd, name, &st, flags) != 0) {
            return false;
        }
        std::memset(&sx, 0, sizeof sx);
        sx.stx_ctime.tv_sec = st.st_ctim.tv_sec;
        sx.stx_ctime.tv_nsec = static_cast<uint32_t>(st.st_ctim.tv_nsec);
        mark = IdentityMark(sx);
        return true;
    }
    std::memset(&st, 0, sizeof st);
    st.st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    st.st_rdev = makedev(sx.stx_rdev_major, sx.stx_rdev_minor);
    st.st_ino = sx.stx_ino;
    st.st_mode = sx.stx_mode;
    st.st_nlink = sx.stx_nlink;
    st.st_uid = sx.stx_uid;
    st.st_gid = sx.stx_gid;
    st.st_size = static_cast<off_t>(sx.stx_size);
    st.st_blksize = static_cast<blksize_t>(sx.stx_blksize);
    st.st_blocks = static_cast<blkcnt_t>(sx.stx_blocks);
    st.st_atim.tv_sec = sx.stx_atime.tv_sec;
    st.st_atim.tv_nsec = sx.stx_atime.tv_nsec;
    st.st_mtim.tv_sec = sx.stx_mtime.tv_sec;
    st.st_mtim.tv_nsec = sx.stx_mtime.tv_nsec;
    st.st_ctim.tv_sec = sx.stx_ctime.tv_sec;
    st.st_ctim.tv_nsec = sx.stx_ctime.tv_nsec;
    mark = IdentityMark(sx);
    return true;
}

namespace {

FILETIME OlderOf(const struct timespec& ctime, const struct timespec& mtime) {
    return FileTimeFromTimespec(ctime.tv_sec < mtime.tv_sec ? ctime : mtime);
}

}  // namespace

std::string BaseName(const std::string& posix) {
    std::string path = posix;
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsDriveRoot(const std::string& posix) {
    std::string path = posix;
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    for (const DriveMapItem& item : DriveMap()) {
        if (item.dir == path) {
            return true;
        }
    }
    return false;
}

bool QueryPathInfo(const std::string& posix, const std::string& name, FileInfo& info) {
    struct statx sx;
    if (StatxNoFollow(AT_FDCWD, posix.c_str(), false, sx) != 0) {
        return FailPathErrno(errno, posix);
    }
    InfoFromStatx(AT_FDCWD, posix.c_str(), sx, name, false, [&] { return ReadXattrBits(posix); }, info);
    return true;
}

bool QueryOpenInfo(int fd, const std::string& posix, const std::string& hiddenName, FileInfo& info) {
    struct statx sx;
    if (RetryEintr([&] {
            return ::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                           STATX_BASIC_STATS | STATX_BTIME, &sx);
        }) != 0) {
        return FailErrno();
    }
    auto readKept = [&] {
        char buf[32];
        ssize_t n = RetryEintr([&] { return ::fgetxattr(fd, kAttribXattr, buf, sizeof buf - 1); });
        if (n < 0 && errno == EBADF) {
            // Opened for its attributes only: the object is named through
            // its descriptor, which leads to it and to nothing else.
            char path[64];
            std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
            n = RetryEintr([&] { return ::getxattr(path, kAttribXattr, buf, sizeof buf - 1); });
        }
        return ParseXattrBits(buf, n);
    };
    InfoFromStatx(fd, "", sx, hiddenName, false, readKept, info);
    if (S_ISLNK(sx.stx_mode)) {
        // A link to a folder is a folder too. What it leads to is its text
        // read from the link itself, looked up from the link's own folder:
        // a look that decides this one bit and nothing else.
        char target[PATH_MAX];
        ssize_t n = ::readlinkat(fd, "", target, sizeof target - 1);
        struct stat st;
        if (n > 0) {
            target[n] = 0;
            std::string at = target[0] == '/' ? std::string(target) : posix.substr(0, posix.rfind('/') + 1) + target;
            if (::stat(at.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                info.attributes |= FILE_ATTRIBUTE_DIRECTORY;
            }
        }
    }
    return true;
}

BOOL WriteAttributesAt(int dirfd, const std::string& name, DWORD attributes) {
    // The entry is looked up once, without following a link, and everything
    // after acts on what that lookup found: a name swapped for a link between
    // a look and a change never leads the change elsewhere. An empty name is
    // the open folder `dirfd` itself.
    int fd = dirfd;
    if (!name.empty()) {
        fd = RetryEintr([&] { return ::openat(dirfd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC); });
        if (fd < 0) {
            return FailPathErrno(errno, name);
        }
    }
    struct Closer {
        int fd;
        bool own;
        ~Closer() {
            if (own) {
                ::close(fd);
            }
        }
    } closer{fd, fd != dirfd};
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        return FailPathErrno(errno, name);
    }
    if (S_ISLNK(st.st_mode)) {
        return TRUE;  // a link has no permissions or attributes of its own here
    }
    // A descriptor opened only to name the object takes no chmod or
    // attribute call itself; its entry under /proc/self/fd leads to exactly
    // that object.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const bool named = closer.own;
    // Read-only takes every write permission away; clearing it gives the owner
    // write permission back.
    mode_t mode = st.st_mode & 07777;
    mode_t wanted = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~0222) : (mode | S_IWUSR);
    auto setMode = [&] { return wanted == mode || (named ? ::chmod(self.c_str(), wanted) : ::fchmod(fd, wanted)) == 0; };
    // The attribute needs write permission: a file given it goes first, one
    // losing it last.
    const bool gainsWrite = (wanted & ~mode) != 0;
    if (gainsWrite && !setMode()) {
        return FailPathErrno(errno, name);
    }
    DWORD bits = attributes & kXattrBits;
    int stored = 0;
    if (bits == 0) {
        stored = named ? ::removexattr(self.c_str(), kAttribXattr) : ::fremovexattr(fd, kAttribXattr);
        if (stored != 0 && (errno == ENODATA || errno == ENOTSUP)) {
            stored = 0;
        }
    } else {
        char text[16];
        int n = std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(bits));
        stored = named ? ::setxattr(self.c_str(), kAttribXattr, text, static_cast<size_t>(n), 0)
                       : ::fsetxattr(fd, kAttribXattr, text, static_cast<size_t>(n), 0);
    }
    // A file system without user extended attributes cannot keep these bits;
    // saying so is better than a success that forgets them.
    int xattrError = stored != 0 ? errno : 0;
    if (!gainsWrite && !setMode()) {
        return FailPathErrno(errno, name);
    }
    return xattrError != 0 ? FailPathErrno(xattrError, name) : TRUE;
}

namespace {

// The ACL xattrs as the kernel stores them: a version word, then entries of a
// tag, permissions and an id.
const char* const kAccessAcl = "system.posix_acl_access";
const char* const kDefaultAcl = "system.posix_acl_default";
const uint16_t kAclGroupObj = 0x04;
const uint16_t kAclMask = 0x10;

// The permissions (rwx) of the entry `tag` of an ACL value, -1 when absent.
int AclEntry(const std::vector<char>& value, uint16_t tag) {
    for (size_t at = 4; at + 8 <= value.size(); at += 8) {
        uint16_t entryTag;
        uint16_t perm;
        std::memcpy(&entryTag, value.data() + at, 2);
        std::memcpy(&perm, value.data() + at + 2, 2);
        if (entryTag == tag) {
            return perm & 07;
        }
    }
    return -1;
}

bool ReadAcl(int fd, const char* name, std::vector<char>& value) {
    ssize_t size = ::fgetxattr(fd, name, nullptr, 0);
    if (size <= 0) {
        return false;
    }
    value.resize(static_cast<size_t>(size));
    size = ::fgetxattr(fd, name, value.data(), value.size());
    if (size <= 0) {
        return false;
    }
    value.resize(static_cast<size_t>(size));
    return true;
}

}  // namespace

mode_t CarryAcls(int from, int to, mode_t mode, bool folder) {
    std::vector<char> value;
    if (folder && ReadAcl(from, kDefaultAcl, value)) {
        (void)::fsetxattr(to, kDefaultAcl, value.data(), value.size(), 0);  // kept where the fs can
    }
    if (!ReadAcl(from, kAccessAcl, value)) {
        return mode;  // the mode says everything
    }
    if (::fsetxattr(to, kAccessAcl, value.data(), value.size(), 0) == 0) {
        return mode;
    }
    // With an ACL the group bits of the mode are its mask, which grants the
    // named entries; without the ACL they would grant the owning group all of
    // it. The group keeps what its own entry allows.
    int group = AclEntry(value, kAclGroupObj);
    if (group < 0) {
        return mode;
    }
    int mask = AclEntry(value, kAclMask);
    mode_t bits = static_cast<mode_t>(mask < 0 ? group : (group & mask));
    return (mode & ~static_cast<mode_t>(S_IRWXG)) | (bits << 3);
}

TOwnerKept TakeOwnerAndGroup(int to, const struct stat& old, const struct stat& made, bool groupAlone) {
    TOwnerKept kept{made.st_uid == old.st_uid, made.st_gid == old.st_gid, old.st_mode & 07777};
    if (!kept.owner || !kept.group) {
        if (::fchown(to, old.st_uid, old.st_gid) == 0) {
            kept.owner = kept.group = true;
        } else if (groupAlone && !kept.group && ::fchown(to, uid_t(-1), old.st_gid) == 0) {
            kept.group = true;
        }
    }
    // The bits below would grant another group what the old file granted
    // its own, and another owner's set-id bits would run as someone else.
    if (!kept.group) {
        kept.mode &= ~mode_t(S_IRWXG | S_ISGID);
    }
    if (!kept.owner) {
        kept.mode &= ~mode_t(S_ISUID | S_ISGID);
    }
    return kept;
}

void TakeAclAndMode(int from, int to, mode_t mode) {
    std::vector<char> value;
    const bool listed = from >= 0 && ReadAcl(from, kAccessAcl, value);
    if (listed && ::fsetxattr(to, kAccessAcl, value.data(), value.size(), 0) == 0) {
        // The list set the owner's, the group class's and the others' bits
        // as the old file had them (its mode's group bits are its mask); the
        // mode after it only adds the set-id and sticky bits.
        ::fchmod(to, mode);
        return;
    }
    // No list of the file examined: none of what the folder passed on stays,
    // before the bits may grant the group anything.
    (void)::fremovexattr(to, kAccessAcl);
    if (listed) {
        // A list that could not be kept: the group keeps what its own entry
        // allows, never the mask that granted the named entries.
        const int group = AclEntry(value, kAclGroupObj);
        const int mask = AclEntry(value, kAclMask);
        if (group >= 0) {
            const mode_t bits = static_cast<mode_t>(mask < 0 ? group : (group & mask));
            mode = (mode & ~static_cast<mode_t>(S_IRWXG)) | (bits << 3);
        }
    }
    ::fchmod(to, mode);
}

void DropInheritedAcl(int fd) {
    (void)::fremovexattr(fd, kAccessAcl);
}

void TakeNewFilePermissions(int folder, int to, mode_t asked) {
    std::vector<char> value;
    if (!ReadAcl(folder, kDefaultAcl, value)) {
        (void)::fremovexattr(to, kAccessAcl);
        ::fchmod(to, asked & ~ProcessUmask());
        return;
    }
    // What the kernel gives a file made in the folder: its default list,
    // the owner's, the group class's (the mask, or the group's entry where
    // there is no mask) and the others' entries no wider than the bits
    // asked; the umask does not apply.
    const bool masked = AclEntry(value, kAclMask) >= 0;
    for (size_t at = 4; at + 8 <= value.size(); at += 8) {
        uint16_t tag;
        uint16_t perm;
        std::memcpy(&tag, value.data() + at, 2);
        std::memcpy(&perm, value.data() + at + 2, 2);
        const uint16_t kUserObj = 0x01;
        const uint16_t kOther = 0x20;
        int shift = -1;
        if (tag == kUserObj) {
            shift = 6;
        } else if (tag == kOther) {
            shift = 0;
        } else if (tag == (masked ? kAclMask : kAclGroupObj)) {
            shift = 3;
        }
        if (shift >= 0) {
            perm = static_cast<uint16_t>(perm & ((asked >> shift) & 07));
            std::memcpy(value.data() + at + 2, &perm, 2);
        }
    }
    if (::fsetxattr(to, kAccessAcl, value.data(), value.size(), 0) != 0) {
        (void)::fremovexattr(to, kAccessAcl);
        ::fchmod(to, asked & ~ProcessUmask());
    }
}

BOOL WriteAttributes(const std::string& posix, DWORD attributes) {
    return WriteAttributesAt(AT_FDCWD, posix, attributes);
}

namespace {

// Copies the user's extended attributes through the given calls. True when
// the source listed none at all.
template <class List, class Get, class Set>
bool CopyUserXattrsWith(List list, Get get, Set set) {
    // One listing: a file without extended attributes costs no more.
    char names[4096];
    ssize_t length = list(names, sizeof names);
    std::vector<char> large;
    if (length < 0 && errno == ERANGE) {
        length = list(nullptr, 0);
        if (length > 0) {
            large.resize(static_cast<size_t>(length));
            length = list(large.data(), large.size());
        }
    }
    if (length <= 0) {
        return length == 0;
    }
    const char* listed = large.empty() ? names : large.data();
    std::vector<char> value;
    for (ssize_t at = 0; at < length;) {
        const char* name = listed + at;
        at += static_cast<ssize_t>(std::strlen(name)) + 1;
        if (std::strncmp(name, "user.", 5) != 0) {
            continue;  // the system's own and security names are not the user's to carry
        }
        ssize_t size = get(name, nullptr, 0);
        if (size < 0) {
            continue;
        }
        value.resize(static_cast<size_t>(size) + 1);
        size = get(name, value.data(), value.size());
        if (size >= 0) {
            set(name, value.data(), static_cast<size_t>(size));  // kept where the fs can
        }
    }
    return false;
}

}  // namespace

bool CopyUserXattrs(int from, int to) {
    return CopyUserXattrsWith(
        [&](char* list, size_t size) { return ::flistxattr(from, list, size); },
        [&](const char* name, void* value, size_t size) { return ::fgetxattr(from, name, value, size); },
        [&](const char* name, const void* value, size_t size) { ::fsetxattr(to, name, value, size, 0); });
}

}  // namespace w32

using w32::WString;

namespace {

// The path of a caller, translated; the name that decides the hidden bit.
bool Resolve(LPCWSTR path, std::string& posix, std::string& name) {
    if (!path || !*path) {
        return w32::Fail(ERROR_PATH_NOT_FOUND);
    }
    if (!w32::ToPosixPath(path, posix)) {
        return false;
    }
    name = w32::IsDriveRoot(posix) ? std::string() : w32::BaseName(posix);
    return true;
}

}  // namespace

DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName) {
    std::string posix;
    std::string name;
    w32::FileInfo info;
    if (!Resolve(lpFileName, posix, name) || !w32::QueryPathInfo(posix, name, info)) {
        return INVALID_FILE_ATTRIBUTES;
    }
    return info.attributes;
}

BOOL WINAPI GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation) {
    if (fInfoLevelId != GetFileExInfoStandard || !lpFileInformation) {
        return w32::Fail(ERROR_INVALID_PARAMETER);
    }
    std::string posix;
    std::string name;
    w32::FileInfo info;
    if (!Resolve(lpFileName, posix, name) || !w32::QueryPathInfo(posix, name, info)) {
        return FALSE;
    }
    WIN32_FILE_ATTRIBUTE_DATA* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(lpFileInformation);
    data->dwFileAttributes = info.attributes;
    data->ftCreationTime = info.creation;
    data->ftLastAccessTime = info.access;
    data->ftLastWriteTime = info.write;
    data->nFileSizeHigh = static_cast<DWORD>(info.size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(info.size & 0xFFFFFFFF);
    return TRUE;
}

BOOL WINAPI SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes) {
    std::string posix;
    std::string name;
    if (!Resolve(lpFileName, posix, name)) {
        return FALSE;
    }
    return w32::WriteAttributes(posix, dwFileAttributes);
}

DWORD WINAPI GetCompressedFileSizeW(LPCWSTR lpFileName, LPDWORD lpFileSizeHigh) {
    // Nothing is compressed here: the size on disk is the file's size.
    std::string posix;
    std::string name;
    struct stat st;
    if (!Resolve(lpFileName, posix, name)) {
        return INVALID_FILE_SIZE;
    }
    if (::stat(posix.c_str(), &st) != 0) {
        w32::FailPathErrno(errno, posix);
        return INVALID_FILE_SIZE;
    }
    ULONGLONG size = S_ISREG(st.st_mode) ? static_cast<ULONGLONG>(st.st_size) : 0;
    if (lpFileSizeHigh) {
        *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size & 0xFFFFFFFF);
}
