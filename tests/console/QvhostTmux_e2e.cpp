// qvhost in a real terminal: tmux runs it over the console probe (copied
// beside it as the program it starts), keys go in with send-keys and the
// screen comes back with capture-pane.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/ShellCommand.h"

#include "tests/support/ProgramTest.h"

namespace {

namespace fs = std::filesystem;

using qvtest::RunShell;

class QvhostInTmux : public qvtest::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        if (qvtest::OnWindowsLeg()) {
            // Not a test of the Windows program: it stays with the Linux leg.
            qvtest::CountInWindowsLeg(false);
            GTEST_SKIP() << "qvhost, the terminal host, is a Linux program";
        }
        if (std::system("command -v tmux >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "tmux is not installed";
        }
        const char* binary = std::getenv("QV_BINARY_DIR");
        ASSERT_NE(binary, nullptr) << "QV_BINARY_DIR names the build";
        dir = Root();
        fs::copy_file(std::string(binary) + "/bin/qvhost", dir + "/qvhost");
        fs::copy_file(std::string(binary) + "/bin/qv_console_probe", dir + "/quorvane");
        socket = "qvtest-" + std::to_string(getpid());
        // xterm's key and mouse sequences, as tmux sends them.
        Launch("TERM=xterm-256color", "", 90, 30);
        ASSERT_TRUE(WaitForPane("ready 90x30")) << Pane();
    }

    // Starts qvhost in a new tmux session (ending any earlier one) with the
    // environment settings and arguments given, as a shell command line; its
    // exit code goes to the file rc.
    void Launch(const std::string& env, const std::string& args, int columns, int rows) {
        // Each session on a server of its own: a server just told to end may
        // still hold its socket.
        EndSession();
        socket = "qvtest-" + std::to_string(getpid()) + "-" + std::to_string(++launches);
        fs::remove(dir + "/rc");
        // The test's own time zone, data folder and drives, then the case's.
        WriteFile(dir + "/tmux.conf", tmuxConfig);
        const std::string command = "cd " + dir + " && env TERM=xterm-256color TZ=UTC APPDATA=\"" + appData +
                                    "\" QUORVANE_DRIVES=\"" + DriveMap() + "\" " + env + " " + dir + "/qvhost " + args +
                                    "; echo $? > " + dir + "/rc; sleep 60";
        WriteFile(dir + "/session", command);
        ASSERT_EQ(std::system(("tmux -L " + socket + " -f " + dir + "/tmux.conf new-session -d -x " + std::to_string(columns) +
                               " -y " + std::to_string(rows) + " 'sh " + dir + "/session'")
                                  .c_str()),
                  0);
        events = 0;
    }

    static void WriteFile(const std::string& path, const std::string& text, bool executable = false) {
        // A new file, not the old one rewritten: that may be a program still running.
        fs::remove(path);
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << text;
        }
        if (executable) {
            fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
        }
    }

    // The exit code qvhost's session wrote, -1 while it runs.
    int ExitCode() {
        if (!WaitFor([&] { return fs::exists(dir + "/rc") && fs::file_size(dir + "/rc") > 0; })) {
            return -1;
        }
        std::ifstream rc(dir + "/rc");
        int code = -1;
        rc >> code;
        return code;
    }

    void TearDown() override {
        EndSession();
        ProgramTest::TearDown();
    }

    // Ends the tmux server, whose hang-up ends qvhost and the program, and
    // then whatever of theirs is still running. A program built with the
    // leak checker stops its own threads at its exit; when the hang-up's
    // SIGCONT (sent again to a process group left without its session's
    // shell) crosses that stop, the checker waits for a stop that never
    // comes and spins on a core for good, slowing every test after it.
    void EndSession() {
        if (socket.empty()) {
            return;
        }
        RunShell("tmux -L " + socket + " kill-server 2>/dev/null");
        if (!Eventually([&] { return ProcessesFromDir().empty(); }, 5000)) {
            for (pid_t pid : ProcessesFromDir()) {
                kill(pid, SIGKILL);
            }
            Eventually([&] { return ProcessesFromDir().empty(); }, 5000);
        }
    }

    // The processes running a file of the test's folder (qvhost and the
    // program copied there, and their forks).
    std::vector<pid_t> ProcessesFromDir() const {
        std::vector<pid_t> found;
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            std::error_code gone;
            const std::string exe = fs::read_symlink(entry.path() / "exe", gone).string();
            if (!gone && exe.compare(0, dir.size() + 1, dir + "/") == 0) {
                found.push_back(static_cast<pid_t>(std::stol(name)));
            }
        }
        return found;
    }

    std::string Tmux(const std::string& args) { return RunShell("tmux -L " + socket + " " + args + " 2>&1"); }
    std::string Pane() { return Tmux("capture-pane -p -t 0"); }

    // Three times the scripted host's wait: every look goes through a tmux
    // client, and qvhost, tmux and the program built with the sanitizers
    // share what may be two busy cores; a state that never comes still fails.
    static bool WaitFor(const std::function<bool()>& condition) {
        return Eventually(condition, 3 * ScriptedHost::DefaultTimeoutMs);
    }
    bool WaitForPane(const std::string& text) {
        return WaitFor([&] { return Pane().find(text) != std::string::npos; });
    }

    // Sends keys (send-keys syntax) and waits for the probe's report of them.
    // Terminals send no key releases: after a key or a mouse release with
    // modifiers held, qvhost reports them released in a key event of its own.
    bool Reports(const std::string& keys, const std::string& what) {
        ++events;
        Tmux("send-keys -t 0 " + keys);
        if (!WaitForPane(std::to_string(events) + ": " + what)) {
            return false;
        }
        const size_t shift = what.find("shift ");
        const bool modified = shift != std::string::npos && what.compare(shift, 7, "shift 0") != 0;
        const bool releases = what.compare(0, 4, "key ") == 0 || what.find("action 5") != std::string::npos ||
                              what.find("action 6") != std::string::npos || what.find("action 7") != std::string::npos;
        if (modified && releases) {
            ++events;
            return WaitForPane(std::to_string(events) + ": key 0 char 0 shift 0");
        }
        return true;
    }

    std::string dir;
    std::string socket;
    // Read by the tmux server of the next Launch.
    std::string tmuxConfig;
    int launches = 0;
    int events = 0;
};

TEST_F(QvhostInTmux, TerminalKeysArriveWithTheirCodes) {
    struct Case {
        const char* keys;
        const char* report;
    };
    const Case cases[] = {
        {"F1", "key 1003B char 0 shift 0"},
        {"S-F5", "key 30058 char 0 shift 4"},
        {"C-F2", "key 1005F char 0 shift 2"},
        {"M-F3", "key 1006A char 0 shift 1"},
        {"F12", "key 10086 char 0 shift 0"},
        {"Up", "key 10048 char 0 shift 0"},
        {"C-NPage", "key 10076 char 0 shift 2"},
        {"S-Left", "key 3004B char 0 shift 4"},
        {"Home", "key 10047 char 0 shift 0"},
        {"DC", "key 10053 char 0 shift 0"},
        {"BTab", "key 3000F char 0 shift 4"},
        {"BSpace", "key 10101 char 8 shift 0"},
        {"M-BSpace", "key 1000E char 0 shift 1"},
        {"C-S-F5", "key 30062 char 0 shift 6"},
        {"M-S-F7", "key 3006E char 0 shift 5"},
        {"Enter", "key D char D shift 0"},
        // A line feed is Ctrl-J, never Enter.
        {"C-j", "key A char A shift 2"},
        {"x", "key 78 char 78 shift 0"},
        {"M-x", "key 1002D char 78 shift 1"},
        {"C-a", "key 1 char 1 shift 2"},
        // Raw mode with signals and flow control off: these are keys too.
        {"C-c", "key 3 char 3 shift 2"},
        {"C-s", "key 13 char 13 shift 2"},
        {"C-q", "key 11 char 11 shift 2"},
        {"C-z", "key 1A char 1A shift 2"},
        {"Escape", "key 1B char 1B shift 0"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Reports(c.keys, c.report)) << c.keys << "\n" << Pane();
    }
}

// An Escape before a report that the terminal library does not know is Alt
// held with that key: the Alt is kept, and the key is not typed as a plain
// character. The same key sent as Escape and its letter gives the same event.
TEST_F(QvhostInTmux, AnEscapeBeforeAReportTheTerminalLibraryDoesNotKnowIsAlt) {
    struct Case {
        const char* sent;
        const char* report;
    };
    const Case cases[] = {
        {"\\033\\033[99u", "key 1002E char 63 shift 1"},        // CSI u form of c
        {"\\033c", "key 1002E char 63 shift 1"},                // Alt+c as most terminals send it
        {"\\033\\033[27;1;104~", "key 10023 char 68 shift 1"},  // modifyOtherKeys form of h
        {"\\033h", "key 10023 char 68 shift 1"},
        {"\\033\\033[104;1u", "key 10023 char 68 shift 1"},
        // Alt+\ as Escape and the character, and as the extended report.
        {"\\033\\\\", "key 1002B char 5C shift 1"},
        {"\\033[27;3;92~", "key 1002B char 5C shift 1"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Reports("-l \"$(printf '" + std::string(c.sent) + "')\"", c.report)) << c.sent << "\n" << Pane();
    }
    // Nothing of them came as typed characters: each made one event (and its
    // release of Alt), the last of them the one counted.
    EXPECT_EQ(Pane().find(": key 63 char 63"), std::string::npos) << Pane();
    EXPECT_EQ(Pane().find(": key 68 char 68"), std::string::npos) << Pane();
    EXPECT_EQ(Pane().find(": key 5C char 5C"), std::string::npos) << Pane();
    EXPECT_TRUE(Reports("x", "key 78 char 78 shift 0")) << Pane();
    Tmux("send-keys -t 0 q");
    EXPECT_EQ(ExitCode(), 0) << Pane();
}

// The strings a terminal sends after ESC P, ESC ], ESC _, ESC ^ and ESC X
// (answers to queries) are no keys: nothing of them arrives, only the key
// after them. Alt with those characters, which comes alone, stays a key.
TEST_F(QvhostInTmux, StringsFromTheTerminalAreNoKeys) {
    const char* const strings[] = {
        "\\033P1$r0m\\033\\\\",              // a status report, ended by ESC backslash
        "\\033]11;rgb:0000/0000/0000\\007",  // a colour, ended by a bell
        "\\033_Gi=1;OK\\033\\\\",            // an application command
        "\\033^private\\033\\\\",
        "\\033Xstring\\033\\\\",
    };
    for (const char* text : strings) {
        EXPECT_TRUE(Reports("-l \"$(printf '" + std::string(text) + "x')\"", "key 78 char 78 shift 0"))
            << text << "\n" << Pane();
    }
    struct Case {
        const char* keys;
        const char* report;
    };
    const Case alone[] = {
        {"M-P", "key 10019 char 50 shift 1"},
        {"M-]", "key 5D char 5D shift 1"},
        {"M-_", "key 5F char 5F shift 1"},
    };
    for (const Case& c : alone) {
        EXPECT_TRUE(Reports(c.keys, c.report)) << c.keys << "\n" << Pane();
    }
    // A string the terminal never ends: the Escape after it is the next key.
    Tmux("send-keys -t 0 -l \"$(printf '\\033P')" + std::string(5000, 'q') + "\"");
    EXPECT_TRUE(Reports("Escape", "key 1B char 1B shift 0")) << Pane();
    EXPECT_TRUE(Reports("x", "key 78 char 78 shift 0")) << Pane();
    EXPECT_EQ(Pane().find("char 71"), std::string::npos) << Pane();
    Tmux("send-keys -t 0 q");
    EXPECT_EQ(ExitCode(), 0) << Pane();
}

TEST_F(QvhostInTmux, ExtendedKeyReportsTellCtrlKeysFromThePlainOnes) {
    // tmux passes extended key reports on to a program that asks for them
    // (qvhost does, at start-up) once extended-keys is on.
    tmuxConfig = "set -s extended-keys on\n";
    Launch("TERM=xterm-256color", "", 90, 30);
    ASSERT_TRUE(WaitForPane("ready 90x30")) << Pane();
    struct Case {
        const char* keys;
        const char* report;
    };
    const Case cases[] = {
        {"C-Tab", "key 10094 char 0 shift 2"},
        {"C-Enter", "key 9001C char 0 shift 2"},
        {"C-j", "key A char A shift 2"},
        {"Enter", "key D char D shift 0"},
        {"C-1", "key 40031 char 0 shift 2"},
        {"C-S-1", "key 60031 char 0 shift 6"},
        {"M-BSpace", "key 1000E char 0 shift 1"},
        {"M-S-BSpace", "key 3000E char 0 shift 5"},
        {"C-S-F5", "key 30062 char 0 shift 6"},
        {"C-S-a", "key 20001 char 1 shift 6"},
        {"Tab", "key 9 char 9 shift 0"},
        {"C-b", "key 2 char 2 shift 2"},
        {"x", "key 78 char 78 shift 0"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Reports(c.keys, c.report)) << c.keys << "\n" << Pane();
    }
    // On the way out the terminal gets its usual key reports back: the shell
    // after qvhost sees Ctrl+Tab as a plain Tab, not as a report.
    Tmux("send-keys -t 0 q");
    ASSERT_EQ(ExitCode(), 0) << Pane();
    Tmux("send-keys -t 0 C-Tab");
    Tmux("send-keys -t 0 -l back");
    EXPECT_TRUE(WaitForPane("back")) << Pane();
    EXPECT_EQ(Pane().find("9;5u"), std::string::npos) << Pane();
}

TEST_F(QvhostInTmux, TheTerminalGetsItsKeyReportsBackAfterACrash) {
    // The program killed (qvhost outlives it), and qvhost itself crashing.
    struct Case {
        const char* what;
        bool program;
        int signal;
    };
    const Case cases[] = {{"program killed", true, SIGKILL}, {"qvhost crashed", false, SIGSEGV}};
    tmuxConfig = "set -s extended-keys on\n";
    for (const Case& c : cases) {
        Launch("TERM=xterm-256color", "", 90, 30);
        ASSERT_TRUE(WaitForPane("ready 90x30")) << c.what << "\n" << Pane();
        EXPECT_TRUE(Reports("C-Tab", "key 10094 char 0 shift 2")) << c.what << "\n" << Pane();
        // The session's shell runs qvhost, which runs the program.
        const std::string shell = Tmux("display -p -t 0 '#{pane_pid}'");
        std::string victim = RunShell("ps -o pid= --ppid " + std::to_string(std::stoi(shell)));
        if (c.program) {
            victim = RunShell("ps -o pid= --ppid " + std::to_string(std::stoi(victim)));
        }
        ASSERT_EQ(kill(std::stoi(victim), c.signal), 0) << c.what;
        ASSERT_NE(ExitCode(), -1) << c.what << "\n" << Pane();
        Tmux("send-keys -t 0 C-Tab");
        Tmux("send-keys -t 0 -l back");
        EXPECT_TRUE(WaitForPane("back")) << c.what << "\n" << Pane();
        EXPECT_EQ(Pane().find("9;5u"), std::string::npos) << c.what << "\n" << Pane();
    }
}

TEST_F(QvhostInTmux, MouseResizeAndTheWayOut) {
    // An SGR mouse report: button 1 pressed at column 6, row 4 (1-based).
    EXPECT_TRUE(Reports("-l \"$(printf '\\033[<0;6;4M')\"", "mouse action 0 at 5,3 shift 0 button 1")) << Pane();
    EXPECT_TRUE(Reports("-l \"$(printf '\\033[<0;6;4m')\"", "mouse action 5 at 5,3 shift 0 button 1")) << Pane();
    Tmux("resize-window -t 0 -x 100 -y 35");
    ++events;
    EXPECT_TRUE(WaitForPane(std::to_string(events) + ": resized 100x35 accepted 1")) << Pane();
    // The glyphs of control characters reach the terminal, never the raw bytes.
    EXPECT_TRUE(Reports("g", "key 67 char 67 shift 0")) << Pane();
    EXPECT_TRUE(WaitForPane("\xE2\x98\xBA\xE2\x96\xBC\xE2\x8C\x82")) << Pane();

    Tmux("send-keys -t 0 q");
    ASSERT_TRUE(WaitFor([&] { return fs::exists(dir + "/rc") && fs::file_size(dir + "/rc") > 0; }));
    std::ifstream rc(dir + "/rc");
    int code = -1;
    rc >> code;
    EXPECT_EQ(code, 0);
    // The terminal is back on its own screen: the program's screen is gone.
    EXPECT_TRUE(WaitFor([&] { return Pane().find("ready") == std::string::npos; })) << Pane();
}

TEST_F(QvhostInTmux, NothingOfTheProgramsDataDrivesTheTerminal) {
    // A title with a bell (which ends the title sequence), a clear-screen and
    // a cursor move: the terminal must take it as text.
    EXPECT_TRUE(Reports("t", "key 74 char 74 shift 0")) << Pane();
    EXPECT_TRUE(WaitFor([&] { return Tmux("display -p -t 0 '#{pane_title}'").find("evil") != std::string::npos; }));
    EXPECT_EQ(Tmux("display -p -t 0 '#{pane_title}'"), "evil??[2J?[5;5HPWNED\n");
    const std::string pane = Pane();
    EXPECT_EQ(pane.find("PWNED"), std::string::npos) << pane;
    EXPECT_NE(pane.find("ready 90x30"), std::string::npos) << pane;
}

TEST_F(QvhostInTmux, EveryCellTakesOneTerminalColumn) {
    // Wide CJK and emoji, a combining accent and a zero-width space: each a
    // one-column stand-in, so the closing bar stays in the program's column.
    EXPECT_TRUE(Reports("u", "key 75 char 75 shift 0")) << Pane();
    const std::string shown = "[\uFFFD\uFFFD\uFFFD|\uFFFD|e\uFFFD|\uFFFD]";
    ASSERT_TRUE(WaitForPane(shown)) << Pane();
    std::istringstream rows(Pane());
    std::string row;
    for (int y = 0; y <= 26 && std::getline(rows, row); ++y) {}
    EXPECT_EQ(row.substr(0, shown.size()), shown);
}

// The probe's pane of 90x30 after its fill key was pressed `fills` + 1
// times: each press fills every cell with letters and colours that move on,
// so a second fill changes every cell a first one wrote.
std::string FilledPane(int fills) {
    std::string pane;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 90; ++x) {
            pane += static_cast<char>('A' + (y + x + fills) % 26);
        }
        pane += '\n';
    }
    return pane;
}

TEST_F(QvhostInTmux, AWholeScreenReachesEveryCellTheBottomRightOneTooWithoutScrolling) {
    for (int fills = 0; fills < 2; ++fills) {
        Tmux("send-keys -t 0 f");
        ASSERT_TRUE(WaitFor([&] { return Pane() == FilledPane(fills); })) << Pane();
        // Every row in one colour, the bottom one to its last cell: after
        // the colour it starts with, a row holds nothing but its letters.
        std::istringstream styled(Tmux("capture-pane -e -p -t 0"));
        std::vector<std::string> starts;
        std::string row;
        for (int y = 0; std::getline(styled, row); ++y) {
            const std::string letters = FilledPane(fills).substr(static_cast<size_t>(y) * 91, 90);
            const size_t at = row.find(letters);
            ASSERT_NE(at, std::string::npos) << "row " << y << ": " << row;
            starts.push_back(row.substr(0, at));
        }
        ASSERT_EQ(starts.size(), 30u);
        EXPECT_EQ(starts[29], starts[22]);
        EXPECT_NE(starts[29], starts[28]);
        EXPECT_NE(starts[29].find('\033'), std::string::npos) << starts[29];
    }
}

// Rows that end in blanks over a screen full of letters (the host erases
// them where the terminal erases in the colour in use): the terminal shows
// every row blank from its letters to the right edge, in the row's
// background, the bottom one to its last cell, and nothing scrolled.
TEST_F(QvhostInTmux, RowsThatEndInBlanksAreBlankToTheEdge) {
    Tmux("send-keys -t 0 f");
    ASSERT_TRUE(WaitFor([&] { return Pane() == FilledPane(0); })) << Pane();
    std::string expected;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 90; ++x) {
            expected += x <= y % 10 ? static_cast<char>('a' + x) : ' ';
        }
        expected += '\n';
    }
    // -N keeps the blanks at the ends of the rows.
    Tmux("send-keys -t 0 b");
    ASSERT_TRUE(WaitFor([&] { return Tmux("capture-pane -N -p -t 0") == expected; }))
        << Tmux("capture-pane -N -p -t 0");
    // The blanks carry the row's background: each row's colour shows before
    // its letters, and no other colour follows them.
    std::istringstream styled(Tmux("capture-pane -N -e -p -t 0"));
    std::string row;
    for (int y = 0; std::getline(styled, row); ++y) {
        const std::string letters = expected.substr(static_cast<size_t>(y) * 91, static_cast<size_t>(y % 10 + 1));
        const size_t at = row.find(letters);
        ASSERT_NE(at, std::string::npos) << "row " << y << ": " << row;
        EXPECT_NE(row.substr(0, at).find('\033'), std::string::npos) << "row " << y << ": " << row;
        // The blanks keep the background (the foreground of an erased cell
        // is the terminal's own).
        const std::string rest = row.substr(at + letters.size());
        for (const char* change : {"\033[4", "\033[m", "\033[0m", "\033[10"}) {
            EXPECT_EQ(rest.find(change), std::string::npos) << "row " << y << ": " << row;
        }
    }
}

// A screen that changes on every row reaches the terminal in a few writes:
// a write per row would wake the terminal (and tmux) thirty times over and
// have it redraw a screen half old, half new.
TEST_F(QvhostInTmux, AFullScreenChangeReachesTheTerminalInAFewWritesNotOneARow) {
    pid_t host = -1;
    for (pid_t pid : ProcessesFromDir()) {
        std::error_code gone;
        if (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", gone).filename() == "qvhost") {
            host = pid;
        }
    }
    ASSERT_GT(host, 0);
    // The write calls the host has made so far.
    const auto writes = [&] {
        std::ifstream io("/proc/" + std::to_string(host) + "/io");
        std::string key;
        long long value = -1;
        while (io >> key >> value) {
            if (key == "syscw:") {
                return value;
            }
        }
        return -1LL;
    };
    for (int fills = 0; fills < 2; ++fills) {
        const long long start = writes();
        ASSERT_GE(start, 0);
        Tmux("send-keys -t 0 f");
        // Every write of the frame comes before the one that shows it: the
        // key to the program and the frame's one write to the terminal.
        ASSERT_TRUE(WaitFor([&] { return Pane() == FilledPane(fills); })) << Pane();
        EXPECT_LT(writes() - start, 12) << "fill " << fills;
    }
}

// The mouse and the modified keys under terminal descriptions that name
// neither the SGR mouse reports nor the xterm forms of modified keys.
class QvhostUnderTerm : public QvhostInTmux, public ::testing::WithParamInterface<const char*> {};

TEST_P(QvhostUnderTerm, MouseReportsModifiedKeysAndDoubleClicks) {
    Launch(std::string("TERM=") + GetParam(), "", 90, 30);
    ASSERT_TRUE(WaitForPane("ready 90x30")) << Pane();
    struct Case {
        const char* sent;
        const char* report;
    };
    const Case cases[] = {
        {"\\033[<0;71;11M", "mouse action 0 at 70,10 shift 0 button 1"},
        {"\\033[<0;71;11m", "mouse action 5 at 70,10 shift 0 button 1"},
        {"\\033[<2;3;4M", "mouse action 1 at 2,3 shift 0 button 2"},
        {"\\033[<64;3;4M", "mouse action 7 at 2,3 shift 0 button 120"},
        {"\\033[1;4P", "key 30068 char 0 shift 5"},   // Shift+Alt+F1
        {"\\033[1;4S", "key 3006B char 0 shift 5"},   // Shift+Alt+F4
        {"\\033[18;4~", "key 3006E char 0 shift 5"},  // Shift+Alt+F7
        {"\\033[20;4~", "key 30070 char 0 shift 5"},  // Shift+Alt+F9
        {"\\033[15;2~", "key 30058 char 0 shift 4"},  // Shift+F5
        {"\\033[1;5D", "key 10073 char 0 shift 2"},   // Ctrl+Left
        {"\\033[3;3~", "key 100A3 char 0 shift 1"},   // Alt+Del
        {"\\033[6;5~", "key 10076 char 0 shift 2"},   // Ctrl+PgDn
        {"\\033[24;7~", "key 1008A char 0 shift 3"},  // Ctrl+Alt+F12
        {"\\033[15;6~", "key 30062 char 0 shift 6"},  // Ctrl+Shift+F5
        // The extended reports, whatever the terminal description says.
        {"\\033[9;5u", "key 10094 char 0 shift 2"},      // Ctrl+Tab
        {"\\033[27;5;13~", "key 9001C char 0 shift 2"},  // Ctrl+Enter
        {"\\033[127;4u", "key 3000E char 0 shift 5"},    // Shift+Alt+Backspace
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Reports("-l \"$(printf '" + std::string(c.sent) + "')\"", c.report)) << c.sent << "\n" << Pane();
    }
    // Two clicks on one cell in quick succession: the second press is a double click.
    Tmux("send-keys -t 0 -l \"$(printf '\\033[<0;9;9M\\033[<0;9;9m\\033[<0;9;9M\\033[<0;9;9m')\"");
    events += 4;
    EXPECT_TRUE(WaitForPane(std::to_string(events - 3) + ": mouse action 0 at 8,8")) << Pane();
    EXPECT_TRUE(WaitForPane(std::to_string(events - 1) + ": mouse action 4 at 8,8")) << Pane();
    EXPECT_TRUE(WaitForPane(std::to_string(events) + ": mouse action 5 at 8,8")) << Pane();
}

INSTANTIATE_TEST_SUITE_P(Terms, QvhostUnderTerm, ::testing::Values("tmux-256color", "screen", "xterm-256color"));

TEST_F(QvhostInTmux, TheProgramsErrorsAreShownAfterTheFullScreen) {
    WriteFile(dir + "/quorvane",
              "#!/bin/sh\necho \"quorvane: unknown option $1\" >&2\necho 'Usage: quorvane [options]' >&2\nexit 2\n",
              true);
    Launch("TERM=xterm-256color", "-z", 90, 30);
    EXPECT_EQ(ExitCode(), 2);
    EXPECT_TRUE(WaitForPane("quorvane: unknown option -z\nUsage: quorvane [options]")) << Pane();
}

TEST_F(QvhostInTmux, AProgramThatCannotStartIsNamedWithTheReason) {
    // Not executable: the start fails in qvhost itself, before the terminal
    // is taken over, with the exit code a shell gives a command it could
    // not run.
    fs::permissions(dir + "/quorvane", fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::remove);
    Launch("TERM=xterm-256color", "", 400, 10);
    EXPECT_EQ(ExitCode(), 127);
    EXPECT_TRUE(WaitForPane("qvhost: cannot start " + dir + "/quorvane: Permission denied")) << Pane();
}

TEST_F(QvhostInTmux, TheExitFileIsAShellScriptThatLandsInTheDirectory) {
    // A program that writes its exit directory the way quorvane does: a drive
    // line, then cd "<directory>", into the file it was given (C: is /).
    const std::string target = dir + "/it's $(touch pwned) & `touch pwned2`; echo pwned";
    ASSERT_TRUE(fs::create_directory(target));
    std::string windows = target;
    for (char& c : windows) {
        if (c == '/')
            c = '\\';
    }
    WriteFile(dir + "/target", windows);
    WriteFile(dir + "/quorvane",
              "#!/bin/sh\n"
              "while [ $# -gt 0 ]; do if [ \"$1\" = -x ]; then f=$2; fi; shift; done\n"
              "p=$(printf '%s' \"$f\" | sed 's/^C://; s/\\\\/\\//g')\n"
              "printf 'C:\\r\\ncd \"%s\"\\r\\n' \"$(cat target)\" > \"$p\"\n",
              true);
    Launch("TERM=xterm-256color QUORVANE_DRIVES=C=/", "-x exit.sh", 90, 30);
    ASSERT_EQ(ExitCode(), 0) << Pane();
    const std::string landed = RunShell("cd / && . '" + dir + "/exit.sh' && pwd");
    EXPECT_EQ(landed, target + "\n");
    EXPECT_FALSE(fs::exists(dir + "/pwned"));
    EXPECT_FALSE(fs::exists("/pwned"));
    // A file that cannot be written: an error and an exit code that is not 0.
    Launch("TERM=xterm-256color QUORVANE_DRIVES=C=/", "-x no-such-folder/exit.sh", 90, 30);
    EXPECT_EQ(ExitCode(), 1);
    EXPECT_TRUE(WaitForPane("qvhost: cannot write no-such-folder/exit.sh")) << Pane();
}

// The real program under qvhost: a panel of a folder of our own, data files in
// a folder of our own (C: is /).
class QvhostWithProgram : public QvhostInTmux {
protected:
    // With the arguments given, or else both panels on the panel folder.
    void StartProgram(int columns, int rows, const std::string& args = "", const std::string& environment = "") {
        const char* binary = std::getenv("QV_BINARY_DIR");
        fs::remove(dir + "/quorvane");
        fs::copy_file(std::string(binary) + "/bin/quorvane", dir + "/quorvane");
        // The help file the build puts beside the program, for F1.
        fs::copy_file(std::string(binary) + "/bin/quorvane.qvh", dir + "/quorvane.qvh",
                      fs::copy_options::overwrite_existing);
        fs::create_directories(dir + "/appdata");
        fs::create_directories(dir + "/panel/target-sub");
        WriteFile(dir + "/panel/target-sub/inside-file", "x");
        Launch(environment + "TERM=xterm-256color QUORVANE_DRIVES=C=/ 'APPDATA=" + Windows(dir + "/appdata") + "'",
               args.empty() ? PanelArgs() : args, columns, rows);
    }
    std::string PanelArgs() const {
        return "-l '" + Windows(dir + "/panel") + "' -r '" + Windows(dir + "/panel") + "'";
    }
    static std::string Windows(std::string posix) {
        for (char& c : posix) {
            if (c == '/')
                c = '\\';
        }
        return "C:" + posix;
    }
    // The row and column of text on the pane, -1 when it is not there.
    std::pair<int, int> Find(const std::string& text) {
        std::istringstream rows(Pane());
        std::string row;
        for (int y = 0; std::getline(rows, row); ++y) {
            const size_t at = row.find(text);
            if (at != std::string::npos) {
                // Columns count characters, not bytes: the frame is UTF-8.
                int column = 0;
                for (size_t i = 0; i < at; ++i) {
                    column += (static_cast<unsigned char>(row[i]) & 0xC0) != 0x80;
                }
                return {y, column};
            }
        }
        return {-1, -1};
    }
};

TEST_F(QvhostWithProgram, ATerminalBelowTheLeastScreenShowsWhatFitsAndANotice) {
    StartProgram(70, 20);
    ASSERT_TRUE(WaitForPane("target-sub")) << Pane();
    EXPECT_TRUE(WaitForPane("Quorvane needs 80x25; this terminal is 70x20.")) << Pane();
    EXPECT_EQ(Find("Quorvane needs").first, 19) << Pane();
    // Grown past the least screen: the whole screen, key bar at the bottom.
    Tmux("resize-window -t 0 -x 100 -y 30");
    EXPECT_TRUE(WaitFor([&] { return Find("10Quit").first == 29; })) << Pane();
    EXPECT_EQ(Pane().find("Quorvane needs"), std::string::npos) << Pane();
    // And smaller once more, in rows only.
    Tmux("resize-window -t 0 -x 100 -y 22");
    EXPECT_TRUE(WaitForPane("Quorvane needs 100x25; this terminal is 100x22.")) << Pane();
}

// The program's first questions are answered with the size the terminal
// reports, before the terminal library looks; where that library finds
// another (here the environment's, which it prefers), the program follows it
// as a resize and its screen is laid out for the size painted.
TEST_F(QvhostWithProgram, TheScreenTakesTheSizeTheTerminalLibraryFinds) {
    StartProgram(120, 40, "", "LINES=30 COLUMNS=100 ");
    ASSERT_TRUE(WaitForPane("target-sub")) << Pane();
    EXPECT_TRUE(WaitFor([&] { return Find("10Quit").first == 29; })) << Pane();
    EXPECT_EQ(Pane().find("Quorvane needs"), std::string::npos) << Pane();
}

TEST_F(QvhostWithProgram, ModifiedKeysReachAChildAndTheCommandsTheyName) {
    tmuxConfig = "set -s extended-keys on\n";
    StartProgram(100, 30);
    ASSERT_TRUE(WaitForPane("target-sub")) << Pane();
    // Ctrl+Tab completes the word at the cursor.
    Tmux("send-keys -t 0 -l 'echo target-s'");
    Tmux("send-keys -t 0 C-Tab");
    EXPECT_TRUE(WaitForPane("echo target-sub")) << Pane();
    // (An Escape followed at once by another key would be Alt with that key.)
    Tmux("send-keys -t 0 Escape");
    ASSERT_TRUE(WaitFor([&] { return Pane().find("echo target-sub") == std::string::npos; })) << Pane();
    // Ctrl+Shift+F5 makes links (of the cursor entry), where Ctrl+F5 sorts by time.
    Tmux("send-keys -t 0 Down");
    ASSERT_TRUE(WaitForPane("\u2551target-sub ")) << Pane();
    Tmux("send-keys -t 0 C-S-F5");
    EXPECT_TRUE(WaitForPane("Make symbolic link to")) << Pane();
    Tmux("send-keys -t 0 Escape");
    ASSERT_TRUE(WaitFor([&] { return Pane().find("Make symbolic link to") == std::string::npos; })) << Pane();
    // A child reads the keys typed, and nothing after a key with Ctrl held.
    // (Keys typed before the child runs are the program's, not the child's.)
    Tmux("send-keys -t 0 -l 'sh -c \"echo child-runs; exec cat -v\"'");
    Tmux("send-keys -t 0 Enter");
    ASSERT_TRUE(WaitForPane("child-runs\n")) << Pane();
    Tmux("send-keys -t 0 a C-b b Enter");
    EXPECT_TRUE(WaitForPane("a^Bb\n")) << Pane();
    EXPECT_EQ(Pane().find("^@"), std::string::npos) << Pane();
    Tmux("send-keys -t 0 C-d");
}

// Enter runs a command; Ctrl-J (a line feed from the terminal) and, where
// the terminal reports it, Ctrl+Enter fetch one: the history list puts the
// selected command on the line, and on the line after typed letters they
// fetch the history's entry that starts with them.
TEST_F(QvhostWithProgram, CtrlJAndCtrlEnterFetchACommandThatEnterRuns) {
    struct Case {
        const char* config;
        const char* fetch;
    };
    const Case cases[] = {{"", "C-j"}, {"set -s extended-keys on\n", "C-Enter"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fetch);
        tmuxConfig = c.config;
        fs::create_directories(dir + "/panel");
        fs::remove(dir + "/panel/ran");
        StartProgram(100, 30);
        ASSERT_TRUE(WaitForPane("target-sub")) << Pane();
        Tmux("send-keys -t 0 -l 'touch ran'");
        Tmux("send-keys -t 0 Enter");
        ASSERT_TRUE(WaitFor([&] { return fs::exists(dir + "/panel/ran"); })) << Pane();
        ASSERT_TRUE(WaitFor([&] { return Pane().find(">touch ran") == std::string::npos; })) << Pane();
        ASSERT_TRUE(fs::remove(dir + "/panel/ran"));
        // The history list: the newest command goes onto the line.
        Tmux("send-keys -t 0 M-F8");
        ASSERT_TRUE(WaitForPane(" History ")) << Pane();
        Tmux(std::string("send-keys -t 0 ") + c.fetch);
        ASSERT_TRUE(WaitFor([&] { return Pane().find(" History ") == std::string::npos; })) << Pane();
        EXPECT_TRUE(WaitForPane(">touch ran")) << Pane();
        EXPECT_FALSE(fs::exists(dir + "/panel/ran")) << Pane();
        // Esc empties the line (a key at once after it would be Alt with it).
        Tmux("send-keys -t 0 Escape");
        ASSERT_TRUE(WaitFor([&] { return Pane().find(">touch ran") == std::string::npos; })) << Pane();
        // Letters, then the key: the entry that starts with them.
        Tmux("send-keys -t 0 -l tou");
        ASSERT_TRUE(WaitForPane(">tou")) << Pane();
        Tmux(std::string("send-keys -t 0 ") + c.fetch);
        EXPECT_TRUE(WaitForPane(">touch ran")) << Pane();
        EXPECT_FALSE(fs::exists(dir + "/panel/ran")) << Pane();
        // And Enter runs what was fetched.
        Tmux("send-keys -t 0 Enter");
        EXPECT_TRUE(WaitFor([&] { return fs::exists(dir + "/panel/ran"); })) << Pane();
    }
}

TEST_F(QvhostWithProgram, ADoubleClickOnADirectoryEntersIt) {
    StartProgram(100, 30);
    ASSERT_TRUE(WaitForPane("target-sub")) << Pane();
    const std::pair<int, int> at = Find("target-sub");
    const std::string cell = std::to_string(at.second + 2) + ";" + std::to_string(at.first + 1);
    Tmux("send-keys -t 0 -l \"$(printf '\\033[<0;" + cell + "M\\033[<0;" + cell + "m\\033[<0;" + cell + "M\\033[<0;" +
         cell + "m')\"");
    EXPECT_TRUE(WaitForPane("inside-file")) << Pane();
}

TEST_F(QvhostWithProgram, NamesOfWideAndCombiningCharactersKeepEveryRowTheScreensWidth) {
    for (const char* name : {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt", "\xF0\x9F\x98\x80 emoji", "e\xCC\x81" "cole",
                             "zero\xE2\x80\x8Bwidth", "\xE4\xB8\xAD"}) {
        fs::create_directories(dir + "/panel");
        WriteFile(dir + "/panel/" + name, "x");
    }
    StartProgram(100, 30);
    ASSERT_TRUE(WaitForPane("target-sub")) << Pane();
    // Every row of the panels ends in the right panel's frame, in column 99,
    // with the cursor bar on each name in turn and in either panel.
    auto framesHold = [&] {
        std::istringstream rows(Pane());
        std::string row;
        for (int y = 0; std::getline(rows, row) && y < 20; ++y) {
            std::u32string cells;
            for (size_t i = 0; i < row.size(); ++i) {
                if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) {
                    cells += U' ';
                }
            }
            if (cells.size() != 100) {
                return false;
            }
        }
        return true;
    };
    for (const char* key : {"Down", "Down", "Down", "Down", "Down", "Tab", "Down", "Down", "Down", "Down"}) {
        Tmux(std::string("send-keys -t 0 ") + key);
        EXPECT_TRUE(WaitFor(framesHold)) << key << "\n" << Pane();
    }
    EXPECT_NE(Pane().find("\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.txt"), std::string::npos) << Pane();
}

TEST_F(QvhostWithProgram, TheGreyKeysOfTheApplicationKeypadTagByMask) {
    StartProgram(100, 30);
    ASSERT_TRUE(WaitForPane("target-sub")) << Pane();
    // What tmux and xterm send for Grey +, Grey - and Grey * once the
    // terminal library has put the keypad in application mode.
    Tmux("send-keys -t 0 -l \"$(printf '\\033Ok')\"");
    EXPECT_TRUE(WaitForPane("Select the files")) << Pane();
    Tmux("send-keys -t 0 Escape");
    ASSERT_TRUE(WaitFor([&] { return Pane().find("Select the files") == std::string::npos; })) << Pane();
    Tmux("send-keys -t 0 -l \"$(printf '\\033Om')\"");
    EXPECT_TRUE(WaitForPane("Unselect the files")) << Pane();
    Tmux("send-keys -t 0 Escape");
    ASSERT_TRUE(WaitFor([&] { return Pane().find("Unselect the files") == std::string::npos; })) << Pane();
    // Grey * inverts the tags: the one file of the panel folder is tagged.
    WriteFile(dir + "/panel/only-file", "x");
    StartProgram(100, 30);
    ASSERT_TRUE(WaitForPane("only-file")) << Pane();
    Tmux("send-keys -t 0 -l \"$(printf '\\033Oj')\"");
    EXPECT_TRUE(WaitForPane("1 bytes in 1 selected file")) << Pane();
    // None of it reached the command line.
    EXPECT_EQ(Pane().find(">*"), std::string::npos) << Pane();
}

TEST_F(QvhostWithProgram, ReportsThatNameNoKeyLeaveNothingBehind) {
    StartProgram(100, 30);
    ASSERT_TRUE(WaitForPane("target-sub")) << Pane();
    for (const char* report : {"\\033[27;999;999~", "\\033[99999999u", "\\033[27;5;0~"}) {
        Tmux("send-keys -t 0 -l \"$(printf '" + std::string(report) + "')\"");
    }
    Tmux("send-keys -t 0 -l 'touch ok'");
    ASSERT_TRUE(WaitForPane("touch ok")) << Pane();
    const std::string pane = Pane();
    for (const char* left : {"999", "27;", "u touch", "~touch"}) {
        EXPECT_EQ(pane.find(left), std::string::npos) << left << "\n" << pane;
    }
    EXPECT_NE(pane.find(">touch ok"), std::string::npos) << pane;
    Tmux("send-keys -t 0 Enter");
    EXPECT_TRUE(WaitFor([&] { return fs::exists(dir + "/panel/ok"); })) << Pane();
}

TEST_F(QvhostWithProgram, AStringTheTerminalNeverEndsLeavesNothingOnTheLine) {
    StartProgram(100, 30);
    ASSERT_TRUE(WaitForPane("target-sub")) << Pane();
    Tmux("send-keys -t 0 -l 'echo typed-before'");
    ASSERT_TRUE(WaitForPane(">echo typed-before")) << Pane();
    Tmux("send-keys -t 0 -l \"$(printf '\\033P')" + std::string(5000, 'q') + "\"");
    // The Escape after it is a key: it empties the command line. (A key
    // typed at once after an Escape would be Alt with that key.)
    Tmux("send-keys -t 0 Escape");
    ASSERT_TRUE(WaitFor([&] { return Pane().find("typed-before") == std::string::npos; })) << Pane();
    Tmux("send-keys -t 0 -l 'touch ok'");
    ASSERT_TRUE(WaitForPane("touch ok")) << Pane();
    EXPECT_EQ(Pane().find("qq"), std::string::npos) << Pane();
    EXPECT_NE(Pane().find(">touch ok"), std::string::npos) << Pane();
    Tmux("send-keys -t 0 Enter");
    EXPECT_TRUE(WaitFor([&] { return fs::exists(dir + "/panel/ok"); })) << Pane();
    // The program answers and quits as usual.
    ASSERT_TRUE(WaitForPane("10Quit")) << Pane();
    Tmux("send-keys -t 0 F10");
    ASSERT_TRUE(WaitForPane("Are you sure you want to exit")) << Pane();
    Tmux("send-keys -t 0 Enter");
    EXPECT_EQ(ExitCode(), 0) << Pane();
}

TEST_F(QvhostWithProgram, BackspaceTypedToAChildErasesOneWholeCharacter) {
    WriteFile(dir + "/rd.sh", "echo reading; read x; read y; echo \"[$x][$y]\" > out.txt\n");
    fs::create_directories(dir + "/panel");
    fs::rename(dir + "/rd.sh", dir + "/panel/rd.sh");
    StartProgram(100, 30);
    ASSERT_TRUE(WaitForPane("rd.sh")) << Pane();
    Tmux("send-keys -t 0 -l 'sh rd.sh'");
    Tmux("send-keys -t 0 Enter");
    ASSERT_TRUE(WaitForPane("reading\n")) << Pane();
    Tmux("send-keys -t 0 -l abc");
    Tmux("send-keys -t 0 BSpace");
    Tmux("send-keys -t 0 -l d");
    Tmux("send-keys -t 0 Enter");
    // A character of two bytes goes whole.
    Tmux("send-keys -t 0 -l 'x\xD0\xB6'");
    Tmux("send-keys -t 0 BSpace");
    Tmux("send-keys -t 0 -l y");
    Tmux("send-keys -t 0 Enter");
    std::string written;
    EXPECT_TRUE(WaitFor([&] {
        std::ifstream in(dir + "/panel/out.txt");
        std::getline(in, written);
        return written == "[abd][xy]";
    })) << written << "\n"
        << Pane();
}

TEST_F(QvhostWithProgram, CdTildeGoesToTheHomeFolder) {
    fs::create_directories(dir + "/home/notes");
    WriteFile(dir + "/home/home-marker", "x");
    WriteFile(dir + "/home/notes/notes-marker", "x");
    fs::create_directories(dir + "/appdata");
    fs::create_directories(dir + "/panel/target-sub");
    const char* binary = std::getenv("QV_BINARY_DIR");
    fs::remove(dir + "/quorvane");
    fs::copy_file(std::string(binary) + "/bin/quorvane", dir + "/quorvane");
    Launch("TERM=xterm-256color QUORVANE_DRIVES=C=/ 'APPDATA=" + Windows(dir + "/appdata") + "' 'HOME=" + dir +
               "/home'",
           PanelArgs(), 100, 30);
    ASSERT_TRUE(WaitForPane("target-sub")) << Pane();
    Tmux("send-keys -t 0 -l 'cd ~'");
    Tmux("send-keys -t 0 Enter");
    ASSERT_TRUE(WaitForPane("home-marker")) << Pane();
    // The panel's title names the home folder.
    EXPECT_EQ(Find("\\home ").first, 0) << Pane();
    Tmux("send-keys -t 0 -l 'cd ~/notes'");
    Tmux("send-keys -t 0 Enter");
    ASSERT_TRUE(WaitForPane("notes-marker")) << Pane();
    EXPECT_EQ(Find("\\home\\notes ").first, 0) << Pane();
}

TEST_F(QvhostWithProgram, AResizeRedrawsTheViewerTheEditorAndTheHelpWhole) {
    std::string text;
    for (int i = 1; i <= 200; ++i) {
        text += "line " + std::to_string(i) + " of the file\n";
    }
    fs::create_directories(dir + "/panel");
    WriteFile(dir + "/panel/long.txt", text);
    StartProgram(120, 40);
    ASSERT_TRUE(WaitForPane("long.txt")) << Pane();
    // The rows of the pane.
    auto rows = [&] {
        std::vector<std::string> all;
        std::istringstream in(Pane());
        for (std::string row; std::getline(in, row);) {
            all.push_back(row);
        }
        return all;
    };
    // Text on a row below the 30 the smaller terminal had, and the key bar
    // on the last of 40.
    auto drawnWhole = [&] {
        const std::vector<std::string> all = rows();
        if (all.size() < 40 || all[39].find("10") == std::string::npos || all[39].find("Quit") == std::string::npos) {
            return false;
        }
        for (int y = 31; y < 37; ++y) {
            if (all[y].find_first_not_of(' ') != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    // The panels from the first row to their bottom frame, the command line
    // and the key bar.
    auto panelsWhole = [&] {
        const std::vector<std::string> all = rows();
        if (all.size() < 40 || all[0].rfind("\u2554", 0) != 0 || all[37].rfind("\u255A", 0) != 0 ||
            all[39].find("10Quit") == std::string::npos) {
            return false;
        }
        for (int y = 1; y < 37; ++y) {
            if (all[y].rfind("\u2551", 0) != 0 && all[y].rfind("\u255F", 0) != 0) {
                return false;
            }
        }
        return true;
    };
    ASSERT_TRUE(WaitFor(panelsWhole)) << Pane();
    Tmux("send-keys -t 0 M-l");
    ASSERT_TRUE(WaitForPane("Search: l")) << Pane();
    struct Case {
        const char* key;
        const char* shows;
    };
    const Case cases[] = {{"F3", "line 1 of the file"}, {"F4", "line 1 of the file"}, {"F1", "Quorvane/W"}};
    for (const Case& c : cases) {
        Tmux(std::string("send-keys -t 0 ") + c.key);
        ASSERT_TRUE(WaitForPane(c.shows)) << c.key << "\n" << Pane();
        ASSERT_TRUE(WaitFor([&] { return rows().size() >= 40 && Find(c.shows).first < 10; })) << c.key << "\n"
                                                                                              << Pane();
        // Smaller, then back at once.
        Tmux("resize-window -t 0 -x 100 -y 30");
        Tmux("resize-window -t 0 -x 120 -y 40");
        EXPECT_TRUE(WaitFor(drawnWhole)) << c.key << "\n" << Pane();
        EXPECT_NE(Pane().find(c.shows), std::string::npos) << c.key << "\n" << Pane();
        Tmux("send-keys -t 0 Escape");
        EXPECT_TRUE(WaitFor(panelsWhole)) << c.key << "\n" << Pane();
    }
}

// Scripts that never end by themselves; each says "started" (the printing
// one over and over) once its loop runs. The printing one pauses a little
// between lines: qvhost built with the sanitizers falls far behind output
// without end (the scripted host's test runs it without the pause).
const char* const EndlessScripts[] = {
    "println(\"started\");\nwhile (true) {}\n",
    "while (true) { println(\"started\"); sleep(20); }\n",
    "println(\"started\");\nm = {};\ni = 0;\nwhile (true) { m[i] = i; i++; }\n",
};

TEST_F(QvhostWithProgram, CtrlCTypedInTheTerminalStopsAnEndlessScript) {
    for (const char* script : EndlessScripts) {
        SCOPED_TRACE(script);
        // Run with the option: the error line stays on the terminal, and the
        // exit code says the script failed.
        fs::create_directories(dir + "/panel");
        WriteFile(dir + "/panel/loop.qvs", script);
        WriteFile(dir + "/run.ini", "[General Options]\r\nPauseAfterRun=on\r\n");
        StartProgram(100, 30, "-s '" + Windows(dir + "/panel/loop.qvs") + "'");
        ASSERT_TRUE(WaitForPane("started")) << Pane();
        Tmux("send-keys -t 0 C-c");
        EXPECT_TRUE(WaitForPane("User Break")) << Pane();
        EXPECT_EQ(ExitCode(), 1);

        // Typed on the command line: the break, then the program goes on,
        // and in the panels Ctrl-C is the name case command again.
        StartProgram(100, 30, PanelArgs() + " '" + Windows(dir + "/run.ini") + "'");
        ASSERT_TRUE(WaitForPane("loop.qvs")) << Pane();
        // A bare name is looked for on the script path and PATH only.
        Tmux("send-keys -t 0 -l ./loop.qvs");
        Tmux("send-keys -t 0 Enter");
        ASSERT_TRUE(WaitForPane("started")) << Pane();
        Tmux("send-keys -t 0 C-c");
        EXPECT_TRUE(WaitForPane("User Break")) << Pane();
        ASSERT_TRUE(WaitForPane("Press any key to continue")) << Pane();
        Tmux("send-keys -t 0 Escape");
        ASSERT_TRUE(WaitForPane("10Quit")) << Pane();
        Tmux("send-keys -t 0 Down");
        Tmux("send-keys -t 0 C-c");
        EXPECT_TRUE(WaitForPane("Change case of")) << Pane();
    }
}

}  // namespace
