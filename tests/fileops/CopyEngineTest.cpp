// The file copy of the engine through the platform's routine and through its
// own read/write loop: contents, times, the rules for existing destinations,
// and no temporary file left behind.
#include "fileops/CopyEngine.h"

#include <gtest/gtest.h>

#include "base/io/StdFile.h"
#include "base/os/FileAttributes.h"
#include "base/os/FileTimes.h"
#include "base/strings/Utf16String.h"
#include "fileops/CopyProgressWindow.h"
#include "fileops/FileErrors.h"
#include "tests/base/os/OsTestSupport.h"
#include "tests/platform/RunningUnderWine.h"
#include "tests/support/TempDir.h"

using qvtest::PathIn;
using qvtest::ReadFileBytes;
using qvtest::W;
using qvtest::WriteFileBytes;

namespace {

// Runs each test once with the platform's routine and once with the own loop.
class CopyEngineTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        saved = CopyFileExEntry();
        if (!GetParam()) {
            CopyFileExEntry() = nullptr;
        }
        ASSERT_TRUE(GetParam() ? saved != nullptr : true);
    }
    void TearDown() override { CopyFileExEntry() = saved; }

    Westring In(const char* name) { return PathIn(dir, name); }
    int Copy(const char* from, const char* to, bool overwrite, bool move = false) {
        StdFile none;
        return CopyFileOrTree(In(from), In(to), overwrite, move, &progress, none, 0);
    }
    // Names in the folder other than the given ones: temporary files left.
    int Leftovers() {
        WIN32_FIND_DATAW data;
        Utf16String pattern(In("*"));
        HANDLE find = FindFirstFileW(pattern.Data(), &data);
        int count = 0;
        if (find == INVALID_HANDLE_VALUE) {
            return 0;
        }
        do {
            Westring name(data.cFileName);
            if (name.Length() > 4 && name.Left(3).EqualsExact(Westring(".qv"))) {
                count++;
            }
        } while (FindNextFileW(find, &data));
        FindClose(find);
        return count;
    }

    TCopyFileEx saved = nullptr;
    CCopyProgressWindow progress;
    qvtest::TempDir dir;
};

TEST_P(CopyEngineTest, CopiesBytesAndTimesThroughATemporaryFile) {
    std::string data;
    for (int i = 0; i < 200000; i++) {
        data += static_cast<char>(i * 7 + i / 251);
    }
    ASSERT_TRUE(WriteFileBytes(dir.Join(W("source.bin")), data));
    TTimestamp old(1000000000, 0);
    ASSERT_EQ(0u, SetFileModifyTime(In("source.bin"), old));
    ASSERT_EQ(0, Copy("source.bin", "copy.bin", false));
    EXPECT_EQ(data, ReadFileBytes(dir.Join(W("copy.bin"))));
    TTimestamp copied;
    ASSERT_EQ(0u, GetFileModifyTime(In("copy.bin"), copied));
    EXPECT_EQ(old.seconds, copied.seconds);
    // wine's CopyFileExW never calls the progress routine; Windows and our
    // own layer do.
    if (!(GetParam() && qvtest::RunningUnderWine())) {
        EXPECT_EQ(static_cast<int64_t>(data.size()), progress.bytesDone.load());
    }
    EXPECT_EQ(0, Leftovers());

    // An empty file is a file too.
    ASSERT_TRUE(WriteFileBytes(dir.Join(W("empty")), ""));
    ASSERT_EQ(0, Copy("empty", "empty2", false));
    EXPECT_TRUE(FileExists(In("empty2")));
    EXPECT_EQ("", ReadFileBytes(dir.Join(W("empty2"))));
}

TEST_P(CopyEngineTest, ExistingDestinationNeedsOverwriteAndIsReplacedWhole) {
    ASSERT_TRUE(WriteFileBytes(dir.Join(W("new.txt")), "new contents"));
    ASSERT_TRUE(WriteFileBytes(dir.Join(W("old.txt")), "old contents that are longer"));
    EXPECT_EQ(ERROR_FILE_EXISTS, Copy("new.txt", "old.txt", false));
    EXPECT_EQ("old contents that are longer", ReadFileBytes(dir.Join(W("old.txt"))));
    EXPECT_EQ(0, Copy("new.txt", "old.txt", true));
    EXPECT_EQ("new contents", ReadFileBytes(dir.Join(W("old.txt"))));
    // A read-only destination is replaced too once overwriting is allowed,
    // and the copy takes the source's attributes.
    ASSERT_EQ(0u, WriteFileAttributes(In("old.txt"), 1));
    ASSERT_TRUE(WriteFileBytes(dir.Join(W("third.txt")), "third"));
    EXPECT_EQ(0, Copy("third.txt", "old.txt", true));
    EXPECT_EQ("third", ReadFileBytes(dir.Join(W("old.txt"))));
    DWORD attributes = 0;
    ASSERT_EQ(0u, ReadFileAttributes(In("old.txt"), attributes));
    EXPECT_EQ(0u, attributes & 1);
    EXPECT_EQ(0, Leftovers());
}

TEST_P(CopyEngineTest, NeverCopiesAFileOntoItself) {
    ASSERT_TRUE(WriteFileBytes(dir.Join(W("self.txt")), "self"));
    EXPECT_EQ(ERROR_ACCESS_DENIED, Copy("self.txt", "self.txt", true));
    EXPECT_EQ("self", ReadFileBytes(dir.Join(W("self.txt"))));
    if (!qvtest::RunsUnderWine()) {
        Utf16String from(In("self.txt"));
        Utf16String to(In("hard.txt"));
        ASSERT_TRUE(CreateHardLinkW(to.Data(), from.Data(), nullptr));
        EXPECT_EQ(ERROR_ACCESS_DENIED, Copy("self.txt", "hard.txt", true));
        EXPECT_EQ("self", ReadFileBytes(dir.Join(W("self.txt"))));
    }
    EXPECT_EQ(0, Leftovers());
}

TEST_P(CopyEngineTest, MissingSourceAndMissingDirectoryFailCleanly) {
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, Copy("absent", "x", false));
    ASSERT_TRUE(WriteFileBytes(dir.Join(W("a")), "a"));
    int r = Copy("a", "no-such-dir\\a", false);
    EXPECT_TRUE(r == ERROR_PATH_NOT_FOUND || r == ERROR_FILE_NOT_FOUND) << r;
    EXPECT_EQ(0, Leftovers());
}

TEST_P(CopyEngineTest, MoveDeletesTheSourceOnlyAfterTheCopy) {
    ASSERT_TRUE(WriteFileBytes(dir.Join(W("m.txt")), "moving"));
    ASSERT_EQ(0, Copy("m.txt", "moved.txt", false, true));
    EXPECT_FALSE(FileExists(In("m.txt")));
    EXPECT_EQ("moving", ReadFileBytes(dir.Join(W("moved.txt"))));
}

INSTANTIATE_TEST_SUITE_P(Both, CopyEngineTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("PlatformRoutine") : std::string("OwnLoop");
                         });

// Another program changing a file while the engine copies it, done at the
// first report of the copy (the source is open and its state read by then).
enum class TChange { None, Shrunk, Grown, Rewritten };

struct TPendingChange {
    Westring path;
    TChange change = TChange::None;
    bool done = false;
    bool refused = false;
};

TPendingChange* PendingChange = nullptr;

void ChangeFile(TPendingChange& pending) {
    Utf16String wide(pending.path);
    HANDLE file = CreateFileW(wide.Data(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        pending.refused = true;
        return;
    }
    LARGE_INTEGER at;
    at.QuadPart = pending.change == TChange::Shrunk ? 1000 : 0;
    DWORD method = pending.change == TChange::Grown ? FILE_END : FILE_BEGIN;
    DWORD written = 0;
    bool ok = SetFilePointerEx(file, at, nullptr, method) != FALSE;
    if (pending.change == TChange::Shrunk) {
        ok = ok && SetEndOfFile(file);
    } else {
        ok = ok && WriteFile(file, "changed", 7, &written, nullptr) && written == 7;
    }
    pending.refused = !ok;
    CloseHandle(file);
}

DWORD CALLBACK ChangingProgress(LARGE_INTEGER total, LARGE_INTEGER done, LARGE_INTEGER streamSize,
                                LARGE_INTEGER streamDone, DWORD stream, DWORD reason, HANDLE from, HANDLE to,
                                LPVOID data) {
    if (PendingChange != nullptr && !PendingChange->done && PendingChange->change != TChange::None) {
        PendingChange->done = true;
        ChangeFile(*PendingChange);
    }
    return CopyProgressRoutine(total, done, streamSize, streamDone, stream, reason, from, to, data);
}

// A source shortened, lengthened or written while it is copied gives no copy
// that is either what it was or what it is: the item is reported (the skip
// list of a tree, the error of a single file), an old target stays as it
// was, and a move keeps its source. Unchanged, the same copies go through.
TEST(CopyEngineChangeTest, ASourceChangedWhileItIsCopiedIsReportedAndAMoveKeepsIt) {
    if (qvtest::RunsUnderWine()) {
        GTEST_SKIP() << "wine's copy reports no progress within a file, so no point inside a copy is reached";
    }
    struct Case {
        const char* what;
        bool tree;
        bool move;
        TChange change;
    } cases[] = {
        {"file copied over an old one, unchanged", false, false, TChange::None},
        {"file copied over an old one, shrunk", false, false, TChange::Shrunk},
        {"file moved, grown", false, true, TChange::Grown},
        {"file moved, rewritten", false, true, TChange::Rewritten},
        {"tree copied, shrunk", true, false, TChange::Shrunk},
        {"tree copied, rewritten", true, false, TChange::Rewritten},
        {"tree moved, shrunk", true, true, TChange::Shrunk},
        {"tree moved, unchanged", true, true, TChange::None},
    };
    const std::string data(3 << 20, 'd');
    LPPROGRESS_ROUTINE saved = CopyProgressEntry();
    CopyProgressEntry() = &ChangingProgress;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qvtest::TempDir dir;
        const char* source = c.tree ? "tree\\big.bin" : "big.bin";
        const char* target = c.tree ? "dest\\big.bin" : "copy.bin";
        if (c.tree) {
            ASSERT_TRUE(CreateDirectoryW(dir.Join(W("tree")).c_str(), nullptr));
        } else {
            ASSERT_TRUE(WriteFileBytes(dir.Join(W(target)), "old target"));
        }
        ASSERT_TRUE(WriteFileBytes(dir.Join(W(source)), data));
        // An old time, so that a write now is a change of time as well.
        ASSERT_EQ(0u, SetFileModifyTime(PathIn(dir, source), TTimestamp(1000000000, 0)));
        TPendingChange pending;
        pending.path = PathIn(dir, source);
        pending.change = c.change;
        PendingChange = &pending;
        SkippedCopies().FreeAll();
        StdFile none;
        const char* from = c.tree ? "tree" : "big.bin";
        const char* to = c.tree ? "dest" : "copy.bin";
        int r = CopyFileOrTree(PathIn(dir, from), PathIn(dir, to), true, c.move, nullptr, none,
                               CopyOptionSkipOnError);
        PendingChange = nullptr;
        ASSERT_FALSE(pending.refused) << "the test could not change the source";
        if (c.change == TChange::None) {
            EXPECT_EQ(0, r);
            EXPECT_EQ(data, ReadFileBytes(dir.Join(W(target))));
            EXPECT_EQ(!c.move, FileExists(PathIn(dir, source)));
            continue;
        }
        ASSERT_TRUE(pending.done) << "the copy made no report";
        if (c.tree) {
            EXPECT_EQ(CopyResultDeclined, r);
            ASSERT_EQ(1, SkippedCopies().Count());
            Estring reason;
            SkippedCopies().At(0)->reason.ToUtf8(reason);
            EXPECT_STREQ("File changed during the copy", reason.Data());
            EXPECT_FALSE(FileExists(PathIn(dir, target)));
        } else {
            EXPECT_EQ(ERROR_FILE_INVALID, r);
            EXPECT_EQ("old target", ReadFileBytes(dir.Join(W(target))));
        }
        // The source as the other program left it: a move did not take it.
        EXPECT_TRUE(FileExists(PathIn(dir, source)));
        EXPECT_NE(data, ReadFileBytes(dir.Join(W(source))));
        // Nothing of the cut copy is left under a temporary name.
        WIN32_FIND_DATAW found;
        Utf16String pattern(PathIn(dir, c.tree ? "dest\\.qv*" : ".qv*"));
        HANDLE find = FindFirstFileW(pattern.Data(), &found);
        EXPECT_EQ(INVALID_HANDLE_VALUE, find);
        if (find != INVALID_HANDLE_VALUE) {
            FindClose(find);
        }
    }
    CopyProgressEntry() = saved;
    SkippedCopies().FreeAll();
}

TEST(CopyProgressTest, TimesStatisticsAndBar) {
    struct Case {
        int64_t seconds;
        const char* text;
    } times[] = {{0, "0:00"}, {59, "0:59"}, {61, "1:01"}, {3599, "59:59"}, {3600, "1:00:00"}, {86399, "23:59:59"}};
    for (const Case& c : times) {
        Estring out;
        FormatElapsedTime(c.seconds).ToUtf8(out);
        EXPECT_STREQ(c.text, out.Data());
    }
    Estring line;
    FormatCopyStatistics(10.0, 1000, 2000).ToUtf8(line);
    EXPECT_STREQ("Time: 0:10  BPS: 100      ETA: 0:10", line.Data());
    // More bytes than counted: the time left stays at 0 and the bar full.
    FormatCopyStatistics(10.0, 3000, 2000).ToUtf8(line);
    EXPECT_NE(nullptr, strstr(line.Data(), "ETA: 0:00"));
    EXPECT_EQ(40, CopyBarFilled(40, 3000, 2000));
    EXPECT_EQ(20, CopyBarFilled(40, 1000, 2000));
    EXPECT_EQ(0, CopyBarFilled(40, 0, 2000));
    EXPECT_EQ(0, CopyBarFilled(40, 10, 0));
    EXPECT_EQ(39, CopyBarFilled(40, (int64_t(1) << 62) - 1, int64_t(1) << 62));
}

// A copied tree's folders take their sources' times, the top one and the
// ones inside it: what the copy wrote into them afterwards does not date
// them now.
TEST(TreeCopyTimesTest, EveryCopiedFolderKeepsItsSourcesTime) {
    qvtest::TempDir dir;
    auto in = [&](const char* name) { return PathIn(dir, name); };
    ASSERT_TRUE(CreateDirectoryW(Utf16String(in("old")).Data(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(Utf16String(in("old\\inner")).Data(), nullptr));
    ASSERT_TRUE(WriteFileBytes(dir.Join(W("old\\f.txt")), "f"));
    ASSERT_TRUE(WriteFileBytes(dir.Join(W("old\\inner\\g.txt")), "g"));
    const struct {
        const char* folder;
        int64_t seconds;  // 2001-01-01 and 2002-02-02, 00:00 UTC
    } folders[] = {{"inner", 1012608000}, {"", 978307200}};
    // Dated after the files went in, which dated them now.
    for (const auto& f : folders) {
        const std::string folder = std::string("old") + (*f.folder ? "\\" : "") + f.folder;
        ASSERT_EQ(0u, SetFileModifyTime(in(folder.c_str()), TTimestamp(f.seconds, 0))) << folder;
    }
    StdFile none;
    ASSERT_EQ(0, CopyFileOrTree(in("old"), in("copy"), true, false, nullptr, none, 0));
    for (const auto& f : folders) {
        const std::string folder = std::string("copy") + (*f.folder ? "\\" : "") + f.folder;
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        ASSERT_TRUE(GetFileAttributesExW(Utf16String(in(folder.c_str())).Data(), GetFileExInfoStandard, &data))
            << folder;
        const uint64_t ticks =
            (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
        EXPECT_EQ(f.seconds, int64_t(ticks / 10000000) - 11644473600) << folder;
    }
    EXPECT_EQ("g", ReadFileBytes(dir.Join(W("copy\\inner\\g.txt"))));
}

}  // namespace
