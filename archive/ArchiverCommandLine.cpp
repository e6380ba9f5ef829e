#include "archive/ArchiverCommandLine.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/panels/Panel.h"
#include "app/panels/PanelArchive.h"
#include "app/panels/PanelTags.h"
#include "app/settings/DataFiles.h"
#include "app/settings/ReplacingFile.h"
#include "archive/ArchiveChange.h"
#include "archive/ArchiveMembers.h"
#include "archive/ArchiverFailureReport.h"
#include "archive/ArchiverTemporaryFolder.h"
#include "base/io/StdFile.h"
#include "base/os/FilePrimitives.h"
#include "base/os/FolderWalk.h"
#include "base/os/PathNormalizer.h"
#include "base/os/SystemError.h"
#include "base/strings/ConsoleCodePage.h"
#include "base/strings/QuoteFileName.h"
#include "base/strings/Utf16String.h"
#include "fileops/DirectoryListing.h"
#include "platform/SystemTraits.h"
#include "platform/win32.h"
#include "shell/CommandExecution.h"
#include "shell/ProgramArguments.h"
#include "shell/ProgramRunner.h"
#include "shell/ProgramSearch.h"
#include "shell/TempFiles.h"
#include "ui/MessageBox.h"

TArchiverRunner ArchiverRunner = ExecuteCommandLine;

Westring ArchiverPathArgument(const Westring& path) {
    Utf16String wide(path);
    DWORD n = GetProgramArgumentPathW(wide.Data(), nullptr, 0);
    if (n == 0)
        return path;
    std::vector<WCHAR> buffer(n + 1);
    DWORD got = GetProgramArgumentPathW(wide.Data(), buffer.data(), n + 1);
    if (got == 0 || got > n)
        return path;
    return Westring(buffer.data());
}

namespace {

// The definition's text in words: blanks outside double quotes separate
// them, and the quotes go.
std::vector<Westring> SplitDefinitionWords(const Westring& text) {
    std::vector<Westring> words;
    Westring word;
    bool quoted = false;
    bool any = false;
    for (int i = 0; i < text.Length(); i++) {
        char32_t c = text[i];
        if (!quoted && (c == ' ' || c == '\t')) {
            if (any)
                words.push_back(StripQuotes(word));
            word.Clear();
            any = false;
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        word.AppendChar(c);
        any = true;
    }
    if (any)
        words.push_back(StripQuotes(word));
    return words;
}

// One word of the finished line in its two forms: as the program reads it
// (`argument`), and as this system names the file (`local`, what a
// redirection opens). `mayRedirect`: the word begins with the definition's
// own text, so a leading "<" or ">" is an operator.
struct TLineWord {
    Westring argument;
    Westring local;
    bool mayRedirect;
    bool definitionOnly;  // nothing put in: the definition's own word
    int own;              // units of `local` before the first thing put in
};

// A word of the definition itself is quoted only where the line's splitting
// needs it; a word that holds a name or a path always goes through the
// argument rules.
Westring QuoteLineWord(const TLineWord& word) {
    if (word.definitionOnly && !word.argument.IsEmpty()) {
        bool plain = true;
        for (int i = 0; i < word.argument.Length() && plain; i++) {
            char32_t c = word.argument[i];
            plain = c > ' ' && c != '"' && c != '<' && c != '>' && c != '|';
        }
        if (plain)
            return word.argument;
    }
    return QuoteArgument(word.argument);
}

void AppendName(std::vector<TLineWord>& line, const TArchiverWord& name, bool startWord) {
    Westring argument = name.fromDefinition ? name.text : ArchiverPathArgument(name.text);
    if (startWord || line.empty()) {
        line.push_back({argument, name.text, name.fromDefinition, name.fromDefinition,
                        name.fromDefinition ? name.text.Length() : 0});
    } else {
        // A word that begins with what was put in is no operator, whatever
        // its first character.
        TLineWord& word = line.back();
        if (word.local.IsEmpty())
            word.mayRedirect = name.fromDefinition;
        if (name.fromDefinition && word.own == word.local.Length())
            word.own += name.text.Length();
        word.argument += argument;
        word.local += name.text;
        word.definitionOnly = word.definitionOnly && name.fromDefinition;
    }
}

// The names into the line: the first joins the word being built when
// `joinFirst`, the others start words of their own unless joined to the word
// before (a list switch and its list file).
void AppendNames(std::vector<TLineWord>& line, const TArchiverWords& names, bool joinFirst) {
    for (size_t i = 0; i < names.size(); i++)
        AppendName(line, names[i], i == 0 ? !joinFirst : !names[i].joined);
}

// The same file: both made full paths, then compared exactly (names that
// differ only in case are other files here).
bool NormalizedEquals(const Westring& a, const Westring& b) {
    Westring x = a;
    Westring y = b;
    if (NormalizePath(x) != 0 || NormalizePath(y) != 0)
        return a.EqualsExact(b);
    return x.EqualsExact(y);
}

// The highest exit status of the program that counts as success: unzip ends
// its warnings with 1.
int AcceptedStatus(const Westring& programName) {
    return programName.EqualsNoCase(Westring("unzip")) ? 1 : 0;
}

bool IsRedirection(const TLineWord& word) {
    return word.mayRedirect && word.local.Length() > 0 && (word.local[0] == '<' || word.local[0] == '>');
}

}  // namespace

Westring BuildArchiverCommandLine(const Westring& command, const Westring& archivePath, const TArchiverWords& names,
                                  Westring* temporaryTarget, TFileIdentity* temporaryIdentity,
                                  TFileIdentity* temporaryFolder, HANDLE* temporaryHeld) {
    if (temporaryTarget)
        temporaryTarget->Clear();
    const Westring archiveArgument = ArchiverPathArgument(archivePath);
    std::vector<TLineWord> line;
    bool usedArchive = false;
    bool usedNames = false;
    const std::vector<Westring> definition = SplitDefinitionWords(command);
    // An empty definition runs nothing (never the archive itself).
    if (definition.empty())
        return Westring();
    for (const Westring& word : definition) {
        line.push_back({Westring(), Westring(), true, true, 0});
        for (int i = 0; i < word.Length(); i++) {
            char32_t c = word[i];
            char32_t next = i + 1 < word.Length() ? word[i + 1] : 0;
            if (c == '%' && next == 'a') {
                if (line.back().local.IsEmpty())
                    line.back().mayRedirect = false;
                line.back().argument += archiveArgument;
                line.back().local += archivePath;
                line.back().definitionOnly = false;
                usedArchive = true;
                i++;
            } else if (c == '%' && next == 'f' && !usedNames) {
                usedNames = true;
                i++;
                AppendNames(line, names, true);
                // What follows the placeholder stays with the last name.
            } else {
                TLineWord& last = line.back();
                if (last.own == last.local.Length())
                    last.own++;
                last.argument.AppendChar(c);
                last.local.AppendChar(c);
            }
        }
        if (line.back().local.IsEmpty())
            line.pop_back();  // a word that was only an empty placeholder
    }
    if (!usedArchive)
        line.push_back({archiveArgument, archivePath, false, false, 0});
    if (!usedNames)
        AppendNames(line, names, false);
    if (line.empty())
        return Westring();

    Westring text = QuoteLineWord(line[0]);
    for (size_t i = 1; i < line.size(); i++) {
        const TLineWord& word = line[i];
        if (!IsRedirection(word)) {
            text += Westring(" ") + QuoteLineWord(word);
            continue;
        }
        int n = 1;
        if (word.own > 1 && word.local[1] == word.local[0])
            n = 2;  // ">>" appends (the definition's own two characters)
        Westring operatorText = word.local.Left(n);
        Westring target = word.local.Mid(n, 0);
        if (target.IsEmpty() && i + 1 < line.size())
            target = line[++i].local;
        if (operatorText[0] == '>' && temporaryTarget && NormalizedEquals(target, archivePath)) {
            // Writing the archive while the archiver may still read it would
            // destroy it, and the runner opens a redirection by its name: a
            // name in the archive's folder could be a link by then, put there
            // by whoever may write that folder. The output goes into a folder
            // of this run's own, which nobody else can write into.
            Westring folder;
            TFileIdentity folderMade;
            HANDLE opened = INVALID_HANDLE_VALUE;
            if (DWORD error = MakeTemporaryFolder(folder, nullptr, &folderMade, &opened)) {
                ArchiveErrorReporter(UnableToCreateTemporaryFolder(error), ShownArchivePath(archivePath), MessageBoxOk);
                return Westring();
            }
            // The file is there before the run, as the runner would make it,
            // in the folder as made (held open since).
            const Westring name = ExtractFileName(archivePath);
            HANDLE made = CreateFileAtW(opened, Utf16String(name).Data(), CREATE_NEW | FOLDER_CREATE_PRIVATE);
            DWORD error = made == INVALID_HANDLE_VALUE ? GetLastError() : 0;
            TFileIdentity identity;
            if (made != INVALID_HANDLE_VALUE) {
                error = GetHandleIdentity(made, identity);
                CloseHandle(made);
            }
            if (error != 0 || temporaryHeld == nullptr)
                CloseHandle(opened);
            if (error != 0) {
                RemoveTemporaryFolder(folder, folderMade);
                ArchiveErrorReporter(UnableToCreateTemporaryFolder(error), ShownArchivePath(archivePath), MessageBoxOk);
                return Westring();
            }
            *temporaryTarget = AddTrailingBackslash(folder) + name;
            if (temporaryIdentity != nullptr)
                *temporaryIdentity = identity;
            if (temporaryFolder != nullptr)
                *temporaryFolder = folderMade;
            target = *temporaryTarget;
            if (temporaryHeld != nullptr) {
                // The runner opens the output by the name it is given: one
                // through the folder held open, which no rename of the
                // folder's name in the temporary directory can lead astray.
                *temporaryHeld = opened;
                target = HeldTemporaryPath(opened, folder, name);
            }
        }
        text += Westring(" ") + operatorText + Westring(" ") + QuoteArgument(target);
    }
    return text;
}

bool ResolveArchiverProgram(Westring& command, int& unzipFlag) {
    unzipFlag = 0;
    int blank = command.Find(' ');
    Westring program = blank < 0 ? command : command.Left(blank);
    Westring rest = blank < 0 ? Westring() : command.Mid(blank, 0);
    Westring ownFolder = ExtractDirectory(GetProgramPath());
    Westring found;
    if (program.IsEmpty() || !FindProgramOnPath(StripQuotes(program), found, &ownFolder))
        return false;
    command = QuoteArgument(found) + rest;
    unzipFlag = AcceptedStatus(ArchiverProgramName(command));
    return true;
}

bool BuildArchiverName(const entry* item, const Westring& baseDirectory, const Estring& dirSpec, bool realFile,
                       std::vector<Westring>& words, const TArchiverNameRules& rules, bool inList) {
    Westring path = baseDirectory + Westring(item->name);
    if (!ArchiverCanTakeName(rules, path, realFile, inList))
        return false;
    if (realFile)
        path = ArchiverFileWord(rules, path, inList, ProgramsReadSlashNames);
    path = ArchiverLiteralName(rules, path, !realFile);
    if ((item->attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        words.push_back(path);
        return true;
    }
    // The dir spec's words, each "!" standing for the directory.
    Westring word;
    bool any = false;
    for (int i = 0; i < dirSpec.Length(); i++) {
        char c = dirSpec[i];
        if (c == ' ') {
            if (any)
                words.push_back(word);
            word.Clear();
            any = false;
        } else if (c == '!') {
            word += path;
            any = true;
        } else {
            word += c;
            any = true;
        }
    }
    if (any)
        words.push_back(word);
    return true;
}

void AddArchiverNameWords(TArchiverWords& names, const std::vector<Westring>& words, const Westring& command) {
    if (names.empty() && !words.empty()) {
        const TArchiverNameRules& rules = FindArchiverNameRules(command);
        for (const Westring& word : ArchiverLiteralSwitchWords(rules, false))
            names.push_back({word, true});
        if (rules.endOfOptions)
            names.push_back({Westring("--"), true});
    }
    for (const Westring& word : words)
        names.push_back({word, false});
}

int ArchiverSide(const CArchive* archive) {
    if (Panels != nullptr && archive != nullptr && Panels[1].archive == archive)
        return 1;
    return 0;
}

namespace {

// While an archiver runs on the copy of an archive, the title it gets shows
// its line with the archive as the user named it.
Westring ShownLine;
void (*TitleBeforeRun)(const Westring* text) = nullptr;
void ShowLineAsNamed(const Westring* text) {
    TitleBeforeRun(text != nullptr ? &ShownLine : nullptr);
}

}  // namespace

int ExpandArchiverCommand(const Westring& command, const Westring& archivePath, const TArchiverWords& names, int side) {
    Westring temporary;
    TFileIdentity made;
    TFileIdentity folderMade;
    HANDLE held = INVALID_HANDLE_VALUE;
    Westring line = BuildArchiverCommandLine(command, archivePath, names, &temporary, &made, &folderMade, &held);
    // The folder holding the output stays open until the output has been
    // placed; it is read through that folder.
    // It is closed before the folder is removed: Windows removes no folder
    // that is still open.
    struct THeld {
        HANDLE& handle;
        void Close() {
            if (handle != INVALID_HANDLE_VALUE)
                CloseHandle(handle);
            handle = INVALID_HANDLE_VALUE;
        }
        ~THeld() { Close(); }
    } heldOpen{held};
    // The archive's folder is opened and the archive looked at before the
    // run: the output replaces that file in that folder, or takes a name
    // that was free, whatever the names lead to by the end.
    CReplacingFile archive(archivePath);
    DWORD examined = line.IsEmpty() || temporary.IsEmpty() ? 0 : archive.Examine();
    if (examined != 0)
        ArchiveErrorReporter(ArchiveNotReplacedMessage(examined), ShownArchivePath(archivePath), MessageBoxOk);
    // What it makes for itself by name it makes in a folder of the run's own.
    CArchiverTemporaryFolder ownTemporary;
    if (line.IsEmpty() || examined != 0 || !ownTemporary.Make(ShownArchivePath(archivePath))) {
        heldOpen.Close();
        if (!temporary.IsEmpty())
            RemoveTemporaryFolder(ExtractDirectory(temporary), folderMade);
        return -1;
    }
    LastArchiverRun = TArchiverRun();
    LastArchiverRun.program = ArchiverProgramName(command);
    // Never the keys: a question it asked would wait on the output screen,
    // where no one answers it.
    const Westring shown = ShownArchivePath(archivePath);
    const bool retitled = !shown.EqualsExact(archivePath) && CommandExecutionHooks.updateConsoleTitle != nullptr &&
                          CommandExecutionHooks.updateConsoleTitle != ShowLineAsNamed;
    if (retitled) {
        ShownLine = line;
        ShownLine.ReplaceAll(ArchiverPathArgument(archivePath), shown);
        TitleBeforeRun = CommandExecutionHooks.updateConsoleTitle;
        CommandExecutionHooks.updateConsoleTitle = ShowLineAsNamed;
    }
    int result = ArchiverRunner(line, side,
                                CommandKeepDirectory | CommandReportNotFound | CommandNoInterpreter | CommandNoKeyboard);
    if (retitled)
        CommandExecutionHooks.updateConsoleTitle = TitleBeforeRun;
    LastArchiverRun.ran = result != -1;
    LastArchiverRun.exitCode = result;
    LastArchiverRun.accepted = AcceptedStatus(LastArchiverRun.program);
    LastArchiverRun.output = ShownArchiverOutput(LastChildOutput());
    if (!temporary.IsEmpty()) {
        if (result == 0) {
            // Its bytes, read only while the name holds the file made, go
            // into a new file made in the archive's folder as `archive`
            // opened it before the run, which takes the archive's name
            // only while that name still holds what it held then.
            if (DWORD error = PlaceFileThrough(held, ExtractFileName(temporary), &made, archive)) {
                ArchiveErrorReporter(ArchiveNotReplacedMessage(error), ShownArchivePath(archivePath), MessageBoxOk);
                result = int(error);
            }
        }
        heldOpen.Close();
        RemoveTemporaryFolder(ExtractDirectory(temporary), folderMade);
    }
    return result;
}

namespace {

// A file member of the archive shown in the panel whose name was read in an
// 8-bit code page: an entry of its stored name, with `base` made its stored
// directory, so that the archiver is given the member as stored; null for
// any other entry.
entry* StoredMemberEntry(CPanel* panel, const entry* item, Westring& base) {
    if (panel->archive == nullptr || (item->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return nullptr;
    const TArchiveEntry* member =
        ArchiveFindEntry(panel->archive, panel->archive->currentDirectory, Westring(item->name));
    if (member == nullptr || member->storedPath == nullptr)
        return nullptr;
    const Westring path(member->storedPath);
    const int cut = path.FindLast('\\');
    const Westring name = path.Mid(cut + 1, 0);
    entry* copy = entry::Allocate(name.Length());
    if (copy == nullptr)
        return nullptr;
    for (int i = 0; i <= name.Length(); i++)
        copy->name[i] = name[i];
    copy->attributes = item->attributes;
    base = path.Left(cut + 1);
    return copy;
}

// The deepest a folder given to an archiver is searched for a name it
// cannot store.
const int UnstorableSearchDepth = 64;

// The first path below a folder of the disk (relative to the current
// directory, where the archiver runs) whose name the program would store as
// another; empty when there is none. Links are not followed.
Westring UnstorableBelow(const TArchiverNameRules& rules, const Westring& folder, int depth = 0) {
    if (rules.storesBackslash || depth >= UnstorableSearchDepth)
        return Westring();
    std::vector<TListedItem> found;
    ListDirectoryItems(folder, found);
    for (const TListedItem& one : found) {
        const Westring path = folder + Westring("\\") + one.name;
        if (!ArchiverCanStoreName(rules, one.name))
            return path;
        if ((one.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == FILE_ATTRIBUTE_DIRECTORY) {
            Westring below = UnstorableBelow(rules, path, depth + 1);
            if (!below.IsEmpty())
                return below;
        }
    }
    return Westring();
}

// The words naming one entry as one key: no word holds U+0000, which
// separates them.
std::u32string WordsKey(const std::vector<Westring>& words) {
    std::u32string key;
    for (const Westring& word : words) {
        key.append(word.Data(), size_t(word.Length()));
        key.push_back(0);
    }
    return key;
}

// The list file's line for a name: as the program reads a relative name, with
// slashes for the archivers that want them; without a line end where the
// program reads lists of NUL-ended names (which may hold any other character).
Estring ListFileLine(const Westring& name, bool slashes, bool nul) {
    Westring line = ArchiverPathArgument(name);
    if (slashes)
        line.ReplaceAll(Westring("\\"), Westring("/"));
    if (!nul)
        line += Westring(slashes || ProgramsReadSlashNames ? "\n" : "\r\n");
    // The bytes of the name on disk, also where they are no text of the
    // code page (a name read from disk that is not UTF-8).
    return ProgramArgumentBytes(line, ConsoleOutputCodePage);
}

}  // namespace

TArchiverWords ArchiverListSwitchWords(const Estring& listSwitch, const Westring& listFile,
                                       const TArchiverNameRules& rules) {
    TArchiverWords words;
    for (const Westring& word : ArchiverLiteralSwitchWords(rules, true))
        words.push_back({word, true});
    const size_t own = words.size();
    Westring text(listSwitch.Data());
    for (const Westring& word : SplitDefinitionWords(text))
        words.push_back({word, true});
    bool endsInBlank = text.Length() > 0 && (text[text.Length() - 1] == ' ' || text[text.Length() - 1] == '\t');
    words.push_back({listFile, false, !endsInBlank && words.size() > own});
    return words;
}

int RunArchiverCommand(const Estring& commandText, const Westring& archivePath, const Westring& baseDirectoryIn,
                       CPanel* panel, const TArchiverSettings& settings, int mode) {
    LastArchiverRun = TArchiverRun();
    const Estring& listSwitch = mode == 1 ? settings.ExtractListfileSwitch : settings.CompressListfileSwitch;
    const Estring& dirSpec = mode == 1 ? settings.ExtractDirSpec : settings.CompressDirSpec;
    Westring command(commandText.Data());
    int unzipFlag = 0;
    ResolveArchiverProgram(command, unzipFlag);
    const TArchiverNameRules& rules = FindArchiverNameRules(command);
    Westring baseDirectory = baseDirectoryIn;
    if (settings.slashFlag)
        baseDirectory.ReplaceAll(Westring("\\"), Westring("/"));
    const bool realFiles = panel->archive == nullptr;
    const bool tagged = panel->taggedCount > 0;
    const bool hasList = !listSwitch.IsEmpty();

    // The entries given to the archiver with the words naming each, every
    // member named as it was stored (under a leading dot and separator when
    // its own entry says so), as arguments and as list lines: what the
    // program reads at the start of one is not always what it reads at the
    // start of the other. One name the program cannot take safely where it
    // would go stops the whole run before anything is done.
    struct TGiven {
        entry* item;
        Westring shown;               // named so when refused
        std::vector<Westring> line;   // as arguments
        std::vector<Westring> list;   // as lines of the list file
        bool onLine;                  // the program can take it as arguments
        bool listed;                  // and in its list file, read back exactly
    };
    std::vector<TGiven> given;
    std::unordered_set<std::u32string> namedOnce;  // the words of each entry in `given`
    // Files whose names the archive would hold as other names: they stay
    // out (and tagged), the others go in.
    Westring unstorable;
    for (int i = 0; i < panel->entryCount; i++) {
        entry* item = panel->entries[i];
        if (tagged ? !item->tagged : item != panel->CursorEntry())
            continue;
        const Westring unstorableName =
            !realFiles ? Westring()
            : !ArchiverCanStoreName(rules, Westring(item->name))
                ? Westring(item->name)
                : ((item->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? UnstorableBelow(rules, Westring(item->name))
                                                                       : Westring());
        if (!unstorableName.IsEmpty()) {
            unstorable += Westring(unstorable.IsEmpty() ? "" : ", ") + unstorableName;
            continue;
        }
        Westring base = baseDirectory;
        std::unique_ptr<entry, void (*)(entry*)> stored(StoredMemberEntry(panel, item, base), entry::Free);
        const entry* named = stored ? stored.get() : item;
        if (stored && settings.slashFlag)
            base.ReplaceAll(Westring("\\"), Westring("/"));
        if (!realFiles && ArchiveMemberDotted(panel->archive, panel->archive->currentDirectory, Westring(item->name),
                                              (item->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0))
            base = Westring(settings.slashFlag ? "./" : ".\\") + base;
        TGiven one{item, base + Westring(item->name), {}, {}, false, false};
        one.onLine = BuildArchiverName(named, base, dirSpec, realFiles, one.line, rules, false);
        one.listed = hasList && BuildArchiverName(named, base, dirSpec, realFiles, one.list, rules, true);
        // A name that the program's list file would trim or split, and so
        // read as another member's, cannot go there.
        for (const Westring& word : one.list)
            one.listed = one.listed && ArchiverListCanCarry(rules, ArchiverPathArgument(word));
        if (!one.onLine && !one.listed) {
            ArchiveErrorReporter(Westring(ArchiverRefusedNameMessage), one.shown, MessageBoxOk);
            return -1;
        }
        // Members of one name are named once: the archiver writes each in
        // turn, and the later one is what arrives.
        const std::vector<Westring>& key = one.listed ? one.list : one.line;
        if (!key.empty() && !namedOnce.insert(WordsKey(key)).second) {
            one.line.clear();
            one.list.clear();
        }
        given.push_back(std::move(one));
    }
    // The names go into a list file when the definition has one and the
    // entries are tagged, or a name cannot be an argument; all of them, so
    // only when the list carries every one, else all go as arguments.
    bool inList = hasList;
    bool needsList = tagged;
    for (const TGiven& one : given) {
        inList = inList && one.listed;
        needsList = needsList || !one.onLine;
    }
    inList = inList && needsList;
    for (const TGiven& one : given) {
        if (!inList && !one.onLine) {
            ArchiveErrorReporter(Westring(ArchiverRefusedNameMessage), one.shown, MessageBoxOk);
            return -1;
        }
    }
    if (!unstorable.IsEmpty())
        ArchiveErrorReporter(Westring(ArchiverUnstorableNameMessage) + Westring(": ") + unstorable, archivePath,
                             MessageBoxOk);
    if (given.empty())
        return -1;
    const int side = PanelSide(panel);
    const int ok = unzipFlag;
    auto handedOver = [&](entry* item) {
        if (tagged)
            PanelSetEntryTag(panel, item, -1);
        item->processed = tagged ? 1 : item->processed;
    };

    if (!tagged && !inList) {
        TArchiverWords names;
        AddArchiverNameWords(names, given[0].line, command);
        int code = ExpandArchiverCommand(command, archivePath, names, side);
        return code <= ok && code >= 0 ? 0 : code;
    }

    if (inList) {
        // The list goes into a folder of this run's own, made for it, and
        // is written through the file made: nobody else can put anything
        // into that folder. The archiver reads it through the folder held
        // open, since whoever may write the temporary directory may give the
        // folder's name to another folder before it opens the list.
        Westring folder;
        TFileIdentity folderMade;
        HANDLE held = INVALID_HANDLE_VALUE;
        if (DWORD error = MakeTemporaryFolder(folder, nullptr, &folderMade, &held)) {
            ArchiveErrorReporter(UnableToCreateTemporaryFolder(error), ShownArchivePath(archivePath), MessageBoxOk);
            return -1;
        }
        const Westring name = ExtractFileName(folder);
        HANDLE made = CreateFileAtW(held, Utf16String(name).Data(), CREATE_NEW | FOLDER_CREATE_PRIVATE);
        if (made == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            CloseHandle(held);
            RemoveTemporaryFolder(folder, folderMade);
            ArchiveErrorReporter(UnableToCreateTemporaryFolder(error), ShownArchivePath(archivePath), MessageBoxOk);
            return -1;
        }
        TFileIdentity listMade;
        GetHandleIdentity(made, listMade);
        const Westring listFile = HeldTemporaryPath(held, folder, name);
        {
            StdFile file;
            file.Attach(made, listFile);
            for (auto& one : given) {
                for (const Westring& word : one.list) {
                    Estring line = ListFileLine(word, settings.slashFlag != 0, rules.nulList);
                    file.Write(line.Data(), uint32_t(line.Length()));
                    if (rules.nulList)
                        file.Write("", 1);
                }
                handedOver(one.item);
            }
            file.Close();
        }
        int code =
            ExpandArchiverCommand(command, archivePath, ArchiverListSwitchWords(listSwitch, listFile, rules), side);
        // The list goes through the folder held open, also when its name
        // was given to another folder meanwhile; the folder goes while its
        // name still holds it.
        RemoveFolderItemW(held, Utf16String(name).Data(), listMade.volume, listMade.index, TRUE);
        CloseHandle(held);
        RemoveTemporaryFolder(folder, folderMade);
        return code <= ok && code >= 0 ? 0 : code;
    }

    // Names on the command line, in batches that keep each line short.
    const int commandLength = command.Length() + 1 + QuoteArgument(ArchiverPathArgument(archivePath)).Length();
    TArchiverWords names;
    int collected = 0;
    int code = 0;
    bool failed = false;
    auto runBatch = [&]() {
        if (names.empty() || failed)
            return;
        code = ExpandArchiverCommand(command, archivePath, names, side);
        failed = code > ok || code < 0;
        names.clear();
        collected = 0;
    };
    for (auto& one : given) {
        int length = 0;
        for (const Westring& word : one.line)
            length += 1 + QuoteArgument(ArchiverPathArgument(word)).Length();
        if (commandLength + collected + length > ArchiverBatchLength && !names.empty())
            runBatch();
        if (failed)
            break;
        AddArchiverNameWords(names, one.line, command);
        collected += length;
        handedOver(one.item);
    }
    runBatch();
    return failed ? code : 0;
}
