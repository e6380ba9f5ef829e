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
// (rar is not known, and zevoz: it packs in the temporary folder it is
// given, often on another file system than the archive, where its last
// step would copy over the archive, which a full disk cuts short; it
// rewrites the whole archive anyway, so the copy adds little to its cost).
// Elsewhere (the user's own archive in the user's own folder, the road of
// nearly every change) the archiver is given the archive where it stands,
// through its folder held open:
// - zip, 7z and arj write a whole new archive beside it and rename it onto
//   the old one only when they succeed. The new file is made as a new
//   file is, which may grant more than the archive did: they run with
//   every file they make their owner's alone (so this road needs a folder
//   that passes no rights on to new files), and the new archive then
//   takes the old one's group, extended attributes, access control list
//   and mode, read from the old file held open. It must be able to: the
//   archive has one name and belongs to the user. What one that failed
//   left beside the archive under its fixed name goes.
// - tar appends in place from the archive's end-of-archive blocks, and
//   deletes in place by moving every later member down from the first it
//   deletes: what it may overwrite (from the end-of-archive blocks, or
//   from the record holding the first member it may take) is kept, in
//   memory when it is a little, else in the run's folder, and written
//   back, with the old size, when it fails.
// Where the copy is made it is read and written once, the cheapest way the
// system copies (a clone where the file system makes one), its bytes taken
// only from the file examined, never compared afterwards.
#pragma once

#include <string>
#include <vector>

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
    // Before a Begin that deletes: the members to go, as the panel names
    // them inside the archive (what tar may rewrite begins at the first).
    void Deleting(const std::vector<Westring>& members);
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
    // Where tar starts to write in the plain tar open as `file`: its
    // end-of-archive blocks (appending), or the first member it may delete
    // from its first extension header (deleting; 0 when none is found).
    // -1 when the headers cannot be followed.
    int64_t TarRewriteStart(HANDLE file, bool deleting);
    // Keeps what `file` holds from `at` to its end; false when it cannot.
    bool KeepFrom(HANDLE file, int64_t at);
    // Writes what was kept back at its place and cuts the archive to its
    // old size: 0 or the error.
    DWORD PutKeptBack();
    // After an archiver that writes anew succeeded in place.
    DWORD TakeOverState(bool mayRemove);
    // After one that failed: what it left under its fixed name goes.
    void RemoveScratch();
    void EndPrivateFiles();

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
    std::vector<std::string> deleted;  // the members to go, as tar names them
    bool existed = false;
    bool began = false;
    bool inPlace = false;
    int way = 0;  // how the archiver changes the archive (ArchiveChange.cpp)
    // An archiver that writes anew in place: the archive as examined, open,
    // and the name beside it where the archiver writes, when fixed.
    HANDLE original = INVALID_HANDLE_VALUE;
    Westring scratchName;
    bool privateFiles = false;
    bool privateWas = false;
    // tar in place: the archive open for writing, its size and what tar
    // may overwrite, from where it starts to write (in memory, or in the
    // run's folder).
    HANDLE restore = INVALID_HANDLE_VALUE;
    int64_t originalSize = 0;
    int64_t tailAt = -1;
    std::string tail;
    bool keptInFile = false;
};

// CArchiveReadAlias: the archive as an archiver that reads it (extracting
// members) is given it. arj takes a name without its extension for the
// name with it ("backup" is read as "backup.arj"), so an archive named
// without the extension its archiver adds is given under a name with it:
// a link of that name, in a new folder of the run's own, to the archive
// reached through its folder held open (where the system gives no such
// path, a copy there, made the cheapest way the system copies). Any other
// archive is given by its own path.
class CArchiveReadAlias {
public:
    CArchiveReadAlias(const Westring& archivePath, int archiverIndex);
    // The run's folder goes, with the link or copy in it.
    ~CArchiveReadAlias();
    CArchiveReadAlias(const CArchiveReadAlias&) = delete;
    CArchiveReadAlias& operator=(const CArchiveReadAlias&) = delete;
    // The path to give the archiver: the archive's own when no name was
    // made for it (none is needed, or it could not be made: the archiver
    // then says what it finds).
    const Westring& Path() const { return given; }

private:
    Westring archivePath;
    Westring given;
    CFolderWalk source;
    CFolderWalk temporary;
    CFolderWalk work;
    Westring workName;
    TFileIdentity workMade;
    bool made = false;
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
