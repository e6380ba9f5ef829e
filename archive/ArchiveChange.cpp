#include "archive/ArchiveChange.h"

#include <string>
#include <vector>

#include "app/panels/PanelArchive.h"
#include "archive/ArchiveCommands.h"
#include "archive/ArchiverCommandLine.h"
#include "archive/ArchiverFailureReport.h"
#include "archive/ArchiveMembers.h"
#include "base/os/FileIdentity.h"
#include "base/os/PathNormalizer.h"
#include "base/os/SystemError.h"
#include "base/strings/Utf16String.h"
#include "platform/Folders.h"
#include "shell/TempFiles.h"
#include "ui/MessageBox.h"

namespace {

bool IsGone(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

DWORD Say(DWORD error, const Westring& path) {
    if (error != 0)
        ArchiveErrorReporter(ArchiveNotReplacedMessage(error), path, MessageBoxOk);
    return error;
}

// The change that runs now: its copy's path and the archive's, for the
// names the user is shown.
struct TShownChange {
    Westring given;
    Westring archive;
};
TShownChange Running;

// Every occurrence of `from` in `text` written as `to`.
void ReplaceBytes(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty())
        return;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string Utf8Of(const Westring& text) {
    Estring bytes;
    text.ToUtf8(bytes);
    return std::string(bytes.Data(), size_t(bytes.Length()));
}

}  // namespace

Westring ArchiveNotReplacedMessage(DWORD error) {
    const bool taken = error == ERROR_FOLDER_ITEM_CHANGED || error == ERROR_FILE_EXISTS;
    Westring why = taken                               ? Westring("another file took its name while the archiver ran")
                   : error == ERROR_STOPPED_ON_SYMLINK ? Westring("its name holds a link, which is not written through")
                                                       : FormatSystemError(error);
    return Westring("The archive was not written: ") + why;
}

DWORD PlaceFileThrough(HANDLE folder, const Westring& name, const TFileIdentity* made, CReplacingFile& target) {
    HANDLE in = OpenFileAtW(folder, Utf16String(name).Data());
    if (in == INVALID_HANDLE_VALUE)
        return GetLastError();
    TFileIdentity opened;
    DWORD error = GetHandleIdentity(in, opened);
    if (error == 0 && made != nullptr && opened != *made)
        error = ERROR_FOLDER_ITEM_CHANGED;
    if (error == 0)
        error = target.Open();
    std::vector<char> buffer(1 << 16);
    while (error == 0) {
        DWORD n = 0;
        if (!ReadFile(in, buffer.data(), DWORD(buffer.size()), &n, nullptr))
            error = GetLastError();
        else if (n == 0)
            break;
        else {
            target.Write(buffer.data(), n);
            error = target.Error();
        }
    }
    CloseHandle(in);
    return error == 0 ? target.Commit() : error;
}

Westring ArchiveNameArchiverKeeps(const Westring& name, const Westring& extension) {
    return name.Find('.') >= 0 || extension.IsEmpty() ? name : name + Westring(".") + extension;
}

Westring ShownArchivePath(const Westring& path) {
    return !Running.given.IsEmpty() && path.EqualsExact(Running.given) ? Running.archive : path;
}

std::string ShownArchiverOutput(const std::string& output) {
    if (Running.given.IsEmpty())
        return output;
    std::string text = output;
    // The copy first, then what is left of its folder (a program that
    // names the folder it works in).
    ReplaceBytes(text, Utf8Of(ArchiverPathArgument(Running.given)), Utf8Of(Running.archive));
    ReplaceBytes(text, Utf8Of(ArchiverPathArgument(ExtractDirectory(Running.given))),
                 Utf8Of(ExtractDirectory(Running.archive)));
    return text;
}

CArchiveChange::CArchiveChange(const Westring& archivePath, int archiverIndex)
    : archivePath(archivePath), name(ExtractFileName(archivePath)),
      givenName(ArchiveNameArchiverKeeps(name, ArchiverExtension(archiverIndex))) {}

CArchiveChange::~CArchiveChange() {
    if (!began)
        return;
    if (Running.given.EqualsExact(given))
        Running = TShownChange();
    // Closed first: Windows removes no folder that is still open.
    work.Close();
    RemoveTemporaryFolderIn(temporary, workName, workMade);
}

DWORD CArchiveChange::Begin(bool mayBeNew) {
    DWORD error = source.OpenRoot(ExtractDirectory(archivePath));
    if (error == 0)
        error = source.Examine(name, examined);
    existed = error == 0;
    if (IsGone(error) && mayBeNew && source.IsOpen())
        error = 0;
    else if (existed && examined.IsLink())
        error = ERROR_STOPPED_ON_SYMLINK;
    else if (existed && (examined.IsFolder() || examined.special))
        error = ERROR_ACCESS_DENIED;
    if (error != 0)
        return Say(error, archivePath);
    Westring folder;
    HANDLE held = INVALID_HANDLE_VALUE;
    error = temporary.OpenRoot(GetTempDirectory());
    if (error == 0)
        error = MakeTemporaryFolderIn(temporary, folder, &workMade, &held);
    if (error != 0) {
        ArchiveErrorReporter(UnableToCreateTemporaryFolder(error), archivePath, MessageBoxOk);
        return error;
    }
    CloseHandle(held);
    began = true;
    workName = ExtractFileName(folder);
    error = work.OpenRootAt(temporary, workName, &workMade, false);
    if (error == 0 && existed) {
        // The copy is read from the archive's folder as opened, only while
        // the name holds the file looked at, and written into the run's
        // folder through its walk: nobody else can put anything there.
        CReplacingFile copy(work.PathOf(givenName), CReplacingFile::Private);
        error = copy.Examine(work, nullptr);
        if (error == 0)
            error = PlaceFileThrough(source.Handle(), name, &examined.identity, copy);
    }
    if (error != 0)
        return Say(error, archivePath);
    given = HeldTemporaryPath(work.Handle(), folder, givenName);
    Running = TShownChange{given, archivePath};
    return 0;
}

DWORD CArchiveChange::Finish(bool succeeded, bool mayRemove) {
    if (!began || !work.IsOpen())
        return Say(ERROR_INVALID_HANDLE, archivePath);
    // A failed or stopped archiver may have left anything in its copy (tar
    // writes into it in place): the archive keeps every byte it had.
    if (!succeeded)
        return ERROR_REQUEST_ABORTED;
    TFolderItem now;
    DWORD error = work.Examine(givenName, now);
    if (IsGone(error) && mayRemove) {
        // The archive removed with its last member: so goes the archive,
        // only while its name holds the file copied.
        return existed ? Say(source.Remove(name, examined.identity, false), archivePath) : 0;
    }
    if (IsGone(error)) {
        ArchiveErrorReporter(Westring("The archive was not written: the archiver left none. ") +
                                 ArchiverFailureText(LastArchiverRun, nullptr, {}),
                             archivePath, MessageBoxOk);
        return ERROR_FILE_NOT_FOUND;
    }
    if (error != 0)
        return Say(error, archivePath);
    if (now.IsLink() || now.IsFolder() || now.special)
        return Say(ERROR_ACCESS_DENIED, archivePath);
    CReplacingFile target(archivePath);
    error = target.Examine(source, existed ? &examined.identity : nullptr);
    if (error == 0)
        error = PlaceFileThrough(work.Handle(), givenName, &now.identity, target);
    return Say(error, archivePath);
}
