/*
 * Wraps thread start, priority changes and processor counting over the C runtime and Win32 calls.
 */
#include "base/os/Threads.h"

HANDLE StartThread(TThreadRoutine routine, void* argument) {
    unsigned threadId = 0;
    // _beginthreadex gives 0 on failure, which becomes the null handle.
    uintptr_t thread = _beginthreadex(nullptr, ThreadStackSize, routine, argument, 0, &threadId);
    return reinterpret_cast<HANDLE>(thread);
}

int RaiseThreadPriority() {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
    return 0;
}

int RestoreThreadPriority() {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
    return 0;
}

int UsableProcessorCount() {
    DWORD_PTR mine = 0, all = 0;
    int processors = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &mine, &all)) {
        // Each pass clears the lowest set bit of the affinity mask, so a mask of 1011 in binary
        // counts 3 processors.
        for (; mine != 0; mine &= mine - 1)
            processors++;
    } else {
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        processors = static_cast<int>(system.dwNumberOfProcessors);
    }
    return processors < 1 ? 1 : processors;
}
