// The listing a removal reads: the entries of a folder opened for a walk
// (platform/Folders.h), with as much of each as a removal needs.
#pragma once

#include <vector>

#include "platform/win32.h"

// The entries of an open folder as ListFolderW gives them, but read for a
// removal: names, kinds and identities. Where the file system's own listing
// tells a file's kind and identity, the file is not examined one by one, so
// its size and time are 0 and its read-only bit unknown (a removal that
// meets it learns it then); folders are examined as ListFolderW does.
BOOL ListFolderForRemovalW(HANDLE hFolder, std::vector<FOLDER_ITEM>* lpItems);
