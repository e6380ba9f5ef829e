// The system's text for a Windows error code, on one line, with the code.
#pragma once

#include "base/strings/Westring.h"

// The message of the code with its line breaks turned into single blanks,
// then " (" code ")".
Westring FormatSystemError(DWORD code);
// Why a file could not be opened, for a message that names it: "<name> is
// not a regular file" for a FIFO, a socket or a device the system refused
// to open for its contents, else FormatSystemError.
Westring FormatOpenError(DWORD code, const Westring& path);
