// CFolderWalk down and up a tree deeper than the folders it keeps open: each
// folder closed on the way down is found again through its child's "..", and
// a folder moved away under the walk is never taken for the one it left.
#include "base/os/FolderWalk.h"
#include "tests/base/os/OsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qvtest::TempDir;
using qvtest::W;

class FolderWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = CFolderWalk::OpenLimit;
        CFolderWalk::OpenLimit = 3;
    }
    void TearDown() override { CFolderWalk::OpenLimit = saved; }

    // dir\d\d\d... `depth` levels deep, a file at the bottom.
    static void MakeChain(const TempDir& dir, int depth) {
        std::string path;
        for (int i = 0; i < depth; i++) {
            path += (i == 0 ? "" : "\\") + std::string("d");
            ASSERT_TRUE(CreateDirectoryW(dir.Join(W(path)).c_str(), nullptr)) << path;
        }
        ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W(path + "\\bottom.txt")), "bottom"));
    }

    int saved = 0;
};

TEST_F(FolderWalkTest, GoesDownAndUpFarPastTheFoldersItKeepsOpen) {
    TempDir dir;
    const int depth = 40;
    MakeChain(dir, depth);
    CFolderWalk walk;
    ASSERT_EQ(0u, walk.OpenRoot(qvtest::ToWestring(dir.Path())));
    std::vector<TFileIdentity> seen = {walk.Identity()};
    for (int i = 0; i < depth; i++) {
        ASSERT_EQ(0u, walk.Enter(Westring("d"))) << i;
        seen.push_back(walk.Identity());
    }
    EXPECT_EQ(depth, walk.Depth());
    std::vector<TFolderItem> items;
    ASSERT_EQ(0u, walk.List(items));
    ASSERT_EQ(1u, items.size());
    EXPECT_TRUE(items[0].name.EqualsExact(Westring("bottom.txt")));
    EXPECT_EQ(6u, items[0].size);
    std::string below;
    for (int i = 0; i < depth; i++) {
        below += "\\d";
    }
    EXPECT_TRUE(walk.PathOf(items[0].name)
                    .EqualsExact(qvtest::ToWestring(dir.Path()) + Westring((below + "\\bottom.txt").c_str())));
    for (int i = depth; i > 0; i--) {
        ASSERT_EQ(0u, walk.Leave()) << i;
        EXPECT_EQ(seen[i - 1], walk.Identity()) << i;
    }
    EXPECT_TRUE(walk.Path().EqualsExact(qvtest::ToWestring(dir.Path())));
}

TEST_F(FolderWalkTest, AFolderMovedAwayUnderTheWalkIsNotTakenForItsOldParent) {
    TempDir dir;
    MakeChain(dir, 10);
    CFolderWalk walk;
    ASSERT_EQ(0u, walk.OpenRoot(qvtest::ToWestring(dir.Path())));
    for (int i = 0; i < 10; i++) {
        ASSERT_EQ(0u, walk.Enter(Westring("d"))) << i;
    }
    // The third folder (with the walk inside it) moves up beside the first.
    if (!MoveFileW(dir.Join(W("d\\d\\d")).c_str(), dir.Join(W("away")).c_str())) {
        // Windows refuses to rename a folder the walk holds open: nothing can
        // move under it, and the way up is the way it came.
        EXPECT_TRUE(GetLastError() == ERROR_SHARING_VIOLATION || GetLastError() == ERROR_ACCESS_DENIED)
            << GetLastError();
        while (walk.Depth() > 0) {
            ASSERT_EQ(0u, walk.Leave());
        }
        return;
    }
    DWORD error = 0;
    int left = 0;
    while (error == 0 && walk.IsOpen() && walk.Depth() > 0) {
        error = walk.Leave();
        left++;
    }
    // Up to the moved folder all is as it was; its parent now is the root,
    // not the second folder: the walk stops there. Wine lets the folder move
    // and then names a handle by the path it was opened with, which leads
    // nowhere: the walk stops sooner, never in a folder it did not come from.
    EXPECT_NE(0u, error);
    EXPECT_FALSE(walk.IsOpen());
    if (!qvtest::RunsUnderWine()) {
        EXPECT_EQ(static_cast<DWORD>(ERROR_FOLDER_ITEM_CHANGED), error);
        EXPECT_EQ(8, left);
    } else {
        EXPECT_LE(left, 8);
    }
    // An entry must be the folder listed, and a link is never entered.
    CFolderWalk again;
    ASSERT_EQ(0u, again.OpenRoot(qvtest::ToWestring(dir.Path())));
    TFolderItem first;
    ASSERT_EQ(0u, again.Examine(Westring("d"), first));
    TFolderItem away;
    ASSERT_EQ(0u, again.Examine(Westring("away"), away));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FOLDER_ITEM_CHANGED), again.Enter(Westring("d"), &away.identity));
    EXPECT_EQ(0, again.Depth());
    EXPECT_EQ(0u, again.Enter(Westring("d"), &first.identity));
}

}  // namespace
