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
#include "platform/PseudoConsoleInput.h"

class CKeyHandover {
public:
    // Bytes written to the child: a key's encoding (key given; no bytes for
    // a key the terminal has none for) or the terminal's own reply to a
    // report the child asked for (no key).
    void Sent(const CConsole::TEvent* key, const char* bytes, size_t length);
    // The keys for the panels among what the child left unread, oldest
    // first; forgets what was sent. A line is handed back whole or not at
    // all, never as a tail of itself, and nothing after a line that is not:
    // - a line the child or its terminal took part of is the child's: only
    //   whole lines after it come back;
    // - a line the terminal holds unread, or never got, comes back as its
    //   keys when the panels make of them what the terminal made: no edit,
    //   or only erases of characters typed in it (Backspace);
    // - else (the terminal killed, erased a word, took a byte literally,
    //   ended it at end of file...) as the text the terminal shows for it,
    //   without its Enter, and nothing after it; or not at all when that
    //   text is not plain characters;
    // - a line a signal emptied is nobody's.
    // A key without bytes goes with the line it was typed in.
    std::vector<CConsole::TEvent> TakeUnread(const TUnreadInput& unread);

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
    // Pieces were forgotten: the first kept one may begin within a line.
    bool forgotten = false;
};
