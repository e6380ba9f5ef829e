// F5 of a tree thousands of folders deep through the real program: the sizes
// are read and the copy runs level by level, Esc stops either at once
// whatever the depth, and the program goes on as before.
#include <gtest/gtest.h>

#include <string>

#include "base/os/FolderWalk.h"
#include "console/KeyCodes.h"
#include "tests/base/os/DeepTreeSupport.h"
#include "tests/fileops/PanelStepsTest.h"
#include "tests/support/WindowsProgram.h"

namespace {

using qvhost::ScreenModel;

const int Depth = 3000;
// Files beside each level's own: enough that the copy of the whole tree
// lasts far longer than an Esc takes to arrive, at any speed of machine.
const int FilesPerLevel = 3;

class DeepTreeCopyEscTest : public qvtest::PanelStepsTest {
protected:
    void SetUp() override {
        PanelStepsTest::SetUp();
        MakeFolder("right");
        MapDrive('U', "right");
    }
    void TearDown() override {
        // No path reaches the bottom of these trees: they go through the walk.
        host.reset();
        qvtest::RemoveDeepTree(Folder("work"), "deep");
        qvtest::RemoveDeepTree(Folder("right"), "deep");
        PanelStepsTest::TearDown();
    }
    Westring Folder(const char* name) const {
        return Westring(reinterpret_cast<const WCHAR*>(folder->Join(qvtest::W(name)).c_str()));
    }
    static bool Working(const ScreenModel& screen) {
        const std::string rows = screen.TextRows();
        return rows.find("Reading Directories") != std::string::npos || rows.find("Copying") != std::string::npos;
    }
};

// Esc while F5 of a tree 3,000 deep reads its sizes (or, on a machine fast
// enough to have read them already, copies) stops the command: the copy
// does not finish, the panels answer the next key and the program quits as
// usual.
TEST_F(DeepTreeCopyEscTest, EscStopsTheCommandAtAnyDepthAndTheProgramGoesOn) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "wine's GetFinalPathNameByHandleW gives no path longer than MAX_PATH (ERROR_MORE_DATA), "
                        "so no folder about a hundred levels down can be opened there";
    }
    int failed = qvtest::MakeDeepTree(Folder("work"), "deep", Depth, [](CFolderWalk& walk, int level) {
        if (!qvtest::WriteAt(walk, "f.txt", std::to_string(level)))
            return false;
        for (int i = 0; i < FilesPerLevel; i++)
            if (!qvtest::WriteAt(walk, ("g" + std::to_string(i)).c_str(), std::string(100 + i, 'g')))
                return false;
        return true;
    });
    ASSERT_EQ(-1, failed);
    Launch(Options({Ini("StickyAlt=off\r\n"), "-l", "T:\\work", "-r", "U:\\"}));
    ASSERT_TRUE(host->Started());
    ASSERT_TRUE(FirstScreenShown()) << host->ScreenText();
    Tag("deep");
    host->SendKey(KEY_F5);
    Press("Copy 1 file", KEY_ENTER);
    ASSERT_TRUE(host->WaitFor(Working, 60000)) << host->ScreenText();
    host->SendKey(KEY_ESC);
    // Whatever the stop asks is answered by stopping too.
    for (int i = 0; i < 5; i++) {
        ASSERT_TRUE(host->WaitFor(
            [](const ScreenModel& s) { return !Working(s) || s.TextRows().find("[ Cancel ]") != std::string::npos; },
            30000))
            << host->ScreenText();
        const std::string text = host->Snapshot().TextRows();
        if (text.find("[ Cancel ]") == std::string::npos) {
            break;
        }
        host->SendKey(KEY_ESC);
        ASSERT_TRUE(host->WaitFor([&](const ScreenModel& s) { return s.TextRows() != text; })) << host->ScreenText();
    }
    ASSERT_TRUE(PanelsTakeKeysAgain()) << host->ScreenText();

    CFolderWalk walk;
    qvtest::TReached copied = qvtest::Reach(walk, Folder("right"), "deep");
    EXPECT_LT(copied.files, Depth) << "the copy ended before the Esc";

    // The panels answer: Tab makes the right one active, its drive the prompt's.
    host->SendKey(KEY_TAB);
    EXPECT_TRUE(PromptIs("U:\\")) << host->ScreenText();
    host->SendKey(KEY_F10);
    ASSERT_TRUE(Shows("Are you sure you want to exit Quorvane ?")) << host->ScreenText();
    host->SendKey(KEY_ENTER, KEY_ENTER);
    EXPECT_EQ(0, host->WaitExit());
}

}  // namespace
