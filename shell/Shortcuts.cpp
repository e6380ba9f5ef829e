/*
 * Gives a program an entry the user can start it from. MakeProgmanItem picks the way by the
 * system's major version: from 4 on, MakeDesktopShortcut saves a ".lnk" file in the desktop folder
 * read from the registry, through the shell link and persist-file COM interfaces; before that,
 * AddProgmanItemByDde sends Program Manager the command ProgmanAddItemCommand builds. Failures are
 * shown in message boxes with the system's text for their code.
 */
#include "shell/Shortcuts.h"

#include "base/os/SystemError.h"
#include "base/strings/Utf16String.h"
#include "platform/win32com.h"
#include "ui/MessageBox.h"

namespace {

const char ShellFoldersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

void Report(const char* text, DWORD code) {
    ShowMessageBox(Westring(text), FormatSystemError(code), MessageBoxOk);
}

// A client-only DDE instance still needs a callback; none of its events is acted on.
HDDEDATA WINAPI IgnoreDdeEvent(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
    return nullptr;
}

// The item through a DDE conversation with Program Manager; nothing is said
// when it does not answer.
void AddProgmanItemByDde(const Westring& directory, const Westring& fileName, const Westring& title, bool fullScreen) {
    DWORD instance = 0;
    UINT result = DdeInitializeA(&instance, IgnoreDdeEvent, APPCMD_CLIENTONLY, 0);
    if (result != DMLERR_NO_ERROR) {
        Estring code;
        code.Format("Error %u", result);
        ShowMessageBox(Westring("DdeInitialize Failed"), Westring(code.Data()), MessageBoxOk);
        return;
    }
    HSZ service = DdeCreateStringHandleA(instance, "PROGMAN", CP_WINANSI);
    HSZ topic = DdeCreateStringHandleA(instance, "PROGMAN", CP_WINANSI);
    HCONV conversation = DdeConnect(instance, service, topic, nullptr);
    if (conversation != nullptr) {
        Estring command = ProgmanAddItemCommand(directory, fileName, title, fullScreen);
        // The command goes as an execute transaction with its terminating zero counted in the
        // length; its answer is not looked at, and the conversation ends right after.
        DdeClientTransaction(reinterpret_cast<LPBYTE>(const_cast<char*>(command.Data())),
                             static_cast<DWORD>(command.Length() + 1), conversation, nullptr, 0, XTYP_EXECUTE,
                             static_cast<DWORD>(-1), nullptr);
        DdeDisconnect(conversation);
    }
    // The string handles are freed and the instance ended whether or not a conversation was made.
    DdeFreeStringHandle(instance, service);
    DdeFreeStringHandle(instance, topic);
    DdeUninitialize(instance);
}

// The desktop folder of the shell folders key, read in the wide form so that
// no name is cut to the ANSI code page; false after telling why not.
bool DesktopFolder(Westring& folder) {
    HKEY key = nullptr;
    Utf16String path{Westring(ShellFoldersKey)};
    LONG error = RegOpenKeyExW(HKEY_CURRENT_USER, path.Data(), 0, KEY_QUERY_VALUE, &key);
    if (error != ERROR_SUCCESS) {
        Report("Error reading registery", static_cast<DWORD>(error));
        return false;
    }
    WCHAR buffer[500] = {};
    // One WCHAR is held back so the zero written after the value always lands inside the buffer:
    // at most 998 bytes (499 characters) come back, so index 499 is the last written. A longer
    // value fails the query and is reported.
    DWORD size = sizeof buffer - sizeof(WCHAR);
    DWORD type = 0;
    Utf16String value{Westring("Desktop")};
    error = RegQueryValueExW(key, value.Data(), nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
    RegCloseKey(key);
    if (error != ERROR_SUCCESS) {
        Report("Error reading Desktop key", static_cast<DWORD>(error));
        return false;
    }
    buffer[size / sizeof(WCHAR)] = 0;
    folder = Westring(buffer);
    return true;
}

// Why the shortcut could not be saved, in words: a result that carries an
// error of the system reads as that error, and a folder that is not there
// says so.
Westring SaveFailureText(HRESULT result) {
    const DWORD code = static_cast<DWORD>(result);
    // A result of facility Win32 (0x8007xxxx) carries the system error in its low 16 bits:
    // 0x80070003 gives 3, ERROR_PATH_NOT_FOUND. Any other result is formatted as it stands.
    const DWORD error = (code & 0xFFFF0000u) == 0x80070000u ? (code & 0xFFFFu) : code;
    if (error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND)
        return Westring("Error saving object: the desktop folder does not exist");
    return Westring("Error saving object: ") + FormatSystemError(error);
}

}  // namespace

Estring ProgmanAddItemCommand(const Westring& directory, const Westring& fileName, const Westring& title,
                              bool fullScreen) {
    // For directory "C:\QV", file "qv.exe" and title "QV" this reads
    // [AddItem("C:\QV\qv.exe","QV",,,,,"C:\QV")]; the text is sent as UTF-8.
    Westring text = Westring("[AddItem(\"") + AddTrailingBackslash(directory) + fileName + Westring("\",\"") + title +
                    Westring("\",,,,,\"") + directory + Westring("\"");
    if (fullScreen) {
        text += Westring(",,fFullScreen");
    }
    text += Westring(")]");
    Estring command;
    text.ToUtf8(command);
    return command;
}

void MakeDesktopShortcut(const Westring& title, const Westring& fileName, const Westring* arguments,
                         const Westring& workingDirectory) {
    Westring folder;
    if (!DesktopFolder(folder)) {
        return;
    }
    Utf16String shortcut(AddTrailingBackslash(folder) + title + Westring(".lnk"));
    // COM is started for this call alone and ended on every way out after it; CoInitialize's own
    // result is not checked.
    CoInitialize(nullptr);
    IShellLinkW* link = nullptr;
    HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                      reinterpret_cast<LPVOID*>(&link));
    if (FAILED(result)) {
        Report("CoCreateInstance failed ", static_cast<DWORD>(result));
        CoUninitialize();
        return;
    }
    // The target is the file inside the working directory; a failure here is reported, yet the
    // other properties are set and the shortcut is still saved.
    result = link->SetPath(Utf16String(AddTrailingBackslash(workingDirectory) + fileName).Data());
    if (FAILED(result)) {
        Report("Error setting path", static_cast<DWORD>(result));
    }
    if (arguments != nullptr) {
        link->SetArguments(Utf16String(*arguments).Data());
    }
    link->SetDescription(Utf16String(title).Data());
    link->SetWorkingDirectory(Utf16String(workingDirectory).Data());
    IPersistFile* file = nullptr;
    result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (FAILED(result)) {
        Report("QueryInterface failed ", static_cast<DWORD>(result));
    } else {
        result = file->Save(shortcut.Data(), TRUE);
        if (FAILED(result)) {
            // The folder it was to go in: the desktop folder may not be there.
            ShowMessageBox(SaveFailureText(result), folder, MessageBoxOk);
        }
        file->Release();
    }
    link->Release();
    CoUninitialize();
}

void MakeProgmanItem(const Westring& directory, const Westring& fileName, const Westring& title, bool fullScreen) {
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    // Version 4 and above take the desktop shortcut, where `fullScreen` plays no part; a failing
    // GetVersionExA leads to the DDE way.
    if (GetVersionExA(&version) && version.dwMajorVersion >= 4) {
        MakeDesktopShortcut(title, fileName, nullptr, directory);
        return;
    }
    AddProgmanItemByDde(directory, fileName, title, fullScreen);
}
