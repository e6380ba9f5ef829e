// Where a copy's source and destination stand: the folder that holds each,
// opened, and the entry there examined with no link followed.
#include "base/os/PathNormalizer.h"
#include "fileops/CopyEngine.h"

// The folder that holds `path`, opened (links on the way followed: it is
// where the user named), and the entry there examined, its link not
// followed. A drive's root has no folder above it: `name` stays empty.
DWORD OpenCopySource(const Westring& path, CFolderWalk& folder, TFolderItem& item) {
    Westring full = path;
    if (NormalizePath(full, nullptr) != 0) {
        return ERROR_INVALID_NAME;
    }
    if (full.Length() > 3 && full[full.Length() - 1] == '\\') {
        full = full.Left(full.Length() - 1);
    }
    Westring parent = full.Left(full.FindLast('\\') + 1);
    Westring name = full.Mid(parent.Length(), 0);
    if (parent.IsEmpty() || name.IsEmpty()) {
        return 0;
    }
    DWORD error = folder.OpenRoot(parent);
    if (error == 0) {
        error = folder.Examine(name, item);
    }
    return error == ERROR_PATH_NOT_FOUND && folder.IsOpen() ? ERROR_FILE_NOT_FOUND : error;
}

DWORD ExamineDestination(const Westring& destination, const TFileIdentity* expected, TFolderItem& there) {
    CFolderWalk folder;
    there = TFolderItem();
    DWORD error = OpenCopySource(destination, folder, there);
    if (folder.IsOpen() && expected != nullptr && folder.Identity() != *expected) {
        return ERROR_FOLDER_ITEM_CHANGED;
    }
    if (error == 0 && there.name.IsEmpty()) {
        there.attributes = FILE_ATTRIBUTE_DIRECTORY;
    }
    return error;
}

