// Internal to the POSIX layer: what a test sets to watch the listing of an
// open folder (ListFolderW, ListFolderForRemovalW) share its examines with
// the helper thread, and to change the folder between the reading of its
// names and their examining.
#pragma once

#include <cstddef>

namespace w32 {

struct TListingHooks {
    // The entries to examine from which a listing shares them with the
    // helper thread.
    size_t shareFrom = 0;
    // Called on the listing's thread once the names are read and before any
    // entry is examined.
    void (*namesRead)(void* context) = nullptr;
    // Called before a thread examines a run of entries; `helper` tells the
    // helper thread from the listing's own.
    void (*runTaken)(void* context, bool helper) = nullptr;
    void* context = nullptr;
};

// Installs the hooks a listing started from now on uses (null: none, the
// program's own threshold); they must outlive every listing that took them.
// Returns the ones replaced.
const TListingHooks* SetListingHooks(const TListingHooks* hooks);

}  // namespace w32
