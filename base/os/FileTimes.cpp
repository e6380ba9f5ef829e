/*
 * Reads and sets last-write times through handles: a path is opened, GetFileTime or SetFileTime is
 * called, and the handle is closed. Only the last-write slot is passed; creation and access times
 * are given as null and stay as they are.
 */
#include "base/os/FileTimes.h"

#include "base/os/CWinHandle.h"
#include "base/strings/Utf16String.h"

DWORD GetHandleModifyTime(HANDLE handle, TTimestamp& time) {
    FILETIME written;
    if (!GetFileTime(handle, nullptr, nullptr, &written)) {
        return GetLastError();
    }
    time = TTimestamp::FromFileTime(written);
    return 0;
}

DWORD GetFileModifyTime(const Westring& path, TTimestamp& time) {
    HANDLE h = CreateFileW(Utf16String(path).Data(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return GetLastError();
    }
    CWinHandle file(h);
    return GetHandleModifyTime(h, time);
}

namespace {

DWORD SetModifyTimeOf(HANDLE h, const TTimestamp& time) {
    CWinHandle file(h);
    FILETIME written = time.ToFILETIME();
    if (!SetFileTime(h, nullptr, nullptr, &written)) {
        return GetLastError();
    }
    return 0;
}

}  // namespace

DWORD SetFileModifyTime(const Westring& path, const TTimestamp& time) {
    Utf16String name(path);
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    // Any failure of this plain open, not only one on a directory, leads to the second try, and
    // the error returned is the second open's.
    HANDLE h = CreateFileW(name.Data(), GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // Directories open only with backup semantics.
        h = CreateFileW(name.Data(), GENERIC_WRITE, share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            return GetLastError();
        }
    }
    return SetModifyTimeOf(h, time);
}

FILETIME SettableFileTime(const FILETIME& time) {
    FILETIME settable = time;
    // Only a time whose two halves are both zero is changed: {0,0} becomes {1,0}. A time such as
    // {0,1} passes through unchanged.
    if (time.dwLowDateTime == 0 && time.dwHighDateTime == 0) {
        settable.dwLowDateTime = 1;
    }
    return settable;
}
