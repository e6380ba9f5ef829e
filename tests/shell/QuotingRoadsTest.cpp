// A name put into a command line reaches the program as exactly its own
// characters and bytes on every road, judged on what the name becomes at the
// system: a name on disk holding a character Windows cannot hold carries it
// as an escaped unit, and a byte that is no UTF-8 as a byte unit; the line
// that reaches the shell holds the character and the byte themselves.
#include "platform/NameForm.h"
#include "base/strings/Utf16String.h"
#include "shell/ProgramRunner.h"
#include "tests/shell/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using shelltest::Narrow;

// The units a name may hold that stand for something else at the system.
std::vector<char32_t> StandInUnits() {
    std::vector<char32_t> units;
    for (char c : std::string("\\:*?\"<>|")) {
        units.push_back(NameForm::EscapeOf(static_cast<unsigned char>(c)));
    }
    for (unsigned byte : {0x80u, 0xA0u, 0xC3u, 0xFFu}) {
        units.push_back(NameForm::UnitOfByte(static_cast<unsigned char>(byte)));
    }
    return units;
}

// The unit alone, at the start, inside and at the end of a name, beside a
// blank, and twice.
std::vector<Westring> NamesHolding(char32_t unit) {
    std::vector<Westring> names;
    for (const char* pattern : {"u", "ux", "auz", "au", "a u", "u'u"}) {
        Westring name;
        for (const char* p = pattern; *p != 0; p++) {
            name.AppendChar(*p == 'u' ? unit : static_cast<char32_t>(*p));
        }
        names.push_back(name);
    }
    return names;
}

// A byte that is no UTF-8, apart from every character.
constexpr char32_t ByteMark = 0x110000;

// What the system gets for a text: each unit as the character it stands
// for, a byte unit as ByteMark plus the byte.
std::u32string AtSystem(const Westring& text) {
    std::u32string out;
    for (int i = 0; i < text.Length(); i++) {
        out += NameForm::IsByteUnit(text[i]) ? ByteMark + NameForm::ByteOf(text[i])
                                              : NameForm::SystemCharacterOf(text[i]);
    }
    return out;
}

// Reads one word of a POSIX shell line the way sh does for the quoting the
// runner writes: single-quoted stretches literal, anything else outside
// quotes only where the shell takes it as itself. False when the line holds
// a character the shell would act on outside quotes, or more than one word.
bool ReadShellWord(const std::u32string& line, std::u32string& word) {
    word.clear();
    const std::u32string actsOn = U"|&;<>()$`\\\"' \t\n*?[]#~{}!";
    for (size_t i = 0; i < line.size(); i++) {
        char32_t c = line[i];
        if (c == '\'') {
            size_t close = line.find('\'', i + 1);
            if (close == std::u32string::npos) {
                return false;
            }
            word += line.substr(i + 1, close - i - 1);
            i = close;
        } else if (c == '\\' && i + 1 < line.size() && line[i + 1] == '\'') {
            word += '\'';
            i++;
        } else if (actsOn.find(c) != std::u32string::npos || c >= ByteMark) {
            // A lone byte outside quotes is left to the shell's locale.
            return false;
        } else {
            word += c;
        }
    }
    return true;
}

TEST(QuotingRoadsTest, TheShellReadsEveryStandInAsItsCharacterOrByteInOneWord) {
    for (char32_t unit : StandInUnits()) {
        for (const Westring& name : NamesHolding(unit)) {
            const Westring quoted = QuoteNameForRoad(name, CommandRoadShell);
            std::u32string word;
            EXPECT_TRUE(ReadShellWord(AtSystem(quoted), word)) << std::hex << unit << ": " << Narrow(quoted);
            EXPECT_EQ(AtSystem(name), word) << std::hex << unit << ": " << Narrow(quoted);
        }
    }
}

TEST(QuotingRoadsTest, TheShellLeavesOnlyPlainNamesBare) {
    struct {
        std::u32string name;
        bool bare;
    } const cases[] = {
        {U"plain.txt", true},
        {U"\u00dcn\u00efcode", true},  // letters beyond ASCII are letters to the shell
        {U"a\uF03Ab", true},            // a colon: nothing to the shell
        {U"gt\uF03Evictim", false},
        {U"a\uF07Cid", false},
        {U"\uF03EPWNED12", false},
        {U"back\uF05Cslash", false},
        {U"q\uF022x", false},
        {U"star\uF02A", false},
        {U"q\uF03F", false},
        {U"lt\uF03Cx", false},
        {std::u32string(U"byte") + NameForm::UnitOfByte(0xFF), false},
        {U"x;y", false},
        {U"$(id)", false},
        {U"tab\there", false},
    };
    for (const auto& c : cases) {
        Westring name(c.name.c_str());
        const Westring quoted = QuoteNameForRoad(name, CommandRoadShell);
        EXPECT_EQ(c.bare, quoted.EqualsExact(name)) << Narrow(quoted);
        std::u32string word;
        EXPECT_TRUE(ReadShellWord(AtSystem(quoted), word)) << Narrow(quoted);
        EXPECT_EQ(AtSystem(name), word) << Narrow(quoted);
    }
}

// A program started directly splits its line on the units themselves (the
// system turns each argument into bytes afterwards): every stand-in comes
// back as the unit, one argument, whether the name needed quotes or not.
TEST(QuotingRoadsTest, TheDirectRoadGivesEveryStandInBackAsOneArgument) {
    for (char32_t unit : StandInUnits()) {
        for (const Westring& name : NamesHolding(unit)) {
            const Westring line = Westring("prog ") + QuoteNameForRoad(name, CommandRoadDirect) + Westring(" next");
            Utf16String wide(line);
            int count = 0;
            LPWSTR* args = CommandLineToArgvW(wide.Data(), &count);
            ASSERT_NE(nullptr, args);
            EXPECT_EQ(3, count) << std::hex << unit << ": " << Narrow(line);
            if (count == 3) {
                EXPECT_TRUE(Westring(args[1]).EqualsExact(name)) << std::hex << unit << ": " << Narrow(line);
            }
            LocalFree(args);
        }
    }
}

// cmd.exe acts on "<", ">", "|" and a quote: a name holding one of them as
// a stand-in is put in double quotes too, since a system that gives the
// character there gives it to cmd; the others leave the name as it is.
TEST(QuotingRoadsTest, CmdQuotesANameWhoseStandInItWouldActOn) {
    for (char32_t unit : StandInUnits()) {
        const char32_t atSystem = NameForm::SystemCharacterOf(unit);
        const bool actsOn = atSystem == '<' || atSystem == '>' || atSystem == '|' || atSystem == '"';
        for (const Westring& name : NamesHolding(unit)) {
            const bool blank = name.Find(' ') >= 0;
            const Westring quoted = QuoteNameForRoad(name, CommandRoadCmd);
            const Westring wrapped = Westring("\"") + name + Westring("\"");
            if (actsOn || blank) {
                EXPECT_TRUE(quoted.EqualsExact(wrapped)) << std::hex << unit << ": " << Narrow(quoted);
            } else {
                EXPECT_TRUE(quoted.EqualsExact(name)) << std::hex << unit << ": " << Narrow(quoted);
            }
        }
    }
}

}  // namespace
