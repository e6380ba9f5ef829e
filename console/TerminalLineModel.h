// CTerminalLineModel: what a terminal makes of the bytes written to its
// input, as its settings say, byte by byte: the line it edits (erase of one
// character, whole UTF-8 ones where it edits UTF-8; kill; word erase;
// literal next; reprint), the bytes that end a line (line feed, end of
// file, the two extra line ends), carriage returns and line feeds turned
// into each other or dropped, the signal bytes that empty its input, and
// the flow-control bytes it keeps for itself. Without line editing it keeps
// every other byte as it came, and a line is what ends with Enter's byte.
// Its lines are what the terminal would hand out, each with the byte that
// ended it (the end-of-file byte for a line that end of file ended), so
// that they can be set beside what a terminal gave back.
#pragma once

#include <string>

#include "platform/PseudoConsoleInput.h"

class CTerminalLineModel {
public:
    // What one byte did.
    enum EEffect {
        Kept,        // kept in the line as it came, or as the translation made it
        ErasedSome,  // an erase that took something from the line
        ErasedNone,  // an erase with nothing before it in the line
        Edit,        // another edit, or a byte the terminal kept for itself
        EndedLine,   // ended the line: Enter's byte (a line feed, or a carriage return without line editing)
        EndedOther,  // ended the line: end of file or an extra line end
        Emptied,     // a signal that emptied the terminal's input, this line too
    };

    explicit CTerminalLineModel(const TTerminalInputModes& modes) : modes(modes) {}

    EEffect Take(unsigned char byte);
    // The line so far; after a byte that ended it, the whole line with its
    // end. Started anew by StartLine.
    const std::string& Line() const { return line; }
    void StartLine() { line.clear(); }

private:
    bool Is(unsigned char byte, unsigned char control) const { return control != 0 && byte == control; }
    EEffect Erase(unsigned char byte);
    // Where the character that ends `line` before `end` begins; `end` when
    // it begins with a continuation byte at the line's start (an erase
    // never takes part of a character).
    size_t CharacterStart(size_t end) const;

    TTerminalInputModes modes;
    std::string line;
    bool literal = false;  // the byte before asked that this one be kept as it is
};
