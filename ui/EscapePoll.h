// The check for Escape that long operations (copy, delete, find, compare,
// tree scans, editor searches) make in their loops.
#pragma once

// The shift state of the last key event the poll took.
extern int EscapePollShiftState;

// True when an Escape key waits among the input events; it is taken. Looks
// at most every 0.1 s. Any other key stays where it waits, for the loop that
// reads next (see CModalLoop::KeysPassedOver); a click, aimed at a screen
// the operation has changed since, is dropped; a new size is laid out.
bool PollEscapeKey();
