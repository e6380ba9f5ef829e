#include "fileops/CopyAhead.h"

#include <algorithm>
#include <utility>

#include "app/settings/OwnTemporaryFiles.h"
#include "base/os/Threads.h"
#include "base/strings/Utf16String.h"
#include "platform/FolderNames.h"

namespace {

// How many temporary names a copy tries before it takes a taken name for an
// error: as many as the walk's own copy tries.
const int NameAttempts = 1000;

bool IsNameTaken(int error) {
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

// What the helper's progress routine knows of one copy.
struct TAheadProgress {
    const std::atomic<bool>* halt;
    int64_t bytes;
    bool tooLarge;
};

}  // namespace

CCopyAhead::~CCopyAhead() {
    Finish();
    {
        std::lock_guard<std::mutex> hold(lock);
        quit = true;
    }
    wake.notify_all();
    if (thread.IsValid()) {
        thread.WaitAndClose();
    }
}

bool CCopyAhead::Start(HANDLE fromFolder, HANDLE toFolder, DWORD copyFlags, std::vector<TFile> files) {
    Finish();
    if (!thread.IsValid()) {
        thread.Reset(StartThread(HelperRoutine, this));
        if (!thread.IsValid()) {
            return false;
        }
    }
    {
        std::lock_guard<std::mutex> hold(lock);
        from = fromFolder;
        to = toFolder;
        flags = copyFlags;
        slots.clear();
        slots.reserve(files.size());
        for (TFile& file : files) {
            TSlot slot;
            slot.file = std::move(file);
            slots.push_back(std::move(slot));
        }
        claimed = 0;
        consumed = 0;
        failed = false;
        halt = false;
        running = true;
    }
    wake.notify_all();
    return true;
}

bool CCopyAhead::Holds(size_t index) const {
    std::lock_guard<std::mutex> hold(lock);
    return running && !slots.empty() && index >= slots.front().file.index && index <= slots.back().file.index;
}

CCopyAhead::TResult CCopyAhead::Take(size_t index, const Westring& name) {
    std::unique_lock<std::mutex> hold(lock);
    auto at = std::lower_bound(slots.begin(), slots.end(), index,
                               [](const TSlot& slot, size_t wanted) { return slot.file.index < wanted; });
    if (!running || at == slots.end() || at->file.index != index || !at->file.name.EqualsExact(name)) {
        return TResult();
    }
    size_t place = static_cast<size_t>(at - slots.begin());
    if (place >= consumed) {
        consumed = place + 1;
    }
    if (place >= claimed) {
        // Not reached by the helper: the walk's own from here on, and the
        // helper goes on after it.
        claimed = place + 1;
        hold.unlock();
        wake.notify_all();
        return TResult();
    }
    done.wait(hold, [&] { return at->state == State::Done; });
    TResult result = std::move(at->result);
    // Taken: Finish no longer counts it as left over.
    at->result = TResult();
    hold.unlock();
    wake.notify_all();
    return result;
}

std::vector<Westring> CCopyAhead::Finish() {
    std::vector<Westring> left;
    std::unique_lock<std::mutex> hold(lock);
    if (!running) {
        return left;
    }
    halt = true;
    done.wait(hold, [&] { return copying == 0; });
    for (size_t i = consumed; i < claimed; i++) {
        const TResult& result = slots[i].result;
        // A name that was taken already is somebody else's file.
        if (slots[i].state == State::Done && !result.temp.IsEmpty() && !IsNameTaken(result.error)) {
            left.push_back(result.temp);
        }
    }
    slots.clear();
    running = false;
    from = INVALID_HANDLE_VALUE;
    to = INVALID_HANDLE_VALUE;
    return left;
}

unsigned __stdcall CCopyAhead::HelperRoutine(void* self) {
    static_cast<CCopyAhead*>(self)->Help();
    return 0;
}

void CCopyAhead::Help() {
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
        wake.wait(hold, [&] {
            return quit || (running && !halt && !failed && claimed < slots.size() && claimed < consumed + Reach);
        });
        if (quit) {
            return;
        }
        TSlot& slot = slots[claimed++];
        slot.state = State::Copying;
        copying = 1;
        Westring name = slot.file.name;
        HANDLE source = from;
        HANDLE destination = to;
        DWORD copyFlags = flags;
        hold.unlock();
        TResult result = CopyOne(name, source, destination, copyFlags);
        hold.lock();
        // A file too large to copy ahead is no fault of the folder's: the
        // helper goes on with the files after it.
        if (result.error != 0 && !result.tooLarge) {
            failed = true;
        }
        slot.result = std::move(result);
        slot.state = State::Done;
        copying = 0;
        done.notify_all();
    }
}

DWORD CALLBACK CCopyAhead::Progress(LARGE_INTEGER total, LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER streamTransferred,
                                    DWORD stream, DWORD reason, HANDLE, HANDLE, LPVOID data) {
    TAheadProgress* state = static_cast<TAheadProgress*>(data);
    if (reason == CALLBACK_STREAM_SWITCH && total.QuadPart > LargestAhead) {
        state->tooLarge = true;
        return PROGRESS_CANCEL;
    }
    // Counted as the walk's own copy counts a file's bytes: its first stream.
    if (stream == 1) {
        state->bytes = streamTransferred.QuadPart;
    }
    return state->halt->load() ? PROGRESS_CANCEL : PROGRESS_CONTINUE;
}

CCopyAhead::TResult CCopyAhead::CopyOne(const Westring& name, HANDLE source, HANDLE destination, DWORD copyFlags) {
    TResult result;
    Utf16String fromName(name);
    for (int attempt = 0; attempt < NameAttempts; attempt++) {
        result.temp = ExtractFileName(CopyTemporaryName(Westring()));
        Utf16String toName(result.temp);
        TAheadProgress state{&halt, 0, false};
        if (CopyFileAtW(source, fromName.Data(), destination, toName.Data(), Progress, &state, nullptr, copyFlags)) {
            result.made = true;
            result.error = 0;
            result.bytes = state.bytes;
            return result;
        }
        DWORD error = GetLastError();
        result.error = static_cast<int>(error != 0 ? error : ERROR_GEN_FAILURE);
        result.tooLarge = state.tooLarge;
        if (!IsNameTaken(result.error)) {
            break;
        }
    }
    return result;
}
