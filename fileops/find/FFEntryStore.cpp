/*
 * Keeps found records in a pool of large regions obtained with VirtualAlloc and hands out pieces
 * by bumping a pointer. Each piece holds a TFoundPrefix, which records the folder identity,
 * followed by the entry whose name is the full path. FoundIn steps back from a record to find its
 * prefix. Empty drops the list before releasing the regions the records live in.
 */
#include "fileops/find/FFEntryStore.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "platform/win32.h"

FFEntryStore FoundList;
Westring LastFindMasks;
Westring LastFindText;

FFEntryStore::~FFEntryStore() {
    Empty();
}

namespace {

// What each record of the store carries before its head, in the same piece
// of the pool.
struct TFoundPrefix {
    TFileIdentity folder;
    bool known;
};

// The size of a region of the records' memory: a large page.
const size_t RegionBytes = size_t{2} << 20;

// The prefix size is rounded up to entry's alignment so the record that follows it is aligned.
// Example: a 20-byte prefix with 8-byte alignment takes 24 bytes.
const size_t PrefixBytes = (sizeof(TFoundPrefix) + alignof(entry) - 1) / alignof(entry) * alignof(entry);

TFoundPrefix* PrefixOf(const entry* record) {
    return reinterpret_cast<TFoundPrefix*>(const_cast<char*>(reinterpret_cast<const char*>(record)) - PrefixBytes);
}

}  // namespace

entry* FFEntryStore::AddFound(const entry& head, const Westring& path, const TFileIdentity* folder) {
    const int length = path.Length();
    // On a null piece nothing is constructed or added.
    char* piece = static_cast<char*>(Allocate(PrefixBytes + entry::EntryBytes(length)));
    if (piece == nullptr)
        return nullptr;
    auto* found = reinterpret_cast<entry*>(piece + PrefixBytes);
    TFoundPrefix* prefix = new (piece) TFoundPrefix();
    prefix->known = folder != nullptr;
    if (folder != nullptr)
        prefix->folder = *folder;
    // Copies the head's fields up to the name; the name is then filled from the path and
    // terminated.
    memcpy(static_cast<void*>(found), &head, offsetof(entry, name));
    memcpy(found->name, path.Data(), sizeof(char32_t) * size_t(length));
    found->name[length] = 0;
    Add(found);
    return found;
}

const TFileIdentity* FFEntryStore::FoundIn(const entry* record) {
    const TFoundPrefix* prefix = PrefixOf(record);
    return prefix->known ? &prefix->folder : nullptr;
}

void* FFEntryStore::Allocate(size_t bytes) {
    // Rounds the size up to 8, so 13 becomes 16.
    bytes = (bytes + 7) & ~size_t{7};
    if (next == nullptr || static_cast<size_t>(end - next) < bytes) {
        // A new region is a whole multiple of RegionBytes, so a 2.5 MiB request gets 4 MiB.
        // Whatever is left in the previous region is abandoned.
        const size_t size = (bytes + RegionBytes - 1) / RegionBytes * RegionBytes;
        auto* region = static_cast<char*>(VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        if (region == nullptr)
            return nullptr;
        try {
            // If the region cannot be recorded, it is freed at once so it does not leak.
            regions.emplace_back(region, size);
        } catch (...) {
            VirtualFree(region, 0, MEM_RELEASE);
            return nullptr;
        }
        next = region;
        end = region + size;
    }
    void* piece = next;
    next += bytes;
    return piece;
}

void FFEntryStore::Empty() {
    // The list is cleared first, because its pointers lead into the regions freed next.
    RemoveAll();
    for (const auto& region : regions)
        VirtualFree(region.first, 0, MEM_RELEASE);
    regions.clear();
    next = nullptr;
    end = nullptr;
}

uint64_t FFEntryStore::TotalSize() const {
    uint64_t total = 0;
    for (int i = 0; i < Count(); i++)
        total += At(i)->size;
    return total;
}
