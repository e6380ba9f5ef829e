#include "archive/ArchiveChange.h"

#include <string>
#include <vector>

#include "app/panels/PanelArchive.h"
#include "archive/ArchiveCommands.h"
#include "archive/ArchiverCommandLine.h"
#include "archive/ArchiverFailureReport.h"
#include "archive/ArchiverNameRules.h"
#include "archive/TarHeaders.h"
#include "archive/ArchiveMembers.h"
#include "base/os/FileIdentity.h"
#include "base/os/PathNormalizer.h"
#include "base/os/SystemError.h"
#include "base/strings/Utf16String.h"
#include "platform/Folders.h"
#include "platform/ObjectTrust.h"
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

// How an archiver changes the archive it is given, as its definition runs
// it: by writing a whole new archive beside it and renaming that onto the
// old one (which stays as it was until then), by appending to it in place
// from its end-of-archive blocks (tar -r), or in a way whose failure could
// leave anything.
enum TArchiverWay { WayUnknown, WayWritesAnew, WayAppendsInPlace };

TArchiverWay WayOf(const Westring& definition, bool deleting) {
    const Westring program = ArchiverProgramName(definition);
    // zip -g grows the archive in place; tar writes in place unless it
    // only appends (-r; -c would truncate the archive, --delete moves
    // members).
    bool grows = false;
    bool appends = false;
    bool creates = false;
    const int blank = definition.FindUnquoted(' ');
    Westring word;
    for (int i = blank < 0 ? definition.Length() : blank + 1; i <= definition.Length(); i++) {
        if (i < definition.Length() && definition[i] != ' ' && definition[i] != '\t') {
            word.AppendChar(definition[i]);
            continue;
        }
        const bool letters = word.Length() > 1 && word[0] == '-' && word[1] != '-';
        grows = grows || word.EqualsExact(Westring("--grow")) || (letters && word.Find('g') > 0);
        appends = appends || (letters && word.Find('r') > 0);
        creates = creates || (letters && word.Find('c') > 0);
        word.Clear();
    }
    if (program.EqualsExact(Westring("zip")))
        return grows ? WayUnknown : WayWritesAnew;
    if (program.EqualsExact(Westring("tar")))
        return appends && !creates && !deleting ? WayAppendsInPlace : WayUnknown;
    return WayUnknown;
}

bool ReadAt(HANDLE file, int64_t at, void* bytes, DWORD n) {
    LARGE_INTEGER to;
    to.QuadPart = at;
    DWORD got = 0;
    return SetFilePointerEx(file, to, nullptr, FILE_BEGIN) && ReadFile(file, bytes, n, &got, nullptr) && got == n;
}

// The most of an archive's tail kept in memory for tar: its end-of-archive
// blocks and their padding are a few kilobytes.
const int64_t TarTailLimit = 1 << 20;
const int TarBlockSize = 512;
// What a copy reads and writes at a time.
const size_t CopyPiece = 1 << 20;

// Copies what is left of `in` to `out`: 0 or the error.
DWORD CopyOpenFile(HANDLE in, HANDLE out) {
    std::vector<char> buffer(CopyPiece);
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(in, buffer.data(), DWORD(buffer.size()), &n, nullptr))
            return GetLastError();
        if (n == 0)
            return 0;
        DWORD written = 0;
        if (!WriteFile(out, buffer.data(), n, &written, nullptr))
            return GetLastError();
        if (written != n)
            return ERROR_DISK_FULL;
    }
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
    std::vector<char> buffer(CopyPiece);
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
    if (restore != INVALID_HANDLE_VALUE)
        CloseHandle(restore);
    if (!began)
        return;
    if (Running.given.EqualsExact(given))
        Running = TShownChange();
    // Closed first: Windows removes no folder that is still open.
    work.Close();
    RemoveTemporaryFolderIn(temporary, workName, workMade);
}

bool CArchiveChange::KeepTarTail(HANDLE file) {
    // As tar -r finds it: the first block of zeros where a header is due,
    // each member's data passed over by its size (an extended header's size
    // standing for the next member's).
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size))
        return false;
    unsigned char header[TarBlockSize];
    int64_t at = 0;
    int64_t paxSize = -1;
    while (at + TarBlockSize <= size.QuadPart) {
        if (!ReadAt(file, at, header, TarBlockSize))
            return false;
        bool zero = true;
        for (unsigned char c : header)
            zero = zero && c == 0;
        if (zero) {
            if (size.QuadPart - at > TarTailLimit)
                return false;
            tail.resize(size_t(size.QuadPart - at));
            if (!ReadAt(file, at, &tail[0], DWORD(tail.size())))
                return false;
            tailAt = at;
            originalSize = size.QuadPart;
            return true;
        }
        int64_t length = ParseTarNumber(header + 124, 12);
        if (length < 0)
            return false;
        const char type = char(header[156]);
        if (type == 'x' || type == 'X') {
            if (length > TarTailLimit)
                return false;
            std::string data(size_t(length), '\0');
            if (length > 0 && !ReadAt(file, at + TarBlockSize, &data[0], DWORD(length)))
                return false;
            TPaxRecords records;
            ParsePaxRecords(data.data(), int(data.size()), records);
            paxSize = records.size > 0 ? records.size : -1;
        } else if (type != 'L' && type != 'K' && type != 'g' && paxSize >= 0) {
            length = paxSize;
            paxSize = -1;
        }
        at += TarBlockSize + (length + TarBlockSize - 1) / TarBlockSize * TarBlockSize;
    }
    return false;
}

bool CArchiveChange::TakeInPlace(const Westring& definition, bool deleting) {
    const TArchiverWay way = WayOf(definition, deleting);
    if (way == WayUnknown || !existed || !givenName.EqualsExact(name))
        return false;
    // A program reaches the folder as opened only where the system gives
    // such a path; and only a folder nobody else may write is left to the
    // archiver's steps by name.
    std::basic_string<WCHAR> held;
    DWORD doubts = 0;
    if (!GetHeldFolderPathW(source.Handle(), &held) || !GetObjectDoubtsW(source.Handle(), &doubts) || doubts != 0)
        return false;
    HANDLE file = OpenFileAtW(source.Handle(), Utf16String(name).Data());
    if (file == INVALID_HANDLE_VALUE)
        return false;
    TFileIdentity opened;
    bool own = GetHandleIdentity(file, opened) == 0 && opened == examined.identity &&
               GetObjectDoubtsW(file, &doubts) && (doubts & OBJECT_DOUBT_OWNER) == 0;
    if (own && way == WayAppendsInPlace) {
        // What tar may overwrite is kept, and the file it would overwrite
        // held open for writing it back.
        own = KeepTarTail(file);
        if (own) {
            restore = CreateFileAtW(source.Handle(), Utf16String(name).Data(), OPEN_EXISTING);
            TFileIdentity writable;
            own = restore != INVALID_HANDLE_VALUE && GetHandleIdentity(restore, writable) == 0 &&
                  writable == examined.identity;
        }
    }
    CloseHandle(file);
    if (!own)
        return false;
    given = AddTrailingBackslash(Westring(held.c_str())) + name;
    inPlace = true;
    return true;
}

DWORD CArchiveChange::Begin(bool mayBeNew, const Westring& definition, bool deleting) {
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
    if (error == 0 && TakeInPlace(definition, deleting)) {
        Running = TShownChange{given, archivePath};
        return 0;
    }
    if (error == 0 && existed) {
        // The copy is read from the archive's folder as opened, only while
        // the name holds the file looked at, and written once into a new
        // file of the run's folder, made there through its walk (nobody
        // else can put anything there), with no replacement and no flush
        // to the disk, which a copy for one run does not need.
        HANDLE in = OpenFileAtW(source.Handle(), Utf16String(name).Data());
        HANDLE out = INVALID_HANDLE_VALUE;
        TFileIdentity opened;
        error = in == INVALID_HANDLE_VALUE ? GetLastError() : GetHandleIdentity(in, opened);
        if (error == 0 && opened != examined.identity)
            error = ERROR_FOLDER_ITEM_CHANGED;
        if (error == 0) {
            out = CreateFileAtW(work.Handle(), Utf16String(givenName).Data(), CREATE_NEW | FOLDER_CREATE_PRIVATE);
            error = out == INVALID_HANDLE_VALUE ? GetLastError() : CopyOpenFile(in, out);
        }
        if (out != INVALID_HANDLE_VALUE && !CloseHandle(out) && error == 0)
            error = GetLastError();
        if (in != INVALID_HANDLE_VALUE)
            CloseHandle(in);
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
    // writes into it in place): the archive keeps every byte it had. In
    // place, tar's tail is written back over what it wrote.
    if (!succeeded && restore != INVALID_HANDLE_VALUE && !LastArchiverRun.program.IsEmpty()) {
        LARGE_INTEGER at;
        at.QuadPart = tailAt;
        DWORD written = 0;
        bool back = SetFilePointerEx(restore, at, nullptr, FILE_BEGIN) &&
                    WriteFile(restore, tail.data(), DWORD(tail.size()), &written, nullptr) && written == tail.size();
        at.QuadPart = originalSize;
        back = back && SetFilePointerEx(restore, at, nullptr, FILE_BEGIN) && SetEndOfFile(restore);
        if (!back)
            return Say(GetLastError() != 0 ? GetLastError() : ERROR_WRITE_FAULT, archivePath);
    }
    if (!succeeded)
        return ERROR_REQUEST_ABORTED;
    if (inPlace) {
        // The archiver's own rename or write put its result at the name.
        return 0;
    }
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
