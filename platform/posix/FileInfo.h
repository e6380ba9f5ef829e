// Internal to the POSIX layer: what Windows reports about a file (attributes,
// times, size), worked out from stat and the extended attribute that keeps the
// bits POSIX has no place for.
#pragma once

#include "platform/win32.h"

#include <string>
#include <sys/stat.h>
#include <time.h>

namespace w32 {

// The extended attribute that keeps the archive, system and explicit hidden bits.
extern const char* const kAttribXattr;
// The bits that live in it.
const DWORD kXattrBits = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN;

struct FileInfo {
    DWORD attributes = 0;
    FILETIME creation = {0, 0};
    FILETIME access = {0, 0};
    FILETIME write = {0, 0};
    ULONGLONG size = 0;  // 0 for directories and links
    DWORD reparseTag = 0;
};

// FILETIME (100 ns since 1601) and POSIX time.
FILETIME FileTimeFromTimespec(const struct timespec& ts);
struct timespec TimespecFromFileTime(const FILETIME& ft);

// The information about the object at a POSIX path itself (a link is not
// followed). `name` decides the hidden bit for dot names; pass an empty name
// for a drive root. One statx gives the basic fields and the birth time
// together. Sets the last error (2 or 3 ...) and returns false when the object
// cannot be examined.
bool QueryPathInfo(const std::string& posix, const std::string& name, FileInfo& info);
// The same for the object open as `fd` (itself, a link opened as such
// included), asked of the descriptor and never of a name; `posix` is the path
// it was opened by, for a link's target only. Sets the last error and returns
// false when the descriptor cannot be examined.
bool QueryOpenInfo(int fd, const std::string& posix, const std::string& hiddenName, FileInfo& info);
// Whether a directory's file system keeps user extended attributes, asked once
// per directory searched: where it keeps none, no entry is asked for the bits.
bool DirectoryKeepsXattrs(int dirfd);
// The information about the entry `name` of the open directory `dirfd` (a link
// is not followed): one statx for the basic fields and the birth time together,
// the kept bits read relative to the directory unless `xattrs` is false.
// `hiddenName` as for QueryPathInfo. False when the entry has gone. With
// `seen`, what that statx answered (the entry's identity and mount among it),
// for a caller that wants more of the same look.
bool QueryEntryInfoAt(int dirfd, const char* name, const std::string& hiddenName, bool xattrs, FileInfo& info,
                      struct statx* seen = nullptr);
// A directory search's record of the information, its name left empty.
void FillFindData(const FileInfo& info, WIN32_FIND_DATAW& data);
// The creation time: the birth time where the file system keeps one, else the
// older of the change and modification times. `dirfd`/`path`/`flags` as statx takes them.
FILETIME CreationTime(int dirfd, const char* path, int flags, const struct stat& st);
// What no new file shares with a file removed, whose inode number the file
// system may give it at once: the birth time where the file system keeps
// one, else the change time (its top bit set, so the two kinds never meet).
// A change-time mark moves with the file's own changes (its mode, its bytes,
// a rename), so an identity of that kind is compared against an object the
// caller holds open, or taken again after the caller's own step. A folder
// without a birth time has one fixed mark: its entries' comings and goings
// move its change time, and its owner (compared with the mark) is what
// tells another user's new folder from it. Never 0.
ULONGLONG IdentityMark(const struct statx& sx);
// What stat says of the entry `name` of `dirfd` (with AT_EMPTY_PATH and an
// empty name: of the open `dirfd` itself), and its identity mark, in one
// call. False with errno set.
bool StatWithMark(int dirfd, const char* name, int flags, struct stat& st, ULONGLONG& mark);

// Applies SetFileAttributesW's bits to a path: the read-only bit becomes the
// write permissions, the others the extended attribute.
BOOL WriteAttributes(const std::string& posix, DWORD attributes);
// The same for the entry `name` of the open directory `dirfd` (looked up once,
// its link not followed); an empty name is the open directory itself.
BOOL WriteAttributesAt(int dirfd, const std::string& name, DWORD attributes);
// Gives the open file or folder `to` the POSIX ACLs of `from` (its access
// ACL, and a folder's default ACL), as a move and a copy that keeps the mode
// do. Answers the mode `to` is to take: `mode`, or where the ACL could not be
// kept, `mode` with the group bits that the source's group entry allows.
mode_t CarryAcls(int from, int to, mode_t mode, bool folder);
// Gives the open file `to`, made privately and not yet at its name, the
// access control list of the open file `from` (none where `from` is -1 or
// has none: not even one `to` took from its folder's default) and then the
// permission bits `mode`, in that order: at no step does `to` grant anyone
// more than the private file or `from` did. Where the list cannot be kept,
// the group keeps what its own entry allowed.
void TakeAclAndMode(int from, int to, mode_t mode);
// What a replacement kept of the owner and group of the file it replaces.
struct TOwnerKept {
    bool owner;
    bool group;
    // The old file's bits the replacement may take: without the group's
    // where it has another group, and without set-user-ID and set-group-ID
    // where it has another owner.
    mode_t mode;
};
// Gives the open file `to` (as `made` describes it), still its maker's alone,
// the owner and group of the file `old` describes, before any of its bits: a
// change of owner clears the set-id bits. Where the owner cannot be given,
// `groupAlone` tries the group alone.
TOwnerKept TakeOwnerAndGroup(int to, const struct stat& old, const struct stat& made, bool groupAlone);
// Takes away the access control list a file just made took from its
// folder's default list, before anything is written into it.
void DropInheritedAcl(int fd);
// Gives the open file `to`, made privately in the open folder `folder`, the
// permissions a file made there with the bits `asked` gets: the folder's
// default list as the system passes it on, or the bits less the umask.
void TakeNewFilePermissions(int folder, int to, mode_t asked);
// Copies the user's extended attributes (the attribute bits among them) from
// one open file to another (copies, moves across file systems, replaced
// files), no path walked again; failure to keep them is not an error there.
// True when `from` listed no extended attribute at all (its ACL, where it
// has one, among them on the file systems that name it there).
bool CopyUserXattrs(int from, int to);

// The process's umask (read once; the program never changes it).
mode_t ProcessUmask();
// Writes the bytes of the open file `replacement` into the open file
// `target` itself, for a file that cannot be replaced by a rename (more than
// one name, or an owner the replacement cannot take). The old contents are
// copied aside first into the open directory `dirfd` (into a file without a
// name where the file system allows one, else the new file `asideName`) and
// checked; a write that fails puts them back, and when even that fails they
// are kept under the new name `keepName` there so that nothing is lost.
bool WriteOverFile(int dirfd, int target, int replacement, const std::string& asideName,
                   const std::string& keepName, bool writeThrough);

// The last component of a POSIX path.
std::string BaseName(const std::string& posix);
// True when the path is the directory of a mapped drive (no ".", ".." and not hidden).
bool IsDriveRoot(const std::string& posix);

}  // namespace w32
