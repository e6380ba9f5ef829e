// CFindFolders: how a find reaches the folders it walks. Each folder is
// opened relative to its parent's open folder, by its name alone and without
// following a link (unless the walk was told to follow links and the entry is
// one), so that no path is read again from its start: a tree deeper than any
// path the system takes is walked whole, and a folder swapped for a link
// mid-walk leads nowhere else.
//
// A parent stays open while subfolders of it wait to be read. Only a few
// dozen stay open at once; one closed early is opened again through its own
// parent when a subfolder of it comes up, and must then be the folder it was.
// The walk's thread and the helpers listing ahead of it open folders side by
// side: every step is taken under one lock.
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
    TFindFolder(std::shared_ptr<TFindFolder> parent, const Westring& name, bool throughLink)
        : parent(std::move(parent)), name(name), throughLink(throughLink) {}

    const std::shared_ptr<TFindFolder> parent;  // null for a root
    const Westring name;                        // its name in the parent; a root's whole path
    const bool throughLink;                     // a link the walk was told to follow

private:
    friend class CFindFolders;
    // Under the lock of CFindFolders.
    HANDLE handle = INVALID_HANDLE_VALUE;  // kept while subfolders wait
    TFileIdentity identity;                // what it was, once that mattered
    bool identified = false;
    int waiting = 0;    // subfolders not yet taken by the walk
    uint64_t used = 0;  // when its handle was last used, for closing the oldest
};

class CFindFolders {
public:
    // At most `keep` parents stay open at once.
    explicit CFindFolders(size_t keep = DefaultKeep);
    ~CFindFolders();
    CFindFolders(const CFindFolders&) = delete;
    CFindFolders& operator=(const CFindFolders&) = delete;

    static constexpr size_t DefaultKeep = 48;

    // Opens the folder for reading: a handle of its own that the caller
    // closes, and, when `identity` is given, what the folder is. 0, or the
    // error (ERROR_FOLDER_ITEM_CHANGED when it is not the folder it was when
    // it was closed early; ERROR_STOPPED_ON_SYMLINK when a link stands where
    // the folder was).
    DWORD Open(TFindFolder& folder, HANDLE& handle, TFileIdentity* identity);
    // The walk read the folder and put `waiting` of its subfolders in line:
    // with some, the handle stays open for them; without, it is closed.
    void Keep(const std::shared_ptr<TFindFolder>& folder, HANDLE handle, int waiting);
    // The walk took one subfolder of the folder's parent out of line: when
    // none is left, the parent is closed.
    void Taken(const TFindFolder& folder);

private:
    // The open handle of a folder kept or opened again (under the lock).
    DWORD Reach(const std::shared_ptr<TFindFolder>& folder, HANDLE& handle);
    // A new handle of the folder, relative to its parent's open handle (under
    // the lock); `identify` records what it is.
    DWORD OpenNew(TFindFolder& folder, HANDLE& handle, bool identify);
    // Records what a kept folder is, before its handle is closed early.
    DWORD Identify(TFindFolder& folder);
    void Hold(const std::shared_ptr<TFindFolder>& folder);
    void Release(TFindFolder& folder);

    std::mutex lock;
    const size_t keep;
    uint64_t clock = 0;
    // Folders whose handle is open, and folders closed early that may be
    // opened again.
    std::vector<std::shared_ptr<TFindFolder>> open;
};
