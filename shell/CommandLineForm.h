// The form in which names and paths are put on the command line, and in
// which the internal commands read a typed argument: that of the command
// interpreter the user's lines go to. A POSIX shell reads single quotes and
// the system's own paths; cmd.exe double quotes and drive paths.
#pragma once

#include "base/strings/Westring.h"

#include <vector>

// The user's lines go to a POSIX shell (not cmd.exe or command.com).
bool CommandLineIsPosixShell();
// A path in the form a program of the user's interpreter reads: for a POSIX
// shell the path in the program form (a drive path becomes the system's own
// path), else the path itself.
Westring CommandLinePathForm(const Westring& path);
// Where a name stands in the line's own quoting.
enum {
    QuoteStateBare = 0,    // outside any quotes
    QuoteStateSingle = 1,  // inside the shell's '...'
    QuoteStateDouble = 2,  // inside "..."
};
// The quote state at the end of `text` as the reader of `road` (a
// CommandRoad of shell/ProgramRunner.h) reads it: the shell its single and
// double quotes and backslashes; a direct run, cmd and the internal commands
// double quotes alone (by the C runtime's rules on a direct run).
int QuoteStateAtEnd(const Westring& text, int road);
// One step of the shell's reading of its quotes: the state after the
// character at `i`, from `state` before it; `i` moves past a quote or a
// backslash that a backslash before it keeps.
int StepShellQuoteState(const Westring& text, int& i, int state);
// The road whose quoting a line the user types (or runs again from the
// history) is read in: the shell's where it is the interpreter, else that of
// a direct run.
int TypedLineRoad();

// The one place that decides how a name is written into a command line, so
// that it reaches the program as exactly one argument of its own text:
// `road` is the road the line takes, `quoteState` that of the line where the
// name goes in. The names stay inside the line's own quotes: inside '...' an
// inner ' closes, is quoted and reopens; inside the shell's "..." a name
// holding what the shell acts on there ($, a backquote, \, ") or "%" is
// written in single quotes between a closing and a reopening ". `typed`: the
// line is read afresh later (a typed line, a history line), so the name is
// also kept from the macro expander (its macro characters doubled) and from
// the environment expander ("%" inside the shell's single quotes, or doubled
// where the interpreter is cmd).
Westring WriteNameForReader(const Westring& name, int road, int quoteState, bool typed);
// The name as one word of a line the user types, at the end of `before`.
Westring QuoteForCommandLine(const Westring& name, const Westring& before = Westring());
// A file's name as it must stand at the end of `before` (a line of `road`):
// as the first word, the file itself (NameAsProgram); at the start of a word
// (after a blank outside the line's quotes, opening quotes aside), never an
// option (NameNeverOption); inside a word, as it is.
Westring NameForPlace(const Westring& name, const Westring& before, int road);
// One word of a typed line without its quotes, as UnquoteTypedArgument reads
// them; `bareStart`: its first character stood outside any quote or escape.
struct TTypedWord {
    Westring text;
    bool bareStart = true;
};
// The words of a typed line: blanks outside quotes separate them.
std::vector<TTypedWord> SplitTypedWords(const Westring& text);
// A typed argument without its quotes: for a POSIX shell single-quoted
// stretches are literal, a backslash outside them keeps the quote after it,
// and double quotes are taken away as they are on every road; else the
// double quotes alone.
Westring UnquoteTypedArgument(const Westring& text);
