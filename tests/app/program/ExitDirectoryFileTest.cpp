#include "app/program/ExitDirectoryFile.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TempDir.h"

#ifndef _WIN32
#include "tests/platform/PosixPathOf.h"

#include <unistd.h>
#endif

namespace {

// Copies Length bytes from Data rather than reading up to a terminator.
std::string Record(const char* directory) {
    Estring record;
    if (!BuildExitDirectoryRecord(Westring(directory), record)) {
        return "<none>";
    }
    return std::string(record.Data(), static_cast<size_t>(record.Length()));
}

TEST(ExitDirectoryFile, RecordHoldsTheDriveLineAndTheCdLine) {
    std::string record = Record("D:\\Work\\Src");
    EXPECT_EQ(record, "D:\r\ncd \"\\Work\\Src\"\r\n");
    // Worked count: "D:" plus CRLF is 4 bytes, `cd "\Work\Src"` is 14, and the final CRLF is 2,
    // for 20 in all.
    EXPECT_EQ(record.size(), 20u);
    // A root still gets a quoted backslash, and the UTF-8 bytes of a name pass through unchanged.
    EXPECT_EQ(Record("C:\\"), "C:\r\ncd \"\\\"\r\n");
    EXPECT_EQ(Record("C:\\caf\xC3\xA9"), "C:\r\ncd \"\\caf\xC3\xA9\"\r\n");
}

TEST(ExitDirectoryFile, NoRecordForADirectoryWithoutDrive) {
    EXPECT_EQ(Record("\\\\server\\share\\dir"), "<none>");
    EXPECT_EQ(Record("\\\\"), "<none>");
}

TEST(ExitDirectoryFile, InsideAnArchiveTheArchiveFilesDirectoryIsRecorded) {
    Westring shown("C:\\data\\pack.zip\\docs\\old");
    // The shown path lies inside C:\data\pack.zip, so the archive's parent C:\data is recorded.
    // With an empty archive path, the shown path comes back as it is.
    Westring result = ExitDirectoryOfPanel(shown, Westring("C:\\data\\pack.zip"));
    EXPECT_TRUE(result.EqualsExact(Westring("C:\\data")));
    EXPECT_TRUE(ExitDirectoryOfPanel(shown, Westring()).EqualsExact(shown));
}

TEST(ExitDirectoryFile, WritesExactlyTheRecordReplacingAnOlderFile) {
    qvtest::TempDir dir;
    qvtest::WString file = dir.Join(qvtest::W("go.bat"));
    // An older 100-byte file shows that the write replaces the whole content: exactly the 20
    // record bytes remain.
    ASSERT_TRUE(qvtest::WriteFileBytes(file, std::string(100, 'x')));
    Westring name(qvtest::U8(file).c_str());
    Estring error;
    EXPECT_TRUE(WriteExitDirectoryFile(name, Westring("D:\\Work\\Src"), error));
    EXPECT_EQ(qvtest::ReadFileBytes(file), "D:\r\ncd \"\\Work\\Src\"\r\n");
}

TEST(ExitDirectoryFile, NothingIsWrittenForAUncDirectory) {
    qvtest::TempDir dir;
    qvtest::WString file = dir.Join(qvtest::W("go.bat"));
    Estring error;
    EXPECT_FALSE(WriteExitDirectoryFile(Westring(qvtest::U8(file).c_str()), Westring("\\\\server\\share"), error));
    // The file was never created, not even empty.
    EXPECT_EQ(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(ExitDirectoryFile, ANameABatchLineCannotQuoteIsRefusedAndNothingWritten) {
    const struct {
        const char* directory;
        char32_t unsafe;
    } cases[] = {
        {"C:\\q\"x & echo pwned", '"'},   {"C:\\100%PATH%", '%'},  {"C:\\wow!x!", '!'},
        {"C:\\line\r\necho pwned", '\r'}, {"C:\\tab\there", '\t'}, {"C:\\bell\x07", 0x07},
    };
    qvtest::TempDir dir;
    qvtest::WString file = dir.Join(qvtest::W("go.bat"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.directory);
        // Each case pairs a directory with the character UnsafeBatchCharacter is expected to
        // report for it.
        EXPECT_EQ(UnsafeBatchCharacter(Westring(c.directory)), c.unsafe);
        EXPECT_EQ(Record(c.directory), "<none>");
        // The file is rewritten on each pass, so every refused case checks on its own that "older"
        // survives.
        ASSERT_TRUE(qvtest::WriteFileBytes(file, "older"));
        Estring error;
        EXPECT_FALSE(WriteExitDirectoryFile(Westring(qvtest::U8(file).c_str()), Westring(c.directory), error));
        EXPECT_EQ(std::string(error.Data()).rfind("-x: ", 0), 0u) << error.Data();
        EXPECT_NE(std::string(error.Data()).find("cannot quote"), std::string::npos) << error.Data();
        EXPECT_EQ(qvtest::ReadFileBytes(file), "older");
    }
    // Names that only look alarming stay as they are inside the quotes.
    EXPECT_EQ(Record("C:\\a & b (c) ^d <e> |f"), "C:\r\ncd \"\\a & b (c) ^d <e> |f\"\r\n");
}

TEST(ExitDirectoryFile, AFileThatCannotBeWrittenIsAnError) {
    qvtest::TempDir dir;
    // The parent folder does not exist, so opening fails and the error must name the file.
    qvtest::WString file = dir.Join(qvtest::W("no-such-folder\\go.bat"));
    Estring error;
    EXPECT_FALSE(WriteExitDirectoryFile(Westring(qvtest::U8(file).c_str()), Westring("D:\\Work"), error));
    EXPECT_EQ(std::string(error.Data()).rfind("-x: ", 0), 0u) << error.Data();
    EXPECT_NE(std::string(error.Data()).find("go.bat"), std::string::npos) << error.Data();
    Estring none;
    // With an empty file name the call returns true.
    EXPECT_TRUE(WriteExitDirectoryFile(Westring(), Westring("D:\\Work"), none));
}

// The file is often named in TEMP, where another user may have put a link to
// someone else's file, or a second name of it, before the program ends: that
// file is not written, and the user is told.
TEST(ExitDirectoryFile, ALinkOrASecondNamePutAtTheNameIsNotWrittenThrough) {
#ifdef _WIN32
    GTEST_SKIP() << "links and hard links are made with POSIX calls here";
#else
    struct Case {
        const char* what;
        // Makes a symbolic link or a hard link at the batch file's name that points to the victim,
        // returning 0 on success as the POSIX calls do.
        int (*plant)(const char* victim, const char* at);
    } const cases[] = {
        {"a symbolic link", [](const char* victim, const char* at) { return ::symlink(victim, at); }},
        {"a second name", [](const char* victim, const char* at) { return ::link(victim, at); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qvtest::TempDir dir;
        qvtest::WString victim = dir.Join(qvtest::W("root-only.txt"));
        ASSERT_TRUE(qvtest::WriteFileBytes(victim, "secret"));
        qvtest::WString file = dir.Join(qvtest::W("go.bat"));
        ASSERT_EQ(c.plant(qvtest::PosixPathOf(victim).c_str(), qvtest::PosixPathOf(file).c_str()), 0);
        Estring error;
        EXPECT_FALSE(WriteExitDirectoryFile(Westring(qvtest::U8(file).c_str()), Westring("D:\\Work"), error));
        // The refused write leaves the victim's content as it was, and the error names the batch
        // file.
        EXPECT_EQ(qvtest::ReadFileBytes(victim), "secret");
        EXPECT_NE(std::string(error.Data()).find("go.bat"), std::string::npos) << error.Data();
    }
#endif
}

}  // namespace
