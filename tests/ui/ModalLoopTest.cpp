// The modal-loop helper: what every input loop gets for resize, close and
// console control events, outermost and nested.
#include "ui/ModalLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "base/os/SystemHelpers.h"
#include "tests/ui/UiConsole.h"
#include "ui/Dialog.h"
#include "ui/EscapePoll.h"
#include "ui/Win.h"

namespace {

using qvtest::UiConsole;

std::vector<std::pair<int, int>> AppliedSizes;
std::vector<bool> ControlAnswers;

class ModalLoopTest : public UiConsole {
protected:
    void SetUp() override {
        UiConsole::SetUp();
        int columns = 0, rows = 0;
        TakePendingScreenSize(columns, rows);
        AppliedSizes.clear();
        ControlAnswers.clear();
        ModalLoopHooks.applyScreenSize = [](int columns, int rows) { AppliedSizes.emplace_back(columns, rows); };
        ModalLoopHooks.answerConsoleControl = [](bool outermost) { ControlAnswers.push_back(outermost); };
    }
    void TearDown() override {
        ModalLoopHooks = TModalLoopHooks{nullptr, nullptr};
        int columns = 0, rows = 0;
        TakePendingScreenSize(columns, rows);
        UiConsole::TearDown();
    }
    void Resize(int columns, int rows) { Feed(qvtest::Event({7, 0, 0, columns, rows, 0})); }
    // Waits until the console has received n events in all.
    bool Received(uint64_t n) {
        for (int waited = 0; waited < 5000; waited++) {
            if (console->EventsReceived() >= n) {
                return true;
            }
            Sleep(1);
        }
        return false;
    }
};

TEST_F(ModalLoopTest, TheOutermostLoopAppliesTheLastOfSeveralSizesOnce) {
    CModalLoop loop;
    ASSERT_TRUE(loop.IsOutermost());
    Resize(100, 30);
    Resize(120, 40);
    Key('a', 'a');
    // Sizes are merged as far as they have arrived when the first is read.
    ASSERT_TRUE(Received(3));
    TInputEvent event = {};
    ASSERT_EQ(loop.Read(event, 5000), KEY_RESIZED);
    EXPECT_EQ(event.x, 120);
    EXPECT_EQ(event.y, 40);
    ASSERT_EQ(AppliedSizes.size(), 1u);
    EXPECT_EQ(AppliedSizes[0], std::make_pair(120, 40));
    // The key that followed the sizes is not lost.
    EXPECT_EQ(loop.Read(event, 5000), 'a');
    EXPECT_EQ(AppliedSizes.size(), 1u);
}

TEST_F(ModalLoopTest, ANestedLoopKeepsItsLayoutAndTheSizeWaitsForTheOutermost) {
    CModalLoop outer;
    TInputEvent event = {};
    {
        CModalLoop inner;
        EXPECT_FALSE(inner.IsOutermost());
        EXPECT_EQ(CModalLoop::Current(), &inner);
        Resize(100, 30);
        Key('b', 'b');
        EXPECT_EQ(inner.Read(event, 5000), 'b');
        EXPECT_TRUE(AppliedSizes.empty());
    }
    EXPECT_EQ(CModalLoop::Current(), &outer);
    ASSERT_EQ(outer.Read(event, 0), KEY_RESIZED);
    EXPECT_EQ(event.x, 100);
    EXPECT_EQ(event.y, 30);
    ASSERT_EQ(AppliedSizes.size(), 1u);
    EXPECT_EQ(AppliedSizes[0], std::make_pair(100, 30));
}

// A dialog over the main loop has the screen under it laid out for a new
// size at once and takes the next key; the main loop lays it out again once
// the dialog is gone. Another nested loop only passes the size on.
TEST_F(ModalLoopTest, ADialogPassesOverASizeChangeAndTakesTheNextKey) {
    CModalLoop outer;
    {
        Dialog dialog(-1, -2, 20, 5, 0x70);
        Resize(132, 50);
        Key(KEY_ESC, KEY_ESC);
        EXPECT_EQ(dialog.Run(), KEY_ESC);
        ASSERT_EQ(AppliedSizes.size(), 1u);
        EXPECT_EQ(AppliedSizes[0], std::make_pair(132, 50));
    }
    TInputEvent event = {};
    EXPECT_EQ(outer.Read(event, 0), KEY_RESIZED);
    ASSERT_EQ(AppliedSizes.size(), 2u);
    EXPECT_EQ(AppliedSizes[1], std::make_pair(132, 50));
    {
        CModalLoop plain;
        Resize(100, 30);
        Key('k', 'k');
        EXPECT_EQ(plain.Read(event, 5000), 'k');
        EXPECT_EQ(AppliedSizes.size(), 2u);
    }
    EXPECT_EQ(outer.Read(event, 0), KEY_RESIZED);
    ASSERT_EQ(AppliedSizes.size(), 3u);
    EXPECT_EQ(AppliedSizes[2], std::make_pair(100, 30));
}

TEST_F(ModalLoopTest, ANestedLoopThatTakesResizesSeesThemAndTheOutermostStillApplies) {
    CModalLoop outer;
    TInputEvent event = {};
    {
        CModalLoop viewer(CModalLoop::TakesResizes);
        Resize(90, 35);
        ASSERT_EQ(viewer.Read(event, 5000), KEY_RESIZED);
        EXPECT_EQ(event.x, 90);
        EXPECT_EQ(event.y, 35);
        EXPECT_TRUE(AppliedSizes.empty());
    }
    EXPECT_EQ(outer.Read(event, 0), KEY_RESIZED);
    EXPECT_EQ(AppliedSizes.size(), 1u);
}

// A size that came while a dialog over the viewer ran reaches the viewer
// once the dialog is gone, and only once.
TEST_F(ModalLoopTest, ASizeTakenWhileADialogRanReachesTheLoopUnderItOnce) {
    CModalLoop outer;
    TInputEvent event = {};
    {
        CModalLoop viewer(CModalLoop::TakesResizes);
        {
            CModalLoop dialog;
            Resize(100, 30);
            Key('d', 'd');
            EXPECT_EQ(dialog.Read(event, 5000), 'd');
        }
        ASSERT_EQ(viewer.Read(event, 5000), KEY_RESIZED);
        EXPECT_EQ(event.x, 100);
        EXPECT_EQ(event.y, 30);
        Key('v', 'v');
        EXPECT_EQ(viewer.Read(event, 5000), 'v');
        // A loop made after the size came has nothing to catch up on.
        CModalLoop later(CModalLoop::TakesResizes);
        Key('w', 'w');
        EXPECT_EQ(later.Read(event, 5000), 'w');
        EXPECT_TRUE(AppliedSizes.empty());
    }
    EXPECT_EQ(outer.Read(event, 0), KEY_RESIZED);
    EXPECT_EQ(AppliedSizes.size(), 1u);
}

// A screen that lays itself out (the viewer) is laid out under a dialog
// at once: after the main screen, over the windows made before it, which
// are back in place, and under the dialog's, which are placed again after
// it. Its loop is then not told of the size again.
TEST_F(ModalLoopTest, AScreenThatLaysItselfOutFollowsAResizeUnderADialog) {
    CModalLoop outer;
    Win under(0, 0, 9, 4, 7, 7, 1);
    TInputEvent event = {};
    CModalLoop viewer(CModalLoop::TakesResizes);
    struct Seen {
        int columns, rows;
        size_t mainLayouts;
        bool underHidden, overHidden;
    };
    std::vector<Seen> seen;
    Win* over = nullptr;
    viewer.SetRelayout([&](int columns, int rows) {
        seen.push_back({columns, rows, AppliedSizes.size(), under.IsHidden(), over && over->IsHidden()});
    });
    {
        CModalLoop dialog(CModalLoop::FollowsResizes);
        Win box(-1, -2, 20, 6, 7, 7, 1);
        over = &box;
        Resize(100, 30);
        Resize(120, 40);
        Key('d', 'd');
        ASSERT_TRUE(Received(3));
        EXPECT_EQ(dialog.Read(event, 5000), 'd');
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].columns, 120);
        EXPECT_EQ(seen[0].rows, 40);
        EXPECT_EQ(seen[0].mainLayouts, 1u);
        EXPECT_FALSE(seen[0].underHidden);
        EXPECT_TRUE(seen[0].overHidden);
        EXPECT_FALSE(box.IsHidden());
        over = nullptr;
    }
    Key('v', 'v');
    EXPECT_EQ(viewer.Read(event, 5000), 'v');
    EXPECT_EQ(seen.size(), 1u);
    // The main loop lays the main screen out once more when it is back.
    EXPECT_EQ(outer.Read(event, 0), KEY_RESIZED);
    EXPECT_EQ(AppliedSizes.size(), 2u);
}

TEST_F(ModalLoopTest, WaitingAsksTheConsoleControlHookWithTheLoopsPlace) {
    CModalLoop outer;
    TInputEvent event = {};
    EXPECT_EQ(outer.Read(event, CModalLoop::ControlPollMs + 50), 0);
    ASSERT_FALSE(ControlAnswers.empty());
    for (bool outermost : ControlAnswers) {
        EXPECT_TRUE(outermost);
    }
    ControlAnswers.clear();
    CModalLoop inner;
    EXPECT_EQ(inner.Read(event, CModalLoop::ControlPollMs + 50), 0);
    ASSERT_FALSE(ControlAnswers.empty());
    for (bool outermost : ControlAnswers) {
        EXPECT_FALSE(outermost);
    }
}

TEST_F(ModalLoopTest, IgnoredCodesArePassedOverAndAClosedInputAnswersEveryRead) {
    CModalLoop loop;
    Key(KEY_IGNORED);
    Key('c', 'c');
    Key(0, 0, SHIFT_ALT);  // only the shift state changed
    Feed(qvtest::Event({6, 0, 0, 0, 0, 0}));
    TInputEvent event = {};
    EXPECT_EQ(loop.Read(event, 5000), 'c');
    EXPECT_EQ(loop.Read(event, 5000), 0);
    EXPECT_EQ(event.shiftState, SHIFT_ALT);
    for (int again = 0; again < 3; again++) {
        EXPECT_EQ(loop.Read(event, -1), KEY_CLOSED);
    }
}

// A host reports the shift keys held with KEY_IGNORED: the main loop asks to
// see it (its key bar follows Alt and Ctrl), a loop nested in it still
// passes over it, as every loop that does not ask does.
TEST_F(ModalLoopTest, OnlyALoopThatAsksSeesTheShiftKeysAHostReports) {
    CModalLoop outer(CModalLoop::IgnoresResizes, CModalLoop::SeesShiftKeys);
    TInputEvent event = {};
    for (int shift : {SHIFT_ALT, SHIFT_CTRL, 0}) {
        Key(KEY_IGNORED, 0, shift);
        EXPECT_EQ(outer.Read(event, 5000), KEY_IGNORED);
        EXPECT_EQ(event.shiftState, shift);
    }
    {
        CModalLoop inner;
        Key(KEY_IGNORED, 0, SHIFT_ALT);
        Key('d', 'd');
        EXPECT_EQ(inner.Read(event, 5000), 'd');
        EXPECT_EQ(event.shiftState, 0);
    }
    Dialog dialog(-1, -2, 20, 5, 0x70);
    Key(KEY_IGNORED, 0, SHIFT_CTRL);
    Key(KEY_ESC, KEY_ESC);
    EXPECT_EQ(dialog.Run(), KEY_ESC);
}

// The Escape poll of an operation started from a loop takes only Escape,
// wherever it waits: the keys typed while the operation works wait, in their
// order, for the loop once the operation is done (a click is dropped, a new
// size kept for the loop); a question the operation asks meanwhile does not
// take the keys typed before it was there as its answers, only later ones.
class EscapePollTest : public ModalLoopTest {
protected:
    // The poll's clock here; every test starts it past any look made before,
    // by the system's clock (other tests) or by this one.
    static double Now;
    static double Latest;
    void SetUp() override {
        ModalLoopTest::SetUp();
        SetClock(std::max(Latest, GetSystemTimeSeconds()) + 1);
        EscapePollHooks.now = [] { return Now; };
    }
    void TearDown() override {
        EscapePollHooks.now = nullptr;
        ModalLoopTest::TearDown();
    }
    static void SetClock(double seconds) {
        Now = seconds;
        Latest = std::max(Latest, seconds);
    }
    // Past the 0.1 s the poll waits between looks.
    static bool Poll() {
        SetClock(Now + 0.12);
        return PollEscapeKey();
    }
    static std::vector<int> KeysLeft(CModalLoop& loop) {
        std::vector<int> keys;
        TInputEvent event = {};
        while (int key = loop.Read(event, 0)) {
            keys.push_back(key);
        }
        return keys;
    }
};

TEST_F(EscapePollTest, OnlyEscapeIsTakenAndTheKeysTypedAheadWaitForTheLoopInOrder) {
    CModalLoop panels;
    Key('a', 'a');
    Mouse(1, 3, 3);
    Resize(100, 30);
    Key(KEY_DOWN);
    ASSERT_TRUE(Received(4));
    EXPECT_FALSE(Poll());
    EXPECT_FALSE(Poll());  // looked again: nothing was taken the first time
    Key(KEY_ESC, KEY_ESC, SHIFT_CTRL);
    Key('b', 'b');
    ASSERT_TRUE(Received(6));
    EXPECT_TRUE(Poll());
    EXPECT_EQ(EscapePollShiftState, SHIFT_CTRL);
    EXPECT_FALSE(Poll());  // taken once
    TInputEvent event = {};
    ASSERT_EQ(panels.Read(event, 0), KEY_RESIZED);
    EXPECT_EQ(event.x, 100);
    EXPECT_EQ(event.y, 30);
    EXPECT_EQ(KeysLeft(panels), (std::vector<int>{'a', KEY_DOWN, 'b'}));
}

TEST_F(EscapePollTest, AQuestionOfTheOperationTakesOnlyTheKeysTypedOnceItIsThere) {
    CModalLoop panels;
    Key('y', 'y');  // typed blind while the operation works
    ASSERT_TRUE(Received(1));
    EXPECT_FALSE(Poll());
    Key('o', 'o');  // after the last look: the question may be drawn by then
    ASSERT_TRUE(Received(2));
    {
        CModalLoop question;
        Key('n', 'n');
        ASSERT_TRUE(Received(3));
        EXPECT_EQ(KeysLeft(question), (std::vector<int>{'o', 'n'}));
    }
    // Once the operation is done the loop reads its keys again; a loop
    // started from it later (a dialog of a key typed ahead) takes what
    // follows as its own.
    Key('c', 'c');
    ASSERT_TRUE(Received(4));
    EXPECT_FALSE(Poll());
    Key(KEY_F5);
    ASSERT_TRUE(Received(5));
    TInputEvent event = {};
    EXPECT_EQ(panels.Read(event, 0), 'c');
    EXPECT_EQ(panels.Read(event, 0), KEY_F5);
    Key('d', 'd');
    ASSERT_TRUE(Received(6));
    CModalLoop dialog;
    EXPECT_EQ(KeysLeft(dialog), (std::vector<int>{'d'}));
}

double EscapePollTest::Now = 0;
double EscapePollTest::Latest = 0;

TEST_F(EscapePollTest, AnEscapeWithinATenthOfASecondOfTheLastLookWaitsForTheNextLook) {
    CModalLoop operation;
    const double looked = Now + 0.12;
    SetClock(looked);
    EXPECT_FALSE(PollEscapeKey());
    Key(KEY_ESC, KEY_ESC);
    ASSERT_TRUE(Received(1));
    SetClock(looked + 0.05);
    EXPECT_FALSE(PollEscapeKey());
    // Paced from the last look, not from the poll that did not look.
    SetClock(looked + 0.12);
    EXPECT_TRUE(PollEscapeKey());
}

TEST_F(EscapePollTest, AClockSetBackStillLetsEscapeBeSeenAndPacesFromTheNewTime) {
    CModalLoop operation;
    EXPECT_FALSE(Poll());
    // A time server's step or the user sets the system's clock an hour back.
    const double back = Now - 3600;
    SetClock(back);
    Key(KEY_ESC, KEY_ESC);
    ASSERT_TRUE(Received(1));
    EXPECT_TRUE(PollEscapeKey());
    Key(KEY_ESC, KEY_ESC);
    ASSERT_TRUE(Received(2));
    SetClock(back + 0.05);
    EXPECT_FALSE(PollEscapeKey());
    SetClock(back + 0.12);
    EXPECT_TRUE(PollEscapeKey());
}

}  // namespace
