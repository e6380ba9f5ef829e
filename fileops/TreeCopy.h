// CTreeCopy: copies or moves one folder tree. It walks the source through
// the folders it opened (CFolderWalk) and writes only into destination
// folders it made or opened itself, each step relative to the open folder:
// a destination folder renamed away or swapped for a link meanwhile is never
// written through, and a source folder that turned into something else or
// vanished is named, never passed over. A destination that lies inside the
// source is refused, whatever names lead there, by the folders' identities.
//
// Each level costs the same at any depth (the walk keeps a few folders open
// and the paths grow by one name), and Esc is looked at between items. In a
// folder a plain copy made, the data of the next small files is copied on a
// second thread while the walk places the one before (CCopyAhead).
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "base/os/FolderWalk.h"
#include "base/strings/Westring.h"

class CCopyAhead;
class CCopyProgressWindow;
class StdFile;

class CTreeCopy {
public:
    CTreeCopy(CCopyProgressWindow* progress, StdFile& descriptions, uint32_t options, bool move);
    ~CTreeCopy();

    // The tree `source` into `destination` (made, or merged into when it is
    // a folder already); `write` and `attributes` are the source folder's, for
    // the folder made. 0 done, CopyResultStop, or a positive result when an
    // item was not done (each one was reported).
    int Run(const Westring& source, const Westring& destination, const FILETIME& write, DWORD attributes);
    // The same for the subfolder `name` of the open folder `parent`, opened
    // relative to it and only while it is the folder `listed` (a link there
    // followed once when `followLink`: the user asked to dereference). A
    // folder that is another by now is named, not copied. A move removes the
    // emptied folder from `parent`. With `destinationFolder` the folder that
    // holds `destination` must be that one.
    int RunAt(CFolderWalk& parent, const Westring& name, const TFileIdentity& listed, bool followLink,
              const Westring& destination, const FILETIME& write, DWORD attributes,
              const TFileIdentity* destinationFolder = nullptr);

private:
    struct Level;
    struct MovedLink;

    // The walk once the source's top folder is open in `from`.
    int Walk(const Westring& source, const Westring& destination, const FILETIME& write, DWORD attributes);
    int OpenDestination(const Westring& source, const Westring& destination, bool& made);
    int EnterFolder(const TFolderItem& item);
    int FinishFolder(bool stopping);
    int CopyEntry(const TFolderItem& item, bool fresh);
    // With `followLink` the link `item` is copied as what it leads to.
    int CopyFile(const TFolderItem& item, const Westring& toName, bool fresh, bool followLink = false);
    int CopyData(const TFolderItem& item, const Westring& temp, bool followLink);
    // CopyFileAtW's flags for a file of this copy.
    DWORD CopyFlags(bool followLink) const;
    // Puts the temporary file at `toName`: in the place of the file
    // `replaced` and of nothing else (PlaceChanged when the name holds
    // another entry, or none), or without it only at a free name.
    int PlaceTemporary(const Westring& temp, const Westring& toName, const TFileIdentity* replaced);
    // Removes what a failed copy or rename left under its own temporary name.
    void RemoveOwnTemporary(const Westring& temp);
    int RemoveMovedFile(const TFolderItem& item, const Westring& toName);
    // What becomes of a file or link once its copy is in place: a move
    // removes its source, unless it lies in a mount point (kept there).
    int Placed(const TFolderItem& item, const Westring& toName);
    int CopyLinkTarget(const TFolderItem& item, const Westring& toName, bool fresh);
    bool LinkToMoved(const TFolderItem& item, const Westring& toName);
    void ShowNames(const Westring& from, const Westring& to);
    int ListLevel(Level& level);
    // The copy ahead (CCopyAhead) of the plain files from `index` on to the
    // level's next folder, begun when the level is one where nothing is
    // asked between files and no run holds `index`; a run that does not is
    // ended first.
    void CopyAheadFrom(const Level& level, size_t index);
    // Ends the run going on, if any, and removes what it made and nobody
    // took, from the destination folder it made it in (still the current).
    void EndCopyAhead();
    // The data of `item`, the walk's current file, when a run copied it
    // ahead: true, with its temporary name; false when the walk copies it.
    bool TakeCopiedAhead(const TFolderItem& item, Westring& temp);
    int Report(int code, const Westring& source, const Westring* destination);

    CCopyProgressWindow* progress;
    StdFile& topDescriptions;
    uint32_t options;
    bool move;
    // The folder the top source folder was opened in (RunAt), where a move
    // removes it, and its name there.
    CFolderWalk* sourceParent = nullptr;
    Westring sourceName;
    // The folder the top source was listed in (RunAt, link followed or
    // not) and its name there, where its description line is read.
    CFolderWalk* sourceAbove = nullptr;
    Westring sourceAboveName;
    // The folder the top destination folder was made in, held open from the
    // making on, and the name made there: its description line goes there.
    CFolderWalk destinationAbove;
    Westring destinationAboveName;
    // The folder the destination must lie in (RunAt), as the command checked.
    const TFileIdentity* destinationParent = nullptr;
    CFolderWalk from;
    CFolderWalk to;
    std::vector<std::unique_ptr<Level>> levels;
    // Every destination folder this copy made or opened: a source folder
    // that is one of them would be copied into itself.
    std::set<std::pair<DWORD, uint64_t>> destinationFolders;
    std::vector<MovedLink> movedLinks;
    // The top destination folder, where the way to an earlier name of a
    // moved file starts.
    Westring toTopPath;
    TFileIdentity toTopIdentity;
    // The helper of the copy ahead, made at its first run; it copies into
    // the current destination folder only, and is ended before the walk
    // leaves or enters a folder.
    std::unique_ptr<CCopyAhead> ahead;
};
