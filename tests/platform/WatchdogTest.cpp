// The tests' watchdog: a scope that does not end is failed by its test's
// name and the program ends, instead of the test program's own time limit
// taking minutes to stop it. (Every test that holds one and passes shows
// that a scope that ends leaves the program running.)
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include "tests/platform/RunningUnderWine.h"

namespace {

TEST(WatchdogTest, AScopeThatNeverEndsFailsByTheTestsNameAndEndsTheProgram) {
    if (qvtest::RunningUnderWine()) {
        GTEST_SKIP() << "a death test runs this program again as its own child, which the wine leg does not "
                        "exercise";
    }
#if GTEST_HAS_DEATH_TEST
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            qvtest::Watchdog watchdog(1);
            // Stuck until the watchdog ends the program: a wait on an event
            // nobody sets.
            HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            WaitForSingleObject(never, INFINITE);
        },
        ::testing::ExitedWithCode(3),
        "WatchdogTest\\.AScopeThatNeverEndsFailsByTheTestsNameAndEndsTheProgram: still running after 1 s");
#else
    GTEST_SKIP() << "this GoogleTest has no death tests";
#endif
}

}  // namespace
