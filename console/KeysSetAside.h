// CKeysSetAside: keys typed ahead, taken out of the console's queue while
// something reads the keyboard that they were not typed for (a program
// started after them, the report of work that ran while they were typed),
// and put back at the head of the queue afterwards, in their order and
// ahead of every key typed since: they were typed for the panels, and reach
// them. Clicks, sizes and the host's end stay where they wait.
#pragma once

#include <vector>

#include "console/Console.h"

class CKeysSetAside {
public:
    CKeysSetAside() = default;
    ~CKeysSetAside() { PutBack(); }
    CKeysSetAside(const CKeysSetAside&) = delete;
    CKeysSetAside& operator=(const CKeysSetAside&) = delete;

    // Takes every key that waits now, after those taken before.
    void Take();
    // Puts what was taken back at the head of the queue.
    void PutBack();

private:
    std::vector<CConsole::TEvent> keys;
};
