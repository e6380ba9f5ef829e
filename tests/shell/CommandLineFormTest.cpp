// The form of the user's interpreter: a typed argument read with a POSIX
// shell's quotes or cmd's, and names put on the line quoted for it.
#include "shell/CommandLineForm.h"

#include "tests/shell/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using shelltest::CInterpreterScope;
using shelltest::Narrow;

// The same typed texts are read under each interpreter. Under sh, quotes follow POSIX rules:
// 'it'\''s' joins three pieces into it's, and an unclosed 'open still gives open. Under cmd only
// double quotes are removed, so single quotes stay, and "say \"hi\"" loses every double quote,
// leaving say \hi\.
TEST(CommandLineFormTest, TypedArgumentsLoseTheQuotesOfTheUsersInterpreter) {
    struct {
        const char* typed;
        const char* sh;
        const char* cmd;
    } const cases[] = {
        {"'../my dir'", "../my dir", "'../my dir'"},
        {"\"my dir\"", "my dir", "my dir"},
        {"'it'\\''s'", "it's", "'it'\\''s'"},
        {"'a\"b'", "a\"b", "'ab'"},
        {"\"a'b\"", "a'b", "a'b"},
        {"\"say \\\"hi\\\"\"", "say \"hi\"", "say \\hi\\"},
        {"C:\\dir\\sub", "C:\\dir\\sub", "C:\\dir\\sub"},
        {"'C:\\my dir\\'", "C:\\my dir\\", "'C:\\my dir\\'"},
        {"plain", "plain", "plain"},
        {"'open", "open", "'open"},
    };
    {
        // The assertion stops the test if the scope did not switch the form to POSIX, since
        // otherwise every sh case would be judged against the wrong reader. The inner block ends
        // this scope before the cmd scope begins.
        CInterpreterScope sh("/bin/sh");
        ASSERT_TRUE(CommandLineIsPosixShell());
        for (const auto& c : cases) {
            EXPECT_EQ(c.sh, Narrow(UnquoteTypedArgument(Westring(c.typed)))) << c.typed;
        }
    }
    CInterpreterScope cmd("C:\\Windows\\system32\\cmd.exe");
    ASSERT_FALSE(CommandLineIsPosixShell());
    for (const auto& c : cases) {
        EXPECT_EQ(c.cmd, Narrow(UnquoteTypedArgument(Westring(c.typed)))) << c.typed;
    }
}

// In these cases sh wraps every name except plain.txt in single quotes and splices '\'' in for an
// embedded quote. cmd uses double quotes instead and leaves it's bare, because a single quote is
// only a character to cmd. A leading "-" is quoted under both.
TEST(CommandLineFormTest, NamesAreQuotedForTheUsersInterpreter) {
    struct {
        const char* name;
        const char* sh;
        const char* cmd;
    } const cases[] = {
        {"plain.txt", "plain.txt", "plain.txt"},
        {"n5 $(touch PWNED5)", "'n5 $(touch PWNED5)'", "\"n5 $(touch PWNED5)\""},
        {"it's", "'it'\\''s'", "it's"},
        {"a&b", "'a&b'", "\"a&b\""},
        {"-x", "'-x'", "\"-x\""},
    };
    {
        CInterpreterScope sh("/bin/sh");
        for (const auto& c : cases) {
            EXPECT_EQ(c.sh, Narrow(QuoteForCommandLine(Westring(c.name)))) << c.name;
        }
    }
    CInterpreterScope cmd("C:\\Windows\\system32\\cmd.exe");
    for (const auto& c : cases) {
        EXPECT_EQ(c.cmd, Narrow(QuoteForCommandLine(Westring(c.name)))) << c.name;
    }
}

}  // namespace
