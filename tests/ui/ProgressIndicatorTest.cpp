#include "ui/ProgressIndicator.h"
#include "ui/ProgressIndicatorThread.h"
#include "console/Console.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

TEST(ProgressIndicatorTest, FilledCellsStayWithinTheBar) {
    struct Case {
        int width;
        float ratio;
        int filled;
    } cases[] = {
        {36, 0.5f, 18}, {36, 0.0f, 0}, {36, 1.0f, 36}, {36, 7.5f, 36}, {36, 0.99f, 35},
        {36, -1.0f, 0}, {0, 0.5f, 0},  {-3, 0.5f, 0},  {36, NAN, 0},   {1, 0.999f, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.filled, ProgressIndicator::FilledCells(c.width, c.ratio)) << c.width << " " << c.ratio;
    }
}

// An indicator that counts its updates instead of drawing.
struct TCountingIndicator : ProgressIndicatorThread {
    TCountingIndicator() { Start(); }
    ~TCountingIndicator() override { Stop(); }
    void Update() override { ++updates; }
    bool CanShow() const override { return true; }
    std::atomic<int> updates{0};
};

// Waits (at most a minute) until the condition holds.
template <class Condition>
bool Within(Condition condition) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A directory read that outlasts the first-update delay while no console
// exists (the panel tests read directories without one) used to draw through
// a null console from the indicator's thread. An indicator started after it
// is served by the same thread, its updates due no sooner: once that one
// was updated twice, the read's first update would have come.
TEST(ProgressIndicatorTest, ASlowOperationWithoutAConsoleDrawsNothing) {
    CConsole* saved = Console;
    Console = nullptr;
    struct TWatchedProgress : DirReadProgress {
        using DirReadProgress::DirReadProgress;
        bool HasWindow() const { return window != nullptr; }
    };
    TProgressCount counter{0};
    bool hadWindow;
    bool laterServed;
    {
        TWatchedProgress progress(&counter);
        {
            TCountingIndicator later;
            laterServed = Within([&] { return later.updates >= 2; });
        }
        hadWindow = progress.HasWindow();
    }
    Console = saved;
    ASSERT_TRUE(laterServed);
    EXPECT_FALSE(hadWindow);
}

TEST(ProgressIndicatorTest, EveryStartedIndicatorIsUpdatedUntilItStopsAndAQuickOneNever) {
    // Ended at once: no update, and no thread kept busy by it.
    for (int i = 0; i < 100; i++) {
        TCountingIndicator quick;
        EXPECT_EQ(0, quick.updates.load());
    }
    // Two at once: each is updated, again and again.
    TCountingIndicator first;
    auto second = std::make_unique<TCountingIndicator>();
    ASSERT_TRUE(Within([&] { return first.updates >= 2 && second->updates >= 2; }))
        << first.updates << " " << second->updates;
    // One stops: its updates end there, the other's go on.
    second->Stop();
    const int stoppedAt = second->updates;
    const int firstAt = first.updates;
    ASSERT_TRUE(Within([&] { return first.updates >= firstAt + 2; }));
    EXPECT_EQ(stoppedAt, second->updates.load());
    second.reset();
    // One started later is served by the same drawing as before.
    TCountingIndicator third;
    EXPECT_TRUE(Within([&] { return third.updates >= 1; }));
}
