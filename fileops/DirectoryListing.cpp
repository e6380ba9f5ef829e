/*
 * Lists one directory into `items` through a scanner, skipping "." and "..", and reports only
 * errors other than the scan simply running out.
 */
#include "fileops/DirectoryListing.h"

#include "base/io/DirScanner.h"

DWORD ListDirectoryItems(const Westring& directory, std::vector<TListedItem>& items) {
    CDirScanner scanner(directory);
    entry* item = nullptr;
    DWORD error =
        scanner.FindFirst(Westring("*"), CDirScanner::ScanEverything | CDirScanner::ScanNoVirtualRoots, &item);
    // Entries are appended, never cleared, so earlier contents of `items` stay in front.
    while (error == 0) {
        Westring name(item->name);
        if (!name.EqualsExact(Westring(".")) && !name.EqualsExact(Westring(".."))) {
            items.push_back({name, item->attributes, item->size});
        }
        error = scanner.FindNext(&item);
    }
    scanner.Close();
    // Whatever was listed before an error stays in `items`.
    return error == ERROR_NO_MORE_FILES || error == ERROR_FILE_NOT_FOUND ? 0 : error;
}
