#include "fileops/FolderMove.h"

#include <cstdio>
#include <vector>

#include "base/io/StdFile.h"
#include "base/os/PathNormalizer.h"
#include "base/strings/Utf16String.h"
#include "fileops/CopyEngine.h"
#include "fileops/CopyProgressWindow.h"
#include "fileops/CopyQuestions.h"
#include "fileops/DeleteWorkers.h"
#include "fileops/Descriptions.h"
#include "fileops/FileErrors.h"
#include "fileops/FileOpAnswers.h"
#include "ui/ConsoleControl.h"
#include "ui/MessageBox.h"

namespace {

const DWORD AttrReadOnly = 0x1;

bool IsDescriptionFile(const Westring& name) {
    return name.EqualsExact(Westring("descript.ion"));
}

// Tells the user that a folder of the move is not where it was: the move
// stops, since what is left would be written or looked for elsewhere.
int SayFolderReplaced(const Westring& path, CCopyProgressWindow* progress) {
    StopProgress(progress);
    ShowMessageBox(Westring("Directory was replaced meanwhile; the move stopped"), path, MessageBoxOk);
    return CopyResultStop;
}

// Both walks one level down, into the source folder `item` and the
// destination folder `there`, then every entry of the source moved, then
// both walks back up and the emptied source folder removed.
int MergeFolders(CFolderWalk& from, CFolderWalk& to, const TFolderItem& item, const TFolderItem& there,
                 CCopyProgressWindow* progress, StdFile& descriptions, uint32_t options, bool namedByPath) {
    const Westring fromPath = from.PathOf(item.name);
    const Westring toPath = to.PathOf(there.name);
    DWORD error = from.Enter(item.name, &item.identity);
    if (error != 0) {
        return IsChangedSinceListed(error)
                   ? SayFolderReplaced(fromPath, progress)
                   : static_cast<int>(error);
    }
    error = to.Enter(there.name, &there.identity);
    if (error != 0) {
        from.Leave();
        return IsChangedSinceListed(error)
                   ? SayFolderReplaced(toPath, progress)
                   : static_cast<int>(error);
    }
    std::vector<TFolderItem> items;
    error = ListLean(from, items);
    int result = static_cast<int>(error);
    int failures = 0;
    if (error == 0) {
        StdFile entryDescriptions;
        OpenDescriptionFile(from, entryDescriptions);
        CHeldDescriptionFile held(entryDescriptions);
        const TFolderItem* descriptionFile = nullptr;
        for (const TFolderItem& entry : items) {
            if (IsDescriptionFile(entry.name)) {
                descriptionFile = &entry;
                continue;
            }
            int moved = MoveBetweenFolders(from, to, entry.name, entry.name, progress, entryDescriptions, options,
                                           namedByPath);
            if (moved < 0) {
                result = CopyResultStop;
                break;
            }
            failures += moved > 0 ? 1 : 0;
        }
        entryDescriptions.Close();
        if (result == 0 && failures == 0 && descriptionFile != nullptr) {
            from.Remove(descriptionFile->name, descriptionFile->identity, true);
        }
    }
    DWORD leftFrom = from.Leave();
    DWORD leftTo = to.Leave();
    if (leftFrom != 0 || leftTo != 0) {
        return SayFolderReplaced(leftFrom != 0 ? fromPath : toPath, progress);
    }
    if (result != 0) {
        return result;
    }
    if (failures > 0) {
        return CopyResultDeclined;
    }
    int removed = RemoveWalkedEmptyFolder(from, item, progress);
    if (removed == 1) {
        RemoveDescription(from, item.name, &descriptions);
        return 0;
    }
    return removed < 0 ? CopyResultStop : CopyResultDeclined;
}

// A free name in the destination's folder that the moved entry takes
// before it is put over the file it replaces. It is of no pattern the sweep
// of dead runs' leftovers removes: an entry that could not be put back
// stays there for the user to find.
Westring MovingName(int attempt) {
    char name[32];
    snprintf(name, sizeof name, ".~moving.%03d", attempt);
    return Westring(name);
}

// A step back that failed: the entry stays where the steps left it, which
// is said with why (`why`: the failure of that step, or
// ERROR_FOLDER_ITEM_CHANGED when another entry had taken the name it was to
// go back from, ERROR_FOLDER_ITEM_NOT_RESTORED when the exchange could not
// be undone). OK leaves the entry not moved, Cancel stops the move.
int SayNotPutBack(const Westring& where, DWORD why, CCopyProgressWindow* progress) {
    StopProgress(progress);
    const bool taken = why == ERROR_FOLDER_ITEM_CHANGED;
    // Where another program moved names between the steps, the entry may
    // have been taken on from where it was last seen.
    const bool sure = !taken && why != ERROR_FOLDER_ITEM_NOT_RESTORED;
    const Westring reason =
        taken ? Westring("another entry took its name") : DescribeFileError(static_cast<int>(why)).text;
    const Westring text = Westring("Not moved, and could not be put back (") + reason +
                          Westring(sure ? "); it is now" : "); it was last at");
    return ShowMessageBox(text, where, MessageBoxOkCancel) == 27 ? CopyResultStop : CopyResultDeclined;
}

// Moves the entry `item` of the folder `from` over `toName` of the folder
// `to`, in the place of the file `agreed` and of nothing else. Across two
// folders the entry first takes a free name in the destination's folder and
// is put over the file from there, in one checked step of that folder: the
// replaced file never stands in the source's folder, not even for a moment.
// When the entry cannot be put there, it goes back to its own name, only
// while that is free. 0, the error of the step that failed with everything
// back where it was (ERROR_FOLDER_ITEM_CHANGED: the name no longer holds the
// file agreed to), or, when a step back failed, NotPutBack with `stranded`
// the path of what was left and `why` the failure of that step.
const DWORD NotPutBack = 0x20000002;
DWORD MoveOverThroughDestination(CFolderWalk& from, CFolderWalk& to, const TFolderItem& item, const Westring& toName,
                                 const FOLDER_ITEM& agreed, Westring& stranded, DWORD& why) {
    Utf16String wideName(item.name);
    Utf16String wideToName(toName);
    if (from.Identity() == to.Identity()) {
        return MoveFolderItemOverW(from.Handle(), wideName.Data(), to.Handle(), wideToName.Data(), &agreed)
                   ? 0
                   : GetLastError();
    }
    Westring temp;
    Utf16String wideTemp;
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < TemporaryNameAttempts && IsNameTaken(error); attempt++) {
        temp = MovingName(attempt);
        wideTemp = Utf16String(temp);
        error =
            MoveFolderItemW(from.Handle(), wideName.Data(), to.Handle(), wideTemp.Data(), FALSE) ? 0 : GetLastError();
    }
    if (error != 0) {
        return error;  // nothing moved
    }
    // What took the free name is the entry examined, or whatever stood at
    // its name at that moment: only the entry examined goes on.
    TFolderItem moved;
    error = to.Examine(temp, moved);
    if (error != 0) {
        stranded = to.PathOf(temp);
        why = ERROR_FOLDER_ITEM_CHANGED;
        return NotPutBack;
    }
    // What goes back is what the free name took, and only that.
    const TFileIdentity took = moved.identity;
    if (!(took == item.identity)) {
        error = ERROR_FOLDER_ITEM_CHANGED;
    } else {
        error = MoveFolderItemOverW(to.Handle(), wideTemp.Data(), to.Handle(), wideToName.Data(), &agreed)
                    ? 0
                    : GetLastError();
        if (error == 0) {
            return 0;
        }
        if (error == ERROR_FOLDER_ITEM_NOT_RESTORED) {
            // The two names of the destination's folder are not as they
            // were: nothing more is moved by name there.
            stranded = to.PathOf(toName);
            why = error;
            return NotPutBack;
        }
    }
    TFolderItem back;
    if (to.Examine(temp, back) != 0 || !(back.identity == took)) {
        stranded = to.PathOf(temp);
        why = ERROR_FOLDER_ITEM_CHANGED;
        return NotPutBack;
    }
    if (!MoveFolderItemW(to.Handle(), wideTemp.Data(), from.Handle(), wideName.Data(), FALSE)) {
        stranded = to.PathOf(temp);
        why = GetLastError();
        return NotPutBack;
    }
    return error;
}

}  // namespace

bool StillAtItsPath(const CFolderWalk& walk) {
    CFolderWalk again;
    return again.OpenRoot(walk.Path(), &walk.Identity()) == 0;
}

int MoveBetweenFolders(CFolderWalk& from, CFolderWalk& to, const Westring& name, const Westring& toName,
                       CCopyProgressWindow* progress, StdFile& descriptions, uint32_t options, bool namedByPath) {
    options &= CopyOptionSkipOnError;
    CUserAbortScope abortScope(UserAbortPolling);
    const Westring fromPath = from.PathOf(name);
    const Westring toPath = to.PathOf(toName);
    Utf16String fromName(name);
    Utf16String wideToName(toName);
    bool permitted = FileOpAnswers.overwrite == OverwriteAll;
    bool replace = false;
    // What the answer to "Overwrite?" covers: the entry examined before it.
    FOLDER_ITEM agreed;
    for (;;) {
        if (namedByPath && !StillAtItsPath(from)) {
            return SayFolderReplaced(from.Path(), progress);
        }
        if (namedByPath && !StillAtItsPath(to)) {
            return SayFolderReplaced(to.Path(), progress);
        }
        TFolderItem item;
        DWORD error = from.Examine(name, item);
        if (error == 0) {
            Westring stranded;
            DWORD why = 0;
            error = replace ? MoveOverThroughDestination(from, to, item, toName, agreed, stranded, why)
                    : MoveFolderItemW(from.Handle(), fromName.Data(), to.Handle(), wideToName.Data(), FALSE)
                        ? 0
                        : GetLastError();
            if (error == NotPutBack) {
                return SayNotPutBack(stranded, why, progress);
            }
            if (UserAbortState == UserAbortRequested) {
                return CopyResultStop;
            }
            if (error == 0) {
                // In the folders the move opened, never by their paths again.
                MoveDescription(from, name, to, toName, descriptions);
                return 0;
            }
            if (item.IsFolder() && to.LiesInside(item.identity)) {
                // Its own subfolder cannot take a folder, whatever is
                // answered: said as a copy says it, and the move stops.
                StopProgressAndShowMessage(progress, Westring("Directory cannot be moved into itself"), fromPath);
                return CopyResultStop;
            }
            if (namedByPath && error == ERROR_NOT_SAME_DEVICE && from.Depth() == 0) {
                return static_cast<int>(error);
            }
            if (replace && error == ERROR_FOLDER_ITEM_CHANGED) {
                // The name holds another entry than the one the answer
                // covered, or none: it stays, and is looked at and asked
                // about again.
                replace = false;
                permitted = FileOpAnswers.overwrite == OverwriteAll;
                continue;
            }
        }
        TFolderItem there;
        if (!replace && IsNameTaken(error) && to.Examine(toName, there) == 0) {
            if (there.identity == item.identity) {
                return RefuseSelfCopy(fromPath, static_cast<int>(error));
            }
            if (item.IsFolder() && there.IsFolder()) {
                return MergeFolders(from, to, item, there, progress, descriptions, options, namedByPath);
            }
            if (item.IsFolder() != there.IsFolder()) {
                return RefuseReplacingOtherKind(there.IsFolder(), toPath, static_cast<int>(error), progress);
            }
            if (!there.IsFolder()) {
                StopProgress(progress);
                if (!permitted) {
                    int answer = AskOverwrite(toPath, false);
                    if (answer < 0) {
                        return CopyResultStop;
                    }
                    if (answer == 0) {
                        return static_cast<int>(error);
                    }
                    permitted = true;
                }
                if ((there.attributes & AttrReadOnly) != 0 && !there.IsLink()) {
                    int go = ConfirmReadOnlyFile(toPath);
                    if (go != 1) {
                        return go < 0 ? CopyResultStop : CopyResultDeclined;
                    }
                }
                replace = true;
                agreed = FolderItemOfIdentity(there.identity);
                continue;
            }
        }
        replace = false;
        StopProgress(progress);
        int code = static_cast<int>(error);
        int stop = 0;
        ReportFileError(code, stop, fromPath.Data(), toPath.Data(), options);
        if (stop != 0) {
            return code == -1 ? CopyResultStop : code;
        }
    }
}
