// MoveOneFile: the move of one item named by its path, the road of archives,
// scripts and found files. The folder that holds the item is opened once and
// the item examined there (its link not followed); the folder the path of
// the destination names is opened once too. On one volume the item is
// renamed from the one open folder into the other (a folder whose name is
// taken by a folder merged entry by entry through the walk), each step only
// while both paths still lead to those folders; across volumes it is copied
// from its open folder into that destination folder (MoveFolderEntry).
#include "base/io/StdFile.h"
#include "base/os/FolderWalk.h"
#include "base/os/PathNormalizer.h"
#include "fileops/CopyEngine.h"
#include "fileops/CopyingWindow.h"
#include "fileops/FileErrors.h"
#include "fileops/FolderMove.h"

namespace {

// The folder that holds `path`, opened (links on the way followed: it is
// where the path named) into `folder`, and the name the path gives in it,
// taken there or free.
DWORD OpenDestinationFolder(const Westring& path, CFolderWalk& folder, Westring& name) {
    TFolderItem there;
    DWORD error = OpenCopySource(path, folder, there);
    if (!folder.IsOpen()) {
        return error == 0 ? static_cast<DWORD>(ERROR_INVALID_NAME)
                          : error == ERROR_FILE_NOT_FOUND ? static_cast<DWORD>(ERROR_PATH_NOT_FOUND) : error;
    }
    Westring full = path;
    NormalizePath(full, nullptr);
    name = error == 0 ? there.name : ExtractFileName(full);
    return error == ERROR_FILE_NOT_FOUND ? 0 : error;
}

}  // namespace

int MoveTakenEntry(CFolderWalk& from, const TFolderItem& item, const Westring& source, const Westring& destination,
                   int index, int count, CCopyProgressWindow* progress, StdFile& descriptions, uint32_t options,
                   DWORD& openError) {
    CFolderWalk to;
    Westring toName;
    openError = OpenDestinationFolder(destination, to, toName);
    if (openError != 0) {
        return static_cast<int>(openError);
    }
    if (progress != nullptr) {
        ShowCopyingNames("Moving", source, destination, index, count, progress);
    }
    int r = MoveBetweenFolders(from, to, item.name, toName, progress, descriptions, options, true);
    if (r != ERROR_NOT_SAME_DEVICE) {
        return r;
    }
    // Another volume after all: copied into the folder opened here.
    return MoveFolderEntry(from, item, destination, index, count, progress, descriptions, options, &to.Identity());
}

int MoveOneFile(const Westring& source, const Westring& destination, int index, int count,
                CCopyProgressWindow* progress, StdFile& descriptions, bool renameFirst, uint32_t options) {
    options &= CopyOptionSkipOnError;
    for (;;) {
        CFolderWalk from;
        TFolderItem item;
        DWORD error = OpenCopySource(source, from, item);
        if (error == 0 && item.name.IsEmpty()) {
            error = ERROR_ACCESS_DENIED;  // a drive's root is moved nowhere
        }
        if (error == 0 && !renameFirst) {
            return MoveFolderEntry(from, item, destination, index, count, progress, descriptions, options);
        }
        if (error == 0) {
            int r = MoveTakenEntry(from, item, source, destination, index, count, progress, descriptions, options,
                                   error);
            if (error == 0) {
                return r;
            }
        }
        int code = static_cast<int>(error);
        int stop = 0;
        ReportFileError(code, stop, source.Data(), destination.Data(), options);
        if (stop != 0) {
            return code == -1 ? CopyResultStop : code;
        }
    }
}
