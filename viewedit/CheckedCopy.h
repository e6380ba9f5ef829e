// CCheckedCopy: the old contents of a file that is about to be written in
// place (its folder takes no new file to put in its place), copied to the
// temporary folder and read back to check them, so that a write that fails
// can put them back and leave the file as it was.
#pragma once

#include <cstdint>

#include "base/strings/Westring.h"

class CCheckedCopy {
public:
    explicit CCheckedCopy(const Westring& path);
    // The copy goes, unless Keep was called.
    ~CCheckedCopy();
    CCheckedCopy(const CCheckedCopy&) = delete;
    CCheckedCopy& operator=(const CCheckedCopy&) = delete;

    // Copies the file and compares the copy with it; 0 or the Windows error
    // (the contents differ: ERROR_WRITE_FAULT).
    uint32_t Take();
    // Writes the old contents back into the file itself; 0 or the error.
    uint32_t PutBack();
    // The copy stays (the old contents could not be put back); its path.
    const Westring& Keep() {
        kept = true;
        return copyPath;
    }

private:
    Westring path;
    Westring copyPath;
    bool made = false;
    bool kept = false;
};
