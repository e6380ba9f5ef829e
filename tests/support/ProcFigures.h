// Figures the benchmarks read of a running program from /proc: its peak
// resident memory, the bytes and calls it wrote.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

namespace qvtest {

// One field ("syscw", "VmHWM") of a /proc file of the process; -1 when the
// file or the field is not there.
inline long long ProcField(int pid, const char* file, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::atoll(line.c_str() + field.size() + 1);
    }
    return -1;
}

// The process's peak resident memory in KiB.
inline long long PeakMemoryKb(int pid) {
    return ProcField(pid, "status", "VmHWM");
}

}  // namespace qvtest
