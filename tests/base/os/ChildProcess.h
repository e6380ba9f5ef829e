// A piece of a Linux-only test run in a child process of its own: with a
// small limit on open descriptors, or as another user, neither of which the
// test process itself can take back afterwards. The child reads nothing from
// the terminal (a question would end at once) and reports by its exit status.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace qvtest {

struct TChildSetting {
    rlim_t descriptorLimit = 0;  // 0: the test's own
    uid_t user = 0;              // 0: the test's own; else the user (and group) the child becomes
};

// `body()` in the child; its result is the child's exit status, which this
// gives back (0 for all held, by the tests' convention), or -1 when the child
// did not exit by itself. 100 and 101: the limit or the user could not be set.
template <class Body>
int RunInChild(const TChildSetting& setting, Body body) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDONLY);
        if (null >= 0) {
            dup2(null, 0);
            close(null);
        }
        struct rlimit now;
        getrlimit(RLIMIT_NOFILE, &now);
        struct rlimit wanted = {setting.descriptorLimit, now.rlim_max};
        if (setting.descriptorLimit != 0 && setrlimit(RLIMIT_NOFILE, &wanted) != 0) {
            _exit(100);
        }
        if (setting.user != 0 && (setgid(setting.user) != 0 || setuid(setting.user) != 0)) {
            _exit(101);
        }
        _exit(body());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace qvtest
