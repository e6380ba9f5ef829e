// CViewerScan: what a viewer command that reads a long stretch of the file
// (going to a line, stepping to a kept line, catching up the syntax colours)
// does on its way: it shows its progress once the stretch gets long, and
// stops when the user presses Esc or Ctrl-C.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "ui/ConsoleControl.h"
#include "ui/ProgressIndicatorThread.h"

class CViewerScan {
public:
    // A scan from `from` that would end at `to` at the latest.
    CViewerScan(int64_t from, int64_t to);
    ~CViewerScan();
    CViewerScan(const CViewerScan&) = delete;
    CViewerScan& operator=(const CViewerScan&) = delete;

    // The scan came to `position`: true when the user asked it to stop.
    bool Stopped(int64_t position);

    // Below this much the scan ends before a window could say anything.
    static constexpr int64_t QuietBytes = 1 << 20;

private:
    int64_t from;
    int64_t checkedAt;
    unsigned calls = 0;
    TProgressBytes done;
    TProgressBytes total;
    std::unique_ptr<FileReadProgress> progress;
    std::optional<CUserAbortScope> abortScope;
};
