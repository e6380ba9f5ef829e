// The sweep of dead runs' temporary folders between its check and its
// removal: a leftover checked (this user's, a dead run's mark) whose name is
// then given to another folder, or to a link, before the removal runs. The
// removal goes through the folder it checked, entered by the identity it
// checked: what now holds the name stays whole, and so does what a link
// leads to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/ArchiveMembers.h"
#include "base/os/FolderWalk.h"
#include "base/strings/Utf16String.h"
#include "tests/platform/RunningUnderWine.h"
#include "tests/support/TempDir.h"
#include "tests/ui/UiConsole.h"

namespace {

using qvtest::ReadFileBytes;
using qvtest::W;
using qvtest::WriteFileBytes;
using qvtest::WString;

// The mark of a run that no longer exists (no process has the id).
const char DeadMark[] = ".qv7ffffff1000000010001.tmp";

bool Exists(const WString& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class TemporaryFolderSweepRaceTest : public qvtest::UiConsole {
protected:
    // A leftover of a dead run in the test's folder, made as a run makes its
    // folder (the user's alone), its own mark taken and a dead run's put in,
    // written long before this run began.
    WString PlantLeftover() {
        Westring made;
        const Westring parent(dir.Path().c_str());
        EXPECT_EQ(0u, MakeTemporaryFolder(made, &parent));
        KeepTemporaryFolder(made);
        const WString folder = Utf16String(made).Data();
        const WString mark = folder + W(std::string("\\") + DeadMark);
        EXPECT_TRUE(WriteFileBytes(mark, ""));
        EXPECT_TRUE(WriteFileBytes(folder + W("\\inside.txt"), "inside"));
        HANDLE file = CreateFileW(mark.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(INVALID_HANDLE_VALUE, file);
        // 2001-09-09, in 100 ns units from 1601.
        const unsigned long long ticks = (1000000000ULL + 11644473600ULL) * 10000000ULL;
        FILETIME old = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
        EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &old));
        CloseHandle(file);
        return folder;
    }
    // Whether this system tells a folder the test made as the user's own; the
    // sweep takes no other. (wine gives every file an owner of its own, not
    // the user its process token names.)
    bool OwnFoldersAreKnown() {
        const WString probe = dir.Join(W("probe"));
        if (!CreateDirectoryW(probe.c_str(), nullptr)) {
            return false;
        }
        bool told = false;
        {
            CFolderWalk walk;
            BOOL own = FALSE;
            told = walk.OpenRoot(Westring(probe.c_str())) == 0 && IsPrivateFolderItemW(walk.Handle(), nullptr, &own) &&
                   own;
        }
        RemoveDirectoryW(probe.c_str());
        return told;
    }
    void SetUp() override {
        qvtest::UiConsole::SetUp();
        if (qvtest::RunningUnderWine() && !OwnFoldersAreKnown()) {
            GTEST_SKIP() << "wine does not report a folder the user made as owned by the user of the process token, "
                            "so the sweep can find no folder of this user's to take";
        }
    }
    void MakeCanary(const WString& folder) {
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        ASSERT_TRUE(WriteFileBytes(folder + W("\\keep.txt"), "keep"));
    }

    qvtest::TempDir dir;
};

TEST_F(TemporaryFolderSweepRaceTest, ANameGivenToAnotherFolderOrALinkAfterTheCheckKeepsWhatItHolds) {
    struct Case {
        const char* what;
        bool link;
    } cases[] = {{"another folder", false}, {"a link to a folder", true}};
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.link && qvtest::RunningUnderWine()) {
            continue;  // wine 8 makes no symbolic link
        }
        const WString leftover = PlantLeftover();
        const WString canary = dir.Join(W("canary" + std::to_string(round)));
        const WString moved = dir.Join(W("moved" + std::to_string(round)));
        round++;
        MakeCanary(canary);

        CFolderWalk walk;
        ASSERT_EQ(0u, walk.OpenRoot(Westring(dir.Path().c_str())));
        const std::vector<TFolderItem> checked = FindDeadRunsFolders(walk);
        ASSERT_EQ(1u, checked.size());
        EXPECT_EQ(leftover, dir.Join(Utf16String(checked[0].name).Data()));

        // Between the check and the removal the leftover's name is taken.
        ASSERT_TRUE(MoveFileW(leftover.c_str(), moved.c_str()));
        if (c.link) {
            ASSERT_TRUE(CreateSymbolicLinkW(leftover.c_str(), canary.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY));
        } else {
            ASSERT_TRUE(MoveFileW(canary.c_str(), leftover.c_str()));
        }
        RemoveDeadRunsFolders(walk, checked);

        const WString holder = c.link ? canary : leftover;
        EXPECT_EQ("keep", ReadFileBytes(holder + W("\\keep.txt"))) << "the folder that took the name was emptied";
        EXPECT_TRUE(Exists(leftover)) << "what took the name was removed";
        // The leftover checked went nowhere by its old name: it is where it
        // was moved, untouched.
        EXPECT_EQ("inside", ReadFileBytes(moved + W("\\inside.txt")));
    }
}

// Without a swap, the same two steps take the leftover whole.
TEST_F(TemporaryFolderSweepRaceTest, ALeftoverCheckedGoesWhole) {
    const WString leftover = PlantLeftover();
    ASSERT_TRUE(CreateDirectoryW((leftover + W("\\sub")).c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(leftover + W("\\sub\\deep.txt"), "deep"));
    CFolderWalk walk;
    ASSERT_EQ(0u, walk.OpenRoot(Westring(dir.Path().c_str())));
    const std::vector<TFolderItem> checked = FindDeadRunsFolders(walk);
    ASSERT_EQ(1u, checked.size());
    RemoveDeadRunsFolders(walk, checked);
    EXPECT_FALSE(Exists(leftover));
}

// The run's own folder goes the same road, without a question or a word: while its name holds it, whole (a read-only file, a
// subfolder and all); a folder or a link that took its name stays whole,
// and so does what the link leads to.
TEST_F(TemporaryFolderSweepRaceTest, TheRunsOwnFolderGoesOnlyWhileItsNameHoldsIt) {
    struct Case {
        const char* what;
        bool swapped;
        bool link;
    } cases[] = {{"as made", false, false}, {"another folder", true, false}, {"a link to a folder", true, true}};
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.link && qvtest::RunningUnderWine()) {
            continue;  // wine 8 makes no symbolic link
        }
        Westring made;
        TFileIdentity identity;
        const Westring parent(dir.Path().c_str());
        ASSERT_EQ(0u, MakeTemporaryFolder(made, &parent, &identity));
        const WString folder = Utf16String(made).Data();
        ASSERT_TRUE(CreateDirectoryW((folder + W("\\sub")).c_str(), nullptr));
        ASSERT_TRUE(WriteFileBytes(folder + W("\\sub\\deep.txt"), "deep"));
        ASSERT_TRUE(WriteFileBytes(folder + W("\\fixed.txt"), "fixed"));
        ASSERT_TRUE(SetFileAttributesW((folder + W("\\fixed.txt")).c_str(), FILE_ATTRIBUTE_READONLY));
        const WString canary = dir.Join(W("canary" + std::to_string(round)));
        const WString moved = dir.Join(W("moved" + std::to_string(round)));
        round++;
        MakeCanary(canary);
        if (c.swapped) {
            ASSERT_TRUE(MoveFileW(folder.c_str(), moved.c_str()));
            if (c.link) {
                ASSERT_TRUE(CreateSymbolicLinkW(folder.c_str(), canary.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY));
            } else {
                ASSERT_TRUE(MoveFileW(canary.c_str(), folder.c_str()));
            }
        }
        // (A question or a message would wait for a key that never comes:
        // the console's watchdog fails the test.)
        RemoveTemporaryFolder(made, identity);
        if (!c.swapped) {
            EXPECT_FALSE(Exists(folder));
            continue;
        }
        const WString holder = c.link ? canary : folder;
        EXPECT_TRUE(Exists(folder)) << "what took the name was removed";
        EXPECT_EQ("keep", ReadFileBytes(holder + W("\\keep.txt"))) << "the folder that took the name was emptied";
        EXPECT_EQ("deep", ReadFileBytes(moved + W("\\sub\\deep.txt")));
    }
}

}  // namespace
