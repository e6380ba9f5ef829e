#include "archive/ArchiverNameRules.h"

#include "base/os/PathNormalizer.h"
#include "base/strings/QuoteFileName.h"

const char* const ArchiverRefusedNameMessage = "The archiver cannot be given this name safely";
const char* const ArchiverUnstorableNameMessage = "The archiver cannot store this name as it is";

namespace {

// What each program's own documentation offers. zip and unzip match members
// as patterns with "[...]" sets (and unzip reads "-x" and "-d" after the
// archive as switches, with no "--"); 7-Zip matches literally with -spd;
// GNU tar with --no-wildcards, and without --no-unquote it reads "\" escapes
// in names; its --null lists are read verbatim, never as options. arj (whose
// patterns take "[...]" sets too) and rar have no literal matching, and read
// "!list" or "@list" as list files. zip reads the lines of "-@" as they
// are; 7-Zip trims blanks off each line of a list and drops quotes around
// it, arj trims the blanks; of rar's lists nothing is known for sure, so
// they are taken to do both.
// What a program reads at the start of a name, as Debian's programs were
// seen to: after "--" zip, 7-Zip and tar take every argument as a name
// (7-Zip reads "@list" only before it), but zip a file named just "-" as its
// standard input (in its "-@" list too), arj still reads "!list" there; the
// lists of zip, 7-Zip, arj and of tar's --null (which implies
// --verbatim-files-from) are read as names, whatever a line begins with. Of
// rar's lists nothing is known for sure: "@" is kept from them too. A
// program not in the table may read anything that begins with "-", "+",
// "@" or "!".
const char* const Blanks = " \t\v\f";
const char* const BlanksAndQuotes = " \t\v\f\"";
// zevoz is the program's own: it hands the names to tar with tar's literal
// switches. Only tar's format (and what merely compresses a file) keeps a
// backslash inside a name.
const TArchiverNameRules KnownRules[] = {
    {"zip", "", "", true, true, false, false, "", "", "", "", false, true},
    {"unzip", "", "", false, true, true, false, "", "", "", BlanksAndQuotes, false, false},
    {"7z 7za 7zr 7zz", "-spd", "", true, false, false, false, "", "", "", BlanksAndQuotes, false, false},
    {"tar", "--no-wildcards --no-unquote", "--null", true, false, false, true, "", "", "", "", true, false},
    {"zevoz", "", "--null", true, false, false, true, "", "", "", "", true, false},
    {"arj", "", "", true, false, false, false, "!", "", "*?[", Blanks, false, false},
    {"rar", "", "", true, false, false, false, "@", "@", "*?", BlanksAndQuotes, false, false},
    {"gzip bzip2 xz", "", "", true, false, false, false, "", "", "", BlanksAndQuotes, true, false},
};
// Any other program: nothing known, so nothing it might act on.
const TArchiverNameRules UnknownRules = {"", "", "", false, false, false, false, "+@!", "-+@!", "*?[",
                                         BlanksAndQuotes, false, false};
// Names that only a redirection of the definition's own opens.
const TArchiverNameRules RedirectionRules = {"", "", "", false, false, false, false, "", "", "", BlanksAndQuotes,
                                             true, false};

// How a backslash of a name on the disk reads in this system's names.
const char32_t NameBackslash = 0xF000 + '\\';

bool Holds(const char* characters, char32_t c) {
    for (const char* p = characters; *p; p++) {
        if (char32_t(static_cast<unsigned char>(*p)) == c)
            return true;
    }
    return false;
}

std::vector<Westring> Words(const char* text) {
    std::vector<Westring> words;
    Westring all(text);
    Westring word;
    for (int i = 0; i <= all.Length(); i++) {
        if (i == all.Length() || all[i] == ' ') {
            if (!word.IsEmpty())
                words.push_back(word);
            word.Clear();
        } else {
            word.AppendChar(all[i]);
        }
    }
    return words;
}

}  // namespace

Westring ArchiverProgramName(const Westring& command) {
    int blank = command.FindUnquoted(' ');
    Westring name = ExtractFileName(StripQuotes(blank < 0 ? command : command.Left(blank)));
    if (name.Length() > 4 && name.Right(4).EqualsNoCase(Westring(".exe")))
        name = name.DropRight(4);
    return name;
}

const TArchiverNameRules& FindArchiverNameRules(const Westring& resolvedCommand) {
    if (NamesAreRedirectionTarget(resolvedCommand))
        return RedirectionRules;
    const Westring name = ArchiverProgramName(resolvedCommand);
    for (const TArchiverNameRules& rules : KnownRules) {
        for (const Westring& known : Words(rules.programs)) {
            if (known.EqualsNoCase(name))
                return rules;
        }
    }
    return UnknownRules;
}

bool NamesAreRedirectionTarget(const Westring& command) {
    int at = command.Find(Westring("%f"));
    if (at < 0)
        return false;
    int i = at - 1;
    while (i >= 0 && (command[i] == ' ' || command[i] == '\t'))
        i--;
    return i >= 0 && (command[i] == '>' || command[i] == '<');
}

Westring ArchiverLiteralName(const TArchiverNameRules& rules, const Westring& name, bool member) {
    if (!member || !rules.escapePatterns)
        return name;
    Westring out;
    for (int i = 0; i < name.Length(); i++) {
        char32_t c = name[i];
        if (c == '[' || c == '*' || c == '?' || (c == '-' && i == 0 && rules.escapeLeadingDash)) {
            out.AppendChar('[');
            out.AppendChar(c);
            out.AppendChar(']');
        } else {
            out.AppendChar(c);
        }
    }
    return out;
}

bool ArchiverReadsFirstCharacter(const TArchiverNameRules& rules, const Westring& word, bool inList) {
    if (word.IsEmpty())
        return false;
    if (inList)
        return Holds(rules.listFirst, word[0]);
    return Holds(rules.argumentFirst, word[0]) || (word[0] == '-' && !rules.endOfOptions);
}

Westring ArchiverFileWord(const TArchiverNameRules& rules, const Westring& name, bool inList, bool slashes) {
    const bool input = rules.dashIsInput && name.Length() == 1 && name[0] == '-';
    if (!input && !ArchiverReadsFirstCharacter(rules, name, inList))
        return name;
    return Westring(slashes ? "./" : ".\\") + name;
}

bool ArchiverCanTakeName(const TArchiverNameRules& rules, const Westring& name, bool realFile, bool inList) {
    if (name.IsEmpty())
        return true;
    // A file of the disk goes as ".\name" where its first character could
    // act; a member has only its stored name (a leading "-" escaped where
    // the program matches patterns).
    if (!realFile && ArchiverReadsFirstCharacter(rules, name, inList) &&
        !(name[0] == '-' && rules.escapeLeadingDash))
        return false;
    for (int i = 0; i < name.Length(); i++) {
        if (Holds(rules.refusedAnywhere, name[i]))
            return false;
    }
    return !inList || ArchiverListCanCarry(rules, name);
}

bool ArchiverListCanCarry(const TArchiverNameRules& rules, const Westring& word) {
    if (word.IsEmpty())
        return true;
    if (Holds(rules.listTrimmed, word[0]) || Holds(rules.listTrimmed, word[word.Length() - 1]))
        return false;
    // A line end would split the name in a list of lines.
    return rules.nulList || ListLineCanCarry(word);
}

bool ArchiverCanStoreName(const TArchiverNameRules& rules, const Westring& name) {
    return rules.storesBackslash || name.Find(NameBackslash) < 0;
}

std::vector<Westring> ArchiverLiteralSwitchWords(const TArchiverNameRules& rules, bool forList) {
    std::vector<Westring> words = Words(rules.literalSwitches);
    if (forList) {
        for (const Westring& word : Words(rules.listSwitches))
            words.push_back(word);
    }
    return words;
}
