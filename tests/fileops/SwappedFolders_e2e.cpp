// Folders swapped for links while a question of a file command is open: the
// panel's own folder under F8, F5 and F6, and the destination folders of a
// move under its overwrite question. A command acts only inside the folders
// it opened and checked; when the panel's folder is another than the one it
// listed, it says so and does nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/fileops/PanelPairTest.h"

namespace {

const char* const PanelFolderReplaced = "Directory was replaced since it was listed; nothing done";

class SwappedFoldersTest : public qvtest::PanelPairTest {
protected:
    // The same names in `folder`: a folder "sub" with a file, and three files.
    void MakeNames(const std::string& folder, const std::string& mark) {
        MakeFolder(folder);
        MakeFolder(folder + "/sub");
        Write(folder + "/sub/f.txt", "f of " + mark);
        for (const char* name : {"a.txt", "b.txt", "keep.txt"}) {
            Write(folder + "/" + name, std::string(name) + " of " + mark);
        }
    }

    // `name` renamed to `away` and a link to `target` put in its place.
    void SwapForLink(const std::string& name, const std::string& away, const std::string& target) {
        ASSERT_EQ(0, rename(PathOf(name).c_str(), PathOf(away).c_str())) << name;
        ASSERT_EQ(0, symlink(PathOf(target).c_str(), PathOf(name).c_str())) << name;
    }

    // One case of the panel folder's swap: the command `key` on the tagged
    // names (or the cursor's), p swapped while `question` is open.
    void SwapUnderQuestion(int key, const std::vector<std::string>& tagged, const char* cursor,
                           const char* question) {
        MakeNames("work/p", "p");
        MakeNames("work/twin", "twin");
        const std::vector<std::string> listed = TreeState("work/p");
        const std::vector<std::string> twin = TreeState("work/twin");
        StartPair("", "T:\\work\\p");
        for (const std::string& name : tagged) {
            Tag(name);
        }
        if (cursor != nullptr) {
            GoTo(cursor);
        }
        host->SendKey(key);
        ASSERT_TRUE(Shows(question)) << host->ScreenText();
        SwapForLink("work/p", "work/p-moved", "work/twin");
        host->SendKey(KEY_ENTER);
        if (key == KEY_F8 && !tagged.empty()) {
            Press("You are deleting 2 selected files from", KEY_ENTER);
        }
        ASSERT_TRUE(Shows(PanelFolderReplaced)) << host->ScreenText();
        // The message names the folder on the line under it (the box may
        // reach the screen in more than one piece: wait for the whole box).
        EXPECT_TRUE(host->WaitFor([](const qvhost::ScreenModel& screen) {
            const int row = RowOf(screen, PanelFolderReplaced);
            return row >= 0 && screen.RowText(row + 1).find("T:\\work\\p") != std::string::npos;
        })) << host->ScreenText();
        host->SendKey(KEY_ENTER);
        Settle(PanelFolderReplaced);
        EXPECT_EQ(twin, TreeState("work/twin"));
        EXPECT_EQ(listed, TreeState("work/p-moved"));
        EXPECT_TRUE(TreeState("right").empty());
    }

    // F6 of T:\work\tree into U:\p, the folder `swapped` (below "right")
    // swapped for a link to the canary under the overwrite question.
    void MoveUnderOverwriteQuestion(const std::string& swapped, const std::string& landing) {
        MakeFolder("work/tree");
        Write("work/tree/f.txt", "new");
        MakeFolder("right/p");
        MakeFolder("right/p/tree");
        Write("right/p/tree/f.txt", "old");
        MakeFolder("canary");
        MakeFolder("canary/tree");
        Write("canary/f.txt", "canary");
        Write("canary/tree/f.txt", "canary");
        const std::vector<std::string> canary = TreeState("canary");
        StartPair();
        GoTo("tree");
        host->SendKey(KEY_F6);
        ASSERT_TRUE(Shows("Move/Rename \"tree\" to")) << host->ScreenText();
        host->SendText("U:\\p\\");
        host->SendKey(KEY_ENTER);
        ASSERT_TRUE(Shows("File already exists, Overwrite?")) << host->ScreenText();
        const std::string link = std::string("right/") + swapped;
        const std::string away = link.substr(0, link.find_last_of('/')) + "/moved";
        SwapForLink(link, away, "canary");
        host->SendKey(KEY_ENTER);
        Settle("Overwrite?");
        EXPECT_EQ(canary, TreeState("canary"));
        EXPECT_EQ("new", Read(landing));
        EXPECT_FALSE(Exists("work/tree/f.txt"));
    }

    // F5 of the tagged `tagged` of T:\work\p to U:\, where `existing` (below
    // "right") is there already: while its "Overwrite?" is open, `swapped`
    // (below the root) is renamed and a link to `canary` put in its place.
    // The canary's state before, for the caller to compare with once the
    // copy is done.
    std::vector<std::string> CopyUnderOverwriteQuestion(const std::vector<std::string>& tagged,
                                                        const std::string& existing, const std::string& swapped,
                                                        const std::string& canary) {
        const std::vector<std::string> before = TreeState(canary);
        StartPair("", "T:\\work\\p");
        for (const std::string& name : tagged) {
            Tag(name);
        }
        host->SendKey(KEY_F5);
        Press("Copy 2 files to", KEY_ENTER);
        EXPECT_TRUE(Shows("File already exists, Overwrite?")) << host->ScreenText();
        EXPECT_TRUE(Shows("U:\\" + existing)) << host->ScreenText();
        SwapForLink(swapped, swapped + "-moved", canary);
        host->SendKey(KEY_ENTER);
        EXPECT_TRUE(Gone("Overwrite?")) << host->ScreenText();
        return before;
    }
};

// F8, F5 and F6 on the entries of T:\work\p: while the command's first
// question is open, p is renamed and a link to a folder holding the same
// names takes its place. Nothing is deleted, copied or moved, neither in the
// folder the link leads to nor in the one moved away, and the user is told.
TEST_F(SwappedFoldersTest, APanelFolderSwappedWhileTheQuestionIsOpenIsToldAndLeftAlone) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "wine 8 makes no symbolic link";
    }
    struct Case {
        const char* what;
        int key;
        std::vector<std::string> tagged;  // none: the cursor's entry
        const char* cursor;
        const char* question;
    } cases[] = {
        {"F8 on a folder", KEY_F8, {}, "sub", "Do you wish to delete"},
        {"F8 on a file", KEY_F8, {}, "a.txt", "Do you wish to delete"},
        {"F8 on tagged files", KEY_F8, {"a.txt", "b.txt"}, nullptr, "You have selected 2 files"},
        {"F5 on tagged files", KEY_F5, {"a.txt", "b.txt"}, nullptr, "Copy 2 files to"},
        {"F6 on tagged files", KEY_F6, {"a.txt", "b.txt"}, nullptr, "Move 2 files to"},
        {"F6 on a folder", KEY_F6, {}, "sub", "Move/Rename \"sub\" to"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SwapUnderQuestion(c.key, c.tagged, c.cursor, c.question);
        Reset({"work", "right"});
    }
}

// F6 of T:\work\tree into U:\p, where p\tree holds a file of the same name:
// while "File already exists, Overwrite?" is open, p\tree (or p) is renamed
// and a link to a canary folder takes its place. OK moves the file into the
// folder the move opened (where it went), never through the link.
TEST_F(SwappedFoldersTest, AMoveOverwritesOnlyInTheDestinationFoldersItOpened) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "wine 8 makes no symbolic link";
    }
    struct Case {
        const char* swapped;  // below "right"
        const char* landing;  // where the moved file is found afterwards
    } cases[] = {
        {"p/tree", "right/p/moved/f.txt"},
        {"p", "right/moved/tree/f.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.swapped);
        MoveUnderOverwriteQuestion(c.swapped, c.landing);
        Reset({"work", "right", "canary"});
    }
}

// F5 of tagged entries of T:\work\p to U:\: while the "Overwrite?" of the
// first entry is open, a folder on the way to the later ones is renamed and a
// link to a canary holding the same names put in its place. The later
// entries are read from the folder the command opened, never through the
// link; an entry that is itself another by now is not copied, and the user
// is told so in the " Copy Failures " list.
TEST_F(SwappedFoldersTest, ACopyReadsLaterEntriesOnlyInThePanelFolderItOpened) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "wine 8 makes no symbolic link";
    }
    // The panel's folder, its parent, and a tagged folder of it.
    MakeNames("work/p", "p");
    MakeNames("twin", "twin");
    MakeFolder("canary");
    MakeNames("canary/p", "twin");
    for (const char* folder : {"work/p", "twin", "canary/p"}) {
        MakeFolder(std::string(folder) + "/dir");
        Write(std::string(folder) + "/dir/f.txt", std::string("dir of ") + folder);
    }
    // The panel's folder, then its parent, swapped while a.txt is asked about.
    const struct {
        const char* swapped;
        const char* canary;
    } folders[] = {{"work/p", "twin"}, {"work", "canary"}};
    for (const auto& c : folders) {
        SCOPED_TRACE(c.swapped);
        Write("right/a.txt", "old");
        const std::vector<std::string> canary =
            CopyUnderOverwriteQuestion({"a.txt", "b.txt"}, "a.txt", c.swapped, c.canary);
        // The copy's end: the second file in place.
        EXPECT_TRUE(Eventually([&] { return Exists("right/b.txt"); })) << host->ScreenText();
        Settle("Copying");
        EXPECT_EQ(canary, TreeState(c.canary));
        EXPECT_EQ("a.txt of p", Read("right/a.txt"));
        EXPECT_EQ("b.txt of p", Read("right/b.txt"));
        EXPECT_EQ(2u, TreeState("right").size());
        // The swap undone and the destination emptied for the next case.
        host.reset();
        std::filesystem::remove(PathOf(c.swapped));
        ASSERT_EQ(0, rename(PathOf(std::string(c.swapped) + "-moved").c_str(), PathOf(c.swapped).c_str()));
        std::filesystem::remove_all(PathOf("right"));
        MakeFolder("right");
    }
    MakeFolder("right/dir");
    Write("right/dir/f.txt", "old");
    const std::vector<std::string> canary =
        CopyUnderOverwriteQuestion({"dir", "sub"}, "dir\\f.txt", "work/p/sub", "twin/sub");
    ASSERT_TRUE(Shows(" Copy Failures ")) << host->ScreenText();
    EXPECT_EQ("dir of work/p", Read("right/dir/f.txt"));
    EXPECT_FALSE(Exists("right/sub")) << "a link, or the canary's folder, was copied";
    EXPECT_FALSE(IsLink("right/sub"));
    EXPECT_TRUE(Shows("changed since it was listed; not copied")) << host->ScreenText();
    EXPECT_NE(std::string::npos, host->ScreenText().find("sub")) << host->ScreenText();
    host->SendKey(KEY_ENTER);
    Settle(" Copy Failures ");
    EXPECT_EQ(canary, TreeState("twin/sub"));
}

// F5 of tagged files into U:\dest, where the first is there already: while
// its "Overwrite?" is open, dest is renamed and a link to a canary holding
// the same name put in its place. OK writes nothing through the link: the
// files go only into the folder the command opened, which is no longer at
// that name, so they are listed as not copied.
TEST_F(SwappedFoldersTest, ACopyWritesOnlyIntoTheDestinationFolderItOpened) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "wine 8 makes no symbolic link";
    }
    MakeNames("work/p", "p");
    MakeFolder("right/dest");
    Write("right/dest/a.txt", "old");
    MakeFolder("canary");
    Write("canary/a.txt", "canary");
    const std::vector<std::string> canary = TreeState("canary");
    StartPair("", "T:\\work\\p");
    Tag("a.txt");
    Tag("b.txt");
    host->SendKey(KEY_F5);
    ASSERT_TRUE(Shows("Copy 2 files to")) << host->ScreenText();
    host->SendText("U:\\dest\\");
    host->SendKey(KEY_ENTER);
    ASSERT_TRUE(Shows("File already exists, Overwrite?")) << host->ScreenText();
    SwapForLink("right/dest", "right/dest-moved", "canary");
    host->SendKey(KEY_ENTER);
    ASSERT_TRUE(Shows(" Copy Failures ")) << host->ScreenText();
    EXPECT_TRUE(Shows("its folder was replaced meanwhile; not copied there")) << host->ScreenText();
    host->SendKey(KEY_ENTER);
    Settle(" Copy Failures ");
    EXPECT_EQ(canary, TreeState("canary"));
    EXPECT_EQ("old", Read("right/dest-moved/a.txt"));
    EXPECT_FALSE(Exists("right/dest-moved/b.txt"));
}

// A script's moveFile, the move of one item named by its path: T:\work\tree
// (or T:\work\f.txt) to T:\dest, where a folder tree holding f.txt (a file
// f.txt) is already. While "File already exists, Overwrite?" is open, the
// source's folder, the destination's folder or a merged folder is renamed
// and a link to a canary holding the same names put in its place. OK moves
// nothing through the link and nothing out of the folders moved away: the
// user is told, the canary keeps every byte, both files stay as they were.
TEST_F(SwappedFoldersTest, AMoveByPathActsOnlyWhileItsFoldersAreTheOnesItOpened) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "wine 8 makes no symbolic link";
    }
    struct Case {
        const char* item;     // below work, moved to dest
        const char* swapped;  // below the root
        const char* canary;   // what the link leads to
    } cases[] = {
        {"tree", "dest", "canary"},
        {"tree", "dest/tree", "canary/tree"},
        {"tree", "work", "canary"},
        {"tree", "work/tree", "canary/tree"},
        {"f.txt", "dest", "canary"},
        {"f.txt", "work", "canary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + ", " + c.swapped + " swapped");
        for (const char* side : {"work", "dest", "canary"}) {
            const std::string mark = std::string(side) == "work" ? "new" : side;
            std::filesystem::create_directories(PathOf(std::string(side) + "/tree"));
            Write(std::string(side) + "/f.txt", mark);
            Write(std::string(side) + "/tree/f.txt", mark);
        }
        const std::vector<std::string> canary = TreeState("canary");
        const std::string item = c.item;
        Write("t.qvs", "println(moveFile(\"T:\\\\work\\\\" + item + "\", \"T:\\\\dest\\\\" + item + "\"));\n");
        Launch(Options({"-l", "T:\\work", "-s", "T:\\t.qvs", ">T:\\o.txt"}));
        ASSERT_TRUE(Shows("File already exists, Overwrite?")) << host->ScreenText();
        SwapForLink(c.swapped, std::string(c.swapped) + "-moved", c.canary);
        host->SendKey(KEY_ENTER);
        EXPECT_TRUE(Shows("Directory was replaced meanwhile")) << host->ScreenText();
        host->SendKey(KEY_ENTER);
        EXPECT_EQ(0, host->WaitExit()) << host->ScreenText();
        EXPECT_EQ("false\r\n", Read("o.txt"));
        EXPECT_EQ(canary, TreeState("canary"));
        // Each file where it was, in the folder moved away where it was that.
        const std::string file = item == "tree" ? "/tree/f.txt" : "/f.txt";
        auto at = [&](const std::string& folder) {
            const std::string path = folder + file;
            const std::string swapped = c.swapped;
            const bool under = path.compare(0, swapped.size() + 1, swapped + "/") == 0;
            return under ? swapped + "-moved" + path.substr(swapped.size()) : path;
        };
        EXPECT_EQ("new", Read(at("work")));
        EXPECT_EQ("dest", Read(at("dest")));
        Reset({"work", "right", "dest", "canary", "work-moved", "dest-moved", "work/tree-moved", "dest/tree-moved"});
    }
}

}  // namespace
