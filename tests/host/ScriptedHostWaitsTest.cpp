// Waits of the scripted host that a test cannot make from the screen alone.
// A text it watches is counted each time it comes onto the screen, however
// the program's frames fall into reads: a question closed and asked again
// with the same words counts twice even when both reach the host in one
// read, and a text drawn again over itself counts once. The input sent is
// taken once the program has read all of it.
#include "host/ScriptedHost.h"
#include "tests/host/ScreenRequests.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using qvhost::ScriptedHost;
using qvhost_test::WriteFrame;

class ScriptedHostWaitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        path = std::string(tmp && *tmp ? tmp : "/tmp") + "/qv-watch-XXXXXX";
        const int fd = mkstemp(&path[0]);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    void TearDown() override { unlink(path.c_str()); }

    // A program that sends the frames, all in one write, once the host has
    // sent it a key: the test watches before anything is drawn.
    // A program of the shell's own words.
    static std::unique_ptr<ScriptedHost> Shell(const std::string& words) {
        ScriptedHost::Options options;
        options.program = "/bin/sh";
        options.args = {"-c", words};
        return std::unique_ptr<ScriptedHost>(new ScriptedHost(options));
    }

    std::unique_ptr<ScriptedHost> Play(const std::string& frames) {
        FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f != nullptr) {
            std::fwrite(frames.data(), 1, frames.size(), f);
            std::fclose(f);
        }
        ScriptedHost::Options options;
        options.program = "/bin/sh";
        options.args = {"-c", "head -c 1 >/dev/null && cat \"$0\"", path};
        options.columns = 20;
        options.rows = 3;
        return std::unique_ptr<ScriptedHost>(new ScriptedHost(options));
    }

    std::string path;
};

TEST_F(ScriptedHostWaitsTest, ATextAskedAgainInTheSameReadCountsTwice) {
    const std::string ask = "Overwrite?";
    // Asked, put away (the screen beneath put back), asked again with the
    // same words, then drawn once more over itself.
    auto host = Play(WriteFrame(2, 1, ask) + WriteFrame(0, 1, "                    ") + WriteFrame(2, 1, ask) +
                     WriteFrame(2, 1, ask) + WriteFrame(0, 0, "done"));
    ASSERT_TRUE(host->Started());
    host->WatchText(ask);
    EXPECT_EQ(0, host->TimesShown(ask));
    host->SendText("k");
    ASSERT_TRUE(host->WaitForText("done")) << host->ScreenText();
    EXPECT_TRUE(host->WaitForTimesShown(ask, 2, 0));
    EXPECT_EQ(2, host->TimesShown(ask));
    EXPECT_FALSE(host->WaitForTimesShown(ask, 3, 0));
    EXPECT_EQ(0, host->WaitExit());
}

// A showing of a question is over once it went or was asked again, though
// the screen never stood without it; drawn again over itself it is not.
TEST_F(ScriptedHostWaitsTest, AShowingIsOverWhenTheTextWentOrCameAgain) {
    const std::string ask = "Overwrite?";
    const std::string blank = "                    ";
    struct {
        const char* name;
        std::string frames;
        bool firstOver;
        bool stands;
    } cases[] = {
        {"put away", WriteFrame(2, 1, ask) + WriteFrame(0, 1, blank) + WriteFrame(0, 0, "done"), true, false},
        {"asked again in the same read",
         WriteFrame(2, 1, ask) + WriteFrame(0, 1, blank) + WriteFrame(2, 1, ask) + WriteFrame(0, 0, "done"), true,
         true},
        {"drawn over itself", WriteFrame(2, 1, ask) + WriteFrame(2, 1, ask) + WriteFrame(0, 0, "done"), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto host = Play(c.frames);
        ASSERT_TRUE(host->Started());
        host->WatchText(ask);
        EXPECT_FALSE(host->WaitForShowingOver(ask, 1, 0));
        host->SendText("k");
        ASSERT_TRUE(host->WaitForText("done")) << host->ScreenText();
        EXPECT_EQ(c.firstOver, host->WaitForShowingOver(ask, 1, 0));
        EXPECT_EQ(c.stands, !host->WaitForTextGone(ask, 0));
        // The showing standing at the end is never over.
        EXPECT_FALSE(host->WaitForShowingOver(ask, host->TimesShown(ask), 0) && c.stands);
        EXPECT_FALSE(host->WaitForShowingOver("never watched", 0, 0));
        EXPECT_EQ(0, host->WaitExit());
    }
}

TEST_F(ScriptedHostWaitsTest, ATextStandingWhenWatchedCountsOnceAndAnotherNever) {
    auto host = Play(WriteFrame(0, 0, "first"));
    ASSERT_TRUE(host->Started());
    host->WatchText("first");
    host->SendText("k");
    ASSERT_TRUE(host->WaitForTimesShown("first", 1)) << host->ScreenText();
    // Watched again while it stands: it is on the screen once, not twice.
    host->WatchText("first");
    EXPECT_EQ(1, host->TimesShown("first"));
    EXPECT_EQ(0, host->TimesShown("never watched"));
    EXPECT_EQ(0, host->WaitExit());
}

// A state of the screen a condition names is judged after every request, so
// one that stood only between two requests of one read is seen; one never
// reached is not.
TEST_F(ScriptedHostWaitsTest, AWatchedStateIsSeenOnEveryScreenTheRequestsMake) {
    auto host = Play(WriteFrame(0, 0, "dialog") + WriteFrame(0, 1, "question") + WriteFrame(0, 0, "      ") +
                     WriteFrame(0, 2, "done"));
    ASSERT_TRUE(host->Started());
    auto both = [](const qvhost::ScreenModel& s) {
        return s.RowText(0).find("dialog") == 0 && s.RowText(1).find("question") == 0;
    };
    host->Watch("question over the dialog", both);
    host->Watch("done over the dialog", [](const qvhost::ScreenModel& s) {
        return s.RowText(0).find("dialog") == 0 && s.RowText(2).find("done") == 0;
    });
    EXPECT_FALSE(host->WaitForSeen("question over the dialog", 0));
    // The key that sends the frames is the change waited for.
    ASSERT_TRUE(host->WaitForChange([&] { host->SendText("k"); })) << host->ScreenText();
    ASSERT_TRUE(host->WaitForText("done")) << host->ScreenText();
    EXPECT_TRUE(host->WaitForSeen("question over the dialog", 0));
    EXPECT_EQ(1, host->TimesShown("question over the dialog"));
    EXPECT_FALSE(host->WaitForSeen("done over the dialog", 0));
    EXPECT_EQ(0, host->WaitExit());
    // Nothing sent, nothing drawn: no change.
    EXPECT_FALSE(host->WaitForChange([] {}, 0));
}

TEST_F(ScriptedHostWaitsTest, InputIsTakenOnceTheProgramHasReadAllOfIt) {
    auto idle = Shell("exec sleep 60");
    ASSERT_TRUE(idle->Started());
    idle->SendText("keys");
    EXPECT_FALSE(idle->WaitForInputTaken(300));
    kill(idle->Pid(), SIGKILL);
    EXPECT_GE(idle->WaitExit(), 0);

    auto reader = Shell("exec cat >/dev/null");
    ASSERT_TRUE(reader->Started());
    reader->SendText("keys");
    EXPECT_TRUE(reader->WaitForInputTaken());
}

}  // namespace
