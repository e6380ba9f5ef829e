// The real program under the scripted host: start-up with a fresh data
// folder, the key bar and its shift label sets, the clock, command-line
// editing, quitting, resizing, and the options that end it early.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/strings/Utf8Codec.h"
#include "console/KeyCodes.h"
#include "tests/support/ProgramTest.h"

namespace {

using qvhost::ScreenModel;
using qvhost::ScriptedHost;

bool MatchesClockPattern(const std::string& text, const std::string& pattern) {
    if (text.size() != pattern.size()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        bool digit = c >= '0' && c <= '9';
        bool ok = (pattern[i] == 'h' && (digit || c == ' ')) || (pattern[i] == 'd' && digit) ||
                  (pattern[i] == 's' && (c == ':' || c == ' ')) || (pattern[i] == 'm' && (c == 'a' || c == 'p'));
        if (!ok) {
            return false;
        }
    }
    return true;
}

// The program with both panels on T:\work and the arguments of the test after them.
class MainProgramTest : public qvtest::ProgramTest {
protected:
    ScriptedHost::Options Options(const std::vector<std::string>& args = {}) const {
        std::vector<std::string> all = {"-l", "T:\\work", "-r", "T:\\work"};
        all.insert(all.end(), args.begin(), args.end());
        return ProgramTest::Options(all);
    }

    // The program on a screen of the size, which changes only when the test
    // sends another.
    ScriptedHost& LaunchSized(int columns, int rows) {
        ScriptedHost::Options options = Options();
        options.columns = columns;
        options.rows = rows;
        options.sizeFixed = true;
        return Launch(options);
    }

    // The main loop has drawn its first pass: the key bar and the prompt.
    bool WaitForKeyBar(ScriptedHost&) { return FirstScreenShown(); }

    // Runs the program with its standard error going to a file; the exit
    // code, and what it wrote there.
    int RunCapturingErrors(ScriptedHost::Options options, std::string& errors) {
        options.errorFile = PathOf("stderr.txt");
        int code = Launch(options).WaitExit();
        errors = Read("stderr.txt");
        if (qvtest::OnWindowsLeg()) {
            // A Windows program's text-mode output ends its lines with CR LF.
            for (size_t at; (at = errors.find("\r\n")) != std::string::npos;) {
                errors.erase(at, 1);
            }
        }
        return code;
    }

    static std::string Row(ScriptedHost& host, int y) {
        ScreenModel screen = host.Snapshot();
        return screen.RowText(y < 0 ? screen.Rows() + y : y);
    }

    // Waits until the command line (the row above the key bar) ends its text
    // with `text` after the prompt.
    static bool WaitForCommandLine(ScriptedHost& host, const std::string& text) {
        return host.WaitFor([&](const ScreenModel& s) {
            std::string row = s.RowText(s.Rows() - 2);
            size_t prompt = row.find('>');
            if (prompt == std::string::npos) {
                return false;
            }
            std::string line = row.substr(prompt + 1);
            line.erase(line.find_last_not_of(' ') + 1);
            return line == text;
        });
    }
};

TEST_F(MainProgramTest, StartsWithAFreshDataFolderAndQuitsOnF10AfterTheQuestion) {
    ScriptedHost& host = Launch(Options());
    ASSERT_TRUE(WaitForKeyBar(host)) << host.ScreenText();
    EXPECT_NE(Row(host, -1).find("1Help"), std::string::npos);
    EXPECT_NE(Row(host, -1).find("8Delete"), std::string::npos);
    EXPECT_NE(Row(host, -2).find("T:\\work>"), std::string::npos) << host.ScreenText();

    // Cancel keeps the program running.
    host.SendKey(KEY_F10);
    ASSERT_TRUE(host.WaitForText("Are you sure you want to exit Quorvane ?")) << host.ScreenText();
    host.SendKey(KEY_ESC);
    ASSERT_TRUE(host.WaitFor([](const ScreenModel& s) { return s.Dump().find("Are you sure") == std::string::npos; }));
    host.SendKey(KEY_F10);
    ASSERT_TRUE(host.WaitForText("Are you sure you want to exit Quorvane ?"));
    host.SendKey(KEY_ENTER, KEY_ENTER);
    EXPECT_EQ(host.WaitExit(), 0);
}

TEST_F(MainProgramTest, QuitsAtOnceWhenTheQuitConfirmationIsOff) {
    ScriptedHost& host = Launch(Options({Ini("Confirmations=8\r\n")}));
    ASSERT_TRUE(WaitForKeyBar(host)) << host.ScreenText();
    host.SendKey(KEY_F10);
    EXPECT_EQ(host.WaitExit(), 0);
}

TEST_F(MainProgramTest, KeyBarClickPressesTheKeyOnlyWhenReleasedOverTheSameSlot) {
    const int Press = 1;
    const int Release = 2;
    ScriptedHost& host = Launch(Options());
    ASSERT_TRUE(WaitForKeyBar(host));
    // Pressed on F10, released over F9: nothing.
    host.SendMouse(Press, 1, 75, 24);
    host.SendMouse(Release, 1, 70, 24);
    // The panels read the keys after the click: no question took them.
    ASSERT_TRUE(PanelsTakeKeysAgain()) << host.ScreenText();
    EXPECT_EQ(host.Snapshot().Dump().find("Are you sure"), std::string::npos);
    host.SendMouse(Press, 1, 75, 24);
    host.SendMouse(Release, 1, 76, 24);
    ASSERT_TRUE(host.WaitForText("Are you sure you want to exit Quorvane ?")) << host.ScreenText();
    host.SendKey(KEY_ENTER, KEY_ENTER);
    EXPECT_EQ(host.WaitExit(), 0);
}

TEST_F(MainProgramTest, DoubleClickOnADirectoryEntersIt) {
    const int DoubleClick = 4;
    MakeFolder("work/sub");
    ScriptedHost& host = Launch(Options());
    ASSERT_TRUE(WaitForKeyBar(host));
    // Row 1 holds "..", row 2 the directory.
    host.SendMouse(DoubleClick, 1, 5, 2);
    EXPECT_TRUE(host.WaitFor([](const ScreenModel& s) { return s.RowText(23).find("T:\\work\\sub>") == 0; }))
        << host.ScreenText();
}

TEST_F(MainProgramTest, EndsWhenTheHostClosesItsInput) {
    ScriptedHost& host = Launch(Options());
    ASSERT_TRUE(WaitForKeyBar(host));
    host.CloseInput();
    EXPECT_EQ(host.WaitExit(), 0);
}

TEST_F(MainProgramTest, KeyBarShowsTheLabelsOfTheShiftKeysHeld) {
    ScriptedHost& host = Launch(Options());
    ASSERT_TRUE(WaitForKeyBar(host));
    struct TCase {
        int shift;
        const char* label;
    };
    const TCase cases[] = {
        {1, "9EGA Ln"}, {2, "4Exten"}, {4, "1Manual"}, {5, "4BriefW"}, {6, "5SymLnk"}, {0, "6RenMov"},
    };
    for (const TCase& c : cases) {
        // A key event of code 0 carries only a new shift state.
        host.SendKey(0, 0, c.shift);
        EXPECT_TRUE(host.WaitFor([&](const ScreenModel& s) {
            return s.RowText(s.Rows() - 1).find(c.label) != std::string::npos;
        })) << c.shift
            << "\n"
            << host.ScreenText();
    }
    // Slot 3 of the Alt set at cells 16 to 23 on an 80-column screen.
    host.SendKey(0, 0, SHIFT_ALT);
    ASSERT_TRUE(host.WaitFor([](const ScreenModel& s) { return s.RowText(24, 16, 7) == "3View.."; }))
        << host.ScreenText();
}

// A host reports the shift keys held by a key event that carries no key:
// code 0, or KEY_IGNORED. Either way the key bar shows the labels of what is
// held, and the plain ones once it is released.
TEST_F(MainProgramTest, KeyBarFollowsTheShiftKeysAHostReportsHeld) {
    ScriptedHost& host = Launch(Options());
    ASSERT_TRUE(WaitForKeyBar(host));
    struct TCase {
        int shift;
        std::vector<std::string> labels;  // in the order the bar shows them
    };
    const TCase cases[] = {
        {SHIFT_ALT, {"1Left", "2Right", "5DStore"}},
        {0, {"1Help", "2Menu", "5Copy"}},
        {SHIFT_CTRL, {"3Name", "4Exten", "5Time"}},
        {0, {"1Help", "2Menu", "5Copy"}},
    };
    for (int code : {0, KEY_IGNORED}) {
        for (const TCase& c : cases) {
            host.SendKey(code, 0, c.shift);
            EXPECT_TRUE(host.WaitFor([&](const ScreenModel& s) {
                std::string bar = s.RowText(s.Rows() - 1);
                size_t at = 0;
                for (const std::string& label : c.labels) {
                    at = bar.find(label, at);
                    if (at == std::string::npos) {
                        return false;
                    }
                }
                return true;
            })) << "code " << code << ", shift " << c.shift << "\n"
                << host.ScreenText();
        }
    }
}

// A command whose dialog read the keys after it: once it is done, the bar
// shows the labels of what the last key held (nothing), not those of the key
// that opened the dialog, nor of an Alt letter used in it.
TEST_F(MainProgramTest, KeyBarShowsWhatIsHeldAfterACommandsDialog) {
    Write("work/a.txt", "a");
    MakeFolder("other");
    struct TStep {
        int key;
        int shift;
    };
    struct TCase {
        const char* what;
        std::vector<TStep> opening;  // keys in the panels
        const char* dialog;
        std::vector<TStep> inDialog;  // keys in the dialog, the last one ends it
    };
    const TCase cases[] = {
        {"Ctrl-K", {{KEY_CTRL_K, SHIFT_CTRL}}, " Directory Compare ", {{KEY_ENTER, 0}}},
        {"Alt-S in the copy dialog",
         {{KEY_HOME, 0}, {KEY_DOWN, 0}, {KEY_F5, 0}},
         "Copy \"a.txt\" to",
         {{KeyAltLetter('s'), SHIFT_ALT}, {KEY_ENTER, 0}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedHost& host = Launch(ProgramTest::Options({"-l", "T:\\work", "-r", "T:\\other"}));
        ASSERT_TRUE(WaitForKeyBar(host));
        for (const TStep& step : c.opening) {
            host.SendKey(step.key, step.key < 256 ? step.key : 0, step.shift);
        }
        ASSERT_TRUE(Shows(c.dialog)) << host.ScreenText();
        for (const TStep& step : c.inDialog) {
            host.SendKey(step.key, step.shift == SHIFT_ALT ? 's' : (step.key < 256 ? step.key : 0), step.shift);
        }
        ASSERT_TRUE(Gone(c.dialog)) << host.ScreenText();
        EXPECT_TRUE(host.WaitFor([](const ScreenModel& s) {
            const std::string bar = s.RowText(s.Rows() - 1);
            return bar.find("1Help") != std::string::npos && bar.find("3View ") != std::string::npos &&
                   bar.find("5Copy") != std::string::npos;
        })) << host.ScreenText();
    }
}

TEST_F(MainProgramTest, ClockShowsTheTimeInBothModes) {
    struct TCase {
        const char* mode;
        int width;
        const char* pattern;
    };
    // h: a blank or a digit, d: a digit, s: ':' or a blank, m: 'a' or 'p'.
    const TCase cases[] = {
        {"24", 5, "hdsdd"},
        {"12", 6, "hdsddm"},
    };
    for (const TCase& c : cases) {
        ScriptedHost& host = Launch(Options({Ini(std::string("Clock=on\r\nTimeMode=") + c.mode + "\r\n")}));
        ASSERT_TRUE(WaitForKeyBar(host));
        EXPECT_TRUE(host.WaitFor([&](const ScreenModel& s) {
            return MatchesClockPattern(s.RowText(0, 80 - c.width, c.width), c.pattern);
        })) << c.mode
            << "\n"
            << host.ScreenText();
        host.CloseInput();
        EXPECT_EQ(host.WaitExit(), 0);
    }
}

TEST_F(MainProgramTest, CommandLineEditsTypedText) {
    ScriptedHost& host = Launch(Options());
    ASSERT_TRUE(WaitForKeyBar(host));
    host.SendText("copy one two");
    ASSERT_TRUE(WaitForCommandLine(host, "copy one two")) << host.ScreenText();
    host.SendKey(KEY_CTRL_LEFT);
    host.SendKey(KEY_BACKSPACE);
    ASSERT_TRUE(WaitForCommandLine(host, "copy onetwo"));
    host.SendText(" X");
    ASSERT_TRUE(WaitForCommandLine(host, "copy one Xtwo"));
    host.SendKey(KEY_CTRL_HOME);
    host.SendKey(KEY_DELETE);
    ASSERT_TRUE(WaitForCommandLine(host, "opy one Xtwo"));
    // Word right stops at the end of the word ("BriefWordRight" is on by default).
    host.SendKey(KEY_CTRL_RIGHT);
    host.SendText("_");
    ASSERT_TRUE(WaitForCommandLine(host, "opy_ one Xtwo")) << host.ScreenText();
    // The cursor stands after the inserted character ("T:\work>" and "opy_").
    EXPECT_TRUE(host.WaitFor([](const ScreenModel& s) { return s.CursorY() == 23 && s.CursorX() == 12; }))
        << host.Snapshot().Dump();
    // Esc clears the line.
    host.SendKey(KEY_ESC);
    ASSERT_TRUE(WaitForCommandLine(host, ""));
}

TEST_F(MainProgramTest, CommandHistoryRecallsEnteredLines) {
    ScriptedHost& host = Launch(Options({Ini("PauseAfterRun=on\r\n")}));
    ASSERT_TRUE(WaitForKeyBar(host));
    const char* const commands[] = {"first", "second"};
    for (const char* command : commands) {
        host.SendText(command);
        ASSERT_TRUE(WaitForCommandLine(host, command));
        host.SendKey(KEY_ENTER, KEY_ENTER);
        // No such program: the interpreter says so; a key brings the panels back.
        ASSERT_TRUE(host.WaitForText("Press any key to continue")) << host.ScreenText();
        host.SendText("x");
        ASSERT_TRUE(host.WaitForTextGone("Press any key to continue"));
        ASSERT_TRUE(WaitForCommandLine(host, ""));
    }
    host.SendText("draft");
    host.SendKey(KEY_CTRL_E);  // Ctrl-E: previous command
    ASSERT_TRUE(WaitForCommandLine(host, "second"));
    host.SendKey(KEY_CTRL_E);
    ASSERT_TRUE(WaitForCommandLine(host, "first"));
    host.SendKey(KEY_CTRL_E);
    ASSERT_TRUE(WaitForCommandLine(host, "draft"));
    host.SendKey(KEY_CTRL_X);  // next command
    ASSERT_TRUE(WaitForCommandLine(host, "first"));
}

TEST_F(MainProgramTest, ResizeLaysTheScreenOutAgainAtLeast80By25) {
    ScriptedHost::Options options = Options();
    options.columns = 100;
    options.rows = 30;
    ScriptedHost& host = Launch(options);
    ASSERT_TRUE(host.WaitFor([](const ScreenModel& s) { return s.RowText(29).find("10Quit") != std::string::npos; }))
        << host.ScreenText();
    host.SendResize(70, 20);
    EXPECT_TRUE(host.WaitFor([](const ScreenModel& s) {
        return s.Columns() == 80 && s.Rows() == 25 && s.RowText(24).find("10Quit") != std::string::npos &&
               s.RowText(23).find("T:\\work>") != std::string::npos;
    })) << host.ScreenText();
    // Several resizes in a row: the last size wins.
    host.SendResize(90, 30);
    host.SendResize(120, 40);
    EXPECT_TRUE(host.WaitFor([](const ScreenModel& s) {
        return s.Columns() == 120 && s.Rows() == 40 && s.RowText(39).find("10Quit") != std::string::npos;
    })) << host.ScreenText();
}

bool AnyRowHas(const ScreenModel& s, const std::string& text) {
    for (int y = 0; y < s.Rows(); y++) {
        if (s.RowText(y).find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// A dialog keeps its place when the size changes under it; the panels are
// laid out for the new size once it is gone.
TEST_F(MainProgramTest, ASizeChangeDuringADialogIsAppliedWhenTheDialogEnds) {
    ScriptedHost& host = Launch(Options());
    ASSERT_TRUE(WaitForKeyBar(host));
    host.SendKey(KEY_ALT_F5);
    ASSERT_TRUE(host.WaitFor([](const ScreenModel& s) { return AnyRowHas(s, " Stored Paths "); })) << host.ScreenText();
    host.SendResize(100, 30);
    // The dialog still takes its keys.
    host.SendKey(KEY_ESC, KEY_ESC);
    EXPECT_TRUE(host.WaitFor([](const ScreenModel& s) {
        return s.Columns() == 100 && s.Rows() == 30 && s.RowText(29).find("10Quit") != std::string::npos &&
               !AnyRowHas(s, " Stored Paths ");
    })) << host.ScreenText();
}

TEST_F(MainProgramTest, AbsurdSizesAndPointsFromTheHostChangeNothing) {
    ScriptedHost& host = Launch(Options());
    ASSERT_TRUE(WaitForKeyBar(host)) << host.ScreenText();
    const int32_t far = 2147483647, near = -2147483647 - 1;
    const int32_t points[][2] = {{near, near}, {far, far}, {near, 5}, {5, far}, {-1, -1}};
    // In the main loop, then over a dialog.
    for (bool dialog : {false, true}) {
        SCOPED_TRACE(dialog ? "dialog" : "main loop");
        host.SendResize(far, 25);
        host.SendResize(1001, 1001);
        host.SendResize(near, near);
        // The scripted host's own screen took those sizes as best it could;
        // a sane one brings it back to what the program still shows.
        host.SendResize(80, 25);
        if (dialog) {
            host.SendKey(KEY_F10);
            ASSERT_TRUE(host.WaitForText("Are you sure you want to exit Quorvane ?")) << host.ScreenText();
        }
        for (const auto& point : points) {
            for (int32_t kind : {1, 2, 3, 4, 5}) {
                host.SendMouse(kind, kind == 5 ? -1 : 1, point[0], point[1]);
            }
        }
        if (dialog) {
            host.SendKey(KEY_ESC);
            ASSERT_TRUE(host.WaitFor([](const ScreenModel& s) {
                return s.Dump().find("Are you sure") == std::string::npos;
            })) << host.ScreenText();
        }
    }
    // Still running, laid out for the last size that a screen can have.
    host.SendResize(100, 30);
    host.SendText("alive");
    EXPECT_TRUE(host.WaitFor([](const ScreenModel& s) {
        return s.Columns() == 100 && s.Rows() == 30 && s.RowText(29).find("10Quit") != std::string::npos &&
               s.RowText(28).find(">alive") != std::string::npos;
    })) << host.ScreenText();
}

TEST_F(MainProgramTest, ExitDirectoryFileHoldsTheDriveAndCdLines) {
    MakeFolder("work/sub");
    ScriptedHost::Options options = Options({Ini("Confirmations=8\r\n"), "-x", "T:\\go.bat"});
    options.args[1] = "T:\\work\\sub";
    ScriptedHost& host = Launch(options);
    ASSERT_TRUE(WaitForKeyBar(host));
    host.SendKey(KEY_F10);
    ASSERT_EQ(host.WaitExit(), 0);
    EXPECT_EQ(Read("go.bat"), "T:\r\ncd \"\\work\\sub\"\r\n");
}

TEST_F(MainProgramTest, ExitDirectoryFileRefusesANameABatchLineCannotQuote) {
    // '"' and control characters cannot reach a panel (the paths refuse them);
    // '%' can, and would expand inside the quotes.
    const std::string name = "x%PATH% & echo pwned";
    ASSERT_EQ(mkdir((root + "/work/" + name).c_str(), 0700), 0);
    Write("go.bat", "older");
    ScriptedHost::Options options = Options({Ini("Confirmations=8\r\n"), "-x", "T:\\go.bat"});
    options.args[1] = "T:\\work\\" + name;
    options.errorFile = PathOf("stderr.txt");
    ScriptedHost& host = Launch(options);
    EXPECT_TRUE(WaitForKeyBar(host)) << host.ScreenText();
    host.SendKey(KEY_F10);
    int code = host.WaitExit();
    std::string errors = Read("stderr.txt");
    EXPECT_NE(code, 0);
    EXPECT_NE(errors.find("-x: the directory T:\\work\\" + name + " is not written"), std::string::npos) << errors;
    EXPECT_EQ(Read("go.bat"), "older");
}

TEST_F(MainProgramTest, OptionErrorsGoToStandardErrorWithExitCode1) {
    std::string errors;
    ScriptedHost::Options noFile = Options();
    noFile.args = {"-v"};
    EXPECT_EQ(RunCapturingErrors(noFile, errors), 1);
    EXPECT_EQ(errors, "No file specified\n");

    ScriptedHost::Options usage = Options();
    usage.args = {"-h", "host"};
    EXPECT_EQ(RunCapturingErrors(usage, errors), 1);
    EXPECT_EQ(errors.rfind("Usage:\tqv [ini_file] [-v|-e file_name]", 0), 0u) << errors;
    EXPECT_NE(errors.find("\t-s: run a script\n"), std::string::npos);
}

// The host is asked for a screen size at the start only when the settings
// want one it does not have: each question waits for the host's answer
// before the first screen.
TEST_F(MainProgramTest, TheStartAsksTheHostForAScreenSizeOnlyWhenTheSettingsWantAnother) {
    Write("work/view.txt", "the first line of the file\n");
    const struct {
        const char* iniLines;
        int requests;
        int rows;
    } cases[] = {
        {"", 0, 25},
        {"Lines=25\r\nColumns=80\r\n", 0, 25},
        {"Lines=30\r\n", 1, 30},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args;
        if (*c.iniLines != '\0') {
            args.push_back(Ini(c.iniLines));
        }
        args.insert(args.end(), {"-v", "T:\\work\\view.txt"});
        ScriptedHost& host = Launch(ProgramTest::Options(args));
        ASSERT_TRUE(host.WaitFor([&](const ScreenModel& s) {
            return s.Rows() == c.rows && RowOf(s, "the first line of the file") >= 0 &&
                   s.RowText(c.rows - 1).find("Quit") != std::string::npos;
        })) << c.iniLines << host.ScreenText();
        EXPECT_EQ(host.RequestCount(7), c.requests) << c.iniLines;
        host.SendKey(KEY_ESC);
        EXPECT_EQ(host.WaitExit(), 0) << c.iniLines;
    }
}

}  // namespace

TEST_F(MainProgramTest, AMalformedDriveMapStopsTheRunNamingTheVariableAndTheItem) {
    if (qvtest::OnWindowsLeg()) {
        // Not a test of the Windows program, whose drives are the system's own.
        qvtest::CountInWindowsLeg(false);
        GTEST_SKIP() << "the drive map is read by the Linux layer only";
    }
    const struct {
        std::string drives;
        std::string item;  // what the error quotes
    } cases[] = {
        {"C=/;1=/", "\"1=/\""},
        {"CC=/tmp;T=" + root, "\"CC=/tmp\""},
        {"=", "\"=\""},
        {"C=/;C=", "\"C=\""},
        {"C=relative/folder", "\"C=relative/folder\""},
        {"C=/;T=" + root + ";c=/tmp", "given twice (\"c=/tmp\")"},
    };
    for (const auto& c : cases) {
        ScriptedHost::Options options = Options();
        options.env["QUORVANE_DRIVES"] = c.drives;
        std::string errors;
        EXPECT_NE(RunCapturingErrors(options, errors), 0) << c.drives;
        EXPECT_EQ(errors.rfind("QUORVANE_DRIVES: ", 0), 0u) << c.drives << ": " << errors;
        EXPECT_NE(errors.find(c.item), std::string::npos) << c.drives << ": " << errors;
        // One line, not one complaint per path the program tried.
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    }
}

namespace {

// Keys typed while the two panels of the start-up are still being read wait
// in the host's queue and are acted on, in their order, once the main loop
// runs: none is taken for the reads' Ctrl-C poll and dropped.
TEST_F(MainProgramTest, KeysTypedDuringTheStartupReadsAreKept) {
    for (const char* side : {"left", "right"}) {
        MakeFolder(side);
        for (int i = 0; i < 8000; i++) {
            std::string name = PathOf(std::string(side) + "/file" + std::to_string(i) + ".txt");
            int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            ASSERT_GE(fd, 0) << name;
            close(fd);
        }
    }
    ScriptedHost& host = Launch(ProgramTest::Options({"-l", "T:\\left", "-r", "T:\\right"}));
    host.SendText("echo kept");
    host.SendKey(KEY_LEFT);
    host.SendText("X");
    ASSERT_TRUE(KeyBarShown(30000)) << host.ScreenText();
    EXPECT_TRUE(WaitForCommandLine(host, "echo kepXt")) << host.ScreenText();
    // Both panels show their folders.
    ScreenModel screen = host.Snapshot();
    EXPECT_GE(RowOf(screen, "file0.txt"), 0) << host.ScreenText();
}

// Shift+F4 asks for a name: its buttons lie inside the dialog's frame,
// which closes on the row below them.
TEST_F(MainProgramTest, TheTypedFileDialogHoldsItsButtonsInsideItsFrame) {
    ScriptedHost& host = Launch(Options());
    ASSERT_TRUE(WaitForKeyBar(host)) << host.Snapshot().Dump();
    host.PressKey("Shift+F4");
    ASSERT_TRUE(Shows("Edit the file:")) << host.Snapshot().Dump();
    ASSERT_TRUE(Shows("Cancel")) << host.Snapshot().Dump();
    const ScreenModel screen = host.Snapshot();
    const int label = RowOf(screen, "Edit the file:");
    const int buttons = RowOf(screen, "Cancel");
    ASSERT_GT(buttons, label) << screen.Dump();
    // The frame's left and right edges on every row from the label to the
    // buttons, its bottom corners on the row below them.
    const std::string labelRow = screen.RowText(label);
    const int left = static_cast<int>(Utf8ToUtf32(labelRow.substr(0, labelRow.find("Edit the file:"))).size()) - 2;
    ASSERT_GE(left, 0) << screen.Dump();
    const int right = left + 73;
    for (int y = label; y <= buttons; ++y) {
        EXPECT_EQ(screen.At(left, y).ch, U'\u2551') << "row " << y << "\n" << screen.Dump();
        EXPECT_EQ(screen.At(right, y).ch, U'\u2551') << "row " << y << "\n" << screen.Dump();
    }
    EXPECT_EQ(screen.At(left, buttons + 1).ch, U'\u255A') << screen.Dump();
    EXPECT_EQ(screen.At(right, buttons + 1).ch, U'\u255D') << screen.Dump();
    host.PressKey("Esc");
    EXPECT_TRUE(Gone("Edit the file:")) << host.Snapshot().Dump();
}

// A dialog keeps its place while the terminal is made smaller and then
// larger again at once: nothing of it, nor of the panels under it, stays
// blank; once it is gone the panels fill the size.
TEST_F(MainProgramTest, ADialogOpenDuringAResizeIsShownWholeAndThePanelsFollowAfterIt) {
    ScriptedHost::Options options = Options();
    options.columns = 120;
    options.rows = 40;
    options.sizeFixed = true;
    ScriptedHost& host = Launch(options);
    ASSERT_TRUE(WaitForKeyBar(host)) << host.Snapshot().Dump();
    host.PressKey("Shift+F4");
    ASSERT_TRUE(Shows("Cancel")) << host.Snapshot().Dump();
    host.SendResize(100, 30);
    host.SendResize(120, 40);
    // The panels' bottom frame below row 30, and the key bar on the last row.
    auto whole = [](const ScreenModel& s) {
        return s.Rows() == 40 && s.RowText(37).rfind("\u255A", 0) == 0 && s.RowText(39).rfind("1", 0) == 0 &&
               RowOf(s, "Edit the file:") >= 0 && RowOf(s, "Cancel") >= 0;
    };
    EXPECT_TRUE(host.WaitFor(whole)) << host.Snapshot().Dump();
    host.PressKey("Esc");
    ASSERT_TRUE(Gone("Edit the file:")) << host.Snapshot().Dump();
    EXPECT_TRUE(host.WaitFor([](const ScreenModel& s) {
        return s.RowText(37).rfind("\u255A", 0) == 0 && s.RowText(39).rfind("1", 0) == 0;
    })) << host.Snapshot().Dump();
}

// Whether a double-line frame has its four corners on the box at (x, y) of
// w x h cells.
bool FrameAt(const ScreenModel& s, int x, int y, int w, int h) {
    return x >= 0 && y >= 0 && x + w <= s.Columns() && y + h <= s.Rows() && s.At(x, y).ch == U'\u2554' &&
           s.At(x + w - 1, y).ch == U'\u2557' && s.At(x, y + h - 1).ch == U'\u255A' &&
           s.At(x + w - 1, y + h - 1).ch == U'\u255D';
}

// The main screen at the screen's size around what lies over it: the
// panels' outer edges on a row, their bottom frame and the key bar.
bool MainScreenWhole(const ScreenModel& s, int edgeRow) {
    const int rows = s.Rows();
    return s.At(0, edgeRow).ch == U'\u2551' && s.At(s.Columns() - 1, edgeRow).ch == U'\u2551' &&
           s.RowText(rows - 3).rfind("\u255A", 0) == 0 && s.RowText(rows - 3).find("\u255D") != std::string::npos &&
           s.RowText(rows - 1).rfind("1", 0) == 0;
}

int CountRows(const ScreenModel& s, const std::string& text) {
    int n = 0;
    for (int y = 0; y < s.Rows(); ++y) {
        n += s.RowText(y).find(text) != std::string::npos ? 1 : 0;
    }
    return n;
}

// F7's dialog (76 x 6, a quarter of the free rows down) stays centred while
// the terminal goes from 120 x 40 to 100 x 30 and back, one size at a time
// and both at once, with the panels and the key bar whole around it at each
// size and once it is gone.
TEST_F(MainProgramTest, ADialogStaysCentredAtEachSizeTheTerminalTakes) {
    ScriptedHost& host = LaunchSized(120, 40);
    ASSERT_TRUE(WaitForKeyBar(host)) << host.Snapshot().Dump();
    host.PressKey("F7");
    ASSERT_TRUE(Shows("Create the directory")) << host.Snapshot().Dump();
    host.SendText("made");
    ASSERT_TRUE(Shows("made")) << host.Snapshot().Dump();
    auto centred = [](int columns, int rows) {
        return [columns, rows](const ScreenModel& s) {
            const int left = (columns - 76) / 2;
            const int top = (rows - 6) / 4;
            return s.Columns() == columns && s.Rows() == rows && FrameAt(s, left, top, 76, 6) &&
                   s.RowText(top + 1, left).rfind("\u2551 Create the directory", 0) == 0 &&
                   s.RowText(top + 2, left).find("made") != std::string::npos &&
                   CountRows(s, "Create the directory") == 1 && MainScreenWhole(s, top + 2);
        };
    };
    ASSERT_TRUE(host.WaitFor(centred(120, 40))) << host.Snapshot().Dump();
    const struct {
        int columns;
        int rows;
        bool waitBetween;
    } steps[] = {{100, 30, true}, {120, 40, true}, {100, 30, false}, {120, 40, true}};
    for (const auto& step : steps) {
        host.SendResize(step.columns, step.rows);
        if (step.waitBetween) {
            EXPECT_TRUE(host.WaitFor(centred(step.columns, step.rows))) << step.columns << "x" << step.rows << "\n"
                                                                        << host.Snapshot().Dump();
        }
    }
    // What was typed went on into the field where the dialog lies now.
    host.SendText("x");
    EXPECT_TRUE(host.WaitFor([](const ScreenModel& s) {
        return s.RowText((40 - 6) / 4 + 2, (120 - 76) / 2).find("madex") != std::string::npos;
    })) << host.Snapshot().Dump();
    host.PressKey("Esc");
    ASSERT_TRUE(Gone("Create the directory")) << host.Snapshot().Dump();
    EXPECT_TRUE(host.WaitFor([](const ScreenModel& s) {
        return s.Columns() == 120 && s.Rows() == 40 && MainScreenWhole(s, 10) && CountRows(s, "made") == 0;
    })) << host.Snapshot().Dump();
}

// A pull-down menu stays under its title, the menu bar spans the width at
// each size, and the panels are whole below them; after Esc the panels fill
// the screen.
TEST_F(MainProgramTest, APullDownMenuStaysUnderItsTitleAtEachSize) {
    ScriptedHost& host = LaunchSized(120, 40);
    ASSERT_TRUE(WaitForKeyBar(host)) << host.Snapshot().Dump();
    host.PressKey("F9");
    ASSERT_TRUE(Shows("    Left    Files    Commands    Options    Right")) << host.Snapshot().Dump();
    host.PressKey("Right");
    host.PressKey("Down");
    ASSERT_TRUE(Shows("Make Directory")) << host.Snapshot().Dump();
    // The Files menu's frame starts at its title's column; its items begin
    // two columns in.
    const ScreenModel first = host.Snapshot();
    const int item = RowOf(first, "Make Directory");
    ASSERT_GT(item, 1) << first.Dump();
    ASSERT_EQ(first.At(10, 1).ch, U'\u2554') << first.Dump();
    ASSERT_EQ(first.RowText(item, 12).rfind("Make Directory", 0), 0u) << first.Dump();
    const uint8_t barColour = first.At(1, 0).attr;
    auto underTitle = [item, barColour](int columns, int rows) {
        return [=](const ScreenModel& s) {
            return s.Columns() == columns && s.Rows() == rows &&
                   s.RowText(0).rfind("    Left    Files    Commands    Options    Right", 0) == 0 &&
                   s.At(columns - 1, 0).attr == barColour && s.At(columns - 1, 0).ch == U' ' &&
                   s.At(10, 1).ch == U'\u2554' && s.RowText(item, 12).rfind("Make Directory", 0) == 0 &&
                   CountRows(s, "Make Directory") == 1 && MainScreenWhole(s, item);
        };
    };
    const int sizes[][2] = {{100, 30}, {120, 40}};
    for (const auto& size : sizes) {
        host.SendResize(size[0], size[1]);
        EXPECT_TRUE(host.WaitFor(underTitle(size[0], size[1]))) << size[0] << "x" << size[1] << "\n"
                                                                << host.Snapshot().Dump();
    }
    // Esc pulls the menu up, a second one leaves the bar.
    host.PressKey("Esc");
    ASSERT_TRUE(Gone("Make Directory")) << host.Snapshot().Dump();
    host.PressKey("Esc");
    EXPECT_TRUE(host.WaitFor([](const ScreenModel& s) {
        return s.Columns() == 120 && s.Rows() == 40 && s.RowText(0).rfind("\u2554", 0) == 0 && MainScreenWhole(s, 10);
    })) << host.Snapshot().Dump();
}

// The windows that lie over a screen of their own or lay themselves out
// across the screen follow a resize while they are open: the tree chooser
// spans the new width with its search line where the new height puts it,
// and the viewer and the editor are drawn whole under their search, go-to
// and replace dialogs. Each is opened at 80 x 25, grown to 160 x 45 and
// shrunk back, the key bar on the last row at each size, the window shown
// throughout; once it is closed the main screen is whole.
TEST_F(MainProgramTest, WindowsOverTheTreeTheViewerAndTheEditorFollowAResize) {
    std::string text;
    for (int i = 1; i <= 200; ++i) {
        text += "line " + std::to_string(i) + " of the file\n";
    }
    Write("work/text.txt", text);
    struct Case {
        const char* what;
        std::vector<const char*> keys;
        const char* opened;  // on the screen once the keys before the last are done
        const char* shown;   // the window itself
        int closeKeys;       // Esc presses that close it and what it lies over
    };
    const Case cases[] = {
        {"tree chooser", {"Alt+F10"}, nullptr, " Directory Tree ", 1},
        {"viewer search", {"F3", "F7"}, "line 1 of the file", "Search for:", 2},
        {"viewer go-to", {"F3", "Alt+l"}, "line 1 of the file", "Line to go to:", 2},
        {"editor search", {"F4", "F7"}, "line 1 of the file", "Search for:", 2},
        {"editor replace", {"F4", "F8"}, "line 1 of the file", "Replace with:", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedHost& host = LaunchSized(80, 25);
        ASSERT_TRUE(WaitForKeyBar(host)) << host.Snapshot().Dump();
        // The cursor on the file, the only entry after "..": the status row names it.
        host.PressKey("End");
        ASSERT_TRUE(host.WaitFor([](const ScreenModel& s) { return s.RowText(21).find("text.txt") != std::string::npos; }))
            << host.Snapshot().Dump();
        for (size_t k = 0; k < c.keys.size(); ++k) {
            host.PressKey(c.keys[k]);
            if (k + 1 < c.keys.size()) {
                ASSERT_TRUE(Shows(c.opened)) << host.Snapshot().Dump();
            }
        }
        ASSERT_TRUE(Shows(c.shown)) << host.Snapshot().Dump();
        const bool tree = c.opened == nullptr;
        const int sizes[][2] = {{160, 45}, {80, 25}};
        for (const auto& size : sizes) {
            const int columns = size[0];
            const int rows = size[1];
            host.SendResize(columns, rows);
            // Laid out for the size: the chooser's search line six rows above
            // the bottom, its frame to the last column; the text of the file
            // down to the rows above the key bar.
            const std::string bottomLine = "line " + std::to_string(rows - 2) + " of the file";
            EXPECT_TRUE(host.WaitFor([&](const ScreenModel& s) {
                const bool laidOut = tree ? RowOf(s, "Search:") == rows - 6 && s.At(columns - 1, 2).ch == U'\u2557'
                                          : RowOf(s, bottomLine) == rows - 2;
                return s.Columns() == columns && s.Rows() == rows && s.RowText(rows - 1).rfind("1", 0) == 0 &&
                       RowOf(s, c.shown) >= 0 && laidOut;
            })) << columns << "x" << rows << "\n"
                << host.Snapshot().Dump();
        }
        host.SendResize(160, 45);
        for (int i = 0; i < c.closeKeys; ++i) {
            host.PressKey("Esc");
        }
        ASSERT_TRUE(Gone(c.shown)) << host.Snapshot().Dump();
        EXPECT_TRUE(host.WaitFor([](const ScreenModel& s) {
            return s.Columns() == 160 && s.Rows() == 45 && MainScreenWhole(s, 10) && RowOf(s, "line 1 of") < 0;
        })) << host.Snapshot().Dump();
    }
}

}  // namespace
