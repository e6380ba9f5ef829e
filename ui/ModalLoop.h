// The one reader of input for every loop that waits for the user: the main
// loop, dialogs, the drive menu, the quick search, the help viewer, the
// scroll-back viewer and the history pickers. It answers the events that are
// no loop's own business the same way everywhere:
//
// - Screen-size changes. Consecutive resize events are merged (the last size
//   wins). The outermost loop (the main loop) gets KEY_RESIZED once the
//   program's layout hook has applied the new size, so that it redraws. A
//   loop nested inside it never sees the event, unless it asks for resizes
//   (CModalLoop::TakesResizes): then it gets KEY_RESIZED with the new size
//   in the event's x and y, to lay itself out again. A dialog or a menu
//   (CModalLoop::FollowsResizes) with only the main loop's screen under it
//   has the program's layout hook applied at once: the windows are lifted
//   off the screen, the screen under them is laid out for the size, and
//   they are placed again by their rules (see Win::LiftAll). A screen whose
//   own windows follow the size (the viewer, the editor, the help, the tree
//   chooser) gives its loop a relayout (CModalLoop::SetRelayout): the
//   dialogs and menus over it then follow resizes as over the main screen,
//   each such screen laid out again on the main screen before what lies
//   over it is placed again. Any other nested loop keeps its layout until
//   it ends. Either way the size reaches the layout again as soon as
//   control is back in the outermost loop.
// - The host closing the input. Every read then returns KEY_CLOSED at once;
//   a nested loop ends on it as on Esc, the outermost loop quits.
// - Console control events (Ctrl-C, closing the console, log-off,
//   shut-down) that the handler left for the main thread. While a loop waits
//   the helper wakes up now and then and calls the program's hook; the hook
//   ends the program for a closing console in any loop, and asks its Ctrl-C
//   question only in the outermost loop, so that nothing is drawn over a
//   dialog (the question comes once the dialog is gone).
//
// Use: a loop makes one CModalLoop for its lifetime and reads every event
// through its Read:
//
//     CModalLoop loop;
//     for (;;) {
//         TInputEvent event = {};
//         int key = loop.Read(event, -1);
//         if (key == KEY_ESC || key == KEY_CLOSED) break;
//         ...
//     }
//
// Read returns 0 when the time-out passed, and also for a key event without
// a code that reports a new shift state (the main loop redraws the key bar
// for it); event.shiftState is -1 for events that bring no shift state
// (time-out, resize). KEY_IGNORED, which a host sends to report the shift
// keys held, is passed over unless the loop asks for it
// (CModalLoop::SeesShiftKeys): the main loop takes it, with its shift state,
// so that the key bar follows Alt and Ctrl held; dialogs and waits for a key
// press never see it.
#pragma once

#include <cstdint>
#include <functional>

#include "console/InputEvent.h"

class CMutex;

// What the program installs at start-up; null hooks do nothing.
struct TModalLoopHooks {
    // Lays the screen out for a new size (already merged, not yet limited).
    void (*applyScreenSize)(int columns, int rows);
    // Answers a console control request left by the handler, if one waits.
    // outermost: whether the loop that waits is the outermost one.
    void (*answerConsoleControl)(bool outermost);
};
extern TModalLoopHooks ModalLoopHooks;

class CModalLoop {
public:
    // How often a wait wakes up to look for a console control request.
    static const int ControlPollMs = 250;

    // FollowsResizes: a dialog or a menu over the main screen (see above).
    enum EResizes { IgnoresResizes = 0, TakesResizes = 1, FollowsResizes = 2 };
    enum EShiftKeys { PassesOverShiftKeys = 0, SeesShiftKeys = 1 };

    explicit CModalLoop(EResizes resizes = IgnoresResizes, EShiftKeys shiftKeys = PassesOverShiftKeys);
    ~CModalLoop();
    CModalLoop(const CModalLoop&) = delete;
    CModalLoop& operator=(const CModalLoop&) = delete;

    // The next event, waiting up to the time-out in milliseconds (-1 without
    // limit, 0 not at all): its key code (the event filled as ReadInputEvent
    // fills it), KEY_RESIZED as described above, or 0 (see above). A mouse
    // event the console does not use counts as nothing.
    int Read(TInputEvent& event, int timeout);
    bool IsOutermost() const { return outer == nullptr; }
    // The lock another thread takes to draw into this loop's windows (a
    // dialog's worker): held while the windows move for a new size.
    void SetDrawingLock(CMutex* lock) { drawingLock = lock; }
    // How this loop's screen lays its windows out for a new size and draws
    // them whole, while it or a dialog or menu over it waits (see above).
    // The screen size in force is already the new one; the arguments are
    // the size the host reported.
    void SetRelayout(std::function<void(int columns, int rows)> layout) { relayout = std::move(layout); }

    // A new size taken by another reader while this loop runs (the Escape
    // poll of an operation started from it): kept and followed as Read
    // follows it for a loop that does not take resizes.
    void TakeSizeChange(int columns, int rows);
    // An operation started from this loop looked for Escape and passed over
    // the keys that came before the console's event number `mark`: they
    // wait, in order, as keys typed ahead for this loop, which reads them
    // once the operation is done. A question the operation asks meanwhile (a
    // loop started inside this one) does not take them as its answers:
    // they were typed before the question was there to be read.
    void KeysPassedOver(uint64_t mark) { passedOverBefore = mark; }

    // The innermost running loop, null when none runs.
    static CModalLoop* Current();
    // The shift state (1 Alt, 2 Ctrl, 4 Shift) held now, as far as the host
    // told: that of the last event any loop read when it was a change of the
    // modifiers alone, none after a key or a click (which used them). A
    // loop that ran a command (a dialog ended with Enter) leaves it there for
    // the loop it returns to, whose own last event is older.
    static int HeldShiftState();

private:
    // Whether this loop and every one it runs inside, but the outermost,
    // follow resizes or lay themselves out: then only dialogs, menus and
    // screens that follow the size lie over the main screen.
    bool OverTheMainScreen() const;
    // Lays the main screen out for the size, then each screen over it that
    // lays itself out, and places the other windows over them again, under
    // the drawing locks of the loops that run.
    void FollowSize(int columns, int rows);
    // One event from the console, resize events merged; 0 when none came
    // within the time-out.
    int ReadMerged(TInputEvent& event, int timeout);

    CModalLoop* outer;
    EResizes resizes;
    CMutex* drawingLock = nullptr;
    EShiftKeys shiftKeys;
    std::function<void(int, int)> relayout;
    // The windows made before this loop began lie under its screen.
    uint64_t firstWindow;
    // The last reported size this loop was given (see PendingSerial).
    unsigned seenSerial;
    // See KeysPassedOver; 0 when none were, or this loop has read since.
    uint64_t passedOverBefore = 0;
    // An event read past a run of resize events, returned next.
    bool haveAhead = false;
    int aheadKey = 0;
    TInputEvent aheadEvent = {};
};

// A size change that a nested loop did not take, waiting for the outermost
// loop; false when none waits. Taking it clears it.
bool TakePendingScreenSize(int& columns, int& rows);
