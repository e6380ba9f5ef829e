// Replacing a data file: the new contents take the old file's place only when
// every step worked; any failure leaves the old file as it was.
#include "app/settings/ReplacingFile.h"

#include <gtest/gtest.h>

#include "tests/platform/RunningUnderWine.h"

#include "app/settings/HistoryFile.h"
#include "base/os/SystemError.h"
#include "tests/app/settings/ConfigTestSupport.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include "tests/platform/PosixPathOf.h"
#endif

namespace qvtest {
namespace {

class ReplacingFileTest : public ConfigTest {
protected:
    void SetUp() override {
        target = dir.Join(W("data.ini"));
        ASSERT_TRUE(WriteFileBytes(target, "old\r\n"));
    }
    WString target;
};

TEST_F(ReplacingFileTest, CommitPutsTheNewContentsInPlaceOfTheOld) {
    CReplacingFile file(ToWestring(target));
    ASSERT_EQ(file.Open(), 0u);
    file.WriteLine("first");
    file.WriteLine(Estring("second"));
    // Nothing changes before the commit.
    EXPECT_EQ(ReadFileBytes(target), "old\r\n");
    const Utf16String temp(file.TempPath());
    EXPECT_NE(GetFileAttributesW(temp.Data()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(file.Commit(), 0u);
    EXPECT_EQ(ReadFileBytes(target), "first\r\nsecond\r\n");
    EXPECT_EQ(GetFileAttributesW(temp.Data()), INVALID_FILE_ATTRIBUTES);

    // A file that did not exist yet is made.
    WString fresh = dir.Join(W("fresh.hst"));
    CReplacingFile second(ToWestring(fresh));
    ASSERT_EQ(second.Open(), 0u);
    second.WriteLine("x");
    EXPECT_EQ(second.Commit(), 0u);
    EXPECT_EQ(ReadFileBytes(fresh), "x\r\n");
}

// Attributes go on the file written, looked up relative to its folder: once
// another file stands at the name they are refused, and that file keeps its own.
TEST_F(ReplacingFileTest, AttributesGoOnlyOnTheFileWritten) {
    const Utf16String name(ToWestring(target));
    CReplacingFile file(ToWestring(target));
    ASSERT_EQ(file.Open(), 0u);
    file.WriteLine("new");
    ASSERT_EQ(file.Commit(), 0u);
    EXPECT_EQ(file.SetAttributes(FILE_ATTRIBUTE_HIDDEN), 0u);
    DWORD attributes = GetFileAttributesW(name.Data());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);

    CReplacingFile again(ToWestring(target));
    ASSERT_EQ(again.Open(), 0u);
    again.WriteLine("newer");
    ASSERT_EQ(again.Commit(), 0u);
    const Utf16String aside(ToWestring(dir.Join(W("aside.ini"))));
    ASSERT_TRUE(MoveFileW(name.Data(), aside.Data()));
    ASSERT_TRUE(WriteFileBytes(target, "theirs"));
    EXPECT_EQ(again.SetAttributes(FILE_ATTRIBUTE_HIDDEN), static_cast<DWORD>(ERROR_FILE_INVALID));
    attributes = GetFileAttributesW(name.Data());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(ReadFileBytes(target), "theirs");
}

TEST_F(ReplacingFileTest, FailuresLeaveTheOldFileAndGiveTheError) {
    struct Case {
        const char* name;
        bool blockTemp;  // a folder stands where the temporary file goes
        bool open;       // Open is called
    };
    const Case cases[] = {
        {"temporary file cannot be made", true, true},
        {"never opened", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.blockTemp) {
            BlockTemporaryNames(target, true);
        }
        {
            CReplacingFile file(ToWestring(target));
            DWORD opened = c.open ? file.Open() : 0;
            EXPECT_EQ(opened != 0, c.blockTemp);
            file.WriteLine("new");
            DWORD error = file.Commit();
            EXPECT_NE(error, 0u);
            EXPECT_EQ(file.Error(), error);
            if (c.blockTemp) {
                EXPECT_EQ(error, opened);  // the first failure is the one kept
            }
        }
        EXPECT_EQ(ReadFileBytes(target), "old\r\n");
        BlockTemporaryNames(target, false);
    }
}

TEST_F(ReplacingFileTest, AWriteThatGetsNoFurtherThanItsTemporaryFileRemovesIt) {
    const WString folderTarget = dir.Join(W("taken.ini"));
    ASSERT_TRUE(CreateDirectoryW(folderTarget.c_str(), nullptr));
    struct Case {
        const char* name;
        const WString* final;
        bool commit;
    };
    const Case cases[] = {
        {"a folder stands where the file goes: the replacement fails", &folderTarget, true},
        {"abandoned before the commit", &target, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // wine lets a file replace a folder, which Windows refuses.
        if (c.final == &folderTarget && qvtest::RunningUnderWine())
            continue;
        Westring temp;
        {
            CReplacingFile file(ToWestring(*c.final));
            DWORD opened = file.Open();
            temp = file.TempPath();
            if (c.final == &folderTarget) {
                // A folder is no file to replace: nothing is even begun.
                EXPECT_EQ(opened, DWORD(ERROR_ACCESS_DENIED));
            } else {
                ASSERT_EQ(opened, 0u);
                file.WriteLine("new");
                ASSERT_NE(GetFileAttributesW(Utf16String(temp).Data()), INVALID_FILE_ATTRIBUTES);
            }
            if (c.commit) {
                EXPECT_NE(file.Commit(), 0u);
            }
        }
        if (!temp.IsEmpty()) {
            EXPECT_EQ(GetFileAttributesW(Utf16String(temp).Data()), INVALID_FILE_ATTRIBUTES);
        }
        EXPECT_EQ(ReadFileBytes(target), "old\r\n");
    }
    if (!qvtest::RunningUnderWine()) {
        EXPECT_NE(GetFileAttributesW(folderTarget.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    }
    // Names taken by someone else are passed over and left alone: the write
    // makes a file under a free one, and only that one goes.
    const Utf16String first(ReplacingTemporaryName(ToWestring(target), 0));
    ASSERT_TRUE(CreateDirectoryW(first.Data(), nullptr));
    {
        CReplacingFile file(ToWestring(target));
        EXPECT_EQ(file.Open(), 0u);
        EXPECT_FALSE(file.TempPath().EqualsExact(ReplacingTemporaryName(ToWestring(target), 0)));
    }
    EXPECT_NE(GetFileAttributesW(first.Data()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ReadFileBytes(target), "old\r\n");
    RemoveDirectoryW(first.Data());
    RemoveDirectoryW(folderTarget.c_str());
}

TEST_F(ReplacingFileTest, AFailedIniWriteNamesTheSystemErrorAndTheFile) {
    WriteIni("Clock=on\r\n");
    LoadConfiguration(false, messages);
    BlockTemporaryNames(DataFile("quorvane.ini"), true);
    DWORD error = WriteIniFile(messages);
    ASSERT_NE(error, 0u);
    Estring text(FormatSystemError(error));
    ASSERT_GT(text.Length(), 0);
    EXPECT_EQ(messages.shown, std::string(text.Data()) + "|" + U8(DataFile("quorvane.ini")) + "\n");
    EXPECT_EQ(ReadFileBytes(DataFile("quorvane.ini")), "Clock=on\r\n");
    BlockTemporaryNames(DataFile("quorvane.ini"), false);
}

TEST_F(ReplacingFileTest, HistoryRewritesThatFailKeepTheOldHistoryFile) {
    ClearHistoryStores();
    DataFilePath(DataFileHistory, DataFileUserFolder);
    std::string text = "a\r\nb\r\nc\r\n";
    ASSERT_TRUE(WriteFileBytes(DataFile("quorvane.hst"), text));
    BlockTemporaryNames(DataFile("quorvane.hst"), true);
    // Removing a line, and compacting at start-up: both must rewrite.
    RewriteHistoryWithout(Westring("b"));
    EXPECT_EQ(ReadFileBytes(DataFile("quorvane.hst")), text);
    Config.MaxHist = 2;
    LoadHistoryFile();
    EXPECT_EQ(CommandHistory.Count(), 2);
    EXPECT_EQ(ReadFileBytes(DataFile("quorvane.hst")), text);
    // Once the way is free, the same rewrites go through.
    BlockTemporaryNames(DataFile("quorvane.hst"), false);
    RewriteHistoryWithout(Westring("B"));
    EXPECT_EQ(ReadFileBytes(DataFile("quorvane.hst")), "a\r\nc\r\n");
    ClearHistoryStores();
    Config.MaxHist = 1;
    LoadHistoryFile();
    EXPECT_EQ(ReadFileBytes(DataFile("quorvane.hst")), "c\r\n");
    ClearHistoryStores();
}

#ifndef _WIN32

// A caller that holds the folder it read the old file from (the editor, from
// the load on) has the name examined and replaced in that folder, whatever
// its path leads to by then: the folder renamed away and another made at its
// name gets nothing. A file made anew there, its name gone, takes the bits
// the caller names, not a new file's.
TEST_F(ReplacingFileTest, TheFolderHeldIsWrittenWhateverItsPathLeadsToNow) {
    const std::string posix = PosixPathOf(dir.Path());
    ASSERT_TRUE(CreateDirectoryW(dir.Join(W("own")).c_str(), nullptr));
    const Westring path = ToWestring(dir.Join(W("own\\notes.txt")));
    ASSERT_TRUE(WriteFileBytes(dir.Join(W("own\\notes.txt")), "old"));
    CFolderWalk held;
    ASSERT_EQ(held.OpenRoot(ExtractDirectory(path)), 0u);
    TFolderItem loaded;
    ASSERT_EQ(held.Examine(Westring("notes.txt"), loaded), 0u);
    ASSERT_EQ(0, rename((posix + "/own").c_str(), (posix + "/moved").c_str()));
    ASSERT_EQ(0, mkdir((posix + "/own").c_str(), 0777));

    CReplacingFile file(path);
    ASSERT_EQ(file.Examine(held), 0u);
    ASSERT_TRUE(file.Exists());
    EXPECT_TRUE(file.Found().identity == loaded.identity);
    ASSERT_EQ(file.Open(), 0u);
    file.Write("new", 3);
    ASSERT_EQ(file.Commit(), 0u);
    EXPECT_EQ(ReadFileBytes(dir.Join(W("moved\\notes.txt"))), "new");
    EXPECT_EQ(GetFileAttributesW(dir.Join(W("own\\notes.txt")).c_str()), INVALID_FILE_ATTRIBUTES);

    ASSERT_EQ(0, unlink((posix + "/moved/notes.txt").c_str()));
    CReplacingFile anew(path);
    ASSERT_EQ(anew.Examine(held), 0u);
    ASSERT_FALSE(anew.Exists());
    anew.SetNewFilePermissions(0600);
    ASSERT_EQ(anew.Open(), 0u);
    anew.Write("again", 5);
    ASSERT_EQ(anew.Commit(), 0u);
    EXPECT_EQ(ReadFileBytes(dir.Join(W("moved\\notes.txt"))), "again");
    struct stat st;
    ASSERT_EQ(0, stat((posix + "/moved/notes.txt").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 07777);
    EXPECT_EQ(GetFileAttributesW(dir.Join(W("own\\notes.txt")).c_str()), INVALID_FILE_ATTRIBUTES);
}

#endif

}  // namespace
}  // namespace qvtest
