// The engine's use of the platform's copy of a file: the extended copy
// routine looked up once, and the progress routine that feeds the progress
// window and turns Esc into the platform's cancel.
#include <cstring>

#include "fileops/CopyEngine.h"
#include "fileops/CopyProgressWindow.h"
#include "ui/ConsoleControl.h"
#include "ui/EscapePoll.h"

namespace {

struct TCallbackState {
    CCopyProgressWindow* progress;
    int64_t seen;
    BOOL cancel;
};

}  // namespace

TCopyFileEx& CopyFileExEntry() {
    static TCopyFileEx entry = [] {
        HMODULE kernel = GetModuleHandleA("KERNEL32");
        FARPROC found = kernel != nullptr ? GetProcAddress(kernel, "CopyFileExW") : nullptr;
        TCopyFileEx routine = nullptr;
        // The address is the routine's, whatever type the lookup gives it.
        static_assert(sizeof routine == sizeof found, "function pointers of one size");
        memcpy(&routine, &found, sizeof routine);
        return routine;
    }();
    return entry;
}

LPPROGRESS_ROUTINE& CopyProgressEntry() {
    static LPPROGRESS_ROUTINE entry = &CopyProgressRoutine;
    return entry;
}

int CopyWithProgress(CCopyProgressWindow* progress,
                     const std::function<BOOL(LPPROGRESS_ROUTINE, LPVOID, LPBOOL)>& copy) {
    TCallbackState state{progress, 0, FALSE};
    int64_t before = progress != nullptr ? progress->bytesDone.load() : 0;
    if (copy(CopyProgressEntry(), &state, &state.cancel)) {
        return 0;
    }
    DWORD error = GetLastError();
    if (progress != nullptr) {
        progress->bytesDone = before;
    }
    return state.cancel ? CopyResultStop : static_cast<int>(error != 0 ? error : ERROR_GEN_FAILURE);
}

DWORD CALLBACK CopyProgressRoutine(LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER streamTransferred,
                                   DWORD streamNumber, DWORD reason, HANDLE, HANDLE, LPVOID data) {
    TCallbackState* state = static_cast<TCallbackState*>(data);
    if (reason == CALLBACK_STREAM_SWITCH) {
        state->seen = 0;
    }
    if (streamNumber == 1) {
        int64_t delta = streamTransferred.QuadPart - state->seen;
        state->seen = streamTransferred.QuadPart;
        if (state->progress != nullptr && delta != 0) {
            state->progress->AddBytes(delta);
        }
    }
    if (PollEscapeKey() || UserAbortState == UserAbortRequested) {
        state->cancel = TRUE;
    }
    return PROGRESS_CONTINUE;
}

