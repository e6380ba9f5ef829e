#include "ui/EscapePoll.h"

#include "base/os/SystemHelpers.h"
#include "console/Console.h"
#include "console/InputEvent.h"
#include "ui/ModalLoop.h"

int EscapePollShiftState = 0;
TEscapePollHooks EscapePollHooks = {nullptr};

bool PollEscapeKey() {
    static double lastCheck = 0;
    const double now = EscapePollHooks.now != nullptr ? EscapePollHooks.now() : GetSystemTimeSeconds();
    // The system's clock can be set back (a time server's step, the user):
    // that counts as time passed, or Escape would go unseen until the clock
    // came back to the last look, hours maybe.
    if (now >= lastCheck && now - lastCheck < 0.1) {
        return false;
    }
    lastCheck = now;
    // The keyboard belongs to the host: its events wait in the client's queue.
    if (Console == nullptr || !Console->HasQueuedEvents()) {
        return false;
    }
    // Only Escape is the operation's: a key typed while it works is typed
    // ahead, for whoever reads next, as at a shell. The loop the operation
    // runs from is told what was passed over.
    CModalLoop* loop = CModalLoop::Current();
    const uint64_t seen = Console->EventsReceived();
    auto taken = [loop](const CConsole::TEvent& e) {
        if (e.kind == CConsole::TEvent::KindKey) {
            return IsEscapeKeyEvent(e);
        }
        // A size is laid out by a loop; with none running it waits.
        return e.kind != CConsole::TEvent::KindResized || loop != nullptr;
    };
    // Also when Escape stops the work: what it shows then (a report, a
    // question) does not take the keys typed blind before as answers.
    if (loop != nullptr) {
        loop->KeysPassedOver(seen);
    }
    CConsole::TEvent event;
    while (Console->TakeQueuedEvent(taken, event)) {
        if (event.kind == CConsole::TEvent::KindKey) {
            EscapePollShiftState = event.shiftState;
            return true;
        }
        if (event.kind == CConsole::TEvent::KindResized) {
            loop->TakeSizeChange(event.x, event.y);
            if (loop->IsOutermost()) {
                // The main loop lays the panels out once the operation is
                // done; its window is drawn again for the host meanwhile.
                Console->Repaint();
            }
        }
    }
    return false;
}
