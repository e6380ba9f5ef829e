/*
 * Identifies files by volume and index rather than by path, so two paths to one file compare
 * equal. GetFileIdentity opens the path and passes the handle to GetHandleIdentity, which asks
 * GetHandleItemW first and falls back to GetFileInformationByHandle. IsSameFile and PathLiesInside
 * build on these calls. Errors are Win32 codes, with 0 meaning success.
 */
#include "base/os/FileIdentity.h"

#include "base/os/PathNormalizer.h"
#include "base/strings/Utf16String.h"
#include "platform/win32.h"

DWORD GetFileIdentity(const Westring& path, TFileIdentity& identity) {
    Utf16String wide(path);
    // No data access is asked for: only the identity is read, so a file that
    // may not be read still answers.
    HANDLE handle = CreateFileW(wide.Data(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return GetLastError();
    }
    DWORD error = GetHandleIdentity(handle, identity);
    CloseHandle(handle);
    return error;
}

TFileIdentity IdentityOf(const FOLDER_ITEM& item) {
    TFileIdentity identity;
    identity.volume = item.volume;
    identity.index = item.index;
    identity.owner = item.owner;
    identity.mark = item.mark;
    return identity;
}

FOLDER_ITEM FolderItemOfIdentity(const TFileIdentity& identity) {
    FOLDER_ITEM item;
    item.volume = identity.volume;
    item.index = identity.index;
    item.owner = identity.owner;
    item.mark = identity.mark;
    return item;
}

DWORD GetHandleIdentity(HANDLE handle, TFileIdentity& identity) {
    FOLDER_ITEM item;
    if (GetHandleItemW(handle, &item)) {
        identity = IdentityOf(item);
        return 0;
    }
    // A handle the walk's call does not know (a device, say): its volume
    // and index.
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) {
        return GetLastError();
    }
    // The fallback fills only volume and index; owner and mark keep the values of a default
    // TFileIdentity.
    identity = TFileIdentity();
    identity.volume = info.dwVolumeSerialNumber;
    identity.index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return 0;
}

bool IsSameFile(const Westring& path1, const Westring& path2) {
    TFileIdentity a;
    TFileIdentity b;
    // A path that cannot be opened makes the answer false, even when both paths fail.
    return GetFileIdentity(path1, a) == 0 && GetFileIdentity(path2, b) == 0 && a == b;
}

bool PathLiesInside(const TFileIdentity& tree, const Westring& path) {
    Westring at = path;
    for (;;) {
        TFileIdentity id;
        if (GetFileIdentity(at, id) == 0 && id == tree) {
            return true;
        }
        int slash = at.FindLast('\\');
        if (slash < 0 || IsRootPath(at)) {
            return false;
        }
        Westring parent = at.Left(slash);
        if (parent.Length() == 2 && parent[1] == ':') {
            parent.AppendChar('\\');
        }
        // A parent that is not shorter, or is empty, ends the walk, so the loop always stops.
        if (parent.Length() >= at.Length() || parent.IsEmpty()) {
            return false;
        }
        at = parent;
    }
}
