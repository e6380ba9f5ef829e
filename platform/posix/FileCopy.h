// Internal to the POSIX layer: the copy of one regular file's bytes, times,
// permissions and extended attributes, by path or relative to open folders.
#pragma once

#include "platform/win32.h"

#include <string>
#include <sys/stat.h>

namespace w32 {

class FileObject;

// Where a copy reports its progress and looks for a cancel (CopyFileExW's).
struct CopyProgress {
    LPPROGRESS_ROUTINE routine = nullptr;
    LPVOID data = nullptr;
    LPBOOL cancel = nullptr;
};

struct CopyFileChoices {
    bool noFollow = false;   // a link at either last step is refused
    bool keepOwner = false;  // the copy takes the source's owner where permitted
    // A new file in the target folder gets the permission bits it is made
    // with, less the umask (the folder has no default ACL to change them):
    // where nothing is taken away, they need not be set again.
    bool modeAsMade = false;
    // The source's folder lies on `aclsDevice`, whose file system names a
    // file's POSIX ACL among its extended attributes: a file there that
    // lists none has no ACL to carry, and is not asked for one.
    bool aclsListed = false;
    dev_t aclsDevice = 0;
};

// Whether a new file made in `folder` gets the permission bits it is made
// with, less the umask: no default ACL there. Asked once per open folder.
bool NewFilesKeepAskedMode(FileObject& folder);
// Whether the file system of `folder` names a file's POSIX ACL among the
// file's extended attributes (the local ones the copy knows do); `device`
// receives the folder's device. Asked once per open folder.
bool AclsListedAmongXattrs(FileObject& folder, dev_t& device);

// `from` in `fromDir` to `to` in `toDir` (AT_FDCWD for paths); a new file
// unless `replace`. `copied` receives the source's state as it was copied.
bool CopyRegularFileAt(int fromDir, const std::string& from, int toDir, const std::string& to, bool replace,
                       const CopyProgress& progress, const CopyFileChoices& choices, struct stat* copied = nullptr);

}  // namespace w32
