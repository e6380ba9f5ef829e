// The input a pseudo console's programs left unread, taken back when the
// program that was started on it has ended. Keys typed ahead go to the
// child's terminal as on any terminal; those it never read belong to the
// program that reads the keyboard next (the panels), as a shell's
// typed-ahead keys do. Not of the Win32 API: a Windows pseudo console keeps
// what its programs did not read inside itself, and no call gives it back.
#pragma once

#include <string>

#include "platform/win32.h"

// How the terminal took in the input it holds: whether it edited lines,
// and the byte that means each edit (0 where none does). The held bytes
// are what these made of the bytes written, so whoever matches them to
// what was written needs them.
struct TTerminalInputModes {
    bool known = false;         // false: nothing is known of how it took input in
    bool lines = false;         // lines are edited and handed out whole
    bool extended = false;      // word erase, literal next, reprint and the second line end act
    bool echo = false;          // reprint acts only on input that is echoed
    bool signals = false;       // interrupt, quit and suspend act
    bool keepOnSignal = false;  // a signal leaves the input (else it empties it)
    bool utf8 = false;          // an erase takes a whole UTF-8 character
    bool flowControl = false;   // start and stop are the terminal's own
    bool crToNl = false;
    bool nlToCr = false;
    bool ignoreCr = false;
    // Input processing that nobody here models (stripping the eighth bit,
    // folding case, marking parity errors, processing elsewhere).
    bool otherProcessing = false;
    unsigned char erase = 0, kill = 0, wordErase = 0, literalNext = 0, reprint = 0;
    unsigned char endOfFile = 0, endOfLine = 0, endOfLine2 = 0;
    unsigned char interrupt = 0, quit = 0, suspend = 0, start = 0, stop = 0;
};

// What came back, in the order it was written.
struct TUnreadInput {
    // What the terminal held unread: its whole lines, each with the byte
    // that ended it (the end-of-file byte for a line it ended), then the
    // line being edited, as its input processing left them.
    std::string held;
    // What never reached the terminal, exactly as it was written.
    std::string waiting;
    TTerminalInputModes modes;
};

#ifdef _WIN32
inline bool TakeBackPseudoConsoleInput(HPCON, TUnreadInput&) {
    return false;
}
#else
// Stops passing the console's input handle on to its terminal, and adds to
// `unread` what the terminal holds unread (with how it took it in) and what
// waits in the input handle. The terminal's input processing has finished
// with every byte written to it before its lines are read, in the mode it
// is in. Called again, it adds what has come into the input handle since: a
// writer that waits for room there gets it. False, with nothing taken, for
// a console that is not open.
bool TakeBackPseudoConsoleInput(HPCON console, TUnreadInput& unread);
#endif
