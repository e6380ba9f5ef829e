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
// where the path named) into `folder`, and the name the path gives in it.
DWORD OpenDestinationFolder(const Westring& path, CFolderWalk& folder, Westring& name) {
    Westring full = path;
    if (NormalizePath(full, nullptr) != 0) {
        return ERROR_INVALID_NAME;
    }
    if (full.Length() > 3 && full[full.Length() - 1] == '\\') {
        full = full.Left(full.Length() - 1);
    }
    const int slash = full.FindLast('\\');
    if (slash < 0 || slash + 1 >= full.Length()) {
        return ERROR_INVALID_NAME;
    }
    name = full.Mid(slash + 1, 0);
    DWORD error = folder.OpenRoot(full.Left(slash + 1));
    return error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error;
}

}  // namespace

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
        CFolderWalk to;
        Westring toName;
        if (error == 0) {
            error = OpenDestinationFolder(destination, to, toName);
        }
        if (error == 0) {
            if (progress != nullptr) {
                ShowCopyingNames("Moving", source, destination, index, count, progress);
            }
            int r = MoveBetweenFolders(from, to, item.name, toName, progress, descriptions, options, true);
            if (r != ERROR_NOT_SAME_DEVICE) {
                return r;
            }
            // Another volume after all: copied into the folder opened here.
            return MoveFolderEntry(from, item, destination, index, count, progress, descriptions, options,
                                   &to.Identity());
        }
        int code = static_cast<int>(error);
        int stop = 0;
        ReportFileError(code, stop, source.Data(), destination.Data(), options);
        if (stop != 0) {
            return code == -1 ? CopyResultStop : code;
        }
    }
}
