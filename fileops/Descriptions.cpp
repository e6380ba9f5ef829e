#include "fileops/Descriptions.h"

#include <vector>

#include "app/settings/ReplacingFile.h"
#include "base/io/TextFile.h"
#include "base/os/FileIdentity.h"
#include "base/strings/Utf16String.h"

namespace {

const char DescriptionFileName[] = "descript.ion";
const uint32_t HiddenAttribute = 2;

struct TSplitPath {
    Westring directory;  // with its backslash; empty for the current directory
    Westring name;
};

TSplitPath SplitPath(const Westring& path) {
    int slash = path.FindLast('\\');
    if (slash < 0) {
        return {Westring(), path};
    }
    return {path.Left(slash + 1), path.Mid(slash + 1, 0)};
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Reads the whole file from its start; false when a read failed.
bool ReadWhole(StdFile& file, std::string& contents) {
    contents.clear();
    if (file.Rewind() != 0) {
        return false;
    }
    char buffer[8192];
    for (;;) {
        uint32_t got = 0;
        uint32_t error = file.Read(buffer, sizeof buffer, &got);
        contents.append(buffer, got);
        if (error == StdFile::EndOfFile) {
            return true;
        }
        if (error != 0) {
            return false;
        }
    }
}

// One line of the file: where it starts, how long it is with its LF, and the
// length of its text without CR LF.
struct TLine {
    size_t start;
    size_t length;
    size_t textLength;
};

std::vector<TLine> SplitLines(const std::string& contents) {
    std::vector<TLine> lines;
    size_t start = 0;
    while (start < contents.size()) {
        size_t lf = contents.find('\n', start);
        size_t end = lf == std::string::npos ? contents.size() : lf + 1;
        size_t text = (lf == std::string::npos ? contents.size() : lf) - start;
        if (text > 0 && contents[start + text - 1] == '\r' && lf != std::string::npos) {
            text--;
        }
        lines.push_back({start, end - start, text});
        start = end;
    }
    return lines;
}

// The index of the line for `name`: exact first, else one that matches
// without regard to case and names no file of its own; -1 when none.
int FindLine(const std::string& contents, const std::vector<TLine>& lines, const Westring& name,
             bool (*exists)(const Westring&, void*), void* context, size_t* afterName = nullptr) {
    int loose = -1;
    size_t looseAfter = 0;
    for (size_t i = 0; i < lines.size(); i++) {
        Westring lineName;
        size_t after = ParseDescriptionLine(contents.data() + lines[i].start, lines[i].textLength, lineName);
        if (lineName.IsEmpty()) {
            continue;
        }
        if (lineName.EqualsExact(name)) {
            if (afterName != nullptr) {
                *afterName = after;
            }
            return static_cast<int>(i);
        }
        if (loose < 0 && lineName.EqualsNoCase(name) && (exists == nullptr || !exists(lineName, context))) {
            loose = static_cast<int>(i);
            looseAfter = after;
        }
    }
    if (loose >= 0 && afterName != nullptr) {
        *afterName = looseAfter;
    }
    return loose;
}

// Whether the opened folder (a CFolderWalk) holds an entry of that name.
bool ExistsInFolder(const Westring& name, void* context) {
    TFolderItem item;
    return static_cast<CFolderWalk*>(context)->Examine(name, item) == 0;
}

bool NeedsQuotes(const Westring& name) {
    if (name.Length() > 0 && name[0] == '-') {
        return true;
    }
    for (int i = 0; i < name.Length(); i++) {
        char32_t c = name[i];
        if (c == ' ' || c == '%' || c == '&' || c == '+' || c == ',') {
            return true;
        }
    }
    return false;
}

bool OnlyLineEnds(const std::string& contents) {
    for (char c : contents) {
        if (c != '\r' && c != '\n') {
            return false;
        }
    }
    return true;
}

std::vector<StdFile*>& HeldFiles() {
    static std::vector<StdFile*> held;
    return held;
}

const Westring& DescriptionName() {
    static const Westring name(DescriptionFileName);
    return name;
}

// Opens the description file of an opened folder for reading: only a plain
// file, its name's link not followed, and the file opened must be the one
// examined. `identity` (optional) receives which file it is.
DWORD OpenDescriptionAt(CFolderWalk& folder, StdFile& file, TFileIdentity* identity = nullptr) {
    file.Close();
    TFolderItem item;
    DWORD error = folder.Examine(DescriptionName(), item);
    if (error != 0) {
        return error;
    }
    if (item.IsLink() || item.IsFolder() || item.special) {
        return ERROR_ACCESS_DENIED;
    }
    // Another program may hold the file for a moment: a sharing violation is
    // tried again for about five seconds. A denied access is a permission
    // and does not go away by waiting.
    Utf16String wide(DescriptionName());
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100; attempt++) {
        handle = OpenFileAtW(folder.Handle(), wide.Data());
        if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION) {
            break;
        }
        Sleep(50);
    }
    if (handle == INVALID_HANDLE_VALUE) {
        return GetLastError();
    }
    TFileIdentity opened;
    if (GetHandleIdentity(handle, opened) != 0 || !(opened == item.identity)) {
        CloseHandle(handle);
        return ERROR_FOLDER_ITEM_CHANGED;
    }
    file.Attach(handle, folder.PathOf(DescriptionName()));
    if (identity != nullptr) {
        *identity = opened;
    }
    return 0;
}

// What the folder's description file holds: `present` says whether there is
// one, `identity` which file it is. False when the name holds something that
// is not read (a link, a folder, a device) or a read failed: nothing is
// written then.
bool ReadDescriptionFile(CFolderWalk& folder, std::string& contents, bool& present, TFileIdentity& identity) {
    contents.clear();
    StdFile file;
    DWORD error = OpenDescriptionAt(folder, file, &identity);
    present = error == 0;
    if (error != 0) {
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    return ReadWhole(file, contents);
}

// Puts the new contents in place of the folder's description file, the one
// read as `read` (null: there was none): deleted when no line is left, else
// written beside it and renamed over it, hidden; nothing happens when the
// folder's path leads elsewhere now or the name holds another file. A handle
// of the caller on the old file (`other`) and the held readers are closed
// first and opened again on what is there afterwards, so that later look-ups
// through them still work. True when the file was deleted.
bool ReplaceDescriptionFile(CFolderWalk& folder, const TFileIdentity* read, const std::string& contents,
                            StdFile* other) {
    std::vector<StdFile*> reopen;
    auto isTheFileRead = [&](StdFile* file) {
        TFileIdentity identity;
        return read != nullptr && file->IsOpen() && GetHandleIdentity(file->Handle(), identity) == 0 &&
               identity == *read;
    };
    if (other != nullptr && other->IsOpen()) {
        other->Close();
        reopen.push_back(other);
    }
    for (StdFile* held : HeldFiles()) {
        if (isTheFileRead(held)) {
            held->Close();
            reopen.push_back(held);
        }
    }
    bool deleted = false;
    if (OnlyLineEnds(contents)) {
        deleted = read != nullptr && folder.Remove(DescriptionName(), *read, true) == 0;
    } else {
        // The hidden attribute too goes on the file written, relative to its
        // folder: whoever may write this folder could have put a link at the
        // name by now.
        CReplacingFile file(folder.PathOf(DescriptionName()));
        if (file.Examine(folder, read) == 0 && file.Open() == 0) {
            file.Write(contents.data(), static_cast<uint32_t>(contents.size()));
            if (file.Commit() == 0) {
                file.SetAttributes(HiddenAttribute);
            }
        }
    }
    for (StdFile* file : reopen) {
        OpenDescriptionAt(folder, *file);
    }
    return deleted;
}

// The folder of a path's directory, opened once for the by-path forms.
DWORD OpenFolderOf(const Westring& directory, CFolderWalk& folder) {
    return folder.OpenRoot(directory.IsEmpty() ? Westring(".") : directory);
}

}  // namespace

CHeldDescriptionFile::CHeldDescriptionFile(StdFile& file) : file(file) {
    HeldFiles().push_back(&file);
}

CHeldDescriptionFile::~CHeldDescriptionFile() {
    std::vector<StdFile*>& held = HeldFiles();
    for (size_t i = held.size(); i-- > 0;) {
        if (held[i] == &file) {
            held.erase(held.begin() + static_cast<long>(i));
            break;
        }
    }
}

DWORD OpenDescriptionFile(CFolderWalk& folder, StdFile& file) {
    return OpenDescriptionAt(folder, file);
}

DWORD OpenDescriptionFile(const Westring& path, Westring* name, StdFile& file) {
    TSplitPath split = SplitPath(path);
    if (name != nullptr) {
        *name = split.name;
    }
    CFolderWalk folder;
    DWORD error = OpenFolderOf(split.directory, folder);
    return error != 0 ? error : OpenDescriptionAt(folder, file);
}


size_t ParseDescriptionLine(const char* line, size_t length, Westring& name) {
    size_t start = 0;
    while (start < length && IsBlank(line[start])) {
        start++;
    }
    size_t nameStart = start;
    size_t nameEnd = length;
    size_t after = length;
    if (start < length && line[start] == '"') {
        for (size_t i = start + 1; i < length; i++) {
            if (line[i] == '"') {
                nameStart = start + 1;
                nameEnd = i;
                after = i + 1;
                break;
            }
        }
    }
    if (after == length && nameEnd == length) {
        for (size_t i = start; i < length; i++) {
            if (line[i] == ' ') {
                nameEnd = i;
                after = i;
                break;
            }
        }
    }
    // A NUL inside the bytes ends the name, as it would end a C string.
    std::string bytes(line + nameStart, nameEnd - nameStart);
    name.AssignUtf8(bytes.c_str());
    if (name.Length() > DescriptionNameUnits) {
        name = name.Left(DescriptionNameUnits);
    }
    return after;
}

const char* DescriptionLineEnd(const std::string& contents, const char* otherwise) {
    const size_t feed = contents.find('\n');
    if (feed == std::string::npos && otherwise != nullptr)
        return otherwise;
    if (feed == std::string::npos)
        return CTextFile::NewTextLineEnd() == CTextFile::LineEndLf ? "\n" : "\r\n";
    return feed > 0 && contents[feed - 1] == '\r' ? "\r\n" : "\n";
}

std::string FormatDescriptionLine(const Westring& name, const Westring& text, const char* lineEnd) {
    Estring nameUtf8;
    name.ToUtf8(nameUtf8);
    Estring textUtf8;
    text.ToUtf8(textUtf8);
    std::string line;
    if (NeedsQuotes(name)) {
        line = std::string("\"") + nameUtf8.Data() + "\"";
    } else {
        line = nameUtf8.Data();
    }
    line += " ";
    line += textUtf8.Data();
    line += lineEnd;
    return line;
}

std::string DropDescriptionLine(const std::string& contents, const Westring& name, bool& found,
                                bool (*exists)(const Westring&, void*), void* context) {
    std::vector<TLine> lines = SplitLines(contents);
    int index = FindLine(contents, lines, name, exists, context);
    found = index >= 0;
    if (!found) {
        return contents;
    }
    std::string rest = contents.substr(0, lines[index].start);
    rest.append(contents, lines[index].start + lines[index].length, std::string::npos);
    return rest;
}

void CopyDescription(CFolderWalk& from, const Westring& sourceName, CFolderWalk& to, const Westring& destinationName,
                     StdFile& sourceFile) {
    if (!sourceFile.IsOpen()) {
        return;
    }
    std::string contents;
    if (!ReadWhole(sourceFile, contents)) {
        return;
    }
    std::vector<TLine> lines = SplitLines(contents);
    size_t after = 0;
    int index = FindLine(contents, lines, sourceName, &ExistsInFolder, &from, &after);
    if (index < 0) {
        return;
    }
    size_t end = lines[index].textLength;
    const char* text = contents.data() + lines[index].start;
    while (after < end && text[after] == ' ') {
        after++;
    }
    std::string bytes(text + after, end - after);
    // A description file made by the copy ends its lines as the source's.
    const std::string sourceEnd(text + end, lines[index].length - end);
    AppendDescription(to, destinationName, Westring(bytes.c_str()),
                      sourceEnd.empty()   ? DescriptionLineEnd(contents)
                      : sourceEnd == "\n" ? "\n"
                                          : "\r\n");
}

void CopyDescription(const Westring& source, const Westring& destination, StdFile& sourceFile) {
    if (!sourceFile.IsOpen()) {
        return;
    }
    TSplitPath fromPath = SplitPath(source);
    TSplitPath toPath = SplitPath(destination);
    CFolderWalk from;
    CFolderWalk to;
    if (OpenFolderOf(fromPath.directory, from) == 0 && OpenFolderOf(toPath.directory, to) == 0) {
        CopyDescription(from, fromPath.name, to, toPath.name, sourceFile);
    }
}

void MoveDescription(CFolderWalk& from, const Westring& sourceName, CFolderWalk& to, const Westring& destinationName,
                     StdFile& sourceFile) {
    if (!(from.Identity() == to.Identity())) {
        CopyDescription(from, sourceName, to, destinationName, sourceFile);
        RemoveDescription(from, sourceName, &sourceFile);
        return;
    }
    // One directory: the line takes the new name where it stands.
    std::string contents;
    bool present = false;
    TFileIdentity read;
    if (!ReadDescriptionFile(from, contents, present, read) || !present) {
        return;
    }
    std::vector<TLine> lines = SplitLines(contents);
    size_t after = 0;
    int index = FindLine(contents, lines, sourceName, &ExistsInFolder, &from, &after);
    if (index < 0) {
        return;
    }
    const char* text = contents.data() + lines[index].start;
    size_t end = lines[index].textLength;
    while (after < end && text[after] == ' ') {
        after++;
    }
    // The renamed line keeps the line end it had.
    std::string ending(text + end, lines[index].length - end);
    std::string line = FormatDescriptionLine(destinationName, Westring(std::string(text + after, end - after).c_str()),
                                             ending.empty() ? DescriptionLineEnd(contents) : ending.c_str());
    std::string rest = contents.substr(0, lines[index].start) + line;
    rest.append(contents, lines[index].start + lines[index].length, std::string::npos);
    // A file the move replaced leaves its own line behind: only an exact
    // match is that file's, the renamed line stands before it or after it.
    std::vector<TLine> renamed = SplitLines(rest);
    for (size_t i = 0; i < renamed.size(); i++) {
        if (i == static_cast<size_t>(index)) {
            continue;
        }
        Westring lineName;
        ParseDescriptionLine(rest.data() + renamed[i].start, renamed[i].textLength, lineName);
        if (lineName.EqualsExact(destinationName)) {
            rest.erase(renamed[i].start, renamed[i].length);
            break;
        }
    }
    ReplaceDescriptionFile(from, &read, rest, &sourceFile);
}

void MoveDescription(const Westring& source, const Westring& destination, StdFile& sourceFile) {
    TSplitPath fromPath = SplitPath(source);
    TSplitPath toPath = SplitPath(destination);
    CFolderWalk from;
    CFolderWalk to;
    if (OpenFolderOf(fromPath.directory, from) == 0 && OpenFolderOf(toPath.directory, to) == 0) {
        MoveDescription(from, fromPath.name, to, toPath.name, sourceFile);
    }
}

void AppendDescription(CFolderWalk& folder, const Westring& name, const Westring& text, const char* lineEnd) {
    std::string contents;
    bool present = false;
    TFileIdentity read;
    if (!ReadDescriptionFile(folder, contents, present, read)) {
        return;
    }
    bool found = false;
    std::string rest = DropDescriptionLine(contents, name, found, &ExistsInFolder, &folder);
    const char* ending = DescriptionLineEnd(contents, lineEnd);
    if (!rest.empty() && rest.back() != '\n') {
        rest += ending;
    }
    rest += FormatDescriptionLine(name, text, ending);
    ReplaceDescriptionFile(folder, present ? &read : nullptr, rest, nullptr);
}

void AppendDescription(const Westring& path, const Westring& text, const char* lineEnd) {
    TSplitPath split = SplitPath(path);
    CFolderWalk folder;
    if (OpenFolderOf(split.directory, folder) == 0) {
        AppendDescription(folder, split.name, text, lineEnd);
    }
}

bool RemoveDescription(CFolderWalk& folder, const Westring& name, StdFile* other) {
    std::string contents;
    bool present = false;
    TFileIdentity read;
    if (!ReadDescriptionFile(folder, contents, present, read) || !present) {
        return false;
    }
    if (contents.empty()) {
        return ReplaceDescriptionFile(folder, &read, contents, other);
    }
    bool found = false;
    std::string rest = DropDescriptionLine(contents, name, found, &ExistsInFolder, &folder);
    if (!found) {
        return false;
    }
    return ReplaceDescriptionFile(folder, &read, rest, other);
}

bool RemoveDescription(const Westring& path, StdFile* other) {
    TSplitPath split = SplitPath(path);
    CFolderWalk folder;
    return OpenFolderOf(split.directory, folder) == 0 && RemoveDescription(folder, split.name, other);
}
