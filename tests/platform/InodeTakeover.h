// What another local user does to a file of root's in a folder they may
// write: removes it and at once makes a file of their own at its name, which
// the file system hands the inode number just freed. For the tests that
// show no act meant for root's file lands on theirs. POSIX only.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace qvtest {

// The other user of these tests.
const uid_t kOtherUser = 1000;

// Removes the file at `path` and makes the other user's file there (mode
// 0666, holding `text`), trying until the file system gives a new file the
// inode number just freed. True when it did; else their file simply stands
// at the name (a test then knows it showed nothing of the reuse).
inline bool TakeOverInode(const std::string& path, const std::string& text) {
    struct stat old;
    if (::stat(path.c_str(), &old) != 0 || ::unlink(path.c_str()) != 0) {
        return false;
    }
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    // Files that did not get the number stay until the end, so that the
    // next one is offered the number again rather than theirs.
    std::vector<std::string> aside;
    bool took = false;
    for (int i = 0; i < 64 && !took; i++) {
        const std::string made = folder + "/.theirs" + std::to_string(i);
        const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            break;
        }
        struct stat st;
        const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                             ::fchown(fd, kOtherUser, kOtherUser) == 0 && ::fchmod(fd, 0666) == 0 &&
                             ::fstat(fd, &st) == 0;
        ::close(fd);
        if (written && st.st_ino == old.st_ino) {
            took = ::rename(made.c_str(), path.c_str()) == 0;
        } else {
            aside.push_back(made);
        }
    }
    if (!took && !aside.empty()) {
        ::rename(aside.back().c_str(), path.c_str());
        aside.pop_back();
    }
    for (const std::string& made : aside) {
        ::unlink(made.c_str());
    }
    return took;
}

}  // namespace qvtest
