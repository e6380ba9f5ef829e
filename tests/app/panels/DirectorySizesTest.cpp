// The size scan of a directory: its counters, the total it gives back and the
// sizes it leaves in the directory tree, on a tree far deeper than any path
// reaches and on a folder whose subfolders the tree knows in part already.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/panels/DirectorySizes.h"
#include "app/panels/Panel.h"
#include "app/panels/Tree.h"
#include "app/panels/TreeSet.h"
#include "base/os/FolderWalk.h"
#include "base/strings/Utf16String.h"
#include "tests/base/os/DeepTreeSupport.h"
#include "tests/platform/RunningUnderWine.h"
#include "tests/support/TempDir.h"

namespace {

Westring ToWestring(const qvtest::WString& text) {
    return Westring(reinterpret_cast<const WCHAR*>(text.c_str()));
}

// A panel over the test's folder, with a private tree that holds the nodes
// from the drive's root down to that folder.
class DirectorySizesTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = ToWestring(dir.Path());
        panel.isOn = 1;
        panel.filter = Westring("*");
        ASSERT_TRUE(SetPanelPath(&panel, folder));
        CTree* tree = new CTree;
        tree->SetKey(char(folder[0]), 0);
        tree->MakeBareRoot();
        panel.tree = tree;
        TREENODE* node = tree->root;
        Westring rest = folder.Mid(3, folder.Length() - 3);
        while (!rest.IsEmpty()) {
            int cut = rest.Find('\\');
            Westring name = cut < 0 ? rest : rest.Left(cut);
            rest = cut < 0 ? Westring() : rest.Mid(cut + 1, rest.Length() - cut - 1);
            node = Child(node, name, true);
        }
        ASSERT_EQ(node, tree->FindNode(folder, false));
        tree->changed = 0;
    }

    // The child of `node` named `name` (made when asked and missing), or null.
    static TREENODE* Child(TREENODE* node, const Westring& name, bool make = false) {
        for (TREENODE* child = node->firstChild; child; child = child->nextSibling)
            if (child->name.EqualsExact(name))
                return child;
        if (!make)
            return nullptr;
        TREENODE* made = new TREENODE;
        made->name = name;
        TREENODE::AppendChild(node, made);
        return made;
    }
    static std::vector<std::string> ChildNames(const TREENODE* node) {
        std::vector<std::string> names;
        for (const TREENODE* child = node->firstChild; child; child = child->nextSibling) {
            Estring utf8;
            child->name.ToUtf8(utf8);
            names.push_back(utf8.Data());
        }
        return names;
    }

    struct TCounted {
        int64_t total;
        uint32_t directories;
        uint32_t files;
        int64_t bytes;
    };
    TCounted Scan(const char* name) {
        DirScanCounters.directories = 0;
        DirScanCounters.files = 0;
        DirScanCounters.bytes = 0;
        int64_t total = ScanDirectorySizes(&panel, Westring(name));
        return {total, DirScanCounters.directories, DirScanCounters.files, DirScanCounters.bytes};
    }

    qvtest::TempDir dir;
    Westring folder;
    CPanel panel;
};

class DeepDirectorySizesTest : public DirectorySizesTest {
protected:
    void TearDown() override { qvtest::RemoveDeepTree(folder, "deep"); }
};

const int Depth = 3000;
const int LinkLevel = 1000;
const int EmptyFolderLevel = 2000;

int64_t BytesAt(int level) {
    return level % 13 + 1;
}

// Every level of a tree 3,000 deep is counted once: a file per level, a link
// to a file and one to a folder that add nothing and are not entered (else
// the folder link would count everything below it twice), an empty folder;
// each folder's node holds the bytes below it. A second scan, over a tree
// that knows every node by now, gives the same and adds no node twice.
TEST_F(DeepDirectorySizesTest, EveryLevelIsCountedOnceAndKeepsItsSize) {
    if (qvtest::RunningUnderWine()) {
        GTEST_SKIP() << "wine's GetFinalPathNameByHandleW gives no path longer than MAX_PATH (ERROR_MORE_DATA), "
                        "so no folder about a hundred levels down can be made there";
    }
    int failed = qvtest::MakeDeepTree(folder, "deep", Depth, [](CFolderWalk& walk, int level) {
        if (!qvtest::WriteAt(walk, "f.txt", std::string(size_t(BytesAt(level)), 'x')))
            return false;
        if (level == LinkLevel) {
            Utf16String file{Westring("file link")}, target{Westring("f.txt")};
            Utf16String folderLink{Westring("folder link")}, below{Westring("d")};
            return CreateLinkAtW(walk.Handle(), file.Data(), target.Data(), FALSE) &&
                   CreateLinkAtW(walk.Handle(), folderLink.Data(), below.Data(), TRUE);
        }
        if (level == EmptyFolderLevel) {
            Utf16String empty{Westring("e")};
            HANDLE made = CreateFolderAtW(walk.Handle(), empty.Data(), nullptr);
            return made != INVALID_HANDLE_VALUE && CloseHandle(made);
        }
        return true;
    });
    ASSERT_EQ(-1, failed);
    int64_t bytes = 0;
    for (int level = 0; level < Depth; level++)
        bytes += BytesAt(level);

    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round == 0 ? "first scan" : "second scan");
        TCounted counted = Scan("deep");
        EXPECT_EQ(bytes, counted.total);
        EXPECT_EQ(bytes, counted.bytes);
        EXPECT_EQ(uint32_t(Depth - 1 + 1), counted.directories);  // every "d" and "e"
        EXPECT_EQ(uint32_t(Depth + 2), counted.files);            // every "f.txt" and both links

        TREENODE* node = panel.tree->FindNode(folder + Westring("\\deep"), false);
        ASSERT_NE(nullptr, node);
        int64_t below = bytes;
        for (int level = 0; level < Depth; level++) {
            ASSERT_NE(nullptr, node) << level;
            ASSERT_EQ(below, node->size) << level;
            std::vector<std::string> expected;
            if (level + 1 < Depth)
                expected.push_back("d");
            if (level == EmptyFolderLevel)
                expected.push_back("e");
            std::vector<std::string> names = ChildNames(node);
            std::sort(names.begin(), names.end());
            ASSERT_EQ(expected, names) << level;
            if (level == EmptyFolderLevel) {
                EXPECT_EQ(0, Child(node, Westring("e"))->size);
            }
            below -= BytesAt(level);
            node = Child(node, Westring("d"));
        }
        EXPECT_TRUE(panel.tree->changed);
    }
}

// A folder whose subfolders the tree holds in part, in an order of its own:
// the nodes it has are reused and keep their place, the missing one is added
// after them, and each gets its size; without a tree the counts are the same.
TEST_F(DirectorySizesTest, NodesTheTreeHoldsAreReusedAndTheMissingOnesAdded) {
    struct TFile {
        const char* path;
        size_t size;
    };
    const TFile files[] = {{"flat\\a\\one", 10}, {"flat\\b\\two", 200}, {"flat\\b\\sub\\three", 3000},
                           {"flat\\c\\four", 40000}, {"flat\\top", 5}};
    for (const char* made : {"flat", "flat\\a", "flat\\b", "flat\\b\\sub", "flat\\c", "flat\\d"})
        ASSERT_TRUE(CreateDirectoryW(dir.Join(qvtest::W(made)).c_str(), nullptr)) << made;
    for (const TFile& file : files)
        ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(qvtest::W(file.path)), std::string(file.size, 'y'))) << file.path;
    TREENODE* flat = Child(panel.tree->FindNode(folder, false), Westring("flat"), true);
    TREENODE* c = Child(flat, Westring("c"), true);
    TREENODE* a = Child(flat, Westring("a"), true);
    panel.tree->changed = 0;

    TCounted counted = Scan("flat");
    EXPECT_EQ(43215, counted.total);
    EXPECT_EQ(43215, counted.bytes);
    EXPECT_EQ(5u, counted.directories);
    EXPECT_EQ(5u, counted.files);
    EXPECT_EQ((std::vector<std::string>{"c", "a", "b", "d"}), ChildNames(flat));
    EXPECT_EQ(c, Child(flat, Westring("c")));
    EXPECT_EQ(a, Child(flat, Westring("a")));
    EXPECT_EQ(43215, flat->size);
    EXPECT_EQ(10, a->size);
    EXPECT_EQ(3200, Child(flat, Westring("b"))->size);
    EXPECT_EQ(3000, Child(Child(flat, Westring("b")), Westring("sub"))->size);
    EXPECT_EQ(40000, c->size);
    EXPECT_EQ(0, Child(flat, Westring("d"))->size);
    EXPECT_TRUE(panel.tree->changed);

    // Without a tree the scan counts the same.
    SetPanelTree(&panel.tree, nullptr);
    counted = Scan("flat");
    EXPECT_EQ(43215, counted.total);
    EXPECT_EQ(5u, counted.directories);
}

}  // namespace
