/*
 * Carries out the panel Copy and Move commands. CopyMoveFiles takes a destination from the copy
 * dialog or the caller, makes it a full target path, then copies or moves every tagged entry or
 * the single entry under the cursor. Where the source panel lists a disk folder, that folder and,
 * when needed, the destination folder are opened once, and tagged entries are examined there
 * before anything is changed. A move on one volume renames between the open folders, other work
 * goes through CopyTakenEntry, and the rest falls back to path-based MoveOneFile and CopyOneFile.
 * Afterwards descriptions are closed, tree nodes saved, failures listed and both panels reread.
 */
#include "fileops/CopyCommand.h"

#include <cstdio>
#include <vector>

#include "app/panels/DirectorySizes.h"
#include "app/panels/DirectoryTree.h"
#include "app/panels/PanelTree.h"
#include "app/panels/Panel.h"
#include "app/panels/PanelDraw.h"
#include "app/panels/PanelNavigation.h"
#include "app/panels/PanelTags.h"
#include "app/settings/Config.h"
#include "base/os/SystemPathText.h"
#include "base/io/StdFile.h"
#include "base/os/FileAttributes.h"
#include "base/os/FileIdentity.h"
#include "base/os/FilePrimitives.h"
#include "base/os/PathDisplay.h"
#include "base/os/PathNormalizer.h"
#include "fileops/CaseFilter.h"
#include "fileops/CopyDialog.h"
#include "fileops/CopyEngine.h"
#include "fileops/CopyingWindow.h"
#include "fileops/CopyFailures.h"
#include "fileops/CopyProgressWindow.h"
#include "fileops/Descriptions.h"
#include "fileops/FileCommands.h"
#include "fileops/FileErrors.h"
#include "fileops/FileOpAnswers.h"
#include "fileops/FolderMove.h"
#include "fileops/NameField.h"
#include "fileops/PanelFolder.h"
#include "ui/ConsoleControl.h"
#include "ui/EscapePoll.h"
#include "ui/MessageBox.h"

namespace {

// The directory bit of file attributes, tested on panel entries and on ReadFileAttributes results
// alike.
const DWORD AttrDirectory = 0x10;
// Upper bound on the length of a name built by a rename mask; longer results are cut to it.
const int MaxMaskedName = 2048;

bool HasWildcard(const Westring& text) {
    return text.Find('*') >= 0 || text.Find('?') >= 0;
}

Westring LastComponent(const Westring& path) {
    // "C:\dir\a.txt" gives "a.txt"; a path with no backslash is returned whole, and a trailing
    // backslash gives an empty name.
    int slash = path.FindLast('\\');
    return slash < 0 ? path : path.Mid(slash + 1, 0);
}

bool IsParentName(const Westring& name) {
    // Compared exactly, so only the two-dot entry counts.
    return name.EqualsExact(Westring(".."));
}

// The volume (device) of a directory by its identity; false when unknown.
bool DirectoryVolume(const Westring& path, DWORD& volume) {
    TFileIdentity identity;
    if (GetFileIdentity(path, identity) != 0) {
        return false;
    }
    volume = identity.volume;
    return true;
}

bool OnOneDevice(const Westring& from, const Westring& to) {
    DWORD a = 0;
    DWORD b = 0;
    // False when either volume is unknown, so a failed lookup never selects the same-volume
    // rename.
    return DirectoryVolume(from, a) && DirectoryVolume(to, b) && a == b;
}

Westring DialogTitle(bool move, int tagged, const Westring& name) {
    char text[64];
    // Tagged entries give a count title such as "Move 3 files to"; otherwise the cursor's name is
    // quoted, shortened by ShortenedPathForDisplay with a width of 55.
    if (tagged > 0) {
        snprintf(text, sizeof text, "%s %d file%c to", move ? "Move" : "Copy", tagged, tagged == 1 ? ' ' : 's');
        return Westring(text);
    }
    return Westring(move ? "Move/Rename" : "Copy") + Westring(" \"") + ShortenedPathForDisplay(name, 55) +
           Westring("\" to");
}

// Only directories have sizes to work out before the copy.
bool TagsDirectory(const CPanel* panel) {
    for (int i = 0; i < panel->entryCount; i++) {
        if (panel->entries[i]->tagged && (panel->entries[i]->attributes & AttrDirectory) != 0) {
            return true;
        }
    }
    return false;
}

void Untag(CPanel* panel, entry* item) {
    // Called only after an entry succeeded, so failed entries stay tagged for another try.
    PanelSetEntryTag(panel, item, -1);
    item->processed = 1;
}

// A directory moved or renamed keeps its place in the source panel's tree,
// so the tree view and the chooser show it where it went. True when the
// panel has a tree to save.
bool MoveDirectoryInTree(CPanel* panel, const Westring& from, const Westring& to) {
    if (panel->tree == nullptr)
        return false;
    RenameTreeNode(from, to, PanelSide(panel));
    return true;
}

// Whether a folder is there to open: a copy into one that is not yet there
// (a tree copied to a new folder) finds its nearest folder itself.
bool IsExistingDirectory(const Westring& path) {
    DWORD attributes = 0;
    return ReadFileAttributes(path, attributes) == 0 && (attributes & AttrDirectory) != 0;
}

// The destination folder of a move or a copy, opened once: when it is the
// folder either panel lists, it must still be that folder. 0 or the error
// (said).
DWORD OpenMoveDestination(const CPanel* source, const CPanel* other, const Westring& directory, CFolderWalk& walk) {
    // The other panel is checked before the source. Paths are compared with trailing backslashes
    // added, so "C:\x" and "C:\x\" match, but exactly, so a difference in case opens the path
    // directly.
    for (const CPanel* panel : {other, source}) {
        if (PanelListsDiskFolder(panel) &&
            AddTrailingBackslash(GetPanelDirectory(panel)).EqualsExact(AddTrailingBackslash(directory))) {
            return OpenListedPanelFolder(panel, walk);
        }
    }
    DWORD error = walk.OpenRoot(directory);
    if (error != 0) {
        // The report works on a copy, so the caller gets the open's error unchanged.
        int code = static_cast<int>(error);
        int stop = 0;
        ReportFileError(code, stop, directory.Data(), nullptr, 0);
    }
    return error;
}

// The panel's entry `listed` examined in the panel's open folder: 0, or
// ERROR_FOLDER_ITEM_CHANGED when it is no longer of the kind listed (a
// folder or file turned into a link, or the other way), or the error.
DWORD TakeListedEntry(CFolderWalk& folder, const entry* listed, TFolderItem& item) {
    if (listed == nullptr) {
        return ERROR_FILE_NOT_FOUND;
    }
    DWORD error = folder.Examine(Westring(listed->name), item);
    if (error != 0) {
        return error;
    }
    // A link is compared only as a link, whatever it points to; being a folder is compared only
    // for entries that are not links.
    const bool listedLink = (listed->attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    const bool listedFolder = !listedLink && (listed->attributes & AttrDirectory) != 0;
    return item.IsLink() != listedLink || (!listedLink && item.IsFolder() != listedFolder) ? ERROR_FOLDER_ITEM_CHANGED
                                                                                           : 0;
}

// A copy, or a move across volumes, of an entry the command took from the
// panel's open folder (`error` is what taking it gave), into the folder
// `destinationFolder` when the command opened it.
int CopyTakenEntry(CFolderWalk& folder, const TFolderItem& item, DWORD error, const Westring& from,
                   const Westring& to, int index, int count, bool move, CCopyProgressWindow* progress,
                   StdFile& descriptions, uint32_t options, const TFileIdentity* destinationFolder) {
    // An entry that changed kind since the listing goes to SourceChanged rather than the error
    // report.
    if (error == ERROR_FOLDER_ITEM_CHANGED) {
        return SourceChanged(from, progress);
    }
    if (error != 0) {
        int code = static_cast<int>(error);
        int stop = 0;
        ReportFileError(code, stop, from.Data(), to.Data(), options);
        // A code the report turned into -1 becomes CopyResultStop; any other is this entry's
        // result.
        return code == -1 ? CopyResultStop : code;
    }
    return move ? MoveFolderEntry(folder, item, to, index, count, progress, descriptions, options, destinationFolder)
                : CopyFolderEntry(folder, item, to, index, count, progress, descriptions, options, destinationFolder);
}

}  // namespace

// A trailing slash marks a folder: "D:\out\" with "a.txt" gives "D:\out\a.txt". Without one, an
// existing folder also gets the name appended unless the destination is the source itself. A
// wildcard in the last part is applied as a rename mask to the source's name, kept after the
// destination's folder part.
void BuildDestinationName(const Westring& sourceName, const Westring& destination, Westring& out) {
    Westring target = destination;
    bool trailing = false;
    if (target.Length() > 0 && (target[target.Length() - 1] == '\\' || target[target.Length() - 1] == '/')) {
        target = target.Left(target.Length() - 1);
        trailing = true;
    }
    Westring name = LastComponent(sourceName);
    Westring last = LastComponent(target);
    if (!HasWildcard(last)) {
        if (trailing) {
            out = target + Westring("\\") + name;
            return;
        }
        DWORD attributes = 0;
        bool directory = ReadFileAttributes(target, attributes) == 0 && (attributes & AttrDirectory) != 0;
        // The destination names the source itself (a new spelling of its
        // own name) when it equals it exactly; names that differ in case are
        // other files here.
        bool sameName = sourceName.EqualsExact(target) || name.EqualsExact(last);
        out = directory && !sameName ? target + Westring("\\") + name : target;
        return;
    }
    Westring masked;
    ApplyRenameMask(name, last, masked);
    if (masked.Length() > MaxMaskedName) {
        masked = masked.Left(MaxMaskedName);
    }
    // Dropping the last component's length keeps everything up to and including the final
    // backslash.
    out = target.Left(target.Length() - last.Length()) + masked;
}

// True only when every entry was done; false also when the command is given up before anything
// happens: no entries, no cursor name, Esc in the dialog or size scan, a bad path or a folder that
// would not open.
bool CopyMoveFiles(CPanel* source, CPanel* destinationPanel, int flags, const Westring* given) {
    bool move = (flags & CopyCommandMove) != 0;
    CCopyProgressWindow progress;
    Westring fileSystem(source->fileSystemName);
    // Set for this command from the source panel's file system name, before anything is copied.
    CopyClearsReadOnly = fileSystem.EqualsNoCase(Westring("CDFS")) || fileSystem.EqualsNoCase(Westring("UDF"));
    CopyLowerCasesNames = FileSystemInCaseFilter(fileSystem);
    if (source->entryCount == 0) {
        return false;
    }
    Westring sourceDirectory = GetPanelDirectory(source);
    entry* cursor = source->CursorEntry();
    Westring cursorName;
    // In a tree view the cursor's name is the full path of its tree line; otherwise it is the
    // entry's bare name.
    if (source->viewStyle == VIEW_TREE) {
        cursorName = GetTreeLinePath(source, source->CursorIndex());
    } else if (cursor != nullptr) {
        cursorName = Westring(cursor->name);
    }
    if (cursorName.IsEmpty()) {
        return false;
    }
    int tagged = source->taggedCount;
    Westring proposed;
    bool otherShowsFiles = destinationPanel->isOn && destinationPanel->panelType == PANEL_FILES;
    // When the other panel shows files the proposal is its folder, plus the cursor's name for a
    // single entry; otherwise only the bare name is proposed, for a copy or rename in the same
    // folder.
    if (otherShowsFiles && (flags & CopyCommandSameDirectory) == 0) {
        Westring other = destinationPanel->viewStyle == VIEW_TREE
                             ? GetTreeLinePath(destinationPanel, destinationPanel->CursorIndex())
                             : GetPanelDirectory(destinationPanel);
        proposed = AddTrailingBackslash(other) + (tagged == 0 ? LastComponent(cursorName) : Westring());
    } else {
        if (tagged == 0 && IsParentName(cursorName)) {
            return false;
        }
        proposed = tagged == 0 ? LastComponent(cursorName) : Westring();
    }
    // Also catches a tree line whose path ends in the parent entry.
    if (tagged == 0 && IsParentName(LastComponent(cursorName))) {
        return false;
    }

    // Dereference from the command flags holds only when a destination is given; the dialog's
    // choices replace all options.
    uint32_t options = (flags & CopyCommandDereference) ? CopyOptionDereference : 0;
    Westring destination;
    if (given == nullptr) {
        CCopyDlg dialog(source, destinationPanel, DialogTitle(move, tagged, LastComponent(cursorName)), proposed, true,
                        tagged == 0, move);
        if (dialog.Run() == 27) {
            return false;
        }
        destination = NameFieldText(dialog.destination, proposed);
        FileOpAnswers.overwrite = dialog.overwriteMode;
        options = (dialog.dereference ? CopyOptionDereference : 0) | (dialog.skipOnError ? CopyOptionSkipOnError : 0);
    } else {
        destination = *given;
    }
    if (destination.IsEmpty()) {
        return false;
    }
    // A path in the system's own form goes to the drive that holds it.
    const Westring typed = destination;
    // `typed` keeps what the user entered for the message, while `destination` receives the drive
    // form.
    if (DrivePathOfSystemPath(typed, destination) == SystemPathNoDrive) {
        ShowMessageBox(Westring("Path not found"), typed, MessageBoxOk);
        return false;
    }

    // Abort polling stays on until this function returns.
    CUserAbortScope abortScope(UserAbortPolling);
    StdFile descriptions;
    bool allDone = true;
    bool treeMoved = false;
    Westring cursorTarget;
    int64_t total = 0;
    if (tagged > 0) {
        // `destination` is not empty here, so its last character can be read; a trailing backslash
        // or ".." only changes the message shown when the folder is missing.
        bool asDirectory = destination[destination.Length() - 1] == '\\' || destination.EqualsExact(Westring(".."));
        Westring target = destination;
        if (NormalizePath(target, sourceDirectory.Data()) != 0) {
            ShowMessageBox(Westring("Invalid path"), destination, MessageBoxOk);
            return false;
        }
        Westring targetDirectory = target;
        if (!IsCharacterDevice(target)) {
            if (HasWildcard(LastComponent(target))) {
                // With a wildcard the folder is the path before the last backslash; "C:\*.bak"
                // leaves "C:", which gets its backslash back as "C:\".
                targetDirectory = target.Left(target.FindLast('\\'));
                if (targetDirectory.Length() == 2) {
                    targetDirectory.AppendChar('\\');
                }
            } else {
                DWORD attributes = 0;
                if (ReadFileAttributes(target, attributes) != 0 || (attributes & AttrDirectory) == 0) {
                    ShowMessageBox(
                        Westring(asDirectory ? "Directory does not exist" : "Destination must be a valid directory"),
                        destination, MessageBoxOk);
                    return false;
                }
                // The trailing backslash makes BuildDestinationName append each entry's name to
                // it.
                target = AddTrailingBackslash(target);
            }
        }
        // A panel without a directory (the found files of File Find) names
        // each entry by its full path: the device is asked for per item,
        // and there is no one description file to carry lines from.
        const bool byFullPath = sourceDirectory.IsEmpty();
        // The panel's folder is opened and checked once, and so is the
        // destination folder: a move on one volume renames relative to both,
        // a copy or a move across volumes reads each entry from the one and
        // writes only while the destination's folder is still the other.
        CFolderWalk fromFolder;
        CFolderWalk toFolder;
        const bool listed = !byFullPath && PanelListsDiskFolder(source);
        if (listed && OpenListedPanelFolder(source, fromFolder) != 0) {
            return false;
        }
        // Renaming needs both folders on one volume; a panel of full paths decides this per entry
        // below.
        bool renameFirst = move && !byFullPath && OnOneDevice(sourceDirectory, targetDirectory);
        // The destination is opened when a rename needs it or when it exists; a copy into a folder
        // not yet there leaves toFolder closed.
        if (listed && !IsCharacterDevice(target) && (renameFirst || IsExistingDirectory(targetDirectory)) &&
            OpenMoveDestination(source, destinationPanel, targetDirectory, toFolder) != 0) {
            return false;
        }
        // A rename on one volume moves a folder whole, so only copies and cross-volume moves scan
        // directory sizes first.
        if ((!move || !renameFirst) && !byFullPath && TagsDirectory(source)) {
            // Esc in the size scan gives up the whole command.
            if (!ComputeDirectorySizes(source, false)) {
                return false;
            }
        }
        // The progress total is the sum of the tagged entries' sizes as the panel holds them.
        for (int i = 0; i < source->entryCount; i++) {
            if (source->entries[i]->tagged) {
                total += static_cast<int64_t>(source->entries[i]->size);
            }
        }
        progress.bytesTotal = total;
        progress.StartTiming();
        if (!byFullPath)
            OpenDescriptionFile(AddTrailingBackslash(sourceDirectory) + Westring("*"), nullptr, descriptions);
        CHeldDescriptionFile held(descriptions);
        // Cleared so that only entries done in this command end up marked by Untag.
        for (int i = 0; i < source->entryCount; i++) {
            source->entries[i]->processed = 0;
        }
        // Each tagged entry as the command takes it, examined in the folder
        // opened above: every later step reads that entry, and only while
        // its name holds it.
        std::vector<TFolderItem> taken(fromFolder.IsOpen() ? source->entryCount : 0);
        std::vector<DWORD> takenError(taken.size(), 0);
        for (size_t i = 0; i < taken.size(); i++) {
            if (source->entries[i]->tagged) {
                takenError[i] = TakeListedEntry(fromFolder, source->entries[i], taken[i]);
            }
        }
        int index = 0;
        for (int i = 0; i < source->entryCount; i++) {
            entry* item = source->entries[i];
            if (!item->tagged) {
                continue;
            }
            index++;
            Westring name(item->name);
            Westring itemTarget;
            BuildDestinationName(name, target, itemTarget);
            Westring from = byFullPath ? name : AddTrailingBackslash(sourceDirectory) + name;
            // For full paths each entry's own folder decides whether a move can be a rename.
            const bool renameItem =
                byFullPath ? move && OnOneDevice(ExtractDirectory(from), targetDirectory) : renameFirst;
            // Only a target directly inside the opened destination may use it; otherwise no folder
            // identity is passed on.
            const bool intoOpenFolder = toFolder.IsOpen() && AddTrailingBackslash(ExtractDirectory(itemTarget))
                                                                 .EqualsExact(AddTrailingBackslash(targetDirectory));
            const bool inOpenFolders = move && renameItem && intoOpenFolder;
            if (inOpenFolders) {
                ShowCopyingNames("Moving", from, itemTarget, index, tagged, &progress);
            }
            // In order: rename between the open folders; else copy, or cross-volume move, from the
            // taken entry; else the path-based move, which may rename, or copy.
            int r = inOpenFolders ? MoveBetweenFolders(fromFolder, toFolder, name, LastComponent(itemTarget),
                                                       &progress, descriptions, options)
                    : fromFolder.IsOpen() && !(move && renameItem)
                        ? CopyTakenEntry(fromFolder, taken[i], takenError[i], from, itemTarget, index, tagged, move,
                                         &progress, descriptions, options,
                                         intoOpenFolder ? &toFolder.Identity() : nullptr)
                    : move ? MoveOneFile(from, itemTarget, index, tagged, &progress, descriptions, renameItem, options)
                           : CopyOneFile(from, itemTarget, index, tagged, &progress, descriptions, options);
            if (r == 0) {
                if (move && (item->attributes & AttrDirectory) != 0)
                    treeMoved = MoveDirectoryInTree(source, from, itemTarget) || treeMoved;
                Untag(source, item);
            } else {
                allDone = false;
            }
            // A negative result, an abort request or Esc ends the whole command; any other failure
            // only leaves that entry tagged.
            if (r < 0 || UserAbortState == UserAbortRequested || PollEscapeKey()) {
                break;
            }
        }
    } else {
        bool asDirectory = destination[destination.Length() - 1] == '\\' || destination.EqualsExact(Westring(".."));
        Westring target = destination;
        // Without a directory part the target lies in the source panel's
        // directory, whatever the process's current directory is.
        int slash = target.FindLast('\\');
        Westring directoryPart = slash < 0 ? Westring() : target.Left(slash + 1);
        // For "sub\new.txt" the folder part is "sub\" and the name "new.txt"; for "new.txt" the
        // folder part is empty and becomes the source folder below.
        Westring namePart = slash < 0 ? target : target.Mid(slash + 1, 0);
        if (asDirectory) {
            directoryPart = target;
            namePart.Clear();
        }
        if (directoryPart.IsEmpty()) {
            directoryPart = sourceDirectory;
        }
        if (NormalizePath(directoryPart, sourceDirectory.Data()) != 0) {
            ShowMessageBox(Westring("Invalid path"), destination, MessageBoxOk);
            return false;
        }
        Westring itemName = LastComponent(cursorName);
        // A tree line already holds a full path; a bare name is joined to the source folder.
        Westring from = cursorName.Find('\\') >= 0 ? cursorName : AddTrailingBackslash(sourceDirectory) + itemName;
        Westring full = namePart.IsEmpty() ? AddTrailingBackslash(directoryPart) + itemName
                                           : AddTrailingBackslash(directoryPart) + namePart;
        // A name part that is a mask or an existing folder is resolved by BuildDestinationName;
        // with no name part the entry keeps its own name.
        if (!asDirectory && !namePart.IsEmpty()) {
            BuildDestinationName(itemName, AddTrailingBackslash(directoryPart) + namePart, full);
        }
        bool renameFirst = move && OnOneDevice(ExtractDirectory(from), ExtractDirectory(full));
        CFolderWalk fromFolder;
        CFolderWalk toFolder;
        // Only a bare cursor name is an entry of the listed folder; a tree line's path is handled
        // by path.
        const bool listed = cursorName.Find('\\') < 0 && PanelListsDiskFolder(source);
        if (listed && OpenListedPanelFolder(source, fromFolder) != 0) {
            return false;
        }
        if (listed && !IsCharacterDevice(full) && (renameFirst || IsExistingDirectory(ExtractDirectory(full))) &&
            OpenMoveDestination(source, destinationPanel, ExtractDirectory(full), toFolder) != 0) {
            return false;
        }
        DWORD fromAttributes = 0;
        TFolderItem fromItem;
        // Without an open folder, the kind is read by path instead.
        const DWORD fromError = fromFolder.IsOpen() ? TakeListedEntry(fromFolder, source->CursorEntry(), fromItem) : 0;
        const bool fromIsDirectory =
            fromFolder.IsOpen() ? fromError == 0 && fromItem.IsFolder()
                                : ReadFileAttributes(from, fromAttributes) == 0 && (fromAttributes & AttrDirectory) != 0;
        if ((!move || !renameFirst) && fromIsDirectory) {
            // Esc in the size scan gives up the whole command.
            if (!ComputeDirectorySizes(source, false)) {
                return false;
            }
        }
        OpenDescriptionFile(from, nullptr, descriptions);
        CHeldDescriptionFile held(descriptions);
        entry* item = source->CursorEntry();
        progress.bytesTotal = item != nullptr ? static_cast<int64_t>(item->size) : 0;
        progress.StartTiming();
        const bool inOpenFolders = move && renameFirst && toFolder.IsOpen();
        if (inOpenFolders) {
            ShowCopyingNames("Moving", from, full, 1, 1, &progress);
        }
        int r = inOpenFolders ? MoveBetweenFolders(fromFolder, toFolder, itemName, LastComponent(full), &progress,
                                                       descriptions, options)
                : fromFolder.IsOpen() && !(move && renameFirst)
                    ? CopyTakenEntry(fromFolder, fromItem, fromError, from, full, 1, 1, move, &progress, descriptions,
                                     options, toFolder.IsOpen() ? &toFolder.Identity() : nullptr)
                : move ? MoveOneFile(from, full, 1, 1, &progress, descriptions, renameFirst, options)
                       : CopyOneFile(from, full, 1, 1, &progress, descriptions, options);
        allDone = r == 0;
        if (r == 0 && move && fromIsDirectory)
            treeMoved = MoveDirectoryInTree(source, from, full);
        // When the result stays in the source folder, as in a rename in place, the cursor follows
        // it to the new name after the reread.
        if (r == 0 && ExtractDirectory(full).EqualsExact(ExtractDirectory(from))) {
            cursorTarget = LastComponent(full);
        }
    }

    descriptions.Close();
    if (treeMoved)
        SavePanelTree(source);
    progress.Stop();
    DeleteCopyingWindow();
    if (SkippedCopies().Count() > 0) {
        ShowCopyFailures();
    }
    // A destination on the drive letter of the other panel's path, compared without case, clears
    // that panel's drive error.
    if (destinationPanel->driveError != 0 && destination.Length() >= 2 && destination[1] == ':' &&
        Westring(destinationPanel->path).Length() > 0 &&
        Westring(destination.Left(1)).EqualsNoCase(Westring(destinationPanel->path).Left(1))) {
        destinationPanel->driveError = 0;
    }
    RereadBothPanels();
    if (!cursorTarget.IsEmpty()) {
        SetPanelCursorToName(source, cursorTarget);
    }
    RedrawPanel(source);
    return allDone;
}

void CopyOrMovePanelFiles(CPanel* panels, int side, int mode, const Westring* destination) {
    // Answers from an earlier command are reset first; `side` picks the source and 1 - side is the
    // other panel.
    ResetFileOpAnswers();
    CopyMoveFiles(&panels[side], &panels[1 - side], mode, destination);
}
