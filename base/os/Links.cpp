#include "base/os/Links.h"

#include <cstddef>
#include <cstring>

#include "base/os/CWinHandle.h"
#include "base/os/FileIdentity.h"
#include "base/os/FolderWalk.h"
#include "base/strings/Utf16String.h"
#include "platform/FolderNames.h"
#include "base/os/PathNormalizer.h"

namespace {

// The reparse data of junctions and symbolic links. Windows declares it only
// for drivers, so the system keeps its own copy of the layout. Name offsets
// and lengths are in bytes from the start of the path buffer.
struct TReparseNames {
    USHORT substituteOffset;
    USHORT substituteLength;
    USHORT printOffset;
    USHORT printLength;
};

struct TReparseData {
    ULONG tag;
    USHORT dataLength;  // bytes after the first 8
    USHORT reserved;
    TReparseNames names;
    // Junctions: the path buffer follows here. Symbolic links: 4 bytes of
    // flags, then the path buffer.
};

const ULONG MountPointTag = 0xA0000003UL;
const ULONG SymbolicLinkTag = 0xA000000CUL;
const size_t HeaderBytes = 8;
const size_t MountPointBufferAt = offsetof(TReparseData, names) + sizeof(TReparseNames);
const size_t SymbolicLinkBufferAt = MountPointBufferAt + 4;

// The substitute name of the reparse data, checked against what was read.
bool SubstituteName(const unsigned char* data, DWORD bytes, Westring& name) {
    if (bytes < MountPointBufferAt) {
        return false;
    }
    TReparseData head;
    memcpy(&head, data, sizeof head);
    size_t bufferAt;
    if (head.tag == MountPointTag) {
        bufferAt = MountPointBufferAt;
    } else if (head.tag == SymbolicLinkTag) {
        bufferAt = SymbolicLinkBufferAt;
    } else {
        return false;
    }
    size_t end = HeaderBytes + head.dataLength;
    if (end > bytes) {
        end = bytes;
    }
    size_t from = bufferAt + head.names.substituteOffset;
    size_t length = head.names.substituteLength;
    if (length % 2 != 0 || from > end || length > end - from) {
        return false;
    }
    WCHAR units[ReparseBufferSize / 2 + 1];
    memcpy(units, data + from, length);
    units[length / 2] = 0;
    name = Westring(units);
    return true;
}

const WCHAR* NtPrefix = W32TEXT("\\??\\");

}  // namespace

namespace {

// The reparse data of a link opened as itself; the handle is closed.
DWORD ReadReparseData(HANDLE h, void* buffer) {
    if (h == INVALID_HANDLE_VALUE) {
        return GetLastError();
    }
    CWinHandle link(h);
    DWORD returned = 0;
    if (!DeviceIoControl(h, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer, ReparseBufferSize, &returned, nullptr)) {
        return GetLastError();
    }
    return 0;
}

// The target that the link's reparse data names, without the "\??\" prefix;
// empty when it names none.
Westring TargetOf(HANDLE h) {
    // Aligned for the 16-bit names inside.
    ULONG data[ReparseBufferSize / sizeof(ULONG) + 1];
    memset(data, 0, sizeof data);
    if (ReadReparseData(h, data) != 0) {
        return Westring();
    }
    Westring target;
    if (!SubstituteName(reinterpret_cast<const unsigned char*>(data), ReparseBufferSize, target)) {
        return Westring();
    }
    Westring prefix(NtPrefix);
    if (target.Left(4).EqualsExact(prefix)) {
        target = target.Mid(4, 0);
    }
    return target;
}

}  // namespace

DWORD ReadReparsePoint(void* buffer, const Westring& path) {
    return ReadReparseData(CreateFileW(Utf16String(path).Data(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                       nullptr),
                           buffer);
}

Westring GetLinkTargetAt(HANDLE folder, const Westring& name) {
    return TargetOf(OpenLinkAtW(folder, Utf16String(name).Data()));
}

DWORD CopyLinkAt(HANDLE fromFolder, const Westring& name, HANDLE toFolder, const Westring& toName) {
    Westring target = GetLinkTargetAt(fromFolder, name);
    if (target.IsEmpty()) {
        DWORD error = GetLastError();
        return error != 0 ? error : ERROR_FILE_NOT_FOUND;
    }
    Utf16String wideName(name);
    HANDLE led = OpenFolderFollowingAtW(fromFolder, wideName.Data());
    BOOL directory = led != INVALID_HANDLE_VALUE ? TRUE : FALSE;
    if (led != INVALID_HANDLE_VALUE) {
        CloseHandle(led);
    }
    Utf16String wideTarget(target);
    Utf16String wideTo(toName);
    return CreateLinkAtW(toFolder, wideTo.Data(), wideTarget.Data(), directory) ? 0 : GetLastError();
}

Westring GetLinkTarget(const Westring& path) {
    Westring link = path;
    if (link.Length() > 0 && link[link.Length() - 1] == '\\') {
        link = link.DropRight(1);
    }
    if (IsUncPath(link) || !HasDrivePrefix(link)) {
        return Westring();
    }
    WCHAR root[4] = {static_cast<WCHAR>(link[0]), ':', '\\', 0};
    if (GetDriveTypeW(root) != DRIVE_FIXED) {
        return Westring();
    }
    return TargetOf(CreateFileW(Utf16String(link).Data(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

namespace {

// A junction: a new directory carrying a mount-point reparse point whose
// substitute name is \??\target (the print name empty), made as `name` in
// the open folder `folder`.
DWORD CreateJunction(CFolderWalk& folder, const Westring& link, const Westring& name, const Westring& target) {
    Utf16String linkName(link);
    Utf16String substitute(Westring(NtPrefix) + target);
    size_t substituteBytes = size_t(substitute.Units()) * 2;
    // The names with one terminating unit each.
    size_t namesBytes = substituteBytes + 2 + 2;
    size_t total = MountPointBufferAt + namesBytes;
    if (total > ReparseBufferSize) {
        return ERROR_FILENAME_EXCED_RANGE;
    }
    TFileIdentity made;
    HANDLE madeFolder = CreateFolderAtW(folder.Handle(), Utf16String(name).Data(), folder.Handle());
    if (madeFolder == INVALID_HANDLE_VALUE) {
        return GetLastError();
    }
    DWORD identified = GetHandleIdentity(madeFolder, made);
    CloseHandle(madeFolder);
    if (identified != 0) {
        return identified;
    }
    ULONG data[ReparseBufferSize / sizeof(ULONG) + 1];
    memset(data, 0, sizeof data);
    TReparseData head;
    memset(&head, 0, sizeof head);
    head.tag = MountPointTag;
    head.dataLength = static_cast<USHORT>(total - HeaderBytes);
    head.names.substituteOffset = 0;
    head.names.substituteLength = static_cast<USHORT>(substituteBytes);
    head.names.printOffset = static_cast<USHORT>(substituteBytes + 2);
    head.names.printLength = 0;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(data);
    memcpy(bytes, &head, sizeof head);
    memcpy(bytes + MountPointBufferAt, substitute.Data(), substituteBytes);

    // The reparse point goes only onto the folder just made: whatever the
    // name leads to by now is opened, and looked at before anything is set.
    DWORD error = 0;
    HANDLE h = CreateFileW(linkName.Data(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = GetLastError();
    } else {
        TFileIdentity opened;
        error = GetHandleIdentity(h, opened);
        if (error == 0 && opened != made) {
            error = ERROR_FOLDER_ITEM_CHANGED;
        }
        DWORD returned = 0;
        if (error == 0 && !DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, data, static_cast<DWORD>(total), nullptr, 0,
                                           &returned, nullptr)) {
            error = GetLastError();
        }
        CloseHandle(h);
    }
    // The folder made for the junction goes again only while its name still
    // holds that folder, removed in the folder it was made in. One that
    // cannot be told apart stays (empty, and the error says why).
    if (error != 0) {
        folder.Remove(name, made, false);
    }
    return error;
}

}  // namespace

void (*LinkFolderOpenedHook)(const Westring& folder) = nullptr;

namespace {

// Opens the folder of the link `link` once, for everything that is made or
// removed there: `name` is the link's name in it. 0 or the error.
DWORD OpenLinkFolder(const Westring& link, CFolderWalk& folder, Westring& full, Westring& name) {
    const DWORD room = 1024;
    WCHAR fullLink[room];
    DWORD n = GetFullPathNameW(Utf16String(link).Data(), room, fullLink, nullptr);
    if (n == 0 || n >= room) {
        return n == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE;
    }
    full = Westring(fullLink);
    name = ExtractFileName(full);
    if (name.IsEmpty()) {
        return ERROR_INVALID_NAME;
    }
    return folder.OpenRoot(ExtractDirectory(full));
}

}  // namespace

DWORD CreateLink(const Westring& link, const Westring& target, bool isDirectory) {
    // The link is made in its folder opened once, whatever its path leads to
    // afterwards; a relative target names a place relative to that folder,
    // and the link keeps it as it is.
    Westring full;
    Westring name;
    CFolderWalk folder;
    if (DWORD error = OpenLinkFolder(link, folder, full, name)) {
        return error;
    }
    if (LinkFolderOpenedHook != nullptr) {
        LinkFolderOpenedHook(ExtractDirectory(full));
    }
    if (isDirectory && IsDriveAbsolutePath(target)) {
        return CreateJunction(folder, full, name, target);
    }
    if (!CreateLinkAtW(folder.Handle(), Utf16String(name).Data(), Utf16String(target).Data(), isDirectory)) {
        return GetLastError();
    }
    return 0;
}

DWORD DeleteLink(const Westring& path) {
    // Looked at and removed in its folder opened once, no link followed: a
    // folder on the way swapped meanwhile leads the removal nowhere else,
    // and the entry goes only while it is the link looked at (a file or a
    // folder that took its name stays).
    Westring full;
    Westring name;
    CFolderWalk folder;
    if (DWORD error = OpenLinkFolder(path, folder, full, name)) {
        return error;
    }
    TFolderItem link;
    if (DWORD error = folder.Examine(name, link)) {
        return error;
    }
    if (!link.IsLink()) {
        return ERROR_NOT_A_REPARSE_POINT;
    }
    if (LinkFolderOpenedHook != nullptr) {
        LinkFolderOpenedHook(ExtractDirectory(full));
    }
    return folder.Remove(name, link.identity, true);
}

namespace {

bool IsAbsoluteLinkTarget(const Westring& path) {
    return (path.Length() >= 2 && path[1] == ':') || (path.Length() >= 1 && (path[0] == '\\' || path[0] == '/'));
}

}  // namespace

Westring FinalLinkTarget(const Westring& path) {
    Westring current = path;
    for (int depth = 0; depth < 32; depth++) {
        DWORD attributes = GetFileAttributesW(Utf16String(current).Data());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
            break;
        }
        Westring target = GetLinkTarget(current);
        if (target.IsEmpty()) {
            break;
        }
        current = IsAbsoluteLinkTarget(target) ? target : AddTrailingBackslash(ExtractDirectory(current)) + target;
    }
    return current;
}
