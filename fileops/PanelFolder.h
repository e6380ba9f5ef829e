// The folder a panel lists, opened for an operation on its entries: the
// entries the user chose are acted on relative to this open folder, so a
// folder renamed, or a link put in its place, while a question was open can
// never lead the operation elsewhere.
#pragma once

#include <functional>

#include "base/os/FolderWalk.h"

class CPanel;

// Whether the panel's entries are names in a folder on disk that it listed
// (not an archive, the network, the tree view or a list of found files).
bool PanelListsDiskFolder(const CPanel* panel);
// Opens the panel's folder into `walk` and checks it is the folder the panel
// listed. When it is not (or cannot be opened) the user is told that nothing
// is done, and the error comes back; 0 when the walk stands in the folder.
DWORD OpenListedPanelFolder(const CPanel* panel, CFolderWalk& walk);

// An entry of a panel (tagged or under the cursor, named by its full path)
// examined, its link not followed, in the folder it is in: `listed`, the
// panel's folder when the command opened it (OpenListedPanelFolder), else
// the folder the path names (a tree line, a found file), opened into `own`.
// `walk` is set to the folder used; every later step on the entry acts
// relative to it. 0 or the error.
DWORD ExaminePanelEntry(CFolderWalk& listed, CFolderWalk& own, const Westring& path, TFolderItem& item,
                        CFolderWalk*& walk);
// The entry `shown` (examined in `walk` before a question) examined there
// again into `now`: 0 while its name still holds that entry (the same file,
// a link still a link and nothing else one), ERROR_FOLDER_ITEM_CHANGED when
// another took the name, else the error of the look.
DWORD ExamineAgain(CFolderWalk& walk, const TFolderItem& shown, TFolderItem& now);
// Tells the user that the entry `path` (`item` as just examined, or `item`
// replaced by another since it was examined) is left as it is: a link's
// target is never changed through it. false when the user stopped there.
bool SayEntryLeftAlone(const Westring& path, bool link);
// Runs `act` on every tagged entry of the panel in turn, each examined as
// ExaminePanelEntry does in `listed` (the panel's folder when the command
// opened it) or in its own folder: `act` gets the folder, the entry and its
// path, and gives false to stop. An entry that cannot be examined is
// reported, and Cancel there stops.
void ForEachTaggedEntry(CPanel* panel, CFolderWalk& listed,
                        const std::function<bool(CFolderWalk&, const TFolderItem&, const Westring&)>& act);
// Runs `act` on the entry `item` of the open folder `walk` through a handle
// opened relative to it with no link followed (a folder as a folder, a file
// for reading or, with `forWriting`, for writing), only while it is that
// entry (else ERROR_FOLDER_ITEM_CHANGED). 0, or the error of the open or of
// `act`.
DWORD ActOnOpenedEntry(CFolderWalk& walk, const TFolderItem& item, bool forWriting,
                       const std::function<DWORD(HANDLE)>& act);
