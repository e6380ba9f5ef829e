// The panel cursor, navigation and panel-state commands of the dispatch.
#include "app/program/CommandHandlers.h"
#include "app/settings/Config.h"
#include "app/panels/DirectoryTree.h"
#include "app/panels/DirectorySizes.h"
#include "app/panels/PanelTree.h"
#include "app/settings/Histories.h"
#include "app/program/HistoryPickers.h"
#include "app/panels/PanelArchive.h"
#include "base/strings/Utf16String.h"
#include "ui/MessageBox.h"
#include "app/panels/Panel.h"
#include "app/panels/PanelDraw.h"
#include "app/panels/PanelNavigation.h"
#include "app/panels/PanelSort.h"
#include "app/panels/PanelWindow.h"
#include "app/panels/QuickSearch.h"
#include "app/panels/PanelTagging.h"
#include "console/ScreenSize.h"
#include "app/panels/PanelTags.h"
#include "base/os/PathNormalizer.h"
#include "app/panels/PanelDirectoryChange.h"
#include "base/os/Environment.h"
#include "console/KeyCodes.h"

namespace {

// MovePanelCursor takes a relative count; every cursor command that goes through here also marks
// the command state as cursorMoved.
void MoveCursor(TCommand& c, int lines) {
    MovePanelCursor(c.active, lines);
    c.state.cursorMoved = true;
}

// Moves the cursor to the next (step 1) or previous (-1) tagged entry.
void MoveToTagged(CPanel* panel, int step) {
    // The search starts one entry past the cursor and stops at either end without wrapping. If
    // nothing is tagged in that direction, the cursor stays where it is.
    for (int i = panel->CursorIndex() + step; i >= 0 && i < panel->entryCount; i += step) {
        if (panel->entries[i]->tagged) {
            MovePanelCursor(panel, i - panel->CursorIndex());
            return;
        }
    }
}

// Tree view: the next line of the same depth, stopping at a shallower one.
void MoveToSibling(CPanel* panel, int step) {
    // An empty panel has no valid cursor index, so there is nothing to compare depths against.
    int from = panel->CursorIndex();
    if (from < 0 || from >= panel->entryCount) {
        return;
    }
    // In tree view sizeFromTree is the depth that is compared. For example, from depth 2 going
    // down, lines at depth 3 are skipped and the next depth-2 line is taken, but a depth-1 line
    // met first ends the search.
    int depth = panel->entries[from]->sizeFromTree;
    for (int i = from + step; i >= 0 && i < panel->entryCount; i += step) {
        int d = panel->entries[i]->sizeFromTree;
        if (d < depth) {
            return;
        }
        if (d == depth) {
            MovePanelCursor(panel, i - from);
            return;
        }
    }
}

bool IsDirectoryEntry(const entry* item) {
    return (item->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

bool GoToDirectory(CPanel* panel, const Westring& path) {
    // On failure the panel is left as it was and false is returned, after the message and the
    // removal from the tree.
    if (!ResolvePanelPath(panel, path)) {
        ShowMessageBox(Westring("Invalid Directory"), path, 0);
        // A directory removed outside goes from the tree that still listed it.
        DropGoneTreeDirectory(panel, path);
        return false;
    }
    // On success the view starts at the first entry and the panel becomes a file list before
    // ChangePanelDirectory runs with an empty name.
    panel->topIndex = 0;
    panel->cursorRow = 0;
    panel->panelType = PANEL_FILES;
    ChangePanelDirectory(Panels, PanelSide(panel), Westring(), false, -1, 0);
    return true;
}

void RereadPanelInPlace(int side) {
    if (Panels[side].isOn) {
        // A hidden panel is not reread; unlike GoToDirectory, this passes true as the fourth
        // argument.
        ChangePanelDirectory(Panels, side, Westring(), true, -1, 0);
        RedrawPanel(&Panels[side]);
    }
}

int CmdCursorUp(TCommand& c) {
    // With the panels hidden, Up and Down walk the command history instead and ask for a panel
    // redraw.
    if (c.PanelsHidden()) {
        c.state.commandLine.HistoryPrevious(CommandHistory);
        return RedrawPanels;
    }
    MoveCursor(c, -1);
    return RedrawNothing;
}

int CmdCursorDown(TCommand& c) {
    if (c.PanelsHidden()) {
        c.state.commandLine.HistoryNext(CommandHistory);
        return RedrawPanels;
    }
    MoveCursor(c, 1);
    return RedrawNothing;
}

int CmdCursorHome(TCommand& c) {
    if (c.PanelsHidden()) {
        c.state.commandLine.MoveHome();
        return RedrawPanels;
    }
    // A relative move of minus the index lands on entry 0. End works the same way: with 50 entries
    // and the cursor at 10, it moves by 39 to entry 49.
    MoveCursor(c, -c.active->CursorIndex());
    return RedrawNothing;
}

int CmdCursorEnd(TCommand& c) {
    if (c.PanelsHidden()) {
        c.state.commandLine.MoveEnd();
        return RedrawPanels;
    }
    MoveCursor(c, c.active->entryCount - 1 - c.active->CursorIndex());
    return RedrawNothing;
}

int CmdPageUp(TCommand& c) {
    if (c.PanelsHidden()) {
        return RedrawNothing;
    }
    CPanel* panel = c.active;
    // A view height of zero or less counts as one line, so a page step is never zero.
    int lines = panel->linesInView > 0 ? panel->linesInView : 1;
    if (panel->topIndex > 0) {
        int index = panel->CursorIndex();
        // The top moves back a page, stopping at 0. The cursor keeps its entry if that entry is
        // still visible. With 20 lines, top 30 and cursor index 35, top becomes 10 and the row
        // would be 25, so it is clamped to 19, which is entry 29.
        panel->topIndex = panel->topIndex > lines ? panel->topIndex - lines : 0;
        panel->cursorRow = index - panel->topIndex;
        if (panel->cursorRow > lines - 1) {
            panel->cursorRow = lines - 1;
        }
    } else {
        // Already at the top, the cursor goes to the first visible row.
        panel->cursorRow = 0;
    }
    panel->searchText[0] = 0;
    RedrawPanel(panel);
    c.state.cursorMoved = true;
    return RedrawNothing;
}

int CmdPageDown(TCommand& c) {
    if (c.PanelsHidden()) {
        return RedrawNothing;
    }
    CPanel* panel = c.active;
    int lines = panel->linesInView > 0 ? panel->linesInView : 1;
    // lastTop is the top index that puts the last entry on the bottom row: 100 entries in 20 lines
    // give 80.
    int lastTop = panel->entryCount > lines ? panel->entryCount - lines : 0;
    if (panel->topIndex < lastTop) {
        int index = panel->CursorIndex();
        // With top 70 and cursor index 75, the top moves to 80 and the row would be -5, so it is
        // clamped to row 0, which is entry 80.
        panel->topIndex = panel->topIndex + lines < lastTop ? panel->topIndex + lines : lastTop;
        panel->cursorRow = index - panel->topIndex;
        if (panel->cursorRow < 0) {
            panel->cursorRow = 0;
        }
    } else if (panel->entryCount > 0) {
        // When the last page is already shown, the cursor goes to the last entry.
        panel->cursorRow = panel->entryCount - 1 - panel->topIndex;
    }
    panel->searchText[0] = 0;
    RedrawPanel(panel);
    c.state.cursorMoved = true;
    return RedrawNothing;
}

int CmdLeft(TCommand& c) {
    // In the brief views, Left and Right move by Config.PanelHeight entries; otherwise they go to
    // the command-line handlers.
    if (c.ActiveFileList() && (c.active->viewStyle == VIEW_BRIEF || c.active->viewStyle == VIEW_BRIEFWIDE)) {
        MoveCursor(c, -Config.PanelHeight);
        return RedrawNothing;
    }
    return CmdLineLeft(c);
}

int CmdRight(TCommand& c) {
    if (c.ActiveFileList() && (c.active->viewStyle == VIEW_BRIEF || c.active->viewStyle == VIEW_BRIEFWIDE)) {
        MoveCursor(c, Config.PanelHeight);
        return RedrawNothing;
    }
    // A pending quick search is completed by Right before the command line is considered.
    if (c.active->searchText[0] != 0) {
        QuickSearchComplete(c.active);
        c.state.cursorMoved = true;
        return RedrawNothing;
    }
    return CmdLineRight(c);
}

int CmdInsert(TCommand& c) {
    if (!c.ActiveFileList()) {
        return RedrawNothing;
    }
    int index = c.active->CursorIndex();
    // An entry is tagged only when the cursor is on a valid one, but the search is cleared and the
    // cursor moves down either way.
    if (index >= 0 && index < c.active->entryCount) {
        PanelTagEntry(c.active, index, 0);
    }
    c.active->searchText[0] = 0;
    MoveCursor(c, 1);
    return RedrawNothing;
}

int CmdAltUpDown(TCommand& c) {
    // Alt+Up steps back and any other key steps forward. A pending quick search comes first, then
    // tree siblings, then tagged entries.
    int step = c.key == KEY_ALT_UP ? -1 : 1;
    if (c.active->searchText[0] != 0) {
        QuickSearchFind(c.active, 0, step);
    } else if (c.InTreeView()) {
        MoveToSibling(c.active, step);
    } else {
        MoveToTagged(c.active, step);
    }
    c.state.cursorMoved = true;
    return RedrawNothing;
}

int CmdParentDirectory(TCommand& c) {
    if (c.PanelsHidden()) {
        return RedrawNothing;
    }
    ChangePanelDirectory(Panels, c.side, Westring(".."), false, -1, 0);
    return RedrawAll;
}

int CmdEnterEntry(TCommand& c) {
    entry* current = c.active->CursorEntry();
    if (c.PanelsHidden() || current == nullptr) {
        return RedrawNothing;
    }
    if (IsDirectoryEntry(current)) {
        // An entry whose sortClass is '1' is entered as "..", and any other directory is entered
        // by its name.
        ChangePanelDirectory(Panels, c.side, current->sortClass == '1' ? Westring("..") : Westring(current->name),
                             false, -1, 0);
        return RedrawAll;
    }
    // A file opens as an archive when an archive reader accepts it.
    Westring path = AddTrailingBackslash(Westring(c.active->path)) + Westring(current->name);
    // If the file cannot be resolved as a panel path, nothing changes and nothing is redrawn.
    if (ResolvePanelPath(c.active, path)) {
        ChangePanelDirectory(Panels, c.side, Westring(), false, 0, 0);
        return RedrawAll;
    }
    return RedrawNothing;
}

int CmdHomeDirectory(TCommand& c) {
    Environment& environment = TopEnvironment();
    Westring home;
    // HOME is tried first, then HOMEDRIVE and HOMEPATH joined, each missing part giving nothing:
    // "C:" and "\Users\x" give "C:\Users\x". With neither set, the command does nothing.
    if (const Estring* value = environment.Get(Estring("HOME"))) {
        home.AssignUtf8(value->Data());
    }
    if (home.IsEmpty()) {
        const Estring* drive = environment.Get(Estring("HOMEDRIVE"));
        const Estring* path = environment.Get(Estring("HOMEPATH"));
        Estring joined;
        if (drive != nullptr) {
            joined += *drive;
        }
        if (path != nullptr) {
            joined += *path;
        }
        home.AssignUtf8(joined.Data());
    }
    if (home.IsEmpty()) {
        return RedrawNothing;
    }
    GoToDirectory(c.active, home);
    return RedrawAll;
}

int CmdRootOrHistory(TCommand& c) {
    // Shift takes the other panel's directory; Alt takes the directory history; a plain key goes
    // to the root.
    if (c.Shift()) {
        GoToDirectory(c.active, Westring(c.other->path));
        return RedrawAll;
    }
    // The menu entry sends Alt+\'s own code with no shift state held.
    if (c.Alt() || c.key == KEY_ALT_BACKSLASH) {
        GoToDirectoryHistory(c.active);
        return RedrawAll;
    }
    CPanel* panel = c.active;
    Westring path(panel->path);
    if (panel->archive != nullptr) {
        // Leave the archive for the directory that holds the archive file.
        const CArchive* outermost = panel->archive;
        while (outermost->parent != nullptr) {
            outermost = outermost->parent;
        }
        Westring archiveFile = outermost->filePath;
        GoToDirectory(panel, ExtractDirectory(archiveFile));
        SetPanelCursorToName(panel, ExtractFileName(archiveFile));
        return RedrawAll;
    }
    if (IsRootPath(path)) {
        return RedrawNothing;
    }
    // A UNC path goes to a two-backslash root; any other path keeps its first three characters, so
    // "C:\Work" gives "C:\". RedrawAll is returned even if SetPanelPath fails.
    Westring root = IsUncPath(path) ? Westring("\\\\") : path.Left(3);
    if (SetPanelPath(panel, root)) {
        panel->topIndex = 0;
        panel->cursorRow = 0;
        ChangePanelDirectory(Panels, c.side, Westring(), false, -1, 0);
    }
    return RedrawAll;
}

int CmdGoToLinkTarget(TCommand& c) {
    entry* current = c.active->CursorEntry();
    // Only reparse points with a target that is not empty are followed. The target is normalized
    // against the panel's directory.
    if (current == nullptr || (current->attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return RedrawNothing;
    }
    Westring target = GetEntryLinkTarget(c.active, current);
    if (target.IsEmpty()) {
        return RedrawNothing;
    }
    Westring directory(c.active->path);
    NormalizePath(target, directory.Data());
    DWORD attributes = GetFileAttributesW(Utf16String(target).Data());
    // A target that is a directory is opened. Anything else, including a target whose attributes
    // cannot be read, opens the containing directory with the cursor on its name.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        GoToDirectory(c.active, target);
    } else if (GoToDirectory(c.active, ExtractDirectory(target))) {
        SetPanelCursorToName(c.active, ExtractFileName(target));
    }
    return RedrawAll;
}

void SetPanelSortMode(CPanel* panel, int mode) {
    // The mode is also stored in the per-side setting. The cursor's name is saved first, so the
    // cursor returns to the same entry after the list is reordered.
    panel->sortMode = mode;
    if (PanelSide(panel) == 0) {
        Config.LeftSort = mode;
    } else {
        Config.RightSort = mode;
    }
    entry* current = panel->CursorEntry();
    Westring name = current != nullptr ? Westring(current->name) : Westring();
    if (panel->viewStyle != VIEW_TREE) {
        // Unsorted mode rereads the directory rather than sorting. A tree view is only redrawn.
        if (mode == SORT_UNSORTED) {
            ReadPanelDirectory(panel);
        } else {
            SortPanel(panel);
        }
        SetPanelCursorToName(panel, name);
    }
    RedrawPanel(panel);
}

void SetPanelViewStyle(CPanel* panel, int style) {
    int side = PanelSide(panel);
    // The call does nothing only when the panel is already a visible file list in this style.
    if (panel->viewStyle == style && panel->panelType == PANEL_FILES && panel->isOn) {
        return;
    }
    // Entering tree view shows the tree and leaving it rereads the directory. Between two styles
    // that are not tree, the entries are kept.
    bool treeChange = (panel->viewStyle == VIEW_TREE) != (style == VIEW_TREE);
    panel->viewStyle = style;
    panel->panelType = PANEL_FILES;
    if (!panel->isOn) {
        TogglePanel(side);
    }
    if (style == VIEW_TREE) {
        ShowPanelTree(panel);
    } else if (treeChange) {
        ReadPanelDirectory(panel);
    }
    // The window is always closed and reopened, with isOn forced to 1, and then the active side is
    // switched to again.
    ClosePanelWindow(panel);
    panel->isOn = 1;
    OpenPanelWindow(panel, side);
    ResetActivePanelMemory();
    SwitchActivePanel(Panels, ActiveSide);
}

void TogglePanelsOnOff() {
    CPanel* left = &Panels[0];
    CPanel* right = &Panels[1];
    // If either panel is on, every panel that is on is closed. When both are off, each panel opens
    // unless the other panel is full width or its own startHidden flag is set.
    if (left->isOn) {
        ClosePanelWindow(left);
        if (right->isOn) {
            ClosePanelWindow(right);
        }
    } else if (right->isOn) {
        ClosePanelWindow(right);
    } else {
        if (right->widthKind != WIDTH_FULL && !left->startHidden) {
            TogglePanel(0);
        }
        if (left->widthKind != WIDTH_FULL && !right->startHidden) {
            TogglePanel(1);
        }
    }
    SetIdleOutputRegion();
}
