// Option -s in the real program: the script's output on the screen or in a
// redirected file, its errors, and the exit code.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "console/KeyCodes.h"
#include "tests/support/ProgramTest.h"

namespace qvtest {
namespace {

// A script of the panel's folder named on the line: where a bare name is
// searched on PATH alone, through that folder.
std::string InFolder(const std::string& line) {
    return (OnWindowsLeg() ? "" : "./") + line;
}


class ScriptE2E : public ProgramTest {
protected:
    // The options, with the program started under an address-space limit.
    ScriptedHost::Options UnderAddressSpaceLimit(ScriptedHost::Options options, int megabytes) const {
        const char* build = std::getenv("QV_BINARY_DIR");
        options.args.insert(options.args.begin(),
                            {"-c", "ulimit -v " + std::to_string(megabytes * 1024) + " && exec \"$0\" \"$@\"",
                             std::string(build ? build : ".") + "/bin/quorvane"});
        options.program = "/bin/sh";
        return options;
    }
    // Types a command line and runs it.
    void Type(const std::string& command) {
        host->SendText(command);
        host->PressKey("Enter");
    }
    // Answers the pause after a command; true once the panels are back.
    bool LeaveThePause() {
        if (!Shows("Press any key to continue"))
            return false;
        host->PressKey("Esc");
        // The key bar stands beside the pause line: only the line's going
        // tells that the key was taken.
        return Gone("Press any key to continue") && KeyBarShown();
    }
    // F10 and yes to its question, as a user ends the program; its exit code.
    int QuitNormally() {
        host->SendKey(KEY_F10);
        if (!Shows("Are you sure you want to exit Quorvane ?"))
            return -1;
        host->SendKey(KEY_ENTER, KEY_ENTER);
        return host->WaitExit();
    }
};

// Scripts that never end by themselves. Each says "started" (the printing one
// over and over), so that the break comes while the loop runs.
struct TEndlessScript {
    const char* what;
    const char* text;
};
const TEndlessScript EndlessScripts[] = {
    {"an empty body", "println(\"started\");\nwhile (true) {}\n"},
    {"a printing body", "while (true) { println(\"started\"); }\n"},
    {"a growing map", "println(\"started\");\nm = {};\ni = 0;\nwhile (true) { m[i] = i; i++; }\n"},
    {"an empty for", "println(\"started\");\nfor (;;) {}\n"},
    {"endless calls", "println(\"started\");\nfunc f() { return 1; }\nwhile (f()) {}\n"},
    // its parameter is declared over the variable it was called through
    {"a function value calling itself",
     "println(\"started\");\nf = func(g, n) { return n == 0 ? 0 : g(g, n - 1); };\nwhile (true) f(f, 3);\n"},
};

TEST_F(ScriptE2E, OutputRedirectedToAFileWithArgumentsAndInput) {
    Write("t.qvs", "println(args, \" \", typeOf(stdin));\nfor (l : stdin) println(\"<\", l, \">\");\n");
    Write("in.txt", "first\r\nsecond\r\n");
    ScriptedHost& run = Launch(Options({"-s", "T:\\t.qvs", "a", ">T:\\o.txt", "b"}));
    EXPECT_EQ(0, run.WaitExit());
    EXPECT_EQ("[\"a\",\"b\"] undefined\r\n", Read("o.txt"));

    ScriptedHost& second = Launch(Options({"-s", "T:\\t.qvs", "<T:\\in.txt", "a", ">", "T:\\o2.txt"}));
    EXPECT_EQ(0, second.WaitExit());
    EXPECT_EQ("[\"a\"] list\r\n<first>\r\n<second>\r\n", Read("o2.txt"));
}

TEST_F(ScriptE2E, ARunErrorFollowsTheOutputOfTheLinesBeforeIt) {
    Write("t.qvs", "println(\"line one\");\nprintln(\"line two\");\nx = 1 % 0;\nprintln(\"never\");\n");
    ScriptedHost& run = Launch(Options({"-s", "T:\\t.qvs"}));
    EXPECT_EQ(1, run.WaitExit());
    ScreenModel screen = run.Snapshot();
    int first = RowOf(screen, "line one");
    ASSERT_GE(first, 0) << screen.Dump();
    EXPECT_EQ(first + 1, RowOf(screen, "line two")) << screen.Dump();
    EXPECT_EQ(first + 2, RowOf(screen, "T:\\t.qvs(3): Integer division by zero at col 7")) << screen.Dump();
    EXPECT_EQ(-1, RowOf(screen, "never"));
}

TEST_F(ScriptE2E, ATextErrorOnTheLastLineStopsTheScriptBeforeItRuns) {
    Write("t.qvs", "println(\"line one\");\nprintln(\"line two);\n");
    ScriptedHost& run = Launch(Options({"-s", "T:\\t.qvs"}));
    EXPECT_EQ(1, run.WaitExit());
    ScreenModel screen = run.Snapshot();
    EXPECT_GE(RowOf(screen, "T:\\t.qvs(2): Unterminated literal string at col 9"), 0) << screen.Dump();
    EXPECT_EQ(-1, RowOf(screen, "line one"));
}

TEST_F(ScriptE2E, ScriptsThatAreMissingOrCannotBeRead) {
    ScriptedHost& missing = Launch(Options({"-s", "T:\\none.qvs"}));
    EXPECT_EQ(1, missing.WaitExit());
    EXPECT_GE(RowOf(missing.Snapshot(), "Script T:\\none.qvs not found"), 0) << missing.Dump();

    // A link to nothing is found, but cannot be opened.
    if (OnWindowsLeg()) {
        GTEST_SKIP() << "wine 8 does not show a Linux symbolic link to nothing, so the script is not found";
    }
    ASSERT_EQ(0, symlink(PathOf("gone.qvs").c_str(), PathOf("link.qvs").c_str()));
    ScriptedHost& unreadable = Launch(Options({"-s", "T:\\link.qvs"}));
    EXPECT_EQ(1, unreadable.WaitExit());
    EXPECT_GE(RowOf(unreadable.Snapshot(), "Unable to open source file: T:\\link.qvs"), 0) << unreadable.Dump();
}

// A FIFO or a device has no script to read: opening it would wait for a
// writer, reading it for a line or for ever. Named with or without the
// extension, given to -s or typed, it is refused with the reason.
TEST_F(ScriptE2E, AScriptThatIsNoRegularFileIsRefused) {
    if (OnWindowsLeg()) {
        GTEST_SKIP() << "FIFOs and the zero device are Linux files";
    }
    ASSERT_EQ(0, mkfifo(PathOf("fifo").c_str(), 0600));
    ASSERT_EQ(0, mkfifo(PathOf("pipe.qvs").c_str(), 0600));
    ASSERT_EQ(0, symlink("/dev/zero", PathOf("zero.qvs").c_str()));
    const struct {
        const char* name;
        const char* message;
        bool typedIsAScript;  // a typed command is a script by its extension
    } cases[] = {
        {"T:\\fifo", "Script T:\\fifo is not a regular file", false},
        {"T:\\pipe.qvs", "Unable to open source file: T:\\pipe.qvs: pipe.qvs is not a regular file", true},
        {"T:\\zero.qvs", "Unable to open source file: T:\\zero.qvs: zero.qvs is not a regular file", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHost& run = Launch(Options({"-s", c.name}));
        EXPECT_EQ(1, run.WaitExit());
        EXPECT_GE(RowOf(run.Snapshot(), c.message), 0) << run.Dump();
    }

    Start("PauseAfterRun=on\r\n");
    for (const auto& c : cases) {
        if (!c.typedIsAScript) {
            continue;
        }
        SCOPED_TRACE(std::string("typed ") + c.name);
        Type(c.name);
        EXPECT_TRUE(Shows(c.message)) << host->ScreenText();
        ASSERT_TRUE(LeaveThePause()) << host->ScreenText();
    }
    EXPECT_EQ(0, QuitNormally());
}

// A mask of many stars over long names that it does not match: each name is
// settled at once, so the script ends, and one that tags for ever stops at
// Ctrl-C between two of its statements.
TEST_F(ScriptE2E, TagWithManyStarsOverLongNamesEndsAndStopsAtCtrlC) {
    for (int i = 0; i < 20; i++) {
        Write("work/" + std::string(240, 'a') + std::to_string(i % 10) + (i < 10 ? "b" : "c"), "x");
    }
    Write("work/once.qvs",
          "tag(\"*a*a*a*a*b\", false);\nn = 0;\nfor (e : files()) if (e.tagged) n++;\nprintln(\"tagged \", n);\n");
    Write("work/loop.qvs", "println(\"started\");\nwhile (true) tag(\"*a*a*a*a*b\", false);\n");
    Start("PauseAfterRun=on\r\n");
    Type(InFolder("once.qvs"));
    EXPECT_TRUE(Shows("tagged 10")) << host->ScreenText();
    ASSERT_TRUE(LeaveThePause()) << host->ScreenText();

    Type(InFolder("loop.qvs"));
    ASSERT_TRUE(Shows("started")) << host->ScreenText();
    host->PressKey("Ctrl+c");
    EXPECT_TRUE(Shows("User Break")) << host->ScreenText();
    ASSERT_TRUE(LeaveThePause()) << host->ScreenText();
    EXPECT_EQ(0, QuitNormally());
}

TEST_F(ScriptE2E, CtrlCAndCtrlBreakStopAnEndlessScriptRunWithTheOption) {
    for (const TEndlessScript& script : EndlessScripts) {
        for (bool ctrlBreak : {false, true}) {
            SCOPED_TRACE(std::string(script.what) + (ctrlBreak ? ", Ctrl-Break" : ", Ctrl-C"));
            Write("loop.qvs", script.text);
            ScriptedHost& run = Launch(Options({"-s", "T:\\loop.qvs"}));
            ASSERT_TRUE(run.WaitForText("started")) << run.ScreenText();
            if (ctrlBreak) {
                run.SendKey(KEY_CTRL_BREAK, 0, 2);
            } else {
                run.PressKey("Ctrl+c");
            }
            EXPECT_TRUE(run.WaitForText("User Break")) << run.ScreenText();
            EXPECT_EQ(1, run.WaitExit());
        }
    }
}

TEST_F(ScriptE2E, CtrlCStopsAnEndlessScriptTypedOnTheCommandLineAndStaysAKeyAfterwards) {
    Write("work/alpha.txt", "a");
    for (const TEndlessScript& script : EndlessScripts) {
        SCOPED_TRACE(script.what);
        Write("work/loop.qvs", script.text);
        Start("PauseAfterRun=on\r\n");
        Type(InFolder("loop.qvs"));
        ASSERT_TRUE(Shows("started")) << host->ScreenText();
        host->PressKey("Ctrl+c");
        EXPECT_TRUE(Shows("User Break")) << host->ScreenText();
        ASSERT_TRUE(LeaveThePause()) << host->ScreenText();
        // Back in the panels Ctrl-C is a key again: the name case command
        // (on the file below ".."), not a question to end the program.
        host->WatchText("Terminate Quorvane");
        host->PressKey("Down");
        host->PressKey("Ctrl+c");
        EXPECT_TRUE(Shows("Change case of")) << host->ScreenText();
        // The dialog's Esc brings the panels back (a question would have
        // taken it), and no screen on the way asked.
        host->PressKey("Esc");
        EXPECT_TRUE(Gone("Change case of")) << host->ScreenText();
        EXPECT_TRUE(PanelsTakeKeysAgain()) << host->ScreenText();
        EXPECT_FALSE(host->WaitForSeen("Terminate Quorvane", 0)) << host->ScreenText();
    }
}

TEST_F(ScriptE2E, CtrlCInTheEditorAScriptOpenedIsTheEditorsKey) {
    Write("t.qvs", "edit(\"T:\\\\f.txt\");\nprintln(\"after\");\n");
    Write("f.txt", "one two\n");
    ScriptedHost& run = Launch(Options({"-s", "T:\\t.qvs"}));
    ASSERT_TRUE(run.WaitForText("one two")) << run.ScreenText();
    run.PressKey("Shift+End");
    run.PressKey("Ctrl+c");
    EXPECT_TRUE(run.WaitFor([](const ScreenModel& s) { return s.Clipboard() == U"one two"; })) << run.ScreenText();
    run.PressKey("Esc");
    EXPECT_EQ(0, run.WaitExit()) << run.ScreenText();
    EXPECT_GE(RowOf(run.Snapshot(), "after"), 0) << run.ScreenText();
    EXPECT_EQ(-1, RowOf(run.Snapshot(), "User Break")) << run.ScreenText();
}

// gcc says AddressSanitizer is on with a macro, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define QV_TEST_UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_TEST_UNDER_ADDRESS_SANITIZER 1
#endif
#endif

TEST_F(ScriptE2E, AScriptThatRunsOutOfMemoryEndsWithAnErrorAndTheProgramGoesOn) {
#if defined(QV_TEST_UNDER_ADDRESS_SANITIZER)
    GTEST_SKIP() << "AddressSanitizer reserves far more address space than any limit leaves, and ends the process "
                    "where an allocation would fail; InterpreterLimitsTest runs out of the interpreter's own limit "
                    "instead, and tests/script/bench_script_loop.sh runs this test in the optimised build";
#endif
    if (OnWindowsLeg()) {
        qvtest::CountInWindowsLeg(false);
        GTEST_SKIP() << "the address-space limit is a Linux resource limit of the program started";
    }
    Write("work/grow.qvs", "println(\"started\");\nm = {};\ni = 0;\nwhile (true) { m[i] = i; i++; }\n");
    Write("work/after.qvs", "println(\"still \", \"here\");\n");
    ScriptedHost& run = Launch(UnderAddressSpaceLimit(Options({"-s", "T:\\work\\grow.qvs"}), 256));
    EXPECT_EQ(1, run.WaitExit(60000)) << run.ScreenText();
    EXPECT_GE(RowOf(run.Snapshot(), "T:\\work\\grow.qvs(4): Out of memory at col "), 0) << run.ScreenText();

    // Typed on the command line: the error, and the program takes the next command.
    std::string ini = Ini("PauseAfterRun=on\r\n");
    Launch(UnderAddressSpaceLimit(Options({"-l", "T:\\work", "-r", "T:\\work", ini}), 256));
    ASSERT_TRUE(FirstScreenShown()) << host->ScreenText();
    Type(InFolder("grow.qvs"));
    EXPECT_TRUE(Shows("Out of memory at col ", 60000)) << host->ScreenText();
    ASSERT_TRUE(LeaveThePause()) << host->ScreenText();
    Type(InFolder("after.qvs"));
    EXPECT_TRUE(Shows("still here")) << host->ScreenText();
}

TEST_F(ScriptE2E, AScriptTypedOnTheCommandLineRunsWithItsWords) {
    Write("work/hello.qvs", "println(\"Hel\", \"lo \", args);\n");
    Start("PauseAfterRun=on\r\n");
    host->SendText(InFolder("hello.qvs one  two"));
    host->PressKey("Enter");
    EXPECT_TRUE(Shows("Hello [\"one\",\"two\"]")) << host->ScreenText();
    EXPECT_TRUE(Shows("Press any key to continue")) << host->ScreenText();
}

}  // namespace
}  // namespace qvtest
