// Paths the user types in the system's own form. The program names files by
// drive paths, while a user of the system underneath writes its own paths
// where a path is asked for (on Linux an absolute POSIX path): such a path
// goes to the drive whose folder holds it.
#pragma once

#include "base/strings/Westring.h"

enum {
    SystemPathNone = 0,      // no path of the system's own form: `path` is the text itself
    SystemPathOnDrive = 1,   // `path` is the drive path of the drive whose folder holds it
    SystemPathNoDrive = -1,  // such a path, but no drive holds it: `path` is the text itself
};
// What `typed` is, and in `path` the path to use for it.
int DrivePathOfSystemPath(const Westring& typed, Westring& path);
