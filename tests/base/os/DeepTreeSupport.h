// Trees far deeper than any path the system takes, for the tests of the
// operations that walk them: made, read and removed through the folder walk
// itself, since no path reaches their bottom.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "base/os/FolderWalk.h"
#include "base/strings/Utf16String.h"

namespace qvtest {

// Writes a new file `name` in the walk's current folder; true on success.
inline bool WriteAt(CFolderWalk& walk, const char* name, const std::string& bytes) {
    Utf16String wide{Westring(name)};
    HANDLE file = CreateFileAtW(walk.Handle(), wide.Data(), CREATE_NEW);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool ok = true;
    for (size_t put = 0; ok && put < bytes.size();) {
        DWORD written = 0;
        DWORD piece = static_cast<DWORD>(std::min<size_t>(bytes.size() - put, 1 << 20));
        ok = WriteFile(file, bytes.data() + put, piece, &written, nullptr) && written > 0;
        put += written;
    }
    return CloseHandle(file) && ok;
}

// The first bytes (up to 64) of the file `name` in the walk's current folder;
// empty when it cannot be read.
inline std::string ReadAt(CFolderWalk& walk, const char* name) {
    Utf16String wide{Westring(name)};
    HANDLE file = OpenFileAtW(walk.Handle(), wide.Data());
    if (file == INVALID_HANDLE_VALUE) {
        return "";
    }
    char buffer[64];
    DWORD got = 0;
    std::string text;
    if (ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
        text.assign(buffer, got);
    }
    CloseHandle(file);
    return text;
}

// Makes `top` in `folder` and `depth` levels with it, each but the bottom
// holding the next one as "d"; `fill(walk, level)` is called with the walk
// standing in each level (0 for `top`) and says whether it could fill it.
// The level that failed, or -1 when the whole tree was made.
template <typename Fill>
int MakeDeepTree(const Westring& folder, const char* top, int depth, Fill fill) {
    CFolderWalk walk;
    if (walk.OpenRoot(folder) != 0 || walk.Make(Westring(top), nullptr) != 0) {
        return 0;
    }
    for (int level = 0; level < depth; level++) {
        if (!fill(walk, level) || (level + 1 < depth && walk.Make(Westring("d"), nullptr) != 0)) {
            return level;
        }
    }
    return -1;
}

// How many levels of `top` in `folder` were reached (folders there), and how
// many of them hold the "f.txt" of their level's number; the walk is left at
// the deepest one.
struct TReached {
    int folders = 0;
    int files = 0;
};
inline TReached Reach(CFolderWalk& walk, const Westring& folder, const char* top, bool readFiles = true) {
    TReached reached;
    if (walk.OpenRoot(folder) != 0 || walk.Enter(Westring(top)) != 0) {
        return reached;
    }
    for (;;) {
        reached.folders++;
        if (readFiles && ReadAt(walk, "f.txt") == std::to_string(reached.folders - 1)) {
            reached.files++;
        }
        if (walk.Enter(Westring("d")) != 0) {
            return reached;
        }
    }
}

// Removes everything below and with `top` in `folder`, folder by folder
// through the walk.
inline void RemoveDeepTree(const Westring& folder, const char* top) {
    CFolderWalk walk;
    if (walk.OpenRoot(folder) != 0) {
        return;
    }
    std::vector<TFolderItem> items;
    TFolderItem self;
    if (walk.Examine(Westring(top), self) != 0 || walk.Enter(self.name) != 0) {
        return;
    }
    std::vector<TFolderItem> path = {self};
    while (!path.empty()) {
        if (walk.List(items) != 0) {
            return;
        }
        bool entered = false;
        for (const TFolderItem& item : items) {
            if (item.IsFolder()) {
                if (walk.Enter(item.name, &item.identity) == 0) {
                    path.push_back(item);
                    entered = true;
                    break;
                }
                return;
            }
            walk.Remove(item.name, item.identity, true);
        }
        if (!entered) {
            TFolderItem done = path.back();
            path.pop_back();
            if (walk.Leave() != 0) {
                return;
            }
            walk.Remove(done.name, done.identity, true);
        }
    }
}

}  // namespace qvtest
