#include "archive/ArchiveChange.h"

#include <algorithm>
#include <cctype>
#include <cstring>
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
#include "shell/ProgramRunner.h"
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
// it: by writing a whole new archive beside it under a name of its own and
// renaming that onto the old one (which stays as it was until then: zip,
// 7z, arj), by appending to it in place from its end-of-archive blocks
// (tar -r), by moving every member after the first one it deletes down in
// place (tar --delete), or in a way whose failure could leave anything.
enum TArchiverWay { WayUnknown, WayWritesAnew, WayAppendsInPlace, WayDeletesInPlace };

TArchiverWay WayOf(const Westring& definition, bool deleting) {
    const Westring program = ArchiverProgramName(definition);
    // zip -g grows the archive in place; tar writes in place unless it
    // only appends (-r; -c would truncate the archive) or deletes; records
    // of another size than tar's own, or a packed archive, are not judged.
    bool grows = false;
    bool appends = false;
    bool creates = false;
    bool deletes = false;
    bool volumes = false;
    bool otherRecords = false;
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
        deletes = deletes || word.EqualsExact(Westring("--delete"));
        volumes = volumes || (letters && word[1] == 'v');
        otherRecords = otherRecords || (letters && (word.Find('b') > 0 || word.Find('z') > 0 || word.Find('j') > 0 ||
                                                    word.Find('J') > 0 || word.Find('Z') > 0)) ||
                       word.Find(Westring("--blocking-factor")) == 0 || word.Find(Westring("--record-size")) == 0 ||
                       word.Find(Westring("--gzip")) == 0 || word.Find(Westring("--bzip2")) == 0 ||
                       word.Find(Westring("--xz")) == 0 || word.Find(Westring("--zstd")) == 0 ||
                       word.Find(Westring("--lz")) == 0 || word.Find(Westring("--compress")) == 0 ||
                       word.Find(Westring("--use-compress")) == 0 || word.EqualsExact(Westring("-I"));
        word.Clear();
    }
    if (program.EqualsExact(Westring("zip")))
        return grows ? WayUnknown : WayWritesAnew;
    // 7z writes "<archive>.tmp", arj "ARJTEMP.$00", beside the archive; a
    // set of volumes is more than one file.
    if (program.EqualsExact(Westring("7z")) || program.EqualsExact(Westring("7za")) ||
        program.EqualsExact(Westring("7zr")) || program.EqualsExact(Westring("7zz")) ||
        program.EqualsExact(Westring("arj")))
        return volumes ? WayUnknown : WayWritesAnew;
    if (program.EqualsExact(Westring("tar")) && !creates && !otherRecords) {
        if (deleting)
            return deletes && !appends ? WayDeletesInPlace : WayUnknown;
        return appends && !deletes ? WayAppendsInPlace : WayUnknown;
    }
    return WayUnknown;
}

// The name beside the archive `name` where the archiver of `definition`
// writes its new archive, when it is a fixed one; empty for any other.
Westring ArchiverScratchName(const Westring& definition, const Westring& name) {
    const Westring program = ArchiverProgramName(definition);
    if (program.EqualsExact(Westring("arj")))
        return Westring("ARJTEMP.$00");
    if (program.EqualsExact(Westring("zip")))
        return Westring();
    return name + Westring(".tmp");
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
// The name in the run's folder of what tar may overwrite, when it is more
// than a little.
const char* const KeptName = "kept";
// tar's records: it reads and writes the archive 20 blocks at a time, so
// what it rewrites begins at the start of the record that holds the first
// member it deletes.
const int64_t TarRecordSize = 20 * TarBlockSize;

// A tar member's name as tar compares it: no leading "./" or "/", no
// trailing "/".
std::string TarComparedName(std::string name) {
    for (;;) {
        if (name.compare(0, 2, "./") == 0)
            name.erase(0, 2);
        else if (!name.empty() && name[0] == '/')
            name.erase(0, 1);
        else
            break;
    }
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    return name;
}

bool SameLetters(const std::string& a, const std::string& b, size_t n) {
    for (size_t i = 0; i < n; i++) {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        if (x != y && std::tolower(x) != std::tolower(y))
            return false;
    }
    return true;
}

// Whether tar deleting `asked` may take the member `stored` (or a member
// below it): judged generously, since a member taken for one that may go
// only makes what is kept longer. Letters of any case match, and a name
// with a byte outside ASCII or a wildcard on either side matches anything.
bool TarMayDelete(const std::string& stored, const std::string& asked) {
    for (const std::string* text : {&stored, &asked}) {
        for (unsigned char c : *text) {
            if (c >= 0x80 || c == '*' || c == '?' || c == '[' || c == '\\')
                return true;
        }
    }
    const std::string member = TarComparedName(stored);
    const std::string name = TarComparedName(asked);
    if (name.empty())
        return true;
    if (member.size() < name.size() || !SameLetters(member, name, name.size()))
        return false;
    return member.size() == name.size() || member[name.size()] == '/';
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
    if (error == 0) {
        // Into the replacement's own file, the cheapest way the system
        // copies (a clone where it can), then that file takes the name.
        HANDLE out = target.TakeHandle();
        if (!CopyFileDataW(in, 0, out, 0, FILE_DATA_TO_END, nullptr))
            error = GetLastError();
        if (!CloseHandle(out) && error == 0)
            error = GetLastError();
        if (error == 0)
            error = target.Replace();
    }
    CloseHandle(in);
    return error;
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
    EndPrivateFiles();
    if (restore != INVALID_HANDLE_VALUE)
        CloseHandle(restore);
    if (original != INVALID_HANDLE_VALUE)
        CloseHandle(original);
    if (!began)
        return;
    if (Running.given.EqualsExact(given))
        Running = TShownChange();
    // Closed first: Windows removes no folder that is still open.
    work.Close();
    RemoveTemporaryFolderIn(temporary, workName, workMade);
}

void CArchiveChange::Deleting(const std::vector<Westring>& members) {
    for (const Westring& member : members) {
        Westring inside = member;
        for (int i = 0; i < inside.Length(); i++) {
            if (inside[i] == '\\')
                inside.SetAt(i, '/');
        }
        deleted.push_back(Utf8Of(inside));
    }
}

void CArchiveChange::EndPrivateFiles() {
    if (privateFiles)
        SetProgramFilesPrivate(privateWas);
    privateFiles = false;
}

int64_t CArchiveChange::TarRewriteStart(HANDLE file, bool deleting) {
    // As tar finds it: the first block of zeros where a header is due
    // (where tar -r starts to write), or the first member tar --delete may
    // take, from the first of its extension headers; each member's data
    // passed over by its size (an extended header's size standing for the
    // next member's).
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size))
        return -1;
    unsigned char header[TarBlockSize];
    int64_t at = 0;
    int64_t memberAt = 0;  // where the member being read began (its first extension header)
    int64_t paxSize = -1;
    std::string longName;
    std::string paxPath;
    while (at + TarBlockSize <= size.QuadPart) {
        if (!ReadAt(file, at, header, TarBlockSize))
            return -1;
        bool zero = true;
        for (unsigned char c : header)
            zero = zero && c == 0;
        if (zero)
            return deleting ? 0 : at;  // a delete that finds nothing keeps everything
        int64_t length = ParseTarNumber(header + 124, 12);
        if (length < 0 || !HeaderChecksumMatches(header))
            return -1;
        const char type = char(header[156]);
        // An old sparse member's map goes on in blocks after its header:
        // what follows is not followed here.
        if (type == 'S')
            return deleting ? memberAt : -1;
        const bool extension = type == 'x' || type == 'X' || type == 'L' || type == 'K' || type == 'g';
        if (extension && type != 'g') {
            if (length > TarTailLimit)
                return -1;
            std::string data(size_t(length), '\0');
            if (length > 0 && !ReadAt(file, at + TarBlockSize, &data[0], DWORD(length)))
                return -1;
            if (type == 'L')
                longName = data.substr(0, data.find('\0'));
            if (type == 'x' || type == 'X') {
                TPaxRecords records;
                ParsePaxRecords(data.data(), int(data.size()), records);
                paxSize = records.size > 0 ? records.size : -1;
                paxPath = std::string(records.path.Data(), size_t(records.path.Length()));
            }
        } else if (!extension) {
            if (deleting) {
                std::string member = !paxPath.empty() ? paxPath : !longName.empty() ? longName : std::string();
                if (member.empty()) {
                    const char* field = reinterpret_cast<const char*>(header);
                    member.assign(field, strnlen(field, 100));
                    const char* prefix = reinterpret_cast<const char*>(header + 345);
                    if (std::memcmp(header + 257, "ustar", 6) == 0 && prefix[0] != 0)
                        member = std::string(prefix, strnlen(prefix, 155)) + "/" + member;
                }
                for (const std::string& asked : deleted) {
                    if (TarMayDelete(member, asked))
                        return memberAt;
                }
            }
            if (paxSize >= 0)
                length = paxSize;
            paxSize = -1;
            longName.clear();
            paxPath.clear();
        }
        at += TarBlockSize + (length + TarBlockSize - 1) / TarBlockSize * TarBlockSize;
        if (!extension)
            memberAt = at;
    }
    return deleting ? 0 : -1;
}

bool CArchiveChange::KeepFrom(HANDLE file, int64_t at) {
    LARGE_INTEGER size;
    if (at < 0 || !GetFileSizeEx(file, &size) || at > size.QuadPart)
        return false;
    tailAt = at;
    originalSize = size.QuadPart;
    if (size.QuadPart - at <= TarTailLimit) {
        tail.resize(size_t(size.QuadPart - at));
        return tail.empty() || ReadAt(file, at, &tail[0], DWORD(tail.size()));
    }
    // More than a little: into a file of the run's folder, the cheapest way
    // the system copies.
    HANDLE out = CreateFileAtW(work.Handle(), Utf16String(Westring(KeptName)).Data(), CREATE_NEW | FOLDER_CREATE_PRIVATE);
    if (out == INVALID_HANDLE_VALUE)
        return false;
    ULONGLONG copied = 0;
    const bool whole = CopyFileDataW(file, ULONGLONG(at), out, 0, FILE_DATA_TO_END, &copied) &&
                       copied == ULONGLONG(size.QuadPart - at);
    const bool closed = CloseHandle(out) != FALSE;
    keptInFile = whole && closed;
    return keptInFile;
}

DWORD CArchiveChange::PutKeptBack() {
    LARGE_INTEGER at;
    at.QuadPart = tailAt;
    bool back = false;
    if (keptInFile) {
        HANDLE kept = OpenFileAtW(work.Handle(), Utf16String(Westring(KeptName)).Data());
        ULONGLONG copied = 0;
        back = kept != INVALID_HANDLE_VALUE &&
               CopyFileDataW(kept, 0, restore, ULONGLONG(tailAt), FILE_DATA_TO_END, &copied) &&
               copied == ULONGLONG(originalSize - tailAt);
        const DWORD error = GetLastError();
        if (kept != INVALID_HANDLE_VALUE)
            CloseHandle(kept);
        SetLastError(error);
    } else {
        DWORD written = 0;
        back = SetFilePointerEx(restore, at, nullptr, FILE_BEGIN) &&
               (tail.empty() || WriteFile(restore, tail.data(), DWORD(tail.size()), &written, nullptr)) &&
               written == tail.size();
    }
    at.QuadPart = originalSize;
    back = back && SetFilePointerEx(restore, at, nullptr, FILE_BEGIN) && SetEndOfFile(restore);
    if (back)
        return 0;
    return GetLastError() != 0 ? GetLastError() : ERROR_WRITE_FAULT;
}

bool CArchiveChange::TakeInPlace(const Westring& definition, bool deleting) {
    way = WayOf(definition, deleting);
    // A read-only archive is not changed where it stands: the copy's road
    // refuses to replace it, as it does any read-only file.
    if (way == WayUnknown || !existed || !givenName.EqualsExact(name) ||
        (examined.attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return false;
    // A program reaches the folder as opened only where the system gives
    // such a path; and only a folder nobody else may write is left to the
    // archiver's steps by name.
    std::basic_string<WCHAR> held;
    DWORD doubts = 0;
    if (!GetHeldFolderPathW(source.Handle(), &held) || !GetObjectDoubtsW(source.Handle(), &doubts) || doubts != 0)
        return false;
    if (way == WayWritesAnew) {
        // The new archive takes the old one's name and must be able to
        // take all it had: it is the archive's only name (a rename would
        // part the others from the change), its maker is the archive's
        // owner, and it starts as its owner's alone, which a folder that
        // passes rights on to new files would not let it be. A name the
        // archiver writes to that holds something already stays the
        // user's.
        BOOL passesOn = TRUE;
        TFolderItem scratch;
        const Westring scratchName = ArchiverScratchName(definition, name);
        if (examined.links != 1 || examined.identity.owner != workMade.owner ||
            !FolderPassesRightsOnW(source.Handle(), &passesOn) || passesOn ||
            (!scratchName.IsEmpty() && !IsGone(source.Examine(scratchName, scratch))))
            return false;
        this->scratchName = scratchName;
    }
    HANDLE file = OpenFileAtW(source.Handle(), Utf16String(name).Data());
    if (file == INVALID_HANDLE_VALUE)
        return false;
    TFileIdentity opened;
    bool own = GetHandleIdentity(file, opened) == 0 && opened == examined.identity &&
               GetObjectDoubtsW(file, &doubts) && (doubts & OBJECT_DOUBT_OWNER) == 0;
    if (own && (way == WayAppendsInPlace || way == WayDeletesInPlace)) {
        // What tar may overwrite is kept, and the file it would overwrite
        // held open for writing it back. tar --delete rewrites from the
        // record that holds the first member it takes (and one before it,
        // should it start a record sooner).
        int64_t from = TarRewriteStart(file, way == WayDeletesInPlace);
        if (way == WayDeletesInPlace && from >= 0)
            from = std::max<int64_t>(0, (from / TarRecordSize - 1) * TarRecordSize);
        own = from >= 0 && KeepFrom(file, from);
        if (own) {
            restore = CreateFileAtW(source.Handle(), Utf16String(name).Data(), OPEN_EXISTING);
            TFileIdentity writable;
            own = restore != INVALID_HANDLE_VALUE && GetHandleIdentity(restore, writable) == 0 &&
                  writable == examined.identity;
        }
    }
    if (!own) {
        CloseHandle(file);
        return false;
    }
    if (way == WayWritesAnew) {
        // Kept open: what the new archive takes over is read from the file
        // examined, which the archiver's rename takes off the name.
        original = file;
        privateWas = SetProgramFilesPrivate(true);
        privateFiles = true;
    } else {
        CloseHandle(file);
    }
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
        // else can put anything there), the cheapest way the system copies
        // (a clone where the file system makes one), with no replacement,
        // no flush to the disk and no comparison afterwards, which a copy
        // for one run does not need.
        HANDLE in = OpenFileAtW(source.Handle(), Utf16String(name).Data());
        HANDLE out = INVALID_HANDLE_VALUE;
        TFileIdentity opened;
        error = in == INVALID_HANDLE_VALUE ? GetLastError() : GetHandleIdentity(in, opened);
        if (error == 0 && opened != examined.identity)
            error = ERROR_FOLDER_ITEM_CHANGED;
        if (error == 0) {
            out = CreateFileAtW(work.Handle(), Utf16String(givenName).Data(), CREATE_NEW | FOLDER_CREATE_PRIVATE);
            if (out == INVALID_HANDLE_VALUE || !CopyFileDataW(in, 0, out, 0, FILE_DATA_TO_END, nullptr))
                error = GetLastError();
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

void CArchiveChange::RemoveScratch() {
    if (scratchName.IsEmpty())
        return;
    // What the archiver left of its new archive when it failed: a plain
    // file of the run's maker, one name, made since Begin found the name
    // free.
    TFolderItem left;
    if (source.Examine(scratchName, left) != 0 || left.IsLink() || left.IsFolder() || left.special ||
        left.links != 1 || left.identity.owner != workMade.owner)
        return;
    source.Remove(scratchName, left.identity, true);
}

DWORD CArchiveChange::TakeOverState(bool mayRemove) {
    // The archiver's own rename put its new archive at the name, with a
    // new file's state (its owner's alone, as it was made): it takes what
    // the archive had. Nobody else may write the folder, so what stands
    // there is the archiver's; it is looked at all the same, through the
    // folder held open, and only a plain file of one name that the
    // archive's owner made is given the archive's rights.
    TFolderItem now;
    DWORD error = source.Examine(name, now);
    if (IsGone(error))
        return mayRemove ? 0 : Say(ERROR_FILE_NOT_FOUND, archivePath);
    if (error != 0)
        return Say(error, archivePath);
    if (now.identity == examined.identity)
        return 0;  // written where it stood: its state is its own
    if (now.IsLink() || now.IsFolder() || now.special || now.links != 1 || now.identity.owner != workMade.owner)
        return Say(ERROR_FOLDER_ITEM_CHANGED, archivePath);
    HANDLE made = CreateFileAtW(source.Handle(), Utf16String(name).Data(), OPEN_EXISTING);
    if (made == INVALID_HANDLE_VALUE)
        return Say(GetLastError(), archivePath);
    TFileIdentity opened;
    error = GetHandleIdentity(made, opened);
    if (error == 0 && opened != now.identity)
        error = ERROR_FOLDER_ITEM_CHANGED;
    if (error == 0 && !TakeReplacedFileStateW(made, original))
        error = GetLastError();
    CloseHandle(made);
    return Say(error, archivePath);
}

DWORD CArchiveChange::Finish(bool succeeded, bool mayRemove) {
    EndPrivateFiles();
    if (!began || !work.IsOpen())
        return Say(ERROR_INVALID_HANDLE, archivePath);
    // A failed or stopped archiver may have left anything in its copy (tar
    // writes into it in place): the archive keeps every byte it had. In
    // place, what tar may have overwritten is written back over what it
    // wrote, and what an archiver that writes anew left beside the archive
    // goes.
    if (!succeeded && restore != INVALID_HANDLE_VALUE && !LastArchiverRun.program.IsEmpty()) {
        if (DWORD error = PutKeptBack())
            return Say(error, archivePath);
    }
    if (!succeeded && inPlace && way == WayWritesAnew)
        RemoveScratch();
    if (!succeeded)
        return ERROR_REQUEST_ABORTED;
    if (inPlace)
        return way == WayWritesAnew ? TakeOverState(mayRemove) : 0;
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

CArchiveReadAlias::CArchiveReadAlias(const Westring& archivePath, int archiverIndex)
    : archivePath(archivePath), given(archivePath) {
    const Westring name = ExtractFileName(archivePath);
    const Westring alias = ArchiveNameArchiverKeeps(name, ArchiverExtension(archiverIndex));
    if (name.IsEmpty() || alias.EqualsExact(name))
        return;
    TFolderItem examined;
    if (source.OpenRoot(ExtractDirectory(archivePath)) != 0 || source.Examine(name, examined) != 0 ||
        examined.IsLink() || examined.IsFolder() || examined.special)
        return;
    Westring folder;
    HANDLE held = INVALID_HANDLE_VALUE;
    if (temporary.OpenRoot(GetTempDirectory()) != 0 || MakeTemporaryFolderIn(temporary, folder, &workMade, &held) != 0)
        return;
    CloseHandle(held);
    made = true;
    workName = ExtractFileName(folder);
    if (work.OpenRootAt(temporary, workName, &workMade, false) != 0)
        return;
    // The link leads through the archive's folder held open: whatever is
    // done to the folder's name meanwhile, it reaches the name in the
    // folder looked at.
    std::basic_string<WCHAR> heldSource;
    bool ready = GetHeldFolderPathW(source.Handle(), &heldSource) &&
                 CreateLinkAtW(work.Handle(), Utf16String(alias).Data(),
                               Utf16String(AddTrailingBackslash(Westring(heldSource.c_str())) + name).Data(), FALSE);
    if (!ready) {
        HANDLE in = OpenFileAtW(source.Handle(), Utf16String(name).Data());
        TFileIdentity opened;
        if (in != INVALID_HANDLE_VALUE && GetHandleIdentity(in, opened) == 0 && opened == examined.identity) {
            HANDLE out = CreateFileAtW(work.Handle(), Utf16String(alias).Data(), CREATE_NEW | FOLDER_CREATE_PRIVATE);
            ready = out != INVALID_HANDLE_VALUE && CopyFileDataW(in, 0, out, 0, FILE_DATA_TO_END, nullptr);
            if (out != INVALID_HANDLE_VALUE)
                ready = CloseHandle(out) && ready;
        }
        if (in != INVALID_HANDLE_VALUE)
            CloseHandle(in);
    }
    if (!ready)
        return;
    given = HeldTemporaryPath(work.Handle(), folder, alias);
    // The archiver's words name the archive as the user named it.
    Running = TShownChange{given, archivePath};
}

CArchiveReadAlias::~CArchiveReadAlias() {
    if (!given.EqualsExact(archivePath) && Running.given.EqualsExact(given))
        Running = TShownChange();
    if (!made)
        return;
    work.Close();
    RemoveTemporaryFolderIn(temporary, workName, workMade);
}
