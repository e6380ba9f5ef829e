// Bind mounts for the tests of what tree operations do with a mount point:
// whether a test can make them, the reason it skips when it cannot, and the
// mounts it made, taken down again (last first) when the test ends.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/WindowsProgram.h"

namespace qvtest {

// Bind mounts are Linux's, and need root.
inline bool CanBindMount() { return !OnWindowsLeg() && geteuid() == 0; }
constexpr const char* BindMountsMissing =
    "bind mounts are Linux's and need root (a Windows mount point is a reparse point, met as a link)";

class CBindMounts {
public:
    CBindMounts() = default;
    CBindMounts(const CBindMounts&) = delete;
    CBindMounts& operator=(const CBindMounts&) = delete;
    ~CBindMounts() {
        for (auto it = points.rbegin(); it != points.rend(); ++it) {
            umount2(it->c_str(), MNT_DETACH);
        }
    }
    // Mounts the folder (or file) `from` at `at`; false when the system
    // refuses (no permission in this namespace, say).
    bool Bind(const std::string& from, const std::string& at) {
        if (mount(from.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            return false;
        }
        points.push_back(at);
        return true;
    }

private:
    std::vector<std::string> points;
};

}  // namespace qvtest
