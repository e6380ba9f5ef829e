// CCopyAhead: the data of the next small files of a folder copied on a
// second thread, each into a temporary name of the destination folder, while
// the tree copy places the one before.
//
// Copying a small file is all system calls (opens, the copy, times,
// attributes, closes); so is placing it (the no-replace rename, attributes,
// its description). One thread does one after the other; with the data
// copied ahead the two halves overlap.
//
// Only for a run of plain files where nothing can be asked between the
// items: the tree copy gives it such runs and takes each file's result in
// listing order. A file is copied once: the helper and the walk claim files
// from one counter, and a file nobody has claimed when the walk gets to it
// is the walk's own, copied the ordinary way. A walk that has to wait for
// the helper copies the next unclaimed file ahead itself meanwhile, so that
// neither thread idles while the other has work. Nothing copied ahead is
// placed here, and nothing of it is shown: a failed copy ahead is thrown
// away and the walk copies that file itself, with its questions. Copies run
// at most a bounded number of files ahead of the walk, so no more temporary
// files than that wait at any time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "base/os/CWinHandle.h"
#include "base/os/FolderWalk.h"
#include "base/strings/Westring.h"
#include "platform/win32.h"

class CCopyAhead {
public:
    // How far copies may run ahead of the walk, in files.
    static constexpr size_t Reach = 64;
    // Files larger than this are the walk's: their copy shows its progress
    // and answers Esc.
    static constexpr int64_t LargestAhead = 1 << 20;

    // What the walk gets for a file: made (the data is under `temp`, `bytes`
    // of it counted as the copy counts them), or not made, when it copies
    // the file itself; `temp` then names what a failed copy may have left
    // (empty when nothing was tried), and `error` says why it failed
    // (`tooLarge`: it was left to the walk for its size).
    struct TResult {
        bool made = false;
        Westring temp;
        int error = 0;
        bool tooLarge = false;
        int64_t bytes = 0;
    };

    // Whether `result` may have left a file of this copy's own under its
    // temporary name, to be removed: made, or cut short once it was made (a
    // name that was taken already is somebody else's file).
    static bool LeftOwnFile(const TResult& result);

    CCopyAhead() = default;
    // Ends the run (Finish) and the helper thread.
    ~CCopyAhead();
    CCopyAhead(const CCopyAhead&) = delete;
    CCopyAhead& operator=(const CCopyAhead&) = delete;

    // Begins a run: the entries of `items` at `files` (places in it, rising),
    // files of the open folder `from`, copied into the open folder `to` with
    // CopyFileAtW's `flags`. The folders stay open and `items` unchanged
    // until Finish. False when no run could begin (the helper thread could
    // not start): the walk copies every file itself.
    bool Start(HANDLE from, HANDLE to, DWORD flags, const std::vector<TFolderItem>& items, std::vector<size_t> files);
    // Whether a run is going on and its files lie around `index`.
    bool Holds(size_t index) const;
    // The result for the entry at `index` of the listing, named `name`:
    // waits while the helper copies it; claims it for the walk when nobody
    // has.
    TResult Take(size_t index, const Westring& name);
    // Ends the run: the helper stops after the file it copies and lets go of
    // the folders. Returns the temporary names of the copies made and not
    // taken, for the caller to remove.
    std::vector<Westring> Finish();

private:
    enum class State { Open, Copying, Done };
    struct TSlot {
        State state = State::Open;
        TResult result;
    };

    static unsigned __stdcall HelperRoutine(void* self);
    void Help();
    // Whether a file may be claimed now (under the lock).
    bool MayClaim() const;
    // Claims the next file and copies it ahead, the lock let go meanwhile.
    void ClaimAndCopy(std::unique_lock<std::mutex>& hold);
    static DWORD CALLBACK Progress(LARGE_INTEGER total, LARGE_INTEGER transferred, LARGE_INTEGER streamSize,
                                   LARGE_INTEGER streamTransferred, DWORD stream, DWORD reason, HANDLE source,
                                   HANDLE destination, LPVOID data);
    TResult CopyOne(const Westring& name);
    // The slot of the run's file `place`: the files within Reach of the walk
    // share the ring.
    TSlot& SlotOf(size_t place) { return ring[place % Reach]; }

    // Everything below is changed under `lock`, except `halt`, which the
    // progress routine reads while a file is copied; the folders and flags
    // stay as Start set them while anything is copied.
    mutable std::mutex lock;
    std::condition_variable wake;  // the helper: a file to claim, or the end
    std::condition_variable done;  // the walk: a copy ahead is done
    CWinHandle thread;
    bool quit = false;
    bool running = false;
    std::atomic<bool> halt{false};
    // After a failed copy ahead nobody takes more of the run.
    bool failed = false;
    HANDLE from = INVALID_HANDLE_VALUE;
    HANDLE to = INVALID_HANDLE_VALUE;
    DWORD flags = 0;
    const std::vector<TFolderItem>* items = nullptr;
    std::vector<size_t> run;  // the places of the run's files in `items`
    TSlot ring[Reach];
    size_t claimed = 0;   // the run's files before this are claimed
    size_t consumed = 0;  // the walk has taken the files before this
    int copying = 0;      // copies going on now
    // Copies made for files the walk went past, for Finish to give back.
    std::vector<Westring> passed;
};
