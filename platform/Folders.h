// Folders opened for a walk: what the tree operations (delete, copy, move)
// use so that they act on what is there now, not on a path read again later.
// Every call works relative to a folder already open and follows no link at
// any step: a link met is an entry of its own, examined and removed as itself.
// An entry is removed only when it is still the one the caller identified
// (volume and file index), so a folder swapped for another, or for a link,
// between a listing and a removal is left alone. Declared alike for every
// system; platform/posix/ builds them over openat and its relatives, the
// Windows side over handle opens that do not follow reparse points.
#pragma once

#include <string>
#include <vector>

// What a walk knows of one entry, read without following a link.
struct FOLDER_ITEM {
    std::basic_string<WCHAR> name;  // the name in the folder (its Windows form)
    DWORD attributes = 0;           // FILE_ATTRIBUTE_*; a link has REPARSE_POINT and never DIRECTORY
    ULONGLONG size = 0;             // 0 for folders and links
    FILETIME lastWrite = {0, 0};
    DWORD volume = 0;               // with `index`: which file this is,
    ULONGLONG index = 0;            // whatever name leads to it
    BOOL special = FALSE;           // a FIFO, socket or device: no contents to read
};

// What a step that met a link answers (681); not every SDK names it.
#ifndef ERROR_STOPPED_ON_SYMLINK
#define ERROR_STOPPED_ON_SYMLINK 681L
#endif
// Returned when an entry is no longer the one the caller identified.
#define ERROR_FOLDER_ITEM_CHANGED ERROR_FILE_INVALID

// The folder a path leads to, where a walk starts: the path is the one the
// user stands in, so links on the way are followed (a file there gives
// ERROR_DIRECTORY). Close with CloseHandle. INVALID_HANDLE_VALUE and the last
// error on failure.
HANDLE OpenFolderW(LPCWSTR lpPath);
// The subfolder `lpName` of an open folder, the walk's own step: a link there
// is not followed (ERROR_STOPPED_ON_SYMLINK), a file gives ERROR_DIRECTORY.
// ".." opens the folder's parent (the caller checks it is the one it came
// from).
HANDLE OpenFolderAtW(HANDLE hFolder, LPCWSTR lpName);
// The entry `lpName` of an open folder, or with a null name the folder itself.
BOOL GetFolderItemW(HANDLE hFolder, LPCWSTR lpName, FOLDER_ITEM* lpItem);
// Every entry of an open folder but "." and "..", read from the open folder.
BOOL ListFolderW(HANDLE hFolder, std::vector<FOLDER_ITEM>* lpItems);
// Removes the entry `lpName` of an open folder (an empty folder, a file, or a
// link as itself) when it is still the file of `dwVolume`/`ullIndex`; else
// fails with ERROR_FOLDER_ITEM_CHANGED. A read-only file fails with
// ERROR_ACCESS_DENIED unless `bEvenReadOnly`; a folder not empty with
// ERROR_DIR_NOT_EMPTY.
BOOL RemoveFolderItemW(HANDLE hFolder, LPCWSTR lpName, DWORD dwVolume, ULONGLONG ullIndex, BOOL bEvenReadOnly);
