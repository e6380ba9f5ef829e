/*
 * Writes the directory the program ends in to a small batch file named by -x, as a drive-letter
 * line followed by a quoted cd line. ExitDirectoryOfPanel picks the directory,
 * UnsafeBatchCharacter vets it, and BuildExitDirectoryRecord turns it into the two lines.
 * WriteExitDirectoryFile checks what the name opens before writing. Refusals and failures come
 * back as false with a message in error.
 */
#include "app/program/ExitDirectoryFile.h"

#include "base/strings/Utf16String.h"
#include "base/os/PathNormalizer.h"
#include "platform/win32.h"

// Returns the first double quote, percent sign, exclamation mark, control character below 0x20 or
// DEL, none of which the quoted cd line can carry. It returns 0 when there is none.
char32_t UnsafeBatchCharacter(const Westring& text) {
    for (int i = 0; i < text.Length(); i++) {
        char32_t c = text[i];
        if (c == '"' || c == '%' || c == '!' || c < 0x20 || c == 0x7F) {
            return c;
        }
    }
    return 0;
}

// For example, C:\Work gives "C:", CRLF, cd "\Work", CRLF. The drive is the low byte of the first
// character, and the rest is Mid(2, 0) converted to UTF-8.
bool BuildExitDirectoryRecord(const Westring& directory, Estring& record) {
    if (!HasDrivePrefix(directory) || UnsafeBatchCharacter(directory) != 0) {
        return false;
    }
    record.Clear();
    record += static_cast<char>(directory[0] & 0xFF);
    record += ":\r\ncd \"";
    Estring rest;
    directory.Mid(2, 0).ToUtf8(rest);
    record += rest;
    record += "\"\r\n";
    return true;
}

Westring ExitDirectoryOfPanel(const Westring& panelDirectory, const Westring& archiveFilePath) {
    if (archiveFilePath.IsEmpty()) {
        return panelDirectory;
    }
    // For example, the archive C:\Data\a.zip has its last backslash at 7, so the panel directory
    // is cut to its first 7 characters. A path with no backslash keeps the panel directory whole.
    int cut = archiveFilePath.FindLast('\\');
    return cut < 0 ? panelDirectory : panelDirectory.Left(cut);
}

bool WriteExitDirectoryFile(const Westring& fileName, const Westring& directory, Estring& error) {
    // An empty file name means no file was asked for, which counts as success with nothing
    // written.
    if (fileName.IsEmpty()) {
        return true;
    }
    Estring shown;
    directory.ToUtf8(shown);
    Estring record;
    if (!BuildExitDirectoryRecord(directory, record)) {
        // The build refused for one of two reasons, told apart again here. A printable unsafe
        // character is quoted, a control character is given by its number, and with neither the
        // drive prefix was missing.
        char32_t unsafe = UnsafeBatchCharacter(directory);
        if (unsafe >= 0x20 && unsafe != 0x7F) {
            error.Format("-x: the directory %s is not written: its name holds '%c', which a batch file cannot quote",
                         shown.Data(), static_cast<char>(unsafe));
        } else if (unsafe != 0) {
            error.Format(
                "-x: the directory is not written: its name holds control character %u, which a batch "
                "file cannot quote",
                static_cast<unsigned>(unsafe));
        } else {
            error.Format("-x: the directory %s is not written: it has no drive letter", shown.Data());
        }
        return false;
    }
    // The name is often in TEMP, where anyone may have put a link or a second
    // name of someone else's file under it before the program ends: a link
    // is opened itself and never followed, and only a plain file with no
    // other name is emptied and written, after the open file was looked at.
    Utf16String wide(fileName);
    // Share mode 0 keeps other openers out while the file is checked and written. OPEN_ALWAYS
    // creates the file if it is absent.
    HANDLE file = CreateFileW(wide.Data(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    BY_HANDLE_FILE_INFORMATION opened;
    bool plain = file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &opened) &&
                 (opened.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0 &&
                 opened.nNumberOfLinks <= 1;
    if (file != INVALID_HANDLE_VALUE && !plain) {
        CloseHandle(file);
        Estring name;
        fileName.ToUtf8(name);
        error.Format("-x: %s: not written: the name is a link or one of several names of a file", name.Data());
        return false;
    }
    DWORD written = 0;
    // SetEndOfFile at offset 0 empties any old content before the record is written. A short write
    // counts as failure.
    bool ok = file != INVALID_HANDLE_VALUE && SetEndOfFile(file) &&
              WriteFile(file, record.Data(), static_cast<DWORD>(record.Length()), &written, nullptr) &&
              written == static_cast<DWORD>(record.Length());
    DWORD failure = ok ? 0 : GetLastError();
    // A failing close is reported only when everything before it succeeded, so the first error
    // code is the one shown.
    if (file != INVALID_HANDLE_VALUE && !CloseHandle(file) && ok) {
        ok = false;
        failure = GetLastError();
    }
    if (!ok) {
        Estring name;
        fileName.ToUtf8(name);
        Estring reason = FormatSystemErrorA(failure);
        error.Format("-x: %s: %s", name.Data(), reason.Trim().Data());
    }
    return ok;
}
