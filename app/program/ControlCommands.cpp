// The control-key and menu-code commands of the dispatch.
#include "ui/IniMessages.h"
#include "ui/Clock.h"
#include "app/settings/Colours.h"
#include "app/program/CommandHandlers.h"
#include "app/settings/Config.h"
#include "app/program/ConfigurationDialog.h"
#include "app/settings/DataFiles.h"
#include "app/panels/DirectoryTree.h"
#include "app/panels/DirectorySizes.h"
#include "app/panels/PanelTree.h"
#include "app/panels/DriveMenu.h"
#include "app/settings/Histories.h"
#include "app/settings/IniFile.h"
#include "app/panels/InfoPage.h"
#include "app/program/OptionDialogs.h"
#include "ui/MessageBox.h"
#include "ui/NotAvailable.h"
#include "app/panels/Panel.h"
#include "app/panels/PanelDraw.h"
#include "app/panels/PanelNavigation.h"
#include "app/panels/PanelTagging.h"
#include "app/panels/PanelWindow.h"
#include "app/program/ColoursDialog.h"
#include "archive/ArchiveCommands.h"
#include "base/os/CurrentDirectory.h"
#include "base/os/ShellOpen.h"
#include "base/os/SystemError.h"
#include "base/os/SystemHelpers.h"
#include "base/strings/Utf16String.h"
#include "console/Console.h"
#include "console/ScreenSize.h"
#include "fileops/FileCommands.h"
#include "app/panels/PanelTags.h"
#include "app/panels/PanelDirectoryChange.h"
#include "ui/Dialog.h"
#include "ui/ScrollBack.h"
#include "viewedit/ViewerEditor.h"
#include "console/KeyCodes.h"
#include "console/MenuCodes.h"

namespace {

// The panel a menu code of the Left (first) or Right (second) menu names.
CPanel* MenuPanel(int code, int leftCode) {
    // Any code other than leftCode picks the right panel, so callers pass the left code of the
    // same menu pair as leftCode.
    return code == leftCode ? &Panels[0] : &Panels[1];
}

// A panel that is off is left alone. Otherwise it re-reads through ChangePanelDirectory with an
// empty path and true, where CmdPreviousDirectory and CmdStoredPaths pass false. The panel is then
// drawn at once instead of waiting for the returned redraw level.
void RereadKeepingTags(CPanel* panel) {
    if (panel->isOn) {
        ChangePanelDirectory(Panels, PanelSide(panel), Westring(), true, -1, 0);
        RedrawPanel(panel);
    }
}

// The menus' re-reads of a panel in tree view rebuild the tree from the disk,
// as Ctrl-R does there.
void RereadFromMenu(CPanel* panel) {
    // Only a file panel in tree view gets the flag. It is set before the re-read so that the
    // re-read rebuilds the tree.
    if (panel->panelType == PANEL_FILES && panel->viewStyle == VIEW_TREE) {
        panel->treeRescan = 1;
    }
    RereadKeepingTags(panel);
}

// The left panel goes first, then the right; each one is skipped while it is off.
void RereadBothKeepingTags() {
    RereadKeepingTags(&Panels[0]);
    RereadKeepingTags(&Panels[1]);
}

}  // namespace

// Each command returns a redraw level (RedrawNothing, RedrawPanels or RedrawAll) for its caller to
// act on. Inside an archive this one does nothing but still asks for the panels to be redrawn.
int CmdAttributes(TCommand& c) {
    if (!c.InArchive()) {
        FileAttributesDialog(c.active);
    }
    return RedrawPanels;
}

// With console scrollback off in Config the key only causes a full redraw.
int CmdScrollBack(TCommand&) {
    if (Config.ConsoleScrollback) {
        ShowScrollBack();
    }
    return RedrawAll;
}

int CmdChangeCase(TCommand& c) {
    if (!c.InArchive()) {
        ChangeCaseDialog(c.active);
    }
    return RedrawAll;
}

int CmdToggleHidden(TCommand& c) {
    // Any nonzero stored value counts as on, so the flag always ends as exactly 0 or 1.
    Config.Hidden = Config.Hidden ? 0 : 1;
    RereadBothKeepingTags();
    // Both re-reads have run by now, the right panel last. This makes the active panel's directory
    // the current one again.
    ChangeDirectory(GetPanelDirectory(c.active));
    return RedrawAll;
}

// A full-width active panel hands full width to the other panel, which is opened on the other side
// and then made active. An active panel that is on while the other is off makes the key do
// nothing. In every other case the active side simply flips; for example, side 0 becomes active
// side 1.
int CmdSwitchPanels(TCommand& c) {
    CPanel* active = c.active;
    CPanel* other = c.other;
    if (active->isOn && active->widthKind == WIDTH_FULL) {
        ClosePanelWindow(active);
        active->widthKind = WIDTH_HALF;
        other->widthKind = WIDTH_FULL;
        other->isOn = 1;
        OpenPanelWindow(other, 1 - c.side);
    } else if (!other->isOn && active->isOn) {
        return RedrawNothing;
    }
    ResetActivePanelMemory();
    SwitchActivePanel(Panels, 1 - c.side);
    return RedrawAll;
}

int CmdCompare(TCommand&) {
    CompareDirectories();
    return RedrawAll;
}

int CmdInfoPage(TCommand& c) {
    // The page goes into the other panel, or leaves the active one when it
    // shows it there.
    ToggleInfoPage(c.active->panelType == PANEL_INFO ? 1 - c.side : c.side);
    return RedrawAll;
}

int CmdPanelsOnOff(TCommand&) {
    TogglePanelsOnOff();
    return RedrawAll;
}

int CmdOtherPanelOnOff(TCommand& c) {
    // c is a reference, so the cleared shift state is also seen by the caller after this returns.
    c.shiftState = 0;
    TogglePanel(1 - c.side);
    return RedrawAll;
}

int CmdDirectorySizes(TCommand& c) {
    ComputeDirectorySizes(c.active, false, true);
    return RedrawAll;
}

// With CtrlRDriveChng set, the key opens the drive menu for this side instead of re-reading. In
// tree view, an archive held by the other panel is reloaded in place of a tree rescan. A file list
// inside an archive reloads that archive. Every path except the drive menu ends in the same
// re-read of the active panel.
int CmdReread(TCommand& c) {
    if (Config.CtrlRDriveChng) {
        DriveMenu(c.side);
        return RedrawAll;
    }
    if (c.InTreeView()) {
        // A tree view re-reads the tree it shows.
        if (c.other->archive) {
            ReloadPanelArchive(c.other);
        } else {
            c.active->treeRescan = 1;
        }
    } else if (c.InArchive()) {
        ReloadPanelArchive(c.active);
    }
    RereadKeepingTags(c.active);
    return RedrawAll;
}

int CmdSelectGroup(TCommand& c) {
    // 1 selects by mask; CmdUnselectGroup passes -1 to the same dialog.
    SelectByMaskDialog(c.active, 1, c.shiftState);
    return RedrawAll;
}

int CmdSwapPanels(TCommand&) {
    // ActiveSide flips together with the swap; for example, an active left panel (0) makes
    // ActiveSide 1.
    ActiveSide = 1 - ActiveSide;
    SwapPanels(Panels);
    return RedrawAll;
}

int CmdOpenInBrowser(TCommand& c) {
    if (c.PanelsHidden() || c.active->panelType == PANEL_INFO || c.InArchive()) {
        return RedrawNothing;
    }
    const Westring folder =
        c.InTreeView() ? GetTreeLinePath(c.active, c.active->CursorIndex()) : GetPanelDirectory(c.active);
    if (!ShellOpen(folder)) {
        // The system has no program that shows folders: said, not passed
        // over in silence.
        ShowMessageBox(Westring("No file browser is installed to open the folder"), folder, MessageBoxOk);
    }
    return RedrawAll;
}

int CmdUnselectGroup(TCommand& c) {
    SelectByMaskDialog(c.active, -1, c.shiftState);
    return RedrawAll;
}

int CmdPreviousDirectory(TCommand& c) {
    CPanel* panel = c.active;
    Westring previous(panel->previousPath);
    if (previous.IsEmpty()) {
        return RedrawNothing;
    }
    // The saved top index and cursor row are copied first and travel as arguments, while the
    // panel's own fields are zeroed below. This way ChangePanelDirectory can bring the old list
    // position back.
    int top = panel->previousTopIndex;
    int row = panel->previousCursorRow;
    if (!ResolvePanelPath(panel, previous)) {
        ShowMessageBox(Westring("Invalid Directory"), previous, 0);
        return RedrawAll;
    }
    panel->topIndex = 0;
    panel->cursorRow = 0;
    // An exact match on the newest history entry removes it before the change, so the directory
    // being returned to is not left as the newest entry. The count check skips an empty history.
    if (DirectoryHistory.Count() > 0 && DirectoryHistory.At(DirectoryHistory.Count() - 1)->EqualsExact(previous)) {
        DirectoryHistory.Seek(DirectoryHistory.Count() - 1);
        DirectoryHistory.DeleteCurrent();
    }
    ChangePanelDirectory(Panels, c.side, Westring(), false, top, row);
    return RedrawAll;
}

int CmdEjectLoad(TCommand& c) {
    CPanel* panel = c.active;
    if (!panel->isOn || panel->panelType != PANEL_FILES) {
        return RedrawNothing;
    }
    // Shift-Ctrl-E ejects; any other key routed here loads.
    bool eject = c.key == KEY_SHIFT_CTRL_E;
    // The drive is the first character of the panel path, for example 'D' for a path starting with
    // D:.
    char letter = static_cast<char>(panel->path[0]);
    Estring title;
    title.Format(eject ? "Ejecting %c:" : "Loading %c:", letter);
    // The dialog lives until the function returns, so it stays on screen while EjectMedia or
    // LoadMedia runs and while any error box is shown.
    Dialog dialog(-1, -4, 30, 5, ColourOf(ColourMessages));
    dialog.WriteCentred(1, title.Data(), dialog.Attribute());
    DWORD error = eject ? EjectMedia(letter) : LoadMedia(letter);
    // A nonzero code is shown as system error text. Success re-reads the panel so the new media is
    // listed.
    if (error != 0) {
        ShowMessageBox(Westring(eject ? "Unable to eject" : "Unable to load"), FormatSystemError(error), 0);
    } else {
        RereadKeepingTags(panel);
    }
    return RedrawAll;
}

int CmdSearchBackspace(TCommand& c) {
    int n = 0;
    // The loop finds the terminating zero and clears the character before it, so an empty search
    // text stays empty.
    while (c.active->searchText[n] != 0) {
        n++;
    }
    if (n > 0) {
        c.active->searchText[n - 1] = 0;
    }
    return RedrawNothing;
}

int CmdRestoreSelection(TCommand& c) {
    PanelApplyTagChanges(c.active);
    return RedrawPanels;
}

int CmdTagAll(TCommand& c) {
    // In tree view these keys open or close branches instead of tagging. Expanding is followed by
    // a re-read of both panels; the untag key collapses without one.
    if (c.InTreeView()) {
        ExpandTreeBranch(c.active, true, true);
        RereadBothPanels();
    } else {
        TagAllEntries(c.active, 1, c.shiftState);
    }
    return RedrawAll;
}

int CmdUntagAll(TCommand& c) {
    if (c.InTreeView()) {
        ExpandTreeBranch(c.active, false, true);
    } else {
        TagAllEntries(c.active, -1, c.shiftState);
    }
    return RedrawAll;
}

int CmdFileInformation(TCommand& c) {
    entry* current = c.active->CursorEntry();
    // Both an entry under the cursor and a panel outside an archive are needed. The file is named
    // as the panel directory, a backslash and the entry name.
    if (current == nullptr || c.InArchive()) {
        return RedrawNothing;
    }
    ShowFileInformation(AddTrailingBackslash(GetPanelDirectory(c.active)) + Westring(current->name));
    return RedrawAll;
}

int CmdMenuInfo(TCommand& c) {
    int side = c.key == MENU_LEFT_INFO ? 0 : 1;
    // One page at a time: the other panel's goes first.
    if (Panels[1 - side].panelType == PANEL_INFO && Panels[side].panelType != PANEL_INFO) {
        ToggleInfoPage(side);
    }
    ToggleInfoPage(1 - side);
    return RedrawAll;
}

int CmdMenuSort(TCommand& c) {
    // This relies on the left sort codes being contiguous from MENU_LEFT_SORT_NAME to
    // MENU_LEFT_SORT_UNSORTED, lying below all right codes, and matching the right codes in order.
    // The offset from the menu's first code is the mode, so MENU_LEFT_SORT_NAME gives mode 0.
    bool left = c.key <= MENU_LEFT_SORT_UNSORTED;
    int mode = left ? c.key - MENU_LEFT_SORT_NAME : c.key - MENU_RIGHT_SORT_NAME;
    SetPanelSortMode(&Panels[left ? 0 : 1], mode);
    return RedrawPanels;
}

int CmdMenuReverse(TCommand& c) {
    CPanel* panel = MenuPanel(c.key, MENU_LEFT_REVERSE);
    // Modes below 5 move up by 5 and the rest move down by 5; for example, 2 becomes 7 and 7
    // becomes 2.
    SetPanelSortMode(panel, panel->sortMode < 5 ? panel->sortMode + 5 : panel->sortMode - 5);
    return RedrawPanels;
}

int CmdMenuViewStyle(TCommand& c) {
    struct TStyleCodes {
        int left;
        int right;
        int style;
    };
    static const TStyleCodes styles[] = {
        {MENU_LEFT_BRIEF, MENU_RIGHT_BRIEF, VIEW_BRIEF}, {MENU_LEFT_FULL, MENU_RIGHT_FULL, VIEW_FULL},
        {MENU_LEFT_WIDE, MENU_RIGHT_WIDE, VIEW_WIDE},    {MENU_LEFT_BRIEF_WIDE, MENU_RIGHT_BRIEF_WIDE, VIEW_BRIEFWIDE},
        {MENU_LEFT_TREE, MENU_RIGHT_TREE, VIEW_TREE},
    };
    // Each row maps both menus' codes to one style. A key found in no row changes nothing but
    // still redraws everything.
    for (const TStyleCodes& row : styles) {
        if (c.key == row.left || c.key == row.right) {
            SetPanelViewStyle(&Panels[c.key == row.left ? 0 : 1], row.style);
        }
    }
    return RedrawAll;
}

int CmdMenuFilter(TCommand& c) {
    CPanel* panel = MenuPanel(c.key, MENU_LEFT_FILTER);
    PanelFilterDialog(PanelSide(panel));
    // The re-read, tree included, follows whatever the dialog returned.
    RereadFromMenu(panel);
    return RedrawAll;
}

int CmdMenuReread(TCommand& c) {
    RereadFromMenu(MenuPanel(c.key, MENU_LEFT_REREAD));
    return RedrawAll;
}

int CmdFileDate(TCommand& c) {
    if (!c.InArchive()) {
        ChangeDateDialog(c.active);
    }
    return RedrawAll;
}

int CmdEditAssociations(TCommand&) {
    // After the ini file is edited, both panels are re-read and the configuration is loaded again,
    // so the edits take effect at once.
    EditFile(GetIniFilePath(IniOpenRead), -1, 0);
    RereadBothPanels();
    LoadConfiguration(true);
    return RedrawAll;
}

int CmdEditUserMenu(TCommand&) {
    Westring path = DataFilePath(DataFileUserMenu, DataFileUserFolder);
    // The copy in the user folder is preferred. The program-folder copy is edited only when the
    // user copy is missing and the program copy exists; with neither, the user-folder path goes to
    // the editor.
    if (GetFileAttributesW(Utf16String(path).Data()) == INVALID_FILE_ATTRIBUTES) {
        Westring beside = DataFilePath(DataFileUserMenu, DataFileProgramFolder);
        if (GetFileAttributesW(Utf16String(beside).Data()) != INVALID_FILE_ATTRIBUTES) {
            path = beside;
        }
    }
    EditFile(path, -1, 0);
    return RedrawAll;
}

int CmdConfiguration(TCommand&) {
    ConfigurationCommand();
    return RedrawAll;
}

int CmdColours(TCommand&) {
    // A zero result from ColoursDialog is taken as colours to apply. Each panel that is on is
    // closed and reopened on its own side, with isOn set to 1 again between the two calls.
    if (ColoursDialog() == 0) {
        for (int side = 0; side < 2; side++) {
            if (Panels[side].isOn) {
                ClosePanelWindow(&Panels[side]);
                Panels[side].isOn = 1;
                OpenPanelWindow(&Panels[side], side);
            }
        }
    }
    return RedrawAll;
}

int CmdPathPrompt(TCommand&) {
    Config.PathPrompt = Config.PathPrompt ? 0 : 1;
    return RedrawPanels;
}

int CmdFullScreen(TCommand&) {
    ToggleFullScreen();
    return RedrawAll;
}

int CmdClock(TCommand&) {
    Config.Clock = Config.Clock ? 0 : 1;
    if (Config.Clock) {
        OpenClockWindow();
    } else {
        CloseClockWindow();
        // With the right panel off, the 10 cells at the right end of the top row are filled in the
        // command-line colour. This fill is the only repaint, since the command returns
        // RedrawNothing.
        if (!Panels[1].isOn) {
            Console->FillRect(ScreenColumns - 10, 0, 10, 1, ColourOf(ColourCommandLine));
        }
    }
    return RedrawNothing;
}

int CmdTagDirectories(TCommand&) {
    Config.TagDirs = Config.TagDirs ? 0 : 1;
    return RedrawNothing;
}

int CmdConfirmations(TCommand&) {
    ConfirmationsDialog();
    return RedrawAll;
}

int CmdThousandSeparator(TCommand&) {
    Config.ThousandSep = Config.ThousandSep ? 0 : 1;
    // Each panel that is on is drawn at once so that its numbers follow the new setting.
    for (int side = 0; side < 2; side++) {
        if (Panels[side].isOn) {
            RedrawPanel(&Panels[side]);
        }
    }
    return RedrawPanels;
}

int CmdRetainCount(TCommand&) {
    Config.RetainCount = Config.RetainCount ? 0 : 1;
    // Both panels are re-read so the flipped setting applies to their lists.
    RereadBothPanels();
    return RedrawPanels;
}
