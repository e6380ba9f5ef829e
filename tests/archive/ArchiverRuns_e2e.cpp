// The archivers the program runs, tried on archives the system's own tools
// make: they never wait for an answer on the output screen, a failure or a
// member that did not arrive is said with the archiver's own words, members
// of compressed tars are edited in place through the program's own zevoz,
// a file whose name the archive would hold as another is refused by name,
// a folder the user may not write is reported, not tried for ever, an
// archiver's output shows line under line and what it leaves running is not
// waited for, Ctrl-C and Escape end an archiver that runs on (Escape stays a
// key of the user's own program), and keys typed while an archiver works
// reach the panels afterwards, in order.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/KeyCodes.h"
#include "tests/archive/ArchiveCommandsFixture.h"
#include "tests/support/ShellCommand.h"

namespace {

class ArchiverRunsE2E : public qvtest::ArchiveCommandsTest {
protected:
    // The screen's text as a message box shows it: each row's text between
    // the frame, the rows joined by blanks and runs of blanks made one, so
    // that a sentence the box wrapped reads whole again.
    static std::string Flowing(const ScreenModel& screen) {
        std::string all;
        for (int y = 0; y < screen.Rows(); y++) {
            std::string row = screen.RowText(y, 0, screen.Columns());
            for (const char* frame : {"\u2551", "\u2502"}) {
                for (size_t at = row.find(frame); at != std::string::npos; at = row.find(frame))
                    row.replace(at, std::string(frame).size(), " ");
            }
            all += " " + row;
        }
        std::string out;
        for (char c : all) {
            if (c != ' ' || (!out.empty() && out.back() != ' '))
                out += c;
        }
        return out;
    }
    // Waits until the screen reads every one of the texts.
    bool Says(const std::vector<std::string>& texts) {
        return host->WaitFor([&](const ScreenModel& s) {
            const std::string text = Flowing(s);
            return std::all_of(texts.begin(), texts.end(),
                               [&](const std::string& t) { return text.find(t) != std::string::npos; });
        });
    }
    // Makes an archive in work with python's zipfile or tarfile: `members`
    // is a Python list of (name, text) pairs, written in that order (a pair
    // whose text is None is a folder).
    bool MakeWithPython(const std::string& file, const std::string& members) {
        const std::string script =
            "import io, sys, tarfile, zipfile, warnings\n"
            "warnings.simplefilter('ignore')\n"
            "members = " +
            members +
            "\n"
            "path = sys.argv[1]\n"
            "if path.endswith('.zip'):\n"
            "    with zipfile.ZipFile(path, 'w') as z:\n"
            "        for name, text in members:\n"
            "            z.writestr(name, text)\n"
            "else:\n"
            "    with tarfile.open(path, 'w') as t:\n"
            "        for name, text in members:\n"
            "            info = tarfile.TarInfo(name)\n"
            "            if text is None:\n"
            "                info.type = tarfile.DIRTYPE\n"
            "                t.addfile(info)\n"
            "            else:\n"
            "                data = text.encode()\n"
            "                info.size = len(data)\n"
            "                t.addfile(info, io.BytesIO(data))\n";
        Write("make.py", script);
        return std::system(("python3 '" + PathOf("make.py") + "' '" + PathOf("work/" + file) + "'").c_str()) == 0;
    }
    // Tags the left panel's entries from the one after ".." on, `count` of
    // them.
    void TagFromTop(int count) {
        host->PressKey("Home");
        host->PressKey("Down");
        for (int i = 0; i < count; i++)
            host->PressKey("Ins");
    }
    // F5 from the left panel, the destination proposed taken.
    void CopyOut(const std::string& prompt) {
        host->PressKey("F5");
        ASSERT_TRUE(Shows(prompt)) << host->ScreenText();
        host->PressKey("Enter");
    }
    // F5 of a.txt out of x.zip to out by a program of the test's own: the
    // script `script` in bin, first on the search path, that the zip
    // definition names as its extract command.
    void ExtractWithOwnProgram(const std::string& name, const std::string& script, const std::string& extract) {
        Write("src/a.txt", "aa\n");
        ASSERT_TRUE(Run("zip ../work/x.zip a.txt"));
        MakeFolder("bin");
        Write("bin/" + name, script);
        ASSERT_EQ(0, chmod(PathOf("bin/" + name).c_str(), 0755));
        StartOn("T:\\work", "T:\\out", "\r\n[Archiver:ZIP]\r\nExtract=" + extract + "\r\n", Root() + "/bin");
        EnterFirstFile("x.zip");
        host->PressKey("Down");
        CopyOut("Extract \"a.txt\" to");
    }
    // The work the keys started is done and the panels take keys again,
    // with no question left open.
    void StillAnswers() { ASSERT_TRUE(PanelsTakeKeysAgain()) << host->ScreenText(); }
    // Debian's `tool` behind a stand-in of that name in bin, first on the
    // search path of the program started afterwards: it makes the file
    // "started" and runs the real one only once the test has made "go".
    void HoldOnStart(const std::string& tool) {
        const std::string real = qvtest::RunShell("command -v " + tool + " | tr -d '\\n'");
        ASSERT_FALSE(real.empty()) << tool;
        MakeFolder("bin");
        Write("bin/" + tool,
              "#!/bin/sh\n"
              "d=\"$(dirname \"$0\")/..\"\n"
              ": > \"$d/started\"\n"
              "while [ ! -e \"$d/go\" ]; do sleep 0.05; done\n"
              "exec '" + real + "' \"$@\"\n");
        ASSERT_EQ(0, chmod(PathOf("bin/" + tool).c_str(), 0755));
    }
    // An archiver held by the test, whose shell writes its process id into
    // `pidFile`: its process group goes with the test, whatever the test
    // found (an archiver that was not stopped would run on).
    struct HeldArchiverGoes {
        std::string pidFile;
        ~HeldArchiverGoes() {
            int pid = 0;
            if (std::ifstream(pidFile) >> pid && pid > 0)
                kill(-pid, SIGKILL);
        }
    };
    // The program has read every key sent to it so far: none waits unread
    // in the pipe that is its input.
    bool KeysRead() {
        const int input = open(("/proc/" + std::to_string(host->Pid()) + "/fd/0").c_str(), O_RDONLY | O_NONBLOCK);
        int waiting = -1;
        if (input >= 0) {
            ioctl(input, FIONREAD, &waiting);
            close(input);
        }
        return waiting == 0;
    }
};

// Two members named dup.txt, as python's zipfile writes them: both tagged
// and copied out, the later one arrives without any question of unzip's;
// copied out again, the program's own overwrite question asks about it.
TEST_F(ArchiverRunsE2E, AZipWithTwoMembersOfOneNameGivesTheLaterWithoutAskingOnTheOutputScreen) {
    QV_NEED_TOOL("unzip");
    ASSERT_TRUE(MakeWithPython(
        "x.zip", "[('dup.txt', 'first\\n'), ('dup.txt', 'second\\n'), ('other.txt', 'other\\n')]"));
    StartOn("T:\\work", "T:\\out");
    EnterFirstFile("x.zip");
    TagFromTop(2);
    CopyOut("Extract 2 files to");
    EXPECT_TRUE(Eventually([&] { return Read("out/dup.txt") == "second\n"; })) << host->ScreenText();
    StillAnswers();
    EXPECT_EQ("dup.txt\n", Output("ls -A out"));
    EXPECT_EQ(std::string::npos, Flowing(host->Snapshot()).find("exit status")) << host->ScreenText();

    // Again: dup.txt is there now, and the program asks, once: the copy
    // is over once the panels take keys again, and the question came onto
    // the screen that once.
    Write("out/dup.txt", "mine\n");
    TagFromTop(2);
    const std::string question = "File already exists, Overwrite?";
    host->WatchText(question);
    CopyOut("Extract 2 files to");
    ASSERT_TRUE(Shows(question)) << host->ScreenText();
    host->PressKey("Enter");
    EXPECT_TRUE(Eventually([&] { return Read("out/dup.txt") == "second\n"; })) << host->ScreenText();
    StillAnswers();
    EXPECT_EQ(1, host->TimesShown(question)) << host->ScreenText();
    EXPECT_EQ("dup.txt\n", Output("ls -A out"));
}

// A run killed while its archiver works leaves its temporary folder in the
// destination; the next extraction into that folder removes it.
TEST_F(ArchiverRunsE2E, TheTemporaryFolderOfAKilledRunGoesWithTheNextExtraction) {
    QV_NEED_TOOL("zip");
    // An unzip that waits for the test before it extracts.
    ExtractWithOwnProgram("slowunzip",
                          "#!/bin/sh\n"
                          "d=\"$(dirname \"$0\")/..\"\n"
                          "echo $$ > \"$d/slow.pid\"\n"
                          "while [ ! -e \"$d/go\" ]; do sleep 0.05; done\n"
                          "exec unzip \"$@\"\n",
                          "slowunzip -o");
    ASSERT_TRUE(Eventually([&] { return Exists("slow.pid"); }));
    ASSERT_NE("", Output("ls -A out | grep '^QV#'")) << Output("ls -RA out");
    ASSERT_EQ(0, kill(host->Pid(), SIGKILL));
    host->WaitExit();
    Write("go", "");
    const int slow = std::atoi(Read("slow.pid").c_str());
    EXPECT_TRUE(Eventually([&] { return kill(slow, 0) != 0; }));

    StartOn("T:\\work", "T:\\out");
    EnterFirstFile("x.zip");
    host->PressKey("Down");
    CopyOut("Extract \"a.txt\" to");
    EXPECT_TRUE(Eventually([&] { return Output("ls -A out") == "a.txt\n"; })) << Output("ls -RA out");
    EXPECT_EQ("aa\n", Read("out/a.txt"));
    StillAnswers();
}

// tar that fails on one member: the message names tar, its exit status and
// its own words, and the member that did not arrive; what did arrive is
// there. A folder out of a zip arrives whole.
TEST_F(ArchiverRunsE2E, AnArchiverThatFailsIsNamedWithWhatDidNotArriveAndTheRestArrives) {
    QV_NEED_TOOL("tar");
    QV_NEED_TOOL("unzip");
    struct Case {
        const char* file;
        const char* members;  // python: (name, text) in order
        int tagged;           // from the top of the archive's root
        const char* prompt;
        std::vector<std::pair<std::string, std::string>> arrives;  // below out
        std::vector<std::string> message;                          // empty: none
    } cases[] = {
        // q is a file, so q/inner.txt cannot be written; good.txt can.
        {"under-a-file.tar",
         "[('q', 'q file\\n'), ('q/inner.txt', 'inner\\n'), ('good.txt', 'good\\n')]",
         3,
         "Extract 3 files to",
         {{"good.txt", "good\n"}, {"q", "q file\n"}},
         {"tar ended with exit status 2", "Not a directory", "Not extracted: q\\inner.txt"}},
        // q, q/inner.txt, q again: the later q arrives.
        {"file-twice.tar",
         "[('q', 'first q\\n'), ('q/inner.txt', 'inner\\n'), ('q', 'second q\\n')]",
         2,
         "Extract 2 files to",
         {{"q", "second q\n"}},
         {"tar ended with exit status 2", "Not extracted: q\\inner.txt"}},
        // The folder d, through the zip definition's folder form.
        {"folder.zip",
         "[('d/a.txt', 'da\\n'), ('d/e/b.txt', 'deb\\n'), ('top.txt', 'top\\n')]",
         1,
         "Extract 1 file ",
         {{"d/a.txt", "da\n"}, {"d/e/b.txt", "deb\n"}},
         {}},
        // The same with the folders' own entries, as zip -r writes them, and
        // the folder under the cursor alone.
        {"folders.zip",
         "[('d/', ''), ('d/a.txt', 'da\\n'), ('d/e/', ''), ('d/e/b.txt', 'deb\\n'), ('top.txt', 'top\\n')]",
         0,
         "Extract \"d\" to",
         {{"d/a.txt", "da\n"}, {"d/e/b.txt", "deb\n"}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::system(("rm -rf '" + Root() + "/work'/* '" + Root() + "/out'/*").c_str());
        ASSERT_TRUE(MakeWithPython(c.file, c.members));
        StartOn("T:\\work", "T:\\out");
        EnterFirstFile(c.file);
        TagFromTop(c.tagged);
        CopyOut(c.prompt);
        for (const auto& file : c.arrives)
            EXPECT_TRUE(Eventually([&] { return Exists("out/" + file.first) && Read("out/" + file.first) == file.second; }))
                << file.first << "\n" << Output("ls -RA out") << host->ScreenText();
        if (!c.message.empty()) {
            EXPECT_TRUE(Says(c.message)) << Flowing(host->Snapshot());
            EXPECT_TRUE(Shows("T:\\work\\" + std::string(c.file))) << host->ScreenText();
            host->PressKey("Enter");
            EXPECT_TRUE(Gone("exit status")) << host->ScreenText();
        }
        StillAnswers();
        EXPECT_EQ(std::string::npos, Flowing(host->Snapshot()).find("exit status")) << host->ScreenText();
        EXPECT_EQ("", Output("ls -A out | grep '^QV#'"));
    }
}

// F4 on a member of a tar compressed three ways, changed and saved: on
// leaving the archive the program's own zevoz puts it back; every other
// member is listed as before.
TEST_F(ArchiverRunsE2E, AnEditedMemberOfACompressedTarIsPutBackAndTheOthersStayAsTheyWere) {
    QV_NEED_TOOL("tar");
    struct Case {
        const char* file;
        const char* tool;
        const char* flag;
    } cases[] = {{"x.tar.gz", "gzip", "z"}, {"x.tar.bz2", "bzip2", "j"}, {"x.tar.xz", "xz", "J"}};
    MakeFolder("src/d");
    Write("src/d/a.txt", "in d\n");
    Write("src/top.txt", "old top\n");
    Write("src/z.txt", "last\n");
    // Every member's listing but top.txt's, in order.
    auto others = [&](const std::string& file) {
        std::istringstream lines(Output("tar -tvf 'work/" + file + "'"));
        std::string kept;
        for (std::string line; std::getline(lines, line);) {
            if (line.size() < 8 || line.compare(line.size() - 8, 8, " top.txt") != 0)
                kept += line + "\n";
        }
        return kept;
    };
    for (const Case& c : cases) {
        if (!qvtest::ToolFolder::Has(c.tool)) {
            std::printf("skipped %s: no %s here\n", c.file, c.tool);
            continue;
        }
        SCOPED_TRACE(c.file);
        std::system(("rm -rf '" + Root() + "/work'/*").c_str());
        ASSERT_TRUE(Run(std::string("tar c") + c.flag + "f ../work/" + c.file + " d top.txt z.txt"));
        const std::string before = others(c.file);
        ASSERT_NE(std::string::npos, before.find("d/a.txt")) << before;
        EnterOnlyFile(c.file);
        CursorTo("top.txt");
        host->PressKey("F4");
        ASSERT_TRUE(Shows("old top")) << host->ScreenText();
        host->SendText("new ");
        SaveInEditor();
        host->PressKey("Esc");
        LeaveArchive();
        EXPECT_TRUE(Eventually([&] { return Output("tar -xOf 'work/" + std::string(c.file) + "' top.txt") == "new old top\n"; }))
            << Output("tar -tvf 'work/" + std::string(c.file) + "'") << host->ScreenText();
        EXPECT_EQ(before, others(c.file));
        EXPECT_EQ(std::string(c.file) + "\n", Output("ls -A work"));
        EXPECT_TRUE(NoTemporaryFolderLeft()) << Output("ls -RA tmp");

        // F8 of z.txt takes it out through zevoz too, the rest stays.
        EnterFirstFile(c.file);
        CursorTo("z.txt");
        host->PressKey("F8");
        ASSERT_TRUE(Shows("Do you wish to delete")) << host->ScreenText();
        host->PressKey("Enter");
        const std::string list = "tar -tf 'work/" + std::string(c.file) + "' | sort";
        EXPECT_TRUE(Eventually([&] { return Output(list) == "d/\nd/a.txt\ntop.txt\n"; })) << Output(list);
        EXPECT_EQ("new old top\n", Output("tar -xOf 'work/" + std::string(c.file) + "' top.txt"));
        StillAnswers();
    }
}

// A file named back\slash would go into a zip as the folder "back" and the
// name "slash": it is refused by name, and the other tagged files go in with
// their contents, by F5 onto the archive's panel (tagged or the one under
// the cursor) and by Shift+F7.
TEST_F(ArchiverRunsE2E, AFileNameTheZipWouldHoldAsAnotherIsRefusedByNameAndTheOthersGoIn) {
    QV_NEED_TOOL("zip");
    struct Case {
        const char* how;
        bool tagged;
        std::string archive;  // below Root()
        std::string holds;    // unzip -Z1, sorted
    } cases[] = {
        {"F5", true, "work/x.zip", "a.txt\nb.txt\nbase.txt\n"},
        {"F5", false, "work/x.zip", "base.txt\n"},
        {"Shift+F7", true, "out/a.zip", "a.txt\nb.txt\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.how) + (c.tagged ? " tagged" : " one"));
        std::system(("rm -rf '" + Root() + "/work'/* '" + Root() + "/out'/* '" + Root() + "/src'/*").c_str());
        Write("src/base.txt", "base\n");
        ASSERT_TRUE(Run("zip ../work/x.zip base.txt && rm base.txt"));
        Write("src/a.txt", "aa\n");
        Write("src/b.txt", "bb\n");
        // (Write would take the backslash for a folder's.)
        std::ofstream(PathOf("src") + "/back\\slash", std::ios::binary) << "bs\n";
        const std::string right = c.archive.find("work/") == 0 ? "T:\\work" : "T:\\out";
        StartOn("T:\\src", right);
        if (c.archive == "work/x.zip") {
            host->PressKey("Tab");
            EnterFirstFile("x.zip");
            host->PressKey("Tab");
        }
        // a.txt, b.txt, back\slash.
        if (c.tagged) {
            TagFromTop(3);
        } else {
            CursorTo("back\\slash");
        }
        if (std::string(c.how) == "F5") {
            host->PressKey("F5");
            ASSERT_TRUE(Shows(c.tagged ? "Compress 3 files to" : "Compress \"back\\slash\" to")) << host->ScreenText();
            host->PressKey("Enter");
        } else {
            // From a.txt: the name proposed is T:\out\a.zip.
            host->PressKey("Home");
            host->PressKey("Down");
            host->PressKey("Shift+F7");
            ASSERT_TRUE(Shows("T:\\out\\a.zip")) << host->ScreenText();
            host->PressKey("Enter");
        }
        EXPECT_TRUE(Says({"The archiver cannot store this name as it is: back\\slash"})) << Flowing(host->Snapshot());
        host->PressKey("Enter");
        EXPECT_TRUE(Gone("cannot store this name")) << host->ScreenText();
        const std::string list = "unzip -Z1 '" + c.archive + "' | sort";
        EXPECT_TRUE(Eventually([&] { return Output(list) == c.holds; })) << Output(list);
        StillAnswers();
        EXPECT_EQ(c.holds, Output(list));
        if (c.holds.find("a.txt") != std::string::npos) {
            EXPECT_EQ("aa\n", Output("unzip -p '" + c.archive + "' a.txt"));
            EXPECT_EQ("bb\n", Output("unzip -p '" + c.archive + "' b.txt"));
        }
        EXPECT_EQ("bs\n", Output("cat 'src/back\\slash'"));
    }
}

// F5 of a member into a folder the user may not write: the program says so
// with the system's reason, at once, and goes on answering.
TEST_F(ArchiverRunsE2E, ExtractingIntoAFolderTheUserCannotWriteSaysAccessDenied) {
    QV_NEED_TOOL("zip");
    if (getuid() == 0 && access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "root writes every folder, and cannot run the program as another user here";
    Write("src/a.txt", "aa\n");
    ASSERT_TRUE(Run("zip ../work/x.zip a.txt"));
    for (const char* folder : {"", "/work", "/tmp", "/appdata", "/src"})
        ASSERT_EQ(0, chmod((Root() + folder).c_str(), 0777)) << folder;
    ASSERT_EQ(0, chmod(PathOf("work/x.zip").c_str(), 0644));
    ASSERT_EQ(0, chmod(PathOf("out").c_str(), 0555));
    ScriptedHost::Options options = Options({"-l", "T:\\work", "-r", "T:\\out"});
    for (const auto& item : Environment())
        options.env[item.first] = item.second;
    qvtest::RunWithoutPrivileges(options);
    Launch(options);
    ASSERT_TRUE(host->Started());
    ASSERT_TRUE(FirstScreenShown()) << host->ScreenText();
    EnterFirstFile("x.zip");
    host->PressKey("Down");
    CopyOut("Extract \"a.txt\" to");
    EXPECT_TRUE(Says({"Unable to create temporary directory", SystemMessage(5, "Access is denied.")}))
        << Flowing(host->Snapshot());
    EXPECT_TRUE(Shows("T:\\out")) << host->ScreenText();
    host->PressKey("Enter");
    EXPECT_TRUE(Gone("Unable to create temporary directory")) << host->ScreenText();
    StillAnswers();
    EXPECT_EQ("", Output("ls -A out"));
    host->PressKey("F10");
    ASSERT_TRUE(Shows("Are you sure you want to exit")) << host->ScreenText();
    host->PressKey("Enter");
    EXPECT_EQ(0, host->WaitExit());
}

// An archiver that says two lines and leaves a process behind that holds its
// output open: the member arrives and the panels answer without waiting for
// that process, and under the panels each line begins at the left edge.
TEST_F(ArchiverRunsE2E, AnArchiversLinesShowOneUnderTheOtherAndWhatItLeavesRunningIsNotWaitedFor) {
    QV_NEED_TOOL("zip");
    // The process left behind goes with the test, whatever the test found.
    struct TLeftBehind {
        std::string pidFile;
        ~TLeftBehind() {
            int pid = 0;
            if (std::ifstream(pidFile) >> pid && pid > 0)
                kill(pid, SIGKILL);
        }
    } leftBehind{PathOf("left.pid")};
    ExtractWithOwnProgram("chattyunzip",
                          "#!/bin/sh\n"
                          "d=\"$(dirname \"$0\")/..\"\n"
                          "sleep 600 &\n"
                          "echo $! > \"$d/left.pid\"\n"
                          "printf 'first-line\\nsecond-line\\n'\n"
                          "exec unzip \"$@\"\n",
                          "chattyunzip -o");
    EXPECT_TRUE(Eventually([&] { return Exists("out/a.txt") && Read("out/a.txt") == "aa\n"; }))
        << Output("ls -RA out") << host->ScreenText();
    StillAnswers();
    ASSERT_TRUE(Exists("left.pid"));
    EXPECT_EQ(0, kill(std::atoi(Read("left.pid").c_str()), 0)) << "the process left behind still runs";
    EXPECT_EQ("", Output("ls -A out | grep '^QV#'"));

    host->PressKey("Ctrl+O");
    ASSERT_TRUE(Shows("second-line")) << host->ScreenText();
    const ScreenModel screen = host->Snapshot();
    for (const char* line : {"first-line", "second-line"}) {
        const int row = RowOf(screen, line);
        ASSERT_GE(row, 0) << line << "\n" << host->ScreenText();
        EXPECT_EQ(0u, screen.RowText(row, 0, screen.Columns()).find(line)) << line << "\n" << host->ScreenText();
    }
    host->PressKey("Ctrl+O");
    EXPECT_TRUE(Gone("second-line")) << host->ScreenText();
}

// Ctrl-C while an archiver works ends it: the failure is said, nothing
// arrives, no temporary folder stays, and the panels answer. The archiver
// says a line first: the program shows an archiver's output only while it
// waits for it, when a Ctrl-C is the archiver's stop, not a key.
TEST_F(ArchiverRunsE2E, CtrlCEndsAnArchiverThatRunsOn) {
    QV_NEED_TOOL("zip");
    HeldArchiverGoes stuck{PathOf("stuck.pid")};
    ExtractWithOwnProgram("stuckunzip",
                          "#!/bin/sh\n"
                          "echo $$ > \"$(dirname \"$0\")/../stuck.pid\"\n"
                          "echo stuck-at-work\n"
                          "exec sleep 600\n",
                          "stuckunzip");
    ASSERT_TRUE(Shows("stuck-at-work")) << host->ScreenText();
    host->SendKey(KEY_CTRL_C, KEY_CTRL_C);
    EXPECT_TRUE(Says({"stuckunzip ended with exit status 130", "Not extracted: a.txt"})) << Flowing(host->Snapshot());
    host->PressKey("Enter");
    EXPECT_TRUE(Gone("Not extracted")) << host->ScreenText();
    StillAnswers();
    EXPECT_EQ("", Output("ls -A out"));
}

// Escape while an archiver works stops it as Ctrl-C does: the move of a.txt
// into the zip leaves the zip byte for byte as it was and a.txt where it
// was, and the report names the archiver, its exit status and its last
// line, and the archive. The Escape is the stop alone: the keys typed
// around it wait for the panels, in their order, past the report (an
// Escape reaching the command line would have emptied it). A program of
// the user's own, run from the command line, gets Escape as a key.
TEST_F(ArchiverRunsE2E, EscapeStopsAnArchiverAndIsAKeyOfTheUsersOwnProgram) {
    QV_NEED_TOOL("zip");
    Write("src/a.txt", "moved\n");
    HeldArchiverGoes held{PathOf("held.pid")};
    MakeFolder("bin");
    Write("bin/zip",
          "#!/bin/sh\n"
          "d=\"$(dirname \"$0\")/..\"\n"
          "echo $$ > \"$d/held.pid\"\n"
          "echo zip-at-work\n"
          "while [ ! -e \"$d/go\" ]; do sleep 0.05; done\n");
    Write("bin/readkeys",
          "#!/bin/sh\n"
          "d=\"$(dirname \"$0\")/..\"\n"
          ": > \"$d/reading\"\n"
          "IFS= read -r line\n"
          "printf '%s' \"$line\" | od -An -tx1 | tr -d ' \\n' > \"$d/read\"\n");
    for (const char* script : {"bin/zip", "bin/readkeys"})
        ASSERT_EQ(0, chmod(PathOf(script).c_str(), 0755)) << script;
    ASSERT_NO_FATAL_FAILURE(StartBesideTheZip(Root() + "/bin"));
    const std::string zip = Read("work/x.zip");
    CursorTo("a.txt");
    host->PressKey("F6");
    ASSERT_TRUE(Shows("Compress and Move \"a.txt\" to")) << host->ScreenText();
    host->PressKey("Enter");
    ASSERT_TRUE(Shows("zip-at-work")) << host->ScreenText();
    host->SendText("x");
    host->SendKey(KEY_ESC, KEY_ESC);
    host->SendText("y");
    EXPECT_TRUE(Says({"zip ended with exit status 130", "zip-at-work", "T:\\work\\x.zip"}))
        << Flowing(host->Snapshot());
    host->PressKey("Enter");
    EXPECT_TRUE(host->WaitFor([](const ScreenModel& s) { return s.RowText(s.Rows() - 2).find("T:\\src>xy") == 0; }))
        << host->ScreenText();
    EXPECT_EQ(zip, Read("work/x.zip"));
    EXPECT_EQ("moved\n", Read("src/a.txt"));
    EXPECT_TRUE(NoTemporaryFolderLeft()) << Output("ls -RA tmp");

    // The command line emptied, the user's own program reads a line typed
    // once it runs: Escape, a letter and Enter.
    for (int i = 0; i < 2; i++)
        host->PressKey("Backspace");
    host->SendText("readkeys");
    host->PressKey("Enter");
    ASSERT_TRUE(Eventually([&] { return Exists("reading"); })) << host->ScreenText();
    host->SendKey(KEY_ESC, KEY_ESC);
    host->SendText("z");
    host->PressKey("Enter");
    EXPECT_TRUE(Eventually([&] { return Exists("read") && Read("read") == "1b7a"; })) << host->ScreenText();
    StillAnswers();
}

// Keys typed while an archiver works, or with the key that starts it, wait
// for the panels and reach them in the order typed once it has ended, by
// F5 out of an archive's panel and by Shift+F7: the archiver, held at its
// start, is let go only after the program has read Home and a text, and
// only then does the cursor go to ".." and the text show on the command
// line; what the archiver made is there by then.
TEST_F(ArchiverRunsE2E, KeysTypedWhileAnArchiverWorksReachThePanelsInOrderOnceItEnds) {
    QV_NEED_TOOL("zip");
    QV_NEED_TOOL("unzip");
    struct Case {
        const char* road;
        const char* held;    // the archiver it runs
        const char* result;  // what shows the archiver's work, run in Root()
        bool withTheStart;   // typed right after the Enter that starts it, not once it runs
    } cases[] = {
        {"F5", "unzip", "cat out/a.txt", false},
        {"Shift+F7", "zip", "unzip -p out/a.zip a.txt", false},
        {"F5", "unzip", "cat out/a.txt", true},
        {"Shift+F7", "zip", "unzip -p out/a.zip a.txt", true},
    };
    const auto typeAhead = [&] {
        host->PressKey("Home");
        host->SendText("ahead");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.road) + (c.withTheStart ? ", typed with the start" : ", typed while it runs"));
        std::system(("rm -rf '" + Root() + "/work'/* '" + Root() + "/out'/* '" + Root() + "/src'/* '" + Root() +
                     "/bin' '" + Root() + "/started' '" + Root() + "/go'")
                        .c_str());
        Write("src/a.txt", "aa\n");
        ASSERT_NO_FATAL_FAILURE(HoldOnStart(c.held));
        const bool extract = std::string(c.road) == "F5";
        if (extract) {
            ASSERT_TRUE(Run("zip ../work/x.zip a.txt"));
            StartOn("T:\\work", "T:\\out", "", Root() + "/bin");
            EnterFirstFile("x.zip");
        } else {
            StartOn("T:\\src", "T:\\out", "", Root() + "/bin");
            host->PressKey("Home");
        }
        host->PressKey("Down");
        ASSERT_TRUE(host->WaitFor([](const ScreenModel& s) { return LeftCursorName(s) == "a.txt"; }))
            << host->ScreenText();
        if (extract) {
            CopyOut("Extract \"a.txt\" to");
        } else {
            host->PressKey("Shift+F7");
            ASSERT_TRUE(Shows("T:\\out\\a.zip")) << host->ScreenText();
            host->PressKey("Enter");
        }
        if (c.withTheStart)
            typeAhead();
        ASSERT_TRUE(Eventually([&] { return Exists("started"); })) << host->ScreenText();
        if (!c.withTheStart)
            typeAhead();
        ASSERT_TRUE(Eventually([&] { return KeysRead(); }));
        Write("go", "");
        EXPECT_TRUE(host->WaitFor([](const ScreenModel& s) {
            return LeftCursorName(s) == ".." && s.RowText(s.Rows() - 2).find(">ahead") != std::string::npos;
        })) << host->ScreenText();
        EXPECT_EQ("aa\n", Output(c.result));
    }
}

// An LHA archive on a system whose LHA program only extracts: a member is
// copied out, viewed and opened in the editor through it; putting a change
// back, packing into the archive and deleting from it are refused in words,
// before anything runs.
TEST_F(ArchiverRunsE2E, AnLhaArchiveGivesItsMembersThroughTheSystemsExtractOnlyProgram) {
    QV_NEED_TOOL("lha");
    const std::string lzh = qvtest::StoredLhaArchive({{"alpha.txt", "alpha text\n"}, {"dir\\beta.txt", "beta\n"}});
    Write("work/x.lzh", lzh);
    StartOn("T:\\work", "T:\\out");
    EnterFirstFile("x.lzh");
    CursorTo("alpha.txt");
    CopyOut("Extract \"alpha.txt\" to");
    EXPECT_TRUE(Eventually([&] { return Read("out/alpha.txt") == "alpha text\n"; }))
        << Flowing(host->Snapshot()) << Output("ls -RA out");
    StillAnswers();

    // A folder arrives with what is below it.
    CursorTo("dir");
    CopyOut("Extract \"dir\" to");
    EXPECT_TRUE(Eventually([&] { return Read("out/dir/beta.txt") == "beta\n"; }))
        << Flowing(host->Snapshot()) << Output("ls -RA out");
    StillAnswers();

    CursorTo("alpha.txt");
    host->PressKey("F3");
    EXPECT_TRUE(Shows("alpha text")) << Flowing(host->Snapshot());
    host->PressKey("Esc");
    StillAnswers();

    CursorTo("alpha.txt");
    host->PressKey("F4");
    EXPECT_TRUE(Says({"Compressing into LHARC not supported: a change to this member cannot be put back"}))
        << Flowing(host->Snapshot());
    host->PressKey("Enter");
    EXPECT_TRUE(Shows("alpha text")) << Flowing(host->Snapshot());
    host->PressKey("Esc");
    StillAnswers();

    CursorTo("alpha.txt");
    host->PressKey("F8");
    ASSERT_TRUE(Shows("Do you wish to delete")) << host->ScreenText();
    host->PressKey("Enter");
    EXPECT_TRUE(Says({"Deleting from LHARC not supported"})) << Flowing(host->Snapshot());
    host->PressKey("Enter");
    StillAnswers();

    // A folder of the disk into the archive.
    host->PressKey("Tab");
    host->PressKey("Home");
    host->PressKey("Down");
    host->PressKey("F5");
    ASSERT_TRUE(Shows("Compress \"dir\" to")) << host->ScreenText();
    host->PressKey("Enter");
    EXPECT_TRUE(Says({"Compressing into LHARC not supported", "T:\\work\\x.lzh"})) << Flowing(host->Snapshot());
    host->PressKey("Enter");
    EXPECT_TRUE(Gone("Compressing into LHARC")) << host->ScreenText();
    EXPECT_EQ(lzh, Read("work/x.lzh"));
}

// A member copied out where a folder of its name stands: the message names
// the destination and says that a folder is there, offers Skip and Cancel
// (no Retry that asks the same for ever), and the folder stays as it was;
// no temporary folder is named or left.
TEST_F(ArchiverRunsE2E, AMemberOntoAFolderOfItsNameSaysSoAndCanBeSkipped) {
    QV_NEED_TOOL("zip");
    QV_NEED_TOOL("tar");
    Write("src/beta.txt", "beta\n");
    struct Case {
        const char* archive;
        const char* pack;  // run in src
        const char* answer;
    } cases[] = {
        {"x.zip", "zip ../work/x.zip beta.txt", "Enter"},
        {"y.tar.gz", "tar czf ../work/y.tar.gz beta.txt", "Esc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        ASSERT_TRUE(Run("rm -f ../work/* && " + std::string(c.pack)));
        if (!Exists("out/beta.txt"))
            MakeFolder("out/beta.txt");
        Write("out/beta.txt/inside.txt", "mine\n");
        StartOn("T:\\work", "T:\\out");
        EnterFirstFile(c.archive);
        CursorTo("beta.txt");
        CopyOut("Extract \"beta.txt\" to");
        EXPECT_TRUE(Says({"Cannot replace a folder with a file", "T:\\out\\beta.txt", "Skip", "Cancel"}))
            << Flowing(host->Snapshot());
        const std::string shown = Flowing(host->Snapshot());
        EXPECT_EQ(std::string::npos, shown.find("QV#")) << shown;
        EXPECT_EQ(std::string::npos, shown.find("Retry")) << shown;
        host->PressKey(c.answer);
        EXPECT_TRUE(Gone("Cannot replace a folder")) << host->ScreenText();
        StillAnswers();
        EXPECT_EQ("inside.txt\n", Output("ls -A out/beta.txt"));
        EXPECT_EQ("mine\n", Read("out/beta.txt/inside.txt"));
        EXPECT_EQ("beta.txt\n", Output("ls -A out"));
    }
}

}  // namespace
