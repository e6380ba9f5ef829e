// CFindReadAhead: the directories a find is about to enter, listed (and
// their files tested) on helper threads while the walk works through the
// directory before them.
//
// Listing a directory costs a status and an attribute query per entry, and a
// content test reads every candidate file: one thread spends nearly all its
// time waiting for the system. The walk itself keeps its order: it still
// takes one directory after another, smallest path first, and asks for each
// one's listing here; it gets the one a helper made, waits for the helper that
// is making it (listing the next directories nobody has begun meanwhile), or
// lists it itself when nobody has begun. The entries of a wide directory are
// examined by several threads, and kept in the order the system gave them.
// Only the walk adds found entries, so the results come in the order a
// single thread gives.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "base/io/Entry.h"
#include "base/os/FileIdentity.h"
#include "base/os/CWinHandle.h"
#include "base/strings/Westring.h"
#include "fileops/FileContainsText.h"
#include "fileops/find/FindFolders.h"
#include "platform/FolderNames.h"
#include "platform/win32.h"

struct TFileFindJob;
class MaskExpression;

// One directory listed: the entries the attribute mask lets through that the
// walk wants (its subfolders, and what the masks took; every entry when the
// masks read more than names), in the order the system delivered them, each
// with the result of the mask and, for a file the mask took, of the content
// test.
struct TFindListing {
    TFindListing() = default;
    ~TFindListing();
    TFindListing(const TFindListing&) = delete;
    TFindListing& operator=(const TFindListing&) = delete;

    struct TItem {
        entry* record = nullptr;            // malloc'd, owned by the listing
        int matched = 0;                    // MaskExpression::Match: 1, 0, or -1 for an error
        int64_t result = FileTextNotFound;  // FileContainsText's answer; FileTextNotFound when not tested
        // A folder to go down into, as the walk of every tree operation
        // tells it (FolderItemOf): a folder, or a link to one when links are
        // followed; what the listing saw there, and whether another mount
        // begins there.
        bool descend = false;
        bool throughLink = false;
        bool mountPoint = false;
        TFileIdentity identity;
    };
    Westring directory;
    std::vector<TItem> items;
    // The whole directory was listed (false when the walk was stopped
    // part-way: the rest is not looked at).
    bool complete = false;
    // Why the directory could not be listed (no permission, a link where
    // the folder was ...); 0 when it was, or when it is gone.
    DWORD error = 0;
    // How the walk reaches the directory, the directory's own handle while
    // the listing holds it (the walk keeps it for the subfolders), and what
    // the directory is.
    std::shared_ptr<TFindFolder> folder;
    HANDLE handle = INVALID_HANDLE_VALUE;
    TFileIdentity identity;
    // Hands the handle over; the listing no longer closes it.
    HANDLE ReleaseHandle();
};

// One entry of a listing to examine, and what examining it found.
struct TFindExamine {
    DWORD index = 0;            // in the listing's FOLDER_NAMES
    TFindListing::TItem item;   // its record is null while the entry is not kept
};

// Examines one entry the listing read (its data, and for a folder what
// stands there), filling `at.item`; the record stays null when the entry is
// gone or its attributes are not searched. Throws std::bad_alloc when
// memory is short. Several threads may examine entries of one listing at
// once once one entry of it was examined.
void ExamineFindEntry(const TFileFindJob& job, const TFindListing& listing, const FOLDER_NAMES& names,
                      DWORD attributeMask, TFindExamine& at);

// A directory waiting in the walk's line, and how to reach it.
struct TFindPending {
    const Westring* directory;
    std::shared_ptr<TFindFolder> folder;
};

// Whether the walk only lists: no content test, and masks that read nothing
// but names.
bool FindListsNamesOnly(const TFileFindJob& job);

// Lists one directory for the walk on the calling thread: what a helper does
// for the directories ahead.
std::unique_ptr<TFindListing> ListFindDirectory(TFileFindJob& job, const Westring& directory,
                                               const std::shared_ptr<TFindFolder>& folder, DWORD attributeMask);

class CFindReadAhead {
public:
    // Up to `helpers` threads, started when the first directory is asked for
    // ahead; none with 0, and then every listing is made by Take.
    CFindReadAhead(TFileFindJob& job, DWORD attributeMask, int helpers);
    // Stops the helpers (their current file is finished first) and frees
    // every listing nobody took.
    ~CFindReadAhead();
    CFindReadAhead(const CFindReadAhead&) = delete;
    CFindReadAhead& operator=(const CFindReadAhead&) = delete;

    // The helpers a walk gets on this machine: one per processor besides the
    // walk's own, at most eight; none on one processor. A walk that only
    // lists (`namesOnly`: no content test, masks of names alone) gets one
    // fewer: it lists folders itself while it waits, and a listing by name
    // is all system calls, so a thread more than the processors only takes
    // turns with the others.
    static int DefaultHelpers(bool namesOnly);
    static constexpr int MaxHelpers = 8;

    // Asks for the directories to be listed ahead, in this order, as far as
    // there is room: directories already asked for are passed by.
    void Ahead(const std::vector<TFindPending>& directories);
    // Whether there is room for more directories ahead.
    bool HasRoom();
    // The listing of the directory: the one made ahead (waiting for it while
    // a helper makes it), or one made now on the calling thread. A directory
    // with many files to search has them searched by every helper that is
    // free and by the caller while it waits; while a helper lists it, the
    // caller lists the next directories nobody has begun. `poll` is
    // called about every 50 ms while the walk waits; true from it stops the
    // wait and the listing is made no further.
    std::unique_ptr<TFindListing> Take(const Westring& directory, const std::shared_ptr<TFindFolder>& folder,
                                       bool (*poll)());

private:
    // Waiting: asked for, nobody has begun. Listing: one thread reads the
    // directory (and tests its files when there are few). Testing: the
    // entries are read and the content tests are shared out: any helper
    // with nothing else to do, and the walk waiting for the listing, take
    // the next untested file. Listed: done.
    enum class State { Waiting, Listing, Testing, Listed };
    struct TSlot {
        State state = State::Waiting;
        std::unique_ptr<TFindListing> listing;  // the directory's name is in it from the start
        std::vector<size_t> candidates;         // items whose content is to be tested
        std::atomic<size_t> nextCandidate{0};   // the next one nobody took
        size_t tested = 0;                      // under the lock
        int testers = 0;                        // threads testing now (under the lock)
        // A wide listing being read: its entries to examine, shared out
        // (null when none are); the rest as for the tests.
        std::vector<TFindExamine>* examine = nullptr;
        const FOLDER_NAMES* examineNames = nullptr;
        std::atomic<size_t> nextExamine{0};
        size_t examined = 0;
        int examiners = 0;
        bool examineBroken = false;
    };

    static unsigned __stdcall HelperRoutine(void* self);
    void Help();
    // The slot of the directory (under the lock), or -1.
    int FindSlot(const Westring& directory) const;
    void StartHelpers();
    // Lists the slot's directory (its state is Listing, the lock is not
    // held), then tests its files: alone when they are few, else shared out
    // among whoever is free. Returns with the lock held.
    void MakeListing(TSlot& slot, MaskExpression& mask, FOLDER_NAMES& names, std::unique_lock<std::mutex>& hold);
    // Takes untested files of a Testing slot until none is left (the lock is
    // held on entry and on return); the last tester out makes it Listed.
    void TestShare(TSlot& slot, std::unique_lock<std::mutex>& hold);
    // Shares out the examining of `work` (its first entry examined already)
    // among whoever is free and the caller, and waits for the last one out;
    // the lock is not held on entry and on return. False when an entry was
    // left unexamined (the walk was stopped, or memory ran short).
    bool ShareExamining(TSlot& slot, std::vector<TFindExamine>& work, const FOLDER_NAMES& names,
                        std::unique_lock<std::mutex>& hold);
    // Examines entries of the slot nobody took until none is left (the lock
    // is held on entry and on return).
    void ExamineShare(TSlot& slot, std::unique_lock<std::mutex>& hold);
    // Whether the slot has entries to examine nobody took (under the lock).
    static bool HasExamining(const TSlot& slot);
    // The first slot asked for that nobody has begun (under the lock), or null.
    TSlot* FirstWaiting();
    // A Testing slot with files nobody took (under the lock), or null.
    TSlot* SlotToShare();
    // The mask the walk's own thread tests with (made when first needed).
    MaskExpression& WalkMask();

    TFileFindJob& job;
    const DWORD attributeMask;
    const int helpers;
    const size_t room;  // at most this many listings outstanding

    std::mutex lock;
    std::condition_variable wake;    // helpers: a directory waits, or quit
    std::condition_variable listed;  // the walk: a listing was made
    std::vector<std::unique_ptr<TSlot>> slots;  // in the order asked
    bool quit = false;
    bool started = false;
    CWinHandle threads[MaxHelpers];
    std::unique_ptr<MaskExpression> walkMask;  // the walk's own, for the listings it makes
    FOLDER_NAMES walkNames;
};
