// A tree far deeper than any path the system takes, copied by the engine: the
// copy is whole, level by level. The
// trees are made, read and removed through the folder walk itself, since no
// path reaches their bottom.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/io/StdFile.h"
#include "base/os/FolderWalk.h"
#include "base/strings/Utf16String.h"
#include "fileops/CopyEngine.h"
#include "tests/base/os/OsTestSupport.h"
#include "tests/platform/RunningUnderWine.h"
#include "tests/support/TempDir.h"

using qvtest::PathIn;

namespace {

const int Depth = 3000;

Westring Name(const char* text) {
    return Westring(text);
}

bool WriteAt(CFolderWalk& walk, const char* name, const std::string& bytes) {
    Utf16String wide(Name(name));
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

std::string ReadAt(CFolderWalk& walk, const char* name) {
    Utf16String wide(Name(name));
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

// `top` in `dir`: at every level a file "f.txt" holding the level's number
// and, but at the bottom, the folder "d" of the next level; `bottom` is
// written at the bottom as "big.bin" when given.
void MakeDeepTree(const qvtest::TempDir& dir, const char* top, const std::string& bottom) {
    CFolderWalk walk;
    ASSERT_EQ(0u, walk.OpenRoot(Westring(dir.Path().c_str())));
    ASSERT_EQ(0u, walk.Make(Name(top), nullptr));
    for (int level = 0; level < Depth; level++) {
        ASSERT_TRUE(WriteAt(walk, "f.txt", std::to_string(level))) << level;
        if (level + 1 < Depth) {
            ASSERT_EQ(0u, walk.Make(Name("d"), nullptr)) << level;
        }
    }
    if (!bottom.empty()) {
        ASSERT_TRUE(WriteAt(walk, "big.bin", bottom));
    }
}

// How many levels below `top` were reached (folders there), and how many of
// them hold their own "f.txt"; the walk is left at the deepest one.
struct TReached {
    int folders = 0;
    int files = 0;
};
TReached Reach(CFolderWalk& walk, const qvtest::TempDir& dir, const char* top, bool readFiles = true) {
    TReached reached;
    if (walk.OpenRoot(Westring(dir.Path().c_str())) != 0 || walk.Enter(Name(top)) != 0) {
        return reached;
    }
    for (;;) {
        reached.folders++;
        if (readFiles && ReadAt(walk, "f.txt") == std::to_string(reached.folders - 1)) {
            reached.files++;
        }
        if (walk.Enter(Name("d")) != 0) {
            return reached;
        }
    }
}

// Removes everything below and with `top`, folder by folder through the walk.
void RemoveDeepTree(const qvtest::TempDir& dir, const char* top) {
    CFolderWalk walk;
    if (walk.OpenRoot(Westring(dir.Path().c_str())) != 0) {
        return;
    }
    std::vector<TFolderItem> items;
    TFolderItem self;
    if (walk.Examine(Name(top), self) != 0 || walk.Enter(self.name) != 0) {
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

class DeepTreeCopyTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (const char* top : {"deep", "copy"}) {
            RemoveDeepTree(dir, top);
        }
    }
    int Copy(const char* from, const char* to) {
        StdFile none;
        // No progress window: these tests have no screen.
        return CopyFileOrTree(PathIn(dir, from), PathIn(dir, to), false, false, nullptr, none, 0);
    }

    qvtest::TempDir dir;
};

TEST_F(DeepTreeCopyTest, EveryLevelArrives) {
    if (qvtest::RunningUnderWine()) {
        GTEST_SKIP() << "wine's GetFinalPathNameByHandleW gives no path longer than MAX_PATH (ERROR_MORE_DATA), "
                        "so no folder about a hundred levels down can be made there";
    }
    MakeDeepTree(dir, "deep", "");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(0, Copy("deep", "copy"));
    CFolderWalk walk;
    TReached reached = Reach(walk, dir, "copy");
    EXPECT_EQ(Depth, reached.folders);
    EXPECT_EQ(Depth, reached.files);
}

}  // namespace
