// The input a pseudo console's programs left unread, taken back when the
// program that was started on it has ended. Keys typed ahead go to the
// child's terminal as on any terminal; those it never read belong to the
// program that reads the keyboard next (the panels), as a shell's
// typed-ahead keys do. Not of the Win32 API: a Windows pseudo console keeps
// what its programs did not read inside itself, and no call gives it back.
#pragma once

#include <string>

#include "platform/win32.h"

#ifdef _WIN32
inline bool TakeBackPseudoConsoleInput(HPCON, std::string&) {
    return false;
}
#else
// Stops passing the console's input handle on to its terminal, and adds to
// `unread` what the terminal holds unread followed by what waits in the
// input handle, in the order it was written: the bytes as the terminal's
// input processing left them (a carriage return may have become a line
// feed; a line the child edited holds the edit). Called again, it adds what
// has come into the input handle since: a writer that waits for room there
// gets it. False, with nothing taken, for a console that is not open.
bool TakeBackPseudoConsoleInput(HPCON console, std::string& unread);
#endif
