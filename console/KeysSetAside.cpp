/*
 * Take moves every queued key event into the vector, in queue order, and leaves other kinds
 * queued; PutBack hands them all back in one call and empties it.
 */
#include "console/KeysSetAside.h"

// With no console there is nothing to take from, so the vector is left as it was.
void CKeysSetAside::Take() {
    if (Console == nullptr) {
        return;
    }
    CConsole::TEvent key;
    while (Console->TakeQueuedEvent([](const CConsole::TEvent& e) { return e.kind == CConsole::TEvent::KindKey; }, key)) {
        keys.push_back(key);
    }
}

void CKeysSetAside::PutBack() {
    if (Console != nullptr && !keys.empty()) {
        Console->PutBackEvents(keys);
    }
    keys.clear();
}
