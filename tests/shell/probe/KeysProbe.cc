// qvkeys: a program that takes keys from its terminal, for the tests of keys
// typed ahead while a program runs. Its arguments: how many bytes of whole
// lines must wait in its terminal before it goes on, and how many lines it
// then reads. It appends to qvkeys.log beside itself "started" when it has
// started, each line it reads as "line:TEXT", and "done" as it ends; what it
// does not read it leaves in the terminal. After half a minute without the
// lines it writes "no keys" and ends.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Log;

void Note(const std::string& text) {
    if (std::FILE* file = std::fopen(Log.c_str(), "ab")) {
        std::fputs((text + "\n").c_str(), file);
        std::fclose(file);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string own = argc > 0 ? argv[0] : "";
    size_t separator = own.find_last_of('/');
    Log = separator == std::string::npos ? "qvkeys.log" : own.substr(0, separator + 1) + "qvkeys.log";
    const int waiting = argc > 1 ? std::atoi(argv[1]) : 1;
    const int lines = argc > 2 ? std::atoi(argv[2]) : 0;
    Note("started");
    // A terminal that edits lines counts only whole lines as waiting.
    for (int look = 0;; look++) {
        int count = 0;
        if (ioctl(0, FIONREAD, &count) == 0 && count >= waiting) {
            break;
        }
        if (look == 3000) {
            Note("no keys");
            return 1;
        }
        usleep(10000);
    }
    for (int i = 0; i < lines; i++) {
        char buffer[4096];
        ssize_t got = read(0, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        std::string line(buffer, static_cast<size_t>(got));
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
        }
        Note("line:" + line);
    }
    Note("done");
    return 0;
}
