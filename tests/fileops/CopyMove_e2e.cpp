// Copy and move through the real program: renames, the overwrite question and
// its remembered answers, copies onto the file itself, the skip list, the
// read-only question of a move, description lines, and the safety of the
// data when a copy fails or is refused.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include <string>
#include <thread>
#include <vector>

#include "app/settings/Colours.h"
#include "console/KeyCodes.h"
#include "tests/fileops/PanelStepsTest.h"

namespace {

using qvhost::ScreenModel;
using qvhost::ScriptedHost;

// T:\work in the left panel, U: (the folder "right") in the right one.
class CopyMoveTest : public qvtest::PanelStepsTest {
protected:
    // After an Esc in a copy: each question it brings (at most `rounds`) is
    // answered with Esc until the copy's window is gone, and none of them
    // is "Overwrite?". With `passReadOnly` a read-only question on the
    // screen is not waited for as a new one: the Esc already answers it.
    void StopAtEachQuestion(int rounds, bool passReadOnly) {
        for (int i = 0; i < rounds; i++) {
            ASSERT_TRUE(host->WaitFor(
                [&](const ScreenModel& s) {
                    const std::string rows = s.TextRows();
                    return rows.find("Copying") == std::string::npos ||
                           (rows.find("[ Cancel ]") != std::string::npos &&
                            (!passReadOnly || rows.find("Read Only") == std::string::npos));
                },
                60000))
                << host->ScreenText();
            const std::string text = host->Snapshot().TextRows();
            if (text.find("[ Cancel ]") == std::string::npos) {
                break;
            }
            EXPECT_EQ(std::string::npos, text.find("Overwrite?")) << text;
            host->SendKey(KEY_ESC);
            ASSERT_TRUE(host->WaitFor([&](const ScreenModel& s) { return s.TextRows() != text; }))
                << host->ScreenText();
        }
    }
    void SetUp() override {
        PanelStepsTest::SetUp();
        MakeFolder("right");
        MapDrive('U', "right");
    }

    void StartPair() {
        Launch(Options({Ini("StickyAlt=off\r\n"), "-l", "T:\\work", "-r", "U:\\"}));
        ASSERT_TRUE(host->Started());
        ASSERT_TRUE(FirstScreenShown()) << host->ScreenText();
    }

    // The copy dialog's destination replaced by `text`, then Enter.
    void AnswerDialog(const std::string& title, const std::string& text) {
        ASSERT_TRUE(Shows(title)) << host->ScreenText();
        if (!text.empty()) {
            host->SendText(text);
        }
        host->SendKey(KEY_ENTER);
    }

    // F5, then in the copy dialog titled `title` the option of the Alt
    // letter, then Enter.
    void CopyWithOption(const std::string& title, char letter) {
        host->SendKey(KEY_F5);
        ASSERT_TRUE(Shows(title)) << host->ScreenText();
        host->SendKey(KeyAltLetter(letter), letter, ShiftAlt);
        host->SendKey(KEY_ENTER);
    }

    // Answers a question about `subject` (a text only the question shows,
    // such as the destination path). The next file's question may have the
    // same words, and even the same subject, and replace this one in a
    // single screen update: the wait afterwards is for this asking to be
    // over, not for the words to go.
    void Answer(const std::string& question, const char* key, const std::string& subject = "") {
        ASSERT_TRUE(Shows(question)) << host->ScreenText();
        if (!subject.empty()) {
            ASSERT_TRUE(Shows(subject)) << host->ScreenText();
        }
        const int asked = Showing(question, subject);
        if (std::string(key) == "Esc") {
            host->SendKey(KEY_ESC);
        } else if (std::string(key) == "Enter") {
            host->SendKey(KEY_ENTER);
        } else {
            // As a key of its own, without the modifiers of the quick search.
            host->SendKey(key[0], key[0], 0);
        }
        ASSERT_TRUE(ShowingOver(question, asked, subject)) << host->ScreenText();
    }

    // Waits until the command ended and the panels were drawn again.
    void Settle() { ASSERT_TRUE(PanelsTakeKeysAgain()) << host->ScreenText(); }

    static ino_t Inode(const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    }

    // Names in a folder that belong to no one: temporary files of a copy.
    int Temporaries(const std::string& folder) { return TemporariesAt(PathOf(folder)); }
    static int TemporariesAt(const std::string& local) {
        int count = 0;
        std::vector<std::string> stack = {local};
        while (!stack.empty()) {
            std::string dir = stack.back();
            stack.pop_back();
            DIR* d = opendir(dir.c_str());
            if (d == nullptr) {
                continue;
            }
            while (dirent* e = readdir(d)) {
                std::string name = e->d_name;
                if (name == "." || name == "..") {
                    continue;
                }
                if (name.rfind(".qv", 0) == 0 || name.find("qvtmp") != std::string::npos ||
                    name.find(".~qv") != std::string::npos) {
                    count++;
                }
                struct stat st;
                if (lstat((dir + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                    stack.push_back(dir + "/" + name);
                }
            }
            closedir(d);
        }
        return count;
    }

    // Waits on the kernel's notices of the local folders until `holds`
    // (looked at first, then after each notice of an entry made, renamed or
    // removed in one of them) is true; false when no notice came for a
    // minute. A copy's temporary file is seen as it is made, with no look
    // at a clock.
    static bool WhenEntriesChange(const std::vector<std::string>& folders, const std::function<bool()>& holds) {
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (watch < 0) {
            return false;
        }
        for (const std::string& folder : folders) {
            if (inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE) < 0) {
                close(watch);
                return false;
            }
        }
        bool held = holds();
        alignas(struct inotify_event) char buffer[4096];
        while (!held) {
            pollfd ready = {watch, POLLIN, 0};
            if (poll(&ready, 1, 60000) != 1) {
                break;
            }
            while (read(watch, buffer, sizeof buffer) > 0) {}
            held = holds();
        }
        close(watch);
        return held;
    }
};

TEST_F(CopyMoveTest, F6RenamesInPlaceAndTheDescriptionFollows) {
    Write("work/old.txt", "contents");
    Write("work/descript.ion", "old.txt the old one\r\nother.txt kept\n");
    ino_t before = Inode(PathOf("work/old.txt"));
    StartPair();
    GoTo("old.txt");
    host->SendKey(KEY_F6);
    AnswerDialog("Move/Rename", "new.txt");
    Settle();
    ASSERT_TRUE(Eventually([&] { return Exists("work/new.txt"); })) << host->ScreenText();
    EXPECT_FALSE(Exists("work/old.txt"));
    EXPECT_FALSE(Exists("right/new.txt"));
    EXPECT_EQ(before, Inode(PathOf("work/new.txt")));
    EXPECT_EQ("new.txt the old one\r\nother.txt kept\n", Read("work/descript.ion"));
}

// Alt+D in the copy dialog is the D drawn in "Dereference Symbolic Links":
// it turns that box, and the destination stays as it was.
TEST_F(CopyMoveTest, AltDInTheCopyDialogTurnsTheBoxItMarksAndLeavesTheDestination) {
    Write("work/a.txt", "a");
    StartPair();
    GoTo("a.txt");
    host->SendKey(KEY_F5);
    ASSERT_TRUE(Shows("Copy \"a.txt\" to")) << host->ScreenText();
    const int field = RowOf(host->Snapshot(), "Copy \"a.txt\" to") + 2;
    ASSERT_TRUE(Shows("[ ]  Dereference Symbolic Links")) << host->ScreenText();
    const char* const boxes[] = {"[X]  Dereference Symbolic Links", "[ ]  Dereference Symbolic Links"};
    for (const char* box : boxes) {
        host->SendKey(KeyAltLetter('d'), 'd', ShiftAlt);
        ASSERT_TRUE(Shows(box)) << host->ScreenText();
        EXPECT_NE(std::string::npos, host->Snapshot().RowText(field).find(" U:\\a.txt ")) << host->ScreenText();
    }
    host->SendKey(KEY_ESC, KEY_ESC);
    ASSERT_TRUE(Gone("Copy \"a.txt\" to")) << host->ScreenText();
    EXPECT_FALSE(Exists("right/a.txt"));
}

// The window behind "Overwrite?" names what goes where, for a copy onto a
// file of the same folder and for a rename onto one alike (the rename asks
// before any byte moves).
TEST_F(CopyMoveTest, TheWindowBehindTheOverwriteQuestionNamesSourceAndDestination) {
    struct {
        int key;
        const char* dialog;
        const char* window;
    } cases[] = {{KEY_F5, "Copy \"a.txt\" to", " Copying "}, {KEY_F6, "Move/Rename", " Moving "}};
    Write("work/a.txt", "a");
    Write("work/b.txt", "b");
    // A screen tall enough for the question to leave the window's lines
    // in sight.
    ScriptedHost::Options options = Options({Ini("StickyAlt=off\r\n"), "-l", "T:\\work", "-r", "U:\\"});
    options.columns = 120;
    options.rows = 50;
    options.sizeFixed = true;
    Launch(options);
    ASSERT_TRUE(FirstScreenShown()) << host->ScreenText();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        GoTo("a.txt");
        host->SendKey(c.key);
        AnswerDialog(c.dialog, "T:\\work\\b.txt");
        ASSERT_TRUE(Shows("File already exists, Overwrite?")) << host->ScreenText();
        const ScreenModel screen = host->Snapshot();
        const int title = RowOf(screen, c.window);
        ASSERT_GE(title, 0) << host->ScreenText();
        // Its source line, "to", and its destination line, under the title.
        EXPECT_NE(std::string::npos, screen.RowText(title + 1).find("T:\\work\\a.txt")) << host->ScreenText();
        EXPECT_NE(std::string::npos, screen.RowText(title + 2).find(" to ")) << host->ScreenText();
        EXPECT_NE(std::string::npos, screen.RowText(title + 3).find("T:\\work\\b.txt")) << host->ScreenText();
        host->SendKey(KEY_ESC, KEY_ESC);
        ASSERT_TRUE(Gone("File already exists, Overwrite?")) << host->ScreenText();
        ASSERT_TRUE(Gone(c.window)) << host->ScreenText();
    }
    EXPECT_EQ("a", Read("work/a.txt"));
    EXPECT_EQ("b", Read("work/b.txt"));
}

// A renamed directory keeps its branch in the drive's tree: the chooser shows
// it under its new name with the folder below it, which no panel has read.
TEST_F(CopyMoveTest, ARenamedDirectoryKeepsItsBranchInTheTree) {
    MakeFolder("work/old");
    MakeFolder("work/old/inner");
    StartPair();
    ASSERT_TRUE(host->PressKey("Alt+F10"));
    ASSERT_TRUE(Shows(" Directory Tree ")) << host->ScreenText();
    ASSERT_TRUE(host->PressKey("Ctrl+R"));
    ASSERT_TRUE(Shows("inner")) << host->ScreenText();
    ASSERT_TRUE(host->PressKey("Esc"));
    ASSERT_TRUE(Gone(" Directory Tree ")) << host->ScreenText();
    GoTo("old");
    host->SendKey(KEY_F6);
    AnswerDialog("Move/Rename", "renamed");
    Settle();
    ASSERT_TRUE(Eventually([&] { return Exists("work/renamed/inner"); })) << host->ScreenText();
    ASSERT_TRUE(host->PressKey("Alt+F10"));
    ASSERT_TRUE(Shows(" Directory Tree ")) << host->ScreenText();
    ASSERT_TRUE(Shows("\u2500renamed")) << host->ScreenText();
    EXPECT_TRUE(Shows("\u2500inner")) << host->ScreenText();
    EXPECT_TRUE(Gone("\u2500old")) << host->ScreenText();
}

TEST_F(CopyMoveTest, OverwriteAnswersHoldForLaterFiles) {
    for (const char* name : {"alpha.txt", "beta.txt", "gamma.txt"}) {
        Write(std::string("work/") + name, "new");
        Write(std::string("right/") + name, "old");
    }
    StartPair();
    for (const char* name : {"alpha.txt", "beta.txt", "gamma.txt"}) {
        Tag(name);
    }
    host->SendKey(KEY_F5);
    AnswerDialog("Copy 3 files to", "");
    Answer("File already exists, Overwrite?", "s", "U:\\alpha.txt");  // the first skipped
    Answer("File already exists, Overwrite?", "a", "U:\\beta.txt");   // All for the rest
    Settle();
    EXPECT_FALSE(host->ScreenText().find("Overwrite?") != std::string::npos);
    EXPECT_EQ("old", Read("right/alpha.txt"));
    EXPECT_EQ("new", Read("right/beta.txt"));
    EXPECT_EQ("new", Read("right/gamma.txt"));

    // None: nothing more is asked and nothing replaced. a1 is still tagged.
    Write("right/beta.txt", "old");
    Write("right/gamma.txt", "old");
    Tag("beta.txt");
    Tag("gamma.txt");
    host->SendKey(KEY_F5);
    AnswerDialog("Copy 3 files to", "");
    Answer("File already exists, Overwrite?", "e");
    Settle();
    EXPECT_EQ("old", Read("right/alpha.txt"));
    EXPECT_EQ("old", Read("right/beta.txt"));
    EXPECT_EQ("old", Read("right/gamma.txt"));
    EXPECT_EQ(0, Temporaries("right"));
}

TEST_F(CopyMoveTest, AllOlderReplacesOnlyOlderFilesAlsoInsideTrees) {
    MakeFolder("work/tree");
    MakeFolder("right/tree");
    Write("work/tree/newer.txt", "new");
    Write("work/tree/older.txt", "new");
    Write("right/tree/newer.txt", "old");
    Write("right/tree/older.txt", "keep");
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = 1000000000;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    utimensat(AT_FDCWD, PathOf("right/tree/newer.txt").c_str(), times, 0);
    times[0].tv_sec = times[1].tv_sec = 900000000;
    utimensat(AT_FDCWD, PathOf("work/tree/older.txt").c_str(), times, 0);
    StartPair();
    GoTo("tree");
    host->SendKey(KEY_F5);
    AnswerDialog("Copy \"tree\" to", "");
    Answer("File already exists, Overwrite?", "d");
    Settle();
    EXPECT_EQ("new", Read("right/tree/newer.txt"));
    EXPECT_EQ("keep", Read("right/tree/older.txt"));
}

// "All Older" answered on whichever file the question comes up on (a target
// newer, older or of the same time as its source), for tagged files at the
// top and for the files inside a tree: only the older targets are replaced,
// the newer and same-time ones are kept, the asked one included.
TEST_F(CopyMoveTest, AllOlderDecidesByTimeAlsoForTheFileItWasAnsweredOn) {
    enum Kind { Newer, Older, Same };
    const char* kindNames[] = {"newer", "older", "same"};
    // Which kind comes first by name (the question comes up on it), then the others.
    const Kind orders[][3] = {{Newer, Older, Same}, {Older, Same, Newer}, {Same, Newer, Older}};
    const time_t base = 1000000000;
    auto setTime = [&](const std::string& name, time_t seconds) {
        struct timespec times[2];
        times[0].tv_sec = times[1].tv_sec = seconds;
        times[0].tv_nsec = times[1].tv_nsec = 500;
        ASSERT_EQ(0, utimensat(AT_FDCWD, PathOf(name).c_str(), times, 0)) << name;
    };
    int round = 0;
    for (const auto& order : orders) {
        round++;
        std::vector<std::pair<std::string, Kind>> files;  // names under work/ and right/
        const std::string tree = "tree" + std::string(1, static_cast<char>('a' + round - 1));
        MakeFolder("work/" + tree);
        MakeFolder("right/" + tree);
        for (int i = 0; i < 3; i++) {
            const std::string name =
                std::string(1, static_cast<char>('a' + i)) + kindNames[order[i]] + std::to_string(round) + ".txt";
            files.push_back({name, order[i]});
            files.push_back({tree + "/" + name, order[i]});
        }
        for (const auto& file : files) {
            Write("work/" + file.first, "new " + file.first);
            Write("right/" + file.first, "old " + file.first);
            setTime("work/" + file.first, base);
            setTime("right/" + file.first, file.second == Newer   ? base + 1000
                                           : file.second == Older ? base - 1000
                                                                  : base);
        }
        StartPair();
        // The top files, tagged, then the tree.
        for (const auto& file : files) {
            if (file.first.find('/') == std::string::npos) {
                Tag(file.first);
            }
        }
        host->SendKey(KEY_F5);
        AnswerDialog("Copy 3 files to", "");
        Answer("File already exists, Overwrite?", "d", "U:\\" + files[0].first);
        Settle();
        GoTo(tree);
        host->SendKey(KEY_F5);
        AnswerDialog("Copy \"" + tree + "\" to", "");
        // Inside the tree the question comes up on whichever file the folder
        // lists first.
        Answer("File already exists, Overwrite?", "d");
        Settle();
        for (const auto& file : files) {
            const std::string expected = (file.second == Older ? "new " : "old ") + file.first;
            EXPECT_EQ(expected, Read("right/" + file.first)) << kindNames[file.second] << " " << file.first;
        }
        EXPECT_EQ(0, Temporaries("right"));
    }
}

// All and None given at the first file of a tree hold for every later file
// in it, in the folders below too: no more questions, and every existing file
// replaced (All) or none (None); files the target lacks are copied either way.
TEST_F(CopyMoveTest, AllAndNoneHoldForEveryFileOfATree) {
    const char* existing[] = {"tree/a.txt", "tree/b.txt", "tree/sub/c.txt", "tree/sub/deeper/d.txt"};
    for (const char* side : {"work/", "right/"}) {
        MakeFolder(std::string(side) + "tree");
        MakeFolder(std::string(side) + "tree/sub");
        MakeFolder(std::string(side) + "tree/sub/deeper");
    }
    struct Round {
        const char* key;
        const char* expected;  // what the existing files hold afterwards
    } rounds[] = {{"e", "old "}, {"a", "new "}};
    for (const Round& round : rounds) {
        for (const char* name : existing) {
            Write(std::string("work/") + name, std::string("new ") + name);
            Write(std::string("right/") + name, std::string("old ") + name);
        }
        Write("work/tree/sub/only.txt", "only in the source");
        unlink(PathOf("right/tree/sub/only.txt").c_str());
        StartPair();
        GoTo("tree");
        host->SendKey(KEY_F5);
        AnswerDialog("Copy \"tree\" to", "");
        // One question only, for whichever existing file comes first.
        ASSERT_TRUE(Shows("Overwrite?")) << host->ScreenText();
        host->SendKey(round.key[0], round.key[0], 0);
        ASSERT_TRUE(Eventually([&] { return Exists("right/tree/sub/only.txt"); })) << host->ScreenText();
        Settle();
        EXPECT_EQ(std::string::npos, host->ScreenText().find("Overwrite?")) << round.key << host->ScreenText();
        for (const char* name : existing) {
            EXPECT_EQ(std::string(round.expected) + name, Read(std::string("right/") + name)) << round.key;
            EXPECT_EQ(std::string("new ") + name, Read(std::string("work/") + name)) << round.key;
        }
        EXPECT_EQ("only in the source", Read("right/tree/sub/only.txt")) << round.key;
        EXPECT_EQ(0, Temporaries("right")) << round.key;
    }
}

TEST_F(CopyMoveTest, AFileIsNeverCopiedOntoItself) {
    Write("work/self.txt", "self");
    MapDrive('V', "work");
    ASSERT_EQ(0, link(PathOf("work/self.txt").c_str(), PathOf("right/hard.txt").c_str()));
    StartPair();
    struct Case {
        int key;
        const char* title;
        const char* destination;
    } cases[] = {
        {KEY_SHIFT_F5, "Copy \"self.txt\" to", "self.txt"},
        {KEY_F5, "Copy \"self.txt\" to", "V:\\self.txt"},
        {KEY_F5, "Copy \"self.txt\" to", "U:\\hard.txt"},
    };
    for (const Case& c : cases) {
        if (qvtest::OnWindowsLeg() && std::string(c.destination) == "U:\\hard.txt") {
            EXPECT_EQ(0, Temporaries("work"));
            GTEST_SKIP() << "wine gives a file the volume serial of the drive folder its name lies in, so the names "
                            "of one hard link in two drives' folders look like two files";
        }
        GoTo("self.txt");
        host->SendKey(c.key);
        AnswerDialog(c.title, c.destination);
        // Whether "Overwrite?" comes first is the copy's to decide; either
        // question is a screen only the copy makes.
        ASSERT_TRUE(host->WaitFor([](const ScreenModel& s) {
            return RowOf(s, "File already exists") >= 0 || RowOf(s, "File cannot overwrite itself") >= 0;
        })) << host->ScreenText();
        if (RowOf(host->Snapshot(), "File already exists") >= 0) {
            host->SendText("o");
        }
        Answer("File cannot overwrite itself", "Enter");
        Settle();
        EXPECT_EQ("self", Read("work/self.txt")) << c.destination;
    }
    EXPECT_EQ("self", Read("right/hard.txt"));
    EXPECT_EQ(0, Temporaries("work"));
}

TEST_F(CopyMoveTest, SkipOnErrorListsAnUnreadableFileWithoutAsking) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    Write("work/bone.txt", "one");
    Write("work/btwo.txt", "two");
    chmod(PathOf("work/btwo.txt").c_str(), 0);
    StartPair();
    Tag("bone.txt");
    Tag("btwo.txt");
    CopyWithOption("Copy 2 files to", 's');
    ASSERT_TRUE(Shows(" Copy Failures ")) << host->ScreenText();
    EXPECT_TRUE(Shows("btwo.txt: Access Denied")) << host->ScreenText();
    EXPECT_EQ(std::string::npos, host->ScreenText().find("Retry"));
    host->SendKey(KEY_ENTER);
    Settle();
    chmod(PathOf("work/btwo.txt").c_str(), 0644);
    EXPECT_EQ("one", Read("right/bone.txt"));
    EXPECT_FALSE(Exists("right/btwo.txt"));
    EXPECT_EQ(0, Temporaries("right"));
    // The failed one stays tagged, the copied one not: a second F5 offers one file.
    host->SendKey(KEY_F5);
    EXPECT_TRUE(Shows("Copy 1 file")) << host->ScreenText();
    host->SendKey(KEY_ESC);
}

// A read-only file moved to another file system arrives read-only and its
// source goes without "File is Read Only, Delete anyway?": the user moved
// it, he did not ask to delete it.
TEST_F(CopyMoveTest, AMovedReadOnlyFileGoesWithoutTheDeleteQuestion) {
    Write("work/ro.txt", "read only");
    Write("work/descript.ion", "ro.txt its line\r\n");
    chmod(PathOf("work/ro.txt").c_str(), 0444);
    // Another file system (the RAM disk under the drive of the whole Linux
    // tree: C: on Linux, Z: under wine, whose C: is its prefix's own), so the
    // move copies and deletes.
    std::string other = "/dev/shm/qvcopy-" + std::to_string(getpid());
    ASSERT_EQ(0, mkdir(other.c_str(), 0755));
    StartPair();
    host->WatchText("Read Only");
    Tag("ro.txt");
    host->SendKey(KEY_F6);
    AnswerDialog("Move 1 file", (qvtest::OnWindowsLeg() ? "Z:" : "C:") + other + "\\");
    Settle();
    ASSERT_TRUE(Eventually([&] { return !Exists("work/ro.txt"); })) << host->ScreenText();
    EXPECT_FALSE(host->WaitForSeen("Read Only", 0)) << host->ScreenText();
    std::ifstream copy(other + "/ro.txt");
    EXPECT_EQ("read only", std::string(std::istreambuf_iterator<char>(copy), {}));
    struct stat st;
    ASSERT_EQ(0, stat((other + "/ro.txt").c_str(), &st));
    if (!qvtest::OnWindowsLeg()) {
        EXPECT_EQ(0u, st.st_mode & 0222) << std::oct << st.st_mode;  // still read-only: the Linux mode
    }
    std::ifstream lines(other + "/descript.ion");
    EXPECT_EQ("ro.txt its line\r\n", std::string(std::istreambuf_iterator<char>(lines), {}));
    for (const char* name : {"/ro.txt", "/descript.ion"}) {
        chmod((other + name).c_str(), 0644);
        unlink((other + name).c_str());
    }
    rmdir(other.c_str());
}

// A tree moved to another file system in which one file is not moved (a
// file that cannot be read, skipped): that file and the folders holding it
// stay in the source, no "Delete tree" question comes up to take them, and
// everything else moved.
TEST_F(CopyMoveTest, AMovedTreeKeepsASkippedFileAndTheFoldersHoldingIt) {
    const std::string other = "/dev/shm/qvskip-" + std::to_string(getpid());
    struct Round {
        const char* what;
        mode_t mode;           // of the file that stays
        const char* question;  // what asks about it
    } rounds[] = {{"unreadable", 0, "Access Denied"}};
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.what);
        if (geteuid() == 0) {
            GTEST_SKIP() << "root reads every file";
        }
        ASSERT_EQ(0, mkdir(other.c_str(), 0755));
        MakeFolder("work/tree");
        MakeFolder("work/tree/sub");
        Write("work/tree/a.txt", "a");
        Write("work/tree/sub/b.txt", "b");
        Write("work/tree/sub/stays.txt", "stays");
        Write("work/tree/z.txt", "z");
        chmod(PathOf("work/tree/sub/stays.txt").c_str(), round.mode);
        StartPair();
        host->WatchText("Delete tree");
        GoTo("tree");
        host->SendKey(KEY_F6);
        AnswerDialog("Move/Rename \"tree\" to", (qvtest::OnWindowsLeg() ? "Z:" : "C:") + other + "\\");
        Answer(round.question, "s", "stays.txt");
        Settle();
        EXPECT_FALSE(host->WaitForSeen("Delete tree", 0)) << host->ScreenText();
        chmod(PathOf("work/tree/sub/stays.txt").c_str(), 0644);
        EXPECT_EQ("stays", Read("work/tree/sub/stays.txt"));
        const std::pair<std::string, std::string> moved[] = {
            {"tree/a.txt", "a"}, {"tree/sub/b.txt", "b"}, {"tree/z.txt", "z"}};
        for (const auto& file : moved) {
            EXPECT_FALSE(Exists("work/" + file.first)) << file.first;
            std::ifstream arrived(other + "/" + file.first);
            EXPECT_EQ(file.second, std::string(std::istreambuf_iterator<char>(arrived), {})) << file.first;
        }
        host->CloseInput();
        host->WaitExit();
        host.reset();
        std::error_code ignored;
        std::filesystem::remove_all(PathOf("work/tree"), ignored);
        chmod((other + "/tree/sub/stays.txt").c_str(), 0644);
        std::filesystem::remove_all(other, ignored);
    }
}

TEST_F(CopyMoveTest, DescriptionLinesFollowCopiesAndMoves) {
    std::string longLine = "long.txt " + std::string(5000, 'L') + "\r\n";
    Write("work/c.txt", "c");
    Write("work/long.txt", "l");
    Write("work/lf.txt", "f");
    Write("work/descript.ion", "lf.txt ends in LF\n" + longLine + "c.txt the c file\r\n");
    StartPair();
    GoTo("c.txt");
    host->SendKey(KEY_F5);
    AnswerDialog("Copy \"c.txt\" to", "");
    Settle();
    ASSERT_TRUE(Eventually([&] { return Exists("right/c.txt"); }));
    EXPECT_EQ("c.txt the c file\r\n", Read("right/descript.ion"));
    // Moving it away takes the line; the neighbours stay byte for byte.
    host->SendKey(KEY_F6);
    AnswerDialog("Move/Rename \"c.txt\" to", "U:\\moved.txt");
    Settle();
    Eventually(
        [&] { return Exists("right/moved.txt") && Read("work/descript.ion") == "lf.txt ends in LF\n" + longLine; });
    EXPECT_EQ("lf.txt ends in LF\n" + longLine, Read("work/descript.ion"));
    EXPECT_EQ("c.txt the c file\r\nmoved.txt the c file\r\n", Read("right/descript.ion"));
    // Moving the file of the last line... after the other two: the file goes.
    for (const char* name : {"lf.txt", "long.txt"}) {
        Tag(name);
    }
    host->SendKey(KEY_F6);
    AnswerDialog("Move 2 files to", "");
    Settle();
    ASSERT_TRUE(Eventually([&] { return !Exists("work/lf.txt") && !Exists("work/long.txt"); }));
    Eventually([&] { return !Exists("work/descript.ion"); });
    EXPECT_FALSE(Exists("work/descript.ion"));
    std::string right = Read("right/descript.ion");
    EXPECT_NE(std::string::npos, right.find(longLine));
    EXPECT_NE(std::string::npos, right.find("lf.txt ends in LF\r\n"));
}

// Every file of a tree, by relative path, with its bytes.
std::vector<std::pair<std::string, std::string>> Snapshot(const std::string& root) {
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> stack = {""};
    while (!stack.empty()) {
        std::string rel = stack.back();
        stack.pop_back();
        DIR* d = opendir((root + rel).c_str());
        if (d == nullptr) {
            continue;
        }
        std::vector<std::string> names;
        while (dirent* e = readdir(d)) {
            names.push_back(e->d_name);
        }
        closedir(d);
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            if (name == "." || name == "..") {
                continue;
            }
            std::string path = rel + "/" + name;
            struct stat st;
            lstat((root + path).c_str(), &st);
            if (S_ISDIR(st.st_mode)) {
                files.push_back({path + "/", ""});
                stack.push_back(path);
            } else {
                files.push_back({path, qvtest::ReadFileBytes(qvtest::W(root + path))});
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST_F(CopyMoveTest, TreesCopyWholeAndAFullTargetLosesNothing) {
    MakeFolder("work/tree");
    MakeFolder("work/tree/empty");
    MakeFolder("work/tree/deep");
    Write("work/tree/deep/small.txt", "small");
    Write("work/tree/zero", "");
    std::string large(3 * 1024 * 1024, 0);
    for (size_t i = 0; i < large.size(); i++) {
        large[i] = static_cast<char>(i * 131 + i / 4099);
    }
    Write("work/tree/large.bin", large);
    Write("work/tree/descript.ion", "zero an empty file\r\n");
    Write("work/tree/deep/descript.ion", "small.txt five bytes\r\n");
    auto source = Snapshot(PathOf("work/tree"));
    StartPair();
    GoTo("tree");
    host->SendKey(KEY_F5);
    AnswerDialog("Copy \"tree\" to", "");
    Settle();
    ASSERT_TRUE(Eventually([&] { return Snapshot(PathOf("right/tree")) == source; })) << host->ScreenText();
    EXPECT_EQ(source, Snapshot(PathOf("work/tree")));

    // An old target and a target file system that takes no more than 1 MiB
    // per file: the large file fails, is skipped, and the old one stays whole.
    Write("right/tree/large.bin", "old large");
    Write("right/tree/zero", "old zero");
    auto oldTarget = Snapshot(PathOf("right/tree"));
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    small.rlim_cur = 1024 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    Launch(Options({Ini("StickyAlt=off\r\n"), "-l", "T:\\work", "-r", "U:\\"}));
    setrlimit(RLIMIT_FSIZE, &saved);
    ASSERT_TRUE(FirstScreenShown()) << host->ScreenText();
    GoTo("tree");
    host->SendKey(KEY_F5);
    AnswerDialog("Copy \"tree\" to", "");
    // Wine reports a write past the file-size limit as a general failure,
    // where the Linux layer (like Windows on a full disk) reports no room.
    const std::string noRoom = qvtest::OnWindowsLeg()
                                   ? SystemMessage(31, "A device attached to the system is not functioning.")
                                   : "No room for";
    // Each file of the tree may ask (the order is the file system's), so the
    // loop waits for the next question or the end of the copy, whichever
    // comes first, rather than for a quiet screen, which a slow copy of the
    // large file can show between two questions.
    // The old target makes the first file ask; until then the screen may
    // still show the copy dialog, which is neither a question nor the end.
    ASSERT_TRUE(Shows("Overwrite?")) << host->ScreenText();
    bool askedLarge = false;
    for (int i = 0; i < 20; i++) {
        ASSERT_TRUE(host->WaitFor([&](const ScreenModel& s) {
            const std::string rows = s.TextRows();
            return rows.find("Overwrite?") != std::string::npos || rows.find(noRoom) != std::string::npos ||
                   rows.find("Copying") == std::string::npos;
        })) << host->ScreenText();
        const std::string text = host->Snapshot().TextRows();
        // The next question may replace this one in a single screen update,
        // with the same words, so the wait after an answer is for any change.
        const auto changed = [&](const ScreenModel& s) { return s.TextRows() != text; };
        if (text.find("Overwrite?") != std::string::npos) {
            // Replace the small one, keep asking for the large one.
            askedLarge = askedLarge || text.find("large.bin") != std::string::npos;
            host->SendKey(KEY_ENTER);
            ASSERT_TRUE(host->WaitFor(changed)) << host->ScreenText();
        } else if (text.find(noRoom) != std::string::npos) {
            if (!qvtest::OnWindowsLeg()) {
                // The line under the message names the file that could not
                // be written: the destination, not the source.
                const size_t at = text.find(noRoom);
                const size_t next = text.find('\n', at);
                const std::string named = text.substr(next + 1, text.find('\n', next + 1) - next - 1);
                EXPECT_NE(std::string::npos, named.find("U:\\tree\\")) << text;
            }
            host->SendKey('s', 's', 0);
            ASSERT_TRUE(host->WaitFor(changed)) << host->ScreenText();
        } else {
            break;
        }
    }
    Settle();
    EXPECT_TRUE(askedLarge);
    auto after = Snapshot(PathOf("right/tree"));
    for (const auto& file : after) {
        if (file.first == "/large.bin") {
            EXPECT_EQ("old large", file.second);
        } else if (file.first == "/zero") {
            EXPECT_EQ("", file.second);
        }
    }
    EXPECT_EQ(source, Snapshot(PathOf("work/tree")));
    EXPECT_EQ(0, Temporaries("right"));

    // A move of the tree onto the existing one: every source file is either
    // still in place or wholly at the target.
    Launch(Options({Ini("StickyAlt=off\r\n"), "-l", "T:\\work", "-r", "U:\\"}));
    ASSERT_TRUE(FirstScreenShown()) << host->ScreenText();
    GoTo("tree");
    host->SendKey(KEY_F6);
    AnswerDialog("Move/Rename \"tree\" to", "");
    // All, at the first question: no other is asked.
    Answer("Overwrite?", "a");
    Settle();
    ASSERT_TRUE(Eventually([&] { return !Exists("work/tree"); })) << host->ScreenText();
    auto moved = Snapshot(PathOf("right/tree"));
    for (const auto& file : source) {
        if (file.first.find("descript.ion") != std::string::npos) {
            continue;
        }
        bool found = false;
        for (const auto& m : moved) {
            found = found || m == file;
        }
        EXPECT_TRUE(found) << file.first;
    }
    EXPECT_EQ(0, Temporaries("right"));
}

// The bytes of a file of the test's tree: its own name and position spread
// over it, so that no two files and no two blocks of one file are alike.
std::string Pattern(const std::string& name, size_t size) {
    std::string bytes(size, 0);
    for (size_t i = 0; i < size; i++) {
        bytes[i] = static_cast<char>(i * 131 + i / 4099 + name[i % name.size()]);
    }
    return bytes;
}

// Whether every file of a target tree is whole: as it was before (old), the
// source's file (new), or not there; never cut short or a mix of the two.
// Counts the new ones.
int CheckWholeFiles(const std::vector<std::pair<std::string, std::string>>& source,
                    const std::vector<std::pair<std::string, std::string>>& oldTarget,
                    const std::vector<std::pair<std::string, std::string>>& target) {
    int copied = 0;
    for (const auto& file : target) {
        if (file.first.back() == '/') {
            continue;
        }
        const auto from =
            std::find_if(source.begin(), source.end(), [&](const auto& f) { return f.first == file.first; });
        const auto old =
            std::find_if(oldTarget.begin(), oldTarget.end(), [&](const auto& f) { return f.first == file.first; });
        const bool isNew = from != source.end() && from->second == file.second;
        const bool isOld = old != oldTarget.end() && old->second == file.second;
        EXPECT_TRUE(isNew || isOld) << file.first << " holds " << file.second.size() << " bytes, neither the "
                                    << (from != source.end() ? from->second.size() : 0) << " of the source nor the "
                                    << (old != oldTarget.end() ? old->second.size() : 0) << " it held";
        copied += isNew && !isOld ? 1 : 0;
    }
    // Nothing the target held before is gone.
    for (const auto& file : oldTarget) {
        EXPECT_TRUE(std::any_of(target.begin(), target.end(), [&](const auto& f) { return f.first == file.first; }))
            << file.first;
    }
    return copied;
}

// Esc while a tree is being copied over an old one (overwrite always): the
// copy stops, and whatever it reached is whole; the source is untouched.
TEST_F(CopyMoveTest, EscMidCopyLeavesEveryFileWholeOrUntouched) {
    // Enough files that the copy is far from its end when the Esc comes,
    // a few large enough that the Esc may fall inside one.
    const int folders = 6;
    const int files = 200;
    for (const char* side : {"work/", "right/"}) {
        MakeFolder(std::string(side) + "big");
        for (int f = 0; f < folders; f++) {
            MakeFolder(std::string(side) + "big/f" + std::to_string(f));
        }
    }
    std::vector<std::string> readOnly;
    for (int f = 0; f < folders; f++) {
        for (int i = 0; i < files; i++) {
            const std::string name = "big/f" + std::to_string(f) + "/file" + std::to_string(i) + ".bin";
            Write("work/" + name, Pattern(name, i % 40 == 0 ? 2 * 1024 * 1024 : 1024 + i * 13));
            // Every seventh file has an old version at the target; two of
            // them in each folder are read-only, and their question holds
            // the copy where the test knows it stands.
            if (i % 7 == 0) {
                Write("right/" + name, "old " + name);
            }
            if (i == 0 || i == 105) {
                readOnly.push_back(name);
            }
        }
    }
    Write("work/big/descript.ion", "f0 first folder\r\n");
    const auto source = Snapshot(PathOf("work/big"));
    const auto oldTarget = Snapshot(PathOf("right/big"));
    for (const std::string& name : readOnly) {
        ASSERT_EQ(0, chmod(PathOf("right/" + name).c_str(), 0444));
    }
    // The files of the source that arrived whole so far.
    auto arrived = [&] {
        int count = 0;
        for (const auto& file : source) {
            struct stat st;
            const std::string path = PathOf("right/big" + file.first);
            count += file.first.back() != '/' && file.second.size() > 0 && stat(path.c_str(), &st) == 0 &&
                             static_cast<size_t>(st.st_size) == file.second.size()
                         ? 1
                         : 0;
        }
        return count;
    };
    StartPair();
    GoTo("big");
    // Overwrite: Always, so that only the read-only files ask.
    CopyWithOption("Copy \"big\" to", 'a');
    // Held at a read-only file once some files arrived: it is skipped and
    // the Esc follows at once. The copy meets it at its next look for Esc,
    // at the latest as the answer to the next read-only question.
    for (size_t asked = 0;; asked++) {
        ASSERT_LT(asked, readOnly.size()) << "no file arrived before the last read-only one";
        ASSERT_TRUE(Shows("File is Read Only, Delete anyway?", 60000)) << host->ScreenText();
        const std::string question = host->Snapshot().TextRows();
        const bool some = arrived() > 0;
        host->SendKey('s', 's', 0);
        if (some) {
            host->SendKey(KEY_ESC);
            break;
        }
        ASSERT_TRUE(host->WaitFor([&](const ScreenModel& s) { return s.TextRows() != question; }))
            << host->ScreenText();
    }
    // The copy ends at the Esc; whatever else it asks is answered by
    // stopping. (A read-only question up now is the one the Esc answers.)
    // Overwriting was allowed once for all: only the Esc may ask.
    ASSERT_NO_FATAL_FAILURE(StopAtEachQuestion(5, true));
    Settle();
    EXPECT_EQ(source, Snapshot(PathOf("work/big")));
    const auto target = Snapshot(PathOf("right/big"));
    const int copied = CheckWholeFiles(source, oldTarget, target);
    // The Esc stopped the copy: not every file went.
    int sourceFiles = 0;
    for (const auto& file : source) {
        sourceFiles += file.first.back() == '/' ? 0 : 1;
    }
    EXPECT_GT(copied, 0);
    EXPECT_LT(copied, sourceFiles - 1) << "the copy ended before the Esc";
    EXPECT_EQ(0, Temporaries("right"));
    // The cursor is still on the tree: a second F5 copies
    // the rest, over everything, and then the target is the source.
    CopyWithOption("Copy \"big\" to", 'a');
    Answer("File is Read Only, Delete anyway?", "a");
    Settle();
    // (The folders' description line is not carried: they existed at the
    // target, and a merge keeps the target's own descriptions.)
    auto whole = Snapshot(PathOf("right/big"));
    auto expected = source;
    for (auto* tree : {&whole, &expected}) {
        tree->erase(
            std::remove_if(tree->begin(), tree->end(), [](const auto& f) { return f.first == "/descript.ion"; }),
            tree->end());
    }
    EXPECT_EQ(expected.size(), whole.size());
    EXPECT_TRUE(expected == whole);
    EXPECT_EQ(0, Temporaries("right"));
}

// Tagged files over old targets, All at the first "Overwrite?", then Esc
// while the last, large file is on its way: the whole command ends there,
// with that file's old target as it was, and nothing is asked again about a
// file already replaced.
TEST_F(CopyMoveTest, EscInsideTheLastTaggedFileEndsTheCommandAndKeepsItsOldTarget) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "wine's CopyFileExW copies a file whole without one call of its progress routine, so no Esc "
                        "reaches a file while it is copied";
    }
    // Names the quick search tells apart by their first letter; the last
    // one is large.
    const std::vector<std::string> names = {"apple.txt", "berry.txt", "cherry.txt",
                                             "date.txt",  "elder.txt", "fig.txt"};
    bool escInsideTheFile = false;
    for (size_t size = 256u << 20; !escInsideTheFile && size <= (1u << 30); size *= 2) {
        SCOPED_TRACE(size);
        const std::string big = Pattern("fig", size);
        for (const std::string& name : names) {
            Write("work/" + name, name == names.back() ? big : "new " + name);
            Write("right/" + name, "old " + name);
        }
        StartPair();
        for (const std::string& name : names) {
            Tag(name);
        }
        host->SendKey(KEY_F5);
        AnswerDialog("Copy 6 files to", "");
        Answer("File already exists, Overwrite?", "a", "U:\\apple.txt");
        // The Esc goes once the last file's copy has begun under its
        // temporary name; it is inside the file when that name is still
        // there afterwards, with the old target unchanged.
        ASSERT_TRUE(Eventually([&] { return Temporaries("right") > 0; }, 60000)) << host->ScreenText();
        host->SendKey(KEY_ESC);
        // Only the Esc may ask (whether to stop), never about a file.
        ASSERT_NO_FATAL_FAILURE(StopAtEachQuestion(3, false));
        Settle();
        EXPECT_EQ(std::string::npos, host->ScreenText().find("Overwrite?")) << host->ScreenText();
        for (size_t i = 0; i + 1 < names.size(); i++) {
            EXPECT_EQ("new " + names[i], Read("right/" + names[i])) << names[i];
        }
        // Whole or untouched; untouched when the Esc came inside it.
        const std::string last = Read("right/fig.txt");
        escInsideTheFile = last != big;
        if (escInsideTheFile) {
            EXPECT_EQ("old fig.txt", last);
        }
        EXPECT_EQ(0, Temporaries("right"));
        host->CloseInput();
        host->WaitExit();
        host.reset();
    }
    EXPECT_TRUE(escInsideTheFile) << "every copy of the last file ended before the Esc";
}

// A file the copy cannot read, inside a tree copied over an old one: the
// error is asked about, Skip leaves its old target as it was, and every other
// file arrives whole.
TEST_F(CopyMoveTest, AnUnreadableFileInATreeLeavesItsOldTargetWhole) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    for (const char* side : {"work/", "right/"}) {
        MakeFolder(std::string(side) + "tree");
        MakeFolder(std::string(side) + "tree/sub");
    }
    Write("work/tree/a.txt", "new a");
    Write("work/tree/sub/large.bin", Pattern("large", 2 * 1024 * 1024));
    Write("work/tree/sub/secret.txt", "new secret");
    Write("work/tree/z.txt", "new z");
    Write("right/tree/sub/secret.txt", "old secret");
    chmod(PathOf("work/tree/sub/secret.txt").c_str(), 0);
    StartPair();
    GoTo("tree");
    host->SendKey(KEY_F5);
    AnswerDialog("Copy \"tree\" to", "");
    // Each existing file asks first; Always for all of them.
    ASSERT_TRUE(Shows("Overwrite?")) << host->ScreenText();
    host->SendKey('a', 'a', 0);
    Answer("Access Denied", "s", "secret.txt");
    Settle();
    chmod(PathOf("work/tree/sub/secret.txt").c_str(), 0644);
    EXPECT_EQ("new a", Read("right/tree/a.txt"));
    EXPECT_EQ("new z", Read("right/tree/z.txt"));
    EXPECT_EQ(Pattern("large", 2 * 1024 * 1024), Read("right/tree/sub/large.bin"));
    EXPECT_EQ("old secret", Read("right/tree/sub/secret.txt"));
    EXPECT_EQ("new secret", Read("work/tree/sub/secret.txt"));
    EXPECT_EQ(0, Temporaries("right"));
}

// A tree moved to a place where nothing of its name exists, on the same
// file system (a rename) and onto another one (a copy, then the source
// deleted): every file arrives byte for byte, the source is gone, and the
// tree's description line goes with it.
TEST_F(CopyMoveTest, ATreeMovedToANewTargetArrivesWholeAndLeavesNothing) {
    std::string other = "/dev/shm/qvmove-" + std::to_string(getpid());
    ASSERT_EQ(0, mkdir(other.c_str(), 0755));
    struct Round {
        std::string destination;   // typed, "" for the other panel
        std::string local;         // where the tree arrives
        std::string descriptions;  // the description file beside it
    } rounds[] = {
        {"", PathOf("right/tree"), PathOf("right/descript.ion")},
        {(qvtest::OnWindowsLeg() ? "Z:" : "C:") + other + "\\", other + "/tree", other + "/descript.ion"},
    };
    for (const Round& round : rounds) {
        MakeFolder("work/tree");
        MakeFolder("work/tree/empty");
        MakeFolder("work/tree/deep");
        MakeFolder("work/tree/deep/deeper");
        Write("work/tree/zero", "");
        Write("work/tree/large.bin", Pattern("large", 3 * 1024 * 1024));
        Write("work/tree/deep/small.txt", "small");
        Write("work/tree/deep/deeper/last.txt", "last");
        Write("work/tree/descript.ion", "zero an empty file\r\n");
        Write("work/tree/deep/descript.ion", "small.txt five bytes\r\n");
        Write("work/keep.txt", "keep");
        Write("work/descript.ion", "tree the tree\r\nkeep.txt stays\r\n");
        const auto source = Snapshot(PathOf("work/tree"));
        StartPair();
        GoTo("tree");
        host->SendKey(KEY_F6);
        AnswerDialog("Move/Rename \"tree\" to", round.destination);
        Settle();
        ASSERT_TRUE(Eventually([&] { return !Exists("work/tree"); })) << round.local << host->ScreenText();
        EXPECT_EQ(source, Snapshot(round.local)) << round.local;
        EXPECT_EQ("keep.txt stays\r\n", Read("work/descript.ion")) << round.local;
        std::ifstream lines(round.descriptions);
        EXPECT_EQ("tree the tree\r\n", std::string(std::istreambuf_iterator<char>(lines), {})) << round.local;
        EXPECT_EQ(0, Temporaries("right"));
        EXPECT_EQ(0, Temporaries("work"));
        EXPECT_EQ(0, TemporariesAt(other));
    }
    std::error_code ignored;
    std::filesystem::remove_all(other, ignored);
}

// A described file moved onto another file system (a copy, then the source
// removed): its line reaches the new folder's descript.ion and leaves the
// old one, whose other lines stay byte for byte.
TEST_F(CopyMoveTest, AFileMovedToAnotherFileSystemTakesItsDescriptionLine) {
    const std::string other = "/dev/shm/qvmovedesc-" + std::to_string(getpid());
    ASSERT_EQ(0, mkdir(other.c_str(), 0755));
    Write("work/c.txt", "c");
    Write("work/keep.txt", "k");
    Write("work/descript.ion", "keep.txt stays\n" "c.txt the c file\r\n");
    StartPair();
    GoTo("c.txt");
    host->SendKey(KEY_F6);
    AnswerDialog("Move/Rename \"c.txt\" to", (qvtest::OnWindowsLeg() ? "Z:" : "C:") + other + "\\");
    Settle();
    ASSERT_TRUE(Eventually([&] { return !Exists("work/c.txt"); })) << host->ScreenText();
    Eventually([&] { return Read("work/descript.ion") == "keep.txt stays\n"; });
    EXPECT_EQ("keep.txt stays\n", Read("work/descript.ion"));
    std::ifstream lines(other + "/descript.ion");
    EXPECT_EQ("c.txt the c file\r\n", std::string(std::istreambuf_iterator<char>(lines), {}));
    std::error_code ignored;
    std::filesystem::remove_all(other, ignored);
}

// A file moved to another file system that another program replaces while
// its copy runs (an editor's save, a log rotation): the new file, never
// copied, keeps its name, the message says so, and the destination holds
// what was copied. The replacement is made while the copy's temporary file
// stands in the destination; a copy that ended before it is tried again
// with a larger file.
TEST_F(CopyMoveTest, AMovedFileReplacedDuringItsCopyIsKept) {
    const std::string other = "/dev/shm/qvreplace-" + std::to_string(getpid());
    bool replacedDuringCopy = false;
    for (size_t size = 64u << 20; !replacedDuringCopy && size <= (1u << 30); size *= 2) {
        SCOPED_TRACE(size);
        std::error_code ignored;
        std::filesystem::remove_all(other, ignored);
        ASSERT_EQ(0, mkdir(other.c_str(), 0755));
        const std::string old = Pattern("victim", size);
        Write("work/victim.bin", old);
        Write("work/new.bin", "written meanwhile");
        StartPair();
        GoTo("victim.bin");
        host->SendKey(KEY_F6);
        AnswerDialog("Move/Rename \"victim.bin\" to", (qvtest::OnWindowsLeg() ? "Z:" : "C:") + other + "\\");
        // The copy's temporary file stands in the destination, or the move
        // is over already.
        ASSERT_TRUE(WhenEntriesChange({other, PathOf("work")}, [&] {
            return TemporariesAt(other) > 0 || !Exists("work/victim.bin");
        })) << host->ScreenText();
        ASSERT_EQ(0, rename(PathOf("work/new.bin").c_str(), PathOf("work/victim.bin").c_str()));
        // A temporary file still there after the rename: the copy was not in
        // place yet, so the source's removal, which comes after, meets the
        // new file.
        replacedDuringCopy = TemporariesAt(other) > 0;
        if (replacedDuringCopy) {
            Answer("victim.bin changed during the move; kept", "Enter");
            Settle();
            EXPECT_EQ("written meanwhile", Read("work/victim.bin"));
            struct stat st;
            ASSERT_EQ(0, stat((other + "/victim.bin").c_str(), &st));
            EXPECT_EQ(static_cast<off_t>(size), st.st_size);
            EXPECT_TRUE(qvtest::ReadFileBytes(qvtest::W(other + "/victim.bin")) == old);
            EXPECT_EQ(0, TemporariesAt(other));
        }
        host->CloseInput();
        host->WaitExit();
        host.reset();
        unlink(PathOf("work/victim.bin").c_str());
    }
    std::error_code ignored;
    std::filesystem::remove_all(other, ignored);
    EXPECT_TRUE(replacedDuringCopy) << "every copy ended before the source could be replaced";
}

// Folders copied (F5) and moved to another file system (F6) take their
// source's mode: a private folder stays private, set-group-id stays, and a
// folder without write permission gets its files first and its mode after.
TEST_F(CopyMoveTest, CopiedAndMovedFoldersKeepTheirModes) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "Linux modes: Windows folders have none";
    }
    const std::string other = "/dev/shm/qvmodes-" + std::to_string(getpid());
    ASSERT_EQ(0, mkdir(other.c_str(), 0755));
    const std::pair<const char*, mode_t> folders[] = {
        {"tree", 0755}, {"tree/private", 0700}, {"tree/shared", 02775}, {"tree/locked", 0555}};
    auto make = [&] {
        for (const auto& folder : folders) {
            MakeFolder(std::string("work/") + folder.first);
            Write(std::string("work/") + folder.first + "/f.txt", folder.first);
        }
        for (const auto& folder : folders) {
            ASSERT_EQ(0, chmod(PathOf(std::string("work/") + folder.first).c_str(), folder.second));
        }
    };
    auto check = [&](const std::string& root) {
        for (const auto& folder : folders) {
            const std::string path = root + "/" + folder.first;
            struct stat st;
            ASSERT_EQ(0, stat(path.c_str(), &st)) << path;
            EXPECT_EQ(folder.second, st.st_mode & 07777) << path << " " << std::oct << st.st_mode;
            EXPECT_EQ(folder.first, qvtest::ReadFileBytes(qvtest::W(path + "/f.txt"))) << path;
        }
    };
    make();
    StartPair();
    GoTo("tree");
    host->SendKey(KEY_F5);
    AnswerDialog("Copy \"tree\" to", "");
    Settle();
    ASSERT_TRUE(Eventually([&] { return Exists("right/tree/shared/f.txt"); })) << host->ScreenText();
    check(PathOf("right"));
    check(PathOf("work"));
    host->SendKey(KEY_F6);
    AnswerDialog("Move/Rename \"tree\" to", "C:" + other + "\\");
    Settle();
    ASSERT_TRUE(Eventually([&] { return !Exists("work/tree"); })) << host->ScreenText();
    check(other);
    std::error_code ignored;
    for (const std::string& root : {other, PathOf("right")}) {
        chmod((root + "/tree/locked").c_str(), 0755);
    }
    std::filesystem::remove_all(other, ignored);
}

// Files copied into folders the copy makes keep their permissions: also the
// bits a umask takes from a new file, the read-only bit of a hidden file, the
// set-id bits, and where the folder inherits a default ACL that gives a new
// file fewer bits than asked (the owner's only, here). Bytes arrive whole.
TEST_F(CopyMoveTest, FilesCopiedIntoANewFolderKeepTheirModesWhateverUmaskOrDefaultAcl) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "Linux modes: Windows files have none";
    }
    const std::pair<const char*, mode_t> files[] = {
        {"plain.txt", 0644}, {"shared.txt", 0664}, {"open.txt", 0666},  {"private.txt", 0600},
        {"ro.txt", 0444},    {".hidden-ro", 0444}, {"setuid.sh", 04755}, {"setgid.sh", 02750}};
    MakeFolder("work/tree");
    MakeFolder("work/tree/sub");
    for (const auto& file : files) {
        for (const std::string folder : {"work/tree/", "work/tree/sub/"}) {
            Write(folder + file.first, folder + file.first);
            ASSERT_EQ(0, chmod(PathOf(folder + file.first).c_str(), file.second)) << file.first;
        }
    }
    // The default ACL in its binary form: owner rwx, group and others nothing.
    struct {
        uint32_t version;
        struct {
            uint16_t tag;
            uint16_t perm;
            uint32_t id;
        } entries[3];
    } ownerOnly = {2, {{0x01, 7, 0xFFFFFFFFu}, {0x04, 0, 0xFFFFFFFFu}, {0x20, 0, 0xFFFFFFFFu}}};
    MakeFolder("right/acl");
    const bool acl = setxattr(PathOf("right/acl").c_str(), "system.posix_acl_default", &ownerOnly,
                              sizeof ownerOnly, 0) == 0;
    StartPair();
    GoTo("tree");
    host->SendKey(KEY_F5);
    AnswerDialog("Copy \"tree\" to", "");
    Settle();
    ASSERT_TRUE(Eventually([&] { return Exists("right/tree/sub/setgid.sh"); })) << host->ScreenText();
    std::vector<std::string> targets = {"right/tree/"};
    if (acl) {
        host->SendKey(KEY_F5);
        AnswerDialog("Copy \"tree\" to", "C:" + PathOf("right/acl") + "\\");
        Settle();
        ASSERT_TRUE(Eventually([&] { return Exists("right/acl/tree/sub/setgid.sh"); })) << host->ScreenText();
        targets.push_back("right/acl/tree/");
    }
    for (const std::string& target : targets) {
        for (const auto& file : files) {
            for (const std::string sub : {"", "sub/"}) {
                const std::string copy = PathOf(target + sub + file.first);
                struct stat st;
                ASSERT_EQ(0, stat(copy.c_str(), &st)) << copy;
                EXPECT_EQ(file.second, st.st_mode & 07777) << copy << " " << std::oct << st.st_mode;
                EXPECT_EQ("work/tree/" + sub + file.first, qvtest::ReadFileBytes(qvtest::W(copy))) << copy;
            }
        }
    }
    if (!acl) {
        GTEST_SKIP() << "this file system keeps no default ACL: only the copy beside it was checked";
    }
}

// A tree last written at the first moment file times hold, 1601-01-01
// 00:00:00 UTC (file time 0), is copied with that time on its folder and
// its file: a time like any other, never read as "leave the time as it is",
// which gave the copy the moment of copying. On a RAM disk, which holds
// times before 1901 as ext4 does not.
TEST_F(CopyMoveTest, TheFirstMomentFileTimesHoldIsCopiedAsItIs) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "the RAM disk is wine's Z: there, whose volume wine cannot read (\"Read access denied for "
                        "device Z:\\\"), so no panel starts on it";
    }
    const std::string other = "/dev/shm/qvfirst-" + std::to_string(getpid());
    const time_t first = -11644473600;  // 1601-01-01 00:00:00 UTC
    for (const char* folder : {"", "/from", "/from/tree", "/to"}) {
        ASSERT_EQ(0, mkdir((other + folder).c_str(), 0755)) << folder;
    }
    std::ofstream(other + "/from/tree/in.txt") << "first";
    const struct timespec times[2] = {{first, 0}, {first, 0}};
    for (const char* name : {"/from/tree/in.txt", "/from/tree"}) {
        ASSERT_EQ(0, utimensat(AT_FDCWD, (other + name).c_str(), times, 0)) << name;
    }
    Launch(Options({Ini("StickyAlt=off\r\n"), "-l", "C:" + other + "/from", "-r", "C:" + other + "/to"}));
    ASSERT_TRUE(host->Started());
    ASSERT_TRUE(FirstScreenShown()) << host->ScreenText();
    GoTo("tree");
    host->SendKey(KEY_F5);
    AnswerDialog("Copy \"tree\" to", "");
    Settle();
    for (const char* name : {"/to/tree/in.txt", "/to/tree"}) {
        struct stat st;
        ASSERT_EQ(0, stat((other + name).c_str(), &st)) << name;
        EXPECT_EQ(first, st.st_mtim.tv_sec) << name;
    }
    std::error_code ignored;
    std::filesystem::remove_all(other, ignored);
}

// What a move to another file system keeps, as the system's own move does:
// owner and group (as root), permissions, times, user extended attributes,
// and two names of one file stay two names of one file. A copy (F5) belongs
// to whoever copies, with the source's permissions and times.
TEST_F(CopyMoveTest, AMoveKeepsOwnersLinksAndAttributesACopyTakesTheCopier) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "owners, hard links and extended attributes of Linux files";
    }
    const bool root = geteuid() == 0;
    const std::string other = "/dev/shm/qvkeep-" + std::to_string(getpid());
    ASSERT_EQ(0, mkdir(other.c_str(), 0755));
    MakeFolder("work/kept");
    Write("work/kept/a.txt", "two names");
    Write("work/kept/c.txt", "one name");
    ASSERT_EQ(0, link(PathOf("work/kept/a.txt").c_str(), PathOf("work/kept/b.txt").c_str()));
    ASSERT_EQ(0, chmod(PathOf("work/kept/a.txt").c_str(), 0640));
    ASSERT_EQ(0, chmod(PathOf("work/kept").c_str(), 0750));
    // Extended attributes where both file systems keep them.
    const std::string probe = other + "/probe";
    Write("right/probe", "");
    std::ofstream(probe).close();
    const bool xattrs = setxattr(PathOf("work/kept/c.txt").c_str(), "user.note", "kept", 4, 0) == 0 &&
                        setxattr(probe.c_str(), "user.note", "kept", 4, 0) == 0 &&
                        setxattr(PathOf("right/probe").c_str(), "user.note", "kept", 4, 0) == 0;
    unlink(probe.c_str());
    unlink(PathOf("right/probe").c_str());
    if (root) {
        for (const char* name : {"work/kept", "work/kept/a.txt", "work/kept/c.txt"}) {
            ASSERT_EQ(0, chown(PathOf(name).c_str(), 1234, 2345)) << name;
        }
    }
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    for (const char* name : {"work/kept/a.txt", "work/kept/c.txt"}) {
        ASSERT_EQ(0, utimensat(AT_FDCWD, PathOf(name).c_str(), old, 0)) << name;
    }
    std::map<std::string, struct stat> before;
    for (const char* name : {"", "/a.txt", "/b.txt", "/c.txt"}) {
        ASSERT_EQ(0, stat(PathOf(std::string("work/kept") + name).c_str(), &before[name])) << name;
    }
    StartPair();
    GoTo("kept");
    host->SendKey(KEY_F5);
    AnswerDialog("Copy \"kept\" to", "");
    Settle();
    ASSERT_TRUE(Eventually([&] { return Exists("right/kept/c.txt"); })) << host->ScreenText();
    host->SendKey(KEY_F6);
    AnswerDialog("Move/Rename \"kept\" to", "C:" + other + "\\");
    Settle();
    ASSERT_TRUE(Eventually([&] { return !Exists("work/kept"); })) << host->ScreenText();
    for (bool move : {false, true}) {
        SCOPED_TRACE(move ? "moved" : "copied");
        const std::string root_ = move ? other + "/kept" : PathOf("right/kept");
        std::map<std::string, struct stat> after;
        for (const auto& item : before) {
            ASSERT_EQ(0, stat((root_ + item.first).c_str(), &after[item.first])) << item.first;
            const struct stat& was = item.second;
            const struct stat& is = after[item.first];
            EXPECT_EQ(was.st_mode, is.st_mode) << item.first;
            EXPECT_EQ(move ? was.st_uid : geteuid(), is.st_uid) << item.first;
            EXPECT_EQ(move ? was.st_gid : getegid(), is.st_gid) << item.first;
            if (!S_ISDIR(is.st_mode)) {
                EXPECT_EQ(was.st_mtim.tv_sec, is.st_mtim.tv_sec) << item.first;
            }
        }
        EXPECT_EQ("two names", qvtest::ReadFileBytes(qvtest::W(root_ + "/b.txt")));
        EXPECT_EQ("one name", qvtest::ReadFileBytes(qvtest::W(root_ + "/c.txt")));
        if (move) {
            EXPECT_EQ(after["/a.txt"].st_ino, after["/b.txt"].st_ino);
            EXPECT_EQ(2u, after["/a.txt"].st_nlink);
        }
        if (xattrs) {
            char value[16] = {};
            EXPECT_EQ(4, getxattr((root_ + "/c.txt").c_str(), "user.note", value, sizeof value));
            EXPECT_STREQ("kept", value);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(other, ignored);
}

// A sparse file copied (F5) and moved to another file system (F6) keeps its
// holes: the copy takes no more disk than the source (a block of slack),
// byte for byte the same.
TEST_F(CopyMoveTest, ASparseFileStaysSparse) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "holes of Linux files: wine's copy writes every byte";
    }
    const std::string other = "/dev/shm/qvsparse-" + std::to_string(getpid());
    ASSERT_EQ(0, mkdir(other.c_str(), 0755));
    const off_t size = 256 << 20;
    {
        int fd = open(PathOf("work/sparse.bin").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(0, ftruncate(fd, size));
        const std::string data = Pattern("data", 8192);
        ASSERT_EQ(static_cast<ssize_t>(data.size()), pwrite(fd, data.data(), data.size(), size / 2));
        ASSERT_EQ(4, pwrite(fd, "tail", 4, 4096));
        close(fd);
    }
    const std::string contents = qvtest::ReadFileBytes(qvtest::W(PathOf("work/sparse.bin")));
    struct stat source;
    ASSERT_EQ(0, stat(PathOf("work/sparse.bin").c_str(), &source));
    if (source.st_blocks * 512 >= size) {
        GTEST_SKIP() << "the test folder's file system keeps no holes";
    }
    StartPair();
    GoTo("sparse.bin");
    host->SendKey(KEY_F5);
    AnswerDialog("Copy \"sparse.bin\" to", "");
    Settle();
    ASSERT_TRUE(Eventually([&] { return Exists("right/sparse.bin"); })) << host->ScreenText();
    host->SendKey(KEY_F6);
    AnswerDialog("Move/Rename \"sparse.bin\" to", "C:" + other + "\\");
    Settle();
    ASSERT_TRUE(Eventually([&] { return !Exists("work/sparse.bin"); })) << host->ScreenText();
    for (const std::string& copy : {PathOf("right/sparse.bin"), other + "/sparse.bin"}) {
        struct stat st;
        ASSERT_EQ(0, stat(copy.c_str(), &st)) << copy;
        EXPECT_EQ(size, st.st_size) << copy;
        EXPECT_LE(st.st_blocks, source.st_blocks + st.st_blksize / 512) << copy;
        EXPECT_TRUE(qvtest::ReadFileBytes(qvtest::W(copy)) == contents) << copy;
    }
    std::error_code ignored;
    std::filesystem::remove_all(other, ignored);
}

// A FIFO and a socket are listed, but nothing waits on them: F5 of a folder
// holding them names each as no regular file and copies the rest, F3 and F4
// on each answer at once, and the program quits normally.
TEST_F(CopyMoveTest, SpecialFilesAreNamedNeverRead) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "FIFOs and sockets are Linux files";
    }
    MakeFolder("work/pipes");
    Write("work/pipes/plain.txt", "plain");
    ASSERT_EQ(0, mkfifo(PathOf("work/pipes/fifo").c_str(), 0644));
    const int sock = qvtest::BindUnixSocket(PathOf("work/pipes/sock"));
    ASSERT_GE(sock, 0);
    StartPair();
    GoTo("pipes");
    host->SendKey(KEY_F5);
    AnswerDialog("Copy \"pipes\" to", "");
    // Each is named once, in the file system's order: the next message is
    // waited for once the one answered has gone.
    std::vector<std::string> named;
    for (int special = 0; special < 2; special++) {
        ASSERT_TRUE(Shows(" is not a regular file")) << host->ScreenText();
        const std::string shown = host->ScreenText();
        for (const std::string name : {"fifo", "sock"}) {
            if (shown.find(name + " is not a regular file") != std::string::npos) {
                named.push_back(name + " is not a regular file");
            }
        }
        ASSERT_EQ(special + 1u, named.size()) << shown;
        host->SendKey(KEY_ENTER);
        ASSERT_TRUE(Gone(named.back())) << host->ScreenText();
    }
    EXPECT_NE(named[0], named[1]);
    Settle();
    EXPECT_EQ("plain", Read("right/pipes/plain.txt"));
    EXPECT_FALSE(Exists("right/pipes/fifo"));
    EXPECT_FALSE(Exists("right/pipes/sock"));
    // Into the folder: F3 and F4 on each are refused at once, back to the
    // panel.
    host->SendKey(KEY_ENTER);
    for (const std::string name : {"fifo", "sock"}) {
        GoTo(name);
        for (int key : {KEY_F3, KEY_F4}) {
            host->SendKey(key);
            ASSERT_TRUE(Shows(name + " is not a regular file")) << host->ScreenText();
            host->SendKey(KEY_ENTER);
            ASSERT_TRUE(Gone(name + " is not a regular file")) << host->ScreenText();
            ASSERT_TRUE(KeyBarShown()) << host->ScreenText();
        }
    }
    host->SendKey(KEY_F10);
    ASSERT_TRUE(Shows("Are you sure you want to exit Quorvane ?")) << host->ScreenText();
    host->SendKey(KEY_ENTER, KEY_ENTER);
    EXPECT_EQ(0, host->WaitExit());
    host.reset();
    close(sock);
}

// In a folder the copy makes, the files after the one asked about are copied
// ahead while the question is open. Cancel there ends the copy: the files
// listed before it are in place, whole; nothing after it is, and nothing is
// left under a temporary name.
TEST_F(CopyMoveTest, CancelAtAQuestionPlacesNothingAfterItAndLeavesNothingCopiedAhead) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "a FIFO is a Linux file";
    }
    MakeFolder("work/many");
    for (int i = 0; i < 200; i++) {
        if (i == 100) {
            ASSERT_EQ(0, mkfifo(PathOf("work/many/fifo").c_str(), 0644));
        }
        Write("work/many/f" + std::to_string(i), std::string(1000 + i, 'a' + i % 26));
    }
    // The names of a folder in the order it gives them, the order the copy
    // meets them in.
    auto namesIn = [&](const std::string& name) {
        std::vector<std::string> names;
        if (DIR* folder = opendir(PathOf(name).c_str())) {
            while (dirent* entry = readdir(folder)) {
                const std::string found = entry->d_name;
                if (found != "." && found != "..") {
                    names.push_back(found);
                }
            }
            closedir(folder);
        }
        return names;
    };
    const std::vector<std::string> listed = namesIn("work/many");
    const size_t fifoAt = std::find(listed.begin(), listed.end(), "fifo") - listed.begin();
    ASSERT_LT(fifoAt + 2, listed.size()) << "no files after the FIFO to copy ahead";
    StartPair();
    GoTo("many");
    host->SendKey(KEY_F5);
    AnswerDialog("Copy \"many\" to", "");
    ASSERT_TRUE(Shows("fifo is not a regular file")) << host->ScreenText();
    EXPECT_TRUE(Eventually([&] { return Temporaries("right/many") > 0; })) << "nothing was copied ahead";
    host->SendKey(KEY_ESC);
    Settle();
    std::vector<std::string> before(listed.begin(), listed.begin() + fifoAt);
    std::vector<std::string> copied = namesIn("right/many");
    std::sort(before.begin(), before.end());
    std::sort(copied.begin(), copied.end());
    EXPECT_EQ(before, copied);
    for (const std::string& name : before) {
        EXPECT_EQ(Read("work/many/" + name), Read("right/many/" + name)) << name;
    }
    EXPECT_EQ(0, Temporaries("right/many"));
}

// A copy onto a character device writes into it as it is; a link to one at
// the destination's name is another entry, never written through: it is
// asked about as any existing file, and a yes puts the copy in its place.
TEST_F(CopyMoveTest, ACopyWritesIntoADeviceButNotThroughALinkToOne) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "/dev/null and symbolic links are Linux files here";
    }
    Write("work/a.txt", "new");
    ASSERT_EQ(0, symlink("/dev/null", PathOf("right/out").c_str()));
    StartPair();
    host->WatchText("Overwrite?");
    GoTo("a.txt");
    host->SendKey(KEY_F5);
    AnswerDialog("Copy \"a.txt\" to", "C:\\dev\\null");
    Settle();
    EXPECT_FALSE(host->WaitForSeen("Overwrite?", 0)) << host->ScreenText();
    struct stat st;
    ASSERT_EQ(0, stat("/dev/null", &st));
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    host->SendKey(KEY_F5);
    AnswerDialog("Copy \"a.txt\" to", "U:\\out");
    ASSERT_TRUE(Shows("File already exists, Overwrite?")) << host->ScreenText();
    host->SendKey(KEY_ENTER);
    Settle();
    EXPECT_FALSE(IsLink("right/out"));
    EXPECT_EQ("new", Read("right/out"));
    ASSERT_EQ(0, stat("/dev/null", &st));
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// A pseudo terminal the test holds. Its other end is a character device,
// which a copy writes into as it is; a write blocks once what the test has
// not read fills the terminal's buffer. So a copy into it stays at work, on
// no clock, until the test reads.
class HeldDevice {
public:
    HeldDevice() {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) {
            if (const char* name = ptsname(master)) {
                path = name;
                // Held open until the copy has opened it too: a terminal
                // whose every other end is closed reads as ended.
                other = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
            }
        }
    }
    ~HeldDevice() {
        for (int fd : {other, master}) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }
    bool Opened() const { return other >= 0; }
    // The device as the program names it (C: is /).
    std::string DrivePath() const {
        std::string drive = "C:" + path;
        std::replace(drive.begin(), drive.end(), '/', '\\');
        return drive;
    }
    // Waits until the writer put its first bytes into the device. The writer
    // is held from then on: it has more to write than the buffer takes.
    bool WritingBegan() { return ReadSome(); }
    // Lets the writer go: reads until the last writer closed the device. The
    // number of bytes written into it.
    size_t ReadToTheEnd() {
        close(other);
        other = -1;
        while (ReadSome()) {
        }
        return received;
    }

private:
    // False at the end of the device, or when nothing came for a long time.
    bool ReadSome() {
        pollfd ready = {master, POLLIN, 0};
        if (poll(&ready, 1, 60000) != 1) {
            return false;
        }
        char buffer[65536];
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0) {
            return false;  // EIO: every other end is closed
        }
        received += static_cast<size_t>(got);
        return true;
    }

    int master = -1;
    int other = -1;
    std::string path;
    size_t received = 0;
};

// Keys typed while a copy works are typed ahead: they wait, in their order,
// and the panels act on them once the copy is done. An Esc among them is the
// copy's: it stops it, and the keys before and after it still reach the
// panels (where an Esc would have emptied the command line). The copy writes
// into a device the test holds, so the keys are typed while it is surely at
// work.
TEST_F(CopyMoveTest, KeysTypedWhileACopyWorksReachThePanelsAfterIt) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "the copy is held on a pseudo terminal, a Linux device";
    }
    struct Case {
        const char* what;
        const char* typed;  // "\x1b" is Esc, "\r" Enter
        const char* made;
        bool stopped;
    } cases[] = {
        {"keys alone", "echo ahead>one.txt\r", "one.txt", false},
        {"an Esc among them", "echo ahead\x1b>two.txt\r", "two.txt", true},
    };
    const std::string data(4 << 20, 'x');
    Write("work/big.bin", data);
    StartPair();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeldDevice device;
        ASSERT_TRUE(device.Opened());
        GoTo("big.bin");
        host->SendKey(KEY_F5);
        AnswerDialog("Copy \"big.bin\" to", device.DrivePath());
        ASSERT_TRUE(device.WritingBegan()) << host->ScreenText();
        for (const char* key = c.typed; *key != 0; key++) {
            if (*key == '\x1b') {
                host->SendKey(KEY_ESC);
            } else if (*key == '\r') {
                host->SendKey(KEY_ENTER);
            } else {
                host->SendText(std::string(1, *key));
            }
        }
        // Every key is in the program's own queue once it has read them all,
        // however slow its reader on a loaded machine: a look the copy makes
        // at the keyboard from then on sees every one of them. A look it made
        // before may have seen only some, and the poll looks again only a
        // tenth of a second after its last look, by its own clock: let go
        // just after such a look, the copy could write all that is left
        // before its next one, and the Escape typed would come too late.
        // The sleep is a lower bound on the time from any such look to the
        // release, the time the poll's pace measures; a loaded machine only
        // makes it longer, and a clock set back counts as time passed. It
        // waits for no state: the copy stays held until the test reads,
        // however long that takes. No event says that the pace has run out,
        // and the program has no clock a test could move from outside.
        ASSERT_TRUE(host->WaitForInputTaken()) << host->ScreenText();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const size_t written = device.ReadToTheEnd();
        if (c.stopped) {
            EXPECT_LT(written, data.size());
        } else {
            EXPECT_EQ(data.size(), written);
        }
        const std::string made = std::string("work/") + c.made;
        EXPECT_TRUE(Eventually([&] { return Read(made) == "ahead\n"; })) << Read(made) << host->ScreenText();
        Settle();
    }
}

// F6 of a link onto a name that holds a file, answered Overwrite: the link
// itself takes the file's place and leaves the source, whatever it leads to
// (a folder, or nothing at all); the folder it leads to is not touched.
TEST_F(CopyMoveTest, AReplacingMoveOfALinkMovesTheLinkItself) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "wine 8 makes no symbolic link";
    }
    struct Case {
        const char* what;
        const char* name;
        const char* target;  // below the test's root
    } cases[] = {
        {"a link to a folder", "ld", "folder"},
        {"a dangling link", "lx", "missing"},
    };
    MakeFolder("folder");
    Write("folder/inside.txt", "kept");
    for (const Case& c : cases) {
        ASSERT_EQ(0, symlink(PathOf(c.target).c_str(), PathOf(std::string("work/") + c.name).c_str())) << c.name;
        Write(std::string("right/") + c.name, "old file");
    }
    StartPair();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = c.name;
        // A link's row shows its target after the name: the cursor goes to
        // the first entry after "..", which the earlier case left to this one.
        host->SendKey(KEY_HOME);
        host->SendKey(KEY_DOWN);
        ASSERT_TRUE(host->WaitFor([&](const ScreenModel& s) { return LeftCursorName(s).rfind(name + " ", 0) == 0; }))
            << host->ScreenText();
        host->SendKey(KEY_F6);
        AnswerDialog("Move/Rename \"" + name + "\" to", "");
        Answer("File already exists, Overwrite?", "Enter", "U:\\" + name);
        Settle();
        EXPECT_EQ(std::string::npos, host->ScreenText().find("Access Denied")) << host->ScreenText();
        struct stat st;
        EXPECT_NE(0, lstat(PathOf("work/" + name).c_str(), &st)) << "the link stayed in the source";
        ASSERT_TRUE(IsLink("right/" + name)) << host->ScreenText();
        char target[4096] = {};
        EXPECT_LT(0, readlink(PathOf("right/" + name).c_str(), target, sizeof target - 1));
        EXPECT_EQ(PathOf(c.target), target);
    }
    EXPECT_EQ("kept", Read("folder/inside.txt"));
}

// A move to another file system takes what it listed: a file written into
// the source folder while the move waits on a question is neither moved nor
// deleted, its folder stays and the user is told; whatever the
// confirmations, nothing asks to delete a tree.
TEST_F(CopyMoveTest, AMoveLeavesWhatCameIntoItsSourceMeanwhileAndSaysSo) {
    for (const char* ini : {"StickyAlt=off\r\n", "StickyAlt=off\r\nConfirmations=4\r\n"}) {
        SCOPED_TRACE(ini);
        const std::string other = "/dev/shm/qvfresh-" + std::to_string(getpid());
        std::error_code ignored;
        std::filesystem::remove_all(other, ignored);
        ASSERT_EQ(0, mkdir(other.c_str(), 0755));
        ASSERT_EQ(0, mkdir((other + "/tree").c_str(), 0755));
        std::ofstream(other + "/tree/b.txt") << "old target";
        MakeFolder("work/tree");
        MakeFolder("work/tree/sub");
        Write("work/tree/a.txt", "alpha");
        Write("work/tree/b.txt", "beta");
        Write("work/tree/sub/c.txt", "gamma");
        Launch(Options({Ini(ini), "-l", "T:\\work", "-r", "U:\\"}));
        ASSERT_TRUE(FirstScreenShown()) << host->ScreenText();
        GoTo("tree");
        host->SendKey(KEY_F6);
        AnswerDialog("Move/Rename \"tree\" to", (qvtest::OnWindowsLeg() ? "Z:" : "C:") + other + "\\");
        ASSERT_TRUE(Shows("Overwrite?")) << host->ScreenText();
        Write("work/tree/fresh.txt", "written meanwhile");
        host->SendKey(KEY_ENTER);
        Answer("Directory is not empty; kept", "Enter", "T:\\work\\tree");
        Settle();
        EXPECT_EQ(std::string::npos, host->ScreenText().find("Delete tree?"));
        EXPECT_EQ("written meanwhile", Read("work/tree/fresh.txt"));
        for (const char* gone : {"work/tree/a.txt", "work/tree/b.txt", "work/tree/sub"}) {
            EXPECT_FALSE(Exists(gone)) << gone;
        }
        const std::vector<std::pair<std::string, std::string>> moved = {
            {"/a.txt", "alpha"}, {"/b.txt", "beta"}, {"/sub/c.txt", "gamma"}};
        for (const auto& file : moved) {
            EXPECT_EQ(file.second, qvtest::ReadFileBytes(qvtest::W(other + "/tree" + file.first))) << file.first;
        }
        EXPECT_EQ(0, TemporariesAt(other));
        host->CloseInput();
        host->WaitExit();
        host.reset();
        std::filesystem::remove_all(other, ignored);
        std::filesystem::remove_all(PathOf("work/tree"), ignored);
    }
}

// An extended attribute whose value is empty is an attribute all the same:
// a copy (F5) and a move to another file system (F6) keep it beside one
// with a value.
TEST_F(CopyMoveTest, CopyAndMoveKeepAnExtendedAttributeWithAnEmptyValue) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "extended attributes of Linux files";
    }
    const std::string other = "/dev/shm/qvxattr-" + std::to_string(getpid());
    ASSERT_EQ(0, mkdir(other.c_str(), 0755));
    Write("work/attrs.txt", "attributes");
    const std::string probe = other + "/probe";
    std::ofstream(probe).close();
    const bool kept = setxattr(PathOf("work/attrs.txt").c_str(), "user.empty", "", 0, 0) == 0 &&
                      setxattr(PathOf("work/attrs.txt").c_str(), "user.full", "v", 1, 0) == 0 &&
                      setxattr(probe.c_str(), "user.empty", "", 0, 0) == 0;
    unlink(probe.c_str());
    if (!kept) {
        rmdir(other.c_str());
        GTEST_SKIP() << "a file system here keeps no user extended attributes";
    }
    StartPair();
    GoTo("attrs.txt");
    host->SendKey(KEY_F5);
    AnswerDialog("Copy \"attrs.txt\" to", "");
    Settle();
    ASSERT_TRUE(Eventually([&] { return Exists("right/attrs.txt"); })) << host->ScreenText();
    host->SendKey(KEY_F6);
    AnswerDialog("Move/Rename \"attrs.txt\" to", "C:" + other + "\\");
    Settle();
    ASSERT_TRUE(Eventually([&] { return !Exists("work/attrs.txt"); })) << host->ScreenText();
    for (const std::string& path : {PathOf("right/attrs.txt"), other + "/attrs.txt"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ("attributes", qvtest::ReadFileBytes(qvtest::W(path)));
        char value[8] = {};
        EXPECT_EQ(0, getxattr(path.c_str(), "user.empty", value, sizeof value));
        EXPECT_EQ(1, getxattr(path.c_str(), "user.full", value, sizeof value));
        EXPECT_EQ('v', value[0]);
    }
    std::error_code ignored;
    std::filesystem::remove_all(other, ignored);
}

// With "Skip On Error" a FIFO is put on the Copy Failures list without a
// question; a move to another file system takes the rest and leaves in the
// source only the FIFO and the folder holding it.
TEST_F(CopyMoveTest, SkipOnErrorListsAFifoAndAMoveTakesTheRest) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "FIFOs are Linux files";
    }
    const std::string other = "/dev/shm/qvfifo-" + std::to_string(getpid());
    ASSERT_EQ(0, mkdir(other.c_str(), 0755));
    MakeFolder("work/pipes");
    MakeFolder("work/pipes/sub");
    Write("work/pipes/plain.txt", "plain");
    Write("work/pipes/sub/inner.txt", "inner");
    ASSERT_EQ(0, mkfifo(PathOf("work/pipes/fifo").c_str(), 0644));
    StartPair();
    GoTo("pipes");
    CopyWithOption("Copy \"pipes\" to", 's');
    ASSERT_TRUE(Shows(" Copy Failures ")) << host->ScreenText();
    EXPECT_TRUE(Shows("fifo is not a regular file")) << host->ScreenText();
    host->SendKey(KEY_ENTER);
    Settle();
    EXPECT_EQ("plain", Read("right/pipes/plain.txt"));
    EXPECT_EQ("inner", Read("right/pipes/sub/inner.txt"));
    EXPECT_FALSE(Exists("right/pipes/fifo"));

    host->SendKey(KEY_F6);
    ASSERT_TRUE(Shows("Move/Rename \"pipes\" to")) << host->ScreenText();
    host->SendText("C:" + other + "\\");
    host->SendKey(KeyAltLetter('s'), 's', ShiftAlt);
    host->SendKey(KEY_ENTER);
    ASSERT_TRUE(Shows(" Copy Failures ")) << host->ScreenText();
    EXPECT_TRUE(Shows("fifo is not a regular file")) << host->ScreenText();
    host->SendKey(KEY_ENTER);
    Settle();
    EXPECT_EQ("plain", qvtest::ReadFileBytes(qvtest::W(other + "/pipes/plain.txt")));
    EXPECT_EQ("inner", qvtest::ReadFileBytes(qvtest::W(other + "/pipes/sub/inner.txt")));
    struct stat st;
    EXPECT_EQ(0, lstat(PathOf("work/pipes/fifo").c_str(), &st));
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    for (const char* gone : {"work/pipes/plain.txt", "work/pipes/sub"}) {
        EXPECT_FALSE(Exists(gone)) << gone;
    }
    std::error_code ignored;
    std::filesystem::remove_all(other, ignored);
}

// A folder the copy has just made is known to be empty, so nothing is asked
// of it before each file: a name that turns up there all the same is still
// never replaced unasked. Two names that the case filter makes one are the
// surest way to have it turn up.
TEST_F(CopyMoveTest, ANameTakenInAFolderTheCopyMadeIsAskedAboutNeverReplaced) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "two names that differ only in case are Linux files";
    }
    // The panel shows a folder's name in capitals on such file systems, so
    // the folder has that name on disk; the files' names are lower-cased as
    // they are copied, and two of them become one.
    MakeFolder("work/CASED");
    Write("work/CASED/NOTE.TXT", "upper");
    Write("work/CASED/note.txt", "lower");
    Write("work/CASED/other.txt", "other");
    Launch(Options({Ini("StickyAlt=off\r\nCaseFilter=ext4 tmpfs btrfs xfs overlay zfs f2fs nfs cifs fuse FAT exFAT "
                        "NTFS udf v9fs ramfs bcachefs unknown\r\n"),
                    "-l", "T:\\work", "-r", "U:\\"}));
    ASSERT_TRUE(host->Started());
    ASSERT_TRUE(KeyBarShown()) << host->ScreenText();
    ASSERT_TRUE(host->WaitForText("CASED")) << host->ScreenText();
    host->SendKey(KEY_DOWN);
    ASSERT_TRUE(host->WaitFor([&](const ScreenModel& screen) { return LeftCursorName(screen) == "CASED"; }))
        << host->ScreenText();
    host->SendKey(KEY_F5);
    AnswerDialog("Copy \"CASED\" to", "");
    Answer("File already exists, Overwrite?", "s", "U:\\CASED\\note.txt");
    Settle();
    ASSERT_TRUE(Eventually([&] { return Exists("right/CASED/other.txt"); })) << host->ScreenText();
    const std::string kept = Read("right/CASED/note.txt");
    EXPECT_TRUE(kept == "upper" || kept == "lower") << kept;
    EXPECT_FALSE(Exists("right/CASED/NOTE.TXT"));
    EXPECT_EQ("upper", Read("work/CASED/NOTE.TXT"));
    EXPECT_EQ("lower", Read("work/CASED/note.txt"));
}

// The extended attributes of a read-only file, its kept attribute bits among
// them, go with its copy whoever copies: they are written before the copy
// takes the source's permissions, which would refuse them to an owner
// without the powers of root. A test running as root runs the program as
// "nobody".
TEST_F(CopyMoveTest, AReadOnlyFileKeepsItsExtendedAttributesForAnyUser) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "extended attributes and permissions of Linux files";
    }
    const bool root = getuid() == 0;
    if (root && access("/usr/bin/setpriv", X_OK) != 0) {
        GTEST_SKIP() << "root may write any file, and the program cannot be run as another user here";
    }
    MakeFolder("work/ro");
    Write("work/ro/r.txt", "read only");
    if (setxattr(PathOf("work/ro/r.txt").c_str(), "user.note", "kept", 4, 0) != 0) {
        GTEST_SKIP() << "the test folder's file system keeps no user extended attributes";
    }
    // The system bit (4), kept where Linux has no place for it.
    ASSERT_EQ(0, setxattr(PathOf("work/ro/r.txt").c_str(), "user.quorvane.attrib", "4", 1, 0));
    ASSERT_EQ(0, chmod(PathOf("work/ro/r.txt").c_str(), 0444));
    for (const char* folder : {"", "/work", "/work/ro", "/right", "/appdata"}) {
        ASSERT_EQ(0, chmod((Root() + folder).c_str(), 0777)) << folder;
    }
    auto options = Options({Ini("StickyAlt=off\r\n"), "-l", "T:\\work", "-r", "U:\\"});
    if (root) {
        qvtest::RunWithoutPrivileges(options);
    }
    Launch(options);
    ASSERT_TRUE(host->Started());
    ASSERT_TRUE(FirstScreenShown()) << host->ScreenText();
    GoTo("ro");
    host->SendKey(KEY_F5);
    AnswerDialog("Copy \"ro\" to", "");
    Settle();
    ASSERT_TRUE(Eventually([&] { return Exists("right/ro/r.txt"); })) << host->ScreenText();
    const std::string copy = PathOf("right/ro/r.txt");
    struct stat st;
    ASSERT_EQ(0, stat(copy.c_str(), &st));
    EXPECT_EQ(0444u, st.st_mode & 07777);
    EXPECT_EQ("read only", Read("right/ro/r.txt"));
    char value[16] = {};
    EXPECT_EQ(4, getxattr(copy.c_str(), "user.note", value, sizeof value));
    EXPECT_STREQ("kept", value);
    char bits[16] = {};
    EXPECT_EQ(1, getxattr(copy.c_str(), "user.quorvane.attrib", bits, sizeof bits));
    EXPECT_STREQ("4", bits);
}

// A folder that may be entered but not listed is asked about as an
// unreadable file is (its name, the system's reason, Retry, Skip, Cancel),
// and a move to another file system leaves it with what it holds. Root
// lists every folder, so a test running as root runs the program as
// "nobody".
TEST_F(CopyMoveTest, AFolderThatCannotBeListedIsReportedAndNeverRemoved) {
    if (getuid() == 0 && (qvtest::OnWindowsLeg() || access("/usr/bin/setpriv", X_OK) != 0)) {
        GTEST_SKIP() << "root lists every folder, and cannot run the program as another user here";
    }
    const std::string other = "/dev/shm/qvunlisted-" + std::to_string(getpid());
    ASSERT_EQ(0, mkdir(other.c_str(), 0777));
    ASSERT_EQ(0, chmod(other.c_str(), 0777));
    MakeFolder("work/p");
    MakeFolder("work/p/sub");
    Write("work/p/a.txt", "a");
    Write("work/p/sub/hidden.txt", "hidden");
    for (const char* folder : {"", "/work", "/work/p", "/right", "/appdata"}) {
        ASSERT_EQ(0, chmod((Root() + folder).c_str(), 0777)) << folder;
    }
    for (const char* file : {"work/p/a.txt", "work/p/sub/hidden.txt"}) {
        ASSERT_EQ(0, chmod(PathOf(file).c_str(), 0666)) << file;
    }
    ASSERT_EQ(0, chmod(PathOf("work/p/sub").c_str(), 0311));
    auto options = Options({Ini("StickyAlt=off\r\n"), "-l", "T:\\work", "-r", "U:\\"});
    qvtest::RunWithoutPrivileges(options);
    for (bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        Launch(options);
        ASSERT_TRUE(host->Started());
        ASSERT_TRUE(FirstScreenShown()) << host->ScreenText();
        GoTo("p");
        host->SendKey(move ? KEY_F6 : KEY_F5);
        AnswerDialog(move ? "Move/Rename \"p\" to" : "Copy \"p\" to", move ? "C:" + other + "\\" : "");
        ASSERT_TRUE(Shows("Access Denied")) << host->ScreenText();
        ASSERT_TRUE(Shows("T:\\work\\p\\sub")) << host->ScreenText();
        EXPECT_TRUE(Shows("Retry")) << host->ScreenText();
        host->SendKey('s', 's', 0);
        Settle();
        const std::string arrived = move ? other : PathOf("right");
        ASSERT_TRUE(Eventually([&] { return access((arrived + "/p/a.txt").c_str(), F_OK) == 0; }));
        EXPECT_EQ("a", qvtest::ReadFileBytes(qvtest::W(arrived + "/p/a.txt")));
        chmod(PathOf("work/p/sub").c_str(), 0755);
        EXPECT_EQ("hidden", Read("work/p/sub/hidden.txt"));
        chmod(PathOf("work/p/sub").c_str(), 0311);
        EXPECT_TRUE(Exists("work/p")) << "the folder holding the unlisted one stays";
        host->CloseInput();
        host->WaitExit();
        host.reset();
    }
    chmod(PathOf("work/p/sub").c_str(), 0755);
    std::error_code ignored;
    std::filesystem::remove_all(other, ignored);
}

// The tree changes under a running copy while a FIFO's prompt holds it in the
// first of three source folders: the destination folder the copy made there
// is swapped for a link to the canary, a sibling source folder turns into a
// file and the other one goes. The copy writes on into the folder it made
// (moved away, never through the link), and names both siblings.
TEST_F(CopyMoveTest, ATreeChangedUnderARunningCopyIsNamedAndNoLinkIsWrittenThrough) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "FIFOs and symbolic links are Linux files";
    }
    MakeFolder("work/canary");
    Write("work/canary/keep.txt", "keep");
    MakeFolder("work/tree");
    const std::vector<std::string> folders = {"s1", "s2", "s3"};
    for (const std::string& folder : folders) {
        MakeFolder("work/tree/" + folder);
        MakeFolder("work/tree/" + folder + "/deeper");
        Write("work/tree/" + folder + "/a.txt", "a of " + folder);
        Write("work/tree/" + folder + "/b.txt", "b of " + folder);
        Write("work/tree/" + folder + "/deeper/d.txt", "d of " + folder);
        ASSERT_EQ(0, mkfifo(PathOf("work/tree/" + folder + "/pipe").c_str(), 0644));
    }
    const std::vector<std::string> canary = TreeState("work/canary");
    StartPair();
    GoTo("tree");
    host->SendKey(KEY_F5);
    AnswerDialog("Copy \"tree\" to", "");
    ASSERT_TRUE(Shows("pipe is not a regular file")) << host->ScreenText();
    std::string here;
    for (const std::string& folder : folders) {
        if (host->ScreenText().find("tree\\" + folder + "\\pipe") != std::string::npos) {
            here = folder;
        }
    }
    ASSERT_FALSE(here.empty()) << host->ScreenText();
    std::vector<std::string> others;
    for (const std::string& folder : folders) {
        if (folder != here) {
            others.push_back(folder);
        }
    }
    ASSERT_EQ(0, rename(PathOf("right/tree/" + here).c_str(), PathOf("right/moved").c_str()));
    ASSERT_EQ(0, symlink(PathOf("work/canary").c_str(), PathOf("right/tree/" + here).c_str()));
    ASSERT_EQ(0, rename(PathOf("work/tree/" + others[0]).c_str(), PathOf("work/away").c_str()));
    Write("work/tree/" + others[0], "a file now");
    std::filesystem::remove_all(PathOf("work/tree/" + others[1]));
    host->SendKey(KEY_ENTER);
    // Each sibling is named once, in the walk's order.
    for (int named = 0; named < 2; named++) {
        ASSERT_TRUE(host->WaitFor([&](const ScreenModel& s) {
            const std::string text = s.TextRows();
            return text.find("tree\\" + others[0]) != std::string::npos ||
                   text.find("tree\\" + others[1]) != std::string::npos;
        })) << host->ScreenText();
        const std::string shown = host->ScreenText();
        if (shown.find("tree\\" + others[1]) != std::string::npos) {
            Answer("File not found", "Enter", "tree\\" + others[1]);
        } else {
            Answer("The directory name is invalid", "s", "tree\\" + others[0]);
        }
    }
    Settle();
    EXPECT_EQ(canary, TreeState("work/canary"));
    EXPECT_TRUE(IsLink("right/tree/" + here));
    for (const char* name : {"a.txt", "b.txt", "deeper/d.txt"}) {
        EXPECT_EQ(std::string(name).substr(0, 1) + " of " + here, Read("right/moved/" + std::string(name))) << name;
    }
    EXPECT_FALSE(Exists("right/moved/pipe"));
    for (const std::string& folder : others) {
        EXPECT_FALSE(Exists("right/tree/" + folder)) << folder;
    }
    EXPECT_EQ(0, Temporaries("right"));
}

// A copy into a folder of its own source is refused whatever drive letter
// leads there, before anything is made, also into a new folder there.
TEST_F(CopyMoveTest, ATreeIsNeverCopiedIntoItselfThroughAnotherDrive) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "wine gives a folder the volume serial of the drive it is reached through, so one folder "
                        "seen through two drive letters looks like two folders";
    }
    MakeFolder("work/tree");
    MakeFolder("work/tree/sub");
    Write("work/tree/sub/s.txt", "s");
    MapDrive('O', "work/tree/sub");
    const std::vector<std::string> before = TreeState("work/tree");
    StartPair();
    for (const std::string target : {"O:\\", "O:\\new\\"}) {
        SCOPED_TRACE(target);
        GoTo("tree");
        host->SendKey(KEY_F5);
        AnswerDialog("Copy \"tree\" to", target);
        Answer("Directory cannot be copied into itself", "Enter");
        Settle();
        EXPECT_EQ(before, TreeState("work/tree"));
    }
}

// Work cut short by SIGKILL: the program is killed while its temporary file
// stands beside the file it makes (the moment is found by watching the
// folder, so a fast copy needs a large file; a copy that ended before the
// kill is tried again with a larger one). The next run, at its next write of
// such a file in that folder, removes what the dead run left; every file is
// old or new, byte for byte.
// Root's F6 of a user's tree to another file system: the owner of each
// folder it made is set on the folder it holds open. The user swaps a copied
// folder for a link to a root-only folder while a message about the tree is
// open; the root folder keeps its owner and mode, and the folder the move
// made gets the user's.
TEST_F(CopyMoveTest, AMovedFoldersOwnerGoesOnTheFolderMadeNeverThroughALinkInItsPlace) {
    if (qvtest::OnWindowsLeg() || geteuid() != 0) {
        GTEST_SKIP() << "owners of Linux folders: only root moves a tree of another owner";
    }
    const std::string other = "/dev/shm/qvowner-" + std::to_string(getpid());
    ASSERT_EQ(0, mkdir(other.c_str(), 0755));
    ASSERT_EQ(0, mkdir((other + "/canary").c_str(), 0700));
    MakeFolder("work/tree");
    MakeFolder("work/tree/sub");
    Write("work/tree/sub/a.txt", "a");
    ASSERT_EQ(0, mkfifo(PathOf("work/tree/sub/fifo").c_str(), 0644));
    for (const char* name : {"work/tree", "work/tree/sub", "work/tree/sub/a.txt"}) {
        ASSERT_EQ(0, chown(PathOf(name).c_str(), 1234, 1234)) << name;
        ASSERT_EQ(0, chmod(PathOf(name).c_str(), 0777)) << name;
    }
    StartPair();
    GoTo("tree");
    host->SendKey(KEY_F6);
    AnswerDialog("Move/Rename \"tree\" to", "C:" + other + "\\");
    ASSERT_TRUE(Shows("fifo is not a regular file")) << host->ScreenText();
    ASSERT_EQ(0, rename((other + "/tree/sub").c_str(), (other + "/tree/away").c_str()));
    ASSERT_EQ(0, symlink((other + "/canary").c_str(), (other + "/tree/sub").c_str()));
    host->SendKey(KEY_ENTER);
    ASSERT_TRUE(Gone("fifo is not a regular file")) << host->ScreenText();
    Settle();
    struct stat canary;
    ASSERT_EQ(0, stat((other + "/canary").c_str(), &canary));
    EXPECT_EQ(0u, canary.st_uid);
    EXPECT_EQ(0u, canary.st_gid);
    EXPECT_EQ(0700u, canary.st_mode & 07777);
    struct stat made;
    ASSERT_EQ(0, lstat((other + "/tree/away").c_str(), &made));
    EXPECT_EQ(1234u, made.st_uid);
    EXPECT_EQ(0777u, made.st_mode & 07777);
    // The FIFO was not moved, so its folder stays where it was.
    EXPECT_TRUE(Exists("work/tree/sub/fifo"));
    std::error_code ignored;
    std::filesystem::remove_all(other, ignored);
}

// Root's F5 of another user's set-user-ID and set-group-ID program, alone
// and inside a folder, and of root's own set-group-ID program of another
// group: the copies are root's, in root's group, and run as nobody else; F6
// to another file system keeps the owner, and with it the bits.
TEST_F(CopyMoveTest, ACopyOfAnotherUsersSetIdProgramLosesItsSetIdBitsAMoveKeepsThem) {
    if (qvtest::OnWindowsLeg() || geteuid() != 0) {
        GTEST_SKIP() << "set-id bits of Linux files: only root copies a file of another owner as its own";
    }
    const std::string other = "/dev/shm/qvsetid-" + std::to_string(getpid());
    ASSERT_EQ(0, mkdir(other.c_str(), 0755));
    MakeFolder("work/bin");
    // grp is the copier's own but of another group: its copy is the
    // copier's in the copier's group, so no longer the group it ran as.
    const struct {
        const char* name;
        uid_t owner;
        gid_t group;
        mode_t mode;
    } sources[] = {
        {"work/prog", 1234, 1234, 06755},
        {"work/bin/prog", 1234, 1234, 06755},
        {"work/moved", 1234, 1234, 06755},
        {"work/grp", geteuid(), getegid() + 1234, 02755},
    };
    for (const auto& s : sources) {
        Write(s.name, "#!/bin/sh\n");
        ASSERT_EQ(0, chown(PathOf(s.name).c_str(), s.owner, s.group)) << s.name;
        ASSERT_EQ(0, chmod(PathOf(s.name).c_str(), s.mode)) << s.name;
    }
    StartPair();
    Tag("bin");
    Tag("grp");
    Tag("prog");
    host->SendKey(KEY_F5);
    AnswerDialog("Copy 3 files to", "");
    Settle();
    GoTo("moved");
    host->SendKey(KEY_F6);
    AnswerDialog("Move/Rename \"moved\" to", "C:" + other + "\\");
    Settle();
    struct Case {
        std::string path;
        mode_t mode;
        uid_t owner;
    } cases[] = {
        {PathOf("right/prog"), 0755, 0},
        {PathOf("right/bin/prog"), 0755, 0},
        {PathOf("right/grp"), 0755, 0},
        {other + "/moved", 06755, 1234},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        struct stat st;
        ASSERT_EQ(0, stat(c.path.c_str(), &st));
        EXPECT_EQ(c.mode, st.st_mode & 07777);
        EXPECT_EQ(c.owner, st.st_uid);
    }
    std::error_code ignored;
    std::filesystem::remove_all(other, ignored);
}

// A file of mode 0640 whose ACL lets one more user write it (so the mode's
// group bits, the ACL's mask, read rw) copied and moved to another file
// system, alone and in a folder: each arrives with its ACL, its owning group
// still only reading it.
TEST_F(CopyMoveTest, CopiesAndMovesToAnotherFileSystemKeepAFilesAcl) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "POSIX ACLs of Linux files";
    }
    // Owner rw, user 65534 rw, group r, mask rw, others nothing.
    struct Entry {
        uint16_t tag;
        uint16_t perm;
        uint32_t id;
    } entries[] = {{0x01, 6, 0xFFFFFFFF}, {0x02, 6, 65534}, {0x04, 4, 0xFFFFFFFF}, {0x10, 6, 0xFFFFFFFF},
                   {0x20, 0, 0xFFFFFFFF}};
    std::string acl(4, '\0');
    const uint32_t version = 2;
    memcpy(&acl[0], &version, 4);
    for (const Entry& e : entries) {
        char raw[8];
        memcpy(raw, &e.tag, 2);
        memcpy(raw + 2, &e.perm, 2);
        memcpy(raw + 4, &e.id, 4);
        acl.append(raw, 8);
    }
    const std::string other = "/dev/shm/qvacl-" + std::to_string(getpid());
    ASSERT_EQ(0, mkdir(other.c_str(), 0755));
    const std::string probe = other + "/probe";
    std::ofstream(probe).close();
    const bool kept = setxattr(probe.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
    unlink(probe.c_str());
    MakeFolder("work/box");
    for (const char* name : {"work/copied.txt", "work/moved.txt", "work/box/inner.txt"}) {
        Write(name, "shared");
        ASSERT_EQ(0, chmod(PathOf(name).c_str(), 0640)) << name;
        if (setxattr(PathOf(name).c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0 || !kept) {
            std::error_code ignored;
            std::filesystem::remove_all(other, ignored);
            GTEST_SKIP() << "a file system here keeps no POSIX ACLs";
        }
    }
    StartPair();
    Tag("box");
    Tag("copied.txt");
    host->SendKey(KEY_F5);
    AnswerDialog("Copy 2 files to", "C:" + other + "\\");
    Settle();
    GoTo("moved.txt");
    host->SendKey(KEY_F6);
    AnswerDialog("Move/Rename \"moved.txt\" to", "C:" + other + "\\");
    Settle();
    for (const char* name : {"/copied.txt", "/moved.txt", "/box/inner.txt"}) {
        SCOPED_TRACE(name);
        struct stat st;
        ASSERT_EQ(0, stat((other + name).c_str(), &st));
        char value[256];
        ssize_t n = getxattr((other + name).c_str(), "system.posix_acl_access", value, sizeof value);
        EXPECT_EQ(acl, n < 0 ? std::string() : std::string(value, static_cast<size_t>(n)));
        EXPECT_EQ(0660u, st.st_mode & 07777);
    }
    std::error_code ignored;
    std::filesystem::remove_all(other, ignored);
}

class KilledWorkTest : public CopyMoveTest {
protected:
    // Names of this program's temporary files in a local folder.
    static std::vector<std::string> TemporaryNames(const std::string& local) {
        std::vector<std::string> names;
        if (DIR* d = opendir(local.c_str())) {
            while (dirent* e = readdir(d)) {
                std::string name = e->d_name;
                if (name.rfind(".qv", 0) == 0 || name.find(".~qv") != std::string::npos) {
                    names.push_back(name);
                }
            }
            closedir(d);
        }
        return names;
    }

    // Types one letter into the editor once the file is loaded (the load
    // reads the keyboard only for Esc) and waits until the editor took it.
    void Type(const std::string& letter) {
        ASSERT_TRUE(host->WaitFor(
            [](const ScreenModel& s) {
                return s.RowText(0).find("Col 1") != std::string::npos &&
                       s.RowText(s.Rows() - 1).find("8Rplace") != std::string::npos;
            },
            60000))
            << host->ScreenText();
        host->SendText(letter);
        ASSERT_TRUE(host->WaitFor([](const ScreenModel& s) { return s.RowText(0).find("Col 2") != std::string::npos; }))
            << host->ScreenText();
    }

    // Kills the program as soon as a temporary file stands in the folder;
    // true when one was there after the kill (the work was cut short).
    bool KillWhenTemporaryAppears(const std::string& local) {
        if (!WhenEntriesChange({local}, [&] { return !TemporaryNames(local).empty(); })) {
            return false;
        }
        kill(host->Pid(), SIGKILL);
        EXPECT_GE(host->WaitExit(), 0);
        host.reset();
        return !TemporaryNames(local).empty();
    }
};

TEST_F(KilledWorkTest, ACopyOverAnOldFileAndAMoveFromAnotherFileSystemLeaveNothingAfterTheNextRun) {
    // The move comes from a RAM disk, mapped as a drive of its own.
    std::string other = "/dev/shm/qvkill-" + std::to_string(getpid());
    ASSERT_EQ(0, mkdir(other.c_str(), 0755));
    struct Round {
        const char* what;
        bool move;
        std::string folder;  // where the source lies, as the left panel shows it
    } rounds[] = {{"copy", false, "T:\\work"}, {"move", true, "S:\\"}};
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.what);
        const std::string sourceLocal = round.move ? other : PathOf("work");
        Write("right/big.bin", "old big");
        Write("work/next.txt", "next");
        bool cut = false;
        std::string bytes;
        for (size_t size = 64u << 20; !cut && size <= (512u << 20); size *= 2) {
            bytes = Pattern(round.what, size);
            std::ofstream(sourceLocal + "/big.bin", std::ios::binary) << bytes;
            Write("right/big.bin", "old big");
            ScriptedHost::Options options = Options({Ini("StickyAlt=off\r\n"), "-l", round.folder, "-r", "U:\\"});
            options.env["QUORVANE_DRIVES"] += ";S=" + other;
            Launch(options);
            ASSERT_TRUE(FirstScreenShown()) << host->ScreenText();
            GoTo("big.bin");
            host->SendKey(round.move ? KEY_F6 : KEY_F5);
            // Overwrite: Always, so that nothing is asked before the copy runs.
            ASSERT_TRUE(Shows(round.move ? "Move/Rename \"big.bin\" to" : "Copy \"big.bin\" to")) << host->ScreenText();
            host->SendKey(KeyAltLetter('a'), 'a', ShiftAlt);
            host->SendKey(KEY_ENTER);
            cut = KillWhenTemporaryAppears(PathOf("right"));
        }
        ASSERT_TRUE(cut) << "every copy ended before the kill";
        // Cut short: the old target and the source are as they were.
        EXPECT_EQ("old big", Read("right/big.bin"));
        std::ifstream source(sourceLocal + "/big.bin", std::ios::binary);
        EXPECT_TRUE(bytes == std::string(std::istreambuf_iterator<char>(source), {}));

        // The next run writes into that folder: another file first (the
        // folder is swept at its first write), then the interrupted one again.
        StartPair();
        GoTo("next.txt");
        host->SendKey(KEY_F5);
        AnswerDialog("Copy \"next.txt\" to", "");
        Settle();
        ASSERT_TRUE(Eventually([&] { return Exists("right/next.txt"); })) << host->ScreenText();
        EXPECT_EQ("next", Read("right/next.txt"));
        EXPECT_EQ("old big", Read("right/big.bin"));
        EXPECT_EQ(std::vector<std::string>(), TemporaryNames(PathOf("right")));
        host->CloseInput();
        host->WaitExit();
        host.reset();
        unlink(PathOf("right/next.txt").c_str());
        unlink((sourceLocal + "/big.bin").c_str());
    }
    std::error_code ignored;
    std::filesystem::remove_all(other, ignored);
}

// A dead run's leftover that is read-only goes too (its read-only mark is
// taken off first); files that only look like one stay, read-only as they are:
// another pattern, or a name carrying a live process.
TEST_F(KilledWorkTest, AReadOnlyLeftoverOfADeadRunGoesAndLookAlikesStay) {
    // No process has the id 7ffffff1 (above Linux's largest, and no Windows one).
    const std::vector<std::string> dead = {".qv7ffffff1000000010001.tmp", "notes.txt.~qv7ffffff100000001.000"};
    std::vector<std::string> stay = {".qv7ffffff100000001001.tmp", ".qv7ffffff1000000010001.tmp.bak",
                                     "a.qv7ffffff1000000010001.tmp", "notes.txt.~qv7ffffff100000001.00x"};
    if (!qvtest::OnWindowsLeg()) {
        // This test program is alive (wine's process ids are its own).
        char live[16];
        snprintf(live, sizeof live, "%08lx", static_cast<unsigned long>(getpid()));
        stay.push_back(".qv" + std::string(live) + "000000010001.tmp");
    }
    std::vector<std::string> all = stay;
    all.insert(all.end(), dead.begin(), dead.end());
    const struct timespec in2020[2] = {{1580000000, 0}, {1580000000, 0}};
    for (const std::string& name : all) {
        Write("right/" + name, "left behind");
        ASSERT_EQ(0, chmod(PathOf("right/" + name).c_str(), 0444)) << name;
        ASSERT_EQ(0, utimensat(AT_FDCWD, PathOf("right/" + name).c_str(), in2020, 0)) << name;
    }
    Write("work/next.txt", "next");
    StartPair();
    GoTo("next.txt");
    host->SendKey(KEY_F5);
    AnswerDialog("Copy \"next.txt\" to", "");
    Settle();
    ASSERT_TRUE(Eventually([&] { return Exists("right/next.txt"); })) << host->ScreenText();
    EXPECT_EQ("next", Read("right/next.txt"));
    for (const std::string& name : dead)
        EXPECT_FALSE(Exists("right/" + name)) << name;
    for (const std::string& name : stay) {
        struct stat st;
        ASSERT_EQ(0, stat(PathOf("right/" + name).c_str(), &st)) << name;
        EXPECT_EQ(0444u, st.st_mode & 0777u) << name;
    }
}

TEST_F(KilledWorkTest, AnEditorSaveLeavesNothingAfterTheNextSave) {
    // Lines enough that the save takes a while.
    std::string old;
    for (int i = 0; old.size() < (6u << 20); i++) {
        old += "line " + std::to_string(i) + " of the file that is saved while the program is killed\n";
    }
    bool cut = false;
    for (int attempt = 0; !cut && attempt < 3; attempt++) {
        Write("work/notes.txt", old);
        Launch(Options({"-e", "T:\\work\\notes.txt"}));
        Type("x");
        host->PressKey("F2");
        cut = KillWhenTemporaryAppears(PathOf("work"));
    }
    ASSERT_TRUE(cut) << "every save ended before the kill";
    EXPECT_TRUE(old == Read("work/notes.txt"));

    // The next save in that folder: the dead run's file goes, the new text
    // takes the old one's place.
    Launch(Options({"-e", "T:\\work\\notes.txt"}));
    Type("y");
    host->PressKey("F2");
    ASSERT_TRUE(Eventually([&] { return Read("work/notes.txt") == "y" + old; }, 60000)) << host->ScreenText();
    host->PressKey("Esc");
    EXPECT_EQ(0, host->WaitExit(60000));
    EXPECT_EQ(std::vector<std::string>(), TemporaryNames(PathOf("work")));
}

// The editor's save keeps what the file is: its owner and group (as root),
// its permissions and user extended attributes, and for a file with a
// second name the edit reaches both names (one file, written in place).
using EditorSaveTest = KilledWorkTest;

TEST_F(EditorSaveTest, ASaveKeepsOwnerLinksAndExtendedAttributes) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "owners, hard links and extended attributes of Linux files";
    }
    const bool root = geteuid() == 0;
    for (bool twoNames : {false, true}) {
        SCOPED_TRACE(twoNames ? "two names" : "one name");
        unlink(PathOf("work/other.txt").c_str());
        Write("work/notes.txt", "old text\n");
        ASSERT_EQ(0, chmod(PathOf("work/notes.txt").c_str(), 0640));
        if (twoNames) {
            ASSERT_EQ(0, link(PathOf("work/notes.txt").c_str(), PathOf("work/other.txt").c_str()));
        }
        const bool xattrs = setxattr(PathOf("work/notes.txt").c_str(), "user.note", "kept", 4, 0) == 0;
        if (root) {
            ASSERT_EQ(0, chown(PathOf("work/notes.txt").c_str(), 1234, 2345));
        }
        struct stat before;
        ASSERT_EQ(0, stat(PathOf("work/notes.txt").c_str(), &before));
        Launch(Options({"-e", "T:\\work\\notes.txt"}));
        Type("x");
        host->PressKey("F2");
        ASSERT_TRUE(Eventually([&] { return Read("work/notes.txt") == "xold text\n"; })) << host->ScreenText();
        host->PressKey("Esc");
        EXPECT_EQ(0, host->WaitExit());
        host.reset();
        struct stat after;
        ASSERT_EQ(0, stat(PathOf("work/notes.txt").c_str(), &after));
        EXPECT_EQ(before.st_uid, after.st_uid);
        EXPECT_EQ(before.st_gid, after.st_gid);
        EXPECT_EQ(0640u, after.st_mode & 07777) << std::oct << after.st_mode;
        if (twoNames) {
            EXPECT_EQ(before.st_ino, after.st_ino);
            EXPECT_EQ(2u, after.st_nlink);
            EXPECT_EQ("xold text\n", Read("work/other.txt"));
        }
        if (xattrs) {
            char value[16] = {};
            EXPECT_EQ(4, getxattr(PathOf("work/notes.txt").c_str(), "user.note", value, sizeof value));
            EXPECT_STREQ("kept", value);
        }
        EXPECT_EQ(std::vector<std::string>(), TemporaryNames(PathOf("work")));
    }
}

// A copy of a folder into a folder of its own, on the drive it is on: a new
// folder directly inside it or deeper, one that is there, or the folder
// itself. Each is refused before anything is made or copied.
TEST_F(CopyMoveTest, ATreeIsNeverCopiedIntoAFolderOfItsOwnOnItsOwnDrive) {
    MakeFolder("work/a");
    MakeFolder("work/a/old");
    Write("work/a/x.txt", "x");
    Write("work/a/old/y.txt", "y");
    const std::vector<std::string> before = TreeState("work/a");
    StartPair();
    for (const std::string target :
         {"T:\\work\\a\\sub", "T:\\work\\a\\sub\\", "T:\\work\\a\\old", "T:\\work\\a\\old\\new\\", "T:\\work\\a\\"}) {
        SCOPED_TRACE(target);
        GoTo("a");
        host->SendKey(KEY_F5);
        AnswerDialog("Copy \"a\" to", target);
        Answer("Directory cannot be copied into itself", "Enter");
        Settle();
        EXPECT_EQ(before, TreeState("work/a"));
    }
}

// A tree copied over one in which a file is read-only (the source's is not):
// "File is Read Only, Delete anyway?" comes for that file, even with
// overwriting allowed for all; Skip keeps it, Yes replaces it, and the other
// files arrive either way.
TEST_F(CopyMoveTest, AReadOnlyFileAtTheDestinationOfAMergedTreeIsAskedAbout) {
    MakeFolder("work/d");
    MakeFolder("right/d");
    const struct {
        char key;
        const char* kept;  // what f.txt holds afterwards
    } rounds[] = {{'s', "old"}, {'y', "new"}};
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.key);
        Write("work/d/f.txt", "new");
        Write("work/d/g.txt", std::string("g ") + round.key);
        Write("right/d/f.txt", "old");
        ASSERT_EQ(0, chmod(PathOf("right/d/f.txt").c_str(), 0444));
        StartPair();
        GoTo("d");
        CopyWithOption("Copy \"d\" to", 'a');
        const char key[] = {round.key, 0};
        Answer("File is Read Only, Delete anyway?", key, "U:\\d\\f.txt");
        Settle();
        EXPECT_EQ(round.kept, Read("right/d/f.txt"));
        EXPECT_EQ(std::string("g ") + round.key, Read("right/d/g.txt"));
        EXPECT_EQ(0, Temporaries("right"));
        chmod(PathOf("right/d/f.txt").c_str(), 0644);
    }
}

// An answered "Overwrite?" covers the file examined when it was asked: a
// newer file another program saves at the name while the question is open
// is not replaced by the OK; it is asked about again, and a Skip then keeps
// it (and, for a move, the source). A copy, a move on one file system, a
// move to another file system and a file inside a copied tree alike.
TEST_F(CopyMoveTest, AFileSavedAtTheNameWhileOverwriteIsAskedIsAskedAboutAgain) {
    const std::string other = "/dev/shm/qvover-" + std::to_string(getpid());
    ASSERT_EQ(0, mkdir(other.c_str(), 0755));
    const std::string otherDrive = (qvtest::OnWindowsLeg() ? "Z:" : "C:") + other + "\\";
    MakeFolder("work/d");
    MakeFolder("right/d");
    const struct {
        const char* what;
        int key;
        const char* item;     // the panel entry copied or moved
        const char* dialog;   // the dialog's title
        std::string typed;    // the destination typed, or empty for the other panel
        std::string source;   // the source file, local
        std::string target;   // the file at the name, local
    } rounds[] = {
        {"a copy", KEY_F5, "a.txt", "Copy \"a.txt\" to", "", PathOf("work/a.txt"), PathOf("right/a.txt")},
        {"a move on one file system", KEY_F6, "a.txt", "Move/Rename \"a.txt\" to", "", PathOf("work/a.txt"),
         PathOf("right/a.txt")},
        {"a move to another file system", KEY_F6, "a.txt", "Move/Rename \"a.txt\" to", otherDrive,
         PathOf("work/a.txt"), other + "/a.txt"},
        {"a file of a copied tree", KEY_F5, "d", "Copy \"d\" to", "", PathOf("work/d/a.txt"),
         PathOf("right/d/a.txt")},
    };
    auto put = [](const std::string& path, const std::string& bytes) {
        const std::string made = path + ".saving";
        FILE* f = fopen(made.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        ASSERT_EQ(0, rename(made.c_str(), path.c_str()));
    };
    auto local = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.what);
        put(round.source, "mine");
        put(round.target, "old");
        StartPair();
        GoTo(round.item);
        const std::string question = "File already exists, Overwrite?";
        host->WatchText(question);
        host->SendKey(round.key);
        AnswerDialog(round.dialog, round.typed);
        ASSERT_TRUE(host->WaitForTimesShown(question, 1)) << host->ScreenText();
        // Another program saves the file while the question is open.
        put(round.target, "newer");
        host->SendKey(KEY_ENTER);
        // Asked again, the question looks as it did and may replace the
        // first in one screen update: what tells is that it came onto the
        // screen a second time. Skip goes only to the question asked again
        // (a key typed before it was drawn is not its answer).
        ASSERT_TRUE(host->WaitForTimesShown(question, 2)) << "not asked about the newer file\n" << host->ScreenText();
        host->SendKey('s', 's', 0);
        Settle();
        EXPECT_EQ("newer", local(round.target)) << "the OK replaced a file it was not asked about";
        EXPECT_EQ("mine", local(round.source)) << "the source went";
        EXPECT_EQ(0, Temporaries("right"));
        EXPECT_EQ(0, TemporariesAt(other));
        EXPECT_EQ(0, Temporaries("work"));
    }
    std::error_code ignored;
    std::filesystem::remove_all(other, ignored);
}

// A folder moved into a folder of its own cannot be, whatever is answered:
// the move names that cause as the copy does, with no Retry that cannot
// help, and the tree stays as it was. Both a new name inside it and the
// folder's own name in its subfolder.
TEST_F(CopyMoveTest, AFolderMovedIntoItsOwnSubfolderIsSaidToBeSo) {
    MakeFolder("work/keep");
    MakeFolder("work/keep/inner");
    Write("work/keep/f.txt", "f");
    const std::vector<std::string> before = TreeState("work/keep");
    StartPair();
    for (const std::string target : {"T:\\work\\keep\\inner\\x", "T:\\work\\keep\\inner\\"}) {
        SCOPED_TRACE(target);
        GoTo("keep");
        host->SendKey(KEY_F6);
        AnswerDialog("Move/Rename", target);
        ASSERT_TRUE(Shows("Directory cannot be moved into itself")) << host->ScreenText();
        EXPECT_TRUE(Shows("T:\\work\\keep")) << host->ScreenText();
        EXPECT_EQ(std::string::npos, host->Snapshot().TextRows().find("Retry")) << host->ScreenText();
        EXPECT_EQ(std::string::npos, host->Snapshot().TextRows().find("Access Denied")) << host->ScreenText();
        Answer("Directory cannot be moved into itself", "Enter");
        Settle();
        EXPECT_EQ(before, TreeState("work/keep"));
    }
}

// A file copied or moved onto a folder of its name: "Cannot replace a
// folder with a file", Skip or Cancel and no Retry. Skip passes that file by
// and the next tagged one still goes; Cancel ends the command there, so
// nothing after it goes. Two tagged files show the difference, which one
// file alone cannot: a Skip taken for a Cancel, or the other way round,
// leaves b.txt where the other answer moves it.
TEST_F(CopyMoveTest, AFileMeetingAFolderOfItsNameIsSkippedOrEndsTheCommandAsAnswered) {
    const struct {
        const char* what;
        int key;
        const char* dialog;
        const char* answer;
        bool movesOn;  // b.txt arrives
    } rounds[] = {
        {"copy, Skip", KEY_F5, "Copy 2 files to", "s", true},
        {"copy, Cancel", KEY_F5, "Copy 2 files to", "Esc", false},
        {"move, Skip", KEY_F6, "Move 2 files to", "s", true},
        {"move, Cancel", KEY_F6, "Move 2 files to", "Esc", false},
    };
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.what);
        const bool move = round.key == KEY_F6;
        Write("work/a.txt", "a");
        Write("work/b.txt", "b");
        std::filesystem::remove_all(PathOf("right"));
        MakeFolder("right");
        MakeFolder("right/a.txt");
        Write("right/a.txt/inside", "kept");
        StartPair();
        Tag("a.txt");
        Tag("b.txt");
        host->SendKey(round.key);
        AnswerDialog(round.dialog, "");
        ASSERT_TRUE(Shows("Cannot replace a folder with a file")) << host->ScreenText();
        ASSERT_TRUE(Shows("U:\\a.txt")) << host->ScreenText();
        EXPECT_EQ(std::string::npos, host->Snapshot().TextRows().find("Retry")) << host->ScreenText();
        Answer("Cannot replace a folder with a file", round.answer);
        Settle();
        EXPECT_EQ("a", Read("work/a.txt"));
        EXPECT_EQ("kept", Read("right/a.txt/inside"));
        EXPECT_EQ(round.movesOn, Exists("right/b.txt"));
        if (round.movesOn) {
            EXPECT_EQ("b", Read("right/b.txt"));
        }
        EXPECT_EQ(!(move && round.movesOn), Exists("work/b.txt")) << "the source of b.txt";
        EXPECT_EQ(0, Temporaries("right"));
    }
}

// F6 with Overwrite onto a file of another folder, watched as another user
// watches the source's folder: the moved file leaves it, and nothing comes
// into it meanwhile, so the replaced file (in a folder only its owner may
// read) is never to be read or taken there, not even for a moment.
TEST_F(CopyMoveTest, AFileMovedOverOneInAnotherFolderNeverBringsThatFileIntoItsOwn) {
    Write("work/report.txt", "public");
    Write("right/report.txt", "private");
    ASSERT_EQ(0, chmod(PathOf("right").c_str(), 0700));
    StartPair();
    GoTo("report.txt");
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, PathOf("work").c_str(), IN_CREATE | IN_MOVED_TO), 0);
    host->SendKey(KEY_F6);
    AnswerDialog("Move/Rename", "");
    Answer("File already exists, Overwrite?", "Enter", "U:\\report.txt");
    Settle();
    ASSERT_TRUE(Eventually([&] { return !Exists("work/report.txt"); })) << host->ScreenText();
    std::vector<std::string> cameIn;
    alignas(struct inotify_event) char buffer[4096];
    for (ssize_t got; (got = read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + got;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(at);
            cameIn.push_back(event->len > 0 ? event->name : "");
            at += sizeof(struct inotify_event) + event->len;
        }
    }
    close(watch);
    EXPECT_EQ(std::vector<std::string>{}, cameIn) << "entries came into the source's folder";
    EXPECT_EQ("public", Read("right/report.txt"));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(PathOf("right"))) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(std::vector<std::string>{"report.txt"}, left) << "something was left beside the moved file";
    chmod(PathOf("right").c_str(), 0755);
}

}  // namespace
