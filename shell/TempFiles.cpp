#include "shell/TempFiles.h"

#include <vector>

#include "base/os/FileIdentity.h"
#include "base/os/FolderWalk.h"
#include "base/os/PathNormalizer.h"
#include "base/strings/Estring.h"
#include "base/strings/StringStore.h"
#include "base/strings/Utf16String.h"
#include "platform/win32.h"

namespace {

// The files made by this process and not yet removed.
WestringStore& MadeFiles() {
    static WestringStore* files = new WestringStore;
    return *files;
}

// Which file each of them is, in the same order: only that file is removed.
std::vector<TFileIdentity>& MadeIdentities() {
    static std::vector<TFileIdentity>* identities = new std::vector<TFileIdentity>;
    return *identities;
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

// MakeTempName in `directory` opened once: `make` gets that folder and the
// name to make in it, so no link met on the way is followed.
template <typename Make>
DWORD MakeTempNameAt(Westring& name, const Westring* directory, Make make) {
    const Westring where = directory != nullptr ? *directory : GetTempDirectory();
    HANDLE parent = OpenFolderW(Utf16String(where).Data());
    if (parent == INVALID_HANDLE_VALUE) {
        return GetLastError();
    }
    DWORD error = MakeTempName(name, &where, [&](const WCHAR*, const Westring& file) { return make(parent, file); });
    CloseHandle(parent);
    return error;
}

}  // namespace

void (*TempFileMadeHook)(const Westring& name) = nullptr;

namespace {

// A new file "QV#..." made in the folder opened once, no link followed at
// the name: `opened` is its handle (read and write), `own` makes it its
// owner's alone. Recorded for RemoveTempFiles by its identity.
DWORD MakeTempFileIn(Westring& name, HANDLE& opened, const Westring* directory, bool own) {
    opened = INVALID_HANDLE_VALUE;
    DWORD error = MakeTempNameAt(name, directory, [&](HANDLE parent, const Westring& file) {
        opened = CreateFileAtW(parent, Utf16String(file).Data(), CREATE_NEW | (own ? FOLDER_CREATE_PRIVATE : 0));
        return opened != INVALID_HANDLE_VALUE;
    });
    if (error != 0) {
        return error;
    }
    TFileIdentity identity;
    GetHandleIdentity(opened, identity);
    MadeFiles().Add(new Westring(name));
    MadeIdentities().push_back(identity);
    if (TempFileMadeHook != nullptr) {
        TempFileMadeHook(name);
    }
    return 0;
}

// Removes the made file `i` relative to its folder, only while its name
// still holds it (read-only or not: no mode is changed first); whatever
// took its name since, a link too, stays.
void RemoveMadeFile(int i) {
    const Westring& path = *MadeFiles().At(i);
    std::vector<TFileIdentity>& identities = MadeIdentities();
    CFolderWalk folder;
    if (static_cast<size_t>(i) < identities.size() && folder.OpenRoot(ExtractDirectory(path)) == 0) {
        folder.Remove(ExtractFileName(path), identities[static_cast<size_t>(i)], true);
    }
}

}  // namespace

DWORD MakeTempFileName(Westring& name, const Westring* directory) {
    // The program given the name writes it: it keeps the mode a new file
    // gets.
    HANDLE opened = INVALID_HANDLE_VALUE;
    DWORD error = MakeTempFileIn(name, opened, directory, false);
    if (error == 0) {
        CloseHandle(opened);
    }
    return error;
}

DWORD MakeTempFile(Westring& name, HANDLE& opened, const Westring* directory) {
    return MakeTempFileIn(name, opened, directory, true);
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
    for (int i = 0; i < MadeFiles().Count(); i++) {
        RemoveMadeFile(i);
    }
    MadeFiles().FreeAll();
    MadeIdentities().clear();
}

void RemoveTempFile(const Westring& name) {
    WestringStore& files = MadeFiles();
    std::vector<TFileIdentity>& identities = MadeIdentities();
    for (int i = 0; i < files.Count(); i++) {
        if (files.At(i)->EqualsExact(name)) {
            RemoveMadeFile(i);
            files.Seek(i);
            files.DeleteCurrent();
            if (static_cast<size_t>(i) < identities.size()) {
                identities.erase(identities.begin() + i);
            }
            return;
        }
    }
}
