// Conversions between 32-bit and 8-bit text through the console output code
// page, and the code page of 8-bit text files.
#pragma once

#include "base/strings/Westring.h"
#include "platform/win32.h"

// The console output code page; start-up keeps GetConsoleOutputCP() here.
// Until then it is UTF-8.
extern UINT ConsoleOutputCodePage;

// Mirror of the configured "TextCodePage" (0: the system ANSI code page); the
// configuration sets it when it reads the ini file.
extern int TextCodePageSetting;

Estring ToEstring(const Westring& text);
Estring ToEstring(const Estring& text);
Westring ToWestring(const Estring& text);
Westring ToWestring(const Westring& text);
Westring ToWestring(const char32_t* text);

// The code page of new and plain (ASCII) text: "TextCodePage", else the
// system ANSI code page, which is UTF-8 (65001) in a UTF-8 locale.
UINT GetTextCodePage();
// The 8-bit code page in which text that is not UTF-8 is shown and kept:
// "TextCodePage" when it names an 8-bit page, else the system ANSI code page
// when it is one, else 1252.
UINT GetFallbackCodePage();
// The 8-bit code page to read 8-bit text in when codePage is asked for: the
// page itself, or GetFallbackCodePage when it is UTF-8 (which is an encoding
// of its own, not an 8-bit page).
UINT EightBitCodePageFor(UINT codePage);
