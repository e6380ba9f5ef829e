// Single members of an open archive as local files: a member is extracted
// with the archive's archiver into a temporary folder of the archive, viewed,
// edited or opened there, and put back with the update command when its copy
// changed, before another member is extracted or the archive closes. Deleting
// members runs the archiver's delete command and reads the archive again.
#pragma once

#include <vector>

#include "base/os/FolderWalk.h"
#include "base/strings/Westring.h"
#include "platform/win32.h"

class CArchive;
class CPanel;

// A local path of the member `name` of the archive's current directory, or
// of the member at a path inside the archive when `name` holds a backslash
// (no leading backslash); empty when it could not be extracted.
Westring GetArchiveEntryFile(CArchive* archive, const Westring& name);
// The same for a path inside the archive, from its root.
Westring GetArchiveMemberFile(CArchive* archive, const Westring& pathInside);

// A path inside an archive: the directory (empty at the root) and a name.
Westring JoinInsideArchive(const Westring& directory, const Westring& name);

// Extracts one member (its path as stored) into a folder: the folder +
// backslash + that path, or empty after the error was shown. The archiver
// starts in the folder as opened once; with `made` only while it is that
// folder (the one the caller made).
Westring ExtractFromArchive(CArchive* archive, const Westring& entryPath, const Westring& destination,
                            const TFileIdentity* made = nullptr);
// Puts the extracted copy back when it changed: 1 when nothing had to be done
// or the update worked, 0 after the error was shown.
int UpdateArchive(CArchive* archive);
// Puts a changed copy back and removes the archive's temporary folder; when
// the update failed, the folder stays and the user is told where the copy is.
void ReleaseArchiveMember(CArchive* archive);

// Before a member is opened for editing: when the program that would put a
// changed copy back cannot be found, the user is told so (the member still
// opens: it can be viewed, and a change stays in its copy).
void WarnWhenArchiveCannotBeUpdated(CArchive* archive);

// Whether the archiver has a command that packs files into its archives
// (the one that puts a changed member back, else the one that adds); when
// it has none the user is told so in words ("Compressing into LHARC not
// supported", with `path` under it) and false is the answer.
bool ArchiverCanCompress(int archiverIndex, const Westring& path, bool forUpdate);

// Deletes the panel's tagged members (or the current one) from the archive
// it shows, then opens the archive again.
void DeleteFromArchive(CPanel* panel);

// Whether the member named in a directory of the archive (or the members below
// a directory of that name) was stored under a leading ".\".
bool ArchiveMemberDotted(CArchive* archive, const Westring& directory, const Westring& name, bool isDirectory);

// Whether every member at a path inside the archive (all the members below
// it, for a directory) can be written as a file and reached again under the
// file-name rules the system keeps: no control character, none of
// < > : " | ? *, no component ending in a dot or a blank. The archiver would
// write such a member where nothing can move or remove it. False after the
// first such member has been named in a message.
bool ArchiveMembersWritable(CArchive* archive, const Westring& pathInside, bool isDirectory);

// A new empty folder "QV#<pid>.<n>" for the archive commands, in `parent`
// (the temporary directory when null), marked with this run's mark: 0, or
// the system's error. Such folders that a dead run left there (their marks
// say so) are removed first, the first time a run makes one in that folder.
// `made`, when given, receives which folder it is; `opened`, when given,
// the folder itself, open (the caller closes it).
DWORD MakeTemporaryFolder(Westring& folder, const Westring* parent = nullptr, TFileIdentity* made = nullptr,
                          HANDLE* opened = nullptr);
// The same in the folder where the walk `parent` stands, as it opened it.
DWORD MakeTemporaryFolderIn(CFolderWalk& parent, Westring& folder, TFileIdentity* made = nullptr,
                            HANDLE* opened = nullptr);
// The sweep before a folder is made, in its two steps. The first lists the
// subfolders of the walk's folder that are leftovers of this user's dead
// runs: the temporary folders' name, this user's alone (owner and mode), a
// dead run's mark inside, each looked at through the folder itself, entered
// with no link followed. The second removes those folders through the walk
// still standing there, each only while its name holds the folder checked
// (volume and file index), walked with no link followed, without a window,
// a question or a word.
std::vector<TFolderItem> FindDeadRunsFolders(CFolderWalk& walk);
void RemoveDeadRunsFolders(CFolderWalk& walk, const std::vector<TFolderItem>& leftovers);
// The message for a temporary folder that could not be made, with the
// system's reason.
Westring UnableToCreateTemporaryFolder(DWORD error);
// The folder stays after this run: its mark goes, so that no later run takes
// it for a dead run's leftover. With `made`, only while the name holds that
// folder.
void KeepTemporaryFolder(const Westring& folder, const TFileIdentity* made = nullptr);
// Removes such a folder and what it holds, without a question or a word,
// while its name holds the folder `made` (a folder that took its name since
// stays whole): the no-link walk of the sweep, entered by that identity.
void RemoveTemporaryFolder(const Westring& folder, const TFileIdentity& made);
// The same for the folder `name` of the folder where the walk `parent`
// stands.
void RemoveTemporaryFolderIn(CFolderWalk& parent, const Westring& name, const TFileIdentity& made);

// Installs the member hooks of the layers below (closing an archive, nested
// archives, macros and the viewer).
void InstallArchiveMemberHooks();
