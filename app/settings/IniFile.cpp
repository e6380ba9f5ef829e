/*
 * Reading runs from ReadWholeFile through OpenIniFile into one CIniReader, which tracks the
 * current section and sends each line to ReadAssignment or ReadAssociation by its separator.
 * LoadConfiguration resets the record to its defaults, reads the file, then clamps out-of-range
 * values and resizes the screen only when the size or font changed. WriteIniFile first reloads
 * everything outside the general keys, then writes all sections in a fixed order into a
 * CReplacingFile and commits it.
 */
#include "app/settings/IniFile.h"

#include <cctype>
#include <cstring>
#include <initializer_list>
#include <string>

#include "app/settings/Colours.h"
#include "app/settings/Config.h"
#include "app/settings/DataFiles.h"
#include "app/settings/IniKeys.h"
#include "app/settings/ReplacingFile.h"
#include "app/settings/StoredPaths.h"
#include "app/settings/ArchiverSettings.h"
#include "base/mask/MaskExpression.h"
#include "base/strings/ConsoleCodePage.h"
#include "base/os/SystemError.h"
#include "base/strings/MatchWildcardNarrow.h"
#include "base/strings/Utf16String.h"
#include "console/ScreenSize.h"
#include "app/settings/Association.h"
#include "base/os/Environment.h"

// The index into this table is the section number, and ReadIniFile matches a trimmed header
// against it exactly with strcmp.
const char* const IniSectionTable[IniSectionCount] = {
    "[Archiver:ZIP]",        "[Archiver:RAR]",    "[Archiver:LHARC]",    "[Archiver:ARJ]",
    "[Archiver:ACE]",        "[Archiver:HA]",     "[Archiver:GZIP]",     "[Archiver:TAR]",
    "[Archiver:7ZIP]",       "[Archiver:BZIP2]",  "[Archiver:XZ]",       "[Archiver:TAR/GZIP]",
    "[Archiver:TAR/BZIP2]",  "[Archiver:TAR/XZ]", "[Associations]",      "[Viewer Associations]",
    "[Editor Associations]", "[Colours]",         "[Directory Colours]", "[Environment]",
    "[General Options]",
};

namespace {

// The association set that each ":" section fills.
AssociationSet* AssociationSetOf(int section) {
    // The default covers IniSectionAssociations and also IniSectionGeneral, so a ":" line in
    // "[General Options]" becomes a file association.
    switch (section) {
    case IniSectionViewerAssociations: return &ViewerAssociations;
    case IniSectionEditorAssociations: return &EditorAssociations;
    case IniSectionColours: return &FileColourRules;
    case IniSectionDirectoryColours: return &DirectoryColourRules;
    default: return &FileAssociations;
    }
}

// The archiver commands by key name, in the order the writer writes them.
struct TArchiverKey {
    const char* name;
    // This pointer to member picks the TArchiverSettings field, so the same rows drive both the
    // reader's assignment and the writer's output.
    Estring TArchiverSettings::*command;
    // Only CompressUpdate is omitted from the written file when it is empty; the other keys are
    // written even as a bare "Name=".
    bool skipWhenEmpty;
};
const TArchiverKey ArchiverKeys[] = {
    {"Compress", &TArchiverSettings::Compress, false},
    {"CompressUpdate", &TArchiverSettings::CompressUpdate, true},
    {"CompressListfileSwitch", &TArchiverSettings::CompressListfileSwitch, false},
    {"Extract", &TArchiverSettings::Extract, false},
    {"ExtractListfileSwitch", &TArchiverSettings::ExtractListfileSwitch, false},
    {"Delete", &TArchiverSettings::Delete, false},
    {"CompressDirSpec", &TArchiverSettings::CompressDirSpec, false},
    {"ExtractDirSpec", &TArchiverSettings::ExtractDirSpec, false},
};

// Skips leading blanks by moving the returned pointer and cuts trailing blanks by writing NULs
// into the caller's buffer; an all-blank line comes back as "".
char* Trim(char* text) {
    while (*text && std::isspace(static_cast<unsigned char>(*text))) {
        text++;
    }
    size_t n = std::strlen(text);
    while (n > 0 && std::isspace(static_cast<unsigned char>(text[n - 1]))) {
        text[--n] = 0;
    }
    return text;
}

bool StartsWithNoCase(const char* text, const char* prefix) {
    size_t n = std::strlen(prefix);
    // The length check comes first, so a text shorter than the prefix is false before Left is
    // taken.
    return std::strlen(text) >= n && Estring(text).Left(static_cast<int>(n)) == prefix;
}

}  // namespace

CIniReader::CIniReader(const Westring& fileName, bool skipGeneral, IIniMessages& messages)
    : section(IniSectionGeneral),
      lineNumber(0),
      fileName(fileName),
      skipGeneral(skipGeneral),
      messages(messages),
      quiet(false) {}

void CIniReader::Complain(const Westring& text, const Westring& title) {
    // Once the user answers IniAnswerSkipRest, this reader drops every later complaint; each
    // ReadWholeFile builds a new reader that complains again.
    if (!quiet && messages.Show(text, title) == IniAnswerSkipRest) {
        quiet = true;
    }
}

void CIniReader::ReadIniFile(char* raw) {
    lineNumber++;
    char* line = Trim(raw);
    // A header that matches no table entry falls through and is read as an ordinary line of the
    // section still current.
    if (line[0] == '[') {
        for (int i = 0; i < IniSectionCount; i++) {
            if (std::strcmp(line, IniSectionTable[i]) == 0) {
                section = i;
                return;
            }
        }
    }
    char* equals = std::strchr(line, '=');
    char* colon = std::strchr(line, ':');
    // Archiver sections and "[Environment]" take only "=" lines, and the four association and
    // colour sections take only ":" lines. "[General Options]" takes whichever separator comes
    // first: in "Editor=C:\ed" the "=" comes first, so it is an assignment.
    if (section < IniSectionAssociations || section == IniSectionEnvironment) {
        if (equals) {
            ReadAssignment(line, equals);
        }
    } else if (section != IniSectionGeneral) {
        if (colon) {
            ReadAssociation(line, colon);
        }
    } else if (equals && (!colon || equals < colon)) {
        ReadAssignment(line, equals);
    } else if (colon) {
        ReadAssociation(line, colon);
    }
}

void CIniReader::ReadAssignment(char* line, char* separator) {
    *separator = 0;
    char* key = Trim(line);
    char* value = Trim(separator + 1);
    if (section < IniSectionAssociations) {
        for (const TArchiverKey& row : ArchiverKeys) {
            if (Estring(key) == row.name) {
                ArchiverSettings[section].*row.command = value;
                return;
            }
        }
        // An unknown key in an archiver section is dropped without a complaint.
        return;
    }
    if (section == IniSectionEnvironment) {
        // The stored value is the result of ExpandPercentVariables, and that result is what
        // WriteIniFile later writes back.
        Westring expanded(value);
        ExpandPercentVariables(expanded);
        Estring utf8;
        expanded.ToUtf8(utf8);
        IniEnvironment().Set(Estring(key), utf8);
        return;
    }
    // A reload leaves the general keys and stored paths untouched and never reports a bad
    // directive.
    if (skipGeneral) {
        return;
    }
    if (const TIniKey* row = FindIniKey(key)) {
        ReadIniValue(*row, value, Config);
        return;
    }
    if (MatchWildcardNarrow("d[0-9]", key)) {
        // "d7" goes to StoredPaths slot 7, because key[1] minus '0' gives the slot number.
        StoredPaths[key[1] - '0'].AssignUtf8(value);
        return;
    }
    Estring text;
    text.Format("Bad directive (%s) in %s, line %d", key, Estring(ExtractFileName(fileName)).Data(), lineNumber);
    Complain(Westring(text.Data()), Westring());
}

void CIniReader::ReadAssociation(char* line, char* separator) {
    // An unknown "[Archiver:...]" header reaches here through its colon and is ignored.
    if (StartsWithNoCase(line, "[Archiver")) {
        return;
    }
    bool continueFlag = false;
    *separator = 0;
    char* value = separator + 1;
    // A doubled colon marks a continuing association: "*.c::cc" gives the mask "*.c", the value
    // "cc" and the flag set. In the colour sections a second colon stays part of the value.
    if (*value == ':' && section != IniSectionColours && section != IniSectionDirectoryColours) {
        continueFlag = true;
        value++;
    }
    Westring mask(Trim(line));
    MaskExpression check;
    // A mask with bad syntax is reported, with the mask and the parser's message as the title, and
    // its line is dropped.
    if (!check.CheckSyntax(mask)) {
        Complain(Westring("Error in association"), mask + Westring(":") + check.ErrorMessage());
        return;
    }
    AssociationSetOf(section)->Add(mask, Westring(Trim(value)), continueFlag);
}

namespace {

Westring WithLastThree(const Westring& path, const char* replacement) {
    // Replaces the last three characters, so "x.ini" becomes "x.!!!".
    return path.DropRight(3) + Westring(replacement);
}

void WriteAssociationSection(AssociationSet& set, int section, CReplacingFile& file) {
    file.WriteLine(IniSectionTable[section]);
    for (Association* item = set.First(); item; item = set.Next()) {
        file.WriteLine(item->FormatIniLine());
    }
    file.WriteLine("");
}

void ReadWholeFile(bool skipGeneral, IIniMessages& messages) {
    StdFile file;
    DWORD error = OpenIniFile(file, IniOpenRead);
    if (error != 0) {
        // A missing file leaves the defaults; other failures are worth a word.
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && error != 110) {
            messages.Show(FormatSystemError(error), DataFilePath(DataFileIni, DataFileUserFolder));
        }
        return;
    }
    // "Bad directive" messages name the file by the path that was actually opened.
    CIniReader reader(file.Path(), skipGeneral, messages);
    // A line is read whole, however long: an association or a path written
    // by hand comes back from the next save as it was.
    std::string line;
    while (file.ReadLine(line) == 0) {
        reader.ReadIniFile(line.data());
    }
}

}  // namespace

void (*BeforeIniWrite)() = nullptr;

Westring GetIniFilePath(int flags) {
    // A command-line ini path is used for writing always, but for reading only while it exists.
    // Otherwise an existing ini beside the program wins, then the per-user one.
    if (!Config.IniFilePath.IsEmpty() && ((flags & IniPathForWriting) || DataFileExists(Config.IniFilePath))) {
        return Config.IniFilePath;
    }
    Westring beside = DataFilePath(DataFileIni, DataFileProgramFolder);
    if (DataFileExists(beside)) {
        return beside;
    }
    return DataFilePath(DataFileIni, DataFileUserFolder);
}

DWORD OpenIniFile(StdFile& file, int flags) {
    if (flags == IniOpenRead) {
        return file.Open(GetIniFilePath(0), StdFile::ModeRead, StdFile::ShareRead);
    }
    // Any flags other than IniOpenRead open the temporary "!!!" file for creation and writing.
    return file.Open(WithLastThree(GetIniFilePath(IniPathForWriting), "!!!"), StdFile::ModeWrite | StdFile::ModeCreate,
                     StdFile::ShareRead);
}

void LoadConfiguration(bool reloadOnly, IIniMessages& messages) {
    if (reloadOnly) {
        // The sets and the environment are emptied first so that rereading does not duplicate
        // their entries.
        for (AssociationSet* set :
             {&FileAssociations, &ViewerAssociations, &EditorAssociations, &FileColourRules, &DirectoryColourRules}) {
            set->FreeAll();
        }
        IniEnvironment().Clear();
        ReadWholeFile(true, messages);
        return;
    }
    // The current size and font are saved before the defaults overwrite them, so the comparison
    // before SetScreenSize can detect a change.
    int rows = ScreenRows;
    int columns = ScreenColumns;
    int fontSize = Config.FontSize;
    Estring fontName = Config.FontName;
    SetIniDefaults(Config);
    ResetColours();
    Config.TreeDir.Clear();
    Config.PathAppend.Clear();
    // Zero means every confirmation is on.
    Config.Confirmations = 0;
    Config.FontSize = TCONFIG::DefaultFontSize;
    Config.FontName = TCONFIG::DefaultFontName;
    SetDefaultArchiverCommands();
    ReadWholeFile(false, messages);
    // A lower-case drive letter becomes upper case.
    for (Westring* start : {&Config.Left, &Config.Right}) {
        if (!start->IsEmpty()) {
            // Clearing bit 0x20 turns 'c' (0x63) into 'C' (0x43).
            start->SetAt(0, (*start)[0] & ~0x20u);
        }
    }
    if (Config.MouSpeed < 1 || Config.MouSpeed > 1000) {
        Config.MouSpeed = 8;
    }
    // Lines or Columns of 0 keep the current size, and more than 250 rows falls back to 25.
    int newRows = Config.Lines != 0 ? Config.Lines : rows;
    int newColumns = Config.Columns != 0 ? Config.Columns : columns;
    if (newRows > 250) {
        newRows = 25;
    }
    // With no Lines or Columns and the default font unchanged, nothing differs, so no resize is
    // requested.
    if (newRows != rows || newColumns != columns || Config.FontSize != fontSize || Config.FontName != fontName) {
        SetScreenSize(newRows, newColumns);
    }
    if (Config.TabWidth < 1 || Config.TabWidth > 8) {
        Config.TabWidth = 8;
    }
    // Forced to 1 whatever the file says.
    Config.ConsoleScrollback = 1;
    TextCodePageSetting = Config.TextCodePage;
}

DWORD WriteIniFile(IIniMessages& messages) {
    // The reload takes in hand edits to the association, environment and archiver sections, while
    // the general keys keep their in-memory values.
    LoadConfiguration(true, messages);
    // A nonzero Lines follows the live row count; 0 is kept, so the next load still keeps whatever
    // size it finds.
    if (Config.Lines != 0 && Config.Lines != ScreenRows) {
        Config.Lines = ScreenRows;
    }
    // The final name always ends in "ini" in place of the last three characters.
    CReplacingFile file(WithLastThree(GetIniFilePath(IniPathForWriting), "ini"));
    DWORD error = file.Open();
    if (error == 0) {
        if (BeforeIniWrite) {
            BeforeIniWrite();
        }
        // Sections are written in this order: the five association and colour sections, the
        // environment, each archiver, the general keys, then the stored paths.
        for (int section = IniSectionAssociations; section <= IniSectionDirectoryColours; section++) {
            WriteAssociationSection(*AssociationSetOf(section), section, file);
        }
        file.WriteLine(IniSectionTable[IniSectionEnvironment]);
        Environment& environment = IniEnvironment();
        for (int i = 0; i < environment.Count(); i++) {
            const KeyedValue* variable = environment.At(i);
            file.WriteLine(variable->name + "=" + variable->value);
        }
        file.WriteLine("");
        for (int index = 0; index < ArchiverCount; index++) {
            file.WriteLine("[Archiver:" + GetArchiverName(index) + "]");
            for (const TArchiverKey& row : ArchiverKeys) {
                const Estring& command = ArchiverSettings[index].*row.command;
                if (!row.skipWhenEmpty || !command.IsEmpty()) {
                    file.WriteLine(Estring(row.name) + "=" + command);
                }
            }
            file.WriteLine("");
        }
        file.WriteLine(IniSectionTable[IniSectionGeneral]);
        for (int i = 0; i < IniKeyCount; i++) {
            // Table rows with no field are not written.
            if (IniKeyTable[i].field) {
                file.WriteLine(Estring(IniKeyTable[i].name) + "=" + FormatIniValue(IniKeyTable[i], Config));
            }
        }
        file.WriteLine("");
        // Empty slots are skipped, so only the slots that were set come back.
        for (int slot = 0; slot < StoredPathCount; slot++) {
            if (!StoredPaths[slot].IsEmpty()) {
                Estring line;
                line.Format("d%d=", slot);
                file.WriteLine(line + Estring(StoredPaths[slot]));
            }
        }
        error = file.Commit();
    }
    // A failure of either Open or Commit is shown, with the final path as the title.
    if (error != 0) {
        messages.Show(FormatSystemError(error), file.FinalPath());
    }
    return error;
}
