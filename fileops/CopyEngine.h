// The copy engine: copies or moves one file, one link or one directory tree,
// keeping attributes and times, asking about conflicts and feeding the
// progress window.
//
// A file is copied into a new temporary file beside its destination and put
// in place by one rename, so an old destination is never truncated first: a
// failed, skipped or cancelled copy leaves it as it was and no temporary file
// behind. Results are signed: 0 done, -1 stop the whole operation, a positive
// Windows error (or one of the codes below) for an item not done.
#pragma once

#include <cstdint>

#include <functional>
#include <vector>

#include "base/os/FileIdentity.h"
#include "base/os/FolderWalk.h"
#include "base/strings/Westring.h"
#include "platform/win32.h"

class CCopyProgressWindow;
class StdFile;

// Option bits of CopyFileOrTree and CopyOneFile (CopyOptionSkipOnError, 8,
// lives with the error prompt).
const uint32_t CopyOptionOpenForWriting = 1;  // copy a source others write to
const uint32_t CopyOptionAllowDecrypted = 2;  // the copy may lose encryption
const uint32_t CopyOptionDereference = 4;     // copy what a link points to

// Result codes beside the Windows errors.
const int CopyResultStop = -1;
const int CopyResultDeclined = 0x10000;        // skipped, merge declined, source kept
const int CopyResultOpenForWriting = 0x10001;  // the source is being written

// The platform's extended copy routine, looked up on first use; null makes
// the engine use its own read/write loop.
typedef BOOL(WINAPI* TCopyFileEx)(LPCWSTR, LPCWSTR, LPPROGRESS_ROUTINE, LPVOID, LPBOOL, DWORD);
TCopyFileEx& CopyFileExEntry();

// Set by the copy command for the source's file system: copies lose the
// read-only attribute (CD file systems), names of files copied out of trees
// are lower-cased ("CaseFilter").
extern bool CopyClearsReadOnly;
extern bool CopyLowerCasesNames;

int CopyFileOrTree(const Westring& source, const Westring& destination, bool overwrite, bool move,
                   CCopyProgressWindow* progress, StdFile& descriptions, uint32_t options);
int CopyOneFile(const Westring& source, const Westring& destination, int index, int count,
                CCopyProgressWindow* progress, StdFile& descriptions, uint32_t options);
// Of `options` a move reads only CopyOptionSkipOnError (a move takes links
// as links).
int MoveOneFile(const Westring& source, const Westring& destination, int index, int count,
                CCopyProgressWindow* progress, StdFile& descriptions, bool renameFirst, uint32_t options = 0);
// The same move for an entry already taken in its open folder `from` (the
// caller read the folder's descriptions there): the destination's folder is
// opened once and the entry renamed into it, each step only while both
// paths still lead to those folders, or copied there across volumes. When
// that folder cannot be opened nothing moves and `openError` tells why.
int MoveTakenEntry(CFolderWalk& from, const TFolderItem& item, const Westring& source, const Westring& destination,
                   int index, int count, CCopyProgressWindow* progress, StdFile& descriptions, uint32_t options,
                   DWORD& openError);
// The same steps for the entry `listed.name` of the open folder `from`, as
// it was examined when the operation took it: the source is opened relative
// to that folder, no link followed (a link to follow when the user asked to
// dereference is followed once, there), and only while it is still that
// entry. One that is another by now is listed as not copied. With
// `destinationFolder` the destination's folder must be that one (the folder
// the command opened and checked), else the item is listed as not copied.
int CopyFolderEntry(CFolderWalk& from, const TFolderItem& listed, const Westring& destination, int index, int count,
                    CCopyProgressWindow* progress, StdFile& descriptions, uint32_t options,
                    const TFileIdentity* destinationFolder = nullptr);
int MoveFolderEntry(CFolderWalk& from, const TFolderItem& listed, const Westring& destination, int index, int count,
                    CCopyProgressWindow* progress, StdFile& descriptions, uint32_t options = 0,
                    const TFileIdentity* destinationFolder = nullptr);
// The folder that holds `path` opened into `folder` (links on the way
// followed: it is where the user named) and the entry there examined into
// `item`, its link not followed. A drive's root has no folder above it:
// `item.name` stays empty. 0 or the error.
DWORD OpenCopySource(const Westring& path, CFolderWalk& folder, TFolderItem& item);
// The entry `destination` names, examined in the folder that holds it (its
// link not followed): what a copy judges before it writes there. With
// `expected` that folder must be the one the command opened and checked,
// else ERROR_FOLDER_ITEM_CHANGED. A drive's root is a folder. 0 or the error
// (ERROR_FILE_NOT_FOUND when the name is free).
DWORD ExamineDestination(const Westring& destination, const TFileIdentity* expected, TFolderItem& there);
// A move refused (`refused`, an error) for a destination in the way (`there`,
// as examined in its folder): asks whether to replace it, and about a
// read-only one. 1 to go on replacing, else what the move gives back
// (CopyResultStop, `refused`, or a skip).
int AskToReplaceByMove(const TFolderItem& there, const Westring& destination, int refused);
// A source that is no longer the entry the operation took (another file or
// folder, or a link, under its name): listed as not copied, never read.
// Gives CopyResultDeclined.
int SourceChanged(const Westring& source, CCopyProgressWindow* progress);
// The same for a destination whose folder is no longer the one the command
// opened (renamed, or a link put in its place): nothing is written there.
int DestinationChanged(const Westring& destination, CCopyProgressWindow* progress);
DWORD CALLBACK CopyProgressRoutine(LARGE_INTEGER totalSize, LARGE_INTEGER totalTransferred, LARGE_INTEGER streamSize,
                                   LARGE_INTEGER streamTransferred, DWORD streamNumber, DWORD reason, HANDLE source,
                                   HANDLE destination, LPVOID data);
// Identities of the source folders being copied right now, outermost first:
// a dereferenced link to one of them is copied as a link, so a tree holding a
// link to itself ends.
std::vector<TFileIdentity>& ActiveCopyTrees();
// The progress routine CopyWithProgress hands the platform: CopyProgressRoutine,
// unless a test put one in its place that acts at a point inside a copy
// (changes the source while it is read) and then calls it.
LPPROGRESS_ROUTINE& CopyProgressEntry();
// Runs one copy call of the platform (`copy` takes the progress routine, its
// data and the cancel flag): 0, CopyResultStop when the user stopped it (the
// progress is set back), or the error.
int CopyWithProgress(CCopyProgressWindow* progress,
                     const std::function<BOOL(LPPROGRESS_ROUTINE, LPVOID, LPBOOL)>& copy);
// Whether a file or folder could not be made because the name is taken: the
// system says so in either of two codes.
inline bool IsNameTaken(DWORD error) {
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}
// How many temporary names a copy tries before it takes a taken name for an
// error.
const int TemporaryNameAttempts = 1000;
// Deletes the "Copying" window the engine keeps across the items of one
// operation (the command calls it at its end).
void DeleteCopyingWindow();
