#include "fileops/find/FindFolders.h"

#include <algorithm>

#include "base/strings/Utf16String.h"

namespace {

DWORD LastErrorOr(DWORD fallback) {
    DWORD error = GetLastError();
    return error != 0 ? error : fallback;
}

}  // namespace

CFindFolders::CFindFolders(size_t keep) : keep(std::max<size_t>(keep, 2)) {}

CFindFolders::~CFindFolders() {
    for (auto& folder : open) {
        if (folder->handle != INVALID_HANDLE_VALUE) {
            CloseHandle(folder->handle);
            folder->handle = INVALID_HANDLE_VALUE;
        }
    }
}

namespace {

DWORD IdentityOf(HANDLE handle, TFileIdentity& identity) {
    FOLDER_ITEM item;
    if (!GetFolderItemW(handle, nullptr, &item))
        return LastErrorOr(ERROR_INVALID_HANDLE);
    identity.volume = item.volume;
    identity.index = item.index;
    return 0;
}

}  // namespace

DWORD CFindFolders::Identify(TFindFolder& folder) {
    if (folder.identified || folder.handle == INVALID_HANDLE_VALUE)
        return 0;
    DWORD error = IdentityOf(folder.handle, folder.identity);
    folder.identified = error == 0;
    return error;
}

DWORD CFindFolders::OpenNew(TFindFolder& folder, HANDLE& handle, bool identify) {
    Utf16String wide(folder.name);
    if (folder.parent == nullptr) {
        // A root is where the user stands: the links on its way are his.
        handle = OpenFolderW(wide.Data());
    } else if (folder.throughLink) {
        handle = OpenFolderFollowingAtW(folder.parent->handle, wide.Data());
    } else {
        handle = OpenFolderAtW(folder.parent->handle, wide.Data());
    }
    if (handle == INVALID_HANDLE_VALUE) {
        return LastErrorOr(ERROR_PATH_NOT_FOUND);
    }
    // What a folder is, is asked when it matters: when the walk follows
    // links, when it is closed early, and when it is opened again after that.
    DWORD error = 0;
    if (identify || folder.identified) {
        TFileIdentity now;
        error = IdentityOf(handle, now);
        // Opened again after it was closed early: its subfolders waiting in
        // line were read from the folder it was then.
        if (error == 0 && folder.identified && now != folder.identity) {
            error = ERROR_FOLDER_ITEM_CHANGED;
        } else if (error == 0) {
            folder.identity = now;
            folder.identified = true;
        }
    }
    if (error != 0) {
        CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
    }
    return error;
}

DWORD CFindFolders::Reach(const std::shared_ptr<TFindFolder>& folder, HANDLE& handle) {
    // The folders closed early between this one and the nearest open one
    // above it (or a root) are opened again from the top down; no recursion,
    // as the chain may be thousands of folders long.
    std::vector<std::shared_ptr<TFindFolder>> chain;
    for (std::shared_ptr<TFindFolder> at = folder; at != nullptr && at->handle == INVALID_HANDLE_VALUE;
         at = at->parent) {
        chain.push_back(at);
    }
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
        HANDLE opened = INVALID_HANDLE_VALUE;
        DWORD error = OpenNew(**at, opened, false);
        if (error != 0) {
            return error;
        }
        (*at)->handle = opened;
        Hold(*at);
    }
    folder->used = ++clock;
    handle = folder->handle;
    return 0;
}

void CFindFolders::Hold(const std::shared_ptr<TFindFolder>& folder) {
    folder->used = ++clock;
    if (std::find(open.begin(), open.end(), folder) == open.end()) {
        open.push_back(folder);
    }
    while (open.size() > keep) {
        auto oldest = std::min_element(open.begin(), open.end(), [](const auto& a, const auto& b) {
            return a->used < b->used;
        });
        // Known by what it is, so that opening it again checks it is the same.
        Identify(**oldest);
        CloseHandle((*oldest)->handle);
        (*oldest)->handle = INVALID_HANDLE_VALUE;
        open.erase(oldest);
    }
}

void CFindFolders::Release(TFindFolder& folder) {
    if (folder.handle != INVALID_HANDLE_VALUE) {
        CloseHandle(folder.handle);
        folder.handle = INVALID_HANDLE_VALUE;
    }
    auto at = std::find_if(open.begin(), open.end(), [&](const auto& held) { return held.get() == &folder; });
    if (at != open.end()) {
        open.erase(at);
    }
}

DWORD CFindFolders::Open(TFindFolder& folder, HANDLE& handle, TFileIdentity* identity) {
    std::lock_guard<std::mutex> hold(lock);
    handle = INVALID_HANDLE_VALUE;
    if (folder.parent != nullptr) {
        HANDLE parent = INVALID_HANDLE_VALUE;
        DWORD error = Reach(folder.parent, parent);
        if (error != 0) {
            return error;
        }
    }
    DWORD error = OpenNew(folder, handle, identity != nullptr);
    if (identity != nullptr)
        *identity = folder.identity;
    return error;
}

void CFindFolders::Keep(const std::shared_ptr<TFindFolder>& folder, HANDLE handle, int waiting) {
    std::lock_guard<std::mutex> hold(lock);
    if (waiting <= 0 || folder->handle != INVALID_HANDLE_VALUE) {
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
        folder->waiting += std::max(waiting, 0);
        return;
    }
    folder->waiting = waiting;
    if (handle != INVALID_HANDLE_VALUE) {
        folder->handle = handle;
        Hold(folder);
    }
}

void CFindFolders::Taken(const TFindFolder& folder) {
    std::lock_guard<std::mutex> hold(lock);
    TFindFolder* parent = folder.parent.get();
    if (parent != nullptr && --parent->waiting <= 0) {
        parent->waiting = 0;
        Release(*parent);
    }
}
