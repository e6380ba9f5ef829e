// A tree far deeper than any path the system takes, copied by the engine: the
// copy is whole, level by level. The
// trees are made, read and removed through the folder walk itself, since no
// path reaches their bottom.
#include <gtest/gtest.h>

#include <string>

#include "base/io/StdFile.h"
#include "base/os/FolderWalk.h"
#include "fileops/CopyEngine.h"
#include "tests/base/os/DeepTreeSupport.h"
#include "tests/base/os/OsTestSupport.h"
#include "tests/platform/RunningUnderWine.h"
#include "tests/support/TempDir.h"

using qvtest::PathIn;
using qvtest::RemoveDeepTree;
using qvtest::WriteAt;

namespace {

const int Depth = 3000;

// `top` in `dir`: at every level a file "f.txt" holding the level's number
// and, but at the bottom, the folder "d" of the next level; `bottom` is
// written at the bottom as "big.bin" when given.
void MakeDeepTree(const qvtest::TempDir& dir, const char* top, const std::string& bottom) {
    int failed = qvtest::MakeDeepTree(Westring(dir.Path().c_str()), top, Depth, [&](CFolderWalk& walk, int level) {
        return WriteAt(walk, "f.txt", std::to_string(level)) &&
               (level + 1 < Depth || bottom.empty() || WriteAt(walk, "big.bin", bottom));
    });
    ASSERT_EQ(-1, failed);
}

class DeepTreeCopyTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (const char* top : {"deep", "copy"}) {
            RemoveDeepTree(Westring(dir.Path().c_str()), top);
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
    qvtest::TReached reached = qvtest::Reach(walk, Westring(dir.Path().c_str()), "copy");
    EXPECT_EQ(Depth, reached.folders);
    EXPECT_EQ(Depth, reached.files);
}

}  // namespace
