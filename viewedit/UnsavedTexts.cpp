#include "viewedit/UnsavedTexts.h"

#include <algorithm>
#include <vector>

#include "app/settings/DataFiles.h"
#include "app/settings/ReplacingFile.h"
#include "base/io/TextFile.h"
#include "base/os/FileIdentity.h"
#include "base/os/FolderWalk.h"
#include "base/strings/Utf16String.h"
#include "ui/ConsoleControl.h"
#include "ui/MessageBox.h"
#include "viewedit/Editor.h"

namespace {

// The editors whose key loops run, innermost last. Only the main thread
// touches it: the loops run there, and so does the hook (the control handler
// leaves the closing request to the main loop).
std::vector<QVEditor*>& RunningEditors() {
    static std::vector<QVEditor*> editors;
    return editors;
}

const char NoticeName[] = "unsaved.lst";

// The kept texts the list names, one path a line, read from the data folder
// opened into `folder`; the list is taken there with no link followed and
// only as a plain file (anything else there is no list). `list` receives
// which file was read.
std::vector<Westring> ReadNotice(CFolderWalk& folder, TFolderItem& list) {
    std::vector<Westring> paths;
    const Westring notice = CUnsavedTexts::NoticePath();
    const Westring name(NoticeName);
    if (folder.OpenRoot(ExtractDirectory(notice)) != 0 || folder.Examine(name, list) != 0 || list.IsFolder() ||
        list.IsLink() || list.special)
        return paths;
    HANDLE handle = OpenFileAtW(folder.Handle(), Utf16String(name).Data());
    if (handle == INVALID_HANDLE_VALUE)
        return paths;
    TFileIdentity opened;
    if (GetHandleIdentity(handle, opened) != 0 || opened != list.identity) {
        CloseHandle(handle);
        return paths;
    }
    CTextFile text;
    text.SetEncoding(CTextFile::EncodingUtf8);
    if (text.Open(handle, notice) != 0)
        return paths;
    int64_t length = 0;
    while (const char32_t* line = text.ReadLine(length)) {
        if (length > 0)
            paths.push_back(Westring(line));
    }
    return paths;
}

bool PathExists(const Westring& path) {
    Utf16String wide(path);
    return GetFileAttributesW(wide.Data()) != INVALID_FILE_ATTRIBUTES;
}

// "<base>.save", or "<base>.save2" and on while the name is taken: a text
// kept before is never written over.
Westring FreeSaveName(const Westring& base) {
    Westring name = base + Westring(".save");
    for (int n = 2; PathExists(name) && n < 1000; n++) {
        Estring suffix;
        suffix.Format(".save%d", n);
        name = base + Westring(suffix.Data());
    }
    return PathExists(name) ? Westring() : name;
}

}  // namespace

CUnsavedTexts::CRegistration::CRegistration(QVEditor* editor) : editor(editor) {
    RunningEditors().push_back(editor);
}

CUnsavedTexts::CRegistration::~CRegistration() {
    std::vector<QVEditor*>& editors = RunningEditors();
    editors.erase(std::remove(editors.begin(), editors.end(), editor), editors.end());
}

void CUnsavedTexts::Install() {
    BeforeClosingEnd = KeepAll;
}

void CUnsavedTexts::KeepAll() {
    for (QVEditor* editor : RunningEditors())
        Keep(*editor);
}

Westring CUnsavedTexts::Keep(QVEditor& editor) {
    if (!editor.modified || editor.path.IsEmpty())
        return Westring();
    // A new file is changed from the start; with nothing typed there is
    // nothing to keep.
    if (editor.newFile && editor.lines.Count() <= 1 && editor.buffer.IsEmpty())
        return Westring();
    const Westring dataFolder = AddTrailingBackslash(ExtractDirectory(DataFilePath(DataFileIni, DataFileUserFolder)));
    for (const Westring& base : {editor.path, dataFolder + ExtractFileName(editor.path)}) {
        Westring name = FreeSaveName(base);
        if (!name.IsEmpty() && editor.WriteTextCopy(name) == 0) {
            // Kept once: the same text is not kept again as the editor ends.
            editor.modified = 0;
            Remember(name);
            return name;
        }
    }
    return Westring();
}

Westring CUnsavedTexts::NoticePath() {
    return AddTrailingBackslash(ExtractDirectory(DataFilePath(DataFileIni, DataFileUserFolder))) +
           Westring(NoticeName);
}

void CUnsavedTexts::Remember(const Westring& path) {
    CFolderWalk folder;
    TFolderItem read;
    std::vector<Westring> paths = ReadNotice(folder, read);
    paths.push_back(path);
    // The list names the user's texts: it is the user's alone.
    CReplacingFile list(NoticePath(), CReplacingFile::Private);
    if (list.Open() != 0)
        return;
    for (const Westring& kept : paths) {
        Estring line;
        kept.ToUtf8(line);
        line += '\n';
        list.Write(line.Data(), uint32_t(line.Length()));
    }
    list.Commit();
}

void CUnsavedTexts::ShowNotice() {
    CFolderWalk folder;
    TFolderItem list;
    const std::vector<Westring> paths = ReadNotice(folder, list);
    if (paths.empty())
        return;
    // Gone before it is shown: a program that ends during the message does
    // not show it again. Only the list read goes, from the folder it was
    // read in.
    folder.Remove(Westring(NoticeName), list.identity, true);
    for (const Westring& path : paths)
        ShowMessageBox(Westring("The unsaved text of the editor was kept in"), path, MessageBoxOk);
}
