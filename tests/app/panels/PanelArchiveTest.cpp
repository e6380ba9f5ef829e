// The archive as a directory tree: sort order, listing, finding members,
// totals and the subtree scan, over a table a test reader fills.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/panels/PanelArchive.h"
#include "base/strings/Str32.h"
#include "tests/support/TempDir.h"
#include "ui/ConsoleControl.h"

namespace {

// One row of the table the test reader turns into an archive entry; attributes 0x10 is
// FILE_ATTRIBUTE_DIRECTORY, so such a row is a directory member, and a file row's size feeds both
// the packed size and the time.
struct TMember {
    const char* directory;
    const char* name;
    uint64_t size;
    uint16_t attributes;
};

// Filled by Open before the archive is constructed and read back by ReadTestMembers during that
// construction; TearDown clears it so no table leaks into the next test.
std::vector<TMember> Members;
// Raised only by the Ctrl+C test; SetUp clears it before every test.
bool AbortWhileReading = false;

// Adds every table row as an entry and then reports success with 0 even when an abort is
// requested: the abort reaches the archive only through UserAbortState.
DWORD ReadTestMembers(CArchive& archive) {
    for (const TMember& m : Members) {
        TArchiveEntry* item = NewArchiveEntry(&archive);
        item->directory = StoreArchiveName(&archive, m.directory);
        item->name = StoreArchiveName(&archive, m.name);
        item->unpackedSize = m.size;
        // Packed size is half the unpacked one, so rows of 10 and 30 give 5 and 15 packed, the 20
        // the totals test expects.
        item->packedSize = m.size / 2;
        item->attributes = m.attributes;
        // Seconds are 1000 plus the size, so a member of size 7 carries time 1007, as the record
        // test checks.
        item->time = TTimestamp(1000 + uint32_t(m.size), 0);
        NormalizeArchiveEntryPath(&archive, item);
        archive.entries.Add(item);
    }
    // Set after every row has already been added, so the abort test shows that a complete table is
    // still thrown away.
    if (AbortWhileReading)
        UserAbortState = UserAbortRequested;
    return 0;
}

// The only handler SetUp installs; setting ArchiveHandlerCount to 0 hides it without removing the
// table.
const TArchiveHandler TestHandlers[1] = {{ReadTestMembers, 0}};

// Converts through Estring and copies up to the first NUL of its data, so a name is compared as
// UTF-8 text.
std::string U8(const char32_t* text) {
    Estring out;
    Westring(text).ToUtf8(out);
    return std::string(out.Data());
}

class PanelArchiveTest : public ::testing::Test {
protected:
    // The one-byte file only has to exist: the test reader never looks at its bytes, while a
    // missing file alone makes the archive fail to open.
    void SetUp() override {
        ArchiveHandlers = TestHandlers;
        ArchiveHandlerCount = 1;
        AbortWhileReading = false;
        path = dir.Join(qvtest::W("a.zip"));
        ASSERT_TRUE(qvtest::WriteFileBytes(path, "x"));
    }
    void TearDown() override {
        ArchiveHandlers = nullptr;
        ArchiveHandlerCount = 0;
        Members.clear();
    }
    // The caller owns the returned archive and deletes it; a null parent makes it a top-level
    // archive.
    CArchive* Open(std::vector<TMember> members) {
        Members = std::move(members);
        return new CArchive(Westring(path.c_str()), nullptr);
    }
    // "name" or "name/" for directories, as find-first/find-next give them.
    static std::vector<std::string> List(CArchive* archive, const char32_t* directory) {
        std::vector<std::string> names;
        entry* item = nullptr;
        // Find-first and find-next return 0 while a record comes back; the first nonzero result
        // ends the listing.
        for (DWORD r = ArchiveFindFirst(archive, Westring(directory), &item); r == 0;
             r = ArchiveFindNext(archive, &item)) {
            names.push_back(U8(item->name) + ((item->attributes & FILE_ATTRIBUTE_DIRECTORY) ? "/" : ""));
            // Each record is freed once its name is copied, before the next one is asked for.
            entry::Free(item);
        }
        return names;
    }

    qvtest::TempDir dir;
    qvtest::WString path;
};

TEST_F(PanelArchiveTest, DirectoriesComeFromMemberPathsAndAreListedOnce) {
    CArchive* archive = Open({{"a", "x", 1, 0},
                              {"a b", "y", 2, 0},
                              {"", "a.txt", 3, 0},
                              {"a", "z", 4, 0},
                              {"a\\deep", "w", 5, 0},
                              {"x\\y", "z.txt", 6, 0},
                              {"dir", "", 0, 0x10}});
    ASSERT_EQ(0, archive->status);
    // The directory's own files come first, then its subdirectories in
    // table order; the panel sorts them.
    EXPECT_EQ((std::vector<std::string>{"../", "a.txt", "a/", "a b/", "dir/", "x/"}), List(archive, U""));
    // "a b" and "a\\deep\\…" share the prefix "a", but only "deep" is a subdirectory of "a"; "a b"
    // stays a sibling at the root.
    EXPECT_EQ((std::vector<std::string>{"../", "x", "z", "deep/"}), List(archive, U"a"));
    // A directory known only from deeper paths can be entered, level by level.
    EXPECT_EQ((std::vector<std::string>{"../", "y/"}), List(archive, U"x"));
    EXPECT_EQ((std::vector<std::string>{"../", "z.txt"}), List(archive, U"x\\y"));
    // A directory member adds no file record of its own.
    EXPECT_EQ((std::vector<std::string>{"../"}), List(archive, U"dir"));
    // A directory that is not there is not found.
    EXPECT_NE(0u, ArchiveFindFirst(archive, Westring(U"nothing"), nullptr));
    // "a.t" is only the start of a file name at the root, not a directory, so the lookup fails.
    EXPECT_NE(0u, ArchiveFindFirst(archive, Westring(U"a.t"), nullptr));
    delete archive;
}

TEST_F(PanelArchiveTest, EmptyArchiveListsOnlyTheParent) {
    CArchive* archive = Open({});
    ASSERT_EQ(0, archive->status);
    EXPECT_EQ((std::vector<std::string>{"../"}), List(archive, U""));
    delete archive;
}

TEST_F(PanelArchiveTest, SortPutsASubtreeRightAfterItsDirectory) {
    CArchive* archive = Open({{"a.b", "4", 0, 0},
                              {"a b", "3", 0, 0},
                              {"a\\b", "2", 0, 0},
                              {"a", "1", 0, 0},
                              {"a", "B", 0, 0},
                              {"a", "b", 0, 0}});
    std::vector<std::string> order;
    for (int i = 0; i < archive->entries.Count(); i++)
        order.push_back(U8(archive->entries.At(i)->directory) + "|" + U8(archive->entries.At(i)->name));
    // Byte order would put "a b" (space) and "a.b" (dot) before "a\\b" (backslash), yet the whole
    // subtree of "a" comes first; within "a", "1" < "B" < "b".
    EXPECT_EQ((std::vector<std::string>{"a|1", "a|B", "a|b", "a\\b|2", "a b|3", "a.b|4"}), order);
    delete archive;
}

TEST_F(PanelArchiveTest, FindEntryPrefersTheExactSpelling) {
    CArchive* archive = Open({{"d", "Read.me", 1, 0}, {"d", "read.me", 2, 0}, {"d", "x", 3, 0}});
    for (const char32_t* name : {U"Read.me", U"read.me"}) {
        TArchiveEntry* found = ArchiveFindEntry(archive, Westring(U"d"), Westring(name));
        ASSERT_NE(nullptr, found);
        EXPECT_EQ(0, Str32Compare(found->name, name));
    }
    // The single-path form finds a member whose spelling differs in case from the stored ones.
    EXPECT_NE(nullptr, ArchiveFindEntry(archive, Westring(U"d\\READ.ME")));
    EXPECT_EQ(nullptr, ArchiveFindEntry(archive, Westring(U"zz"), Westring(U"zz")));
    EXPECT_EQ(nullptr, ArchiveFindEntry(archive, Westring(U"d"), Westring(U"y")));
    delete archive;

    // Members appended again and again under one name in several spellings
    // (a tar added to many times): each spelling finds itself, and the first
    // of its copies in the table's order.
    std::vector<TMember> many;
    // Five spellings times three copies give 15 entries in directory "d"; each spelling must find
    // its own first copy, not a later one.
    const char* spellings[] = {"READ.ME", "Read.me", "read.me", "rEAD.me", "read.ME"};
    for (int copy = 0; copy < 3; copy++)
        for (const char* spelling : spellings)
            many.push_back({"d", spelling, uint64_t(copy), 0});
    // "D" differs from "d" only in case, so a lookup in "d" that matched it would fail the
    // exact-spelling check.
    many.push_back({"D", "read.me", 9, 0});
    archive = Open(many);
    for (const char* spelling : spellings) {
        TArchiveEntry* found = ArchiveFindEntry(archive, Westring(U"d"), Westring(spelling));
        ASSERT_NE(nullptr, found) << spelling;
        EXPECT_EQ(spelling, U8(found->name));
        int first = -1;
        for (int i = 0; i < archive->entries.Count() && first < 0; i++) {
            if (U8(archive->entries.At(i)->directory) == "d" && U8(archive->entries.At(i)->name) == spelling)
                first = i;
        }
        EXPECT_EQ(archive->entries.At(first), found) << spelling;
    }
    delete archive;
}

TEST_F(PanelArchiveTest, DottedPathsListUnderTheirDirectory) {
    CArchive* archive = Open({{".\\docs", "a.txt", 1, 0}, {".", "top.txt", 2, 0}, {"docs", "b.txt", 3, 0}});
    EXPECT_EQ((std::vector<std::string>{"../", "top.txt", "docs/"}), List(archive, U""));
    entry* item = nullptr;
    ASSERT_EQ(0u, ArchiveFindFirst(archive, Westring(U"docs"), &item));
    entry::Free(item);
    ASSERT_EQ(0u, ArchiveFindNext(archive, &item));
    EXPECT_EQ("a.txt", U8(item->name));
    // findDotted is 1 while the listing is on the ".\\docs" member and drops to 0 on the plain
    // "docs" one.
    EXPECT_EQ(1, archive->findDotted);
    entry::Free(item);
    ASSERT_EQ(0u, ArchiveFindNext(archive, &item));
    EXPECT_EQ("b.txt", U8(item->name));
    EXPECT_EQ(0, archive->findDotted);
    entry::Free(item);
    delete archive;
}

TEST_F(PanelArchiveTest, RecordsCarryTheMemberAndTheOwnRecordIsBounded) {
    std::string longName(300, 'n');
    CArchive* archive = Open({{"", longName.c_str(), 7, 0x20}});
    entry* item = nullptr;
    ASSERT_EQ(0u, ArchiveFindFirst(archive, Westring(), &item));
    // The first record at the root is "..", which carries only the directory attribute.
    EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY, item->attributes);
    entry::Free(item);
    ASSERT_EQ(0u, ArchiveFindNext(archive, &item));
    EXPECT_EQ(longName, U8(item->name));
    EXPECT_EQ(7u, item->size);
    EXPECT_EQ(0x20, item->attributes);
    EXPECT_EQ(1007u, item->time.seconds);
    EXPECT_EQ(-1, item->matchOffset);
    entry::Free(item);

    // Into the archive's own record the name is cut to what it holds.
    archive->allocateRecords = 0;
    ASSERT_EQ(0u, ArchiveFindFirst(archive, Westring(), &item));
    EXPECT_EQ(archive->OwnRecord(), item);
    ASSERT_EQ(0u, ArchiveFindNext(archive, &item));
    // The 300-unit name is cut to ArchiveFindRecordNameUnits - 1 units, one unit less than the
    // record holds.
    EXPECT_EQ(ArchiveFindRecordNameUnits - 1, Str32Length(archive->FindRecordName()));
    // The table has one member, so after ".." and that member the listing ends.
    EXPECT_NE(0u, ArchiveFindNext(archive, &item));
    delete archive;
}

TEST_F(PanelArchiveTest, TotalsLeaveDirectoriesOut) {
    CArchive* archive = Open({{"a", "x", 10, 0}, {"a", "", 99, 0x10}, {"", "y", 30, 0}});
    int64_t unpacked = 0;
    int64_t packed = 0;
    GetArchiveTotals(archive, unpacked, packed);
    EXPECT_EQ(40, unpacked);
    // The directory row of size 99 adds neither its 99 nor its 49 to the totals.
    EXPECT_EQ(5 + 15, packed);
    EXPECT_EQ("ZIP", std::string(GetArchiveTypeName(archive).Data()));
    delete archive;
}

// Sizes a damaged archive gives as anything add up to the largest size the
// totals hold, never to a negative one.
TEST_F(PanelArchiveTest, TotalsOfHugeSizesStopAtTheLargest) {
    // Two members of INT64_MAX - 5 already exceed INT64_MAX, and UINT64_MAX does not fit at all;
    // packed halves still add past INT64_MAX.
    const uint64_t huge = uint64_t(INT64_MAX) - 5;
    CArchive* archive = Open({{"a", "x", huge, 0}, {"a", "y", huge, 0}, {"a", "z", UINT64_MAX, 0}});
    int64_t unpacked = 0;
    int64_t packed = 0;
    GetArchiveTotals(archive, unpacked, packed);
    EXPECT_EQ(INT64_MAX, unpacked);
    EXPECT_EQ(INT64_MAX, packed);
    // As in the plain scan test, a find at the root comes before the subtree scan.
    ArchiveFindFirst(archive, Westring(), nullptr);
    TArchiveScanCounters counters = {};
    EXPECT_EQ(INT64_MAX, ScanArchiveSubtree(archive, Westring(U"a"), nullptr, nullptr, counters));
    EXPECT_EQ(INT64_MAX, counters.bytes);
    EXPECT_EQ(3, counters.files);
    delete archive;
}

TEST_F(PanelArchiveTest, SubtreeScanCountsFilesAndFolders) {
    CArchive* archive = Open({{"a", "x", 10, 0}, {"a\\b", "y", 20, 0}, {"a\\b\\c", "z", 40, 0}, {"", "t", 1, 0}});
    ArchiveFindFirst(archive, Westring(), nullptr);
    TArchiveScanCounters counters = {};
    // Members under "a" add up to 10 + 20 + 40 = 70; "t" at the root is outside the subtree.
    EXPECT_EQ(70, ScanArchiveSubtree(archive, Westring(U"a"), nullptr, nullptr, counters));
    EXPECT_EQ(3, counters.files);
    // The subdirectories "b" and "c" count, while "a", the scanned directory itself, does not.
    EXPECT_EQ(2, counters.directories);
    EXPECT_EQ(70, counters.bytes);
    // After the scan, allocateRecords is 1 and no current directory is left set.
    EXPECT_EQ(1, archive->allocateRecords);
    EXPECT_TRUE(archive->currentDirectory.IsEmpty());
    delete archive;
}

TEST_F(PanelArchiveTest, CtrlCWhileReadingLeavesTheFileClosed) {
    AbortWhileReading = true;
    CArchive* archive = Open({{"", "x", 1, 0}});
    EXPECT_NE(0, archive->status);
    // An abort while reading leaves no entries behind and puts the abort state back to idle.
    EXPECT_EQ(0, archive->entries.Count());
    EXPECT_EQ(UserAbortIdle, UserAbortState.load());
    delete archive;
}

TEST_F(PanelArchiveTest, NoReaderOrNoFileMeansNoArchive) {
    ArchiveHandlerCount = 0;
    CArchive* archive = Open({{"", "x", 1, 0}});
    EXPECT_NE(0, archive->status);
    EXPECT_NE(0u, ArchiveFindFirst(archive, Westring(), nullptr));
    delete archive;
    // The handler is restored before the second case, so only the missing file can make it fail.
    ArchiveHandlerCount = 1;
    archive = new CArchive(Westring(dir.Join(qvtest::W("missing.zip")).c_str()), nullptr);
    EXPECT_NE(0, archive->status);
    delete archive;
}

TEST_F(PanelArchiveTest, NestedDisplayPathUsesTheParentsDirectory) {
    CArchive* outer = Open({{"sub", "b.zip", 1, 0}});
    ArchiveFindFirst(outer, Westring(U"sub"), nullptr);
    CArchive* inner = new CArchive(Westring(path.c_str()), outer);
    EXPECT_EQ(0, inner->status);
    // The expected path is the outer archive's file, then "sub", the directory of the outer
    // archive's last find, then the inner archive's own file name.
    Westring expected = outer->filePath + U"\\sub\\a.zip";
    EXPECT_TRUE(GetArchiveDisplayPath(inner).EqualsExact(expected));
    delete inner;  // and its parent with it
}

}  // namespace
