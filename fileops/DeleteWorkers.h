// The two workers that remove files and directories for every operation that
// deletes: the delete commands, a move (its source), the copy engine (a
// replaced target), the synchroniser, found files and scripts. They show the
// "Deleting the file" window, ask about read-only items and non-empty
// directories, remember the answers for the operation, and take the items'
// description lines with them.
#pragma once

#include <vector>

#include "base/os/FileIdentity.h"
#include "base/os/FolderWalk.h"
#include "base/strings/Westring.h"

class CCopyProgressWindow;

// Modes of DeleteOneFile.
enum {
    DeleteShowAndClose = 0,  // show the path, delete, close the window
    DeleteShowAndKeep = 1,   // as 0, the window stays for the next call
    DeleteCloseWindow = 2,   // only close the window
    DeleteQuietly = 3,       // no new window (an open one is updated)
    DeleteForced = 4         // as 3; a read-only file goes without a question,
                             // and a file already gone is no error
};

// 1 deleted, 0 not deleted (skipped or gone), -1 cancel.
int DeleteOneFile(const Westring& path, int mode, CCopyProgressWindow* progress);
// 1 removed, 0 not removed, -1 cancel. A non-empty directory goes through
// ConfirmAndDeleteTree. `forced` removes a read-only directory without the
// question (the emptied source of a move).
int DeleteOneDirectory(const Westring& path, CCopyProgressWindow* progress, bool forced = false);
// What is at `full` now, its last step not followed, with the walk standing
// in the folder that holds it (opened once, links on the way to it followed:
// it is where the user points); with `expected` that folder must be the one
// of that identity (else ERROR_FOLDER_ITEM_CHANGED). 0 or the error. A
// command that asks before it deletes looks here first, keeps the walk open
// over the question and deletes through it what it showed.
DWORD OpenAtParent(const Westring& full, CFolderWalk& walk, TFolderItem& item,
                   const TFileIdentity* expected = nullptr);
// OpenAtParent for an entry a command is about to ask the user about: an
// error is reported (0 or the error).
DWORD LookBeforeAsking(const Westring& path, CFolderWalk& walk, TFolderItem& item);
// The entry `name` of the folder the walk stands in, deleted relative to
// that open folder: a file or a link as itself, an empty folder, or (after
// the tree question) a folder with everything in it, each only while it is
// what the name held when it was looked at. With `shown` (what the user was
// shown, looked at through this walk) the entry must still be that one, else
// "File was replaced meanwhile; not deleted" (or the directory's text) is
// said and nothing goes. A mount point is not entered: it is said and stays.
// The "Deleting the file" window stays for the next call. 1 deleted, 0 not
// (and said why), -1 cancel.
int DeleteFolderEntry(CFolderWalk& walk, const Westring& name, CCopyProgressWindow* progress,
                      const TFolderItem* shown = nullptr);
// An entry a list showed by its full path, looked at through the folder that
// holds it before the question: that folder's identity and what the entry
// was, or the error that kept it from being looked at.
struct TLookedEntry {
    TFileIdentity folder;
    TFolderItem item;
    DWORD error = ERROR_FILE_NOT_FOUND;
};
TLookedEntry LookAtEntry(const Westring& full);
// After the question: the entry deleted through the folder that holds it,
// only while that folder and the entry are the ones looked at (else it is
// named and stays); one that could not be looked at is not touched, and the
// error is reported. As DeleteFolderEntry.
int DeleteLookedEntry(const Westring& full, const TLookedEntry& looked, CCopyProgressWindow* progress);
// The subfolder `listed` of the walk's current folder removed with
// everything in it by the walk every tree deletion takes: entered only while
// it is that folder (volume and file index; no link followed), never where
// another mount begins, each entry removed only while it is the one listed.
// No tree question; the operation's remembered answers (FileOpAnswers) hold
// for read-only files. What stays is named. 1 all removed, 0 something kept
// (or gone already), -1 stopped.
int DeleteWalkedTree(CFolderWalk& walk, const TFolderItem& listed, CCopyProgressWindow* progress);
// Asks before a non-empty directory goes (unless switched off or answered
// All), then deletes its contents and itself, provided the name still holds
// the directory the question named. 1 done, 0 something kept (and said so),
// -1 cancelled or failed, 0 inside a running tree deletion (nothing asked,
// nothing done).
int ConfirmAndDeleteTree(const Westring& path);
// Deletes everything in the directory, then the directory. 0 done, 1 stopped.
// The walk works relative to the folders it opened and follows no link (a
// link is removed as itself); a folder is removed only while it is the one
// listed. A mount point (another file system, or a bind mount) is not
// entered; it stays and is named.
int DeleteDirectoryContents(const Westring& path);
// The last step of a move: removes the emptied source directory, only while
// it is the directory that was listed (`listed`) and only when it is empty;
// otherwise it is kept and the user is told. 1 removed, 0 kept, -1 cancel.
int RemoveEmptiedDirectory(const Westring& path, const TFileIdentity& listed, CCopyProgressWindow* progress);
// The same for the subfolder `listed` of the walk's current folder (`seen`:
// what was just read of it, when the caller has it).
int RemoveWalkedEmptyFolder(CFolderWalk& walk, const TFolderItem& listed, CCopyProgressWindow* progress,
                            const TFolderItem* seen = nullptr);

// What became of an entry a plan listed for removal.
enum EListedRemoval {
    ListedRemoved,    // it went
    ListedGone,       // it was not there any more
    ListedChanged,    // another entry holds its name, or its folder was replaced
    ListedNotEmpty,   // a folder that holds something now
    ListedSkipped,    // the user passed it by after a question or an error
    ListedCancelled   // the user ended the operation
};
// Removes the entry `name` of the walk's current folder that a plan listed,
// checked at the removal itself: only while it is the file of `listed` (when
// known; else whatever is there now), a folder exactly when `folder` says (a
// link is no folder: it goes as itself), and a folder only when it is empty.
// Nothing is said of what stays: the caller lists it. A read-only file is
// asked about, an error offers Retry, Skip and Cancel.
EListedRemoval RemoveListedEntry(CFolderWalk& walk, const Westring& name, const TFileIdentity* listed, bool folder,
                                 CCopyProgressWindow* progress);

// What a deletion says of a mount point it met inside a tree and left, and
// the title of the list that names what a deletion kept.
extern const char* const MountKeptText;
extern const char* const KeptListTitle;

// The read-only question ("File is Read Only, Delete anyway?") with the
// operation's remembered answer: 1 go on, 0 skip, -1 cancel. The copy engine
// asks it before a read-only destination is replaced.
int ConfirmReadOnlyFile(const Westring& path);

// The entries of the walk's current folder by names, kinds and identities:
// as much of each as a removal (or a plain copy into a new folder) needs.
// Where the file system's listing tells that much, files are not examined
// one by one: their size and time are 0 and their read-only bit unknown.
DWORD ListLean(CFolderWalk& walk, std::vector<TFolderItem>& items);

// What DeleteOneDirectory calls after a directory went, so that the panels'
// directory trees forget it; null does nothing.
extern void (*DirectoryRemovedHook)(const Westring& path);
