/*
 * Tests CFileNameCompletion against a temporary folder of five files and one subfolder.
 * CompleteFromDirectory completes the last name of a path word, and SingleMatch tells whether one
 * name matched. Complete takes a word with no folder as a program of the current directory or the
 * search path. Each case builds a fresh completion object and checks both the returned flag and
 * the text left in the result. Some tests change the current directory, and the last one sets
 * USERPROFILE and puts it back.
 */
#include "shell/FileNameCompletion.h"

#include "base/os/CurrentDirectory.h"
#include "shell/ProgramArguments.h"
#include "tests/shell/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qvtest::TempDir;
using qvtest::W;
using shelltest::Narrow;
using shelltest::Wide;

class FileNameCompletionTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"alpha.txt", "alpine.txt", "beta.c", "beta.h", "gamma.txt"}) {
            ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W(name)), "x"));
        }
        ASSERT_TRUE(CreateDirectoryW(dir.Join(W("gammas")).c_str(), nullptr));
        // base is the temporary folder as a drive path with '\' separators, such as "X:\...", and
        // every word and result below is built on it.
        base = Narrow(Wide(dir.Path()));
    }
    TempDir dir;
    std::string base;
};

TEST_F(FileNameCompletionTest, AWordWithADirectoryCompletesToTheCommonBeginning) {
    // "al" stops at "alp", the part alpha.txt and alpine.txt share, so SingleMatch is false. "B"
    // gives "beta." as beta.c and beta.h spell it on disk.
    struct Case {
        const char* word;  // after the directory and "\"
        bool found;
        const char* result;  // likewise
        bool whole;
    } cases[] = {
        {"alph", true, "alpha.txt", true},  {"ALPI", true, "alpine.txt", true},  // the case of the name on disk
        {"al", true, "alp", false},         {"B", true, "beta.", false},  // the beginning as the names on disk spell it
        {"gammas", true, "gammas\\", true},                               // a directory ends in "\"
        {"zz", false, "", false},
    };
    for (const Case& c : cases) {
        CFileNameCompletion completion;
        Westring result;
        Westring word((base + "\\" + c.word).c_str());
        SCOPED_TRACE(c.word);
        EXPECT_EQ(c.found, completion.CompleteFromDirectory(word, result));
        // On a miss the result is expected to stay empty.
        EXPECT_EQ(c.found ? base + "\\" + c.result : std::string(), Narrow(result));
        EXPECT_EQ(c.whole, completion.SingleMatch());
    }
}

TEST_F(FileNameCompletionTest, AfterARootNoSecondBackslashIsAdded) {
    // The first three characters are the drive root with its backslash. "\" + below is the same
    // path without a drive, so it needs the current directory set on that drive first.
    std::string root = base.substr(0, 3);  // "X:\"
    ChangeDirectory(Wide(dir.Path()));
    std::string below = base.substr(3) + "\\alph";
    struct Case {
        std::string word;
        std::string result;
    } cases[] = {
        {root + below, root + base.substr(3) + "\\alpha.txt"},
        {"\\" + below, "\\" + base.substr(3) + "\\alpha.txt"},
    };
    for (const Case& c : cases) {
        CFileNameCompletion completion;
        Westring result;
        EXPECT_TRUE(completion.CompleteFromDirectory(Westring(c.word.c_str()), result)) << c.word;
        EXPECT_EQ(c.result, Narrow(result));
    }
}

// Only programs count: mytext.txt on the path is skipped, and "alph" matches only data files. "ru"
// stops at "run", shared by runme.bat and rundown.cmd.
TEST_F(FileNameCompletionTest, AWordWithoutDirectoryIsAProgramOfTheCurrentDirectoryOrPath) {
    TempDir programs;
    shelltest::CSearchPathScope path(Wide(programs.Path()));
    ASSERT_TRUE(qvtest::WriteFileBytes(programs.Join(W("mytool.exe")), shelltest::ConsoleProgramBytes()));
    ASSERT_TRUE(qvtest::WriteFileBytes(programs.Join(W("mytext.txt")), "not a program"));
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("runme.bat")), "echo"));
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("rundown.cmd")), "echo"));
    ChangeDirectory(Wide(dir.Path()));
    struct Case {
        const char* word;
        bool found;
        const char* result;
    } cases[] = {
        {"myt", true, "mytool.exe"},  // the text file is no program
        {"MYT", true, "mytool.exe"},
        {"ru", true, "run"},
        {"alph", false, ""},  // a file, but no program
    };
    for (const Case& c : cases) {
        CFileNameCompletion completion;
        Westring result;
        EXPECT_EQ(c.found, completion.Complete(Westring(c.word), result)) << c.word;
        EXPECT_EQ(c.result, Narrow(result)) << c.word;
    }
}

// A drive path typed with '/', a path of the system's own form and one from
// the home folder complete from their folders as the drive path with '\'
// does, and keep the form they were typed in, a directory ending in the
// separator typed.
TEST_F(FileNameCompletionTest, EveryFormOfAPathCompletesAndKeepsItsForm) {
    std::string slashes = base;
    for (char& c : slashes) {
        c = c == '\\' ? '/' : c;
    }
    // ProgramArgumentPath gives the system's own form of the path. Where it equals base, the
    // platform has no second form, and only the slash form is tested.
    const std::string system = Narrow(ProgramArgumentPath(Westring(base.c_str())));
    const bool ownPaths = system != base;
    std::vector<std::string> forms = {slashes};
    if (ownPaths) {
        forms.push_back(system);
        forms.push_back("~");
    }
    // USERPROFILE is saved and pointed at the test folder, so "~/alph" completes from it.
    WCHAR home[MAX_PATH] = {0};
    const DWORD homeLength = GetEnvironmentVariableW(W32TEXT("USERPROFILE"), home, MAX_PATH);
    ASSERT_TRUE(SetEnvironmentVariableW(W32TEXT("USERPROFILE"), dir.Path().c_str()));
    struct Case {
        const char* word;  // after the folder and "/"
        const char* result;
        bool whole;
    } cases[] = {
        {"alph", "alpha.txt", true},
        {"al", "alp", false},
        {"gammas", "gammas/", true},
        {"gam", "gamma", false},
    };
    for (const std::string& folder : forms) {
        for (const Case& c : cases) {
            const std::string word = folder + "/" + c.word;
            SCOPED_TRACE(word);
            CFileNameCompletion completion;
            Westring result;
            EXPECT_TRUE(completion.CompleteFromDirectory(Westring(word.c_str()), result));
            // The folder part comes back as typed, and a directory ends in "/" here rather than
            // "\".
            EXPECT_EQ(folder + "/" + c.result, Narrow(result));
            EXPECT_EQ(c.whole, completion.SingleMatch());
            // The first word of a line too, when it is a path.
            CFileNameCompletion first;
            Westring firstResult;
            EXPECT_TRUE(first.Complete(Westring(word.c_str()), firstResult));
            EXPECT_EQ(folder + "/" + c.result, Narrow(firstResult));
        }
    }
    // A length of 0 or one that does not fit the buffer has no value to restore, so nullptr
    // removes the variable.
    SetEnvironmentVariableW(W32TEXT("USERPROFILE"), homeLength > 0 && homeLength < MAX_PATH ? home : nullptr);
}

}  // namespace
