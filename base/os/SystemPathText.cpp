/*
 * Maps typed system-form paths to drive paths, asking GetDrivePathOfSystemPathW once for the size
 * and once to fill a buffer.
 */
#include "base/os/SystemPathText.h"

#include "base/strings/Utf16String.h"
#include "platform/win32.h"

#include <vector>

int DrivePathOfSystemPath(const Westring& typed, Westring& path) {
    path = typed;
    Utf16String wide(typed);
    DWORD n = GetDrivePathOfSystemPathW(wide.Data(), nullptr, 0);
    if (n == 0) {
        return GetLastError() == ERROR_BAD_PATHNAME ? SystemPathNone : SystemPathNoDrive;
    }
    std::vector<WCHAR> buffer(n + 1);
    DWORD got = GetDrivePathOfSystemPathW(wide.Data(), buffer.data(), n + 1);
    // A failed or larger second answer keeps the typed text that was set at the start.
    if (got == 0 || got > n) {
        return SystemPathNoDrive;
    }
    path = Westring(buffer.data());
    return SystemPathOnDrive;
}
