// A name a macro puts into a line reaches the program as its own text past
// every reader of the line: the template's own quotes around the macro, the
// environment expander, the road's reader (sh itself, or the C runtime's
// splitting), and the history, whose line is read afresh by both expanders
// and judged for its road again.
#include "shell/CommandLineForm.h"
#include "shell/CommandMacros.h"

#include "app/panels/Panel.h"
#include "platform/NameForm.h"
#include "platform/SystemTraits.h"
#include "shell/ProgramRunner.h"
#include "tests/shell/LineReaders.h"
#include "tests/shell/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qvtest::TempDir;
using qvtest::W;
using shelltest::HostileNames;
using shelltest::Narrow;
using shelltest::ReadOnRoad;
using shelltest::TArguments;
using shelltest::Wide;

// A template, and the arguments its program gets, N standing for the name.
struct TTemplate {
    const char* command;
    std::vector<const char*> arguments;
    bool shellOnly;  // a line only a POSIX shell reads so
};

const TTemplate Templates[] = {
    {"edit !", {"N"}, false},
    {"edit \"!\"", {"N"}, false},
    {"edit \"[!]\" next", {"[N]", "next"}, false},
    {"edit \"!\" | cat", {"N"}, true},
    {"edit ! | cat", {"N"}, true},
    {"edit '!'", {"N"}, true},
    {"edit '[!]' next", {"[N]", "next"}, true},
    {"edit '!'x\"!\"y", {"NxNy"}, true},
    {"edit \"it's !\" | cat", {"it's N"}, true},
    {"edit \"$PWD\" '!' | cat", {"$PWD", "N"}, true},
};


class NameReadersTest : public ::testing::Test {
protected:
    NameReadersTest() : pathScope(Wide(programs.Path())) {}
    void SetUp() override {
        ASSERT_TRUE(qvtest::WriteFileBytes(programs.Join(W("edit.exe")), shelltest::ConsoleProgramBytes()));
        savedPanels = Panels;
        Panels = nullptr;
        TopEnvironment().Set(Estring("QV_M"), "val");
        savedChar = Config.CmdChar;
        Config.CmdChar = '!';
    }
    void TearDown() override {
        Panels = savedPanels;
        TopEnvironment().Set(Estring("QV_M"), nullptr);
        Config.CmdChar = savedChar;
    }
    bool ShellRoads() const { return !InterpreterTakesSlashC(GetCommandInterpreter()); }
    // The arguments the template's program gets, the name put in for N;
    // the shell's own "$PWD" is the root its reader runs in.
    TArguments Expected(const TTemplate& t, const Westring& name) const {
        TArguments expected;
        for (const char* pattern : t.arguments) {
            // A name that begins a word and looks like an option, a
            // command or a list file goes through the current folder.
            if (pattern[0] == 'N' && name.Length() > 0 && Westring("-+@!").Find(name[0]) >= 0) {
                expected.push_back(shelltest::WithName("N", Westring(ProgramsReadSlashNames ? "./" : ".\\") + name) +
                                   shelltest::WithName(pattern + 1, name));
                continue;
            }
            expected.push_back(std::string(pattern) == "$PWD" ? std::string("/") : shelltest::WithName(pattern, name));
        }
        return expected;
    }

    TempDir programs;
    shelltest::CSearchPathScope pathScope;
    CPanel* savedPanels = nullptr;
    char savedChar = '!';
};

// The user menu and the associations: a macro bare, inside the template's
// '...' and inside its "...", on the direct road and the shell's.
TEST_F(NameReadersTest, AMacroNameStaysInsideTheTemplatesQuotesOnEveryRoad) {
    for (const TTemplate& t : Templates) {
        if (t.shellOnly && !ShellRoads()) {
            continue;
        }
        const int road = GetCommandRoad(Westring(t.command));
        for (const Westring& name : HostileNames()) {
            Westring line(t.command);
            ASSERT_EQ(0, ExpandCommandMacrosInString(line, name, 0, MacroModeFile)) << t.command;
            EXPECT_EQ(Expected(t, name), ReadOnRoad(line, road))
                << t.command << " with " << Narrow(name) << ": " << Narrow(line);
        }
    }
}

// A line run again from the history: the history's line is read afresh
// (both expanders, the road judged on it) and gives the program the same
// arguments; it is read on the road its text takes, whichever that is.
TEST_F(NameReadersTest, TheHistorysLineRunsTheSameWayAgain) {
    for (const TTemplate& t : Templates) {
        if (t.shellOnly && !ShellRoads()) {
            continue;
        }
        for (const Westring& name : HostileNames()) {
            Westring line(t.command);
            Westring typed;
            ASSERT_EQ(0, ExpandCommandMacrosInString(line, name, 0, MacroModeFile, nullptr, &typed)) << t.command;
            Westring again = typed;
            ASSERT_EQ(0, ExpandCommandMacrosInString(again, Westring(), 0, MacroModeCursor)) << Narrow(typed);
            EXPECT_EQ(Expected(t, name), ReadOnRoad(again, GetCommandRoad(typed)))
                << t.command << " with " << Narrow(name) << ": " << Narrow(typed) << " -> " << Narrow(again);
        }
    }
}

// Where the interpreter is cmd, a typed line keeps a "%" of a name from the
// expander by doubling it; the expander gives back one. The line then goes
// directly to the program, whose runtime reads the quotes.
TEST_F(NameReadersTest, ACmdLineKeepsAPercentOfANameByDoublingIt) {
    shelltest::CInterpreterScope cmd("C:\\Windows\\system32\\cmd.exe");
    for (const char* command : {"edit !", "edit \"[!]\" next"}) {
        const TTemplate* t = nullptr;
        for (const TTemplate& each : Templates) {
            t = std::string(each.command) == command ? &each : t;
        }
        ASSERT_NE(nullptr, t);
        for (const char* name : {"%QV_M%", "a b%QV_M%.txt", "50%", "%%QV_M%%", "wow!"}) {
            Westring line(command);
            Westring typed;
            ASSERT_EQ(0, ExpandCommandMacrosInString(line, Westring(name), 0, MacroModeFile, nullptr, &typed));
            EXPECT_EQ(CommandRoadDirect, GetCommandRoad(typed)) << Narrow(typed);
            EXPECT_EQ(Expected(*t, Westring(name)), shelltest::ReadDirectly(line)) << Narrow(line);
            Westring again = typed;
            ASSERT_EQ(0, ExpandCommandMacrosInString(again, Westring(), 0, MacroModeCursor));
            EXPECT_EQ(Expected(*t, Westring(name)), shelltest::ReadDirectly(again))
                << Narrow(typed) << " -> " << Narrow(again);
        }
    }
    // A line to cmd itself: the expander leaves the name's "%" alone; cmd
    // then has no escape for it on its command line (see the README).
    Westring toCmd("#edit !");
    ASSERT_EQ(0, ExpandCommandMacrosInString(toCmd, Westring("a b%QV_M%.txt"), 0, MacroModeFile));
    EXPECT_EQ("#edit \"a b%QV_M%.txt\"", Narrow(toCmd));
    // The command's own text keeps its references, and "%%" there is one "%".
    Westring own("edit %QV_M% 100%%");
    ASSERT_EQ(0, ExpandCommandMacrosInString(own, Westring(), 0, MacroModeCursor));
    EXPECT_EQ("edit val 100%", Narrow(own));
}

// The quote state a reader is in at the end of a text.
TEST(QuoteStateTest, EachRoadReadsItsOwnQuotes) {
    const struct {
        const char* text;
        int shell;
        int direct;
    } cases[] = {
        {"x ", QuoteStateBare, QuoteStateBare},
        {"x '", QuoteStateSingle, QuoteStateBare},
        {"x \"", QuoteStateDouble, QuoteStateDouble},
        {"x \"it's ", QuoteStateDouble, QuoteStateDouble},
        {"x 'say \"", QuoteStateSingle, QuoteStateDouble},
        {"x 'it'\\''", QuoteStateSingle, QuoteStateBare},
        {"x \\'", QuoteStateBare, QuoteStateBare},
        {"x \\\"", QuoteStateBare, QuoteStateBare},
        {"x \"a\\\"", QuoteStateDouble, QuoteStateDouble},
        {"x \"a\\\\\"", QuoteStateBare, QuoteStateBare},
        {"x \"a\"\"", QuoteStateDouble, QuoteStateDouble},
        {"x 'a'\"b\"", QuoteStateBare, QuoteStateBare},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.shell, QuoteStateAtEnd(Westring(c.text), CommandRoadShell)) << c.text;
        EXPECT_EQ(c.direct, QuoteStateAtEnd(Westring(c.text), CommandRoadDirect)) << c.text;
    }
}

}  // namespace
