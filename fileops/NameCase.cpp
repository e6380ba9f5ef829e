/*
 * Changes the letter case of entry names: the dialog reads and stores the case settings, then
 * renames the cursor entry or each tagged entry inside an open folder, going down into directories
 * when asked. ChangeCaseOfEntry renames one entry relative to its open CFolderWalk and checks
 * before each try that the name still holds the entry examined. It then enters the directory by
 * identity and calls itself for each listed child, showing a count per folder. A name is split at
 * its last dot, so the base and the extension take separate modes. Results travel up as 0, 1 (Esc)
 * or -1 (cancel), and any nonzero result stops the loop around it.
 */
#include "fileops/NameCase.h"

#include <cstdio>
#include <vector>

#include "app/panels/Panel.h"
#include "app/settings/Colours.h"
#include "app/settings/Config.h"
#include "base/os/PathDisplay.h"
#include "base/strings/MixedCase.h"
#include "base/strings/Utf16String.h"
#include "fileops/CursorEntryPath.h"
#include "fileops/FileCommands.h"
#include "fileops/FileErrors.h"
#include "fileops/PanelFolder.h"
#include "ui/Dialog.h"
#include "ui/EscapePoll.h"
#include "ui/Win.h"

namespace {

// The modes in the order of the dialog's radio buttons.
const char CaseModes[] = {'l', 'u', 'm', 'n'};

// Maps a mode letter to its radio button; an unknown letter in the settings falls back to 0, lower
// case.
int ModeIndex(char mode) {
    for (int i = 0; i < 4; i++) {
        if (CaseModes[i] == mode) {
            return i;
        }
    }
    return 0;
}

// Heading of the dialog when entries are tagged, e.g. 1 gives "1 file" and 3 gives "3 files".
Westring FileCountText(int count) {
    char text[40];
    snprintf(text, sizeof text, "%d file%s", count, count == 1 ? "" : "s");
    return Westring(text);
}

}  // namespace

Westring ConvertNameCase(const Westring& text, char mode) {
    switch (mode) {
    case 'l': return text.ToLower();
    case 'u': return text.ToUpper();
    case 'm': {
        Westring mixed = text;
        ToMixedCase(mixed);
        return mixed;
    }
    default: return text;
    }
}

// Example: "Read.Me.TXT" with 'u' and 'l' has its last dot at 7, so "Read.Me" becomes "READ.ME"
// and ".TXT" becomes ".txt". For ".profile" the dot is at 0, so the whole name takes the extension
// mode.
Westring ConvertFileNameCase(const Westring& name, char nameMode, char extensionMode) {
    int dot = name.FindLast('.');
    if (dot < 0) {
        return ConvertNameCase(name, nameMode);
    }
    return ConvertNameCase(name.Left(dot), nameMode) + ConvertNameCase(name.Mid(dot, 0), extensionMode);
}

int ChangeCaseOfEntry(CFolderWalk& walk, const TFolderItem& item, char nameMode, char extensionMode) {
    // Tracks the name the entry has on disk, so the recursion below enters a renamed directory by
    // its new name.
    Westring current = item.name;
    // Files and directories each have their own setting; a directory not renamed is still recursed
    // into.
    if (item.IsFolder() ? Config.CaseModDirs != 0 : Config.CaseModFiles != 0) {
        Westring renamed = ConvertFileNameCase(item.name, nameMode, extensionMode);
        // Compared exactly, so a name that differs only in case is renamed; identical text means
        // no rename at all.
        if (!renamed.EqualsExact(item.name)) {
            Utf16String from(item.name);
            Utf16String to(renamed);
            for (;;) {
                // Only while the name holds the entry examined: a rename in
                // the open folder, never by the path again.
                TFolderItem now;
                // Checked again on every try, so a retry after the error dialog also refuses an
                // entry swapped in meanwhile.
                DWORD error = ExamineAgain(walk, item, now);
                if (error == 0) {
                    error = RenameFolderItemW(walk.Handle(), from.Data(), to.Data(), FALSE) ? 0 : GetLastError();
                    // A name taken is said as a rename by name says it.
                    error = error == ERROR_FILE_EXISTS ? static_cast<DWORD>(ERROR_ALREADY_EXISTS) : error;
                }
                if (error == 0) {
                    current = renamed;
                    break;
                }
                int code = static_cast<int>(error);
                int stop = 0;
                Westring fromPath = walk.PathOf(item.name);
                Westring toPath = walk.PathOf(renamed);
                // After the report, code -1 means cancel, a nonzero stop means skip this rename,
                // and zero loops to retry.
                ReportFileError(code, stop, fromPath.Data(), toPath.Data(), 0);
                // -1 passes up through every level of recursion and ends the whole command.
                if (code == -1) {
                    return -1;
                }
                if (stop != 0) {
                    // A skipped rename leaves current at the old name, and the directory is then
                    // entered under that name.
                    break;
                }
            }
        }
    }
    // A link to a directory may lead back above itself: it is renamed,
    // never walked through.
    if (Config.CaseModRecurse == 0 || !item.IsFolder()) {
        return 0;
    }
    // Entered by name but checked against the identity examined.
    if (walk.Enter(current, &item.identity) != 0) {
        // Renamed, or replaced by another folder or a link: not entered.
        return 0;
    }
    // One window per directory, kept until return; it shows how many of its entries are done.
    uint8_t colour = ColourOf(ColourMessages);
    Win window(-1, -2, 60, 5, colour, colour, 0);
    window.WriteCentred(-1, " Changing file case ", colour);
    window.WriteText(1, 1, "Processing files in ", colour);
    window.WriteWideAtCursor(ShortenedPathForDisplay(walk.Path(), 36), colour);
    std::vector<TFolderItem> names;
    walk.List(names);
    int done = 0;
    int result = 0;
    // Each child is handled relative to the walk, which now stands in this directory; nested calls
    // pair Enter with Leave, so the walk is back here after each one.
    for (const TFolderItem& entry : names) {
        result = ChangeCaseOfEntry(walk, entry, nameMode, extensionMode);
        if (result != 0) {
            break;
        }
        done++;
        char count[32];
        snprintf(count, sizeof count, "%d", done);
        window.WriteText(1, 2, count, colour);
        // Esc gives 1, which every parent loop also takes as a stop because it is nonzero.
        if (PollEscapeKey()) {
            result = 1;
            break;
        }
    }
    // Puts the walk back in the parent before returning, so the caller's next entries are looked
    // up in the right folder.
    walk.Leave();
    return result;
}

void ChangeCaseDialog(CPanel* panel) {
    if (panel->entryCount == 0 || panel->panelType == PANEL_INFO) {
        return;
    }
    // The tree view ignores tags and works on the cursor line.
    int tagged = panel->viewStyle == VIEW_TREE ? 0 : panel->taggedCount;
    Westring path = tagged == 0 ? CursorEntryPath(panel) : Westring();
    Westring name = ExtractFileName(path);
    // An empty name or ".." under the cursor gives nothing to rename.
    if (tagged == 0 && (name.IsEmpty() || name.EqualsExact(Westring("..")))) {
        return;
    }
    // CaseMod holds the name letter and then the extension letter, e.g. "ul" gives nameMode 1 and
    // extensionMode 0; a missing letter means lower case.
    int32_t nameMode = ModeIndex(Config.CaseMod.Length() > 0 ? Config.CaseMod[0] : 'l');
    int32_t extensionMode = ModeIndex(Config.CaseMod.Length() > 1 ? Config.CaseMod[1] : 'l');
    uint8_t recurse = Config.CaseModRecurse;
    uint8_t directories = Config.CaseModDirs;
    uint8_t files = Config.CaseModFiles;
    {
        // The dialog's scope ends before any rename, so it is gone while entries change.
        uint8_t colour = ColourOf(ColourMessages);
        Dialog dialog(-1, -4, 36, 17, colour);
        dialog.WriteText(1, 0, "Change case of", colour);
        dialog.WriteWide(1, 1, tagged > 0 ? FileCountText(tagged) : ShortenedPathForDisplay(name, 32), colour);
        dialog.WriteText(2, 3, "Name", colour);
        dialog.WriteText(15, 3, "Extension", colour);
        static const char* const nameLabels[] = {"_Lower", "_Upper", "_Mixed", "_None"};
        static const char* const extensionLabels[] = {"Lo_wer", "Up_per", "M_ixed", "Non_e"};
        for (int i = 0; i < 4; i++) {
            dialog.AddRadioButton(2, 5 + i, i == 0 ? 2 : 0, &nameMode, i, nameLabels[i]);
        }
        for (int i = 0; i < 4; i++) {
            dialog.AddRadioButton(15, 5 + i, i == 0 ? 2 : 0, &extensionMode, i, extensionLabels[i]);
        }
        dialog.AddCheckBox(2, 10, 1, &recurse, "_Recurse into directories", 1);
        dialog.AddCheckBox(2, 11, 1, &directories, "Change _directories", 1);
        dialog.AddCheckBox(2, 12, 1, &files, "Change _files", 1);
        int ok = dialog.AddPushButton(8, 14, 1, 13, "OK");
        dialog.AddPushButton(16, 14, 0, 27, "Cancel");
        dialog.SetFocus(ok);
        // Anything but the OK result (13) leaves the settings unchanged and does nothing.
        if (dialog.Run() != 13) {
            return;
        }
    }
    // The & 3 keeps each index within the four modes.
    char modes[3] = {CaseModes[nameMode & 3], CaseModes[extensionMode & 3], 0};
    // Stored before renaming, because ChangeCaseOfEntry reads the directory and file switches from
    // Config.
    Config.CaseMod = modes;
    Config.CaseModRecurse = recurse;
    Config.CaseModDirs = directories;
    Config.CaseModFiles = files;

    // The entries are taken in the panel's folder, opened once the dialog
    // has closed and checked to be the one listed, and renamed there.
    CFolderWalk listed;
    CFolderWalk own;
    CFolderWalk* walk = nullptr;
    // Only a disk folder panel opens `listed`; otherwise it stays closed and each entry is opened
    // in its own folder. A failure has already been reported to the user.
    if (PanelListsDiskFolder(panel) && OpenListedPanelFolder(panel, listed) != 0) {
        return;
    }
    if (tagged == 0) {
        TFolderItem item;
        // `walk` ends up pointing at `listed` or `own`, whichever holds the entry.
        if (ExaminePanelEntry(listed, own, path, item, walk) == 0) {
            ChangeCaseOfEntry(*walk, item, modes[0], modes[1]);
        }
    } else {
        uint8_t colour = ColourOf(ColourMessages);
        Dialog window(-1, -4, 60, 5, colour);
        window.WriteCentred(-1, " Changing file case ", colour);
        float ratio = 0;
        int bar = window.AddProgressIndicator(1, 2, 56, &ratio);
        int done = 0;
        ForEachTaggedEntry(panel, listed, [&](CFolderWalk& folder, const TFolderItem& item, const Westring&) {
            window.GotoXY(0, 0);
            window.ClearToEolDefault();
            window.WriteWide(1, 0, ShortenedPathForDisplay(item.name, 56), colour);
            int result = ChangeCaseOfEntry(folder, item, modes[0], modes[1]);
            done++;
            // The bar reads `ratio` through its pointer, e.g. the third of 4 tagged entries gives
            // 0.75.
            ratio = static_cast<float>(done) / static_cast<float>(tagged);
            window.DrawElement(bar);
            // Esc inside a tree stops the whole command, not only that tree.
            return result == 0 && !PollEscapeKey();
        });
    }
    // Both panels are reread because the renamed entries may also be listed in the other panel.
    RereadBothPanels();
}
