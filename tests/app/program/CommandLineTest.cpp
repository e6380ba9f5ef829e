#include "app/program/CommandLine.h"

#include <gtest/gtest.h>

#include <string>

#include "app/panels/Panel.h"
#include "app/settings/Config.h"
#include "platform/SystemTraits.h"
#include "shell/CommandMacros.h"
#include "shell/ProgramRunner.h"
#include "tests/shell/LineReaders.h"
#include "tests/shell/ShellTestSupport.h"

namespace {

std::string Utf8(const Westring& text) {
    Estring bytes;
    text.ToUtf8(bytes);
    return bytes.Data();
}

TCommandLine LineAt(const char* text, int cursor) {
    TCommandLine line;
    line.text = Westring(text);
    line.cursor = cursor;
    return line;
}

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Config.BriefWordRight = 0;
        Config.CmdChar = '!';
    }
};

TEST_F(CommandLineTest, WordMovesAndWordDeletes) {
    struct TCase {
        const char* text;
        int cursor;
        void (TCommandLine::*edit)();
        const char* after;
        int cursorAfter;
    };
    const TCase cases[] = {
        {"copy a.txt b", 12, &TCommandLine::WordLeft, "copy a.txt b", 11},
        {"copy a.txt b", 11, &TCommandLine::WordLeft, "copy a.txt b", 7},
        {"copy a.txt  ", 12, &TCommandLine::WordLeft, "copy a.txt  ", 7},
        {"copy a.txt b", 0, &TCommandLine::WordRight, "copy a.txt b", 5},
        {"copy a.txt b", 5, &TCommandLine::WordRight, "copy a.txt b", 7},
        {"copy a.txt b", 12, &TCommandLine::WordRight, "copy a.txt b", 12},
        {"copy a.txt b", 11, &TCommandLine::DeleteWordLeft, "copy a.b", 7},
        {"copy a.txt b", 0, &TCommandLine::DeleteWordRight, "a.txt b", 0},
        {"copy a.txt b", 12, &TCommandLine::DeleteWordRight, "copy a.txt b", 12},
        {"abc", 0, &TCommandLine::DeleteBefore, "abc", 0},
        {"abc", 2, &TCommandLine::DeleteBefore, "ac", 1},
        {"abc", 3, &TCommandLine::DeleteAt, "abc", 3},
        {"abc", 1, &TCommandLine::DeleteAt, "ac", 1},
    };
    for (const TCase& c : cases) {
        TCommandLine line = LineAt(c.text, c.cursor);
        (line.*c.edit)();
        EXPECT_EQ(Utf8(line.text), c.after) << c.text << " at " << c.cursor;
        EXPECT_EQ(line.cursor, c.cursorAfter) << c.text << " at " << c.cursor;
    }
}

TEST_F(CommandLineTest, LineStaysBelowTheLimit) {
    TCommandLine line = LineAt("", 0);
    for (int i = 0; i < 600; i++) {
        line.InsertChar('x');
    }
    EXPECT_EQ(line.text.Length(), CommandLineLimit - 1);
    EXPECT_EQ(line.cursor, CommandLineLimit - 1);
    EXPECT_FALSE(line.InsertText(Westring("y")));
    line.cursor = 3;
    line.DeleteAt();
    EXPECT_TRUE(line.InsertText(Westring("y")));
    EXPECT_EQ(line.text[3], U'y');
}

TEST_F(CommandLineTest, HistoryBrowsingComesBackToTheSavedLine) {
    WestringStore history;
    history.Add(new Westring("dir"));
    history.Add(new Westring("edit x"));
    TCommandLine line = LineAt("typed", 5);
    const char* const backwards[] = {"edit x", "dir", "typed", "edit x"};
    for (const char* expected : backwards) {
        line.HistoryPrevious(history);
        EXPECT_EQ(Utf8(line.text), expected);
        EXPECT_EQ(line.cursor, line.text.Length());
    }
    line.HistoryNext(history);
    EXPECT_EQ(Utf8(line.text), "typed");
    line.HistoryNext(history);
    EXPECT_EQ(Utf8(line.text), "dir");
    line.HistoryNext(history);
    EXPECT_EQ(Utf8(line.text), "edit x");
    line.HistoryNext(history);
    EXPECT_EQ(Utf8(line.text), "typed");
}

TEST_F(CommandLineTest, HistorySearchFindsTheNextEntryWithThePrefixAndWraps) {
    WestringStore history;
    history.Add(new Westring("edit one"));
    history.Add(new Westring("dir"));
    history.Add(new Westring("Edit two"));
    TCommandLine line = LineAt("ed", 2);
    ASSERT_TRUE(line.HistorySearch(history, false));
    EXPECT_EQ(Utf8(line.text), "Edit two");
    EXPECT_EQ(line.cursor, 2);
    ASSERT_TRUE(line.HistorySearch(history, false));
    EXPECT_EQ(Utf8(line.text), "edit one");
    ASSERT_TRUE(line.HistorySearch(history, false));
    EXPECT_EQ(Utf8(line.text), "Edit two");
    TCommandLine none = LineAt("zz", 2);
    EXPECT_FALSE(none.HistorySearch(history, true));
    EXPECT_EQ(Utf8(none.text), "zz");
}

TEST_F(CommandLineTest, ScrollKeepsTheCursorVisible) {
    TCommandLine line;
    for (int i = 0; i < 100; i++) {
        line.InsertChar(static_cast<char32_t>('a' + i % 26));
    }
    line.ClampScroll(10, 80);
    // 10 + 100 - scroll must stay below 80.
    EXPECT_EQ(line.scroll, 31);
    line.cursor = 0;
    line.ClampScroll(10, 80);
    EXPECT_EQ(line.scroll, 0);
    line.cursor = 500;
    line.ClampScroll(10, 80);
    EXPECT_EQ(line.cursor, 100);
}

using shelltest::CInterpreterScope;

TEST_F(CommandLineTest, InsertNameQuotesEscapesAndRespectsTheLimit) {
    CInterpreterScope cmd("C:\\Windows\\system32\\cmd.exe");
    // A name that looks like an option goes through the current folder:
    // quotes would not keep a program from reading it as one.
    // So does one that vi, less and more read as a command ("+"), 7-Zip and
    // rar as a list file ("@"), arj as one ("!").
    const std::string dot = ProgramsReadSlashNames ? "./" : ".\\";
    const std::string Dashed = "x " + dot + "-dash ";
    const std::string Plussed = "x \"" + dot + "+!!sh run\" ";
    const std::string Atted = "x " + dot + "@list ";
    const std::string Banged = "x " + dot + "!!list ";
    struct TCase {
        const char* name;
        std::string expected;
    };
    const TCase cases[] = {
        {"plain.txt", "x plain.txt "}, {"my file", "x \"my file\" "}, {"-dash", Dashed},
        {"100%", "x \"100%%\" "},       {"wow!", "x wow!! "},          {"C:\\dir\\", "x C:\\dir\\"},
        {"+!sh run", Plussed},          {"@list", Atted},               {"!list", Banged},
        {"a+b", "x \"a+b\" "},
    };
    for (const TCase& c : cases) {
        Westring line("x ");
        int cursor = 2;
        EXPECT_TRUE(InsertNameIntoCommandLine(line, Westring(c.name), cursor));
        EXPECT_EQ(Utf8(line), c.expected);
        EXPECT_EQ(cursor, line.Length());
    }
    Westring full = RepeatChar32('a', 509);
    int cursor = 509;
    EXPECT_FALSE(InsertNameIntoCommandLine(full, Westring("bc"), cursor));
    EXPECT_EQ(full.Length(), 509);
    EXPECT_EQ(cursor, 509);
    EXPECT_TRUE(InsertNameIntoCommandLine(full, Westring("b"), cursor));
    EXPECT_EQ(full.Length(), 511);
}

// For a POSIX shell a name goes in single quotes where the shell would act
// on it, judged on what it is on disk (a stand-in for a character Windows
// cannot hold is that character); a relative name keeps its place.
TEST_F(CommandLineTest, InsertNameForAPosixShellUsesItsQuotesOnlyWhereNeeded) {
    CInterpreterScope sh("/bin/sh");
    const struct {
        std::u32string name;
        const char* expected;
    } cases[] = {
        {U"plain.txt", "x plain.txt "},
        {U"my file", "x 'my file' "},
        {U"it's", "x 'it'\\''s' "},
        {U"n2$(touch PWNED2)", "x 'n2$(touch PWNED2)' "},
        {U"n3`touch PWNED3`", "x 'n3`touch PWNED3`' "},
        {U"wow!", "x 'wow!!' "},
        {U"a!b c", "x 'a!!b c' "},
        {U"gt\uF03Evictim", "x 'gt\uF03Evictim' "},
        {U"\u00dcn\u00efcode", "x \u00dcn\u00efcode "},
    };
    for (const auto& c : cases) {
        Westring line("x ");
        int cursor = 2;
        EXPECT_TRUE(InsertNameIntoCommandLine(line, Westring(c.name.c_str()), cursor));
        EXPECT_EQ(Utf8(line), Utf8(Westring(c.expected))) << c.expected;
        EXPECT_EQ(cursor, line.Length());
    }
}

// A name put on the line by a key is that file: never an option, and as the
// first word the file of the panel's folder, not a program of its name found
// on the search path (where a bare name is searched there alone).
TEST_F(CommandLineTest, AnInsertedNameIsNeverAnOptionNorAnotherProgram) {
    // The system's own interpreter: sh here, cmd on Windows.
    CInterpreterScope scope(ProgramsReadSlashNames ? "/bin/sh" : "C:\\Windows\\system32\\cmd.exe");
    const std::string here = ProgramsReadSlashNames ? "./" : ".\\";
    const std::string q = ProgramsReadSlashNames ? "'" : "\"";
    const struct {
        const char* before;
        const char* name;
        std::string expected;
    } cases[] = {
        {"tar cf b.tar ", "--checkpoint=1", "tar cf b.tar " + here + "--checkpoint=1 "},
        {"tar cf b.tar ", "--checkpoint-action=exec=sh pwn.sh",
         "tar cf b.tar " + q + here + "--checkpoint-action=exec=sh pwn.sh" + q + " "},
        {"", "ls", (ProgramSearchStartsInCurrentFolder ? "" : here) + "ls "},
        {"  ", "-x", "  " + here + "-x "},
        {"cat ", "ls", "cat ls "},
    };
    for (const auto& c : cases) {
        Westring line(c.before);
        int cursor = line.Length();
        EXPECT_TRUE(InsertNameIntoCommandLine(line, Westring(c.name), cursor));
        EXPECT_EQ(c.expected, Utf8(line)) << c.name;
    }
}

TEST_F(CommandLineTest, WordAtCursorFollowsQuotesAndRedirections) {
    struct TCase {
        const char* line;
        int cursor;
        bool found;
        const char* word;
        int start;
        int length;
    };
    const TCase cases[] = {
        {"copy \"my fi", 11, true, "my fi", 5, 6}, {"copy \"my fi\"", 11, true, "my fi", 5, 7},
        {"type a>out", 10, true, "out", 7, 3},     {"dir ", 4, false, "", 4, 0},
        {"prog", 4, true, "prog", 0, 4},
    };
    for (const TCase& c : cases) {
        Westring word;
        int start = -1;
        int length = -1;
        bool found = CommandLineWordAtCursor(word, start, length, Westring(c.line), c.cursor);
        EXPECT_EQ(found, c.found) << c.line;
        EXPECT_EQ(Utf8(word), c.word) << c.line;
        EXPECT_EQ(start, c.start) << c.line;
        EXPECT_EQ(length, c.length) << c.line;
    }
}

// Ctrl-J, Ctrl-F and the folder key put a name on the line written for the
// quotes where the cursor stands and for every reader of the line: Enter
// then runs it through the macro and environment expanders and the road the
// line takes, and the program gets the name as it is.
TEST_F(CommandLineTest, AnInsertedNameReachesTheProgramPastEveryReader) {
    qvtest::TempDir programs;
    ASSERT_TRUE(qvtest::WriteFileBytes(programs.Join(qvtest::W("edit.exe")), shelltest::ConsoleProgramBytes()));
    shelltest::CSearchPathScope path(shelltest::Wide(programs.Path()));
    TopEnvironment().Set(Estring("QV_M"), "val");
    CPanel* savedPanels = Panels;
    Panels = nullptr;
    const struct {
        const char* before;
        const char* after;
        std::vector<const char*> arguments;
        bool shellOnly;
    } cases[] = {
        {"edit ", "", {"N"}, false},
        {"edit ", "next", {"N", "next"}, false},
        {"edit \"", "\"", {"N"}, false},
        {"edit \"[", "]\" next", {"[N]", "next"}, false},
        {"edit '", "'", {"N"}, true},
        {"edit '[", "]' next", {"[N]", "next"}, true},
        {"edit \"[", "]\" | cat", {"[N]"}, true},
        {"edit ", "| cat", {"N"}, true},
    };
    for (const char* interpreter : {"/bin/sh", "C:\\Windows\\system32\\cmd.exe"}) {
        shelltest::CInterpreterScope scope(interpreter);
        const bool shell = !InterpreterTakesSlashC(GetCommandInterpreter());
        if (shell && !ProgramsReadSlashNames) {
            continue;  // no POSIX shell to read the line under Windows
        }
        for (const auto& c : cases) {
            if (c.shellOnly && !shell) {
                continue;
            }
            for (const Westring& name : shelltest::HostileNames()) {
                Westring line(c.before);
                int cursor = line.Length();
                ASSERT_TRUE(InsertNameIntoCommandLine(line, name, cursor));
                line += Westring(c.after);
                const int road = GetCommandRoad(line);
                Westring run = line;
                ASSERT_EQ(0, ExpandCommandMacrosInString(run, Westring(), 0, MacroModeCursor)) << Utf8(line);
                std::vector<std::string> expected;
                for (const char* pattern : c.arguments) {
                    // A name that begins a word and looks like an option,
                    // a command or a list file goes through the current
                    // folder.
                    const bool dotted = pattern[0] == 'N' && name.Length() > 0 &&
                                        Westring("-+@!").Find(name[0]) >= 0;
                    expected.push_back(
                        dotted ? shelltest::WithName("N", Westring(ProgramsReadSlashNames ? "./" : ".\\") + name) +
                                     shelltest::WithName(pattern + 1, name)
                               : shelltest::WithName(pattern, name));
                }
                EXPECT_EQ(expected, shelltest::ReadOnRoad(run, road))
                    << interpreter << ": " << Utf8(line) << " -> " << Utf8(run);
            }
        }
    }
    Panels = savedPanels;
    TopEnvironment().Set(Estring("QV_M"), nullptr);
}

// Completion reads the word at the cursor through the quotes of the user's
// interpreter: a folder completed into sh's quotes is continued by what is
// typed after them.
TEST_F(CommandLineTest, WordAtCursorReadsThroughTheShellsQuotes) {
    shelltest::CInterpreterScope sh("/bin/sh");
    struct TCase {
        const char* line;
        const char* word;
        int start;
        int length;
    };
    const TCase cases[] = {
        {"cd 'my  dir/'inn", "my  dir/inn", 3, 13},
        {"cd 'my  dir/inn", "my  dir/inn", 3, 12},
        {"cat 'it'\\''s", "it's", 4, 8},
        {"cat \"a b\"/'c d'", "a b/c d", 4, 11},
        {"cat x\\'y", "x'y", 4, 4},
        {"cat 'wow!!'", "wow!", 4, 7},
        {"cat 'a>b' x>'o u", "o u", 12, 4},
    };
    for (const TCase& c : cases) {
        Westring line(c.line);
        Westring word;
        int start = -1;
        int length = -1;
        EXPECT_TRUE(CommandLineWordAtCursor(word, start, length, line, line.Length())) << c.line;
        EXPECT_EQ(c.word, Utf8(word)) << c.line;
        EXPECT_EQ(c.start, start) << c.line;
        EXPECT_EQ(c.length, length) << c.line;
    }
}

// A folder's path put on a line for a POSIX shell (Ctrl+] puts the panel's
// folder there) is its POSIX path, left open at its separator, quoted or
// not: what is typed next is a name inside that folder, not a word of its
// own.
TEST_F(CommandLineTest, AFolderForAPosixShellStaysOpenForTheNameTypedAfterIt) {
    if (!ProgramsReadSlashNames) {
        GTEST_SKIP() << "a folder's POSIX path on the line is the Linux build's: Windows programs get drive paths";
    }
    CInterpreterScope sh("/bin/sh");
    const struct {
        const char* folder;
        const char* expected;  // after "x " and the folder, with "y" typed
    } cases[] = {
        {"C:\\tmp\\dir\\", "x /tmp/dir/y"},
        {"C:\\tmp\\my dir\\", "x '/tmp/my dir/'y"},
        {"C:\\", "x /y"},
    };
    for (const auto& c : cases) {
        Westring line("x ");
        int cursor = 2;
        EXPECT_TRUE(InsertNameIntoCommandLine(line, Westring(c.folder), cursor)) << c.folder;
        line = line.Left(cursor) + Westring("y") + Westring(line.Data() + cursor);
        EXPECT_EQ(Utf8(line), c.expected) << c.folder;
    }
}

}  // namespace
