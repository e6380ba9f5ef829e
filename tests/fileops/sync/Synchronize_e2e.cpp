// Ctrl+Shift+F9 through the real program: the options dialog, the plan and
// its two confirmations, the target tree made equal to the source, a skipped
// copy bringing the options back, and trees that lie in one another refused
// (also when a second drive letter leads to the same folder); the run goes
// through folders it opened and checked, whatever is swapped in meanwhile,
// at any depth, and takes links to folders as links.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "base/os/FolderWalk.h"
#include "base/os/Links.h"
#include "base/strings/Utf16String.h"
#include "console/KeyCodes.h"
#include "tests/base/os/DeepTreeSupport.h"
#include "tests/fileops/BindMounts.h"
#include "tests/fileops/PanelPairTest.h"

namespace {

namespace fs = std::filesystem;

class SynchronizeTest : public qvtest::PanelPairTest {
protected:
    void PressSynchronize() { host->SendKey(KEY_CTRL_SHIFT_F9, 0, SHIFT_CTRL | SHIFT_SHIFT); }

    // The switches of the options dialog, in its order from the top.
    enum { CopyMissing, UpdateOld, RevertNew, DeleteExtra };

    // Ctrl+Shift+F9, the given switches turned over (in ascending order),
    // then OK: the comparison runs. `meanwhile` runs while the options are
    // still open, just before OK.
    void SynchronizeWith(const std::vector<int>& toggled, const std::function<void()>& meanwhile = nullptr) {
        PressSynchronize();
        ASSERT_TRUE(Shows("Delete files not in source")) << host->ScreenText();
        int at = CopyMissing;
        for (int which : toggled) {
            for (; at < which; at++) {
                host->SendKey(KEY_DOWN);
            }
            host->SendKey(' ');
        }
        if (meanwhile) {
            meanwhile();
        }
        host->SendKey(KEY_ENTER);
    }

    // Every file and folder below a folder, with the contents of the files.
    std::map<std::string, std::string> Tree(const std::string& folder) {
        std::map<std::string, std::string> tree;
        const fs::path root = PathOf(folder);
        for (const auto& item : fs::recursive_directory_iterator(root)) {
            std::string relative = fs::relative(item.path(), root).string();
            tree[relative] = item.is_directory() ? "<dir>" : Read(folder + "/" + relative);
        }
        return tree;
    }

    bool RightPanelShows(const std::string& name) {
        return host->WaitFor([&](const qvhost::ScreenModel& screen) {
            const int half = screen.Columns() / 2;
            for (int y = 1; y < screen.Rows() - 3; y++) {
                if (screen.RowText(y, half, half).find(name) != std::string::npos) {
                    return true;
                }
            }
            return false;
        });
    }

    // The confirmation list complete with the given rows: its buttons come
    // last, so once they show, every row before them is drawn.
    bool ShowsPlan(const std::vector<std::string>& rows) {
        return host->WaitFor([&](const qvhost::ScreenModel& screen) {
            const std::string text = screen.TextRows();
            if (text.find("Confirm Synchronize Operations") == std::string::npos ||
                text.find("[ Cancel ]") == std::string::npos) {
                return false;
            }
            for (const std::string& row : rows) {
                if (text.find(row) == std::string::npos) {
                    return false;
                }
            }
            return true;
        });
    }

    // A row of the " Kept in Target " list: the path, padded to the names'
    // column, then ": " and the reason.
    bool ShowsKept(const std::string& path, const std::string& reason) {
        return host->WaitFor([&](const qvhost::ScreenModel& screen) {
            for (int y = 0; y < screen.Rows(); y++) {
                const std::string row = screen.RowText(y, 0, screen.Columns());
                const size_t at = row.find(" " + path);
                if (at == std::string::npos) {
                    continue;
                }
                const size_t colon = row.find_first_not_of(' ', at + 1 + path.size());
                if (colon != std::string::npos && row.compare(colon, reason.size() + 2, ": " + reason) == 0) {
                    return true;
                }
            }
            return false;
        });
    }

    // OK in the question "Are you sure ...", whose focus starts on Cancel.
    void ConfirmAgain() {
        ASSERT_TRUE(Shows("Are you sure you wish to proceed with Synchronize?")) << host->ScreenText();
        host->SendKey(KEY_LEFT);
        host->SendKey(KEY_ENTER);
        ASSERT_TRUE(Gone("Are you sure")) << host->ScreenText();
    }
};

TEST_F(SynchronizeTest, ThePlanIsShownConfirmedAndCarriedOut) {
    const time_t older = 1000000000;
    const time_t newer = 1000086400;
    MakeFolder("work/sub");
    MakeFolder("work/sub/deep");
    WriteAll({
        {"work/same.txt", "same", older, 0},
        {"right/same.txt", "same", older, 0},
        {"work/changed.txt", "new text", newer, 0},
        {"right/changed.txt", "old", older, 0},
        {"work/sub/deep/file.bin", std::string(100000, 'x'), older, 0},
        {"work/added.txt", "added", older, 0},
        {"right/extra.txt", "extra", older, 0},
    });
    StartPair();
    PressSynchronize();
    ASSERT_TRUE(Shows("Synchronize Directories")) << host->ScreenText();
    // Delete extra files on (the fourth switch), then OK.
    ASSERT_TRUE(Shows("Delete files not in source")) << host->ScreenText();
    for (int i = 0; i < 3; i++) {
        host->SendKey(KEY_DOWN);
    }
    host->SendKey(' ');
    host->SendKey(KEY_ENTER);
    ASSERT_TRUE(
        ShowsPlan({"Delete: extra.txt", "MkDir:  sub", "MkDir:  sub\\deep", "Copy:   added.txt", "Update: changed.txt",
                   "Copy:   sub\\deep\\file.bin", "Total: 100,013  Copies: 2  Updates: 1  Deletes: 1"}))
        << host->ScreenText();
    const std::string screen = host->ScreenText();
    EXPECT_EQ(std::string::npos, screen.find(" same.txt")) << screen;  // only in the panels' columns
    host->SendKey(KEY_ENTER);
    ConfirmAgain();
    // The update replaces a file: the copy asks as it always does.
    ASSERT_TRUE(Shows("Overwrite?")) << host->ScreenText();
    host->SendKey('y', 'y', 0);
    ASSERT_TRUE(Gone("Overwrite?")) << host->ScreenText();
    ASSERT_TRUE(Eventually([&] { return Tree("work") == Tree("right"); })) << host->ScreenText();
    // The panels were read again: the right one lists the new files.
    EXPECT_TRUE(RightPanelShows("added.txt")) << host->ScreenText();
    EXPECT_FALSE(Exists("right/extra.txt"));
}

TEST_F(SynchronizeTest, ASkippedCopyBringsTheOptionsBackAndDecliningReturnsToTheList) {
    WriteAt("work/a.txt", "new", 1000086400);
    WriteAt("right/a.txt", "old", 1000000000);
    WriteAt("work/z.txt", "copied", 1000000000);
    StartPair();
    PressSynchronize();
    ASSERT_TRUE(Shows("Synchronize Directories")) << host->ScreenText();
    host->SendKey(KEY_ENTER);
    ASSERT_TRUE(Shows("Confirm Synchronize Operations")) << host->ScreenText();
    // Cancel in the second question goes back to the list, not further.
    host->SendKey(KEY_ENTER);
    ASSERT_TRUE(Shows("Are you sure you wish to proceed with Synchronize?")) << host->ScreenText();
    host->SendKey(KEY_ENTER);
    ASSERT_TRUE(Gone("Are you sure")) << host->ScreenText();
    ASSERT_TRUE(Shows("Confirm Synchronize Operations")) << host->ScreenText();
    host->SendKey(KEY_ENTER);
    ConfirmAgain();
    // Skip the update (the first operation); the copy after it succeeds.
    ASSERT_TRUE(Shows("Overwrite?")) << host->ScreenText();
    host->SendKey('s', 's', 0);
    ASSERT_TRUE(Eventually([&] { return Exists("right/z.txt"); })) << host->ScreenText();
    ASSERT_TRUE(Shows("Synchronize Directories")) << host->ScreenText();
    EXPECT_EQ("old", Read("right/a.txt"));
    EXPECT_EQ("copied", Read("right/z.txt"));
    host->SendKey(KEY_ESC);
    ASSERT_TRUE(Gone("Synchronize Directories")) << host->ScreenText();
    // What ran is on the panels: the right one was read again.
    EXPECT_TRUE(RightPanelShows("z.txt")) << host->ScreenText();
}

// A copy late in the plan that fails with an error (not a declined
// question): after Skip at its prompt the options dialog comes back, and the
// operations before it were carried out. The target fails as the system
// makes it: a file larger than the program may write (whoever runs the
// test), and a folder the user may not write into (not as root).
TEST_F(SynchronizeTest, AFailedLaterCopyBringsTheOptionsBackAfterTheEarlierOnes) {
    struct Round {
        const char* name;
        const char* failing;  // the plan's row of the copy that fails
        std::string prompt;   // what its error prompt says
    } rounds[] = {
        // Wine reports a write past the file-size limit as a general failure.
        {"full", "Copy:   sub\\big.bin",
         qvtest::OnWindowsLeg() ? SystemMessage(31, "A device attached to the system is not functioning.")
                                : "No room for"},
        {"read-only", "Copy:   locked\\late.txt", "Access Denied"},
    };
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.name);
        const bool full = std::string(round.name) == "full";
        if (!full && geteuid() == 0) {
            // (The limit on the file size binds root as well: that round ran.)
            std::cout << "[          ] the read-only folder is skipped: root writes into any folder\n";
            continue;
        }
        fs::remove_all(PathOf("work"));
        fs::remove_all(PathOf("right"));
        MakeFolder("work");
        MakeFolder("right");
        WriteAt("work/a.txt", "first", 1000000000);
        WriteAt("work/b.txt", "second", 1000000000);
        if (full) {
            MakeFolder("work/sub");
            WriteAt("work/sub/big.bin", std::string(2 * 1024 * 1024, 'b'), 1000000000);
        } else {
            MakeFolder("work/locked");
            MakeFolder("right/locked");
            WriteAt("work/locked/late.txt", "late", 1000000000);
            chmod(PathOf("right/locked").c_str(), 0555);
        }
        // The program may write no file over 1 MiB; writing past it fails
        // with no room, as on a full disk.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit saved;
        getrlimit(RLIMIT_FSIZE, &saved);
        struct rlimit small = saved;
        small.rlim_cur = 1024 * 1024;
        if (full) {
            setrlimit(RLIMIT_FSIZE, &small);
        }
        StartPair();
        setrlimit(RLIMIT_FSIZE, &saved);
        PressSynchronize();
        ASSERT_TRUE(Shows("Synchronize Directories")) << host->ScreenText();
        host->SendKey(KEY_ENTER);
        ASSERT_TRUE(ShowsPlan({"Copy:   a.txt", "Copy:   b.txt", round.failing})) << host->ScreenText();
        // The failing copy comes after the other two.
        const qvhost::ScreenModel plan = host->Snapshot();
        EXPECT_LT(RowOf(plan, "Copy:   a.txt"), RowOf(plan, round.failing)) << host->ScreenText();
        EXPECT_LT(RowOf(plan, "Copy:   b.txt"), RowOf(plan, round.failing)) << host->ScreenText();
        host->SendKey(KEY_ENTER);
        ConfirmAgain();
        ASSERT_TRUE(Shows(round.prompt)) << host->ScreenText();
        ASSERT_TRUE(Shows("Skip")) << host->ScreenText();
        host->SendKey('s', 's', 0);
        ASSERT_TRUE(Gone(round.prompt)) << host->ScreenText();
        ASSERT_TRUE(Shows("Synchronize Directories")) << host->ScreenText();
        EXPECT_TRUE(Shows("Delete files not in source")) << host->ScreenText();
        if (!full) {
            chmod(PathOf("right/locked").c_str(), 0755);
        }
        EXPECT_EQ("first", Read("right/a.txt"));
        EXPECT_EQ("second", Read("right/b.txt"));
        EXPECT_FALSE(Exists(full ? "right/sub/big.bin" : "right/locked/late.txt"));
        host->SendKey(KEY_ESC);
        ASSERT_TRUE(Gone("Synchronize Directories")) << host->ScreenText();
    }
}

// A Linux folder tells CaseName.txt from casename.txt and CASENAME.TXT: the
// source's file is copied as itself, the target's two spellings are files
// not in the source, deleted under their own names (delete extra is on), and
// a second run finds nothing to do. Without delete extra another spelling
// stays beside the copy.
TEST_F(SynchronizeTest, NamesDifferingOnlyInCaseKeepTheirSpellings) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "Windows names do not tell a.txt from A.txt: one folder cannot hold both";
    }
    WriteAll({
        {"work/CaseName.txt", "Case", 1000172800, 0},
        {"right/casename.txt", "case b", 1000086400, 0},
        {"right/CASENAME.TXT", "UPPER B", 1000000000, 0},
        {"work/Note.txt", "new", 1000086400, 0},
        {"work/a.txt", "lower", 1000000000, 0},
        {"work/A.txt", "upper", 1000000000, 0},
        {"right/a.txt", "lower", 1000000000, 0},
    });
    StartPair();
    // First without delete extra: note.txt is no partner of Note.txt.
    Write("right/note.txt", "old");
    PressSynchronize();
    ASSERT_TRUE(Shows("Synchronize Directories")) << host->ScreenText();
    host->SendKey(KEY_ENTER);
    ASSERT_TRUE(ShowsPlan({"Copy:   A.txt", "Copy:   CaseName.txt", "Copy:   Note.txt"})) << host->ScreenText();
    for (const char* wrong : {"Update:", "Revert:", "Copy:   a.txt"}) {
        EXPECT_EQ(std::string::npos, host->ScreenText().find(wrong)) << host->ScreenText();
    }
    host->SendKey(KEY_ENTER);
    ConfirmAgain();
    ASSERT_TRUE(Eventually([&] { return Exists("right/Note.txt") && Exists("right/CaseName.txt"); }))
        << host->ScreenText();
    ASSERT_TRUE(RightPanelShows("CaseName.txt")) << host->ScreenText();
    EXPECT_EQ("new", Read("right/Note.txt"));
    EXPECT_EQ("old", Read("right/note.txt"));
    EXPECT_EQ("Case", Read("right/CaseName.txt"));
    EXPECT_EQ("case b", Read("right/casename.txt"));
    EXPECT_EQ("UPPER B", Read("right/CASENAME.TXT"));
    EXPECT_EQ("lower", Read("right/a.txt"));
    EXPECT_EQ("upper", Read("right/A.txt"));

    // Then revert new and delete extra on: the two other spellings (and
    // note.txt) go under their own names, nothing is written over.
    SynchronizeWith({RevertNew, DeleteExtra});
    ASSERT_TRUE(ShowsPlan({"Delete: CASENAME.TXT", "Delete: casename.txt", "Delete: note.txt"})) << host->ScreenText();
    for (const char* wrong : {"Update:", "Revert:", "Copy:"}) {
        EXPECT_EQ(std::string::npos, host->ScreenText().find(wrong)) << host->ScreenText();
    }
    host->SendKey(KEY_ENTER);
    ConfirmAgain();
    ASSERT_TRUE(Eventually([&] { return !Exists("right/casename.txt") && !Exists("right/note.txt"); }))
        << host->ScreenText();
    ASSERT_TRUE(Gone("casename.txt")) << host->ScreenText();
    EXPECT_EQ(Tree("work"), Tree("right"));
    struct stat info;
    ASSERT_EQ(0, stat(PathOf("right/CaseName.txt").c_str(), &info));
    EXPECT_EQ(4, info.st_size);

    // Equal trees: the next run plans nothing.
    PressSynchronize();
    ASSERT_TRUE(Shows("Synchronize Directories")) << host->ScreenText();
    host->SendKey(KEY_ENTER);
    ASSERT_TRUE(ShowsPlan({"Total: 0"})) << host->ScreenText();
    for (const char* wrong : {"Update:", "Revert:", "Copy:", "Delete:"}) {
        EXPECT_EQ(std::string::npos, host->ScreenText().find(wrong)) << host->ScreenText();
    }
}

// The plan waits for OK while another program writes into the target: a
// file written into a folder the plan removes keeps the folder, a file
// changed since the comparison is neither deleted nor written over, nor is
// one made where the plan copies a missing file, and the window at the end
// says what was kept. What did not change goes as planned.
TEST_F(SynchronizeTest, WhatChangedWhileThePlanWaitsIsKeptAndListed) {
    MakeFolder("right/extra");
    WriteAll({
        {"right/extra/old.txt", "old", 1000000000, 0},
        {"right/gone.txt", "to go", 1000000000, 0},
        {"right/edited.txt", "to go too", 1000000000, 0},
        {"work/upd.txt", "newer source", 1000086400, 0},
        {"right/upd.txt", "older target", 1000000000, 0},
        {"work/new.txt", "source's", 1000000000, 0},
    });
    StartPair("Confirmations=4\r\n");
    SynchronizeWith({DeleteExtra});
    ASSERT_TRUE(ShowsPlan({"Delete: edited.txt", "Delete: extra\\old.txt", "Delete: gone.txt", "DelDir: extra",
                           "Update: upd.txt", "Copy:   new.txt"}))
        << host->ScreenText();
    // Meanwhile: a new file in the folder, a file rewritten, the target of
    // the update edited (same size, another time).
    Write("right/extra/fresh.txt", "fresh");
    Write("right/edited.txt", "edited meanwhile");
    WriteAt("right/upd.txt", "edited target", 1000172800);
    Write("right/new.txt", "made meanwhile");
    host->SendKey(KEY_ENTER);
    ConfirmAgain();
    ASSERT_TRUE(Shows(" Kept in Target ")) << host->ScreenText();
    ASSERT_TRUE(ShowsKept("U:\\extra", "not empty, not removed")) << host->ScreenText();
    ASSERT_TRUE(ShowsKept("U:\\edited.txt", "changed since the comparison, not removed")) << host->ScreenText();
    ASSERT_TRUE(ShowsKept("U:\\upd.txt", "changed since the comparison, not replaced")) << host->ScreenText();
    ASSERT_TRUE(ShowsKept("U:\\new.txt", "appeared since the comparison, not replaced")) << host->ScreenText();
    EXPECT_EQ(std::string::npos, host->ScreenText().find("Overwrite?")) << host->ScreenText();
    EXPECT_EQ(std::string::npos, host->ScreenText().find("gone.txt:")) << host->ScreenText();
    EXPECT_FALSE(Exists("right/gone.txt"));
    EXPECT_FALSE(Exists("right/extra/old.txt"));
    EXPECT_EQ("fresh", Read("right/extra/fresh.txt"));
    EXPECT_EQ("edited meanwhile", Read("right/edited.txt"));
    EXPECT_EQ("edited target", Read("right/upd.txt"));
    EXPECT_EQ("made meanwhile", Read("right/new.txt"));
    struct stat info;
    ASSERT_EQ(0, stat(PathOf("right/upd.txt").c_str(), &info));
    EXPECT_EQ(1000172800, info.st_mtime);
    host->SendKey(KEY_ENTER);
    ASSERT_TRUE(Gone(" Kept in Target ")) << host->ScreenText();
    // Not everything was done: the options come back, as after a skip.
    ASSERT_TRUE(Shows("Synchronize Directories")) << host->ScreenText();
    host->SendKey(KEY_ESC);
    ASSERT_TRUE(Gone("Synchronize Directories")) << host->ScreenText();
    // The panels were read again: gone.txt is no longer listed.
    EXPECT_TRUE(Gone("gone.txt")) << host->ScreenText();
}

// While the plan waits, entries it removes are put back by others in a form
// that passes every check of size, time and kind: a file replaced by one of
// the same size and time, an empty folder by another empty folder, a folder
// by a twin holding a file alike. Each stays (a removal goes only while the
// entry is the one the comparison read), and so does a folder that took a
// new file; the rest goes. With the default confirmations nothing is asked
// on the way: what stays is listed at the end.
TEST_F(SynchronizeTest, EntriesReplacedAlikeWhileThePlanWaitsStayAndAreListed) {
    const time_t when = 1000000000;
    for (const char* folder : {"right/empty", "right/filled", "right/twin", "right/plain"}) {
        MakeFolder(folder);
    }
    WriteAll({
        {"right/alike.txt", "planned", when, 0},
        {"right/plain.txt", "planned", when, 0},
        {"right/gone.txt", "planned", when, 0},
        {"right/twin/inner.txt", "planned", when, 0},
    });
    StartPair();
    SynchronizeWith({DeleteExtra});
    ASSERT_TRUE(ShowsPlan({"Delete: alike.txt", "Delete: gone.txt", "Delete: plain.txt", "Delete: twin\\inner.txt",
                           "DelDir: empty", "DelDir: filled", "DelDir: plain", "DelDir: twin"}))
        << host->ScreenText();
    // Each replacement is made beside its entry and renamed over it, the old
    // one kept under another name, so the two can never share an inode.
    auto replace = [&](const std::string& name) {
        fs::rename(PathOf(name), PathOf(name + ".old"));
        fs::rename(PathOf(name + ".new"), PathOf(name));
    };
    WriteAt("right/alike.txt.new", "PLANNED", when);
    replace("right/alike.txt");
    MakeFolder("right/empty.new");
    replace("right/empty");
    MakeFolder("right/twin.new");
    WriteAt("right/twin.new/inner.txt", "PLANNED", when);
    replace("right/twin");
    Write("right/filled/fresh.txt", "fresh");
    fs::remove(PathOf("right/gone.txt"));
    struct stat before[3];
    const char* const replaced[] = {"right/alike.txt", "right/empty", "right/twin/inner.txt"};
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(0, lstat(PathOf(replaced[i]).c_str(), &before[i])) << replaced[i];
    }
    host->SendKey(KEY_ENTER);
    ConfirmAgain();
    ASSERT_TRUE(Shows(" Kept in Target ")) << host->ScreenText();
    const struct {
        const char* path;
        const char* reason;
    } kept[] = {
        {"U:\\alike.txt", "changed since the comparison, not removed"},
        {"U:\\empty", "changed since the comparison, not removed"},
        {"U:\\twin\\inner.txt", "changed since the comparison, not removed"},
        {"U:\\twin", "changed since the comparison, not removed"},
        {"U:\\filled", "not empty, not removed"},
    };
    for (const auto& k : kept) {
        EXPECT_TRUE(ShowsKept(k.path, k.reason)) << k.path << "\n" << host->ScreenText();
    }
    for (const char* question : {"Delete tree?", "Directory is not empty", "does not exist"}) {
        EXPECT_EQ(std::string::npos, host->ScreenText().find(question)) << host->ScreenText();
    }
    // What was replaced is the replacement, untouched; what the plan read
    // and nobody changed is gone.
    for (int i = 0; i < 3; i++) {
        struct stat after;
        ASSERT_EQ(0, lstat(PathOf(replaced[i]).c_str(), &after)) << replaced[i];
        EXPECT_EQ(before[i].st_ino, after.st_ino) << replaced[i];
        EXPECT_EQ(before[i].st_mode, after.st_mode) << replaced[i];
        if (!S_ISDIR(after.st_mode)) {
            EXPECT_EQ(when, after.st_mtime) << replaced[i];
        }
    }
    EXPECT_EQ("PLANNED", Read("right/alike.txt"));
    EXPECT_EQ("PLANNED", Read("right/twin/inner.txt"));
    EXPECT_EQ("fresh", Read("right/filled/fresh.txt"));
    EXPECT_EQ("planned", Read("right/alike.txt.old"));
    EXPECT_EQ("planned", Read("right/twin.old/inner.txt"));
    EXPECT_TRUE(fs::is_directory(PathOf("right/empty.old")));
    for (const char* removed : {"right/plain.txt", "right/plain", "right/gone.txt"}) {
        EXPECT_FALSE(Exists(removed)) << removed;
    }
    host->SendKey(KEY_ENTER);
    ASSERT_TRUE(Gone(" Kept in Target ")) << host->ScreenText();
    ASSERT_TRUE(Shows("Synchronize Directories")) << host->ScreenText();
    host->SendKey(KEY_ESC);
    ASSERT_TRUE(Gone("Synchronize Directories")) << host->ScreenText();
}

// The targets of an update and of a revert are replaced while the plan waits
// by files alike in size and time: neither replacement is written over (an
// overwrite goes only onto the file the comparison read), and both are
// named at the end; the sources stay as they were.
TEST_F(SynchronizeTest, TargetsReplacedAlikeWhileThePlanWaitsAreNotWrittenOverAndAreListed) {
    const time_t older = 1000000000;
    const time_t newer = 1000086400;
    const struct {
        const char* name;
        time_t source;
        time_t target;
        const char* planned;
    } cases[] = {{"upd.txt", newer, older, "Update: upd.txt"}, {"rev.txt", older, newer, "Revert: rev.txt"}};
    for (const auto& c : cases) {
        WriteAt("work/" + std::string(c.name), "source", c.source);
        WriteAt("right/" + std::string(c.name), "target", c.target);
    }
    StartPair();
    SynchronizeWith({RevertNew});
    ASSERT_TRUE(ShowsPlan({cases[0].planned, cases[1].planned})) << host->ScreenText();
    for (const auto& c : cases) {
        const std::string name = "right/" + std::string(c.name);
        WriteAt(name + ".new", "TARGET", c.target);
        fs::rename(PathOf(name), PathOf(name + ".old"));
        fs::rename(PathOf(name + ".new"), PathOf(name));
    }
    host->SendKey(KEY_ENTER);
    ConfirmAgain();
    ASSERT_TRUE(Shows(" Kept in Target ")) << host->ScreenText();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ShowsKept("U:\\" + std::string(c.name), "changed since the comparison, not replaced"))
            << host->ScreenText();
        EXPECT_EQ("TARGET", Read("right/" + std::string(c.name)));
        EXPECT_EQ("target", Read("right/" + std::string(c.name) + ".old"));
        EXPECT_EQ("source", Read("work/" + std::string(c.name)));
    }
    EXPECT_EQ(std::string::npos, host->ScreenText().find("Overwrite?")) << host->ScreenText();
    host->SendKey(KEY_ENTER);
    ASSERT_TRUE(Gone(" Kept in Target ")) << host->ScreenText();
}

// The source files of a copy and of an update are replaced while the plan
// waits by files alike in size and time: neither is copied (the run copies
// only the files the comparison read), both are named at the end, and the
// target is left as it was.
TEST_F(SynchronizeTest, SourcesReplacedAlikeWhileThePlanWaitsAreNotCopiedAndAreListed) {
    WriteAll({
        {"work/new.txt", "source", 1000000000, 0},
        {"work/upd.txt", "source", 1000086400, 0},
        {"right/upd.txt", "target", 1000000000, 0},
    });
    StartPair();
    SynchronizeWith({});
    ASSERT_TRUE(ShowsPlan({"Copy:   new.txt", "Update: upd.txt"})) << host->ScreenText();
    for (const char* name : {"work/new.txt", "work/upd.txt"}) {
        struct stat was;
        ASSERT_EQ(0, stat(PathOf(name).c_str(), &was)) << name;
        WriteAt(std::string(name) + ".new", "SOURCE", was.st_mtime);
        fs::rename(PathOf(name), PathOf(std::string(name) + ".old"));
        fs::rename(PathOf(std::string(name) + ".new"), PathOf(name));
    }
    host->SendKey(KEY_ENTER);
    ConfirmAgain();
    ASSERT_TRUE(Shows(" Kept in Target ")) << host->ScreenText();
    for (const char* shown : {"T:\\work\\new.txt", "T:\\work\\upd.txt"}) {
        EXPECT_TRUE(ShowsKept(shown, "changed in the source since the comparison, not copied"))
            << shown << "\n" << host->ScreenText();
    }
    EXPECT_FALSE(Exists("right/new.txt"));
    EXPECT_EQ("target", Read("right/upd.txt"));
    host->SendKey(KEY_ENTER);
    ASSERT_TRUE(Gone(" Kept in Target ")) << host->ScreenText();
}

// The folder the plan empties is swapped for a link to another folder that
// holds a file of the same name, size and time while the plan waits: nothing
// of that folder is deleted, and the link stays.
TEST_F(SynchronizeTest, AFolderSwappedForALinkWhileThePlanWaitsIsNotEmptied) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "wine 8 makes no symbolic link";
    }
    MakeFolder("right/extra");
    MakeFolder("canary");
    WriteAll({
        {"right/extra/old.txt", "old", 1000000000, 0},
        {"canary/old.txt", "old", 1000000000, 0},
    });
    StartPair("Confirmations=4\r\n");
    SynchronizeWith({DeleteExtra});
    ASSERT_TRUE(ShowsPlan({"Delete: extra\\old.txt", "DelDir: extra"})) << host->ScreenText();
    fs::rename(PathOf("right/extra"), PathOf("right/extra.moved"));
    fs::create_directory_symlink(PathOf("canary"), PathOf("right/extra"));
    host->SendKey(KEY_ENTER);
    ConfirmAgain();
    ASSERT_TRUE(Shows(" Kept in Target ")) << host->ScreenText();
    EXPECT_TRUE(ShowsKept("U:\\extra\\old.txt", "changed since the comparison, not removed")) << host->ScreenText();
    EXPECT_TRUE(ShowsKept("U:\\extra", "changed since the comparison, not removed")) << host->ScreenText();
    EXPECT_EQ("old", Read("canary/old.txt"));
    EXPECT_EQ("old", Read("right/extra.moved/old.txt"));
    EXPECT_TRUE(fs::is_symlink(PathOf("right/extra")));
    host->SendKey(KEY_ENTER);
    ASSERT_TRUE(Shows("Synchronize Directories")) << host->ScreenText();
    host->SendKey(KEY_ESC);
    ASSERT_TRUE(Gone("Synchronize Directories")) << host->ScreenText();
}

// A symbolic link is copied as a link with its own time (not the time of
// its making), so that the next run over the unchanged trees plans nothing.
TEST_F(SynchronizeTest, ACopiedLinkKeepsItsOwnTimeAndASecondRunPlansNothing) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "wine 8 makes no symbolic link";
    }
    WriteAt("work/target.txt", "target", 1000000000);
    ASSERT_EQ(0, symlink("target.txt", PathOf("work/alink").c_str()));
    const struct timespec linkTime[2] = {{1000086400, 0}, {1000086400, 0}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, PathOf("work/alink").c_str(), linkTime, AT_SYMLINK_NOFOLLOW));
    StartPair();
    for (int run = 0; run < 2; run++) {
        SCOPED_TRACE(run == 0 ? "first run" : "second run");
        // Revert new on as well: a link copied with a newer time would be
        // planned again.
        SynchronizeWith({RevertNew});
        if (run == 1) {
            ASSERT_TRUE(ShowsPlan({"Total: 0"})) << host->ScreenText();
            for (const char* planned : {"Revert:", "Update:", "Copy:"}) {
                EXPECT_EQ(std::string::npos, host->ScreenText().find(planned)) << host->ScreenText();
            }
            break;
        }
        ASSERT_TRUE(ShowsPlan({"Copy:   alink", "Copy:   target.txt"})) << host->ScreenText();
        host->SendKey(KEY_ENTER);
        ConfirmAgain();
        ASSERT_TRUE(Eventually([&] { return fs::is_symlink(PathOf("right/alink")) && Exists("right/target.txt"); }))
            << host->ScreenText();
        ASSERT_TRUE(RightPanelShows("alink")) << host->ScreenText();
        struct stat info;
        ASSERT_EQ(0, lstat(PathOf("right/alink").c_str(), &info));
        EXPECT_EQ(1000086400, info.st_mtime);
        EXPECT_EQ("target.txt", fs::read_symlink(PathOf("right/alink")).string());
        ASSERT_EQ(0, lstat(PathOf("work/alink").c_str(), &info));
        EXPECT_EQ(1000086400, info.st_mtime) << "the source link was touched";
        EXPECT_EQ("target", Read("right/alink"));
    }
}

// While the plan waits, the target's folder "sub" is swapped for a link to a
// folder outside the target: nothing the plan copies, makes or updates there
// lands outside, and the window at the end names each item not done.
TEST_F(SynchronizeTest, AFolderSwappedForALinkOutsideWhileThePlanWaitsReceivesNothing) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "wine 8 makes no symbolic link";
    }
    for (const char* made : {"work/sub", "work/sub/newdir", "right/sub", "outside"}) {
        MakeFolder(made);
    }
    WriteAll({
        {"work/sub/new.txt", "new", 1000000000, 0},
        {"work/sub/newdir/f.txt", "f", 1000000000, 0},
        {"work/sub/upd.txt", "newer", 1000086400, 0},
        {"right/sub/upd.txt", "older", 1000000000, 0},
        {"outside/upd.txt", "older", 1000000000, 0},
    });
    StartPair();
    PressSynchronize();
    ASSERT_TRUE(Shows("Synchronize Directories")) << host->ScreenText();
    host->SendKey(KEY_ENTER);
    ASSERT_TRUE(ShowsPlan({"MkDir:  sub\\newdir", "Copy:   sub\\new.txt", "Copy:   sub\\newdir\\f.txt",
                           "Update: sub\\upd.txt"}))
        << host->ScreenText();
    fs::rename(PathOf("right/sub"), PathOf("right/sub.moved"));
    fs::create_directory_symlink(PathOf("outside"), PathOf("right/sub"));
    host->SendKey(KEY_ENTER);
    ConfirmAgain();
    ASSERT_TRUE(Shows(" Kept in Target ")) << host->ScreenText();
    const struct {
        const char* path;
        const char* reason;
    } kept[] = {
        {"U:\\sub\\newdir", "changed since the comparison, not made"},
        {"U:\\sub\\new.txt", "changed since the comparison, not replaced"},
        {"U:\\sub\\newdir\\f.txt", "changed since the comparison, not replaced"},
        {"U:\\sub\\upd.txt", "changed since the comparison, not replaced"},
    };
    for (const auto& k : kept) {
        EXPECT_TRUE(ShowsKept(k.path, k.reason)) << k.path << "\n" << host->ScreenText();
    }
    EXPECT_EQ((std::map<std::string, std::string>{{"upd.txt", "older"}}), Tree("outside"));
    EXPECT_EQ((std::map<std::string, std::string>{{"upd.txt", "older"}}), Tree("right/sub.moved"));
    EXPECT_TRUE(fs::is_symlink(PathOf("right/sub")));
    host->SendKey(KEY_ENTER);
    ASSERT_TRUE(Shows("Synchronize Directories")) << host->ScreenText();
    host->SendKey(KEY_ESC);
    ASSERT_TRUE(Gone("Synchronize Directories")) << host->ScreenText();
}

// A link to a folder is an entry like a file, on either side: one only in
// the source is copied as a link (as F5 copies it), one only in the target
// is deleted as a link with what it leads to left alone; the plan lists and
// counts both, and with everything done the options do not come back.
TEST_F(SynchronizeTest, LinksToFoldersAreCopiedAndDeletedAsLinks) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "wine 8 makes no symbolic link";
    }
    MakeFolder("data");
    MakeFolder("outside");
    WriteAll({
        {"data/a.txt", "abc", 1000000000, 0},
        {"data/b.txt", "def", 1000000000, 0},
        {"outside/keep.txt", "keep", 1000000000, 0},
    });
    ASSERT_EQ(0, symlink("../data", PathOf("work/dlink").c_str()));
    ASSERT_EQ(0, symlink("../outside", PathOf("right/outlink").c_str()));
    StartPair();
    SynchronizeWith({DeleteExtra});
    ASSERT_TRUE(ShowsPlan({"Delete: outlink", "Copy:   dlink", "Total: 0  Copies: 1  Deletes: 1"}))
        << host->ScreenText();
    for (const char* wrong : {"MkDir:", "DelDir:", "a.txt"}) {
        EXPECT_EQ(std::string::npos, host->ScreenText().find(wrong)) << host->ScreenText();
    }
    host->SendKey(KEY_ENTER);
    ConfirmAgain();
    ASSERT_TRUE(Eventually([&] { return fs::is_symlink(PathOf("right/dlink")) && !fs::exists(fs::symlink_status(PathOf("right/outlink"))); }))
        << host->ScreenText();
    ASSERT_TRUE(RightPanelShows("dlink")) << host->ScreenText();
    ASSERT_TRUE(PanelsTakeKeysAgain()) << host->ScreenText();
    for (const char* shown : {"Synchronize Directories", "Kept in Target", "changed since"}) {
        EXPECT_EQ(std::string::npos, host->ScreenText().find(shown)) << host->ScreenText();
    }
    EXPECT_EQ("../data", fs::read_symlink(PathOf("right/dlink")).string());
    EXPECT_EQ((std::map<std::string, std::string>{{"keep.txt", "keep"}}), Tree("outside"));
    EXPECT_EQ((std::map<std::string, std::string>{{"a.txt", "abc"}, {"b.txt", "def"}}), Tree("data"));
}

// A source folder that cannot be read is named, and nothing below it in the
// target is deleted (it may well be in the source); the rest of the plan
// stands.
TEST_F(SynchronizeTest, ASourceFolderThatCannotBeReadKeepsWhatLiesBelowItInTheTarget) {
    if (getuid() == 0 && (qvtest::OnWindowsLeg() || access("/usr/bin/setpriv", X_OK) != 0)) {
        GTEST_SKIP() << "root reads every folder, and cannot run the program as another user here";
    }
    MakeFolder("work/locked");
    MakeFolder("right/locked");
    WriteAll({
        {"work/locked/keep.txt", "keep", 1000000000, 0},
        {"right/locked/keep.txt", "keep", 1000000000, 0},
        {"right/gone.txt", "gone", 1000000000, 0},
    });
    for (const char* folder : {"", "/work", "/right", "/right/locked", "/appdata"}) {
        ASSERT_EQ(0, chmod((Root() + folder).c_str(), 0777)) << folder;
    }
    ASSERT_EQ(0, chmod(PathOf("work/locked").c_str(), 0));
    auto options = Options({Ini("StickyAlt=off\r\n"), "-l", "T:\\work", "-r", "U:\\"});
    qvtest::RunWithoutPrivileges(options);
    Launch(options);
    ASSERT_TRUE(host->Started());
    ASSERT_TRUE(FirstScreenShown()) << host->ScreenText();
    SynchronizeWith({DeleteExtra});
    const bool named = Shows(" Not Read ") && ShowsKept("T:\\work\\locked", "not read: Access Denied");
    chmod(PathOf("work/locked").c_str(), 0755);
    ASSERT_TRUE(named) << host->ScreenText();
    host->SendKey(KEY_ENTER);
    ASSERT_TRUE(ShowsPlan({"Delete: gone.txt", "Total: 0  Deletes: 1"})) << host->ScreenText();
    EXPECT_EQ(std::string::npos, host->ScreenText().find("keep.txt")) << host->ScreenText();
    host->SendKey(KEY_ENTER);
    ConfirmAgain();
    ASSERT_TRUE(Eventually([&] { return !Exists("right/gone.txt"); })) << host->ScreenText();
    EXPECT_EQ("keep", Read("right/locked/keep.txt"));
    EXPECT_EQ("keep", Read("work/locked/keep.txt"));
}

// Mount points meet the synchroniser as they meet F8 and F5: its deletions
// enter none (one only in the target stays with all it holds, and so does
// what lies in one both trees hold), each is named as F8 names what it did
// not enter, before the plan, which lists none of it; its copies go into a
// target mount point and copy what a source mount point holds, as a copy
// does. What the plan shows is all done: the options do not come back.
TEST_F(SynchronizeTest, DeletionsEnterNoMountPointAndCopiesGoIntoThemAsACopyDoes) {
    if (!qvtest::CanBindMount()) {
        GTEST_SKIP() << qvtest::BindMountsMissing;
    }
    for (const char* folder : {"outside", "outside/keep", "outside/both", "outside/src", "right/mnt", "right/both",
                               "work/both", "work/smnt"}) {
        MakeFolder(folder);
    }
    WriteAll({
        {"outside/keep/k.txt", "keep", 1000000000, 0},
        {"outside/both/extra.txt", "extra", 1000000000, 0},
        {"outside/src/s.txt", "src", 1000000000, 0},
        {"work/both/new.txt", "new", 1000000000, 0},
        {"right/gone.txt", "gone", 1000000000, 0},
    });
    qvtest::CBindMounts mounted;
    const std::pair<const char*, const char*> binds[] = {
        {"outside/keep", "right/mnt"}, {"outside/both", "right/both"}, {"outside/src", "work/smnt"}};
    for (const auto& bind : binds) {
        if (!mounted.Bind(PathOf(bind.first), PathOf(bind.second))) {
            GTEST_SKIP() << "no permission to mount here";
        }
    }
    StartPair();
    SynchronizeWith({DeleteExtra});
    ASSERT_TRUE(Shows(" Not Deleted ")) << host->ScreenText();
    ASSERT_TRUE(ShowsKept("U:\\mnt", "mount point; not entered")) << host->ScreenText();
    ASSERT_TRUE(ShowsKept("U:\\both", "mount point; not entered")) << host->ScreenText();
    host->SendKey(KEY_ENTER);
    ASSERT_TRUE(ShowsPlan({"Delete: gone.txt", "MkDir:  smnt", "Copy:   both\\new.txt", "Copy:   smnt\\s.txt",
                           "Copies: 2  Deletes: 1"}))
        << host->ScreenText();
    for (const char* wrong : {"k.txt", "extra.txt", "DelDir:"}) {
        EXPECT_EQ(std::string::npos, host->ScreenText().find(wrong)) << wrong << "\n" << host->ScreenText();
    }
    host->SendKey(KEY_ENTER);
    ConfirmAgain();
    ASSERT_TRUE(Eventually([&] { return Exists("right/smnt/s.txt") && !Exists("right/gone.txt"); }))
        << host->ScreenText();
    ASSERT_TRUE(RightPanelShows("smnt")) << host->ScreenText();
    ASSERT_TRUE(PanelsTakeKeysAgain()) << host->ScreenText();
    for (const char* shown : {"Synchronize Directories", "Kept in Target"}) {
        EXPECT_EQ(std::string::npos, host->ScreenText().find(shown)) << host->ScreenText();
    }
    EXPECT_EQ((std::map<std::string, std::string>{{"k.txt", "keep"}}), Tree("outside/keep"));
    EXPECT_EQ((std::map<std::string, std::string>{{"extra.txt", "extra"}, {"new.txt", "new"}}), Tree("outside/both"));
    EXPECT_EQ((std::map<std::string, std::string>{{"s.txt", "src"}}), Tree("outside/src"));
    EXPECT_EQ("src", Read("right/smnt/s.txt"));
}

// A folder the plan empties and removes becomes a mount point while the plan
// waits: mounted onto itself, so it is still the folder the comparison read,
// but now where another mount begins. The deletions do not go into it, and
// the list at the end names it once.
TEST_F(SynchronizeTest, AFolderMountedWhileThePlanWaitsIsNotEnteredByItsDeletions) {
    if (!qvtest::CanBindMount()) {
        GTEST_SKIP() << qvtest::BindMountsMissing;
    }
    MakeFolder("right/extra");
    WriteAll({
        {"right/extra/a.txt", "a", 1000000000, 0},
        {"right/extra/b.txt", "b", 1000000000, 0},
    });
    StartPair();
    SynchronizeWith({DeleteExtra});
    ASSERT_TRUE(ShowsPlan({"Delete: extra\\a.txt", "Delete: extra\\b.txt", "DelDir: extra"})) << host->ScreenText();
    qvtest::CBindMounts mounted;
    if (!mounted.Bind(PathOf("right/extra"), PathOf("right/extra"))) {
        GTEST_SKIP() << "no permission to mount here";
    }
    host->SendKey(KEY_ENTER);
    ConfirmAgain();
    ASSERT_TRUE(Shows(" Kept in Target ")) << host->ScreenText();
    ASSERT_TRUE(ShowsKept("U:\\extra", "mount point; not entered")) << host->ScreenText();
    const std::string screen = host->ScreenText();
    EXPECT_EQ(screen.find("mount point; not entered"), screen.rfind("mount point; not entered")) << screen;
    EXPECT_EQ((std::map<std::string, std::string>{{"a.txt", "a"}, {"b.txt", "b"}}), Tree("right/extra"));
    host->SendKey(KEY_ENTER);
    ASSERT_TRUE(Gone(" Kept in Target ")) << host->ScreenText();
}

// Two trees 3,000 folders deep, far past any path the system takes, the
// source's root 200 bytes longer than the target's: the comparison reads
// both to the bottom through the folders it opened, plans only what differs
// there (a copy and a deletion), and the run deletes nothing the source holds.
class DeepSynchronizeTest : public SynchronizeTest {
protected:
    static constexpr int Depth = 3000;
    const std::string longName = std::string(200, 'L');
    void TearDown() override {
        host.reset();
        qvtest::RemoveDeepTree(Folder("work\\" + longName), "deep");
        qvtest::RemoveDeepTree(Folder("right"), "deep");
        SynchronizeTest::TearDown();
    }
    Westring Folder(const std::string& name) const {
        return Westring(reinterpret_cast<const WCHAR*>(folder->Join(qvtest::W(name.c_str())).c_str()));
    }
    // The confirmation list, after a comparison that reads two deep trees.
    bool PlanShownAfterLongRead() {
        return host->WaitFor(
            [](const qvhost::ScreenModel& screen) {
                return screen.TextRows().find("Confirm Synchronize Operations") != std::string::npos &&
                       screen.TextRows().find("[ Cancel ]") != std::string::npos;
            },
            300000);
    }
    // Each level holds "f.txt" with its number; the bottom one also
    // "bottom.txt" and the file `own`.
    static int MakeTree(const Westring& where, const char* own) {
        return qvtest::MakeDeepTree(where, "deep", Depth, [own](CFolderWalk& walk, int level) {
            if (!qvtest::WriteAt(walk, "f.txt", std::to_string(level))) {
                return false;
            }
            return level + 1 < Depth || (qvtest::WriteAt(walk, "bottom.txt", "bottom") && qvtest::WriteAt(walk, own, own));
        });
    }
};

TEST_F(DeepSynchronizeTest, TreesThreeThousandLevelsDeepLoseNothingTheSourceHolds) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "wine's GetFinalPathNameByHandleW gives no path longer than MAX_PATH (ERROR_MORE_DATA), "
                        "so no folder about a hundred levels down can be opened there";
    }
    MakeFolder("work/" + longName);
    // The source first: its files are no newer than the target's.
    ASSERT_EQ(-1, MakeTree(Folder("work\\" + longName), "new.txt"));
    ASSERT_EQ(-1, MakeTree(Folder("right"), "extra.txt"));
    StartPair("", "T:\\work\\" + longName);
    SynchronizeWith({DeleteExtra});
    ASSERT_TRUE(PlanShownAfterLongRead()) << host->ScreenText();
    ASSERT_TRUE(ShowsPlan({"Delete: ", "extra.txt", "Copy:   ", "new.txt", "Total: 7  Copies: 1  Deletes: 1"}))
        << host->ScreenText();
    host->SendKey(KEY_ENTER);
    ConfirmAgain();
    // Done when the copy at the bottom is there (it comes after the deletion).
    ASSERT_TRUE(Eventually(
        [&] {
            CFolderWalk walk;
            return qvtest::Reach(walk, Folder("right"), "deep", false).folders == Depth &&
                   qvtest::ReadAt(walk, "new.txt") == "new.txt";
        },
        300000))
        << host->ScreenText();
    // The panels are read again after it, down to the bottom: a while.
    ASSERT_TRUE(PanelsTakeKeysAgain(300000)) << host->ScreenText();
    for (const char* shown : {"Synchronize Directories", "Kept in Target"}) {
        EXPECT_EQ(std::string::npos, host->ScreenText().find(shown)) << host->ScreenText();
    }
    for (const char* side : {"right", "source"}) {
        SCOPED_TRACE(side);
        CFolderWalk walk;
        const qvtest::TReached reached =
            qvtest::Reach(walk, std::string(side) == "right" ? Folder("right") : Folder("work\\" + longName), "deep");
        EXPECT_EQ(Depth, reached.folders);
        EXPECT_EQ(Depth, reached.files);
        EXPECT_EQ("bottom", qvtest::ReadAt(walk, "bottom.txt"));
        EXPECT_EQ("new.txt", qvtest::ReadAt(walk, "new.txt"));
        TFolderItem extra;
        EXPECT_NE(0u, walk.Examine(Westring("extra.txt"), extra));
    }
}

// At the bottom of trees far past any path the system takes, the run asks
// what the copy asks before it writes over a read-only file, and copies a
// link as a link: both read the entries relative to the open folders.
TEST_F(DeepSynchronizeTest, AtTheBottomAReadOnlyTargetIsAskedAboutAndALinkIsCopiedAsALink) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "wine 8 makes no symbolic link, and opens no folder about a hundred levels down";
    }
    // The file `name` of the walk's folder, written at `seconds`.
    auto writeDated = [](CFolderWalk& walk, const char* name, const std::string& bytes, time_t seconds) {
        if (!qvtest::WriteAt(walk, name, bytes)) {
            return false;
        }
        Utf16String wide{Westring(name)};
        HANDLE file = CreateFileAtW(walk.Handle(), wide.Data(), OPEN_EXISTING);
        const uint64_t ticks = (static_cast<uint64_t>(seconds) + 11644473600ull) * 10000000ull;
        const FILETIME time = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
        const bool dated = file != INVALID_HANDLE_VALUE && SetFileTime(file, nullptr, nullptr, &time);
        return CloseHandle(file) && dated;
    };
    MakeFolder("work/" + longName);
    ASSERT_EQ(-1, qvtest::MakeDeepTree(Folder("work\\" + longName), "deep", Depth, [&](CFolderWalk& walk, int level) {
        return writeDated(walk, "f.txt", std::to_string(level), 1000000000) &&
               (level + 1 < Depth || (writeDated(walk, "ro.txt", "new", 1000086400) &&
                                      CreateLinkAtW(walk.Handle(), Utf16String{Westring("ln")}.Data(),
                                                    Utf16String{Westring("f.txt")}.Data(), FALSE)));
    }));
    ASSERT_EQ(-1, qvtest::MakeDeepTree(Folder("right"), "deep", Depth, [&](CFolderWalk& walk, int level) {
        return writeDated(walk, "f.txt", std::to_string(level), 1000000000) &&
               (level + 1 < Depth ||
                (writeDated(walk, "ro.txt", "old", 1000000000) &&
                 SetFolderItemAttributesW(walk.Handle(), Utf16String{Westring("ro.txt")}.Data(), FILE_ATTRIBUTE_READONLY)));
    }));
    StartPair("", "T:\\work\\" + longName);
    SynchronizeWith({});
    ASSERT_TRUE(PlanShownAfterLongRead()) << host->ScreenText();
    ASSERT_TRUE(ShowsPlan({"Copy:   ", "Update: ", "Copies: 1  Updates: 1"})) << host->ScreenText();
    host->SendKey(KEY_ENTER);
    ConfirmAgain();
    // Asked once the run has gone down to the bottom, which takes a while.
    ASSERT_TRUE(host->WaitFor(
        [](const qvhost::ScreenModel& screen) { return screen.TextRows().find("Overwrite?") != std::string::npos; },
        300000))
        << host->ScreenText();
    host->SendKey('a', 'a', 0);
    ASSERT_TRUE(Shows("Read Only")) << host->ScreenText();
    host->SendKey('y', 'y', 0);
    CFolderWalk walk;
    ASSERT_TRUE(Eventually(
        [&] {
            return qvtest::Reach(walk, Folder("right"), "deep", false).folders == Depth &&
                   qvtest::ReadAt(walk, "ro.txt") == "new";
        },
        300000))
        << host->ScreenText();
    // The run copies before it updates: the link is there by now.
    TFolderItem link;
    ASSERT_EQ(0u, walk.Examine(Westring("ln"), link));
    EXPECT_TRUE(link.IsLink());
    EXPECT_FALSE(link.IsFolder());
    EXPECT_TRUE(GetLinkTargetAt(walk.Handle(), Westring("ln")).EqualsExact(Westring("f.txt")));
    ASSERT_TRUE(PanelsTakeKeysAgain(300000)) << host->ScreenText();
    EXPECT_EQ(std::string::npos, host->ScreenText().find("Kept in Target")) << host->ScreenText();
}

// The trees were apart when the command began; while the options are open,
// the target's folder is swapped for a link into the source. The comparison
// asks of the roots it opened, not of the names checked before: it refuses,
// and the source keeps what the plan would have taken for extras.
TEST_F(SynchronizeTest, ATargetSwappedIntoTheSourceWhileTheOptionsAreOpenIsRefused) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "wine 8 makes no symbolic link";
    }
    MakeFolder("work/sub");
    WriteAll({
        {"work/a.txt", "a", 1000000000, 0},
        {"work/sub/keep.txt", "keep", 1000000000, 0},
    });
    StartPair();
    SynchronizeWith({DeleteExtra}, [&] {
        fs::rename(PathOf("right"), PathOf("right.old"));
        fs::create_directory_symlink(PathOf("work/sub"), PathOf("right"));
    });
    ASSERT_TRUE(Shows("Directory cannot be synchronized into itself")) << host->ScreenText();
    EXPECT_EQ(std::string::npos, host->ScreenText().find("Confirm Synchronize Operations")) << host->ScreenText();
    host->SendKey(KEY_ENTER);
    ASSERT_TRUE(Shows("Synchronize Directories")) << host->ScreenText();
    host->SendKey(KEY_ESC);
    ASSERT_TRUE(Gone("Synchronize Directories")) << host->ScreenText();
    EXPECT_EQ((std::map<std::string, std::string>{{"keep.txt", "keep"}}), Tree("work/sub"));
}

TEST_F(SynchronizeTest, ATreeIsNotSynchronizedIntoItself) {
    Write("work/a.txt", "a");
    MakeFolder("work/inner");
    MapDrive('V', "work");
    const struct {
        const char* left;
        const char* right;
    } cases[] = {
        {"T:\\work", "T:\\work"},         // the same directory
        {"T:\\work", "T:\\work\\inner"},  // the target inside the source
        {"T:\\work\\inner", "T:\\work"},  // the source inside the target
        {"T:\\work", "V:\\"},             // another drive letter onto the same folder
        {"V:\\", "T:\\work\\inner"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.left) + " into " + c.right);
        StartPair("", c.left, c.right);
        PressSynchronize();
        ASSERT_TRUE(Shows("Directory cannot be synchronized into itself")) << host->ScreenText();
        EXPECT_FALSE(host->ScreenText().find("Synchronize Directories") != std::string::npos);
    }
}

}  // namespace
