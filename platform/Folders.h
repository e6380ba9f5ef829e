// Folders opened for a walk: what the tree operations (delete, copy, move)
// use so that they act on what is there now, not on a path read again later.
// Every call works relative to a folder already open and follows no link at
// any step: a link met is an entry of its own, examined and removed as itself.
// An entry is removed only when it is still the one the caller identified
// (volume, file index, owner and mark), so a folder swapped for another, or
// for a link, or a new file that took a removed one's index, between a
// listing and a removal is left alone. Declared alike for every
// system; platform/posix/ builds them over openat and its relatives, the
// Windows side over handle opens that do not follow reparse points.
#pragma once

#include <string>
#include <vector>

// What a walk knows of one entry, read without following a link.
struct FOLDER_ITEM {
    std::basic_string<WCHAR> name;  // the name in the folder (its Windows form)
    DWORD attributes = 0;           // FILE_ATTRIBUTE_*; a link has REPARSE_POINT and never DIRECTORY
    ULONGLONG size = 0;             // 0 for folders and links
    FILETIME lastWrite = {0, 0};
    DWORD volume = 0;               // with `index`: which file this is,
    ULONGLONG index = 0;            // whatever name leads to it
    BOOL special = FALSE;           // a FIFO, socket or device: no contents to read
    DWORD links = 1;                // names of the file (a listing may not know: 1)
    BOOL mountPoint = FALSE;        // a folder where another mount begins (a bind mount of the
                                    // same volume too); a volume mount point on Windows is a
                                    // reparse point, met as a link
    DWORD permissions = 0;          // the permission bits where the system gives files some
                                    // (0 on Windows, whose files take what their folder passes on)
    // With volume and index, what a new file cannot take over from one
    // removed: a file system may give a new file the index just freed. The
    // owner, and a mark no new file shares: the birth time where the file
    // system keeps one, else the change time (which the file's own changes
    // move too, so an identity of that kind is taken again after each step
    // the program itself makes on the file). A mark of 0 is unknown (a
    // listing by names only, or a system whose file index is never given
    // again, as NTFS's is not): such an identity is the volume and index.
    DWORD owner = 0;
    ULONGLONG mark = 0;
};

// Whether two items (or an item and what an open object is now) are the same
// file: volume and index, and the owner and mark where both know them.
inline BOOL IsSameFolderItem(const FOLDER_ITEM* lpA, const FOLDER_ITEM* lpB) {
    if (lpA->volume != lpB->volume || lpA->index != lpB->index) {
        return FALSE;
    }
    if (lpA->mark == 0 || lpB->mark == 0) {
        return TRUE;
    }
    return lpA->owner == lpB->owner && lpA->mark == lpB->mark ? TRUE : FALSE;
}

// What a step that met a link answers (681); not every SDK names it.
#ifndef ERROR_STOPPED_ON_SYMLINK
#define ERROR_STOPPED_ON_SYMLINK 681L
#endif
// Returned when an entry is no longer the one the caller identified.
#define ERROR_FOLDER_ITEM_CHANGED ERROR_FILE_INVALID
// Returned when a step that was to put entries back as they were failed
// (another program took one of the names between the steps): the entries
// stand where the steps before left them. A code of the application's own
// range (bit 29), which no system call gives.
#define ERROR_FOLDER_ITEM_NOT_RESTORED 0x20000001L

// The folder a path leads to, where a walk starts: the path is the one the
// user stands in, so links on the way are followed (a file there gives
// ERROR_DIRECTORY). Close with CloseHandle. INVALID_HANDLE_VALUE and the last
// error on failure.
HANDLE OpenFolderW(LPCWSTR lpPath);
// The subfolder `lpName` of an open folder, the walk's own step: a link there
// is not followed (ERROR_STOPPED_ON_SYMLINK), a file gives ERROR_DIRECTORY.
// ".." opens the folder's parent (the caller checks it is the one it came
// from); "." opens the folder itself again, a handle of its own.
HANDLE OpenFolderAtW(HANDLE hFolder, LPCWSTR lpName);
// The entry `lpName` of an open folder, or with a null name the folder itself.
BOOL GetFolderItemW(HANDLE hFolder, LPCWSTR lpName, FOLDER_ITEM* lpItem);
// Every entry of an open folder but "." and "..", read from the open folder.
BOOL ListFolderW(HANDLE hFolder, std::vector<FOLDER_ITEM>* lpItems);
// Removes the entry `lpName` of an open folder (an empty folder, a file, or a
// link as itself) when it is still the file of `dwVolume`/`ullIndex`; else
// fails with ERROR_FOLDER_ITEM_CHANGED. A read-only file fails with
// ERROR_ACCESS_DENIED unless `bEvenReadOnly` (which also lets a folder marked
// read-only go); a folder not empty with ERROR_DIR_NOT_EMPTY.
BOOL RemoveFolderItemW(HANDLE hFolder, LPCWSTR lpName, DWORD dwVolume, ULONGLONG ullIndex, BOOL bEvenReadOnly);
// The same for the file `lpItem` identifies whole (IsSameFolderItem): a new
// file that took a removed one's index is not it.
BOOL RemoveFolderItemAsW(HANDLE hFolder, LPCWSTR lpName, const FOLDER_ITEM* lpItem, BOOL bEvenReadOnly);
// What a walk knows of the open file or folder `hFile` itself (its name left
// empty): its identity above all, read from the object whatever names lead
// to it now.
BOOL GetHandleItemW(HANDLE hFile, FOLDER_ITEM* lpItem);

// Making and writing inside open folders: what a copy uses so that it writes
// only into folders it made or opened itself. No call follows a link at the
// name it is given; a link there gives ERROR_STOPPED_ON_SYMLINK (or, for a
// name to be made, ERROR_ALREADY_EXISTS as any taken name does).

// Makes the subfolder `lpName` of an open folder and opens it as
// OpenFolderAtW does. With `hTemplate` the new folder takes that folder's
// permissions, its owner keeping the right to fill it (as CreateDirectoryExW);
// without, it is its owner's alone (on Windows it takes what its parent
// passes on, as CreateDirectoryW).
HANDLE CreateFolderAtW(HANDLE hFolder, LPCWSTR lpName, HANDLE hTemplate);
// Makes the subfolder `lpName` of an open folder with the permissions a
// new folder gets there (as CreateDirectoryW: what the system's defaults and
// the folder pass on), not opened. ERROR_ALREADY_EXISTS when the name is
// taken, a link too.
BOOL MakeFolderAtW(HANDLE hFolder, LPCWSTR lpName);
// Opens the file `lpName` of an open folder for reading (a FIFO does not
// wait for a writer).
HANDLE OpenFileAtW(HANDLE hFolder, LPCWSTR lpName);
// Opens the file `lpName` of an open folder for writing: CREATE_NEW,
// CREATE_ALWAYS or OPEN_EXISTING as CreateFileW takes them, CREATE_NEW
// optionally with FOLDER_CREATE_PRIVATE.
HANDLE CreateFileAtW(HANDLE hFolder, LPCWSTR lpName, DWORD dwCreationDisposition);
// With CREATE_NEW: the new file is its owner's alone (read and write), so
// nobody else can read what is written into it before it gets its final
// permissions: no entry of an access control list its folder passes on
// stays on it either (on Windows it takes what its folder passes on).
#define FOLDER_CREATE_PRIVATE 0x100

// ReplaceFolderItemW's flags.
#define FOLDER_REPLACE_WRITE_THROUGH 0x1  // on the disk before the call returns
#define FOLDER_REPLACE_PRIVATE 0x2        // the result is its owner's alone
#define FOLDER_REPLACE_READ_ONLY 0x4      // a read-only file is replaced too (and stays read-only)
#define FOLDER_REPLACE_AS_ENTRY 0x8       // whatever the entry is (a link, another file), it is replaced
                                          // as an entry by a new file, never written into or through
#define FOLDER_REPLACE_PERMISSIONS 0x10   // a file made anew (no replaced item, or AS_ENTRY) takes the
                                          // permission bits `lpReplacementItem->permissions` (no set-id
                                          // bit), never a new file's wider ones
// Puts the file `lpReplacement` of an open folder, one the caller made there
// (`lpReplacementItem` says which: it must still be that file), in the place
// of the entry `lpReplaced` of the same folder, with no link followed at
// either name. With `lpReplacedItem` that entry must still be that file
// (else ERROR_FOLDER_ITEM_CHANGED, and a link there is another entry), a
// regular file, not read-only unless FOLDER_REPLACE_READ_ONLY (else
// ERROR_ACCESS_DENIED); the new file takes its owner, group, permissions and
// extended attributes, as ReplaceFileW. A file with more than one name, or
// whose owner cannot be kept, gets the new bytes written into itself after a
// checked copy of its old ones; its access control list comes along, as a
// copy carries it, with the permission bits set first so that they never
// widen the list's mask. Without `lpReplacedItem` the name must be
// free (ERROR_FILE_EXISTS) and the new file gets the permissions a new file
// gets (what the folder passes on to a new file among them), or with
// FOLDER_REPLACE_PERMISSIONS those the caller names and no list the folder
// passes on. The new file has its final permissions and list before it
// takes the name, set in an order that never grants more than either the
// file made privately or its final permissions grant. FOLDER_REPLACE_PRIVATE takes every right of anyone but the owner
// away. The name takes the new file only in place of the entry identified
// (or of none): what holds it after the one-step rename is looked at, and
// anything else there (either name taken by another entry meanwhile) is put
// back and gives ERROR_FOLDER_ITEM_CHANGED. On failure the old file is as it
// was and the replacement stays (the caller removes it), unless another
// program took one of the names between the step and the step back
// (ERROR_FOLDER_ITEM_NOT_RESTORED: the entries stand where they were left).
BOOL ReplaceFolderItemW(HANDLE hFolder, LPCWSTR lpReplaced, const FOLDER_ITEM* lpReplacedItem, LPCWSTR lpReplacement,
                        const FOLDER_ITEM* lpReplacementItem, DWORD dwFlags);
// A path by which a program this process starts reaches exactly the open
// folder `hFolder` while it stays open, whatever is done to its name in the
// folder that holds it meanwhile (where the system offers one: the process's
// own table of open files). FALSE with ERROR_NOT_SUPPORTED where there is
// none; the caller then names the folder by its path.
BOOL GetHeldFolderPathW(HANDLE hFolder, std::basic_string<WCHAR>* lpPath);
// The path that leads to the open folder `hFolder` now, in its ordinary form,
// for telling the user where a folder went: what the system knows of the
// folder's names at this moment, never a path to act on. FALSE where it has
// none (the folder removed, or on no drive of the map).
BOOL GetFolderPathNowW(HANDLE hFolder, std::basic_string<WCHAR>* lpPath);
// Whether the entry `lpName` of an open folder (its link not followed), or the
// open folder itself with a null name, belongs to the calling user and gives
// nobody else any right to it: what the program may take for its own.
BOOL IsPrivateFolderItemW(HANDLE hFolder, LPCWSTR lpName, BOOL* lpPrivate);

// CopyFileAtW's flags.
#define FOLDER_COPY_FOLLOW_SOURCE 0x1  // the source's name may be a link to the file
#define FOLDER_COPY_KEEP_OWNER 0x2     // the copy takes the source's owner where permitted
#define FOLDER_COPY_ALLOW_DECRYPTED 0x4  // an encrypted source may arrive decrypted
// Copies the file `lpFrom` of one open folder to the new file `lpTo` of
// another: bytes, times, attributes and extended attributes, as CopyFileExW
// with COPY_FILE_FAIL_IF_EXISTS (ERROR_FILE_EXISTS when `lpTo` is taken),
// reporting to `lpProgressRoutine` and stopping when *pbCancel is set.
BOOL CopyFileAtW(HANDLE hFromFolder, LPCWSTR lpFrom, HANDLE hToFolder, LPCWSTR lpTo,
                 LPPROGRESS_ROUTINE lpProgressRoutine, LPVOID lpData, LPBOOL pbCancel, DWORD dwFlags);
// CopyFileDataW's length for "up to the source's end".
#define FILE_DATA_TO_END (~0ULL)
// Copies `ullLength` bytes (or up to its end, with FILE_DATA_TO_END) of the
// open file `hFrom` from `ullFromAt` into the open file `hTo` (open for
// writing) at `ullToAt`, the cheapest way the system allows: a whole file
// into an empty one as a clone sharing its extents where the file system
// can make one, else inside the kernel where it can, else through a
// buffer; each byte read and written once. Neither file's position moves.
// `pullCopied` (optional) receives the bytes copied, fewer than asked only
// where the source ends first.
BOOL CopyFileDataW(HANDLE hFrom, ULONGLONG ullFromAt, HANDLE hTo, ULONGLONG ullToAt, ULONGLONG ullLength,
                   ULONGLONG* pullCopied);
// Gives the open file `hTarget`, a new file made in the place of the open
// file `hModel` by a program that made it its owner's alone, what a
// replacement of `hModel` keeps: the owner and group where permitted, the
// extended attributes and attribute bits, the access control list and the
// permission bits, set in an order that never grants more than either file
// did. A group that cannot be kept takes no rights: the group's bits stay
// off, and a set-id bit stays off with an owner or group not kept.
BOOL TakeReplacedFileStateW(HANDLE hTarget, HANDLE hModel);
// Whether a file made in the open folder `hFolder` takes rights the folder
// passes on (a default access control list on POSIX, inheritable entries
// on Windows) rather than those its maker asks for; TRUE when unknown.
BOOL FolderPassesRightsOnW(HANDLE hFolder, BOOL* lpPassesOn);
// Renames an entry of an open folder inside it. Without `bReplace` a taken
// name gives ERROR_FILE_EXISTS; with it a file there (read-only or not, never
// a folder) is replaced in one step.
BOOL RenameFolderItemW(HANDLE hFolder, LPCWSTR lpFrom, LPCWSTR lpTo, BOOL bReplace);
// The same from an entry of one open folder to a name in another open folder
// on the same volume (ERROR_NOT_SAME_DEVICE across volumes); a link is moved
// as itself.
BOOL MoveFolderItemW(HANDLE hFromFolder, LPCWSTR lpFrom, HANDLE hToFolder, LPCWSTR lpTo, BOOL bReplace);
// The same inside one open folder (both handles that folder, else
// ERROR_INVALID_PARAMETER where the system would show the replaced file in
// the other folder for a moment; a move across folders puts the entry into
// the destination's folder under a free name first), in the place of the
// entry `lpReplacedItem` identifies (volume and file index; a link is an
// entry of its own) and of nothing else: what an answer to "Overwrite?"
// covers. Anything else the name holds when the move is made stays, and so
// does the entry moved (ERROR_FOLDER_ITEM_CHANGED); a folder is neither
// replaced nor moved over a file (ERROR_ACCESS_DENIED); when entries could
// not be put back as they were, ERROR_FOLDER_ITEM_NOT_RESTORED.
BOOL MoveFolderItemOverW(HANDLE hFromFolder, LPCWSTR lpFrom, HANDLE hToFolder, LPCWSTR lpTo,
                         const FOLDER_ITEM* lpReplacedItem);
// Gives an entry of an open folder the attributes (FILE_ATTRIBUTE_*); a link
// is left as it is. A null name gives them to the open folder itself.
BOOL SetFolderItemAttributesW(HANDLE hFolder, LPCWSTR lpName, DWORD dwAttributes);
// Gives the entry `lpName` of an open folder, a link as itself (never what
// it leads to), the last-write time `lpLastWrite`, while it is the file of
// `dwVolume`/`ullIndex` (else ERROR_FOLDER_ITEM_CHANGED): the entry is
// opened and checked, and the time goes onto what was opened, never onto
// another entry that takes the name meanwhile. The other times stay.
BOOL SetFolderItemTimeW(HANDLE hFolder, LPCWSTR lpName, DWORD dwVolume, ULONGLONG ullIndex,
                        const FILETIME* lpLastWrite);
// Gives the open file or folder `hTarget` the owner and group of the open
// file or folder `hModel` where the system permits; its permissions stay.
BOOL TakeOwnerFromW(HANDLE hTarget, HANDLE hModel);
// Makes `lpName` in an open folder a symbolic link to `lpTarget` (a target as
// CreateSymbolicLinkW takes it).
BOOL CreateLinkAtW(HANDLE hFolder, LPCWSTR lpName, LPCWSTR lpTarget, BOOL bDirectory);
// Makes `lpName` in an open folder another name of the file `lpExisting` (a
// path); ERROR_ALREADY_EXISTS when the name is taken.
BOOL CreateHardLinkAtW(HANDLE hFolder, LPCWSTR lpName, LPCWSTR lpExisting);
// The same with the existing file named in an open folder of its own, so no
// path is read again however deep the two folders lie. The existing name is
// taken as it is, a link not followed.
BOOL CreateHardLinkBetweenW(HANDLE hFolder, LPCWSTR lpName, HANDLE hExistingFolder, LPCWSTR lpExisting);
// Opens the link `lpName` of an open folder as itself, as CreateFileW does
// with FILE_FLAG_OPEN_REPARSE_POINT: its reparse data (FSCTL_GET_REPARSE_POINT)
// names its target. Anything but a link gives ERROR_NOT_A_REPARSE_POINT.
HANDLE OpenLinkAtW(HANDLE hFolder, LPCWSTR lpName);

// CreateProcessInFolderW's own creation flag: every file the program makes
// is its owner's alone whatever it asks for (a umask of 077 on POSIX); a
// program that writes a new archive beside the old one never shows its
// bytes to anyone else while it works. The Windows build, whose new files
// take what their folder passes on, passes the flag over.
#define CREATE_FILES_PRIVATE 0x00002000
// Starts a program as CreateProcessW does, its current directory the open
// folder `hFolder` (one the caller made or checked) rather than a path:
// on POSIX the child changes into the folder's descriptor itself; on Windows
// the folder, open without FILE_SHARE_DELETE, cannot be renamed or replaced
// while its path is read from the handle and the child starts there. A name
// swapped for a link meanwhile sends no child elsewhere.
BOOL CreateProcessInFolderW(HANDLE hFolder, LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                            LPSECURITY_ATTRIBUTES lpProcessAttributes, LPSECURITY_ATTRIBUTES lpThreadAttributes,
                            BOOL bInheritHandles, DWORD dwCreationFlags, LPVOID lpEnvironment,
                            LPSTARTUPINFOW lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation);

// How many more handles the process may open now: what its limit on open
// descriptors leaves free (RLIMIT_NOFILE less what is open). A system without
// such a limit answers a generous fixed figure. Walks keep their open
// folders within a share of it.
DWORD GetFreeHandleCount(void);
