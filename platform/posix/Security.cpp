// File security over POSIX: a file's owner and group stand for the owner and
// group of its security descriptor. The descriptor is this layer's own
// record; callers only pass it from GetFileSecurityW to SetFileSecurityW.
#include "platform/posix/HandleObject.h"
#include "platform/posix/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

struct OwnerRecord {
    uint32_t tag;
    uint32_t information;
    uid_t owner;
    gid_t group;
};

const uint32_t kOwnerTag = 0x51564f47;  // "QVOG"

bool Translate(LPCWSTR path, std::string& posix) {
    if (!path || !*path) {
        return w32::Fail(ERROR_INVALID_PARAMETER);
    }
    return w32::ToPosixPath(path, posix);
}

}  // namespace

BOOL WINAPI GetFileSecurityW(LPCWSTR lpFileName, SECURITY_INFORMATION RequestedInformation,
                             PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD nLength, LPDWORD lpnLengthNeeded) {
    std::string posix;
    if (!lpnLengthNeeded || !Translate(lpFileName, posix)) {
        return lpnLengthNeeded ? FALSE : w32::Fail(ERROR_INVALID_PARAMETER);
    }
    struct stat st;
    if (::stat(posix.c_str(), &st) != 0) {
        return w32::FailPathErrno(errno, posix);
    }
    *lpnLengthNeeded = sizeof(OwnerRecord);
    if (!pSecurityDescriptor || nLength < sizeof(OwnerRecord)) {
        return w32::Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    const uint32_t kept =
        static_cast<uint32_t>(RequestedInformation & (OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION));
    OwnerRecord record{kOwnerTag, kept, st.st_uid, st.st_gid};
    std::memcpy(pSecurityDescriptor, &record, sizeof record);
    return TRUE;
}

BOOL WINAPI SetFileSecurityW(LPCWSTR lpFileName, SECURITY_INFORMATION SecurityInformation,
                             PSECURITY_DESCRIPTOR pSecurityDescriptor) {
    std::string posix;
    if (!pSecurityDescriptor) {
        return w32::Fail(ERROR_INVALID_PARAMETER);
    }
    if (!Translate(lpFileName, posix)) {
        return FALSE;
    }
    OwnerRecord record;
    std::memcpy(&record, pSecurityDescriptor, sizeof record);
    if (record.tag != kOwnerTag) {
        return w32::Fail(ERROR_INVALID_SECURITY_DESCR);
    }
    const uint32_t wanted = static_cast<uint32_t>(SecurityInformation & record.information);
    uid_t owner = (wanted & OWNER_SECURITY_INFORMATION) ? record.owner : static_cast<uid_t>(-1);
    gid_t group = (wanted & GROUP_SECURITY_INFORMATION) ? record.group : static_cast<gid_t>(-1);
    struct stat before;
    if (::stat(posix.c_str(), &before) != 0) {
        return w32::FailPathErrno(errno, posix);
    }
    if (::chown(posix.c_str(), owner, group) != 0) {
        return w32::FailPathErrno(errno, posix);
    }
    // A new owner leaves the permissions as they were (the kernel clears
    // the set-id bits of a file whose owner changes).
    struct stat after;
    if (::stat(posix.c_str(), &after) == 0 && (after.st_mode & 07777) != (before.st_mode & 07777)) {
        ::chmod(posix.c_str(), before.st_mode & 07777);
    }
    return TRUE;
}
