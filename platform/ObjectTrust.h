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
// The doubts about the open file or folder `hObject`, read from the object
// itself whatever path led to it; 0 when none.
BOOL GetObjectDoubtsW(HANDLE hObject, LPDWORD lpDoubts);
