// CArchiveChange: an archive is changed (members added, deleted, an edited
// member put back, a new archive made) only in a folder of this run's own.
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
// Every archive goes this road, also one of the user's own in a folder only
// the user may write: whether a folder may be written by nobody else would
// have to be judged for every folder on the path the archiver is given
// (any one of them renamed leads its by-name steps elsewhere), and the
// archivers that update (zip, 7z, rar, arj, zevoz) write a whole new archive
// beside the old one anyway, so the copy costs one more pass over the
// archive, not a change in kind. One road is also one road to trust.
#pragma once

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
    DWORD Begin(bool mayBeNew);
    // The archive as the archiver is given it: the copy, reached through
    // the run's folder held open, named with the archiver's extension.
    const Westring& Path() const { return given; }
    // The run's folder, open: where an archiver that names no file of the
    // disk starts.
    HANDLE Folder() const { return work.Handle(); }
    // After the archiver ran. `succeeded`: it ended with a status that
    // counts as success (the caller tells the user of any other end; the
    // archive then stays as it was). What it left in the run's folder takes
    // the archive's name; with `mayRemove` an archive the archiver removed
    // (arj does so with its last member) is removed, only while the name
    // holds the file copied, else no output is a failure, said here. 0 when
    // the archive's name holds the archiver's result, or the error.
    DWORD Finish(bool succeeded, bool mayRemove);

private:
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
