// What started programs get: each name a macro puts in as one argument
// whatever it holds, on the shell's road and the direct one, with the road
// and the redirections chosen on the line as written; an input prompt asked
// once; and on Linux the POSIX form of drive paths, the program's own name,
// shell syntax carried out by the shell, programs known by their content and
// names that exist on disk reachable whatever they hold. The probe qvargv
// records the arguments of every run in T:\qvargv.log.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "console/KeyCodes.h"
#include "tests/shell/ShellE2E.h"

namespace qvtest {
namespace {

using Record = std::vector<std::string>;

class ChildProgramsE2E : public ShellE2E {
protected:
    // Linux only: a behaviour of the Linux layer and of the system's programs.
    bool LinuxOnly() {
        if (OnWindowsLeg()) {
            CountInWindowsLeg(false);
            return true;
        }
        return false;
    }
    // The probe at T:\qvargv (T:\qvargv.exe for the Windows build), so that
    // "T:\qvargv" names it on both legs; a file made outside the layer, which
    // keeps the execute bit. Another probe of the build by its name.
    void InstallProbe(const std::string& name = "qvargv") {
        const char* windows = std::getenv("QV_WINDOWS_BUILD");
        const char* build = std::getenv("QV_BINARY_DIR");
        std::string from = OnWindowsLeg() ? std::string(windows) + "/bin/" + name + ".exe"
                                          : std::string(build ? build : ".") + "/bin/" + name;
        std::string to = PathOf(OnWindowsLeg() ? name + ".exe" : name);
        std::ifstream in(from, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty()) << from;
        std::ofstream(to, std::ios::binary) << bytes;
        ASSERT_EQ(0, chmod(to.c_str(), 0755));
    }
    // Starts the program with the probe in place; on Linux T:\ is also on
    // PATH.
    void StartWithProbe(const std::string& moreIni = "") {
        InstallProbe();
        Start("PauseAfterRun=on\r\n" + moreIni, ProbesOnPath());
    }
    // The environment that puts T:\ on PATH on Linux, beside the given.
    std::map<std::string, std::string> ProbesOnPath(std::map<std::string, std::string> env = {}) const {
        if (!OnWindowsLeg()) {
            const char* path = std::getenv("PATH");
            env["PATH"] = Root() + ":" + (path ? path : "/usr/bin:/bin");
        }
        return env;
    }
    // The arguments of every run of the probe so far (its own name first).
    std::vector<Record> Records() const {
        std::vector<Record> records;
        std::string log = ReadLocal(PathOf("qvargv.log"));
        Record current;
        size_t at = 0;
        while (at < log.size()) {
            if (log.compare(at, 3, "--\n") == 0) {
                records.push_back(current);
                current.clear();
                at += 3;
                continue;
            }
            size_t colon = log.find(':', at);
            if (colon == std::string::npos) {
                break;
            }
            size_t length = std::stoul(log.substr(at, colon - at));
            current.push_back(log.substr(colon + 1, length));
            at = colon + 1 + length + 1;
        }
        return records;
    }
    // Waits for the number of runs the test expects.
    ::testing::AssertionResult Runs(size_t count) {
        if (!Eventually([&] { return Records().size() >= count; })) {
            return ::testing::AssertionFailure() << Records().size() << " runs, not " << count << ":\n"
                                                 << host->ScreenText();
        }
        return ::testing::AssertionSuccess();
    }
    // What the keys sent before set going is over (the program takes keys
    // in order): a run of the probe typed after them has come, the
    // `runs`th, and gone. Nothing of the screen would tell that a thing
    // did not happen.
    ::testing::AssertionResult RunAfterwards(size_t runs) {
        Type("T:\\qvargv afterwards");
        ::testing::AssertionResult back = Continue();
        if (!back) {
            return back;
        }
        back = Runs(runs + 1);
        if (back && Records()[runs] != Record{Records()[runs][0], "afterwards"}) {
            return ::testing::AssertionFailure() << "run " << runs << " was not the one typed afterwards";
        }
        return back;
    }
    static std::string ReadLocal(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Tags every entry of the panel below "..".
    void TagAll(size_t count) {
        host->PressKey("Home");
        host->PressKey("Down");
        for (size_t i = 0; i < count; i++) {
            host->PressKey("Ins");
        }
    }
    // The line that runs the probe with the macro through the interpreter:
    // a pipe into cat for sh, a leading "#" for cmd.
    static std::string ThroughInterpreter(const std::string& macros) {
        return Leg("T:\\qvargv " + macros + " | cat", "#T:\\qvargv " + macros);
    }
};

// Names that would act in a shell or in cmd, and (where file names may hold
// them) a quote, a line feed and a redirection that together once hid the
// user's own "|": "report>T:victim.txt "x.txt" made the line run directly
// and emptied victim.txt.
std::vector<std::string> HostileNames() {
    std::vector<std::string> names = {"a; touch PWNED1", "$(touch PWNED2)", "`touch PWNED3`", "x & echo PWNED5",
                                      "it's"};
    if (!OnWindowsLeg()) {
        names.push_back("q'u\"o;touch PWNED4");
        names.push_back("line\nfeed");
        names.push_back("report>T:victim.txt \"x.txt");
        // Characters Windows cannot hold and a byte that is no UTF-8: the
        // names carry them as stand-ins, which the shell must read as the
        // characters and bytes they are on disk, and inside quotes.
        for (const char* name : {">PWNED12", "gt>victim", "lt<x", "q\"x", "back\\slash", "a|id", "$(id)", "x;y",
                                 "tab\there", "byte\xff", "star*", "what?", "a:b"}) {
            names.push_back(name);
        }
    }
    return names;
}

TEST_F(ChildProgramsE2E, HostileNamesReachTheProgramAsOneArgumentEachOnEveryRoad) {
    std::vector<std::string> names = HostileNames();
    for (const std::string& name : names) {
        WriteLocal("work/" + name, "x");
    }
    Write("work/victim.txt", "keep");
    names.push_back("victim.txt");
    const std::set<std::string> expected(names.begin(), names.end());
    Write("test.mnu", "L: List\r\n  " + ThroughInterpreter("!l") + "\r\n");
    StartWithProbe("[Associations]\r\n*: " + ThroughInterpreter("!") + "\r\n");
    const std::set<std::string> before = Listing("work");

    // Typed, once per tagged file.
    TagAll(names.size());
    Type(ThroughInterpreter("!t"));
    ASSERT_TRUE(Continue());
    ASSERT_TRUE(Runs(names.size()));
    std::set<std::string> got;
    for (const Record& record : Records()) {
        ASSERT_EQ(2u, record.size());
        got.insert(record[1]);
    }
    EXPECT_EQ(expected, got);

    // Typed, through the interpreter and directly: all of them in one line;
    // no name splits another.
    for (size_t run = 0; run < 2; run++) {
        TagAll(names.size());
        Type(run == 0 ? ThroughInterpreter("!l") : std::string("T:\\qvargv !l"));
        ASSERT_TRUE(Continue());
        ASSERT_TRUE(Runs(names.size() + 1 + run));
        Record all = Records().back();
        EXPECT_EQ(names.size() + 1, all.size()) << run;
        EXPECT_EQ(expected, std::set<std::string>(all.begin() + 1, all.end())) << run;
    }

    // The association, on each file under the cursor.
    host->PressKey("Home");
    const size_t earlier = Records().size();
    for (size_t i = 0; i < names.size(); i++) {
        host->PressKey("Down");
        host->PressKey("Enter");
        ASSERT_TRUE(Continue());
        ASSERT_TRUE(Runs(earlier + i + 1));
    }
    got.clear();
    std::vector<Record> records = Records();
    for (size_t i = earlier; i < records.size(); i++) {
        ASSERT_EQ(2u, records[i].size());
        got.insert(records[i][1]);
    }
    EXPECT_EQ(expected, got);

    // The user menu, last: its lines run without the pause, so nothing
    // tells when the panels are back for more keys.
    TagAll(names.size());
    host->PressKey("F2");
    ASSERT_TRUE(Shows(" User  Menu ")) << host->ScreenText();
    host->SendText("L");
    ASSERT_TRUE(Runs(earlier + names.size() + 1));
    Record all = Records().back();
    EXPECT_EQ(names.size() + 1, all.size());
    EXPECT_EQ(expected, std::set<std::string>(all.begin() + 1, all.end()));

    // Nothing was made, and nothing was emptied.
    EXPECT_EQ(before, Listing("work"));
    EXPECT_EQ("keep", Read("work/victim.txt"));
    for (const char* made : {"PWNED12", "victim", "x", "id", "y"}) {
        EXPECT_FALSE(Exists(made)) << made;
    }
}

// Names with what a second reader of the line would act on: a "%"
// reference of a variable the run has, macros, the shell's substitutions and
// quotes, a leading "-", and where file names may hold them a quote, a
// backslash, a line feed and the characters Windows cannot hold.
std::vector<std::string> NamesForEveryReader() {
    std::vector<std::string> names = {"%QV_SECRET%", "a b%QV_SECRET%.txt", "y$(touch PWNED1)", "`touch PWNED2`",
                                      "it's",        "-rf",                "!bang",            "50% off"};
    if (!OnWindowsLeg()) {
        for (const char* name : {"q\"x", "back\\slash", "line\nfeed", "star*", "a|b<c>d:e?",
                                 "%QV_SECRET%'\"$(touch PWNED3)\"'"}) {
            names.push_back(name);
        }
    }
    return names;
}

// Every road a name takes into a line reaches the program with the name as
// it is: the insert keys (at the quotes where the cursor stands), the user
// menu's macro bare and inside the entry's own quotes, an association, and
// the history's line of that association run again. Each road is a test of
// its own over the same files.
class EveryReaderE2E : public ChildProgramsE2E {
protected:
    void SetUp() override {
        ChildProgramsE2E::SetUp();
        names = NamesForEveryReader();
        for (const std::string& name : names) {
            WriteLocal("work/" + name, "x");
        }
        std::string menu = "A: bare\r\n  T:\\qvargv !\r\n"
                           "B: double\r\n  T:\\qvargv \"[!]\"\r\n";
        if (!OnWindowsLeg()) {
            // Quotes of the shell's own: a single-quoted macro, and a
            // double-quoted one on a line the shell reads.
            menu += "C: single\r\n  T:\\qvargv '[!]'\r\n"
                    "D: double for sh\r\n  T:\\qvargv \"[!]\" | cat\r\n";
        }
        Write("test.mnu", menu);
        InstallProbe();
        Start("PauseAfterRun=on\r\n[Associations]\r\n*: T:\\qvargv\r\n", ProbesOnPath({{"QV_SECRET", "leaked"}}));
        before = Listing("work");
    }
    // The first argument of each run since `from`; each run had one.
    std::set<std::string> ArgumentsSince(size_t from) {
        std::set<std::string> got;
        std::vector<Record> records = Records();
        for (size_t i = from; i < records.size(); i++) {
            EXPECT_EQ(2u, records[i].size()) << i;
            got.insert(records[i].size() > 1 ? records[i][1] : std::string());
        }
        return got;
    }
    // A name as it reaches a program where it begins a word: one that
    // looks like an option, a command or a list file through the current
    // folder.
    static std::string AsArgument(const std::string& name) {
        return !name.empty() && std::string("-+@!").find(name[0]) != std::string::npos ? Leg("./", ".\\") + name
                                                                                       : name;
    }
    // Nothing a name holds was carried out.
    void ExpectNothingMade() {
        EXPECT_EQ(before, Listing("work"));
        for (const char* made : {"PWNED1", "PWNED2", "PWNED3"}) {
            EXPECT_FALSE(Exists(made)) << made;
            EXPECT_FALSE(Exists("work/" + std::string(made))) << made;
        }
    }

    std::vector<std::string> names;
    std::set<std::string> before;
    size_t runs = 0;
};

// The insert keys, on a line that goes to the shell where the name needs
// quotes; Ctrl-F puts the full path.
TEST_F(EveryReaderE2E, TheInsertKeysPutANameThatReachesTheProgramAsItself) {
    for (const char* key : {"Ctrl+J", "Ctrl+F"}) {
        const size_t from = runs;
        host->PressKey("Home");
        for (size_t i = 0; i < names.size(); i++) {
            host->PressKey("Down");
            host->SendText("T:\\qvargv ");
            host->PressKey(key);
            host->PressKey("Enter");
            ASSERT_TRUE(Continue()) << key << " " << names[i];
            ASSERT_TRUE(Runs(++runs)) << key << " " << names[i];
        }
        std::set<std::string> want;
        for (const std::string& name : names) {
            want.insert(std::string(key) == "Ctrl+J" ? AsArgument(name)
                                                     : Leg(PathOf("work/" + name), "T:\\work\\" + name));
        }
        EXPECT_EQ(want, ArgumentsSince(from)) << key;
    }
    ExpectNothingMade();
}

// The user menu, its macro bare and inside the entry's own quotes (its lines
// run without the pause).
TEST_F(EveryReaderE2E, TheUserMenusMacroStaysInsideTheEntrysQuotes) {
    for (const std::string entry : {"A", "B", "C", "D"}) {
        if (OnWindowsLeg() && (entry == "C" || entry == "D")) {
            continue;
        }
        const size_t from = runs;
        for (size_t i = 0; i < names.size(); i++) {
            host->PressKey("Home");
            for (size_t down = 0; down <= i; down++) {
                host->PressKey("Down");
            }
            host->PressKey("F2");
            ASSERT_TRUE(Shows(" User  Menu ")) << host->ScreenText();
            const size_t titles = TitleMark();
            host->SendText(entry);
            ASSERT_TRUE(Runs(++runs)) << entry << " " << names[i];
            // The probe has written its record, but the program may still be
            // waiting for it to end. The screen does not tell: the panels
            // stand on it while a quiet child runs.
            ASSERT_TRUE(ProgramEnded(titles, "qvargv")) << host->Dump();
        }
        std::set<std::string> want;
        for (const std::string& name : names) {
            want.insert(entry == "A" ? AsArgument(name) : "[" + name + "]");
        }
        EXPECT_EQ(want, ArgumentsSince(from)) << entry;
    }
    ExpectNothingMade();
}

// The association on each file, and its line run again from the history
// (Alt+F8 opens it on the newest line): the same argument both times.
TEST_F(EveryReaderE2E, AnAssociationsLineRunsTheSameWayAgainFromTheHistory) {
    std::set<std::string> expected;
    for (const std::string& name : names) {
        expected.insert(AsArgument(name));
    }
    host->PressKey("Home");
    for (size_t i = 0; i < names.size(); i++) {
        host->PressKey("Down");
        host->PressKey("Enter");
        ASSERT_TRUE(Continue()) << names[i];
        ASSERT_TRUE(Runs(++runs)) << names[i];
        host->SendKey(KEY_ALT_F8);
        ASSERT_TRUE(Shows(" History ")) << host->ScreenText();
        host->PressKey("Enter");
        ASSERT_TRUE(Continue()) << names[i];
        ASSERT_TRUE(Runs(++runs)) << names[i];
        std::vector<Record> records = Records();
        EXPECT_EQ(records[runs - 2], records[runs - 1]) << names[i];
        ASSERT_EQ(2u, records[runs - 1].size()) << names[i];
        EXPECT_EQ(1u, expected.count(records[runs - 1][1])) << records[runs - 1][1];
    }
    ExpectNothingMade();
}

// A list file holds each tagged name as its bytes on disk, one a line, and
// its own name reaches the shell's line as one word.
TEST_F(ChildProgramsE2E, AListFileHoldsEachTaggedNameAsItsBytes) {
    if (LinuxOnly()) {
        GTEST_SKIP() << "names whose bytes are not their characters are the Linux build's";
    }
    std::vector<std::string> names;
    for (const std::string& name : HostileNames()) {
        if (name.find('\n') == std::string::npos) {
            names.push_back(name);
            WriteLocal("work/" + name, "x");
        }
    }
    StartWithProbe();
    const std::set<std::string> before = Listing("work");
    TagAll(names.size());
    Type("cat !@ | cat > T:\\list.txt");
    ASSERT_TRUE(Continue());
    ASSERT_TRUE(Eventually([&] { return !Read("list.txt").empty(); }));
    std::set<std::string> lines;
    std::string list = Read("list.txt");
    for (size_t at = 0, end = 0; at < list.size(); at = end + 1) {
        end = list.find('\n', at);
        end = end == std::string::npos ? list.size() : end;
        std::string line = list.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.insert(line);
    }
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), lines);
    EXPECT_EQ(before, Listing("work"));
}

// Shift+Enter wraps the association's line in the "Background" template
// (on Linux a shell line) before the name goes in: the name is quoted for
// the shell although the association alone would run directly.
TEST_F(ChildProgramsE2E, ABackgroundRunQuotesTheNameForTheWrappedLine) {
    if (LinuxOnly()) {
        GTEST_SKIP() << "the Linux build's \"Background\" is a shell line";
    }
    WriteLocal("work/$(touch PWNED2) it's", "x");
    // A template that waits for the program, so that the test sees it run.
    StartWithProbe("Background=#nohup ! </dev/null >/dev/null 2>&1\r\n[Associations]\r\n*: T:\\qvargv !\r\n");
    const std::set<std::string> before = Listing("work");
    host->PressKey("Down");
    host->PressKey("Shift+Enter");
    ASSERT_TRUE(Runs(1));
    EXPECT_EQ("$(touch PWNED2) it's", Records()[0].at(1));
    EXPECT_EQ(2u, Records()[0].size());
    EXPECT_EQ(before, Listing("work"));
}

TEST_F(ChildProgramsE2E, AnInputPromptIsAskedOnceAndItsAnswerRuns) {
    Write("work/a.txt", "a");
    Write("work/b.txt", "b");
    Write("test.mnu", "W: Who\r\n  " + ThroughInterpreter("!i\"Who?\"") + "\r\n");
    StartWithProbe();

    Type("T:\\qvargv !i\"Name?\"");
    ASSERT_TRUE(Shows("Name?")) << host->ScreenText();
    host->SendText("bob");
    host->PressKey("Enter");
    ASSERT_TRUE(Continue());
    ASSERT_TRUE(Runs(1));
    EXPECT_EQ("bob", Records()[0].at(1));

    // Two tagged files with the per-file macro: one prompt, its answer for both.
    TagAll(2);
    Type("T:\\qvargv !i\"Name?\" !t");
    ASSERT_TRUE(Shows("Name?")) << host->ScreenText();
    host->SendText("zed");
    host->PressKey("Enter");
    ASSERT_TRUE(Continue());
    ASSERT_TRUE(Runs(3));
    std::vector<Record> records = Records();
    ASSERT_EQ(3u, records.size());
    EXPECT_EQ((Record{"zed", "a.txt"}), Record(records[1].begin() + 1, records[1].end()));
    EXPECT_EQ((Record{"zed", "b.txt"}), Record(records[2].begin() + 1, records[2].end()));

    // The user menu asks once too (its lines run without the pause), and
    // the answer is quoted for the road the line takes.
    host->PressKey("F2");
    ASSERT_TRUE(Shows(" User  Menu ")) << host->ScreenText();
    const size_t titles = TitleMark();
    host->SendText("W");
    ASSERT_TRUE(Shows("Who?")) << host->ScreenText();
    host->SendText("x y");
    host->PressKey("Enter");
    ASSERT_TRUE(Runs(4));
    // No second prompt, once the entry is over.
    ASSERT_TRUE(ProgramEnded(titles, "qvargv")) << host->Dump();
    EXPECT_EQ(-1, RowOf(host->Snapshot(), "Who?")) << host->ScreenText();
    records = Records();
    EXPECT_EQ((Record{"x y"}), Record(records[3].begin() + 1, records[3].end()));
}

// The Linux build's drive paths reach the system's programs as POSIX paths:
// what a macro put in, a list file and its lines, and typed drive paths.
TEST_F(ChildProgramsE2E, DrivePathsReachLinuxProgramsAsPosixPaths) {
    if (LinuxOnly()) {
        GTEST_SKIP() << "the POSIX form of paths is the Linux build's";
    }
    Write("work/a.txt", "alpha\n");
    Write("work/b c.txt", "beta\n");
    StartWithProbe();
    host->PressKey("Down");  // a.txt
    Type("cat !f");
    ASSERT_TRUE(Shows("alpha")) << host->ScreenText();
    ASSERT_TRUE(Continue());
    Type("#cat !f");
    ASSERT_TRUE(Shows("alpha")) << host->ScreenText();
    ASSERT_TRUE(Continue());
    Type("cat T:\\work\\a.txt | tr a-z A-Z");
    ASSERT_TRUE(Shows("ALPHA")) << host->ScreenText();
    ASSERT_TRUE(Continue());

    // A list file's lines are names the programs can open.
    TagAll(2);
    Type("while read -r f; do cat \"$f\"; done < !@");
    ASSERT_TRUE(Shows("beta")) << host->ScreenText();
    EXPECT_TRUE(Shows("alpha")) << host->ScreenText();
    ASSERT_TRUE(Continue());

    host->PressKey("Home");
    host->PressKey("Down");
    Type("T:\\qvargv !f T:\\work\\a.txt \"T:\\work\\b c.txt\" a:b C: rel\\name !@");
    ASSERT_TRUE(Continue());
    ASSERT_TRUE(Runs(1));
    Record record = Records()[0];
    ASSERT_EQ(8u, record.size());
    const std::string work = Root() + "/work/";
    EXPECT_EQ((Record{work + "a.txt", work + "a.txt", work + "b c.txt", "a:b", "C:", "rel\\name"}),
              Record(record.begin() + 1, record.begin() + 7));
    // The list file (gone with the run): a POSIX path.
    EXPECT_EQ('/', record[7][0]) << record[7];
    EXPECT_NE(std::string::npos, record[7].find("/QV#")) << record[7];

    // A script's run: the typed path of its line too.
    Write("s.qvs", "run(\"T:\\\\qvargv T:\\\\work\\\\a.txt\");\n");
    Type("T:\\s.qvs");
    ASSERT_TRUE(Runs(2));
    EXPECT_EQ((Record{Root() + "/qvargv", work + "a.txt"}), Records()[1]);
    ASSERT_TRUE(Continue());
}

// Single quotes, and "$" inside double quotes, are the shell's: such a line
// reaches it as typed.
TEST_F(ChildProgramsE2E, QuotesAndVariablesAreTheShells) {
    if (LinuxOnly()) {
        GTEST_SKIP() << "a POSIX shell's quoting is the Linux build's";
    }
    Write("work/my  file.txt", "x");
    MakeFolder("home");
    Start("PauseAfterRun=on\r\n", {{"HOME", PathOf("home")}});
    Type("ls -d 'my  file.txt' > q1.txt");
    ASSERT_TRUE(Continue());
    EXPECT_EQ("my  file.txt\n", Read("work/q1.txt"));
    Type("echo \"$HOME\" > q2.txt");
    ASSERT_TRUE(Continue());
    EXPECT_EQ(PathOf("home") + "\n", Read("work/q2.txt"));
    Type("echo \"`echo sub`\" 'a  b' > q3.txt");
    ASSERT_TRUE(Continue());
    EXPECT_EQ("sub a  b\n", Read("work/q3.txt"));
}

// A program started directly gets its own name as a Linux path.
TEST_F(ChildProgramsE2E, AProgramsOwnNameIsAPosixPath) {
    if (LinuxOnly()) {
        GTEST_SKIP() << "a program's own name in POSIX form is the Linux build's";
    }
    StartWithProbe();
    Type("T:\\qvargv one");
    ASSERT_TRUE(Continue());
    ASSERT_TRUE(Runs(1));
    EXPECT_EQ((Record{Root() + "/qvargv", "one"}), Records()[0]);
    // Found along PATH.
    Type("qvargv two");
    ASSERT_TRUE(Continue());
    ASSERT_TRUE(Runs(2));
    EXPECT_EQ((Record{Root() + "/qvargv", "two"}), Records()[1]);
}

// Shell syntax the runner does not carry out itself sends the line to the
// shell; the redirections it does itself still work on a direct run.
TEST_F(ChildProgramsE2E, ShellSyntaxGoesToTheShellAndRedirectionsStayDirect) {
    if (LinuxOnly()) {
        GTEST_SKIP() << "the POSIX shell's syntax is the Linux build's";
    }
    Write("work/one.txt", "1");
    StartWithProbe();
    Type("mkdir -p X/sub && echo x > X/sub/f.txt");
    ASSERT_TRUE(Continue());
    EXPECT_EQ("x\n", Read("work/X/sub/f.txt"));
    for (const char* stray : {"&&", "echo", "x"}) {
        EXPECT_FALSE(Exists(std::string("work/") + stray)) << stray;
    }
    Type("T:\\qvargv *.txt ~ $HOME");
    ASSERT_TRUE(Continue());
    ASSERT_TRUE(Runs(1));
    ASSERT_EQ(4u, Records()[0].size());
    EXPECT_EQ("one.txt", Records()[0][1]);
    EXPECT_EQ('/', Records()[0][2][0]);
    EXPECT_EQ(Records()[0][2], Records()[0][3]);
    // Direct, with the runner's own redirection: the probe's words stay as typed.
    Type("T:\\qvargv \"*.txt\" 2> T:\\err.txt");
    ASSERT_TRUE(Continue());
    ASSERT_TRUE(Runs(2));
    EXPECT_EQ((Record{Root() + "/qvargv", "*.txt"}), Records()[1]);
    EXPECT_TRUE(Exists("err.txt"));
}

// Enter on a file the system can run starts it, whatever its name; a
// script without the execute bit is no program.
TEST_F(ChildProgramsE2E, EnterRunsAnExecutableScriptWhateverItsName) {
    if (LinuxOnly()) {
        GTEST_SKIP() << "programs known by their content are the Linux build's";
    }
    WriteLocal("work/run.sh", "#!/bin/sh\necho ran > ran.txt\n");
    WriteLocal("work/still.sh", "#!/bin/sh\necho ran > still.txt\n");
    ASSERT_EQ(0, chmod(PathOf("work/run.sh").c_str(), 0755));
    StartWithProbe();
    host->PressKey("Down");  // run.sh
    host->PressKey("Enter");
    ASSERT_TRUE(Continue());
    EXPECT_EQ("ran\n", Read("work/ran.txt"));
    host->PressKey("Down");  // still.sh
    host->PressKey("Enter");
    ASSERT_TRUE(RunAfterwards(0));
    EXPECT_FALSE(Exists("work/still.txt"));
}

// Root types a program's bare name in a folder another user could write: a
// file of that name there never runs, only the program on PATH, as sh would
// run it; the file runs when the user chooses it (Enter on it).
TEST_F(ChildProgramsE2E, ABareNameRunsTheProgramOnThePathNeverAFileOfTheFolder) {
    if (LinuxOnly()) {
        GTEST_SKIP() << "the Windows build keeps its own rule: the current folder first";
    }
    WriteLocal("work/qvargv", "#!/bin/sh\necho planted > planted.txt\n");
    ASSERT_EQ(0, chmod(PathOf("work/qvargv").c_str(), 0755));
    StartWithProbe();
    Type("qvargv one");
    ASSERT_TRUE(Continue());
    ASSERT_TRUE(Runs(1));
    EXPECT_EQ((Record{Root() + "/qvargv", "one"}), Records()[0]);
    EXPECT_FALSE(Exists("work/planted.txt"));
    host->PressKey("Down");  // qvargv
    host->PressKey("Enter");
    ASSERT_TRUE(Continue());
    EXPECT_EQ("planted\n", Read("work/planted.txt"));
    EXPECT_EQ(1u, Records().size());
}

// A name with a line feed would be two names on a list file, the second a
// file the user never chose: the line is refused, naming the reason, and
// nothing runs.
TEST_F(ChildProgramsE2E, AListFileRefusesANameItsLinesWouldSplit) {
    if (LinuxOnly()) {
        GTEST_SKIP() << "only the Linux build's names hold a line feed";
    }
    WriteLocal("work/x\nkeep.txt", "x");
    WriteLocal("work/keep.txt", "keep");
    StartWithProbe();
    TagAll(2);
    Type("T:\\qvargv !@");
    ASSERT_TRUE(Shows("A list file cannot hold this name")) << host->ScreenText();
    host->PressKey("Enter");
    ASSERT_TRUE(Gone("A list file cannot hold this name")) << host->ScreenText();
    ASSERT_TRUE(RunAfterwards(0));
    EXPECT_EQ(1u, Records().size());
    EXPECT_EQ("keep", Read("work/keep.txt"));
}

// A name the Linux file system holds is reachable whatever it holds; only a
// name the user makes keeps Windows' rules.
TEST_F(ChildProgramsE2E, AFolderNamedWithAControlCharacterIsCopiedEnteredAndViewed) {
    if (LinuxOnly()) {
        GTEST_SKIP() << "such names exist on Linux file systems only";
    }
    ASSERT_EQ(0, mkdir(PathOf("work/evil\ax").c_str(), 0755));
    WriteLocal("work/evil\ax/inside.txt", "deep text");
    MakeFolder("dest");
    StartWithProbe();
    host->PressKey("Down");
    // Copied, with the name it has.
    host->PressKey("F5");
    ASSERT_TRUE(Shows("to")) << host->ScreenText();
    host->SendText("T:\\dest\\");
    host->PressKey("Enter");
    ASSERT_TRUE(Eventually([&] { return ReadLocal(PathOf("dest/evil\ax/inside.txt")) == "deep text"; }))
        << host->ScreenText();
    ASSERT_TRUE(PanelsTakeKeysAgain()) << host->ScreenText();
    host->PressKey("Enter");
    ASSERT_TRUE(Shows("inside.txt")) << host->ScreenText();
    EXPECT_EQ(-1, RowOf(host->Snapshot(), "(123)")) << host->ScreenText();
    host->PressKey("Down");
    host->PressKey("F3");
    ASSERT_TRUE(Shows("deep text")) << host->ScreenText();
}

// The program finds its help file beside itself whatever drive is current.
TEST_F(ChildProgramsE2E, HelpIsFoundWhenTheCurrentDriveIsAnother) {
    if (LinuxOnly()) {
        GTEST_SKIP() << "the program's own path from the drive map is the Linux layer's";
    }
    MakeFolder("d");
    MakeFolder("app");
    MapDrive('U', "app");
    appData = "U:\\";
    // Started from a folder of drive T:, as from a shell in it.
    char saved[4096];
    ASSERT_NE(nullptr, getcwd(saved, sizeof saved));
    ASSERT_EQ(0, chdir(PathOf("d").c_str()));
    Launch(Options({"-l", "T:\\"}));
    ASSERT_EQ(0, chdir(saved));
    ASSERT_TRUE(FirstScreenShown()) << host->ScreenText();
    host->PressKey("F1");
    ASSERT_TRUE(Shows("The panels")) << host->ScreenText();
    EXPECT_EQ(-1, RowOf(host->Snapshot(), "Help not loaded")) << host->ScreenText();
}

// Keys typed while a program runs are the program's when it reads them, and
// the panels', in the order they came, when it ends without: none is lost.
// The probe qvkeys waits until all the keys stand in its terminal, reads the
// lines it is told to and ends, leaving the rest there. What it leaves is a
// command for the panels that names the entry the cursor keys in it go to
// (".." first, then a1, b2): qvargv records that entry once the panels have
// the keys. The keys of each case follow the end of the one before at once,
// while its qvargv may still be ending; some follow the command at once,
// before the probe has started.
class TypeAheadE2E : public ChildProgramsE2E {
protected:
    void SetUp() override {
        ChildProgramsE2E::SetUp();
        if (LinuxOnly()) {
            GTEST_SKIP() << "a Windows pseudo console keeps the input its program left unread: no call gives it back";
        }
        for (const char* name : {"a1", "b2", "c3"}) {
            Write("work/" + std::string(name), "x");
        }
        InstallProbe();
        InstallProbe("qvkeys");
    }
    // The keys for the panels: Home, Down and Down ("\x1b[H", "\x1b[B"
    // twice), then the line and its Enter, which has qvargv record the
    // entry they go to (b2).
    void TypePanelKeys() {
        host->PressKey("Home");
        host->PressKey("Down");
        host->PressKey("Down");
        Type(panels);
    }
    const std::string panels = "T:\\qvargv !";
    // The bytes they are in a program's terminal.
    const size_t panelBytes = 9 + panels.size() + 1;
};

TEST_F(TypeAheadE2E, KeysTypedWhileAProgramRunsAreItsOrThePanelsInOrder) {
    Start("", ProbesOnPath());
    const struct {
        std::vector<std::string> read;  // the lines the probe reads first
        const char* note;
    } cases[] = {
        {{}, "a program that reads nothing"},
        {{"hello"}, "a program that reads a line"},
        {{"one", "two"}, "a program that reads two lines"},
    };
    for (const auto& c : cases) {
        std::remove(PathOf("qvkeys.log").c_str());
        size_t bytes = panelBytes;
        for (const std::string& line : c.read) {
            bytes += line.size() + 1;
        }
        const size_t runs = Records().size();
        Type("T:\\qvkeys " + std::to_string(bytes) + " " + std::to_string(c.read.size()));
        ASSERT_TRUE(Eventually([&] { return ReadLocal(PathOf("qvkeys.log")) == "started\n"; }))
            << c.note << ":\n" << host->ScreenText();
        std::string log = "started\n";
        for (const std::string& line : c.read) {
            Type(line);
            log += "line:" + line + "\n";
        }
        TypePanelKeys();
        ASSERT_TRUE(Runs(runs + 1)) << c.note;
        EXPECT_EQ(log + "done\n", ReadLocal(PathOf("qvkeys.log"))) << c.note;
        ASSERT_EQ(2u, Records().back().size()) << c.note;
        EXPECT_EQ("b2", Records().back()[1]) << c.note;
    }
}

// A line typed ahead that the program's terminal edited reaches the panels
// as the user typed it when their command line edits it the same way
// (Backspace), and runs as it was shown: never its tail. Else (a word
// erase) the command line holds what the terminal showed, and it runs only
// when the user presses Enter. The probe qvkeys waits until the edited
// line stands whole in its terminal and ends without reading it.
TEST_F(TypeAheadE2E, ALineTheTerminalEditedRunsAsItShowedIt) {
    Start("", ProbesOnPath());
    const struct {
        std::vector<std::string> keys;  // text, or a key's name in brackets
        std::string shown;              // what the terminal holds of the line
        bool enterAgain;                // the command line holds the text without its Enter
        const char* note;
    } cases[] = {
        {{"T:\\qvargv ab", "[Backspace]", "c", "[Enter]"}, "T:\\qvargv ac", false, "an erase"},
        {{"T:\\qvargv ok zz", "[Ctrl+W]", "[Enter]"}, "T:\\qvargv ok ", true, "a word erase"},
    };
    for (const auto& c : cases) {
        std::remove(PathOf("qvkeys.log").c_str());
        const size_t runs = Records().size();
        const size_t titles = TitleMark();
        Type("T:\\qvkeys " + std::to_string(c.shown.size() + 1) + " 0");
        ASSERT_TRUE(Eventually([&] { return ReadLocal(PathOf("qvkeys.log")) == "started\n"; }))
            << c.note << ":\n" << host->ScreenText();
        for (const std::string& key : c.keys) {
            if (key[0] == '[') {
                host->PressKey(key.substr(1, key.size() - 2));
            } else {
                host->SendText(key);
            }
        }
        if (c.enterAgain) {
            ASSERT_TRUE(ProgramEnded(titles, "qvkeys")) << c.note << ":\n" << host->Dump();
            ASSERT_TRUE(PanelsTakeKeysAgain()) << c.note << ":\n" << host->ScreenText();
            EXPECT_EQ(runs, Records().size()) << c.note;
            host->PressKey("Enter");
        }
        ASSERT_TRUE(Runs(runs + 1)) << c.note << ":\n" << host->ScreenText();
        EXPECT_EQ("started\ndone\n", ReadLocal(PathOf("qvkeys.log"))) << c.note;
        ASSERT_EQ(2u, Records().back().size()) << c.note;
        EXPECT_EQ(c.shown.substr(c.shown.find(' ') + 1, 2), Records().back()[1]) << c.note;
    }
}

// Keys typed before a program starts are not its input, and are not lost
// either: they wait aside while it runs and reach the panels after it. A
// menu entry of two programs shows it: the keys its first program (qvkeys)
// left unread come back as it ends, so they wait before the second starts.
TEST_F(TypeAheadE2E, KeysTypedBeforeAProgramStartsWaitForThePanelsWhileItRuns) {
    Write("test.mnu", "K: Keys\r\n  T:\\qvkeys " + std::to_string(panelBytes) + " 0\r\n  T:\\qvargv second\r\n");
    // The ini (and with it the menu file beside it); the menu's lines run
    // without the pause.
    Start("PauseAfterRun=on\r\n", ProbesOnPath());
    const size_t runs = Records().size();
    host->PressKey("F2");
    ASSERT_TRUE(Shows(" User  Menu ")) << host->ScreenText();
    host->SendText("K");
    ASSERT_TRUE(Eventually([&] { return ReadLocal(PathOf("qvkeys.log")) == "started\n"; })) << host->ScreenText();
    TypePanelKeys();
    ASSERT_TRUE(Runs(runs + 2)) << host->ScreenText();
    EXPECT_EQ("started\ndone\n", ReadLocal(PathOf("qvkeys.log")));
    const std::vector<Record> records = Records();
    ASSERT_EQ(2u, records[runs].size());
    EXPECT_EQ("second", records[runs][1]);
    ASSERT_EQ(2u, records[runs + 1].size());
    EXPECT_EQ("b2", records[runs + 1][1]);
}

}  // namespace
}  // namespace qvtest
