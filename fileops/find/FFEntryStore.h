// FFEntryStore: the files a find found, as `entry` records whose name is the
// full path.
//
// The records live in the store's own memory pool, so that a search with many
// hits costs no allocation per hit and emptying the list is one pool reset.
// Removing a record from the list frees nothing. One global store, the found
// list, outlives the File Find window, so that the window can reopen on the
// previous results; the last masks and search text typed there stay beside it.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "base/containers/ObjectStore.h"
#include "base/io/Entry.h"
#include "base/os/FileIdentity.h"
#include "base/strings/Westring.h"

// What a folder's record in the found list holds in place of a match offset
// when the search did not search that folder. (A file's record holds -3 when
// the file could not be opened, FileTextUnreadable.)
const int64_t FoundNotEntered = -3;  // it could not be opened or read
const int64_t FoundChanged = -4;     // it is not the folder its parent listed any more
const int64_t FoundLoop = -5;        // a mount of a folder the search is inside

class FFEntryStore : public TObjectStore<entry> {
public:
    FFEntryStore() = default;
    ~FFEntryStore() override;
    FFEntryStore(const FFEntryStore&) = delete;
    FFEntryStore& operator=(const FFEntryStore&) = delete;

    // A copy of the record's head with the path as its name, from the pool and
    // appended; null when memory is short (nothing is appended then). With
    // `folder`, the identity of the folder the search listed it in.
    entry* AddFound(const entry& head, const Westring& path, const TFileIdentity* folder = nullptr);
    // The folder a record of this store was found in, as AddFound was told;
    // null when it was not told.
    static const TFileIdentity* FoundIn(const entry* record);
    // Forgets every record and releases their memory.
    void Empty();
    // The sum of the sizes of all records.
    uint64_t TotalSize() const;

protected:
    void DeleteItem(entry*) override {}

private:
    // Bytes from the records' memory, on an 8-byte boundary; null when the
    // system has none.
    void* Allocate(size_t bytes);

    // The records' memory: regions of whole large pages, so that a long
    // list costs a fault per large page where the system offers them
    // rather than one per page; the records are bump-allocated in them.
    std::vector<std::pair<char*, size_t>> regions;
    char* next = nullptr;
    char* end = nullptr;
};

// The found list of the File Find window, and what was last typed in its
// masks and text fields.
extern FFEntryStore FoundList;
extern Westring LastFindMasks;
extern Westring LastFindText;
