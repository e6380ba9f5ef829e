/*
 * Shows the command history and the directory history as list dialogs. ShowCommandHistory sizes
 * its list to the longest entry and starts on the last entry. It then acts on the key that closed
 * the dialog: it runs the chosen command, puts it on the command line, removes it from the history
 * and its file, or searches with the F7 keys. After a removal it drops the dialog and builds a new
 * one, because the list's size changed. AskSearchText and FindEntry share HistorySearchText, so
 * Shift+F7 and Alt+F7 reuse the text F7 last asked for. PickDirectoryHistory returns the chosen
 * directory, which GoToDirectoryHistory applies to a panel.
 */
#include "app/program/HistoryPickers.h"

#include <initializer_list>

#include "app/settings/Colours.h"
#include "app/settings/Config.h"
#include "app/settings/Histories.h"
#include "app/settings/HistoryFile.h"
#include "ui/MessageBox.h"
#include "app/panels/Panel.h"
#include "app/panels/PanelNavigation.h"
#include "console/KeyCodes.h"
#include "console/ScreenSize.h"
#include "shell/CommandExecution.h"
#include "app/panels/PanelDirectoryChange.h"
#include "ui/Dialog.h"
#include "ui/HelpTopics.h"
#include "ui/HelpViewer.h"

namespace {

// Length of the longest string in the store; 0 for an empty store.
int LongestEntry(const WestringStore& store) {
    int longest = 0;
    for (int i = 0; i < store.Count(); i++) {
        longest = store.At(i)->Length() > longest ? store.At(i)->Length() : longest;
    }
    return longest;
}

// Asks for the search text of the command history; false when left with Esc.
bool AskSearchText() {
    Dialog dialog(-1, -4, 60, 4, ColourOf(ColourMessages));
    dialog.AddStaticText(1, 0, "Search:", ColourOf(ColourMessages));
    dialog.AddStringField(1, 1, 1, HistorySearchText, 55, -1, FieldKindHistorySearch);
    return dialog.Run() != KEY_ESC;
}

// From `start` one step at a time in `step` direction: the first entry that
// holds the search text; -1 when none does.
int FindEntry(int start, int step) {
    for (int i = start; i >= 0 && i < CommandHistory.Count(); i += step) {
        if (CommandHistory.At(i)->FindNoCase(HistorySearchText) >= 0) {
            return i;
        }
    }
    return -1;
}

}  // namespace

int ShowCommandHistory(int side, Westring& commandLine, int& cursor) {
    // Declared outside the rebuild loop, so the list opens again on the same index after a
    // removal.
    int32_t selection = CommandHistory.Count() - 1;
    // The window is built again after a removal: the list's size changed.
    for (;;) {
        // Also the exit when the last entry has just been removed: an empty history shows no
        // dialog.
        if (CommandHistory.Count() == 0) {
            return 0;
        }
        // Width is at least 8, made even, plus 2, and at most ScreenColumns - 6. For example, a
        // longest entry of 9 gives 9 + 1 + 2 = 12, and one of 3 gives 8 + 0 + 2 = 10.
        int width = LongestEntry(CommandHistory);
        width = width < 8 ? 8 : width;
        width += (width & 1) + 2;
        width = width > ScreenColumns - 6 ? ScreenColumns - 6 : width;
        // One row per entry, at most ScreenRows - 6 rows; the list box scrolls the rest.
        int height = CommandHistory.Count() > ScreenRows - 6 ? ScreenRows - 6 : CommandHistory.Count();
        Dialog dialog(-1, -3, width + 2, height + 2, ColourOf(ColourMenu));
        dialog.WriteCentred(-1, " History ", ColourOf(ColourMenu));
        int list = dialog.AddListBoxWestring(0, 0, 1, width, height, CommandHistory, &selection, KEY_ENTER);
        for (int key : LineFeedKeys) {
            dialog.AddExitKey(key);
        }
        for (int key : {KEY_DELETE, KEY_F1, KEY_F7, KEY_SHIFT_F7, KEY_ALT_F7, KEY_SHIFT_ENTER, KEY_KEYPAD_ENTER}) {
            dialog.AddExitKey(key);
        }
        for (bool removed = false; !removed;) {
            int key = dialog.Run();
            // Results: 0 when nothing was done, 1 when the command was fetched to the line, 2 when
            // it was executed.
            if (key == KEY_ESC || selection < 0 || selection >= CommandHistory.Count()) {
                return 0;
            }
            // A copy, not the pointer, so the text outlives the delete of its entry below.
            Westring chosen = *CommandHistory.At(selection);
            if (key == KEY_ENTER || key == KEY_SHIFT_ENTER || key == KEY_KEYPAD_ENTER) {
                // Plain Enter passes 0 as the last argument; Shift+Enter and keypad Enter pass 1.
                ExecuteCommandOrEntry(Panels, side, chosen.Data(), key == KEY_ENTER ? 0 : 1);
                return 2;
            }
            if (IsLineFeedKey(key)) {
                // Fetched, not run: the command waits on the line.
                commandLine = chosen;
                cursor = chosen.Length();
                return 1;
            }
            if (key == KEY_F1) {
                ShowHelp(HelpTopicCommandHistory);
            } else if (key == KEY_DELETE) {
                if (ShowMessageBox(Westring("Remove command from history?"), chosen, 1) == 'y') {
                    // The file is rewritten without the escaped text first. RemoveAt then hands
                    // back the entry, which is freed here.
                    RewriteHistoryWithout(EscapeHistoryText(chosen));
                    delete CommandHistory.RemoveAt(selection);
                    removed = true;
                    // Ends the inner loop without drawing on the dialog that is about to be
                    // dropped; the outer loop builds a fresh one.
                    continue;
                }
            } else if (key == KEY_F7 || key == KEY_SHIFT_F7 || key == KEY_ALT_F7) {
                // Only F7 asks for new text, and Esc there cancels the search. From selection 5,
                // F7 checks 5, 4, … and Shift+F7 checks 4, 3, …, both going up. Alt+F7 checks 6,
                // 7, … going down.
                if (key != KEY_F7 || AskSearchText()) {
                    int found = key == KEY_F7         ? FindEntry(selection, -1)
                                : key == KEY_SHIFT_F7 ? FindEntry(selection - 1, -1)
                                                      : FindEntry(selection + 1, 1);
                    if (found < 0) {
                        ShowMessageBox(Westring("String not found"), Westring(), 0);
                    } else {
                        selection = found;
                    }
                }
            }
            // Redraws the list so a moved selection shows.
            dialog.DrawElement(list);
        }
    }
}

// The same picker for the active side.
int ShowCommandHistory(Westring& commandLine, int& cursor) {
    return ShowCommandHistory(ActiveSide, commandLine, cursor);
}

Westring PickDirectoryHistory() {
    // At most ScreenRows - 5 rows; an empty history returns an empty string without a dialog.
    int height = DirectoryHistory.Count() > ScreenRows - 5 ? ScreenRows - 5 : DirectoryHistory.Count();
    if (height <= 0) {
        return Westring();
    }
    int width = LongestEntry(DirectoryHistory);
    // At least 21 and at most ScreenColumns - 6 columns wide.
    width = width < 21 ? 21 : width;
    width = width > ScreenColumns - 6 ? ScreenColumns - 6 : width;
    int32_t selection = DirectoryHistory.Count() - 1;
    Dialog dialog(-1, -4, width + 2, height + 2, ColourOf(ColourMenu));
    dialog.WriteCentred(-1, " Directory History ", ColourOf(ColourMenu));
    dialog.AddListBoxWestring(0, 0, 1, width, height, DirectoryHistory, &selection, KEY_ENTER);
    // Only Enter picks; Esc or any other exit returns an empty string.
    if (dialog.Run() != KEY_ENTER || selection < 0 || selection >= DirectoryHistory.Count()) {
        return Westring();
    }
    return *DirectoryHistory.At(selection);
}

void GoToDirectoryHistory(CPanel* panel) {
    Westring directory = PickDirectoryHistory();
    // The panel changes directory only when something was picked and ResolvePanelPath accepts it
    // for this panel.
    if (!directory.IsEmpty() && ResolvePanelPath(panel, directory)) {
        ChangePanelDirectory(Panels, PanelSide(panel), Westring(), false, -1, 0);
    }
}
