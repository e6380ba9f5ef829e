// CKeyHandover: what went to a child program's input through its terminal,
// in order, each key with the bytes it was encoded to, so that the keys the
// child never read can be given back to the program when the child ends:
// a key typed ahead is the child's if it reads it, else the panels', as
// keys typed ahead at a shell are the next reader's.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "console/Console.h"

class CKeyHandover {
public:
    // Bytes written to the child: a key's encoding (key given; no bytes for
    // a key the terminal has none for) or the terminal's own reply to a
    // report the child asked for (no key).
    void Sent(const CConsole::TEvent* key, const char* bytes, size_t length);
    // The keys whose bytes lie whole among `unread`, what the child left
    // unread of its input (the end of what was sent, as its terminal's input
    // processing left it: a carriage return may be a line feed), oldest
    // first; a key without bytes counts as unread when everything after it
    // is. Bytes before them (a key the child read part of, or a line it
    // edited) stay the child's. Forgets what was sent.
    std::vector<CConsole::TEvent> TakeUnread(const std::string& unread);

private:
    struct TPiece {
        bool isKey;
        CConsole::TEvent key;
        std::string bytes;
    };
    // Far more than a terminal and the pipe before it hold unread: what
    // went before that the child has read for certain.
    static const size_t KeptBytes = 256 * 1024;
    static const size_t KeptPieces = 64 * 1024;
    std::mutex lock;
    std::deque<TPiece> sent;
    size_t sentBytes = 0;
};
