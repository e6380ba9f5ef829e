/*
 * Starts a thread at construction that waits on a manual-reset event for the given seconds; the
 * destructor sets the event and waits for the thread. If the wait times out, the thread writes the
 * verdict naming the current gtest test to stderr and ends the process with code 3.
 */
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace qvtest {

Watchdog::Watchdog(int seconds) : seconds(seconds) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The name takes the form "Suite.Test".
    test = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "(outside a test)";
    done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (done == nullptr) {
        ADD_FAILURE() << "the watchdog of " << test << " could not start";
        return;
    }
    uintptr_t started = _beginthreadex(
        nullptr, 0,
        [](void* raw) -> unsigned {
            Watchdog* self = static_cast<Watchdog*>(raw);
            // A set event means the scope ended in time.
            if (WaitForSingleObject(self->done, static_cast<DWORD>(self->seconds) * 1000) == WAIT_OBJECT_0) {
                return 0;
            }
            // The test's own thread is stuck: nothing it could still report
            // would come, so the verdict is written here and the program
            // ends with a failure.
            const std::string verdict = Verdict(self->test, self->seconds);
            // stdout is flushed first so the verdict follows what was already written; _Exit runs
            // no destructors or exit handlers.
            std::fflush(stdout);
            std::fprintf(stderr, "%s\n", verdict.c_str());
            std::fflush(stderr);
            std::_Exit(3);
        },
        this, 0, nullptr);
    thread = reinterpret_cast<HANDLE>(started);
    // Without a thread the event still exists; the destructor sets and closes it.
    if (thread == nullptr) {
        ADD_FAILURE() << "the watchdog of " << test << " could not start";
    }
}

Watchdog::~Watchdog() {
    if (done != nullptr) {
        SetEvent(done);
    }
    if (thread != nullptr) {
        // Waiting here keeps the thread from outliving the object it reads through self.
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    if (done != nullptr) {
        CloseHandle(done);
    }
}

std::string Watchdog::Verdict(const std::string& test, int seconds) {
    return "[  FAILED  ] " + test + ": still running after " + std::to_string(seconds) +
           " s, taken for a hang; the program ends here";
}

}  // namespace qvtest
