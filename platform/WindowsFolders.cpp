// Folders opened for a walk, on Windows: each step opens the entry itself
// (FILE_FLAG_OPEN_REPARSE_POINT, so a junction or symbolic link is never
// crossed), and a folder stays open without FILE_SHARE_DELETE while the walk
// stands in it, so nobody can rename it or put another in its place. An entry
// is removed through a handle to it, after checking that handle's identity.
// The POSIX side is platform/posix/Folders.cpp.
#ifdef _WIN32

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
}

HANDLE OpenFolderPath(const WString& path, bool followLast) {
    // No FILE_SHARE_DELETE: while the walk stands in the folder it cannot be
    // renamed away or replaced.
    HANDLE folder = CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | (followLast ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
    if (folder == INVALID_HANDLE_VALUE) {
        return folder;
    }
    BY_HANDLE_FILE_INFORMATION info;
    DWORD error = 0;
    if (!GetFileInformationByHandle(folder, &info)) {
        error = GetLastError();
    } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        error = ERROR_STOPPED_ON_SYMLINK;
    } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        error = ERROR_DIRECTORY;
    }
    if (error != 0) {
        CloseHandle(folder);
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    return folder;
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
    } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 &&
               (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        if (!bEvenReadOnly) {
            error = ERROR_ACCESS_DENIED;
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

// The system's listing is read with every record whole already.
BOOL ListFolderForRemovalW(HANDLE hFolder, std::vector<FOLDER_ITEM>* lpItems) {
    return ListFolderW(hFolder, lpItems);
}

#endif
