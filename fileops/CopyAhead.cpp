/*
 * Copies a folder's small files ahead of the tree walk on one helper thread, each into a fresh
 * temporary name in the destination folder. Start hands over a run of listing places; the helper
 * and the walk both claim files from the shared `claimed` counter under `lock`, and each result
 * lands in the ring slot `place % Reach`. Take waits for or claims the walk's file and gives back
 * copies the walk passed. Finish raises `halt`, waits until `copying` is zero and returns the
 * temporary names never taken; only the progress routine reads `halt` without the lock.
 */
#include "fileops/CopyAhead.h"

#include <algorithm>
#include <utility>

#include "app/settings/OwnTemporaryFiles.h"
#include "base/os/Threads.h"
#include "base/strings/Utf16String.h"
#include "fileops/CopyEngine.h"
#include "platform/FolderNames.h"

namespace {

// What the progress routine knows of one copy ahead.
struct TAheadProgress {
    // Points at the owner's `halt`, read on every progress call so that Finish can cut a copy
    // short.
    const std::atomic<bool>* halt;
    // Bytes of the first stream copied so far: the count a made copy reports.
    int64_t bytes;
    // Set when the routine cancelled the copy for its size rather than for `halt`.
    bool tooLarge;
    bool reported;  // the copy called the routine at all
};

}  // namespace

// Finish comes first, so no copy is in flight; then `quit`, set under the lock, wakes Help out of
// its wait, and the wait on the thread lasts until it returns.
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

bool CCopyAhead::LeftOwnFile(const TResult& result) {
    // An empty `temp` means no copy was tried, as in a slot reset to TSlot().
    return !result.temp.IsEmpty() && !IsNameTaken(static_cast<DWORD>(result.error));
}

bool CCopyAhead::Start(HANDLE fromFolder, HANDLE toFolder, DWORD copyFlags, const std::vector<TFolderItem>& listed,
                       std::vector<size_t> files) {
    // Any earlier run is ended first so its slots and counters can be reset; the helper thread is
    // made once and kept across runs.
    Finish();
    if (!thread.IsValid()) {
        thread.Reset(StartThread(HelperRoutine, this));
        if (!thread.IsValid()) {
            return false;
        }
    }
    {
        // All run state is set under the lock before the notify, so the helper's MayClaim sees a
        // complete run.
        std::lock_guard<std::mutex> hold(lock);
        from = fromFolder;
        to = toFolder;
        flags = copyFlags;
        items = &listed;
        run = std::move(files);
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
    // Only the first and last places are compared, so an index between two run files that is not
    // itself in the run still counts; Take then finds it missing.
    return running && !run.empty() && index >= run.front() && index <= run.back();
}

bool CCopyAhead::MayClaim() const {
    // Needs the lock held. With consumed 3, claims go up to place 66: live places 3 to 66 fill the
    // 64 slots, so no slot is reused before the walk has emptied it.
    return running && !halt && !failed && claimed < run.size() && claimed < consumed + Reach;
}

CCopyAhead::TResult CCopyAhead::Take(size_t index, const Westring& name) {
    std::unique_lock<std::mutex> hold(lock);
    if (!running) {
        return TResult();
    }
    // `run` rises, so lower_bound finds the file; `place` is also what SlotOf maps to a ring slot.
    auto at = std::lower_bound(run.begin(), run.end(), index);
    const size_t place = static_cast<size_t>(at - run.begin());
    // An empty result (not made) means the walk copies the file itself: no run, not in the run,
    // already passed, or the listing's name no longer matches.
    if (at == run.end() || *at != index || place < consumed || !(*items)[index].name.EqualsExact(name)) {
        return TResult();
    }
    // Files of the run the walk went past without taking them: what was
    // made for them is given back at the end.
    for (; consumed < place; consumed++) {
        // Only claimed places have slots; one still being copied is waited for, so the file it may
        // leave is recorded before its slot is freed.
        if (consumed < claimed) {
            done.wait(hold, [&] { return SlotOf(consumed).state == State::Done; });
            if (LeftOwnFile(SlotOf(consumed).result)) {
                passed.push_back(SlotOf(consumed).result.temp);
            }
            SlotOf(consumed) = TSlot();
        }
    }
    if (place >= claimed) {
        // Nobody has it: the walk's own from here on, and copies ahead go on
        // after it.
        claimed = place + 1;
        // Claiming it here keeps the helper off a file the walk copies itself; with claimed 5 and
        // place 8, places 5 to 7 are skipped unclaimed and the next claim is 9.
        consumed = place + 1;
        hold.unlock();
        wake.notify_all();
        return TResult();
    }
    TSlot& slot = SlotOf(place);
    // While the helper still copies its file, the walk copies the next unclaimed file instead of
    // idling; ClaimAndCopy drops the lock during the copy, so the state is checked again after
    // each.
    while (slot.state != State::Done) {
        if (MayClaim()) {
            ClaimAndCopy(hold);
        } else {
            done.wait(hold);
        }
    }
    // Moved out before the slot is reset, so its temporary name is the caller's now and Finish
    // does not return it too.
    TResult result = std::move(slot.result);
    slot = TSlot();
    consumed = place + 1;
    hold.unlock();
    wake.notify_all();
    return result;
}

std::vector<Westring> CCopyAhead::Finish() {
    std::unique_lock<std::mutex> hold(lock);
    if (!running) {
        return std::vector<Westring>();
    }
    // Stops new claims and makes the progress routine cancel copies in flight; the wait lets each
    // write its slot first.
    halt = true;
    done.wait(hold, [&] { return copying == 0; });
    std::vector<Westring> left = std::move(passed);
    passed.clear();
    // Places from consumed to claimed hold copies the walk never took; a place the walk claimed
    // for itself moved consumed past it.
    for (size_t place = consumed; place < claimed; place++) {
        if (LeftOwnFile(SlotOf(place).result)) {
            left.push_back(SlotOf(place).result.temp);
        }
    }
    for (TSlot& slot : ring) {
        slot = TSlot();
    }
    run.clear();
    items = nullptr;
    running = false;
    // The folder handles are only forgotten here, not closed.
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
        // Woken by Start, by Take after it moves consumed on, and by the destructor; `quit` wins
        // over any work left.
        wake.wait(hold, [&] { return quit || MayClaim(); });
        if (quit) {
            return;
        }
        ClaimAndCopy(hold);
    }
}

void CCopyAhead::ClaimAndCopy(std::unique_lock<std::mutex>& hold) {
    // Needs the lock held and MayClaim true. The slot is marked Copying and `copying` raised
    // before unlocking, so Take waits for it and Finish waits until it is back; the name is copied
    // out because the copy runs unlocked.
    const size_t place = claimed++;
    SlotOf(place).state = State::Copying;
    copying++;
    Westring name = (*items)[run[place]].name;
    hold.unlock();
    TResult result = CopyOne(name);
    hold.lock();
    // A file too large to copy ahead is no fault of the folder's: the copies
    // ahead go on with the files after it.
    if (result.error != 0 && !result.tooLarge) {
        failed = true;
    }
    SlotOf(place).result = std::move(result);
    SlotOf(place).state = State::Done;
    copying--;
    done.notify_all();
}

DWORD CALLBACK CCopyAhead::Progress(LARGE_INTEGER total, LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER streamTransferred,
                                    DWORD stream, DWORD reason, HANDLE, HANDLE, LPVOID data) {
    TAheadProgress* state = static_cast<TAheadProgress*>(data);
    state->reported = true;
    // The size is checked at the stream switch, before data moves: a 2,000,000-byte file is over
    // 1,048,576 and is cancelled, and `tooLarge` tells CopyOne that was the reason.
    if (reason == CALLBACK_STREAM_SWITCH && total.QuadPart > LargestAhead) {
        state->tooLarge = true;
        return PROGRESS_CANCEL;
    }
    // Counted as the walk's own copy counts a file's bytes: its first stream.
    if (stream == 1) {
        state->bytes = streamTransferred.QuadPart;
    }
    // Read on every call, so Finish's wait ends soon after `halt` is raised.
    return state->halt->load() ? PROGRESS_CANCEL : PROGRESS_CONTINUE;
}

CCopyAhead::TResult CCopyAhead::CopyOne(const Westring& name) {
    TResult result;
    Utf16String fromName(name);
    // Each attempt takes a fresh temporary name; another is tried only when the failure is a name
    // already taken, up to TemporaryNameAttempts.
    for (int attempt = 0; attempt < TemporaryNameAttempts; attempt++) {
        result.temp = ExtractFileName(CopyTemporaryName(Westring()));
        Utf16String toName(result.temp);
        TAheadProgress state{&halt, 0, false, false};
        if (CopyFileAtW(from, fromName.Data(), to, toName.Data(), Progress, &state, nullptr, flags)) {
            result.made = true;
            result.error = 0;
            result.bytes = state.bytes;
            // A system whose copy never reports progress: the bytes are the
            // copy's size, as its folder shows it.
            FOLDER_ITEM made;
            if (!state.reported && GetFolderItemW(to, toName.Data(), &made)) {
                result.bytes = static_cast<int64_t>(made.size);
            }
            return result;
        }
        DWORD error = GetLastError();
        // A failure without an error code still gets a nonzero error, so ClaimAndCopy raises
        // `failed` for it.
        result.error = static_cast<int>(error != 0 ? error : ERROR_GEN_FAILURE);
        result.tooLarge = state.tooLarge;
        if (!IsNameTaken(static_cast<DWORD>(result.error))) {
            break;
        }
    }
    // When every name tried was taken, `temp` names the last of them, and LeftOwnFile rejects it
    // for that error.
    return result;
}
