// Folders opened for a walk, over openat and its relatives: every step is a
// name inside a folder already open, taken with O_NOFOLLOW or
// AT_SYMLINK_NOFOLLOW, so no link is crossed and a folder renamed meanwhile is
// still the one the walk stands in.
#include "platform/win32.h"
#include "platform/FolderListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <linux/fs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/FolderNames.h"
#include "platform/MemoryPresence.h"
#include "platform/NameForm.h"
#include "platform/posix/FileCopy.h"
#include "platform/posix/FileInfo.h"
#include "platform/posix/FolderListingHooks.h"
#include "platform/posix/HandleObject.h"
#include "platform/posix/Paths.h"

using namespace w32;

namespace {

bool IsDotEntry(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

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

// Everything of an item but its name, from what stat says of the entry
// `name`. Allocates nothing, so that a helper thread can fill items the
// listing's own thread made.
void FillItemFromStat(const char* name, const struct stat& st, ULONGLONG mark, FOLDER_ITEM& item) {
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
    if (name[0] == '.') {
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
    item.links = static_cast<DWORD>(st.st_nlink);
    item.permissions = static_cast<DWORD>(st.st_mode & 07777);
    item.owner = static_cast<DWORD>(st.st_uid);
    item.mark = mark;
}

void FillItem(const std::string& name, const struct stat& st, ULONGLONG mark, FOLDER_ITEM& item) {
    item.name = WindowsFormOf(name);
    FillItemFromStat(name.c_str(), st, mark, item);
}

// What stat says of the entry `name` of `dirfd`, its link not followed, as
// an item with its identity mark.
bool ExamineAt(int dirfd, const std::string& name, struct stat& st, FOLDER_ITEM& item) {
    ULONGLONG mark = 0;
    if (!StatWithMark(dirfd, name.c_str(), AT_SYMLINK_NOFOLLOW, st, mark)) {
        return false;
    }
    FillItem(name, st, mark, item);
    return true;
}

// The same of an open descriptor itself (its name left empty).
bool ExamineOpen(int fd, struct stat& st, FOLDER_ITEM& item) {
    ULONGLONG mark = 0;
    if (!StatWithMark(fd, "", AT_EMPTY_PATH, st, mark)) {
        return false;
    }
    FillItem(std::string(), st, mark, item);
    return true;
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

// The id of the mount an entry belongs to (the entry of "" being the folder
// itself), its last step not followed; 0 when the system will not tell. A
// mount point belongs to the mount it begins, so an entry whose id is not its
// folder's is a mount point, a bind mount of the same volume included (its
// device number is its folder's).
uint64_t MountIdAt(int dirfd, const char* name) {
#ifndef STATX_MNT_ID
    const unsigned int STATX_MNT_ID = 0x1000U;
#endif
    struct statx sx;
    int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (name[0] == 0 ? AT_EMPTY_PATH : 0);
    if (::statx(dirfd, name, flags, STATX_MNT_ID, &sx) == 0 && (sx.stx_mask & STATX_MNT_ID) != 0) {
        return sx.stx_mnt_id;
    }
    // A kernel older than the mount id of statx: the same id stands in the
    // descriptor's entry of /proc/self/fdinfo.
    int fd = ::openat(dirfd, name[0] == 0 ? "." : name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    char info[64];
    std::snprintf(info, sizeof info, "/proc/self/fdinfo/%d", fd);
    uint64_t id = 0;
    if (FILE* file = std::fopen(info, "re")) {
        char line[128];
        while (std::fgets(line, sizeof line, file) != nullptr) {
            unsigned long long value = 0;
            if (std::sscanf(line, "mnt_id: %llu", &value) == 1) {
                id = value;
                break;
            }
        }
        std::fclose(file);
    }
    ::close(fd);
    return id;
}

// The mount id of an open folder itself (MountIdAt of ""), asked of the
// system once per handle: a descriptor stays on the mount it was opened on.
uint64_t OwnMountId(FileObject& folder) {
    uint64_t id = folder.mountId.load(std::memory_order_relaxed);
    if (id == 0) {
        id = MountIdAt(folder.fd, "");
        folder.mountId.store(id, std::memory_order_relaxed);
    }
    return id;
}

// Marks a folder entry that is a mount point: `own` is the mount id of the
// folder holding it (0: unknown, nothing marked); `seen`, when given, the
// entry's own id as a look at it just told (else it is asked here).
void MarkMountPoint(int dirfd, const char* name, uint64_t own, FOLDER_ITEM& item, const uint64_t* seen = nullptr) {
    if (own == 0 || (item.attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return;
    }
    uint64_t id = seen != nullptr ? *seen : MountIdAt(dirfd, name);
    item.mountPoint = id != 0 && id != own ? TRUE : FALSE;
}

std::string ChildPath(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// The folder and the entry bytes of a call that names an entry.
bool FolderEntry(HANDLE hFolder, LPCWSTR lpName, std::shared_ptr<FileObject>& folder, std::string& name) {
    folder = FolderObject(hFolder);
    return folder && EntryBytes(lpName, name);
}

// The error of an open or a creation that met a link at its last step.
BOOL FailStep(int err) {
    return err == ELOOP ? Fail(ERROR_STOPPED_ON_SYMLINK) : err == EEXIST ? Fail(ERROR_ALREADY_EXISTS) : FailErrno(err);
}

HANDLE FileHandle(int fd, std::string posixPath, DWORD access) {
    auto file = std::make_shared<FileObject>(fd, true, std::move(posixPath));
    file->access = access;
    return RegisterHandle(file);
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
    if (wide == u".") {
        return OpenFolderFd(folder->fd, ".", folder->posixPath);
    }
    std::string name;
    if (!EntryBytes(lpName, name)) {
        return INVALID_HANDLE_VALUE;
    }
    return OpenFolderFd(folder->fd, name, ChildPath(folder->posixPath, name));
}

namespace {

// What stat says of the entry `lpName` of an open folder (its link not
// followed), or of the folder itself with a null name; `name` gets the
// entry's name (the folder's own for a null name).
BOOL StatFolderItem(HANDLE hFolder, LPCWSTR lpName, struct stat& st, std::string& name, ULONGLONG& mark) {
    std::shared_ptr<FileObject> folder = FolderObject(hFolder);
    if (!folder) {
        return FALSE;
    }
    if (lpName == nullptr) {
        size_t slash = folder->posixPath.find_last_of('/');
        name = slash == std::string::npos ? folder->posixPath : folder->posixPath.substr(slash + 1);
        return StatWithMark(folder->fd, "", AT_EMPTY_PATH, st, mark) ? TRUE : FailErrno();
    }
    if (!EntryBytes(lpName, name)) {
        return FALSE;
    }
    return StatWithMark(folder->fd, name.c_str(), AT_SYMLINK_NOFOLLOW, st, mark) ? TRUE : FailErrno();
}

}  // namespace

BOOL GetFolderItemW(HANDLE hFolder, LPCWSTR lpName, FOLDER_ITEM* lpItem) {
    if (lpItem == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    struct stat st;
    std::string name;
    ULONGLONG mark = 0;
    if (!StatFolderItem(hFolder, lpName, st, name, mark)) {
        return FALSE;
    }
    FillItem(name, st, mark, *lpItem);
    if (lpName != nullptr && S_ISDIR(st.st_mode)) {
        // Only an entry can be a mount point below its folder.
        std::shared_ptr<FileObject> folder = FolderObject(hFolder);
        MarkMountPoint(folder->fd, name.c_str(), OwnMountId(*folder), *lpItem);
    }
    return TRUE;
}

namespace {

// A wide folder's entries are examined on two threads: the listing's own
// and one helper, started at the first wide listing and kept for the next
// ones. The examines are independent system calls, each relative to the
// folder's descriptor, and on two cores the helper takes about half of them
// (the size of a folder of ten thousand small files, asked before it is
// copied, is mostly these examines). Shared on two cores, a listing took
// some 0.7 of its time from a few hundred entries up, and some 1.15 to 1.25
// of its CPU time (the waking, and each thread's share of the folder's
// lookups); from a thousand entries up the time saved outweighs that, while
// the folders of a tree walk, mostly smaller, keep to one thread.
const size_t kShareFrom = 1024;
// The entries a thread takes at once: few enough that both end together,
// enough that taking them is no cost.
const size_t kRunEntries = 64;

std::atomic<const TListingHooks*> g_listingHooks{nullptr};

// An entry still to be examined: its item and its name in the names read.
struct TPendingEntry {
    size_t item;
    size_t name;
};

// The examines of one listing. The items are made (with their names) before
// any is examined and are not moved until all are: each thread writes only
// the items of the runs it took. An entry gone since its name was read is
// left with no attributes, which no examined entry has.
struct TExamineJob {
    int dirfd = -1;
    int folderFd = -1;  // the folder's own descriptor, for its mount id
    const char* names = nullptr;
    const TPendingEntry* pending = nullptr;
    size_t count = 0;
    FOLDER_ITEM* items = nullptr;
    const TListingHooks* hooks = nullptr;
    std::atomic<size_t> next{0};  // the first entry no thread has taken
    // The folder's mount, asked at its first subfolder, once whichever
    // thread meets it.
    std::once_flag ownAsked;
    uint64_t own = 0;
};

void ExamineEntry(TExamineJob& job, const TPendingEntry& entry) {
    const char* name = job.names + entry.name;
    FOLDER_ITEM& item = job.items[entry.item];
    struct stat st;
    ULONGLONG mark = 0;
    if (!StatWithMark(job.dirfd, name, AT_SYMLINK_NOFOLLOW, st, mark)) {
        item.attributes = 0;  // gone since it was read: not there now
        return;
    }
    FillItemFromStat(name, st, mark, item);
    if (S_ISDIR(st.st_mode)) {
        std::call_once(job.ownAsked, [&] { job.own = MountIdAt(job.folderFd, ""); });
        MarkMountPoint(job.dirfd, name, job.own, item);
    }
}

// Takes runs of the job's entries and examines them until none is left.
void ExamineRuns(TExamineJob& job, bool helper) {
    for (;;) {
        size_t first = job.next.fetch_add(kRunEntries, std::memory_order_relaxed);
        if (first >= job.count) {
            return;
        }
        if (job.hooks != nullptr && job.hooks->runTaken != nullptr) {
            job.hooks->runTaken(job.hooks->context, helper);
        }
        size_t end = std::min(job.count, first + kRunEntries);
        for (size_t i = first; i < end; ++i) {
            ExamineEntry(job, job.pending[i]);
        }
    }
}

// The helper thread and the one job it may be given. It is made once, never
// freed, and parks on its condition between listings; the process ends it
// at exit. It takes no signal, so that every signal still reaches a thread
// that expects it.
class CExamineHelper {
public:
    // The helper, started at the first call; null when no thread can be made.
    static CExamineHelper* Get() {
        static CExamineHelper* helper = Start();
        return helper;
    }

    // Offers the job to the helper; false when another listing has it now.
    bool Offer(TExamineJob& job) {
        {
            std::lock_guard<std::mutex> hold(lock);
            if (engaged) {
                return false;
            }
            engaged = true;
            offered = &job;
        }
        wake.notify_one();
        return true;
    }

    // Withdraws the offered job once the listing's thread has taken its
    // last run: a helper that has not come to it will not, and one that did
    // has finished its runs on return, so the items are the caller's again.
    void Withdraw() {
        std::unique_lock<std::mutex> hold(lock);
        offered = nullptr;
        idle.wait(hold, [&] { return !busy; });
        engaged = false;
    }

private:
    static CExamineHelper* Start() {
        auto* helper = new CExamineHelper();
        sigset_t all;
        sigset_t before;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &before);
        bool started = true;
        try {
            std::thread(&CExamineHelper::Loop, helper).detach();
        } catch (const std::system_error&) {
            started = false;
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        if (!started) {
            delete helper;
            return nullptr;
        }
        return helper;
    }

    void Loop() {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            wake.wait(hold, [&] { return offered != nullptr; });
            TExamineJob* job = offered;
            offered = nullptr;
            busy = true;
            hold.unlock();
            ExamineRuns(*job, true);
            hold.lock();
            busy = false;
            idle.notify_all();
        }
    }

    std::mutex lock;               // guards what follows
    std::condition_variable wake;  // for the helper: a job offered
    std::condition_variable idle;  // for the listing: the helper left its job
    bool engaged = false;          // a listing uses the helper
    TExamineJob* offered = nullptr;
    bool busy = false;  // the helper examines a job's runs
};

// Examines the job's entries, with the helper when there are enough of them
// and it is free.
void ExamineAll(TExamineJob& job) {
    size_t shareFrom = job.hooks != nullptr ? job.hooks->shareFrom : kShareFrom;
    CExamineHelper* helper = job.count >= shareFrom ? CExamineHelper::Get() : nullptr;
    if (helper != nullptr && helper->Offer(job)) {
        ExamineRuns(job, false);
        helper->Withdraw();
    } else {
        ExamineRuns(job, false);
    }
}

// Every entry of the folder but "." and "..", read through a descriptor of
// its own (the folder's stays open for the walk), from the start. With
// `device`, a file or a link is taken as the listing gives it, on that
// device (only a folder can be a mount point); everything else is examined,
// once all the names are read.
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
    // The names are counted first, so that the listing is made at its size.
    // Grown by doubling, the listing of a wide folder took up to twice the
    // room and left freed blocks as large as itself behind; the allocator
    // keeps those in its heap once a block that size has been given back
    // before, and the caller's own copy of the entries came on top: a copy
    // of a folder of ten thousand files peaked a megabyte higher. An entry
    // made between the two readings only costs a growth.
    size_t count = 0;
    size_t nameBytes = 0;
    while (struct dirent* entry = ::readdir(dir)) {
        if (!IsDotEntry(entry->d_name)) {
            count++;
            nameBytes += std::strlen(entry->d_name) + 1;
        }
    }
    ::rewinddir(dir);
    items.reserve(count);
    MakeMemoryPresent(items.data(), items.capacity() * sizeof(FOLDER_ITEM));
    // The names of the entries to examine, back to back, each ended by a
    // zero: one block for the whole listing.
    std::string names;
    names.reserve(nameBytes);
    std::vector<TPendingEntry> pending;
    pending.reserve(count);
    for (;;) {
        errno = 0;
        struct dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            int err = errno;
            if (err != 0) {
                ::closedir(dir);
                return FailErrno(err);
            }
            break;
        }
        const char* name = entry->d_name;
        if (IsDotEntry(name)) {
            continue;
        }
        if (device != nullptr && (entry->d_type == DT_REG || entry->d_type == DT_LNK)) {
            struct stat st;
            std::memset(&st, 0, sizeof st);
            st.st_dev = *device;
            st.st_ino = entry->d_ino;
            st.st_mode = (entry->d_type == DT_LNK ? S_IFLNK : S_IFREG) | S_IWUSR;
            items.emplace_back();
            // Named only: its owner and mark are not known (0), so its
            // identity is its volume and index.
            FillItem(name, st, 0, items.back());
            items.back().owner = 0;
            continue;
        }
        pending.push_back({items.size(), names.size()});
        names.append(name, std::strlen(name) + 1);
        items.emplace_back();
        items.back().name = WindowsFormOf(name);
    }
    TExamineJob job;
    job.dirfd = ::dirfd(dir);
    job.folderFd = folder.fd;
    job.names = names.data();
    job.pending = pending.data();
    job.count = pending.size();
    job.items = items.data();
    job.hooks = g_listingHooks.load();
    if (job.hooks != nullptr && job.hooks->namesRead != nullptr) {
        job.hooks->namesRead(job.hooks->context);
    }
    ExamineAll(job);
    ::closedir(dir);
    // The entries gone before they were examined leave the listing; the
    // others keep their order.
    auto gone = [](const FOLDER_ITEM& item) { return item.attributes == 0; };
    items.erase(std::remove_if(items.begin(), items.end(), gone), items.end());
    return TRUE;
}

}  // namespace

const TListingHooks* w32::SetListingHooks(const TListingHooks* hooks) {
    return g_listingHooks.exchange(hooks);
}

BOOL ListFolderW(HANDLE hFolder, std::vector<FOLDER_ITEM>* lpItems) {
    std::shared_ptr<FileObject> folder = FolderObject(hFolder);
    if (!folder || lpItems == nullptr) {
        return folder ? Fail(ERROR_INVALID_PARAMETER) : FALSE;
    }
    return ReadFolderEntries(*folder, *lpItems, nullptr);
}

BOOL RemoveFolderItemW(HANDLE hFolder, LPCWSTR lpName, DWORD dwVolume, ULONGLONG ullIndex, BOOL bEvenReadOnly) {
    FOLDER_ITEM item;
    item.volume = dwVolume;
    item.index = ullIndex;
    return RemoveFolderItemAsW(hFolder, lpName, &item, bEvenReadOnly);
}

BOOL RemoveFolderItemAsW(HANDLE hFolder, LPCWSTR lpName, const FOLDER_ITEM* lpItem, BOOL bEvenReadOnly) {
    std::shared_ptr<FileObject> folder = FolderObject(hFolder);
    std::string name;
    if (!folder || !EntryBytes(lpName, name)) {
        return FALSE;
    }
    if (lpItem == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    struct stat st;
    FOLDER_ITEM item;
    if (!ExamineAt(folder->fd, name, st, item)) {
        return FailErrno();
    }
    if (!IsSameFolderItem(&item, lpItem)) {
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

BOOL GetHandleItemW(HANDLE hFile, FOLDER_ITEM* lpItem) {
    std::shared_ptr<FileObject> file = LookupHandleAs<FileObject>(hFile, HandleKind::File);
    if (!file || lpItem == nullptr) {
        return file ? Fail(ERROR_INVALID_PARAMETER) : FALSE;
    }
    struct stat st;
    if (!ExamineOpen(file->fd, st, *lpItem)) {
        return FailErrno();
    }
    return TRUE;
}

HANDLE CreateFolderAtW(HANDLE hFolder, LPCWSTR lpName, HANDLE hTemplate) {
    std::shared_ptr<FileObject> folder;
    std::string name;
    if (!FolderEntry(hFolder, lpName, folder, name)) {
        return INVALID_HANDLE_VALUE;
    }
    mode_t mode = 0777;
    if (hTemplate != nullptr) {
        std::shared_ptr<FileObject> model = FolderObject(hTemplate);
        struct stat st;
        if (!model || ::fstat(model->fd, &st) != 0) {
            return model ? (FailErrno(), INVALID_HANDLE_VALUE) : INVALID_HANDLE_VALUE;
        }
        mode = st.st_mode & 07777;
    }
    // Made private first, so nobody else gets in while it is set up.
    if (::mkdirat(folder->fd, name.c_str(), 0700) != 0) {
        FailStep(errno);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE made = OpenFolderFd(folder->fd, name, ChildPath(folder->posixPath, name));
    if (made == INVALID_HANDLE_VALUE) {
        // Made but not opened (no descriptor left, say): the empty private
        // folder goes again, so that a retry makes it whole instead of
        // finding a half-made folder of its own in the way.
        DWORD error = GetLastError();
        struct stat st;
        if (::fstatat(folder->fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
            st.st_uid == ::geteuid() && (st.st_mode & 077) == 0) {
            ::unlinkat(folder->fd, name.c_str(), AT_REMOVEDIR);
        }
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    if (hTemplate != nullptr) {
        std::shared_ptr<FileObject> opened = FolderObject(made);
        std::shared_ptr<FileObject> model = FolderObject(hTemplate);
        if (opened && model) {
            // The template's ACLs come along (a folder's default ACL before
            // anything is made in it); the mode after them keeps the
            // template's group bits, or the group's own entry where no ACL
            // can be kept.
            mode = CarryAcls(model->fd, opened->fd, mode, true);
            ::fchmod(opened->fd, mode | S_IRWXU);
        }
    }
    return made;
}

HANDLE OpenFileAtW(HANDLE hFolder, LPCWSTR lpName) {
    std::shared_ptr<FileObject> folder;
    std::string name;
    if (!FolderEntry(hFolder, lpName, folder, name)) {
        return INVALID_HANDLE_VALUE;
    }
    int fd = RetryEintr(
        [&] { return ::openat(folder->fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); });
    if (fd < 0) {
        FailStep(errno);
        return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        Fail(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // Reads wait for data as a file's do.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return FileHandle(fd, ChildPath(folder->posixPath, name), GENERIC_READ);
}

HANDLE CreateFileAtW(HANDLE hFolder, LPCWSTR lpName, DWORD dwCreationDisposition) {
    std::shared_ptr<FileObject> folder;
    std::string name;
    if (!FolderEntry(hFolder, lpName, folder, name)) {
        return INVALID_HANDLE_VALUE;
    }
    int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC;
    mode_t mode = 0666;
    switch (dwCreationDisposition) {
    case CREATE_NEW | FOLDER_CREATE_PRIVATE: mode = 0600; flags |= O_CREAT | O_EXCL; break;
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    default: Fail(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
    }
    int fd = RetryEintr([&] { return ::openat(folder->fd, name.c_str(), flags, mode); });
    if (fd < 0) {
        int err = errno;
        if (err == EEXIST) {
            Fail(ERROR_FILE_EXISTS);
        } else {
            FailStep(err);
        }
        return INVALID_HANDLE_VALUE;
    }
    if (mode == 0600) {
        // A folder's default list would stay on the new file, masked by
        // the bits only until they are set: it goes before the first byte.
        DropInheritedAcl(fd);
    }
    return FileHandle(fd, ChildPath(folder->posixPath, name), GENERIC_READ | GENERIC_WRITE);
}

BOOL CopyFileAtW(HANDLE hFromFolder, LPCWSTR lpFrom, HANDLE hToFolder, LPCWSTR lpTo,
                 LPPROGRESS_ROUTINE lpProgressRoutine, LPVOID lpData, LPBOOL pbCancel, DWORD dwFlags) {
    std::shared_ptr<FileObject> from;
    std::shared_ptr<FileObject> to;
    std::string fromName;
    std::string toName;
    if (!FolderEntry(hFromFolder, lpFrom, from, fromName) || !FolderEntry(hToFolder, lpTo, to, toName)) {
        return FALSE;
    }
    CopyProgress progress;
    progress.routine = lpProgressRoutine;
    progress.data = lpData;
    progress.cancel = pbCancel;
    CopyFileChoices choices;
    choices.noFollow = true;
    choices.keepOwner = (dwFlags & FOLDER_COPY_KEEP_OWNER) != 0;
    choices.modeAsMade = NewFilesKeepAskedMode(*to);
    choices.aclsListed = AclsListedAmongXattrs(*from, choices.aclsDevice);
    if ((dwFlags & FOLDER_COPY_FOLLOW_SOURCE) != 0) {
        // Only the source's last step may be followed: the copy itself is
        // always made as a new file where it is named.
        struct stat st;
        if (::fstatat(to->fd, toName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            return Fail(ERROR_FILE_EXISTS);
        }
        choices.noFollow = false;
    }
    return CopyRegularFileAt(from->fd, fromName, to->fd, toName, false, progress, choices) ? TRUE : FALSE;
}

BOOL CopyFileDataW(HANDLE hFrom, ULONGLONG ullFromAt, HANDLE hTo, ULONGLONG ullToAt, ULONGLONG ullLength,
                   ULONGLONG* pullCopied) {
    std::shared_ptr<FileObject> from = LookupHandleAs<FileObject>(hFrom, HandleKind::File);
    std::shared_ptr<FileObject> to = LookupHandleAs<FileObject>(hTo, HandleKind::File);
    if (!from || !to) {
        return FALSE;
    }
    if (pullCopied != nullptr) {
        *pullCopied = 0;
    }
    struct stat in;
    struct stat out;
    if (::fstat(from->fd, &in) != 0 || ::fstat(to->fd, &out) != 0) {
        return FailErrno();
    }
    if (!S_ISREG(in.st_mode) || !S_ISREG(out.st_mode) || ullFromAt > ULONGLONG(INT64_MAX) ||
        ullToAt > ULONGLONG(INT64_MAX)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    const ULONGLONG size = ULONGLONG(in.st_size);
    const ULONGLONG left = ullFromAt >= size ? 0 : size - ullFromAt;
    ULONGLONG wanted = ullLength == FILE_DATA_TO_END || ullLength > left ? left : ullLength;
    ULONGLONG done = 0;
    // A whole file into an empty one: a clone, where the file system shares
    // extents, costs no byte at all.
    if (ullFromAt == 0 && ullToAt == 0 && wanted == size && out.st_size == 0 && wanted > 0 &&
        ::ioctl(to->fd, FICLONE, from->fd) == 0) {
        done = wanted;
    }
    off_t inAt = off_t(ullFromAt + done);
    off_t outAt = off_t(ullToAt + done);
    bool kernel = true;
    std::vector<char> buffer;
    while (done < wanted) {
        const size_t piece = size_t(std::min<ULONGLONG>(wanted - done, 64ULL << 20));
        ssize_t moved = -1;
        if (kernel) {
            moved = RetryEintr([&] { return ::copy_file_range(from->fd, &inAt, to->fd, &outAt, piece, 0); });
            if (moved < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                              errno == EBADF || errno == EPERM)) {
                kernel = false;
                continue;
            }
            if (moved < 0) {
                return FailErrno();
            }
        } else {
            if (buffer.empty()) {
                buffer.resize(1 << 20);
            }
            moved = RetryEintr(
                [&] { return ::pread(from->fd, buffer.data(), std::min(piece, buffer.size()), inAt); });
            if (moved < 0) {
                return FailErrno();
            }
            for (ssize_t put = 0; put < moved;) {
                ssize_t n = RetryEintr([&] {
                    return ::pwrite(to->fd, buffer.data() + put, size_t(moved - put), outAt + put);
                });
                if (n < 0) {
                    return FailErrno();
                }
                put += n;
            }
            inAt += moved;
            outAt += moved;
        }
        if (moved == 0) {
            break;  // the source ended sooner than it was
        }
        done += ULONGLONG(moved);
    }
    if (pullCopied != nullptr) {
        *pullCopied = done;
    }
    return TRUE;
}

BOOL TakeReplacedFileStateW(HANDLE hTarget, HANDLE hModel) {
    std::shared_ptr<FileObject> target = LookupHandleAs<FileObject>(hTarget, HandleKind::File);
    std::shared_ptr<FileObject> model = LookupHandleAs<FileObject>(hModel, HandleKind::File);
    if (!target || !model) {
        return FALSE;
    }
    struct stat old;
    struct stat made;
    if (::fstat(model->fd, &old) != 0 || ::fstat(target->fd, &made) != 0) {
        return FailErrno();
    }
    if (!S_ISREG(old.st_mode) || !S_ISREG(made.st_mode)) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    // The file stays at its name whatever owner it gets: the bits below are
    // given to the group the old file had or to none.
    const TOwnerKept kept = TakeOwnerAndGroup(target->fd, old, made, true);
    CopyUserXattrs(model->fd, target->fd);
    // The old file's list, then its bits: set first, the bits would widen
    // the list's mask.
    TakeAclAndMode(kept.group ? model->fd : -1, target->fd, kept.mode);
    return TRUE;
}

BOOL FolderPassesRightsOnW(HANDLE hFolder, BOOL* lpPassesOn) {
    std::shared_ptr<FileObject> folder = LookupHandleAs<FileObject>(hFolder, HandleKind::File);
    if (!folder || lpPassesOn == nullptr) {
        return folder ? Fail(ERROR_INVALID_PARAMETER) : FALSE;
    }
    *lpPassesOn = NewFilesKeepAskedMode(*folder) ? FALSE : TRUE;
    return TRUE;
}

BOOL RenameFolderItemW(HANDLE hFolder, LPCWSTR lpFrom, LPCWSTR lpTo, BOOL bReplace) {
    return MoveFolderItemW(hFolder, lpFrom, hFolder, lpTo, bReplace);
}

BOOL MoveFolderItemW(HANDLE hFromFolder, LPCWSTR lpFrom, HANDLE hToFolder, LPCWSTR lpTo, BOOL bReplace) {
    std::shared_ptr<FileObject> folder;
    std::shared_ptr<FileObject> target;
    std::string from;
    std::string to;
    if (!FolderEntry(hFromFolder, lpFrom, folder, from) || !FolderEntry(hToFolder, lpTo, target, to)) {
        return FALSE;
    }
    if (!bReplace) {
        if (::renameat2(folder->fd, from.c_str(), target->fd, to.c_str(), RENAME_NOREPLACE) == 0) {
            return TRUE;
        }
        if (errno == EEXIST) {
            return Fail(ERROR_FILE_EXISTS);
        }
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
            return FailErrno();
        }
        // A file system without the no-replace rename: a hard link is as
        // atomic, and refuses a taken name too.
        if (::linkat(folder->fd, from.c_str(), target->fd, to.c_str(), 0) != 0) {
            return errno == EEXIST ? Fail(ERROR_FILE_EXISTS) : FailErrno();
        }
        ::unlinkat(folder->fd, from.c_str(), 0);
        return TRUE;
    }
    // A replacing move never takes a folder's place. The rename itself
    // decides it on the entry it meets: a file refuses to replace a folder
    // (EISDIR), and a folder moves only to a free name, so that no folder
    // put at the name after any look of ours is replaced.
    struct stat st;
    if (::fstatat(folder->fd, from.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return FailErrno();
    }
    BeforeAct(ChildPath(target->posixPath, to));
    if (S_ISDIR(st.st_mode)) {
        if (::renameat2(folder->fd, from.c_str(), target->fd, to.c_str(), RENAME_NOREPLACE) == 0) {
            return TRUE;
        }
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
            return errno == EEXIST ? Fail(ERROR_ACCESS_DENIED) : FailErrno();
        }
        // A file system without the no-replace rename: a folder goes only
        // where nothing is (the rename below meets a folder put there
        // meanwhile only as an empty one, which it cannot tell).
        struct stat there;
        if (::fstatat(target->fd, to.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
            return Fail(ERROR_ACCESS_DENIED);
        }
    }
    if (::renameat(folder->fd, from.c_str(), target->fd, to.c_str()) == 0) {
        return TRUE;
    }
    return errno == EISDIR ? Fail(ERROR_ACCESS_DENIED) : FailErrno();
}

namespace {

// Whether the entry `name` of the folder `fd` (its link not followed) is
// the file of `item`; `st` gets what stat says of the entry.
bool HoldsFile(int fd, const std::string& name, const FOLDER_ITEM& item, struct stat& st) {
    FOLDER_ITEM now;
    return ExamineAt(fd, name, st, now) && IsSameFolderItem(&now, &item);
}

bool HoldsFile(int fd, const std::string& name, const FOLDER_ITEM& item) {
    struct stat st;
    return HoldsFile(fd, name, item, st);
}

// The identity of an object the caller holds open and has checked: its
// volume and index, which no other file can take while it is open. The
// renames and changes of the steps that follow move a change-time mark, so
// those steps compare by this identity alone.
FOLDER_ITEM HeldItem(const struct stat& st) {
    FOLDER_ITEM held;
    FillItem(std::string(), st, 0, held);
    held.owner = 0;
    return held;
}

// Opens the entry `name` of `dirfd` (its link not followed) only to hold it
// while a step acts on its name: a file nobody may read is held too.
int HoldEntry(int dirfd, const std::string& name) {
    return RetryEintr([&] { return ::openat(dirfd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC); });
}

}  // namespace

bool w32::RefuseRenameExchange = false;

namespace {

bool ExchangeUnsupported(int err) {
    return RefuseRenameExchange || err == EINVAL || err == ENOSYS || err == ENOTSUP;
}

// Gives the file `name` of the folder `fd`, which must be `item`, a second
// name of its own there (the first of "<name>.~keep<n>" that is free) and
// says it in `keep`: false when that cannot be done (a file system without
// hard links too), or when the name meanwhile held another file (that second
// name goes again).
bool KeepSecondName(int fd, const std::string& name, const FOLDER_ITEM& item, std::string& keep) {
    for (int n = 0; n < 1000; n++) {
        keep = name + ".~keep" + std::to_string(n);
        if (::linkat(fd, name.c_str(), fd, keep.c_str(), 0) == 0) {
            if (HoldsFile(fd, keep, item)) {
                return true;
            }
            ::unlinkat(fd, keep.c_str(), 0);
            return false;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

// The rename that replaces, where names cannot be exchanged: both names are
// looked at just before it, the closest it can come. The old file keeps a
// second name meanwhile where the file system allows it, so that when the
// rename put anything but `placed` at the name (another entry took `from`
// after the look), the old file goes back and the other entry back to
// `from`. What cannot be put back is said (ERROR_FOLDER_ITEM_NOT_RESTORED),
// never a failure after the old file was already replaced.
BOOL ReplaceWithoutExchange(int fd, const std::string& from, const std::string& to, const FOLDER_ITEM& placed,
                            const FOLDER_ITEM& replaced, const std::string& toPath) {
    struct stat there;
    if (!HoldsFile(fd, to, replaced, there) || !HoldsFile(fd, from, placed)) {
        return Fail(ERROR_FOLDER_ITEM_CHANGED);
    }
    if (S_ISDIR(there.st_mode)) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    std::string keep;
    const bool kept = KeepSecondName(fd, to, replaced, keep);
    BeforeAct(toPath);
    if (::renameat(fd, from.c_str(), fd, to.c_str()) != 0) {
        const int err = errno;
        if (kept) {
            ::unlinkat(fd, keep.c_str(), 0);
        }
        return err == EISDIR ? Fail(ERROR_ACCESS_DENIED) : FailErrno(err);
    }
    if (HoldsFile(fd, to, placed)) {
        if (kept) {
            ::unlinkat(fd, keep.c_str(), 0);
        }
        return TRUE;
    }
    if (!kept || ::linkat(fd, to.c_str(), fd, from.c_str(), 0) != 0 ||
        ::renameat(fd, keep.c_str(), fd, to.c_str()) != 0) {
        return Fail(ERROR_FOLDER_ITEM_NOT_RESTORED);
    }
    return Fail(ERROR_FOLDER_ITEM_CHANGED);
}

// Puts the entry `from` of the folder `folderFd` at the name `to` of the
// same folder, in the place of the entry `replaced` and of no other (both
// held open by the caller, their identities HeldItem's): the two
// names are exchanged in one step, and what each then holds is looked at.
// Only when `to` holds `placed` (the file the caller means to put there, as
// it looked at it) and `from` holds `replaced` does the exchange stand, and
// the replaced entry goes; otherwise the two are exchanged back, so each name
// holds again what it held, and the answer is ERROR_FOLDER_ITEM_CHANGED (or
// ERROR_FOLDER_ITEM_NOT_RESTORED when even that exchange failed: another
// user took one of the names between the two). Whatever another user puts
// at either name at any moment, no entry but `replaced` is removed and
// nothing but `placed` takes the name; a folder is never replaced
// (ERROR_ACCESS_DENIED). The replaced entry stands under the other name of
// its own folder for a moment, never in another folder. TRUE, or FALSE and
// the last error.
BOOL ExchangeChecked(int folderFd, const std::string& from, const std::string& to, const FOLDER_ITEM& placed,
                     const FOLDER_ITEM& replaced, const std::string& toPath) {
    BeforeAct(toPath);
    if (RefuseRenameExchange || ::renameat2(folderFd, from.c_str(), folderFd, to.c_str(), RENAME_EXCHANGE) != 0) {
        const int err = errno;
        if (!RefuseRenameExchange && err == ENOENT) {
            // One of the names holds nothing now: not what was examined.
            return Fail(ERROR_FOLDER_ITEM_CHANGED);
        }
        if (!ExchangeUnsupported(err)) {
            return FailErrno(err);
        }
        return ReplaceWithoutExchange(folderFd, from, to, placed, replaced, toPath);
    }
    struct stat out;
    const bool took = HoldsFile(folderFd, from, replaced, out);
    if (!took || S_ISDIR(out.st_mode) || !HoldsFile(folderFd, to, placed)) {
        // The moment between the look and the step back, where another
        // user may take one of the names: the tests act there.
        BeforeAct(toPath);
        if (::renameat2(folderFd, from.c_str(), folderFd, to.c_str(), RENAME_EXCHANGE) != 0) {
            return Fail(ERROR_FOLDER_ITEM_NOT_RESTORED);
        }
        return Fail(took && S_ISDIR(out.st_mode) ? ERROR_ACCESS_DENIED : ERROR_FOLDER_ITEM_CHANGED);
    }
    ::unlinkat(folderFd, from.c_str(), 0);
    return TRUE;
}

// A descriptor that closes itself.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

}  // namespace

BOOL MoveFolderItemOverW(HANDLE hFromFolder, LPCWSTR lpFrom, HANDLE hToFolder, LPCWSTR lpTo,
                         const FOLDER_ITEM* lpReplacedItem) {
    std::shared_ptr<FileObject> folder;
    std::shared_ptr<FileObject> target;
    std::string from;
    std::string to;
    if (!FolderEntry(hFromFolder, lpFrom, folder, from) || !FolderEntry(hToFolder, lpTo, target, to)) {
        return FALSE;
    }
    if (lpReplacedItem == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    // One folder only: across two, the exchange would show the replaced
    // file in the other folder for a moment.
    struct stat fromFolder;
    struct stat toFolder;
    if (::fstat(folder->fd, &fromFolder) != 0 || ::fstat(target->fd, &toFolder) != 0) {
        return FailErrno();
    }
    if (fromFolder.st_dev != toFolder.st_dev || fromFolder.st_ino != toFolder.st_ino) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    // A folder moves only to a free name; what is moved is the entry looked
    // at here, and nothing put at its name after the look. Both entries are
    // held open from their look to the end, so that no new file takes
    // either one's index meanwhile; the one replaced must be the file the
    // caller identified, owner and mark too.
    UniqueFd moving(HoldEntry(folder->fd, from));
    struct stat st;
    FOLDER_ITEM seen;
    if (moving.fd < 0 || !ExamineOpen(moving.fd, st, seen)) {
        return FailErrno();
    }
    if (S_ISDIR(st.st_mode)) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    UniqueFd replacing(HoldEntry(target->fd, to));
    struct stat there;
    FOLDER_ITEM old;
    if (replacing.fd < 0 || !ExamineOpen(replacing.fd, there, old)) {
        return errno == ENOENT ? Fail(ERROR_FOLDER_ITEM_CHANGED) : FailErrno();
    }
    if (!IsSameFolderItem(&old, lpReplacedItem)) {
        return Fail(ERROR_FOLDER_ITEM_CHANGED);
    }
    return ExchangeChecked(target->fd, from, to, HeldItem(st), HeldItem(there), ChildPath(target->posixPath, to));
}

BOOL ReplaceFolderItemW(HANDLE hFolder, LPCWSTR lpReplaced, const FOLDER_ITEM* lpReplacedItem, LPCWSTR lpReplacement,
                        const FOLDER_ITEM* lpReplacementItem, DWORD dwFlags) {
    std::shared_ptr<FileObject> folder;
    std::string replaced;
    std::string replacement;
    if (!FolderEntry(hFolder, lpReplaced, folder, replaced) || !EntryBytes(lpReplacement, replacement)) {
        return FALSE;
    }
    if (lpReplacementItem == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    const bool privately = (dwFlags & FOLDER_REPLACE_PRIVATE) != 0;
    const bool writeThrough = (dwFlags & FOLDER_REPLACE_WRITE_THROUGH) != 0;
    // The new file, opened and checked to be the one the caller made: every
    // change below is made on this descriptor, never by name, and it stays
    // open (its index no other file's) until the name holds it.
    Fd fresh;
    fresh.fd = RetryEintr(
        [&] { return ::openat(folder->fd, replacement.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); });
    struct stat made;
    FOLDER_ITEM madeItem;
    if (fresh.fd < 0) {
        return errno == ELOOP ? Fail(ERROR_FOLDER_ITEM_CHANGED) : FailErrno();
    }
    if (!ExamineOpen(fresh.fd, made, madeItem) || !S_ISREG(made.st_mode) ||
        !IsSameFolderItem(&madeItem, lpReplacementItem)) {
        return Fail(ERROR_FOLDER_ITEM_CHANGED);
    }
    const bool asEntry = (dwFlags & FOLDER_REPLACE_AS_ENTRY) != 0;
    if (lpReplacedItem == nullptr || asEntry) {
        // A file made anew for one the caller had takes that one's bits and
        // nothing its folder passes on, never a new file's, which may grant
        // more; a new file of its own takes what a new file there gets. The
        // list goes (or comes) before the bits, so that no step widens what
        // the file grants beyond either.
        if ((dwFlags & FOLDER_REPLACE_PERMISSIONS) != 0 || privately) {
            const mode_t asMade = (dwFlags & FOLDER_REPLACE_PERMISSIONS) != 0
                                      ? static_cast<mode_t>(lpReplacementItem->permissions & 0777)
                                      : 0666 & ~ProcessUmask();
            TakeAclAndMode(-1, fresh.fd, privately ? asMade & 0600 : asMade);
        } else {
            TakeNewFilePermissions(folder->fd, fresh.fd, 0666);
        }
        if (writeThrough) {
            ::fsync(fresh.fd);
        }
        if (asEntry) {
            UniqueFd old(HoldEntry(folder->fd, replaced));
            struct stat there;
            FOLDER_ITEM seen;
            if (old.fd < 0 || !ExamineOpen(old.fd, there, seen)) {
                return errno == ENOENT ? Fail(ERROR_FOLDER_ITEM_CHANGED) : FailErrno();
            }
            if (lpReplacedItem != nullptr && !IsSameFolderItem(&seen, lpReplacedItem)) {
                return Fail(ERROR_FOLDER_ITEM_CHANGED);
            }
            if (!ExchangeChecked(folder->fd, replacement, replaced, HeldItem(made), HeldItem(there),
                                 ChildPath(folder->posixPath, replaced))) {
                return FALSE;
            }
        } else {
            BeforeAct(ChildPath(folder->posixPath, replaced));
            if (!RenameFolderItemW(hFolder, lpReplacement, lpReplaced, FALSE)) {
                return FALSE;
            }
            // The rename went by name: whatever held the temporary name at
            // that moment took the free one. Anything but the file written
            // (held open) goes back, and the save failed.
            if (!HoldsFile(folder->fd, replaced, HeldItem(made))) {
                ::renameat2(folder->fd, replaced.c_str(), folder->fd, replacement.c_str(), RENAME_NOREPLACE);
                return Fail(ERROR_FOLDER_ITEM_CHANGED);
            }
        }
        if (writeThrough) {
            ::fsync(folder->fd);
        }
        return TRUE;
    }
    // The old file, opened without following a link and checked to be the
    // one the caller saw (owner and mark too: a new file that took its
    // index is another file); held open from here on. A file nobody may
    // read is held without reading it (its extended attributes and list
    // are not kept then).
    Fd target;
    target.fd = RetryEintr(
        [&] { return ::openat(folder->fd, replaced.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); });
    const bool readable = target.fd >= 0;
    if (!readable && errno != ELOOP) {
        target.fd = HoldEntry(folder->fd, replaced);
    }
    struct stat old;
    FOLDER_ITEM oldItem;
    if (target.fd < 0 || !ExamineOpen(target.fd, old, oldItem)) {
        return errno == ENOENT || errno == ELOOP ? Fail(ERROR_FOLDER_ITEM_CHANGED) : FailErrno();
    }
    if (!IsSameFolderItem(&oldItem, lpReplacedItem)) {
        return Fail(ERROR_FOLDER_ITEM_CHANGED);
    }
    if (!S_ISREG(old.st_mode) || ((old.st_mode & S_IWUSR) == 0 && (dwFlags & FOLDER_REPLACE_READ_ONLY) == 0)) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    if (old.st_dev == made.st_dev && old.st_ino == made.st_ino) {
        return Fail(ERROR_SHARING_VIOLATION);
    }
    // A replacement that cannot take the owner and group is written over
    // the old file instead.
    const TOwnerKept kept = TakeOwnerAndGroup(fresh.fd, old, made, false);
    const mode_t mode = privately ? (old.st_mode & 0700) : kept.mode;
    if (!kept.owner || !kept.group || old.st_nlink > 1) {
        Fd writable;
        writable.fd = RetryEintr(
            [&] { return ::openat(folder->fd, replaced.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); });
        struct stat again;
        if (writable.fd < 0) {
            return errno == ELOOP ? Fail(ERROR_FOLDER_ITEM_CHANGED) : FailErrno();
        }
        if (::fstat(writable.fd, &again) != 0 || again.st_dev != old.st_dev || again.st_ino != old.st_ino) {
            return Fail(ERROR_FOLDER_ITEM_CHANGED);
        }
        if (!WriteOverFile(folder->fd, writable.fd, fresh.fd, replacement + ".old", replaced + ".~old",
                           writeThrough)) {
            return FALSE;
        }
        if (privately) {
            ::fchmod(writable.fd, mode);
        }
        struct stat still;
        FOLDER_ITEM now;
        if (ExamineOpen(fresh.fd, still, now)) {
            RemoveFolderItemAsW(hFolder, lpReplacement, &now, TRUE);
        }
        return TRUE;
    }
    if (readable) {
        CopyUserXattrs(target.fd, fresh.fd);
    }
    // The old file's access control list (none for a file its owner's
    // alone), then its bits: set first, the bits would widen a list the
    // new file took from its folder, or the old list's mask.
    TakeAclAndMode(readable && !privately ? target.fd : -1, fresh.fd, mode);
    if (writeThrough) {
        ::fsync(fresh.fd);
    }
    // One exchange, which never follows a link, checked on both names after
    // it: the name takes the file written only in place of the file
    // examined, whatever another user puts at either name meanwhile.
    if (!ExchangeChecked(folder->fd, replacement, replaced, HeldItem(made), HeldItem(old),
                         ChildPath(folder->posixPath, replaced))) {
        return FALSE;
    }
    if (writeThrough) {
        ::fsync(folder->fd);
    }
    return TRUE;
}

BOOL IsPrivateFolderItemW(HANDLE hFolder, LPCWSTR lpName, BOOL* lpPrivate) {
    if (lpPrivate == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    struct stat st;
    std::string name;
    ULONGLONG mark = 0;
    if (!StatFolderItem(hFolder, lpName, st, name, mark)) {
        return FALSE;
    }
    *lpPrivate = st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 && !S_ISLNK(st.st_mode) ? TRUE : FALSE;
    return TRUE;
}

BOOL SetFolderItemAttributesW(HANDLE hFolder, LPCWSTR lpName, DWORD dwAttributes) {
    std::shared_ptr<FileObject> folder;
    std::string name;
    if (lpName == nullptr) {
        folder = FolderObject(hFolder);
        return folder ? WriteAttributesAt(folder->fd, std::string(), dwAttributes) : FALSE;
    }
    if (!FolderEntry(hFolder, lpName, folder, name)) {
        return FALSE;
    }
    return WriteAttributesAt(folder->fd, name, dwAttributes);
}

BOOL TakeOwnerFromW(HANDLE hTarget, HANDLE hModel) {
    std::shared_ptr<FileObject> target = LookupHandleAs<FileObject>(hTarget, HandleKind::File);
    std::shared_ptr<FileObject> model = LookupHandleAs<FileObject>(hModel, HandleKind::File);
    if (!target || !model) {
        return FALSE;
    }
    struct stat from;
    struct stat before;
    if (::fstat(model->fd, &from) != 0 || ::fstat(target->fd, &before) != 0) {
        return FailErrno();
    }
    if (from.st_uid == before.st_uid && from.st_gid == before.st_gid) {
        return TRUE;
    }
    if (::fchown(target->fd, from.st_uid, from.st_gid) != 0) {
        return FailErrno();
    }
    // The permissions stay as they were: the kernel clears the set-id bits
    // of a file whose owner changes, and the owner is now the one they were
    // given for.
    struct stat after;
    if (::fstat(target->fd, &after) == 0 && (after.st_mode & 07777) != (before.st_mode & 07777)) {
        ::fchmod(target->fd, before.st_mode & 07777);
    }
    return TRUE;
}

BOOL CreateLinkAtW(HANDLE hFolder, LPCWSTR lpName, LPCWSTR lpTarget, BOOL bDirectory) {
    std::shared_ptr<FileObject> folder;
    std::string name;
    std::string target;
    if (!FolderEntry(hFolder, lpName, folder, name)) {
        return FALSE;
    }
    if (lpTarget == nullptr || *lpTarget == 0) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if (!LinkTargetToPosix(WideArg(lpTarget), target)) {
        return FALSE;
    }
    // Linux reads a link's kind from its target: the directory flag needs no
    // keeping.
    (void)bDirectory;
    return ::symlinkat(target.c_str(), folder->fd, name.c_str()) == 0 ? TRUE : FailStep(errno);
}

BOOL CreateHardLinkAtW(HANDLE hFolder, LPCWSTR lpName, LPCWSTR lpExisting) {
    std::shared_ptr<FileObject> folder;
    std::string name;
    std::string existing;
    if (!FolderEntry(hFolder, lpName, folder, name) || !ToPosixPath(WideArg(lpExisting), existing)) {
        return FALSE;
    }
    if (::linkat(AT_FDCWD, existing.c_str(), folder->fd, name.c_str(), 0) != 0) {
        return errno == EPERM ? Fail(ERROR_ACCESS_DENIED) : FailStep(errno);
    }
    return TRUE;
}
BOOL CreateHardLinkBetweenW(HANDLE hFolder, LPCWSTR lpName, HANDLE hExistingFolder, LPCWSTR lpExisting) {
    std::shared_ptr<FileObject> folder;
    std::shared_ptr<FileObject> existingFolder;
    std::string name;
    std::string existing;
    if (!FolderEntry(hFolder, lpName, folder, name) || !FolderEntry(hExistingFolder, lpExisting, existingFolder, existing)) {
        return FALSE;
    }
    if (::linkat(existingFolder->fd, existing.c_str(), folder->fd, name.c_str(), 0) != 0) {
        return errno == EPERM ? Fail(ERROR_ACCESS_DENIED) : FailStep(errno);
    }
    return TRUE;
}

HANDLE OpenLinkAtW(HANDLE hFolder, LPCWSTR lpName) {
    std::shared_ptr<FileObject> folder;
    std::string name;
    if (!FolderEntry(hFolder, lpName, folder, name)) {
        return INVALID_HANDLE_VALUE;
    }
    int fd = RetryEintr([&] { return ::openat(folder->fd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC); });
    if (fd < 0) {
        FailErrno();
        return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISLNK(st.st_mode)) {
        ::close(fd);
        SetLastError(ERROR_NOT_A_REPARSE_POINT);
        return INVALID_HANDLE_VALUE;
    }
    auto link = std::make_shared<FileObject>(fd, true, ChildPath(folder->posixPath, name));
    link->access = 0;
    link->flags = FILE_FLAG_OPEN_REPARSE_POINT;
    return RegisterHandle(link);
}

DWORD GetFreeHandleCount(void) {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return 65536;
    }
    // What is open now below the limit (it bounds the numbers a new
    // descriptor may take, not how many there are): the entries of
    // /proc/self/fd, less the one reading them.
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) {
        // Nothing can be counted (or no descriptor is left to count with):
        // half of the limit is a guess no walk can regret much.
        return errno == EMFILE || errno == ENFILE ? 0 : static_cast<DWORD>(limit.rlim_cur / 2);
    }
    rlim_t open = 0;
    while (struct dirent* entry = ::readdir(dir)) {
        char* end = nullptr;
        unsigned long long number = std::strtoull(entry->d_name, &end, 10);
        open += !IsDotEntry(entry->d_name) && end != entry->d_name && number < limit.rlim_cur ? 1 : 0;
    }
    ::closedir(dir);
    open = open > 0 ? open - 1 : 0;
    rlim_t free = limit.rlim_cur > open ? limit.rlim_cur - open : 0;
    return static_cast<DWORD>(free > 65536 ? 65536 : free);
}

// ---- Reading a folder by names first (platform/FolderNames.h) ----
// The kind of each entry comes with its name (d_type), so a walk that keeps
// few entries examines only those, with the same statx and kept bits a
// directory search uses.

namespace {

// FOLDER_NAMES::flags: whether the folder's file system keeps the attribute
// bits, once asked. It is asked when the first entry is examined: a walk by
// name passes most folders without examining anything in them.
const DWORD KeepsXattrs = 1;
const DWORD XattrsAsked = 2;

BYTE KindOf(unsigned char type) {
    switch (type) {
    case DT_DIR: return FOLDER_KIND_FOLDER;
    case DT_LNK: return FOLDER_KIND_LINK;
    case DT_UNKNOWN: return FOLDER_KIND_UNKNOWN;
    default: return FOLDER_KIND_FILE;
    }
}

// Appends the Windows form of a name: plain ASCII unit for unit, anything
// else through the one codec.
void AppendWindowsForm(const char* name, size_t length, std::vector<WCHAR>& units) {
    bool plain = true;
    for (size_t i = 0; i < length && plain; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        plain = c < 0x80 && !NameForm::IsEscapable(c);
    }
    if (plain) {
        units.insert(units.end(), name, name + length);
    } else {
        WString wide = WindowsFormOf(std::string(name, length));
        units.insert(units.end(), wide.begin(), wide.end());
    }
    units.push_back(0);
}

// The local file systems whose ways the layer knows: their listing gives
// every file and link its inode number as stat gives it, and a file made
// there gets the permission bits asked, less the umask, unless the folder
// has a default ACL. Elsewhere (an overlay, FAT, FUSE, a network share) the
// listing may number entries its own way and the mount or the server may
// give a new file other bits, so each entry is examined instead and each
// copy's permissions are set.
bool KnownLocalFileSystem(int fd) {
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

namespace w32 {

bool NewFilesKeepAskedMode(FileObject& folder) {
    int known = folder.keepsAskedMode.load(std::memory_order_relaxed);
    if (known < 0) {
        errno = 0;
        bool plain = KnownLocalFileSystem(folder.fd) &&
                     ::fgetxattr(folder.fd, "system.posix_acl_default", nullptr, 0) < 0 &&
                     (errno == ENODATA || errno == EOPNOTSUPP);
        known = plain ? 1 : 0;
        folder.keepsAskedMode.store(known, std::memory_order_relaxed);
    }
    return known == 1;
}

bool AclsListedAmongXattrs(FileObject& folder, dev_t& device) {
    int known = folder.listsAcls.load(std::memory_order_acquire);
    if (known < 0) {
        struct stat st;
        known = ::fstat(folder.fd, &st) == 0 && KnownLocalFileSystem(folder.fd) ? 1 : 0;
        if (known == 1) {
            folder.aclsDevice.store(st.st_dev, std::memory_order_relaxed);
        }
        folder.listsAcls.store(known, std::memory_order_release);
    }
    device = folder.aclsDevice.load(std::memory_order_relaxed);
    return known == 1;
}

}  // namespace w32

BOOL ReadFolderNamesW(HANDLE hFolder, FOLDER_NAMES* lpNames) {
    std::shared_ptr<FileObject> folder = FolderObject(hFolder);
    if (!folder || lpNames == nullptr) {
        return folder ? Fail(ERROR_INVALID_PARAMETER) : FALSE;
    }
    FOLDER_NAMES& out = *lpNames;
    out.Clear();
    // Names that cannot be examined would be shown without sizes or dates:
    // such a folder counts as one that cannot be read, as a search of it does.
    if (::faccessat(folder->fd, ".", X_OK, 0) != 0 && errno == EACCES) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    // From the start of the folder, through the handle's own descriptor: a
    // handle is read by one listing at a time. A handle no listing has read
    // stands at its start already.
    const int fd = folder->fd;
    if (folder->listed && ::lseek(fd, 0, SEEK_SET) != 0) {
        return FailErrno();
    }
    folder->listed = true;
    alignas(8) char buffer[32768];
    for (;;) {
        ssize_t got = RetryEintr([&] { return ::getdents64(fd, buffer, sizeof buffer); });
        if (got < 0) {
            return FailErrno();
        }
        if (got == 0) {
            break;
        }
        for (ssize_t at = 0; at < got;) {
            const struct dirent64* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += entry->d_reclen;
            const char* name = entry->d_name;
            if (IsDotEntry(name)) {
                continue;
            }
            const size_t length = std::strlen(name);
            out.starts.push_back(static_cast<DWORD>(out.units.size()));
            AppendWindowsForm(name, length, out.units);
            out.kinds.push_back(KindOf(entry->d_type));
            out.systemStarts.push_back(static_cast<DWORD>(out.system.size()));
            out.system.insert(out.system.end(), name, name + length + 1);
        }
    }
    return TRUE;
}

BOOL GetFolderNameDataW(HANDLE hFolder, const FOLDER_NAMES* lpNames, DWORD dwIndex, WIN32_FIND_DATAW* lpData) {
    return GetFolderNameDataItemW(hFolder, lpNames, dwIndex, lpData, nullptr, nullptr);
}

BOOL GetFolderNameDataItemW(HANDLE hFolder, const FOLDER_NAMES* lpNames, DWORD dwIndex, WIN32_FIND_DATAW* lpData,
                            FOLDER_ITEM* lpItem, BOOL* lpItemKnown) {
    std::shared_ptr<FileObject> folder = FolderObject(hFolder);
    if (!folder || lpNames == nullptr || lpData == nullptr || dwIndex >= lpNames->systemStarts.size() ||
        (lpItem != nullptr && lpItemKnown == nullptr)) {
        return folder ? Fail(ERROR_INVALID_PARAMETER) : FALSE;
    }
    if (lpItemKnown != nullptr) {
        *lpItemKnown = FALSE;
    }
    const char* name = lpNames->system.data() + lpNames->systemStarts[dwIndex];
    if ((lpNames->flags & XattrsAsked) == 0) {
        lpNames->flags |= XattrsAsked | (DirectoryKeepsXattrs(folder->fd) ? KeepsXattrs : 0);
    }
    FileInfo info;
    struct statx seen;
    if (!QueryEntryInfoAt(folder->fd, name, name, (lpNames->flags & KeepsXattrs) != 0, info,
                          lpItem != nullptr ? &seen : nullptr)) {
        return Fail(ERROR_FILE_NOT_FOUND);
    }
    FillFindData(info, *lpData);
    const WCHAR* wide = lpNames->units.data() + lpNames->starts[dwIndex];
    size_t length = 0;
    while (wide[length] != 0 && length + 1 < MAX_PATH) {
        ++length;
    }
    std::copy(wide, wide + length, lpData->cFileName);
    if (lpItem != nullptr) {
        // What GetFolderItemW makes of its own stat of the entry, made of the
        // statx just taken: the same call with the same flags (no link
        // followed, no automount) answers every field stat gives, and the
        // entry's mount id besides.
        struct stat st;
        std::memset(&st, 0, sizeof st);
        st.st_mode = seen.stx_mode;
        st.st_size = static_cast<off_t>(seen.stx_size);
        st.st_mtim.tv_sec = seen.stx_mtime.tv_sec;
        st.st_mtim.tv_nsec = seen.stx_mtime.tv_nsec;
        st.st_dev = makedev(seen.stx_dev_major, seen.stx_dev_minor);
        st.st_ino = seen.stx_ino;
        st.st_nlink = seen.stx_nlink;
        st.st_uid = seen.stx_uid;
        lpItem->name.assign(wide, std::char_traits<WCHAR>::length(wide));
        FillItemFromStat(name, st, IdentityMark(seen), *lpItem);
        if (S_ISDIR(st.st_mode)) {
#ifdef STATX_MNT_ID
            const bool told = (seen.stx_mask & STATX_MNT_ID) != 0;
            const uint64_t id = told ? seen.stx_mnt_id : 0;
            MarkMountPoint(folder->fd, name, OwnMountId(*folder), *lpItem, told ? &id : nullptr);
#else
            MarkMountPoint(folder->fd, name, OwnMountId(*folder), *lpItem);
#endif
        }
        *lpItemKnown = TRUE;
    }
    return TRUE;
}

HANDLE OpenFolderFollowingAtW(HANDLE hFolder, LPCWSTR lpName) {
    std::shared_ptr<FileObject> folder;
    std::string name;
    if (!FolderEntry(hFolder, lpName, folder, name)) {
        return INVALID_HANDLE_VALUE;
    }
    int fd = RetryEintr([&] { return ::openat(folder->fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0) {
        int err = errno;
        if (err == ENOTDIR) {
            SetLastError(ERROR_DIRECTORY);
        } else {
            FailErrno(err);
        }
        return INVALID_HANDLE_VALUE;
    }
    return FolderHandle(fd, ChildPath(folder->posixPath, name));
}

BOOL ListFolderForRemovalW(HANDLE hFolder, std::vector<FOLDER_ITEM>* lpItems) {
    std::shared_ptr<FileObject> folder = FolderObject(hFolder);
    if (!folder || lpItems == nullptr) {
        return folder ? Fail(ERROR_INVALID_PARAMETER) : FALSE;
    }
    struct stat self;
    if (!KnownLocalFileSystem(folder->fd) || ::fstat(folder->fd, &self) != 0) {
        return ReadFolderEntries(*folder, *lpItems, nullptr);
    }
    return ReadFolderEntries(*folder, *lpItems, &self.st_dev);
}

BOOL GetHeldFolderPathW(HANDLE hFolder, std::basic_string<WCHAR>* lpPath) {
    std::shared_ptr<FileObject> folder = FolderObject(hFolder);
    if (!folder || lpPath == nullptr) {
        return folder ? Fail(ERROR_INVALID_PARAMETER) : FALSE;
    }
    // The entry of this process's descriptor under /proc leads every program
    // of this user to the folder the descriptor holds, not to a name; only
    // when it is there and leads to that very folder, on a drive of the map.
    const std::string held = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(folder->fd);
    struct stat reached;
    struct stat self;
    WString path;
    if (::stat(held.c_str(), &reached) != 0 || ::fstat(folder->fd, &self) != 0 || reached.st_dev != self.st_dev ||
        reached.st_ino != self.st_ino || !ToWindowsPath(held, path)) {
        return Fail(ERROR_NOT_SUPPORTED);
    }
    *lpPath = path;
    return TRUE;
}

BOOL GetFolderPathNowW(HANDLE hFolder, std::basic_string<WCHAR>* lpPath) {
    std::shared_ptr<FileObject> folder = FolderObject(hFolder);
    if (!folder || lpPath == nullptr) {
        return folder ? Fail(ERROR_INVALID_PARAMETER) : FALSE;
    }
    // The kernel's name for what the descriptor holds: where the folder
    // stands now, whatever names led to it when it was opened.
    const std::string self = "/proc/self/fd/" + std::to_string(folder->fd);
    std::vector<char> target(4096);
    const ssize_t n = ::readlink(self.c_str(), target.data(), target.size() - 1);
    if (n <= 0 || target[0] != '/') {
        return Fail(ERROR_NOT_SUPPORTED);
    }
    const std::string now(target.data(), static_cast<size_t>(n));
    const std::string removed = " (deleted)";
    WString path;
    if ((now.size() > removed.size() && now.compare(now.size() - removed.size(), removed.size(), removed) == 0) ||
        !ToWindowsPath(now, path)) {
        return Fail(ERROR_PATH_NOT_FOUND);
    }
    *lpPath = path;
    return TRUE;
}

BOOL MakeFolderAtW(HANDLE hFolder, LPCWSTR lpName) {
    std::shared_ptr<FileObject> folder;
    std::string name;
    if (!FolderEntry(hFolder, lpName, folder, name)) {
        return FALSE;
    }
    return ::mkdirat(folder->fd, name.c_str(), 0777) == 0 ? TRUE : FailStep(errno);
}

BOOL SetFolderItemTimeW(HANDLE hFolder, LPCWSTR lpName, DWORD dwVolume, ULONGLONG ullIndex,
                        const FILETIME* lpLastWrite) {
    std::shared_ptr<FileObject> folder;
    std::string name;
    if (!FolderEntry(hFolder, lpName, folder, name)) {
        return FALSE;
    }
    if (lpLastWrite == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    // The caller looked at the entry (the identity it gives) before this.
    BeforeAct(ChildPath(folder->posixPath, name));
    UniqueFd entry(RetryEintr([&] { return ::openat(folder->fd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC); }));
    struct stat st;
    if (entry.fd < 0 || ::fstat(entry.fd, &st) != 0) {
        return FailStep(errno);
    }
    FOLDER_ITEM item;
    FillItem(name, st, 0, item);
    if (item.volume != dwVolume || item.index != ullIndex) {
        return Fail(ERROR_FOLDER_ITEM_CHANGED);
    }
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = TimespecFromFileTime(*lpLastWrite);
    // The time goes onto the entry opened and checked, a link as itself.
    if (::utimensat(entry.fd, "", times, AT_EMPTY_PATH) == 0) {
        return TRUE;
    }
    if (errno != EINVAL) {
        return FailErrno();
    }
    // A kernel that sets no time through the descriptor: the name, while it
    // holds the entry opened.
    if (!EntryIsObject(folder->fd, name, entry.fd)) {
        return Fail(ERROR_FOLDER_ITEM_CHANGED);
    }
    return ::utimensat(folder->fd, name.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 ? TRUE : FailStep(errno);
}
