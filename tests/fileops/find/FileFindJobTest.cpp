// The file find engine: where a walk starts and how deep it goes, and what a
// walk over a small tree finds by name and by content.
#include "fileops/find/FileFindJob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/os/FileAttributes.h"
#include "base/os/Links.h"
#include "base/strings/LocaleCase.h"
#include "base/strings/Utf16String.h"
#include "fileops/FileContainsText.h"
#include "fileops/find/FindReadAhead.h"
#include "ui/ConsoleControl.h"
#include "tests/base/os/DeepTreeSupport.h"
#include "tests/base/os/OsTestSupport.h"
#include "tests/fileops/find/FindTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using qvtest::W;

TCONFIG FindConfig() {
    TCONFIG config;
    config.FFRootSearch = 0;
    config.FFRecurse = 1;
    config.Hidden = 1;
    return config;
}

std::vector<std::string> Roots(const TFileFindJob& job) {
    std::vector<std::string> roots;
    for (int i = 0; i < job.roots.Count(); i++)
        roots.push_back(Estring(*job.roots.At(i)).Data());
    return roots;
}

TEST(FileFindRootsTest, RootsAndPrefixFollowTheOptions) {
    Westring start("C:\\Work\\Src");
    Westring none;
    TCONFIG config = FindConfig();
    TFileFindJob job(nullptr, &none, &none, &start, &config);

    config.FFMultiDrive = 1;
    config.FFDriveList = Estring("CD");
    BuildFindRoots(job);
    EXPECT_EQ(Roots(job), (std::vector<std::string>{"C:\\", "D:\\"}));
    EXPECT_TRUE(job.startPrefix.IsEmpty());
    EXPECT_EQ(job.prefixLength, 0);

    config.FFMultiDrive = 0;
    config.FFRootSearch = 1;
    BuildFindRoots(job);
    EXPECT_EQ(Roots(job), (std::vector<std::string>{"C:\\"}));
    EXPECT_EQ(job.prefixLength, 3);

    // A network path's root is its share.
    Westring share("\\\\server\\share\\dir\\sub");
    job.startDirectory = &share;
    BuildFindRoots(job);
    EXPECT_EQ(Roots(job), (std::vector<std::string>{"\\\\server\\share\\"}));
    job.startDirectory = &start;

    config.FFRootSearch = 0;
    job.pending.InsertCopy(Westring("C:\\Left\\Over"));
    BuildFindRoots(job);
    EXPECT_EQ(Roots(job), (std::vector<std::string>{"C:\\Work\\Src"}));
    EXPECT_EQ(job.pending.Count(), 0);
    EXPECT_EQ(job.prefixLength, 12);
}

TEST(FileFindRootsTest, DepthCountsLevelsBelowThePrefix) {
    Westring start("C:\\A");
    Westring none;
    TCONFIG config = FindConfig();
    TFileFindJob job(nullptr, &none, &none, &start, &config);
    BuildFindRoots(job);
    struct {
        const char* directory;
        int depth;
    } cases[] = {
        {"C:\\A", 1}, {"C:\\A\\B", 1}, {"C:\\A\\B\\C\\", 2}, {"C:\\A\\B\\C", 2}, {"C:\\A\\B\\C\\D", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindDirDepth(job, Westring(c.directory)), c.depth) << c.directory;

    config.FFMultiDrive = 1;
    config.FFDriveList = Estring("C");
    BuildFindRoots(job);
    EXPECT_EQ(FindDirDepth(job, Westring("C:\\")), 1);
    EXPECT_EQ(FindDirDepth(job, Westring("C:\\Dir")), 2);
    EXPECT_EQ(FindDirDepth(job, Westring("C:\\Dir\\Sub")), 3);
}

TEST(FileFindDirectorySetTest, CaseOnlyDifferencesAreBothKeptInOrder) {
    CFindDirectorySet set;
    for (const char* path : {"C:\\src", "C:\\b", "C:\\Src", "C:\\SRC", "C:\\src", "C:\\a"})
        set.InsertCopy(Westring(path));
    std::vector<std::string> order;
    for (int i = 0; i < set.Count(); i++)
        order.push_back(Estring(*set.At(i)).Data());
    EXPECT_EQ(order, (std::vector<std::string>{"C:\\a", "C:\\b", "C:\\SRC", "C:\\Src", "C:\\src"}));
}

class FileFindWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitCaseTables();
        config = FindConfig();
        root = qvtest::ToWestring(dir.Path());
    }

    void File(const char* name, const std::string& bytes) {
        ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W(name)), bytes));
    }
    void Folder(const char* name) { ASSERT_TRUE(CreateDirectoryW(Utf16Of(dir.Join(W(name))), nullptr)); }
    static const WCHAR* Utf16Of(const qvtest::WString& path) { return reinterpret_cast<const WCHAR*>(path.c_str()); }

    // The found paths relative to the temporary folder, in the order found,
    // with each one's match offset.
    qvtest::TFoundMarks Find(const char* masks, const char* text) {
        FFEntryStore store;
        DoFileFind(store, Westring(masks), Westring(text), root, config);
        return qvtest::FoundBelow(store, root);
    }

    // Each entry a search by the masks alone puts in the store, with its path
    // relative to the temporary folder, in the order found.
    std::vector<std::pair<std::string, const entry*>> FindEntries(FFEntryStore& store, const char* masks) {
        DoFileFind(store, Westring(masks), Westring(""), root, config);
        std::vector<std::pair<std::string, const entry*>> found;
        const int skip = AddTrailingBackslash(root).Length();
        for (int i = 0; i < store.Count(); i++)
            found.emplace_back(Estring(Westring(store.At(i)->name).Mid(skip, 0)).Data(), store.At(i));
        return found;
    }

    qvtest::TempDir dir;
    Westring root;
    TCONFIG config;
};

TEST_F(FileFindWalkTest, NamesAndContentsOverATree) {
    Folder("a");
    Folder("a\\deep");
    Folder("b.txt");
    File("one.txt", "no match here");
    File("a\\two.txt", "a needle in the hay");
    File("a\\deep\\three.txt", "needle");
    File("a\\deep\\four.dat", "needle");
    using Found = std::vector<std::pair<std::string, int64_t>>;

    // Directories are read in the order of their paths; a directory that
    // matches the mask is found too, with the enumerator's match field.
    EXPECT_EQ(Find("*.txt", ""),
              (Found{{"b.txt", -1}, {"one.txt", -1}, {"a\\two.txt", -1}, {"a\\deep\\three.txt", -1}}));
    // A content search never reports a directory, but still descends.
    EXPECT_EQ(Find("*.txt", "NEEDLE"), (Found{{"a\\two.txt", 2}, {"a\\deep\\three.txt", 0}}));
    config.FFCase = 1;
    EXPECT_EQ(Find("*", "NEEDLE"), Found{});
    config.FFCase = 0;
    config.FFDepth = 1;
    EXPECT_EQ(Find("*", "needle"), (Found{{"a\\two.txt", 2}}));
    config.FFDepth = 0;
    config.FFRecurse = 0;
    EXPECT_EQ(Find("*.txt", ""), (Found{{"b.txt", -1}, {"one.txt", -1}}));
    // A mask that does not parse finds nothing.
    EXPECT_EQ(Find("(*.txt", ""), Found{});
}

// A mask of names alone is tested before an entry is examined; a mask that
// reads more (its size, its attributes) gets every entry whole; either way a
// folder whose name the mask refuses is still gone down into, and what is
// found carries its size.
TEST_F(FileFindWalkTest, MasksOfNamesAndMasksThatReadMoreFindAlike) {
    Folder("zzz");
    Folder("zzz\\deeper");
    File("small.txt", "x");
    File("big.txt", std::string(100, 'x'));
    File("zzz\\inner.txt", std::string(60, 'y'));
    File("zzz\\deeper\\other.dat", "z");
    struct {
        const char* masks;
        std::vector<std::string> found;  // sorted
    } cases[] = {
        {"*.txt", {"big.txt", "small.txt", "zzz\\inner.txt"}},
        {"*.txt&%size>50", {"big.txt", "zzz\\inner.txt"}},
        {"!*.txt&!zzz", {"zzz\\deeper", "zzz\\deeper\\other.dat"}},
        {"*.dat|%size>90", {"big.txt", "zzz\\deeper\\other.dat"}},
    };
    for (const auto& c : cases) {
        FFEntryStore store;
        std::vector<std::string> found;
        for (const auto& [path, item] : FindEntries(store, c.masks)) {
            found.push_back(path);
            const std::map<std::string, uint64_t> sizes = {
                {"big.txt", 100}, {"small.txt", 1}, {"zzz\\inner.txt", 60}, {"zzz\\deeper\\other.dat", 1}};
            auto size = sizes.find(found.back());
            EXPECT_EQ(item->size, size == sizes.end() ? 0u : size->second) << c.masks << " " << found.back();
        }
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.found) << c.masks;
    }
}

// An entry hidden by its attribute bit, not by its name, is passed by unless
// hidden entries are shown, and a folder so hidden is not gone down into;
// shown, the found record carries the bit. Alike for masks of names alone
// (the entries are examined only once the name is taken) and masks that
// read more.
TEST_F(FileFindWalkTest, EntriesHiddenByTheirAttributeAreFoundOnlyWhenHiddenEntriesShow) {
    Folder("cover");
    File("cover\\inside.txt", "in");
    File("shown.txt", "shown");
    File("kept.txt", "kept");
    File(".dot.txt", "dot");
    ASSERT_TRUE(SetFileAttributesW(Utf16Of(dir.Join(W("kept.txt"))), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetFileAttributesW(Utf16Of(dir.Join(W("cover"))), FILE_ATTRIBUTE_HIDDEN));
    const DWORD kept = GetFileAttributesW(Utf16Of(dir.Join(W("kept.txt"))));
    if (kept == INVALID_FILE_ATTRIBUTES || (kept & FILE_ATTRIBUTE_HIDDEN) == 0)
        GTEST_SKIP() << "the file system here keeps no attribute bits";
    const struct {
        const char* masks;
        int hidden;
        std::vector<std::string> found;  // sorted
    } cases[] = {
        {"*.txt", 0, {"shown.txt"}},
        {"*.txt&%size>0", 0, {"shown.txt"}},
        {"*.txt", 1, {".dot.txt", "cover\\inside.txt", "kept.txt", "shown.txt"}},
        {"*.txt&%size>0", 1, {".dot.txt", "cover\\inside.txt", "kept.txt", "shown.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.masks) + (c.hidden ? " hidden shown" : " hidden not shown"));
        config.Hidden = c.hidden;
        FFEntryStore store;
        std::vector<std::string> found;
        for (const auto& [path, item] : FindEntries(store, c.masks)) {
            found.push_back(path);
            const bool hidden = path == "kept.txt" || path == ".dot.txt";
            EXPECT_EQ((item->attributes & FILE_ATTRIBUTE_HIDDEN) != 0, hidden) << path;
        }
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.found);
    }
}

TEST_F(FileFindWalkTest, FoundStoreKeepsWhatItHadAndRecordsTheMatch) {
    File("x.txt", "abc needle");
    FFEntryStore store;
    DoFileFind(store, Westring("*.txt"), Westring("needle"), root, config);
    DoFileFind(store, Westring("*.txt"), Westring(""), root, config);
    ASSERT_EQ(store.Count(), 2);
    EXPECT_EQ(store.At(0)->matchOffset, 4);
    EXPECT_EQ(store.At(0)->matchLength, 6);
    EXPECT_EQ(store.At(1)->matchOffset, -1);
    EXPECT_EQ(store.At(1)->size, 10u);
    EXPECT_EQ(store.TotalSize(), 20u);
    store.Empty();
    EXPECT_EQ(store.Count(), 0);
}

TEST(FileFindVirtualRootsTest, AWalkFromTheRootPassesVirtualFileSystemsBy) {
    // C: is / on Linux: its proc and sys are neither found nor entered.
    TCONFIG config = FindConfig();
    config.FFRecurse = 0;
    FFEntryStore store;
    DoFileFind(store, Westring("proc|sys"), Westring(""), Westring("C:\\"), config);
    EXPECT_EQ(store.Count(), 0);
}

TEST_F(FileFindWalkTest, NamesDifferingOnlyInCaseAreBothSearched) {
    if (qvtest::RunsUnderWine())
        GTEST_SKIP() << "the Windows file system keeps one of two names differing only in case";
    Folder("Src");
    Folder("src");
    File("Src\\m.c", "needle");
    File("src\\m.c", "needle");
    auto found = Find("*.c", "needle");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].first, "Src\\m.c");
    EXPECT_EQ(found[1].first, "src\\m.c");
}

// A tree far past any path the system takes: the walk goes down folder by
// folder, with helpers listing ahead and without, and finds the bottom file
// by name and by contents, and every level's file once.
TEST_F(FileFindWalkTest, ATreeDeeperThanAnyPathIsWalkedToTheBottom) {
    if (qvtest::RunsUnderWine()) {
        GTEST_SKIP() << "wine's GetFinalPathNameByHandleW gives no path longer than MAX_PATH, so no folder about a "
                        "hundred levels down can be opened there";
    }
    const int depth = 2200;  // "d\" a level: past the 4,096 bytes a path may take
    struct Cleanup {
        Westring root;
        ~Cleanup() { qvtest::RemoveDeepTree(root, "deep"); }
    } cleanup{root};
    ASSERT_EQ(-1, qvtest::MakeDeepTree(root, "deep", depth, [](CFolderWalk& walk, int level) {
        return qvtest::WriteAt(walk, "f.txt", std::to_string(level)) &&
               (level + 1 < depth || qvtest::WriteAt(walk, "bottom.txt", "the needle"));
    }));
    for (int helpers : {0, 2}) {
        SCOPED_TRACE(helpers);
        for (const char* text : {"", "needle"}) {
            SCOPED_TRACE(text);
            Westring masks("bottom.txt"), searched(text);
            DummyUI quiet;
            TFileFindJob job(&quiet, &masks, &searched, &root, &config);
            job.helpers = helpers;
            FFEntryStore store;
            RunFileFind(job, store);
            ASSERT_EQ(1, store.Count());
            const Westring found(store.At(0)->name);
            EXPECT_GT(found.Length(), 4096);
            EXPECT_TRUE(found.Right(11).EqualsExact(Westring("\\bottom.txt")));
            EXPECT_EQ(text[0] != 0 ? 4 : -1, store.At(0)->matchOffset);
        }
        EXPECT_EQ(static_cast<size_t>(depth), Find("f.txt", "").size());
    }
}

// With links followed, a folder is walked once whatever the roads to it: a
// link back to the top or to itself, two links onto one folder, links that
// lead to each other or nowhere end the walk, and each file is found once.
TEST_F(FileFindWalkTest, FollowedLinksThatLoopEndAndFindEachFileOnce) {
    Folder("a");
    Folder("c");
    File("a\\one.txt", "needle");
    File("c\\two.txt", "needle");
    const struct {
        const char* name;
        const char* target;
        bool folder;
    } links[] = {
        {"a\\loop", "..", true},   {"a\\self", ".", true},      {"b", "a", true},
        {"c\\again", "..\\a", true}, {"c\\ping", "pong", false}, {"c\\pong", "ping", false},
        {"c\\nowhere", "missing", false},
    };
    for (const auto& link : links) {
        const Westring path = AddTrailingBackslash(root) + Westring(link.name);
        DWORD made = CreateLink(path, Westring(link.target), link.folder);
        if (qvtest::RunsUnderWine() && (made != 0 || !FileExists(path))) {
            GTEST_SKIP() << "wine cannot make symbolic links here (error " << made << ")";
        }
        ASSERT_EQ(0u, made) << link.name;
    }
    using Found = std::vector<std::pair<std::string, int64_t>>;
    config.FFFollowLinks = 1;
    EXPECT_EQ(Find("*.txt", ""), (Found{{"a\\one.txt", -1}, {"c\\two.txt", -1}}));
    EXPECT_EQ(Find("*.txt", "needle"), (Found{{"a\\one.txt", 0}, {"c\\two.txt", 0}}));
    // Not followed, a link is an entry: nothing below it is walked.
    config.FFFollowLinks = 0;
    EXPECT_EQ(Find("one.txt", ""), (Found{{"a\\one.txt", -1}}));
}

// Does `swap` once, when the walk is about to read the folder whose path
// ends in `before`: after the folders above were listed, before the ones
// after it are opened.
class SwappingUI : public DummyUI {
public:
    SwappingUI(const char* before, std::function<void()> swap) : before(before), swap(std::move(swap)) {}
    void EnterDirectory(const Westring& directory) override {
        if (!swapped && directory.Right(before.Length()).EqualsExact(before)) {
            swapped = true;
            swap();
        }
    }
    bool swapped = false;

private:
    const Westring before;
    const std::function<void()> swap;
};

// A folder listed, then swapped before the walk comes to it: for a link to a
// canary folder outside the tree, or for the canary itself moved into its
// place. The walk reads only the folder its parent listed, so nothing of
// the canary is found; walking alone, it names the folder as changed. With
// helpers listing ahead the folder may have been read before the swap, and
// the canary stays unfound all the same.
TEST_F(FileFindWalkTest, AFolderSwappedAfterItWasListedIsNotSearchedAndIsNamedAsChanged) {
    using Found = std::vector<std::pair<std::string, int64_t>>;
    int round = 0;
    // The link last: wine may make none, and the case is then skipped.
    for (bool toLink : {false, true}) {
        for (int helpers : {0, 2}) {
            SCOPED_TRACE(std::string(toLink ? "a link" : "another folder") + ", helpers " + std::to_string(helpers));
            const std::string at = "r" + std::to_string(round++);
            for (const std::string& folder : {at, at + "\\canary", at + "\\tree", at + "\\tree\\a", at + "\\tree\\b"})
                Folder(folder.c_str());
            File((at + "\\canary\\canary.txt").c_str(), "canary");
            File((at + "\\tree\\a\\a.txt").c_str(), "a");
            File((at + "\\tree\\b\\b.txt").c_str(), "b");
            const Westring base = AddTrailingBackslash(root) + Westring(at.c_str());
            const Westring b = base + Westring("\\tree\\b");
            DWORD made = 0;
            SwappingUI ui("\\tree\\a", [&] {
                Utf16String from(b), away(base + Westring("\\away"));
                ASSERT_TRUE(MoveFileW(from.Data(), away.Data()));
                if (toLink) {
                    made = CreateLink(b, Westring("..\\canary"), true);
                } else {
                    Utf16String canary(base + Westring("\\canary"));
                    ASSERT_TRUE(MoveFileW(canary.Data(), from.Data()));
                }
            });
            const Found found = qvtest::RunFind(base + Westring("\\tree"), "*.txt", "", config, helpers, &ui);
            ASSERT_TRUE(ui.swapped);
            if (toLink && qvtest::RunsUnderWine() && (made != 0 || !FileExists(b)))
                GTEST_SKIP() << "wine cannot make symbolic links here (error " << made << ")";
            ASSERT_EQ(0u, made);
            for (const auto& [path, mark] : found) {
                EXPECT_EQ(std::string::npos, path.find("canary")) << path;
            }
            if (helpers == 0) {
                EXPECT_EQ(found, (Found{{"a\\a.txt", -1}, {"b", FoundChanged}}));
            }
        }
    }
}

// A walk whose directories are listed ahead by helpers finds what a walk on
// one thread finds, in the same order, whatever the number of helpers: the
// tree is wide and deep enough that the helpers run ahead of the walk, take
// directories out of order and race for the same ones, one folder has
// enough files that its content tests are shared out, and one has enough
// entries to examine that they are examined on several threads.
class FileFindReadAheadTest : public FileFindWalkTest {
protected:
    // One found entry: its path below the temporary folder and its match.
    using Found = qvtest::TFoundMarks;

    Found Walk(const char* masks, const char* text, int helpers, IFileFinderUI* ui = nullptr) {
        return qvtest::RunFind(root, masks, text, config, helpers, ui);
    }

    void Tree() {
        for (int a = 0; a < 12; a++) {
            std::string top = "d" + std::to_string(a);
            Folder(top.c_str());
            for (int b = 0; b < 5; b++) {
                std::string sub = top + "\\s" + std::to_string(b);
                Folder(sub.c_str());
                for (int f = 0; f < 6; f++) {
                    std::string name = sub + "\\f" + std::to_string(f) + (f % 3 == 0 ? ".log" : ".txt");
                    File(name.c_str(), (a + b + f) % 4 == 0 ? std::string(f, ' ') + "needle" : "hay");
                }
            }
            File((top + "\\top.txt").c_str(), "needle at the top");
        }
        File("root.txt", "the needle at the root");
        // A flat folder with many files: its content tests are shared out.
        Folder("flat");
        for (int f = 0; f < 60; f++) {
            std::string name = "flat\\n" + std::to_string(f) + (f % 2 == 0 ? ".log" : ".txt");
            File(name.c_str(), f % 7 == 0 ? std::string(f, '.') + "needle" : "hay");
        }
        // A wide folder: by any of the masks below, more entries to examine
        // than one thread examines alone (folders, files the masks take).
        Folder("wide");
        for (int k = 0; k < 130; k++) {
            std::string sub = "wide\\w" + std::to_string(k);
            Folder(sub.c_str());
            if (k % 9 == 0)
                File((sub + "\\in.log").c_str(), "a needle below");
        }
        for (int k = 0; k < 300; k++) {
            std::string name = "wide\\e" + std::to_string(k) + (k % 2 == 0 ? ".log" : ".txt");
            File(name.c_str(), k % 11 == 0 ? "needle" : "hay");
        }
    }
};

TEST_F(FileFindReadAheadTest, HelpersFindWhatOneThreadFindsInItsOrder) {
    Tree();
    struct {
        const char* masks;
        const char* text;
        int recurse;
        int depth;
    } cases[] = {
        {"*.log", "", 1, 0},
        {"*", "needle", 1, 0},
        {"*.txt|s3", "", 1, 0},
        {"*", "needle", 1, 1},
        {"*.txt", "needle", 0, 0},
    };
    for (const auto& c : cases) {
        config.FFRecurse = c.recurse;
        config.FFDepth = c.depth;
        const Found alone = Walk(c.masks, c.text, 0);
        ASSERT_FALSE(alone.empty()) << c.masks << " " << c.text;
        for (int helpers : {1, 3, CFindReadAhead::MaxHelpers})
            EXPECT_EQ(Walk(c.masks, c.text, helpers), alone) << c.masks << " " << c.text << " with " << helpers;
    }
    // One thread alone: the file's place of the text is recorded.
    config.FFRecurse = 1;
    config.FFDepth = 0;
    const Found needles = Walk("*.log", "needle", 0);
    ASSERT_FALSE(needles.empty());
    for (const auto& found : needles)
        EXPECT_GE(found.second, 0) << found.first;
}

// Stops the walk after a number of entries, as Esc in the window does.
class StoppingUI : public DummyUI {
public:
    StoppingUI(TFileFindJob** job, int after) : job(job), left(after) {}
    void Tick() override {
        if (--left == 0)
            (*job)->stop = 1;
    }
    void SearchDone(bool stopped) override { doneStopped = stopped ? 1 : 0; }
    TFileFindJob** job;
    int left;
    int doneStopped = -1;
};

TEST_F(FileFindReadAheadTest, AStoppedWalkEndsWithItsHelpersAndReportsTheStop) {
    Tree();
    const size_t all = Walk("*", "", 0).size();
    for (int helpers : {0, 4}) {
        DummyUI quiet;
        Westring masks("*"), text("needle");
        TFileFindJob job(&quiet, &masks, &text, &root, &config);
        TFileFindJob* self = &job;
        StoppingUI ui(&self, 40);
        job.ui = &ui;
        job.helpers = helpers;
        FFEntryStore store;
        {
            CUserAbortScope polling(UserAbortPolling);
            RunFileFind(job, store);
        }
        EXPECT_EQ(ui.doneStopped, 1) << helpers;
        EXPECT_LT(static_cast<size_t>(store.Count()), all) << helpers;
    }
    // A break asked for by the user stops it too, and the walk says so.
    {
        StoppingUI ui(nullptr, 0);
        Westring masks("*"), text("");
        TFileFindJob job(&ui, &masks, &text, &root, &config);
        job.helpers = 4;
        FFEntryStore store;
        CUserAbortScope requested(UserAbortRequested);
        RunFileFind(job, store);
        EXPECT_EQ(ui.doneStopped, 1);
        EXPECT_LT(static_cast<size_t>(store.Count()), all);
    }
}

// Ctrl-C during a content search: a file whose test the break cut short is
// not listed as found; only files whose test ended with a match are.
TEST_F(FileFindReadAheadTest, AContentSearchStoppedByTheUserListsNoUnfinishedFile) {
    Tree();
    for (const char* text : {"a text no file holds", "needle"}) {
        for (int helpers : {0, 4}) {
            StoppingUI ui(nullptr, 0);
            Westring masks("*"), searched(text);
            TFileFindJob job(&ui, &masks, &searched, &root, &config);
            job.helpers = helpers;
            FFEntryStore store;
            {
                CUserAbortScope requested(UserAbortRequested);
                RunFileFind(job, store);
            }
            EXPECT_EQ(ui.doneStopped, 1) << text << " with " << helpers;
            for (int i = 0; i < store.Count(); i++) {
                EXPECT_GE(store.At(i)->matchOffset, 0) << Estring(Westring(store.At(i)->name)).Data();
            }
            if (std::string(text) != "needle") {
                EXPECT_EQ(store.Count(), 0) << helpers;
            }
        }
    }
}

}  // namespace
