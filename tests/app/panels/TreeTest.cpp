/*
 * Tests for loading, saving, looking up, renaming and flattening a directory tree, for the set
 * that shares trees between disks, and for keeping a tree in line with what a panel read. Tree
 * data is fed as bytes: a four-byte serial from Serial followed by records of one depth character
 * ('0' plus the depth), a name and an LF. Outline turns a tree back into one comparable string.
 * Every fixture copies the global Config in SetUp and restores it in TearDown, because the code
 * under test reads TreeDir and ExpandedTrees from it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/panels/PanelTree.h"
#include "app/panels/Tree.h"
#include "app/panels/TreeSet.h"
#include "app/settings/Config.h"
#include "tests/app/panels/PanelTestSupport.h"
#include "tests/app/panels/TestPanelPair.h"
#include "tests/support/TempDir.h"

using namespace paneltest;
using qvtest::TempDir;
using qvtest::W;

namespace {

// The reinterpret_cast relies on qvtest::WString's characters having the same size as WCHAR.
Westring ToWestring(const qvtest::WString& text) {
    return Westring(reinterpret_cast<const WCHAR*>(text.c_str()));
}

// Least significant byte first: Serial(7) yields the bytes 07 00 00 00, which the tree data must
// begin with to match a key of serial 7.
std::string Serial(uint32_t serial) {
    std::string bytes;
    for (int i = 0; i < 4; i++)
        bytes += char((serial >> (8 * i)) & 0xFF);
    return bytes;
}

// The tree as one line per node in pre-order: depth, name and parent name.
std::string Outline(const CTree& tree) {
    // Each node adds depth, name and, if it has one, "<" and its parent's name: a root C: with
    // child a gives "0C: 1a<C:".
    std::string out;
    for (TREENODE* node = tree.root; node; node = node->NextInPreOrder(nullptr)) {
        if (!out.empty())
            out += ' ';
        out += std::to_string(node->depth) + Utf8(node->name.Data());
        if (node->parent)
            out += "<" + Utf8(node->parent->name.Data());
    }
    return out;
}

// size() is passed, so the zero bytes inside Serial's output reach LoadBytes instead of ending the
// data.
void LoadFrom(CTree& tree, const std::string& bytes) {
    tree.LoadBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// A tree of drive C (serial 7) read from records.
class TreeFile : public ::testing::Test {
protected:
    // ExpandedTrees = 1 is why every loaded root is expected to be expanded, and the key 'C'/7
    // matches the Serial(7) prefix used by the tests.
    void SetUp() override {
        saved = Config;
        Config.ExpandedTrees = 1;
        tree.SetKey('C', 7);
        tree.isPrivate = 0;  // a tree of the set
    }
    void TearDown() override { Config = saved; }

    TCONFIG saved;
    CTree tree;
};

TEST_F(TreeFile, LoadsRecordsByTheirDepths) {
    struct TCase {
        const char* what;
        std::string records;
        const char* outline;
        bool loaded;
    };
    // Worked depths: 'p' minus '0' is 64, one past the limit of 63, and '/' is one below '0'; both
    // stop reading and keep the nodes already read. In the first case the root record's name "x:"
    // still yields "C:", from the key's drive.
    const TCase cases[] = {
        {"a root's first character is the drive", "0x:\n", "0C:", true},
        {"depths 0 1 2 1 0: the second root is the root's sibling", "0C:\n1a\n2b\n1c\n0D:\n",
         "0C: 1a<C: 2b<a 1c<C: 0D:", true},
        {"a jump in depth makes a child that keeps its depth", "0C:\n1a\n3deep\n1b\n", "0C: 1a<C: 3deep<a 1b<C:", true},
        {"a depth beyond 63 ends the reading, the nodes before stay", "0C:\n1a\np-too-deep\n1b\n", "0C: 1a<C:", true},
        {"a depth byte below '0' ends the reading", "0C:\n1a\n/x\n1b\n", "0C: 1a<C:", true},
        {"a record without LF is not read", "0C:\n1a\n1cut", "0C: 1a<C:", true},
        {"a root record of depth 5 still makes the root depth 0 and nothing climbs above it", "5C:\n1a\n0b\n",
         "0C: 1a<C: 0b", true},
        {"no records: a bare root, not loaded", "", "0C:", false},
        {"an empty first record has no depth byte", "\n1a\n", "0C:", false},
        {"a CR before the LF is not part of the name", "0C:\r\n1a\r\n", "0C: 1a<C:", true},
    };
    for (const TCase& c : cases) {
        // A fresh tree per case, so a root from an earlier case cannot survive into the next one.
        CTree fresh;
        fresh.SetKey('C', 7);
        LoadFrom(fresh, Serial(7) + c.records);
        EXPECT_EQ(Outline(fresh), c.outline) << c.what;
        EXPECT_EQ(fresh.loaded, c.loaded ? 1 : 0) << c.what;
        ASSERT_NE(fresh.root, nullptr) << c.what;
        EXPECT_EQ(fresh.root->expanded, 1) << c.what;
    }
}

// Serial 8 does not match the key's 7, so nothing is loaded. A later mismatching file (serial 9)
// or two bytes too short to hold a serial leaves the previously loaded nodes in place.
TEST_F(TreeFile, AnotherDisksFileIsIgnoredAndAnOldRootStays) {
    LoadFrom(tree, Serial(8) + "0C:\n1a\n");
    EXPECT_EQ(Outline(tree), "0C:");
    EXPECT_EQ(tree.loaded, 0);
    LoadFrom(tree, Serial(7) + "0C:\n1kept\n");
    LoadFrom(tree, Serial(9) + "0C:\n1other\n");
    EXPECT_EQ(Outline(tree), "0C: 1kept<C:");
    LoadFrom(tree, "\x07\x00");
    EXPECT_EQ(Outline(tree), "0C: 1kept<C:");
}

TEST_F(TreeFile, ReadsLongNamesWholeAndInUtf8) {
    // A 700-character name and a name with two-byte UTF-8 letters must both come back unchanged.
    std::string name(700, 'n');
    LoadFrom(tree, Serial(7) + "0C:\n1" + name + "\n1\xC3\xA9t\xC3\xA9\n");
    ASSERT_NE(tree.root->firstChild, nullptr);
    std::vector<std::string> names;
    for (TREENODE* child = tree.root->firstChild; child; child = child->nextSibling)
        names.push_back(Utf8(child->name.Data()));
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], name);
    EXPECT_EQ(names[1], "\xC3\xA9t\xC3\xA9");
}

TEST_F(TreeFile, SortAllOrdersByCodePoint) {
    // Code-point order: 'B' (0x42) < '_' (0x5F) < 'a' (0x61), so under C: the order is B, _, a,
    // and under _ the order is Y before z.
    LoadFrom(tree, Serial(7) + "0C:\n1a\n1B\n1_\n2z\n2Y\n");
    tree.SortAll();
    EXPECT_EQ(Outline(tree), "0C: 1B<C: 1_<C: 2Y<_ 2z<_ 1a<C:");
}

// A chain of nodes far deeper than a stack frame per level allows, with an
// unsorted pair of children at its top and at its bottom: both pairs are
// sorted, and the tree goes without running out of stack.
TEST_F(TreeFile, AChainHundredsOfThousandsDeepIsSortedAndDeletedWhole) {
    // Each level appends "z" then "d" and descends into "d", so "d" is the second child until
    // SortAll moves it first. The bottom node lies at depth 300000 and its children at 300001.
    const int depth = 300000;
    tree.MakeBareRoot();
    TREENODE* node = tree.root;
    for (int level = 0; level < depth; level++) {
        for (const char* name : {"z", "d"}) {
            TREENODE* child = new TREENODE;
            child->name = Westring(name);
            TREENODE::AppendChild(node, child);
        }
        node = node->firstChild->nextSibling;  // "d"
    }
    TREENODE* bottom = node;
    for (const char* name : {"y", "b"}) {
        TREENODE* child = new TREENODE;
        child->name = Westring(name);
        TREENODE::AppendChild(bottom, child);
    }
    tree.SortAll();
    EXPECT_EQ("d", Utf8(tree.root->firstChild->name.Data()));
    EXPECT_EQ("z", Utf8(tree.root->firstChild->nextSibling->name.Data()));
    EXPECT_EQ("b", Utf8(bottom->firstChild->name.Data()));
    EXPECT_EQ("y", Utf8(bottom->firstChild->nextSibling->name.Data()));
    int reached = 0;
    // After sorting, following first children named "d" from the root must take exactly depth
    // steps, which shows that every level was sorted.
    for (TREENODE* at = tree.root->firstChild; at && at->name.EqualsExact(Westring("d")); at = at->firstChild)
        reached++;
    EXPECT_EQ(depth, reached);
    EXPECT_EQ(uint32_t(depth + 1), bottom->firstChild->depth);
    // DeleteRoot must free all 300000 levels and leave root null.
    tree.DeleteRoot();
    EXPECT_EQ(nullptr, tree.root);
}

// Saving to a "TreeDir" folder and reading the file back.
class TreeSave : public TreeFile {
protected:
    // With TreeDir pointing at the temp folder, Save and Load use qv2treeC.dat in that folder,
    // which FileBytes reads.
    void SetUp() override {
        TreeFile::SetUp();
        Config.TreeDir = ToWestring(dir.Path());
    }
    std::string FileBytes() { return qvtest::ReadFileBytes(dir.Join(W("qv2treeC.dat"))); }

    TempDir dir;
};

TEST_F(TreeSave, WritesTheSerialAndOneRecordPerNodeInPreOrder) {
    // The loaded order is b before a and y before x, but the saved file lists a, b, x, y, so Save
    // writes children in sorted order and clears changed.
    LoadFrom(tree, Serial(7) + "0C:\n1b\n2y\n2x\n1a\n");
    ASSERT_EQ(tree.Save(), 1);
    EXPECT_EQ(FileBytes(), Serial(7) + "0C:\n1a\n1b\n2x\n2y\n");
    EXPECT_EQ(tree.changed, 0);
    CTree back;
    back.SetKey('C', 7);
    back.Load();
    EXPECT_EQ(Outline(back), Outline(tree));
}

TEST_F(TreeSave, LeavesOutNamesWithLineBreaksAndKeepsLongNames) {
    std::string longName(700, 'L');
    LoadFrom(tree, Serial(7) + "0C:\n1" + longName + "\n1ok\n");
    // A name with an LF is left out together with its whole subtree ("below" goes too), and a name
    // with a CR is also left out; the 700-character name is written whole.
    TREENODE* bad = new TREENODE;
    bad->name = Westring("two\nlines");
    TREENODE::AddChild(tree.root, bad);
    TREENODE* below = new TREENODE;
    below->name = Westring("below");
    TREENODE::AddChild(bad, below);
    TREENODE* cr = new TREENODE;
    cr->name = Westring("car\rriage");
    TREENODE::AddChild(tree.root, cr);
    ASSERT_EQ(tree.Save(), 1);
    EXPECT_EQ(FileBytes(), Serial(7) + "0C:\n1" + longName + "\n1ok\n");
    CTree back;
    back.SetKey('C', 7);
    back.Load();
    EXPECT_EQ(Outline(back), "0C: 1" + longName + "<C: 1ok<C:");
}

TEST_F(TreeSave, NodesDeeperThanTheFileCanHoldAreLeftOutNotTheRest) {
    // Depth characters run from '1' to 'o' ('0' + 63), the deepest depth a record can hold. The
    // child added at depth 64 cannot be written, but "zlast", added after it, must still be read
    // back as the root's last child.
    std::string records = "0C:\n";
    for (int depth = 1; depth <= 63; depth++)
        records += std::string(1, char('0' + depth)) + "d\n";
    LoadFrom(tree, Serial(7) + records);
    TREENODE* deepest = tree.root;
    while (deepest->firstChild)
        deepest = deepest->firstChild;
    ASSERT_EQ(deepest->depth, 63u);
    TREENODE* tooDeep = new TREENODE;
    tooDeep->name = Westring("x");
    TREENODE::AddChild(deepest, tooDeep);
    TREENODE* after = new TREENODE;
    after->name = Westring("zlast");
    TREENODE::AddChild(tree.root, after);
    ASSERT_EQ(tree.Save(), 1);
    CTree back;
    back.SetKey('C', 7);
    back.Load();
    TREENODE* last = back.root->firstChild;
    while (last && last->nextSibling)
        last = last->nextSibling;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(Utf8(last->name.Data()), "zlast");
}

TEST_F(TreeSave, PrivateOrUnloadedTreesAreNotWritten) {
    // A tree that was never loaded, or a private one, makes Save report 1 without writing anything
    // to the file.
    tree.MakeBareRoot();
    EXPECT_EQ(tree.Save(), 1);  // never loaded
    tree.loaded = 1;
    tree.isPrivate = 1;
    EXPECT_EQ(tree.Save(), 1);
    EXPECT_EQ(FileBytes(), "");
}

// A drive "C:" maps to qv2treeC.dat and the network root "\\\\" maps to qv2treeUNC.dat. Any other
// form gives an empty name, and an empty TreeDir still gives a non-empty file name.
TEST(TreeDataFileName, FollowsTheTreeDirSetting) {
    TCONFIG saved = Config;
    Config.TreeDir = Westring("D:\\trees");
    EXPECT_EQ(Utf8(TreeDataFileName(Westring("C:")).Data()), "D:\\trees\\qv2treeC.dat");
    EXPECT_EQ(Utf8(TreeDataFileName(Westring("\\\\")).Data()), "D:\\trees\\qv2treeUNC.dat");
    EXPECT_EQ(TreeDataFileName(Westring("xyz")).Length(), 0);
    Config.TreeDir = Westring();
    Westring drive = TreeDataFileName(Westring("C:"));
    EXPECT_GT(drive.Length(), 0);
    Config = saved;
}

// Look-ups in a small tree of drive C.
class TreeLookup : public TreeFile {
protected:
    void SetUp() override {
        TreeFile::SetUp();
        // Under work, Src and src differ only in case; docs appears under both work and other, and
        // a src also sits below work\docs.
        LoadFrom(tree, Serial(7) + "0C:\n1work\n2Src\n3deep\n2src\n2docs\n3src\n1other\n2docs\n");
    }
};

TEST_F(TreeLookup, FindNodeExactAndWithoutCase) {
    struct TCase {
        const char* path;
        bool ignoreCase;
        const char* found;  // the parent and name, or null
    };
    // Expected paths are the parent path and the name. A two-character entry such as "C:" is the
    // root, whose NodePath gets a trailing backslash appended in the loop below (c.found[2] == 0).
    const TCase cases[] = {
        {"C:\\", false, "C:"},
        {"C:", false, "C:"},
        {"c:\\WORK", true, "C:\\work"},
        {"c:\\WORK", false, nullptr},
        {"C:\\work\\Src\\deep", false, "C:\\work\\Src\\deep"},
        {"C:\\work\\src", false, "C:\\work\\src"},
        {"C:\\work\\src", true, "C:\\work\\src"},  // the exact spelling wins
        {"C:\\work\\SRC", true, "C:\\work\\Src"},
        {"C:\\work\\docs\\", false, "C:\\work\\docs"},
        {"C:\\missing", true, nullptr},
        {"C:\\work\\\\docs", false, nullptr},
        {"", true, nullptr},
    };
    for (const TCase& c : cases) {
        TREENODE* node = tree.FindNode(Westring(c.path), c.ignoreCase);
        if (!c.found) {
            EXPECT_EQ(node, nullptr) << c.path;
            continue;
        }
        ASSERT_NE(node, nullptr) << c.path;
        std::string path = Utf8(CTree::NodePath(node).Data());
        EXPECT_EQ(path, c.found[2] == 0 ? std::string(c.found) + "\\" : std::string(c.found)) << c.path;
    }
}

TEST_F(TreeLookup, FindDirectoryByNameSearchesDepthFirst) {
    Westring path;
    // Depth-first search finds work\docs before other\docs. With the last argument true, "DEEP"
    // still matches deep; with false it does not.
    ASSERT_TRUE(tree.FindDirectoryByName(Westring("docs"), path, true));
    EXPECT_EQ(Utf8(path.Data()), "C:\\work\\docs");
    ASSERT_TRUE(tree.FindDirectoryByName(Westring("docs\\src"), path, true));
    EXPECT_EQ(Utf8(path.Data()), "C:\\work\\docs\\src");
    ASSERT_TRUE(tree.FindDirectoryByName(Westring("DEEP"), path, true));
    EXPECT_EQ(Utf8(path.Data()), "C:\\work\\Src\\deep");
    EXPECT_FALSE(tree.FindDirectoryByName(Westring("DEEP"), path, false));
    EXPECT_FALSE(tree.FindDirectoryByName(Westring("nowhere"), path, true));
    TREENODE* other = tree.FindNode(Westring("C:\\other"), false);
    // Searching from other looks only below other, so "deep", which lies under work, is not found.
    ASSERT_TRUE(tree.FindDirectoryByNameFrom(other, Westring("docs"), path, true));
    EXPECT_EQ(Utf8(path.Data()), "C:\\other\\docs");
    EXPECT_FALSE(tree.FindDirectoryByNameFrom(other, Westring("deep"), path, true));
}

TEST_F(TreeLookup, PrefixSearchWrapsAndExpandFlagsKeepTheRoot) {
    TREENODE* work = tree.FindNode(Westring("C:\\work"), false);
    TREENODE* deep = tree.FindNode(Westring("C:\\work\\Src\\deep"), false);
    // The search starts after deep, finds nothing later in the tree and wraps to the start; "WO"
    // still matches work, so case is ignored.
    TREENODE* found = FindNextNodeByPrefix(tree.root, deep, Westring("WO"));
    EXPECT_EQ(found, work);  // nothing after deep: from the start
    found = FindNextNodeByPrefix(tree.root, work, Westring("d"));
    EXPECT_EQ(found, deep);
    EXPECT_EQ(FindNextNodeByPrefix(tree.root, work, Westring("zz")), nullptr);
    // Clearing expansion recursively leaves the root expanded, which keeps the top line showing.
    SetExpandedRecursive(tree.root, false);
    EXPECT_EQ(tree.root->expanded, 1);
    EXPECT_EQ(work->expanded, 0);
    EXPECT_EQ(deep->expanded, 0);
}

TEST(TreeSetKeys, CompareKeysMatchesBySerialWhenBothAreKnown) {
    CTreeSet set;
    struct TCase {
        TTreeKey a, b;
        int sign;
    };
    // When either serial is 0, the keys compare by letter; when both serials are known, only the
    // serials count. The last case shows that serials compare unsigned: 0x80000000 sorts above 1.
    const TCase cases[] = {
        {{'A', 0}, {'A', 99}, 0}, {{'A', 5}, {'B', 5}, 0}, {{'A', 5}, {'A', 6}, -1},          {{'A', 6}, {'A', 5}, 1},
        {{'A', 0}, {'B', 0}, -1}, {{'C', 0}, {'B', 7}, 1}, {{'A', 0x80000000u}, {'A', 1}, 1},
    };
    for (const TCase& c : cases) {
        int order = set.CompareKeys(&c.a, &c.b);
        // Maps any comparison result to -1, 0 or 1 so it can be checked against sign.
        EXPECT_EQ(order > 0   ? 1
                  : order < 0 ? -1
                              : 0,
                  c.sign)
            << c.a.driveLetter << c.a.volumeSerial << " " << c.b.driveLetter << c.b.volumeSerial;
    }
}

// 'D'/1234 gets the tree of 'C'/1234 because the serial is the same. 'E'/55 gets the tree of 'E'/0
// because a zero serial matches by letter.
TEST(TreeSetKeys, GetTreeSharesOneTreePerDisk) {
    TCONFIG saved = Config;
    TempDir dir;
    Config.TreeDir = ToWestring(dir.Path());
    CTreeSet set;
    CTree* c = set.GetTree('C', 1234);
    EXPECT_EQ(set.GetTree('C', 1234), c);
    EXPECT_EQ(set.GetTree('D', 1234), c);  // the same disk under another letter
    CTree* other = set.GetTree('C', 99);
    EXPECT_NE(other, c);
    CTree* byLetter = set.GetTree('E', 0);
    EXPECT_EQ(set.GetTree('E', 55), byLetter);
    EXPECT_NE(byLetter, c);
    ASSERT_NE(c->root, nullptr);
    EXPECT_EQ(c->isPrivate, 0);
    // Between keys that do not order transitively, a tree is still found.
    EXPECT_EQ(set.GetTree('C', 99), other);
    EXPECT_EQ(set.GetTree('E', 0), byLetter);
    Config = saved;
}

// InitPanelTree empties the slot. Replacing a tree taken from the set leaves it in the set, while
// the private CTree put in the slot is deleted when the slot is set to nullptr.
TEST(TreeSetKeys, ReplacingAPrivateTreeDeletesItASharedOneStays) {
    CTreeSet set;
    CTree* slot;
    InitPanelTree(&slot);
    EXPECT_EQ(slot, nullptr);
    CTree* shared = set.GetTree('Q', 0);
    SetPanelTree(&slot, shared);
    SetPanelTree(&slot, new CTree);  // the shared tree stays in the set
    EXPECT_EQ(set.GetTree('Q', 0), shared);
    SetPanelTree(&slot, nullptr);  // the private one goes (ASan would see a leak)
    EXPECT_EQ(slot, nullptr);
}

// Moves and renames in the tree of the left panel.
class TreeRename : public TreeFile {
protected:
    // Both panels of the pair point at this tree; TearDown clears the pointers before the tree is
    // destroyed.
    void SetUp() override {
        TreeFile::SetUp();
        LoadFrom(tree, Serial(7) + "0C:\n1a\n2b\n3c\n1d\n2e\n");
        pair[0].tree = &tree;
        pair[1].tree = &tree;
    }
    void TearDown() override {
        pair[0].tree = nullptr;
        pair[1].tree = nullptr;
        TreeFile::TearDown();
    }
    // Every node's depth is its parent's + 1 and every parent link matches.
    bool Consistent() {
        // Checks the invariant in every parent–child link, so a move that leaves stale depths or
        // parents fails.
        for (TREENODE* node = tree.root; node; node = node->NextInPreOrder(nullptr)) {
            for (TREENODE* child = node->firstChild; child; child = child->nextSibling)
                if (child->parent != node || child->depth != node->depth + 1)
                    return false;
        }
        return true;
    }

    TestPanelPair pair;
};

TEST_F(TreeRename, MovesRenamesOrDropsTheNode) {
    struct TCase {
        const char* from;
        const char* to;
        const char* outline;
    };
    // From top to bottom: a rename in place; a move under d; a move to the root; a target that
    // already has a node, or whose parent has no node, drops the source node; a move into its own
    // subtree and a move onto itself change nothing; an unknown source changes nothing.
    const TCase cases[] = {
        {"C:\\a\\b", "C:\\a\\B2", "0C: 1a<C: 2B2<a 3c<B2 1d<C: 2e<d"},
        {"C:\\a\\b", "C:\\d\\b", "0C: 1a<C: 1d<C: 2b<d 3c<b 2e<d"},
        {"C:\\a\\b", "C:\\b", "0C: 1b<C: 2c<b 1a<C: 1d<C: 2e<d"},
        {"C:\\a\\b", "C:\\d\\e", "0C: 1a<C: 1d<C: 2e<d"},            // the target has a node
        {"C:\\a\\b", "C:\\x\\y", "0C: 1a<C: 1d<C: 2e<d"},            // the new parent has none
        {"C:\\a", "C:\\a\\b\\a", "0C: 1a<C: 2b<a 3c<b 1d<C: 2e<d"},  // into itself
        {"C:\\a", "C:\\a", "0C: 1a<C: 2b<a 3c<b 1d<C: 2e<d"},
        {"C:\\none", "C:\\d\\x", "0C: 1a<C: 2b<a 3c<b 1d<C: 2e<d"},
    };
    for (const TCase& c : cases) {
        LoadFrom(tree, Serial(7) + "0C:\n1a\n2b\n3c\n1d\n2e\n");
        RenameTreeNode(Westring(c.from), Westring(c.to), 0);
        EXPECT_EQ(Outline(tree), c.outline) << c.from << " -> " << c.to;
        EXPECT_TRUE(Consistent()) << c.from << " -> " << c.to;
    }
}

// The left panel shows a tree view, so the rename is applied to the right panel's tree and the
// left tree keeps "a".
TEST_F(TreeRename, TheOtherPanelsTreeServesATreeView) {
    CTree right;
    right.SetKey('C', 7);
    LoadFrom(right, Serial(7) + "0C:\n1a\n");
    pair[0].viewStyle = VIEW_TREE;
    pair[1].tree = &right;
    RenameTreeNode(Westring("C:\\a"), Westring("C:\\z"), 0);
    EXPECT_EQ(Outline(right), "0C: 1z<C:");
    EXPECT_EQ(Outline(tree), "0C: 1a<C: 2b<a 3c<b 1d<C: 2e<d");
    pair[1].tree = nullptr;
}

TEST_F(TreeRename, AddPanelTreeChildAppendsOnceAndMarksTheTree) {
    // The new node sits under a at depth 2, after b's subtree, with a size of -1, and marks the
    // tree as changed. A second call returns the same node; an unknown parent, or a panel without
    // a tree, gives null.
    TREENODE* node = AddPanelTreeChild(&pair[0], Westring("C:\\a"), Westring("new"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->depth, 2u);
    EXPECT_EQ(node->size, -1);
    EXPECT_EQ(tree.changed, 1);
    EXPECT_EQ(Outline(tree), "0C: 1a<C: 2b<a 3c<b 2new<a 1d<C: 2e<d");
    EXPECT_EQ(AddPanelTreeChild(&pair[0], Westring("C:\\a"), Westring("new")), node);
    EXPECT_EQ(AddPanelTreeChild(&pair[0], Westring("C:\\zz"), Westring("new")), nullptr);
    pair[0].tree = nullptr;
    EXPECT_EQ(AddPanelTreeChild(&pair[0], Westring("C:\\a"), Westring("x")), nullptr);
}

// The tree view's lines.
class TreeLines : public TreeRename {};

// Past 32 levels a branch that goes on is marked at its own level, not at
// one 32 levels up: the line below the 35th level of a chain draws its bar
// there and nowhere else.
TEST_F(TreeLines, BranchMasksHoldEveryLevelOfADeepTree) {
    // A chain l1 to l35, then deep at depth 36 ('0' + 36) and sibling back at depth 35. That makes
    // 38 lines: the root, 35 links, deep and sibling.
    std::string records = Serial(7) + "0C:\n";
    for (int depth = 1; depth <= 35; depth++)
        records += char('0' + depth) + ("l" + std::to_string(depth)) + "\n";
    records += char('0' + 36) + std::string("deep\n") + char('0' + 35) + "sibling\n";
    LoadFrom(tree, records);
    tree.SortAll();
    FlattenTree(&pair[0], &tree);
    ASSERT_EQ(pair[0].entryCount, 38);
    EXPECT_EQ(Utf8(pair[0].entries[36]->name), "deep");
    // Bit k-1 marks that level k's branch goes on. Level 35 goes on to sibling, so bit 34 is set
    // on l35 and on deep, and no wrapped bit 2 (34 - 32) appears; sibling itself has nothing left
    // below it.
    EXPECT_EQ(pair[0].entries[36]->size, uint64_t(1) << 34);
    EXPECT_EQ(pair[0].entries[35]->size, uint64_t(1) << 34);
    EXPECT_EQ(pair[0].entries[37]->size, 0u);
}

TEST_F(TreeLines, FlattenShowsExpandedNodesWithTheirBranchMasks) {
    LoadFrom(tree, Serial(7) + "0C:\n1a\n2b\n3c\n2f\n1d\n2e\n");
    tree.SortAll();
    FlattenTree(&pair[0], &tree);
    EXPECT_EQ(Names(pair[0]), "C: a b c f d e");
    // Order C: a b c f d e. a has 1 because d follows at level 1; b and c have 3 because f follows
    // at level 2 as well; f has 1 because level 2 ends there; d and e have 0. size holds the mask
    // and sizeFromTree the depth.
    const uint64_t masks[] = {0, 1, 3, 3, 1, 0, 0};
    const int depths[] = {0, 1, 2, 3, 2, 1, 2};
    for (int i = 0; i < pair[0].entryCount; i++) {
        EXPECT_EQ(pair[0].entries[i]->size, masks[i]) << i;
        EXPECT_EQ(pair[0].entries[i]->sizeFromTree, depths[i]) << i;
        EXPECT_EQ(pair[0].entries[i]->attributes, FILE_ATTRIBUTE_DIRECTORY);
    }
    EXPECT_EQ(Utf8(GetTreeLinePath(&pair[0], 3).Data()), "C:\\a\\b\\c");
    EXPECT_EQ(Utf8(GetTreeLinePath(&pair[0], 0).Data()), "C:\\");
    EXPECT_EQ(GetTreeLinePath(&pair[0], 99).Length(), 0);

    // Collapsing a hides b, c and f.
    tree.FindNode(Westring("C:\\a"), false)->expanded = 0;
    FlattenTree(&pair[0], &tree);
    EXPECT_EQ(Names(pair[0]), "C: a d e");
}

TEST_F(TreeLines, ShowTreeInPanelMarksTheNodeAndCentresALongList) {
    // Forty children n00 to n39 under the root, so child nN is line N+1 of 41 in a view of 10
    // rows.
    std::string records = "0C:\n";
    for (int i = 0; i < 40; i++)
        records += "1n" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\n";
    LoadFrom(tree, Serial(7) + records);
    tree.SortAll();
    TREENODE* early = tree.FindNode(Westring("C:\\n02"), false);
    ShowTreeInPanel(&pair[0], &tree, early, 10);
    EXPECT_EQ(pair[0].topIndex, 0);
    EXPECT_EQ(pair[0].cursorRow, 3);
    EXPECT_EQ(pair[0].entries[3]->tagged, 1);
    TREENODE* middle = tree.FindNode(Westring("C:\\n20"), false);
    ShowTreeInPanel(&pair[0], &tree, middle, 10);
    EXPECT_EQ(pair[0].CursorIndex(), 21);
    EXPECT_EQ(pair[0].cursorRow, 4);
    TREENODE* last = tree.FindNode(Westring("C:\\n38"), false);
    ShowTreeInPanel(&pair[0], &tree, last, 10);
    EXPECT_EQ(pair[0].CursorIndex(), 39);
    EXPECT_EQ(pair[0].topIndex, 31);  // the view ends with the last line
}

// The tree follows what a panel read.
class TreeSync : public ::testing::Test {
protected:
    // Makes real folders keep, Case and case; on a file system that ignores case, the second of
    // the two case folders may not appear. The tree's key is base's drive letter with serial 11.
    void SetUp() override {
        saved = Config;
        Config.TreeDir = ToWestring(treeDir.Path());
        Config.ExpandedTrees = 1;
        base = ToWestring(dir.Path());
        for (const char* name : {"keep", "Case", "case"})
            CreateDirectoryW(dir.Join(W(name)).c_str(), nullptr);
        tree.SetKey(char(base[0]), 11);
        tree.isPrivate = 0;
        std::string records = "0X:\n";
        // The path of the folder as nodes from the root down.
        Westring rest = base.Mid(3, base.Length() - 3);
        int depth = 1;
        while (!rest.IsEmpty()) {
            int slash = rest.Find('\\');
            Westring part = slash < 0 ? rest : rest.Left(slash);
            records += std::string(1, char('0' + depth++)) + Utf8(part.Data()) + "\n";
            rest = slash < 0 ? Westring() : rest.Mid(slash + 1, rest.Length() - slash - 1);
        }
        records += std::string(1, char('0' + depth)) + "gone\n";
        records += std::string(1, char('0' + depth)) + "keep\n";
        LoadFrom(tree, Serial(11) + records);
        panel.isOn = 1;
        panel.filter = Westring("*");
        ASSERT_TRUE(SetPanelPath(&panel, base));
    }
    void TearDown() override {
        panel.tree = nullptr;
        Config = saved;
    }

    // Sorted so the comparison does not depend on the order of children in the tree.
    std::string Children() {
        TREENODE* node = tree.FindNode(base, false);
        std::vector<std::string> names;
        for (TREENODE* child = node ? node->firstChild : nullptr; child; child = child->nextSibling)
            names.push_back(Utf8(child->name.Data()));
        std::sort(names.begin(), names.end());
        std::string out;
        for (const std::string& name : names)
            out += (out.empty() ? "" : " ") + name;
        return out;
    }

    TCONFIG saved;
    TempDir dir;
    TempDir treeDir;
    Westring base;
    CTree tree;
    CPanel panel;
};

TEST_F(TreeSync, ReadingADirectoryBringsItsChildrenInLineAndSaves) {
    // After the read, syncing removes gone, adds the case folders and keeps keep. A second sync
    // finds nothing to change and returns false.
    ReadPanelDirectory(&panel);
    SetPanelTree(&panel.tree, &tree);
    ASSERT_TRUE(SyncTreeWithPanel(&panel));
    // If "CASE" cannot be found, the file system tells case apart, so both Case and case exist as
    // folders.
    bool caseSensitive = GetFileAttributesW(dir.Join(W("CASE")).c_str()) == INVALID_FILE_ATTRIBUTES;
    EXPECT_EQ(Children(), caseSensitive ? "Case case keep" : "Case keep");
    EXPECT_FALSE(SyncTreeWithPanel(&panel));  // nothing left to change
    // The tree was saved: the file holds the new children.
    std::string bytes =
        qvtest::ReadFileBytes(treeDir.Join(W("qv2tree") + qvtest::WString(1, WCHAR(base[0])) + W(".dat")));
    EXPECT_NE(bytes.find("keep\n"), std::string::npos);
    EXPECT_EQ(bytes.find("gone\n"), std::string::npos);
}

TEST_F(TreeSync, NothingForATreeViewOrWithoutANode) {
    SetPanelTree(&panel.tree, &tree);
    panel.viewStyle = VIEW_TREE;
    // A panel in tree view is not synced.
    EXPECT_FALSE(SyncTreeWithPanel(&panel));
    panel.viewStyle = VIEW_FULL;
    ASSERT_TRUE(SetPanelPath(&panel, base + Westring("\\keep")));
    // keep has a node, so the added subdirectory name "new" makes the sync report a change; under
    // "nowhere" no node exists and nothing happens.
    panel.subdirectoryNames.InsertCopy(Westring("new"));
    EXPECT_TRUE(SyncTreeWithPanel(&panel));  // keep has a node: new is added
    ASSERT_TRUE(SetPanelPath(&panel, base + Westring("\\nowhere")));
    EXPECT_FALSE(SyncTreeWithPanel(&panel));
}

}  // namespace
