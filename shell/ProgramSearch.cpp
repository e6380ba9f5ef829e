/*
 * Finds the file a command's program name stands for and sorts program files into kinds.
 * FindProgramOnPath either takes the name's own directory or builds one semicolon list (current
 * folder by the system's rule, the extra list, PATH, the PathAppend setting) and asks TryDirectory
 * of each entry in turn, where ProgramFileExists and GetBinaryTypeW decide what counts as a hit.
 * GetProgramKindByExtension judges by name first and hands only ".exe" names on to
 * GetExecutableKind, which reads the MZ header and the new header it points to.
 */
#include "shell/ProgramSearch.h"

#include "app/settings/Config.h"
#include "base/mask/MaskExpression.h"
#include "base/os/CWinHandle.h"
#include "base/os/Environment.h"
#include "base/os/PathNormalizer.h"
#include "base/strings/Utf16String.h"
#include "platform/SystemTraits.h"
#include "platform/win32.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// Within one directory this order is the preference: where "tool.com" and "tool.exe" both stand,
// "tool" finds the ".com"; an earlier directory still wins over any extension in a later one.
const char32_t* const ProgramSearchExtensions[4] = {U".com", U".exe", U".cmd", U".bat"};

namespace {

// A program file without extension counts only when the system can run it
// (a native executable, or a script it may execute).
bool IsRunnableWithoutExtension(const Westring& path) {
    DWORD kind = 0;
    return GetBinaryTypeW(Utf16String(path).Data(), &kind) != FALSE;
}

// Puts exactly one backslash between the two: "C:\bin" and "tool" give "C:\bin\tool", while "C:\"
// keeps its own and gives "C:\tool".
Westring JoinPath(const Westring& directory, const Westring& name) {
    Westring path = directory;
    if (path.IsEmpty() || path[path.Length() - 1] != '\\') {
        path += Westring("\\");
    }
    return path + name;
}

// Tries the candidates of one directory; true with `found` set on a hit.
bool TryDirectory(const Westring& directory, const Westring& name, bool hasPoint, Westring& found) {
    Westring base = JoinPath(directory, name);
    Westring candidate;
    // A bare file without a point wins only if the system would run it, so a data file "tool" does
    // not hide "tool.exe" beside it.
    if (hasPoint) {
        if (ProgramFileExists(base)) {
            candidate = base;
        }
    } else if (ProgramFileExists(base) && IsRunnableWithoutExtension(base)) {
        candidate = base;
    } else {
        for (const char32_t* extension : ProgramSearchExtensions) {
            Westring withExtension = base + Westring(extension);
            if (ProgramFileExists(withExtension)) {
                candidate = withExtension;
                break;
            }
        }
    }
    // A candidate NormalizePath refuses is a miss for the whole directory: the later extensions
    // are not tried, and the caller moves on.
    if (candidate.IsEmpty() || NormalizePath(candidate) != 0) {
        return false;
    }
    found = candidate;
    return true;
}

// Reads exactly `size` bytes at `offset`; a short read, as from a file that ends inside a header,
// counts as failure. The error code is checked because INVALID_SET_FILE_POINTER alone does not
// prove failure.
bool ReadAt(HANDLE file, uint32_t offset, unsigned char* buffer, DWORD size) {
    if (SetFilePointer(file, static_cast<LONG>(offset), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR) {
        return false;
    }
    DWORD got = 0;
    return ReadFile(file, buffer, size, &got, nullptr) && got == size;
}

}  // namespace

int FindProgramOnPath(const Westring& name, Westring& found, const Westring* extraList) {
    Westring list;
    Westring program = name;
    // A name with a folder part ("./tool" too) is the file it names.
    int lastSeparator = name.FindLast('\\');
    if (name.FindLast('/') > lastSeparator) {
        lastSeparator = name.FindLast('/');
    }
    if (lastSeparator < 0) {
        lastSeparator = name.FindLast(':');
    }
    if (lastSeparator < 0) {
        if (extraList != nullptr) {
            list = *extraList + Westring(";");
        }
        if (const Estring* path = TopEnvironment().Get(Estring("PATH"))) {
            Westring wide;
            wide.AssignUtf8(path->Data());
            list += wide;
        }
        // The trailing ";" makes PathAppend its own entry: extra "D:\x", PATH "C:\bin", PathAppend
        // "E:\y" and the current-folder rule give ".;D:\x;C:\bin;E:\y".
        if (list.IsEmpty() || list[list.Length() - 1] != ';') {
            list += Westring(";");
        }
        list = (ProgramSearchStartsInCurrentFolder ? Westring(".;") : Westring()) + list + Config.PathAppend;
    }
    // Only the file name's own point counts: "./tool" still takes extensions.
    bool hasPoint = name.Mid(lastSeparator + 1, name.Length()).Find('.') >= 0;
    if (lastSeparator >= 0) {
        // A directory part is the one directory searched, whatever it holds.
        Westring directory = name.Left(lastSeparator + 1);
        program = name.Mid(lastSeparator + 1, name.Length());
        if (program.IsEmpty() || NormalizePath(directory) != 0) {
            return 0;
        }
        return TryDirectory(directory, program, hasPoint, found) ? 1 : 0;
    }
    // A directory the list names again, as it named it before, was searched
    // already: its candidates are not looked up a second time (each is a
    // look at the disk).
    std::vector<Westring> searched;
    int start = 0;
    while (start < list.Length()) {
        if (list[start] == ';') {
            start++;
            continue;
        }
        int end = list.FindFrom(Westring(";"), start);
        if (end < 0) {
            end = list.Length();
        }
        const Westring directory = list.Mid(start, end - start);
        start = end;
        // The comparison is exact, so "C:\bin" and "c:\bin\" count as two directories and both are
        // searched.
        if (std::any_of(searched.begin(), searched.end(),
                        [&](const Westring& one) { return one.EqualsExact(directory); })) {
            continue;
        }
        searched.push_back(directory);
        if (TryDirectory(directory, program, hasPoint, found)) {
            return 1;
        }
    }
    return 0;
}

bool ProgramFileExists(const Westring& path) {
    DWORD attributes = GetFileAttributesW(Utf16String(path).Data());
    // A directory cannot be started; it must not hide a program of the same
    // name further along the path.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

int GetProgramKindByExtension(const Westring& path) {
    // Only the part after the last "\" is matched against the masks.
    Westring name = path.Mid(path.FindLast('\\') + 1, path.Length());
    struct {
        const char32_t* mask;
        int kind;
    } static const byExtension[] = {
        {U"*.cmd", ProgramKindBatch},
        {U"*.bat", ProgramKindBatch},
        {U"*.inf", ProgramKindInf},
        {U"*.com", ProgramKindDos},
    };
    for (const auto& item : byExtension) {
        if (MatchMaskName(Westring(item.mask), name)) {
            return item.kind;
        }
    }
    // A file the system can run is console here; ProgramsKnownByContent widens this test from
    // names without a point to every name.
    if ((ProgramsKnownByContent || name.Find('.') < 0) && IsRunnableWithoutExtension(path)) {
        return ProgramKindConsole;
    }
    if (!MatchMaskName(Westring(U"*.exe"), name)) {
        return ProgramKindNotProgram;
    }
    return GetExecutableKind(path);
}

int GetExecutableKind(const Westring& path) {
    HANDLE opened = CreateFileW(Utf16String(path).Data(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        return ProgramKindNotProgram;
    }
    CWinHandle file(opened);
    unsigned char head[264];
    if (!ReadAt(file.Get(), 0, head, 64) || head[0] != 'M' || head[1] != 'Z') {
        return ProgramKindNotProgram;
    }
    // Bytes 60 to 63 of the MZ header hold the new header's offset, little-endian; the top byte is
    // widened to uint32_t before its shift so it cannot reach an int's sign bit.
    uint32_t newHeader = head[60] | (head[61] << 8) | (head[62] << 16) | (static_cast<uint32_t>(head[63]) << 24);
    // An MZ file whose new header cannot be read in full is a plain DOS program.
    if (!ReadAt(file.Get(), newHeader, head, 64)) {
        return ProgramKindDos;
    }
    if (head[0] == 'N' && head[1] == 'E') {
        // Byte 54 of an NE header names the target system: 2 Windows, 1 OS/2; any other value is
        // taken as DOS.
        return head[54] == 2 ? ProgramKindWin16 : head[54] == 1 ? ProgramKindExtendedDos : ProgramKindDos;
    }
    if ((head[0] == 'L' && head[1] == 'E') || (head[0] == 'L' && head[1] == 'X')) {
        return ProgramKindExtendedDos;
    }
    if (head[0] == 'P' && head[1] == 'E') {
        // The PE header is read again at 264 bytes to reach the optional header; bytes 92 and 93
        // hold the subsystem, and only subsystem 2 (Windows GUI) is windowed.
        if (!ReadAt(file.Get(), newHeader, head, 264)) {
            return ProgramKindDos;
        }
        return (head[92] | (head[93] << 8)) == 2 ? ProgramKindWindowed : ProgramKindConsole;
    }
    return ProgramKindDos;
}
