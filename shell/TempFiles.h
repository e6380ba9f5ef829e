// Temporary files of command lines (list files of the "@" macro, the visual
// directory chooser's output): made exclusively under free names, and removed
// again by this process only.
#pragma once

#include "base/strings/Westring.h"
#include "platform/win32.h"

// Makes a file this process writes itself (a list file) or has a program
// write (an answer read back), inside a new folder of its own in
// `directory` (the temporary directory when null; see MakeTempFolderName),
// under the folder's name: `name` is its path there; `opened` is the new
// file, readable and writable by its owner alone, open for writing, and
// everything is written through it (the caller closes it), never through
// its name. `given` is the path a program is given to reach it: through the
// new folder, held open until RemoveTempFiles removes the file and the
// folder (see HeldTemporaryPath), so that whoever may rename the entries of
// `directory` cannot put a file of theirs in its way. 0, or the Windows
// error.
DWORD MakeTempFile(Westring& name, HANDLE& opened, Westring& given, const Westring* directory = nullptr);
// Opens for reading the file made by MakeTempFile at `name` (what a program
// wrote there), through its folder held open, its link not followed, and
// only while the name holds that file: INVALID_HANDLE_VALUE with the error
// otherwise (ERROR_FOLDER_ITEM_CHANGED for another entry at the name).
HANDLE OpenMadeTempFile(const Westring& name);
// The path a program is given for the entry `name` of the temporary folder
// `folder`, held open as `opened`: one that leads through the open folder
// itself, where the system has one, so that whoever may rename entries of
// the folder holding it cannot put another folder in its way; else by its
// name.
Westring HeldTemporaryPath(HANDLE opened, const Westring& folder, const Westring& name);
// Called with each temporary file's name as soon as it is made, before
// anything is written into it; null unless a test installs it, to act there
// as another user who may write the folder would.
extern void (*TempFileMadeHook)(const Westring& name);
// Makes a new empty folder "QV#<pid mod 65536>.<n>" in `directory` (the
// temporary directory when null) opened once, n the first number whose name
// is free, given to its owner alone, and sets `name` to its path; `opened`
// is the new folder, open (the caller closes it). Not removed by
// RemoveTempFiles: its maker removes it. 0, or the Windows error: a name
// that exists is passed over; any other error (a folder the user may not
// write, a missing one) ends the search with that error, and so do
// MaxTempNameTries names that all exist.
DWORD MakeTempFolderName(Westring& name, HANDLE& opened, const Westring* directory = nullptr);
// The same in the open folder `parent`, whose path is `directory` (for the
// name only): nothing is looked up by that path.
DWORD MakeTempFolderNameIn(HANDLE parent, const Westring& directory, Westring& name, HANDLE& opened);
const int MaxTempNameTries = 10000;
// Deletes the temporary files this process made (read-only, hidden and system
// ones too), and the folders made for them, each only while its name holds
// it; files of the same pattern that others made stay.
void RemoveTempFiles();
// Deletes one of them now, on the same terms, and forgets it.
void RemoveTempFile(const Westring& name);
