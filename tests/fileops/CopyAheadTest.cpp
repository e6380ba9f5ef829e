// A plain copy of a folder into a folder it makes copies the data of the next
// small files on a second thread while it places the one before: every file
// still arrives whole, with its time and counted once; a stop leaves nothing
// under a temporary name and places nothing after it; a file whose copy
// ahead failed is copied again the ordinary way, with the ordinary message.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/io/StdFile.h"
#include "base/os/FolderWalk.h"
#include "base/strings/Utf16String.h"
#include "fileops/CopyAhead.h"
#include "fileops/CopyEngine.h"
#include "fileops/CopyProgressWindow.h"
#include "fileops/CopyingWindow.h"
#include "fileops/DeleteWorkers.h"
#include "fileops/FileErrors.h"
#include "tests/base/os/OsTestSupport.h"
#include "tests/platform/RunningUnderWine.h"
#include "tests/support/TempDir.h"
#include "tests/ui/UiConsole.h"
#include "ui/ConsoleControl.h"

using qvtest::PathIn;
using qvtest::ReadFileBytes;
using qvtest::W;
using qvtest::WriteFileBytes;

namespace {

const int SmallFiles = 300;
// Larger than what is copied ahead: the walk copies it itself, through the
// progress routine the test can step into.
const size_t BigBytes = 2 << 20;

std::string Utf8(const Westring& text) {
    Estring out;
    text.ToUtf8(out);
    return out.Data();
}

std::string SmallData(int i) {
    return std::string(1000 + (i * 37) % 9000, static_cast<char>('a' + i % 26));
}

// The names of the plain files of `folder` in the order a walk lists them.
std::vector<std::string> ListedFiles(const Westring& folder) {
    std::vector<std::string> names;
    CFolderWalk walk;
    std::vector<TFolderItem> items;
    if (walk.OpenRoot(folder) != 0 || ListLean(walk, items) != 0) {
        return names;
    }
    for (const TFolderItem& item : items) {
        if (!item.IsFolder() && !item.IsLink()) {
            names.push_back(Utf8(item.name));
        }
    }
    return names;
}

// The names in `folder`, sorted.
std::vector<std::string> NamesIn(const Westring& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    Utf16String pattern(AddTrailingBackslash(folder) + Westring("*"));
    HANDLE find = FindFirstFileW(pattern.Data(), &data);
    if (find == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        std::string name = Utf8(Westring(data.cFileName));
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

int TemporariesIn(const Westring& folder) {
    int count = 0;
    for (const std::string& name : NamesIn(folder)) {
        count += name.compare(0, 3, ".qv") == 0 ? 1 : 0;
    }
    return count;
}

FILETIME WriteTime(const Westring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExW(Utf16String(path).Data(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

// Called once, on the walk's thread, when the walk's own copy of the big
// file first reports: the copies ahead stand where they stand then.
std::function<void()>* AtBigFile = nullptr;

DWORD CALLBACK SteppingProgress(LARGE_INTEGER total, LARGE_INTEGER done, LARGE_INTEGER streamSize,
                                LARGE_INTEGER streamDone, DWORD stream, DWORD reason, HANDLE from, HANDLE to,
                                LPVOID data) {
    if (AtBigFile != nullptr && total.QuadPart > CCopyAhead::LargestAhead) {
        std::function<void()>* step = AtBigFile;
        AtBigFile = nullptr;
        (*step)();
    }
    return CopyProgressRoutine(total, done, streamSize, streamDone, stream, reason, from, to, data);
}

// A folder "tree" of small files, one of them (the `bigAt`-th as listed)
// made big once the order is known. The copy shows its window on a console
// on pipes, as the program shows it.
class CopyAheadTest : public qvtest::UiConsole {
protected:
    void SetUp() override {
        UiConsole::SetUp();
        saved = CopyProgressEntry();
        CopyProgressEntry() = &SteppingProgress;
        ASSERT_NO_FATAL_FAILURE(MakeTree());
    }
    // The tree in a new temporary folder, and the skip list empty.
    void MakeTree() {
        holder = std::make_unique<qvtest::TempDir>();
        SkippedCopies().FreeAll();
        ASSERT_TRUE(CreateDirectoryW(dir().Join(W("tree")).c_str(), nullptr));
        for (int i = 0; i < SmallFiles; i++) {
            const std::string name = "tree\\f" + std::to_string(i);
            ASSERT_TRUE(WriteFileBytes(dir().Join(W(name.c_str())), SmallData(i)));
        }
        listed = ListedFiles(In("tree"));
        ASSERT_EQ(static_cast<size_t>(SmallFiles), listed.size());
    }
    void TearDown() override {
        AtBigFile = nullptr;
        CopyProgressEntry() = saved;
        SkippedCopies().FreeAll();
        UiConsole::TearDown();
    }

    Westring In(const std::string& name) { return PathIn(dir(), name.c_str()); }
    std::string Contents(const std::string& name) { return ReadFileBytes(dir().Join(W(name.c_str()))); }
    void MakeBig(size_t at) {
        ASSERT_TRUE(WriteFileBytes(dir().Join(W(("tree\\" + listed[at]).c_str())), std::string(BigBytes, 'B')));
    }
    int CopyTree(uint32_t options) {
        StdFile none;
        int r = CopyFileOrTree(In("tree"), In("copy"), false, false, &progress, none, options);
        // The window goes as the command ends it.
        progress.Stop();
        CloseCopyingWindow();
        return r;
    }

    const qvtest::TempDir& dir() const { return *holder; }

    LPPROGRESS_ROUTINE saved = nullptr;
    CCopyProgressWindow progress;
    std::unique_ptr<qvtest::TempDir> holder;
    std::vector<std::string> listed;
};

// Every file whole, with its time; a folder among the files (the copy ahead
// ends at it and begins again after it) and the big file, which the walk
// copies itself, too. The progress counts each byte once.
TEST_F(CopyAheadTest, EveryFileArrivesWholeWithItsTimeAndCountedOnce) {
    MakeBig(SmallFiles / 2);
    ASSERT_TRUE(CreateDirectoryW(dir().Join(W("tree\\sub")).c_str(), nullptr));
    for (int i = 0; i < 20; i++) {
        const std::string name = "tree\\sub\\g" + std::to_string(i);
        ASSERT_TRUE(WriteFileBytes(dir().Join(W(name.c_str())), SmallData(i + 7)));
    }
    int64_t bytes = 0;
    std::vector<std::string> all;
    for (const std::string& name : listed) {
        all.push_back(name);
    }
    for (int i = 0; i < 20; i++) {
        all.push_back("sub\\g" + std::to_string(i));
    }
    for (const std::string& name : all) {
        bytes += static_cast<int64_t>(Contents("tree\\" + name).size());
    }

    ASSERT_EQ(0, CopyTree(0));

    for (const std::string& name : all) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Contents("tree\\" + name), Contents("copy\\" + name));
        FILETIME from = WriteTime(In("tree\\" + name));
        FILETIME to = WriteTime(In("copy\\" + name));
        EXPECT_EQ(from.dwHighDateTime, to.dwHighDateTime);
        EXPECT_EQ(from.dwLowDateTime, to.dwLowDateTime);
    }
    EXPECT_EQ(NamesIn(In("tree")), NamesIn(In("copy")));
    EXPECT_EQ(0, TemporariesIn(In("copy")));
    EXPECT_EQ(0, TemporariesIn(In("copy\\sub")));
    // The bytes are counted from the copy's progress reports, which wine's
    // copy does not make within a file.
    if (!qvtest::RunsUnderWine()) {
        EXPECT_EQ(bytes, progress.bytesDone.load());
    }
    EXPECT_EQ(0, SkippedCopies().Count());
}

// Esc while the walk copies the big file, once a file after it waits under a
// temporary name: the files listed before it are in place, nothing after it
// is, and nothing is left under a temporary name.
TEST_F(CopyAheadTest, AStopPlacesNothingAfterItAndLeavesNoTemporary) {
    if (qvtest::RunsUnderWine()) {
        GTEST_SKIP() << "wine's copy reports no progress within a file, so the walk's copy of the big file is never "
                        "stepped into";
    }
    const size_t bigAt = SmallFiles / 3;
    MakeBig(bigAt);
    Westring copy = In("copy");
    bool ahead = false;
    std::function<void()> stop = [&] {
        // The walk's own temporary file for the big one, and at least one
        // made ahead.
        for (int i = 0; i < 20000 && !ahead; i++) {
            ahead = TemporariesIn(copy) >= 2;
            if (!ahead) {
                Sleep(1);
            }
        }
        UserAbortState = UserAbortRequested;
    };
    AtBigFile = &stop;
    int saved = UserAbortState;
    int r = CopyTree(0);
    UserAbortState = saved;
    ASSERT_EQ(nullptr, AtBigFile) << "the walk never copied the big file itself";
    EXPECT_TRUE(ahead) << "no file was copied ahead";
    EXPECT_EQ(CopyResultStop, r);
    std::vector<std::string> before(listed.begin(), listed.begin() + bigAt);
    std::sort(before.begin(), before.end());
    EXPECT_EQ(before, NamesIn(copy));
    for (const std::string& name : before) {
        EXPECT_EQ(Contents("tree\\" + name), Contents("copy\\" + name)) << name;
    }
}

// A file turned into something else after the listing, while the walk is far
// before it: its copy ahead fails, and the walk's own copy of it gives the
// message it gives without a copy ahead, once. Every other file arrives.
TEST_F(CopyAheadTest, AFileChangedAfterTheListingIsReportedOnceAsTheWalkReportsIt) {
    if (qvtest::RunsUnderWine()) {
        GTEST_SKIP() << "wine's copy reports no progress within a file, so the walk's copy of the big file is never "
                        "stepped into";
    }
    struct Case {
        const char* what;
        bool link;
        const char* reason;
    } cases[] = {
        {"a folder in its place", false, "Access Denied"},
        {"a link in its place", true, "File changed during the copy"},
    };
    const size_t bigAt = 10;
    // Beyond how far the copy ahead may run while the walk is at the big file.
    const size_t changedAt = bigAt + CCopyAhead::Reach + 5;
    ASSERT_LT(changedAt, listed.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(MakeTree());
        MakeBig(bigAt);
        ASSERT_TRUE(WriteFileBytes(dir().Join(W("elsewhere")), "not in the tree"));
        const std::string changed = "tree\\" + listed[changedAt];
        Utf16String changedPath(In(changed));
        bool swapped = false;
        std::function<void()> swap = [&] {
            if (!DeleteFileW(changedPath.Data())) {
                return;
            }
            swapped = c.link ? CreateSymbolicLinkW(changedPath.Data(), dir().Join(W("elsewhere")).c_str(), 0) != FALSE
                             : CreateDirectoryW(changedPath.Data(), nullptr) != FALSE;
        };
        AtBigFile = &swap;
        SkippedCopies().FreeAll();
        EXPECT_EQ(CopyResultDeclined, CopyTree(CopyOptionSkipOnError));
        ASSERT_TRUE(swapped) << "the test could not change the file";
        ASSERT_EQ(1, SkippedCopies().Count());
        EXPECT_EQ(Utf8(In(changed)), Utf8(SkippedCopies().At(0)->name));
        EXPECT_EQ(c.reason, Utf8(SkippedCopies().At(0)->reason));
        for (size_t i = 0; i < listed.size(); i++) {
            if (i != changedAt) {
                EXPECT_EQ(Contents("tree\\" + listed[i]), Contents("copy\\" + listed[i])) << listed[i];
            }
        }
        EXPECT_EQ(0, TemporariesIn(In("copy")));
    }
}

// The copier alone, whoever copies which file: each file the walk takes in
// order was copied whole under a temporary name of its own or is the walk's
// to copy; files the walk passes over and files it never reached are given
// back by Finish; no temporary is left that Finish does not name.
TEST_F(CopyAheadTest, TakenFilesAreWholeAndFinishGivesBackEveryOtherTemporary) {
    ASSERT_TRUE(CreateDirectoryW(dir().Join(W("copy")).c_str(), nullptr));
    CFolderWalk from;
    CFolderWalk to;
    std::vector<TFolderItem> items;
    ASSERT_EQ(0u, from.OpenRoot(In("tree")));
    ASSERT_EQ(0u, to.OpenRoot(In("copy")));
    ASSERT_EQ(0u, ListLean(from, items));
    std::vector<size_t> files;
    for (size_t i = 0; i < items.size(); i++) {
        files.push_back(i);
    }
    std::vector<std::string> taken;
    std::vector<std::string> left;
    // Waits until the helper has copied so many files ahead (it copies in
    // listing order): the files passed over are then made, whatever the pace.
    auto madeAhead = [&](size_t count) {
        for (int i = 0; i < 20000 && static_cast<size_t>(TemporariesIn(In("copy"))) < taken.size() + count; i++) {
            Sleep(1);
        }
        return static_cast<size_t>(TemporariesIn(In("copy"))) >= taken.size() + count;
    };
    {
        CCopyAhead ahead;
        ASSERT_TRUE(ahead.Start(from.Handle(), to.Handle(), 0, items, files));
        EXPECT_FALSE(ahead.Holds(items.size()));
        EXPECT_FALSE(ahead.Take(items.size(), Westring("f0")).made) << "an entry outside the run";
        EXPECT_FALSE(ahead.Take(5, Westring("not its name")).made);
        // Past the first six files to 6, in order up to 29, then past ten
        // files to 40.
        ASSERT_TRUE(madeAhead(6));
        for (size_t i = 6; i <= 40; i = i == 29 ? 40 : i + 1) {
            SCOPED_TRACE(i);
            if (i == 40) {
                ASSERT_TRUE(madeAhead(6 + 11));
            }
            CCopyAhead::TResult result = ahead.Take(i, items[i].name);
            if (!result.made) {
                continue;
            }
            const std::string data = Contents("tree\\" + Utf8(items[i].name));
            EXPECT_EQ(data, Contents("copy\\" + Utf8(result.temp)));
            EXPECT_EQ(static_cast<int64_t>(data.size()), result.bytes);
            taken.push_back(Utf8(result.temp));
        }
        for (const Westring& temp : ahead.Finish()) {
            left.push_back(Utf8(temp));
        }
        EXPECT_TRUE(ahead.Finish().empty()) << "given back twice";
    }
    std::vector<std::string> all = taken;
    all.insert(all.end(), left.begin(), left.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all.end(), std::adjacent_find(all.begin(), all.end())) << "a temporary named twice";
    // Every file there is named; a name given back may be gone already (a
    // copy cut short by the end removes its part itself).
    std::vector<std::string> unnamed;
    const std::vector<std::string> there = NamesIn(In("copy"));
    std::set_difference(there.begin(), there.end(), all.begin(), all.end(), std::back_inserter(unnamed));
    EXPECT_EQ(std::vector<std::string>(), unnamed);
    for (const std::string& name : taken) {
        EXPECT_TRUE(std::binary_search(there.begin(), there.end(), name)) << name;
    }
}

}  // namespace
