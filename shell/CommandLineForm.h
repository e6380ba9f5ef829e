// The form in which names and paths are put on the command line, and in
// which the internal commands read a typed argument: that of the command
// interpreter the user's lines go to. A POSIX shell reads single quotes and
// the system's own paths; cmd.exe double quotes and drive paths.
#pragma once

#include "base/strings/Westring.h"

// The user's lines go to a POSIX shell (not cmd.exe or command.com).
bool CommandLineIsPosixShell();
// A path in the form a program of the user's interpreter reads: for a POSIX
// shell the path in the program form (a drive path becomes the system's own
// path), else the path itself.
Westring CommandLinePathForm(const Westring& path);
// The name as one word of the command line, quoted only when it needs it:
// for a POSIX shell in single quotes (an inner ' written '\''), judged on the
// characters it becomes at the system; else the plain double-quote form.
Westring QuoteForCommandLine(const Westring& name);
// A typed argument without its quotes: for a POSIX shell single-quoted
// stretches are literal, a backslash outside them keeps the quote after it,
// and double quotes are taken away as they are on every road; else the
// double quotes alone.
Westring UnquoteTypedArgument(const Westring& text);
