// Internal to the POSIX layer: what a test reads to know the state of the
// waits on an object from the layer's own record, instead of guessing it
// from a pause: how many waits are blocked on it now, and how often a
// signal of it looked at a blocked wait and left that wait blocked.
#pragma once

#include "platform/win32.h"

#include <cstddef>

namespace w32 {

struct TWaitCounts {
    // The waits that name the object and are blocked now. A wait that a
    // signal satisfies leaves the count at that signal, before its thread
    // runs again.
    size_t blocked = 0;
    // Since the object was made: how many times a signal of it (SetEvent, a
    // release of a mutex, the end of a thread or a process) looked at a
    // blocked wait that names it and left that wait blocked, since not all it
    // waits for could be taken. A signal makes its looks before the call
    // that signals returns.
    unsigned long leftBlocked = 0;
};

// The counts of a waitable object; false (ERROR_INVALID_HANDLE) for any other
// handle.
bool GetWaitCounts(HANDLE handle, TWaitCounts& counts);

}  // namespace w32
