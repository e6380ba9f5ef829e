// A folder read by names first, on Windows: the folder's own listing gives
// every entry's attributes, times and size at once, so the records are kept
// with the names and examining an entry later costs nothing. The POSIX side
// is at the end of platform/posix/Folders.cpp.
#ifdef _WIN32

#include "platform/FolderNames.h"

#include <cstring>

namespace {

// A reparse point counts as a link before the folder bit is looked at, so a link to a folder is a
// link here and a walk never enters it.
BYTE KindOf(DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return FOLDER_KIND_LINK;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FOLDER_KIND_FOLDER : FOLDER_KIND_FILE;
}

// The record is zeroed first, so a folder's size stays 0 and the name always ends in a NUL. A name
// longer than MAX_PATH - 1 units is cut: one of 300 units keeps its first 259. For a reparse
// point, EaSize holds the reparse tag, which goes where FindFirstFileW puts it (dwReserved0).
void RecordOf(const FILE_ID_BOTH_DIR_INFO& entry, size_t length, WIN32_FIND_DATAW& data) {
    std::memset(&data, 0, sizeof data);
    data.dwFileAttributes = entry.FileAttributes;
    data.ftCreationTime.dwLowDateTime = entry.CreationTime.LowPart;
    data.ftCreationTime.dwHighDateTime = static_cast<DWORD>(entry.CreationTime.HighPart);
    data.ftLastAccessTime.dwLowDateTime = entry.LastAccessTime.LowPart;
    data.ftLastAccessTime.dwHighDateTime = static_cast<DWORD>(entry.LastAccessTime.HighPart);
    data.ftLastWriteTime.dwLowDateTime = entry.LastWriteTime.LowPart;
    data.ftLastWriteTime.dwHighDateTime = static_cast<DWORD>(entry.LastWriteTime.HighPart);
    if ((entry.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        const ULONGLONG size = static_cast<ULONGLONG>(entry.EndOfFile.QuadPart);
        data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFF);
    }
    data.dwReserved0 = (entry.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? entry.EaSize : 0;
    const size_t copied = length < MAX_PATH - 1 ? length : MAX_PATH - 1;
    std::memcpy(data.cFileName, entry.FileName, copied * sizeof(WCHAR));
}

}  // namespace

// Out is cleared first. The first call asks with the restart class so the listing starts at the
// beginning; later calls continue it. ERROR_NO_MORE_FILES ends a complete listing with TRUE. Any
// other failure returns FALSE with the entries gathered so far left in out.
BOOL ReadFolderNamesW(HANDLE hFolder, FOLDER_NAMES* lpNames) {
    if (lpNames == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    FOLDER_NAMES& out = *lpNames;
    out.Clear();
    alignas(8) BYTE buffer[64 * 1024];
    FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
    for (;;) {
        if (!GetFileInformationByHandleEx(hFolder, kind, buffer, sizeof buffer)) {
            return GetLastError() == ERROR_NO_MORE_FILES ? TRUE : FALSE;
        }
        kind = FileIdBothDirectoryInfo;
        for (BYTE* at = buffer;;) {
            const FILE_ID_BOTH_DIR_INFO* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
            const size_t length = entry->FileNameLength / sizeof(WCHAR);
            const WCHAR* name = entry->FileName;
            // "." and ".." are skipped.
            const bool dots = name[0] == W32TEXT('.') && (length == 1 || (length == 2 && name[1] == W32TEXT('.')));
            if (!dots) {
                // The arrays run in parallel, one slot per kept entry. starts gives where its
                // NUL-ended name begins in units, and systemStarts where its record begins in the
                // bytes of system.
                out.starts.push_back(static_cast<DWORD>(out.units.size()));
                out.units.insert(out.units.end(), name, name + length);
                out.units.push_back(0);
                out.kinds.push_back(KindOf(entry->FileAttributes));
                out.systemStarts.push_back(static_cast<DWORD>(out.system.size()));
                out.system.resize(out.system.size() + sizeof(WIN32_FIND_DATAW));
                WIN32_FIND_DATAW record;
                RecordOf(*entry, length, record);
                // The record is copied as bytes because system is a byte array and gives no
                // alignment for the structure.
                std::memcpy(out.system.data() + out.systemStarts.back(), &record, sizeof record);
            }
            // A NextEntryOffset of 0 marks the buffer's last entry; the next call fills the buffer
            // again.
            if (entry->NextEntryOffset == 0) {
                break;
            }
            at += entry->NextEntryOffset;
        }
    }
}

BOOL GetFolderNameDataW(HANDLE hFolder, const FOLDER_NAMES* lpNames, DWORD dwIndex, WIN32_FIND_DATAW* lpData) {
    if (lpNames == nullptr || lpData == nullptr || dwIndex >= lpNames->systemStarts.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The record comes from the listing alone; the folder is not read again.
    std::memcpy(lpData, lpNames->system.data() + lpNames->systemStarts[dwIndex], sizeof *lpData);
    return TRUE;
}

BOOL GetFolderNameDataItemW(HANDLE hFolder, const FOLDER_NAMES* lpNames, DWORD dwIndex, WIN32_FIND_DATAW* lpData,
                            FOLDER_ITEM* lpItem, BOOL* lpItemKnown) {
    // An item asked for needs somewhere to say whether it was filled; it never is here.
    if (lpItem != nullptr && lpItemKnown == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (lpItemKnown != nullptr) {
        // The listing's record tells no file index nor mount: the entry is
        // looked at on its own when the caller wants that.
        *lpItemKnown = FALSE;
    }
    return GetFolderNameDataW(hFolder, lpNames, dwIndex, lpData);
}

#endif
