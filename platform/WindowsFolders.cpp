// Folders opened for a walk, on Windows: each step opens the entry itself
// (FILE_FLAG_OPEN_REPARSE_POINT, so a junction or symbolic link is never
// crossed), and a folder stays open without FILE_SHARE_DELETE while the walk
// stands in it, so nobody can rename it or put another in its place. An entry
// is removed through a handle to it, after checking that handle's identity.
// The POSIX side is platform/posix/Folders.cpp.
#ifdef _WIN32

#include <aclapi.h>

#include <algorithm>
#include <vector>

#include "platform/FolderNames.h"
#include "platform/ObjectTrust.h"
#include "platform/win32.h"
#include "platform/FolderListing.h"

namespace {

using WString = std::basic_string<WCHAR>;

// The path of an open folder, as the system gives it (the \\?\ form, which
// also lifts the length limit of deep trees).
bool FolderPath(HANDLE folder, WString& path) {
    DWORD size = GetFinalPathNameByHandleW(folder, nullptr, 0, FILE_NAME_NORMALIZED);
    if (size == 0) {
        return false;
    }
    path.assign(size, 0);
    DWORD length = GetFinalPathNameByHandleW(folder, &path[0], size, FILE_NAME_NORMALIZED);
    if (length == 0 || length >= size) {
        return false;
    }
    path.resize(length);
    return true;
}

bool ValidName(LPCWSTR name) {
    if (name == nullptr || name[0] == 0) {
        return false;
    }
    for (LPCWSTR p = name; *p != 0; ++p) {
        if (*p == W32TEXT('\\') || *p == W32TEXT('/')) {
            return false;
        }
    }
    return true;
}

bool EntryPath(HANDLE folder, LPCWSTR name, WString& path) {
    if (!ValidName(name)) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    if (!FolderPath(folder, path)) {
        return false;
    }
    if (path.empty() || path.back() != W32TEXT('\\')) {
        path += W32TEXT('\\');
    }
    path += name;
    return true;
}

HANDLE OpenEntry(const WString& path, DWORD access) {
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

void FillItem(const WString& name, const BY_HANDLE_FILE_INFORMATION& info, FOLDER_ITEM& item) {
    item.name = name;
    item.attributes = info.dwFileAttributes;
    if ((item.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        item.attributes &= ~FILE_ATTRIBUTE_DIRECTORY;
    }
    item.size = (item.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0
                    ? 0
                    : (static_cast<ULONGLONG>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    item.lastWrite = info.ftLastWriteTime;
    item.volume = info.dwVolumeSerialNumber;
    item.index = (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    item.special = FALSE;
    item.links = info.nNumberOfLinks;
}

// A handle opened with FILE_FLAG_OPEN_REPARSE_POINT, refused (closed, with
// the error set) when it is a link, or not a folder when a folder is wanted
// (ERROR_DIRECTORY), or a folder when a file is (ERROR_ACCESS_DENIED).
HANDLE CheckedOpen(bool folder, HANDLE opened) {
    if (opened == INVALID_HANDLE_VALUE) {
        return opened;
    }
    // A device ("NUL", "CON") is no link and has no file information; a
    // caller that wants only devices judges the handle's type itself.
    if (!folder && GetFileType(opened) == FILE_TYPE_CHAR) {
        return opened;
    }
    BY_HANDLE_FILE_INFORMATION info;
    DWORD error = 0;
    if (!GetFileInformationByHandle(opened, &info)) {
        error = GetLastError();
    } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        error = ERROR_STOPPED_ON_SYMLINK;
    } else if (((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) != folder) {
        error = folder ? ERROR_DIRECTORY : ERROR_ACCESS_DENIED;
    }
    if (error != 0) {
        CloseHandle(opened);
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    return opened;
}

HANDLE OpenFolderPath(const WString& path, bool followLast) {
    // No FILE_SHARE_DELETE: while the walk stands in the folder it cannot be
    // renamed away or replaced. READ_CONTROL lets its owner be read from the
    // folder held (who may have put a menu file in it).
    HANDLE folder = CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | READ_CONTROL | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | (followLast ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
    return CheckedOpen(true, folder);
}

WString LastName(const WString& path) {
    size_t slash = path.find_last_of(W32TEXT('\\'));
    return slash == WString::npos ? path : path.substr(slash + 1);
}

}  // namespace

HANDLE OpenFolderW(LPCWSTR lpPath) {
    return OpenFolderPath(WString(lpPath != nullptr ? lpPath : W32TEXT("")), true);
}

HANDLE OpenFolderAtW(HANDLE hFolder, LPCWSTR lpName) {
    WString path;
    if (lpName != nullptr && WString(lpName) == W32TEXT("..")) {
        if (!FolderPath(hFolder, path)) {
            return INVALID_HANDLE_VALUE;
        }
        size_t slash = path.find_last_of(W32TEXT('\\'));
        if (slash == WString::npos) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        path.resize(slash);
        if (!path.empty() && path.back() == W32TEXT(':')) {
            path += W32TEXT('\\');
        }
        return OpenFolderPath(path, false);
    }
    if (lpName != nullptr && WString(lpName) == W32TEXT(".")) {
        // The caller checks the folder's identity: the path is read again.
        return FolderPath(hFolder, path) ? OpenFolderPath(path, false) : INVALID_HANDLE_VALUE;
    }
    if (!EntryPath(hFolder, lpName, path)) {
        return INVALID_HANDLE_VALUE;
    }
    return OpenFolderPath(path, false);
}

BOOL GetFolderItemW(HANDLE hFolder, LPCWSTR lpName, FOLDER_ITEM* lpItem) {
    if (lpItem == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (lpName == nullptr) {
        WString path;
        if (!FolderPath(hFolder, path) || !GetFileInformationByHandle(hFolder, &info)) {
            return FALSE;
        }
        FillItem(LastName(path), info, *lpItem);
        return TRUE;
    }
    WString path;
    if (!EntryPath(hFolder, lpName, path)) {
        return FALSE;
    }
    HANDLE entry = OpenEntry(path, FILE_READ_ATTRIBUTES);
    if (entry == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    BOOL ok = GetFileInformationByHandle(entry, &info);
    DWORD error = GetLastError();
    CloseHandle(entry);
    if (!ok) {
        SetLastError(error);
        return FALSE;
    }
    FillItem(lpName, info, *lpItem);
    return TRUE;
}

BOOL ListFolderW(HANDLE hFolder, std::vector<FOLDER_ITEM>* lpItems) {
    if (lpItems == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    lpItems->clear();
    BY_HANDLE_FILE_INFORMATION folderInfo;
    if (!GetFileInformationByHandle(hFolder, &folderInfo)) {
        return FALSE;
    }
    // Read from the open folder itself: the entries with their file ids.
    alignas(8) BYTE buffer[64 * 1024];
    FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
    for (;;) {
        if (!GetFileInformationByHandleEx(hFolder, kind, buffer, sizeof buffer)) {
            DWORD error = GetLastError();
            if (error == ERROR_NO_MORE_FILES) {
                return TRUE;
            }
            return FALSE;
        }
        kind = FileIdBothDirectoryInfo;
        BYTE* at = buffer;
        for (;;) {
            const FILE_ID_BOTH_DIR_INFO* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
            WString name(entry->FileName, entry->FileNameLength / sizeof(WCHAR));
            if (name != W32TEXT(".") && name != W32TEXT("..")) {
                FOLDER_ITEM item;
                item.name = name;
                item.attributes = entry->FileAttributes;
                if ((item.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
                    item.attributes &= ~FILE_ATTRIBUTE_DIRECTORY;
                }
                item.size = (item.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0
                                ? 0
                                : static_cast<ULONGLONG>(entry->EndOfFile.QuadPart);
                item.lastWrite.dwLowDateTime = entry->LastWriteTime.LowPart;
                item.lastWrite.dwHighDateTime = static_cast<DWORD>(entry->LastWriteTime.HighPart);
                item.volume = folderInfo.dwVolumeSerialNumber;
                item.index = static_cast<ULONGLONG>(entry->FileId.QuadPart);
                lpItems->push_back(std::move(item));
            }
            if (entry->NextEntryOffset == 0) {
                break;
            }
            at += entry->NextEntryOffset;
        }
    }
}

// NTFS never gives a new file the index of one removed (a reuse count is
// part of it): the volume and index are the whole identity here, and the
// items of this side carry no mark.
BOOL RemoveFolderItemAsW(HANDLE hFolder, LPCWSTR lpName, const FOLDER_ITEM* lpItem, BOOL bEvenReadOnly) {
    if (lpItem == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return RemoveFolderItemW(hFolder, lpName, lpItem->volume, lpItem->index, bEvenReadOnly);
}

BOOL GetHandleItemW(HANDLE hFile, FOLDER_ITEM* lpItem) {
    BY_HANDLE_FILE_INFORMATION info;
    if (lpItem == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!GetFileInformationByHandle(hFile, &info)) {
        return FALSE;
    }
    FillItem(WString(), info, *lpItem);
    return TRUE;
}

BOOL RemoveFolderItemW(HANDLE hFolder, LPCWSTR lpName, DWORD dwVolume, ULONGLONG ullIndex, BOOL bEvenReadOnly) {
    WString path;
    if (!EntryPath(hFolder, lpName, path)) {
        return FALSE;
    }
    HANDLE entry = OpenEntry(path, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES);
    if (entry == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    BY_HANDLE_FILE_INFORMATION info;
    DWORD error = 0;
    if (!GetFileInformationByHandle(entry, &info)) {
        error = GetLastError();
    } else if (info.dwVolumeSerialNumber != dwVolume ||
               ((static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow) != ullIndex) {
        error = ERROR_FOLDER_ITEM_CHANGED;
    } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        // A read-only folder is refused by the system itself; with leave to
        // remove read-only entries its mark goes as a file's does, on the
        // handle of the entry checked.
        if (!bEvenReadOnly) {
            if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                error = ERROR_ACCESS_DENIED;
            }
        } else {
            FILE_BASIC_INFO basic = {};
            basic.FileAttributes = info.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY;
            if (basic.FileAttributes == 0) {
                basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
            }
            if (!SetFileInformationByHandle(entry, FileBasicInfo, &basic, sizeof basic)) {
                error = GetLastError();
            }
        }
    }
    if (error == 0) {
        FILE_DISPOSITION_INFO disposition = {};
        disposition.DeleteFile = TRUE;
        if (!SetFileInformationByHandle(entry, FileDispositionInfo, &disposition, sizeof disposition)) {
            error = GetLastError();
        }
    }
    CloseHandle(entry);
    if (error != 0) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

namespace {

// Whether the entry at `path` is a reparse point (a link or a junction),
// looked at without following it.
bool IsReparsePoint(const WString& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Lets a new symbolic link be made without the administrator's right where
// the system allows it (developer mode).
const DWORD LinkUnprivileged = 0x2;

}  // namespace

HANDLE CreateFolderAtW(HANDLE hFolder, LPCWSTR lpName, HANDLE hTemplate) {
    WString path;
    if (!EntryPath(hFolder, lpName, path)) {
        return INVALID_HANDLE_VALUE;
    }
    WString model;
    if (hTemplate != nullptr && !FolderPath(hTemplate, model)) {
        return INVALID_HANDLE_VALUE;
    }
    BOOL made = hTemplate != nullptr ? CreateDirectoryExW(model.c_str(), path.c_str(), nullptr)
                                     : CreateDirectoryW(path.c_str(), nullptr);
    if (!made) {
        return INVALID_HANDLE_VALUE;
    }
    HANDLE opened = OpenFolderPath(path, false);
    if (opened == INVALID_HANDLE_VALUE) {
        // Made but not opened: the empty folder goes again, so that a retry
        // makes it whole instead of finding it in the way.
        DWORD error = GetLastError();
        RemoveDirectoryW(path.c_str());
        SetLastError(error);
    }
    return opened;
}

HANDLE OpenFileAtW(HANDLE hFolder, LPCWSTR lpName) {
    WString path;
    if (!EntryPath(hFolder, lpName, path)) {
        return INVALID_HANDLE_VALUE;
    }
    return CheckedOpen(false, CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

HANDLE CreateFileAtW(HANDLE hFolder, LPCWSTR lpName, DWORD dwCreationDisposition) {
    WString path;
    if (!EntryPath(hFolder, lpName, path)) {
        return INVALID_HANDLE_VALUE;
    }
    if (dwCreationDisposition != CREATE_NEW && IsReparsePoint(path)) {
        SetLastError(ERROR_STOPPED_ON_SYMLINK);
        return INVALID_HANDLE_VALUE;
    }
    // A new file takes what its folder passes on: the profile's folders are
    // the user's alone already.
    dwCreationDisposition &= ~DWORD(FOLDER_CREATE_PRIVATE);
    return CheckedOpen(false, CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                   dwCreationDisposition, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

namespace {

// Whether the entry at `path` (a link not followed) is the file of `item`.
bool IsItem(const WString& path, const FOLDER_ITEM& item) {
    HANDLE opened = OpenEntry(path, FILE_READ_ATTRIBUTES);
    if (opened == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info;
    bool same = GetFileInformationByHandle(opened, &info) &&
                (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
                info.dwVolumeSerialNumber == item.volume &&
                ((static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow) == item.index;
    CloseHandle(opened);
    return same;
}

}  // namespace

BOOL ReplaceFolderItemW(HANDLE hFolder, LPCWSTR lpReplaced, const FOLDER_ITEM* lpReplacedItem, LPCWSTR lpReplacement,
                        const FOLDER_ITEM* lpReplacementItem, DWORD dwFlags) {
    WString to;
    WString from;
    if (!EntryPath(hFolder, lpReplaced, to) || !EntryPath(hFolder, lpReplacement, from)) {
        return FALSE;
    }
    if (lpReplacementItem == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!IsItem(from, *lpReplacementItem)) {
        SetLastError(ERROR_FOLDER_ITEM_CHANGED);
        return FALSE;
    }
    if (lpReplacedItem == nullptr) {
        return RenameFolderItemW(hFolder, lpReplacement, lpReplaced, FALSE);
    }
    if ((dwFlags & FOLDER_REPLACE_AS_ENTRY) != 0) {
        // The entry goes as itself (a link is not followed by the move).
        return RenameFolderItemW(hFolder, lpReplacement, lpReplaced, TRUE);
    }
    if (!IsItem(to, *lpReplacedItem)) {
        SetLastError(ERROR_FOLDER_ITEM_CHANGED);
        return FALSE;
    }
    DWORD old = GetFileAttributesW(to.c_str());
    bool readOnly = old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_READONLY) != 0;
    if (readOnly && (dwFlags & FOLDER_REPLACE_READ_ONLY) == 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (readOnly) {
        SetFileAttributesW(to.c_str(), old & ~FILE_ATTRIBUTE_READONLY);
    }
    const DWORD through = (dwFlags & FOLDER_REPLACE_WRITE_THROUGH) != 0 ? REPLACEFILE_WRITE_THROUGH : 0;
    BOOL replaced = ReplaceFileW(to.c_str(), from.c_str(), nullptr, through, nullptr, nullptr);
    DWORD error = GetLastError();
    if (readOnly) {
        SetFileAttributesW(to.c_str(), old);
    }
    SetLastError(error);
    return replaced;
}

// The folders of a Windows profile belong to their user; what is asked here
// is whether the entry is the caller's own, by its owner.
namespace {

// Whether the security identifier is the calling user's own.
BOOL IsCallersSid(PSID sid) {
    BOOL own = FALSE;
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        BYTE buffer[256];
        DWORD needed = 0;
        if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &needed)) {
            own = EqualSid(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, sid);
        }
        CloseHandle(token);
    }
    return own;
}

// Reads the object's owner and sets `verdict` to what `judge` says of it;
// FALSE, with the system's error, when the owner cannot be read.
template <typename TJudge>
BOOL JudgeOwner(HANDLE object, TJudge judge, BOOL& verdict) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    DWORD error = GetSecurityInfo(object, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                                  nullptr, &descriptor);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    verdict = judge(owner) ? TRUE : FALSE;
    LocalFree(descriptor);
    return TRUE;
}

}  // namespace

BOOL IsPrivateFolderItemW(HANDLE hFolder, LPCWSTR lpName, BOOL* lpPrivate) {
    if (lpPrivate == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HANDLE entry = hFolder;
    if (lpName != nullptr) {
        WString path;
        if (!EntryPath(hFolder, lpName, path)) {
            return FALSE;
        }
        entry = OpenEntry(path, READ_CONTROL | FILE_READ_ATTRIBUTES);
        if (entry == INVALID_HANDLE_VALUE) {
            return FALSE;
        }
    }
    const BOOL read = JudgeOwner(entry, IsCallersSid, *lpPrivate);
    if (entry != hFolder) {
        const DWORD error = GetLastError();
        CloseHandle(entry);
        SetLastError(error);
    }
    return read;
}

BOOL GetObjectDoubtsW(HANDLE hObject, LPDWORD lpDoubts) {
    if (lpDoubts == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The user, the administrators or the system itself. Who else may
    // write is said by the object's access list, which Windows' own rules
    // govern: it is not judged here.
    BOOL trusted = FALSE;
    if (!JudgeOwner(
            hObject,
            [](PSID owner) {
                return IsWellKnownSid(owner, WinBuiltinAdministratorsSid) ||
                       IsWellKnownSid(owner, WinLocalSystemSid) || IsCallersSid(owner);
            },
            trusted)) {
        return FALSE;
    }
    *lpDoubts = trusted ? 0 : OBJECT_DOUBT_OWNER;
    return TRUE;
}

HANDLE OpenTrustedFileW(LPCWSTR lpPath, LPDWORD lpDoubts) {
    if (lpPath == nullptr || lpDoubts == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const WString path(lpPath);
    const size_t cut = path.find_last_of(W32TEXT('\\'));
    if (cut == WString::npos) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    const WString name = path.substr(cut + 1);
    HANDLE folder = OpenFolderW(path.substr(0, cut + 1).c_str());
    if (folder == INVALID_HANDLE_VALUE) {
        return INVALID_HANDLE_VALUE;
    }
    DWORD doubts = 0;
    DWORD found = 0;
    if (GetObjectDoubtsW(folder, &found) && (found & OBJECT_DOUBT_OWNER) != 0) {
        doubts |= OBJECT_DOUBT_FOLDER_OWNER;
    }
    HANDLE file = OpenFileAtW(folder, name.c_str());
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_STOPPED_ON_SYMLINK) {
        // A link counts by its owner and by the file it leads to, judged on
        // what was opened.
        HANDLE link = OpenLinkAtW(folder, name.c_str());
        if (link != INVALID_HANDLE_VALUE) {
            if (GetObjectDoubtsW(link, &found) && (found & OBJECT_DOUBT_OWNER) != 0) {
                doubts |= OBJECT_DOUBT_LINK_OWNER;
            }
            CloseHandle(link);
        }
        file = CreateFileW(lpPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    const DWORD error = GetLastError();
    CloseHandle(folder);
    if (file == INVALID_HANDLE_VALUE) {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    if (!GetObjectDoubtsW(file, &found)) {
        found = OBJECT_DOUBT_OWNER;
    }
    *lpDoubts = doubts | found;
    return file;
}

BOOL CopyFileAtW(HANDLE hFromFolder, LPCWSTR lpFrom, HANDLE hToFolder, LPCWSTR lpTo,
                 LPPROGRESS_ROUTINE lpProgressRoutine, LPVOID lpData, LPBOOL pbCancel, DWORD dwFlags) {
    WString from;
    WString to;
    if (!EntryPath(hFromFolder, lpFrom, from) || !EntryPath(hToFolder, lpTo, to)) {
        return FALSE;
    }
    if ((dwFlags & FOLDER_COPY_FOLLOW_SOURCE) == 0 && IsReparsePoint(from)) {
        SetLastError(ERROR_STOPPED_ON_SYMLINK);
        return FALSE;
    }
    DWORD copyFlags = COPY_FILE_FAIL_IF_EXISTS |
                      ((dwFlags & FOLDER_COPY_ALLOW_DECRYPTED) != 0 ? COPY_FILE_ALLOW_DECRYPTED_DESTINATION : 0);
    if (!CopyFileExW(from.c_str(), to.c_str(), lpProgressRoutine, lpData, pbCancel, copyFlags)) {
        return FALSE;
    }
    if ((dwFlags & FOLDER_COPY_KEEP_OWNER) != 0) {
        const SECURITY_INFORMATION wanted = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION;
        BYTE descriptor[4096];
        DWORD needed = 0;
        if (GetFileSecurityW(from.c_str(), wanted, descriptor, sizeof descriptor, &needed)) {
            SetFileSecurityW(to.c_str(), wanted, descriptor);
        }
    }
    return TRUE;
}

// Windows copies between two handles only through a buffer here: block
// cloning needs a volume that offers it and cluster-aligned ranges, and the
// system's own copy calls take names, not the handles the caller checked.
BOOL CopyFileDataW(HANDLE hFrom, ULONGLONG ullFromAt, HANDLE hTo, ULONGLONG ullToAt, ULONGLONG ullLength,
                   ULONGLONG* pullCopied) {
    if (pullCopied != nullptr) {
        *pullCopied = 0;
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(hFrom, &size)) {
        return FALSE;
    }
    const ULONGLONG whole = ULONGLONG(size.QuadPart);
    const ULONGLONG left = ullFromAt >= whole ? 0 : whole - ullFromAt;
    const ULONGLONG wanted = ullLength == FILE_DATA_TO_END || ullLength > left ? left : ullLength;
    // A read or write at an offset through a synchronous handle leaves the
    // file's position after what it moved: both positions are put back,
    // whatever the copy's end.
    const LARGE_INTEGER here = {};
    LARGE_INTEGER fromWas = {};
    LARGE_INTEGER toWas = {};
    if (!SetFilePointerEx(hFrom, here, &fromWas, FILE_CURRENT) || !SetFilePointerEx(hTo, here, &toWas, FILE_CURRENT)) {
        return FALSE;
    }
    struct PositionsBack {
        HANDLE from, to;
        LARGE_INTEGER fromAt, toAt;
        ~PositionsBack() {
            const DWORD error = GetLastError();
            SetFilePointerEx(to, toAt, nullptr, FILE_BEGIN);
            SetFilePointerEx(from, fromAt, nullptr, FILE_BEGIN);
            SetLastError(error);
        }
    } back{hFrom, hTo, fromWas, toWas};
    std::vector<char> buffer(1 << 20);
    ULONGLONG done = 0;
    while (done < wanted) {
        const DWORD piece = DWORD(std::min<ULONGLONG>(wanted - done, buffer.size()));
        OVERLAPPED at = {};
        at.Offset = DWORD(ullFromAt + done);
        at.OffsetHigh = DWORD((ullFromAt + done) >> 32);
        DWORD got = 0;
        if (!ReadFile(hFrom, buffer.data(), piece, &got, &at) && GetLastError() != ERROR_HANDLE_EOF) {
            return FALSE;
        }
        if (got == 0) {
            break;
        }
        for (DWORD put = 0; put < got;) {
            OVERLAPPED to = {};
            to.Offset = DWORD(ullToAt + done + put);
            to.OffsetHigh = DWORD((ullToAt + done + put) >> 32);
            DWORD written = 0;
            if (!WriteFile(hTo, buffer.data() + put, got - put, &written, &to)) {
                return FALSE;
            }
            if (written == 0) {
                SetLastError(ERROR_DISK_FULL);
                return FALSE;
            }
            put += written;
        }
        done += got;
    }
    if (pullCopied != nullptr) {
        *pullCopied = done;
    }
    return TRUE;
}

BOOL TakeReplacedFileStateW(HANDLE hTarget, HANDLE hModel) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(hModel, &info)) {
        return FALSE;
    }
    WString from;
    WString to;
    if (!FolderPath(hModel, from) || !FolderPath(hTarget, to)) {
        return FALSE;
    }
    // Owner and group where permitted, then the list: the new file took
    // what its folder passes on, the old one's list replaces it.
    const SECURITY_INFORMATION owners = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION;
    std::vector<BYTE> descriptor(4096);
    DWORD needed = 0;
    if (GetFileSecurityW(from.c_str(), owners, descriptor.data(), DWORD(descriptor.size()), &needed)) {
        SetFileSecurityW(to.c_str(), owners, descriptor.data());
    }
    const SECURITY_INFORMATION list = DACL_SECURITY_INFORMATION;
    if (!GetFileSecurityW(from.c_str(), list, descriptor.data(), DWORD(descriptor.size()), &needed)) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            return FALSE;
        }
        descriptor.resize(needed);
        if (!GetFileSecurityW(from.c_str(), list, descriptor.data(), DWORD(descriptor.size()), &needed)) {
            return FALSE;
        }
    }
    if (!SetFileSecurityW(to.c_str(), list, descriptor.data())) {
        return FALSE;
    }
    FILE_BASIC_INFO basic = {};
    if (!GetFileInformationByHandleEx(hTarget, FileBasicInfo, &basic, sizeof basic)) {
        return FALSE;
    }
    basic.FileAttributes = info.dwFileAttributes & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                                     FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (basic.FileAttributes == 0) {
        basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    }
    return SetFileInformationByHandle(hTarget, FileBasicInfo, &basic, sizeof basic);
}

// A new file on Windows takes the inheritable entries of its folder's list,
// whatever its maker asks for.
BOOL FolderPassesRightsOnW(HANDLE hFolder, BOOL* lpPassesOn) {
    if (hFolder == INVALID_HANDLE_VALUE || hFolder == nullptr || lpPassesOn == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpPassesOn = TRUE;
    return TRUE;
}

BOOL RenameFolderItemW(HANDLE hFolder, LPCWSTR lpFrom, LPCWSTR lpTo, BOOL bReplace) {
    return MoveFolderItemW(hFolder, lpFrom, hFolder, lpTo, bReplace);
}

BOOL MoveFolderItemW(HANDLE hFromFolder, LPCWSTR lpFrom, HANDLE hToFolder, LPCWSTR lpTo, BOOL bReplace) {
    WString from;
    WString to;
    if (!EntryPath(hFromFolder, lpFrom, from) || !EntryPath(hToFolder, lpTo, to)) {
        return FALSE;
    }
    DWORD old = bReplace ? GetFileAttributesW(to.c_str()) : INVALID_FILE_ATTRIBUTES;
    bool cleared = old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_READONLY) != 0 &&
                   (old & FILE_ATTRIBUTE_DIRECTORY) == 0;
    if (cleared) {
        SetFileAttributesW(to.c_str(), old & ~FILE_ATTRIBUTE_READONLY);
    }
    if (MoveFileExW(from.c_str(), to.c_str(), bReplace ? MOVEFILE_REPLACE_EXISTING : 0)) {
        return TRUE;
    }
    DWORD error = GetLastError();
    if (cleared) {
        SetFileAttributesW(to.c_str(), old);
    }
    SetLastError(error == ERROR_ALREADY_EXISTS ? ERROR_FILE_EXISTS : error);
    return FALSE;
}

BOOL MoveFolderItemOverW(HANDLE hFromFolder, LPCWSTR lpFrom, HANDLE hToFolder, LPCWSTR lpTo,
                         const FOLDER_ITEM* lpReplacedItem) {
    WString from;
    WString to;
    if (!EntryPath(hFromFolder, lpFrom, from) || !EntryPath(hToFolder, lpTo, to)) {
        return FALSE;
    }
    if (lpReplacedItem == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DWORD moved = GetFileAttributesW(from.c_str());
    const DWORD there = GetFileAttributesW(to.c_str());
    if ((moved != INVALID_FILE_ATTRIBUTES && (moved & FILE_ATTRIBUTE_DIRECTORY) != 0) ||
        (there != INVALID_FILE_ATTRIBUTES && (there & FILE_ATTRIBUTE_DIRECTORY) != 0)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A link there is replaced as itself; any other file only while it is the one identified.
    if (there == INVALID_FILE_ATTRIBUTES ||
        ((there & FILE_ATTRIBUTE_REPARSE_POINT) == 0 && !IsItem(to, *lpReplacedItem))) {
        SetLastError(ERROR_FOLDER_ITEM_CHANGED);
        return FALSE;
    }
    return MoveFolderItemW(hFromFolder, lpFrom, hToFolder, lpTo, TRUE);
}

BOOL SetFolderItemAttributesW(HANDLE hFolder, LPCWSTR lpName, DWORD dwAttributes) {
    WString path;
    if (lpName == nullptr ? !FolderPath(hFolder, path) : !EntryPath(hFolder, lpName, path)) {
        return FALSE;
    }
    if (IsReparsePoint(path)) {
        return TRUE;
    }
    return SetFileAttributesW(path.c_str(), dwAttributes);
}

BOOL TakeOwnerFromW(HANDLE hTarget, HANDLE hModel) {
    WString from;
    WString to;
    if (!FolderPath(hModel, from) || !FolderPath(hTarget, to)) {
        return FALSE;
    }
    const SECURITY_INFORMATION wanted = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION;
    BYTE descriptor[4096];
    DWORD needed = 0;
    if (!GetFileSecurityW(from.c_str(), wanted, descriptor, sizeof descriptor, &needed)) {
        return FALSE;
    }
    return SetFileSecurityW(to.c_str(), wanted, descriptor);
}

BOOL CreateLinkAtW(HANDLE hFolder, LPCWSTR lpName, LPCWSTR lpTarget, BOOL bDirectory) {
    WString path;
    if (!EntryPath(hFolder, lpName, path)) {
        return FALSE;
    }
    DWORD flags = (bDirectory ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | LinkUnprivileged;
    if (CreateSymbolicLinkW(path.c_str(), lpTarget, flags)) {
        return TRUE;
    }
    return CreateSymbolicLinkW(path.c_str(), lpTarget, flags & ~LinkUnprivileged) ? TRUE : FALSE;
}

BOOL CreateHardLinkAtW(HANDLE hFolder, LPCWSTR lpName, LPCWSTR lpExisting) {
    WString path;
    if (!EntryPath(hFolder, lpName, path)) {
        return FALSE;
    }
    return CreateHardLinkW(path.c_str(), lpExisting, nullptr);
}

BOOL CreateHardLinkBetweenW(HANDLE hFolder, LPCWSTR lpName, HANDLE hExistingFolder, LPCWSTR lpExisting) {
    WString existing;
    if (!EntryPath(hExistingFolder, lpExisting, existing)) {
        return FALSE;
    }
    return CreateHardLinkAtW(hFolder, lpName, existing.c_str());
}

HANDLE OpenLinkAtW(HANDLE hFolder, LPCWSTR lpName) {
    WString path;
    if (!EntryPath(hFolder, lpName, path)) {
        return INVALID_HANDLE_VALUE;
    }
    HANDLE link = OpenEntry(path, FILE_READ_ATTRIBUTES);
    if (link == INVALID_HANDLE_VALUE) {
        return link;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(link, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        CloseHandle(link);
        SetLastError(ERROR_NOT_A_REPARSE_POINT);
        return INVALID_HANDLE_VALUE;
    }
    return link;
}

BOOL CreateProcessInFolderW(HANDLE hFolder, LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                            LPSECURITY_ATTRIBUTES lpProcessAttributes, LPSECURITY_ATTRIBUTES lpThreadAttributes,
                            BOOL bInheritHandles, DWORD dwCreationFlags, LPVOID lpEnvironment,
                            LPSTARTUPINFOW lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation) {
    // The folder is open without FILE_SHARE_DELETE (OpenFolderPath): until
    // the child has started there, nobody can rename it or put another in
    // its place, so the path read from the handle is that folder's.
    WString path;
    // A current directory is taken in its ordinary form.
    if (!GetFolderPathNowW(hFolder, &path)) {
        return FALSE;
    }
    return CreateProcessW(lpApplicationName, lpCommandLine, lpProcessAttributes, lpThreadAttributes, bInheritHandles,
                          dwCreationFlags & ~DWORD(CREATE_FILES_PRIVATE), lpEnvironment, path.c_str(), lpStartupInfo,
                          lpProcessInformation);
}

// Windows puts no small limit on the handles of a process: a walk may keep
// each folder of any tree the system can reach open (and so held against
// renames) all the way down.
DWORD GetFreeHandleCount(void) {
    return 4096;
}

// A subfolder with a link there followed (platform/FolderNames.h): for a
// walk told to follow links.
HANDLE OpenFolderFollowingAtW(HANDLE hFolder, LPCWSTR lpName) {
    WString path;
    if (!EntryPath(hFolder, lpName, path)) {
        return INVALID_HANDLE_VALUE;
    }
    return OpenFolderPath(path, true);
}

// The system's listing is read with every record whole already.
BOOL ListFolderForRemovalW(HANDLE hFolder, std::vector<FOLDER_ITEM>* lpItems) {
    return ListFolderW(hFolder, lpItems);
}

BOOL MakeFolderAtW(HANDLE hFolder, LPCWSTR lpName) {
    WString path;
    return EntryPath(hFolder, lpName, path) && CreateDirectoryW(path.c_str(), nullptr);
}

BOOL SetFolderItemTimeW(HANDLE hFolder, LPCWSTR lpName, DWORD dwVolume, ULONGLONG ullIndex,
                        const FILETIME* lpLastWrite) {
    WString path;
    if (!EntryPath(hFolder, lpName, path)) {
        return FALSE;
    }
    HANDLE entry = OpenEntry(path, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES);
    if (entry == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    // The time goes onto the entry opened, once it is checked to be the one
    // identified.
    BY_HANDLE_FILE_INFORMATION info;
    BOOL set = GetFileInformationByHandle(entry, &info);
    DWORD error = set ? 0 : GetLastError();
    if (set && (info.dwVolumeSerialNumber != dwVolume ||
                ((static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow) != ullIndex)) {
        set = FALSE;
        error = ERROR_FOLDER_ITEM_CHANGED;
    }
    if (set) {
        set = SetFileTime(entry, nullptr, nullptr, lpLastWrite);
        error = set ? 0 : GetLastError();
    }
    CloseHandle(entry);
    SetLastError(error);
    return set;
}

// No path here leads a program to an open folder itself: it is named by
// its path.
BOOL GetHeldFolderPathW(HANDLE, std::basic_string<WCHAR>*) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

BOOL GetFolderPathNowW(HANDLE hFolder, std::basic_string<WCHAR>* lpPath) {
    WString path;
    if (lpPath == nullptr || !FolderPath(hFolder, path)) {
        return FALSE;
    }
    if (path.compare(0, 8, W32TEXT("\\\\?\\UNC\\")) == 0) {
        path = W32TEXT("\\\\") + path.substr(8);
    } else if (path.compare(0, 4, W32TEXT("\\\\?\\")) == 0) {
        path = path.substr(4);
    }
    *lpPath = path;
    return TRUE;
}

#endif
