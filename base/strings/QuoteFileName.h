// Quoting of file names for command lines, and taking quotes away again.
//
// A name that goes into a command line must reach the program as exactly one
// argument whatever characters it holds. Which quoting does that depends on
// the road the line takes: a program started directly splits its command line
// by the Windows C runtime's rules, the POSIX shell by its own, cmd.exe by
// double quotes. The plain double-quote form is also the one the stored files
// (descriptions) use.
#pragma once

#include "base/strings/Westring.h"

// The name in double quotes when it holds a blank, '%', '&', '+' or ',' or
// starts with '-'; else the name itself.
Westring QuoteFileName(const Westring& name);
// A copy without its double quotes; inside a quoted stretch a doubled quote
// stands for one quote character.
Westring StripQuotes(const Westring& text);

// The name as one argument of a program started directly (the Windows C
// runtime's splitting rules: backslashes before a quote doubled, inner quotes
// escaped). Plain names stay as they are.
Westring QuoteArgument(const Westring& name);
// The name as the inside of a double-quoted stretch by the same rules: an
// inner quote escaped, the backslashes before it and at the end (before the
// closing quote) doubled.
Westring EscapeInsideArgumentQuotes(const Westring& name);
// The name as one word of a POSIX shell line: in single quotes, an inner '
// written '\''. Plain names stay as they are. A name is judged on what it
// becomes at the system (platform/NameForm.h): a stand-in for a character
// Windows cannot hold is that character, a byte that is no UTF-8 is quoted.
Westring QuoteForShell(const Westring& name);
// The name as the inside of the shell's single quotes: an inner ' closes
// them, is quoted and reopens them ('\'').
Westring EscapeInsideShellSingleQuotes(const Westring& name);
// The name as one argument of a line for cmd.exe: in double quotes when it
// holds anything cmd.exe acts on.
Westring QuoteForCmd(const Westring& name);

// A relative name that begins with a character programs read as something
// other than part of a name ("-" an option for all, "+" a command for vi,
// less and more, "@" a list file for 7-Zip and rar, "!" one for arj) would
// be read so by the program it reaches, quoted or not (quotes never reach a program): it goes
// as "./name" (".\name" where the system's programs read backslashes),
// which names the same file. A full path never begins with one; every other
// name is returned as it is.
Westring NameNeverOption(const Westring& name);
// A name set where a command's program stands: where a bare name is searched
// on the search path alone (ProgramSearchStartsInCurrentFolder), a file of
// the current folder named without a folder part goes as "./name", so that
// it is this file that runs; every other name as NameNeverOption gives it.
Westring NameAsProgram(const Westring& name);
// Whether one line of a list file of lines carries the name whole: a line
// end inside it would make it two names.
bool ListLineCanCarry(const Westring& name);

// The first position at or after start where `unit` stands outside a quoted
// stretch, reading quotes as the C runtime's splitting rules do (a quote after
// an odd number of backslashes is a literal one, and so is a doubled quote
// inside quotes); -1 when none.
int FindOutsideArgumentQuotes(const Westring& text, char32_t unit, int start = 0);
