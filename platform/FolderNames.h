// Reading a folder by names first: a walk that wants most entries for their
// names alone (find by name) reads an open folder's names and kinds as the
// listing gives them, examines only the entries it keeps, and opens each
// subfolder relative to its parent (platform/Folders.h), so that it reaches
// folders deeper than any path the system takes. Declared alike for every
// system; platform/posix/Folders.cpp builds them over getdents64 and statx,
// platform/WindowsFolderNames.cpp over the folder handle's listing.
#pragma once

#include <vector>

#include "platform/win32.h"

// What the listing alone tells of an entry.
#define FOLDER_KIND_FILE 0     // neither a folder nor a link
#define FOLDER_KIND_FOLDER 1
#define FOLDER_KIND_LINK 2
#define FOLDER_KIND_UNKNOWN 3  // the listing does not say: examine it

struct FOLDER_NAMES {
    std::vector<WCHAR> units;   // each name's Windows form, ended by a zero unit, back to back
    std::vector<DWORD> starts;  // where each name begins in `units`
    std::vector<BYTE> kinds;    // FOLDER_KIND_* of each name
    // What the system side keeps to examine an entry of this listing later
    // (the names as it spells them, or the records its listing gave).
    std::vector<char> system;
    std::vector<DWORD> systemStarts;
    // What the system side learnt of the folder; it may learn more when an
    // entry is examined (GetFolderNameDataW), hence mutable.
    mutable DWORD flags = 0;

    void Clear() {
        units.clear();
        starts.clear();
        kinds.clear();
        system.clear();
        systemStarts.clear();
        flags = 0;
    }
};

// Every entry of an open folder but "." and "..", by name and kind, in the
// order the folder gives them; the buffers are reused. The handle is read
// from the start: one listing reads it at a time. A folder whose
// entries cannot be examined (listed but not searched) fails with
// ERROR_ACCESS_DENIED.
BOOL ReadFolderNamesW(HANDLE hFolder, FOLDER_NAMES* lpNames);
// The entry `dwIndex` of a listing ReadFolderNamesW read from this folder,
// as a directory search reports it (its link not followed). Fails with
// ERROR_FILE_NOT_FOUND when it has gone since.
BOOL GetFolderNameDataW(HANDLE hFolder, const FOLDER_NAMES* lpNames, DWORD dwIndex, WIN32_FIND_DATAW* lpData);
// The same, and with `lpItem` what GetFolderItemW says of that entry, taken
// from the same look at it where the system's side has all it needs there
// (*lpItemKnown TRUE; one examine where a walk that goes down into a folder
// would make two); else *lpItemKnown is FALSE and the caller asks
// GetFolderItemW itself.
BOOL GetFolderNameDataItemW(HANDLE hFolder, const FOLDER_NAMES* lpNames, DWORD dwIndex, WIN32_FIND_DATAW* lpData,
                            FOLDER_ITEM* lpItem, BOOL* lpItemKnown);
// The subfolder `lpName` of an open folder with a link there followed: for
// a walk told to follow links. A file gives ERROR_DIRECTORY.
HANDLE OpenFolderFollowingAtW(HANDLE hFolder, LPCWSTR lpName);
