// F6 with Overwrite onto a file of another folder, as the move command runs
// it between the two folders it opened: the replaced file never stands in
// the source's folder, not even for a moment (another user watching that
// folder would read it; one who may write there would take it away), and a
// step that puts things back and fails is said, never taken for success.
// F5 with Overwrite meets the same failed step back, and removes nothing
// but its own temporary. The other user acts at the layer's moments between
// a look and a step.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/io/StdFile.h"
#include "base/os/FolderWalk.h"
#include "fileops/CopyEngine.h"
#include "fileops/FileOpAnswers.h"
#include "fileops/FolderMove.h"
#include "tests/support/TempDir.h"
#include "tests/ui/UiConsole.h"
#include "ui/ModalLoop.h"

#ifndef _WIN32
#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/Paths.h"
#include "tests/platform/PosixPathOf.h"
#endif

namespace {

#ifdef _WIN32

TEST(MoveOverTest, LinuxOnly) {
    GTEST_SKIP() << "the layer's moments between a look and a step, and inotify, are Linux's own";
}

#else

class MoveOverTest : public qvtest::UiConsole {
protected:
    void SetUp() override {
        qvtest::UiConsole::SetUp();
        Current = this;
        savedHooks = ModalLoopHooks;
        ModalLoopHooks.answerConsoleControl = &AnswerTheBox;
    }
    void TearDown() override {
        w32::BetweenCheckAndAct = nullptr;
        w32::RefuseRenameExchange = false;
        ModalLoopHooks = savedHooks;
        Current = nullptr;
        qvtest::UiConsole::TearDown();
    }

    // A round of its own: pub\report.txt to move (pub/ open to everyone),
    // priv\report.txt to replace (priv/ its owner's alone).
    void Prepare(const std::string& round) {
        folder = dir.Join(qvtest::W(round));
        Root = qvtest::PosixPathOf(folder);
        ASSERT_EQ(0, ::mkdir(Root.c_str(), 0755));
        ASSERT_EQ(0, ::mkdir((Root + "/pub").c_str(), 0777));
        ASSERT_EQ(0, ::mkdir((Root + "/priv").c_str(), 0700));
        ASSERT_TRUE(qvtest::WriteFileBytes(qvtest::W(Root + "/pub/report.txt"), "public\n"));
        ASSERT_TRUE(qvtest::WriteFileBytes(qvtest::W(Root + "/priv/report.txt"), "private\n"));
        // A second name outside both folders keeps the private file's
        // number from going to another file once it is replaced.
        ASSERT_EQ(0, ::link((Root + "/priv/report.txt").c_str(), (Root + "/held").c_str()));
        PrivateInode = InodeOf(Root + "/priv/report.txt");
        Steps.clear();
        Seen.clear();
        Said.clear();
        Asked = 0;
    }

    // Every box that waits for a key: "Overwrite?" is answered OK (the
    // user's answer); the first other one is kept, as its words read once
    // the lines the box wrapped are joined, and answered OK.
    static void AnswerTheBox(bool) {
        std::string words;
        for (int y = 0; y < 25; y++) {
            std::string row;
            for (char c : Current->Row(y)) {
                row += (c & 0x80) != 0 ? ' ' : c;  // the frame
            }
            const size_t first = row.find_first_not_of(' ');
            if (first != std::string::npos) {
                words += row.substr(first, row.find_last_not_of(' ') + 1 - first) + " ";
            }
        }
        if (words.find("Overwrite?") != std::string::npos) {
            Asked++;
        } else if (Said.empty()) {
            Said = words;
        } else {
            return;
        }
        Current->Key(KEY_ENTER, 13);
    }

    // The move the command makes for F6 of pub\report.txt to priv\: both
    // folders opened, the file renamed from the one into the other.
    int Move() {
        ResetFileOpAnswers();
        CFolderWalk from;
        CFolderWalk to;
        EXPECT_EQ(0u, from.OpenRoot(Westring((folder + qvtest::W("\\pub")).c_str())));
        EXPECT_EQ(0u, to.OpenRoot(Westring((folder + qvtest::W("\\priv")).c_str())));
        StdFile none;
        const Westring name("report.txt");
        return MoveBetweenFolders(from, to, name, name, nullptr, none, 0);
    }

    static ino_t InodeOf(const std::string& path) {
        struct stat st;
        return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    }
    static std::string Text(const std::string& path) { return qvtest::ReadFileBytes(qvtest::W(path)); }
    static std::vector<std::string> Names(const std::string& at) {
        std::vector<std::string> names;
        if (DIR* d = ::opendir(at.c_str())) {
            while (dirent* e = ::readdir(d)) {
                const std::string name = e->d_name;
                if (name != "." && name != "..") {
                    names.push_back(name);
                }
            }
            ::closedir(d);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // What the files of both folders hold, one text after another.
    static std::string Everything() {
        std::string all;
        for (const char* at : {"/pub/", "/priv/"}) {
            for (const std::string& name : Names(Root + at)) {
                all += Text(Root + at + name);
            }
        }
        return all;
    }

    // At each moment the layer gives between a look and a step, pub/ is
    // looked at as the other user would, and that user's step for the
    // moment (if any) is made.
    static void AtEachStep(const std::string& posix) {
        static bool acting = false;
        std::string path = posix;
        for (size_t twice; (twice = path.find("//")) != std::string::npos;) {
            path.erase(twice, 1);
        }
        const std::string watched = Root + Replaced;
        if (acting || path != watched || Names(watched.substr(0, watched.rfind('/'))).size() < 2) {
            // The other user's own writes, a look at the name before the
            // file to put there has come beside it, or no step at all.
            return;
        }
        bool holdsPrivate = false;
        for (const std::string& name : Names(Root + "/pub")) {
            holdsPrivate = holdsPrivate || InodeOf(Root + "/pub/" + name) == PrivateInode;
        }
        Seen.push_back(holdsPrivate);
        const size_t step = Seen.size() - 1;
        if (step < Steps.size() && Steps[step]) {
            acting = true;
            Steps[step]();
            acting = false;
        }
    }

    static MoveOverTest* Current;
    static std::string Root;
    static std::string Replaced;  // the name replaced, under Root
    static ino_t PrivateInode;
    static int Asked;
    static std::string Said;
    static std::vector<std::function<void()>> Steps;  // the other user's, by moment
    static std::vector<bool> Seen;                    // the private file in pub/ at each moment
    TModalLoopHooks savedHooks{};
    qvtest::TempDir dir;
    qvtest::WString folder;
};
MoveOverTest* MoveOverTest::Current = nullptr;
std::string MoveOverTest::Root;
std::string MoveOverTest::Replaced = "/priv/report.txt";
ino_t MoveOverTest::PrivateInode = 0;
int MoveOverTest::Asked = 0;
std::string MoveOverTest::Said;
std::vector<std::function<void()>> MoveOverTest::Steps;
std::vector<bool> MoveOverTest::Seen;

// Watched as another user watches pub/: no entry comes into it while the
// move runs (the moved file only leaves it), and at no moment between the
// steps does it hold the private file. The private file is gone, the moved
// one stands in its place, and nothing else is left in either folder. With
// the names exchanged, and on a file system that cannot exchange them.
TEST_F(MoveOverTest, TheReplacedFileNeverStandsInTheSourceFolder) {
    for (const bool exchange : {true, false}) {
        SCOPED_TRACE(exchange ? "names exchanged" : "a file system that cannot exchange names");
        Prepare(exchange ? "exchange" : "rename");
        w32::RefuseRenameExchange = !exchange;
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, (Root + "/pub").c_str(), IN_CREATE | IN_MOVED_TO | IN_DELETE), 0);
        w32::BetweenCheckAndAct = &AtEachStep;
        EXPECT_EQ(0, Move()) << Said;
        w32::BetweenCheckAndAct = nullptr;
        w32::RefuseRenameExchange = false;
        std::vector<std::string> cameIn;
        alignas(struct inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const struct inotify_event*>(at);
                cameIn.push_back(std::string((event->mask & IN_DELETE) != 0 ? "deleted " : "came in ") +
                                 (event->len > 0 ? event->name : ""));
                at += sizeof(struct inotify_event) + event->len;
            }
        }
        ::close(watch);
        EXPECT_EQ(std::vector<std::string>{}, cameIn) << "an entry passed through the source's folder";
        EXPECT_FALSE(Seen.empty()) << "the layer gave no moment between its steps";
        for (size_t i = 0; i < Seen.size(); i++) {
            EXPECT_FALSE(Seen[i]) << "the private file stood in pub/ at moment " << i;
        }
        EXPECT_EQ(1, Asked);
        EXPECT_EQ("", Said);
        EXPECT_EQ(std::vector<std::string>{}, Names(Root + "/pub"));
        EXPECT_EQ(std::vector<std::string>{"report.txt"}, Names(Root + "/priv"));
        EXPECT_EQ("public\n", Text(Root + "/priv/report.txt"));
    }
}

// The steps back, each made to fail by another user (or another program of
// the user's) at the layer's moment before it: the failure is said, naming
// where the entries were left, and the move of the file is not taken for
// done. Nothing is lost: the moved file, the other user's file and the
// user's newer save are each somewhere in the two folders, and the private
// file too unless the user's own save replaced it.
TEST_F(MoveOverTest, AStepBackThatFailsIsSaidNeverTakenForSuccess) {
    // The user's editor saves priv/report.txt anew: the answer covered the
    // old file, not this one.
    const std::function<void()> newerSaved = [] {
        ASSERT_TRUE(qvtest::WriteFileBytes(qvtest::W(Root + "/priv/report.new"), "newer\n"));
        ASSERT_EQ(0, ::rename((Root + "/priv/report.new").c_str(), (Root + "/priv/report.txt").c_str()));
    };
    const std::function<void()> newerSavedAndSourceNameTaken = [=] {
        newerSaved();
        ASSERT_TRUE(qvtest::WriteFileBytes(qvtest::W(Root + "/pub/report.txt"), "theirs\n"));
    };
    const std::function<void()> privateNameTakenAway = [] {
        ASSERT_EQ(0, ::rename((Root + "/priv/.~moving.000").c_str(), (Root + "/priv/aside").c_str()));
    };
    const std::function<void()> privateNameSwapped = [] {
        ASSERT_EQ(0, ::rename((Root + "/priv/.~moving.000").c_str(), (Root + "/priv/aside").c_str()));
        ASSERT_TRUE(qvtest::WriteFileBytes(qvtest::W(Root + "/priv/.~moving.000"), "theirs\n"));
    };
    struct Case {
        const char* what;
        bool exchange;
        std::function<void()> first;    // at the moment before the exchange
        std::function<void()> second;   // at the moment before the step after the look
        const char* said;               // words of the box after what every such box says
        const char* where;              // the path it names, under priv\ (the box may shorten its start)
        const char* atName;             // what priv/report.txt holds afterwards
        std::vector<const char*> kept;  // what else must be somewhere
    };
    const Case cases[] = {
        {"the file replaced meanwhile, and the source's name taken before the move back", true,
         newerSavedAndSourceNameTaken, nullptr, "); it is now", "priv\\.~moving.000",
         "newer\n", {"public\n", "theirs\n"}},
        {"the file replaced meanwhile, and a name taken away before the exchange back", true, newerSaved,
         privateNameTakenAway, "(Names could not be put back as they were); it was last at",
         "priv\\report.txt", "public\n", {"newer\n"}},
        {"no exchange: the moved file's name swapped between the look and the rename", false, nullptr,
         privateNameSwapped, "(another entry took its name); it was last at",
         "priv\\.~moving.000", "private\n", {"public\n", "theirs\n"}},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prepare("round" + std::to_string(round++));
        w32::RefuseRenameExchange = !c.exchange;
        Steps = {c.first, c.second};
        w32::BetweenCheckAndAct = &AtEachStep;
        const int result = Move();
        w32::BetweenCheckAndAct = nullptr;
        w32::RefuseRenameExchange = false;
        EXPECT_GE(Seen.size(), 2u) << "the layer never reached the step back";
        EXPECT_NE(0, result) << "reported as done";
        EXPECT_EQ(1, Asked);
        EXPECT_NE(std::string::npos, Said.find("Not moved, and could not be put back (")) << Said;
        EXPECT_NE(std::string::npos, Said.find(c.said)) << Said;
        EXPECT_NE(std::string::npos, Said.find(c.where)) << Said;
        EXPECT_EQ(c.atName, Text(Root + "/priv/report.txt"));
        const std::string all = Everything();
        for (const char* text : c.kept) {
            EXPECT_NE(std::string::npos, all.find(text)) << text << " was lost";
        }
        for (size_t i = 0; i < Seen.size(); i++) {
            EXPECT_FALSE(Seen[i]) << "the private file stood in pub/ at moment " << i;
        }
    }
}

// The same step back on the road of F5 with Overwrite, for a file and for a
// file in a tree copied into a folder of its name: the copy, made under a
// temporary name beside the file, is exchanged with it, the file turns out
// to be a newer one the user's editor saved meanwhile, and the name is taken
// away before the exchange back. The newer file, left at the temporary name,
// is kept (a failed copy removes only its own temporary), and the failure is
// said.
TEST_F(MoveOverTest, ACopyWhoseStepBackFailsKeepsWhatStandsAtItsTemporaryName) {
    struct Case {
        const char* what;
        bool tree;
    } const cases[] = {{"a file", false}, {"a file in a tree", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prepare(c.tree ? "tree" : "file");
        const std::string in = c.tree ? "/tree" : "";
        if (c.tree) {
            for (const char* side : {"/pub", "/priv"}) {
                ASSERT_EQ(0, ::mkdir((Root + side + in).c_str(), 0755));
                ASSERT_EQ(0, ::rename((Root + side + "/report.txt").c_str(),
                                      (Root + side + in + "/report.txt").c_str()));
            }
        }
        Replaced = "/priv" + in + "/report.txt";
        const std::string replaced = Root + Replaced;
        Steps = {[=] {
                     ASSERT_TRUE(qvtest::WriteFileBytes(qvtest::W(replaced + ".new"), "newer\n"));
                     ASSERT_EQ(0, ::rename((replaced + ".new").c_str(), replaced.c_str()));
                 },
                 [=] { ASSERT_EQ(0, ::rename(replaced.c_str(), (replaced + ".aside").c_str())); }};
        ResetFileOpAnswers();
        FileOpAnswers.overwrite = OverwriteAll;
        FileOpAnswers.mergeAll = true;
        StdFile none;
        w32::BetweenCheckAndAct = &AtEachStep;
        int result = 0;
        if (c.tree) {
            result = CopyFileOrTree(Westring((folder + qvtest::W("\\pub\\tree")).c_str()),
                                    Westring((folder + qvtest::W("\\priv\\tree")).c_str()), false, false, nullptr,
                                    none, 0);
        } else {
            CFolderWalk from;
            ASSERT_EQ(0u, from.OpenRoot(Westring((folder + qvtest::W("\\pub")).c_str())));
            TFolderItem listed;
            ASSERT_EQ(0u, from.Examine(Westring("report.txt"), listed));
            result = CopyFolderEntry(from, listed, Westring((folder + qvtest::W("\\priv\\report.txt")).c_str()), 1,
                                     1, nullptr, none, 0);
        }
        w32::BetweenCheckAndAct = nullptr;
        Replaced = "/priv/report.txt";
        EXPECT_GE(Seen.size(), 2u) << "the layer never reached the step back";
        EXPECT_NE(0, result) << "reported as done";
        EXPECT_NE(std::string::npos, Said.find("Names could not be put back as they were")) << Said;
        std::string all;
        for (const std::string& name : Names(replaced.substr(0, replaced.rfind('/')))) {
            all += Text(replaced.substr(0, replaced.rfind('/') + 1) + name);
        }
        EXPECT_NE(std::string::npos, all.find("newer\n")) << "the user's newer file was removed";
        EXPECT_EQ("public\n", Text(replaced + ".aside"));
    }
}

#endif

}  // namespace
