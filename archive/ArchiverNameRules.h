// How each known archiver program must be given a name so that it reads it
// as that name and nothing else: never as one of its options, never as a
// wildcard pattern that matches other members, never as a list file of its
// own, and never split in a list file. Where a program offers no way to say a
// name literally, the name is refused rather than handed over.
#pragma once

#include <vector>

#include "base/strings/Westring.h"

struct TArchiverNameRules {
    const char* programs;         // blank-separated program names (".exe" dropped)
    const char* literalSwitches;  // put before the names: matching by exact name
    const char* listSwitches;     // put before a list switch as well
    bool endOfOptions;            // takes "--" before the names
    bool escapePatterns;          // matches names as patterns: "[", "*", "?" as sets
    bool escapeLeadingDash;       // no "--": a leading "-" as the set "[-]"
    bool nulList;                 // list-file names end with NUL (no line end in them matters)
    const char* argumentFirst;    // an argument beginning with one of these is read as something else
                                  // than a name, after the end-of-options marker too
    const char* listFirst;        // so is a line of its list file
    const char* refusedAnywhere;  // a name may not hold these characters
    const char* listTrimmed;      // a list-file line loses these at its start and end
    bool storesBackslash;         // a file's name holding "\" is stored as it is, not as a path
    bool dashIsInput;             // a file named just "-" is read as standard input, after "--"
                                  // and in its list too
};

// The program's name out of a (resolved) command: its first word's file
// name, without ".exe".
Westring ArchiverProgramName(const Westring& command);

// The rules of the (resolved) command's program; a program not in the table
// gets the careful defaults: no end-of-options marker, no wildcard characters.
// Names that the command makes a redirection's target are no arguments: any
// name goes there as it is.
const TArchiverNameRules& FindArchiverNameRules(const Westring& resolvedCommand);

// Whether the command places the names as the target of one of its own
// redirections ("gzip -dc %a > %f"): then they are files this system opens,
// not arguments of the program.
bool NamesAreRedirectionTarget(const Westring& command);

// A name as the program must get it: its pattern characters escaped where
// the program matches patterns. `member`: a name inside the archive (a file
// of the disk is taken by its own name by the programs that escape).
Westring ArchiverLiteralName(const TArchiverNameRules& rules, const Westring& name, bool member);

// Whether the program reads the first character of the word as something
// other than part of a name where it stands: as an argument (after its
// end-of-options marker where it takes one: "-" then only where it has
// none), or, `inList`, as a line of its list file.
bool ArchiverReadsFirstCharacter(const TArchiverNameRules& rules, const Westring& word, bool inList);

// A file of the disk as the program must be given it where it stands
// (`inList` as ArchiverReadsFirstCharacter): "./name" (".\name" with
// `slashes` false) where the program would read its first character as
// something else, else the name as it is, which is also what the program
// stores (a tar keeps a "./" it is given).
Westring ArchiverFileWord(const TArchiverNameRules& rules, const Westring& name, bool inList, bool slashes);

// Whether the program can be given the name. `realFile`: a file of the disk,
// which reaches the program as ArchiverFileWord writes it; a member has only
// its stored name, so one whose first character the program would read as
// something else where it stands is refused. `inList`: the name goes into a
// list file, which must carry it exactly (ArchiverListCanCarry).
bool ArchiverCanTakeName(const TArchiverNameRules& rules, const Westring& name, bool realFile, bool inList);

// Whether a line of the program's list file carries the word (a name as it
// goes into the list) exactly: no line end inside it unless the list is of
// NUL-ended names, and nothing at either end that the program trims off its
// lines. A word the list cannot carry goes to the program as an argument.
bool ArchiverListCanCarry(const TArchiverNameRules& rules, const Westring& word);

// Whether the program stores a file of the disk under its own name: a name
// holding a backslash (which only a name of this system's disks can) goes
// into most archive formats as a folder and a name, or is read back so.
bool ArchiverCanStoreName(const TArchiverNameRules& rules, const Westring& name);

// The switches that make the program match names literally, as words.
std::vector<Westring> ArchiverLiteralSwitchWords(const TArchiverNameRules& rules, bool forList);

// The messages shown when a name is refused, and when a file's name cannot
// be stored as it is.
extern const char* const ArchiverRefusedNameMessage;
extern const char* const ArchiverUnstorableNameMessage;
