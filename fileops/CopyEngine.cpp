#include "fileops/CopyEngine.h"

#include <vector>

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
#include "fileops/CopyProgressWindow.h"
#include "fileops/CopyQuestions.h"
#include "fileops/CopyingWindow.h"
#include "fileops/DeleteWorkers.h"
#include "fileops/Descriptions.h"
#include "fileops/FileErrors.h"
#include "fileops/FileOpAnswers.h"
#include "fileops/FolderMove.h"
#include "fileops/TreeCopy.h"
#include "platform/FolderNames.h"
#include "ui/ConsoleControl.h"
#include "ui/EscapePoll.h"
#include "ui/MessageBox.h"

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
const char* const SourceChangedText = "changed since it was listed; not copied";
const char* const DestinationChangedText = "its folder was replaced meanwhile; not copied there";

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

// The source of one item: the entry `item.name` of the open folder
// `folder`, as it was examined when the operation took it. Everything the
// copy reads of it is read relative to that folder.
struct TSource {
    CFolderWalk& folder;
    const TFolderItem& item;
    // The folder the item must land in, as the command opened and checked
    // it; null where the destination's folder is taken as named.
    const TFileIdentity* destinationFolder = nullptr;

    Westring Path() const { return folder.PathOf(item.name); }
    const Westring& Name() const { return item.name; }
};

// A source read through another name than the one examined: its identity
// is not the one the operation took.
const int SourceReplaced = -4;
// The destination's name holds another entry than the one the answer to
// "Overwrite?" covered (or none): it stays, and is asked about again.
const int DestinationReplaced = -5;
// A folder stands at the name a file or a link would take: no answer makes
// that happen (RefuseReplacingOtherKind).
const int FolderInTheWay = -6;

TSourceData DataOf(const TFolderItem& item) {
    TSourceData data;
    data.attributes = item.attributes;
    data.creation = item.lastWrite;
    data.access = item.lastWrite;
    data.write = item.lastWrite;
    data.size = item.size;
    return data;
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

// The folder a file is copied into (or out of), opened once: the copy is
// made, given its owner and attributes and put in place relative to it, so
// that nothing the copy made is reached by its full name again, where
// another program may have put something else meanwhile.
class COpenedFolder {
public:
    // Opens the folder that holds `path` (links on the way followed: it is
    // where the user named); with `expected` it must be that folder (the one
    // the command opened and checked), else ERROR_FOLDER_ITEM_CHANGED. 0 or
    // the error.
    DWORD Open(const Westring& path, const TFileIdentity* expected = nullptr) {
        Westring full = path;
        if (NormalizePath(full, nullptr) != 0) {
            return ERROR_INVALID_NAME;
        }
        Westring folder = DirectoryPart(full);
        name = full.Mid(folder.Length(), 0);
        if (folder.IsEmpty() || name.IsEmpty()) {
            return ERROR_INVALID_NAME;
        }
        DWORD error = walk.OpenRoot(folder, expected);
        return error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error;
    }
    // Once Open gave 0.
    HANDLE Handle() const { return walk.Handle(); }

    // Held as a walk: the description line of what is put here is written
    // relative to it too.
    CFolderWalk walk;
    Westring name;  // the entry the path names in it
};

// Removes what a failed copy left under its temporary name in `folder`,
// while it is the file found there.
void RemoveTemporaryAt(HANDLE folder, const Westring& temp) {
    Utf16String wide(temp);
    FOLDER_ITEM left;
    if (GetFolderItemW(folder, wide.Data(), &left)) {
        RemoveFolderItemAsW(folder, wide.Data(), &left, TRUE);
    }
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

// A source another program writes to: it opens while others may only read
// fails with a sharing violation, and opens while others may write. The
// first open is made in its open folder (a link to follow: by name), so a
// source nobody writes is never opened by its name again.
bool IsOpenForWriting(const TSource& source, bool follow) {
    StdFile probe;
    if (follow) {
        if (probe.Open(source.Path(), StdFile::ModeRead, StdFile::ShareRead) != ERROR_SHARING_VIOLATION) {
            return false;
        }
    } else {
        HANDLE in = OpenFileAtW(source.folder.Handle(), Utf16String(source.Name()).Data());
        if (in != INVALID_HANDLE_VALUE) {
            CloseHandle(in);
            return false;
        }
        if (GetLastError() != ERROR_SHARING_VIOLATION) {
            return false;
        }
    }
    return probe.Open(source.Path(), StdFile::ModeRead, StdFile::ShareReadWrite) == 0;
}

// Whether the source's name in its folder still holds the entry examined
// (the link itself, when it is followed).
bool StillTheSource(const TSource& source) {
    TFolderItem now;
    return source.folder.Examine(source.Name(), now) == 0 && now.identity == source.item.identity &&
           now.IsLink() == source.item.IsLink();
}

// The own copy loop: the source into `target`, a new temporary file of the
// open folder `folder` (a move gives it the source's owner), or with a null
// folder into the character device `device`, opened by the caller (who keeps
// it) and written as it is. The source is opened relative to
// its folder and read only while it is the file examined; with `follow` the
// link examined is followed (the user asked to dereference). 0, -1, 0x10001,
// SourceReplaced or the error; a temporary file is left to the caller.
int CopyWithOwnLoop(const TSource& source, bool follow, HANDLE folder, const Westring& target,
                    CCopyProgressWindow* progress, uint32_t options, bool move, HANDLE deviceOut = nullptr) {
    const bool device = folder == nullptr;
    Utf16String name(source.Name());
    Utf16String to(target);
    bool sharedOpen = (options & CopyOptionOpenForWriting) != 0;
    HANDLE in = follow ? INVALID_HANDLE_VALUE : OpenFileAtW(source.folder.Handle(), name.Data());
    if (in == INVALID_HANDLE_VALUE && (follow || GetLastError() == ERROR_SHARING_VIOLATION)) {
        // Share modes (a file others write, on Windows) and a link to
        // follow are opened by name: the handle is checked below.
        Utf16String from(source.Path());
        in = CreateFileW(from.Data(), GENERIC_READ, sharedOpen ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ,
                         nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (in == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION && !sharedOpen) {
            in = CreateFileW(from.Data(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
            if (in != INVALID_HANDLE_VALUE) {
                CloseHandle(in);
                return CopyResultOpenForWriting;
            }
        }
    }
    if (in == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_STOPPED_ON_SYMLINK ? SourceReplaced : static_cast<int>(error);
    }
    TFileIdentity opened;
    if (!follow && (GetHandleIdentity(in, opened) != 0 || opened != source.item.identity)) {
        CloseHandle(in);
        return SourceReplaced;
    }
    // A followed link is read only while its path still leads through the
    // folder examined to the link examined.
    if (follow && (!StillAtItsPath(source.folder) || !StillTheSource(source))) {
        CloseHandle(in);
        return SourceReplaced;
    }
    // The state the copy is checked against: the file's as it was opened.
    TSourceData data;
    if (ReadHandleData(in, data) != 0) {
        DWORD error = GetLastError();
        CloseHandle(in);
        return static_cast<int>(error);
    }
    HANDLE out = device ? deviceOut : CreateFileAtW(folder, to.Data(), CREATE_NEW);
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
            if (!AskRetry(code, source.Path(), nullptr, options, progress)) {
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
        // A source time of 0 (1601, or before it) is a time too, never
        // SetFileTime's "leave this one as it is".
        const FILETIME creation = SettableFileTime(data.creation);
        const FILETIME access = SettableFileTime(data.access);
        const FILETIME write = SettableFileTime(data.write);
        if (result == 0 && !SetFileTime(out, &creation, &access, &write)) {
            result = static_cast<int>(GetLastError());
        }
        if (result == 0 && move) {
            TakeOwnerFromW(out, in);
        }
    }
    CloseHandle(in);
    if (!device && !CloseHandle(out) && result == 0) {
        result = static_cast<int>(GetLastError());
    }
    return result;
}

// The destination opened as a character device: opened once, relative to
// its folder with no link followed at its name, and judged on the handle.
// INVALID_HANDLE_VALUE when it is anything else (or cannot be opened so):
// it is then copied to as a file is, through a temporary file put in place.
HANDLE OpenDestinationDevice(const Westring& destination, const TFileIdentity* expected) {
    COpenedFolder at;
    if (at.Open(destination, expected) != 0) {
        return INVALID_HANDLE_VALUE;
    }
    HANDLE opened = CreateFileAtW(at.Handle(), Utf16String(at.name).Data(), OPEN_EXISTING);
    if (opened != INVALID_HANDLE_VALUE && GetFileType(opened) != FILE_TYPE_CHAR) {
        CloseHandle(opened);
        opened = INVALID_HANDLE_VALUE;
    }
    return opened;
}

// The same file, unchanged: identity, size and last write.
bool SameStamp(const TFolderItem& a, const TFolderItem& b) {
    return a.identity == b.identity && a.size == b.size && CompareFileTime(&a.lastWrite, &b.lastWrite) == 0;
}

// A file with more than one name, met by the running move: the name it first
// arrived under. A later name of the same file becomes another name of that
// one, so the moved set keeps its hard links.
struct TMovedLink {
    TFileIdentity identity;  // the source file
    Westring destination;
    TFileIdentity copy;      // the file the move made there
};
std::vector<TMovedLink> MovedLinks;

const int NotLinked = -3;

// The destination `name` of the open folder `into` made another name of a
// file this move already brought over: 0 done, NotLinked when it must be
// copied instead (first name met, the first copy changed, or a destination
// in the way).
int LinkToMovedName(const COpenedFolder& into, const Westring& destination, const TFolderItem& stamp) {
    const TMovedLink* found = nullptr;
    for (const TMovedLink& link : MovedLinks) {
        if (link.identity == stamp.identity) {
            found = &link;
        }
    }
    if (found == nullptr) {
        return NotLinked;
    }
    Utf16String existing(found->destination);
    Westring temp;
    DWORD error = 0;
    for (int attempt = 0; attempt < TemporaryNameAttempts; attempt++) {
        temp = ExtractFileName(TemporaryName(destination));
        Utf16String wide(temp);
        error = CreateHardLinkAtW(into.Handle(), wide.Data(), existing.Data()) ? 0 : GetLastError();
        if (!IsNameTaken(error)) {
            break;
        }
    }
    if (error != 0) {
        return NotLinked;
    }
    // The earlier name is reached by its path: what was linked must be the
    // copy the move made there, unchanged, or it is not taken.
    Utf16String wideTemp(temp);
    FOLDER_ITEM linked;
    if (!GetFolderItemW(into.Handle(), wideTemp.Data(), &linked) || FolderItemOf(linked).identity != found->copy ||
        linked.size != stamp.size || CompareFileTime(&linked.lastWrite, &stamp.lastWrite) != 0) {
        RemoveTemporaryAt(into.Handle(), temp);
        return NotLinked;
    }
    Utf16String wideName(into.name);
    if (!RenameFolderItemW(into.Handle(), wideTemp.Data(), wideName.Data(), FALSE)) {
        RemoveTemporaryAt(into.Handle(), temp);
        return NotLinked;
    }
    return 0;
}

// The moved source's removal once its copy is in place, relative to its
// open folder: kept, and said so, when another program replaced or changed
// it meanwhile (what was copied is no longer what the name holds). A
// read-only source goes without the delete question: the user moved it, he
// did not ask to delete it.
int RemoveMovedSource(const TSource& source, CCopyProgressWindow* progress, StdFile& descriptions) {
    TFolderItem now;
    DWORD error = source.folder.Examine(source.Name(), now);
    if (error == 0) {
        error = SameStamp(now, source.item) ? source.folder.Remove(source.Name(), source.item.identity, true)
                                            : static_cast<DWORD>(ERROR_FOLDER_ITEM_CHANGED);
    }
    if (error == 0 || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        // The file went with the move (or was gone already): its line goes
        // from the folder it left, as it went into the folder it reached.
        RemoveDescription(source.folder, source.Name(), &descriptions);
        return 0;
    }
    StopProgress(progress);
    if (error != 0 && error != ERROR_FOLDER_ITEM_CHANGED) {
        int code = static_cast<int>(error);
        int stop = 0;
        ReportFileError(code, stop, source.Path().Data(), nullptr, 0);
        return code == -1 ? CopyResultStop : CopyResultDeclined;
    }
    unsigned key = ShowMessageBox(source.Name() + Westring(" changed during the move; kept"), source.Path(),
                                  MessageBoxOkCancel);
    return key == 27 ? CopyResultStop : CopyResultDeclined;
}

// The platform's copy of a file between open folders: the source's entry
// (its link followed when `follow`) into the new file `temp` of `into`,
// which a move gives the source's owner. The source's name must hold the
// entry examined when the copy opens it (a file put there once it is open is
// not what is read; a moved source is checked again before its removal).
// 0, -1, SourceReplaced or the error.
int CopyWithPlatform(const TSource& source, bool follow, const COpenedFolder& into, const Westring& temp,
                     CCopyProgressWindow* progress, uint32_t options, bool move, bool& retry) {
    Utf16String fromName(source.Name());
    Utf16String toName(temp);
    DWORD flags = (follow ? FOLDER_COPY_FOLLOW_SOURCE : 0) | (move ? FOLDER_COPY_KEEP_OWNER : 0) |
                  ((options & CopyOptionAllowDecrypted) != 0 ? FOLDER_COPY_ALLOW_DECRYPTED : 0);
    retry = false;
    if (!StillTheSource(source)) {
        return SourceReplaced;
    }
    int copied = CopyWithProgress(progress, [&](LPPROGRESS_ROUTINE routine, LPVOID data, LPBOOL cancel) {
        return CopyFileAtW(source.folder.Handle(), fromName.Data(), into.Handle(), toName.Data(), routine, data, cancel,
                           flags);
    });
    if (copied <= 0) {
        return copied;
    }
    DWORD error = static_cast<DWORD>(copied);
    if (IsNameTaken(error)) {
        return static_cast<int>(error);
    }
    RemoveTemporaryAt(into.Handle(), temp);
    if (error == ERROR_CRC || error == ErrorSectorNotFound) {
        int code = static_cast<int>(error);
        retry = AskRetry(code, source.Path(), nullptr, options, progress);
        return code == -1 ? CopyResultStop : static_cast<int>(error);
    }
    // A link where the file was: no longer the file the copy was asked for.
    return error == ERROR_STOPPED_ON_SYMLINK ? SourceReplaced : static_cast<int>(error);
}

// Whether the destination is the source itself, by identity (what a
// followed link leads to, by its path: only a refusal follows).
bool IsSourceItself(const TSource& source, bool follow, const Westring& destination) {
    if (follow) {
        return IsSameFile(source.Path(), destination);
    }
    TFileIdentity there;
    return GetFileIdentity(destination, there) == 0 && there == source.item.identity;
}

// Puts the temporary `temp` of the open folder at `name`: in the place of
// the file `agreed` (what the user's answer covered) and of nothing else,
// or with `overwrite` alone in the place of any file, else only at a free
// name.
BOOL PlaceOver(HANDLE folder, LPCWSTR temp, LPCWSTR name, bool overwrite, const TFileIdentity* agreed) {
    if (overwrite && agreed != nullptr) {
        const FOLDER_ITEM replaced = FolderItemOfIdentity(*agreed);
        return MoveFolderItemOverW(folder, temp, folder, name, &replaced);
    }
    return RenameFolderItemW(folder, temp, name, overwrite ? TRUE : FALSE);
}

// What a failed PlaceOver of `temp` in `folder` gives the copy: a name that
// no longer holds the file agreed to is asked about again
// (DestinationReplaced). The temporary goes, unless the names could not be
// put back as they were: what stands at the temporary name then may be the
// file the copy was to replace, and stays.
int PlaceFailure(HANDLE folder, const Westring& temp, const TFileIdentity* agreed) {
    const DWORD error = GetLastError();
    if (error != ERROR_FOLDER_ITEM_NOT_RESTORED) {
        RemoveTemporaryAt(folder, temp);
    }
    if (agreed != nullptr && error == ERROR_FOLDER_ITEM_CHANGED) {
        return DestinationReplaced;
    }
    return static_cast<int>(IsNameTaken(error) ? ERROR_FILE_EXISTS : error);
}

// One file: into a temporary file beside the destination, then in place.
// `known` is the destination's attributes as the caller has just read them
// (INVALID_FILE_ATTRIBUTES when there is none), null when not read: a small
// file costs little more than its own copy, so nothing is asked twice. With
// `follow` the source is the link examined, followed once at its folder.
int CopyFileData(const TSource& source, bool follow, const Westring& destination, const TSourceData& data,
                 bool overwrite, bool move, CCopyProgressWindow* progress, StdFile& descriptions, uint32_t options,
                 const DWORD* known, const TFileIdentity* agreed) {
    DWORD old = INVALID_FILE_ATTRIBUTES;
    TFolderItem there;
    if (known != nullptr) {
        old = *known;
    } else if (ExamineDestination(destination, source.destinationFolder, there) == 0) {
        old = there.attributes;
    }
    if (old != INVALID_FILE_ATTRIBUTES) {
        // Only an existing name can be a device, which is written as it is;
        // a link there is not followed to one.
        HANDLE device =
            (old & AttrDirectory) == 0 ? OpenDestinationDevice(destination, source.destinationFolder) : INVALID_HANDLE_VALUE;
        if (device != INVALID_HANDLE_VALUE) {
            int r = CopyWithOwnLoop(source, follow, nullptr, destination, progress, options, false, device);
            if (!CloseHandle(device) && r == 0) {
                r = static_cast<int>(GetLastError());
            }
            return r == SourceReplaced ? SourceChanged(source.Path(), progress) : r;
        }
        bool self = IsSourceItself(source, follow, destination);
        if (!self && (old & AttrDirectory) != 0) {
            return FolderInTheWay;
        }
        if (self || !overwrite) {
            return self ? ERROR_ACCESS_DENIED : ERROR_FILE_EXISTS;
        }
    }
    // A probe of share modes (Windows): it opens and closes, nothing more.
    if ((options & CopyOptionOpenForWriting) == 0 && IsOpenForWriting(source, follow)) {
        return CopyResultOpenForWriting;
    }
    // Everything below acts relative to the folders opened: the copy is
    // made, owned, given its attributes and put in place in the folder the
    // destination named, and the source read from the folder it was in.
    COpenedFolder into;
    DWORD opened = into.Open(destination, source.destinationFolder);
    if (opened == ERROR_FOLDER_ITEM_CHANGED) {
        return DestinationChanged(destination, progress);
    }
    if (opened != 0) {
        return static_cast<int>(opened);
    }
    RemoveStaleTemporaryFiles(into.walk);
    if (move && !MovedLinks.empty() && LinkToMovedName(into, destination, source.item) == 0) {
        // A later name of a file already moved (its count of names has
        // dropped with the names moved before it).
        CopyDescription(source.folder, source.Name(), into.walk, into.name, descriptions);
        return RemoveMovedSource(source, progress, descriptions);
    }
    bool platform = CopyFileExEntry() != nullptr;
    Westring temp;
    int result = 0;
    for (int attempt = 0; attempt < TemporaryNameAttempts; attempt++) {
        temp = ExtractFileName(TemporaryName(destination));
        bool retry = false;
        if (platform) {
            result = CopyWithPlatform(source, follow, into, temp, progress, options, move, retry);
        } else {
            result = CopyWithOwnLoop(source, follow, into.Handle(), temp, progress, options, move);
            if (result != 0 && !IsNameTaken(static_cast<DWORD>(result))) {
                RemoveTemporaryAt(into.Handle(), temp);
            }
        }
        if (result > 0 && IsNameTaken(static_cast<DWORD>(result))) {
            continue;  // someone else's file has that name: take another
        }
        if (!retry) {
            break;
        }
    }
    if (result == SourceReplaced) {
        return SourceChanged(source.Path(), progress);
    }
    if (result == ERROR_BAD_FILE_TYPE) {
        return RefuseSpecialFile(source.Path(), progress, options);
    }
    if (result != 0) {
        return result;
    }
    // The platform's routine carries the source's attributes over; they are
    // written again only where they differ from what it gave: a read-only
    // bit dropped, or a hidden bit the new name may not imply.
    bool carried = platform && !CopyClearsReadOnly && (data.attributes & FILE_ATTRIBUTE_HIDDEN) == 0;
    if (!carried) {
        TakeAttributes(into.Handle(), temp,
                       CopyClearsReadOnly ? data.attributes & ~AttrReadOnly : data.attributes);
    }
    Utf16String wideTemp(temp);
    Utf16String wideName(into.name);
    if (!PlaceOver(into.Handle(), wideTemp.Data(), wideName.Data(), overwrite, agreed)) {
        return PlaceFailure(into.Handle(), temp, agreed);
    }
    CopyDescription(source.folder, source.Name(), into.walk, into.name, descriptions);
    if (!move) {
        return 0;
    }
    FOLDER_ITEM placed;
    if (source.item.links > 1 && GetFolderItemW(into.Handle(), wideName.Data(), &placed)) {
        MovedLinks.push_back({source.item.identity, destination, FolderItemOf(placed).identity});
    }
    return RemoveMovedSource(source, progress, descriptions);
}

// A link copied as a link: read relative to its folder, made and put in
// place relative to the destination's.
int CopyLink(const TSource& source, const Westring& destination, bool overwrite, bool move, StdFile& descriptions,
             const TFileIdentity* agreed) {
    TFolderItem there;
    if (ExamineDestination(destination, source.destinationFolder, there) == 0) {
        if (there.IsFolder()) {
            return FolderInTheWay;
        }
        if (!overwrite) {
            return ERROR_FILE_EXISTS;
        }
    }
    COpenedFolder into;
    DWORD opened = into.Open(destination, source.destinationFolder);
    if (opened == ERROR_FOLDER_ITEM_CHANGED) {
        return DestinationChanged(destination, nullptr);
    }
    if (opened != 0) {
        return static_cast<int>(opened);
    }
    if (!StillTheSource(source)) {
        return SourceChanged(source.Path(), nullptr);
    }
    Westring temp;
    int error = 0;
    for (int attempt = 0; attempt < TemporaryNameAttempts; attempt++) {
        temp = ExtractFileName(TemporaryName(destination));
        error = static_cast<int>(CopyLinkAt(source.folder.Handle(), source.Name(), into.Handle(), temp));
        if (error <= 0 || !IsNameTaken(static_cast<DWORD>(error))) {
            break;
        }
    }
    if (error != 0) {
        return error;
    }
    Utf16String wideTemp(temp);
    Utf16String wideName(into.name);
    if (!PlaceOver(into.Handle(), wideTemp.Data(), wideName.Data(), overwrite, agreed)) {
        return PlaceFailure(into.Handle(), temp, agreed);
    }
    CopyDescription(source.folder, source.Name(), into.walk, into.name, descriptions);
    if (move) {
        if (source.folder.Remove(source.Name(), source.item.identity, true) != 0) {
            return CopyResultDeclined;
        }
        RemoveDescription(source.folder, source.Name(), &descriptions);
    }
    return 0;
}

bool IsActiveTree(const TFileIdentity& id) {
    for (const TFileIdentity& tree : ActiveCopyTrees()) {
        if (tree == id) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<TFileIdentity>& ActiveCopyTrees() {
    static std::vector<TFileIdentity> trees;
    return trees;
}

void DeleteCopyingWindow() {
    CloseCopyingWindow();
    MovedLinks.clear();  // the operation ended
}

namespace {

// One item of an open folder, as examined: a file, a link (as itself, or
// followed once where the user asked to dereference) or a tree. `known` is
// what the caller knows of the destination (see CopyFileData).
int CopyItem(const TSource& source, const Westring& destination, bool overwrite, bool move,
             CCopyProgressWindow* progress, StdFile& descriptions, uint32_t options, const DWORD* known,
             const TFileIdentity* agreed = nullptr) {
    CUserAbortScope abortScope(UserAbortPolling);
    MarkProgressRedraw(progress);
    const TFolderItem& item = source.item;
    TSourceData data = DataOf(item);
    if (CopyClearsReadOnly) {
        data.attributes &= ~AttrReadOnly;
    }
    if (item.IsLink() && (options & CopyOptionDereference) != 0) {
        Utf16String wide(item.name);
        HANDLE led = OpenFolderFollowingAtW(source.folder.Handle(), wide.Data());
        if (led == INVALID_HANDLE_VALUE) {
            DWORD error = GetLastError();
            // A link to a file: copied from what it leads to, followed once
            // at its own folder.
            return error == ERROR_DIRECTORY ? CopyFileData(source, true, destination, data, overwrite, move, progress,
                                                           descriptions, options, known, agreed)
                                            : static_cast<int>(error);
        }
        TFileIdentity identity;
        BY_HANDLE_FILE_INFORMATION info;
        DWORD error = GetHandleIdentity(led, identity);
        if (error == 0 && !GetFileInformationByHandle(led, &info)) {
            error = GetLastError();
        }
        CloseHandle(led);
        if (error != 0) {
            return static_cast<int>(error);
        }
        // A followed link to a directory being copied stays a link.
        if (IsActiveTree(identity)) {
            return CopyLink(source, destination, overwrite, move, descriptions, agreed);
        }
        CTreeCopy tree(progress, descriptions, options, move);
        return tree.RunAt(source.folder, item.name, identity, true, destination, info.ftLastWriteTime,
                          info.dwFileAttributes, source.destinationFolder);
    }
    if (item.IsLink()) {
        return CopyLink(source, destination, overwrite, move, descriptions, agreed);
    }
    if (item.IsFolder()) {
        CTreeCopy tree(progress, descriptions, options, move);
        return tree.RunAt(source.folder, item.name, item.identity, false, destination, item.lastWrite,
                          data.attributes, source.destinationFolder);
    }
    return CopyFileData(source, false, destination, data, overwrite, move, progress, descriptions, options, known,
                        agreed);
}

// A drive's root, copied as a tree by its path.
int CopyRootTree(const Westring& path, const Westring& destination, bool move, CCopyProgressWindow* progress,
                 StdFile& descriptions, uint32_t options) {
    WIN32_FILE_ATTRIBUTE_DATA info;
    Utf16String wide(path);
    if (!GetFileAttributesExW(wide.Data(), GetFileExInfoStandard, &info)) {
        return static_cast<int>(GetLastError());
    }
    CTreeCopy tree(progress, descriptions, options, move);
    return tree.Run(path, destination, info.ftLastWriteTime, info.dwFileAttributes);
}

int CopyOneStep(const TSource& source, const Westring& destination, int index, int count,
                CCopyProgressWindow* progress, StdFile& descriptions, uint32_t options);
int MoveByCopy(const TSource& source, const Westring& destination, int index, int count,
               CCopyProgressWindow* progress, StdFile& descriptions, uint32_t options);

}  // namespace

int DestinationChanged(const Westring& destination, CCopyProgressWindow* progress) {
    StopProgress(progress);
    AddSkippedCopy(destination, Westring(DestinationChangedText));
    StartProgress(progress);
    return CopyResultDeclined;
}

int SourceChanged(const Westring& source, CCopyProgressWindow* progress) {
    StopProgress(progress);
    AddSkippedCopy(source, Westring(SourceChangedText));
    StartProgress(progress);
    return CopyResultDeclined;
}

int AskToReplaceByMove(const TFolderItem& there, const Westring& destination, int refused) {
    int answer = AskOverwrite(destination, false);
    if (answer < 0) {
        return CopyResultStop;
    }
    if (answer == 0) {
        return refused;
    }
    return ConfirmReplacingReadOnly(there, destination);
}

int CopyFileOrTree(const Westring& source, const Westring& destination, bool overwrite, bool move,
                   CCopyProgressWindow* progress, StdFile& descriptions, uint32_t options) {
    CFolderWalk folder;
    TFolderItem item;
    DWORD error = OpenCopySource(source, folder, item);
    if (error != 0) {
        return static_cast<int>(error);
    }
    if (item.name.IsEmpty()) {
        return CopyRootTree(source, destination, move, progress, descriptions, options);
    }
    const int r =
        CopyItem(TSource{folder, item}, destination, overwrite, move, progress, descriptions, options, nullptr);
    return r == FolderInTheWay ? ERROR_ACCESS_DENIED : r;
}

int CopyOneFile(const Westring& source, const Westring& destination, int index, int count,
                CCopyProgressWindow* progress, StdFile& descriptions, uint32_t options) {
    CFolderWalk folder;
    TFolderItem item;
    DWORD error = OpenCopySource(source, folder, item);
    if (error == 0 && !item.name.IsEmpty()) {
        return CopyOneStep(TSource{folder, item}, destination, index, count, progress, descriptions, options);
    }
    if (error == 0) {
        return CopyRootTree(source, destination, false, progress, descriptions, options);
    }
    int code = static_cast<int>(error);
    int stop = 0;
    ReportFileError(code, stop, source.Data(), destination.Data(), options);
    return code == -1 ? CopyResultStop : code;
}

int CopyFolderEntry(CFolderWalk& from, const TFolderItem& listed, const Westring& destination, int index, int count,
                    CCopyProgressWindow* progress, StdFile& descriptions, uint32_t options,
                    const TFileIdentity* destinationFolder) {
    return CopyOneStep(TSource{from, listed, destinationFolder}, destination, index, count, progress, descriptions,
                       options);
}

int MoveFolderEntry(CFolderWalk& from, const TFolderItem& listed, const Westring& destination, int index, int count,
                    CCopyProgressWindow* progress, StdFile& descriptions, uint32_t options,
                    const TFileIdentity* destinationFolder) {
    return MoveByCopy(TSource{from, listed, destinationFolder}, destination, index, count, progress, descriptions,
                      options & CopyOptionSkipOnError);
}

namespace {

int CopyOneStep(const TSource& source, const Westring& destination, int index, int count,
                CCopyProgressWindow* progress, StdFile& descriptions, uint32_t options) {
    CUserAbortScope abortScope(UserAbortPolling);
    const Westring sourcePath = source.Path();
    if (progress != nullptr) {
        // Without a progress window the copy shows nothing (a script's, say).
        ShowCopyingNames("Copying", sourcePath, destination, index, count, progress);
    }
    // The destination is judged as it stands in its folder (the one the
    // command opened, when it did), its link not followed: what is judged is
    // what the copy replaces.
    TFolderItem there;
    bool destinationExists = ExamineDestination(destination, source.destinationFolder, there) == 0;
    bool destinationIsDirectory = destinationExists && there.IsFolder();
    bool permitted = FileOpAnswers.overwrite == OverwriteAll;
    if (FileOpAnswers.openForWrite == AnswerAll) {
        options |= CopyOptionOpenForWriting;
    }
    if (FileOpAnswers.encryption == AnswerAll) {
        options |= CopyOptionAllowDecrypted;
    }
    const bool follow = source.item.IsLink() && (options & CopyOptionDereference) != 0;
    bool readOnlyAsked = false;
    // What was read of the destination above holds for the first attempt
    // only: a question or a retry may find it changed.
    bool fresh = true;
    for (;;) {
        if (destinationExists && !destinationIsDirectory && !permitted &&
            FileOpAnswers.overwrite == OverwriteAllOlder) {
            TTimestamp from = TTimestamp::FromFileTime(source.item.lastWrite);
            TTimestamp to = TTimestamp::FromFileTime(there.lastWrite);
            if (!follow || GetFileModifyTime(sourcePath, from) == 0) {
                if (!IsLater(from, to)) {
                    return 0;
                }
                permitted = true;
            }
        }
        if (permitted && destinationExists && !destinationIsDirectory && !readOnlyAsked &&
            !IsSourceItself(source, follow, destination)) {
            readOnlyAsked = true;
            fresh = false;
            StopProgress(progress);
            int go = ConfirmReplacingReadOnly(there, destination);
            if (go != 1) {
                return go;
            }
        }
        StartInCopyingWindow(progress);
        DWORD known = destinationExists ? there.attributes : INVALID_FILE_ATTRIBUTES;
        // The answer covers the file examined before it, and only that one.
        const TFileIdentity agreed = there.identity;
        const bool replace = permitted && destinationExists;
        int r = CopyItem(source, destination, replace, false, progress, descriptions, options,
                         fresh ? &known : nullptr, replace ? &agreed : nullptr);
        fresh = false;
        if (r == 0) {
            return 0;
        }
        StopProgress(progress);
        if (r == DestinationReplaced || (r == ERROR_FILE_EXISTS && permitted && !replace)) {
            // Another file took the name while the question was open (or
            // since the answer): looked at and asked about afresh.
            destinationExists = ExamineDestination(destination, source.destinationFolder, there) == 0;
            destinationIsDirectory = destinationExists && there.IsFolder();
            permitted = FileOpAnswers.overwrite == OverwriteAll;
            readOnlyAsked = false;
            if (!destinationExists || destinationIsDirectory || permitted ||
                FileOpAnswers.overwrite == OverwriteAllOlder) {
                continue;
            }
            r = ERROR_FILE_EXISTS;
        }
        if (r == ERROR_CRC || r == ErrorSectorNotFound || r == CopyResultDeclined) {
            return r;
        }
        if (r == FolderInTheWay) {
            return RefuseReplacingOtherKind(true, destination, ERROR_ACCESS_DENIED, progress);
        }
        if (r == CopyResultStop || r == RenameInterrupted) {
            return CopyResultStop;
        }
        if (r == ErrorEncryptionFailed) {
            int go =
                AskEachAnswer("Cannot encrypt destination file, copy anyway?", sourcePath, FileOpAnswers.encryption, r);
            if (go != 1) {
                return go;
            }
            options |= CopyOptionAllowDecrypted;
            continue;
        }
        if (r == CopyResultOpenForWriting) {
            int go = AskEachAnswer("File is open for writing, copy anyway?", sourcePath, FileOpAnswers.openForWrite, r);
            if (go != 1) {
                return go;
            }
            options |= CopyOptionOpenForWriting;
            continue;
        }
        if ((r == ERROR_ACCESS_DENIED || r == ERROR_FILE_EXISTS) && IsSourceItself(source, follow, destination)) {
            return RefuseSelfCopy(sourcePath, r);
        }
        destinationExists = ExamineDestination(destination, source.destinationFolder, there) == 0;
        destinationIsDirectory = destinationExists && there.IsFolder();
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
        ReportFileError(code, stop, sourcePath.Data(), destination.Data(), options);
        if (stop != 0) {
            return code;
        }
    }
}

// A move across volumes: the source copied from its open folder and removed
// there once its copy is in place.
int MoveByCopy(const TSource& source, const Westring& destination, int index, int count,
               CCopyProgressWindow* progress, StdFile& descriptions, uint32_t options) {
    CUserAbortScope abortScope(UserAbortPolling);
    const Westring sourcePath = source.Path();
    if (progress != nullptr) {
        ShowCopyingNames("Moving", sourcePath, destination, index, count, progress);
    }
    TFolderItem there;
    bool destinationExisted = ExamineDestination(destination, source.destinationFolder, there) == 0;
    bool permitted = FileOpAnswers.overwrite == OverwriteAll;
    for (;;) {
        StartInCopyingWindow(progress);
        // The answer covers the file examined before it, and only that one.
        const TFileIdentity agreed = there.identity;
        const bool replace = permitted && destinationExisted;
        int r = CopyItem(source, destination, replace, true, progress, descriptions, options, nullptr,
                         replace ? &agreed : nullptr);
        if (r != 0) {
            StopProgress(progress);
        }
        if (r == DestinationReplaced || (r == ERROR_FILE_EXISTS && permitted && !replace)) {
            // Another file took the name meanwhile: asked about afresh.
            destinationExisted = ExamineDestination(destination, source.destinationFolder, there) == 0;
            permitted = FileOpAnswers.overwrite == OverwriteAll;
            if (!destinationExisted || permitted) {
                continue;
            }
            r = ERROR_FILE_EXISTS;
        }
        if (r == 0 || r == ERROR_CRC || r == ErrorSectorNotFound || r == CopyResultDeclined) {
            return r;
        }
        if (r == FolderInTheWay) {
            return RefuseReplacingOtherKind(true, destination, ERROR_ACCESS_DENIED, progress);
        }
        if (r == CopyResultStop) {
            return CopyResultStop;
        }
        if (r == ERROR_ACCESS_DENIED || r == ERROR_FILE_EXISTS || r == ERROR_ALREADY_EXISTS) {
            if (IsSourceItself(source, false, destination)) {
                return RefuseSelfCopy(sourcePath, r);
            }
            // Once overwriting was allowed, a refusal is reported below.
            if (destinationExisted && !permitted &&
                ExamineDestination(destination, source.destinationFolder, there) == 0) {
                int go = AskToReplaceByMove(there, destination, r);
                if (go != 1) {
                    return go;
                }
                permitted = true;
                continue;
            }
        }
        int code = r;
        int stop = 0;
        ReportFileError(code, stop, sourcePath.Data(), destination.Data(), 0);
        if (stop != 0) {
            return code == -1 ? CopyResultStop : code;
        }
    }
}

}  // namespace
