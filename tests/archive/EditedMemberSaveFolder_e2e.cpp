// The save of an archive member's copy, edited with F4 and saved with F2,
// goes only into the folder the copy was extracted to and loaded from, held
// open by the editor since: another user who may write the temporary folder
// (TEMP everybody's, without the sticky bit) and puts an empty folder of
// theirs in the place of that folder gets nothing of the member's text.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "tests/archive/ArchiveCommandsFixture.h"

namespace {

class EditedMemberSaveFolderE2E : public qvtest::ArchiveCommandsTest {
protected:
    // Both panels on T:\work, on a screen wide enough that the editor's
    // question with two paths stands on one row.
    void StartWide() {
        ScriptedHost::Options options = Options({"-l", "T:\\work", "-r", "T:\\work"});
        for (const auto& item : Environment())
            options.env[item.first] = item.second;
        options.columns = 220;
        options.rows = 30;
        options.sizeFixed = true;
        Launch(options);
        ASSERT_TRUE(FirstScreenShown()) << host->ScreenText();
    }
    mode_t ModeOf(const std::string& name) {
        struct stat st;
        return stat(PathOf(name).c_str(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
    }
};

TEST_F(EditedMemberSaveFolderE2E, AMembersSaveWritesOnlyIntoTheFolderItWasExtractedTo) {
    QV_NEED_TOOL("zip");
    Write("src/a.txt", "member text\n");
    ASSERT_TRUE(Run("zip ../work/x.zip a.txt"));
    ASSERT_EQ(chmod(PathOf("tmp").c_str(), 0777), 0);
    StartWide();
    EnterFirstFile("x.zip");
    CursorTo("a.txt");
    host->PressKey("F4");
    ASSERT_TRUE(Shows("member text")) << host->ScreenText();
    host->SendText("new ");
    ASSERT_TRUE(host->WaitFor([](const ScreenModel& s) { return s.RowText(0).find("Col 5") != std::string::npos; }))
        << host->ScreenText();
    // The run's folder that holds the copy, renamed away, and an empty one
    // everybody may write made at its name.
    std::string run = Output("ls tmp");
    ASSERT_FALSE(run.empty());
    run.erase(run.find('\n'));
    const mode_t extracted = ModeOf("tmp/" + run + "/a.txt");
    ASSERT_EQ(rename(PathOf("tmp/" + run).c_str(), PathOf("tmp/aside").c_str()), 0);
    MakeFolder("tmp/" + run);
    ASSERT_EQ(chmod(PathOf("tmp/" + run).c_str(), 0777), 0);

    const std::string said =
        "The name now leads into another folder than the one the file was loaded from: T:\\tmp\\" + run + ".";
    const std::string asked = "Save the text in the folder it was loaded from, now T:\\tmp\\aside?";
    host->PressKey("F2");
    ASSERT_TRUE(Shows(said)) << host->ScreenText();
    ASSERT_TRUE(Shows(asked)) << host->ScreenText();
    const int first = Showing(asked);
    host->PressKey("Esc");
    ASSERT_TRUE(ShowingOver(asked, first)) << host->ScreenText();
    // Asked again at the next F2: the editor is done with the Esc, so
    // nothing of it can be written after the look below.
    host->PressKey("F2");
    ASSERT_TRUE(ShownAgain(asked, first)) << host->ScreenText();
    EXPECT_EQ("", Output("ls -A 'tmp/" + run + "'"));
    EXPECT_EQ("member text\n", Read("tmp/aside/a.txt"));
    host->PressKey("Enter");
    EXPECT_TRUE(Eventually([&] { return Read("tmp/aside/a.txt") == "new member text\n"; })) << host->ScreenText();
    EXPECT_EQ(extracted, ModeOf("tmp/aside/a.txt"));
    EXPECT_EQ("", Output("ls -A 'tmp/" + run + "'"));
}

}  // namespace
