#include "fileops/PanelFolder.h"

#include "app/panels/Panel.h"
#include "fileops/CopyEngine.h"
#include "fileops/FileErrors.h"
#include "ui/MessageBox.h"

bool PanelListsDiskFolder(const CPanel* panel) {
    return panel->archive == nullptr && panel->viewStyle != VIEW_TREE && panel->listedFolder != TFileIdentity();
}

DWORD OpenListedPanelFolder(const CPanel* panel, CFolderWalk& walk) {
    Westring directory = GetPanelDirectory(panel);
    DWORD error = walk.OpenRoot(directory, &panel->listedFolder);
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
        return listed.Examine(ExtractFileName(path), item);
    }
    walk = &own;
    own.Close();
    DWORD error = OpenCopySource(path, own, item);
    return error == 0 && item.name.IsEmpty() ? static_cast<DWORD>(ERROR_ACCESS_DENIED) : error;
}

bool SayEntryLeftAlone(const Westring& path, bool link) {
    const char* text = link ? "Symbolic link: left as it is" : "Changed since it was listed: left as it is";
    return ShowMessageBox(Westring(text), path, MessageBoxOkCancel) != 27;
}
