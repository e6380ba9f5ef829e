/*
 * DispatchCommand takes one key from the main loop and routes it in a fixed order. A window close
 * quits, and a menu-bar key runs the menu, whose chosen code then replaces the key for every later
 * check. Grey keys on a shown file list and stored-directory slot keys are handled here. Ctrl+F3
 * to Ctrl+F8 become sort menu codes, and printable characters go into the command line. Any other
 * key goes either to its bound command's handler or to UnlistedKey. A TCommand carries the loop
 * state, the final key, the shift state, the event and both panels to the handlers, and the loop
 * state keeps the highest redraw level any handler asks for.
 */
#include "app/program/CommandDispatch.h"

#include "app/program/CommandHandlers.h"
#include "app/settings/Config.h"
#include "app/panels/DirectoryTree.h"
#include "app/panels/DirectorySizes.h"
#include "app/panels/PanelTree.h"
#include "app/panels/InfoPage.h"
#include "app/program/Menus.h"
#include "app/panels/Panel.h"
#include "app/panels/PanelDraw.h"
#include "app/panels/PanelNavigation.h"
#include "app/panels/QuickSearch.h"
#include "app/panels/PanelTagging.h"
#include "base/os/Environment.h"
#include "console/KeyCodes.h"
#include "console/MenuCodes.h"
#include "shell/CommandExecution.h"

bool TCommand::PanelsHidden() const {
    return !Panels[0].isOn && !Panels[1].isOn;
}

bool TCommand::ActiveFileList() const {
    return active->isOn && active->panelType == PANEL_FILES;
}

bool TCommand::InArchive() const {
    return active->archive != nullptr;
}

bool TCommand::InTreeView() const {
    return active->panelType == PANEL_FILES && active->viewStyle == VIEW_TREE;
}

namespace {

// Keys after which the cursor bar stays where it is: the command-line moves
// and deletions that never touch the panel.
const int KeepCursorBarKeys[] = {KEY_CTRL_H,    KEY_CTRL_S,    KEY_CTRL_D,     KEY_DELETE, KEY_ALT_LEFT,
                                 KEY_ALT_RIGHT, KEY_CTRL_LEFT, KEY_CTRL_RIGHT, KEY_IGNORED};

// Codes with any of these bits are keys or commands, never characters.
const int NotCharacterBits = MENU_CODE_BASE | KEY_SHIFTED | KEY_EXTENDED;

// A linear scan; a count of 0 always gives false.
bool IsListed(int code, const int* codes, int count) {
    for (int i = 0; i < count; i++) {
        if (codes[i] == code) {
            return true;
        }
    }
    return false;
}

// The grey '+', '-' and '*' keys and their menu codes on a file list.
bool GreyKeyCommand(TCommand& c) {
    int key = c.key;
    // Any other code is left for the rest of the dispatch to handle.
    if (!IsListed(key, GreyKeyCodes, GreyKeyCodeCount)) {
        return false;
    }
    // Each flag covers both the physical key and its menu code; a code that is neither plus nor
    // star is the minus case.
    bool plus = key == KEY_GREY_PLUS || key == MENU_SELECT_GROUP;
    bool star = key == KEY_GREY_STAR || key == MENU_INVERT_SELECTION;
    // In a tree view only the physical grey + and - keys expand or collapse a branch; their menu
    // codes still select or deselect by mask there.
    if (c.InTreeView() && (key == KEY_GREY_PLUS || key == KEY_GREY_MINUS)) {
        ExpandTreeBranch(c.active, plus, false);
    } else if (star) {
        TagAllEntries(c.active, 0, c.shiftState);
    } else {
        // 1 selects by mask and -1 deselects.
        SelectByMaskDialog(c.active, plus ? 1 : -1, c.shiftState);
    }
    c.state.redrawLevel = RedrawAll;
    return true;
}

// A slot key (Ctrl+digit) recalls a directory kept for the run, with Shift
// (Ctrl+Shift+digit) it keeps one; the Stored Paths of Alt+F5 are another set.
void StoredDirectorySlot(TCommand& c) {
    // The low four bits name the slot, so values 10 to 15 do nothing; for example, low bits of 12
    // return here.
    int slot = c.key & 15;
    if (slot > 9) {
        return;
    }
    if ((c.key & KEY_SHIFTED) != 0) {
        // In a tree view the slot keeps the path of the tree line under the cursor, otherwise the
        // panel's directory.
        StoredDirectorySlots[slot] =
            c.InTreeView() ? GetTreeLinePath(c.active, c.active->CursorIndex()) : Westring(c.active->path);
        return;
    }
    Westring path = StoredDirectorySlots[slot];
    if (path.IsEmpty()) {
        return;
    }
    // Variables are expanded only in this local copy at each recall, so the slot keeps its
    // unexpanded text.
    ExpandPercentVariables(path);
    // From a tree view the directory opens in the other panel, leaving the tree where it is.
    CPanel* panel = c.InTreeView() ? c.other : c.active;
    if (GoToDirectory(panel, path)) {
        // A panel that was showing a tree is switched to the full view once the change succeeds.
        panel->viewStyle = panel->viewStyle == VIEW_TREE ? VIEW_FULL : panel->viewStyle;
        c.state.redrawLevel = RedrawAll;
    }
}

void UnlistedKey(TCommand& c) {
    // The event's character wins when it lies in the character range; otherwise the key code is
    // read as the character.
    int character = (c.event.character > 0 && c.event.character <= KEY_LAST_CHARACTER) ? c.event.character : c.key;
    // On a shown info panel, 'l' changes the label for the other panel and then refills the info
    // panel.
    if (c.active->isOn && c.active->panelType == PANEL_INFO && character == 'l') {
        ChangeDiskLabel(c.other);
        FillInfoPanel(c.side);
        return;
    }
    if (character == '\\') {
        GoToDirectory(c.active, Westring(c.other->path));
        return;
    }
    // Anything still outside the character range is dropped without effect.
    if (character < 1 || character > KEY_LAST_CHARACTER) {
        return;
    }
    int next = 0;
    TInputEvent nextEvent = c.event;
    // The search reads keys itself; the key that ended it is queued in pendingKey so that the main
    // loop handles it next.
    if (QuickSearch(character, c.active, next, &nextEvent, 0) && next != 0) {
        c.state.pendingKey = next;
        c.state.pendingEvent = nextEvent;
    } else if (nextEvent.shiftState >= 0) {
        // The key that ended the search (Esc) was read by the search, not by
        // the main loop: its shift state is the one the key bar follows now.
        c.state.shiftState = nextEvent.shiftState;
    }
    // Set in every case that reaches here, so the cursor bar is drawn again.
    c.state.cursorMoved = true;
}

}  // namespace

void DispatchCommand(TMainLoopState& state, int key, const TInputEvent& event) {
    if (key == KEY_CLOSED) {
        state.quit = true;
        return;
    }
    int shiftState = event.shiftState;
    // With DisableInvert the grey star is handled from here on as the plain '*' character.
    if (key == KEY_GREY_STAR && Config.DisableInvert) {
        key = '*';
    }
    if (IsListed(key, MenuBarKeys, MenuBarKeyCount)) {
        // Shift+F10 tells the menu bar how it was opened; a result of 0 means no command was
        // chosen.
        int code = RunMenuBar(ActiveSide, key == KEY_SHIFT_F10);
        state.redrawLevel = RedrawAll;
        if (code == 0) {
            return;
        }
        key = code;
        // A code chosen from the menu runs without the shift state of the key that opened the
        // menu.
        shiftState = 0;
    }
    // Built only after the key is final, so handlers see the menu code and not the menu key.
    TCommand command{state, key, shiftState, event, ActiveSide, &Panels[ActiveSide], &Panels[1 - ActiveSide]};
    if (command.ActiveFileList() && GreyKeyCommand(command)) {
        return;
    }
    if ((key & KEY_SLOT_FLAG) != 0) {
        StoredDirectorySlot(command);
        return;
    }
    // Ctrl+F3 to Ctrl+F8 are the sort commands of the active panel's menu.
    if (key >= KEY_CTRL_F3 && key <= KEY_CTRL_F8) {
        // The offset from Ctrl+F3 picks the sort command; for example, Ctrl+F5 on the left panel
        // gives MENU_LEFT_SORT_NAME + 2.
        key = key - KEY_CTRL_F3 + (ActiveSide == 0 ? MENU_LEFT_SORT_NAME : MENU_RIGHT_SORT_NAME);
        command.key = key;
    }
    // A code at or above the space, other than Ctrl+Backspace and without key or command bits, is
    // a character. Above KEY_LAST_CHARACTER it is dropped, and the redraw level is raised only
    // when the character fit into the line.
    if (key >= KEY_SPACE && key != KEY_CTRL_BACKSPACE && (key & NotCharacterBits) == 0) {
        if (key <= KEY_LAST_CHARACTER && state.commandLine.InsertChar(static_cast<char32_t>(key))) {
            state.redrawLevel = state.redrawLevel > RedrawPanels ? state.redrawLevel : RedrawPanels;
        }
        return;
    }
    // Negative codes also keep the bar where it is.
    bool keepBar = key < 0;
    for (int keep : KeepCursorBarKeys) {
        keepBar = keepBar || key == keep;
    }
    // Outside the brief styles Left and Right act on the command line or the name scroll, not on
    // the cursor.
    if ((key == KEY_LEFT || key == KEY_RIGHT) && command.active->viewStyle != VIEW_BRIEF &&
        command.active->viewStyle != VIEW_BRIEFWIDE) {
        keepBar = true;
    }
    // Otherwise the bar is erased before the handler runs, and cursorMoved asks for it to be drawn
    // again afterwards.
    if (!keepBar && command.active->isOn) {
        DrawCursorBar(ActiveSide, false);
        state.cursorMoved = true;
    }
    ECommand bound;
    if (!FindBoundCommand(key, bound)) {
        UnlistedKey(command);
        return;
    }
    // The redraw level only ever rises within a pass of the loop.
    int level = CommandRow(bound).handler(command);
    if (level > state.redrawLevel) {
        state.redrawLevel = level;
    }
}
