// A move on one volume between folders the operation opened: the entry goes
// by a rename from the source's open folder into the destination's open
// folder, never through a name looked up again. A folder whose name is
// taken by a folder is merged entry by entry, each level entered relative to
// the level above (no link followed), and the emptied source folder goes
// only while it is the one moved. So a destination folder renamed, or a
// link put in its place, while a question is open is never written through.
#pragma once

#include <cstdint>

#include "base/os/FolderWalk.h"
#include "base/strings/Westring.h"

class CCopyProgressWindow;
class StdFile;

// Moves the entry `name` of the folder `from` stands in to `toName` in the
// folder `to` stands in, asking before a file is replaced (the operation's
// remembered answers hold). 0 done, CopyResultStop, or a positive result
// when the entry was not moved (said to the user where it was an error).
//
// With `namedByPath` the caller took both folders from paths it was given
// (a script, an archive, a found file): each step acts only while both
// paths still lead to the folders opened, so a folder swapped for another,
// or for a link, under a question is said and nothing more is moved; and a
// first rename that meets another volume gives ERROR_NOT_SAME_DEVICE back
// unreported, for the caller to copy instead.
int MoveBetweenFolders(CFolderWalk& from, CFolderWalk& to, const Westring& name, const Westring& toName,
                       CCopyProgressWindow* progress, StdFile& descriptions, uint32_t options,
                       bool namedByPath = false);
// Whether the folder `walk` stands in is still the one its path leads to.
bool StillAtItsPath(const CFolderWalk& walk);
