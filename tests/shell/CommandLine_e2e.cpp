// Typed commands run by the real program: external programs with their output
// in the program output area, redirection, the environment, keys to a running
// program, Ctrl-C, the internal commands and Enter on files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/shell/ShellE2E.h"

namespace qvtest {
namespace {

class CommandLineE2E : public ShellE2E {};

TEST_F(CommandLineE2E, OutputIsShownThenAKeyBringsThePanelsBack) {
    StartPausing();
    Type("echo " + Hidden("hello") + ToScreen());
    ASSERT_TRUE(Shows("hello")) << host->ScreenText();
    ASSERT_TRUE(Continue());
    // The panels are there again.
    EXPECT_TRUE(Shows("work")) << host->ScreenText();
}

TEST_F(CommandLineE2E, RedirectionsWriteTheirFilesAndLeaveTheScreen) {
    StartPausing();
    // Programs found on the path (on Windows cmd.exe itself, run as a
    // program), so that the program opens the files, not an interpreter.
    Type(Leg("printf abc > T:\\out.txt", "cmd /c echo abc> T:\\out.txt"));
    ASSERT_TRUE(Continue());
    EXPECT_EQ(Written("abc"), Read("out.txt"));

    // The error text names the file that is not there.
    const std::string missing = Leg("ls T:\\none", "cmd /c type T:\\none");
    Type(missing + " 2> T:\\err.txt");
    ASSERT_TRUE(Continue());
    EXPECT_NE(std::string::npos, Read("err.txt").find("none"));
    EXPECT_EQ(-1, RowOf(host->Snapshot(), Leg("cannot access", "Failed to open"))) << host->ScreenText();

    Type(missing + " > T:\\all.txt 2>&1");
    ASSERT_TRUE(Continue());
    EXPECT_NE(std::string::npos, Read("all.txt").find("none"));
    // The program's own channel survived the redirections.
    Type("echo " + Hidden("still") + ToScreen());
    ASSERT_TRUE(Shows("still")) << host->ScreenText();
    ASSERT_TRUE(Continue());
}

TEST_F(CommandLineE2E, SetReachesTheChildrenAndAnEmptyValueHidesTheVariable) {
    StartPausing();
    Type("set QV_X=42");
    ASSERT_TRUE(PromptIs("T:\\work"));
    Type(Leg("printenv QV_X", "set QV_X>CONOUT$"));
    ASSERT_TRUE(Shows("42")) << host->ScreenText();
    ASSERT_TRUE(Continue());
    Type("set QV_X=");
    Type(Leg("printenv QV_X && echo wa\"\"s-set || echo no\"\"t-set",
             "if defined QV_X (echo wa^s-set>CONOUT$) else (echo no^t-set>CONOUT$)"));
    ASSERT_TRUE(Shows("not-set")) << host->ScreenText();
    EXPECT_EQ(-1, RowOf(host->Snapshot(), "was-set"));
    ASSERT_TRUE(Continue());
}

TEST_F(CommandLineE2E, KeysReachTheChildAndCtrlCEndsIt) {
    StartPausing();
    // The child says when it runs (its word hidden from the typed line),
    // then reads a line from its terminal and shows it changed.
    Type(Leg("#echo rea\"\"dy; head -n 1 | tr a-z A-Z", "#set /p QV_K=rea^dy<CONIN$ >CONOUT$& set QV_K>CONOUT$"));
    ASSERT_TRUE(Shows("ready")) << host->ScreenText();
    host->SendText("xyz");
    host->PressKey("Enter");
    ASSERT_TRUE(Shows(Leg("XYZ", "QV_K=xyz"))) << host->ScreenText();
    ASSERT_TRUE(Continue());

    // On Windows the wait is cmd's own: under wine a program it started
    // outlives the Ctrl-C that ends cmd and holds the host's pipe. On Linux
    // the word comes from the very process the Ctrl-C is to end, once it
    // runs: said by the shell before it starts a program, the Ctrl-C could
    // come while the shell's copy of itself has not yet become that program,
    // where the shell's own handler takes it and the program never sees it.
    Type(Leg("#perl -e '$|=1; print \"sle\", \"eping\\n\"; sleep 100'", "#echo sle^eping>CONOUT$& set /p QV_W=<CONIN$"));
    ASSERT_TRUE(Shows("sleeping")) << host->ScreenText();
    host->SendKey(3, 3);
    ASSERT_TRUE(Continue());
}

TEST_F(CommandLineE2E, ANewScreenSizeReachesTheRunningChildAndThenThePanels) {
    if (OnWindowsLeg()) {
        // Under wine a console program's window stays 80 by 25 after
        // ResizePseudoConsole(100, 30).
        GTEST_SKIP() << "wine 8's ResizePseudoConsole is a stub (E_NOTIMPL): a running child keeps the console's "
                        "first size";
    }
    StartPausing();
    // The child waits again after it has told its size, so that the size
    // is on the screen until the test has read it: the pause lays out the
    // new size at once, and the screen of that size no longer shows it.
    Type("#echo rea\"\"dy; read x; stty size; read y");
    ASSERT_TRUE(Shows("ready")) << host->ScreenText();
    host->SendResize(100, 30);
    host->PressKey("Enter");
    ASSERT_TRUE(Shows("30 100")) << host->ScreenText();
    host->PressKey("Enter");
    ASSERT_TRUE(Continue());
    EXPECT_TRUE(host->WaitFor([](const qvhost::ScreenModel& s) {
        return s.Columns() == 100 && s.Rows() == 30 && s.RowText(29).find("10Quit") != std::string::npos;
    })) << host->ScreenText();
}

TEST_F(CommandLineE2E, InternalCommandsActOnThePanelAndOthersReachTheInterpreter) {
    MakeFolder("work/sub");
    MakeFolder("right");
    MapDrive('U', "right");
    StartPausing();
    Type("cd sub");
    ASSERT_TRUE(PromptIs("T:\\work\\sub")) << host->ScreenText();
    Type("cd..");
    ASSERT_TRUE(PromptIs("T:\\work")) << host->ScreenText();
    // From the current drive's root ("/work" on Linux is the system's own
    // path, which goes to the drive that holds it).
    Type(Leg("cd \\work\\sub", "cd /work/sub"));
    ASSERT_TRUE(PromptIs("T:\\work\\sub")) << host->ScreenText();
    Type("u:");
    ASSERT_TRUE(PromptIs("U:\\")) << host->ScreenText();
    // The interpreter finds no such command. sh says so; wine 8's cmd says
    // nothing when PATH ends in ";", as the children's PATH does (the
    // "PathAppend" list follows a ";" also when it is empty), so there cmd's
    // "||" shows that the command failed.
    Type(Leg("cdx", "cdx || echo cdx-fai^led >CONOUT$"));
    ASSERT_TRUE(Shows(Leg("cdx: not found", "cdx-failed"))) << host->ScreenText();
    ASSERT_TRUE(Continue());
    Type(Leg("1:", "1: || echo one-fai^led >CONOUT$"));
    ASSERT_TRUE(Shows(Leg("1:: not found", "one-failed"))) << host->ScreenText();
    ASSERT_TRUE(Continue());
    Type("cd T:\\nowhere");
    ASSERT_TRUE(Shows("Invalid directory")) << host->ScreenText();
}

// cd with a bare name that is no folder here looks in the drive's tree: below
// the panel's folder first, then anywhere on the drive.
TEST_F(CommandLineE2E, CdFindsAFolderByNameInTheDrivesTree) {
    for (const char* folder : {"other", "other/target", "other/lonely", "work/deep", "work/deep/target"}) {
        MakeFolder(folder);
    }
    StartPausing();
    // The chooser's scan gives the drive its tree.
    ASSERT_TRUE(host->PressKey("Alt+F10"));
    ASSERT_TRUE(Shows(" Directory Tree ")) << host->ScreenText();
    ASSERT_TRUE(host->PressKey("Ctrl+R"));
    ASSERT_TRUE(Shows("lonely")) << host->ScreenText();
    ASSERT_TRUE(host->PressKey("Esc"));
    ASSERT_TRUE(Gone(" Directory Tree ")) << host->ScreenText();
    Type("cd target");
    ASSERT_TRUE(PromptIs("T:\\work\\deep\\target")) << host->ScreenText();
    Type("cd lonely");
    ASSERT_TRUE(PromptIs("T:\\other\\lonely")) << host->ScreenText();
}

// "vcd" runs the folder chooser, whose answer (the drive, then the folder
// in quotes) goes into a temporary file. Another user who may rename what
// TEMP holds acts while the chooser runs: every entry there is renamed aside
// and one of theirs of the same kind takes its name, holding an answer of
// their own at the same name below. The panel goes where the chooser said;
// what took the names is theirs and stays as they left it.
TEST_F(CommandLineE2E, TheFolderChoosersAnswerIsReadWhateverTakesItsNamesInTemp) {
    if (OnWindowsLeg()) {
        GTEST_SKIP() << "Windows names a temporary folder by its path";
    }
    for (const char* folder : {"work/chosen", "work/theirs", "tmp", "bin"}) {
        MakeFolder(folder);
    }
    const std::string theirs = "T:\n\"\\work\\theirs\"\n";
    const std::string temp = PathOf("tmp");
    WriteLocal("bin/vcdpgm.exe", "#!/bin/sh\n"
                                 "printf 'T:\\n\"\\\\work\\\\chosen\"\\n'\n"
                                 "for entry in '" + temp + "'/QV#*; do\n"
                                 "  [ -e \"$entry\" ] || continue\n"
                                 "  mv \"$entry\" \"$entry.aside\"\n"
                                 "  echo \"$entry\" >> '" + PathOf("taken.log") + "'\n"
                                 "  if [ -d \"$entry.aside\" ]; then\n"
                                 "    mkdir \"$entry\"\n"
                                 "    printf 'T:\\n\"\\\\work\\\\theirs\"\\n' > \"$entry/${entry##*/}\"\n"
                                 "  else\n"
                                 "    printf 'T:\\n\"\\\\work\\\\theirs\"\\n' > \"$entry\"\n"
                                 "  fi\n"
                                 "done\n");
    ASSERT_EQ(0, chmod(PathOf("bin/vcdpgm.exe").c_str(), 0755));
    const char* path = std::getenv("PATH");
    Start("", {{"PATH", PathOf("bin") + ":" + (path ? path : "/usr/bin:/bin")}, {"TMP", "T:\\tmp"}});
    Type("vcd");
    ASSERT_TRUE(PromptIs("T:\\work\\chosen")) << host->ScreenText();
    ASSERT_FALSE(Read("taken.log").empty()) << "the chooser found nothing of the run's in TEMP";
    int planted = 0;
    for (const std::string& name : Listing("tmp")) {
        if (name.size() > 6 && name.compare(name.size() - 6, 6, ".aside") == 0) {
            continue;
        }
        struct stat st;
        ASSERT_EQ(0, lstat(PathOf("tmp/" + name).c_str(), &st)) << name;
        EXPECT_EQ(theirs, Read(S_ISDIR(st.st_mode) ? "tmp/" + name + "/" + name : "tmp/" + name)) << name;
        planted++;
    }
    EXPECT_GT(planted, 0) << "what took the names was removed";
}

TEST_F(CommandLineE2E, EnterRunsAScriptAndNamesReachProgramsWhole) {
    if (OnWindowsLeg()) {
        Write("work/hello.bat", "@echo script-says-hi>CONOUT$\r\n");
    } else {
        Write("work/hello", "#!/bin/sh\necho script-says-hi\n");
        ASSERT_EQ(0, chmod(PathOf("work/hello").c_str(), 0755));
    }
    Start("PauseAfterRun=on\r\n");
    host->PressKey("Down");
    host->PressKey("Enter");
    ASSERT_TRUE(Shows("script-says-hi")) << host->ScreenText();
    ASSERT_TRUE(Continue());
}

TEST_F(CommandLineE2E, AMacroNameWithShellCharactersIsOneArgument) {
    // Each name makes "pwned" if the interpreter splits it: sh at ";" and
    // ">" (a name Windows would refuse), cmd at "&" (Windows names cannot
    // hold "|" or ">").
    const std::string name = Leg("a;date>pwned", "a&md pwned");
    // Made with the system's own call.
    FILE* file = std::fopen(PathOf("work/" + name).c_str(), "w");
    ASSERT_NE(nullptr, file);
    std::fclose(file);
    Start("PauseAfterRun=on\r\n");
    host->PressKey("Down");
    Type(Leg("echo ! | cat", "echo !" + ToScreen()));
    ASSERT_TRUE(Shows(name)) << host->ScreenText();
    ASSERT_TRUE(Continue());
    EXPECT_FALSE(Exists("work/pwned"));
    EXPECT_FALSE(Exists("work/a;date"));
}

// Ctrl-J puts the cursor's name into the line as a name: one that begins
// with "+" would be a command to vi, run as the user.
TEST_F(CommandLineE2E, CtrlJPutsANameViReadsAsACommandAsAFile) {
    if (OnWindowsLeg() || std::system("command -v vi >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "drives Debian's vi";
    }
    Write("work/+!sh run", "the file\n");
    Write("work/run", "touch pwned\n");
    Start("PauseAfterRun=on\r\n");
    host->PressKey("Down");
    host->SendText("vi -es ");
    host->PressKey("Ctrl+J");
    EXPECT_TRUE(Shows("vi -es './+!!sh run'")) << host->ScreenText();
    Type("+q");
    ASSERT_TRUE(Continue());
    EXPECT_FALSE(Exists("work/pwned"));
    EXPECT_EQ("the file\n", Read("work/+!sh run"));
}

}  // namespace
}  // namespace qvtest
