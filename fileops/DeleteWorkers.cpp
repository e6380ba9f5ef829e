#include "fileops/DeleteWorkers.h"

#include <vector>

#include "app/settings/Colours.h"
#include "app/settings/Config.h"
#include "base/os/FileAttributes.h"
#include "base/os/FileIdentity.h"
#include "base/os/FolderWalk.h"
#include "base/os/FilePrimitives.h"
#include "base/os/PathDisplay.h"
#include "base/os/PathNormalizer.h"
#include "console/ScreenSize.h"
#include "fileops/CopyFailures.h"
#include "fileops/CopyProgressWindow.h"
#include "fileops/Descriptions.h"
#include "fileops/DirectoryListing.h"
#include "fileops/FileErrors.h"
#include "fileops/FileOpAnswers.h"
#include "platform/FolderListing.h"
#include "ui/Dialog.h"
#include "ui/EscapePoll.h"
#include "ui/MessageBox.h"

void (*DirectoryRemovedHook)(const Westring& path) = nullptr;

namespace {

// A path as the folder that holds its last name, and that name; false for a
// drive root, which has no parent to remove it from.
bool SplitLastName(const Westring& full, Westring& parent, Westring& name) {
    int slash = full.FindLast('\\');
    if (slash < 0 || slash + 1 >= full.Length()) {
        return false;
    }
    parent = full.Left(slash == 2 && full[1] == ':' ? 3 : slash);
    name = full.Mid(slash + 1, 0);
    return !parent.IsEmpty();
}

}  // namespace

DWORD OpenAtParent(const Westring& full, CFolderWalk& walk, TFolderItem& item, const TFileIdentity* expected) {
    Westring parent;
    Westring name;
    if (!SplitLastName(full, parent, name)) {
        return ERROR_ACCESS_DENIED;
    }
    DWORD error = walk.OpenRoot(parent, expected);
    return error != 0 ? error : walk.Examine(name, item);
}

namespace {

const DWORD ReadOnlyAttribute = 0x1;
const int DirectoryNotEmpty = 145;
const int DirectoryInUse = 16;
// Bits of the "Confirmations" setting; a set bit switches a question off.
const uint32_t ConfirmNonEmptyDirectoryOff = 1u << 2;
const uint32_t ConfirmTypeYesOff = 1u << 4;

// The "Deleting the file" window, kept across calls of one command.
Win* DeletingWindow = nullptr;
int DeletingWidth = 0;

void CloseDeletingWindow() {
    delete DeletingWindow;
    DeletingWindow = nullptr;
}

void ShowDeletingPath(const Westring& path, int mode) {
    Westring shown = ShortenedPathForDisplay(path, ScreenColumns - 10);
    if (shown.Length() > DeletingWidth) {
        CloseDeletingWindow();
        DeletingWidth = shown.Length() < 18 ? 18 : shown.Length();
    }
    bool quiet = mode == DeleteQuietly || mode == DeleteForced;
    if (DeletingWindow == nullptr && !quiet) {
        uint8_t colour = ColourOf(ColourMessages);
        DeletingWindow = new Win(-1, -4, DeletingWidth + (DeletingWidth & 1) + 4, 4, colour, colour, 0);
        DeletingWindow->WriteCentred(0, "Deleting the file", colour);
    }
    if (DeletingWindow != nullptr) {
        DeletingWindow->GotoXY(0, 1);
        DeletingWindow->ClearToEolDefault();
        DeletingWindow->WriteWideCentred(1, shown, DeletingWindow->Attribute());
    }
}

// The read-only question of files and directories: 1 go on, 0 skip, -1
// cancel; the answers All and None are remembered.
int AskReadOnly(const char* question, const Westring& path) {
    if (FileOpAnswers.readOnly == AnswerNone) {
        return 0;
    }
    if (FileOpAnswers.readOnly == AnswerAll) {
        return 1;
    }
    for (;;) {
        unsigned key = ShowMessageBox(Westring(question), path, MessageBoxOkCancelSkipAll);
        switch (key) {
        case 'a': FileOpAnswers.readOnly = AnswerAll; return 1;
        case 'e': FileOpAnswers.readOnly = AnswerNone; return 0;
        case 'y': return 1;
        case 27: return -1;
        case 's':
        case 'n': return 0;
        default: break;
        }
    }
}

bool IsDescriptionFileName(const Westring& path) {
    return ExtractFileName(path).EqualsNoCase(Westring("descript.ion"));
}

void ForgetRemovedDirectory(const Westring& path) {
    RemoveDescription(path);
    if (DirectoryRemovedHook != nullptr) {
        DirectoryRemovedHook(path);
    }
}

// The same after a removal through `walk`, which stands in the folder that
// held `name`: its line goes from that folder's descript.ion, not from
// wherever the path `full` leads by now (a link put in the folder's place
// while a question was open); the panels still learn the path they showed.
void ForgetRemovedDirectory(CFolderWalk& walk, const Westring& name, const Westring& full) {
    RemoveDescription(walk, name);
    if (DirectoryRemovedHook != nullptr) {
        DirectoryRemovedHook(full);
    }
}

// The dialog before a non-empty directory goes: true to go on.
bool ConfirmTree(const Westring& path) {
    Westring name = ShortenedPathForDisplay(path, ScreenColumns - 10);
    int width = name.Length() > 27 ? name.Length() : 27;
    width += (width & 1) + 4;
    uint8_t colour = ColourOf(ColourErrors);
    Dialog dialog(-1, -4, width, 7, colour);
    dialog.WriteCentred(0, "Directory", colour);
    dialog.WriteWideCentred(1, name, colour);
    dialog.WriteCentred(2, "is not empty", colour);
    dialog.WriteCentred(3, "Delete tree?", colour);
    int centre = dialog.ClientWidth() / 2;
    if ((Config.Confirmations & ConfirmTypeYesOff) != 0) {
        dialog.AddPushButton(centre - 14, 4, 1, 'y', "OK");
        dialog.AddPushButton(centre - 6, 4, 0, 'n', "Cancel");
        dialog.AddPushButton(centre + 6, 4, 0, 'a', "All");
        dialog.SetHotKeys("yna", 3);
        int key = dialog.Run();
        if (key == 13 || key == 'y') {
            return true;
        }
        if (key == 'a') {
            FileOpAnswers.treeAll = true;
            return true;
        }
        return false;
    }
    Westring typed;
    dialog.AddStaticText(centre - 8, 4, "Type \"YES\"", colour);
    dialog.AddStringField(centre + 5, 4, 1, typed, 4, 4, 14);
    int key = dialog.Run();
    return key == 13 && typed.Trim().EqualsNoCase(Westring("YES"));
}


bool KnownIdentity(const TFileIdentity* identity) {
    return identity != nullptr && *identity != TFileIdentity();
}

void StopProgress(CCopyProgressWindow* progress) {
    if (progress != nullptr) {
        progress->Stop();
    }
}

// Tells that a folder stays although the operation meant to remove it: 0, or
// -1 when the user ends the operation with Esc.
int SayKept(const char* why, const Westring& path, CCopyProgressWindow* progress) {
    StopProgress(progress);
    unsigned key = ShowMessageBox(Westring(why), path, MessageBoxOkCancel);
    return key == 27 ? -1 : 0;
}

// Reports an error met on the way to an entry: 0 to go on with the next one,
// -1 when the user ends the operation.
int SayError(DWORD error, const Westring& path, CCopyProgressWindow* progress) {
    StopProgress(progress);
    int code = static_cast<int>(error);
    int stop = 0;
    ReportFileError(code, stop, path.Data(), nullptr, 0);
    return code == -1 ? -1 : 0;
}

const char* const FolderReplacedText = "Directory was replaced meanwhile; not deleted";
const char* const FileReplacedText = "File was replaced meanwhile; not deleted";
const char* const FolderNotEmptyText = "Directory is not empty; kept";
const char* const MountPointText = "Directory is a mount point; not deleted";

// Tries a removal until it is done or the user gives it up: `attempt`
// (evenReadOnly, found) removes and gives 0 or the error, with what it found
// there when it looked. A read-only file is asked about once, then removed
// even so when the user says so; any other error offers Retry, Skip and
// Cancel. An entry gone, changed or not empty is no question: it comes back
// as what became of it.
template <class Attempt>
EListedRemoval RemoveWithQuestions(const Westring& path, bool file, CCopyProgressWindow* progress, Attempt attempt) {
    bool evenReadOnly = false;
    for (;;) {
        TFolderItem found;
        DWORD error = attempt(evenReadOnly, found);
        switch (error) {
        case 0: return ListedRemoved;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return ListedGone;
        case ERROR_FOLDER_ITEM_CHANGED: return ListedChanged;
        case ERROR_DIR_NOT_EMPTY: return ListedNotEmpty;
        default: break;
        }
        StopProgress(progress);
        if (error == ERROR_ACCESS_DENIED && file && !evenReadOnly && (found.attributes & ReadOnlyAttribute) != 0) {
            int answer = AskReadOnly("File is Read Only, Delete anyway?", path);
            if (answer <= 0) {
                return answer < 0 ? ListedCancelled : ListedSkipped;
            }
            evenReadOnly = true;
            continue;
        }
        int code = static_cast<int>(error);
        int stop = 0;
        ReportFileError(code, stop, path.Data(), nullptr, 0);
        if (stop != 0) {
            return code == -1 ? ListedCancelled : ListedSkipped;
        }
    }
}

// A file or link of the walk's current folder, removed as itself when it is
// still the one listed: what became of it (another file that took its name
// since the listing is not ours to remove: the caller names it).
EListedRemoval RemoveWalkedFile(CFolderWalk& walk, const TFolderItem& item, CCopyProgressWindow* progress) {
    Westring path = walk.PathOf(item.name);
    ShowDeletingPath(path, DeleteShowAndKeep);
    EListedRemoval outcome = RemoveWithQuestions(path, true, progress, [&](bool evenReadOnly, TFolderItem& found) {
        DWORD error = walk.Remove(item.name, item.identity, evenReadOnly);
        if (error == ERROR_ACCESS_DENIED) {
            // The listing may not have told: what is there now does.
            walk.Examine(item.name, found);
        }
        return error;
    });
    return outcome;
}

// An emptied folder of the walk's current folder, removed when it is still
// the folder that was listed: 1 removed, 0 kept (`quiet`: without a word,
// since something inside it was kept and said already), -1 cancel.
int RemoveWalkedFolder(CFolderWalk& walk, const TFolderItem& item, bool quiet, CCopyProgressWindow* progress) {
    Westring path = walk.PathOf(item.name);
    for (;;) {
        DWORD error = walk.Remove(item.name, item.identity, false);
        if (error == 0) {
            if (DirectoryRemovedHook != nullptr) {
                DirectoryRemovedHook(path);
            }
            return 1;
        }
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return 0;
        }
        if (error == ERROR_FOLDER_ITEM_CHANGED) {
            return SayKept(FolderReplacedText, path, progress);
        }
        if (error == ERROR_DIR_NOT_EMPTY) {
            return quiet ? 0 : SayKept(FolderNotEmptyText, path, progress);
        }
        StopProgress(progress);
        int code = static_cast<int>(error);
        int stop = 0;
        ReportFileError(code, stop, path.Data(), nullptr, 0);
        if (stop != 0) {
            return code == -1 ? -1 : 0;
        }
    }
}

// One folder being emptied: its own entry (as listed in its parent), its
// entries, the next one to take, and whether anything in it was kept.
struct TTreeFrame {
    TFolderItem self;
    std::vector<TFolderItem> items;
    size_t next = 0;
    bool kept = false;
};

const char* const ChangedKeptText = "changed meanwhile; not deleted";

}  // namespace

const char* const MountKeptText = "mount point; not entered";
const char* const KeptListTitle = " Not Deleted ";

namespace {

// Removes the folder `top` of the walk's current folder with everything in
// it, depth-first, each step relative to a folder the walk opened: no link is
// followed (a link is removed as itself), a folder is entered and removed
// only while it is the folder listed, and a mount point (another file system,
// or a bind mount of this one) is not entered. What stays because it changed
// since it was listed, or because it is a mount point, goes on `kept` (named
// from the folder holding `top`); what stays after a question or an error
// was said there. 1 all removed, 0 something kept, -1 stopped.
int RemoveTreeAt(CFolderWalk& walk, const TFolderItem& top, CCopyProgressWindow* progress, CSkippedCopyList& kept) {
    const int shownFrom = walk.PathOf(Westring()).Length();
    auto keep = [&](const Westring& name, const char* why) {
        kept.Append(walk.PathOf(name).Mid(shownFrom, 0), Westring(why));
    };
    std::vector<TTreeFrame> frames;
    auto enter = [&](const TFolderItem& folder) -> DWORD {
        DWORD error = walk.Enter(folder.name, &folder.identity);
        if (error != 0) {
            return error;
        }
        TTreeFrame frame;
        frame.self = folder;
        DWORD listed = ListLean(walk, frame.items);
        if (listed != 0) {
            // What could not be listed is not removed: the folder stays.
            frame.kept = true;
            StopProgress(progress);
            int code = static_cast<int>(listed);
            int stop = 0;
            Westring path = walk.Path();
            ReportFileError(code, stop, path.Data(), nullptr, 0);
        }
        frames.push_back(std::move(frame));
        return 0;
    };
    auto markKept = [&]() {
        if (!frames.empty()) {
            frames.back().kept = true;
        }
    };
    if (top.IsMountPointIn(walk.Identity())) {
        return SayKept(MountPointText, walk.PathOf(top.name), progress) < 0 ? -1 : 0;
    }
    DWORD error = enter(top);
    if (error != 0) {
        if (IsChangedSinceListed(error)) {
            return SayKept(FolderReplacedText, walk.PathOf(top.name), progress) < 0 ? -1 : 0;
        }
        int code = static_cast<int>(error);
        int stop = 0;
        Westring path = walk.PathOf(top.name);
        ReportFileError(code, stop, path.Data(), nullptr, 0);
        return code == -1 ? -1 : 0;
    }
    while (!frames.empty()) {
        if (PollEscapeKey()) {
            return -1;
        }
        TTreeFrame& frame = frames.back();
        if (frame.next < frame.items.size()) {
            TFolderItem item = frame.items[frame.next++];
            if (item.IsMountPointIn(walk.Identity())) {
                markKept();
                keep(item.name, MountKeptText);
                continue;
            }
            if (item.IsFolder()) {
                error = enter(item);
                if (error == 0) {
                    continue;
                }
                if (!IsChangedSinceListed(error)) {
                    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
                        continue;
                    }
                    StopProgress(progress);
                    int code = static_cast<int>(error);
                    int stop = 0;
                    Westring path = walk.PathOf(item.name);
                    ReportFileError(code, stop, path.Data(), nullptr, 0);
                    if (code == -1) {
                        return -1;
                    }
                    markKept();
                    continue;
                }
                // Not the folder listed any more: what is there now is taken
                // as it is, a link or a file removed as itself, another
                // folder left alone.
                TFolderItem now;
                DWORD examined = walk.Examine(item.name, now);
                if (examined == ERROR_FILE_NOT_FOUND || examined == ERROR_PATH_NOT_FOUND) {
                    continue;
                }
                if (examined != 0 || now.IsFolder()) {
                    markKept();
                    keep(item.name, ChangedKeptText);
                    continue;
                }
                item = now;
            }
            EListedRemoval removed = RemoveWalkedFile(walk, item, progress);
            if (removed == ListedCancelled) {
                return -1;
            }
            if (removed != ListedRemoved && removed != ListedGone) {
                markKept();
                if (removed == ListedChanged) {
                    keep(item.name, ChangedKeptText);
                }
            }
            continue;
        }
        TFolderItem self = frame.self;
        bool kept = frame.kept;
        frames.pop_back();
        error = walk.Leave();
        if (error != 0) {
            // The folder above was moved away under the walk: nothing more
            // is removed through a place that is not the one listed.
            Westring path = walk.IsOpen() ? walk.Path() : self.name;
            return SayKept(FolderReplacedText, path, progress) < 0 ? -1 : 0;
        }
        int removed = RemoveWalkedFolder(walk, self, kept, progress);
        if (removed < 0) {
            return -1;
        }
        if (removed == 0) {
            if (frames.empty()) {
                return 0;
            }
            markKept();
        }
    }
    return 1;
}

// The tree question, then the removal of the folder the question named:
// when another folder or a link took its place while the question was open,
// nothing is deleted and the user is told.
bool TreeQuestionAnswered(const Westring& full) {
    return (Config.Confirmations & ConfirmNonEmptyDirectoryOff) != 0 || FileOpAnswers.treeAll || ConfirmTree(full);
}

// The tree removal once the user said yes: the walk stands in the folder
// that holds the tree, and `now` is what its name holds.
int DeleteAnsweredTree(CFolderWalk& walk, const Westring& full, const TFolderItem& listed, const TFolderItem& now,
                       CCopyProgressWindow* progress) {
    if (now.identity != listed.identity || !now.IsFolder()) {
        return SayKept(FolderReplacedText, full, progress) < 0 ? -1 : 0;
    }
    FileOpAnswers.treeDepth++;
    CSkippedCopyList kept;
    int removed = RemoveTreeAt(walk, now, progress, kept);
    DeleteOneFile(Westring(), DeleteCloseWindow, nullptr);
    FileOpAnswers.treeDepth--;
    if (removed >= 0 && kept.Count() > 0) {
        StopProgress(progress);
        ShowFailureList(kept, KeptListTitle);
    }
    if (removed == 1) {
        // Only a complete removal left the walk back in the tree's parent.
        RemoveDescription(walk, now.name);
    }
    return removed;
}

int ConfirmAndDeleteTreeOf(const Westring& full, const TFolderItem& listed, CCopyProgressWindow* progress) {
    if (FileOpAnswers.treeDepth > 0) {
        return 0;
    }
    if (!TreeQuestionAnswered(full)) {
        return -1;
    }
    CFolderWalk walk;
    TFolderItem now;
    if (OpenAtParent(full, walk, now) != 0) {
        return SayKept(FolderReplacedText, full, progress) < 0 ? -1 : 0;
    }
    return DeleteAnsweredTree(walk, full, listed, now, progress);
}

}  // namespace

int DeleteFolderEntry(CFolderWalk& walk, const Westring& name, CCopyProgressWindow* progress,
                      const TFolderItem* shown) {
    Westring full = walk.PathOf(name);
    TFolderItem item;
    DWORD error = walk.Examine(name, item);
    if (error != 0) {
        return SayError(error, full, progress);
    }
    if (shown != nullptr && (item.identity != shown->identity || item.IsFolder() != shown->IsFolder())) {
        // Another entry took the name since the user was shown it.
        return SayKept(shown->IsFolder() ? FolderReplacedText : FileReplacedText, full, progress);
    }
    if (item.IsMountPointIn(walk.Identity())) {
        return SayKept(MountPointText, full, progress);
    }
    if (!item.IsFolder()) {
        // A file, or a link (to a folder too) removed as itself.
        EListedRemoval removed = RemoveWalkedFile(walk, item, progress);
        if (removed == ListedRemoved) {
            RemoveDescription(walk, item.name);
            return 1;
        }
        if (removed == ListedChanged) {
            return SayKept(FileReplacedText, full, progress);
        }
        return removed == ListedCancelled ? -1 : 0;
    }
    std::vector<TFolderItem> inside;
    error = walk.Enter(item.name, &item.identity);
    if (error == 0) {
        error = ListLean(walk, inside);
        DWORD left = walk.Leave();
        error = error != 0 ? error : left;
    }
    if (error == 0 && inside.empty()) {
        error = walk.Remove(item.name, item.identity, false);
        if (error == 0) {
            ForgetRemovedDirectory(walk, item.name, full);
            return 1;
        }
    }
    if (IsChangedSinceListed(error)) {
        return SayKept(FolderReplacedText, full, progress);
    }
    if (error != 0 && error != ERROR_DIR_NOT_EMPTY) {
        return SayError(error, full, progress);
    }
    if (FileOpAnswers.treeDepth > 0) {
        return 0;
    }
    if (!TreeQuestionAnswered(full)) {
        return -1;
    }
    TFolderItem now;
    if (walk.Examine(item.name, now) != 0) {
        return SayKept(FolderReplacedText, full, progress) < 0 ? -1 : 0;
    }
    return DeleteAnsweredTree(walk, full, item, now, progress);
}

DWORD LookBeforeAsking(const Westring& path, CFolderWalk& walk, TFolderItem& item) {
    DWORD error = OpenAtParent(path, walk, item);
    if (error != 0) {
        int code = static_cast<int>(error);
        int stop = 0;
        ReportFileError(code, stop, path.Data(), nullptr, 0);
    }
    return error;
}

TLookedEntry LookAtEntry(const Westring& full) {
    TLookedEntry looked;
    CFolderWalk walk;
    looked.error = OpenAtParent(full, walk, looked.item);
    if (looked.error == 0) {
        looked.folder = walk.Identity();
    }
    return looked;
}

int DeleteLookedEntry(const Westring& full, const TLookedEntry& looked, CCopyProgressWindow* progress) {
    CFolderWalk walk;
    TFolderItem item;
    DWORD error = looked.error != 0 ? looked.error : OpenAtParent(full, walk, item, &looked.folder);
    if (looked.error == 0 && error == ERROR_FOLDER_ITEM_CHANGED) {
        // The folder that held it is another now: nothing in it is the entry.
        return SayKept(looked.item.IsFolder() ? FolderReplacedText : FileReplacedText, full, progress);
    }
    if (error != 0) {
        return SayError(error, full, progress);
    }
    return DeleteFolderEntry(walk, item.name, progress, &looked.item);
}

int DeleteWalkedTree(CFolderWalk& walk, const TFolderItem& listed, CCopyProgressWindow* progress) {
    TFolderItem now;
    DWORD error = walk.Examine(listed.name, now);
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        return 0;
    }
    const Westring full = walk.PathOf(listed.name);
    if (error != 0) {
        return SayKept(FolderReplacedText, full, progress) < 0 ? -1 : 0;
    }
    return DeleteAnsweredTree(walk, full, listed, now, progress);
}

DWORD ListLean(CFolderWalk& walk, std::vector<TFolderItem>& items) {
    items.clear();
    std::vector<FOLDER_ITEM> found;
    while (!ListFolderForRemovalW(walk.Handle(), &found)) {
        DWORD error = GetLastError();
        if (error != ERROR_TOO_MANY_OPEN_FILES || !walk.MakeRoom()) {
            return error;
        }
    }
    items.reserve(found.size());
    for (const FOLDER_ITEM& item : found) {
        items.push_back(FolderItemOf(item));
    }
    return 0;
}

int ConfirmReadOnlyFile(const Westring& path) {
    return AskReadOnly("File is Read Only, Delete anyway?", path);
}

int DeleteOneFile(const Westring& path, int mode, CCopyProgressWindow* progress) {
    if (mode == DeleteCloseWindow) {
        CloseDeletingWindow();
        DeletingWidth = 0;
        return 0;
    }
    // Forced deletion passes read-only files for this call only: the answer
    // the user gave (or will give) for the rest of the operation stays his.
    bool forced = mode == DeleteForced;
    ShowDeletingPath(path, mode);
    int result = 0;
    for (;;) {
        // The name is looked up once, through the folder that holds it, and
        // the file (or link) found there is what goes, through that folder:
        // another file put under the name meanwhile, at a question too,
        // stays and is named.
        CFolderWalk walk;
        TFolderItem item;
        DWORD error = OpenAtParent(path, walk, item);
        if (error == 0 && item.IsFolder()) {
            error = ERROR_ACCESS_DENIED;
        }
        if (error == 0) {
            EListedRemoval removed = RemoveWithQuestions(path, true, progress, [&](bool evenReadOnly, TFolderItem& found) {
                found = item;
                return walk.Remove(item.name, item.identity, evenReadOnly || forced);
            });
            if (removed == ListedRemoved) {
                RemoveDescription(walk, item.name);
                result = 1;
            } else if (removed == ListedChanged) {
                result = SayKept(FileReplacedText, path, progress);
            } else {
                result = removed == ListedCancelled ? -1 : 0;
            }
            break;
        }
        StopProgress(progress);
        if ((error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) &&
            (forced || IsDescriptionFileName(path))) {
            result = 0;
            break;
        }
        int code = static_cast<int>(error);
        int stop = 0;
        Westring shown = path;
        ReportFileError(code, stop, shown.Data(), nullptr, 0);
        if (stop != 0) {
            result = code == -1 ? -1 : 0;
            break;
        }
    }
    if (mode == DeleteShowAndClose) {
        CloseDeletingWindow();
    }
    return result;
}

int DeleteOneDirectory(const Westring& path, CCopyProgressWindow* progress, bool forced) {
    if (path.EqualsExact(Westring(".."))) {
        return 0;
    }
    bool evenReadOnly = forced;
    for (;;) {
        Westring full = path;
        int code = 0;
        TFolderItem item;
        // Open (in the folder that held the name) whenever the name was
        // looked up there, also when it was not found.
        CFolderWalk walk;
        if (NormalizePath(full, nullptr) != 0) {
            code = ERROR_PATH_NOT_FOUND;
        } else {
            // What the name holds now, its last step not followed.
            code = static_cast<int>(OpenAtParent(full, walk, item));
            if (code == 0 && item.IsLink()) {
                // A link to a folder is removed as itself, through the folder
                // it was found in, only while it is the link found.
                EListedRemoval removed = RemoveListedEntry(walk, item.name, &item.identity, false, progress);
                if (removed == ListedChanged) {
                    return SayKept(FileReplacedText, full, progress);
                }
                return removed == ListedRemoved ? 1 : removed == ListedCancelled ? -1 : 0;
            }
            if (code == 0 && !item.IsFolder()) {
                code = ERROR_DIRECTORY;
            }
            if (code == 0 && item.IsMountPointIn(walk.Identity())) {
                return SayKept(MountPointText, full, progress);
            }
            if (code == 0) {
                std::vector<TFolderItem> items;
                code = static_cast<int>(walk.Enter(item.name, &item.identity));
                if (code == 0) {
                    code = static_cast<int>(walk.List(items));
                    DWORD left = walk.Leave();
                    code = code != 0 ? code : static_cast<int>(left);
                }
                if (code == 0) {
                    code = !items.empty() ? DirectoryNotEmpty
                                          : static_cast<int>(walk.Remove(item.name, item.identity, evenReadOnly));
                }
                if (code == 0) {
                    ForgetRemovedDirectory(walk, item.name, full);
                    return 1;
                }
            }
        }
        if (progress != nullptr) {
            progress->Stop();
        }
        if (code == ERROR_PATH_NOT_FOUND || code == ERROR_FILE_NOT_FOUND) {
            ShowMessageBox(Westring("Directory does not exist, cannot delete"), path, MessageBoxOk);
            if (walk.IsOpen()) {
                ForgetRemovedDirectory(walk, ExtractFileName(full), full);
            } else {
                ForgetRemovedDirectory(full);
            }
            return 0;
        }
        if (code == static_cast<int>(ERROR_FOLDER_ITEM_CHANGED)) {
            return SayKept(FolderReplacedText, full, progress);
        }
        // The read-only mark is what the walk saw of the folder; the removal
        // asked for after the question is the walk's again, of that folder.
        if (code == ERROR_ACCESS_DENIED && !evenReadOnly && (item.attributes & ReadOnlyAttribute) != 0) {
            int answer = AskReadOnly("Directory is Read Only, Delete anyway?", path);
            if (answer <= 0) {
                return answer;
            }
            evenReadOnly = true;
            continue;
        }
        if (code == DirectoryInUse) {
            unsigned key = ShowMessageBox(Westring("Directory in use, cannot delete"), path, MessageBoxRetrySkipCancel);
            if (key == 'r') {
                continue;
            }
            return key == 27 ? -1 : 0;
        }
        if (code == DirectoryNotEmpty) {
            return ConfirmAndDeleteTreeOf(full, item, progress);
        }
        int stop = 0;
        ReportFileError(code, stop, full.Data(), nullptr, 0);
        if (stop != 0) {
            return code == -1 ? -1 : 0;
        }
    }
}

// What became of an emptied folder the user moved, removed through `walk`
// (standing in the folder that held `name`): gone, or kept and said why
// (still holding something, or no longer the folder moved).
int RemovedOrKept(DWORD error, CFolderWalk& walk, const Westring& name, const Westring& full,
                  CCopyProgressWindow* progress) {
    if (error == 0) {
        ForgetRemovedDirectory(walk, name, full);
        return 1;
    }
    if (error == ERROR_DIR_NOT_EMPTY) {
        return SayKept(FolderNotEmptyText, full, progress);
    }
    if (error == ERROR_FOLDER_ITEM_CHANGED) {
        return SayKept(FolderReplacedText, full, progress);
    }
    StopProgress(progress);
    int code = static_cast<int>(error);
    int stop = 0;
    ReportFileError(code, stop, full.Data(), nullptr, 0);
    return code == -1 ? -1 : 0;
}

int RemoveEmptiedDirectory(const Westring& path, const TFileIdentity& listed, CCopyProgressWindow* progress) {
    Westring full = path;
    if (NormalizePath(full, nullptr) != 0) {
        return 0;
    }
    // Looked up once through the folder that holds it, and removed (or its
    // line dropped) through that folder only.
    CFolderWalk walk;
    TFolderItem item;
    DWORD error = OpenAtParent(full, walk, item);
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        return 0;
    }
    if (error != 0) {
        return RemovedOrKept(error, walk, item.name, full, progress);
    }
    TFolderItem moved = item;
    moved.identity = listed;
    return RemoveWalkedEmptyFolder(walk, moved, progress, &item);
}

int RemoveWalkedEmptyFolder(CFolderWalk& walk, const TFolderItem& listed, CCopyProgressWindow* progress,
                            const TFolderItem* seen) {
    Westring full = walk.PathOf(listed.name);
    TFolderItem item;
    DWORD error = 0;
    if (seen != nullptr) {
        item = *seen;
    } else {
        error = walk.Examine(listed.name, item);
    }
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        return 0;
    }
    if (error == 0 && (!item.IsFolder() || item.identity != listed.identity)) {
        error = ERROR_FOLDER_ITEM_CHANGED;
    }
    if (error == 0) {
        // Read-only or not: the user moved it, he did not ask to delete it.
        error = walk.Remove(item.name, item.identity, true);
    }
    return RemovedOrKept(error, walk, listed.name, full, progress);
}

EListedRemoval RemoveListedEntry(CFolderWalk& walk, const Westring& name, const TFileIdentity* listed, bool folder,
                                 CCopyProgressWindow* progress) {
    const Westring full = walk.PathOf(name);
    if (!folder) {
        ShowDeletingPath(full, DeleteQuietly);
    }
    EListedRemoval outcome = RemoveWithQuestions(full, !folder, progress, [&](bool evenReadOnly, TFolderItem& found) {
        DWORD error = walk.Examine(name, found);
        if (error != 0) {
            return error;
        }
        if (found.IsFolder() != folder) {
            return static_cast<DWORD>(ERROR_FOLDER_ITEM_CHANGED);
        }
        return walk.Remove(name, KnownIdentity(listed) ? *listed : found.identity, evenReadOnly);
    });
    if (outcome == ListedRemoved) {
        if (folder) {
            ForgetRemovedDirectory(walk, name, full);
        } else {
            RemoveDescription(walk, name);
        }
    }
    return outcome;
}

int ConfirmAndDeleteTree(const Westring& path) {
    CFolderWalk walk;
    TFolderItem item;
    if (OpenAtParent(path, walk, item) != 0 || !item.IsFolder()) {
        return -1;
    }
    walk.Close();
    return ConfirmAndDeleteTreeOf(path, item, nullptr);
}

int DeleteDirectoryContents(const Westring& path) {
    CFolderWalk walk;
    TFolderItem item;
    if (OpenAtParent(path, walk, item) != 0 || !item.IsFolder()) {
        return 1;
    }
    CSkippedCopyList kept;
    int removed = RemoveTreeAt(walk, item, nullptr, kept);
    if (removed >= 0 && kept.Count() > 0) {
        ShowFailureList(kept, KeptListTitle);
    }
    return removed < 0 ? 1 : 0;
}
