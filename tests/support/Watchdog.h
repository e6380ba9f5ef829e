// A bound on a test of something that could run for ever (a matcher on a
// costly pattern, a reader walking an archive that leads back into itself):
// when the guarded scope has not ended after a few seconds, the test is
// failed by its name and the program ends there, so that a hang costs
// seconds instead of the whole time limit of the test program.
#pragma once

#include "platform/win32.h"

#include <string>

namespace qvtest {

class Watchdog {
public:
    // Ten seconds is far more than any guarded scope takes, under the
    // sanitizers on a loaded machine too, and far less than the program's
    // limit.
    static const int DefaultSeconds = 10;

    explicit Watchdog(int seconds = DefaultSeconds);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    // The message the watchdog gives when it ends the program.
    static std::string Verdict(const std::string& test, int seconds);

    std::string test;
    int seconds;
    HANDLE done = nullptr;
    HANDLE thread = nullptr;
};

}  // namespace qvtest
