// CFindFolders: how a find reaches the folders it walks. Each folder is
// opened relative to its parent's open folder, by its name alone and without
// following a link (unless the walk was told to follow links and the entry is
// one), so that no path is read again from its start: a tree deeper than any
// path the system takes is walked whole. A folder is read only while it is
// the folder its parent listed (the check CFolderWalk makes on every step):
// a folder swapped for a link or for another folder mid-walk leads nowhere
// else, and is reported as changed.
//
// A parent stays open while subfolders of it wait to be read. As many stay
// open at once as a walk's share of the free descriptors allows (the share
// CFolderWalk keeps); one closed early is opened again through its own
// parent, or through ".." of a folder open below it, when a subfolder of it
// comes up, and must then be the folder it was.
// When others took the descriptors counted on, the oldest open parent is
// closed to make room. The walk's thread and the helpers listing ahead of it
// open folders side by side: every step is taken under one lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "base/os/FileIdentity.h"
#include "base/strings/Westring.h"
#include "platform/FolderNames.h"
#include "platform/win32.h"

struct TFindFolder {
    // `listed`: what the parent's listing said the folder is (null for a
    // root, and for a link followed, which the listing saw as itself).
    TFindFolder(std::shared_ptr<TFindFolder> parent, const Westring& name, bool throughLink,
                const TFileIdentity* listed = nullptr)
        : parent(std::move(parent)), name(name), throughLink(throughLink),
          identity(listed != nullptr ? *listed : TFileIdentity()), identified(listed != nullptr) {}

    const std::shared_ptr<TFindFolder> parent;  // null for a root
    const Westring name;                        // its name in the parent; a root's whole path
    const bool throughLink;                     // a link the walk was told to follow

private:
    friend class CFindFolders;
    // Under the lock of CFindFolders.
    HANDLE handle = INVALID_HANDLE_VALUE;  // kept while subfolders wait
    TFileIdentity identity;                // what it is: as listed, then as first opened
    bool identified = false;
    int waiting = 0;    // subfolders not yet taken by the walk
    uint64_t used = 0;  // when its handle was last used, for closing the oldest
};

class CFindFolders {
public:
    // At most `keep` parents stay open at once; 0: a walk's share of the
    // descriptors free now (CFolderWalk::OpenShare).
    explicit CFindFolders(size_t keep = 0);
    ~CFindFolders();
    CFindFolders(const CFindFolders&) = delete;
    CFindFolders& operator=(const CFindFolders&) = delete;

    // Opens the folder for reading: a handle of its own that the caller
    // closes, and, when `identity` is given, what the folder is. 0, or the
    // error (ERROR_FOLDER_ITEM_CHANGED when it is not the folder its parent
    // listed, or the one it was when it was closed early;
    // ERROR_STOPPED_ON_SYMLINK when a link stands where the folder was).
    DWORD Open(TFindFolder& folder, HANDLE& handle, TFileIdentity* identity);
    // The walk read the folder and put `waiting` of its subfolders in line:
    // with some, the handle stays open for them; without, it is closed.
    void Keep(const std::shared_ptr<TFindFolder>& folder, HANDLE handle, int waiting);
    // The walk took one subfolder of the folder's parent out of line: when
    // none is left, the parent is closed.
    void Taken(const TFindFolder& folder);
    // Whether `identity` is the folder's own or that of a folder above it:
    // a mount point there would walk the tree again without end.
    bool Inside(const TFindFolder& folder, const TFileIdentity& identity);

private:
    // The open handle of a folder kept or opened again (under the lock).
    DWORD Reach(const std::shared_ptr<TFindFolder>& folder, HANDLE& handle);
    // Opens the closed folder again through ".." of a folder open below it,
    // when one lies fewer than `within` levels down, each step up checked to
    // be the folder that was there (under the lock); false when none does.
    bool Climb(const std::shared_ptr<TFindFolder>& folder, size_t within);
    // A new handle of the folder, relative to its parent's open handle (under
    // the lock), checked to be the folder listed; what it is is recorded.
    DWORD OpenNew(TFindFolder& folder, HANDLE& handle);
    // Records what a kept folder is, before its handle is closed early.
    DWORD Identify(TFindFolder& folder);
    void Hold(const std::shared_ptr<TFindFolder>& folder);
    void Release(TFindFolder& folder);
    // Closes the open parent used longest ago but `spare` to free a
    // descriptor; false when none is open.
    bool CloseOldest(const TFindFolder* spare);

    std::mutex lock;
    size_t keep;
    uint64_t clock = 0;
    // Folders whose handle is open, and folders closed early that may be
    // opened again.
    std::vector<std::shared_ptr<TFindFolder>> open;
};
