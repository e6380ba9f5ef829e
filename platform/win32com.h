#pragma once

// The COM part of the API and the shell's objects (shortcuts). On Windows
// their system headers are most of what the rest of the API's headers come
// to, and a source reads them with every other header it reads (the
// precompiled header the Windows build loads into each source grew two and a
// half times with them): only the sources that make shell objects include
// this.
#include "platform/win32.h"

#ifdef _WIN32
#include <objbase.h>
#include <shlobj.h>
#include <shlguid.h>
#else
#include "platform/posix/W32Com.h"
#endif
