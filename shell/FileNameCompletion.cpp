#include "shell/FileNameCompletion.h"

#include "app/settings/Colours.h"
#include "app/settings/Config.h"
#include "base/io/DirScanner.h"
#include "base/os/SearchPath.h"
#include "base/os/SystemPathText.h"
#include "console/KeyCodes.h"
#include "console/ScreenSize.h"
#include "shell/CommandExecution.h"
#include "ui/Dialog.h"

namespace {

bool IsDot(const char32_t* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// True when `text` begins with `start`, letters compared without case.
bool BeginsWithNoCase(const Westring& text, const Westring& start) {
    return text.Length() >= start.Length() && text.Left(start.Length()).EqualsNoCase(start);
}

// The system names its files by paths of its own ("/home/..."), beside the
// drive paths.
bool SystemHasItsOwnPaths() {
    Westring drivePath;
    return DrivePathOfSystemPath(Westring("/"), drivePath) != SystemPathNone;
}

// A word in the form of the system's own paths: from its root, or from the
// home folder ("~/"). Only '/' separates its names.
bool IsSystemFormWord(const Westring& word) {
    if (word.Length() >= 2 && word[0] == '~' && word[1] == '/') {
        return true;
    }
    return !word.IsEmpty() && word[0] == '/' && (word.Length() < 2 || word[1] != '/') && SystemHasItsOwnPaths();
}

// The folder to read for the typed directory part of a word: the home
// folder for "~", the drive path that holds a path of the system's form.
Westring FolderToRead(const Westring& typed) {
    if (typed.IsEmpty()) {
        return Westring(".");
    }
    Westring drivePath;
    DrivePathOfSystemPath(ExpandLeadingTilde(typed), drivePath);
    return drivePath;
}

}  // namespace

void CFileNameCompletion::Reset(const Westring& word) {
    complete = 0;
    longest = 0;
    prefix = word;
    prefixLength = word.Length();
    directoryPart.Clear();
    separator = '\\';
    candidates.FreeAll();
}

Westring CFileNameCompletion::Join(const Westring& name) const {
    // The separator the user typed joins the names, and ends a directory's.
    Westring joined = name;
    if (separator != '\\' && !joined.IsEmpty() && joined[joined.Length() - 1] == '\\') {
        joined = joined.DropRight(1);
        joined.AppendChar(separator);
    }
    // A root ("\", "/" or "X:\") already ends in the separator; a word
    // without a directory part stays without one.
    if (directoryPart.IsEmpty()) {
        return joined;
    }
    const char32_t last = directoryPart[directoryPart.Length() - 1];
    Westring directory = directoryPart;
    if (last != '\\' && last != '/') {
        directory.AppendChar(separator);
    }
    return directory + joined;
}

void CFileNameCompletion::CompletionAddCandidate(const entry* item, Westring& common) {
    if (IsDot(item->name)) {
        return;
    }
    Westring name(item->name);
    if (!BeginsWithNoCase(name, prefix.Left(prefixLength))) {
        return;
    }
    if ((item->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        name += Westring("\\");
    }
    candidates.Add(new Westring(name));
    if (name.Length() > longest) {
        longest = name.Length();
    }
    if (prefix.IsEmpty()) {
        return;
    }
    if (candidates.Count() == 1) {
        common = name;
        complete = 1;
        return;
    }
    complete = 0;
    while (!common.IsEmpty() && !BeginsWithNoCase(name, common)) {
        common = common.DropRight(1);
    }
}

void CFileNameCompletion::CompletionScanDirectory(const Westring& directory, Westring& common, bool programsOnly) {
    CDirScanner scanner(directory);
    DWORD mask = programsOnly ? CDirScanner::ScanFiles : CDirScanner::ScanEverything;
    entry* item = nullptr;
    for (DWORD r = scanner.FindFirst(Westring("*"), mask, &item); r == 0; r = scanner.FindNext(&item)) {
        // The name is tested before the program kind, which may read the file.
        if (programsOnly && (!BeginsWithNoCase(Westring(item->name), prefix.Left(prefixLength)) ||
                             !IsProgramFileName(item, directory))) {
            continue;
        }
        CompletionAddCandidate(item, common);
    }
}

bool CFileNameCompletion::ChooseCompletion(Westring& result) {
    if (candidates.Count() == 0) {
        return false;
    }
    int width = longest + 4 < ScreenColumns - 5 ? longest + 4 : ScreenColumns - 6;
    int height = candidates.Count() + 2 < ScreenRows - 3 ? candidates.Count() + 2 : ScreenRows - 4;
    Dialog dialog(-1, -2, width, height, ColourOf(ColourMenu));
    int32_t selection = 0;
    int list = dialog.AddListBoxWestring(0, 0, 1, width - 2, height - 2, candidates, &selection, KEY_ENTER);
    dialog.AddExitKey(KEY_CTRL_J);
    dialog.SetListBoxSearch(list, prefix);
    int key = dialog.Run();
    if ((key != KEY_ENTER && key != KEY_CTRL_J) || selection < 0 || selection >= candidates.Count()) {
        return false;
    }
    const Westring& chosen = *candidates.At(selection);
    result = Join(chosen);
    complete = 1;
    return true;
}

bool CFileNameCompletion::Complete(const Westring& word, Westring& result) {
    Reset(word);
    result.Clear();
    if (word.Find('\\') >= 0 || word.Find('/') >= 0) {
        return CompleteFromDirectory(word, result);
    }
    WestringStore directories;
    BuildSearchPathList(directories, Config.PathAppend);
    Westring common;
    for (int i = 0; i < directories.Count(); i++) {
        CompletionScanDirectory(*directories.At(i), common, true);
    }
    if (common.Length() > prefixLength) {
        result = common;
        return true;
    }
    if (candidates.Count() == 1) {
        result = *candidates.At(0);
        complete = 1;
        return true;
    }
    return candidates.Count() > 1 && ChooseCompletion(result);
}

bool CFileNameCompletion::CompleteFromDirectory(const Westring& word, Westring& result) {
    Reset(word);
    result.Clear();
    // The names of a drive path are separated by '\\' or '/', those of the
    // system's own paths by '/' alone.
    const bool systemForm = IsSystemFormWord(word);
    int at = word.Length() - 1;
    while (at >= 0 && word[at] != '/' && (systemForm || word[at] != '\\')) {
        at--;
    }
    if (at >= 0) {
        separator = word[at];
        // A root ("\", "/", "X:\") keeps its separator.
        bool root = at == 0 || (at == 2 && word[1] == ':');
        directoryPart = word.Left(root ? at + 1 : at);
        prefix = word.Mid(at + 1, word.Length());
    }
    prefixLength = prefix.Length();
    Westring common;
    // A word without a directory part names an entry of the current directory.
    CompletionScanDirectory(FolderToRead(directoryPart), common, false);
    if (common.Length() > prefixLength) {
        result = Join(common);
        return true;
    }
    if (candidates.Count() == 1) {
        result = Join(*candidates.At(0));
        complete = 1;
        return true;
    }
    return candidates.Count() > 1 && ChooseCompletion(result);
}
