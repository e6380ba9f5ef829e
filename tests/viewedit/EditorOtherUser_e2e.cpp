// Root edits its own file in a folder another user may write. While the
// text is in the editor they remove root's file and make their own at once,
// which the file system hands the inode number just freed. F2 asks about
// their file as another file, never as root's file changed, and OK puts a
// file of root's with the loaded file's mode at the name: root's text never
// goes into their file, nor takes their owner or mode.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/platform/InodeTakeover.h"
#include "tests/support/ProgramTest.h"

namespace {

class EditorOtherUserE2E : public qvtest::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        if (qvtest::OnWindowsLeg())
            GTEST_SKIP() << "owners and inode numbers of Linux files";
        if (geteuid() != 0)
            GTEST_SKIP() << "only root can give a file to another user";
    }
    void EditWide(const std::string& name) {
        ScriptedHost::Options options = Options({"-e", "T:\\" + name});
        options.columns = 220;
        options.rows = 30;
        options.sizeFixed = true;
        Launch(options);
        ASSERT_TRUE(host->WaitFor([&](const ScreenModel& s) {
            return s.RowText(0).rfind("Edit: T:\\" + name, 0) == 0 &&
                   s.RowText(s.Rows() - 1).find("8Rplace") != std::string::npos;
        })) << host->ScreenText();
    }
    struct stat StatOf(const std::string& name) {
        struct stat st = {};
        EXPECT_EQ(0, stat(PathOf(name).c_str(), &st)) << name;
        return st;
    }
};

TEST_F(EditorOtherUserE2E, AFileOfTheirsThatTookTheInodeOfRootsIsAnotherFile) {
    ASSERT_EQ(0, chmod(root.c_str(), 0777));
    Write("notes.txt", "root's secret\n");
    ASSERT_EQ(0, chmod(PathOf("notes.txt").c_str(), 0600));
    EditWide("notes.txt");
    host->SendText("new ");
    ASSERT_TRUE(host->WaitFor([](const ScreenModel& s) { return s.RowText(0).find("Col 5") != std::string::npos; }))
        << host->ScreenText();
    const bool took = qvtest::TakeOverInode(PathOf("notes.txt"), "their words\n");
    host->PressKey("F2");
    ASSERT_TRUE(Shows("File is now another file than the one loaded. Overwrite anyway?")) << host->ScreenText();
    EXPECT_EQ("their words\n", Read("notes.txt"));
    // OK: a file of root's, as private as the one loaded, takes the name.
    host->PressKey("Enter");
    ASSERT_TRUE(Eventually([&] { return Read("notes.txt") == "new root's secret\n"; })) << host->ScreenText();
    const struct stat st = StatOf("notes.txt");
    EXPECT_EQ(0u, st.st_uid);
    EXPECT_EQ(0600u, st.st_mode & 07777);
    host->PressKey("Esc");
    EXPECT_EQ(host->WaitExit(), 0);
    if (!took)
        GTEST_SKIP() << "the file system here never gave a new file the inode number just freed";
}

}  // namespace
