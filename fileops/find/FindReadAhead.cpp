#include "fileops/find/FindReadAhead.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <new>

#include "base/io/DirScanner.h"
#include "base/mask/MaskExpression.h"
#include "base/os/FolderWalk.h"
#include "base/os/Threads.h"
#include "base/strings/Str32.h"
#include "fileops/FileContainsText.h"
#include "fileops/find/FileFindJob.h"
#include "fileops/find/SearchFileForText.h"

namespace {

const uint16_t AttributeDirectory = 0x10;

// Listings ahead per helper: enough that a helper never waits for the walk
// to ask, few enough that a tree of huge directories holds only a handful.
const size_t ListingsPerHelper = 4;

// A directory with more files to test than this shares the tests out among
// the helpers; with fewer, handing them round costs more than it saves.
const size_t ShareTestsFrom = 8;

// A listing by name with more entries to examine than this has them
// examined by whoever is free besides the one who reads it (a wide folder,
// such as a root holding a thousand folders, is otherwise examined on one
// thread while the others wait for the folders it will list).
const size_t ShareExamineFrom = 256;

// Examines the entries of `work` (ExamineFindEntry) on several threads;
// false when the walk was stopped part-way or memory ran short.
using ShareExamine = std::function<bool(std::vector<TFindExamine>& work, const FOLDER_NAMES& names)>;

// Reads the directory of `listing` into it, testing each entry against the
// masks. The files the masks took whose content is to be tested are added
// to `candidates` (by their place in the listing) when it is given, else
// tested here. With `share`, a wide listing by name has its entries
// examined through it. False when the walk was stopped part-way.
bool ReadListing(TFileFindJob& job, TFindListing& listing, DWORD attributeMask, MaskExpression& mask,
                 FOLDER_NAMES& names, std::vector<size_t>* candidates, const ShareExamine* share);

void TestItem(TFileFindJob& job, TFindListing& listing, size_t index) {
    const TCONFIG& config = *job.config;
    TFindListing::TItem& at = listing.items[index];
    Westring path = AddTrailingBackslash(listing.directory);
    path += Westring(at.record->name);
    // Opened relative to the folder listed, while the listing holds it: a
    // tree deeper than any path is searched to the bottom.
    at.result = listing.handle != INVALID_HANDLE_VALUE
                    ? FileContainsTextAt(listing.handle, Westring(at.record->name), path, *job.text,
                                         config.FFCase != 0, config.FFWholeWord != 0)
                    : FileContainsText(path, *job.text, config.FFCase != 0, config.FFWholeWord != 0);
}

// Whether the masks read nothing but names: then an entry is tested by the
// name the listing gives, and only the entries the walk keeps are examined
// (a search by name over a big tree looks at few of them). A mask that
// calls a function (%size, %attrib, %search ...) wants every entry whole.
bool MasksReadNamesOnly(const Westring& masks) {
    for (int i = 0; i < masks.Length(); i++) {
        if (masks[i] == U'%')
            return false;
    }
    return true;
}

// A record that holds only a name, for testing the masks against names
// before anything else of the entry is known.
class CNameRecord {
public:
    // The record with the name the listing gave (UTF-16, zero-ended).
    const entry* With(const WCHAR* name) {
        int length = 0;
        while (name[length] != 0)
            length++;
        const size_t bytes = entry::EntryBytes(length);
        if (space.size() * sizeof(uint64_t) < bytes)
            space.assign(bytes / sizeof(uint64_t) + 1, 0);
        auto* record = reinterpret_cast<entry*>(space.data());
        char32_t* out = record->name;
        for (int i = 0; i < length; i++) {
            char32_t unit = name[i];
            if (unit >= 0xD800 && unit < 0xDC00 && name[i + 1] >= 0xDC00 && name[i + 1] < 0xE000) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (name[i + 1] - 0xDC00);
                i++;
            }
            *out++ = unit;
        }
        *out = 0;
        return record;
    }

private:
    std::vector<uint64_t> space;  // zero: no size, time or attributes
};

// Frees the records of examined entries nobody took over.
class CExaminedRecords {
public:
    explicit CExaminedRecords(std::vector<TFindExamine>& work) : work(work) {}
    ~CExaminedRecords() {
        for (TFindExamine& at : work)
            entry::Free(at.item.record);
    }
    CExaminedRecords(const CExaminedRecords&) = delete;
    CExaminedRecords& operator=(const CExaminedRecords&) = delete;

private:
    std::vector<TFindExamine>& work;
};

bool ReadListing(TFileFindJob& job, TFindListing& listing, DWORD attributeMask, MaskExpression& mask,
                 FOLDER_NAMES& names, std::vector<size_t>* candidates, const ShareExamine* share) {
    const TCONFIG& config = *job.config;
    const bool testing = !job.text->IsEmpty();
    const bool byName = MasksReadNamesOnly(*job.masks);
    DWORD error = job.folders->Open(*listing.folder, listing.handle, &listing.identity);
    if (error == 0 && !ReadFolderNamesW(listing.handle, &names)) {
        error = GetLastError();
    }
    if (error != 0) {
        // Out of descriptors on a helper (the listings ahead hold some): the
        // walk lists the directory again itself.
        if (error == ERROR_TOO_MANY_OPEN_FILES && candidates != nullptr)
            return false;
        // A directory removed since it was seen is no failure.
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            listing.error = error;
        return true;
    }
    // First the entries to examine, by name alone when the masks read only
    // names; then each one examined; then the ones kept, in the order the
    // system delivered them.
    std::vector<TFindExamine> work;
    CExaminedRecords owned(work);
    CNameRecord named;
    for (DWORD i = 0; i < static_cast<DWORD>(names.starts.size()); i++) {
        if (job.stop != 0)
            return false;
        int matched = 0;
        if (byName) {
            const BYTE kind = names.kinds[i];
            // What the walk would go down into must be examined, whatever its name.
            const bool descends = config.FFRecurse && (kind == FOLDER_KIND_FOLDER || kind == FOLDER_KIND_UNKNOWN ||
                                                       (kind == FOLDER_KIND_LINK && config.FFFollowLinks));
            matched = mask.Evaluate(job.masks->Data(), named.With(names.units.data() + names.starts[i]));
            if (matched < 1 && !descends)
                continue;
        }
        TFindExamine at;
        at.index = i;
        at.item.matched = matched;
        work.push_back(at);
    }
    size_t from = 0;
    if (byName && share != nullptr && work.size() >= ShareExamineFrom) {
        // The first one here: it tells the listing what it needs to know of
        // the folder before several threads examine it at once.
        ExamineFindEntry(job, listing, names, attributeMask, work[0]);
        if (!(*share)(work, names))
            return false;
        from = work.size();
    }
    for (size_t k = from; k < work.size(); k++) {
        if (job.stop != 0)
            return false;
        ExamineFindEntry(job, listing, names, attributeMask, work[k]);
    }
    for (TFindExamine& examined : work) {
        if (job.stop != 0)
            return false;
        if (examined.item.record == nullptr)
            continue;
        listing.items.push_back(examined.item);
        examined.item.record = nullptr;
        TFindListing::TItem& at = listing.items.back();
        if (!byName)
            at.matched = mask.Match(*job.masks, listing.directory, at.record);
        if (at.matched >= 1 && testing && (at.record->attributes & AttributeDirectory) == 0) {
            if (candidates != nullptr)
                candidates->push_back(listing.items.size() - 1);
            else
                TestItem(job, listing, listing.items.size() - 1);
        }
    }
    return true;
}

}  // namespace

void ExamineFindEntry(const TFileFindJob& job, const TFindListing& listing, const FOLDER_NAMES& names,
                      DWORD attributeMask, TFindExamine& at) {
    const TCONFIG& config = *job.config;
    WIN32_FIND_DATAW data;
    // What the walk needs to go down comes with the data where the system
    // can tell it from the same look.
    FOLDER_ITEM found;
    BOOL foundKnown = FALSE;
    // Gone since the folder was read: not there now.
    if (!GetFolderNameDataItemW(listing.handle, &names, at.index, &data, config.FFRecurse ? &found : nullptr,
                                &foundKnown))
        return;
    if (!CDirScanner::AcceptsAttributes(attributeMask, data.dwFileAttributes))
        return;
    TFindListing::TItem& added = at.item;
    if (config.FFRecurse && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        // Whether to go down is the walk's own call, on what stands there
        // now, its link not followed: a folder (entered only while it is
        // this one), or a link, followed only when asked.
        if (!foundKnown && !GetFolderItemW(listing.handle, names.units.data() + names.starts[at.index], &found))
            return;
        const TFolderItem seen = FolderItemOf(found);
        added.throughLink = seen.IsLink();
        added.descend = seen.IsFolder() || (seen.IsLink() && config.FFFollowLinks);
        added.mountPoint = seen.IsMountPointIn(listing.identity);
        added.identity = seen.identity;
    }
    entry* item = CDirScanner::NewRecord(data);
    if (item == nullptr)
        throw std::bad_alloc();
    added.record = item;
}

TFindListing::~TFindListing() {
    for (TItem& item : items)
        entry::Free(item.record);
    if (handle != INVALID_HANDLE_VALUE)
        CloseHandle(handle);
}

HANDLE TFindListing::ReleaseHandle() {
    HANDLE held = handle;
    handle = INVALID_HANDLE_VALUE;
    return held;
}

namespace {

std::unique_ptr<TFindListing> ListWith(TFileFindJob& job, const Westring& directory,
                                       const std::shared_ptr<TFindFolder>& folder, DWORD attributeMask,
                                       MaskExpression& mask, FOLDER_NAMES& names) {
    auto listing = std::make_unique<TFindListing>();
    listing->directory = directory;
    listing->folder = folder;
    listing->complete = ReadListing(job, *listing, attributeMask, mask, names, nullptr, nullptr);
    return listing;
}

}  // namespace

std::unique_ptr<TFindListing> ListFindDirectory(TFileFindJob& job, const Westring& directory,
                                               const std::shared_ptr<TFindFolder>& folder, DWORD attributeMask) {
    MaskExpression mask;
    FOLDER_NAMES names;
    return ListWith(job, directory, folder, attributeMask, mask, names);
}

CFindReadAhead::CFindReadAhead(TFileFindJob& job, DWORD attributeMask, int helpers)
    : job(job), attributeMask(attributeMask), helpers(std::max(0, std::min(helpers, MaxHelpers))),
      room(ListingsPerHelper * static_cast<size_t>(std::max(0, std::min(helpers, MaxHelpers)))) {}

CFindReadAhead::~CFindReadAhead() {
    {
        std::lock_guard<std::mutex> hold(lock);
        quit = true;
    }
    wake.notify_all();
    for (CWinHandle& thread : threads) {
        if (thread.IsValid())
            thread.WaitAndClose();
    }
}

bool FindListsNamesOnly(const TFileFindJob& job) {
    return job.text->IsEmpty() && MasksReadNamesOnly(*job.masks);
}

int CFindReadAhead::DefaultHelpers(bool namesOnly) {
    // The processors this process may use, not all the machine has: more
    // helpers than those only take turns and slow the walk down.
    const int processors = UsableProcessorCount();
    if (processors <= 1)
        return 0;
    // A walk that only lists reads folders itself while it waits (Take):
    // with it, one thread per processor.
    return std::min(namesOnly ? processors - 1 : processors, static_cast<int>(MaxHelpers));
}

namespace {

// The paths of one walk share their start: they are told apart soonest from
// the end, and most at once by their length.
bool SamePath(const Westring& a, const Westring& b) {
    int length = a.Length();
    if (length != b.Length())
        return false;
    const char32_t* x = a.Data();
    const char32_t* y = b.Data();
    while (length > 0 && x[length - 1] == y[length - 1])
        length--;
    return length == 0;
}

}  // namespace

int CFindReadAhead::FindSlot(const Westring& directory) const {
    for (size_t i = 0; i < slots.size(); i++) {
        if (SamePath(slots[i]->listing->directory, directory))
            return static_cast<int>(i);
    }
    return -1;
}

void CFindReadAhead::StartHelpers() {
    started = true;
    for (int i = 0; i < helpers; i++)
        threads[i].Reset(StartThread(HelperRoutine, this));
}

bool CFindReadAhead::HasRoom() {
    std::lock_guard<std::mutex> hold(lock);
    return slots.size() < room;
}

void CFindReadAhead::Ahead(const std::vector<TFindPending>& directories) {
    if (helpers == 0)
        return;
    int added = 0;
    {
        std::lock_guard<std::mutex> hold(lock);
        for (const TFindPending& pending : directories) {
            if (slots.size() >= room)
                break;
            if (FindSlot(*pending.directory) >= 0)
                continue;
            auto slot = std::make_unique<TSlot>();
            slot->listing = std::make_unique<TFindListing>();
            slot->listing->directory = *pending.directory;
            slot->listing->folder = pending.folder;
            slots.push_back(std::move(slot));
            added++;
        }
        if (added > 0 && !started)
            StartHelpers();
    }
    // One helper for each new directory: the walk usually adds one as it
    // takes one, and waking every helper for it costs each of them a trip
    // through the scheduler for nothing. A busy helper looks for waiting
    // directories before it sleeps again, so none is left behind.
    if (added >= helpers) {
        wake.notify_all();
    } else {
        for (int i = 0; i < added; i++)
            wake.notify_one();
    }
}

MaskExpression& CFindReadAhead::WalkMask() {
    if (walkMask == nullptr)
        walkMask = std::make_unique<MaskExpression>();
    return *walkMask;
}

std::unique_ptr<TFindListing> CFindReadAhead::Take(const Westring& directory,
                                                   const std::shared_ptr<TFindFolder>& folder, bool (*poll)()) {
    if (helpers == 0) {
        // The walk alone: one compiled mask and one set of listing buffers
        // serve every folder, as they serve each helper.
        return ListWith(job, directory, folder, attributeMask, WalkMask(), walkNames);
    }
    std::unique_lock<std::mutex> hold(lock);
    int at = FindSlot(directory);
    if (at < 0) {
        // Not asked for: listed here, with the helpers' help for its files.
        auto slot = std::make_unique<TSlot>();
        slot->listing = std::make_unique<TFindListing>();
        slot->listing->directory = directory;
        slot->listing->folder = folder;
        slots.push_back(std::move(slot));
        at = static_cast<int>(slots.size()) - 1;
    }
    TSlot* slot = slots[at].get();
    if (slot->state == State::Waiting) {
        // Not begun: made here, without waiting for a helper to be free.
        slot->state = State::Listing;
        MakeListing(*slot, WalkMask(), walkNames, hold);
    }
    while (slot->state != State::Listed) {
        // While it waits, the walk examines entries and tests files of the
        // directory too.
        if (HasExamining(*slot)) {
            ExamineShare(*slot, hold);
            continue;
        }
        if (slot->state == State::Testing && slot->nextCandidate.load() < slot->candidates.size()) {
            TestShare(*slot, hold);
            continue;
        }
        // ... or lists a directory further on that nobody has begun: on two
        // processors the walk and one helper then both read all the time,
        // where the walk would sleep until the helper is done and the helper
        // would sleep until the walk asks again.
        if (job.stop == 0) {
            if (TSlot* further = FirstWaiting()) {
                further->state = State::Listing;
                MakeListing(*further, WalkMask(), walkNames, hold);
                continue;
            }
        }
        listed.wait_for(hold, std::chrono::milliseconds(50));
        if (slot->state == State::Listed)
            break;
        if (job.stop != 0)
            return nullptr;
        if (poll != nullptr) {
            // The keyboard is looked at without the lock: the helpers go on.
            hold.unlock();
            const bool broken = poll();
            hold.lock();
            if (broken && slot->state != State::Listed)
                return nullptr;
        }
    }
    std::unique_ptr<TFindListing> listing = std::move(slot->listing);
    for (size_t i = 0; i < slots.size(); i++) {
        if (slots[i].get() == slot) {
            slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    return listing;
}

void CFindReadAhead::MakeListing(TSlot& slot, MaskExpression& mask, FOLDER_NAMES& names,
                                 std::unique_lock<std::mutex>& hold) {
    TFindListing& listing = *slot.listing;
    hold.unlock();
    bool read = false;
    const ShareExamine share = [&](std::vector<TFindExamine>& work, const FOLDER_NAMES& listed) {
        return ShareExamining(slot, work, listed, hold);
    };
    try {
        read = ReadListing(job, listing, attributeMask, mask, names, &slot.candidates, helpers > 0 ? &share : nullptr);
    } catch (...) {
        // Short of memory: the listing stays incomplete, as a stopped one
        // does, and the walk lists the directory again itself.
        slot.candidates.clear();
    }
    if (!read) {
        slot.candidates.clear();
    } else if (slot.candidates.size() < ShareTestsFrom) {
        try {
            for (size_t index : slot.candidates) {
                if (job.stop != 0) {
                    read = false;
                    break;
                }
                TestItem(job, listing, index);
            }
        } catch (...) {
            read = false;
        }
        slot.candidates.clear();
    }
    listing.complete = read;
    hold.lock();
    if (slot.candidates.empty()) {
        slot.state = State::Listed;
        listed.notify_all();
        return;
    }
    slot.state = State::Testing;
    if (!started)
        StartHelpers();
    wake.notify_all();
    listed.notify_all();  // the walk, when it waits for this directory, helps
    TestShare(slot, hold);
}

void CFindReadAhead::TestShare(TSlot& slot, std::unique_lock<std::mutex>& hold) {
    slot.testers++;
    hold.unlock();
    size_t tested = 0;
    bool whole = true;
    const size_t count = slot.candidates.size();
    for (size_t next; (next = slot.nextCandidate.fetch_add(1)) < count; tested++) {
        if (job.stop != 0) {
            whole = false;
            continue;
        }
        try {
            TestItem(job, *slot.listing, slot.candidates[next]);
        } catch (...) {
            whole = false;
        }
    }
    hold.lock();
    if (!whole)
        slot.listing->complete = false;
    slot.tested += tested;
    // The last one out: nobody touches the slot after this.
    if (--slot.testers == 0 && slot.tested == count) {
        slot.state = State::Listed;
        listed.notify_all();
    }
}

bool CFindReadAhead::ShareExamining(TSlot& slot, std::vector<TFindExamine>& work, const FOLDER_NAMES& names,
                                    std::unique_lock<std::mutex>& hold) {
    hold.lock();
    // The first entry was examined by the caller.
    slot.examine = &work;
    slot.examineNames = &names;
    slot.nextExamine = 1;
    slot.examined = 1;
    slot.examineBroken = false;
    if (!started)
        StartHelpers();
    wake.notify_all();
    listed.notify_all();  // the walk, when it waits for this directory, helps
    ExamineShare(slot, hold);
    while (slot.examiners > 0 || slot.examined < work.size())
        listed.wait(hold);
    slot.examine = nullptr;
    slot.examineNames = nullptr;
    const bool whole = !slot.examineBroken;
    hold.unlock();
    return whole;
}

void CFindReadAhead::ExamineShare(TSlot& slot, std::unique_lock<std::mutex>& hold) {
    slot.examiners++;
    std::vector<TFindExamine>& work = *slot.examine;
    const FOLDER_NAMES& names = *slot.examineNames;
    hold.unlock();
    size_t examined = 0;
    bool whole = true;
    for (size_t next; (next = slot.nextExamine.fetch_add(1)) < work.size(); examined++) {
        if (job.stop != 0) {
            whole = false;
            continue;
        }
        try {
            ExamineFindEntry(job, *slot.listing, names, attributeMask, work[next]);
        } catch (...) {
            whole = false;
        }
    }
    hold.lock();
    if (!whole)
        slot.examineBroken = true;
    slot.examined += examined;
    if (--slot.examiners == 0 && slot.examined >= work.size())
        listed.notify_all();  // the one who reads the folder waits for the last one out
}

bool CFindReadAhead::HasExamining(const TSlot& slot) {
    return slot.examine != nullptr && slot.nextExamine.load() < slot.examine->size();
}

CFindReadAhead::TSlot* CFindReadAhead::FirstWaiting() {
    for (auto& candidate : slots) {
        if (candidate->state == State::Waiting)
            return candidate.get();
    }
    return nullptr;
}

CFindReadAhead::TSlot* CFindReadAhead::SlotToShare() {
    for (auto& candidate : slots) {
        if (candidate->state == State::Testing && candidate->nextCandidate.load() < candidate->candidates.size())
            return candidate.get();
    }
    return nullptr;
}

unsigned __stdcall CFindReadAhead::HelperRoutine(void* self) {
    static_cast<CFindReadAhead*>(self)->Help();
    return 0;
}

void CFindReadAhead::Help() {
    // Only the walk looks at the keyboard; a helper stops when the walk is
    // stopped or a break was asked for.
    SetSearchEscapePolling(false);
    MaskExpression mask;
    FOLDER_NAMES names;
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
        TSlot* waiting = nullptr;
        TSlot* sharing = nullptr;
        TSlot* examining = nullptr;
        wake.wait(hold, [&] {
            if (quit)
                return true;
            // The entries of a wide folder first: its reader waits for them.
            for (auto& candidate : slots) {
                if (HasExamining(*candidate)) {
                    examining = candidate.get();
                    return true;
                }
            }
            // Files of a directory already read first: the walk may be
            // waiting for them.
            sharing = SlotToShare();
            if (sharing != nullptr)
                return true;
            waiting = FirstWaiting();
            return waiting != nullptr;
        });
        if (quit)
            return;
        if (examining != nullptr) {
            ExamineShare(*examining, hold);
        } else if (sharing != nullptr) {
            TestShare(*sharing, hold);
        } else {
            waiting->state = State::Listing;
            MakeListing(*waiting, mask, names, hold);
        }
    }
}
