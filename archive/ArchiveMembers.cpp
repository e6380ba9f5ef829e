#include "archive/ArchiveMembers.h"

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/panels/Panel.h"
#include "app/panels/PanelArchive.h"
#include "app/settings/ArchiverSettings.h"
#include "app/settings/OwnTemporaryFiles.h"
#include "archive/ArchiveChange.h"
#include "archive/ArchiveCommands.h"
#include "archive/ArchiveReaderSupport.h"
#include "archive/ArchiverCommandLine.h"
#include "archive/ArchiverFailureReport.h"
#include "base/os/CurrentDirectory.h"
#include "base/os/FileAttributes.h"
#include "base/os/FilePrimitives.h"
#include "base/os/FolderWalk.h"
#include "base/os/FileTimes.h"
#include "base/os/PathNormalizer.h"
#include "base/os/SystemError.h"
#include "base/strings/Estring.h"
#include "base/strings/Utf16String.h"
#include "fileops/DeleteCommands.h"
#include "fileops/DeleteWorkers.h"
#include "fileops/DirectoryListing.h"
#include "fileops/FileOpAnswers.h"
#include "platform/SystemTraits.h"
#include "shell/CommandMacros.h"
#include "shell/ProgramRunner.h"
#include "shell/TempFiles.h"
#include "ui/MessageBox.h"
#include "viewedit/ViewerEditor.h"

namespace {

Westring WithSlashes(const Westring& path) {
    Westring out = path;
    out.ReplaceAll(Westring("\\"), Westring("/"));
    return out;
}

// A member command's message, with what the archiver said when it ran.
Westring WithArchiverOutput(const char* message) {
    Westring text(message);
    if (LastArchiverRun.ran)
        text += Westring(": ") + ArchiverFailureText(LastArchiverRun, nullptr, {});
    return text;
}

Westring CodeText(int code) {
    Estring text;
    text.Format(" (%d)", code);
    return Westring(text);
}

const char* const UnwritableMemberMessage = "This member's name cannot be a file name here";
const char* const CannotUpdateMessage = "Program not found: a change to this member cannot be put back";

// The code of a member command that did not run because the program could not
// be given the member's name safely (which has been said).
const int RefusedName = -2;

// Runs a member command (extract or update) of the archive in `folder`: the
// command with its program found, the member as its one name. The exit code.
// `extracting`: the name is matched among the members (an update names the
// copy in the folder, a file the program takes by its own name).
int RunMemberCommand(CArchive* archive, const Westring& archivePath, const Estring& definition, const Westring& member,
                     const Westring& folder, int& unzipFlag, bool extracting, const TFileIdentity* made = nullptr) {
    LastArchiverRun = TArchiverRun();
    const TArchiverSettings& settings = ArchiverSettings[archive->archiverIndex];
    Westring name = settings.slashFlag ? WithSlashes(member) : member;
    Westring command(definition.Data());
    ResolveArchiverProgram(command, unzipFlag);
    const TArchiverNameRules& rules = FindArchiverNameRules(command);
    if (!ArchiverCanTakeName(rules, name, false, false)) {
        ReportArchiveError(archive, Westring(ArchiverRefusedNameMessage), member, MessageBoxOk);
        return RefusedName;
    }
    // An update names the copy, a file the program reads by its name.
    name = extracting ? ArchiverLiteralName(rules, name, true) : ArchiverFileWord(rules, name, false, ProgramsReadSlashNames);
    TArchiverWords names;
    AddArchiverNameWords(names, std::vector<Westring>{name}, command);
    // The archiver starts in the folder opened here (the one made, when
    // `made` says which), whatever its name leads to by the start.
    CFolderWalk opened;
    if (opened.OpenRoot(folder, made) != 0)
        return -1;
    Westring kept = GetDriveCurrentDirectoryWide(folder.Length() > 0 ? folder[0] : 0);
    if (ChangeDirectory(folder) != 0)
        return -1;
    CProgramFolderScope startIn(opened.Handle());
    int code = ExpandArchiverCommand(command, archivePath, names, ArchiverSide(archive));
    if (!kept.IsEmpty())
        ChangeDirectory(kept);
    return code;
}

// A path inside the archive whose every component the file-name rules allow.
bool WritableName(const Westring& path) {
    for (int i = 0; i < path.Length(); i++) {
        char32_t c = path[i];
        if (c < 32 || c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' || c == '*')
            return false;
        bool ends = i + 1 == path.Length() || path[i + 1] == '\\';
        if (ends && (c == '.' || c == ' ')) {
            // "." and ".." are the readers' own business, not a name.
            bool dots = c == '.' && (i == 0 || path[i - 1] == '\\' ||
                                     (path[i - 1] == '.' && (i == 1 || path[i - 2] == '\\')));
            if (!dots)
                return false;
        }
    }
    return true;
}

const char* const FolderReplacedMessage =
    "The member was not put back into the archive: another folder took the name of its temporary folder";

// Whether the archive's temporary folder's name still leads to the folder
// made for it.
bool TemporaryFolderHolds(CArchive* archive) {
    CFolderWalk folder;
    return folder.OpenRoot(archive->temporaryFolder, &archive->temporaryFolderMade) == 0;
}

bool CopyExists(const Westring& path) {
    DWORD attributes = 0;
    return ReadFileAttributes(path, attributes) == 0 && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

bool ArchiveMembersWritable(CArchive* archive, const Westring& pathInside, bool isDirectory) {
    Westring bad;
    if (!WritableName(pathInside)) {
        bad = pathInside;
    } else if (isDirectory) {
        for (int i = 0; i < archive->entries.Count() && bad.IsEmpty(); i++) {
            const TArchiveEntry* member = archive->entries.At(i);
            Westring full = JoinInsideArchive(Westring(member->directory), Westring(member->name));
            if (IsSameOrSubPath(pathInside, Westring(member->directory)) && !WritableName(full))
                bad = full;
        }
    }
    if (bad.IsEmpty())
        return true;
    ReportArchiveError(archive, Westring(UnwritableMemberMessage), bad, MessageBoxOk);
    return false;
}

namespace {

// "QV#" digits "." digits: the names of the temporary folders.
bool IsTemporaryFolderName(const Westring& name) {
    const Westring head("QV#");
    if (name.Length() < 6 || !name.Left(3).EqualsExact(head))
        return false;
    int dots = 0;
    for (int i = 3; i < name.Length(); i++) {
        char32_t c = name[i];
        bool digit = c >= '0' && c <= '9';
        bool dot = c == '.' && i > 3 && name[i - 1] != '.' && i + 1 < name.Length();
        if (!digit && !dot)
            return false;
        dots += dot ? 1 : 0;
    }
    return dots == 1;
}

// The marks of the runs inside a temporary folder (see MakeTemporaryFolder):
// the names of a copy's temporary file.
bool IsRunMark(const TFolderItem& item) {
    const Westring& name = item.name;
    return !item.IsFolder() && !item.IsLink() && name.Length() > 7 && name.Left(3).EqualsExact(Westring(".qv")) &&
           name.Right(4).EqualsExact(Westring(".tmp"));
}

// Whether the subfolder `item` of the walk's folder is a temporary folder a
// run of this user made and left when it died: it is the user's alone (the
// folders are made so: nobody else can have put anything into one), and it
// holds a mark of a run that no longer exists. Looked at through the folder
// itself, entered without following a link.
bool IsOwnDeadRunsFolder(CFolderWalk& walk, const TFolderItem& item) {
    if (!item.IsFolder() || !IsTemporaryFolderName(item.name) || walk.Enter(item.name, &item.identity) != 0)
        return false;
    BOOL own = FALSE;
    bool dead = false;
    std::vector<TFolderItem> inside;
    if (IsPrivateFolderItemW(walk.Handle(), nullptr, &own) && own && walk.List(inside) == 0) {
        for (const TFolderItem& one : inside)
            dead = dead || (IsRunMark(one) && LeftByDeadRun(one.name, one.lastWrite));
    }
    walk.Leave();
    return own && dead;
}

// The folders this run has swept already. A dead run's leftovers are
// looked for once per folder and run, not again before every member: the
// sweep lists the whole folder (a destination may hold thousands of files),
// and a run that dies after it leaves its folder to the next run's sweep.
std::unordered_set<std::u32string>& SweptFolders() {
    static auto* swept = new std::unordered_set<std::u32string>;
    return *swept;
}

}  // namespace

std::vector<TFolderItem> FindDeadRunsFolders(CFolderWalk& walk) {
    std::vector<TFolderItem> items;
    std::vector<TFolderItem> leftovers;
    if (walk.List(items) != 0)
        return leftovers;
    for (const TFolderItem& item : items) {
        if (IsOwnDeadRunsFolder(walk, item))
            leftovers.push_back(item);
    }
    return leftovers;
}

namespace {

// Removes the subfolder `folder` of the walk's folder and what it holds,
// entered by its identity with no link followed (a link goes as itself), a
// mount point below left as it is: no window, question or word, since the
// folder is the system's own; what cannot go stays.
void RemoveOwnTree(CFolderWalk& walk, const TFolderItem& folder) {
    if (walk.Enter(folder.name, &folder.identity) != 0)
        return;
    std::vector<TFolderItem> items;
    if (walk.List(items) == 0) {
        for (const TFolderItem& item : items) {
            if (!item.IsFolder())
                walk.Remove(item.name, item.identity, true);
            else if (!item.IsMountPointIn(walk.Identity()))
                RemoveOwnTree(walk, item);
        }
    }
    if (walk.Leave() == 0)
        walk.Remove(folder.name, folder.identity, true);
}

}  // namespace

void RemoveDeadRunsFolders(CFolderWalk& walk, const std::vector<TFolderItem>& leftovers) {
    for (const TFolderItem& folder : leftovers) {
        // Another entry under the name since the check (a link, a folder put
        // there) is not the leftover checked: it stays, without a word, as
        // any folder the sweep does not take.
        TFolderItem now;
        if (walk.Examine(folder.name, now) != 0 || !now.IsFolder() || now.identity != folder.identity)
            continue;
        RemoveOwnTree(walk, now);
    }
}

DWORD MakeTemporaryFolder(Westring& folder, const Westring* parent, TFileIdentity* madeIdentity, HANDLE* opened) {
    CFolderWalk where;
    if (DWORD error = where.OpenRoot(parent != nullptr ? *parent : GetTempDirectory()))
        return error;
    return MakeTemporaryFolderIn(where, folder, madeIdentity, opened);
}

DWORD MakeTemporaryFolderIn(CFolderWalk& parent, Westring& folder, TFileIdentity* madeIdentity, HANDLE* opened) {
    const Westring& where = parent.Path();
    if (SweptFolders().insert(std::u32string(where.Data(), size_t(where.Length()))).second) {
        CFolderWalk sweep;
        if (sweep.OpenAgain(parent) == 0)
            RemoveDeadRunsFolders(sweep, FindDeadRunsFolders(sweep));
    }
    Westring name;
    HANDLE made = INVALID_HANDLE_VALUE;
    DWORD error = MakeTempFolderNameIn(parent.Handle(), where, name, made);
    if (error != 0)
        return error;
    // The run's mark, which tells a later run whether this one is still
    // alive when it finds the folder; made inside the folder just made.
    HANDLE mark = CreateFileAtW(made, Utf16String(ExtractFileName(CopyTemporaryName(name))).Data(),
                                CREATE_NEW | FOLDER_CREATE_PRIVATE);
    if (mark != INVALID_HANDLE_VALUE)
        CloseHandle(mark);
    if (madeIdentity != nullptr)
        GetHandleIdentity(made, *madeIdentity);
    if (opened != nullptr)
        *opened = made;
    else
        CloseHandle(made);
    folder = name;
    return 0;
}

void KeepTemporaryFolder(const Westring& folder, const TFileIdentity* made) {
    CFolderWalk walk;
    std::vector<TFolderItem> items;
    if (walk.OpenRoot(folder, made) != 0 || walk.List(items) != 0)
        return;
    for (const TFolderItem& item : items) {
        TTemporaryOwner owner;
        if (IsRunMark(item) && ReadTemporaryOwner(item.name, owner))
            walk.Remove(item.name, item.identity, true);
    }
}

Westring JoinInsideArchive(const Westring& directory, const Westring& name) {
    return directory.IsEmpty() ? name : directory + Westring("\\") + name;
}

Westring UnableToCreateTemporaryFolder(DWORD error) {
    return Westring("Unable to create temporary directory: ") + FormatSystemError(error);
}

void RemoveTemporaryFolder(const Westring& folder, const TFileIdentity& made) {
    CFolderWalk walk;
    if (walk.OpenRoot(ExtractDirectory(folder)) == 0)
        RemoveTemporaryFolderIn(walk, ExtractFileName(folder), made);
}

void RemoveTemporaryFolderIn(CFolderWalk& parent, const Westring& name, const TFileIdentity& made) {
    TFolderItem item;
    item.name = name;
    item.attributes = FILE_ATTRIBUTE_DIRECTORY;
    item.identity = made;
    RemoveDeadRunsFolders(parent, {item});
}

bool ArchiveMemberDotted(CArchive* archive, const Westring& directory, const Westring& name, bool isDirectory) {
    if (!isDirectory) {
        const TArchiveEntry* member = ArchiveFindEntry(archive, directory, name);
        return member != nullptr && member->dotted != 0;
    }
    // A folder has no member of its own as a rule: the first member below it
    // tells how its members were stored.
    const Westring savedDirectory = archive->currentDirectory;
    const Westring savedSubdirectory = archive->lastSubdirectory;
    const int savedPosition = archive->findPosition;
    const uint8_t savedDotted = archive->findDotted;
    bool dotted = ArchiveFindFirst(archive, JoinInsideArchive(directory, name), nullptr) == 0 && archive->findDotted != 0;
    archive->currentDirectory = savedDirectory;
    archive->lastSubdirectory = savedSubdirectory;
    archive->findPosition = savedPosition;
    archive->findDotted = savedDotted;
    return dotted;
}

Westring ExtractFromArchive(CArchive* archive, const Westring& entryPath, const Westring& destination,
                            const TFileIdentity* made) {
    const Westring local = AddTrailingBackslash(destination) + entryPath;
    Westring normal = local;
    Westring folder = destination;
    // A stored path must not lead out of the folder it is extracted into.
    bool inside = NormalizePath(normal) == 0 && NormalizePath(folder) == 0 && IsSameOrSubPath(folder, normal) &&
                  !normal.EqualsNoCase(folder);
    int unzipFlag = 0;
    int code = -1;
    if (inside) {
        const CArchiveReadAlias read(archive->filePath, archive->archiverIndex);
        code = RunMemberCommand(archive, read.Path(), ArchiverSettings[archive->archiverIndex].Extract, entryPath,
                                destination, unzipFlag, true, made);
    }
    if (code >= 0 && code <= unzipFlag)
        return local;
    if (code == RefusedName) {
        archive->lastExtracted.Clear();
        return Westring();
    }
    ReportArchiveError(archive, WithArchiverOutput("An error occurred extracting"),
                       entryPath + Westring(" to ") + destination + CodeText(code), MessageBoxOk);
    archive->lastExtracted.Clear();
    return Westring();
}

int UpdateArchive(CArchive* archive) {
    if (archive->lastExtracted.IsEmpty())
        return 1;
    const Westring copy = AddTrailingBackslash(archive->temporaryFolder) + archive->lastExtracted;
    if (!TemporaryFolderHolds(archive)) {
        // What was saved there went into another folder's file, not into
        // the copy made: the archive keeps its member, and the user hears it.
        ReportArchiveError(archive, Westring(FolderReplacedMessage), archive->temporaryFolder, MessageBoxOk);
        return 0;
    }
    TTimestamp now;
    DWORD error = GetFileModifyTime(copy, now);
    if (error != 0) {
        ReportArchiveError(archive, Westring("Error reading file time stamp"), FormatSystemError(error), MessageBoxOk);
        return 0;
    }
    if (now == archive->extractedTime)
        return 1;
    if (!ArchiverCanCompress(archive->archiverIndex, archive->filePath, true))
        return 0;
    const TArchiverSettings& settings = ArchiverSettings[archive->archiverIndex];
    const Estring& command = settings.CompressUpdate.IsEmpty() ? settings.Compress : settings.CompressUpdate;
    int unzipFlag = 0;
    // The copy goes back from the folder made for it, while it is that one,
    // into the archive's copy in a folder of the run's own (see
    // CArchiveChange), which then takes the archive's name.
    CArchiveChange change(archive->filePath, archive->archiverIndex);
    if (change.Begin(false, Westring(command.Data()), false) != 0)
        return 0;
    int code = RunMemberCommand(archive, change.Path(), command, archive->lastExtracted, archive->temporaryFolder,
                                unzipFlag, false, &archive->temporaryFolderMade);
    if (code == RefusedName)
        return 0;
    const bool succeeded = code >= 0 && code <= unzipFlag;
    const DWORD finished = change.Finish(succeeded, false);
    if (succeeded) {
        if (finished != 0)
            return 0;
        archive->extractedTime = now;  // put back: the same copy is not put back again
        return 1;
    }
    ReportArchiveError(archive, WithArchiverOutput("An error occurred updating"),
                       archive->lastExtracted + Westring(" to ") + archive->filePath + CodeText(code), MessageBoxOk);
    return 0;
}

void ReleaseArchiveMember(CArchive* archive) {
    if (archive->temporaryFolder.IsEmpty())
        return;
    const Westring copy = AddTrailingBackslash(archive->temporaryFolder) + archive->lastExtracted;
    if (UpdateArchive(archive) == 0 && !archive->lastExtracted.IsEmpty() && TemporaryFolderHolds(archive) &&
        CopyExists(copy)) {
        // The changed copy is all there is of the user's work: it stays,
        // also after this run.
        KeepTemporaryFolder(archive->temporaryFolder, &archive->temporaryFolderMade);
        ReportArchiveError(archive, Westring("The changed file was kept in"), copy, MessageBoxOk);
    } else {
        RemoveTemporaryFolder(archive->temporaryFolder, archive->temporaryFolderMade);
    }
    archive->temporaryFolder.Clear();
    archive->lastExtracted.Clear();
}

Westring GetArchiveMemberFile(CArchive* archive, const Westring& pathInside) {
    int cut = pathInside.FindLast('\\');
    Westring directory = cut < 0 ? Westring() : pathInside.Left(cut);
    Westring name = cut < 0 ? pathInside : pathInside.Mid(cut + 1, 0);
    // A member whose name was read in an 8-bit code page is extracted by the
    // name it is stored under.
    Westring entryPath = ArchiverMemberPath(archive, directory, name);
    if (ArchiveMemberDotted(archive, directory, name, false))
        entryPath = Westring(".\\") + entryPath;
    if (!archive->temporaryFolder.IsEmpty() && archive->lastExtracted.EqualsExact(entryPath))
        return AddTrailingBackslash(archive->temporaryFolder) + entryPath;
    ReleaseArchiveMember(archive);
    if (!ArchiveMembersWritable(archive, pathInside, false))
        return Westring();
    Westring folder;
    TFileIdentity made;
    if (DWORD error = MakeTemporaryFolder(folder, nullptr, &made)) {
        ReportArchiveError(archive, UnableToCreateTemporaryFolder(error), GetTempDirectory(), MessageBoxOk);
        return Westring();
    }
    archive->temporaryFolder = folder;
    archive->temporaryFolderMade = made;
    archive->lastExtracted = entryPath;
    Westring path = ExtractFromArchive(archive, entryPath, folder, &made);
    if (path.IsEmpty())
        return path;
    if (GetFileModifyTime(path, archive->extractedTime) != 0) {
        ReportArchiveError(archive, Westring("An error occurred extracting"), entryPath + Westring(" to ") + folder,
                           MessageBoxOk);
        archive->lastExtracted.Clear();
        return Westring();
    }
    return path;
}

bool ArchiverCanCompress(int archiverIndex, const Westring& path, bool forUpdate) {
    const TArchiverSettings& settings = ArchiverSettings[archiverIndex];
    if (!settings.Compress.IsEmpty() || (forUpdate && !settings.CompressUpdate.IsEmpty()))
        return true;
    Estring text;
    text.Format("Compressing into %s not supported", GetArchiverName(archiverIndex).Data());
    ShowMessageBox(Westring(text) + Westring(forUpdate ? ": a change to this member cannot be put back" : ""), path,
                   MessageBoxOk);
    return false;
}

void WarnWhenArchiveCannotBeUpdated(CArchive* archive) {
    if (!ArchiverCanCompress(archive->archiverIndex, GetArchiveDisplayPath(archive), true))
        return;
    const TArchiverSettings& settings = ArchiverSettings[archive->archiverIndex];
    Westring command((settings.CompressUpdate.IsEmpty() ? settings.Compress : settings.CompressUpdate).Data());
    int unzipFlag = 0;
    if (ResolveArchiverProgram(command, unzipFlag))
        return;
    const int blank = command.FindUnquoted(' ');
    ReportArchiveError(archive, Westring(CannotUpdateMessage), blank < 0 ? command : command.Left(blank),
                       MessageBoxOk);
}

Westring GetArchiveEntryFile(CArchive* archive, const Westring& name) {
    if (name.Find('\\') >= 0)
        return GetArchiveMemberFile(archive, name);
    return GetArchiveMemberFile(archive, JoinInsideArchive(archive->currentDirectory, name));
}

void DeleteFromArchive(CPanel* panel) {
    CArchive* archive = panel->archive;
    if (archive == nullptr)
        return;
    const TArchiverSettings& settings = ArchiverSettings[archive->archiverIndex];
    if (settings.Delete.IsEmpty()) {
        Estring text;
        text.Format("Deleting from %s not supported", GetArchiverName(archive->archiverIndex).Data());
        ShowMessageBox(Westring(text), Westring(), MessageBoxOk);
        return;
    }
    Westring base = archive->currentDirectory.IsEmpty() ? Westring() : archive->currentDirectory + Westring("\\");
    // The members go from the archive's copy in a folder of the run's own
    // (see CArchiveChange), where the archiver starts too; the copy then
    // takes the archive's name.
    CArchiveChange change(archive->filePath, archive->archiverIndex);
    std::vector<Westring> members;
    for (int i = 0; i < panel->entryCount; i++) {
        entry* item = panel->entries[i];
        if (panel->taggedCount > 0 ? item->tagged != 0 : item == panel->CursorEntry())
            members.push_back(base + Westring(item->name));
    }
    change.Deleting(members);
    if (change.Begin(false, Westring(settings.Delete.Data()), true) != 0)
        return;
    int result = 0;
    {
        CProgramFolderScope startIn(change.Folder());
        result = RunArchiverCommand(settings.Delete, change.Path(), base, panel, settings, 0);
    }
    change.Finish(result == 0 && LastArchiverRun.ran, true);
    if (LastArchiverRunFailed())
        ReportArchiverFailure(archive->filePath);
    ReloadPanelArchive(panel);
}

namespace {

// The archive and the member for the copy of a member that an archive of a
// panel (or one it was taken from) holds in its temporary folder; empty for
// any other path. The path may come normalised (a member stored under ".\").
Westring ArchiveMemberShownName(const Westring& path) {
    Westring given = path;
    NormalizePath(given);
    for (int side = 0; side < 2 && Panels != nullptr; side++) {
        for (CArchive* archive = Panels[side].archive; archive != nullptr; archive = archive->parent) {
            if (archive->temporaryFolder.IsEmpty() || archive->lastExtracted.IsEmpty())
                continue;
            Westring copy = AddTrailingBackslash(archive->temporaryFolder) + archive->lastExtracted;
            NormalizePath(copy);
            if (given.EqualsExact(copy))
                return AddTrailingBackslash(GetArchiveDisplayPath(archive)) + archive->lastExtracted;
        }
    }
    return Westring();
}

}  // namespace

void InstallArchiveMemberHooks() {
    ShownNameHook = ArchiveMemberShownName;
    ArchiveMemberHooks.release = ReleaseArchiveMember;
    // F8 and the delete commands reach the members through the archiver.
    DeleteFromArchiveHook = DeleteFromArchive;
    ArchiveMemberHooks.entryFile = GetArchiveMemberFile;
    GetArchiveEntryFileHook = [](CPanel* panel, const Westring& name, Westring& localPath) {
        if (panel == nullptr || panel->archive == nullptr)
            return -1;
        localPath = GetArchiveEntryFile(panel->archive, name);
        return localPath.IsEmpty() ? -1 : 0;
    };
}
