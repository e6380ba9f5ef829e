// The synchroniser's plan without a screen: its order, the merge of prepared
// trees (files against directories, which update rule wins, times of
// different precision, names that differ only in case), reading a tree with
// filters, and the overlap test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/strings/Estring.h"
#include "fileops/sync/DirectoryContents.h"
#include "fileops/sync/OpListConfirmDlg.h"
#include "fileops/sync/SyncOperationList.h"
#include "fileops/sync/SyncOptions.h"
#include "tests/base/os/OsTestSupport.h"
#include "tests/support/TempDir.h"

using qvtest::PathIn;
using qvtest::W;
using qvtest::WriteFileBytes;

namespace {

typedef CSynchronizer::TSyncOperation TOp;

// Narrows a wide path through Estring so plan lines and tree paths can be compared as std::string
// in EXPECT_EQ.
std::string Utf8(const Westring& text) {
    return std::string(Estring(text).Data());
}

// The plan as "Label path" lines (with "->target" where the target's
// spelling differs).
std::vector<std::string> Lines(CSynchronizer::CSyncOperationList& plan) {
    std::vector<std::string> lines;
    for (int i = 0; i < plan.Count(); i++) {
        const TOp* op = plan.At(i);
        std::string line = std::string(CSynchronizer::CSyncOperationList::KindLabel(op->kind)) + " " + Utf8(op->path);
        // The target's spelling is shown only when it differs by exact comparison, so a case-only
        // pairing reads "Update: a.TXT->a.txt" while an ordinary entry is just "Copy: g".
        if (!op->targetPath.EqualsExact(op->path)) {
            line += "->" + Utf8(op->targetPath);
        }
        lines.push_back(line);
    }
    return lines;
}

// The operations are added out of order. After Sort, file deletes come first, then directory
// removals deepest first ("a\\b" before "a") so each directory is empty when it goes, then
// creations shallowest first ("c" before "c\\d") so a copy's parent exists, and the transfers
// last.
TEST(SyncOperationList, PlanRunsDeletesThenRemovalsDeepestFirstThenCreationsThenCopies) {
    CSynchronizer::CSyncOperationList plan;
    // The third argument is the operation's byte count; only the transfers here carry one.
    plan.Add(TOp::Copy, Westring("c\\f"), 10);
    plan.Add(TOp::DelDir, Westring("a"), 0);
    plan.Add(TOp::MkDir, Westring("c"), 0);
    plan.Add(TOp::Delete, Westring("a\\b\\x"), 0);
    plan.Add(TOp::DelDir, Westring("a\\b"), 0);
    plan.Add(TOp::Update, Westring("b"), 5);
    plan.Add(TOp::Delete, Westring("a\\y"), 0);
    plan.Add(TOp::MkDir, Westring("c\\d"), 0);
    plan.Add(TOp::Revert, Westring("a b"), 7);
    plan.Sort();
    EXPECT_EQ((std::vector<std::string>{"Delete: a\\b\\x", "Delete: a\\y", "DelDir: a\\b", "DelDir: a", "MkDir: c",
                                        "MkDir: c\\d", "Revert: a b", "Update: b", "Copy: c\\f"}),
              Lines(plan));
    // 22 = 10 + 5 + 7, the bytes of the Copy, Update and Revert; the directory operations add
    // nothing.
    EXPECT_EQ(22u, plan.totalBytes);
    EXPECT_EQ(1, plan.copies);
    EXPECT_EQ(1, plan.updates);
    EXPECT_EQ(1, plan.reverts);
    // Only the two file Deletes count here; the two DelDir entries are not part of deletes.
    EXPECT_EQ(2, plan.deletes);
}

TEST(SyncOperationList, PathsCompareComponentByComponentWithoutCase) {
    struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"a", "a\\b", -1},    // a leading part sorts first
        {"a\\b", "a b", -1},  // the component "a" before "a b", whatever the separator's code
        {"A\\B", "a\\b", 0},  // case is not looked at
        {"ab", "a\\z", 1},   {"x\\y", "x\\y", 0}, {"b", "a\\c", 1},
    };
    // Each sign traces component by component. "ab" against "a\\z" compares "ab" with "a", and a
    // longer component sorts after its prefix, so the result is positive. "b" against "a\\c" is
    // decided by the first components alone.
    for (const auto& c : cases) {
        int r = CSynchronizer::CSyncOperationList::ComparePathComponents(Westring(c.a), Westring(c.b));
        // Only the sign of the result is checked, so any negative or positive magnitude passes.
        EXPECT_EQ(c.sign, r < 0 ? -1 : r > 0 ? 1 : 0) << c.a << " : " << c.b;
    }
}

// Directory operations alone give just "Total: 0". Once a 1234-byte copy and a delete are added,
// the byte total is grouped with a comma and only the Copies and Deletes counts appear; Updates
// and Reverts stay out at zero.
TEST(SyncOperationList, TotalsShowOnlyTheCountsThatAreNotZero) {
    CSynchronizer::CSyncOperationList plan;
    plan.Add(TOp::MkDir, Westring("d"), 0);
    plan.Add(TOp::DelDir, Westring("e"), 0);
    EXPECT_EQ("Total: 0", Utf8(CSynchronizer::COpListConfirmDlg::FormatTotals(plan)));
    plan.Add(TOp::Copy, Westring("d\\f"), 1234);
    plan.Add(TOp::Delete, Westring("g"), 0);
    EXPECT_EQ("Total: 1,234  Copies: 1  Deletes: 1", Utf8(CSynchronizer::COpListConfirmDlg::FormatTotals(plan)));
}

// Trees made by hand: each line "path size seconds[.nanoseconds]", a
// directory's path ending in "\".
void Fill(CSynchronizer::CDirectoryContents& tree, const std::vector<std::string>& items, int resolution) {
    // Each line must hold two blanks. The fraction after the dot is read as a whole number of
    // nanoseconds, so it needs all nine digits: "999.999999900" is 999 seconds and 999999900 ns,
    // while ".5" would mean 5 ns.
    for (const std::string& line : items) {
        size_t blank = line.find(' ');
        std::string path = line.substr(0, blank);
        std::string rest = line.substr(blank + 1);
        size_t blank2 = rest.find(' ');
        uint64_t size = std::stoull(rest.substr(0, blank2));
        std::string time = rest.substr(blank2 + 1);
        size_t dot = time.find('.');
        uint32_t seconds = static_cast<uint32_t>(std::stoul(time.substr(0, dot)));
        uint32_t nanoseconds = dot == std::string::npos ? 0 : static_cast<uint32_t>(std::stoul(time.substr(dot + 1)));
        // A trailing backslash marks a directory and is cut off before the path is stored.
        bool directory = path.back() == '\\';
        if (directory) {
            path.pop_back();
        }
        // 0x10 and 0x20 are the Windows directory and archive attribute bits, and they tell the
        // merge which entries are folders.
        tree.Append(Westring(path.c_str()), TTimestamp(seconds, nanoseconds), size, directory ? 0x10 : 0x20);
    }
    // Sorting after every append lets the cases list entries in any order, as the unread case does
    // with "D\\y", "dd" and "d.txt".
    tree.Sort();
    // The time cases pair class 0 with even-second times and class 2 with 100-nanosecond times;
    // the other cases use 3.
    tree.resolution = resolution;
}

// One merge case holds both trees as Fill lines, their resolution classes, the switches and the
// expected plan lines in sorted order. It also holds the optional spelling, unread and mount
// settings that only the later cases fill in.
struct TMergeCase {
    const char* what;
    std::vector<std::string> source;
    std::vector<std::string> target;
    int sourceResolution;
    int targetResolution;
    const char* switches;  // c copy missing, u update old, r revert new, d delete extra, s smaller, l larger
    std::vector<std::string> plan;
    // The target's file system tells spellings apart (every Linux one):
    // no case-only pair is one item. Otherwise they are, as on Windows.
    bool spellingsApart = false;
    // Source folders that could not be read ("" the root).
    std::vector<std::string> unread = {};
    // Target folders where another mount begins, and those the plan says it
    // leaves (deletes nothing in) because of that.
    std::vector<std::string> targetMounts = {};
    std::vector<std::string> notEntered = {};
};

// In the update cases, "s" and "l" look at the target's size: a target of 3 against a source of 9
// is smaller, and 9 against 3 is larger. In "update smaller alone" the target is also newer, yet
// with "sr" the size rule gives an Update, not a Revert. In "update old wins", u and s both match
// and f is still planned once.
TEST(CompareTrees, PreparedTreesGiveTheirPlans) {
    // In the time case, the target's 999.9999999 rounds up to 1000 and equals the source's 1000,
    // so "same" stays. Its 999.0000001 also rounds up to 1000, which is older than the source's
    // 1002, so "newer" is updated. Between two fine trees, 1000.0000002 and 1000.0000001 differ by
    // 100 ns, and that alone updates.
    const TMergeCase cases[] = {
        {"a file against a directory of the same name",
         {"x 5 100"},
         {"x\\ 0 100", "x\\inner 3 100"},
         3,
         3,
         "cd",
         {"Delete: x\\inner", "DelDir: x", "Copy: x"}},
        {"a directory against a file",
         {"x\\ 0 100", "x\\f 2 100"},
         {"x 5 100"},
         3,
         3,
         "cd",
         {"Delete: x", "MkDir: x", "Copy: x\\f"}},
        {"update old wins over update smaller: planned once", {"f 9 200"}, {"f 3 100"}, 3, 3, "us", {"Update: f"}},
        {"update smaller alone", {"f 9 100"}, {"f 3 200"}, 3, 3, "sr", {"Update: f"}},
        {"update larger, then revert",
         {"f 3 100", "g 3 100"},
         {"f 9 100", "g 3 200"},
         3,
         3,
         "lr",
         {"Update: f", "Revert: g"}},
        {"nothing on: nothing planned", {"f 9 200", "new 1 1"}, {"f 3 100", "old 1 1"}, 3, 3, "", {}},
        {"missing and extra",
         {"d\\ 0 1", "d\\f 4 1", "g 2 1"},
         {"h 1 1", "e\\ 0 1"},
         3,
         3,
         "cd",
         {"Delete: h", "DelDir: e", "MkDir: d", "Copy: d\\f", "Copy: g"}},
        // Even seconds against 100-nanosecond steps: both round up to the
        // even second, so an unchanged copy stays; a newer one still goes.
        {"2-second against 100-ns times",
         {"same 1 1000", "newer 1 1002"},
         {"same 1 999.999999900", "newer 1 999.000000100"},
         0,
         2,
         "ur",
         {"Update: newer"}},
        {"times compared at the finer class when both are fine",
         {"f 1 1000.000000200"},
         {"f 1 1000.000000100"},
         2,
         2,
         "u",
         {"Update: f"}},
        {"a case-only directory pairs: its files update onto the target's names",
         {"Src\\ 0 1", "Src\\f 1 200", "Src\\g 1 1"},
         {"src\\ 0 1", "src\\f 1 100"},
         3,
         3,
         "cud",
         {"Update: Src\\f->src\\f", "Copy: Src\\g->src\\g"}},
        {"both spellings in the source: each pairs once, exact first",
         {"Src 1 200", "src 1 100"},
         {"src 1 100"},
         3,
         3,
         "cud",
         {"Copy: Src"}},
        {"both spellings in the target: the exact partner is kept",
         {"src 1 100"},
         {"SRC 1 100", "src 1 100"},
         3,
         3,
         "cud",
         {"Delete: SRC"}},
        {"only another spelling in the target: one item",
         {"a.TXT 1 300"},
         {"a.txt 1 100"},
         3,
         3,
         "cud",
         {"Update: a.TXT->a.txt"}},
        {"spellings apart: two other spellings in the target are extras, the source's is copied as itself",
         {"CaseName.txt 4 300"},
         {"casename.txt 6 200", "CASENAME.TXT 7 100"},
         3,
         3,
         "curd",
         {"Delete: CASENAME.TXT", "Delete: casename.txt", "Copy: CaseName.txt"},
         true},
        {"spellings apart: a case-only directory is made, its files copied under it, the other one goes",
         {"Src\\ 0 1", "Src\\f 1 200"},
         {"src\\ 0 1", "src\\f 1 100"},
         3,
         3,
         "cud",
         {"Delete: src\\f", "DelDir: src", "MkDir: Src", "Copy: Src\\f"},
         true},
        {"spellings apart, without delete extra: the target's own spelling is left alone",
         {"a.TXT 1 300"},
         {"a.txt 1 100"},
         3,
         3,
         "cu",
         {"Copy: a.TXT"},
         true},
        {"spellings apart: exact pairs are unchanged, and a second run over equal trees plans nothing",
         {"CaseName.txt 4 300", "d\\ 0 1", "d\\F 1 5"},
         {"CaseName.txt 4 300", "d\\ 0 1", "d\\F 1 5"},
         3,
         3,
         "curdsl",
         {},
         true},
        {"a source folder not read: nothing in or below it goes, a name that only begins alike does",
         {"d\\ 0 1", "g 1 1"},
         {"d\\ 0 1", "d\\x 1 1", "d\\e\\ 0 1", "d\\e\\f 1 1", "D\\y 1 1", "dd 1 1", "d.txt 1 1"},
         3,
         3,
         "cd",
         {"Delete: d.txt", "Delete: dd", "Copy: g"},
         false,
         {"d"}},
        {"the source's root not read: nothing goes",
         {},
         {"x 1 1", "e\\ 0 1"},
         3,
         3,
         "cd",
         {},
         false,
         {""}},
        // A deletion enters no mount point: neither one found only in the
        // target nor what lies in one both trees hold goes, and each is named
        // once; copies and updates still go into them, and a folder beside
        // them whose name only begins alike is deleted.
        {"target mount points: nothing in or at them goes, copies still go in",
         {"both\\ 0 1", "both\\new 1 1", "both\\old 1 200"},
         {"both\\ 0 1", "both\\old 1 100", "both\\x 1 1", "both\\d\\ 0 1", "both\\d\\y 1 1", "only\\ 0 1",
          "only\\k 1 1", "only2\\ 0 1", "only2\\z 1 1"},
         3,
         3,
         "cud",
         {"Delete: only2\\z", "DelDir: only2", "Copy: both\\new", "Update: both\\old"},
         true,
         {},
         {"both", "only"},
         {"both", "only"}},
        {"target mount points without delete extra: nothing to name",
         {"both\\ 0 1", "both\\new 1 1"},
         {"both\\ 0 1", "both\\x 1 1", "only\\ 0 1"},
         3,
         3,
         "c",
         {"Copy: both\\new"},
         true,
         {},
         {"both", "only"},
         {}},
        {"a mount point in a folder only the target holds: the rest of that folder goes, the folders holding it stay",
         {},
         {"e\\ 0 1", "e\\f 1 1", "e\\g\\ 0 1", "e\\g\\m\\ 0 1", "e\\g\\m\\k 1 1", "e\\h\\ 0 1"},
         3,
         3,
         "d",
         {"Delete: e\\f", "DelDir: e\\h"},
         true,
         {},
         {"e\\g\\m"},
         {"e\\g\\m"}},
    };
    for (const TMergeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each switch letter turns on one of the six options and an absent letter leaves it false,
        // so "" gives a merge that plans nothing.
        CSynchronizer::TSyncOptions options;
        std::string s = c.switches;
        options.copyMissing = s.find('c') != std::string::npos;
        options.updateOld = s.find('u') != std::string::npos;
        options.revertNew = s.find('r') != std::string::npos;
        options.deleteExtra = s.find('d') != std::string::npos;
        options.updateSmaller = s.find('s') != std::string::npos;
        options.updateLarger = s.find('l') != std::string::npos;
        // The two "*" patterns let every file and folder through; in the ReadTree test the first
        // pattern filters files and the second filters folders.
        CSynchronizer::CDirectoryContents source("Source", Westring("*"), Westring("*"));
        CSynchronizer::CDirectoryContents target("Target", Westring("*"), Westring("*"));
        Fill(source, c.source, c.sourceResolution);
        Fill(target, c.target, c.targetResolution);
        // With "d" unread, the merge deletes nothing at or below d: "d\\x", "d\\e\\f" and even
        // "D\\y" stay, because without spellingsApart the case-only D is the same folder. "dd" and
        // "d.txt", which only begin alike, are deleted. An unread root ("") leaves every target
        // entry.
        for (const std::string& folder : c.unread) {
            source.unread.push_back({Westring(folder.c_str()), ERROR_ACCESS_DENIED});
        }
        // Mount points are marked on the target only. The plan deletes nothing at or below them
        // but still copies and updates into them. With delete extra on, it names each mount once
        // in notEntered ("both", "only"); with only "c", notEntered stays empty. A mount deep in a
        // target-only folder keeps its holders e and e\\g, while e\\f and e\\h go.
        for (const std::string& folder : c.targetMounts) {
            target.mountPoints.push_back(Westring(folder.c_str()));
        }
        CSynchronizer::CSyncOperationList plan;
        // This test is used only for spellingsApart cases. It answers that no two spellings are
        // one item, and it fails the test if the merge ever asks about an exact pair. The empty
        // TSpellingTest passed otherwise lets case-only names pair.
        CSynchronizer::TSpellingTest apart = [](const Westring& spelling, const Westring& listed) {
            EXPECT_FALSE(spelling.EqualsExact(listed)) << "an exact pair was asked about";
            return false;
        };
        ASSERT_TRUE(CSynchronizer::CompareTrees(plan, source, target, options, nullptr,
                                                c.spellingsApart ? apart : CSynchronizer::TSpellingTest()));
        // The expected lines follow the order the first test's Sort gives, deletes through copies.
        EXPECT_EQ(c.plan, Lines(plan));
        // notEntered is widened to strings only so it can be compared with the case's list.
        std::vector<std::string> notEntered;
        for (const Westring& folder : plan.notEntered) {
            notEntered.push_back(Utf8(folder));
        }
        EXPECT_EQ(c.notEntered, notEntered);
    }
}

class ReadTreeTest : public ::testing::Test {
protected:
    // Paths are joined under the temporary directory, so a parent must be made before its
    // children, as each test's order of calls keeps.
    void Make(const char* name) { ASSERT_TRUE(CreateDirectoryW(dir.Join(W(name)).c_str(), nullptr)); }
    // Every file holds the four bytes "data"; the spelling test relies on this being larger than
    // the target's one byte.
    void File(const char* name) { ASSERT_TRUE(WriteFileBytes(dir.Join(W(name)), "data")); }
    qvtest::TempDir dir;
};

// With "*.c" for files and "!skip" for folders, keep\\a.h is left out and skip is neither listed
// nor entered, so skip\\c.c never appears. Folders that pass are listed just before their
// contents.
TEST_F(ReadTreeTest, FiltersDecideWhatIsListedAndEntered) {
    Make("keep");
    Make("skip");
    Make("keep\\deep");
    File("keep\\a.c");
    File("keep\\a.h");
    File("keep\\deep\\b.c");
    File("skip\\c.c");
    File("top.c");
    CSynchronizer::CDirectoryContents tree("Source", Westring("*.c"), Westring("!skip"));
    // ReadTree returns 0 for this read, and paths come back relative to the read root.
    ASSERT_EQ(0, CSynchronizer::ReadTree(tree, PathIn(dir, "")));
    std::vector<std::string> paths;
    for (int i = 0; i < tree.Count(); i++) {
        paths.push_back(Utf8(tree.At(i)->path) + (tree.At(i)->IsDirectory() ? "\\" : ""));
    }
    EXPECT_EQ((std::vector<std::string>{"keep\\", "keep\\a.c", "keep\\deep\\", "keep\\deep\\b.c", "top.c"}), paths);
    // count tallies entries looked at, filtered or not: keep, skip, keep\\deep, a.c, a.h, b.c and
    // top.c make 7, and the check asks only for at least that many.
    EXPECT_GE(tree.count.load(), 7u);
}

// Read from disk, two spellings pair only where the target's file system
// takes the one for the other: on Linux A.TXT is copied beside a.txt, on
// Windows it updates a.txt.
TEST_F(ReadTreeTest, TheTargetsFileSystemDecidesWhetherTwoSpellingsAreOneItem) {
    Make("src");
    Make("dst");
    File("src\\A.TXT");
    ASSERT_TRUE(WriteFileBytes(dir.Join(W("dst\\a.txt")), "x"));
    // Probing the other spelling shows whether this file system folds case: only a.txt was
    // written, so finding A.TXT means both names are one file.
    const bool folds = GetFileAttributesW(dir.Join(W("dst\\A.TXT")).c_str()) != INVALID_FILE_ATTRIBUTES;
    CSynchronizer::TSyncOptions options;
    options.source = PathIn(dir, "src");
    options.target = PathIn(dir, "dst");
    // The source's A.TXT holds 4 bytes and the target's a.txt holds 1. With updateSmaller on and
    // updateOld off, a folded pair updates on size alone, whatever the times; unfolded, A.TXT is
    // simply missing and is copied.
    options.copyMissing = 1;
    options.updateOld = 0;
    options.updateSmaller = 1;
    options.deleteExtra = 0;
    CSynchronizer::CSyncOperationList plan;
    // This overload reads both trees itself, from options.source and options.target.
    ASSERT_TRUE(CSynchronizer::CompareTrees(plan, options));
    EXPECT_EQ(folds ? std::vector<std::string>{"Update: A.TXT->a.txt"} : std::vector<std::string>{"Copy: A.TXT"},
              Lines(plan));
}

// Overlap holds for the same tree and for either tree inside the other, even when the inner path
// "a\\b\\new" does not exist. Siblings do not overlap, including a nested folder against a
// sibling.
TEST_F(ReadTreeTest, OverlappingTrees) {
    Make("a");
    Make("a\\b");
    Make("c");
    Westring a = PathIn(dir, "a");
    EXPECT_TRUE(CSynchronizer::TreesOverlap(a, a));
    EXPECT_TRUE(CSynchronizer::TreesOverlap(a, PathIn(dir, "a\\b")));
    EXPECT_TRUE(CSynchronizer::TreesOverlap(PathIn(dir, "a\\b"), a));
    EXPECT_TRUE(CSynchronizer::TreesOverlap(a, PathIn(dir, "a\\b\\new")));
    EXPECT_FALSE(CSynchronizer::TreesOverlap(a, PathIn(dir, "c")));
    EXPECT_FALSE(CSynchronizer::TreesOverlap(PathIn(dir, "a\\b"), PathIn(dir, "c")));
}

}  // namespace
