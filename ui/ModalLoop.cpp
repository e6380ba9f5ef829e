#include "ui/ModalLoop.h"

#include "base/os/CMutex.h"
#include "console/Console.h"
#include "platform/win32.h"
#include "ui/Win.h"

#include <vector>

TModalLoopHooks ModalLoopHooks = {nullptr, nullptr};

namespace {

// Loops run on the main thread only, one inside the other.
CModalLoop* Innermost = nullptr;
// The shift state of the last event read that brought one.
int LastShiftState = 0;

bool HavePendingSize = false;
int PendingColumns = 0;
int PendingRows = 0;
// Counts the sizes the host reported, so that a loop that takes resizes
// gets one that arrived while a loop inside it ran (a dialog over the
// viewer), once.
unsigned PendingSerial = 0;

void AnswerConsoleControl(bool outermost) {
    if (ModalLoopHooks.answerConsoleControl != nullptr) {
        ModalLoopHooks.answerConsoleControl(outermost);
    }
}

}  // namespace

bool TakePendingScreenSize(int& columns, int& rows) {
    if (!HavePendingSize) {
        return false;
    }
    HavePendingSize = false;
    columns = PendingColumns;
    rows = PendingRows;
    return true;
}

CModalLoop::CModalLoop(EResizes resizes, EShiftKeys shiftKeys)
    : outer(Innermost), resizes(resizes), shiftKeys(shiftKeys), firstWindow(Win::NextSerial()),
      seenSerial(PendingSerial) {
    if (outer != nullptr && outer->passedOverBefore != 0) {
        // A question of the operation that runs from the loop outside: the
        // keys typed while it worked, before this question was drawn, are
        // not answers to it.
        if (Console != nullptr) {
            Console->FlushEventsReceivedBefore(outer->passedOverBefore);
        }
        outer->passedOverBefore = 0;
    }
    Innermost = this;
}

CModalLoop::~CModalLoop() {
    Innermost = outer;
}

bool CModalLoop::OverTheMainScreen() const {
    for (const CModalLoop* loop = this; !loop->IsOutermost(); loop = loop->outer) {
        if (loop->resizes != FollowsResizes && !loop->relayout) {
            return false;
        }
    }
    return true;
}

void CModalLoop::FollowSize(int columns, int rows) {
    for (CModalLoop* loop = this; loop != nullptr; loop = loop->outer) {
        if (loop->drawingLock != nullptr) {
            loop->drawingLock->Lock();
        }
    }
    // The main screen is laid out for the size with nothing over it; then,
    // from the outermost up, each screen that lays itself out does so over
    // the windows made before it (placed again first), and the dialogs and
    // menus over the last of them are placed again by their rules.
    Win::LiftAll();
    ModalLoopHooks.applyScreenSize(columns, rows);
    std::vector<CModalLoop*> screens;
    for (CModalLoop* loop = this; !loop->IsOutermost(); loop = loop->outer) {
        if (loop->relayout) {
            screens.push_back(loop);
        }
    }
    for (size_t i = screens.size(); i-- > 0;) {
        Win::PlaceLiftedAgain(screens[i]->firstWindow);
        screens[i]->relayout(columns, rows);
        // Laid out for this size: a loop that takes resizes need not see it.
        screens[i]->seenSerial = PendingSerial;
    }
    Win::PlaceLiftedAgain();
    for (CModalLoop* loop = this; loop != nullptr; loop = loop->outer) {
        if (loop->drawingLock != nullptr) {
            loop->drawingLock->Unlock();
        }
    }
}

CModalLoop* CModalLoop::Current() {
    return Innermost;
}

int CModalLoop::HeldShiftState() {
    return LastShiftState;
}

int CModalLoop::ReadMerged(TInputEvent& event, int timeout) {
    int key;
    if (haveAhead) {
        haveAhead = false;
        event = aheadEvent;
        key = aheadKey;
    } else {
        event = TInputEvent{};
        event.shiftState = -1;  // a key event always overwrites it
        key = ReadInputEvent(&event, timeout);
    }
    if (key != KEY_RESIZED) {
        return key;
    }
    // Take the resize events that follow at once; the last size wins. The
    // first other event is kept for the next read.
    for (;;) {
        TInputEvent next = {};
        next.shiftState = -1;
        int nextKey = ReadInputEvent(&next, 0);
        if (nextKey == KEY_RESIZED) {
            event.x = next.x;
            event.y = next.y;
            continue;
        }
        if (nextKey != 0 || next.shiftState != -1) {
            haveAhead = true;
            aheadKey = nextKey;
            aheadEvent = next;
        }
        return KEY_RESIZED;
    }
}

void CModalLoop::TakeSizeChange(int columns, int rows) {
    HavePendingSize = true;
    PendingColumns = columns;
    PendingRows = rows;
    ++PendingSerial;
    if (!IsOutermost() && OverTheMainScreen() && ModalLoopHooks.applyScreenSize != nullptr) {
        FollowSize(columns, rows);
    } else if (!IsOutermost() && Console != nullptr) {
        // A loop under this one lays itself out once this one ends;
        // what the host dropped on the way is drawn again meanwhile.
        Console->Repaint();
    }
    // The outermost loop applies it at the top of its next read.
}

int CModalLoop::Read(TInputEvent& event, int timeout) {
    const DWORD start = GetTickCount();
    // This loop reads again: whatever ran from it is done, and the keys it
    // passed over are this loop's.
    passedOverBefore = 0;
    for (;;) {
        if (IsOutermost() && TakePendingScreenSize(event.x, event.y)) {
            event.shiftState = -1;
            if (ModalLoopHooks.applyScreenSize != nullptr) {
                ModalLoopHooks.applyScreenSize(event.x, event.y);
            }
            return KEY_RESIZED;
        }
        if (resizes == TakesResizes && !IsOutermost() && HavePendingSize && seenSerial != PendingSerial) {
            seenSerial = PendingSerial;
            event.x = PendingColumns;
            event.y = PendingRows;
            event.shiftState = -1;
            return KEY_RESIZED;
        }
        int slice = ControlPollMs;
        if (timeout >= 0) {
            const int waited = static_cast<int>(GetTickCount() - start);
            const int left = timeout > waited ? timeout - waited : 0;
            slice = left < slice ? left : slice;
        }
        const int key = ReadMerged(event, slice);
        if (key == KEY_RESIZED) {
            if (resizes == TakesResizes && !IsOutermost()) {
                HavePendingSize = true;
                PendingColumns = event.x;
                PendingRows = event.y;
                seenSerial = ++PendingSerial;
                return KEY_RESIZED;
            }
            TakeSizeChange(event.x, event.y);
            continue;  // the outermost loop applies it at the top
        }
        if (event.shiftState != -1) {
            // A key that came with modifiers has used them: once it is done,
            // only a change of the modifiers alone says they are still held.
            LastShiftState = key == 0 || key == KEY_IGNORED ? event.shiftState : 0;
        }
        if (key == KEY_IGNORED && shiftKeys == PassesOverShiftKeys) {
            continue;
        }
        if (key != 0 || event.shiftState != -1) {
            return key;
        }
        AnswerConsoleControl(IsOutermost());
        if (timeout >= 0 && static_cast<int>(GetTickCount() - start) >= timeout) {
            return 0;
        }
    }
}
