// One tree of a synchroniser run: every file and directory below the root
// that passed the filters, keyed by its path relative to the root.
#pragma once

#include <cstdint>
#include <vector>

#include "base/containers/SortedCollection.h"
#include "base/strings/Estring.h"
#include "base/strings/Timestamp.h"
#include "base/strings/Westring.h"
#include "fileops/sync/DirectoryItem.h"
#include "fileops/sync/Synchronizer.h"
#include "ui/ProgressIndicatorThread.h"

// Ordered by path without regard to case, so that the two trees can be
// walked side by side; spellings that differ only in case all stay (a Linux
// tree may hold Src and src) and stand next to each other, exactly ordered.
class CSynchronizer::CDirectoryContents : public TSortedCollection<TDirectoryItem, Westring> {
public:
    CDirectoryContents(const char* label, const Westring& fileFilter, const Westring& directoryFilter);

    // Appends unsorted (as the reading does); Sort orders the list once at
    // the end. The item stays where it was made, for its identity to be
    // filled in when it is entered.
    TDirectoryItem* Append(const Westring& path, const TTimestamp& time, uint64_t size, uint32_t attributes,
                           const TFileIdentity& parent = TFileIdentity());

    int resolution;        // the finest time resolution class seen
    Estring label;         // "Source" or "Target"
    TProgressCount count;  // entries read so far (the progress window shows it)
    Westring fileFilter;
    Westring directoryFilter;
    // The root as the reading opened it (all zero when it could not).
    TFileIdentity root;
    // Folders that could not be opened or listed (the root as an empty
    // path), with the error: what lies below them is not known, so the
    // comparison may take nothing there for missing.
    struct TUnread {
        Westring path;
        DWORD error;
    };
    std::vector<TUnread> unread;
    // Whether `path` is an unread folder or lies below one.
    bool LiesUnread(const Westring& path) const;
    // Folders where another mount begins (a bind mount of the same file
    // system too), as every tree operation tells them: a copy goes into
    // them, a deletion does not.
    std::vector<Westring> mountPoints;
    // The mount point `path` is or lies below; null when none.
    const Westring* MountPointOf(const Westring& path) const;
    // Whether a mount point lies below the folder `path`.
    bool HoldsMountPoint(const Westring& path) const;

    // The order of the list: case-blind, then exact.
    static int ComparePaths(const Westring& a, const Westring& b);
    // The case-blind part of that order alone.
    static int ComparePathsNoCase(const Westring& a, const Westring& b);

protected:
    const Westring* KeyOf(const TDirectoryItem* item) override { return &item->path; }
    int CompareKeys(const Westring* a, const Westring* b) override { return ComparePaths(*a, *b); }
};
