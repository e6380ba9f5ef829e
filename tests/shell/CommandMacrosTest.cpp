#include "shell/CommandMacros.h"

#include "app/panels/Panel.h"
#include "base/os/PathNormalizer.h"
#include "base/strings/Str32.h"
#include "base/strings/Utf16String.h"
#include "platform/SystemTraits.h"
#include "shell/CommandLineForm.h"
#include "shell/ProgramRunner.h"
#include "shell/TempFiles.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/shell/TempFileSwap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using qvtest::TempDir;
using qvtest::W;
using shelltest::Narrow;
using shelltest::Wide;

void AddEntry(CPanel& panel, const char* name, bool tagged) {
    Westring wide(name);
    entry* item = entry::Allocate(wide.Length());
    Mem32Copy(item->name, wide.Data(), wide.Length() + 1);
    item->tagged = tagged ? 1 : 0;
    panel.entries[panel.entryCount++] = item;
    panel.taggedCount += tagged ? 1 : 0;
}

// Two panels over temporary folders, a program "edit" on PATH, and the
// interpreter's road, for the expectations that depend on it.
class CommandMacrosTest : public ::testing::Test {
protected:
    CommandMacrosTest() : pathScope(Wide(programs.Path())) {}
    void SetUp() override {
        ASSERT_TRUE(qvtest::WriteFileBytes(programs.Join(W("edit.exe")), shelltest::ConsoleProgramBytes()));
        savedPanels = Panels;
        panels = new CPanel[2];
        Panels = panels;
        ASSERT_TRUE(SetPanelPath(&panels[0], Wide(left.Path())));
        ASSERT_TRUE(SetPanelPath(&panels[1], Wide(right.Path())));
        AddEntry(panels[0], "a.txt", false);
        AddEntry(panels[0], "my file.txt", true);
        AddEntry(panels[0], "-dash", true);
        AddEntry(panels[1], "other.c", false);
        shellQuote = !InterpreterTakesSlashC(GetCommandInterpreter());
        TopEnvironment().Set(Estring("QV_M"), "val");
        savedChar = Config.CmdChar;
        Config.CmdChar = '!';
    }
    void TearDown() override {
        Panels = savedPanels;
        delete[] panels;
        TopEnvironment().Set(Estring("QV_M"), nullptr);
        Config.CmdChar = savedChar;
    }
    std::string Expand(const char* command, const char* file, int mode, int expectedResult = 0, int side = 0) {
        Westring text(command);
        int result = ExpandCommandMacrosInString(text, Westring(file), side, mode);
        EXPECT_EQ(expectedResult, result) << command;
        return Narrow(text);
    }
    std::string Left(const char* name) { return Narrow(Wide(left.Join(W(name)))); }
    // A relative name as it goes where a program reads its arguments.
    static std::string Dotted(const std::string& name) { return (ProgramsReadSlashNames ? "./" : ".\\") + name; }
    std::string LeftDir() { return Narrow(Wide(left.Path())); }
    std::string RightDir() { return Narrow(Wide(right.Path())); }

    TempDir programs, left, right;
    shelltest::CSearchPathScope pathScope;
    CPanel* savedPanels = nullptr;
    CPanel* panels = nullptr;
    bool shellQuote = true;
    char savedChar = '!';
};

TEST_F(CommandMacrosTest, NamesAreQuotedForTheRoadOfTheLine) {
    // Mode 1 appends the file to a command without macros.
    EXPECT_EQ("edit \"my file.txt\"", Expand("edit", "my file.txt", MacroModeFile));
    EXPECT_EQ("edit plain.txt", Expand("edit", "plain.txt", MacroModeFile));
    EXPECT_EQ("edit " + Dotted("-dash"), Expand("edit", "-dash", MacroModeFile));
    // To the interpreter: a leading "#", a pipe, or a program not found.
    std::string shellForm = shellQuote ? "'my file.txt'" : "\"my file.txt\"";
    EXPECT_EQ("#edit " + shellForm, Expand("#edit", "my file.txt", MacroModeFile));
    EXPECT_EQ("edit " + shellForm + " | more", Expand("edit ! | more", "my file.txt", MacroModeFile));
    EXPECT_EQ("nosuchprogram " + shellForm, Expand("nosuchprogram", "my file.txt", MacroModeFile));
    if (shellQuote) {
        EXPECT_EQ("echo 'a;date>pwned' | cat", Expand("echo ! | cat", "a;date>pwned", MacroModeFile));
        EXPECT_EQ("#cat 'it'\\''s'", Expand("#cat", "it's", MacroModeFile));
    }
    // A direct run gets the C runtime's quoting, inner quotes escaped.
    EXPECT_EQ("edit \"say \\\"hi\\\" | x\"", Expand("edit", "say \"hi\" | x", MacroModeFile));
    // The internal viewer takes the quotes of a typed line away itself.
    EXPECT_EQ("$view " + shellForm, Expand("$view", "my file.txt", MacroModeFile));
}

TEST_F(CommandMacrosTest, LettersModifiersAndPanelSelectors) {
    struct {
        const char* command;
        const char* file;
        int mode;
        std::string expected;
        int result;
    } const cases[] = {
        {"edit !n", "x.txt", MacroModeFile, "edit ", 0},
        {"edit !!", "x.txt", MacroModeFile, "edit !", 0},
        {"edit !f", "", MacroModeCursor, "edit " + Left("a.txt"), 0},
        {"edit !f!!", "plain", MacroModeFile, "edit " + Left("plain") + "!", 0},
        {"edit !x", "doc.tar.gz", MacroModeFile, "edit doc.tar", 0},
        {"edit !p !s", "", MacroModeCursor, "edit " + LeftDir() + " " + LeftDir() + "\\", 0},
        {"edit !P!S", "", MacroModeCursor, "edit " + RightDir() + RightDir() + "\\", 0},
        {"edit !F", "", MacroModeCursor, "edit " + RightDir() + "\\other.c", 0},
        {"edit !>f", "", MacroModeCursor, "edit " + RightDir() + "\\other.c", 0},
        {"edit !<f", "", MacroModeCursor, "edit " + Left("a.txt"), 0},
        {"edit !s!t", "b c", MacroModeFile, "edit \"" + LeftDir() + "\\b c\"", 1},
        {"edit !tfx", "doc.txt", MacroModeFile, "edit " + Left("doc"), 1},
        {"edit !tx", ".profile", MacroModeFile, "edit .profile", 1},
        {"edit !?", "x.txt", MacroModeFile, "edit x.txt?", 0},
        {"edit !t !@ !f !!", "x", MacroModeProbe, "edit !t !@ !f !!", 1},
        {"edit !~ !z", "x", MacroModeProbe, "edit !~ !z", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, Expand(c.command, c.file, c.mode, c.result)) << c.command;
    }
}

TEST_F(CommandMacrosTest, PercentReferencesOnlyInTheCommandsOwnText) {
    EXPECT_EQ("edit val val\\y %QV_NONE% ", Expand("edit %QV_M% %qv_m\\y %QV_NONE% !n", "", MacroModeFile));
    EXPECT_EQ("edit valx", Expand("edit %QV_M%x!n", "", MacroModeFile));
    // A name put in by a macro is never expanded, whatever it holds.
    EXPECT_EQ("edit \"%QV_M%.txt\"", Expand("edit", "%QV_M%.txt", MacroModeFile));
}

TEST_F(CommandMacrosTest, TaggedEntriesGoInAndAreUntagged) {
    std::string quotedName = "\"my file.txt\"";
    EXPECT_EQ("edit  " + quotedName + " " + Dotted("-dash"), Expand("edit !l", "", MacroModeCursor));
    EXPECT_EQ(0, panels[0].taggedCount);
    EXPECT_FALSE(panels[0].entries[1]->tagged);
    EXPECT_TRUE(panels[0].entries[1]->processed);
    // Without tags the current file stands alone.
    EXPECT_EQ("edit a.txt", Expand("edit !l", "", MacroModeCursor));
    EXPECT_EQ("edit " + Left("a.txt"), Expand("edit !lf", "", MacroModeCursor));
}

TEST_F(CommandMacrosTest, ListMacroStopsBeforeOneThousandCharacters) {
    std::string longName(90, 'n');
    for (int i = 0; i < 30; i++) {
        AddEntry(panels[1], (longName + std::to_string(100 + i)).c_str(), true);
    }
    std::string expanded = Expand("edit !l tail", "", MacroModeCursor, 0, 1);
    EXPECT_LE(expanded.size(), 1000u);
    EXPECT_GT(expanded.size(), 900u);
    EXPECT_EQ(" tail", expanded.substr(expanded.size() - 5));
    EXPECT_GT(panels[1].taggedCount, 0);
    EXPECT_LT(panels[1].taggedCount, 30);
}

TEST_F(CommandMacrosTest, OverlongResultIsRefusedAndLeavesTheCommand) {
    std::string longName(5000, 'x');
    Westring text("edit");
    EXPECT_EQ(-1, ExpandCommandMacrosInString(text, Westring(longName.c_str()), 0, MacroModeFile));
    EXPECT_EQ("edit", Narrow(text));

    char32_t buffer[MacroBufferUnits];
    Westring small("edit !!");
    for (int i = 0; i <= small.Length(); i++) {
        buffer[i] = i < small.Length() ? small[i] : 0;
    }
    EXPECT_EQ(0, ExpandCommandMacros(buffer, nullptr, 0, MacroModeFile));
    EXPECT_EQ("edit !", Narrow(Westring(buffer)));
}

TEST_F(CommandMacrosTest, ListFileHoldsTheTaggedNamesAndGoesWithRemoveTempFiles) {
    std::string expanded = Expand("edit !@", "", MacroModeCursor);
    ASSERT_GT(expanded.size(), 5u);
    std::string listPath = expanded.substr(5);
    qvtest::WString listWide = W(listPath);
    // The system's own programs read one name a line as it is, ended by a
    // line feed; Windows programs the quoted form with CR LF.
    EXPECT_EQ(ProgramsReadSlashNames ? "my file.txt\n./-dash\n" : "\"my file.txt\"\r\n.\\-dash\r\n",
              qvtest::ReadFileBytes(listWide));

    // The file is in a folder of its own of the temporary folder, of its
    // name. A file of the same pattern that this process did not make stays.
    const Westring own = AddTrailingBackslash(GetTempDirectory()) + ExtractFileName(Wide(listWide));
    EXPECT_EQ(qvtest::ReadFileBytes(listWide),
              qvtest::ReadFileBytes(W(Narrow(AddTrailingBackslash(own) + ExtractFileName(own)))));
    Westring foreign = own.Left(own.FindLast('.')) + Westring(".77");
    qvtest::WString foreignWide = W(Narrow(foreign));
    ASSERT_TRUE(qvtest::WriteFileBytes(foreignWide, "theirs"));
    RemoveTempFiles();
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(listWide.c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(W(Narrow(own)).c_str())) << "its folder goes too";
    EXPECT_EQ("theirs", qvtest::ReadFileBytes(foreignWide));
    DeleteFileW(foreignWide.c_str());
}

// Names the platform layer gives in its Windows form (a character Windows
// cannot hold as U+F000 plus itself, a byte that is no UTF-8 as U+DC00 plus
// the byte) reach the list file as the names' own bytes.
TEST_F(CommandMacrosTest, ListFileHoldsTheBytesOfNamesWindowsCannotHold) {
    if (!ProgramsReadSlashNames) {
        GTEST_SKIP() << "Windows names are the system's own: only the Linux layer gives names in this form";
    }
    for (int i = 0; i < panels[0].entryCount; i++) {
        panels[0].entries[i]->tagged = 0;
    }
    panels[0].taggedCount = 0;
    const char32_t colon[] = {'a', 0xF03A, 'b', 0};
    const char32_t byte[] = {0xDCFF, '.', 't', 'x', 't', 0};
    const char32_t backslash[] = {'b', 'a', 'c', 'k', 0xF05C, 's', 'l', 'a', 's', 'h', 0};
    for (const char32_t* name : {colon, byte, backslash}) {
        Westring wide(name);
        entry* item = entry::Allocate(wide.Length());
        Mem32Copy(item->name, wide.Data(), wide.Length() + 1);
        item->tagged = 1;
        panels[0].entries[panels[0].entryCount++] = item;
        panels[0].taggedCount++;
    }
    std::string expanded = Expand("edit !@", "", MacroModeCursor);
    ASSERT_GT(expanded.size(), 5u);
    EXPECT_EQ("a:b\n\xFF.txt\nback\\slash\n", qvtest::ReadFileBytes(W(expanded.substr(5))));
    RemoveTempFiles();
}

// The list file is written through the file made, never through its name:
// a link put at the name the program would take, or at the name it took as
// soon as it took it, is not written through. The names arrive in the file
// made exactly, blanks, shell syntax and letters beyond ASCII included.
TEST_F(CommandMacrosTest, AListFileIsWrittenOnlyIntoTheFileItMade) {
    if (!ProgramsReadSlashNames) {
        GTEST_SKIP() << "wine makes no symbolic link, and Windows list files hold quoted names";
    }
    const char32_t accented[] = {'c', 'a', 'f', 0xE9, ' ', 0xFC, 'n', 0xEF, '.', 't', 'x', 't', 0};
    for (Westring name : {Westring("$(touch x) `y` *.txt"), Westring("it's; rm -rf ~ && \"x\""), Westring(accented)}) {
        entry* item = entry::Allocate(name.Length());
        Mem32Copy(item->name, name.Data(), name.Length() + 1);
        item->tagged = 1;
        panels[0].entries[panels[0].entryCount++] = item;
        panels[0].taggedCount++;
    }
    const std::string names = "my file.txt\n./-dash\n$(touch x) `y` *.txt\nit's; rm -rf ~ && \"x\"\n"
                              "caf\xC3\xA9 \xC3\xBCn\xC3\xAF.txt\n";
    TempDir other;
    const Westring canary = Wide(other.Join(W("canary")));
    ASSERT_TRUE(qvtest::WriteFileBytes(W(Narrow(canary)), "the owner's own\n"));

    // A link at the first free name of the pattern: passed over.
    Westring probe;
    HANDLE probed = INVALID_HANDLE_VALUE;
    ASSERT_EQ(0u, MakeTempFolderName(probe, probed));
    CloseHandle(probed);
    ASSERT_TRUE(RemoveDirectoryW(Utf16String(probe).Data()));
    const Westring planted = probe;
    ASSERT_TRUE(CreateSymbolicLinkW(Utf16String(planted).Data(), Utf16String(canary).Data(), 0));
    // The name taken is swapped for a link as soon as it is made.
    Westring swappedFolder;
    {
        qvtest::CTempFileSwap swap(canary);
        std::string expanded = Expand("edit !@", "", MacroModeCursor);
        ASSERT_EQ(1u, qvtest::CTempFileSwap::Made().size());
        const Westring made = qvtest::CTempFileSwap::Made()[0];
        EXPECT_EQ(Narrow(ExtractFileName(made)), Narrow(ExtractFileName(Wide(W(expanded.substr(5))))));
        EXPECT_NE(Narrow(planted), Narrow(made));
        EXPECT_EQ("the owner's own\n", qvtest::ReadFileBytes(W(Narrow(canary))));
        EXPECT_EQ(names, qvtest::ReadFileBytes(W(Narrow(made + Westring(".made")))));
        RemoveTempFiles();
        swappedFolder = ExtractDirectory(made);
    }
    // The folder made for it stays while something else holds the name in it.
    RemoveDirectoryW(Utf16String(swappedFolder).Data());
    EXPECT_EQ("the owner's own\n", qvtest::ReadFileBytes(W(Narrow(canary))));
    DeleteFileW(Utf16String(planted).Data());
    // Without anyone in the way the file is the owner's alone and holds the
    // same bytes.
    std::string expanded = Expand("edit !@", "", MacroModeCursor);
    const Westring listPath = Wide(W(expanded.substr(5)));
    EXPECT_EQ(names, qvtest::ReadFileBytes(W(expanded.substr(5))));
    HANDLE folder = OpenFolderW(Utf16String(ExtractDirectory(listPath)).Data());
    ASSERT_NE(INVALID_HANDLE_VALUE, folder);
    BOOL own = FALSE;
    EXPECT_TRUE(IsPrivateFolderItemW(folder, Utf16String(ExtractFileName(listPath)).Data(), &own));
    EXPECT_TRUE(own);
    own = FALSE;
    EXPECT_TRUE(IsPrivateFolderItemW(folder, nullptr, &own));
    EXPECT_TRUE(own) << "the folder that holds it";
    CloseHandle(folder);
    RemoveTempFiles();
}

// Another user who may rename what the temporary folder holds (it is not
// sticky, or it is theirs) acts as the program starts, before it reads the
// list: every entry there is renamed aside and one of theirs of the same
// kind takes its name, holding a list of their own at the same names below.
// The program still reads the names written, by the path on its line; what
// took the names is theirs and stays as they left it.
TEST_F(CommandMacrosTest, TheProgramReadsTheListWrittenWhateverTakesItsNamesInTemp) {
    if (!ProgramsReadSlashNames) {
        GTEST_SKIP() << "Windows names a temporary folder by its path";
    }
    namespace fs = std::filesystem;
    TempDir temp;
    // The folder as the system's own calls name it.
    const DWORD length = GetProgramArgumentPathW(temp.Path().c_str(), nullptr, 0);
    std::basic_string<WCHAR> system(length + 1, 0);
    GetProgramArgumentPathW(temp.Path().c_str(), &system[0], length + 1);
    const std::string where = qvtest::U8(qvtest::WString(system.c_str()));
    std::string expanded;
    {
        WCHAR saved[1024];
        const DWORD n = GetEnvironmentVariableW(W("TMP").c_str(), saved, 1024);
        SetEnvironmentVariableW(W("TMP").c_str(), temp.Path().c_str());
        expanded = Expand("edit !@", "", MacroModeCursor);
        SetEnvironmentVariableW(W("TMP").c_str(), n > 0 && n < 1024 ? saved : nullptr);
    }
    const std::string theirs = "/root/only-for-root\n";
    int taken = 0;
    std::vector<fs::path> top;
    for (const auto& item : fs::directory_iterator(where)) {
        top.push_back(item.path());
    }
    for (const fs::path& entry : top) {
        const fs::path aside = entry.string() + ".aside";
        fs::rename(entry, aside);
        taken++;
        if (!fs::is_directory(aside)) {
            std::ofstream(entry, std::ios::binary) << theirs;
            continue;
        }
        fs::create_directory(entry);
        for (const auto& inside : fs::directory_iterator(aside)) {
            std::ofstream(entry / inside.path().filename(), std::ios::binary) << theirs;
        }
    }
    EXPECT_GE(taken, 1);
    ASSERT_GT(expanded.size(), 5u);
    EXPECT_EQ("my file.txt\n./-dash\n", qvtest::ReadFileBytes(W(expanded.substr(5)))) << expanded;
    RemoveTempFiles();
    int left = 0;
    for (const auto& item : fs::recursive_directory_iterator(where)) {
        if (item.is_regular_file() && item.path().string().find(".aside") == std::string::npos) {
            std::ifstream in(item.path(), std::ios::binary);
            EXPECT_EQ(theirs, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()))
                << item.path();
            left++;
        }
    }
    EXPECT_GE(left, 1);
}

// A file's name reaches a program as that file: where a word begins, a
// relative name that looks like an option goes through the current folder
// (quotes would not keep the program from reading it as one), and as the
// program itself it names the file of the panel's folder, not one found on
// the search path. Inside a word, and as a full path, it stays as it is. The
// line kept for the history is written the same way.
TEST_F(CommandMacrosTest, ANameIsNeverReadAsAnOptionNorAsAnotherProgram) {
    const std::string shell = shellQuote ? "'" : "\"";
    const std::string bareProgram = ProgramSearchStartsInCurrentFolder ? "tool" : Dotted("tool");
    // Inside a word the name keeps the quotes of the road, which change
    // nothing there.
    const struct {
        const char* command;
        const char* file;
        int result;
        std::string expected;
        bool typedAlike;  // the history's line is the same text
    } cases[] = {
        {"edit !", "--checkpoint=1", 0, "edit " + Dotted("--checkpoint=1"), true},
        {"edit \"!\"", "-dash", 0, "edit \"" + Dotted("-dash") + "\"", false},
        {"edit  !x", "-d.txt", 0, "edit  " + Dotted("-d"), true},
        {"edit !t", "-d", 1, "edit " + Dotted("-d"), true},
        {"edit !l", "-d", 0, "edit " + Dotted("-d"), true},
        {"edit --file=!", "-d", 0, "edit --file=\"-d\"", false},
        {"edit x!", "-d", 0, "edit x\"-d\"", false},
        {"edit !f", "-d", 0, "edit " + Left("-d"), false},
        {"#tar cf b.tar !", "--checkpoint-action=exec=sh pwn.sh", 0,
         "#tar cf b.tar " + shell + Dotted("--checkpoint-action=exec=sh pwn.sh") + shell, false},
        {"!", "tool", 0, bareProgram, true},
        {"", "tool", 0, bareProgram, true},
        {"!", "-x", 0, Dotted("-x"), true},
        // "+" is a command to vi, less and more; "@" and "!" list files to
        // 7-Zip, rar and arj.
        {"edit ! +q", "+!sh run", 0, "edit \"" + Dotted("+!sh run") + "\" +q", false},
        {"edit !", "@list", 0, "edit " + Dotted("@list"), true},
        {"edit !l", "!list", 0, "edit " + Dotted("!list"), false},
        {"edit !", "a+b@c!", 0, "edit \"a+b@c!\"", false},
        {"!f", "tool", 0, Left("tool"), false},
    };
    for (const auto& c : cases) {
        Westring text(c.command);
        Westring typed;
        EXPECT_EQ(c.result, ExpandCommandMacrosInString(text, Westring(c.file), 0, MacroModeFile, nullptr, &typed))
            << c.command;
        EXPECT_EQ(c.expected, Narrow(text)) << c.command;
        if (c.typedAlike) {
            EXPECT_EQ(c.expected, Narrow(typed)) << c.command;
        }
    }
}

// What the script runner is handed for a line: its words, and which of
// them may be the script's own redirections.
struct TScriptCall {
    std::vector<std::string> words;
    std::vector<bool> operators;
};
TScriptCall LastScriptCall;

TScriptCall RunScriptLine(const Westring& line) {
    LastScriptCall = TScriptCall();
    const TProgramRunnerHooks saved = ProgramRunnerHooks;
    ProgramRunnerHooks.runScript = [](const Westring&, const WestringStore& words, const std::vector<bool>& operators) {
        for (int i = 0; i < words.Count(); i++) {
            LastScriptCall.words.push_back(Narrow(*words.At(i)));
        }
        LastScriptCall.operators = operators;
    };
    RunProgram(line, 0);
    ProgramRunnerHooks = saved;
    return LastScriptCall;
}

// A name reaches a script as one argument of its own text, by every road
// that puts it on a line (a macro, the line kept for the history, a key):
// never as the script's redirection, whatever it begins with, and never
// with the quotes of the user's interpreter left on it. What the user typed
// bare stays the script's own redirection.
TEST_F(CommandMacrosTest, AScriptGetsNamesAsArgumentsAndOnlyTypedOperatorsAsItsOwn) {
    for (const char* interpreter : {"/bin/sh", "C:\\Windows\\system32\\cmd.exe"}) {
        shelltest::CInterpreterScope scope(interpreter);
        for (const char* name : {">victim.txt", "<secret.txt", "my file", "it's", "-dash"}) {
            const std::string expected = name[0] == '-' ? Dotted(name) : name;
            Westring line("show.qvs !");
            Westring typed;
            ASSERT_EQ(0, ExpandCommandMacrosInString(line, Westring(name), 0, MacroModeFile, nullptr, &typed));
            const Westring keyed = Westring("show.qvs ") + QuoteForCommandLine(Westring(name), Westring("show.qvs "));
            // The key puts the name as the user would type it.
            const struct {
                Westring line;
                std::string word;
            } roads[] = {{line, expected}, {typed, expected}, {keyed, name}};
            for (const auto& road : roads) {
                TScriptCall call = RunScriptLine(road.line);
                EXPECT_EQ(std::vector<std::string>{road.word}, call.words) << interpreter << " " << Narrow(road.line);
                EXPECT_EQ(std::vector<bool>{false}, call.operators) << interpreter << " " << Narrow(road.line);
            }
        }
        const std::string quoted = interpreter[0] == '/' ? "'my file'" : "\"my file\"";
        TScriptCall call = RunScriptLine(Westring(("show.qvs " + quoted + " >out.txt < in.txt").c_str()));
        EXPECT_EQ((std::vector<std::string>{"my file", ">out.txt", "<", "in.txt"}), call.words) << interpreter;
        EXPECT_EQ((std::vector<bool>{false, true, true, false}), call.operators) << interpreter;
    }
}

TEST(TempFilesTest, NamesAreMadeExclusivelyAndTheNextNumberTaken) {
    TempDir dir;
    Westring directory = Wide(dir.Path());
    // Each file is made in a folder of its own, named as the file.
    auto make = [&](Westring& folder) {
        Westring name;
        Westring given;
        HANDLE opened = INVALID_HANDLE_VALUE;
        ASSERT_EQ(0u, MakeTempFile(name, opened, given, &directory));
        CloseHandle(opened);
        folder = ExtractDirectory(name);
        EXPECT_EQ(Narrow(folder + Westring("\\") + ExtractFileName(folder)), Narrow(name));
    };
    Westring first, second;
    make(first);
    make(second);
    EXPECT_NE(Narrow(first), Narrow(second));
    EXPECT_EQ(Narrow(directory) + "\\QV#", Narrow(first).substr(0, directory.Length() + 4));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(W(Narrow(first)).c_str()));
    // A name someone else holds is passed over.
    Westring next = second.Left(second.FindLast('.')) + Westring(".2");
    ASSERT_TRUE(qvtest::WriteFileBytes(W(Narrow(next)), "x"));
    Westring third;
    make(third);
    EXPECT_EQ(Narrow(second.Left(second.FindLast('.'))) + ".3", Narrow(third));
    RemoveTempFiles();
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(W(Narrow(third)).c_str()));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(W(Narrow(next)).c_str()));
}

}  // namespace
