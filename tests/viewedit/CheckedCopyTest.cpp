// The checked copy of a file written in place: its old contents go back into
// the file only from the copy it made, and only into the file it was made of.
#include "viewedit/CheckedCopy.h"

#include <gtest/gtest.h>

#include "app/settings/Config.h"
#include "base/strings/Utf16String.h"
#include "tests/support/TempDir.h"

namespace {

using qvtest::ReadFileBytes;
using qvtest::TempDir;
using qvtest::W;
using qvtest::WriteFileBytes;
using qvtest::WString;

// The copy goes into the data folder, which the ini file named for the test
// puts in the test's own folder.
class CheckedCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedIni = Config.IniFilePath;
        Config.IniFilePath = Westring(data.Join(W("quorvane.ini")).c_str());
    }
    void TearDown() override { Config.IniFilePath = savedIni; }

    TempDir data;
    TempDir files;
    Westring savedIni;
};

// The old contents are put back from the copy, unless its name was given to
// another file, or the file's name to another file, since: nothing is
// written into the file then.
TEST_F(CheckedCopyTest, OnlyTheCopyMadeGoesBackAndOnlyIntoTheFileItWasMadeOf) {
    enum Swap { None, CopyReplaced, FileReplaced };
    struct Case {
        Swap swap;
        DWORD error;
        const char* fileAfter;  // what the file's name holds after PutBack
    } cases[] = {
        {None, 0, "old"},
        {CopyReplaced, ERROR_FILE_INVALID, "half written"},
        {FileReplaced, ERROR_FILE_INVALID, "another"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.swap));
        const WString file = files.Join(W("text.txt"));
        ASSERT_TRUE(WriteFileBytes(file, "old"));
        TFileIdentity identity;
        ASSERT_EQ(0u, GetFileIdentity(Westring(file.c_str()), identity));
        CCheckedCopy checked(Westring(file.c_str()), identity);
        ASSERT_EQ(0u, checked.Take());
        ASSERT_TRUE(WriteFileBytes(file, "half written"));
        // The copy stays for the test to look at, and is removed by it.
        const WString copy(Utf16String(checked.Keep()).Data());
        EXPECT_EQ("old", ReadFileBytes(copy));
        if (c.swap == CopyReplaced) {
            ASSERT_TRUE(MoveFileW(copy.c_str(), (copy + W(".aside")).c_str()));
            ASSERT_TRUE(WriteFileBytes(copy, "not the copy"));
        } else if (c.swap == FileReplaced) {
            ASSERT_TRUE(MoveFileW(file.c_str(), (file + W(".aside")).c_str()));
            ASSERT_TRUE(WriteFileBytes(file, "another"));
        }
        EXPECT_EQ(c.error, checked.PutBack());
        EXPECT_EQ(c.fileAfter, ReadFileBytes(file));
        DeleteFileW(copy.c_str());
        DeleteFileW((copy + W(".aside")).c_str());
        DeleteFileW(file.c_str());
        DeleteFileW((file + W(".aside")).c_str());
    }
}

}  // namespace
