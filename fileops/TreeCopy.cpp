#include "fileops/TreeCopy.h"

#include "platform/FolderNames.h"

#include <algorithm>

#include "app/settings/OwnTemporaryFiles.h"
#include "base/io/StdFile.h"
#include "base/os/FileTimes.h"
#include "base/os/Links.h"
#include "base/os/PathDisplay.h"
#include "base/os/PathNormalizer.h"
#include "base/strings/Utf16String.h"
#include "console/ScreenSize.h"
#include "fileops/CopyAhead.h"
#include "fileops/CopyEngine.h"
#include "fileops/CopyProgressWindow.h"
#include "fileops/CopyQuestions.h"
#include "fileops/CopyingWindow.h"
#include "fileops/DeleteWorkers.h"
#include "fileops/Descriptions.h"
#include "fileops/FileErrors.h"
#include "fileops/FileOpAnswers.h"
#include "ui/ConsoleControl.h"
#include "ui/EscapePoll.h"
#include "ui/MessageBox.h"

namespace {

const DWORD AttrReadOnly = FILE_ATTRIBUTE_READONLY;
const DWORD AttrHidden = FILE_ATTRIBUTE_HIDDEN;
const int ErrorSectorNotFound = 27;
// PlaceTemporary: the name no longer holds the file the answer covered.
const int PlaceChanged = -7;

const char* const IntoItselfText = "Directory cannot be copied into itself";
const char* const MountMovedText = "mount point; copied, not removed";
const char* const LinkNowhereText = "link leads nowhere; not copied";
const char* const LinkLoopText = "links lead round in a circle; not copied";

// A run of fewer plain files than this is copied by the walk alone: there is
// nothing to overlap.
const size_t MinFilesAhead = 2;

std::pair<DWORD, uint64_t> KeyOf(const TFileIdentity& identity) {
    return {identity.volume, identity.index};
}

// What the copy gives a file or folder it made: the source's attributes, the
// read-only bit dropped where the source's medium sets it on everything.
DWORD AttributesFor(DWORD attributes) {
    DWORD wanted = attributes & ~(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_NORMAL);
    if (CopyClearsReadOnly) {
        wanted &= ~AttrReadOnly;
    }
    return wanted == 0 ? FILE_ATTRIBUTE_NORMAL : wanted;
}

bool SameStamp(const TFolderItem& a, const TFolderItem& b) {
    return a.identity == b.identity && a.size == b.size && a.lastWrite.dwLowDateTime == b.lastWrite.dwLowDateTime &&
           a.lastWrite.dwHighDateTime == b.lastWrite.dwHighDateTime;
}

bool IsDescriptionName(const Westring& name) {
    return name.EqualsNoCase(Westring("descript.ion"));
}

// The description file of a listing: its exact name first; a spelling in
// another case only when the system opened it as the description file.
int DescriptionIndex(const std::vector<TFolderItem>& items, const StdFile& opened) {
    int loose = -1;
    for (size_t i = 0; i < items.size(); i++) {
        if (items[i].IsFolder() || items[i].IsLink()) {
            continue;
        }
        if (items[i].name.EqualsExact(Westring("descript.ion"))) {
            return static_cast<int>(i);
        }
        if (loose < 0 && IsDescriptionName(items[i].name)) {
            loose = static_cast<int>(i);
        }
    }
    return opened.IsOpen() ? loose : -1;
}

bool HasDescriptionFile(const std::vector<TFolderItem>& items) {
    for (const TFolderItem& item : items) {
        if (IsDescriptionName(item.name)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// One folder of the walk: its entries as listed, how far the copy got, and
// the destination folder's name in its parent.
struct CTreeCopy::Level {
    TFolderItem source;  // the source folder as its parent listed it
    Westring toName;
    bool fresh = false;  // the destination folder was made by this copy
    // Listed by names, kinds and identities only (see ListLevel): a file's
    // read-only bit is not known from the listing.
    bool lean = false;
    std::vector<TFolderItem> items;
    size_t next = 0;
    int failures = 0;
    StdFile descriptions;
    int descriptionIndex = -1;
    // A move leaves the source of this folder where it is: it lies in a
    // mount point, which is copied whole but not the move's to empty.
    bool keepSource = false;
};

// A file with more than one name, met by the running move: where its first
// name arrived. A later name of the same file becomes another name of that
// one, so the moved set keeps its hard links.
struct CTreeCopy::MovedLink {
    TFileIdentity identity;       // the source file
    std::vector<Westring> folders;  // the way to its copy's folder from the top destination folder
    TFileIdentity folder;         // that folder
    Westring name;                // the copy's name there
    TFileIdentity copy;           // the copy
};

CTreeCopy::CTreeCopy(CCopyProgressWindow* progress_, StdFile& descriptions, uint32_t options_, bool move_)
    : progress(progress_), topDescriptions(descriptions), options(options_), move(move_) {}

CTreeCopy::~CTreeCopy() {
    // A walk ended by an exception: the helper lets go of the folders
    // before they close, and what it made for nobody goes.
    EndCopyAhead();
}

int CTreeCopy::Report(int code, const Westring& source, const Westring* destination) {
    StopProgress(progress);
    int stop = 0;
    ReportFileError(code, stop, source.Data(), destination != nullptr ? destination->Data() : nullptr, options);
    if (stop == 0) {
        StartProgress(progress);
        return 0;  // retry
    }
    return code == -1 ? CopyResultStop : code;
}

void CTreeCopy::ShowNames(const Westring& source, const Westring& destination) {
    // Without a progress window the copy shows nothing (a script's, say).
    if (progress == nullptr) {
        return;
    }
    Westring shownSource = ShortenedPathForDisplay(source, ScreenColumns - 10);
    Westring shownDestination = ShortenedPathForDisplay(destination, ScreenColumns - 10);
    PrepareCopyingWindow(move ? "Moving" : "Copying", shownSource, shownDestination, CountText(1, 1), progress);
    progress->SetNames(shownSource, shownDestination, Westring());
    StartInCopyingWindow(progress);
}

int CTreeCopy::ListLevel(Level& level) {
    // A plain copy into a folder it made needs no more of a file than its
    // name and kind: its state is read as it is opened, and nothing is
    // compared with what is in the destination. Where the listing tells that
    // much, the files are not examined one by one.
    level.lean = level.fresh && !move && (options & CopyOptionDereference) == 0 && !CopyClearsReadOnly;
    // A folder that cannot be listed is asked about as an unreadable file is:
    // copying it empty would pass it by unseen, and a move would remove what
    // it holds.
    for (;;) {
        DWORD error = level.lean ? ListLean(from, level.items) : from.List(level.items);
        if (error == 0) {
            break;
        }
        level.items.clear();
        int code = static_cast<int>(error);
        if (!AskRetry(code, from.Path(), nullptr, options, progress)) {
            if (code == -1) {
                return CopyResultStop;
            }
            level.failures++;
            return 0;
        }
    }
    if (HasDescriptionFile(level.items)) {
        OpenDescriptionFile(AddTrailingBackslash(from.Path()) + Westring("*"), nullptr, level.descriptions);
    }
    level.descriptionIndex = DescriptionIndex(level.items, level.descriptions);
    return 0;
}

int CTreeCopy::OpenDestination(const Westring& source, const Westring& destination, bool& made) {
    made = false;
    int slash = destination.FindLast('\\');
    bool root = slash < 0 || slash == destination.Length() - 1;
    Westring parent = root ? destination : destination.Left(slash);
    if (!root && parent.Length() == 2 && parent[1] == ':') {
        parent.AppendChar('\\');
    }
    Westring name = root ? Westring() : destination.Mid(slash + 1, 0);
    DWORD error = to.OpenRoot(parent, destinationParent);
    if (error == ERROR_FOLDER_ITEM_CHANGED) {
        return DestinationChanged(destination, progress);
    }
    // Checked once, here, from the nearest folder that is there: below,
    // every folder the copy enters in the source is checked against the
    // folders it made.
    Westring nearest = parent;
    while (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        int up = nearest.FindLast('\\');
        if (up <= 0 || up == nearest.Length() - 1) {
            break;
        }
        nearest = nearest.Left(up);
        if (nearest.Length() == 2 && nearest[1] == ':') {
            nearest.AppendChar('\\');
        }
        if (to.OpenRoot(nearest) == 0) {
            break;
        }
    }
    if (to.IsOpen() && to.LiesInside(from.Identity())) {
        StopProgressAndShowMessage(progress, Westring(IntoItselfText), source);
        return CopyResultStop;
    }
    if (error != 0) {
        return static_cast<int>(error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error);
    }
    if (root) {
        return 0;
    }
    // Held before the folder is made: the line of a folder made here goes
    // into this folder, not into whatever its path leads to later.
    destinationAbove.Close();
    if (destinationAbove.OpenAgain(to) == 0) {
        destinationAboveName = name;
    }
    error = to.Make(name, from.Handle());
    if (error == 0) {
        made = true;
        return 0;
    }
    if (!IsNameTaken(error)) {
        return static_cast<int>(error);
    }
    TFolderItem there;
    if (to.Examine(name, there) != 0) {
        return static_cast<int>(error);
    }
    if (there.IsLink()) {
        // The destination the user named may be a link to a folder: that
        // folder is where the copy goes, checked as any other.
        error = to.OpenRoot(destination);
        if (error == ERROR_DIRECTORY) {
            return ERROR_FILE_EXISTS;
        }
        if (error == 0 && to.LiesInside(from.Identity())) {
            StopProgressAndShowMessage(progress, Westring(IntoItselfText), source);
            return CopyResultStop;
        }
    } else if (!there.IsFolder()) {
        return ERROR_FILE_EXISTS;
    } else {
        error = to.Enter(name, &there.identity);
    }
    return static_cast<int>(error);
}

int CTreeCopy::Run(const Westring& sourceGiven, const Westring& destinationGiven, const FILETIME& write,
                   DWORD attributes) {
    Westring source = sourceGiven;
    Westring destination = destinationGiven;
    if (NormalizePath(source, nullptr) != 0) {
        StopProgressAndShowMessage(progress, Westring("Invalid Path"), sourceGiven);
        return CopyResultStop;
    }
    if (NormalizePath(destination, nullptr) != 0) {
        StopProgressAndShowMessage(progress, Westring("Invalid Path"), destinationGiven);
        return CopyResultStop;
    }
    DWORD error = from.OpenRoot(source);
    if (error != 0) {
        return static_cast<int>(error);
    }
    return Walk(source, destination, write, attributes);
}

int CTreeCopy::RunAt(CFolderWalk& parent, const Westring& name, const TFileIdentity& listed, bool followLink,
                     const Westring& destinationGiven, const FILETIME& write, DWORD attributes,
                     const TFileIdentity* destinationFolder) {
    destinationParent = destinationFolder;
    Westring source = parent.PathOf(name);
    Westring destination = destinationGiven;
    if (NormalizePath(destination, nullptr) != 0) {
        StopProgressAndShowMessage(progress, Westring("Invalid Path"), destinationGiven);
        return CopyResultStop;
    }
    DWORD error = from.OpenRootAt(parent, name, &listed, followLink);
    if (IsChangedSinceListed(error)) {
        // Not the folder the operation took: what is there now was never
        // chosen, and is not copied.
        return SourceChanged(source, progress);
    }
    if (error != 0) {
        return static_cast<int>(error);
    }
    sourceAbove = &parent;
    sourceAboveName = name;
    if (!followLink) {
        sourceParent = &parent;
        sourceName = name;
    }
    return Walk(source, destination, write, attributes);
}

int CTreeCopy::Walk(const Westring& source, const Westring& destination, const FILETIME& write, DWORD attributes) {
    bool made = false;
    int opened = OpenDestination(source, destination, made);
    if (opened != 0) {
        return opened;
    }
    if (made) {
        NoteFreshDirectory(to.Path());
        // A drive's root (Run) has no folder above it, and so no line.
        if (sourceAbove != nullptr && destinationAbove.IsOpen()) {
            CopyDescription(*sourceAbove, sourceAboveName, destinationAbove, destinationAboveName, topDescriptions);
        }
    } else {
        int merge = AskMerge(source, destination, progress);
        if (merge != 0) {
            return merge;
        }
    }
    destinationFolders.insert(KeyOf(to.Identity()));
    toTopPath = to.Path();
    toTopIdentity = to.Identity();
    auto top = std::make_unique<Level>();
    top->source.attributes = attributes;
    top->source.lastWrite = write;
    top->source.identity = from.Identity();
    top->source.name = sourceName;
    top->fresh = made;
    levels.push_back(std::move(top));
    ActiveCopyTrees().push_back(from.Identity());
    int result = ListLevel(*levels.back());
    while (!levels.empty()) {
        Level& level = *levels.back();
        if (result != 0 || level.next >= level.items.size()) {
            int finished = FinishFolder(result != 0);
            if (result == 0 && finished != 0) {
                result = finished;
            }
            continue;
        }
        size_t index = level.next++;
        if (static_cast<int>(index) == level.descriptionIndex) {
            continue;
        }
        CopyAheadFrom(level, index);
        // Taken by value: entering a folder adds a level.
        TFolderItem item = level.items[index];
        int r = item.IsFolder() ? EnterFolder(item) : CopyEntry(item, level.fresh);
        if (r < 0) {
            result = r;
        } else if (r > 0) {
            level.failures++;
        }
        if (result == 0 && (UserAbortState == UserAbortRequested || PollEscapeKey())) {
            result = CopyResultStop;
        }
    }
    return result;
}

int CTreeCopy::EnterFolder(const TFolderItem& item) {
    Westring fromPath = from.PathOf(item.name);
    Westring toPath = to.PathOf(item.name);
    // Asked of the folder that listed it, before the walk goes down.
    const bool mountPoint = item.IsMountPointIn(from.Identity());
    for (;;) {
        // The folder listed, and no other: one that turned into a file or a
        // link, or went, since the listing is named, not passed over.
        DWORD error = from.Enter(item.name, &item.identity);
        if (error == 0) {
            break;
        }
        int r = Report(static_cast<int>(IsChangedSinceListed(error) ? ERROR_DIRECTORY : error), fromPath, nullptr);
        if (r != 0) {
            return r;
        }
    }
    if (destinationFolders.count(KeyOf(from.Identity())) != 0) {
        from.Leave();
        StopProgressAndShowMessage(progress, Westring(IntoItselfText), fromPath);
        return CopyResultStop;
    }
    bool fresh = false;
    for (;;) {
        DWORD error = to.Make(item.name, from.Handle());
        if (error == 0) {
            fresh = true;
            break;
        }
        if (IsNameTaken(error)) {
            // A folder there is merged into; a link there is never followed.
            error = to.Enter(item.name);
            if (error == 0) {
                break;
            }
            if (error == ERROR_DIRECTORY || error == ERROR_STOPPED_ON_SYMLINK) {
                error = ERROR_FILE_EXISTS;
            }
        }
        int r = Report(static_cast<int>(error), fromPath, &toPath);
        if (r != 0) {
            from.Leave();
            return r;
        }
    }
    destinationFolders.insert(KeyOf(to.Identity()));
    Level& parent = *levels.back();
    // Not noted as fresh for the sweep of temporary files: the copy keeps its
    // own word on that, and a deep tree would keep every path. Its
    // description line is copied once both walks are back in the parents
    // (FinishFolder), relative to the folders they stand in.
    auto level = std::make_unique<Level>();
    level->source = item;
    level->toName = item.name;
    level->fresh = fresh;
    level->keepSource = parent.keepSource;
    if (move && mountPoint && !parent.keepSource) {
        // As a copy does, the move takes what is mounted here; emptying it
        // would reach into another file system (or another place of this
        // one), so the source stays, and the user is told.
        level->keepSource = true;
        AddSkippedCopy(fromPath, Westring(MountMovedText));
    }
    levels.push_back(std::move(level));
    ActiveCopyTrees().push_back(from.Identity());
    int listed = ListLevel(*levels.back());
    return listed < 0 ? listed : 0;
}

// The end of a folder, all copied or not: its destination takes the source's
// time and attributes, a moved folder that gave up everything goes, and a
// folder with an item not done counts as one in its parent. 0, or
// CopyResultStop when the walk cannot go back up.
int CTreeCopy::FinishFolder(bool stopping) {
    // Before the folder's time is set, and before the walk leaves it.
    EndCopyAhead();
    std::unique_ptr<Level> level = std::move(levels.back());
    levels.pop_back();
    ActiveCopyTrees().pop_back();
    level->descriptions.Close();
    Westring fromPath = from.Path();
    Westring toPath = to.Path();
    // Owner, attributes and time go on the folder the copy holds open, never
    // by its name: whoever may write the folder above could have put a link
    // to another folder there by now. The top of a merge keeps its own.
    if (move && level->fresh) {
        TakeOwnerFromW(to.Handle(), from.Handle());
    }
    if (levels.size() > 0 || level->fresh) {
        SetFolderItemAttributesW(to.Handle(), nullptr, AttributesFor(level->source.attributes));
    }
    const FILETIME lastWrite = SettableFileTime(level->source.lastWrite);
    SetFileTime(to.Handle(), nullptr, nullptr, &lastWrite);
    bool emptied =
        move && !level->keepSource && !stopping && level->failures == 0 && level->next >= level->items.size();
    if (emptied && level->descriptionIndex >= 0) {
        // Every entry went, and with it its description line; what the
        // description file still holds speaks of files that are not there.
        from.Remove(level->items[level->descriptionIndex].name, level->items[level->descriptionIndex].identity,
                    true);
    }
    if (levels.empty()) {
        // The top: its parent is where the user's paths lead.
        from.Close();
        to.Close();
        int result = level->failures > 0 ? CopyResultDeclined : 0;
        if (emptied) {
            // Only the emptied folder goes, and only while it is the one
            // listed: whatever came into it meanwhile stays with it.
            int removed = sourceParent != nullptr ? RemoveWalkedEmptyFolder(*sourceParent, level->source, progress)
                                                  : RemoveEmptiedDirectory(fromPath, level->source.identity, progress);
            if (removed != 1) {
                result = removed < 0 ? CopyResultStop : CopyResultDeclined;
            }
        }
        return result;
    }
    Level& parent = *levels.back();
    DWORD up = from.Leave();
    if (up == 0) {
        up = to.Leave();
    }
    if (up != 0) {
        // A folder above was moved away under the walk: where it stands now
        // is not where the copy came from, so it ends here.
        StopProgress(progress);
        int code = static_cast<int>(up);
        int stop = 0;
        ReportFileError(code, stop, fromPath.Data(), toPath.Data(), 0);
        ActiveCopyTrees().resize(ActiveCopyTrees().size() - levels.size());
        levels.clear();
        return CopyResultStop;
    }
    if (level->fresh) {
        CopyDescription(from, level->source.name, to, level->toName, parent.descriptions);
    }
    if (level->failures > 0 || (level->keepSource && !parent.keepSource)) {
        parent.failures++;
        return 0;
    }
    if (emptied) {
        int removed = RemoveWalkedEmptyFolder(from, level->source, progress);
        if (removed < 0) {
            return CopyResultStop;
        }
        if (removed == 0) {
            parent.failures++;
        }
    }
    return 0;
}

int CTreeCopy::CopyEntry(const TFolderItem& item, bool fresh) {
    Westring toName = CopyLowerCasesNames ? item.name.ToLower() : item.name;
    if (item.IsLink() && (options & CopyOptionDereference) != 0) {
        return CopyLinkTarget(item, toName, fresh);
    }
    if (item.special) {
        ShowNames(from.PathOf(item.name), to.PathOf(toName));
        return RefuseSpecialFile(from.PathOf(item.name), progress, options);
    }
    return CopyFile(item, toName, fresh);
}

int CTreeCopy::CopyLinkTarget(const TFolderItem& item, const Westring& toName, bool fresh) {
    // The link is followed once, at the open folder that lists it: nothing
    // is looked up again by its full path.
    Utf16String wide(item.name);
    HANDLE led = OpenFolderFollowingAtW(from.Handle(), wide.Data());
    DWORD error = led == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    TFileIdentity identity;
    BY_HANDLE_FILE_INFORMATION info;
    if (led != INVALID_HANDLE_VALUE) {
        error = GetHandleIdentity(led, identity);
        if (error == 0 && !GetFileInformationByHandle(led, &info)) {
            error = GetLastError();
        }
        CloseHandle(led);
    }
    if (error == ERROR_DIRECTORY) {
        // A link to a file: its data, read through the link.
        return CopyFile(item, toName, fresh, true);
    }
    if (error != 0) {
        // A link that leads nowhere (its target gone, or links that lead to
        // each other) has nothing to copy: it is named, never passed over.
        Westring reason = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Westring(LinkNowhereText)
                          : error == ERROR_CANT_RESOLVE_FILENAME                     ? Westring(LinkLoopText)
                                                                                     : DescribeFileError(static_cast<int>(error)).text;
        AddSkippedCopy(from.PathOf(item.name), reason);
        return static_cast<int>(error);
    }
    const std::vector<TFileIdentity>& active = ActiveCopyTrees();
    if (std::find(active.begin(), active.end(), identity) != active.end()) {
        // A link to a folder being copied stays a link, so the copy ends.
        return CopyFile(item, toName, fresh, false);
    }
    ShowNames(from.PathOf(item.name), to.PathOf(toName));
    StdFile none;
    CTreeCopy tree(progress, none, options, false);
    // Made in the destination folder this copy stands in, and only there.
    const TFileIdentity into = to.Identity();
    return tree.RunAt(from, item.name, identity, true, to.PathOf(toName), info.ftLastWriteTime,
                      info.dwFileAttributes, &into);
}

DWORD CTreeCopy::CopyFlags(bool followLink) const {
    return (move ? FOLDER_COPY_KEEP_OWNER : 0) | (followLink ? FOLDER_COPY_FOLLOW_SOURCE : 0);
}

int CTreeCopy::CopyData(const TFolderItem& item, const Westring& temp, bool followLink) {
    Utf16String fromName(item.name);
    Utf16String toName(temp);
    const DWORD flags = CopyFlags(followLink);
    int error = CopyWithProgress(progress, [&](LPPROGRESS_ROUTINE routine, LPVOID data, LPBOOL cancel) {
        return CopyFileAtW(from.Handle(), fromName.Data(), to.Handle(), toName.Data(), routine, data, cancel, flags);
    });
    // A copy cut short (a full disk, Esc) may leave its part under the
    // temporary name; a name that was taken already is somebody else's.
    if (error != 0 && !IsNameTaken(static_cast<DWORD>(error))) {
        RemoveOwnTemporary(temp);
    }
    // A link where the file was listed: no longer the file listed.
    return error == ERROR_STOPPED_ON_SYMLINK ? ERROR_FILE_INVALID : error;
}

int CTreeCopy::PlaceTemporary(const Westring& temp, const Westring& toName, const TFileIdentity* replaced) {
    Utf16String wideTemp(temp);
    Utf16String wideName(toName);
    FOLDER_ITEM agreed;
    if (replaced != nullptr) {
        agreed = FolderItemOfIdentity(*replaced);
    }
    if (replaced != nullptr ? MoveFolderItemOverW(to.Handle(), wideTemp.Data(), to.Handle(), wideName.Data(), &agreed)
                            : RenameFolderItemW(to.Handle(), wideTemp.Data(), wideName.Data(), FALSE)) {
        return 0;
    }
    DWORD error = GetLastError();
    if (error != ERROR_FOLDER_ITEM_NOT_RESTORED) {
        // Else what stands at the temporary name may be the file to replace.
        RemoveOwnTemporary(temp);
    }
    if (replaced != nullptr && error == ERROR_FOLDER_ITEM_CHANGED) {
        return PlaceChanged;
    }
    return static_cast<int>(IsNameTaken(error) ? ERROR_FILE_EXISTS : error);
}

void CTreeCopy::RemoveOwnTemporary(const Westring& temp) {
    Utf16String wide(temp);
    FOLDER_ITEM left;
    if (GetFolderItemW(to.Handle(), wide.Data(), &left)) {
        to.Remove(temp, FolderItemOf(left).identity, true);
    }
}

bool CTreeCopy::LinkToMoved(const TFolderItem& item, const Westring& toName) {
    for (const MovedLink& link : movedLinks) {
        if (link.identity != item.identity) {
            continue;
        }
        // The folder of the earlier name is reached from the top destination
        // folder step by step, however deep it lies, and must be the one the
        // copy went to.
        // The folders are known by volume and index: the copy's own
        // folders take their sources' owners as they are finished, a step
        // of the copy's own after the earlier name was recorded; the file
        // linked to is checked whole below.
        auto sameFolder = [&](const TFileIdentity& a) {
            return a.volume == link.folder.volume && a.index == link.folder.index;
        };
        CFolderWalk there;
        HANDLE folder = to.Handle();
        if (!sameFolder(to.Identity())) {
            if (there.OpenRoot(toTopPath, &toTopIdentity) != 0) {
                return false;
            }
            for (const Westring& name : link.folders) {
                if (there.Enter(name) != 0) {
                    return false;
                }
            }
            if (!sameFolder(there.Identity())) {
                return false;
            }
            folder = there.Handle();
        }
        Westring temp = ExtractFileName(CopyTemporaryName(to.Path()));
        Utf16String wide(temp);
        Utf16String existing(link.name);
        if (!CreateHardLinkBetweenW(to.Handle(), wide.Data(), folder, existing.Data())) {
            return false;
        }
        // Another file put under the earlier name meanwhile is not linked to.
        TFolderItem made;
        if (to.Examine(temp, made) != 0 || made.identity != link.copy) {
            RemoveOwnTemporary(temp);
            return false;
        }
        return PlaceTemporary(temp, toName, nullptr) == 0;
    }
    return false;
}

int CTreeCopy::Placed(const TFolderItem& item, const Westring& toName) {
    return move && !levels.back()->keepSource ? RemoveMovedFile(item, toName) : 0;
}

// The moved source's removal once its copy is in place: kept, and said so,
// when it changed since it was listed (what was copied is no longer what the
// name holds). A read-only source goes without the delete question: the user
// moved it, he did not ask to delete it.
int CTreeCopy::RemoveMovedFile(const TFolderItem& item, const Westring& toName) {
    TFolderItem now;
    DWORD error = from.Examine(item.name, now);
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        return 0;
    }
    if (error != 0 || !SameStamp(now, item)) {
        StopProgress(progress);
        unsigned key = ShowMessageBox(item.name + Westring(" changed during the move; kept"), from.PathOf(item.name),
                                      MessageBoxOkCancel);
        StartProgress(progress);
        return key == 27 ? CopyResultStop : CopyResultDeclined;
    }
    TFolderItem copy;
    if (now.links > 1 && !now.IsFolder() && to.Examine(toName, copy) == 0) {
        MovedLink link;
        link.identity = item.identity;
        for (size_t i = 1; i < levels.size(); i++) {
            link.folders.push_back(levels[i]->toName);
        }
        link.folder = to.Identity();
        link.name = toName;
        link.copy = copy.identity;
        movedLinks.push_back(std::move(link));
    }
    error = from.Remove(item.name, item.identity, true);
    if (error == 0 || error == ERROR_FILE_NOT_FOUND) {
        return 0;
    }
    return Report(static_cast<int>(error), from.PathOf(item.name), nullptr) == CopyResultStop ? CopyResultStop
                                                                                              : CopyResultDeclined;
}

int CTreeCopy::CopyFile(const TFolderItem& item, const Westring& toName, bool fresh, bool followLink) {
    Westring fromPath = from.PathOf(item.name);
    Westring toPath = to.PathOf(toName);
    ShowNames(fromPath, toPath);
    Level& level = *levels.back();
    TFolderItem there;
    // A folder the copy made holds nothing but what the copy put there; the
    // final no-replace rename finds a name taken anyway.
    bool exists = !fresh && to.Examine(toName, there) == 0;
    TReplaceAsked asked;
    if (!fresh) {
        RemoveStaleTemporaryFiles(to);
    }
    // Only the first pass may find the data copied ahead: a pass again after
    // a question copies anew.
    bool firstPass = true;
    for (;;) {
        if (exists) {
            if (there.identity == item.identity) {
                StopProgress(progress);
                return RefuseSelfCopy(fromPath, ERROR_ACCESS_DENIED);
            }
            if (there.IsFolder()) {
                int r = Report(ERROR_ACCESS_DENIED, fromPath, &toPath);
                if (r != 0) {
                    return r;
                }
                exists = to.Examine(toName, there) == 0;
                continue;
            }
            // "All Older" is a copy's answer: a move replaces or skips.
            int go = AskReplacing(item.lastWrite, there, toPath, !move, asked, progress);
            if (go != 1) {
                return go;
            }
        }
        if (move && LinkToMoved(item, toName)) {
            return Placed(item, toName);
        }
        Westring temp;
        int r = 0;
        const bool madeAhead = firstPass && !item.IsLink() && !followLink && TakeCopiedAhead(item, temp);
        firstPass = false;
        for (int attempt = 0; !madeAhead && attempt < TemporaryNameAttempts; attempt++) {
            temp = ExtractFileName(CopyTemporaryName(to.Path()));
            r = item.IsLink() && !followLink ? static_cast<int>(CopyLinkAt(from.Handle(), item.name, to.Handle(), temp))
                                              : CopyData(item, temp, followLink);
            if (r <= 0 || !IsNameTaken(static_cast<DWORD>(r))) {
                break;
            }
        }
        if (r == 0) {
            if ((!item.IsLink() || followLink) && ((item.attributes & AttrHidden) != 0 || CopyClearsReadOnly)) {
                // The attributes go on whole. A lean listing did not read the
                // read-only bit: the copy has it, from the source as opened.
                DWORD attributes = item.attributes;
                TFolderItem copied;
                if (level.lean && to.Examine(temp, copied) == 0) {
                    attributes = (attributes & ~AttrReadOnly) | (copied.attributes & AttrReadOnly);
                }
                Utf16String wide(temp);
                SetFolderItemAttributesW(to.Handle(), wide.Data(), AttributesFor(attributes));
            }
            // The answer covers the file examined before it, and only that one.
            r = PlaceTemporary(temp, toName, exists && asked.permitted ? &there.identity : nullptr);
            if (r == PlaceChanged) {
                // Another entry took the name (or it went) since the answer:
                // looked at, and asked about, again.
                asked = TReplaceAsked();
                exists = to.Examine(toName, there) == 0;
                continue;
            }
            if (r == ERROR_FILE_EXISTS && !(exists && asked.permitted)) {
                // A name taken since it was looked at: asked about, never
                // replaced unasked.
                exists = to.Examine(toName, there) == 0;
                if (exists) {
                    continue;
                }
            }
        }
        if (r == 0) {
            CopyDescription(from, item.name, to, toName, level.descriptions);
            return Placed(item, toName);
        }
        if (r == CopyResultStop) {
            return r;
        }
        if (r == ERROR_BAD_FILE_TYPE) {
            return RefuseSpecialFile(fromPath, progress, options);
        }
        if (r == ERROR_CRC || r == ErrorSectorNotFound) {
            int code = r;
            if (AskRetry(code, fromPath, nullptr, options, progress)) {
                continue;
            }
            return code == -1 ? CopyResultStop : r;
        }
        int answer = Report(r, fromPath, &toPath);
        if (answer != 0) {
            return answer;
        }
        exists = to.Examine(toName, there) == 0;
    }
}

void CTreeCopy::CopyAheadFrom(const Level& level, size_t index) {
    if (ahead && ahead->Holds(index)) {
        return;
    }
    EndCopyAhead();
    // A fresh folder of a plain copy (a lean level): no question can come
    // between its files, so their data may be made before they are placed.
    if (!level.lean) {
        return;
    }
    std::vector<size_t> files;
    for (size_t i = index; i < level.items.size() && !level.items[i].IsFolder(); i++) {
        const TFolderItem& item = level.items[i];
        if (!item.IsLink() && !item.special && static_cast<int>(i) != level.descriptionIndex) {
            files.push_back(i);
        }
    }
    if (files.size() < MinFilesAhead) {
        return;
    }
    if (!ahead) {
        ahead = std::make_unique<CCopyAhead>();
    }
    // The level's listing stays as it is until the run ends: the walk only
    // reads it.
    ahead->Start(from.Handle(), to.Handle(), CopyFlags(false), level.items, std::move(files));
}

void CTreeCopy::EndCopyAhead() {
    if (!ahead) {
        return;
    }
    std::vector<Westring> left = ahead->Finish();
    if (!to.IsOpen()) {
        return;
    }
    for (const Westring& temp : left) {
        RemoveOwnTemporary(temp);
    }
}

bool CTreeCopy::TakeCopiedAhead(const TFolderItem& item, Westring& temp) {
    if (!ahead || levels.empty() || levels.back()->next == 0) {
        return false;
    }
    // The walk's current item is the one its level counted last.
    CCopyAhead::TResult result = ahead->Take(levels.back()->next - 1, item.name);
    if (result.made) {
        // Counted as the walk's own copy would have counted it.
        if (progress != nullptr) {
            progress->AddBytes(result.bytes);
        }
        temp = result.temp;
        return true;
    }
    // A copy ahead that failed is thrown away: the walk copies the file
    // itself, with every question and message of its own copy.
    if (CCopyAhead::LeftOwnFile(result)) {
        RemoveOwnTemporary(result.temp);
    }
    return false;
}
