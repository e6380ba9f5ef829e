#include "shell/TempFiles.h"

#include <vector>

#include "base/os/FileIdentity.h"
#include "base/os/FolderWalk.h"
#include "base/os/PathNormalizer.h"
#include "base/strings/Estring.h"
#include "base/strings/Utf16String.h"
#include "platform/Folders.h"
#include "platform/win32.h"

namespace {

// A file made by this process and not yet removed: its path, which file it
// is (only that file is removed), and the folder of its own it was made
// in, held open, and which folder it is.
struct TMadeFile {
    Westring name;
    TFileIdentity identity;
    HANDLE folder = INVALID_HANDLE_VALUE;
    TFileIdentity folderIdentity;
};

std::vector<TMadeFile>& MadeFiles() {
    static std::vector<TMadeFile>* files = new std::vector<TMadeFile>;
    return *files;
}

}  // namespace

namespace {

// Tries the names "QV#<pid>.<n>" in the folder until `make` takes one: 0 with
// `name` set, or the error that ended the search.
template <typename Make>
DWORD MakeTempName(Westring& name, const Westring* directory, Make make) {
    Westring folder = directory != nullptr ? *directory : GetTempDirectory();
    if (folder.IsEmpty() || folder[folder.Length() - 1] != '\\') {
        folder += Westring("\\");
    }
    const unsigned processPart = static_cast<unsigned>(GetCurrentProcessId() % 65536);
    for (int n = 0; n < MaxTempNameTries; n++) {
        Estring file;
        file.Format("QV#%u.%d", processPart, n);
        Westring candidate = folder + Westring(file);
        Utf16String wide(candidate);
        // Made exclusively: a name that exists, whoever made it, is passed over.
        if (make(wide.Data(), Westring(file))) {
            name = candidate;
            return 0;
        }
        DWORD error = GetLastError();
        // Windows refuses to open an existing folder as a file with "access
        // denied": that is a name that exists only when something is there.
        bool exists = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
                      (error == ERROR_ACCESS_DENIED && GetFileAttributesW(wide.Data()) != INVALID_FILE_ATTRIBUTES);
        if (!exists) {
            return error;
        }
    }
    return ERROR_FILE_EXISTS;
}

}  // namespace

void (*TempFileMadeHook)(const Westring& name) = nullptr;

namespace {

// Records the file made as `opened` at `name` for RemoveTempFiles, by its
// identity, and lets the test hook act on its name.
void RecordMadeFile(const Westring& name, HANDLE opened, HANDLE folder, const TFileIdentity& folderIdentity) {
    TMadeFile made;
    made.name = name;
    GetHandleIdentity(opened, made.identity);
    made.folder = folder;
    made.folderIdentity = folderIdentity;
    MadeFiles().push_back(made);
    if (TempFileMadeHook != nullptr) {
        TempFileMadeHook(name);
    }
}

// Removes the folder `folder` this process made, through the folder that
// holds it, only while its name holds it still (and it is empty).
void RemoveMadeFolder(const Westring& folder, const TFileIdentity& identity) {
    CFolderWalk holder;
    if (holder.OpenRoot(ExtractDirectory(folder)) == 0) {
        holder.Remove(ExtractFileName(folder), identity, true);
    }
}

// Removes the made file `i` through its folder held open, only while its
// name still holds it (read-only or not: no mode is changed first); whatever
// took its name since, a link too, stays. Its folder goes after it through
// the folder holding it, only while that name holds it still.
void RemoveMadeFile(size_t i) {
    TMadeFile& made = MadeFiles()[i];
    if (made.folder == INVALID_HANDLE_VALUE) {
        return;
    }
    RemoveFolderItemW(made.folder, Utf16String(ExtractFileName(made.name)).Data(), made.identity.volume,
                      made.identity.index, TRUE);
    CloseHandle(made.folder);
    made.folder = INVALID_HANDLE_VALUE;
    RemoveMadeFolder(ExtractDirectory(made.name), made.folderIdentity);
}

}  // namespace

DWORD MakeTempFile(Westring& name, HANDLE& opened, Westring& given, const Westring* directory) {
    opened = INVALID_HANDLE_VALUE;
    Westring folder;
    HANDLE held = INVALID_HANDLE_VALUE;
    if (DWORD error = MakeTempFolderName(folder, held, directory)) {
        return error;
    }
    TFileIdentity folderIdentity;
    GetHandleIdentity(held, folderIdentity);
    // Nobody else can put anything into the new folder: its own name is free.
    const Westring file = ExtractFileName(folder);
    opened = CreateFileAtW(held, Utf16String(file).Data(), CREATE_NEW | FOLDER_CREATE_PRIVATE);
    if (opened == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        CloseHandle(held);
        RemoveMadeFolder(folder, folderIdentity);
        return error;
    }
    name = AddTrailingBackslash(folder) + file;
    given = HeldTemporaryPath(held, folder, file);
    RecordMadeFile(name, opened, held, folderIdentity);
    return 0;
}

HANDLE OpenMadeTempFile(const Westring& name) {
    for (const TMadeFile& made : MadeFiles()) {
        if (!made.name.EqualsExact(name) || made.folder == INVALID_HANDLE_VALUE) {
            continue;
        }
        HANDLE opened = OpenFileAtW(made.folder, Utf16String(ExtractFileName(name)).Data());
        if (opened == INVALID_HANDLE_VALUE) {
            return opened;
        }
        TFileIdentity now;
        DWORD error = GetHandleIdentity(opened, now);
        if (error == 0 && now != made.identity) {
            error = ERROR_FOLDER_ITEM_CHANGED;
        }
        if (error != 0) {
            CloseHandle(opened);
            SetLastError(error);
            return INVALID_HANDLE_VALUE;
        }
        return opened;
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
}

Westring HeldTemporaryPath(HANDLE opened, const Westring& folder, const Westring& name) {
    std::basic_string<WCHAR> held;
    if (opened != INVALID_HANDLE_VALUE && GetHeldFolderPathW(opened, &held)) {
        return AddTrailingBackslash(Westring(held.c_str())) + name;
    }
    return AddTrailingBackslash(folder) + name;
}

DWORD MakeTempFolderName(Westring& name, HANDLE& opened, const Westring* directory) {
    const Westring where = directory != nullptr ? *directory : GetTempDirectory();
    HANDLE parent = OpenFolderW(Utf16String(where).Data());
    if (parent == INVALID_HANDLE_VALUE) {
        return GetLastError();
    }
    DWORD error = MakeTempFolderNameIn(parent, where, name, opened);
    CloseHandle(parent);
    return error;
}

DWORD MakeTempFolderNameIn(HANDLE parent, const Westring& directory, Westring& name, HANDLE& opened) {
    opened = INVALID_HANDLE_VALUE;
    // Made as the user's alone: nobody else can put anything into it.
    return MakeTempName(name, &directory, [&](const WCHAR*, const Westring& file) {
        opened = CreateFolderAtW(parent, Utf16String(file).Data(), nullptr);
        return opened != INVALID_HANDLE_VALUE;
    });
}

void RemoveTempFiles() {
    for (size_t i = 0; i < MadeFiles().size(); i++) {
        RemoveMadeFile(i);
    }
    MadeFiles().clear();
}

void RemoveTempFile(const Westring& name) {
    std::vector<TMadeFile>& files = MadeFiles();
    for (size_t i = 0; i < files.size(); i++) {
        if (files[i].name.EqualsExact(name)) {
            RemoveMadeFile(i);
            files.erase(files.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}
