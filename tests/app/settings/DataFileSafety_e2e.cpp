// Data files written as root would write them in a folder someone else can
// write: what holds the user's typing is the user's alone, a name planted
// where the writer puts its temporary file is never written through, and a
// file is replaced only while its name still holds the file looked at.
// Linux only: permissions, links and inodes are looked at directly.
#include "app/settings/ReplacingFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "app/settings/HistoryFile.h"
#include "app/settings/OwnTemporaryFiles.h"
#include "tests/app/settings/ConfigTestSupport.h"
#include "tests/platform/PosixPathOf.h"

namespace qvtest {
namespace {

std::string Posix(const WString& path) {
    return PosixPathOf(path);
}

std::string Posix(const Westring& path) {
    Estring bytes;
    path.ToUtf8(bytes);
    return PosixPathOf(W(bytes.Data()));
}

mode_t ModeOf(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

bool IsLink(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DataFileSafety : public ConfigTest {
protected:
    void SetUp() override {
        // The folder another user's file would be in: outside the data folder.
        victim = Posix(dir.Join(W("victim.txt")));
        ASSERT_TRUE(WriteFileBytes(dir.Join(W("victim.txt")), "secret\n"));
        ASSERT_EQ(0, chmod(victim.c_str(), 0600));
        ClearHistoryStores();
    }
    void TearDown() override { ClearHistoryStores(); }
    // The victim is as it was.
    void ExpectVictimUntouched() {
        EXPECT_FALSE(IsLink(victim));
        EXPECT_EQ("secret\n", Contents(victim));
        EXPECT_EQ(mode_t(0600), ModeOf(victim));
    }
    std::string victim;
};

// The data folder the program makes, and the history (every typed command),
// are the user's alone: made so, and made so again by a rewrite of a history
// an older run left readable by all.
TEST_F(DataFileSafety, TheDataFolderAndTheHistoryAreTheUsersAlone) {
    DataFilePath(DataFileHistory, DataFileUserFolder);
    EXPECT_EQ(mode_t(0700), ModeOf(Posix(appData))) << Posix(appData);
    EXPECT_EQ(mode_t(0700), ModeOf(Posix(appData + W("\\Quorvane"))));

    const std::string history = Posix(DataFile("quorvane.hst"));
    AppendHistoryLine(Westring("echo typed"));
    EXPECT_EQ("echo typed\r\n", Contents(history));
    EXPECT_EQ(mode_t(0600), ModeOf(history));

    ASSERT_EQ(0, chmod(history.c_str(), 0644));
    AppendHistoryLine(Westring("ls"));
    RewriteHistoryWithout(Westring("echo typed"));
    EXPECT_EQ("ls\r\n", Contents(history));
    EXPECT_EQ(mode_t(0600), ModeOf(history));
}

// Links put at every name the history's rewrite could write its new text
// to lead nowhere: the text goes to a file the writer made itself.
TEST_F(DataFileSafety, ALinkAtTheTemporaryNameIsNotWrittenThrough) {
    DataFilePath(DataFileHistory, DataFileUserFolder);
    const WString history = DataFile("quorvane.hst");
    ASSERT_TRUE(WriteFileBytes(history, "a\r\nb\r\n"));
    std::vector<std::string> planted = {Posix(history) + "!!!"};
    for (int n = 0; n < 3; n++)
        planted.push_back(Posix(ReplacingTemporaryName(ToWestring(history), n)));
    for (const std::string& name : planted)
        ASSERT_EQ(0, symlink(victim.c_str(), name.c_str())) << name;
    RewriteHistoryWithout(Westring("a"));
    EXPECT_EQ("b\r\n", Contents(Posix(history)));
    EXPECT_FALSE(IsLink(Posix(history)));
    ExpectVictimUntouched();
    for (const std::string& name : planted)
        EXPECT_TRUE(IsLink(name)) << name;
}

// What the names hold is changed after the writer looked and before it puts
// its file in place (the swap done from the test's side, where a race would
// do it): nothing is written, chmodded or chowned through a link, no other
// file is replaced, and the writer says so.
TEST_F(DataFileSafety, ASwapBeforeTheRenameReplacesNothing) {
    const WString target = dir.Join(W("data.ini"));
    const std::string final = Posix(target);
    const std::string moved = final + ".moved";
    struct Case {
        const char* name;
        std::function<void(const std::string& temp)> swap;
        std::string finalHolds;  // what the final name holds afterwards
        bool finalIsLink;
    };
    const Case cases[] = {
        {"the temporary file is replaced by a link to another file",
         [&](const std::string& temp) {
             ASSERT_EQ(0, rename(temp.c_str(), moved.c_str()));
             ASSERT_EQ(0, symlink(victim.c_str(), temp.c_str()));
         },
         "old\n", false},
        {"the file is replaced by a link to another file",
         [&](const std::string&) {
             ASSERT_EQ(0, rename(final.c_str(), moved.c_str()));
             ASSERT_EQ(0, symlink(victim.c_str(), final.c_str()));
         },
         "secret\n", true},
        {"the file is replaced by another file",
         [&](const std::string&) {
             ASSERT_EQ(0, rename(final.c_str(), moved.c_str()));
             ASSERT_TRUE(WriteFileBytes(target, "other\n"));
         },
         "other\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unlink(final.c_str());
        unlink(moved.c_str());
        ASSERT_TRUE(WriteFileBytes(target, "old\n"));
        ASSERT_EQ(0, chmod(final.c_str(), 0644));
        Westring temp;
        {
            CReplacingFile file(ToWestring(target));
            ASSERT_EQ(0u, file.Open());
            temp = file.TempPath();
            file.WriteLine("new");
            c.swap(Posix(temp));
            EXPECT_EQ(DWORD(ERROR_FILE_INVALID), file.Commit());
        }
        EXPECT_EQ(c.finalHolds, Contents(final));
        EXPECT_EQ(c.finalIsLink, IsLink(final));
        ExpectVictimUntouched();
        unlink(Posix(temp).c_str());
    }
    unlink(final.c_str());
    unlink(moved.c_str());
}

}  // namespace
}  // namespace qvtest
