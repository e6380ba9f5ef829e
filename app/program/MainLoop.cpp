/*
 * Runs the program's main loop and handles the mouse over the panels and the key bar. Each pass of
 * RunMainLoop restores the panels, clock and key bar. It then redraws what MainLoop's redrawLevel
 * and cursorMoved ask for, places the cursor on the command line, and takes a pending key or reads
 * one event. Mouse events go to HandleMouse, a closed input ends the loop, and every other key
 * goes to DispatchCommand. The mouse helpers report back only through the shared state:
 * cursorMoved and redrawLevel make the next pass redraw, and pendingKey carries a key read inside
 * a helper to the next pass.
 */
#include "app/program/MainLoop.h"

#include "ui/Clock.h"
#include "app/settings/Colours.h"
#include "app/program/CommandDispatch.h"
#include "app/settings/Config.h"
#include "ui/FunctionKeyBar.h"
#include "app/program/Menus.h"
#include "app/panels/Panel.h"
#include "app/panels/PanelDraw.h"
#include "app/panels/PanelNavigation.h"
#include "app/panels/PanelWindow.h"
#include "app/program/AppSupport.h"
#include "ui/ConsoleControl.h"
#include "base/os/PathDisplay.h"
#include "console/Console.h"
#include "console/ScreenSize.h"
#include "console/TerminalEmulator.h"
#include "app/panels/PanelTags.h"
#include "shell/CommandExecution.h"
#include "shell/ProgramRunner.h"
#include "ui/ModalLoop.h"
#include "ui/ScrollBack.h"
#include "ui/Win.h"
#include "viewedit/ViewerEditor.h"

// The one loop state, shared with the command dispatch, which receives it by reference.
TMainLoopState MainLoop;
Westring StoredDirectorySlots[10];

namespace {

// True only when both panels are off; the screen rows then belong to program output.
bool PanelsHidden() {
    return !Panels[0].isOn && !Panels[1].isOn;
}

// Without an open window, side 1 starts at half the screen unless it is full width, and side 0
// starts at column 0.
int PanelLeftColumn(const CPanel* panel) {
    if (panel->window != nullptr) {
        return panel->window->Left();
    }
    return PanelSide(panel) == 1 && panel->widthKind != WIDTH_FULL ? ScreenColumns / 2 : 0;
}

// The side under a mouse column.
int SideUnderMouse(int x) {
    // A full-width right panel covers the whole screen, so every column belongs to side 1.
    if (Panels[1].widthKind == WIDTH_FULL) {
        return 1;
    }
    // The split is the active panel's width. With a width of 40, column 39 is side 0 and column 40
    // is side 1.
    return x >= GetPanelWidth(&Panels[ActiveSide]) ? 1 : 0;
}

// The entry line (from the top of the view) under a point of the entry rows.
int EntryLineUnderMouse(const CPanel* panel, int x, int y) {
    // Row 1 is the first entry row, hence y - 1. Brief view has three columns of `height` lines.
    // With left 0, width 42, x 30 and height 20, column = (29 * 3) / 40 = 2, so y 5 gives 4 + 40 =
    // 44.
    int height = Config.PanelHeight;
    int left = PanelLeftColumn(panel);
    int width = GetPanelWidth(panel);
    if (panel->viewStyle == VIEW_BRIEF && width > 2) {
        int column = ((x - left - 1) * 3) / (width - 2);
        return y - 1 + column * height;
    }
    if (panel->viewStyle == VIEW_BRIEFWIDE) {
        // Two columns split at half the width; the right one adds a full column of `height` lines.
        return y - 1 + (x - left >= width / 2 ? height : 0);
    }
    return y - 1;
}

void PutCursorOnIndex(TMainLoopState& state, CPanel* panel, int index) {
    // A click on the entry already under the cursor changes nothing and keeps the quick search
    // text.
    if (index == panel->CursorIndex()) {
        return;
    }
    // Clears the quick search text, then moves by the difference between the indexes.
    panel->searchText[0] = 0;
    DrawCursorBar(PanelSide(panel), false);
    MovePanelCursor(panel, index - panel->CursorIndex());
    state.cursorMoved = true;
}

// Moves the cursor one line at a time while a button is held on the top row
// (up) or on the rows under the entries (down).
void ScrollPanelWhileHeld(TMainLoopState& state, CPanel* panel, int row, bool tagging) {
    // Only the top row scrolls up; any other row passed in scrolls down.
    bool up = row == 0;
    DrawCursorBar(PanelSide(panel), false);
    for (;;) {
        int before = panel->CursorIndex();
        int top = panel->topIndex;
        MovePanelCursor(panel, up ? -1 : 1);
        // The cursor did not move, so it is at an end of the list.
        if (panel->CursorIndex() == before) {
            break;
        }
        if (tagging) {
            // Tagging is done during a right-button drag: each entry passed takes the tag state
            // the drag began with.
            PanelTagEntry(panel, panel->CursorIndex(), state.dragTagState ? 1 : -1);
        }
        DrawCursorBar(PanelSide(panel), true);
        // The delay applies only when the view itself scrolled. Cursor moves inside the view run
        // at full speed.
        if (panel->topIndex != top && Config.ScrollDelay > 0) {
            Sleep(static_cast<DWORD>(Config.ScrollDelay));
        }
        DrawCursorBar(PanelSide(panel), false);
        // Only events already waiting are read, with a timeout of 0, so the scroll keeps going
        // while the button is held.
        if (Console->HasPendingEvents()) {
            TInputEvent event = {};
            int key = CModalLoop::Current()->Read(event, 0);
            // An event with no key and a shift state of -1 is skipped; the scroll goes on.
            if (key == 0 && event.shiftState == -1) {
                continue;
            }
            if (key != KEY_MOUSE) {
                // A key stops the scroll but is not lost: the main loop's next pass takes it
                // before reading again.
                state.pendingKey = key;
                state.pendingEvent = event;
                break;
            }
            // The release of the button that drives this scroll ends it: button 2 when tagging,
            // button 1 otherwise.
            if (event.action == (tagging ? TInputEvent::ActionRelease2 : TInputEvent::ActionRelease1)) {
                break;
            }
            row = event.y;
            // The scroll goes on only while the pointer stays on its kind of row. Up needs row 0;
            // down needs one of the three rows under the entries, for example 21 to 23 when
            // PanelHeight is 20.
            bool scrollRow = up ? row == 0 : (row > Config.PanelHeight && row <= Config.PanelHeight + 3);
            if (!scrollRow) {
                break;
            }
        }
    }
    // Makes the next pass redraw the cursor bar and the other panel's status line.
    state.cursorMoved = true;
}

// A click in the other panel makes it active; the bar leaves the panel that
// was active, as it does when the keyboard switches panels.
void ActivateClickedSide(TMainLoopState& state, int side) {
    if (side == ActiveSide) {
        return;
    }
    // The bar is cleared only from a panel that is shown.
    if (Panels[ActiveSide].isOn) {
        DrawCursorBar(ActiveSide, false);
    }
    SwitchActivePanel(Panels, side);
    state.cursorMoved = true;
}

void HandleEntryRows(TMainLoopState& state, const TInputEvent& event) {
    int side = SideUnderMouse(event.x);
    CPanel* panel = &Panels[side];
    if (!panel->isOn) {
        return;
    }
    ActivateClickedSide(state, side);
    // On the information page, a double click below dirInfoRow edits the "dirinfo" file in the
    // other panel's directory; every other click there ends here.
    if (panel->panelType == PANEL_INFO) {
        if (event.action == TInputEvent::ActionDouble1 && event.y > panel->dirInfoRow) {
            EditFile(AddTrailingBackslash(GetPanelDirectory(OtherPanel(panel))) + Westring("dirinfo"), -1, 0);
            state.redrawLevel = RedrawAll;
        }
        return;
    }
    // Rows below the last entry give an index past entryCount and are ignored.
    int index = panel->topIndex + EntryLineUnderMouse(panel, event.x, event.y);
    if (index < 0 || index >= panel->entryCount) {
        return;
    }
    PutCursorOnIndex(state, panel, index);
    switch (event.action) {
    case TInputEvent::ActionDouble1:
        ExecuteCommandOrEntry(Panels, side, U"", 0);
        state.redrawLevel = RedrawAll;
        break;
    // A right press toggles the entry's tag and remembers the resulting state as the one the drag
    // spreads.
    case TInputEvent::ActionPress2:
        PanelTagEntry(panel, index, 0);
        state.dragTagState = panel->entries[index]->tagged;
        state.dragIndex = index;
        break;
    case TInputEvent::ActionMove2:
        // Guards against a drag start that no longer fits the entry count.
        if (state.dragIndex >= 0 && state.dragIndex < panel->entryCount) {
            // Tags from the drag's start to the current entry, both included, in either direction.
            int step = index >= state.dragIndex ? 1 : -1;
            for (int i = state.dragIndex;; i += step) {
                PanelTagEntry(panel, i, state.dragTagState ? 1 : -1);
                if (i == index) {
                    break;
                }
            }
        }
        break;
    default: break;
    }
}

void HandleMouse(TMainLoopState& state, const TInputEvent& event) {
    CPanel* active = &Panels[ActiveSide];
    int height = Config.PanelHeight;
    // Each wheel step moves the cursor by 3 lines; a negative button value moves down.
    if (event.action == TInputEvent::ActionWheel) {
        DrawCursorBar(ActiveSide, false);
        MovePanelCursor(active, event.button < 0 ? 3 : -3);
        state.cursorMoved = true;
        return;
    }
    // A key bar command runs only when the press and the release land on the same slot. Any
    // release clears the pressed slot.
    if (event.action == TInputEvent::ActionRelease1 || event.action == TInputEvent::ActionRelease2) {
        if (event.y == ScreenRows - 1) {
            int key = FunctionKeyFromBarSlot(event.x, ScreenColumns, event.action, event.shiftState);
            if (key == state.pressedBarKey) {
                DispatchCommand(state, key, event);
            }
        }
        state.pressedBarKey = 0;
        return;
    }
    // Presses on the key bar row only record the slot; every other event there ends here.
    if (event.y == ScreenRows - 1) {
        if (event.action == TInputEvent::ActionPress1 || event.action == TInputEvent::ActionPress2) {
            state.pressedBarKey = FunctionKeyFromBarSlot(event.x, ScreenColumns, event.action, event.shiftState);
        }
        return;
    }
    // With both panels off, the screen above the key bar holds output, so clicks there do nothing.
    if (PanelsHidden()) {
        return;
    }
    if (event.y >= 1 && event.y <= height) {
        HandleEntryRows(state, event);
        return;
    }
    // A right press on the top row opens the menu bar. A chosen code is dispatched with an empty
    // event.
    if (event.y == 0 && event.action == TInputEvent::ActionPress2) {
        int code = RunMenuBar(ActiveSide, false);
        if (code != 0) {
            TInputEvent cleared = {};
            DispatchCommand(state, code, cleared);
        }
        state.redrawLevel = RedrawAll;
        return;
    }
    // The top row and the three rows under the entries scroll the panel under the pointer. Nothing
    // happens when its cursor is already at that end.
    if (event.y == 0 || (event.y > height && event.y <= height + 3)) {
        int side = SideUnderMouse(event.x);
        CPanel* panel = &Panels[side];
        if (!panel->isOn || panel->entryCount == 0) {
            return;
        }
        ActivateClickedSide(state, side);
        bool atEnd = event.y == 0 ? panel->CursorIndex() == 0 : panel->CursorIndex() == panel->entryCount - 1;
        if (!atEnd) {
            // A right-button drag into these rows scrolls and tags.
            ScrollPanelWhileHeld(state, panel, event.y, event.action == TInputEvent::ActionMove2);
        }
    }
}

// The screen size rule for a size the host reports: at least 80 x 25; the
// windows are laid out again when the size differs.
void ApplyReportedScreenSize(int columns, int rows) {
    // For example, a report of 70 x 20 is laid out as 80 x 25.
    if (columns < 80) {
        columns = 80;
    }
    if (rows < 25) {
        rows = 25;
    }
    // Laid out even for the size in force: the host may have lost cells on
    // the way (smaller, then back), or a screen run from here (the viewer,
    // the editor, the help) took the size for itself already.
    RelayoutScreen(columns, rows, true);
}

void UpdateTitleFromActivePanel() {
    // The active panel's path, shortened to 50 characters.
    Westring title = ShortenedPathForDisplay(Westring(Panels[ActiveSide].path), 50);
    UpdateConsoleTitle(&title);
}

}  // namespace

void SetIdleOutputRegion() {
    // Output goes from the row under the panels (PanelHeight + 4) to the row above the command
    // line. With 25 rows and PanelHeight 20, top 24 passes bottom 23 and is clamped to 23, leaving
    // one row.
    int top = PanelsHidden() ? 0 : Config.PanelHeight + 4;
    int bottom = ScreenRows - 2;
    if (top > bottom) {
        top = bottom;
    }
    Console->SetOutputRegion(0, top, ScreenColumns, bottom - top + 1);
}

Westring CommandLinePrompt() {
    const CPanel* source = &Panels[ActiveSide];
    // The information page and the tree view take the prompt from the other panel.
    if (source->panelType == PANEL_INFO || source->viewStyle == VIEW_TREE) {
        source = OtherPanel(source);
    }
    Westring prompt(source->path);
    if (!Config.PathPrompt) {
        // With PathPrompt off, the prompt is only the path's first two characters.
        prompt = prompt.Left(2);
    }
    ShortenPathForDisplay(prompt, ScreenColumns / 2 - 1);
    prompt += '>';
    return prompt;
}

void DrawCommandLine(TMainLoopState& state) {
    TCommandLine& line = state.commandLine;
    Westring prompt = CommandLinePrompt();
    int promptLength = prompt.Length();
    // The scroll is clamped first so that the shown part of the text fits beside the prompt. The
    // row is padded to the full width, which erases older, longer text.
    line.ClampScroll(promptLength, ScreenColumns);
    // A scroll at or past the end of the text shows nothing after the prompt.
    Westring shown = line.scroll < line.text.Length() ? Westring(line.text.Data() + line.scroll) : Westring();
    Westring row = (prompt + shown.Left(ScreenColumns - promptLength)).Pad(ScreenColumns);
    Console->WriteWideText(0, ScreenRows - 2, row, ColourOf(ColourCommandLine));
}

void RelayoutScreen(int columns, int rows, bool followHost) {
    CloseClockWindow();
    for (int side = 0; side < 2; side++) {
        if (Panels[side].isOn) {
            ClosePanelWindow(&Panels[side]);
            // Set back to 1 after closing, so the second loop reopens exactly the panels that were
            // on.
            Panels[side].isOn = 1;
        }
    }
    if (followHost) {
        // Both size calls take rows first, then columns.
        FollowHostScreenSize(rows, columns);
    } else {
        SetScreenSize(rows, columns);
    }
    for (int side = 0; side < 2; side++) {
        if (Panels[side].isOn) {
            OpenPanelWindow(&Panels[side], side);
        }
    }
}

void ToggleScreenLines() {
    int rows = ScreenRows;
    int lines = Config.Lines;
    int wanted;
    if (rows == 25) {
        wanted = (lines >= 26 && lines <= 50) ? lines : 50;
    } else if (rows == 50) {
        wanted = lines > 50 ? lines : 25;
    } else {
        wanted = rows >= 50 ? 25 : 50;
    }
    RelayoutScreen(ScreenColumns, wanted);
}

void InstallTerminalHooks() {
    TerminalHooks.scrollBackOn = [] { return Config.ConsoleScrollback != 0; };
    TerminalHooks.appendScrollBackRow = [](const TCell* cells, int n) { ScrollBackBuffer.Add(cells, n); };
    TerminalHooks.defaultAttribute = [] { return ColourOf(ColourCommandLine); };
    TerminalHooks.resized = ResizeRunningProgram;
}

void InstallScreenHooks() {
    InstallTerminalHooks();
    ScrollBackHooks.hideScreen = [] {
        CloseClockWindow();
        HideOrRestorePanels(false);
    };
    // The key bar is deleted before a size change and rebuilt after it, using the shift state its
    // labels were last drawn for.
    ScreenSizeHooks.beforeChange = [] {
        DeleteFunctionKeyBar();
        UpdatePanelHeight();
    };
    ScreenSizeHooks.afterChange = [] {
        UpdatePanelHeight();
        RecreateFunctionKeyBar(MainLoop.keyBarShiftState);
    };
    ModalLoopHooks.applyScreenSize = ApplyReportedScreenSize;
    ModalLoopHooks.answerConsoleControl = AnswerConsoleControlInLoop;
}

void RunMainLoop() {
    TMainLoopState& state = MainLoop;
    // The key bar follows the shift keys a host reports held.
    CModalLoop loop(CModalLoop::IgnoresResizes, CModalLoop::SeesShiftKeys);
    while (!state.quit) {
        HideOrRestorePanels(true);
        OpenClockWindow();
        // The bar is rebuilt when it is missing or no longer on the last row, for example after a
        // size change. Its shift state is recorded with it.
        if (FunctionKeyBar == nullptr || FunctionKeyBar->Row() != ScreenRows - 1) {
            RecreateFunctionKeyBar(state.shiftState);
            state.keyBarShiftState = state.shiftState;
        } else {
            FunctionKeyBar->Show();
        }
        bool hidden = PanelsHidden();
        // When the active panel is off and the other is on, the other becomes active.
        if (!hidden && !Panels[ActiveSide].isOn) {
            SwitchActivePanel(Panels, 1 - ActiveSide);
            state.cursorMoved = true;
        }
        if (!hidden && state.redrawLevel != RedrawNothing) {
            SwitchActivePanel(Panels, ActiveSide);
        }
        CPanel* active = &Panels[ActiveSide];
        // A scrolled name is reset once the cursor has left that entry.
        if (active->nameScrollOffset != 0 && active->CursorIndex() != state.nameScrollIndex) {
            active->nameScrollOffset = 0;
        }
        if (state.cursorMoved && !hidden) {
            if (active->isOn) {
                DrawCursorBar(ActiveSide, true);
            }
            if (OtherPanel(active)->isOn) {
                DrawPanelStatusLine(OtherPanel(active));
            }
        }
        state.cursorMoved = false;
        // A shift change forces a full redraw so the key bar labels follow.
        if (state.shiftState != state.keyBarShiftState) {
            state.redrawLevel = RedrawAll;
        }
        if (state.redrawLevel != RedrawNothing) {
            DrawCommandLine(state);
        }
        if (state.redrawLevel == RedrawAll) {
            if (FunctionKeyBar != nullptr) {
                FunctionKeyBar->SetLabelsForShift(state.shiftState);
            }
            state.keyBarShiftState = state.shiftState;
            UpdateTitleFromActivePanel();
        }
        // Records the view this pass drew.
        active->shownTopIndex = active->topIndex;
        active->shownCursorRow = active->cursorRow;
        state.redrawLevel = RedrawNothing;

        // The cursor column is the prompt length plus the cursor position minus the scroll. A
        // prompt of 10 with cursor 15 and scroll 5 gives column 20.
        Console->SetCursorPos(CommandLinePrompt().Length() + state.commandLine.cursor - state.commandLine.scroll,
                              ScreenRows - 2);

        TInputEvent event = {};
        int key;
        // A key kept by a quick search or a held-button scroll is used before anything new is
        // read.
        if (state.pendingKey != 0) {
            key = state.pendingKey;
            event = state.pendingEvent;
            state.pendingKey = 0;
        } else {
            // The idle cursor shape and output region hold only while waiting, and are reset right
            // after the read.
            Console->SetCursorShape(15);
            SetIdleOutputRegion();
            key = loop.Read(event, -1);
            Console->SetCursorShape(0);
        }
        Console->ResetOutputRegion();

        // A shift state of -1 carries none, so the last known state stays.
        if (event.shiftState == -1) {
            event.shiftState = state.shiftState;
        }
        if (key == KEY_RESIZED) {
            // The loop helper has laid the screen out for the new size; the
            // first pass after it draws everything, the cursor bar included.
            state.redrawLevel = RedrawAll;
            state.cursorMoved = true;
            continue;
        }
        if (event.shiftState != state.shiftState) {
            state.shiftState = event.shiftState;
            state.redrawLevel = RedrawAll;
        }
        if (key == KEY_MOUSE) {
            HandleMouse(state, event);
            continue;
        }
        // The host closed the input: the loop ends after this pass.
        if (key == KEY_CLOSED) {
            state.quit = true;
            continue;
        }
        DispatchCommand(state, key, event);
        // A command that ran a loop of its own (a dialog ended with Enter)
        // read the keys after this one: the bar follows what they held.
        state.shiftState = CModalLoop::HeldShiftState();
    }
}
