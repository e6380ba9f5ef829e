// MoveOneFile: the move of one item by its path, the road of archives and
// scripts and of a rename on one volume: a rename first, a folder whose name
// is taken by a folder merged entry by entry; across volumes the item is
// copied from the folder it is in, opened once (MoveFolderEntry).
#include <vector>

#include "base/io/StdFile.h"
#include "base/os/FileAttributes.h"
#include "base/os/FileIdentity.h"
#include "base/os/FilePrimitives.h"
#include "base/os/PathNormalizer.h"
#include "base/strings/Utf16String.h"
#include "console/ScreenSize.h"
#include "fileops/CopyEngine.h"
#include "fileops/CopyProgressWindow.h"
#include "fileops/CopyQuestions.h"
#include "fileops/CopyingWindow.h"
#include "fileops/DeleteWorkers.h"
#include "fileops/Descriptions.h"
#include "fileops/DirectoryListing.h"
#include "fileops/FileErrors.h"
#include "fileops/FileOpAnswers.h"
#include "ui/ConsoleControl.h"

namespace {

const DWORD AttrDirectory = 0x10;
const DWORD AttrReparse = 0x400;
const int RenameInterrupted = -2;
const int ErrorSectorNotFound = 27;

bool IsDescriptionFile(const Westring& name) {
    return name.EqualsNoCase(Westring("descript.ion"));
}

// The description file of a listing: its exact name first; a spelling in
// another case only when the system opened it as the description file.
int DescriptionFileIndex(const std::vector<TListedItem>& items, const StdFile& opened) {
    int loose = -1;
    for (size_t i = 0; i < items.size(); i++) {
        if (items[i].name.EqualsExact(Westring("descript.ion"))) {
            return static_cast<int>(i);
        }
        if (loose < 0 && IsDescriptionFile(items[i].name)) {
            loose = static_cast<int>(i);
        }
    }
    return opened.IsOpen() ? loose : -1;
}

}  // namespace

int MoveOneFile(const Westring& source, const Westring& destination, int index, int count,
                CCopyProgressWindow* progress, StdFile& descriptions, bool renameFirst, uint32_t options) {
    options &= CopyOptionSkipOnError;
    if (!renameFirst) {
        // Across volumes: copied from the folder it is in, opened once.
        CFolderWalk folder;
        TFolderItem item;
        if (OpenCopySource(source, folder, item) == 0 && !item.name.IsEmpty()) {
            return MoveFolderEntry(folder, item, destination, index, count, progress, descriptions, options);
        }
    }
    CUserAbortScope abortScope(UserAbortPolling);
    Westring shownSource = source.Right(ScreenColumns - 10);
    Westring shownDestination = destination.Right(ScreenColumns - 10);
    Westring count_ = CountText(index, count);
    if (progress != nullptr) {
        PrepareCopyingWindow("Moving", shownSource, shownDestination, count_, progress);
        progress->SetNames(shownSource, shownDestination, count > 1 ? count_ : Westring());
    }
    bool destinationExisted = FileExists(destination);
    bool permitted = FileOpAnswers.overwrite == OverwriteAll;
    for (;;) {
        int r = 0;
        if (renameFirst) {
            Utf16String from(source);
            Utf16String to(destination);
            BOOL moved = permitted && destinationExisted && !IsSameFile(source, destination)
                             ? MoveFileExW(from.Data(), to.Data(), MOVEFILE_REPLACE_EXISTING)
                             : MoveFileW(from.Data(), to.Data());
            r = moved ? 0 : static_cast<int>(GetLastError());
            if (UserAbortState == UserAbortRequested) {
                r = RenameInterrupted;
            }
            if (moved) {
                MoveDescription(source, destination, descriptions);
            }
        } else {
            StartInCopyingWindow(progress);
            r = CopyFileOrTree(source, destination, permitted, true, progress, descriptions, options);
            if (r != 0) {
                StopProgress(progress);
            }
        }
        if (r == 0 || r == ERROR_CRC || r == ErrorSectorNotFound || r == CopyResultDeclined) {
            return r;
        }
        if (r == CopyResultStop || r == RenameInterrupted) {
            return CopyResultStop;
        }
        if (r == ERROR_ACCESS_DENIED || r == ERROR_FILE_EXISTS || r == ERROR_ALREADY_EXISTS) {
            if (IsSameFile(source, destination)) {
                return RefuseSelfCopy(source, r);
            }
            DWORD sourceAttributes = 0;
            DWORD destinationAttributes = 0;
            bool destinationExists = ReadFileAttributes(destination, destinationAttributes) == 0;
            if (destinationExisted && destinationExists && ReadFileAttributes(source, sourceAttributes) == 0) {
                bool bothDirectories = (sourceAttributes & destinationAttributes & AttrDirectory) != 0 &&
                                       ((sourceAttributes | destinationAttributes) & AttrReparse) == 0;
                if (bothDirectories) {
                    // Merge entry by entry; done only when every entry moved
                    // and the source directory is gone.
                    StdFile entryDescriptions;
                    OpenDescriptionFile(AddTrailingBackslash(source) + Westring("*"), nullptr, entryDescriptions, false,
                                        false);
                    CHeldDescriptionFile held(entryDescriptions);
                    std::vector<TListedItem> items;
                    ListDirectoryItems(source, items);
                    int descriptionIndex = DescriptionFileIndex(items, entryDescriptions);
                    int failures = 0;
                    for (size_t i = 0; i < items.size(); i++) {
                        if (static_cast<int>(i) == descriptionIndex) {
                            continue;
                        }
                        int m = MoveOneFile(AddTrailingBackslash(source) + items[i].name,
                                            AddTrailingBackslash(destination) + items[i].name, 1, 1, progress,
                                            entryDescriptions, renameFirst, options);
                        if (m < 0) {
                            return CopyResultStop;
                        }
                        failures += m > 0 ? 1 : 0;
                    }
                    entryDescriptions.Close();
                    if (failures > 0) {
                        return CopyResultDeclined;
                    }
                    if (descriptionIndex >= 0) {
                        DeleteFileOrLink(AddTrailingBackslash(source) + items[descriptionIndex].name);
                    }
                    for (;;) {
                        int code = static_cast<int>(RemoveEmptyDirectory(source));
                        if (code == 0) {
                            RemoveDescription(source, &descriptions);
                            return 0;
                        }
                        if (code == ERROR_ACCESS_DENIED) {
                            return CopyResultDeclined;
                        }
                        int stop = 0;
                        ReportFileError(code, stop, source.Data(), nullptr, 0);
                        if (stop != 0) {
                            return code == -1 ? CopyResultStop : CopyResultDeclined;
                        }
                    }
                }
                // Once overwriting was allowed, a refusal is reported below.
                if (!permitted) {
                    int go = AskToReplaceByMove(destination, r);
                    if (go != 1) {
                        return go;
                    }
                    permitted = true;
                    continue;
                }
            }
        }
        int code = r;
        int stop = 0;
        ReportFileError(code, stop, source.Data(), destination.Data(), 0);
        if (stop != 0) {
            return code == -1 ? CopyResultStop : code;
        }
    }
}
