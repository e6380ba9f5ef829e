#include "fileops/find/FindFolders.h"

#include <algorithm>

#include "base/os/FolderWalk.h"
#include "base/strings/Utf16String.h"

namespace {

DWORD LastErrorOr(DWORD fallback) {
    DWORD error = GetLastError();
    return error != 0 ? error : fallback;
}

}  // namespace

CFindFolders::CFindFolders(size_t keep)
    : keep(std::max<size_t>(keep != 0 ? keep : static_cast<size_t>(CFolderWalk::OpenShare()), 2)) {}

CFindFolders::~CFindFolders() {
    for (auto& folder : open) {
        if (folder->handle != INVALID_HANDLE_VALUE) {
            CloseHandle(folder->handle);
            folder->handle = INVALID_HANDLE_VALUE;
        }
    }
}

DWORD CFindFolders::Identify(TFindFolder& folder) {
    if (folder.identified || folder.handle == INVALID_HANDLE_VALUE)
        return 0;
    DWORD error = CheckFolderIdentity(folder.handle, nullptr, folder.identity);
    folder.identified = error == 0;
    return error;
}

DWORD CFindFolders::OpenNew(TFindFolder& folder, HANDLE& handle) {
    Utf16String wide(folder.name);
    for (;;) {
        if (folder.parent == nullptr) {
            // A root is where the user stands: the links on its way are his.
            handle = OpenFolderW(wide.Data());
        } else if (folder.throughLink) {
            handle = OpenFolderFollowingAtW(folder.parent->handle, wide.Data());
        } else {
            handle = OpenFolderAtW(folder.parent->handle, wide.Data());
        }
        // Others took the descriptors the share counted on: fewer parents
        // stay open from now on, the one needed now (used last) among them.
        if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_TOO_MANY_OPEN_FILES ||
            !CloseOldest(folder.parent.get())) {
            break;
        }
        keep = std::max<size_t>(open.size(), 2);
    }
    if (handle == INVALID_HANDLE_VALUE) {
        return LastErrorOr(ERROR_PATH_NOT_FOUND);
    }
    // Every folder is checked as it is opened, as the walk of the other tree
    // operations checks each step: against what its parent listed, or, when
    // it was closed early, against what it was when first read (its
    // subfolders waiting in line were read from that folder).
    TFileIdentity now;
    DWORD error = CheckFolderIdentity(handle, folder.identified ? &folder.identity : nullptr, now);
    if (error == 0 && !folder.identified) {
        folder.identity = now;
        folder.identified = true;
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
    // A folder open below it may lie nearer: the way back up from there is
    // taken instead, as the walk of the other tree operations comes back.
    if (!chain.empty() && Climb(folder, chain.size())) {
        chain.clear();
    }
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
        HANDLE opened = INVALID_HANDLE_VALUE;
        DWORD error = OpenNew(**at, opened);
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

bool CFindFolders::Climb(const std::shared_ptr<TFindFolder>& folder, size_t within) {
    std::shared_ptr<TFindFolder> from;
    for (const auto& held : open) {
        size_t steps = 0;
        for (const TFindFolder* at = held.get(); at != nullptr && steps < within; at = at->parent.get(), steps++) {
            if (at == folder.get()) {
                from = held;
                within = steps;
                break;
            }
        }
    }
    if (from == nullptr) {
        return false;
    }
    HANDLE at = from->handle;
    bool own = false;  // `at` is a step of the climb, closed after the next
    for (std::shared_ptr<TFindFolder> step = from; step != folder; step = step->parent) {
        if (own && step->parent == folder && step->handle == INVALID_HANDLE_VALUE) {
            // The folder just below stays open: the next climb to a folder
            // above (the walk comes back up the tree) starts from there.
            step->handle = at;
            Hold(step);
            own = false;
        }
        // The ".." of a folder reached through a link is not the folder
        // that holds the link; a folder never opened is not known.
        const TFindFolder& up = *step->parent;
        HANDLE opened =
            step->throughLink || !up.identified ? INVALID_HANDLE_VALUE : OpenFolderAtW(at, W32TEXT(".."));
        if (own) {
            CloseHandle(at);
        }
        TFileIdentity now;
        if (opened == INVALID_HANDLE_VALUE || CheckFolderIdentity(opened, &up.identity, now) != 0) {
            // Moved, or out of descriptors: the way down from above says.
            if (opened != INVALID_HANDLE_VALUE) {
                CloseHandle(opened);
            }
            return false;
        }
        at = opened;
        own = true;
    }
    folder->handle = at;
    Hold(folder);
    return true;
}

void CFindFolders::Hold(const std::shared_ptr<TFindFolder>& folder) {
    folder->used = ++clock;
    if (std::find(open.begin(), open.end(), folder) == open.end()) {
        open.push_back(folder);
    }
    // The oldest go, known by what they are, so that opening one again
    // checks it is the same.
    while (open.size() > keep && CloseOldest(folder.get())) {
    }
}

bool CFindFolders::CloseOldest(const TFindFolder* spare) {
    auto oldest = open.end();
    for (auto at = open.begin(); at != open.end(); ++at) {
        if (at->get() != spare && (oldest == open.end() || (*at)->used < (*oldest)->used)) {
            oldest = at;
        }
    }
    if (oldest == open.end()) {
        return false;
    }
    Identify(**oldest);
    CloseHandle((*oldest)->handle);
    (*oldest)->handle = INVALID_HANDLE_VALUE;
    open.erase(oldest);
    return true;
}

bool CFindFolders::Inside(const TFindFolder& folder, const TFileIdentity& identity) {
    std::lock_guard<std::mutex> hold(lock);
    for (const TFindFolder* at = &folder; at != nullptr; at = at->parent.get()) {
        if (at->identified && at->identity == identity) {
            return true;
        }
    }
    return false;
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
    DWORD error = OpenNew(folder, handle);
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
