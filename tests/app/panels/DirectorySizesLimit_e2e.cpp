// The size scan where the process has few descriptors, or may not read a
// folder: a tree 3,000 deep is counted whole under a limit of 32 open
// descriptors, and a scan that could not read a folder names it, so the
// command can say its sizes are short. Each runs in a child process (its own
// limit, its own user).
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "app/panels/DirectorySizes.h"
#include "app/panels/Panel.h"
#include "base/os/FolderWalk.h"
#include "base/strings/Utf16String.h"
#include "tests/base/os/ChildProcess.h"
#include "tests/base/os/DeepTreeSupport.h"
#include "tests/base/os/OsTestSupport.h"
#include "tests/platform/PosixPathOf.h"
#include "tests/support/TempDir.h"

namespace {

class DirectorySizesLimitTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = qvtest::ToWestring(dir.Path());
        panel.isOn = 1;
        panel.filter = Westring("*");
        ASSERT_TRUE(SetPanelPath(&panel, folder));
    }
    int64_t Scan(const char* name) {
        DirScanCounters.directories = 0;
        DirScanCounters.files = 0;
        DirScanCounters.bytes = 0;
        DirScanUnread = Westring();
        return ScanDirectorySizes(&panel, Westring(name));
    }

    qvtest::TempDir dir;
    Westring folder;
    CPanel panel;
};

// Every level of a tree 3,000 deep, one byte more at each, counted whole by a
// process allowed 32 descriptors in all, with nothing left unread.
TEST_F(DirectorySizesLimitTest, ATreeThreeThousandDeepIsCountedWholeUnderALimitOf32) {
    const int Depth = 3000;
    ASSERT_EQ(-1, qvtest::MakeDeepTree(folder, "deep", Depth, [](CFolderWalk& walk, int level) {
        return qvtest::WriteAt(walk, "f.txt", std::string(size_t(level % 7 + 1), 'x'));
    }));
    int64_t bytes = 0;
    for (int level = 0; level < Depth; level++) {
        bytes += level % 7 + 1;
    }
    int status = qvtest::RunInChild({32, 0}, [&] {
        if (Scan("deep") != bytes) {
            return 1;
        }
        return DirScanUnread.IsEmpty() ? 0 : 2;
    });
    EXPECT_EQ(0, status) << "1: the total is short, 2: a folder was taken for unreadable";
    qvtest::RemoveDeepTree(folder, "deep");
}

// A folder the scan may not read counts as empty, and the scan names it: the
// sizes it gives are known to be short.
TEST_F(DirectorySizesLimitTest, AFolderThatCannotBeReadIsNamed) {
    const std::string top = qvtest::PosixPathOf(dir.Path());
    ASSERT_FALSE(top.empty());
    ASSERT_EQ(0, chmod(top.c_str(), 0755));
    ASSERT_EQ(0, mkdir((top + "/top").c_str(), 0755));
    ASSERT_EQ(0, mkdir((top + "/top/open").c_str(), 0755));
    ASSERT_EQ(0, mkdir((top + "/top/locked").c_str(), 0755));
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(qvtest::W("top\\open\\f.txt")), "12345"));
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(qvtest::W("top\\locked\\g.txt")), "hidden"));
    ASSERT_EQ(0, chmod((top + "/top/locked").c_str(), 0));
    const Westring locked = folder + Westring("\\top\\locked");
    int status = qvtest::RunInChild({0, geteuid() == 0 ? uid_t(65534) : uid_t(0)}, [&] {
        if (Scan("top") != 5) {
            return 1;
        }
        return DirScanUnread.EqualsExact(locked) ? 0 : 2;
    });
    chmod((top + "/top/locked").c_str(), 0755);
    EXPECT_EQ(0, status) << "1: the total is wrong, 2: the folder not read is not named";
}

}  // namespace
