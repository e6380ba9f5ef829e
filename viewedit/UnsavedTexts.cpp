#include "viewedit/UnsavedTexts.h"

#include <algorithm>
#include <vector>

#include "app/settings/DataFiles.h"
#include "app/settings/ReplacingFile.h"
#include "base/io/TextFile.h"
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

// The kept texts the list names, one path a line.
std::vector<Westring> ReadNotice(const Westring& notice) {
    std::vector<Westring> paths;
    CTextFile list;
    list.SetEncoding(CTextFile::EncodingUtf8);
    if (list.Open(notice, StdFile::ModeRead, StdFile::ShareRead) != 0)
        return paths;
    int64_t length = 0;
    while (const char32_t* line = list.ReadLine(length)) {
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
           Westring("unsaved.lst");
}

void CUnsavedTexts::Remember(const Westring& path) {
    std::vector<Westring> paths = ReadNotice(NoticePath());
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
    const Westring notice = NoticePath();
    const std::vector<Westring> paths = ReadNotice(notice);
    if (paths.empty())
        return;
    // Gone before it is shown: a program that ends during the message does
    // not show it again.
    Utf16String wide(notice);
    DeleteFileW(wide.Data());
    for (const Westring& path : paths)
        ShowMessageBox(Westring("The unsaved text of the editor was kept in"), path, MessageBoxOk);
}
