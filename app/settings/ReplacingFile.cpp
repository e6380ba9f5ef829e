#include "app/settings/ReplacingFile.h"

#include "app/settings/OwnTemporaryFiles.h"
#include "base/strings/Utf16String.h"

namespace {

// How many temporary names are tried before the folder counts as full of
// other files of that name.
const int TemporaryNameTries = 1000;

FOLDER_ITEM PlatformItem(const TFolderItem& item) {
    return FolderItemOfIdentity(item.identity);
}

}  // namespace

CReplacingFile::CReplacingFile(const Westring& finalPath, int flags)
    : finalPath(finalPath), finalName(ExtractFileName(finalPath)), flags(flags), error(0), created(false) {}

CReplacingFile::~CReplacingFile() {
    if (pending != nullptr) {
        CloseHandle(pending);
    }
    if (file.IsOpen()) {
        file.Close();
    }
    RemoveTemporaryFile();
}

void CReplacingFile::RefreshMade() {
    // Held open since it was made, the file cannot have been removed and its
    // index given to another: what it says now is its identity, whatever its
    // own writes and changes did to a change-time mark.
    if (madeHeld != nullptr) {
        TFileIdentity now;
        if (GetHandleIdentity(madeHeld, now) == 0 && now.volume == made.identity.volume &&
            now.index == made.identity.index) {
            made.identity = now;
        }
    }
}

void CReplacingFile::ReleaseMade() {
    if (madeHeld != nullptr) {
        CloseHandle(madeHeld);
        madeHeld = nullptr;
    }
}

void CReplacingFile::RemoveTemporaryFile() {
    // Only the file this write made is removed, and only while its name
    // still holds it.
    if (created) {
        created = false;
        RefreshMade();
        folder.Remove(tempName, made.identity, true);
    }
    ReleaseMade();
}

DWORD CReplacingFile::Examine() {
    return ExamineOpened(finalName.IsEmpty() ? 0 : folder.OpenRoot(ExtractDirectory(finalPath)));
}

DWORD CReplacingFile::Examine(const CFolderWalk& held) {
    return ExamineOpened(finalName.IsEmpty() ? 0 : folder.OpenAgain(held));
}

DWORD CReplacingFile::ExamineOpened(DWORD opened) {
    examined = true;
    exists = false;
    found = TFolderItem();
    if (finalName.IsEmpty()) {
        return ERROR_INVALID_NAME;
    }
    if (opened != 0) {
        return opened;
    }
    DWORD looked = folder.Examine(finalName, found);
    if (looked == ERROR_FILE_NOT_FOUND || looked == ERROR_PATH_NOT_FOUND) {
        return 0;
    }
    exists = looked == 0;
    return looked;
}

DWORD CReplacingFile::Examine(const CFolderWalk& opened, const TFileIdentity* fileIdentity) {
    examined = true;
    exists = false;
    found = TFolderItem();
    if (finalName.IsEmpty()) {
        return ERROR_INVALID_NAME;
    }
    DWORD error = folder.OpenAgain(opened);
    if (error == 0) {
        error = folder.Examine(finalName, found);
        exists = error == 0;
        const bool gone = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        if (fileIdentity != nullptr ? !exists || !(found.identity == *fileIdentity) : !gone) {
            error = error == 0 || gone ? ERROR_FOLDER_ITEM_CHANGED : error;
        } else {
            error = 0;
        }
    }
    // Open refuses a folder that is not open: nothing is written then.
    if (error != 0) {
        folder.Close();
        exists = false;
    }
    return error;
}

DWORD CReplacingFile::Open() {
    if (!examined && (error = Examine()) != 0) {
        return error;
    }
    if (!folder.IsOpen()) {
        return error = ERROR_INVALID_HANDLE;
    }
    // Only a plain file is replaced: a link, a folder or a device there is
    // not written through.
    const bool link = found.IsLink() && (flags & AsEntry) == 0;
    if (exists && (found.IsFolder() || link || found.special)) {
        return error = ERROR_ACCESS_DENIED;
    }
    // What a killed run left beside its files goes before this run adds its
    // own temporary file there.
    RemoveStaleTemporaryFiles(folder);
    error = ERROR_FILE_EXISTS;
    for (int n = 0; n < TemporaryNameTries && error == ERROR_FILE_EXISTS; n++) {
        tempPath = ReplacingTemporaryName(finalPath, n);
        tempName = ExtractFileName(tempPath);
        Utf16String wide(tempName);
        HANDLE handle = CreateFileAtW(folder.Handle(), wide.Data(), CREATE_NEW | FOLDER_CREATE_PRIVATE);
        if (handle == INVALID_HANDLE_VALUE) {
            error = GetLastError();
            error = error == ERROR_ALREADY_EXISTS ? ERROR_FILE_EXISTS : error;
            continue;
        }
        // The file made is known by its handle, never by its name looked up
        // again; a second handle holds it until it takes the final name.
        made = TFolderItem();
        made.name = tempName;
        error = GetHandleIdentity(handle, made.identity);
        if (error != 0) {
            CloseHandle(handle);
            break;
        }
        HANDLE held = OpenFileAtW(folder.Handle(), wide.Data());
        TFileIdentity heldIdentity;
        if (held != INVALID_HANDLE_VALUE && GetHandleIdentity(held, heldIdentity) == 0 && heldIdentity == made.identity) {
            madeHeld = held;
        } else if (held != INVALID_HANDLE_VALUE) {
            CloseHandle(held);
        }
        created = true;
        pending = handle;
    }
    return error;
}

HANDLE CReplacingFile::TakeHandle() {
    HANDLE handle = pending;
    pending = nullptr;
    return handle;
}

void CReplacingFile::AttachPending() {
    if (pending != nullptr) {
        file.Attach(pending, tempPath);
        pending = nullptr;
    }
}

void CReplacingFile::WriteLine(const char* text) {
    AttachPending();
    if (error == 0) {
        error = file.WriteLine(text);
    }
}

void CReplacingFile::Write(const void* bytes, uint32_t n) {
    AttachPending();
    if (error == 0 && n > 0) {
        error = file.Write(bytes, n);
    }
}

DWORD CReplacingFile::SetAttributes(DWORD attributes) {
    if (!exists || !folder.IsOpen()) {
        return ERROR_INVALID_HANDLE;
    }
    TFolderItem now;
    if (folder.Examine(finalName, now) != 0 || !(now.identity == found.identity) || now.IsLink()) {
        return ERROR_FILE_INVALID;
    }
    Utf16String name(finalName);
    return SetFolderItemAttributesW(folder.Handle(), name.Data(), attributes) ? 0 : GetLastError();
}

DWORD CReplacingFile::Commit() {
    AttachPending();
    if (!file.IsOpen()) {
        return error ? error : ERROR_INVALID_HANDLE;
    }
    if (error == 0) {
        error = file.Flush();
    }
    if (error == 0 && !FlushFileBuffers(file.Handle())) {
        error = GetLastError();
    }
    DWORD closed = file.Close();
    if (error == 0) {
        error = closed;
    }
    if (error != 0) {
        RemoveTemporaryFile();
        return error;
    }
    return Replace();
}

DWORD CReplacingFile::Replace() {
    if (!created) {
        return error = ERROR_INVALID_HANDLE;
    }
    error = 0;
    RefreshMade();
    Utf16String to(finalName);
    Utf16String from(tempName);
    const FOLDER_ITEM old = PlatformItem(found);
    DWORD how = FOLDER_REPLACE_WRITE_THROUGH;
    how |= (flags & Private) != 0 ? FOLDER_REPLACE_PRIVATE : 0;
    how |= (flags & EvenReadOnly) != 0 ? FOLDER_REPLACE_READ_ONLY : 0;
    how |= (flags & AsEntry) != 0 ? FOLDER_REPLACE_AS_ENTRY : 0;
    FOLDER_ITEM fresh = PlatformItem(made);
    if (newFileModelled) {
        how |= FOLDER_REPLACE_PERMISSIONS;
        fresh.permissions = newFilePermissions;
    }
    if (!ReplaceFolderItemW(folder.Handle(), to.Data(), exists ? &old : nullptr, from.Data(), &fresh, how)) {
        error = GetLastError();
    }
    // A replacement that failed leaves the old file as it was; the new
    // contents go with the temporary file, which must not stay behind (a
    // file written in place leaves it too).
    if (error == 0) {
        RefreshMade();
        TFolderItem still;
        created = folder.Examine(tempName, still) == 0 && still.identity == made.identity;
        // What the name holds now, when it is the file this write made (or
        // the old file, written in place).
        TFolderItem now;
        if (folder.Examine(finalName, now) == 0 && (now.identity == made.identity || now.identity == found.identity)) {
            found = now;
            exists = true;
        }
    }
    RemoveTemporaryFile();
    return error;
}
