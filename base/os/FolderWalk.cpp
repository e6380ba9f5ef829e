#include "base/os/FolderWalk.h"

#include "base/strings/Utf16String.h"

int CFolderWalk::OpenLimit = 32;

TFolderItem FolderItemOf(const FOLDER_ITEM& item) {
    TFolderItem out;
    out.name = Westring(item.name.c_str());
    out.attributes = item.attributes;
    out.size = item.size;
    out.lastWrite = item.lastWrite;
    out.identity.volume = item.volume;
    out.identity.index = item.index;
    out.special = item.special != FALSE;
    out.links = item.links;
    return out;
}

namespace {

DWORD IdentityOfFolder(HANDLE handle, TFileIdentity& identity) {
    FOLDER_ITEM item;
    if (!GetFolderItemW(handle, nullptr, &item)) {
        return GetLastError();
    }
    identity.volume = item.volume;
    identity.index = item.index;
    return 0;
}

}  // namespace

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
    DWORD error = IdentityOfFolder(handle, identity);
    if (error == 0 && expected != nullptr && identity != *expected) {
        error = ERROR_FOLDER_ITEM_CHANGED;
    }
    if (error != 0) {
        CloseHandle(handle);
        return error;
    }
    levels.push_back({handle, identity, pathLength});
    // Deep trees: the folders far above stay known by identity only.
    int distant = static_cast<int>(levels.size()) - 1 - OpenLimit;
    if (distant >= 0 && levels[distant].handle != INVALID_HANDLE_VALUE) {
        CloseHandle(levels[distant].handle);
        levels[distant].handle = INVALID_HANDLE_VALUE;
    }
    return 0;
}

DWORD CFolderWalk::OpenRoot(const Westring& rootPath, const TFileIdentity* expected) {
    Close();
    Utf16String wide(rootPath);
    HANDLE handle = OpenFolderW(wide.Data());
    if (handle == INVALID_HANDLE_VALUE) {
        return GetLastError();
    }
    DWORD error = Push(handle, expected, 0);
    if (error == 0) {
        path = rootPath;
    }
    return error;
}

DWORD CFolderWalk::Enter(const Westring& name, const TFileIdentity* expected) {
    if (levels.empty()) {
        return ERROR_INVALID_HANDLE;
    }
    Utf16String wide(name);
    return Down(OpenFolderAtW(levels.back().handle, wide.Data()), name, expected);
}

DWORD CFolderWalk::Make(const Westring& name, HANDLE model) {
    if (levels.empty()) {
        return ERROR_INVALID_HANDLE;
    }
    Utf16String wide(name);
    return Down(CreateFolderAtW(levels.back().handle, wide.Data(), model), name, nullptr);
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
        HANDLE handle = OpenFolderAtW(child.handle, W32TEXT(".."));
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
    if (!ListFolderW(levels.back().handle, &found)) {
        return GetLastError();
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
    if (!RemoveFolderItemW(levels.back().handle, wide.Data(), identity.volume, identity.index,
                           evenReadOnly ? TRUE : FALSE)) {
        return GetLastError();
    }
    return 0;
}
