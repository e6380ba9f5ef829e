#include "archive/ArchiveCommands.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "app/panels/ArchiveTreeHooks.h"
#include "app/panels/DirectorySizes.h"
#include "app/panels/DirectoryTree.h"
#include "app/panels/Panel.h"
#include "app/panels/PanelArchive.h"
#include "app/panels/PanelTags.h"
#include "app/panels/PanelTree.h"
#include "app/panels/Tree.h"
#include "app/settings/ArchiverSettings.h"
#include "app/settings/Colours.h"
#include "archive/ArchiveChange.h"
#include "archive/ArchiveMembers.h"
#include "archive/ArchiverCommandLine.h"
#include "archive/ArchiverFailureReport.h"
#include "base/io/StdFile.h"
#include "base/os/CurrentDirectory.h"
#include "base/os/FileAttributes.h"
#include "base/os/FilePrimitives.h"
#include "base/os/FolderWalk.h"
#include "base/os/PathDisplay.h"
#include "base/os/PathNormalizer.h"
#include "base/os/SystemError.h"
#include "base/strings/Str32.h"
#include "console/KeyCodes.h"
#include "console/ScreenSize.h"
#include "fileops/CopyEngine.h"
#include "fileops/DeleteWorkers.h"
#include "fileops/FileCommands.h"
#include "fileops/FileOpAnswers.h"
#include "fileops/FolderMove.h"
#include "fileops/PanelFolder.h"
#include "shell/ProgramRunner.h"
#include "shell/TempFiles.h"
#include "ui/ConsoleControl.h"
#include "ui/MessageBox.h"

int32_t MakeArchiveIndex = 0;

namespace {

// The archiver names as the dialog's radio buttons show them, the hot
// letter marked.
const char* const ArchiverLabels[ArchiverCount] = {
    "_ZIP", "_RAR",  "_LHARC", "_ARJ", "A_CE",      "_HA",        "_GZIP",
    "_TAR", "_7ZIP", "_BZIP2", "_XZ",  "TAR/GZI_P", "TAR/BZIP_2", "TAR/XZ",
};
const char MakeArchiveHotKeys[] = "nzrlachgt7bxp2";
// The plain compressors hold one file and keep its extension in the name.
bool IsSingleFileArchiver(int index) {
    return index == 6 || index == 9 || index == 10;
}
const char* const ArchiverExtensions[ArchiverCount] = {
    "zip", "rar", "lzh", "arj", "ace", "ha", "gz", "tar", "7z", "bz2", "xz", "tar.gz", "tar.bz2", "tar.xz",
};

// The archivers that add their extension to a name that has none.
bool AddsItsExtension(int index) {
    return index <= 5 || index == 8;
}

const int NameFieldLength = 512;
const int NameHistoryKind = 9;
const int NoHistory = 14;

void Message(const Westring& text, const Westring& path = Westring()) {
    ShowMessageBox(text, path, MessageBoxOk);
}

Westring FormatWithName(const char* format, int archiverIndex) {
    Estring text;
    text.Format(format, GetArchiverName(archiverIndex).Data());
    return Westring(text);
}

bool EndsWithNoCase(const Westring& text, const char* ending) {
    Westring tail(ending);
    return text.Length() >= tail.Length() && text.Right(tail.Length()).EqualsNoCase(tail);
}

// The directory a panel shows, as a destination: its tree line's path in
// the tree view.
Westring PanelShownDirectory(const CPanel* panel) {
    if (panel->viewStyle == VIEW_TREE)
        return GetTreeLinePath(panel, panel->CursorIndex());
    return Westring(panel->path);
}

// Deletes the source panel's tagged entries after a move: members from the
// archive, files and folders from the disk.
void DeleteMovedEntries(CPanel* panel) {
    if (panel->archive != nullptr) {
        DeleteFromArchive(panel);
        return;
    }
    // The disk side of deleting the tagged entries, as the delete command
    // does it without its questions: through the panel's folder, opened once
    // and only while it is the folder the panel listed, so a folder renamed
    // or made a link while a question is open is never deleted in.
    CFolderWalk folder;
    const DWORD opened = PanelListsDiskFolder(panel) ? OpenListedPanelFolder(panel, folder)
                                                     : folder.OpenRoot(GetPanelDirectory(panel));
    for (int i = 0; opened == 0 && i < panel->entryCount; i++) {
        entry* item = panel->entries[i];
        if (!item->tagged)
            continue;
        int result = DeleteFolderEntry(folder, Westring(item->name), nullptr);
        if (result < 0 || UserAbortState == UserAbortRequested)
            break;
    }
    DeleteOneFile(Westring(), DeleteCloseWindow, nullptr);
}

// Adds the members below a folder of the archive (a path inside it) that
// the archiver did not write into the temporary folder, each once.
void AddMissingBelow(CArchive* archive, const Westring& temporary, const Westring& folder,
                     std::vector<Westring>& missing, std::unordered_set<std::u32string>& listed) {
    const Westring below = folder + Westring("\\");
    for (int i = 0; i < archive->entries.Count(); i++) {
        const TArchiveEntry* member = archive->entries.At(i);
        const Westring directory(member->directory);
        if (!directory.EqualsExact(folder) &&
            !(directory.Length() > below.Length() && directory.Left(below.Length()).EqualsExact(below)))
            continue;
        const Westring inside = member->name[0] == 0 ? directory : JoinInsideArchive(directory, Westring(member->name));
        const Westring local =
            AddTrailingBackslash(temporary) + (member->storedPath ? Westring(member->storedPath) : inside);
        DWORD attributes = 0;
        if (ReadFileAttributes(local, attributes) == 0)
            continue;
        if (listed.insert(std::u32string(inside.Data(), size_t(inside.Length()))).second)
            missing.push_back(inside);
    }
}

// The walk `at` stands in the folder of `inside` (a path below the folder
// `made` stands in, entered step by step with no link followed) and
// `arrived` is its last entry: 0, or the error when something on the way is
// missing or another entry.
DWORD EnterExtracted(CFolderWalk& made, const Westring& inside, CFolderWalk& at, TFolderItem& arrived) {
    DWORD error = at.OpenAgain(made);
    int start = 0;
    const Westring step("\\");
    for (int slash = inside.FindFrom(step, 0); error == 0 && slash >= 0; slash = inside.FindFrom(step, start)) {
        error = at.Enter(inside.Mid(start, slash - start));
        start = slash + 1;
    }
    return error != 0 ? error : at.Examine(inside.Mid(start, 0), arrived);
}

// After an extraction: every entry given to the archiver is moved from the
// temporary folder to the destination, with the overwrite questions,
// stopping when the user stops; one of a name that occurs twice is moved
// once (the archiver wrote the later member over the earlier). An entry
// whose file did not arrive, or that was not moved, stays unprocessed (so
// it is not deleted after a move). When the archiver failed or something
// did not arrive, that is said. True when everything was moved.
bool MoveExtractedMembers(CPanel* source, CArchive* archive, const Westring& temporary, const Westring& base,
                          const Westring& destination, CFolderWalk& destinationFolder, bool wasTagged,
                          const TFileIdentity& temporaryIdentity) {
    entry* current = source->CursorEntry();
    // Each entry is taken from the folder this run made (never from what
    // its name leads to by now) and renamed into the destination's folder
    // as the command opened it (`destinationFolder`) when it checked it.
    CFolderWalk made;
    CFolderWalk into;
    DWORD opened = made.OpenRootAt(destinationFolder, ExtractFileName(temporary), &temporaryIdentity, false);
    if (opened == 0)
        opened = into.OpenAgain(destinationFolder);
    if (opened != 0) {
        Message(Westring("Error: ") + FormatSystemError(opened), made.IsOpen() ? destination : temporary);
        for (int i = 0; i < source->entryCount; i++)
            source->entries[i]->processed = 0;
        return false;
    }
    ResetFileOpAnswers();
    StdFile descriptions;
    bool allMoved = true;
    bool stopped = false;
    std::vector<Westring> missing;
    std::unordered_set<std::u32string> listed;  // what `missing` holds
    // Each source path moved, and whether it was.
    std::unordered_map<std::u32string, uint8_t> done;
    for (int i = 0; i < source->entryCount; i++) {
        entry* item = source->entries[i];
        if (wasTagged ? !item->processed : item != current)
            continue;
        if (stopped) {
            item->processed = 0;  // what was not moved yet stays in the archive
            continue;
        }
        Westring name(item->name);
        // The archiver wrote a member named in an 8-bit code page under its
        // stored name; the copy takes the name shown.
        const TArchiveEntry* member = ArchiveFindEntry(archive, archive->currentDirectory, name);
        const Westring from = AddTrailingBackslash(temporary) +
                              (member && member->storedPath ? Westring(member->storedPath) : base + name);
        // A folder arrived when every member below it did.
        const size_t missingBefore = missing.size();
        if ((item->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            AddMissingBelow(archive, temporary, JoinInsideArchive(archive->currentDirectory, name), missing, listed);
        if (missing.size() != missingBefore) {
            item->processed = 0;
            allMoved = false;
        }
        const std::u32string fromKey(from.Data(), size_t(from.Length()));
        const auto seen = done.find(fromKey);
        if (seen != done.end()) {
            item->processed = item->processed && seen->second;
            continue;
        }
        CFolderWalk at;
        TFolderItem arrived;
        if (EnterExtracted(made, from.Mid(AddTrailingBackslash(temporary).Length(), 0), at, arrived) != 0) {
            if (missing.size() == missingBefore) {
                missing.push_back(base + name);
                listed.insert(std::u32string(missing.back().Data(), size_t(missing.back().Length())));
            }
            item->processed = 0;
            allMoved = false;
            done.emplace(fromKey, 0);
            continue;
        }
        int r = MoveBetweenFolders(at, into, arrived.name, name, nullptr, descriptions, 0);
        if (r != 0) {
            // What did not arrive stays in the archive.
            allMoved = false;
            item->processed = 0;
        }
        done.emplace(fromKey, item->processed);
        stopped = r < 0;
    }
    if (LastArchiverRunFailed() || !missing.empty())
        ReportArchiverFailure(archive->filePath, "Not extracted", missing);
    return allMoved;
}

// The copy-to/from-archive dialog: the destination and its tree picker.
class CArchiveCopyDlg : public Dialog {
public:
    CArchiveCopyDlg(const Westring& prompt, Westring& destination)
        : Dialog(-1, -4, 76, 7, ColourOf(ColourMessages)), field(-1) {
        WriteWide(1, 0, prompt, ColourOf(ColourMessages));
        field = AddStringField(1, 2, 1, destination, 72, NameFieldLength, NoHistory);
        static const TButtonDef buttons[] = {
            {13, "_OK"}, {27, "Cancel"}, {static_cast<uint32_t>(KEY_F10), "F10-Tree"}, {0, nullptr}};
        AddButtonRow(-1, -1, 1, buttons);
        AddExitKey(KEY_F10);
        SetFocus(field);
    }
    int field;
};

// The panel's folder opened for an archiver to run in: the folder the
// panel listed, checked to be that one (the user is told when it is not);
// a panel that keeps no listing (the tree view) has its folder opened as
// it is now. 0 or the error.
DWORD OpenPanelFolderToRunIn(const CPanel* panel, CFolderWalk& walk) {
    if (PanelListsDiskFolder(panel))
        return OpenListedPanelFolder(panel, walk);
    DWORD error = walk.OpenRoot(GetPanelDirectory(panel));
    if (error != 0)
        Message(Westring("Error: ") + FormatSystemError(error), GetPanelDirectory(panel));
    return error;
}

}  // namespace

Westring ArchiverExtension(int index) {
    return index >= 0 && index < ArchiverCount ? Westring(ArchiverExtensions[index]) : Westring();
}

void AddOkCancelHelpButtons(Dialog& dialog) {
    static const TButtonDef buttons[] = {
        {13, "_OK"}, {27, "Cancel"}, {static_cast<uint32_t>(KEY_F1), "Help"}, {0, nullptr}};
    dialog.AddButtonRow(-1, -1, 1, buttons);
}

int ReloadPanelArchive(CPanel* panel) {
    CArchive* old = panel->archive;
    if (!old)
        return -1;
    const Westring path = old->filePath;
    CArchive* parent = old->parent;
    old->parent = nullptr;  // the new archive takes it over
    delete old;
    CArchive* fresh = new CArchive(path, parent);
    if (fresh->status != 0) {
        // An archiver may take the archive away with its last member (arj
        // does): the panel leaves it for the folder that held it, which is
        // where the user is then, rather than reading the archive's name as
        // a folder that is not there.
        DWORD attributes = 0;
        const DWORD error = ReadFileAttributes(path, attributes);
        const bool gone = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        Westring holder;
        ParentPath(holder, GetArchiveDisplayPath(fresh));
        CArchive* outer = fresh->parent;
        if (gone) {
            fresh->parent = nullptr;
        }
        delete fresh;
        panel->archive = gone ? outer : nullptr;
        if (gone) {
            SetPanelPath(panel, holder);
        }
        return -1;
    }
    panel->archive = fresh;
    return 0;
}

// ---------------------------------------------------------------------------
// Compress Files

CMakeArchiveDlg::CMakeArchiveDlg(Westring& nameText, int32_t* index)
    : Dialog(-1, -3, 74, 9, ColourOf(ColourMessages)), archiverIndex(index), name(&nameText), shownIndex(*index),
      nameField(-1) {
    const uint8_t colour = ColourOf(ColourMessages);
    WriteCentred(-1, " Compress Files ", colour);
    WriteHotKeyText(1, 0, "Archive Name:", "N", colour);
    nameField = AddStringField(1, 1, 1, nameText, 44, NameFieldLength, NameHistoryKind);
    for (int i = 0; i < ArchiverCount; i++) {
        int column = i < 7 ? 48 : 58;
        AddRadioButton(column, i % 7, i == 0 ? 2 : 0, archiverIndex, i, ArchiverLabels[i]);
    }
    AddOkCancelButtons(12, -1, 1);
    SetHotKeys(MakeArchiveHotKeys, int(sizeof MakeArchiveHotKeys - 1));
    ApplyArchiveExtension(*this);
    DrawElement(-1);
    SetFocus(nameField);
}

CMakeArchiveDlg::~CMakeArchiveDlg() = default;

void CMakeArchiveDlg::OnEventHandled() {
    OnArchiverChanged(*this);
}

void ApplyArchiveExtension(CMakeArchiveDlg& dialog) {
    Westring& name = *dialog.name;
    const Westring file = ExtractFileName(name);
    const Westring directory = name.Left(name.Length() - file.Length());
    dialog.baseName = file;
    int dot = file.FindLast('.');
    if (dot > 0) {
        dialog.savedExtension = file.Mid(dot + 1, 0);
        dialog.baseName = file.Left(dot);
    }
    const int index = *dialog.archiverIndex;
    const Westring extension = Westring(".") + Westring(ArchiverExtensions[index]);
    if (IsSingleFileArchiver(index))
        name = name + extension;
    else
        name = directory + dialog.baseName + extension;
}

void OnArchiverChanged(CMakeArchiveDlg& dialog) {
    const int index = *dialog.archiverIndex;
    if (index == dialog.shownIndex || index < 0 || index >= ArchiverCount)
        return;
    Westring& name = *dialog.name;
    const int previous = dialog.shownIndex;
    Westring oldExtension = Westring(".") + Westring(ArchiverExtensions[previous]);
    if (name.Length() >= oldExtension.Length() && name.Right(oldExtension.Length()).EqualsNoCase(oldExtension)) {
        name = name.DropRight(oldExtension.Length());
        if (!IsSingleFileArchiver(previous) && !dialog.savedExtension.IsEmpty())
            name = name + Westring(".") + dialog.savedExtension;
    }
    ApplyArchiveExtension(dialog);
    dialog.shownIndex = index;
    dialog.DrawElement(-1);
}

int MakeArchive(CPanel* panel) {
    entry* current = panel->CursorEntry();
    if (panel->entryCount == 0 || panel->archive != nullptr || current == nullptr)
        return -1;
    if (panel->taggedCount == 0 && current->sortClass == SORTCLASS_PARENT)
        return -1;
    Westring name = current->sortClass == SORTCLASS_PARENT ? Westring("archive") : Westring(current->name);
    CPanel* other = OtherPanel(panel);
    if (other->isOn && other->panelType == PANEL_FILES && other->archive == nullptr)
        name = AddTrailingBackslash(PanelShownDirectory(other)) + name;
    int key;
    {
        CMakeArchiveDlg dialog(name, &MakeArchiveIndex);
        key = dialog.Run();
    }
    name = name.Trim();
    if (key != 13 || name.IsEmpty())
        return 0;
    const int index = MakeArchiveIndex;
    if (!ArchiverCanCompress(index, name, false))
        return -1;
    if (panel->taggedCount > 1 && IsSingleFileArchiver(index)) {
        Message(FormatWithName("%s archives cannot contain multiple files", index));
        return -1;
    }
    struct {
        int index;
        const char* extension;
        const char* other1;
        const char* other2;
    } static const endings[] = {
        {6, ".gz", ".gz", ".tgz"},  {7, ".tar", ".tar", nullptr},       {9, ".bz2", ".bz2", ".tbz"},
        {10, ".xz", ".xz", ".txz"}, {11, ".tar.gz", ".tgz", ".tar.gz"},
    };
    for (const auto& ending : endings) {
        if (ending.index != index)
            continue;
        bool has = EndsWithNoCase(name, ending.other1) || (ending.other2 && EndsWithNoCase(name, ending.other2));
        if (!has)
            name += Westring(ending.extension);
    }
    // The archive stands where the archiver would have put it, had it run
    // in the target folder: those that add their extension to a name
    // without one would have made (or changed) that name.
    if (AddsItsExtension(index) && ExtractFileName(name).Find('.') < 0)
        name += Westring(".") + Westring(ArchiverExtensions[index]);
    // The files are named by their bare names: the panel's directory is where
    // the archiver runs.
    const Westring directory = GetPanelDirectory(panel);
    NormalizePath(name, directory.Data());
    // It runs in the folder the panel listed, opened once: a link put in
    // its place by now would have it read another folder's files.
    CFolderWalk listed;
    if (OpenPanelFolderToRunIn(panel, listed) != 0)
        return -1;
    if (ChangeDirectory(directory) != 0)
        return -1;
    // The archive is made (or, when the name holds one, changed) in a
    // folder of the run's own and put at its name afterwards: the
    // archiver's own steps by name never happen in the folder that will
    // hold it. It still starts in the panel's folder, which it only reads:
    // the files are named relative to it, as the archive stores them.
    CArchiveChange change(name, index);
    if (change.Begin(true, Westring(ArchiverSettings[index].Compress.Data()), false) != 0)
        return -1;
    int result = 0;
    {
        CProgramFolderScope startIn(listed.Handle());
        result = RunArchiverCommand(ArchiverSettings[index].Compress, change.Path(), Westring(), panel,
                                    ArchiverSettings[index], 0);
    }
    change.Finish(result == 0 && LastArchiverRun.ran, false);
    if (LastArchiverRunFailed())
        ReportArchiverFailure(name);
    RereadBothPanels();
    return 0;
}

// ---------------------------------------------------------------------------
// Copy or move between a panel and an archive

void CopyToFromArchive(CPanel* panels, int side, int mode) {
    CPanel* source = &panels[side];
    CPanel* other = &panels[1 - side];
    entry* current = source->CursorEntry();
    if (source->entryCount == 0 || current == nullptr)
        return;
    const bool extracting = source->archive != nullptr;
    CArchive* archive = extracting ? source->archive : other->archive;
    if (archive == nullptr)
        return;
    const bool moving = mode == 1;
    const Westring currentName =
        source->viewStyle == VIEW_TREE ? GetTreeLinePath(source, source->CursorIndex()) : Westring(current->name);
    if (current->sortClass == SORTCLASS_PARENT && source->taggedCount == 0)
        return;

    Westring destination = PanelShownDirectory(other);
    if (extracting) {
        destination = other->archive != nullptr ? GetPanelDirectory(source) : destination;
        destination = AddTrailingBackslash(destination);
    }
    Westring prompt(extracting ? "Extract" : "Compress");
    if (moving)
        prompt += Westring(" and Move");
    if (source->taggedCount > 0) {
        Estring count;
        count.Format(" %d file%c to", source->taggedCount, source->taggedCount >= 2 ? 's' : ' ');
        prompt += Westring(count);
    } else {
        Westring shown = currentName;
        ShortenPathForDisplay(shown, 50);
        prompt += Westring(" \"") + shown + Westring("\" to");
    }
    {
        CArchiveCopyDlg dialog(prompt, destination);
        for (;;) {
            int key = dialog.Run();
            if (key == KEY_F10) {
                Westring chosen = destination;
                CPanel* treePanel = extracting && other->archive == nullptr ? other : source;
                if (DirectoryTreeDialog(treePanel, chosen, TreeChooserPicker) == 0 && !chosen.IsEmpty())
                    destination = chosen;
                dialog.DrawElement(dialog.field);
                continue;
            }
            if (key != 13)
                return;
            break;
        }
    }
    const Westring typed = destination.Trim();
    destination = typed;
    CFolderWalk destinationFolder;  // extracting: the destination as checked

    const TArchiverSettings& settings = ArchiverSettings[archive->archiverIndex];
    if (!extracting) {
        const Westring display = GetArchiveDisplayPath(archive);
        if (IsSingleFileArchiver(archive->archiverIndex)) {
            Message(FormatWithName("Cannot add to a %s file", archive->archiverIndex));
            return;
        }
        Westring head = RemoveTrailingBackslash(destination.Left(display.Length() + 1));
        if (!head.EqualsNoCase(display)) {
            // Not the archive: an ordinary copy or move into a directory.
            CopyOrMovePanelFiles(panels, side, mode, &destination);
            return;
        }
        if (RemoveTrailingBackslash(destination).Length() > display.Length()) {
            Message(Westring("Compressing into subdirectories not supported"));
            return;
        }
        if (!ArchiverCanCompress(archive->archiverIndex, display, false))
            return;
        if (moving) {
            const Westring directory = AddTrailingBackslash(GetPanelDirectory(source));
            Westring archiveFile = archive->filePath;
            for (const CArchive* outer = archive; outer != nullptr; outer = outer->parent)
                archiveFile = outer->filePath;
            bool itself = false;
            for (int i = 0; i < source->entryCount; i++) {
                entry* item = source->entries[i];
                bool given = source->taggedCount > 0 ? item->tagged != 0 : item == current;
                itself = itself || (given && (directory + Westring(item->name)).EqualsExact(archiveFile));
            }
            if (itself) {
                Message(Westring("Cannot move an archive into itself"));
                return;
            }
        }
    } else {
        Westring full = destination;
        if (NormalizePath(full) != 0) {
            Message(Westring("Invalid path"), destination);
            return;
        }
        DWORD attributes = 0;
        if (ReadFileAttributes(full, attributes) != 0 || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            bool slash = typed.Length() > 0 && typed[typed.Length() - 1] == '\\';
            Message(Westring(slash ? "Directory does not exist" : "Destination must be a valid directory"),
                    destination);
            return;
        }
        destination = IsRootPath(full) ? full : RemoveTrailingBackslash(full);
        // The destination checked is opened now, once: the temporary folder
        // is made in it and the members go into it, whatever its name
        // leads to later.
        if (DWORD error = destinationFolder.OpenRoot(destination)) {
            Message(Westring("Error: ") + FormatSystemError(error), destination);
            return;
        }
    }

    if (extracting) {
        // What the archiver would write where nothing can move it on or
        // remove it is not extracted at all.
        const Westring inside =
            archive->currentDirectory.IsEmpty() ? Westring() : archive->currentDirectory + Westring("\\");
        for (int i = 0; i < source->entryCount; i++) {
            entry* item = source->entries[i];
            bool given = source->taggedCount > 0 ? item->tagged != 0 : item == current;
            if (given && !ArchiveMembersWritable(archive, inside + Westring(item->name),
                                                 (item->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0))
                return;
        }
    }

    CUserAbortScope abortScope(UserAbortPolling);
    for (int i = 0; i < source->entryCount; i++)
        source->entries[i]->processed = 0;
    const Estring& command = extracting
                                 ? settings.Extract
                                 : (settings.CompressUpdate.IsEmpty() ? settings.Compress : settings.CompressUpdate);
    const Westring base =
        extracting && !archive->currentDirectory.IsEmpty() ? archive->currentDirectory + Westring("\\") : Westring();
    Westring temporary;
    TFileIdentity temporaryIdentity;
    // The folder the archiver starts in, held open from when it was made
    // (extracting) or checked against the panel's listing (packing): a link
    // put in its place meanwhile leads the archiver nowhere else.
    CFolderWalk listed;
    HANDLE made = INVALID_HANDLE_VALUE;
    if (extracting) {
        if (DWORD error = MakeTemporaryFolderIn(destinationFolder, temporary, &temporaryIdentity, &made)) {
            Message(UnableToCreateTemporaryFolder(error), destination);
            return;
        }
        if (ChangeDirectory(temporary) != 0) {
            DWORD error = GetLastError();
            Message(Westring(IsUncPath(temporary) ? "Unable to map a drive to the UNC path"
                                                  : "Unable to create temporary directory"),
                    IsUncPath(temporary) ? FormatSystemError(error) : temporary);
            CloseHandle(made);
            RemoveTemporaryFolderIn(destinationFolder, ExtractFileName(temporary), temporaryIdentity);
            return;
        }
    } else if (OpenPanelFolderToRunIn(source, listed) != 0 || ChangeDirectory(GetPanelDirectory(source)) != 0) {
        return;
    }
    const bool wasTagged = source->taggedCount > 0;
    // Packing changes the archive's copy in a folder of the run's own (see
    // CArchiveChange); the archiver starts in the panel's folder, which it
    // only reads.
    CArchiveChange change(archive->filePath, archive->archiverIndex);
    if (!extracting && change.Begin(false, Westring(command.Data()), false) != 0)
        return;
    int result = 0;
    {
        const CArchiveReadAlias read(extracting ? archive->filePath : Westring(), archive->archiverIndex);
        CProgramFolderScope startIn(extracting ? made : listed.Handle());
        result = RunArchiverCommand(command, extracting ? read.Path() : change.Path(), base, source, settings,
                                    extracting ? 1 : 0);
    }
    // Files moved in are deleted only when the archive holding them took
    // its name.
    if (!extracting && change.Finish(result == 0 && LastArchiverRun.ran, false) != 0 && result == 0)
        result = -1;
    if (made != INVALID_HANDLE_VALUE)
        CloseHandle(made);
    listed.Close();
    bool allMoved = result == 0;
    if (extracting) {
        if (LastArchiverRun.ran) {
            // What arrived is moved on, also when the archiver failed on
            // something else; what did not arrive is named.
            allMoved = MoveExtractedMembers(source, archive, temporary, base, destination, destinationFolder,
                                            wasTagged, temporaryIdentity) && allMoved;
        }
        ChangeDirectory(destination);
        RemoveTemporaryFolderIn(destinationFolder, ExtractFileName(temporary), temporaryIdentity);
    } else if (LastArchiverRunFailed()) {
        ReportArchiverFailure(archive->filePath);
    }
    if (!wasTagged && allMoved)
        current->processed = 1;
    const Westring archiveFile = archive->filePath;  // the archive is read again below
    if (!extracting)
        ReloadPanelArchive(other);
    if (moving && result == 0 && !extracting) {
        // A file moved in goes only once the archive at its name holds it:
        // whatever the archiver said, what it left is read again.
        std::vector<Westring> missing;
        for (int i = 0; i < source->entryCount; i++) {
            entry* item = source->entries[i];
            if (item->processed &&
                (other->archive == nullptr || ArchiveFindEntry(other->archive, Westring(), Westring(item->name)) == nullptr)) {
                item->processed = 0;
                missing.push_back(Westring(item->name));
            }
        }
        if (!missing.empty())
            ReportArchiverFailure(archiveFile, "Not in the archive, so not deleted", missing);
    }
    if (moving && result == 0) {
        // Only what went to the archiver is deleted: a file it was not
        // given stays where it is.
        for (int i = 0; i < source->entryCount; i++) {
            if (source->entries[i]->tagged && !source->entries[i]->processed)
                PanelSetEntryTag(source, source->entries[i], -1);
        }
        PanelApplyTagChanges(source);
        if (source->taggedCount > 0)
            DeleteMovedEntries(source);
    }
    if (extracting && !moving && source->panelType == PANEL_FILES && other->panelType == PANEL_FILES &&
        other->archive == nullptr) {
        // A copy out leaves the archive as it was: its panel keeps the
        // entries it shows (only their tags changed) and is drawn again when
        // the panels come back, as after a read; only the destination is
        // read. Reading the archive's folder again (its members listed,
        // sorted, the archive's file checked) changed nothing.
        source->needsReread = 0;
        source->readDone = 1;
        ReadPanelDirectory(other);
        return;
    }
    RereadBothPanels();
}

// ---------------------------------------------------------------------------
// The folder tree of an archive

struct TArchiveFolderIndex {
    std::unordered_map<std::u32string, TREENODE*> nodes;
};

void AddArchiveFolderPath(TREENODE* node, const Westring& path, TArchiveFolderIndex& index) {
    const char32_t* text = path.Data();
    const int length = path.Length();
    int at = 0;
    while (at < length) {
        int cut = at;
        while (cut < length && text[cut] != '\\')
            cut++;
        if (cut > at) {
            // Keyed by the exact spelling of the path so far: folders that
            // differ only in case are two.
            TREENODE*& found = index.nodes[std::u32string(text, size_t(cut))];
            if (found == nullptr) {
                found = new TREENODE();
                found->name.Assign(text + at, cut - at);
                TREENODE::AddChild(node, found);
            }
            node = found;
        }
        at = cut + 1;
    }
}

CTree* BuildArchiveFolderTree(const CArchive* archive) {
    CTree* tree = new CTree();
    tree->isPrivate = 1;
    tree->SetKey(0, 0xFFFFFFFF);
    TREENODE* root = new TREENODE();
    root->name = Westring(".");
    tree->root = root;
    TArchiveFolderIndex index;
    const char32_t* previous = nullptr;
    CArchive* members = const_cast<CArchive*>(archive);
    for (int i = 0; i < members->entries.Count(); i++) {
        // The table is sorted: the members of one folder come one after
        // another, and the folder is added once for all of them.
        const char32_t* directory = members->entries.At(i)->directory;
        if (previous != nullptr && Str32Compare(previous, directory) == 0)
            continue;
        previous = directory;
        AddArchiveFolderPath(root, Westring(directory), index);
    }
    root->name = GetArchiveDisplayPath(archive);
    root->expanded = 1;
    tree->SortAll();
    return tree;
}

void InstallArchiveTreeHooks() {
    ArchiveFolderTreeBuilder = [](CArchive* archive) {
        return BuildArchiveFolderTree(static_cast<const CArchive*>(archive));
    };
}
