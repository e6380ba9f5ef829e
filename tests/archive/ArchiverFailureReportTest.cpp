// The words of a failed archiver run: the last lines of what it wrote to its
// terminal, read as a person reads them on the screen, and the message that
// names the program, its exit status and what did not arrive.
#include "archive/ArchiverFailureReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/strings/Estring.h"
#include "tests/archive/ArchiveTestSupport.h"

namespace {

using qvtest::Utf8;
using qvtest::Wide;

// Turns the wide lines of ArchiverOutputLines into UTF-8 so that each case compares plain strings.
// The default width of 100 is longer than any line in the table. With a width of 10, the long line
// at the end comes back as seven letters and three dots, ten characters in all.
std::vector<std::string> Lines(const std::string& output, int count, int width = 100) {
    std::vector<std::string> lines;
    for (const Westring& line : ArchiverOutputLines(output, count, width))
        lines.push_back(Utf8(line));
    return lines;
}

// Each case gives what it shows, the raw terminal output, how many of the last lines are asked
// for, and the lines expected.
TEST(ArchiverFailureReportTest, TheLastLinesAreThoseTheScreenShows) {
    struct Case {
        const char* what;
        std::string output;
        int count;
        std::vector<std::string> lines;
    } cases[] = {
        {"line ends of a terminal", "one\r\ntwo\r\nthree\r\n", 2, {"two", "three"}},
        {"a last line without its end", "one\r\ntwo", 5, {"one", "two"}},
        {"blank lines are passed over", "one\r\n\r\n   \r\ntwo\r\n\r\n", 5, {"one", "two"}},
        {"colours and cursor moves go", "\x1b[1;31mcaution:\x1b[0m not matched\x1b[K\r\n", 1, {"caution: not matched"}},
        {"a title string goes", "\x1b]0;unzip\x07" "done\r\n", 1, {"done"}},
        {"a carriage return writes the line over", " 10%\r 50%\r100% ok\r\n", 1, {"100% ok"}},
        {"a backspace takes a character back", "ab\bc\r\n", 1, {"ac"}},
        {"tabs become blanks, ends are trimmed", "\t a\tb \r\n", 1, {"a b"}},
        {"control characters go", "a\x01\x7f" "b\r\n", 1, {"ab"}},
        {"UTF-8 is read as such", "caf\xc3\xa9\r\n", 1, {"caf\xc3\xa9"}},
        {"a sequence cut at the end", "ok\r\n\x1b[", 2, {"ok"}},
        {"nothing", "", 3, {}},
    };
    // The case's name is streamed into the failure, so a failing row says which rule broke.
    for (const Case& c : cases)
        EXPECT_EQ(c.lines, Lines(c.output, c.count)) << c.what;
    // A long line is cut with a mark of it.
    EXPECT_EQ(std::vector<std::string>{"abcdefg..."}, Lines(std::string(20, 'x') + "\r\nabcdefghijklmnop\r\n", 1, 10));
}

TEST(ArchiverFailureReportTest, TheMessageNamesTheProgramItsStatusItsWordsAndWhatDidNotArrive) {
    TArchiverRun run;
    run.ran = true;
    run.program = Wide("tar");
    run.exitCode = 2;
    // There are four lines of output, but the expected message quotes only the last three, so
    // "dropped" never appears in it. The one missing name follows the label and ends with a full
    // stop.
    run.output = "dropped\r\nx\r\ntar: q/inner.txt: Cannot open: Not a directory\r\ntar: Exiting with failure status\r\n";
    EXPECT_EQ("tar ended with exit status 2: \"x\" \"tar: q/inner.txt: Cannot open: Not a directory\" \"tar: Exiting with "
              "failure status\". Not extracted: q\\inner.txt.",
              Utf8(ArchiverFailureText(run, "Not extracted", {Wide("q\\inner.txt")})));
    // Without output or missing names only the status; many names: the first
    // five and how many more.
    run.output.clear();
    // A null label and no names leave only the status sentence.
    EXPECT_EQ("tar ended with exit status 2.", Utf8(ArchiverFailureText(run, nullptr, {})));
    std::vector<Westring> many;
    for (int i = 1; i <= 7; i++)
        many.push_back(Wide("m" + std::to_string(i)));
    // Seven names: m1 to m5 are listed, and 7 − 5 gives "and 2 more".
    EXPECT_EQ("tar ended with exit status 2. Not extracted: m1, m2, m3, m4, m5 and 2 more.",
              Utf8(ArchiverFailureText(run, "Not extracted", many)));
}

// A status up to the accepted one passes, and one above it or a negative one fails. A run that
// never ran does not fail, whatever its status.
TEST(ArchiverFailureReportTest, ARunFailedAboveTheStatusItsProgramAccepts) {
    struct Case {
        bool ran;
        int exitCode;
        int accepted;
        bool failed;
    } cases[] = {
        {true, 0, 0, false}, {true, 1, 1, false}, {true, 1, 0, true},
        {true, 11, 1, true}, {true, -5, 0, true}, {false, 2, 0, false},
    };
    for (const Case& c : cases) {
        // LastArchiverRun is shared global state, so it is reset before each case so that no field
        // from an earlier case carries over.
        LastArchiverRun = TArchiverRun();
        LastArchiverRun.ran = c.ran;
        LastArchiverRun.exitCode = c.exitCode;
        LastArchiverRun.accepted = c.accepted;
        EXPECT_EQ(c.failed, LastArchiverRunFailed()) << c.exitCode << " " << c.accepted;
    }
    // Reset again so that later tests find a default run.
    LastArchiverRun = TArchiverRun();
}

}  // namespace
