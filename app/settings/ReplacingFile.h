// CReplacingFile: writes a file (ini file, history file, a text the editor
// saves) without ever losing the old one, and without acting on anything but
// what it looked at. The folder is opened once and what the final name holds
// is examined there (a link is not followed); the new contents go to a new
// temporary file made exclusively in that folder, readable by its owner
// alone while it is written; only when every write and the close succeeded
// does it take the old file's place, in one replacing rename relative to the
// folder, and only while the name still holds the file examined. A failure
// leaves the old file as it was.
#pragma once

#include "base/io/StdFile.h"
#include "base/os/FolderWalk.h"
#include "base/strings/Westring.h"

class CReplacingFile {
public:
    enum {
        // The file holds what the user typed: it is the owner's alone.
        Private = 1,
        // A read-only file is replaced too (the user said so); it stays
        // read-only.
        EvenReadOnly = 2,
        // Whatever the name holds (a link, another file than the one the
        // caller had) is replaced as an entry by the new file, which gets
        // the permissions of a new file: nothing is written into or
        // through it.
        AsEntry = 4
    };

    // Nothing is opened yet.
    explicit CReplacingFile(const Westring& finalPath, int flags = 0);
    // A file not committed is abandoned: the old one stays, the temporary
    // file goes.
    ~CReplacingFile();
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;

    // Opens the folder and looks at what the final name holds now, a link
    // not followed: 0 (see Exists and Found) or the Windows error. Open does
    // it when the caller did not; the replacement happens only while the name
    // still holds what was found here.
    DWORD Examine();
    // The same for a caller that read the old file from a folder it opened
    // (the current folder of `opened`, whose path the final path names): the
    // folder is opened again through that walk, no path read again, and the
    // name must hold the file `fileIdentity` (null: nothing, the file is
    // new), else ERROR_FOLDER_ITEM_CHANGED and nothing is written.
    DWORD Examine(const CFolderWalk& opened, const TFileIdentity* fileIdentity);
    // The same as Examine() in the folder `held`, which the caller keeps open
    // since it read the old file there: that folder is opened again through
    // the walk, never by its path, whatever the path leads to now. A name
    // that holds nothing, or another file, is found as Examine() finds it.
    DWORD Examine(const CFolderWalk& held);
    // After a Replace that worked: the file the name holds now.
    bool Exists() const { return exists; }
    const TFolderItem& Found() const { return found; }

    // Creates the temporary file (after Examine, when not done yet). 0 or the
    // Windows error; a final name that holds no plain file gives
    // ERROR_ACCESS_DENIED.
    DWORD Open();
    // The text (8-bit, already UTF-8 where it must be) and CR LF. The first
    // failure is kept; later writes do nothing.
    void WriteLine(const char* text);
    void WriteLine(const Estring& text) { WriteLine(text.Data()); }
    // Bytes as they are (any byte, line ends included); the first failure is
    // kept as with WriteLine.
    void Write(const void* bytes, uint32_t n);
    // Flushes, closes and puts the temporary file in the final file's place.
    // 0 or the first Windows error of the whole write; after an error the
    // temporary file is removed.
    DWORD Commit();

    // For a writer that writes the temporary file through a file object of
    // its own (a text file in some encoding): it takes the open temporary
    // file from here (the object owns the handle from then on), closes it
    // when written, and calls Replace().
    HANDLE TakeHandle();
    // Puts the closed temporary file in the final file's place (an existing
    // file is replaced keeping its owner, permissions and attributes, a
    // missing name is taken by the rename). 0 or the Windows error
    // (ERROR_FILE_INVALID when the name no longer holds what was examined);
    // the temporary file never stays.
    DWORD Replace();

    // After a Replace that worked: gives the file the name holds the
    // attributes (FILE_ATTRIBUTE_*), relative to the folder opened and only
    // while the name still holds the file written, never through a link put
    // there since. 0, ERROR_FILE_INVALID when the name holds another entry,
    // or the Windows error.
    DWORD SetAttributes(DWORD attributes);

    // Changes the flags before Open.
    void SetFlags(int newFlags) { flags = newFlags; }
    // A file made anew for one the caller had (the name free, or AsEntry)
    // gets these permission bits (a TFolderItem's), never the wider ones of
    // a new file. Before Replace.
    void SetNewFilePermissions(DWORD permissions) {
        newFilePermissions = permissions;
        newFileModelled = true;
    }
    // The folder examined, open while the object lives.
    const CFolderWalk& Folder() const { return folder; }

    DWORD Error() const { return error; }
    const Westring& TempPath() const { return tempPath; }
    const Westring& FinalPath() const { return finalPath; }

private:
    void RemoveTemporaryFile();
    // The temporary file's identity read again from the handle that holds
    // it (its own writes move a change-time mark), and that handle closed.
    void RefreshMade();
    void ReleaseMade();
    // Examine's look at the name in the folder just opened (`opened`: 0 or
    // the error of that open).
    DWORD ExamineOpened(DWORD opened);
    // The temporary file's handle goes to `file` when this object writes.
    void AttachPending();

    Westring finalPath;
    Westring finalName;
    Westring tempPath;
    Westring tempName;
    int flags;
    CFolderWalk folder;
    TFolderItem found;
    TFolderItem made;
    bool examined = false;
    bool exists = false;
    StdFile file;
    HANDLE pending = nullptr;  // the temporary file, made and not yet written
    HANDLE madeHeld = nullptr;  // the temporary file held open for reading, until it takes the name
    DWORD error;
    bool created;  // the temporary file exists and is this write's own
    DWORD newFilePermissions = 0;
    bool newFileModelled = false;
};
