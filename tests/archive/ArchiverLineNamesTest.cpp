// An archiver's line goes to the program directly, past no expander and no
// interpreter: every name that would act on another reader of a command line
// (a "%" reference, a macro, the shell's substitutions and quotes) reaches the
// archiver as its own text, one argument, beside the definition's words.
#include "archive/ArchiverCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/os/Environment.h"
#include "shell/ProgramRunner.h"
#include "tests/shell/LineReaders.h"

namespace {

TEST(ArchiverLineNamesTest, EachNameReachesTheArchiverAsItselfWhateverAnotherReaderWouldDo) {
    TopEnvironment().Set(Estring("QV_M"), "val");
    // The road of an archiver's line: never the interpreter.
    EXPECT_EQ(CommandRoadDirect, GetCommandRoad(Westring("arc a x.arc ! | cat $(id)"), RunNoInterpreter));
    const struct {
        const char* definition;
        std::vector<const char*> arguments;
    } cases[] = {
        {"arc a -y %f", {"a", "-y", "N", "plain.txt", "x.arc"}},
        {"arc a -y %f -- end", {"a", "-y", "N", "plain.txt", "--", "end", "x.arc"}},
        {"arc a -y %a", {"a", "-y", "x.arc", "N", "plain.txt"}},
    };
    for (const auto& c : cases) {
        for (const Westring& name : shelltest::HostileNames()) {
            TArchiverWords names = {{name, false}, {Westring("plain.txt"), false}};
            const Westring line = BuildArchiverCommandLine(Westring(c.definition), Westring("x.arc"), names);
            shelltest::TArguments expected;
            for (const char* pattern : c.arguments) {
                expected.push_back(shelltest::WithName(pattern, name));
            }
            EXPECT_EQ(expected, shelltest::ReadDirectly(line)) << c.definition << ": " << shelltest::SystemBytes(line);
        }
    }
    TopEnvironment().Set(Estring("QV_M"), nullptr);
}

}  // namespace
