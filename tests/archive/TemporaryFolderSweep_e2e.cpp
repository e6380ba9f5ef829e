// The sweep of the temporary folders dead runs left in TEMP, which runs as a
// member is first taken out of an archive: it removes only folders this
// user's runs made (the user's alone, with a dead run's mark), walking them
// without following a link or going into a mount point; every other folder
// of that name stays whatever it holds. The folder a run makes is the
// user's alone, and goes by the same walk.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "archive/ArchiveMembers.h"
#include "base/strings/Utf16String.h"
#include "tests/archive/ArchiveCommandsFixture.h"
#include "tests/fileops/BindMounts.h"

namespace qvtest {
namespace {

// The mark of a run that no longer exists (no process has the id), written
// long before the program's run began.
const char DeadMark[] = ".qv7ffffff1000000010001.tmp";

class TemporaryFolderSweepTest : public ArchiveCommandsTest {
protected:
    // A leftover in tmp: a folder of the temporary folders' name, with a link
    // to the canary folder and, when `dead`, a dead run's mark.
    void Plant(const std::string& name, mode_t mode, bool dead, const std::string& where = "tmp") {
        const std::string folder = where + "/" + name;
        MakeFolder(folder);
        Write(folder + "/inside.txt", "x\n");
        ASSERT_EQ(0, symlink(PathOf("canary").c_str(), PathOf(folder + "/b0").c_str()));
        if (dead) {
            const std::string mark = folder + "/" + DeadMark;
            Write(mark, "");
            const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
            ASSERT_EQ(0, utimensat(AT_FDCWD, PathOf(mark).c_str(), old, 0));
        }
        ASSERT_EQ(0, chmod(PathOf(folder).c_str(), mode));
    }
    void SetUp() override {
        ArchiveCommandsTest::SetUp();
        if (IsSkipped())
            return;
        MakeFolder("canary");
        Write("canary/keep.txt", "keep\n");
    }
    void TearDown() override {
        // The mounts go before the test's folder: its removal would go
        // into a mount still there.
        mounts.reset();
        ArchiveCommandsTest::TearDown();
    }
    // The folder `other` (keep.txt, and deep/deep.txt below) bind-mounted at
    // the new folder `at`; false when this system lets the test mount
    // nothing, and the reason for the skip then in `why`.
    bool MountOtherAt(const std::string& at, std::string& why) {
        if (!CanBindMount()) {
            why = BindMountsMissing;
            return false;
        }
        MakeFolder("other");
        Write("other/keep.txt", "keep\n");
        MakeFolder("other/deep");
        Write("other/deep/deep.txt", "deep\n");
        otherBefore = TreeState("other");
        MakeFolder(at);
        if (!mounts->Bind(PathOf("other"), PathOf(at))) {
            why = "no permission to mount here";
            return false;
        }
        return true;
    }
    // What `other` held stays, and is still seen through the mount point.
    void ExpectOtherWhole(const std::string& at) {
        EXPECT_EQ(otherBefore, TreeState("other")) << Output("ls -laR other");
        EXPECT_EQ("keep\n", Read(at + "/keep.txt")) << "seen through the mount point";
    }
    // Takes the archive's one member out for the viewer, which runs the sweep;
    // the names in tmp while it is shown.
    std::set<std::string> ViewTheMember() {
        std::set<std::string> names;
        EnterOnlyFile("x.zip");
        host->PressKey("Down");
        host->PressKey("F3");
        EXPECT_TRUE(Shows("one")) << host->ScreenText();
        for (const auto& entry : std::filesystem::directory_iterator(PathOf("tmp")))
            names.insert(entry.path().filename().string());
        return names;
    }
    void MakeArchive() {
        Write("src/a.txt", "one\n");
        ASSERT_TRUE(Run("zip ../work/x.zip a.txt"));
    }
    // The folder the run made for the member: not one of the planted ones,
    // and the user's alone.
    void ExpectOwnFolderPrivate(const std::set<std::string>& names, const std::set<std::string>& planted) {
        int made = 0;
        for (const std::string& name : names) {
            if (planted.count(name) != 0)
                continue;
            made++;
            struct stat st;
            ASSERT_EQ(0, stat(PathOf("tmp/" + name).c_str(), &st)) << name;
            EXPECT_EQ(0700u, st.st_mode & 07777) << name;
        }
        EXPECT_EQ(1, made);
    }

    std::unique_ptr<CBindMounts> mounts = std::make_unique<CBindMounts>();
    std::vector<std::string> otherBefore;
};

TEST_F(TemporaryFolderSweepTest, OnlyTheUsersOwnDeadLeftoversGoAndNoLinkIsFollowed) {
    QV_NEED_TOOL("zip");
    MakeArchive();
    struct Leftover {
        const char* name;
        mode_t mode;
        bool dead;
        bool goes;
    };
    const Leftover leftovers[] = {
        {"QV#1.1", 0700, true, true},    // this user's, its run dead: it goes
        {"QV#1.2", 0755, true, false},   // others may have put things into it
        {"QV#1.3", 0777, true, false},
        {"QV#1.4", 0700, false, false},  // no mark of a dead run
    };
    std::set<std::string> planted;
    for (const Leftover& one : leftovers) {
        Plant(one.name, one.mode, one.dead);
        planted.insert(one.name);
    }
    const std::set<std::string> names = ViewTheMember();
    for (const Leftover& one : leftovers) {
        SCOPED_TRACE(one.name);
        EXPECT_EQ(!one.goes, names.count(one.name) == 1) << Output("ls -la tmp");
        if (!one.goes)
            EXPECT_EQ("x\n", Read(std::string("tmp/") + one.name + "/inside.txt"));
    }
    // What the links led to stays.
    EXPECT_EQ("keep\n", Read("canary/keep.txt"));
    ExpectOwnFolderPrivate(names, planted);
}

// The sweep runs once for each folder a run makes its temporary folders in:
// after the viewer's member swept TEMP, a copy out into another folder
// still sweeps that folder's dead leftovers first.
TEST_F(TemporaryFolderSweepTest, EachFolderIsSweptBeforeItsFirstTemporaryFolder) {
    QV_NEED_TOOL("zip");
    MakeArchive();
    Plant("QV#1.1", 0700, true);
    Plant("QV#1.5", 0700, true, "out");
    Plant("QV#1.6", 0755, true, "out");
    StartOn("T:\\work", "T:\\out");
    EnterFirstFile("x.zip");
    host->PressKey("Down");
    host->PressKey("F3");
    ASSERT_TRUE(Shows("one")) << host->ScreenText();
    host->PressKey("Esc");
    EXPECT_FALSE(std::filesystem::exists(PathOf("tmp/QV#1.1"))) << Output("ls -la tmp");
    host->PressKey("F5");
    ASSERT_TRUE(Shows("Extract \"a.txt\" to")) << host->ScreenText();
    host->PressKey("Enter");
    EXPECT_TRUE(Eventually([&] { return Read("out/a.txt") == "one\n"; })) << Output("ls -la out");
    ASSERT_TRUE(PanelsTakeKeysAgain()) << host->ScreenText();
    EXPECT_FALSE(std::filesystem::exists(PathOf("out/QV#1.5"))) << Output("ls -la out");
    // Others could have written into this one: it stays as it is.
    EXPECT_EQ("x\n", Read("out/QV#1.6/inside.txt"));
    EXPECT_EQ("keep\n", Read("canary/keep.txt"));
}

// Another user's folder of that name, with a dead run's mark and the user's
// alone, stays: it is not this user's leftover. Needs root, which can give
// the folder to another user.
TEST_F(TemporaryFolderSweepTest, AnotherUsersLeftoverStays) {
    if (geteuid() != 0)
        GTEST_SKIP() << "a folder of another user can be made only by root";
    QV_NEED_TOOL("zip");
    MakeArchive();
    Plant("QV#2.1", 0700, true);
    ASSERT_EQ(0, lchown(PathOf("tmp/QV#2.1/b0").c_str(), 65534, 65534));
    ASSERT_EQ(0, chown(PathOf("tmp/QV#2.1/inside.txt").c_str(), 65534, 65534));
    ASSERT_EQ(0, chown(PathOf(std::string("tmp/QV#2.1/") + DeadMark).c_str(), 65534, 65534));
    ASSERT_EQ(0, chown(PathOf("tmp/QV#2.1").c_str(), 65534, 65534));
    const std::set<std::string> names = ViewTheMember();
    EXPECT_EQ(1u, names.count("QV#2.1")) << Output("ls -la tmp");
    EXPECT_EQ("x\n", Read("tmp/QV#2.1/inside.txt"));
    EXPECT_EQ("keep\n", Read("canary/keep.txt"));
    ExpectOwnFolderPrivate(names, {"QV#2.1"});
}

// A dead run's leftover in the folder a tar's member is copied to holds a
// mount point (a bind mount of `other`): the sweep before the copy takes
// what lies beside it and leaves the mount as it is, not gone into, so what
// the mounted folder holds stays.
TEST_F(TemporaryFolderSweepTest, ALeftoversMountPointIsNotEntered) {
    QV_NEED_TOOL("tar");
    Write("src/a.txt", "one\n");
    ASSERT_TRUE(Run("tar cf ../work/x.tar a.txt"));
    Plant("QV#1.7", 0700, true, "out");
    std::string why;
    if (!MountOtherAt("out/QV#1.7/mnt", why))
        GTEST_SKIP() << why;
    StartOn("T:\\work", "T:\\out");
    EnterFirstFile("x.tar");
    host->PressKey("Down");
    host->PressKey("F5");
    ASSERT_TRUE(Shows("Extract \"a.txt\" to")) << host->ScreenText();
    host->PressKey("Enter");
    // The sweep runs before the member's temporary folder is made, so it
    // has ended when the member arrives.
    ASSERT_TRUE(Eventually([&] { return Read("out/a.txt") == "one\n"; })) << Output("ls -la out");
    EXPECT_FALSE(Exists("out/QV#1.7/inside.txt")) << "the sweep did not take the leftover\n" << Output("ls -laR out");
    ExpectOtherWhole("out/QV#1.7/mnt");
    EXPECT_EQ("keep\n", Read("canary/keep.txt"));
}

// The run's own temporary folder goes by the same walk: a mount point that
// came into it stays as it is, and so does what the mounted folder holds.
TEST_F(TemporaryFolderSweepTest, TheRunsOwnFolderLeavesAMountPointInItAsItIs) {
    Westring made;
    TFileIdentity identity;
    const Westring parent(folder->Join(W("out")).c_str());
    ASSERT_EQ(0u, MakeTemporaryFolder(made, &parent, &identity));
    const std::string own = "out/" + U8(Utf16String(ExtractFileName(made)).Data());
    Write(own + "/beside.txt", "beside\n");
    std::string why;
    if (!MountOtherAt(own + "/mnt", why))
        GTEST_SKIP() << why;
    RemoveTemporaryFolder(made, identity);
    EXPECT_FALSE(Exists(own + "/beside.txt")) << "the folder's removal did not run\n" << Output("ls -laR out");
    ExpectOtherWhole(own + "/mnt");
}

}  // namespace
}  // namespace qvtest
