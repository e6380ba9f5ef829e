#include "fileops/PanelFolder.h"

#include "app/panels/Panel.h"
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
