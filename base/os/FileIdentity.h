// Which file a path names, whatever the name: the volume and the file's index
// on it, and what a new file cannot take over from one removed (a file
// system may give a new file the index just freed): its owner and a mark no
// new file shares (the birth time, or where the file system keeps none the
// change time). Two drive letters onto one directory, a hard link and a
// symbolic link (followed) all lead to the same identity.
#pragma once

#include <cstdint>

#include "base/strings/Westring.h"
#include "platform/win32.h"

struct TFileIdentity {
    DWORD volume = 0;
    uint64_t index = 0;
    DWORD owner = 0;
    // 0: not known (a listing by names only, a system that never gives an
    // index again); the identity is then the volume and index.
    uint64_t mark = 0;

    // The same file: a new file that took the index of one examined is
    // another. Where either side knows no mark, the volume and index decide
    // (an identity of a file held open is enough so: its index is no other
    // file's while it is open).
    bool operator==(const TFileIdentity& other) const {
        return volume == other.volume && index == other.index &&
               (mark == 0 || other.mark == 0 || (owner == other.owner && mark == other.mark));
    }
    bool operator!=(const TFileIdentity& other) const { return !(*this == other); }
};

// The identity of a platform item, and the item (for the calls that take
// one) of an identity.
TFileIdentity IdentityOf(const FOLDER_ITEM& item);
FOLDER_ITEM FolderItemOfIdentity(const TFileIdentity& identity);

// The identity of the file or directory at the path. 0 or the Windows error.
DWORD GetFileIdentity(const Westring& path, TFileIdentity& identity);
// The identity of the file or directory open as `handle`. 0 or the error.
DWORD GetHandleIdentity(HANDLE handle, TFileIdentity& identity);
// Both paths can be identified and name the same file.
bool IsSameFile(const Westring& path1, const Westring& path2);
// True when the path, or a directory above it that exists, is the file or
// directory of the identity, whatever names lead there (a second drive letter,
// a link): what refuses copying or synchronising a tree into itself.
bool PathLiesInside(const TFileIdentity& tree, const Westring& path);
