// CCheckedCopy: the old contents of a file that is about to be written in
// place (its folder takes no new file to put in its place), copied to the
// temporary folder and read back to check them, so that a write that fails
// can put them back and leave the file as it was.
#pragma once

#include <cstdint>

#include "base/os/FileIdentity.h"
#include "base/os/FolderWalk.h"
#include "base/strings/Westring.h"

class CCheckedCopy {
public:
    // The file at `path` (its last name not followed) that must be the file
    // of `identity` whenever it is read or written.
    CCheckedCopy(const Westring& path, const TFileIdentity& identity);
    // The copy goes, unless Keep was called.
    ~CCheckedCopy();
    CCheckedCopy(const CCheckedCopy&) = delete;
    CCheckedCopy& operator=(const CCheckedCopy&) = delete;

    // The file is the entry of the folder `folder` stands in, opened again
    // through that walk (never by the path) for every read and write: for a
    // caller that examined it there. 0 or the error.
    uint32_t UseFolder(const CFolderWalk& folder) { return fileFolder.OpenAgain(folder); }
    // Copies the file and compares the copy with it; 0 or the Windows error
    // (the contents differ: ERROR_WRITE_FAULT).
    uint32_t Take();
    // Writes the old contents back into the file itself; 0 or the error.
    uint32_t PutBack();
    // The file itself opened for writing, relative to its folder, when it is
    // still the file of the identity: the handle, or INVALID_HANDLE_VALUE
    // with `error` set (ERROR_FILE_INVALID for another file there).
    HANDLE OpenFile(bool write, uint32_t& error);
    // The copy stays (the old contents could not be put back); its path.
    const Westring& Keep() {
        kept = true;
        return copyPath;
    }

private:
    Westring path;
    TFileIdentity identity;
    CFolderWalk fileFolder;  // the folder that holds the file
    CFolderWalk copyFolder;  // the folder that holds the copy
    Westring copyPath;
    TFolderItem copy;
    bool made = false;
    bool kept = false;
};
