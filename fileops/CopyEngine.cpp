#include "fileops/CopyEngine.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/settings/Colours.h"
#include "app/settings/OwnTemporaryFiles.h"
#include "base/io/StdFile.h"
#include "base/os/FileAttributes.h"
#include "base/os/FileIdentity.h"
#include "base/os/FilePrimitives.h"
#include "base/os/FileTimes.h"
#include "base/os/Links.h"
#include "base/os/PathDisplay.h"
#include "base/os/PathNormalizer.h"
#include "base/os/SystemError.h"
#include "base/strings/Utf16String.h"
#include "console/ScreenSize.h"
#include "fileops/CopyProgressWindow.h"
#include "fileops/CopyQuestions.h"
#include "fileops/CopyingWindow.h"
#include "fileops/DeleteWorkers.h"
#include "fileops/Descriptions.h"
#include "fileops/DirectoryListing.h"
#include "fileops/FileErrors.h"
#include "fileops/FileOpAnswers.h"
#include "fileops/TreeCopy.h"
#include "ui/ConsoleControl.h"
#include "ui/EscapePoll.h"
#include "ui/MessageBox.h"
#include "ui/Win.h"

bool CopyClearsReadOnly = false;
bool CopyLowerCasesNames = false;

namespace {

const DWORD AttrReadOnly = 0x1;
const DWORD AttrDirectory = 0x10;
const DWORD AttrReparse = 0x400;
const DWORD CopyBufferSize = 0x10000;
const int ErrorEncryptionFailed = 6000;
const int RenameInterrupted = -2;
const int ErrorSectorNotFound = 27;
const DWORD ErrorOpenFailed = 110;


struct TSourceData {
    DWORD attributes;
    FILETIME creation;
    FILETIME access;
    FILETIME write;
    uint64_t size;
};

// The attributes, size and times of an open file.
DWORD ReadHandleData(HANDLE handle, TSourceData& data) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) {
        return GetLastError();
    }
    data.attributes = info.dwFileAttributes;
    data.creation = info.ftCreationTime;
    data.access = info.ftLastAccessTime;
    data.write = info.ftLastWriteTime;
    data.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return 0;
}

// The source's attributes, times and size, by name: names may hold '*' and
// '?', which a search would take as wildcards. With `follow` a link answers
// for what it points to.
DWORD ReadSourceData(const Westring& path, bool follow, TSourceData& data) {
    Utf16String wide(path);
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (!GetFileAttributesExW(wide.Data(), GetFileExInfoStandard, &info)) {
        return GetLastError();
    }
    data.attributes = info.dwFileAttributes;
    data.creation = info.ftCreationTime;
    data.access = info.ftLastAccessTime;
    data.write = info.ftLastWriteTime;
    data.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (follow && (data.attributes & AttrReparse) != 0) {
        HANDLE handle = CreateFileW(wide.Data(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            return GetLastError();
        }
        DWORD error = ReadHandleData(handle, data);
        CloseHandle(handle);
        if (error != 0) {
            return error;
        }
        data.attributes &= ~AttrReparse;
    }
    return 0;
}

Westring DirectoryPart(const Westring& path) {
    int slash = path.FindLast('\\');
    return slash < 0 ? Westring() : path.Left(slash + 1);
}

// A new name for a temporary file beside the destination: a dot name, so it
// stays out of sight, that nothing else uses (the creation that takes it
// refuses an existing file, and the caller then asks again).
Westring TemporaryName(const Westring& destination) {
    return CopyTemporaryName(DirectoryPart(destination));
}

bool IsNameTaken(DWORD error) {
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

// The folder a file is copied into (or out of), opened once: the copy is
// made, given its owner and attributes and put in place relative to it, so
// that nothing the copy made is reached by its full name again, where
// another program may have put something else meanwhile.
class COpenedFolder {
public:
    COpenedFolder() = default;
    COpenedFolder(const COpenedFolder&) = delete;
    COpenedFolder& operator=(const COpenedFolder&) = delete;
    ~COpenedFolder() {
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
    // Opens the folder that holds `path` (links on the way followed: it is
    // where the user named); 0 or the error.
    DWORD Open(const Westring& path) {
        Westring full = path;
        if (NormalizePath(full, nullptr) != 0) {
            return ERROR_INVALID_NAME;
        }
        Westring folder = DirectoryPart(full);
        name = full.Mid(folder.Length(), 0);
        if (folder.IsEmpty() || name.IsEmpty()) {
            return ERROR_INVALID_NAME;
        }
        handle = OpenFolderW(Utf16String(folder).Data());
        if (handle != INVALID_HANDLE_VALUE) {
            return 0;
        }
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error;
    }

    HANDLE handle = INVALID_HANDLE_VALUE;
    Westring name;  // the entry the path names in it
};

// Removes what a failed copy left under its temporary name in `folder`,
// while it is the file found there.
void RemoveTemporaryAt(HANDLE folder, const Westring& temp) {
    Utf16String wide(temp);
    FOLDER_ITEM left;
    if (GetFolderItemW(folder, wide.Data(), &left)) {
        RemoveFolderItemW(folder, wide.Data(), left.volume, left.index, TRUE);
    }
}

// Puts the finished temporary file in the destination's place in one rename:
// replacing only when the user allowed it. A read-only destination gives up
// its bit for the rename and takes it back when the rename fails. 0 or the
// error (80 when the name was taken meanwhile).
DWORD PutInPlace(const Westring& temp, const Westring& destination, bool overwrite) {
    Utf16String from(temp);
    Utf16String to(destination);
    if (!overwrite) {
        if (MoveFileW(from.Data(), to.Data())) {
            return 0;
        }
        DWORD error = GetLastError();
        return IsNameTaken(error) ? ERROR_FILE_EXISTS : error;
    }
    DWORD old = GetFileAttributesW(to.Data());
    bool cleared = old != INVALID_FILE_ATTRIBUTES && (old & AttrReadOnly) != 0 && (old & AttrDirectory) == 0;
    if (cleared) {
        SetFileAttributesW(to.Data(), old & ~AttrReadOnly);
    }
    if (MoveFileExW(from.Data(), to.Data(), MOVEFILE_REPLACE_EXISTING)) {
        return 0;
    }
    DWORD error = GetLastError();
    if (cleared) {
        SetFileAttributesW(to.Data(), old);
    }
    return error;
}

// Gives the copy `name` in `folder` the source's attributes; bits the
// target's file system cannot keep are dropped, which does not fail the copy.
void TakeAttributes(HANDLE folder, const Westring& name, DWORD attributes) {
    Utf16String wide(name);
    DWORD wanted = attributes & ~(AttrDirectory | AttrReparse);
    if (wanted == 0) {
        wanted = FILE_ATTRIBUTE_NORMAL;
    }
    if (!SetFolderItemAttributesW(folder, wide.Data(), wanted)) {
        SetFolderItemAttributesW(folder, wide.Data(), (wanted & AttrReadOnly) ? AttrReadOnly : FILE_ATTRIBUTE_NORMAL);
    }
}

struct TCallbackState {
    CCopyProgressWindow* progress;
    int64_t seen;
    BOOL cancel;
};

// A source another program writes to: it opens while others may only read
// fails with a sharing violation, and opens while others may write.
bool IsOpenForWriting(const Westring& source) {
    StdFile probe;
    if (probe.Open(source, StdFile::ModeRead, StdFile::ShareRead) != ERROR_SHARING_VIOLATION) {
        return false;
    }
    return probe.Open(source, StdFile::ModeRead, StdFile::ShareReadWrite) == 0;
}


// The own copy loop: source into `target`, a new temporary file of the open
// folder `folder` (a move gives it the source's owner), or with a null
// folder a device path written as it is. 0, -1, 0x10001 or the error; a
// temporary file is left to the caller to remove.
int CopyWithOwnLoop(const Westring& source, HANDLE folder, const Westring& target, const TSourceData& data,
                    CCopyProgressWindow* progress, uint32_t options, bool move) {
    const bool device = folder == nullptr;
    Utf16String from(source);
    Utf16String to(target);
    bool sharedOpen = (options & CopyOptionOpenForWriting) != 0;
    HANDLE in =
        CreateFileW(from.Data(), GENERIC_READ, sharedOpen ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ,
                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (in == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION && !sharedOpen) {
        in = CreateFileW(from.Data(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (in != INVALID_HANDLE_VALUE) {
            CloseHandle(in);
            return CopyResultOpenForWriting;
        }
    }
    if (in == INVALID_HANDLE_VALUE) {
        return static_cast<int>(GetLastError());
    }
    HANDLE out =
        device
            ? CreateFileW(to.Data(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)
            : CreateFileAtW(folder, to.Data(), CREATE_NEW);
    if (out == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        CloseHandle(in);
        return error == ErrorOpenFailed ? ERROR_ACCESS_DENIED : static_cast<int>(error);
    }
    int result = 0;
    if (!device) {
        // Claiming the whole size first finds a full disk before any data
        // is written and keeps the file in one piece.
        LARGE_INTEGER size;
        size.QuadPart = static_cast<LONGLONG>(data.size);
        LARGE_INTEGER start;
        start.QuadPart = 0;
        if (!SetFilePointerEx(out, size, nullptr, FILE_BEGIN) || !SetEndOfFile(out) ||
            !SetFilePointerEx(out, start, nullptr, FILE_BEGIN)) {
            result = static_cast<int>(GetLastError());
        }
    }
    std::vector<unsigned char> buffer(result == 0 ? CopyBufferSize : 0);
    int readFailures = 0;
    while (result == 0) {
        DWORD got = 0;
        if (!ReadFile(in, buffer.data(), CopyBufferSize, &got, nullptr)) {
            int error = static_cast<int>(GetLastError());
            if (error != ERROR_CRC && error != ErrorSectorNotFound) {
                result = error;
                break;
            }
            if (++readFailures < 3) {
                continue;
            }
            int code = error;
            if (!AskRetry(code, source, nullptr, options, progress)) {
                result = code == -1 ? CopyResultStop : error;
                break;
            }
            readFailures = 0;
            continue;
        }
        readFailures = 0;
        if (got == 0) {
            break;
        }
        for (DWORD put = 0; put < got;) {
            DWORD written = 0;
            if (!WriteFile(out, buffer.data() + put, got - put, &written, nullptr)) {
                result = static_cast<int>(GetLastError());
                break;
            }
            put += written;
        }
        if (result != 0) {
            break;
        }
        if (progress != nullptr) {
            progress->AddBytes(got);
        }
        if (UserAbortState == UserAbortRequested || PollEscapeKey()) {
            result = CopyResultStop;
        }
    }
    if (!device) {
        // The file ends where the data ended, and takes the source's times
        // (and a moved file its owner) when everything went. A source that
        // shrank, grew or was written meanwhile gave no whole copy.
        SetEndOfFile(out);
        TSourceData now;
        if (result == 0 && (ReadHandleData(in, now) != 0 || now.size != data.size ||
                            CompareFileTime(&now.write, &data.write) != 0)) {
            result = ERROR_FILE_INVALID;
        }
        if (result == 0 && !SetFileTime(out, &data.creation, &data.access, &data.write)) {
            result = static_cast<int>(GetLastError());
        }
        if (result == 0 && move) {
            TakeOwnerFromW(out, in);
        }
    }
    CloseHandle(in);
    if (!CloseHandle(out) && result == 0) {
        result = static_cast<int>(GetLastError());
    }
    return result;
}

// What a moved source was when its copy began, read from an open handle:
// the file, its size and its last write. The source is removed only while
// its name still leads to that same, unchanged file.
struct TSourceStamp {
    DWORD volume = 0;
    uint64_t index = 0;
    uint64_t size = 0;
    FILETIME write = {0, 0};
    DWORD links = 0;  // names of the file; not compared

    bool operator==(const TSourceStamp& other) const {
        return volume == other.volume && index == other.index && size == other.size &&
               write.dwLowDateTime == other.write.dwLowDateTime && write.dwHighDateTime == other.write.dwHighDateTime;
    }
};

DWORD ReadSourceStamp(const Westring& path, TSourceStamp& stamp) {
    Utf16String wide(path);
    HANDLE handle = CreateFileW(wide.Data(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return GetLastError();
    }
    BY_HANDLE_FILE_INFORMATION info;
    BOOL ok = GetFileInformationByHandle(handle, &info);
    DWORD error = ok ? 0 : GetLastError();
    CloseHandle(handle);
    if (ok) {
        stamp.volume = info.dwVolumeSerialNumber;
        stamp.index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        stamp.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        stamp.write = info.ftLastWriteTime;
        stamp.links = info.nNumberOfLinks;
    }
    return error;
}


// A file with more than one name, met by the running move: the name it first
// arrived under. A later name of the same file becomes another name of that
// one, so the moved set keeps its hard links.
struct TMovedLink {
    DWORD volume;
    uint64_t index;
    Westring destination;
};
std::vector<TMovedLink> MovedLinks;

const int NotLinked = -3;

// The destination made another name of a file this move already brought
// over: 0 done, NotLinked when it must be copied instead (first name met,
// the first copy changed, or a destination in the way), else the error.
int LinkToMovedName(const Westring& destination, const TSourceStamp& stamp) {
    const TMovedLink* found = nullptr;
    for (const TMovedLink& link : MovedLinks) {
        if (link.volume == stamp.volume && link.index == stamp.index) {
            found = &link;
        }
    }
    TSourceStamp there;
    if (found == nullptr || ReadSourceStamp(found->destination, there) != 0 || there.size != stamp.size ||
        CompareFileTime(&there.write, &stamp.write) != 0 || FileExists(destination)) {
        return NotLinked;
    }
    Utf16String existing(found->destination);
    Westring temp;
    DWORD error = 0;
    for (int attempt = 0; attempt < 1000; attempt++) {
        temp = TemporaryName(destination);
        Utf16String wide(temp);
        error = CreateHardLinkW(wide.Data(), existing.Data(), nullptr) ? 0 : GetLastError();
        if (!IsNameTaken(error)) {
            break;
        }
    }
    if (error != 0) {
        return NotLinked;
    }
    error = PutInPlace(temp, destination, false);
    if (error != 0) {
        Utf16String wide(temp);
        DeleteFileW(wide.Data());
        return NotLinked;
    }
    return 0;
}

// The moved source's removal once its copy is in place: kept, and said so,
// when another program replaced or changed it meanwhile (what was copied is
// no longer what the name holds). A read-only source goes without the
// delete question: the user moved it, he did not ask to delete it.
int RemoveMovedSource(const Westring& source, const TSourceStamp& before, CCopyProgressWindow* progress) {
    TSourceStamp now;
    DWORD error = ReadSourceStamp(source, now);
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        return 0;  // gone already: nothing is left to remove
    }
    if (error != 0 || !(now == before)) {
        StopProgress(progress);
        unsigned key = ShowMessageBox(ExtractFileName(source) + Westring(" changed during the move; kept"), source,
                                      MessageBoxOkCancel);
        return key == 27 ? CopyResultStop : CopyResultDeclined;
    }
    int deleted = DeleteOneFile(source, DeleteForced, progress);
    // The source stays when its deletion was skipped: the move did not happen.
    return deleted == 1 ? 0 : deleted < 0 ? CopyResultStop : CopyResultDeclined;
}

// The platform's copy of a file between open folders: the source's entry
// (its link followed when the user asked to dereference) into the new file
// `temp` of `into`, which a move gives the source's owner. 0, -1 or the error.
int CopyWithPlatform(const COpenedFolder& from, const COpenedFolder& into, const Westring& temp,
                     CCopyProgressWindow* progress, uint32_t options, bool move, bool& retry) {
    Utf16String fromName(from.name);
    Utf16String toName(temp);
    DWORD flags = ((options & CopyOptionDereference) != 0 ? FOLDER_COPY_FOLLOW_SOURCE : 0) |
                  (move ? FOLDER_COPY_KEEP_OWNER : 0) |
                  ((options & CopyOptionAllowDecrypted) != 0 ? FOLDER_COPY_ALLOW_DECRYPTED : 0);
    retry = false;
    int copied = CopyWithProgress(progress, [&](LPPROGRESS_ROUTINE routine, LPVOID data, LPBOOL cancel) {
        return CopyFileAtW(from.handle, fromName.Data(), into.handle, toName.Data(), routine, data, cancel, flags);
    });
    if (copied <= 0) {
        return copied;
    }
    DWORD error = static_cast<DWORD>(copied);
    if (IsNameTaken(error)) {
        return static_cast<int>(error);
    }
    RemoveTemporaryAt(into.handle, temp);
    if (error == ERROR_CRC || error == ErrorSectorNotFound) {
        int code = static_cast<int>(error);
        retry = AskRetry(code, from.name, nullptr, options, progress);
        return code == -1 ? CopyResultStop : static_cast<int>(error);
    }
    // A link where the file was: no longer the file the copy was asked for.
    return static_cast<int>(error == ERROR_STOPPED_ON_SYMLINK ? ERROR_FILE_INVALID : error);
}

// One file: into a temporary file beside the destination, then in place.
// `known` is the destination's attributes as the caller has just read them
// (INVALID_FILE_ATTRIBUTES when there is none), null when not read: a small
// file costs little more than its own copy, so nothing is asked twice.
int CopyFileData(const Westring& source, const Westring& destination, const TSourceData& data, bool overwrite,
                 bool move, CCopyProgressWindow* progress, StdFile& descriptions, uint32_t options,
                 const DWORD* known) {
    DWORD old = INVALID_FILE_ATTRIBUTES;
    if (known != nullptr) {
        old = *known;
    } else if (ReadFileAttributes(destination, old) != 0) {
        old = INVALID_FILE_ATTRIBUTES;
    }
    if (old != INVALID_FILE_ATTRIBUTES) {
        // Only an existing name can be a device, which is written as it is.
        if ((old & AttrDirectory) == 0 && IsCharacterDevice(destination)) {
            return CopyWithOwnLoop(source, nullptr, destination, data, progress, options, false);
        }
        bool self = IsSameFile(source, destination);
        if (self || !overwrite || (old & AttrDirectory) != 0) {
            return self || (old & AttrDirectory) != 0 ? ERROR_ACCESS_DENIED : ERROR_FILE_EXISTS;
        }
    }
    if ((options & CopyOptionOpenForWriting) == 0 && IsOpenForWriting(source)) {
        return CopyResultOpenForWriting;
    }
    TSourceStamp stamp;
    if (move) {
        DWORD error = ReadSourceStamp(source, stamp);
        if (error != 0) {
            return static_cast<int>(error);
        }
        // A later name of a file already moved (its count of names has
        // dropped with the names moved before it).
        if (!MovedLinks.empty() && LinkToMovedName(destination, stamp) == 0) {
            CopyDescription(source, destination, descriptions);
            return RemoveMovedSource(source, stamp, progress);
        }
    }
    RemoveStaleTemporaryFiles(DirectoryPart(destination));
    // Everything below acts relative to the folders opened here: the copy is
    // made, owned, given its attributes and put in place in the folder the
    // destination named, and the source read from the folder it was in.
    COpenedFolder into;
    DWORD opened = into.Open(destination);
    if (opened != 0) {
        return static_cast<int>(opened);
    }
    bool platform = CopyFileExEntry() != nullptr;
    COpenedFolder from;
    if (platform && (opened = from.Open(source)) != 0) {
        return static_cast<int>(opened);
    }
    Westring temp;
    int result = 0;
    for (int attempt = 0; attempt < 1000; attempt++) {
        temp = ExtractFileName(TemporaryName(destination));
        bool retry = false;
        if (platform) {
            result = CopyWithPlatform(from, into, temp, progress, options, move, retry);
        } else {
            result = CopyWithOwnLoop(source, into.handle, temp, data, progress, options, move);
            if (result != 0 && !IsNameTaken(static_cast<DWORD>(result))) {
                RemoveTemporaryAt(into.handle, temp);
            }
        }
        if (result > 0 && IsNameTaken(static_cast<DWORD>(result))) {
            continue;  // someone else's file has that name: take another
        }
        if (!retry) {
            break;
        }
    }
    if (result == ERROR_BAD_FILE_TYPE) {
        return RefuseSpecialFile(source, progress, options);
    }
    if (result != 0) {
        return result;
    }
    // The platform's routine carries the source's attributes over; they are
    // written again only where they differ from what it gave: a read-only
    // bit dropped, or a hidden bit the new name may not imply.
    bool carried = platform && !CopyClearsReadOnly && (data.attributes & FILE_ATTRIBUTE_HIDDEN) == 0;
    if (!carried) {
        TakeAttributes(into.handle, temp,
                       CopyClearsReadOnly ? data.attributes & ~AttrReadOnly : data.attributes);
    }
    Utf16String wideTemp(temp);
    Utf16String wideName(into.name);
    if (!RenameFolderItemW(into.handle, wideTemp.Data(), wideName.Data(), overwrite ? TRUE : FALSE)) {
        DWORD error = GetLastError();
        RemoveTemporaryAt(into.handle, temp);
        return static_cast<int>(IsNameTaken(error) ? ERROR_FILE_EXISTS : error);
    }
    CopyDescription(source, destination, descriptions);
    if (!move) {
        return 0;
    }
    if (stamp.links > 1) {
        MovedLinks.push_back({stamp.volume, stamp.index, destination});
    }
    return RemoveMovedSource(source, stamp, progress);
}

// A link copied as a link.
int CopyLink(const Westring& source, const Westring& destination, const TSourceData& data, bool overwrite, bool move,
             StdFile& descriptions) {
    Westring target = GetLinkTarget(source);
    if (target.IsEmpty()) {
        DWORD error = GetLastError();
        return error != 0 ? static_cast<int>(error) : ERROR_FILE_NOT_FOUND;
    }
    if (!overwrite && FileExists(destination)) {
        return ERROR_FILE_EXISTS;
    }
    Westring temp;
    DWORD error = 0;
    for (int attempt = 0; attempt < 1000; attempt++) {
        temp = TemporaryName(destination);
        error = CreateLink(temp, target, (data.attributes & AttrDirectory) != 0);
        if (!IsNameTaken(error)) {
            break;
        }
    }
    if (error != 0) {
        return static_cast<int>(error);
    }
    error = PutInPlace(temp, destination, overwrite);
    if (error != 0) {
        DeleteLink(temp);
        return static_cast<int>(error);
    }
    CopyDescription(source, destination, descriptions);
    if (move) {
        if (DeleteLink(source) != 0) {
            return CopyResultDeclined;
        }
        RemoveDescription(source, &descriptions);
    }
    return 0;
}

bool IsDescriptionFile(const Westring& name) {
    return name.EqualsNoCase(Westring("descript.ion"));
}

bool IsActiveTree(const TFileIdentity& id) {
    for (const TFileIdentity& tree : ActiveCopyTrees()) {
        if (tree == id) {
            return true;
        }
    }
    return false;
}

// The description file of a listing: its exact name first; a spelling in
// another case only when the system opened it as the description file.
int DescriptionFileIndex(const std::vector<TListedItem>& items, const StdFile& opened) {
    int loose = -1;
    for (size_t i = 0; i < items.size(); i++) {
        if (items[i].name.EqualsExact(Westring("descript.ion"))) {
            return static_cast<int>(i);
        }
        if (loose < 0 && IsDescriptionFile(items[i].name)) {
            loose = static_cast<int>(i);
        }
    }
    return opened.IsOpen() ? loose : -1;
}

// CopyOneFile with what a tree copy already knows: the source's state from
// the listing (null when it must be read) and whether the destination folder
// is one the copy has just made, where no name can be in the way but one the
// final no-replace rename finds anyway.
int CopyOneStep(const Westring& source, const Westring& destination, int index, int count,
                CCopyProgressWindow* progress, StdFile& descriptions, uint32_t options, const TSourceData* listed,
                bool freshFolder);

}  // namespace

std::vector<TFileIdentity>& ActiveCopyTrees() {
    static std::vector<TFileIdentity> trees;
    return trees;
}

TCopyFileEx& CopyFileExEntry() {
    static TCopyFileEx entry = [] {
        HMODULE kernel = GetModuleHandleA("KERNEL32");
        FARPROC found = kernel != nullptr ? GetProcAddress(kernel, "CopyFileExW") : nullptr;
        TCopyFileEx routine = nullptr;
        // The address is the routine's, whatever type the lookup gives it.
        static_assert(sizeof routine == sizeof found, "function pointers of one size");
        memcpy(&routine, &found, sizeof routine);
        return routine;
    }();
    return entry;
}

LPPROGRESS_ROUTINE& CopyProgressEntry() {
    static LPPROGRESS_ROUTINE entry = &CopyProgressRoutine;
    return entry;
}

int CopyWithProgress(CCopyProgressWindow* progress,
                     const std::function<BOOL(LPPROGRESS_ROUTINE, LPVOID, LPBOOL)>& copy) {
    TCallbackState state{progress, 0, FALSE};
    int64_t before = progress != nullptr ? progress->bytesDone.load() : 0;
    if (copy(CopyProgressEntry(), &state, &state.cancel)) {
        return 0;
    }
    DWORD error = GetLastError();
    if (progress != nullptr) {
        progress->bytesDone = before;
    }
    return state.cancel ? CopyResultStop : static_cast<int>(error != 0 ? error : ERROR_GEN_FAILURE);
}

DWORD CALLBACK CopyProgressRoutine(LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER streamTransferred,
                                   DWORD streamNumber, DWORD reason, HANDLE, HANDLE, LPVOID data) {
    TCallbackState* state = static_cast<TCallbackState*>(data);
    if (reason == CALLBACK_STREAM_SWITCH) {
        state->seen = 0;
    }
    if (streamNumber == 1) {
        int64_t delta = streamTransferred.QuadPart - state->seen;
        state->seen = streamTransferred.QuadPart;
        if (state->progress != nullptr && delta != 0) {
            state->progress->AddBytes(delta);
        }
    }
    if (PollEscapeKey() || UserAbortState == UserAbortRequested) {
        state->cancel = TRUE;
    }
    return PROGRESS_CONTINUE;
}

void DeleteCopyingWindow() {
    CloseCopyingWindow();
    MovedLinks.clear();  // the operation ended
}

namespace {

// CopyFileOrTree with what the caller knows of the destination (see
// CopyFileData).
int CopyItem(const Westring& source, const Westring& destination, bool overwrite, bool move,
             CCopyProgressWindow* progress, StdFile& descriptions, uint32_t options, const DWORD* known,
             const TSourceData* listed) {
    CUserAbortScope abortScope(UserAbortPolling);
    MarkProgressRedraw(progress);
    TSourceData data;
    bool dereference = (options & CopyOptionDereference) != 0;
    if (listed != nullptr) {
        data = *listed;
    } else {
        DWORD error = ReadSourceData(source, dereference, data);
        if (error != 0) {
            return static_cast<int>(error);
        }
    }
    if ((data.attributes & AttrReparse) == 0 && dereference) {
        // A followed link to a directory being copied stays a link.
        TSourceData own;
        TFileIdentity id;
        if (ReadSourceData(source, false, own) == 0 && (own.attributes & AttrReparse) != 0 &&
            GetFileIdentity(source, id) == 0 && IsActiveTree(id)) {
            return CopyLink(source, destination, own, overwrite, move, descriptions);
        }
    }
    if (CopyClearsReadOnly) {
        data.attributes &= ~AttrReadOnly;
    }
    if ((data.attributes & AttrReparse) != 0) {
        return CopyLink(source, destination, data, overwrite, move, descriptions);
    }
    if ((data.attributes & AttrDirectory) != 0) {
        CTreeCopy tree(progress, descriptions, options, move);
        return tree.Run(source, destination, data.write, data.attributes);
    }
    return CopyFileData(source, destination, data, overwrite, move, progress, descriptions, options, known);
}

}  // namespace

int CopyFileOrTree(const Westring& source, const Westring& destination, bool overwrite, bool move,
                   CCopyProgressWindow* progress, StdFile& descriptions, uint32_t options) {
    return CopyItem(source, destination, overwrite, move, progress, descriptions, options, nullptr, nullptr);
}

int CopyOneFile(const Westring& source, const Westring& destination, int index, int count,
                CCopyProgressWindow* progress, StdFile& descriptions, uint32_t options) {
    return CopyOneStep(source, destination, index, count, progress, descriptions, options, nullptr, false);
}

namespace {

int CopyOneStep(const Westring& source, const Westring& destination, int index, int count,
                CCopyProgressWindow* progress, StdFile& descriptions, uint32_t options, const TSourceData* listed,
                bool freshFolder) {
    CUserAbortScope abortScope(UserAbortPolling);
    ShowCopyingNames("Copying", source, destination, index, count, progress);
    DWORD destinationAttributes = 0;
    bool destinationExists = !freshFolder && ReadFileAttributes(destination, destinationAttributes) == 0;
    bool destinationIsDirectory = destinationExists && (destinationAttributes & AttrDirectory) != 0;
    bool permitted = FileOpAnswers.overwrite == OverwriteAll;
    if (FileOpAnswers.openForWrite == AnswerAll) {
        options |= CopyOptionOpenForWriting;
    }
    if (FileOpAnswers.encryption == AnswerAll) {
        options |= CopyOptionAllowDecrypted;
    }
    bool readOnlyAsked = false;
    // What was read of the destination above holds for the first attempt
    // only: a question or a retry may find it changed.
    bool fresh = true;
    for (;;) {
        if (destinationExists && !destinationIsDirectory && !permitted &&
            FileOpAnswers.overwrite == OverwriteAllOlder) {
            TTimestamp from;
            TTimestamp to;
            if (GetFileModifyTime(source, from) == 0 && GetFileModifyTime(destination, to) == 0) {
                if (!IsLater(from, to)) {
                    return 0;
                }
                permitted = true;
            }
        }
        if (permitted && destinationExists && !destinationIsDirectory && !readOnlyAsked &&
            !IsSameFile(source, destination)) {
            readOnlyAsked = true;
            fresh = false;
            StopProgress(progress);
            int go = ConfirmReplacingReadOnly(destination);
            if (go != 1) {
                return go;
            }
        }
        StartInCopyingWindow(progress);
        DWORD known = destinationExists ? destinationAttributes : INVALID_FILE_ATTRIBUTES;
        int r = CopyItem(source, destination, permitted, false, progress, descriptions, options,
                         fresh ? &known : nullptr, fresh ? listed : nullptr);
        fresh = false;
        if (r == 0) {
            return 0;
        }
        StopProgress(progress);
        if (r == ERROR_CRC || r == ErrorSectorNotFound || r == CopyResultDeclined) {
            return r;
        }
        if (r == CopyResultStop || r == RenameInterrupted) {
            return CopyResultStop;
        }
        if (r == ErrorEncryptionFailed) {
            int go =
                AskEachAnswer("Cannot encrypt destination file, copy anyway?", source, FileOpAnswers.encryption, r);
            if (go != 1) {
                return go;
            }
            options |= CopyOptionAllowDecrypted;
            continue;
        }
        if (r == CopyResultOpenForWriting) {
            int go = AskEachAnswer("File is open for writing, copy anyway?", source, FileOpAnswers.openForWrite, r);
            if (go != 1) {
                return go;
            }
            options |= CopyOptionOpenForWriting;
            continue;
        }
        if ((r == ERROR_ACCESS_DENIED || r == ERROR_FILE_EXISTS) && IsSameFile(source, destination)) {
            return RefuseSelfCopy(source, r);
        }
        destinationExists = ReadFileAttributes(destination, destinationAttributes) == 0;
        destinationIsDirectory = destinationExists && (destinationAttributes & AttrDirectory) != 0;
        if ((r == ERROR_ACCESS_DENIED || r == ERROR_FILE_EXISTS) && destinationExists && !destinationIsDirectory &&
            !permitted) {
            int answer = AskOverwrite(destination, true);
            if (answer < 0) {
                return CopyResultStop;
            }
            if (answer == 0) {
                return r;
            }
            permitted = answer == 1;
            continue;
        }
        int code = r;
        int stop = 0;
        ReportFileError(code, stop, source.Data(), destination.Data(), options);
        if (stop != 0) {
            return code;
        }
    }
}

}  // namespace

int MoveOneFile(const Westring& source, const Westring& destination, int index, int count,
                CCopyProgressWindow* progress, StdFile& descriptions, bool renameFirst, uint32_t options) {
    options &= CopyOptionSkipOnError;
    CUserAbortScope abortScope(UserAbortPolling);
    Westring shownSource = source.Right(ScreenColumns - 10);
    Westring shownDestination = destination.Right(ScreenColumns - 10);
    Westring count_ = CountText(index, count);
    if (progress != nullptr) {
        PrepareCopyingWindow("Moving", shownSource, shownDestination, count_, progress);
        progress->SetNames(shownSource, shownDestination, count > 1 ? count_ : Westring());
    }
    bool destinationExisted = FileExists(destination);
    bool permitted = FileOpAnswers.overwrite == OverwriteAll;
    for (;;) {
        int r = 0;
        if (renameFirst) {
            Utf16String from(source);
            Utf16String to(destination);
            BOOL moved = permitted && destinationExisted && !IsSameFile(source, destination)
                             ? MoveFileExW(from.Data(), to.Data(), MOVEFILE_REPLACE_EXISTING)
                             : MoveFileW(from.Data(), to.Data());
            r = moved ? 0 : static_cast<int>(GetLastError());
            if (UserAbortState == UserAbortRequested) {
                r = RenameInterrupted;
            }
            if (moved) {
                MoveDescription(source, destination, descriptions);
            }
        } else {
            StartInCopyingWindow(progress);
            r = CopyFileOrTree(source, destination, permitted, true, progress, descriptions, options);
            if (r != 0) {
                StopProgress(progress);
            }
        }
        if (r == 0 || r == ERROR_CRC || r == ErrorSectorNotFound || r == CopyResultDeclined) {
            return r;
        }
        if (r == CopyResultStop || r == RenameInterrupted) {
            return CopyResultStop;
        }
        if (r == ERROR_ACCESS_DENIED || r == ERROR_FILE_EXISTS || r == ERROR_ALREADY_EXISTS) {
            if (IsSameFile(source, destination)) {
                return RefuseSelfCopy(source, r);
            }
            DWORD sourceAttributes = 0;
            DWORD destinationAttributes = 0;
            bool destinationExists = ReadFileAttributes(destination, destinationAttributes) == 0;
            if (destinationExisted && destinationExists && ReadFileAttributes(source, sourceAttributes) == 0) {
                bool bothDirectories = (sourceAttributes & destinationAttributes & AttrDirectory) != 0 &&
                                       ((sourceAttributes | destinationAttributes) & AttrReparse) == 0;
                if (bothDirectories) {
                    // Merge entry by entry; done only when every entry moved
                    // and the source directory is gone.
                    StdFile entryDescriptions;
                    OpenDescriptionFile(AddTrailingBackslash(source) + Westring("*"), nullptr, entryDescriptions, false,
                                        false);
                    CHeldDescriptionFile held(entryDescriptions);
                    std::vector<TListedItem> items;
                    ListDirectoryItems(source, items);
                    int descriptionIndex = DescriptionFileIndex(items, entryDescriptions);
                    int failures = 0;
                    for (size_t i = 0; i < items.size(); i++) {
                        if (static_cast<int>(i) == descriptionIndex) {
                            continue;
                        }
                        int m = MoveOneFile(AddTrailingBackslash(source) + items[i].name,
                                            AddTrailingBackslash(destination) + items[i].name, 1, 1, progress,
                                            entryDescriptions, renameFirst, options);
                        if (m < 0) {
                            return CopyResultStop;
                        }
                        failures += m > 0 ? 1 : 0;
                    }
                    entryDescriptions.Close();
                    if (failures > 0) {
                        return CopyResultDeclined;
                    }
                    if (descriptionIndex >= 0) {
                        DeleteFileOrLink(AddTrailingBackslash(source) + items[descriptionIndex].name);
                    }
                    for (;;) {
                        int code = static_cast<int>(RemoveEmptyDirectory(source));
                        if (code == 0) {
                            RemoveDescription(source, &descriptions);
                            return 0;
                        }
                        if (code == ERROR_ACCESS_DENIED) {
                            return CopyResultDeclined;
                        }
                        int stop = 0;
                        ReportFileError(code, stop, source.Data(), nullptr, 0);
                        if (stop != 0) {
                            return code == -1 ? CopyResultStop : CopyResultDeclined;
                        }
                    }
                }
                // Once overwriting was allowed, a refusal is reported below.
                if (!permitted) {
                    int answer = AskOverwrite(destination, false);
                    if (answer < 0) {
                        return CopyResultStop;
                    }
                    if (answer == 0) {
                        return r;
                    }
                    int go = ConfirmReplacingReadOnly(destination);
                    if (go != 1) {
                        return go;
                    }
                    permitted = true;
                    continue;
                }
            }
        }
        int code = r;
        int stop = 0;
        ReportFileError(code, stop, source.Data(), destination.Data(), 0);
        if (stop != 0) {
            return code == -1 ? CopyResultStop : code;
        }
    }
}
