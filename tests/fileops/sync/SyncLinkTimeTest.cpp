// Synchronise gives a link it copied the source link's own time: in the
// target's folder as it opened it, and only while the name holds the link
// it made. Another user who may write the target acts at the layer's moment
// between a check and the act (the link put in place over the older one, or
// its time set): the target's folder renamed and a link to a folder of
// theirs put in its place, or the link just made renamed aside and a name
// of a file of theirs put at its name. Their file keeps its time, and a
// time that was not set is named in the list of what was kept.
#include <gtest/gtest.h>

#include <string>

#include "fileops/sync/SyncOperationList.h"
#include "fileops/sync/SyncOptions.h"
#include "tests/support/TempDir.h"
#include "tests/ui/UiConsole.h"
#include "ui/ModalLoop.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/Paths.h"
#include "tests/platform/PosixPathOf.h"
#endif

namespace {

#ifndef _WIN32

const time_t SourceTime = 1000086400;
const time_t OlderTime = 1000000000;
const time_t TheirTime = 900000000;

class SyncLinkTimeTest : public qvtest::UiConsole {
protected:
    void SetUp() override {
        qvtest::UiConsole::SetUp();
        Current = this;
        savedHooks = ModalLoopHooks;
        ModalLoopHooks.answerConsoleControl = &LookAtTheWait;
        Told().clear();
    }
    void TearDown() override {
        w32::BetweenCheckAndAct = nullptr;
        ModalLoopHooks = savedHooks;
        Current = nullptr;
        qvtest::UiConsole::TearDown();
    }
    // A window waits for a key: the screen is read, and the list of what
    // was kept closed once it was read.
    static void LookAtTheWait(bool) {
        std::string screen;
        for (int y = 0; y < 25; y++) {
            screen += Current->Row(y) + "\n";
        }
        if (screen.find(" Kept in Target ") != std::string::npos) {
            if (Told().empty()) {
                Told() = screen;
                Current->Key(KEY_ESC, 27);
            }
            return;
        }
        // The question the update asks about the older link: the first
        // answer, Overwrite.
        if (screen.find("Overwrite") != std::string::npos && Asked().empty()) {
            Asked() = screen;
            Current->Key(KEY_ENTER, 13);
            return;
        }
        Other() = screen;
    }
    static std::string& Asked() {
        static std::string asked;
        return asked;
    }
    static std::string& Other() {
        static std::string other;
        return other;
    }
    static std::string& Told() {
        static std::string told;
        return told;
    }
    static void SetTime(const std::string& path, time_t when) {
        const struct timespec times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW)) << path;
    }
    static time_t TimeOf(const std::string& path) {
        struct stat st;
        return lstat(path.c_str(), &st) == 0 ? st.st_mtime : -1;
    }
    static bool IsLink(const std::string& path) {
        struct stat st;
        return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    }

    static SyncLinkTimeTest* Current;
    TModalLoopHooks savedHooks{};
    qvtest::TempDir dir;
};
SyncLinkTimeTest* SyncLinkTimeTest::Current = nullptr;

// What the other user does, once, when the layer reaches the link's name.
std::string Root;
bool Swapped = false;
// True the first time the layer reaches the link made.
bool FirstReachOfTheLink(const std::string& posix) {
    if (Swapped || posix != Root + "/dst/alink") {
        return false;
    }
    Swapped = true;
    return true;
}
void SwapTheFolder(const std::string& posix) {
    if (!FirstReachOfTheLink(posix)) {
        return;
    }
    ::rename((Root + "/dst").c_str(), (Root + "/dst.old").c_str());
    ::symlink((Root + "/theirs").c_str(), (Root + "/dst").c_str());
}
void SwapTheLink(const std::string& posix) {
    if (!FirstReachOfTheLink(posix)) {
        return;
    }
    ::rename((Root + "/dst/alink").c_str(), (Root + "/dst/alink.aside").c_str());
    ::link((Root + "/theirs/alink").c_str(), (Root + "/dst/alink").c_str());
}

TEST_F(SyncLinkTimeTest, OnlyTheLinkMadeGetsItsTimeAndATimeNotSetIsNamed) {
    struct Case {
        const char* what;
        bool older;  // the target holds an older link, which the plan updates
        void (*swap)(const std::string&);
        const char* madeAt;  // where the link made is afterwards
        bool done;
    } cases[] = {
        {"the target's folder swapped for a link to theirs", true, SwapTheFolder, "dst.old/alink", true},
        {"the link made swapped for a name of their file", false, SwapTheLink, "dst/alink.aside", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qvtest::WString base = dir.Join(qvtest::W(c.older ? "update" : "copy"));
        ASSERT_TRUE(CreateDirectoryW(base.c_str(), nullptr));
        Root = qvtest::PosixPathOf(base);
        for (const char* folder : {"/src", "/dst", "/theirs"}) {
            ASSERT_EQ(0, ::mkdir((Root + folder).c_str(), 0755));
        }
        ASSERT_EQ(0, ::symlink("target.txt", (Root + "/src/alink").c_str()));
        SetTime(Root + "/src/alink", SourceTime);
        if (c.older) {
            ASSERT_EQ(0, ::symlink("older.txt", (Root + "/dst/alink").c_str()));
            SetTime(Root + "/dst/alink", OlderTime);
        }
        ASSERT_TRUE(qvtest::WriteFileBytes(qvtest::W(Root + "/theirs/alink"), "their own\n"));
        SetTime(Root + "/theirs/alink", TheirTime);

        CSynchronizer::TSyncOptions options;
        options.source = Westring((base + qvtest::W("\\src")).c_str());
        options.target = Westring((base + qvtest::W("\\dst")).c_str());
        options.copyMissing = 1;
        options.updateOld = 1;
        CSynchronizer::CSyncOperationList plan;
        ASSERT_TRUE(CSynchronizer::CompareTrees(plan, options));
        ASSERT_EQ(1, plan.Count());

        Swapped = false;
        Told().clear();
        Asked().clear();
        Other().clear();
        w32::BetweenCheckAndAct = c.swap;
        const int result = CSynchronizer::ExecuteSyncPlan(plan, options);
        w32::BetweenCheckAndAct = nullptr;
        ASSERT_TRUE(Swapped) << "the layer never reached the link's name\n" << Other();
        EXPECT_EQ(c.older, !Asked().empty()) << Asked();

        EXPECT_EQ(TheirTime, TimeOf(Root + "/theirs/alink")) << "their file's time was changed";
        EXPECT_EQ("their own\n", qvtest::ReadFileBytes(qvtest::W(Root + "/theirs/alink")));
        ASSERT_TRUE(IsLink(Root + "/" + c.madeAt));
        EXPECT_EQ(c.done, result == 1);
        if (c.done) {
            EXPECT_EQ(SourceTime, TimeOf(Root + "/" + c.madeAt));
            EXPECT_EQ("", Told()) << "nothing was kept";
        } else {
            EXPECT_NE(std::string::npos, Told().find("alink")) << Told();
            EXPECT_NE(std::string::npos, Told().find("changed since it was copied")) << Told();
        }
    }
}

#endif

}  // namespace
