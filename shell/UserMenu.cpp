/*
 * Reads, shows and runs the user menu. ReadUserMenu fills a MenuStore from the nearest menu file,
 * searching upwards from the panel's directory, and falls back to the main file. ShowUserMenu lays
 * the entries out as padded rows in a dialog list and opens each submenu at the right edge of its
 * parent. RunMenuEntry expands each command line's macros and runs the line once per tagged entry
 * or once for the cursor entry; cd and drive lines move a target directory that the panel follows
 * at the end. UserMenuCommand calls these in that order.
 */
#include "shell/UserMenu.h"

#include "app/panels/Panel.h"
#include "app/panels/PanelDirectoryChange.h"
#include "app/settings/Colours.h"
#include "app/settings/DataFiles.h"
#include "base/os/CurrentDirectory.h"
#include "base/os/PathNormalizer.h"
#include "base/strings/Wildcard.h"
#include "console/KeyCodes.h"
#include "console/ScreenSize.h"
#include "shell/CommandExecution.h"
#include "shell/CommandMacros.h"
#include "shell/TempFiles.h"
#include "ui/Dialog.h"

namespace {

// Only ASCII a to z are raised: 'q' (0x71) becomes 'Q' (0x51). Every other character, including
// non-ASCII letters, passes through unchanged.
char32_t UpperCase(char32_t c) {
    return c >= 'a' && c <= 'z' ? c - 32 : c;
}

// The rows of the menu: key texts padded to one width, then the titles; a
// submenu's row ends in ">".
void BuildRows(MenuStore& store, const Westring& title, WestringStore& rows, int& width) {
    // Starting from the title's length keeps the box at least as wide as its title.
    width = title.Length();
    for (int i = 0; i < store.Count(); i++) {
        MenuEntry* item = store.At(i);
        // With longestKey 2, key "F1" becomes "F1 " and the title follows, so all titles start in
        // one column.
        Westring row = item->keyText.Pad(store.longestKey + 1) + item->title;
        rows.Add(new Westring(row));
        // The extra column leaves room for the ">" that the second pass appends.
        int length = row.Length() + (item->submenu != nullptr ? 1 : 0);
        if (length > width) {
            width = length;
        }
    }
    // The final width is known only after every row has been measured. Padding to width - 1 and
    // then adding ">" puts every marker in the last column; with width 12, "A  Tools" becomes 11
    // characters plus ">".
    for (int i = 0; i < store.Count(); i++) {
        if (store.At(i)->submenu != nullptr) {
            Westring* row = rows.At(i);
            *row = row->Pad(width - 1) + Westring(">");
        }
    }
}

}  // namespace

MenuEntry* ShowUserMenu(MenuStore& store, const Westring& title, int column) {
    if (store.Count() == 0) {
        return nullptr;
    }
    WestringStore rows;
    int width = 0;
    BuildRows(store, title, rows, width);
    // Eight rows are left for the frame and screen. With 25 rows and 30 entries the list is 17
    // rows high, and it is never less than 1.
    int height = ScreenRows - 8 < store.Count() ? ScreenRows - 8 : store.Count();
    if (height < 1) {
        height = 1;
    }
    // With 80 columns and width 20, inner is 22 and outer is 24. A row too wide for the screen
    // gives inner ScreenColumns - 2.
    int inner = width + 3 < ScreenColumns ? width + 2 : ScreenColumns - 2;
    int outer = inner + 2;
    int32_t selection = 0;
    // Repeats when a submenu comes back empty, so the parent is shown again with its selection
    // kept.
    for (;;) {
        int x = -1;
        int a = outer;
        if (column >= 0) {
            // With 80 columns, outer 24 and column 70, the box would end at 93 > 77, so x becomes
            // 54 and a becomes 77. x never drops below 0.
            x = column + outer - 1 > ScreenColumns - 3 ? ScreenColumns - 2 - outer : column;
            x = x < 0 ? 0 : x;
            a = x + outer - 1;
        }
        MenuEntry* chosen = nullptr;
        int right = 0;
        {
            // The scope closes this dialog before a submenu opens or the entry is returned; right
            // is read while the dialog still exists.
            Dialog dialog(x, -3, a, height + 2, ColourOf(ColourMenu));
            Westring framed = Westring(" ") + title + Westring(" ");
            Estring text;
            framed.ToUtf8(text);
            dialog.WriteCentred(-1, text.Data(), ColourOf(ColourMenu));
            dialog.AddListBoxWestring(0, 0, 1, inner, height, rows, &selection, -1);
            right = dialog.Right();
            for (;;) {
                int key = dialog.Run();
                // Only this level returns null; a calling ShowUserMenu then shows its own menu
                // again.
                if (key == KEY_ESC || key == KEY_CLOSED || key <= 0) {
                    return nullptr;
                }
                if (key != KEY_ENTER) {
                    // A hot key acts as Enter on its entry.
                    int code =
                        (key & KEY_EXTENDED) == 0 ? static_cast<int>(UpperCase(static_cast<char32_t>(key))) : key;
                    int found = -1;
                    for (int i = 0; i < store.Count() && found < 0; i++) {
                        // hotKey 0 means the entry has none. With duplicate hot keys the first
                        // entry wins.
                        if (store.At(i)->hotKey != 0 && store.At(i)->hotKey == code) {
                            found = i;
                        }
                    }
                    if (found < 0) {
                        continue;
                    }
                    selection = found;
                }
                // Enter with the selection out of range, such as -1, keeps the dialog running.
                if (selection >= 0 && selection < store.Count()) {
                    chosen = store.At(selection);
                    break;
                }
            }
        }
        if (chosen->submenu == nullptr) {
            return chosen;
        }
        MenuEntry* inside = ShowUserMenu(*chosen->submenu, chosen->title, right);
        if (inside != nullptr) {
            return inside;
        }
    }
}

bool ReadUserMenu(MenuStore& store, const Westring& directory, bool mainMenu, TMenuReadContext& context) {
    Westring own = DataFilePath(DataFileUserMenu, DataFileUserFolder);
    // ownFolder comes from the user-folder path even when the program-folder file ends up being
    // read.
    context.ownFolder = ExtractDirectory(own);
    Westring main = own;
    if (!DataFileExists(main)) {
        main = DataFilePath(DataFileUserMenu, DataFileProgramFolder);
    }
    if (mainMenu || directory.IsEmpty()) {
        return ReadMenuFileAt(store, main, context);
    }
    // Directory menu files are looked for under the same file name as the main one.
    Westring name = ExtractFileName(main);
    Westring current = directory;
    // The nearest menu file that may be trusted; one that may not is named
    // to the user and the search goes on upwards.
    for (;;) {
        if (ReadMenuFileAt(store, AddTrailingBackslash(current) + name, context)) {
            return true;
        }
        // The parent is the current path with ".." appended, then normalized. If normalizing
        // fails, the walk ends with the main file.
        Westring parent = AddTrailingBackslash(current) + Westring("..");
        // At a root the parent is the root again: the walk ends there.
        if (NormalizePath(parent) != 0 || parent.EqualsExact(current)) {
            return ReadMenuFileAt(store, main, context);
        }
        current = parent;
    }
}

namespace {

// Runs one command line of the chosen entry; `target` is the directory the
// menu's cd and drive lines have chosen so far.
void RunMenuLine(const Westring& expanded, int side, Westring& target, bool& stop) {
    stop = false;
    if (expanded.IsEmpty()) {
        return;
    }
    // "cd" followed by '.', '\' or a space is parsed against target and changes the process
    // directory; the line is not executed as a command.
    if (MatchWildcard(U"cd[\\. ]*", expanded.Data()) != 0) {
        ParseCdArgument(expanded, side, target);
        if (!target.IsEmpty()) {
            ChangeDirectory(target);
        }
        return;
    }
    // Two characters ending in ':'. For example, "d:" switches to drive D and takes D's current
    // directory as target.
    if (MatchWildcard(U"?:", expanded.Data()) != 0) {
        ChangeDrive(UpperCase(expanded[0]));
        target = GetDriveCurrentDirectoryWide(UpperCase(expanded[0]));
        return;
    }
    // A nonzero result sets stop, which ends the loop over tagged entries for this line.
    stop = ExecuteCommandLine(expanded, side, CommandKeepDirectory) != 0;
}

void RunMenuEntry(const MenuEntry& item, int side) {
    RemoveTempFiles();
    CPanel* panel = &Panels[side];
    // The lines run in the panel's directory until a cd or drive line moves them.
    ChangeDirectory(GetPanelDirectory(panel));
    Westring target;
    for (int line = 0; line < item.commands.Count(); line++) {
        const Westring& command = *item.commands.At(line);
        // The probe asks the line's input prompts once; the expansions take
        // its answers, each quoted for the road the line itself takes.
        Westring probe = command;
        TPromptAnswers answers;
        int used = ExpandCommandMacrosInString(probe, Westring(), side, MacroModeProbe, &answers);
        // A failed probe, for example a prompt left unanswered, drops this line and every line
        // after it.
        if (used < 0) {
            break;
        }
        bool stop = false;
        // A result of 1 from the probe, with entries tagged, runs the line once per tagged entry.
        if (used == 1 && panel->taggedCount > 0) {
            for (int i = 0; i < panel->entryCount && !stop; i++) {
                entry* each = panel->entries[i];
                if (!each->tagged) {
                    continue;
                }
                Westring text = command;
                if (ExpandCommandMacrosInString(text, Westring(each->name), side, MacroModeCursor, &answers) < 0) {
                    break;
                }
                RunMenuLine(text, side, target, stop);
            }
            continue;
        }
        entry* current = panel->CursorEntry();
        Westring text = command;
        if (ExpandCommandMacrosInString(text, current != nullptr ? Westring(current->name) : Westring(), side,
                                        MacroModeCursor, &answers) < 0) {
            // A failed expansion for the cursor entry skips only this line.
            continue;
        }
        RunMenuLine(text, side, target, stop);
    }
    // The panel moves only if some line set a target and SetPanelPath accepts it.
    if (!target.IsEmpty() && SetPanelPath(panel, target)) {
        ChangePanelDirectory(Panels, side, Westring(), false, -1, 0);
    }
}

}  // namespace

void UserMenuCommand(int side, bool mainMenu) {
    CPanel* panel = &Panels[side];
    Westring directory = GetPanelDirectory(panel);
    TMenuReadContext context;
    // The reader gets the cursor entry and the directory before any menu file is read.
    context.cursorEntry = panel->CursorEntry();
    context.panelDirectory = directory;
    MenuStore menu;
    if (!ReadUserMenu(menu, directory, mainMenu, context) || menu.Count() == 0) {
        return;
    }
    MenuEntry* chosen = ShowUserMenu(menu, Westring("User  Menu"), -1);
    if (chosen != nullptr) {
        RunMenuEntry(*chosen, side);
    }
}
