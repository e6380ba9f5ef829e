// Whether what an open file or folder says may be taken as the user's own:
// commands and settings are read only from files nobody else may have
// written. Declared alike for every system; platform/posix/Security.cpp
// reads the owner and mode, the Windows side the owner of the security
// descriptor.
#pragma once

#include "platform/win32.h"

// What makes an open file or folder unfit to take commands or settings from:
// another may change what it says.
#define OBJECT_DOUBT_OWNER 0x1     // it belongs to neither the calling user nor the system's administrator
#define OBJECT_DOUBT_WRITABLE 0x2  // its group or others may write it (not judged on Windows)
// What makes the way to a file unfit (OpenTrustedFileW).
#define OBJECT_DOUBT_FOLDER_OWNER 0x4     // a folder holding its name belongs to neither
#define OBJECT_DOUBT_FOLDER_WRITABLE 0x8  // another than its owner may write such a folder
#define OBJECT_DOUBT_LINK_OWNER 0x10      // a link on the way belongs to neither
#define OBJECT_DOUBT_WAY_OWNER 0x20       // a folder on the way from the root belongs to neither
#define OBJECT_DOUBT_WAY_WRITABLE 0x40    // another may write a folder on the way (without the sticky bit)
// The doubts about the open file or folder `hObject`, read from the object
// itself whatever path led to it; 0 when none.
BOOL GetObjectDoubtsW(HANDLE hObject, LPDWORD lpDoubts);
// Opens the file `lpPath` for reading commands or settings from it. The
// links on the way are followed as the system follows them, each judged by
// its owner as it was met; the folder holding the name, and the one holding
// the name each link at the end leads to, are judged by owner and by who may
// write them; every folder on the way from the root of the file system
// (those a link leads through too) is judged by owner and by who may
// rename what it holds (a folder with the sticky bit lets nobody rename
// another's entry); each is judged as it was opened on the way down and the
// file on what was opened, never by a name again. `lpDoubts` gets every doubt found (the file's own among them);
// INVALID_HANDLE_VALUE and the last error when it cannot be opened. (On
// Windows the owners are judged, of the folder, a link at the name and the
// file.)
HANDLE OpenTrustedFileW(LPCWSTR lpPath, LPDWORD lpDoubts);
