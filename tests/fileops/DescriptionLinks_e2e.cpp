// The description file of a folder that another user can write: a
// descript.ion that is a link is neither read through nor written through
// by F8, F6 or F5 of a described file (the folder's descriptions are left
// alone then), and a line moved into a destination folder that is swapped
// for a link while a question is open goes into the folder the move opened,
// never into the one the link leads to.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fileops/PanelPairTest.h"

namespace {

const char CanaryLines[] = "a.txt the owner's secret line\r\nkeep.txt another\r\n";

class DescriptionLinksTest : public qvtest::PanelPairTest {
protected:
    void LinkTo(const std::string& name, const std::string& target) {
        ASSERT_EQ(0, symlink(PathOf(target).c_str(), PathOf(name).c_str())) << name;
    }
};

// The source's or the destination's descript.ion is a link to a file of
// lines that names the same files (a root-only file, say). F8, F6 and F5 of
// a.txt: the linked file keeps its bytes and no line of it arrives anywhere;
// the link stays a link. A destination whose descript.ion is a link gets no
// line either, and the source's real file still loses the moved file's line.
TEST_F(DescriptionLinksTest, ALinkedDescriptionFileIsNeitherReadNorWrittenThrough) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "wine 8 makes no symbolic link";
    }
    struct Case {
        const char* what;
        int key;
        const char* question;
        bool linkAtDestination;  // else at the source
        const char* sourceLinesAfter;  // the source's real file, when it has one
    } cases[] = {
        {"F8, linked at the source", KEY_F8, "Do you wish to delete", false, nullptr},
        {"F6, linked at the source", KEY_F6, "Move/Rename \"a.txt\" to", false, nullptr},
        {"F5, linked at the source", KEY_F5, "Copy \"a.txt\" to", false, nullptr},
        {"F6, linked at the destination", KEY_F6, "Move/Rename \"a.txt\" to", true, "keep.txt mine\r\n"},
        {"F5, linked at the destination", KEY_F5, "Copy \"a.txt\" to", true,
         "a.txt my own line\r\nkeep.txt mine\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("canary.ion", CanaryLines);
        ASSERT_EQ(0, chmod(PathOf("canary.ion").c_str(), 0600));
        Write("work/a.txt", "a");
        Write("work/keep.txt", "k");
        if (c.linkAtDestination) {
            Write("work/descript.ion", "a.txt my own line\r\nkeep.txt mine\r\n");
            LinkTo("right/descript.ion", "canary.ion");
        } else {
            LinkTo("work/descript.ion", "canary.ion");
        }
        StartPair();
        GoTo("a.txt");
        host->SendKey(c.key);
        ASSERT_TRUE(Shows(c.question)) << host->ScreenText();
        host->SendKey(KEY_ENTER);
        Settle(c.question);
        if (c.key == KEY_F8) {
            ASSERT_TRUE(Eventually([&] { return !Exists("work/a.txt"); })) << host->ScreenText();
        } else {
            ASSERT_TRUE(Eventually([&] { return Exists("right/a.txt"); })) << host->ScreenText();
        }
        // The description lines follow the file within the command, which
        // Settle saw end.
        EXPECT_EQ(CanaryLines, Read("canary.ion"));
        struct stat st;
        ASSERT_EQ(0, stat(PathOf("canary.ion").c_str(), &st));
        EXPECT_EQ(0600u, st.st_mode & 07777);
        EXPECT_TRUE(IsLink(c.linkAtDestination ? "right/descript.ion" : "work/descript.ion"));
        if (!c.linkAtDestination) {
            // Nothing read through the link arrives at the destination.
            EXPECT_FALSE(Exists("right/descript.ion"));
        } else {
            // The source's own file loses the line of a file moved away.
            Eventually([&] { return Read("work/descript.ion") == c.sourceLinesAfter; });
            EXPECT_EQ(c.sourceLinesAfter, Read("work/descript.ion"));
        }
        Reset({"work", "right", "canary.ion"});
    }
}

// F6 of T:\work\tree into U:\p, where p\tree exists: the files move one by
// one and their description lines with them. While "File already exists,
// Overwrite?" is open, p\tree is renamed and a link to a canary folder takes
// its place: the moved file's line goes into the folder the move opened (now
// p\moved), and the canary gets no description file.
TEST_F(DescriptionLinksTest, ALineFollowsTheMoveIntoTheFolderItOpenedNotThroughALink) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "wine 8 makes no symbolic link";
    }
    MakeFolder("work/tree");
    Write("work/tree/f.txt", "new");
    Write("work/tree/descript.ion", "f.txt the f file\r\n");
    MakeFolder("right/p");
    MakeFolder("right/p/tree");
    Write("right/p/tree/f.txt", "old");
    MakeFolder("canary");
    Write("canary/f.txt", "canary");
    const std::vector<std::string> canary = TreeState("canary");
    StartPair();
    GoTo("tree");
    host->SendKey(KEY_F6);
    ASSERT_TRUE(Shows("Move/Rename \"tree\" to")) << host->ScreenText();
    host->SendText("U:\\p\\");
    host->SendKey(KEY_ENTER);
    ASSERT_TRUE(Shows("File already exists, Overwrite?")) << host->ScreenText();
    ASSERT_EQ(0, rename(PathOf("right/p/tree").c_str(), PathOf("right/p/moved").c_str()));
    LinkTo("right/p/tree", "canary");
    host->SendKey(KEY_ENTER);
    Settle("Overwrite?");
    ASSERT_TRUE(Eventually([&] { return Read("right/p/moved/f.txt") == "new"; })) << host->ScreenText();
    EXPECT_EQ(canary, TreeState("canary"));
    EXPECT_FALSE(Exists("canary/descript.ion"));
    EXPECT_EQ("f.txt the f file\r\n", Read("right/p/moved/descript.ion"));
}

// Shift+F8 keeps the folder holding the typed name open over its questions.
// While the last one is open, that folder is renamed and a link to a canary
// folder with a descript.ion of the same names takes its place: the entry
// goes from the folder that was opened, its line goes from that folder's
// descript.ion, and the canary's file keeps every byte. A file, an empty
// folder and a tree (swapped at "Delete tree?").
TEST_F(DescriptionLinksTest, ShiftF8DropsTheLineInTheFolderItOpenedNotThroughALink) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "wine 8 makes no symbolic link";
    }
    const char Lines[] = "a.txt the file\r\nd the empty one\r\nt the tree\r\nkeep.txt stays\r\n";
    struct Case {
        const char* name;
        bool tree;
        const char* linesAfter;
    } cases[] = {
        {"a.txt", false, "d the empty one\r\nt the tree\r\nkeep.txt stays\r\n"},
        {"d", false, "a.txt the file\r\nt the tree\r\nkeep.txt stays\r\n"},
        {"t", true, "a.txt the file\r\nd the empty one\r\nkeep.txt stays\r\n"},
    };
    StartPair();
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string n = std::to_string(round++);
        const std::string folder = "work/p" + n;
        MakeFolder(folder);
        Write(folder + "/a.txt", "a");
        Write(folder + "/keep.txt", "k");
        MakeFolder(folder + "/d");
        MakeFolder(folder + "/t");
        Write(folder + "/t/inner.txt", "i");
        Write(folder + "/descript.ion", Lines);
        MakeFolder("canary" + n);
        Write("canary" + n + "/descript.ion", Lines);
        host->SendKey(KEY_SHIFT_F8);
        ASSERT_TRUE(Shows("Delete the file:")) << host->ScreenText();
        host->SendText("T:\\work\\p" + n + "\\" + c.name);
        host->SendKey(KEY_ENTER);
        ASSERT_TRUE(Shows("Do you wish to delete")) << host->ScreenText();
        if (c.tree) {
            host->SendKey(KEY_ENTER);
            ASSERT_TRUE(Shows("Delete tree?")) << host->ScreenText();
            host->SendText("yes");
        }
        ASSERT_EQ(0, rename(PathOf(folder).c_str(), PathOf("work/moved" + n).c_str()));
        LinkTo(folder, "canary" + n);
        host->SendKey(KEY_ENTER);
        const std::string gone = "work/moved" + n + "/" + c.name;
        ASSERT_TRUE(Eventually([&] { return !Exists(gone); })) << host->ScreenText();
        // The description lines are written after the file went.
        ASSERT_TRUE(PanelsTakeKeysAgain()) << host->ScreenText();
        EXPECT_EQ(Lines, Read("canary" + n + "/descript.ion"));
        EXPECT_EQ(c.linesAfter, Read("work/moved" + n + "/descript.ion"));
        EXPECT_EQ("k", Read("work/moved" + n + "/keep.txt"));
    }
}

// F5 of T:\work\tree into p on another file system (/dev/shm, reached as
// C:), where p\tree exists: while "File already exists, Overwrite?" is
// open, p\tree is renamed and a link to a canary folder holding a
// descript.ion takes its place. The copied file lands in the folder the copy
// opened, and the canary's description file keeps its bytes.
TEST_F(DescriptionLinksTest, ACopiedLineGoesIntoTheFolderItOpenedNotThroughALink) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "wine 8 makes no symbolic link";
    }
    const std::string other = "/dev/shm/qvdesc-" + std::to_string(getpid());
    std::filesystem::remove_all(other);
    ASSERT_TRUE(std::filesystem::create_directories(other + "/p/tree"));
    struct Cleanup {
        std::string path;
        ~Cleanup() { std::filesystem::remove_all(path); }
    } cleanup{other};
    {
        std::ofstream old(other + "/p/tree/f.txt", std::ios::binary);
        old << "old";
    }
    MakeFolder("work/tree");
    Write("work/tree/f.txt", "new");
    Write("work/tree/descript.ion", "f.txt the f file\r\n");
    MakeFolder("canary");
    Write("canary/descript.ion", CanaryLines);
    const std::vector<std::string> canary = TreeState("canary");
    StartPair();
    GoTo("tree");
    host->SendKey(KEY_F5);
    ASSERT_TRUE(Shows("Copy \"tree\" to")) << host->ScreenText();
    host->SendText("C:" + other + "\\p\\");
    host->SendKey(KEY_ENTER);
    ASSERT_TRUE(Shows("File already exists, Overwrite?")) << host->ScreenText();
    ASSERT_EQ(0, rename((other + "/p/tree").c_str(), (other + "/p/moved").c_str()));
    ASSERT_EQ(0, symlink(PathOf("canary").c_str(), (other + "/p/tree").c_str()));
    host->SendKey(KEY_ENTER);
    Settle("Overwrite?");
    auto readOther = [&](const std::string& name) {
        std::ifstream in(other + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    ASSERT_TRUE(Eventually([&] { return readOther("p/moved/f.txt") == "new"; })) << host->ScreenText();
    EXPECT_EQ(canary, TreeState("canary"));
    EXPECT_EQ(CanaryLines, Read("canary/descript.ion"));
}

}  // namespace
