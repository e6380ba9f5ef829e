/*
 * Wraps single Windows file calls so that each returns 0 or the Windows error through Result,
 * turning each Westring into UTF-16 at the call. MakePrivateDirectory opens the parent folder
 * first and makes the new folder relative to that handle. DeleteFileOrLink reads the attributes
 * first and hands reparse points to DeleteLink. ApplyRenameMask builds a target name from a source
 * name and a mask, with no file access.
 */
#include "base/os/FilePrimitives.h"

#include "base/os/FileAttributes.h"
#include "base/os/Links.h"
#include "base/strings/Utf16String.h"

namespace {

DWORD Result(BOOL done) {
    return done ? 0 : GetLastError();
}

}  // namespace

DWORD MakeDirectory(const Westring& path) {
    return Result(CreateDirectoryW(Utf16String(path).Data(), nullptr));
}

DWORD MakePrivateDirectory(const Westring& path) {
    const Westring folder = RemoveTrailingBackslash(path);
    const Westring name = ExtractFileName(folder);
    // A name as long as the whole trimmed path means it has no directory part, so there is no
    // parent to open first.
    if (name.IsEmpty() || name.Length() == folder.Length()) {
        return ERROR_INVALID_NAME;
    }
    HANDLE parent = OpenFolderW(Utf16String(ExtractDirectory(folder)).Data());
    if (parent == INVALID_HANDLE_VALUE) {
        return GetLastError();
    }
    HANDLE made = CreateFolderAtW(parent, Utf16String(name).Data(), nullptr);
    // Only whether the folder was made is returned; the new folder's handle and the parent's are
    // both closed before returning.
    DWORD error = made == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    if (made != INVALID_HANDLE_VALUE) {
        CloseHandle(made);
    }
    CloseHandle(parent);
    return error;
}

DWORD RemoveEmptyDirectory(const Westring& path) {
    return Result(RemoveDirectoryW(Utf16String(path).Data()));
}

DWORD RenameFile(const Westring& oldPath, const Westring& newPath) {
    return Result(MoveFileW(Utf16String(oldPath).Data(), Utf16String(newPath).Data()));
}

DWORD DeleteFileOrLink(const Westring& path) {
    DWORD attributes;
    DWORD error = ReadFileAttributes(path, attributes);
    if (error != 0) {
        return error;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        return DeleteLink(path);
    }
    return Result(DeleteFileW(Utf16String(path).Data()));
}

// Example: source "report.txt", mask "*.bak": "*" copies "report" and stops at the dot (at=6); "."
// skips nothing, writes ".", and moves past the source's dot (at=7); "b", "a" and "k" are written
// as they are, giving "report.bak". A "?" past the end of the source writes nothing.
int ApplyRenameMask(const Westring& source, const Westring& mask, Westring& target) {
    target.Clear();
    int at = 0;  // read position in the source
    int length = source.Length();
    for (int i = 0; i < mask.Length(); i++) {
        char32_t c = mask[i];
        if (c == '*') {
            while (at < length && source[at] != '.') {
                target.AppendChar(source[at++]);
            }
        } else if (c == '?') {
            if (at < length) {
                target.AppendChar(source[at++]);
            }
        } else if (c == '.') {
            while (at < length && source[at] != '.') {
                at++;
            }
            target.AppendChar('.');
            if (at < length) {
                at++;
            }
        } else {
            target.AppendChar(c);
        }
    }
    return 0;
}
