// Runs a test in the locale it names: LC_ALL is set for the test's lifetime,
// so the code-page answers of the platform layer follow it. The Windows build
// takes its code pages from the system, not from the environment; there the
// object changes nothing.
#pragma once

#include <cstdlib>
#include <string>

namespace qvtest {

class ScopedLocale {
public:
    explicit ScopedLocale(const char* name) {
#ifndef _WIN32
        const char* old = std::getenv("LC_ALL");
        hadOld = old != nullptr;
        if (hadOld)
            oldValue = old;
        setenv("LC_ALL", name, 1);
#else
        (void)name;
#endif
    }
    ~ScopedLocale() {
#ifndef _WIN32
        if (hadOld)
            setenv("LC_ALL", oldValue.c_str(), 1);
        else
            unsetenv("LC_ALL");
#endif
    }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    bool hadOld = false;
    std::string oldValue;
};

}  // namespace qvtest
