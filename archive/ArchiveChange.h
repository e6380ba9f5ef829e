// CArchiveChange: an archive is changed (members added, deleted, an edited
// member put back, a new archive made) in a folder of this run's own, or
// where it stands when nobody else can race the archiver there (below).
//
// The archivers that change an archive write, chmod and rename by name
// beside it: zip's temporary file and its chmod after the rename, 7z's
// ".tmp", arj's ARJTEMP.$00 (made with truncation, following a link),
// tar -r opening the archive itself. Beside an archive in a folder another
// user may write, each of those names may be that user's link by the time
// the archiver reaches it. So the archive's folder is opened once and the
// archive looked at there (no link followed); the file is copied into a new
// folder of the run's own (its owner's alone, held open, made where the
// run's temporary folders are), the archiver is given that copy, and what
// it leaves there takes the archive's name through the checked replacement
// the editor's save uses: in the folder opened at the start, only while the
// name holds the file copied (or nothing, for a new archive), keeping that
// file's owner and mode, never through a link. When that cannot be done the
// archive stays as it was and the user is told why.
//
// The archive's name decides nothing the archiver does: zip, 7z and arj add
// their extension to a name that has none (and would then make a new
// archive beside the old one), so the copy they are given always carries
// one, and what they leave under it is what takes the archive's name.
// Whether the archive changed is the archiver's own answer (its exit
// status) and its output, never the file's size or time: an archiver that
// fails, is stopped or leaves nothing leaves the archive as it was.
//
// The copy is made only where it buys that safety: where the archive's
// folder may be written by another user, the archive belongs to another,
// the system offers no way to hand a program the folder held open (the
// Windows build), the archive's name lacks the archiver's extension, or
// the archiver is not known to leave the archive as it was when it fails
// (7z and arj give the file they write a new file's mode, rar is not
// known, and zevoz: it packs in the temporary folder it is given, often on
// another file system than the archive, where its last step would copy
// over the archive, which a full disk cuts short; it rewrites the whole
// archive anyway, so the copy adds little to its cost). Elsewhere (the
// user's own archive in the user's own folder, the road of nearly every
// change) the archiver is given the archive where it stands, through its
// folder held open: zip writes a whole new archive beside it and renames
// it onto the old one only when it succeeds;
// tar appends in place from the archive's end-of-archive blocks, which are
// kept (a few kilobytes) and written back, with the old size, when it
// fails. tar deleting moves every member after the one it deletes, so it
// takes the copy. Where the copy is made it is read and written once, its
// bytes taken only from the file examined.
#pragma once

#include <string>

#include "app/settings/ReplacingFile.h"
#include "base/os/FolderWalk.h"
#include "base/strings/Westring.h"
#include "platform/win32.h"

class CArchiveChange {
public:
    // `archiverIndex`: the archiver's row (its extension names the copy).
    CArchiveChange(const Westring& archivePath, int archiverIndex);
    // The run's folder goes, with whatever the archiver left in it.
    ~CArchiveChange();
    CArchiveChange(const CArchiveChange&) = delete;
    CArchiveChange& operator=(const CArchiveChange&) = delete;

    // Opens the archive's folder, looks at what the archive's name holds
    // (its link not followed) and copies that file into a new folder of the
    // run's own. With `mayBeNew` a name that holds nothing is an archive
    // still to be made: the archiver makes it in that folder. 0, or the
    // error, which has been said (nothing is to run then).
    // `definition`: the archiver's command as it will run (whether it may
    // work on the archive where it stands); `deleting`: it deletes members.
    DWORD Begin(bool mayBeNew, const Westring& definition, bool deleting);
    // The archive as the archiver is given it: the copy, reached through
    // the run's folder held open, named with the archiver's extension; or
    // the archive itself, reached through its folder held open.
    const Westring& Path() const { return given; }
    // The run's folder, open: where an archiver that names no file of the
    // disk starts.
    HANDLE Folder() const { return work.Handle(); }
    // After the archiver was to run (also when it did not start).
    // `succeeded`: it ended with a status that counts as success (the
    // caller tells the user of any other end; the archive then stays as it
    // was, what an archiver in place wrote taken back). What it left in the run's folder takes
    // the archive's name; with `mayRemove` an archive the archiver removed
    // (arj does so with its last member) is removed, only while the name
    // holds the file copied, else no output is a failure, said here. 0 when
    // the archive's name holds the archiver's result, or the error.
    DWORD Finish(bool succeeded, bool mayRemove);

private:
    // Takes the archive where it stands when that is safe for the
    // archiver `definition` runs; true then.
    bool TakeInPlace(const Westring& definition, bool deleting);
    // Keeps the end-of-archive blocks of the plain tar open as `file`,
    // where tar -r starts to write; false when they cannot be found or are
    // more than a little.
    bool KeepTarTail(HANDLE file);

    Westring archivePath;
    Westring name;       // the archive's own name
    Westring givenName;  // its copy's, in the run's folder
    Westring given;
    CFolderWalk source;     // the archive's folder, opened once
    CFolderWalk temporary;  // the folder holding the run's folder
    CFolderWalk work;       // the run's folder
    Westring workName;
    TFileIdentity workMade;
    TFolderItem examined;  // the archive as Begin found it
    bool existed = false;
    bool began = false;
    bool inPlace = false;
    // tar in place: the archive open for writing, its size and its tail
    // from where tar starts to write.
    HANDLE restore = INVALID_HANDLE_VALUE;
    int64_t originalSize = 0;
    int64_t tailAt = -1;
    std::string tail;
};

// Copies the plain file `name` of the open folder `folder` (its link not
// followed; the file `made` when given) into the replacement `target`, which
// takes its place when every byte is written. 0 or the error (the new file
// does not stay).
DWORD PlaceFileThrough(HANDLE folder, const Westring& name, const TFileIdentity* made, CReplacingFile& target);
// What the user is told when an archive could not be changed.
Westring ArchiveNotReplacedMessage(DWORD error);
// The name of a copy of the archive `name` that an archiver of extension
// `extension` ("zip", "tar.gz") takes as it is: with a dot in it, no
// archiver adds its extension.
Westring ArchiveNameArchiverKeeps(const Westring& name, const Westring& extension);
// The archive as the user named it, for a path an archiver was given (its
// copy in the run's folder while a change runs); any other path as it is.
Westring ShownArchivePath(const Westring& path);
// The archiver's output with every path of the run's copy (and its folder)
// written as the user named the archive (and its folder).
std::string ShownArchiverOutput(const std::string& output);
