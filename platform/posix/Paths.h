// Internal to the POSIX layer: the drive map, the one translation between
// Windows paths and POSIX paths, the per-drive current directories, and the
// UTF-16 texts the file functions take.
#pragma once

#include "platform/win32.h"
#include "platform/posix/Utf.h"

#include <string>
#include <vector>

namespace w32 {

using WString = std::basic_string<WCHAR>;

// A UTF-16 text in UTF-8 (the conversions of Utf.h, shared with the rest of the layer).
inline std::string Utf8(const WString& text) {
    return ToUtf8(text.data(), text.size());
}
// A caller's zero-terminated text; empty for null.
WString WideArg(LPCWSTR text);
WString WideArg(LPCSTR utf8);

// The Windows form of what the system holds (NameForm.cpp). A Linux name is
// any bytes but '/' and NUL; a Windows name is UTF-16 units without
// \ : * ? " < > |. So that every name on disk has a Windows form that leads
// back to it, and two names never share one:
//  - each of those eight characters becomes U+F000 plus the character
//    (':' is U+F03A); Windows' own name rules see no such character in it;
//  - each byte that is no part of well-formed UTF-8 becomes the lone
//    surrogate U+DC00 plus the byte (U+DC80 to U+DCFF);
//  - where a name holds one of the eight code points U+F0xx itself, its bytes
//    count as bytes that are no UTF-8, so that it does not lead back to the
//    character it would stand for;
//  - everything else is its UTF-8 decoded; nothing is dropped or added.
// A '/' of the bytes (between the names of a path) becomes `slash`.
WString WindowsFormOf(const std::string& bytes, WCHAR slash = u'\\');
// And back: the escaped characters and bytes as they were, the rest in
// UTF-8; a '\' becomes '/' when `backslashIsSeparator` (a path), else stays.
// False for a lone surrogate that stands for no byte (no name on the system
// gives one).
bool SystemBytesOf(const WString& text, std::string& bytes, bool backslashIsSeparator);
// The same for a text that need not be a name (a child program's argument):
// a text SystemBytesOf refuses goes in UTF-8 with U+FFFD for the surrogate.
std::string SystemBytesOrUtf8(const WString& text);

// One item of QUORVANE_DRIVES (`C=/;T=/tmp/work|LABEL`), read once per process.
// Without the variable, C: is /.
struct DriveMapItem {
    char letter;        // 'A'..'Z'
    std::string dir;    // absolute, normalised, no trailing slash except for "/"
    std::string label;  // empty unless the item says |LABEL
};
const std::vector<DriveMapItem>& DriveMap();
// A drive of the map, or a letter the process connected to a share.
const DriveMapItem* FindDrive(WCHAR letter);

// Lexical clean-up of an absolute POSIX path: no "//", no "." components, ".."
// resolved, no trailing slash except for "/".
std::string NormalisePosix(const std::string& path);

// The forms a Windows path takes after normalisation.
enum class PathForm {
    Drive,   // X:\...
    Unc,     // \\server\share\...
    Device,  // \\.\NAME (devices, \\.\X: volumes, \\.\pipe\...)
};

// Makes a path absolute the way Windows does: relative paths resolve against the
// current directory, "X:rel" against drive X's current directory (the "=X:"
// variable, else its root), "\rel" against the current drive; "/" becomes "\",
// "." and ".." components are resolved. Trailing dots and blanks of the last
// component stay, unlike on Windows: they are part of names on disk here.
// "\\?\" paths are taken as they are. Returns 0 or an error.
DWORD FullPath(const WString& path, WString& full, PathForm* form = nullptr);

// THE translation of a Windows path to the POSIX path of its drive's directory,
// each name in the bytes its Windows form stands for (SystemBytesOf).
// UNC paths fail with ERROR_BAD_NETPATH, unmapped drives with
// ERROR_PATH_NOT_FOUND, characters Windows forbids typed in a name that does
// not exist with ERROR_INVALID_NAME. Sets the last error and returns false on
// failure.
bool ToPosixPath(const WString& windowsPath, std::string& posix);
// And back: the drive form of an absolute POSIX path, through the mapped
// directory that is its longest prefix, its names in their Windows form
// (WindowsFormOf). False when no drive holds it.
bool ToWindowsPath(const std::string& posix, WString& windowsPath);

// errno after a call on a path, refined as Windows reports it: a missing file in
// an existing directory is ERROR_FILE_NOT_FOUND, a missing directory on the way
// ERROR_PATH_NOT_FOUND. Sets the last error and returns FALSE.
BOOL FailPathErrno(int err, const std::string& posix);
// The folder that holds the last name of a path, opened once (the links on
// the way followed, as the path asks), and that last name: what a by-path
// call checks and then changes happens relative to this one folder, so that
// no swap of a folder on the way between the look and the change leads the
// change elsewhere. Closes its folder with it; `fd` is -1 (errno set) when
// the folder cannot be opened, and a path without a last name (the root)
// opens nothing and leaves `name` empty.
struct ParentFolder {
    explicit ParentFolder(const std::string& posix);
    ~ParentFolder();
    ParentFolder(const ParentFolder&) = delete;
    ParentFolder& operator=(const ParentFolder&) = delete;
    int fd = -1;
    std::string name;
};
// Called, where set, between the look at an entry and the change made to it
// by the calls of this layer that act on what they looked at, with the path
// acted on: the tests swap the entry or a folder on its way there.
extern void (*BetweenCheckAndAct)(const std::string& posix);
// Calls BetweenCheckAndAct with `posix` where it is set.
void BeforeAct(const std::string& posix);
// Set by the tests: the kernel's exchange of two names is taken as
// unsupported, as on a file system without it, so that the replacing rename
// of those file systems is run.
extern bool RefuseRenameExchange;
// Set by the tests: no birth time is read, as on a file system that keeps
// none, so that identities carry the change time instead.
extern bool IgnoreBirthTime;
// The same for an open object: whether the entry `name` of the open folder
// `dirfd` is that object itself (a link not followed).
bool EntryIsObject(int dirfd, const std::string& name, int fd);

// A link target as the link stores it: absolute Windows paths become the POSIX
// path of their drive, relative ones stay relative with "/" separators.
bool LinkTargetToPosix(const WString& target, std::string& posix);

// The current directory of the process (Windows form, X:\ or X:\dir).
WString CurrentDirectory();

// The "=X:" variables: kept inside the process, since POSIX environment names
// cannot begin with "=". Empty when unset.
WString GetDriveVariable(const WString& name);
void SetDriveVariable(const WString& name, const WString* value);  // null removes
std::vector<std::pair<WString, WString>> DriveVariables();

// PATH in drive form (";"-separated) made the POSIX list a child program
// reads: each drive path translated, empty items dropped (POSIX would read
// them as the current directory), and the directories of the process's own
// PATH that no drive holds kept at the end; the default one when that names
// no folder at all.
std::string PosixSearchPath(const WString& driveList);
// The search path where none is given: the system's default (confstr's
// _CS_PATH), the one sh and execvp assume; never empty, which they would read
// as the current folder. PosixSearchPath gives it for a list that names no
// folder, and a process started without PATH takes it for its own.
std::string DefaultSearchPath();

// Copies a result into a caller's buffer with the Win32 counting convention:
// the length without the terminator when it fits, else the size needed with it.
DWORD CopyOut(const WString& text, LPWSTR buffer, DWORD size);
DWORD CopyOut(const std::string& text, LPSTR buffer, DWORD size);

// ASCII-and-beyond case folding for names (drive letters, wildcards, variable names).
WCHAR FoldCase(WCHAR c);
bool EqualNoCase(const WString& a, const WString& b);

}  // namespace w32
