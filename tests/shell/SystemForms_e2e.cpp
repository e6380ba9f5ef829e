// What a Linux user writes reaches its target: the command line's keys put
// names and paths there in the form the shell takes literally (single quotes
// only where needed, the POSIX path of a drive path), and an absolute POSIX
// path typed where a path is asked for (cd, the copy and move dialogs, make
// directory, the editor's Save As) goes to the drive whose folder holds it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>
#include <string>

#include "tests/shell/ShellE2E.h"

namespace qvtest {
namespace {

class SystemFormsE2E : public ShellE2E {
protected:
    void SetUp() override {
        ShellE2E::SetUp();
        if (OnWindowsLeg()) {
            CountInWindowsLeg(false);
            GTEST_SKIP() << "the shell's quoting and POSIX paths are the Linux build's";
        }
    }
    // The drive map of these tests: C: is no longer "/", T: the test's
    // folder, U: a folder inside it (so that the longest match decides).
    void StartWithDrives() {
        mkdir(PathOf("c").c_str(), 0755);
        mkdir(PathOf("deep").c_str(), 0755);
        Start("PauseAfterRun=on\r\n",
              {{"QUORVANE_DRIVES", "C=" + PathOf("c") + ";T=" + Root() + ";U=" + PathOf("deep")}});
    }
    // A message box's text, then Enter closes it.
    ::testing::AssertionResult Refused(const std::string& text, const std::string& path) {
        if (!Shows(text) || !Shows(path)) {
            return ::testing::AssertionFailure() << "no \"" << text << "\" for " << path << ":\n" << host->ScreenText();
        }
        host->PressKey("Enter");
        if (!Gone(text)) {
            return ::testing::AssertionFailure() << "the message stayed:\n" << host->ScreenText();
        }
        return ::testing::AssertionSuccess();
    }
};

// Each key that puts the cursor's name or path on the line, on names that
// hold what sh acts on: cat prints the file, and nothing else runs.
TEST_F(SystemFormsE2E, NamesThatKeysPutOnTheLineReachTheShellAsThemselves) {
    const struct {
        const char* name;
        const char* text;
    } files[] = {
        // In the panel's order.
        {"gt>victim", "content-gt"},
        {"it's", "content-its"},
        {"n2$(touch PWNED2)", "content-two"},
        {"n3`touch PWNED3`", "content-three"},
        {"n5 $(touch PWNED5)", "content-five"},
    };
    for (const auto& f : files) {
        WriteLocal(std::string("work/") + f.name, std::string(f.text) + "\n");
    }
    StartPausing();
    const std::set<std::string> before = Listing("work");
    for (const char* key : {"Ctrl+J", "Ctrl+Enter", "Ctrl+F"}) {
        host->PressKey("Home");
        for (const auto& f : files) {
            host->PressKey("Down");
            host->SendText("cat ");
            host->PressKey(key);
            host->PressKey("Enter");
            ASSERT_TRUE(Shows(f.text)) << key << " " << f.name << ":\n" << host->ScreenText();
            ASSERT_TRUE(Continue()) << key << " " << f.name;
        }
    }
    // Ctrl+Tab completes a name to the same form.
    for (const auto& f : files) {
        host->SendText(std::string("cat ") + std::string(f.name).substr(0, 2));
        host->SendKey(0x10094, 0, 2);  // Ctrl+Tab
        host->PressKey("Enter");
        ASSERT_TRUE(Shows(f.text)) << "Ctrl+Tab " << f.name << ":\n" << host->ScreenText();
        ASSERT_TRUE(Continue()) << f.name;
    }
    EXPECT_EQ(before, Listing("work"));
    EXPECT_EQ(Listing("work").count("victim"), 0u);
    for (const char* made : {"PWNED2", "PWNED3", "PWNED5"}) {
        EXPECT_FALSE(Exists(made)) << made;
    }
}

// The panel's folder (Ctrl+]) goes on the line open, so that a name typed
// after it is inside it.
TEST_F(SystemFormsE2E, TheFolderKeyPutsAQuotedPosixFolderThatANameContinues) {
    ASSERT_EQ(0, mkdir(PathOf("work/d $(touch PWNED6)").c_str(), 0755));
    WriteLocal("work/d $(touch PWNED6)/inner.txt", "content-inner\n");
    StartPausing();
    host->PressKey("Down");
    host->PressKey("Enter");
    ASSERT_TRUE(PromptIs("T:\\work\\d $(touch PWNED6)")) << host->ScreenText();
    host->SendText("cat ");
    host->PressKey("Ctrl+]");
    host->SendText("inner.txt");
    host->PressKey("Enter");
    ASSERT_TRUE(Shows("content-inner")) << host->ScreenText();
    ASSERT_TRUE(Continue());
    EXPECT_EQ((std::set<std::string>{"inner.txt"}), Listing("work/d $(touch PWNED6)"));
    EXPECT_FALSE(Exists("work/PWNED6"));
}

// A full path put on a line for sh is the POSIX path: cat opens it and wc
// counts its bytes.
TEST_F(SystemFormsE2E, AFullPathOnAShellLineIsThePosixPath) {
    const std::string name = "\xc3\x9c" "n\xc3\xaf" "code \xc3\xb1" "ame.txt";
    Write("work/" + name, std::string(4321, 'x'));
    StartPausing();
    host->PressKey("Down");
    host->SendText("cat ");
    host->PressKey("Ctrl+F");
    host->SendText("| wc -c");
    host->PressKey("Enter");
    // wc's line alone: the digits could also be part of the folder's name.
    ASSERT_TRUE(host->WaitFor([](const ScreenModel& s) {
        for (int row = 0; row < s.Rows(); row++) {
            std::string text = s.RowText(row);
            if (text.compare(0, 5, "4321 ") == 0 && text.find_first_not_of(' ', 5) == std::string::npos) {
                return true;
            }
        }
        return false;
    })) << host->ScreenText();
    EXPECT_EQ(-1, RowOf(host->Snapshot(), "No such file")) << host->ScreenText();
    ASSERT_TRUE(Continue());
}

// cd takes a POSIX path to the drive whose folder holds it, the longest
// match; sh's quotes; and names a POSIX path no drive holds as typed.
TEST_F(SystemFormsE2E, CdTakesPosixPathsAndShellQuotes) {
    MakeFolder("deep");
    MakeFolder("deep/text");
    MakeFolder("work/sub");
    MakeFolder("my dir");
    StartWithDrives();
    const struct {
        std::string typed;
        const char* prompt;
    } cases[] = {
        {"cd " + PathOf("deep/text"), "U:\\text"},
        {"cd " + PathOf("work/sub") + "/", "T:\\work\\sub"},
        {"cd " + PathOf("deep"), "U:\\"},
        {"cd " + PathOf("work/sub/../../my dir"), "T:\\my dir"},
        {"cd " + Root() + "/work", "T:\\work"},
        {"cd '../my dir'", "T:\\my dir"},
        {"cd \"" + PathOf("deep") + "/text\"", "U:\\text"},
        {"cd '" + Root() + "/work'", "T:\\work"},
    };
    for (const auto& c : cases) {
        Type(c.typed);
        EXPECT_TRUE(PromptIs(c.prompt)) << c.typed << ":\n" << host->ScreenText();
    }
    Type("cd /qv-no-drive-holds/this");
    EXPECT_TRUE(Refused("Path not found", "/qv-no-drive-holds/this"));
    EXPECT_TRUE(PromptIs("T:\\work")) << host->ScreenText();
}

// The copy and move dialogs, make directory and Save As take a POSIX path.
TEST_F(SystemFormsE2E, DialogsTakeAPosixPathToTheDriveThatHoldsIt) {
    const std::string source = "int main(void) { return 0; }\n";
    Write("work/hello.c", source);
    Write("work/moved.c", "moved\n");
    MakeFolder("deep");
    MakeFolder("deep/dst");
    StartWithDrives();

    // F5 into a folder, F6 to a new name.
    host->PressKey("Down");
    host->PressKey("F5");
    ASSERT_TRUE(Shows("to")) << host->ScreenText();
    host->SendText(PathOf("deep/dst") + "/");
    host->PressKey("Enter");
    ASSERT_TRUE(Eventually([&] { return Read("deep/dst/hello.c") == source; })) << host->ScreenText();
    ASSERT_TRUE(PanelsTakeKeysAgain()) << host->ScreenText();
    host->PressKey("Down");
    host->PressKey("F6");
    ASSERT_TRUE(Shows("to")) << host->ScreenText();
    host->SendText(PathOf("deep/dst/renamed.c"));
    host->PressKey("Enter");
    ASSERT_TRUE(Eventually([&] { return Read("deep/dst/renamed.c") == "moved\n"; })) << host->ScreenText();
    ASSERT_TRUE(PanelsTakeKeysAgain()) << host->ScreenText();
    EXPECT_FALSE(Exists("work/moved.c"));

    // A path no drive holds is named as typed, and nothing is copied.
    host->PressKey("Home");
    host->PressKey("Down");
    host->PressKey("F5");
    ASSERT_TRUE(Shows("to")) << host->ScreenText();
    host->SendText("/qv-no-drive-holds/dst/");
    host->PressKey("Enter");
    EXPECT_TRUE(Refused("Path not found", "/qv-no-drive-holds/dst/"));

    // F7.
    host->PressKey("F7");
    ASSERT_TRUE(Shows("Create the directory")) << host->ScreenText();
    host->SendText(PathOf("deep/made"));
    host->PressKey("Enter");
    ASSERT_TRUE(Eventually([&] {
        struct stat st;
        return stat(PathOf("deep/made").c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    })) << host->ScreenText();
    ASSERT_TRUE(PanelsTakeKeysAgain()) << host->ScreenText();
    EXPECT_FALSE(Exists("work/" + PathOf("deep/made").substr(1)));

    // The editor's Save As.
    host->PressKey("Home");
    host->PressKey("Down");
    host->PressKey("F4");
    ASSERT_TRUE(Shows("int main")) << host->ScreenText();
    host->PressKey("F3");
    ASSERT_TRUE(Shows("Save As")) << host->ScreenText();
    for (int i = 0; i < 40; i++) {
        host->PressKey("Backspace");
    }
    host->SendText(PathOf("deep/saved.c"));
    host->PressKey("Enter");
    ASSERT_TRUE(Eventually([&] { return Read("deep/saved.c") == source; })) << host->ScreenText();
}

}  // namespace
}  // namespace qvtest
