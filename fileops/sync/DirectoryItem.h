// One entry of a tree read by the synchroniser, as it was when read: what a
// later removal or overwrite checks the entry against, so that nothing is
// removed or written over that changed since the plan was made.
#pragma once

#include <cstdint>

#include "base/os/FileIdentity.h"
#include "base/strings/Timestamp.h"
#include "base/strings/Westring.h"
#include "fileops/sync/Synchronizer.h"

struct CSynchronizer::TDirectoryItem {
    static const uint32_t AttrDirectory = 0x10;
    static const uint32_t AttrReparsePoint = 0x400;

    Westring path;  // below the root, components joined by "\"
    TTimestamp time;
    uint64_t size = 0;
    // A link has the reparse-point bit and never the directory bit, whatever
    // it leads to: it is an entry like a file, copied and removed as itself.
    uint32_t attributes = 0;
    // The entry itself (a link as itself, not what it leads to; all zero when
    // it could not be read) and the directory it was listed in.
    TFileIdentity identity;
    TFileIdentity parent;

    bool IsDirectory() const { return (attributes & AttrDirectory) != 0; }
};
