#include "fileops/FolderMove.h"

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
            const BOOL moved =
                replace ? MoveFolderItemOverW(from.Handle(), fromName.Data(), to.Handle(), wideToName.Data(), &agreed)
                        : MoveFolderItemW(from.Handle(), fromName.Data(), to.Handle(), wideToName.Data(), FALSE);
            error = moved ? 0 : GetLastError();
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
                agreed.volume = there.identity.volume;
                agreed.index = there.identity.index;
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
