// CFolderWalk: where a depth-first walk of a tree stands, as folders it opened
// itself, each relative to its parent. Delete, copy and move go through it so
// that they act on what is there now: no step follows a link (a link is an
// entry like a file), a subfolder entered must be the one listed (its
// identity), and an entry is removed only when it is still the one the
// caller identified.
//
// However deep the tree, only the last folders stay open, as many as a share
// of the descriptors the process has free allows (RLIMIT_NOFILE less what is
// open), so depth is no limit under a small limit either; a folder closed on
// the way down is opened again through ".." of its child on the way up and
// must be the folder the walk came from. The path of the current folder is
// kept for display and grows and shrinks by one name per step, so a step
// costs the same at any depth.
#pragma once

#include <cstdint>
#include <vector>

#include "base/os/FileIdentity.h"
#include "base/strings/Westring.h"
#include "platform/win32.h"

struct TFolderItem {
    Westring name;
    DWORD attributes = 0;  // a link has the reparse-point bit and never the directory bit
    uint64_t size = 0;
    FILETIME lastWrite = {0, 0};
    TFileIdentity identity;
    bool special = false;  // a FIFO, socket or device
    DWORD links = 1;       // names of the file, where the system told
    bool mountPoint = false;  // a folder where another mount begins (a bind mount too)
    DWORD permissions = 0;    // the permission bits, where the system gives files some

    bool IsFolder() const { return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == FILE_ATTRIBUTE_DIRECTORY; }
    bool IsLink() const { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
    // A folder where another mount begins below the folder `holder` that
    // listed it: another file system, or a bind mount of this one (its
    // volume is its holder's, its mount is not). Every tree operation asks
    // this one question before it goes down.
    bool IsMountPointIn(const TFileIdentity& holder) const {
        return IsFolder() && (mountPoint || identity.volume != holder.volume);
    }
};

// Whether a step into a listed folder failed because what stands there now
// is not what was listed: another folder, a link, or a file. Such an entry
// is named to the user as changed, never taken for a folder that could not
// be read.
inline bool IsChangedSinceListed(DWORD error) {
    return error == ERROR_FOLDER_ITEM_CHANGED || error == ERROR_STOPPED_ON_SYMLINK || error == ERROR_DIRECTORY;
}

// What the folder open as `handle` is, checked against `expected` when it is
// given: ERROR_FOLDER_ITEM_CHANGED when it is another folder. The check every
// walk makes on each folder it goes into, before it reads it. 0 or the error
// (the handle stays open either way).
DWORD CheckFolderIdentity(HANDLE handle, const TFileIdentity* expected, TFileIdentity& identity);

class CFolderWalk {
public:
    CFolderWalk() = default;
    ~CFolderWalk();
    CFolderWalk(const CFolderWalk&) = delete;
    CFolderWalk& operator=(const CFolderWalk&) = delete;

    // Starts at the folder `path` leads to (links on the way followed: it is
    // where the user stands). When `expected` is given the folder must be
    // that one, else ERROR_FOLDER_ITEM_CHANGED. 0 or the error.
    DWORD OpenRoot(const Westring& path, const TFileIdentity* expected = nullptr);
    // Starts at the current folder of another walk, opened again through
    // that walk's handle (no path read again) and checked to be that folder.
    DWORD OpenAgain(const CFolderWalk& other);
    // Starts at the subfolder `name` of the folder `parent` stands in,
    // opened relative to it: no path is looked up again, and a link there is
    // followed only with `followLink` (the user asked to dereference, and
    // only that last step is followed). With `expected` the folder must be
    // that one, else ERROR_FOLDER_ITEM_CHANGED. 0 or the error.
    DWORD OpenRootAt(const CFolderWalk& parent, const Westring& name, const TFileIdentity* expected, bool followLink);
    // Goes down into the subfolder `name` of the current folder; a link there
    // is not followed (ERROR_STOPPED_ON_SYMLINK), and with `expected` it must
    // be that folder. 0 or the error (the walk stays where it was).
    DWORD Enter(const Westring& name, const TFileIdentity* expected = nullptr);
    // Makes the subfolder `name` of the current folder (with the permissions
    // of the open folder `model`, when given) and goes down into it; the name
    // taken gives ERROR_ALREADY_EXISTS and the walk stays where it was.
    DWORD Make(const Westring& name, HANDLE model);
    // Back up to the folder the walk came from; ERROR_FOLDER_ITEM_CHANGED when
    // the folder opened again is another (the walk is then closed).
    DWORD Leave();
    // Closes every folder.
    void Close();

    // The entries of the current folder, read from it now.
    DWORD List(std::vector<TFolderItem>& items);
    // One entry of the current folder, its link not followed.
    DWORD Examine(const Westring& name, TFolderItem& item);
    // Removes the entry `name` of the current folder when it is still the file
    // of `identity` (ERROR_FOLDER_ITEM_CHANGED otherwise); a read-only file
    // only with `evenReadOnly` (else ERROR_ACCESS_DENIED).
    DWORD Remove(const Westring& name, const TFileIdentity& identity, bool evenReadOnly);

    // Whether the current folder, or a folder above it, is `tree`: the
    // folders are climbed through "..", so whatever names or drive letters
    // led here, the answer is about the folders themselves.
    bool LiesInside(const TFileIdentity& tree);

    bool IsOpen() const { return !levels.empty(); }
    int Depth() const { return static_cast<int>(levels.size()) - 1; }
    const TFileIdentity& Identity() const { return levels.back().identity; }
    // The path of the current folder, and of an entry in it.
    const Westring& Path() const { return path; }
    Westring PathOf(const Westring& name) const;
    // The current folder's handle, for the calls the walk does not wrap.
    HANDLE Handle() const { return levels.back().handle; }

    // How many folders stay open at most, over what the free descriptors
    // allow (0: only those count); the tests of deep trees lower it.
    static int OpenLimit;
    // How many folders one walk may keep open, asked before it opens any: a
    // share of what the process has free, at least 2, never above
    // OpenLimit. A walk that keeps its own folders (find, with helpers
    // listing ahead) sizes itself by it too.
    static int OpenShare();
    // How many folders this walk keeps open now.
    int OpenCount() const;
    // Gives up the open folder farthest above the current one (found again
    // on the way up), for a caller that ran out of descriptors, and keeps
    // fewer open from now on; false when only the current one is open.
    bool MakeRoom();

private:
    struct Level {
        HANDLE handle;
        TFileIdentity identity;
        int pathLength;  // of `path` before this level's name was added
    };
    DWORD Push(HANDLE handle, const TFileIdentity* expected, int pathLength);
    // Starts the walk afresh at `handle`, the folder just opened for it and
    // shown as `at`; the error of that open when it failed.
    DWORD Begin(HANDLE handle, const TFileIdentity* expected, const Westring& at);
    DWORD Down(HANDLE handle, const Westring& name, const TFileIdentity* expected);
    // Opens one step below the current folder (`open` does it), making room
    // first when the process has no descriptor left for it.
    template <class Open>
    HANDLE Step(Open open);
    // Closes the open folder farthest above the current one; false when only
    // the current one is open.
    bool CloseFarthest();
    int KeepOpen();

    std::vector<Level> levels;
    Westring path;
    int keepOpen = 0;  // 0 until the walk goes deep enough to ask
};

// A platform item in the walk's terms.
TFolderItem FolderItemOf(const FOLDER_ITEM& item);
