// The user menu: found up the directory tree, shown with hot keys and
// submenus, its entries' lines run in the directory their cd lines choose.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/shell/ShellE2E.h"
#include "tests/support/ShellCommand.h"

namespace qvtest {
namespace {

class UserMenuE2E : public ShellE2E {
protected:
    // The menu file of the test's ini (T:\test.ini) is T:\test.mnu.
    void WriteMainMenu() {
        const std::string lines[] = {"// each entry leaves a file of its own",
                                     "A: Alpha",
                                     "  " + WriteWord("alpha", "alpha.txt"),
                                     "F12: Twelve",
                                     "  " + WriteWord("twelve", "twelve.txt"),
                                     "SF3: Shift three",
                                     "  " + WriteWord("shift", "shift.txt"),
                                     "B @*.c: Build",
                                     "  " + CopyCursorFile("built.txt"),
                                     "S: Submenu",
                                     "{",
                                     "X: Inner",
                                     "  " + WriteWord("inner", "inner.txt"),
                                     "}",
                                     "!include extra.mnu",
                                     "M: Make in sub",
                                     "  cd sub",
                                     "  " + WriteWord("x", "made.txt")};
        std::string menu;
        for (const std::string& line : lines) {
            menu += line + "\r\n";
        }
        Write("test.mnu", menu);
        Write("extra.mnu", "E: Extra entry\r\n  echo " + Hidden("extra-ran") + "\r\n");
    }
    ::testing::AssertionResult OpenMenu() {
        host->PressKey("F2");
        if (!Shows(" User  Menu ")) {
            return ::testing::AssertionFailure() << host->ScreenText();
        }
        return ::testing::AssertionSuccess();
    }
    // The entry's file appeared in T:\work and the program is back from the
    // entry's run: the panels, read again after it, list the file. The key
    // bar alone would not tell: the screen may not show yet that it was hidden
    // for the run (the file can be there before the screen has caught up),
    // and a key pressed while the entry's program runs is that program's.
    ::testing::AssertionResult Ran(const std::string& name, const std::string& bytes) {
        if (!Eventually([&] { return Read("work/" + name) == bytes; })) {
            return ::testing::AssertionFailure() << name << " not made:\n" << host->ScreenText();
        }
        bool listed = host->WaitFor([&](const qvhost::ScreenModel& s) {
            for (int y = 1; y < s.Rows() - 4; y++) {
                if (s.RowText(y, 1, static_cast<int>(name.size())) == name) {
                    return true;
                }
            }
            return false;
        });
        if (!listed || !Gone(" User  Menu ") || !KeyBarShown()) {
            return ::testing::AssertionFailure() << "the panels did not come back:\n" << host->ScreenText();
        }
        return ::testing::AssertionSuccess();
    }
    // The screen row that shows the text, from the screen.
    std::string RowWith(const std::string& text) {
        qvhost::ScreenModel screen = host->Snapshot();
        int row = RowOf(screen, text);
        return row < 0 ? std::string() : screen.RowText(row);
    }
};

TEST_F(UserMenuE2E, RowsHotKeysSubmenusAndIncludes) {
    WriteMainMenu();
    MakeFolder("work/sub");
    Write("work/main.c", "int x;");
    StartPausing();
    ASSERT_TRUE(OpenMenu());
    EXPECT_TRUE(Shows("Extra entry")) << host->ScreenText();
    // Key texts padded to the longest key and one blank; a submenu's row ends in ">".
    EXPECT_NE(std::string::npos, RowWith("Alpha").find("A   Alpha")) << host->ScreenText();
    std::string submenu = RowWith("Submenu");
    size_t arrow = submenu.find('>');
    ASSERT_NE(std::string::npos, arrow) << submenu;
    size_t title = submenu.find("Submenu");
    EXPECT_EQ(std::string::npos, submenu.substr(title, arrow - title).find_first_not_of("Submenu ")) << submenu;
    // The cursor stands on "..": the entry for C sources is left out.
    EXPECT_EQ(-1, RowOf(host->Snapshot(), "Build")) << host->ScreenText();
    host->PressKey("Esc");
    ASSERT_TRUE(Gone(" User  Menu "));

    // On a C source the masked entry is there, and "!" names the file.
    host->PressKey("Down");  // sub: directories sort first
    host->PressKey("Down");  // main.c
    ASSERT_TRUE(OpenMenu());
    ASSERT_TRUE(Shows("Build")) << host->ScreenText();
    host->SendText("b");
    ASSERT_TRUE(Ran("built.txt", "int x;"));

    ASSERT_TRUE(OpenMenu());
    host->SendText("a");
    ASSERT_TRUE(Ran("alpha.txt", Written("alpha")));

    ASSERT_TRUE(OpenMenu());
    host->PressKey("F12");
    ASSERT_TRUE(Ran("twelve.txt", Written("twelve")));

    ASSERT_TRUE(OpenMenu());
    host->PressKey("Shift+F3");
    ASSERT_TRUE(Ran("shift.txt", Written("shift")));

    // The submenu opens by its key; its own hot key runs its entry.
    ASSERT_TRUE(OpenMenu());
    host->SendText("s");
    ASSERT_TRUE(Shows(" Submenu ")) << host->ScreenText();
    host->SendText("x");
    ASSERT_TRUE(Ran("inner.txt", Written("inner")));

    // A cd line moves the following lines and, at the end, the panel.
    ASSERT_TRUE(OpenMenu());
    host->SendText("m");
    ASSERT_TRUE(PromptIs("T:\\work\\sub")) << host->ScreenText();
    EXPECT_TRUE(Eventually([&] { return Read("work/sub/made.txt") == Written("x"); }));
    EXPECT_FALSE(Exists("work/made.txt"));
}

// An entry's output begins on a line of its own, as a typed command's does:
// its lines stand alone on their rows, with nothing left of the key bar.
TEST_F(UserMenuE2E, AnEntrysOutputStandsOnRowsOfItsOwn) {
    Write("test.mnu", "T: Two lines\r\n  " +
                          Leg("printf \"first-line\\nsecond-line\\n\"", "echo first-line>CONOUT$& echo second-line>CONOUT$") +
                          "\r\n  " + WriteWord("done", "done.txt") + "\r\n");
    Start("PauseAfterRun=off\r\n");
    ASSERT_TRUE(OpenMenu());
    host->SendText("t");
    // A menu line does not pause: once the entry is over, its output is
    // looked at under the panels.
    ASSERT_TRUE(Ran("done.txt", Written("done")));
    host->PressKey("Ctrl+O");
    ASSERT_TRUE(Shows("second-line")) << host->ScreenText();
    // The two panels may leave the screen in two updates: the rows are read
    // once nothing stands beside the lines any more (or the wait ends, and
    // the rows say what stood there).
    host->WaitFor([](const qvhost::ScreenModel& s) {
        for (int y = 0; y < s.Rows(); y++) {
            std::string row = s.RowText(y);
            row.erase(row.find_last_not_of(' ') + 1);
            if ((row.find("first-line") != std::string::npos && row != "first-line") ||
                (row.find("second-line") != std::string::npos && row != "second-line")) {
                return false;
            }
        }
        return true;
    });
    for (const char* line : {"first-line", "second-line"}) {
        std::string row = RowWith(line);
        if (row.empty() && OnWindowsLeg()) {
            // Under wine the console's screen update of the second line
            // lands where the first was (both from its own top row); what
            // shows is still checked.
            continue;
        }
        row.erase(row.find_last_not_of(' ') + 1);
        EXPECT_EQ(row, line) << host->ScreenText();
    }
    host->PressKey("Ctrl+O");
    EXPECT_TRUE(Gone("second-line")) << host->ScreenText();
}

TEST_F(UserMenuE2E, TheNearestMenuFileWinsAndShiftF2TakesTheMainOne) {
    WriteMainMenu();
    MakeFolder("work/proj");
    MakeFolder("work/proj/deep");
    Write("work/proj/test.mnu", "P: Parent menu\r\n  echo p\r\n");
    StartPausing();
    Type("cd proj\\deep");
    ASSERT_TRUE(PromptIs("T:\\work\\proj\\deep")) << host->ScreenText();
    ASSERT_TRUE(OpenMenu());
    EXPECT_TRUE(Shows("Parent menu")) << host->ScreenText();
    EXPECT_EQ(-1, RowOf(host->Snapshot(), "Alpha"));
    host->PressKey("Esc");
    ASSERT_TRUE(Gone(" User  Menu "));

    Write("work/proj/deep/test.mnu", "H: Here menu\r\n  echo h\r\n");
    ASSERT_TRUE(OpenMenu());
    EXPECT_TRUE(Shows("Here menu")) << host->ScreenText();
    EXPECT_EQ(-1, RowOf(host->Snapshot(), "Parent menu"));
    host->PressKey("Esc");
    ASSERT_TRUE(Gone(" User  Menu "));

    host->PressKey("Shift+F2");
    ASSERT_TRUE(Shows(" User  Menu ")) << host->ScreenText();
    EXPECT_TRUE(Shows("Alpha")) << host->ScreenText();
    host->PressKey("Esc");
    ASSERT_TRUE(Gone(" User  Menu "));
}

TEST_F(UserMenuE2E, AMenuThatIncludesItselfOpensWithTheMessage) {
    Write("test.mnu", "A: Alpha\r\n  echo a\r\n!include test.mnu\r\nB: Beta\r\n  echo b\r\n");
    StartPausing();
    host->PressKey("F2");
    ASSERT_TRUE(Shows("Unable to open included menu")) << host->ScreenText();
    EXPECT_TRUE(Shows("test.mnu"));
    host->PressKey("Enter");
    ASSERT_TRUE(Shows(" User  Menu ")) << host->ScreenText();
    EXPECT_TRUE(Shows("Beta"));
    host->PressKey("Esc");
    ASSERT_TRUE(Gone(" User  Menu "));
}

// A name whose first character a program reads as a command ("+" to vi) or
// as a list file ("@" to 7-Zip, "!" to arj) reaches it from a menu entry as
// "./name": the file itself, its run leaving everything else alone.
TEST_F(UserMenuE2E, NamesThatProgramsReadAsCommandsOrListsReachThemAsFiles) {
    if (OnWindowsLeg()) {
        GTEST_SKIP() << "drives Debian's vi, 7z and arj";
    }
    const struct {
        const char* program;
        const char* name;
        const char* line;     // the entry's command, "!" or "!l" naming the file
        const char* archive;  // made by the entry: holds the file alone
        const char* lister;   // lists it
    } cases[] = {
        {"vi", "+!sh run", "vi -es ! +q", nullptr, nullptr},
        {"7z", "@x", "7z a -y -bd made.7z !l", "made.7z", "7z l made.7z"},
        {"arj", "!x", "arj a -y made.arj !", "made.arj", "arj l made.arj"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::system((std::string("command -v ") + c.program + " >/dev/null 2>&1").c_str()) != 0) {
            std::printf("skipped %s: not installed\n", c.program);
            continue;
        }
        std::system(("rm -rf '" + PathOf("work") + "'/*").c_str());
        // The file is the panel's first; what its name would run or list
        // lies beside it.
        Write(std::string("work/") + c.name, "the file\n");
        Write("work/run", "touch pwned\n");
        Write("work/x", "secret.txt\n");
        Write("work/secret.txt", "secret\n");
        Write("test.mnu", std::string("R: Run\r\n  ") + c.line + "\r\n  " + WriteWord("done", "done.txt") + "\r\n");
        Start("PauseAfterRun=off\r\n");
        host->PressKey("Down");
        ASSERT_TRUE(OpenMenu());
        host->SendText("r");
        ASSERT_TRUE(Ran("done.txt", Written("done")));
        EXPECT_FALSE(Exists("work/pwned"));
        if (c.archive != nullptr) {
            const std::string listing = RunShell("cd '" + PathOf("work") + "' && " + c.lister + " 2>&1");
            EXPECT_NE(std::string::npos, listing.find(c.name)) << listing;
            EXPECT_EQ(std::string::npos, listing.find("secret.txt")) << listing;
        }
    }
}

// Started with no PATH at all (a wrapper that cleared the environment), the
// program and its children search the system's default path: neither a
// typed "ls" nor a menu entry's runs an "ls" that another user put into the
// current folder, which an empty search path would have them take.
TEST_F(UserMenuE2E, WithoutASearchPathNoProgramOfTheCurrentFolderRuns) {
    if (OnWindowsLeg()) {
        GTEST_SKIP() << "Windows keeps its own search rules";
    }
    Write("work/ls", "#!/bin/sh\necho planted > pwned\n");
    ASSERT_EQ(0, chmod(PathOf("work/ls").c_str(), 0755));
    Write("test.mnu", "L: List\r\n  ls -d . > menu.txt\r\n");
    ScriptedHost::Options options =
        ProbeOptions("quorvane", {"-l", "T:\\work", "-r", "T:\\work", Ini("PauseAfterRun=off\r\n")});
    options.args.insert(options.args.begin(), {"-u", "PATH", options.program});
    options.program = "/usr/bin/env";
    Launch(options);
    ASSERT_TRUE(FirstScreenShown()) << host->ScreenText();
    Type("ls -d . > typed.txt");
    EXPECT_TRUE(Eventually([&] { return Read("work/typed.txt") == ".\n"; })) << Read("work/typed.txt");
    ASSERT_TRUE(OpenMenu());
    host->SendText("l");
    EXPECT_TRUE(Ran("menu.txt", ".\n"));
    EXPECT_FALSE(Exists("work/pwned"));
}

// Root works below folders that others may write. A menu file there (or one
// it includes) that another user owns, or that others may write or whose
// folder they may write, gives none of its entries: the user is told which
// file and why, and the search goes on upwards to the user's own menu.
TEST_F(UserMenuE2E, AMenuFileAnotherUserMayHaveWrittenIsSkippedAndSaidSo) {
    if (OnWindowsLeg()) {
        GTEST_SKIP() << "wine gives every file of the test the user as its owner";
    }
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another user";
    }
    WriteMainMenu();
    MakeFolder("work/proj");
    MakeFolder("work/proj/deep");
    const std::string planted = "E: Planted\r\n  " + WriteWord("pwned", "pwned.txt") + "\r\n";
    Write("work/proj/test.mnu", "P: Parent menu\r\n  echo p\r\n!include theirs.mnu\r\n");
    Write("work/proj/theirs.mnu", planted);
    ASSERT_EQ(0, chown(PathOf("work/proj/theirs.mnu").c_str(), 65534, 65534));
    Write("work/proj/deep/test.mnu", planted);
    const std::string deepMenu = PathOf("work/proj/deep/test.mnu");
    const struct {
        const char* what;
        uid_t owner;
        mode_t file;
        mode_t folder;
        const char* why;
    } cases[] = {
        {"another's", 65534, 0644, 0755, "it belongs to another user"},
        {"group-writable", 0, 0664, 0755, "others may write it"},
        {"world-writable", 0, 0646, 0755, "others may write it"},
        {"in an open folder", 0, 0644, 01777, "others may write its folder"},
        {"in a group's folder", 0, 0644, 0775, "others may write its folder"},
    };
    StartPausing();
    Type("cd proj\\deep");
    ASSERT_TRUE(PromptIs("T:\\work\\proj\\deep")) << host->ScreenText();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(0, chown(deepMenu.c_str(), c.owner, c.owner));
        ASSERT_EQ(0, chmod(deepMenu.c_str(), c.file));
        ASSERT_EQ(0, chmod(PathOf("work/proj/deep").c_str(), c.folder));
        host->PressKey("F2");
        ASSERT_TRUE(Shows(std::string("Menu file not used: ") + c.why)) << host->ScreenText();
        EXPECT_TRUE(Shows("deep\\test.mnu")) << host->ScreenText();
        host->PressKey("Enter");
        // The parent's menu is read; its include of another's file is not.
        ASSERT_TRUE(Shows("theirs.mnu")) << host->ScreenText();
        EXPECT_TRUE(Shows("it belongs to another user")) << host->ScreenText();
        host->PressKey("Enter");
        ASSERT_TRUE(Shows(" User  Menu ")) << host->ScreenText();
        EXPECT_TRUE(Shows("Parent menu")) << host->ScreenText();
        EXPECT_EQ(-1, RowOf(host->Snapshot(), "Planted"));
        host->PressKey("E");
        host->PressKey("Esc");
        ASSERT_TRUE(Gone(" User  Menu ")) << host->ScreenText();
    }
    // With the parent's menu another's too, the user's own menu is next.
    ASSERT_EQ(0, chown(PathOf("work/proj/test.mnu").c_str(), 65534, 65534));
    host->PressKey("F2");
    ASSERT_TRUE(Shows("Menu file not used: others may write its folder")) << host->ScreenText();
    host->PressKey("Enter");
    ASSERT_TRUE(Shows("Menu file not used: it belongs to another user")) << host->ScreenText();
    host->PressKey("Enter");
    ASSERT_TRUE(Shows(" User  Menu ")) << host->ScreenText();
    EXPECT_TRUE(Shows("Alpha")) << host->ScreenText();
    host->PressKey("Esc");
    ASSERT_TRUE(Gone(" User  Menu "));
    EXPECT_EQ(std::set<std::string>({"test.mnu"}), Listing("work/proj/deep"));
    ASSERT_EQ(0, chmod(PathOf("work/proj/deep").c_str(), 0755));
}

// Root stands in folders of another user (uid 1001, their folders 0755):
// a menu file is used only when the folder holding its name is root's or
// the user's and nobody else may write it, every link on the way is theirs
// too, every folder on the way from the root is too, and the file read is
// the one judged. A file of root's own that the
// other user put there by a rename (one root once copied out for them), or
// a link of theirs to one, would otherwise run its entries as root.
TEST_F(UserMenuE2E, AMenuFileReachedThroughAnotherUsersFolderOrLinkIsSkipped) {
    if (OnWindowsLeg()) {
        GTEST_SKIP() << "wine gives every file of the test the user as its owner";
    }
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another user";
    }
    const uid_t other = 1001;
    WriteMainMenu();
    const std::string planted = "E: Planted\r\n  " + WriteWord("pwned", "pwned.txt") + "\r\n";
    auto folder = [&](const std::string& name, uid_t owner) {
        MakeFolder(name);
        ASSERT_EQ(0, chmod(PathOf(name).c_str(), 0755));
        ASSERT_EQ(0, chown(PathOf(name).c_str(), owner, owner));
    };
    auto link = [&](const std::string& name, const std::string& target, uid_t owner) {
        ASSERT_EQ(0, symlink(target.c_str(), PathOf(name).c_str()));
        ASSERT_EQ(0, lchown(PathOf(name).c_str(), owner, owner));
    };
    // Root's files of the other user's words: in root's folders and in theirs.
    folder("work/rootdir", 0);
    Write("work/rootdir/notes.mnu", planted);
    folder("work/rootmenu", 0);
    Write("work/rootmenu/test.mnu", planted);
    folder("work/theirs", other);
    Write("work/theirs/test.mnu", planted);
    Write("work/theirs/notes.mnu", planted);
    folder("work/theirlink", other);
    link("work/theirlink/test.mnu", "../rootdir/notes.mnu", other);
    folder("work/rootlink", 0);
    link("work/rootlink/test.mnu", "../theirs/notes.mnu", 0);
    folder("work/foreignlink", 0);
    link("work/foreignlink/test.mnu", PathOf("work/rootdir/notes.mnu"), other);
    link("work/via", "rootmenu", other);
    // Root's own folder and menu below a folder of theirs, which could
    // exchange it with a folder of theirs holding their words.
    folder("work/o", other);
    folder("work/o/tools", 0);
    Write("work/o/tools/test.mnu", planted);
    const struct {
        const char* folder;
        const char* why;
    } cases[] = {
        {"theirs", "its folder belongs to another user"},
        {"theirlink", "its folder belongs to another user"},
        {"rootlink", "its folder belongs to another user"},
        {"foreignlink", "a link on its way belongs to another user"},
        {"via", "a link on its way belongs to another user"},
    };
    StartPausing();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        Type(std::string("cd ") + c.folder);
        ASSERT_TRUE(PromptIs(std::string("T:\\work\\") + c.folder)) << host->ScreenText();
        host->PressKey("F2");
        ASSERT_TRUE(Shows(std::string("Menu file not used: ") + c.why)) << host->ScreenText();
        EXPECT_TRUE(Shows(std::string(c.folder) + "\\test.mnu")) << host->ScreenText();
        host->PressKey("Enter");
        // The search goes on upwards, to root's own menu.
        ASSERT_TRUE(Shows(" User  Menu ")) << host->ScreenText();
        EXPECT_TRUE(Shows("Alpha")) << host->ScreenText();
        EXPECT_EQ(-1, RowOf(host->Snapshot(), "Planted"));
        host->PressKey("Esc");
        ASSERT_TRUE(Gone(" User  Menu ")) << host->ScreenText();
        Type("cd ..");
        ASSERT_TRUE(PromptIs("T:\\work")) << host->ScreenText();
    }
    Type("cd o\\tools");
    ASSERT_TRUE(PromptIs("T:\\work\\o\\tools")) << host->ScreenText();
    host->PressKey("F2");
    ASSERT_TRUE(Shows("Menu file not used: a folder on its way belongs to another user")) << host->ScreenText();
    host->PressKey("Enter");
    ASSERT_TRUE(Shows(" User  Menu ")) << host->ScreenText();
    EXPECT_TRUE(Shows("Alpha")) << host->ScreenText();
    EXPECT_EQ(-1, RowOf(host->Snapshot(), "Planted"));
    host->PressKey("Esc");
    ASSERT_TRUE(Gone(" User  Menu ")) << host->ScreenText();
    Type("cd ..\\..");
    ASSERT_TRUE(PromptIs("T:\\work")) << host->ScreenText();
    // Root's own menu in root's folder is read as before.
    Type("cd rootmenu");
    ASSERT_TRUE(PromptIs("T:\\work\\rootmenu")) << host->ScreenText();
    host->PressKey("F2");
    ASSERT_TRUE(Shows(" User  Menu ")) << host->ScreenText();
    EXPECT_TRUE(Shows("Planted")) << host->ScreenText();
    host->PressKey("Esc");
    ASSERT_TRUE(Gone(" User  Menu ")) << host->ScreenText();
    EXPECT_FALSE(Exists("work/pwned.txt"));
}

}  // namespace
}  // namespace qvtest
