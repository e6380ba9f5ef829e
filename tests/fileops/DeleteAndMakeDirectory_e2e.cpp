// F7, F8 and Shift+F8 through the real program: a new directory and the
// cursor on it, names that exist already, the delete questions of files,
// tagged sets and non-empty directories, and a typed name.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <dirent.h>
#include <string>
#include <vector>

#include "console/MenuCodes.h"
#include "tests/fileops/BindMounts.h"
#include "tests/fileops/PanelStepsTest.h"

namespace {

using qvhost::ScreenModel;

class DeleteMakeDirectoryTest : public qvtest::PanelStepsTest {
protected:
    // The folder outside the tree that a mount brings into it: outside/keep
    // with a file and a folder holding one.
    void MakeOutsideTree() const {
        MakeFolder("outside");
        MakeFolder("outside/keep");
        MakeFolder("outside/keep/inner");
        Write("outside/keep/k.txt", "keep");
        Write("outside/keep/inner/deep.txt", "deep");
    }
    bool IsDirectory(const std::string& name) const {
        struct stat st;
        return stat(PathOf(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    // F8 on a folder that is not empty, up to the tree question.
    void AskToDeleteTree(const std::string& name) {
        GoTo(name);
        host->SendKey(KEY_F8);
        Press("Do you wish to delete", KEY_ENTER);
        ASSERT_TRUE(Shows("Delete tree?")) << host->ScreenText();
    }
    // ... and the answer typed.
    void DeleteTree(const std::string& name, const std::string& typed) {
        AskToDeleteTree(name);
        host->SendText(typed);
        host->SendKey(KEY_ENTER);
    }
    void MakeCanary() {
        MakeFolder("work/canary");
        MakeFolder("work/canary/inner");
        Write("work/canary/keep.txt", "keep");
        Write("work/canary/inner/deep.txt", "deep");
    }
};

TEST_F(DeleteMakeDirectoryTest, F7MakesTheDirectoryAndRefusesNamesThatExist) {
    Write("work/afile.txt", "x");
    MakeFolder("work/adir");
    Start();
    host->SendKey(KEY_F7);
    ASSERT_TRUE(Shows("Create the directory")) << host->ScreenText();
    host->SendText("new");
    host->SendKey(KEY_ENTER);
    ASSERT_TRUE(Eventually([&] { return IsDirectory("work/new"); })) << host->ScreenText();
    EXPECT_TRUE(host->WaitFor([](const ScreenModel& s) { return LeftCursorName(s) == "new"; })) << host->ScreenText();

    struct Case {
        const char* name;
        const char* message;
    } cases[] = {{"adir", "Directory already exists"}, {"afile.txt", "File already exists named"}};
    for (const Case& c : cases) {
        host->SendKey(KEY_F7);
        ASSERT_TRUE(Shows("Create the directory")) << host->ScreenText();
        host->SendText(c.name);
        host->SendKey(KEY_ENTER);
        ASSERT_TRUE(Shows(c.message)) << c.name << "\n" << host->ScreenText();
        EXPECT_TRUE(Shows("T:\\work\\" + std::string(c.name))) << host->ScreenText();
        host->SendKey(KEY_ENTER);
        Settle(c.message);
    }
    EXPECT_TRUE(IsDirectory("work/adir"));
    EXPECT_EQ("x", Read("work/afile.txt"));
}

// The panel's folder renamed and a link to another folder put in its place
// while F7's question is open: nothing is made, neither where the link
// leads nor in the folder moved away, and the user is told.
TEST_F(DeleteMakeDirectoryTest, F7MakesNothingWhenThePanelsFolderWasReplacedWhileItAsked) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "wine 8 makes no symbolic link";
    }
    MakeFolder("canary");
    Write("canary/keep.txt", "keep");
    Write("work/a.txt", "a");
    const std::vector<std::string> canary = TreeState("canary");
    const std::vector<std::string> listed = TreeState("work");
    Start();
    host->SendKey(KEY_F7);
    ASSERT_TRUE(Shows("Create the directory")) << host->ScreenText();
    ASSERT_EQ(0, rename(PathOf("work").c_str(), PathOf("moved").c_str()));
    ASSERT_EQ(0, symlink(PathOf("canary").c_str(), PathOf("work").c_str()));
    host->SendText("new");
    host->SendKey(KEY_ENTER);
    Press("Directory was replaced since it was listed; nothing done", KEY_ENTER);
    Settle("Directory was replaced");
    EXPECT_EQ(canary, TreeState("canary"));
    EXPECT_EQ(listed, TreeState("moved"));
}

TEST_F(DeleteMakeDirectoryTest, F7UpperCasesNamesOnCaseFilterFileSystems) {
    // Every name the layers give a file system: the test's folder is on one.
    Start(
        "CaseFilter=ext4 tmpfs btrfs xfs overlay zfs f2fs nfs cifs fuse FAT exFAT NTFS udf v9fs ramfs bcachefs "
        "unknown\r\n");
    host->SendKey(KEY_F7);
    ASSERT_TRUE(Shows("Create the directory")) << host->ScreenText();
    host->SendText("Low");
    host->SendKey(KEY_ENTER);
    ASSERT_TRUE(Eventually([&] { return IsDirectory("work/LOW"); })) << host->ScreenText();
    EXPECT_FALSE(Exists("work/Low"));
}

TEST_F(DeleteMakeDirectoryTest, F8DeletesAFileWithItsDescription) {
    Write("work/gone.txt", "x");
    Write("work/keep.txt", "y");
    Write("work/descript.ion", "gone.txt its line\r\nkeep.txt stays\r\n");
    Start();
    GoTo("gone.txt");
    host->SendKey(KEY_F8);
    ASSERT_TRUE(Shows("Do you wish to delete")) << host->ScreenText();
    EXPECT_TRUE(Shows("gone.txt")) << host->ScreenText();
    host->SendKey(KEY_ENTER);
    ASSERT_TRUE(Eventually([&] { return !Exists("work/gone.txt"); })) << host->ScreenText();
    // The description file is rewritten after the file is gone: wait for it.
    EXPECT_TRUE(Eventually([&] { return Read("work/descript.ion") == "keep.txt stays\r\n"; }))
        << Read("work/descript.ion") << host->ScreenText();
    EXPECT_EQ("y", Read("work/keep.txt"));
}

TEST_F(DeleteMakeDirectoryTest, ANonEmptyDirectoryGoesOnlyAfterYes) {
    MakeFolder("work/tree");
    MakeFolder("work/tree/sub");
    Write("work/tree/sub/f.txt", "x");
    Write("work/tree/g.txt", "y");
    Start();
    for (const char* typed : {"no", "yes"}) {
        GoTo("tree");
        host->SendKey(KEY_F8);
        Press("Do you wish to delete", KEY_ENTER);
        ASSERT_TRUE(Shows("Delete tree?")) << host->ScreenText();
        EXPECT_TRUE(Shows("Type \"YES\"")) << host->ScreenText();
        host->SendText(typed);
        host->SendKey(KEY_ENTER);
        Settle("Delete tree?");
        if (std::string(typed) == "no") {
            EXPECT_EQ("x", Read("work/tree/sub/f.txt"));
            EXPECT_EQ("y", Read("work/tree/g.txt"));
        }
    }
    EXPECT_TRUE(Eventually([&] { return !Exists("work/tree"); })) << host->ScreenText();
}

// A tree holding links to a folder outside it, at its top and deeper down:
// the links go with the tree, the folder they lead to and its files stay (a
// tree walk never follows a link).
TEST_F(DeleteMakeDirectoryTest, DeletingATreeTakesItsLinksAndNeverWhatTheyLeadTo) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "wine 8 makes no symbolic link (CreateSymbolicLinkW answers success and makes none) and "
                        "does not show a Linux link to a directory as a link";
    }
    MakeFolder("work/outside");
    MakeFolder("work/outside/inner");
    Write("work/outside/keep.txt", "keep");
    Write("work/outside/inner/deep.txt", "deep");
    MakeFolder("work/tree");
    MakeFolder("work/tree/sub");
    Write("work/tree/sub/f.txt", "x");
    ASSERT_EQ(0, symlink(PathOf("work/outside").c_str(), PathOf("work/tree/top").c_str()));
    ASSERT_EQ(0, symlink("../../outside", PathOf("work/tree/sub/down").c_str()));
    Start();
    DeleteTree("tree", "yes");
    ASSERT_TRUE(Eventually([&] { return !Exists("work/tree"); })) << host->ScreenText();
    Settle("Delete tree?");
    struct stat st;
    EXPECT_NE(0, lstat(PathOf("work/tree").c_str(), &st));
    EXPECT_EQ("keep", Read("work/outside/keep.txt"));
    EXPECT_EQ("deep", Read("work/outside/inner/deep.txt"));
}

// The folder the question names is the one deleted, or none: a link put in
// its place while "Delete tree?" is open deletes nothing, neither what it
// leads to nor the folder moved away, and the user is told.
TEST_F(DeleteMakeDirectoryTest, ALinkPutInPlaceWhileTheTreeQuestionIsOpenDeletesNothing) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "wine 8 makes no symbolic link";
    }
    MakeCanary();
    MakeFolder("work/tree");
    MakeFolder("work/tree/sub");
    Write("work/tree/t.txt", "t");
    Write("work/tree/sub/u.txt", "u");
    const std::vector<std::string> canary = TreeState("work/canary");
    const std::vector<std::string> tree = TreeState("work/tree");
    Start();
    AskToDeleteTree("tree");
    ASSERT_EQ(0, rename(PathOf("work/tree").c_str(), PathOf("work/moved").c_str()));
    ASSERT_EQ(0, symlink(PathOf("work/canary").c_str(), PathOf("work/tree").c_str()));
    host->SendText("yes");
    host->SendKey(KEY_ENTER);
    Press("Directory was replaced meanwhile; not deleted", KEY_ENTER);
    Settle("Directory was replaced");
    EXPECT_EQ(canary, TreeState("work/canary"));
    EXPECT_EQ(tree, TreeState("work/moved"));
    EXPECT_TRUE(IsLink("work/tree"));
}

// Folders swapped for links while the delete runs (between the listing of a
// folder and its removal, and between the listing and the entering of its
// sibling) while "File is Read Only" holds the walk: the links go as links,
// the folder moved away is not removed from its new place by name, and the
// folder the links lead to keeps every byte.
TEST_F(DeleteMakeDirectoryTest, FoldersSwappedForLinksUnderARunningDeleteNeverLeadItOutside) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "wine 8 makes no symbolic link";
    }
    MakeCanary();
    MakeFolder("work/tree");
    for (const char* folder : {"a", "b"}) {
        MakeFolder(std::string("work/tree/") + folder);
        MakeFolder(std::string("work/tree/") + folder + "/x");
        Write(std::string("work/tree/") + folder + "/x/deep.txt", folder);
        Write(std::string("work/tree/") + folder + "/ro.txt", folder);
        ASSERT_EQ(0, chmod(PathOf(std::string("work/tree/") + folder + "/ro.txt").c_str(), 0444));
    }
    const std::vector<std::string> canary = TreeState("work/canary");
    Start();
    DeleteTree("tree", "yes");
    ASSERT_TRUE(Shows("File is Read Only, Delete anyway?")) << host->ScreenText();
    // The walk stands in one of the two folders (the file system's order);
    // both are swapped for links to the canary.
    const bool inA = host->ScreenText().find("tree\\a\\ro.txt") != std::string::npos;
    const std::string here = inA ? "a" : "b";
    const std::string other = inA ? "b" : "a";
    const std::vector<std::string> otherState = TreeState("work/tree/" + other);
    for (const std::string& folder : {here, other}) {
        ASSERT_EQ(0, rename(PathOf("work/tree/" + folder).c_str(), PathOf("work/moved-" + folder).c_str()));
        ASSERT_EQ(0, symlink(PathOf("work/canary").c_str(), PathOf("work/tree/" + folder).c_str()));
    }
    host->SendKey('a', 'a', 0);
    // The message names the folder it is about while it is open: the Enter
    // that closes it comes after that is seen.
    ASSERT_TRUE(host->WaitFor([&](const ScreenModel& s) {
        const std::string text = s.TextRows();
        return text.find("Directory was replaced meanwhile; not deleted") != std::string::npos &&
               text.find("tree\\" + here) != std::string::npos;
    })) << host->ScreenText();
    Press("Directory was replaced meanwhile; not deleted", KEY_ENTER);
    Settle("Directory was replaced");
    EXPECT_EQ(canary, TreeState("work/canary"));
    // The folder the walk stood in was emptied where it went; its link
    // stays, the other link went as a link, and what it replaced was never
    // entered.
    EXPECT_TRUE(TreeState("work/moved-" + here).empty());
    EXPECT_TRUE(IsLink("work/tree/" + here));
    EXPECT_FALSE(Exists("work/tree/" + other));
    EXPECT_FALSE(IsLink("work/tree/" + other));
    EXPECT_EQ(otherState, TreeState("work/moved-" + other));
    EXPECT_TRUE(IsDirectory("work/tree"));
}

// Files rewritten by rename while the "Read Only" question holds a tree
// deletion (each name then holds another file than the one listed) are not
// removed, and the delete names each of them when it ends instead of leaving
// the tree half deleted in silence. Every file is read-only, so nothing goes
// before the question; the one it names goes after it. The folders listed by
// then are the asked file's and those above it: a folder listed later lists
// the new files, which go as any file does.
TEST_F(DeleteMakeDirectoryTest, ADeleteNamesTheFilesItKeptBecauseTheyChanged) {
    const std::vector<std::string> files = {"tree/r0.txt", "tree/r1.txt", "tree/a/r2.txt", "tree/a/r3.txt",
                                            "tree/b/r4.txt"};
    auto folderOf = [](const std::string& file) { return file.substr(0, file.find_last_of('/')); };
    MakeFolder("work/tree");
    MakeFolder("work/tree/a");
    MakeFolder("work/tree/b");
    for (const std::string& file : files) {
        Write("work/" + file, "old");
        ASSERT_EQ(0, chmod(PathOf("work/" + file).c_str(), 0444)) << file;
    }
    Start();
    DeleteTree("tree", "yes");
    ASSERT_TRUE(Shows("File is Read Only, Delete anyway?")) << host->ScreenText();
    std::string asked;
    for (const std::string& file : files) {
        std::string shown = file;
        std::replace(shown.begin(), shown.end(), '/', '\\');
        if (host->ScreenText().find("work\\" + shown) != std::string::npos) {
            asked = file;
        }
    }
    ASSERT_FALSE(asked.empty()) << host->ScreenText();
    // Another program rewrites the other files: a new file under each name.
    std::vector<std::string> rewritten;
    std::vector<std::string> listedLater;
    for (const std::string& file : files) {
        if (file == asked) {
            continue;
        }
        Write("work/" + file + ".new", "new");
        ASSERT_EQ(0, rename(PathOf("work/" + file + ".new").c_str(), PathOf("work/" + file).c_str())) << file;
        const std::string folder = folderOf(file);
        const std::string askedFolder = folderOf(asked);
        const bool listed = askedFolder == folder || askedFolder.rfind(folder + "/", 0) == 0;
        (listed ? rewritten : listedLater).push_back(file);
    }
    ASSERT_FALSE(rewritten.empty()) << asked;
    host->SendKey('a', 'a', 0);
    ASSERT_TRUE(Shows(" Not Deleted ")) << host->ScreenText();
    for (const std::string& file : rewritten) {
        std::string shown = file;
        std::replace(shown.begin(), shown.end(), '/', '\\');
        EXPECT_TRUE(Shows(shown)) << shown << "\n" << host->ScreenText();
    }
    EXPECT_TRUE(Shows("changed meanwhile; not deleted")) << host->ScreenText();
    host->SendKey(KEY_ENTER);
    Settle(" Not Deleted ");
    EXPECT_FALSE(Exists("work/" + asked));
    for (const std::string& file : rewritten) {
        EXPECT_EQ("new", Read("work/" + file)) << file;
    }
    for (const std::string& file : listedLater) {
        EXPECT_FALSE(Exists("work/" + file)) << file;
    }
}

// A folder bind-mounted into the tree (a mount of the same file system, so
// its device number is its parent's) and a file bind-mounted over another:
// F8 of the tree enters neither, the folder mounted keeps every file, and
// the delete names both.
TEST_F(DeleteMakeDirectoryTest, ADeleteDoesNotEnterAMountPointAndNamesWhatItKept) {
    if (!qvtest::CanBindMount()) {
        GTEST_SKIP() << qvtest::BindMountsMissing;
    }
    MakeOutsideTree();
    Write("outside/file.txt", "outside file");
    MakeFolder("work/tree");
    MakeFolder("work/tree/sub");
    MakeFolder("work/tree/sub/mnt");
    Write("work/tree/sub/victim.txt", "victim");
    Write("work/tree/plain.txt", "plain");
    const std::vector<std::string> keep = TreeState("outside/keep");
    qvtest::CBindMounts mounted;
    const std::pair<const char*, const char*> binds[] = {{"outside/keep", "work/tree/sub/mnt"},
                                                         {"outside/file.txt", "work/tree/sub/victim.txt"}};
    for (const auto& bind : binds) {
        if (!mounted.Bind(PathOf(bind.first), PathOf(bind.second))) {
            GTEST_SKIP() << "no permission to mount here";
        }
    }
    Start();
    DeleteTree("tree", "yes");
    ASSERT_TRUE(Shows(" Not Deleted ")) << host->ScreenText();
    EXPECT_TRUE(Shows("tree\\sub\\mnt")) << host->ScreenText();
    EXPECT_TRUE(Shows("mount point; not entered")) << host->ScreenText();
    EXPECT_TRUE(Shows("tree\\sub\\victim.txt")) << host->ScreenText();
    host->SendKey(KEY_ENTER);
    Settle(" Not Deleted ");
    EXPECT_EQ(keep, TreeState("outside/keep"));
    EXPECT_EQ("keep", Read("outside/keep/k.txt"));
    EXPECT_EQ("outside file", Read("outside/file.txt"));
    EXPECT_FALSE(Exists("work/tree/plain.txt")) << "what is not mounted went";
}

// F8 of a tree 150 levels deep in a program allowed 32 or 64 open
// descriptors in all (more than it holds, fewer than a walk that kept a
// fixed number of folders open would need): the whole tree goes, with no
// error on the way.
TEST_F(DeleteMakeDirectoryTest, ADeepTreeIsDeletedUnderASmallDescriptorLimit) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "a limit on open descriptors is Linux's";
    }
    const int Depth = 150;
    for (rlim_t limit : {rlim_t(32), rlim_t(64)}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        std::string path = "work/deep";
        MakeFolder(path);
        for (int level = 1; level < Depth; level++) {
            Write(path + "/f.txt", std::to_string(level));
            path += "/d";
            MakeFolder(path);
        }
        Start();
        const struct rlimit wanted = {limit, limit};
        ASSERT_EQ(0, prlimit(host->Pid(), RLIMIT_NOFILE, &wanted, nullptr));
        DeleteTree("deep", "yes");
        ASSERT_TRUE(Eventually([&] { return !Exists("work/deep"); })) << host->ScreenText();
        Settle("Delete tree?");
        host.reset();
    }
}

TEST_F(DeleteMakeDirectoryTest, TaggedFilesAskTwiceAndAllPassesEveryReadOnlyFile) {
    for (const char* name : {"ra.txt", "rb.txt", "rc.txt", "stay.txt"}) {
        Write(std::string("work/") + name, name);
    }
    chmod(PathOf("work/ra.txt").c_str(), 0444);
    chmod(PathOf("work/rb.txt").c_str(), 0444);
    Start();
    for (const char* name : {"ra.txt", "rb.txt", "rc.txt"}) {
        Tag(name);
    }
    host->SendKey(KEY_F8);
    ASSERT_TRUE(Shows("You have selected 3 files")) << host->ScreenText();
    EXPECT_TRUE(Shows("Delete?")) << host->ScreenText();
    host->SendKey(KEY_ENTER);
    Press("You are deleting 3 selected files from", KEY_ENTER);
    Press("File is Read Only, Delete anyway?", 'a', 'a');
    ASSERT_TRUE(Eventually([&] { return !Exists("work/ra.txt") && !Exists("work/rb.txt") && !Exists("work/rc.txt"); }))
        << host->ScreenText();
    Settle("Read Only");
    EXPECT_EQ("stay.txt", Read("work/stay.txt"));
}

// Esc at the read-only question ends the whole delete: the tagged files
// after it stay, and so does every description line but that of a file that
// went before it.
TEST_F(DeleteMakeDirectoryTest, EscAtTheReadOnlyQuestionEndsTheDeleteOfTaggedFiles) {
    for (const char* name : {"a.txt", "rb.txt", "rc.txt", "z.txt"}) {
        Write(std::string("work/") + name, name);
    }
    Write("work/descript.ion", "a.txt one\r\nrb.txt two\r\nz.txt four\r\n");
    chmod(PathOf("work/rb.txt").c_str(), 0444);
    chmod(PathOf("work/rc.txt").c_str(), 0444);
    Start();
    for (const char* name : {"a.txt", "rb.txt", "rc.txt", "z.txt"}) {
        Tag(name);
    }
    host->SendKey(KEY_F8);
    ASSERT_TRUE(Shows("You have selected 4 files")) << host->ScreenText();
    host->SendKey(KEY_ENTER);
    Press("You are deleting 4 selected files from", KEY_ENTER);
    Press("File is Read Only, Delete anyway?", KEY_ESC);
    // The delete is over and the panels come next: rc.txt's question, the
    // same words again, would take the mark.
    ASSERT_TRUE(PanelsTakeKeysAgain()) << host->ScreenText();
    ASSERT_TRUE(Eventually([&] { return Read("work/descript.ion") == "rb.txt two\r\nz.txt four\r\n"; }))
        << Read("work/descript.ion") << host->ScreenText();
    EXPECT_FALSE(Exists("work/a.txt"));
    EXPECT_EQ(std::string::npos, host->ScreenText().find("Read Only")) << host->ScreenText();
    for (const char* name : {"rb.txt", "rc.txt", "z.txt"}) {
        EXPECT_TRUE(Exists(std::string("work/") + name)) << name;
    }
}

TEST_F(DeleteMakeDirectoryTest, ShiftF8DeletesTheTypedName) {
    Write("work/cur.txt", "c");
    Write("work/other.txt", "o");
    Start();
    GoTo("cur.txt");
    host->SendKey(KEY_SHIFT_F8);
    ASSERT_TRUE(Shows("Delete the file:")) << host->ScreenText();
    EXPECT_TRUE(Shows("cur.txt")) << host->ScreenText();
    // A name that is not there: the message, then the dialog again.
    host->SendText("missing.txt");
    host->SendKey(KEY_ENTER);
    Press("File not found", KEY_ENTER);
    ASSERT_TRUE(Shows("Delete the file:")) << host->ScreenText();
    ASSERT_TRUE(Gone("File not found")) << host->ScreenText();
    // A drive's root is never offered for deletion.
    host->SendText("T:\\");
    host->SendKey(KEY_ENTER);
    Press("Invalid Path", KEY_ENTER);
    ASSERT_TRUE(Gone("Invalid Path")) << host->ScreenText();
    ASSERT_TRUE(Shows("Delete the file:")) << host->ScreenText();
    host->SendText("T:\\work\\other.txt");
    host->SendKey(KEY_ENTER);
    Press("Do you wish to delete", KEY_ENTER);
    ASSERT_TRUE(Eventually([&] { return !Exists("work/other.txt"); })) << host->ScreenText();
    Settle("Do you wish to delete");
    EXPECT_EQ("c", Read("work/cur.txt"));
}

// Shift+F8 looks the typed name up once, through the folder that holds it,
// and deletes through that open folder only the entry its questions named.
// Each swap is done while the last question is open: the folder swapped for
// a link to a canary holding the same name (the file goes where it was
// looked at, the canary keeps its own), or the file itself replaced by
// another (named, and left), also at the "Read Only" question.
TEST_F(DeleteMakeDirectoryTest, ShiftF8DeletesOnlyTheEntryItsQuestionsNamed) {
    struct Case {
        const char* what;
        bool folderSwapped;  // else the file is replaced by another
        bool readOnly;       // the swap is made at the "Read Only" question
    } cases[] = {
        {"folder swapped for a link", true, false},
        {"file replaced", false, false},
        {"file replaced at the Read Only question", false, true},
    };
    Start();
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.folderSwapped && qvtest::OnWindowsLeg()) {
            continue;  // wine 8 makes no symbolic link
        }
        const std::string n = std::to_string(round++);
        const std::string folder = "work/p" + n;
        MakeFolder(folder);
        Write(folder + "/a.txt", "mine");
        MakeFolder("canary" + n);
        Write("canary" + n + "/a.txt", "canary");
        if (c.readOnly) {
            ASSERT_EQ(0, chmod(PathOf(folder + "/a.txt").c_str(), 0444));
        }
        host->SendKey(KEY_SHIFT_F8);
        ASSERT_TRUE(Shows("Delete the file:")) << host->ScreenText();
        host->SendText("T:\\work\\p" + n + "\\a.txt");
        host->SendKey(KEY_ENTER);
        ASSERT_TRUE(Shows("Do you wish to delete")) << host->ScreenText();
        if (c.readOnly) {
            host->SendKey(KEY_ENTER);
            ASSERT_TRUE(Shows("File is Read Only, Delete anyway?")) << host->ScreenText();
        }
        if (c.folderSwapped) {
            ASSERT_EQ(0, rename(PathOf(folder).c_str(), PathOf("work/moved" + n).c_str()));
            ASSERT_EQ(0, symlink(PathOf("canary" + n).c_str(), PathOf(folder).c_str()));
        } else {
            Write(folder + "/a.txt.new", "new");
            ASSERT_EQ(0, rename(PathOf(folder + "/a.txt.new").c_str(), PathOf(folder + "/a.txt").c_str()));
        }
        host->SendKey(KEY_ENTER);
        if (c.folderSwapped) {
            ASSERT_TRUE(Eventually([&] { return !Exists("work/moved" + n + "/a.txt"); })) << host->ScreenText();
            Settle("Do you wish to delete");
        } else {
            Press("File was replaced meanwhile; not deleted", KEY_ENTER);
            Settle("File was replaced meanwhile");
            EXPECT_EQ("new", Read(folder + "/a.txt"));
        }
        EXPECT_EQ("canary", Read("canary" + n + "/a.txt"));
    }
}

// F8 (of the panel's entry) and Shift+F8 (of the typed name) aimed at a
// mount point itself: a bind mount of a folder outside. Neither enters it:
// the user is told, and the mounted folder keeps every file.
TEST_F(DeleteMakeDirectoryTest, ADeleteOfAMountPointItselfLeavesItAndSaysSo) {
    if (!qvtest::CanBindMount()) {
        GTEST_SKIP() << qvtest::BindMountsMissing;
    }
    MakeOutsideTree();
    MakeFolder("work/mnt");
    const std::vector<std::string> keep = TreeState("outside/keep");
    qvtest::CBindMounts mounted;
    if (!mounted.Bind(PathOf("outside/keep"), PathOf("work/mnt"))) {
        GTEST_SKIP() << "no permission to mount here";
    }
    Start();
    for (bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "Shift+F8" : "F8");
        if (typed) {
            host->SendKey(KEY_SHIFT_F8);
            ASSERT_TRUE(Shows("Delete the file:")) << host->ScreenText();
            host->SendText("T:\\work\\mnt");
            host->SendKey(KEY_ENTER);
        } else {
            GoTo("mnt");
            host->SendKey(KEY_F8);
        }
        Press("Do you wish to delete", KEY_ENTER);
        ASSERT_TRUE(Shows("Directory is a mount point; not deleted")) << host->ScreenText();
        EXPECT_FALSE(Shows("Delete tree?", 0)) << host->ScreenText();
        host->SendKey(KEY_ENTER);
        Settle("Directory is a mount point");
        EXPECT_EQ(keep, TreeState("outside/keep"));
        EXPECT_TRUE(IsDirectory("work/mnt"));
    }
}

// F8 in the tree view deletes the folder of the cursor line through the
// folder that held it when the question was asked: that folder swapped for a
// link to a canary holding a folder of the same name, while "Do you wish to
// delete" is open, leaves the canary's folder where it is.
TEST_F(DeleteMakeDirectoryTest, TheTreeViewsF8DeletesThroughTheFolderItAskedAbout) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "wine 8 makes no symbolic link";
    }
    MapDrive('U', "u");
    MakeFolder("u");
    MakeFolder("u/p");
    MakeFolder("u/p/sub");
    MakeFolder("canary");
    MakeFolder("canary/sub");
    Write("canary/keep.txt", "keep");
    Launch(Options({"-l", "T:\\work", "-r", "U:\\"}));
    ASSERT_TRUE(FirstScreenShown());
    host->SendKey(MENU_LEFT_TREE);
    ASSERT_TRUE(Shows(" TREE ")) << host->ScreenText();
    ASSERT_TRUE(host->PressKey("Ctrl+R"));
    ASSERT_TRUE(Shows("\u2514\u2500sub")) << host->ScreenText();
    // The root, p, sub.
    ASSERT_TRUE(host->PressKey("Home"));
    ASSERT_TRUE(host->PressKey("Down"));
    ASSERT_TRUE(host->PressKey("Down"));
    host->SendKey(KEY_F8);
    ASSERT_TRUE(Shows("Do you wish to delete")) << host->ScreenText();
    ASSERT_TRUE(Shows("U:\\p\\sub")) << host->ScreenText();
    ASSERT_EQ(0, rename(PathOf("u/p").c_str(), PathOf("u/moved").c_str()));
    ASSERT_EQ(0, symlink(PathOf("canary").c_str(), PathOf("u/p").c_str()));
    host->SendKey(KEY_ENTER);
    ASSERT_TRUE(Eventually([&] { return !Exists("u/moved/sub"); })) << host->ScreenText();
    Settle("Do you wish to delete");
    EXPECT_TRUE(IsDirectory("canary/sub"));
    EXPECT_EQ("keep", Read("canary/keep.txt"));
}

}  // namespace
