// The check for Escape that long operations (copy, delete, find, compare,
// tree scans, editor searches) make in their loops.
#pragma once

// The shift state of the last key event the poll took.
extern int EscapePollShiftState;

// The clock the poll paces itself by, in seconds; null is the system's
// (GetSystemTimeSeconds). Tests set their own to move time at will.
struct TEscapePollHooks {
    double (*now)();
};
extern TEscapePollHooks EscapePollHooks;

// True when an Escape key waits among the input events; it is taken. Looks
// at most every 0.1 s, and at once when the clock was set back. Any other
// key stays where it waits, for the loop that reads next (see
// CModalLoop::KeysPassedOver); a click, aimed at a screen the operation has
// changed since, is dropped; a new size is laid out.
bool PollEscapeKey();
