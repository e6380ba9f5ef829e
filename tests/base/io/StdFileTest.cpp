/*
 * Checks StdFile against files in the fixture's temporary folder, made and read back without going
 * through StdFile. Open modes decide where the position starts and whether a missing file is
 * refused or created. Reads, seeks, writes, Truncate and Rewind that follow buffered reads are
 * each compared byte for byte with the file on disk, so the buffer never shows through. Line
 * reading splits at CR LF, LF and NUL, carries an over-long line into the next call, and reports
 * the end only once nothing is left.
 */
#include "base/io/StdFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/base/os/OsTestSupport.h"

using qvtest::PathIn;
using qvtest::ReadFileBytes;
using qvtest::WriteFileBytes;

namespace {

// Contents and Make reach the disk without StdFile, so every comparison is against the file
// itself. An ASSERT inside Make only leaves Make, so a failed write lets the test run on and fail
// later.
class StdFileTest : public ::testing::Test {
protected:
    Westring Path(const char* name) { return PathIn(dir, name); }
    std::string Contents(const char* name) { return ReadFileBytes(dir.Join(qvtest::W(name))); }
    void Make(const char* name, const std::string& bytes) {
        ASSERT_TRUE(WriteFileBytes(dir.Join(qvtest::W(name)), bytes));
    }
    qvtest::TempDir dir;
};

TEST_F(StdFileTest, KeepModeAppendsToAnExistingFileAndNeedsOne) {
    Make("log.txt", "abc");
    // Mode 0x0B keeps the contents and starts at the end, so Tell is 3 after opening the
    // three-byte file and the write lands after abc.
    StdFile file(Path("log.txt"), 0x0B);
    ASSERT_EQ(0u, file.LastError());
    EXPECT_EQ(3, file.Tell());
    EXPECT_EQ(0u, file.Write("de", 2));
    EXPECT_EQ(0u, file.Close());
    EXPECT_EQ("abcde", Contents("log.txt"));

    StdFile missing;
    // The same mode does not create a file: a missing one gives ERROR_FILE_NOT_FOUND and leaves
    // the object closed.
    EXPECT_EQ(uint32_t(ERROR_FILE_NOT_FOUND), missing.Open(Path("none.txt"), 0x0B));
    EXPECT_FALSE(missing.IsOpen());
}

TEST_F(StdFileTest, CreateReplacesAndPlainWriteNeedsAnExistingFile) {
    Make("old.txt", "old contents");
    StdFile file;
    ASSERT_EQ(0u, file.Open(Path("old.txt"), StdFile::ModeWrite | StdFile::ModeCreate));
    EXPECT_EQ(0u, file.WriteText("new"));
    EXPECT_EQ(0u, file.Close());
    EXPECT_EQ("new", Contents("old.txt"));

    // The closed object is reused here; ModeWrite without ModeCreate refuses a missing file, and
    // the empty read-back shows that none was made.
    EXPECT_EQ(uint32_t(ERROR_FILE_NOT_FOUND), file.Open(Path("none.txt"), StdFile::ModeWrite));
    EXPECT_FALSE(qvtest::ReadFileBytes(dir.Join(qvtest::W("none.txt"))).size() > 0);
}

TEST_F(StdFileTest, ShortReadThenEndOfFileIsKeptUntilSeek) {
    Make("four.bin", "wxyz");
    StdFile file(Path("four.bin"), StdFile::ModeRead);
    char buffer[10];
    uint32_t count = 99;
    EXPECT_EQ(0u, file.Read(buffer, 10, &count));
    EXPECT_EQ(4u, count);
    EXPECT_EQ(0, memcmp(buffer, "wxyz", 4));
    // A read that starts at the end gives EndOfFile with count 0 rather than a short success.
    EXPECT_EQ(StdFile::EndOfFile, file.Read(buffer, 10, &count));
    EXPECT_EQ(0u, count);
    // The end is kept: nothing reads until a seek clears it.
    EXPECT_EQ(StdFile::EndOfFile, file.Read(buffer, 1, &count));
    EXPECT_EQ(0u, file.Seek(1));
    EXPECT_EQ(0u, file.Read(buffer, 2, &count));
    EXPECT_EQ(0, memcmp(buffer, "xy", 2));
}

TEST_F(StdFileTest, WriteTextTranslatesLineEndsOnlyInTextMode) {
    struct Case {
        int mode;
        const char* expected;
    } cases[] = {
        {StdFile::ModeWrite | StdFile::ModeCreate | StdFile::ModeText, "a\r\nb\r\n"},
        {StdFile::ModeWrite | StdFile::ModeCreate, "a\nb\n"},
    };
    for (const Case& c : cases) {
        StdFile file(Path("t.txt"), c.mode);
        EXPECT_EQ(0u, file.WriteText("a\nb\n"));
        EXPECT_EQ(0u, file.Close());
        EXPECT_EQ(c.expected, Contents("t.txt")) << "mode " << c.mode;
    }
    StdFile file(Path("line.txt"), StdFile::ModeWrite | StdFile::ModeCreate);
    // WriteLine ends the line with CR LF even in binary mode but leaves the LF inside it alone, so
    // x\ny becomes x\ny\r\n.
    EXPECT_EQ(0u, file.WriteLine("x\ny"));
    file.Close();
    EXPECT_EQ("x\ny\r\n", Contents("line.txt"));
}

TEST_F(StdFileTest, ReadLineSplitsAtLineEndsAndNulAndReportsTheEnd) {
    // The file is 30 bytes: the 29 written out plus the literal's closing NUL, and that NUL is
    // what ends the line q.
    Make("lines.txt", std::string("ab\r\n\nlonger line\r\nexactly\nz\0q", 30));
    StdFile file(Path("lines.txt"), StdFile::ModeRead);
    char line[8] = "kept";
    // No room: nothing is read, nothing written.
    EXPECT_EQ(0u, file.ReadLine(line, 0));
    EXPECT_STREQ("kept", line);
    // A line that fills the buffer leaves its end for the next call.
    struct Expected {
        uint32_t result;
        const char* text;
    } expected[] = {
        {0, "ab"}, {0, ""},  {0, "longer "},           {0, "line"}, {0, "exactly"}, {0, ""},
        {0, "z"},  {0, "q"}, {StdFile::EndOfFile, ""},
    };
    for (const Expected& e : expected) {
        EXPECT_EQ(e.result, file.ReadLine(line, sizeof line)) << e.text;
        EXPECT_STREQ(e.text, line);
    }
}

TEST_F(StdFileTest, WholeLinesOfAnyLengthWithTheSameEnds) {
    const std::string longLine(3 * StdFile::BufferSize + 17, 'x');
    // The file ends with q and no line end: q still comes back with 0, and only the call after it
    // reports the end.
    Make("whole.txt", "ab\r\n\n" + longLine + "\r\nz" + std::string("\0q", 2));
    StdFile file(Path("whole.txt"), StdFile::ModeRead);
    struct Expected {
        uint32_t result;
        std::string text;
    } expected[] = {
        {0, "ab"}, {0, ""}, {0, longLine}, {0, "z"}, {0, "q"}, {StdFile::EndOfFile, ""},
    };
    // The string starts non-empty to show that each call replaces it and that the call at the end
    // leaves it empty.
    std::string line = "left over";
    for (const Expected& e : expected) {
        EXPECT_EQ(e.result, file.ReadLine(line)) << e.text.substr(0, 8);
        EXPECT_EQ(e.text, line);
    }
}

TEST_F(StdFileTest, LargeWritesArriveWhole) {
    std::string bytes;
    for (int i = 0; i < 5000; i++) {
        bytes += char('a' + i % 26);
    }
    StdFile file(Path("big.bin"), StdFile::ModeWrite | StdFile::ModeCreate);
    EXPECT_EQ(0u, file.Write(bytes.data(), 5000));
    EXPECT_EQ(5000, file.Tell());
    EXPECT_EQ(5000, file.GetSize());
    EXPECT_EQ(0u, file.Close());
    EXPECT_EQ(bytes, Contents("big.bin"));
}

// Reads of a buffer's worth or more go past the buffer: the bytes, the
// position and a seek back afterwards must be those of the file, never of
// what the buffer held before.
TEST_F(StdFileTest, LargeReadsBetweenSmallOnesKeepBytesAndPositions) {
    std::string bytes;
    for (int i = 0; i < 20000; i++) {
        bytes += char(i * 7 % 251);
    }
    Make("large.bin", bytes);
    StdFile file(Path("large.bin"), StdFile::ModeRead);
    std::string got(20000, '\0');
    uint32_t count = 0;
    const struct {
        uint32_t length;  // asked for, from where the last read ended
        uint32_t delivered;
    } reads[] = {{100, 100}, {3996, 3996}, {10000, 10000}, {5, 5}, {9000, 5899}};
    int64_t at = 0;
    for (const auto& r : reads) {
        ASSERT_EQ(0u, file.Read(&got[at], r.length, &count)) << at;
        EXPECT_EQ(r.delivered, count) << at;
        EXPECT_EQ(bytes.substr(at, count), got.substr(at, count)) << at;
        at += count;
        EXPECT_EQ(at, file.Tell());
    }
    EXPECT_EQ(StdFile::EndOfFile, file.Read(&got[0], 5000, &count));

    // Right after a large read, back into what it delivered, then into what
    // the buffer had held before it.
    StdFile again(Path("large.bin"), StdFile::ModeRead);
    ASSERT_EQ(0u, again.Read(&got[0], 100, &count));
    ASSERT_EQ(0u, again.Read(&got[0], 3996, &count));
    ASSERT_EQ(0u, again.Read(&got[0], 10000, &count));
    // The 10000-byte read covered offsets 4096 to 14095, so 14046 lies inside it; 4000 lies in the
    // 3996-byte read and 50 in the first one.
    for (int64_t back : {14046, 4000, 50}) {
        ASSERT_EQ(0u, again.Seek(back));
        char one = 0;
        ASSERT_EQ(0u, again.Read(&one, 1, &count)) << back;
        EXPECT_EQ(bytes[back], one) << back;
        EXPECT_EQ(back + 1, again.Tell());
    }
}

TEST_F(StdFileTest, SeekInsideReadDataAndWriteAtTheLogicalPosition) {
    std::string bytes;
    for (int i = 0; i < 300; i++) {
        bytes += char(i);
    }
    Make("data.bin", bytes);
    // Read and write keeping the contents starts at the end.
    StdFile file(Path("data.bin"), 0x0B);
    ASSERT_EQ(0u, file.Seek(0));
    unsigned char buffer[100];
    ASSERT_EQ(0u, file.Read(buffer, 100));
    // Ten back into the 100 bytes just read: Tell is 90, and the byte read there is 90 because
    // each byte equals its offset.
    EXPECT_EQ(0u, file.SeekRelative(-10));
    EXPECT_EQ(90, file.Tell());
    ASSERT_EQ(0u, file.Read(buffer, 1));
    EXPECT_EQ(90, buffer[0]);
    // A write goes where reading stood, not where the buffer ended.
    EXPECT_EQ(0u, file.Write("XY", 2));
    // XY goes to offsets 91 and 92, right after the one-byte read at 90, so Tell is 93.
    EXPECT_EQ(93, file.Tell());
    EXPECT_EQ(0u, file.Seek(250));
    ASSERT_EQ(0u, file.Read(buffer, 1));
    EXPECT_EQ(250, buffer[0]);
    EXPECT_EQ(0u, file.Close());
    std::string after = Contents("data.bin");
    ASSERT_EQ(300u, after.size());
    EXPECT_EQ("XY", after.substr(91, 2));
    // The file stays 300 bytes and only 91 and 92 change; byte 93 keeps its value 93.
    EXPECT_EQ(char(93), after[93]);
}

TEST_F(StdFileTest, TruncateCutsTheFile) {
    Make("cut.bin", std::string(100, 'c'));
    StdFile file(Path("cut.bin"), 0x0B);
    ASSERT_EQ(0u, file.Seek(0));
    char buffer[10];
    ASSERT_EQ(0u, file.Read(buffer, 10));
    // Truncate right after a buffered read still has to cut the file on disk to 40 bytes.
    EXPECT_EQ(0u, file.Truncate(40));
    EXPECT_EQ(40, file.GetSize());
    EXPECT_EQ(0u, file.Close());
    EXPECT_EQ(std::string(40, 'c'), Contents("cut.bin"));
}

TEST_F(StdFileTest, RewindRereadsAFileOthersMayWrite) {
    Make("shared.txt", "first");
    // Both opens use ShareReadWrite, so the second one can write while this one holds the file for
    // reading.
    StdFile file(Path("shared.txt"), StdFile::ModeRead, StdFile::ShareReadWrite);
    char buffer[6] = {0};
    ASSERT_EQ(0u, file.Read(buffer, 5));
    {
        StdFile other(Path("shared.txt"), StdFile::ModeWrite, StdFile::ShareReadWrite);
        // ModeWrite without ModeCreate writes over the start of the file. again is as long as
        // first, so the file becomes exactly again; other closes at the end of the block, before
        // Rewind.
        ASSERT_EQ(0u, other.WriteText("again"));
    }
    // Rewind has to read the file anew rather than serve first from the buffer.
    EXPECT_EQ(0u, file.Rewind());
    ASSERT_EQ(0u, file.Read(buffer, 5));
    EXPECT_STREQ("again", buffer);
}

TEST_F(StdFileTest, PathIsKeptAsGivenAndRelativePathsOpen) {
    Make("rel.txt", "r");
    WCHAR previous[1024];
    ASSERT_GT(GetCurrentDirectoryW(1024, previous), 0u);
    ASSERT_TRUE(SetCurrentDirectoryW(dir.Path().c_str()));
    StdFile file(Westring("rel.txt"), StdFile::ModeRead);
    // The working folder is restored right after opening, before any check can end the test; the
    // handle that is already open still reads.
    SetCurrentDirectoryW(previous);
    EXPECT_EQ(0u, file.LastError());
    EXPECT_TRUE(file.Path().EqualsExact(Westring("rel.txt")));
    char c = 0;
    EXPECT_EQ(0u, file.Read(&c, 1));
    EXPECT_EQ('r', c);
}

TEST_F(StdFileTest, ClosedFileReportsAnInvalidHandle) {
    StdFile file;
    EXPECT_EQ(uint32_t(ERROR_INVALID_HANDLE), file.Flush());
    EXPECT_EQ(0u, file.Close());
}

TEST_F(StdFileTest, ModifyTimeIsTheFilesLastWriteTime) {
    Make("time.txt", "t");
    StdFile file(Path("time.txt"), StdFile::ModeRead);
    TTimestamp stamp;
    ASSERT_EQ(0u, file.GetModifyTime(stamp));
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    TTimestamp current = TTimestamp::FromFileTime(now);
    EXPECT_LE(stamp.seconds, current.seconds + 1);
    EXPECT_GE(stamp.seconds + 60, current.seconds);
    uint16_t date = 0, time = 0;
    ASSERT_EQ(0u, file.GetModifyDosTime(date, time));
    // A DOS date keeps the years since 1980 in its top seven bits, so 40 or more means 2020 or
    // later.
    EXPECT_GE(date >> 9, 2020 - 1980);
}

}  // namespace
