/*
 * Opens and checks the folder a panel lists, examines entries relative to it or to their own
 * folder, checks them again by identity, and opens them relative to that folder.
 * ForEachTaggedEntry joins the examination of each tagged entry to a callback.
 */
#include "fileops/PanelFolder.h"

#include "app/panels/Panel.h"
#include "base/os/FileIdentity.h"
#include "base/strings/Utf16String.h"
#include "fileops/CopyEngine.h"
#include "fileops/FileErrors.h"
#include "ui/MessageBox.h"

bool PanelListsDiskFolder(const CPanel* panel) {
    // A default TFileIdentity means the panel recorded no listed folder.
    return panel->archive == nullptr && panel->viewStyle != VIEW_TREE && panel->listedFolder != TFileIdentity();
}

DWORD OpenListedPanelFolder(const CPanel* panel, CFolderWalk& walk) {
    Westring directory = GetPanelDirectory(panel);
    DWORD error = walk.OpenRoot(directory, &panel->listedFolder);
    // A replaced folder gets its own message instead of the general error dialog.
    if (error == ERROR_FOLDER_ITEM_CHANGED) {
        ShowMessageBox(Westring("Directory was replaced since it was listed; nothing done"), directory, MessageBoxOk);
    } else if (error != 0) {
        int code = static_cast<int>(error);
        int stop = 0;
        ReportFileError(code, stop, directory.Data(), nullptr, 0);
    }
    return error;
}

DWORD ExaminePanelEntry(CFolderWalk& listed, CFolderWalk& own, const Westring& path, TFolderItem& item,
                        CFolderWalk*& walk) {
    if (listed.IsOpen()) {
        walk = &listed;
        // Only the file name is looked up in the open folder; the directory part of the path is
        // not followed again.
        return listed.Examine(ExtractFileName(path), item);
    }
    walk = &own;
    // Closed first, so a folder left open in `own` is never reused.
    own.Close();
    DWORD error = OpenCopySource(path, own, item);
    // An empty name means the path named a drive's root, which is refused.
    return error == 0 && item.name.IsEmpty() ? static_cast<DWORD>(ERROR_ACCESS_DENIED) : error;
}

DWORD ExamineAgain(CFolderWalk& walk, const TFolderItem& shown, TFolderItem& now) {
    DWORD error = walk.Examine(shown.name, now);
    // The same identity with its link state changed also counts as another entry.
    if (error == 0 && (now.identity != shown.identity || now.IsLink() != shown.IsLink())) {
        error = ERROR_FOLDER_ITEM_CHANGED;
    }
    return error;
}

bool SayEntryLeftAlone(const Westring& path, bool link) {
    const char* text = link ? "Symbolic link: left as it is" : "Changed since it was listed: left as it is";
    // Only the answer 27 (Cancel) stops; any other answer goes on.
    return ShowMessageBox(Westring(text), path, MessageBoxOkCancel) != 27;
}

void ForEachTaggedEntry(CPanel* panel, CFolderWalk& listed,
                        const std::function<bool(CFolderWalk&, const TFolderItem&, const Westring&)>& act) {
    const Westring directory = AddTrailingBackslash(GetPanelDirectory(panel));
    for (int i = 0; i < panel->entryCount; i++) {
        const entry* tagged = panel->entries[i];
        if (!tagged->tagged) {
            continue;
        }
        const Westring path = directory + Westring(tagged->name);
        // A fresh walk for each entry, so a folder opened for one entry is closed before the next.
        CFolderWalk own;
        CFolderWalk* walk = nullptr;
        TFolderItem item;
        DWORD error = ExaminePanelEntry(listed, own, path, item, walk);
        if (error != 0) {
            int code = static_cast<int>(error);
            int stop = 0;
            ReportFileError(code, stop, path.Data(), nullptr, 0);
            // -1 cancels everything; any other answer skips to the next tagged entry.
            if (code == -1) {
                return;
            }
            continue;
        }
        if (!act(*walk, item, path)) {
            return;
        }
    }
}

DWORD ActOnOpenedEntry(CFolderWalk& walk, const TFolderItem& item, bool forWriting,
                       const std::function<DWORD(HANDLE)>& act) {
    Utf16String name(item.name);
    HANDLE h = item.IsFolder()  ? OpenFolderAtW(walk.Handle(), name.Data())
               : forWriting ? CreateFileAtW(walk.Handle(), name.Data(), OPEN_EXISTING)
                            : OpenFileAtW(walk.Handle(), name.Data());
    if (h == INVALID_HANDLE_VALUE) {
        return GetLastError();
    }
    TFileIdentity opened;
    DWORD error = GetHandleIdentity(h, opened);
    // The identity of the handle is compared, which catches an entry swapped between the
    // examination and this open.
    if (error == 0 && opened != item.identity) {
        error = ERROR_FOLDER_ITEM_CHANGED;
    }
    if (error == 0) {
        error = act(h);
    }
    // Closed on every path after a successful open, so `act` must not keep the handle.
    CloseHandle(h);
    return error;
}
