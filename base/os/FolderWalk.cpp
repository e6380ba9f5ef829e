#include "base/os/FolderWalk.h"

#include "base/strings/Utf16String.h"
#include "platform/FolderNames.h"

int CFolderWalk::OpenLimit = 0;

namespace {

// Folders any walk may keep open before it asks what is free: a shallow walk
// (most of them) never pays for the count.
const int UncountedDepth = 8;
// What a walk leaves free for the rest of the operation: the listing's own
// descriptor, a file copied (source, copy, and what the copy reads of them),
// a second walk's climb, the program's own files.
const int ReservedHandles = 12;
// A copy runs two walks, its destination's and its source's; a third share
// stays for whatever else walks meanwhile.
const int WalkShares = 3;

}  // namespace

TFolderItem FolderItemOf(const FOLDER_ITEM& item) {
    TFolderItem out;
    out.name = Westring(item.name.c_str());
    out.attributes = item.attributes;
    out.size = item.size;
    out.lastWrite = item.lastWrite;
    out.identity = IdentityOf(item);
    out.special = item.special != FALSE;
    out.links = item.links;
    out.mountPoint = item.mountPoint != FALSE;
    out.permissions = item.permissions;
    return out;
}

namespace {

DWORD IdentityOfFolder(HANDLE handle, TFileIdentity& identity) {
    FOLDER_ITEM item;
    if (!GetFolderItemW(handle, nullptr, &item)) {
        return GetLastError();
    }
    identity = IdentityOf(item);
    return 0;
}

}  // namespace

DWORD CheckFolderIdentity(HANDLE handle, const TFileIdentity* expected, TFileIdentity& identity) {
    DWORD error = IdentityOfFolder(handle, identity);
    if (error == 0 && expected != nullptr && identity != *expected) {
        error = ERROR_FOLDER_ITEM_CHANGED;
    }
    return error;
}

CFolderWalk::~CFolderWalk() {
    Close();
}

void CFolderWalk::Close() {
    for (Level& level : levels) {
        if (level.handle != INVALID_HANDLE_VALUE) {
            CloseHandle(level.handle);
        }
    }
    levels.clear();
    path = Westring();
}

DWORD CFolderWalk::Push(HANDLE handle, const TFileIdentity* expected, int pathLength) {
    TFileIdentity identity;
    DWORD error = CheckFolderIdentity(handle, expected, identity);
    if (error != 0) {
        CloseHandle(handle);
        return error;
    }
    levels.push_back({handle, identity, pathLength});
    // Deep trees: the folders far above stay known by identity only.
    int keep = KeepOpen();
    while (OpenCount() > keep && CloseFarthest()) {
    }
    return 0;
}

bool CFolderWalk::MakeRoom() {
    if (!CloseFarthest()) {
        return false;
    }
    keepOpen = OpenCount() > 2 ? OpenCount() : 2;
    return true;
}

namespace {

// A walk's share of the descriptors free when it holds `held` of them: what
// it holds already is part of what it may keep.
int ShareOfFree(int held) {
    int free = static_cast<int>(GetFreeHandleCount()) + held;
    int share = (free - ReservedHandles) / WalkShares;
    return share < 2 ? 2 : share;
}

// `count` folders, or fewer when the tests lowered OpenLimit.
int WithinOpenLimit(int count) {
    return CFolderWalk::OpenLimit > 0 && CFolderWalk::OpenLimit < count ? CFolderWalk::OpenLimit : count;
}

}  // namespace

int CFolderWalk::OpenShare() {
    return WithinOpenLimit(ShareOfFree(0));
}

int CFolderWalk::KeepOpen() {
    if (keepOpen == 0 && static_cast<int>(levels.size()) > UncountedDepth) {
        // Asked once per walk, when it goes deep.
        keepOpen = ShareOfFree(OpenCount());
    }
    return WithinOpenLimit(keepOpen > 0 ? keepOpen : UncountedDepth + 1);
}

int CFolderWalk::OpenCount() const {
    int open = 0;
    for (const Level& level : levels) {
        open += level.handle != INVALID_HANDLE_VALUE ? 1 : 0;
    }
    return open;
}

bool CFolderWalk::CloseFarthest() {
    for (size_t i = 0; i + 1 < levels.size(); i++) {
        if (levels[i].handle != INVALID_HANDLE_VALUE) {
            CloseHandle(levels[i].handle);
            levels[i].handle = INVALID_HANDLE_VALUE;
            return true;
        }
    }
    return false;
}

template <class Open>
HANDLE CFolderWalk::Step(Open open) {
    for (;;) {
        HANDLE handle = open();
        if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_TOO_MANY_OPEN_FILES) {
            return handle;
        }
        // Others took what the walk counted on: it keeps fewer from now on,
        // and a folder far above is found again on the way up.
        if (!MakeRoom()) {
            SetLastError(ERROR_TOO_MANY_OPEN_FILES);
            return INVALID_HANDLE_VALUE;
        }
    }
}

DWORD CFolderWalk::Begin(HANDLE handle, const TFileIdentity* expected, const Westring& at) {
    if (handle == INVALID_HANDLE_VALUE) {
        return GetLastError();
    }
    Close();
    keepOpen = 0;
    DWORD error = Push(handle, expected, 0);
    if (error == 0) {
        path = at;
    }
    return error;
}

DWORD CFolderWalk::OpenRoot(const Westring& rootPath, const TFileIdentity* expected) {
    // Closed first: the old folders' descriptors may be what the open needs.
    Close();
    Utf16String wide(rootPath);
    return Begin(OpenFolderW(wide.Data()), expected, rootPath);
}

DWORD CFolderWalk::OpenAgain(const CFolderWalk& other) {
    if (&other == this || !other.IsOpen() || other.Handle() == INVALID_HANDLE_VALUE) {
        return ERROR_INVALID_HANDLE;
    }
    const TFileIdentity expected = other.Identity();
    return Begin(OpenFolderAtW(other.Handle(), W32TEXT(".")), &expected, other.Path());
}

DWORD CFolderWalk::OpenRootAt(const CFolderWalk& parent, const Westring& name, const TFileIdentity* expected,
                               bool followLink) {
    if (&parent == this || !parent.IsOpen()) {
        return ERROR_INVALID_HANDLE;
    }
    Close();
    Utf16String wide(name);
    HANDLE at = parent.Handle();
    return Begin(followLink ? OpenFolderFollowingAtW(at, wide.Data()) : OpenFolderAtW(at, wide.Data()), expected,
                 parent.PathOf(name));
}

DWORD CFolderWalk::Enter(const Westring& name, const TFileIdentity* expected) {
    if (levels.empty()) {
        return ERROR_INVALID_HANDLE;
    }
    Utf16String wide(name);
    HANDLE at = levels.back().handle;
    return Down(Step([&] { return OpenFolderAtW(at, wide.Data()); }), name, expected);
}

DWORD CFolderWalk::Make(const Westring& name, HANDLE model) {
    if (levels.empty()) {
        return ERROR_INVALID_HANDLE;
    }
    Utf16String wide(name);
    HANDLE at = levels.back().handle;
    return Down(Step([&] { return CreateFolderAtW(at, wide.Data(), model); }), name, nullptr);
}

DWORD CFolderWalk::Down(HANDLE handle, const Westring& name, const TFileIdentity* expected) {
    if (handle == INVALID_HANDLE_VALUE) {
        return GetLastError();
    }
    int before = path.Length();
    DWORD error = Push(handle, expected, before);
    if (error == 0) {
        path = PathOf(name);
    }
    return error;
}

bool CFolderWalk::LiesInside(const TFileIdentity& tree) {
    if (levels.empty()) {
        return false;
    }
    if (levels.back().identity == tree) {
        return true;
    }
    HANDLE at = levels.back().handle;
    TFileIdentity below = levels.back().identity;
    bool inside = false;
    for (;;) {
        HANDLE up = OpenFolderAtW(at, W32TEXT(".."));
        if (at != levels.back().handle) {
            CloseHandle(at);
        }
        TFileIdentity identity;
        if (up == INVALID_HANDLE_VALUE || IdentityOfFolder(up, identity) != 0 || identity == below) {
            at = up;
            break;  // the top of the file system: its ".." is itself
        }
        if (identity == tree) {
            inside = true;
            at = up;
            break;
        }
        below = identity;
        at = up;
    }
    if (at != INVALID_HANDLE_VALUE && at != levels.back().handle) {
        CloseHandle(at);
    }
    return inside;
}

DWORD CFolderWalk::Leave() {
    if (levels.size() < 2) {
        Close();
        return 0;
    }
    Level child = levels.back();
    levels.pop_back();
    Level& parent = levels.back();
    DWORD error = 0;
    if (parent.handle == INVALID_HANDLE_VALUE) {
        // The child's own descriptor is still open for the climb: it is the
        // folder whose ".." is the way back.
        HANDLE handle = Step([&] { return OpenFolderAtW(child.handle, W32TEXT("..")); });
        TFileIdentity identity;
        if (handle == INVALID_HANDLE_VALUE) {
            error = GetLastError();
        } else if ((error = IdentityOfFolder(handle, identity)) == 0 && identity != parent.identity) {
            // The folder was moved away under the walk: its parent now is not
            // the folder the walk came from.
            error = ERROR_FOLDER_ITEM_CHANGED;
        }
        if (error == 0) {
            parent.handle = handle;
        } else if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
    CloseHandle(child.handle);
    if (error != 0) {
        Close();
        return error;
    }
    path = path.Left(child.pathLength);
    return 0;
}

Westring CFolderWalk::PathOf(const Westring& name) const {
    Westring full = path;
    if (full.IsEmpty() || full[full.Length() - 1] != '\\') {
        full.AppendChar('\\');
    }
    full += name;
    return full;
}

DWORD CFolderWalk::List(std::vector<TFolderItem>& items) {
    items.clear();
    if (levels.empty()) {
        return ERROR_INVALID_HANDLE;
    }
    std::vector<FOLDER_ITEM> found;
    while (!ListFolderW(levels.back().handle, &found)) {
        DWORD error = GetLastError();
        if (error != ERROR_TOO_MANY_OPEN_FILES || !MakeRoom()) {
            return error;
        }
    }
    items.reserve(found.size());
    for (const FOLDER_ITEM& item : found) {
        items.push_back(FolderItemOf(item));
    }
    return 0;
}

DWORD CFolderWalk::Examine(const Westring& name, TFolderItem& item) {
    if (levels.empty()) {
        return ERROR_INVALID_HANDLE;
    }
    Utf16String wide(name);
    FOLDER_ITEM found;
    if (!GetFolderItemW(levels.back().handle, wide.Data(), &found)) {
        return GetLastError();
    }
    item = FolderItemOf(found);
    return 0;
}

DWORD CFolderWalk::Remove(const Westring& name, const TFileIdentity& identity, bool evenReadOnly) {
    if (levels.empty()) {
        return ERROR_INVALID_HANDLE;
    }
    Utf16String wide(name);
    const FOLDER_ITEM item = FolderItemOfIdentity(identity);
    if (!RemoveFolderItemAsW(levels.back().handle, wide.Data(), &item, evenReadOnly ? TRUE : FALSE)) {
        return GetLastError();
    }
    return 0;
}
