// The folder tree of an archive for a panel's tree view: one node per folder,
// whether or not the archive has a member for it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/panels/Tree.h"
#include "archive/ArchiveCommands.h"
#include "tests/archive/ArchiveTestSupport.h"

namespace {

using qvtest::Utf8;

// The tree as indented lines, depth-first.
void Lines(const TREENODE* node, std::string& out) {
    for (; node != nullptr; node = node->nextSibling) {
        out += std::string(node->depth * 2, ' ') + Utf8(node->name) + "\n";
        Lines(node->firstChild, out);
    }
}

TEST(ArchiveFolderTree, EveryFolderOnceSortedUnderTheArchivesPath) {
    qvtest::ZipBuilder zip;
    zip.Add("top.txt", 1, 1);
    zip.Add("b/x/deep.txt", 1, 1);
    zip.Add("a/one.txt", 1, 1);
    zip.Add("b/y/", 0, 0);
    zip.Add("b/x/more.txt", 1, 1);
    zip.Add("B/other.txt", 1, 1);  // another folder than b
    qvtest::ByteArchive file(zip.Bytes(), "x.zip");
    ASSERT_EQ(0, file.archive->status);
    CTree* tree = BuildArchiveFolderTree(static_cast<const CArchive*>(file.archive));
    ASSERT_NE(nullptr, tree);
    ASSERT_NE(nullptr, tree->root);
    EXPECT_TRUE(tree->isPrivate);
    EXPECT_EQ(0xFFFFFFFFu, tree->VolumeSerial());
    EXPECT_EQ(1, tree->root->expanded);
    std::string lines;
    Lines(tree->root->firstChild, lines);
    EXPECT_EQ(Utf8(file.path), Utf8(tree->root->name));
    EXPECT_EQ("  B\n  a\n  b\n    x\n    y\n", lines);
    delete tree;
}

// Many folders side by side and one folder deep down, each met by many
// members: every folder once, in order, under the folder that holds it.
TEST(ArchiveFolderTree, ManyFoldersAndManyMembersOfOneFolderEachGiveOneNode) {
    const int many = 20000;
    qvtest::ZipBuilder zip;
    std::string deep;
    for (int i = 0; i < 30; i++)
        deep += "d/";
    for (int i = many - 1; i >= 0; i--) {
        char name[24];
        std::snprintf(name, sizeof name, "f%05d/x", i);
        zip.Add(name, 1, 1);
        zip.Add(deep + "x", 1, 1);
        zip.Add("F00007/y", 1, 1);  // a spelling of its own: another folder
    }
    qvtest::ByteArchive file(zip.Bytes(), "many.zip");
    ASSERT_EQ(0, file.archive->status);
    CTree* tree = BuildArchiveFolderTree(static_cast<const CArchive*>(file.archive));
    ASSERT_NE(nullptr, tree);
    std::vector<std::string> top;
    for (const TREENODE* node = tree->root->firstChild; node != nullptr; node = node->nextSibling)
        top.push_back(Utf8(node->name));
    ASSERT_EQ(size_t(many + 2), top.size());
    EXPECT_EQ("F00007", top[0]);
    EXPECT_EQ("d", top[1]);
    for (int i = 0; i < many; i += 997) {
        char name[24];
        std::snprintf(name, sizeof name, "f%05d", i);
        EXPECT_EQ(name, top[size_t(i) + 2]);
    }
    int depth = 0;
    const TREENODE* node = tree->root->firstChild->nextSibling;
    for (; node != nullptr; node = node->firstChild) {
        EXPECT_EQ("d", Utf8(node->name));
        depth++;
        if (depth > 1) {
            EXPECT_EQ(nullptr, node->nextSibling) << depth;  // the only folder there
        }
    }
    EXPECT_EQ(30, depth);
    delete tree;
}

}  // namespace
