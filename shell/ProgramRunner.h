// Running one external command line: the internal viewer and editor ("$view",
// "$edit"), scripts, and programs, found along the search path and started
// directly with the runner's own redirection, or through the command
// interpreter. A waited program runs on a pseudo console whose output the
// terminal emulator shows and whose input takes the keys; one that takes no
// keys (an archiver) writes into a pipe whose output the emulator shows.
#pragma once

#include <string>
#include <vector>

#include "base/strings/StringStore.h"
#include "base/strings/Westring.h"
#include "platform/win32.h"

class Environment;

// RunProgram flags.
enum {
    RunReportNotFound = 2,  // "Program not found" instead of handing the line to the interpreter
    RunNoInterpreter = 16,  // never through the interpreter: no "|" or "#" test (archiver lines)
    RunNoKeyboard = 32,     // the program's input is the null device unless redirected: it cannot wait for keys
};

// What the runner reaches in the layers above it; the program fills these at
// start-up. A null member does nothing (a script or "$view" then runs nothing).
struct TProgramRunnerHooks {
    void (*viewFile)(const Westring& path);
    void (*editFile)(const Westring& path);
    // `operators`: for each word, whether it may be a redirection of the
    // script's own (written bare on the line, never a name put in quoted).
    void (*runScript)(const Westring& path, const WestringStore& arguments, const std::vector<bool>& operators);
};
extern TProgramRunnerHooks ProgramRunnerHooks;

// Where a command line goes, decided from its program part.
enum {
    CommandRoadDirect = 0,    // the program is started with the line split by the C runtime's rules
    CommandRoadShell = 1,     // the line goes to a POSIX shell
    CommandRoadCmd = 2,       // the line goes to cmd.exe or command.com
    CommandRoadInternal = 3,  // "$view", "$edit" or a script: quotes are taken away
};

// The run state: 0 idle, 1 a typed command (or Enter on an entry) runs, 2 it
// started a program or a script and waited for it.
extern int CommandRunState;

// Runs the command line; the child's exit code, 0, or -1 (see the flags).
int RunProgram(const Westring& command, int flags);
// While one stands, the children RunProgram starts begin in the open folder
// `folder` (one the caller made or checked and keeps open), not in the
// current directory: a name swapped for a link before the start leads no
// child elsewhere. A null folder is the current directory.
class CProgramFolderScope {
public:
    explicit CProgramFolderScope(HANDLE folder);
    ~CProgramFolderScope();
    CProgramFolderScope(const CProgramFolderScope&) = delete;
    CProgramFolderScope& operator=(const CProgramFolderScope&) = delete;

private:
    HANDLE saved;
};
// Whether the children RunProgram starts make every file their owner's
// alone, whatever they ask for (CREATE_FILES_PRIVATE): an archiver that
// writes a new archive beside the one it changes shows nobody its bytes
// while it works. Such a child always starts in an open folder (the
// current one opened, where no CProgramFolderScope stands). Answers what
// it was.
bool SetProgramFilesPrivate(bool on);
// While one stands, the children RunProgram starts get the environment of
// `level` (a level over the top one: see Environment), not the top level's:
// variables one kind of child is given for its run alone (an archiver's
// temporary folder), leaving what the user set as it was. A null level is
// the top level.
class CProgramEnvironmentScope {
public:
    explicit CProgramEnvironmentScope(Environment* level);
    ~CProgramEnvironmentScope();
    CProgramEnvironmentScope(const CProgramEnvironmentScope&) = delete;
    CProgramEnvironmentScope& operator=(const CProgramEnvironmentScope&) = delete;

private:
    Environment* saved;
};
// The last bytes (at most ChildOutputTailBytes) the last waited child wrote
// to its terminal, as they came: what a caller quotes when the program failed.
std::string LastChildOutput();
const int ChildOutputTailBytes = 4096;

// Splits off the program part: up to the first blank outside double quotes,
// else up to the first "/" outside them (a blank is then put before that "/"
// in `command`) unless only "." or ".." stands before it, else all of it. `rest` is what follows, trimmed.
void SplitProgramPart(Westring& command, Westring& program, Westring& rest);
// The road the line takes, judged before any name is put into it.
int GetCommandRoad(const Westring& command, int flags = 0);
// The name quoted so that it reaches the program as one argument on that road.
Westring QuoteNameForRoad(const Westring& name, int road);
// A macro expansion made `line` with its names quoted for `road`: when the
// runner is handed that line, it takes that road instead of judging the
// line again with the names in it.
void NoteExpandedCommand(const Westring& line, int road);

// The command interpreter (COMSPEC of the process, else "C:\COMMAND.COM"),
// and whether it takes "/c" (cmd.exe, command.com) rather than "-c".
Westring GetCommandInterpreter();
bool InterpreterTakesSlashC(const Westring& interpreter);

// One redirection operator at `position` of the argument text: opens its file
// into the start information and cuts the operator and its word out of the
// text. `opened` collects the handles it opened (closed by the caller).
void ApplyRedirection(Westring& arguments, int position, bool output, STARTUPINFOW& start, HANDLE opened[3]);

// Shows the output of a waited child, read from `output`, in the terminal
// emulator until the child has ended and its output is drained. Without a
// console, `output` is the child's own pipe: what it holds when the child has
// ended is the whole output.
void PumpChildOutput(HANDLE output, HANDLE process, HPCON console);
// The screen's new size reaches the terminal of the child that runs, if any.
void ResizeRunningProgram(int columns, int rows);
// Moves what the pipe holds now to the emulator; false once the pipe is closed.
// `moved`, when given, tells whether anything was there.
bool ReadChildOutputChunk(HANDLE output, char* buffer, int size, bool* moved = nullptr);
