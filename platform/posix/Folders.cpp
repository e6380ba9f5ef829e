// Folders opened for a walk, over openat and its relatives: every step is a
// name inside a folder already open, taken with O_NOFOLLOW or
// AT_SYMLINK_NOFOLLOW, so no link is crossed and a folder renamed meanwhile is
// still the one the walk stands in.
#include "platform/win32.h"
#include "platform/FolderListing.h"

#include <dirent.h>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include "platform/posix/FileInfo.h"
#include "platform/posix/HandleObject.h"
#include "platform/posix/Paths.h"

using namespace w32;

namespace {

std::shared_ptr<FileObject> FolderObject(HANDLE folder) {
    std::shared_ptr<FileObject> file = LookupHandleAs<FileObject>(folder, HandleKind::File);
    if (file && !file->isDirectory) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return file;
}

// A name of the caller as the bytes of one entry: no separator may lead
// elsewhere, so a '/' (which no Windows form holds) is refused.
bool EntryBytes(LPCWSTR name, std::string& bytes) {
    WString wide = WideArg(name);
    if (wide.empty() || !SystemBytesOf(wide, bytes, false) || bytes.find('/') != std::string::npos) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    return true;
}

void FillItem(const std::string& name, const struct stat& st, FOLDER_ITEM& item) {
    item.name = WindowsFormOf(name);
    item.attributes = 0;
    item.size = 0;
    item.special = FALSE;
    if (S_ISLNK(st.st_mode)) {
        item.attributes = FILE_ATTRIBUTE_REPARSE_POINT;
    } else if (S_ISDIR(st.st_mode)) {
        item.attributes = FILE_ATTRIBUTE_DIRECTORY;
    } else {
        item.size = static_cast<ULONGLONG>(st.st_size);
        item.special = S_ISREG(st.st_mode) ? FALSE : TRUE;
    }
    if (!S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0) {
        item.attributes |= FILE_ATTRIBUTE_READONLY;
    }
    if (!name.empty() && name[0] == '.') {
        item.attributes |= FILE_ATTRIBUTE_HIDDEN;
    }
    if (item.attributes == 0) {
        item.attributes = FILE_ATTRIBUTE_NORMAL;
    }
    item.lastWrite = FileTimeFromTimespec(st.st_mtim);
    ULONGLONG device = static_cast<ULONGLONG>(st.st_dev);
    // The same volume number GetFileInformationByHandle gives.
    item.volume = static_cast<DWORD>(device ^ (device >> 32));
    item.index = static_cast<ULONGLONG>(st.st_ino);
}

HANDLE FolderHandle(int fd, std::string posixPath) {
    auto file = std::make_shared<FileObject>(fd, true, std::move(posixPath));
    file->isDirectory = true;
    file->access = GENERIC_READ;
    file->flags = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;
    return RegisterHandle(file);
}

// Opens a folder relative to `dirfd` without following its last step; what
// the step met decides the error.
HANDLE OpenFolderFd(int dirfd, const std::string& name, std::string posixPath) {
    int fd = RetryEintr([&] { return ::openat(dirfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
    if (fd < 0) {
        int err = errno;
        struct stat st;
        if ((err == ELOOP || err == ENOTDIR) && ::fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            SetLastError(S_ISLNK(st.st_mode) ? ERROR_STOPPED_ON_SYMLINK : ERROR_DIRECTORY);
        } else {
            FailErrno(err);
        }
        return INVALID_HANDLE_VALUE;
    }
    return FolderHandle(fd, std::move(posixPath));
}

std::string ParentOf(const std::string& posix) {
    size_t slash = posix.find_last_of('/');
    if (slash == std::string::npos || slash == 0) {
        return "/";
    }
    return posix.substr(0, slash);
}

}  // namespace

HANDLE OpenFolderW(LPCWSTR lpPath) {
    std::string posix;
    if (!ToPosixPath(WideArg(lpPath), posix)) {
        return INVALID_HANDLE_VALUE;
    }
    // The path is the one the user stands in, links on the way and all; the
    // walk's own steps below it follow none.
    int fd = RetryEintr([&] { return ::open(posix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0) {
        int err = errno;
        if (err == ENOTDIR) {
            struct stat st;
            if (::stat(posix.c_str(), &st) == 0) {
                SetLastError(ERROR_DIRECTORY);
                return INVALID_HANDLE_VALUE;
            }
        }
        FailPathErrno(err, posix);
        return INVALID_HANDLE_VALUE;
    }
    return FolderHandle(fd, posix);
}

HANDLE OpenFolderAtW(HANDLE hFolder, LPCWSTR lpName) {
    std::shared_ptr<FileObject> folder = FolderObject(hFolder);
    if (!folder) {
        return INVALID_HANDLE_VALUE;
    }
    WString wide = WideArg(lpName);
    if (wide == u"..") {
        return OpenFolderFd(folder->fd, "..", ParentOf(folder->posixPath));
    }
    std::string name;
    if (!EntryBytes(lpName, name)) {
        return INVALID_HANDLE_VALUE;
    }
    std::string path = folder->posixPath == "/" ? "/" + name : folder->posixPath + "/" + name;
    return OpenFolderFd(folder->fd, name, path);
}

BOOL GetFolderItemW(HANDLE hFolder, LPCWSTR lpName, FOLDER_ITEM* lpItem) {
    std::shared_ptr<FileObject> folder = FolderObject(hFolder);
    if (!folder || lpItem == nullptr) {
        return folder ? Fail(ERROR_INVALID_PARAMETER) : FALSE;
    }
    struct stat st;
    if (lpName == nullptr) {
        if (::fstat(folder->fd, &st) != 0) {
            return FailErrno();
        }
        size_t slash = folder->posixPath.find_last_of('/');
        FillItem(slash == std::string::npos ? folder->posixPath : folder->posixPath.substr(slash + 1), st, *lpItem);
        return TRUE;
    }
    std::string name;
    if (!EntryBytes(lpName, name)) {
        return FALSE;
    }
    if (::fstatat(folder->fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return FailErrno();
    }
    FillItem(name, st, *lpItem);
    return TRUE;
}

namespace {

// Every entry of the folder but "." and "..", read through a descriptor of
// its own (the folder's stays open for the walk), from the start. With
// `device`, a file or a link is taken as the listing gives it, on that
// device (only a folder can be a mount point); everything else is examined.
BOOL ReadFolderEntries(const FileObject& folder, std::vector<FOLDER_ITEM>& items, const dev_t* device) {
    items.clear();
    int fd = ::openat(folder.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (dir == nullptr) {
        int err = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        return FailErrno(err);
    }
    for (;;) {
        errno = 0;
        struct dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            int err = errno;
            ::closedir(dir);
            return err == 0 ? TRUE : FailErrno(err);
        }
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) {
            continue;
        }
        struct stat st;
        if (device != nullptr && (entry->d_type == DT_REG || entry->d_type == DT_LNK)) {
            std::memset(&st, 0, sizeof st);
            st.st_dev = *device;
            st.st_ino = entry->d_ino;
            st.st_mode = (entry->d_type == DT_LNK ? S_IFLNK : S_IFREG) | S_IWUSR;
        } else if (::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;  // gone since it was read: not there now
        }
        FOLDER_ITEM item;
        FillItem(name, st, item);
        items.push_back(std::move(item));
    }
}

}  // namespace

BOOL ListFolderW(HANDLE hFolder, std::vector<FOLDER_ITEM>* lpItems) {
    std::shared_ptr<FileObject> folder = FolderObject(hFolder);
    if (!folder || lpItems == nullptr) {
        return folder ? Fail(ERROR_INVALID_PARAMETER) : FALSE;
    }
    return ReadFolderEntries(*folder, *lpItems, nullptr);
}

BOOL RemoveFolderItemW(HANDLE hFolder, LPCWSTR lpName, DWORD dwVolume, ULONGLONG ullIndex, BOOL bEvenReadOnly) {
    std::shared_ptr<FileObject> folder = FolderObject(hFolder);
    std::string name;
    if (!folder || !EntryBytes(lpName, name)) {
        return FALSE;
    }
    struct stat st;
    if (::fstatat(folder->fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return FailErrno();
    }
    FOLDER_ITEM item;
    FillItem(name, st, item);
    if (item.volume != dwVolume || item.index != ullIndex) {
        return Fail(ERROR_FOLDER_ITEM_CHANGED);
    }
    bool directory = S_ISDIR(st.st_mode);
    if (!directory && !S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0 && !bEvenReadOnly) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    if (::unlinkat(folder->fd, name.c_str(), directory ? AT_REMOVEDIR : 0) != 0) {
        int err = errno;
        return err == EEXIST || err == ENOTEMPTY ? Fail(ERROR_DIR_NOT_EMPTY) : FailErrno(err);
    }
    return TRUE;
}

namespace {

// File systems whose listing gives every file and link its inode number as
// stat gives it. Elsewhere (an overlay, FAT, FUSE) the listing may number
// entries its own way, and each entry is examined instead.
bool ListingGivesInodes(int fd) {
    struct statfs fs;
    if (::fstatfs(fd, &fs) != 0) {
        return false;
    }
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x01021994UL:  // tmpfs
    case 0x0000EF53UL:  // ext2, ext3, ext4
    case 0x58465342UL:  // xfs
    case 0x9123683EUL:  // btrfs
        return true;
    default:
        return false;
    }
}

}  // namespace

BOOL ListFolderForRemovalW(HANDLE hFolder, std::vector<FOLDER_ITEM>* lpItems) {
    std::shared_ptr<FileObject> folder = FolderObject(hFolder);
    if (!folder || lpItems == nullptr) {
        return folder ? Fail(ERROR_INVALID_PARAMETER) : FALSE;
    }
    struct stat self;
    if (!ListingGivesInodes(folder->fd) || ::fstat(folder->fd, &self) != 0) {
        return ReadFolderEntries(*folder, *lpItems, nullptr);
    }
    return ReadFolderEntries(*folder, *lpItems, &self.st_dev);
}
