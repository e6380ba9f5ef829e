#include "shell/ProgramRunner.h"

#include <atomic>

#include "app/settings/Config.h"
#include "base/mask/MaskExpression.h"
#include "base/os/Environment.h"
#include "base/os/SystemError.h"
#include "base/os/Threads.h"
#include "base/strings/Estring.h"
#include "console/Console.h"
#include "console/KeysSetAside.h"
#include "console/TerminalEmulator.h"
#include "fileops/FileErrors.h"
#include "platform/PseudoConsoleInput.h"
#include "ui/ConsoleControl.h"
#include "ui/MessageBox.h"
#include "base/strings/QuoteFileName.h"
#include "base/strings/Utf16String.h"
#include "shell/CommandLineForm.h"
#include "shell/CommandMacros.h"
#include "shell/ProgramArguments.h"
#include "shell/ProgramSearch.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

TProgramRunnerHooks ProgramRunnerHooks = {nullptr, nullptr, nullptr};
int CommandRunState = 0;

namespace {

// The pseudo console of the child that runs, for a new screen size that
// arrives on the key feeder's thread.
std::mutex RunningConsoleLock;
HPCON RunningConsole = nullptr;

void SetRunningConsole(HPCON console) {
    std::lock_guard<std::mutex> guard(RunningConsoleLock);
    RunningConsole = console;
}

}  // namespace

void ResizeRunningProgram(int columns, int rows) {
    std::lock_guard<std::mutex> guard(RunningConsoleLock);
    if (RunningConsole != nullptr && columns > 0 && rows > 0 && columns < 0x8000 && rows < 0x8000) {
        COORD size = {static_cast<SHORT>(columns), static_cast<SHORT>(rows)};
        ResizePseudoConsole(RunningConsole, size);
    }
}

void SplitProgramPart(Westring& command, Westring& program, Westring& rest) {
    int end = command.FindUnquoted(' ');
    if (end < 0) {
        int slash = command.FindUnquoted('/');
        // "./tool" and "../tool" name a file by its folder: no switch there.
        const Westring before = slash > 0 ? command.Left(slash) : Westring();
        if (slash > 0 && !before.EqualsExact(Westring(".")) && !before.EqualsExact(Westring(".."))) {
            // A switch written against the name becomes an argument.
            command = command.Left(slash) + Westring(" ") + command.Mid(slash, command.Length());
            end = slash;
        }
    }
    if (end < 0) {
        program = command;
        rest.Clear();
        return;
    }
    program = command.Left(end);
    rest = command.Mid(end, command.Length()).Trim();
}

Westring GetCommandInterpreter() {
    WCHAR value[1024];
    DWORD n = GetEnvironmentVariableW(W32TEXT("COMSPEC"), value, 1024);
    if (n == 0 || n >= 1024) {
        return Westring("C:\\COMMAND.COM");
    }
    return Westring(value);
}

bool InterpreterTakesSlashC(const Westring& interpreter) {
    Westring name = interpreter.Mid(interpreter.FindLast('\\') + 1, interpreter.Length());
    return name.EqualsNoCase(Westring("cmd.exe")) || name.EqualsNoCase(Westring("command.com"));
}

namespace {

int InterpreterRoad() {
    return InterpreterTakesSlashC(GetCommandInterpreter()) ? CommandRoadCmd : CommandRoadShell;
}

bool IsInterpreterKind(int kind) {
    return kind == ProgramKindNotProgram || kind == ProgramKindBatch || kind == ProgramKindDos;
}

bool IsNameStart(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The line holds what only a POSIX shell carries out: lists ("&&", "||",
// ";", "&"), command substitution, variables, wildcards, "~" at a word's
// start, a here-document, single quotes. The redirections the runner does
// itself ("<", ">", ">>", "2>", "2>&1", ">&") are not among them. Double-quoted
// stretches (by the C runtime's rules) are passed over, except for "$" and
// "`", which the shell carries out inside double quotes too.
bool HoldsShellSyntax(const Westring& line) {
    const int n = line.Length();
    for (char32_t c : {U';', U'`', U'*', U'?', U'[', U'&', U'$', U'~', U'<', U'\''}) {
        const bool insideQuotesToo = c == '$' || c == '`';
        auto next = [&](int from) {
            if (!insideQuotesToo) {
                return FindOutsideArgumentQuotes(line, c, from);
            }
            for (int i = from; i < n; i++) {
                if (line[i] == c) {
                    return i;
                }
            }
            return -1;
        };
        for (int i = next(0); i >= 0; i = next(i + 1)) {
            char32_t before = i > 0 ? line[i - 1] : ' ';
            char32_t after = i + 1 < n ? line[i + 1] : 0;
            bool shell = true;
            if (c == '&') {
                shell = before != '>';
            } else if (c == '$') {
                shell = IsNameStart(after) || (after != 0 && Westring("{(?#@*!$-").Find(after) >= 0);
            } else if (c == '~') {
                shell = before == ' ' || before == '\t';
            } else if (c == '<') {
                shell = after == '<';
            }
            if (shell) {
                return true;
            }
        }
    }
    return false;
}

// The last line a macro expansion made, and the road its names were quoted
// for: that road is the one the line takes, whatever the names hold.
struct TExpandedLine {
    Westring text;
    int road = CommandRoadDirect;
    bool known = false;
};
TExpandedLine LastExpandedLine;

}  // namespace

void NoteExpandedCommand(const Westring& line, int road) {
    LastExpandedLine.text = line.Trim();
    LastExpandedLine.road = road;
    LastExpandedLine.known = true;
}

int GetCommandRoad(const Westring& commandText, int flags) {
    Westring command = commandText.Trim();
    if ((flags & RunNoInterpreter) == 0 && command.Length() > 0 && command[0] == '#') {
        return InterpreterRoad();
    }
    Westring program, rest;
    SplitProgramPart(command, program, rest);
    if (program.Length() > 0 && program[0] == '$') {
        if (program.EqualsExact(Westring("$view")) || program.EqualsExact(Westring("$edit"))) {
            return CommandRoadInternal;
        }
    }
    if (MatchMaskName(Westring("*.qvs"), program)) {
        return CommandRoadInternal;
    }
    if (program.Length() >= 2 && program[0] == '"' && program[program.Length() - 1] == '"') {
        program = program.Mid(1, program.Length() - 2);
    }
    if (flags & RunNoInterpreter) {
        return CommandRoadDirect;
    }
    // A program part that is itself put in by a macro names the file to run.
    char32_t macro = MacroCharacter();
    for (int i = 0; i < program.Length(); i++) {
        if (program[i] == macro) {
            return CommandRoadDirect;
        }
    }
    const int interpreter = InterpreterRoad();
    if (FindOutsideArgumentQuotes(command, '|') > 0 || (interpreter == CommandRoadShell && HoldsShellSyntax(command))) {
        return interpreter;
    }
    Westring found;
    if (FindProgramOnPath(program, found) && !IsInterpreterKind(GetProgramKindByExtension(found))) {
        return CommandRoadDirect;
    }
    return interpreter;
}

Westring QuoteNameForRoad(const Westring& name, int road) {
    return WriteNameForReader(name, road, QuoteStateBare, false);
}

namespace {

// The handles of one start: what the redirections opened and the pseudo
// console with its pipes, or the one pipe of a child that takes no keys.
// Everything here is closed once, by its owner.
struct TChildStreams {
    HANDLE opened[3] = {nullptr, nullptr, nullptr};  // by redirection: input, output, error
    HANDLE keysWrite = nullptr;                      // the console's input, our end
    HANDLE outputRead = nullptr;                     // the console's output (or the child's), our end
    HANDLE outputWrite = nullptr;                    // the child's end of its output pipe, until it starts
    HPCON console = nullptr;
    int keysFd = -1;  // keysWrite as a descriptor, once attached

    void CloseRedirections() {
        for (int i = 0; i < 3; i++) {
            if (opened[i] == nullptr) {
                continue;
            }
            // "2>&1" gives two streams one handle: closed once.
            for (int j = i + 1; j < 3; j++) {
                if (opened[j] == opened[i]) {
                    opened[j] = nullptr;
                }
            }
            CloseHandle(opened[i]);
            opened[i] = nullptr;
        }
    }
};

bool MakePseudoConsole(TChildStreams& streams) {
    HANDLE inputRead = nullptr, outputWrite = nullptr;
    if (!CreatePipe(&inputRead, &streams.keysWrite, nullptr, 0)) {
        return false;
    }
    if (!CreatePipe(&streams.outputRead, &outputWrite, nullptr, 0)) {
        DWORD error = GetLastError();
        CloseHandle(inputRead);
        CloseHandle(streams.keysWrite);
        streams.keysWrite = nullptr;
        SetLastError(error);
        return false;
    }
    int columns = 80, rows = 25;
    if (Console != nullptr) {
        Console->GetScreenSize(columns, rows);
    }
    COORD size = {static_cast<SHORT>(columns), static_cast<SHORT>(rows)};
    HRESULT made = CreatePseudoConsole(size, inputRead, outputWrite, 0, &streams.console);
    // The console keeps its own copies of its ends.
    CloseHandle(inputRead);
    CloseHandle(outputWrite);
    if (made != S_OK) {
        CloseHandle(streams.keysWrite);
        CloseHandle(streams.outputRead);
        streams.keysWrite = streams.outputRead = nullptr;
        streams.console = nullptr;
        SetLastError(ERROR_GEN_FAILURE);
        return false;
    }
    return true;
}

// A child that takes no keys writes its output and errors into one pipe,
// with no pseudo console between: nothing to set up, no copying thread, and
// its output is all read once it has ended. The streams a redirection took
// keep their files.
bool MakeOutputPipe(TChildStreams& streams, STARTUPINFOW& start) {
    SECURITY_ATTRIBUTES security = {sizeof security, nullptr, TRUE};
    if (!CreatePipe(&streams.outputRead, &streams.outputWrite, &security, 0)) {
        streams.outputRead = streams.outputWrite = nullptr;
        return false;
    }
    // The child inherits its end only: ours, inherited, would keep the pipe
    // open after the child has ended.
    SetHandleInformation(streams.outputRead, HANDLE_FLAG_INHERIT, 0);
    if (start.hStdOutput == nullptr) {
        start.hStdOutput = streams.outputWrite;
    }
    if (start.hStdError == nullptr) {
        start.hStdError = streams.outputWrite;
    }
    return true;
}

// The first "<" or ">" outside quotes; `output` says which.
int FindRedirection(const Westring& arguments, bool& output) {
    int in = FindOutsideArgumentQuotes(arguments, '<');
    int out = FindOutsideArgumentQuotes(arguments, '>');
    if (in < 0 && out < 0) {
        return -1;
    }
    output = out >= 0 && (in < 0 || out < in);
    return output ? out : in;
}

}  // namespace

void ApplyRedirection(Westring& arguments, int position, bool output, STARTUPINFOW& start, HANDLE opened[3]) {
    int cut = position;
    int word = position + 1;
    bool append = false;
    // Which stream: 0 input, 1 output, 2 error, 3 output and error.
    int stream = output ? 1 : 0;
    if (output) {
        if (word < arguments.Length() && arguments[word] == '>') {
            append = true;
            word++;
        }
        char32_t before = position > 0 ? arguments[position - 1] : 0;
        if ((before == '1' || before == '2') && (position < 3 || arguments[position - 2] == ' ')) {
            cut = position - 1;
            stream = before == '1' ? 1 : 2;
        } else if (word < arguments.Length() && arguments[word] == '&' &&
                   !(word + 1 < arguments.Length() && (arguments[word + 1] == '1' || arguments[word + 1] == '2') &&
                     (word + 2 >= arguments.Length() || arguments[word + 2] == ' '))) {
            stream = 3;
            word++;
        }
    }
    while (word < arguments.Length() && arguments[word] == ' ') {
        word++;
    }
    int end = FindOutsideArgumentQuotes(arguments.Mid(word, arguments.Length()), ' ');
    end = end < 0 ? arguments.Length() : word + end;
    Westring target = arguments.Mid(word, end - word);
    arguments =
        (arguments.Left(cut).TrimRight() + Westring(" ") + arguments.Mid(end, arguments.Length()).TrimLeft()).Trim();

    if (target.EqualsExact(Westring("&1")) || target.EqualsExact(Westring("&2"))) {
        if (stream == 2 && target[1] == '1') {
            start.hStdError = start.hStdOutput;
        } else if (stream == 1 && target[1] == '2') {
            start.hStdOutput = start.hStdError;
        }
        return;
    }
    Westring path = StripQuotes(target);
    SECURITY_ATTRIBUTES security = {sizeof security, nullptr, TRUE};
    HANDLE file = CreateFileW(Utf16String(path).Data(), output ? GENERIC_WRITE : GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, &security,
                              !output  ? OPEN_EXISTING
                              : append ? OPEN_ALWAYS
                                       : CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ShowMessageBox(Westring("Error: ") + FormatSystemError(GetLastError()), path, MessageBoxOk);
        return;
    }
    if (append) {
        SetFilePointer(file, 0, nullptr, FILE_END);
    }
    // A stream redirected twice keeps the later file; the earlier one is
    // closed now, unless another stream still uses it.
    auto take = [&](int index, HANDLE& slot) {
        HANDLE old = opened[index];
        opened[index] = file;
        slot = file;
        if (old != nullptr && old != opened[0] && old != opened[1] && old != opened[2]) {
            CloseHandle(old);
        }
    };
    switch (stream) {
    case 0: take(0, start.hStdInput); break;
    case 1: take(1, start.hStdOutput); break;
    case 2: take(2, start.hStdError); break;
    default:
        take(1, start.hStdOutput);
        take(2, start.hStdError);
        break;
    }
}

// The last bytes the child wrote, kept for LastChildOutput. Written by the
// thread that shows the output; read after the run, when that thread is done.
static std::mutex ChildOutputTailLock;
static std::string ChildOutputTail;

static void KeepChildOutputTail(const char* bytes, DWORD count) {
    std::lock_guard<std::mutex> hold(ChildOutputTailLock);
    if (count >= static_cast<DWORD>(ChildOutputTailBytes)) {
        ChildOutputTail.assign(bytes + count - ChildOutputTailBytes, ChildOutputTailBytes);
        return;
    }
    ChildOutputTail.append(bytes, count);
    if (ChildOutputTail.size() > static_cast<size_t>(ChildOutputTailBytes)) {
        ChildOutputTail.erase(0, ChildOutputTail.size() - ChildOutputTailBytes);
    }
}

std::string LastChildOutput() {
    std::lock_guard<std::mutex> hold(ChildOutputTailLock);
    return ChildOutputTail;
}

// What the child wrote goes to the terminal the console shows it in; the
// console is brought up to date by PresentChildOutput. A terminal's line
// discipline sends each line feed as a return and a line feed; the pipe of a
// child that takes no keys passes its bytes as written, so its line feeds
// get their returns here.
static void ShowChildOutput(const char* bytes, DWORD count) {
    KeepChildOutputTail(bytes, count);
    TerminalEmulator* terminal = Console != nullptr ? Console->AttachedTerminal() : nullptr;
    if (terminal == nullptr) {
        return;
    }
    const bool onPipe = !ChildTakesKeys.load();
    DWORD from = 0;
    for (DWORD i = 0; onPipe && i < count; i++) {
        if (bytes[i] == '\n') {
            if (i > from) {
                terminal->Feed(bytes + from, static_cast<int>(i - from));
            }
            terminal->Feed("\r\n", 2);
            from = i + 1;
        }
    }
    if (count > from) {
        terminal->Feed(bytes + from, static_cast<int>(count - from));
    }
}

static void PresentChildOutput() {
    TerminalEmulator* terminal = Console != nullptr ? Console->AttachedTerminal() : nullptr;
    if (terminal != nullptr) {
        terminal->Present();
    }
}

bool ReadChildOutputChunk(HANDLE output, char* buffer, int size, bool* moved) {
    if (moved != nullptr) {
        *moved = false;
    }
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(output, nullptr, 0, nullptr, &available, nullptr)) {
            return false;  // the pipe is closed
        }
        if (available == 0) {
            return true;
        }
        // A pipe's read gives what it holds by then, up to the size asked:
        // more may have come since the look, and a terminal behind the
        // pipe counts only part of what it holds.
        DWORD got = 0;
        if (!ReadFile(output, buffer, static_cast<DWORD>(size - 1), &got, nullptr) || got == 0) {
            return false;
        }
        buffer[got] = 0;
        ShowChildOutput(buffer, got);
        if (moved != nullptr) {
            *moved = true;
        }
    }
}

// How long the pipe must stay empty after the console has closed before the
// output counts as complete although the pipe has not reported its end.
const DWORD OutputQuietMs = 250;

struct TOutputDrain {
    HANDLE output;
    std::atomic<bool> consoleClosed{false};
};

// Shows the child's output until its pipe ends, or, once the console has
// closed, until the pipe has stayed empty a while. Everything the console
// wrote is in the pipe when it has closed; the end of the pipe is not waited
// for alone, as wine at times never reports it to a reader that waits.
static unsigned __stdcall DrainChildOutput(void* argument) {
    TOutputDrain* drain = static_cast<TOutputDrain*>(argument);
    char buffer[1025];
    bool quiet = false;
    DWORD quietSince = 0;
    for (;;) {
        bool moved = false;
        if (!ReadChildOutputChunk(drain->output, buffer, sizeof buffer, &moved)) {
            break;  // the pipe has ended
        }
        if (moved) {
            quiet = false;
        } else if (drain->consoleClosed.load()) {
            if (!quiet) {
                quiet = true;
                quietSince = GetTickCount();
            } else if (GetTickCount() - quietSince >= OutputQuietMs) {
                break;
            }
        }
        // What came may be followed at once by the end of the pipe: only an
        // empty look waits before the next.
        if (!moved) {
            Sleep(5);
        }
    }
    return 0;
}

// The longest look away from a quiet child's pipe: the delay before its next
// output shows. A child that is writing is looked at again at once.
const DWORD OutputIdleWaitMs = 15;
// The first look away: what a look finds goes out with the console's next
// round, a few times this later, so looking more often shows nothing sooner
// and only wakes the program (a short child's whole run is a few looks).
const DWORD OutputFirstWaitMs = 4;
// The wait after the first empty look that follows output: a child in full
// flow fills the terminal's buffer in far less than OutputFirstWaitMs and
// then waits for it to be read, so a wait that long held it up once for
// every bufferful (a flood ran at half its speed or less whenever the
// program caught up with the child). A child that stays quiet is looked at
// from OutputFirstWaitMs on, as before.
const DWORD OutputFlowWaitMs = 1;

// How many times a child in full flow is given way before the process is
// waited on: a child held up by the terminal's full buffer goes on as soon
// as it was read, and the system hands what it writes on to the pipe
// within moments, far sooner than the shortest wait (a 10 MB flood spent a
// third of its time in some hundred such waits, the pipe refilled long
// before each ended). A look costs a yield and a peek; a child that has
// paused is waited for as before. A child on a pipe of its own (an
// archiver) writes straight into the pipe's far larger buffer: the looks
// would only take time from it.
const int OutputFlowLooks = 50;

// Gives way to the child and whatever moves its output, a few times while
// the pipe stays empty: true once it holds something (or has ended, which
// the next read finds).
static bool OutputArrivesSoon(HANDLE output) {
    for (int look = 0; look < OutputFlowLooks; look++) {
        Sleep(0);
        DWORD available = 0;
        if (!PeekNamedPipe(output, nullptr, 0, nullptr, &available, nullptr) || available > 0) {
            return true;
        }
    }
    return false;
}

// While a child keeps writing, the screen is brought up to date this often:
// the lines in between reach the scroll-back but never the host, which
// would show each of them for no time at all. The console itself sends
// what it gathered at about this pace.
const DWORD OutputShowEveryMs = 20;

void PumpChildOutput(HANDLE output, HANDLE process, HPCON console) {
    // Large chunks: the emulator sends its screen once per chunk, so a child
    // that writes a lot costs a few updates, not one per kilobyte.
    const int bufferSize = 64 * 1024 + 1;
    char* buffer = new char[bufferSize];
    // While the child runs, its output is shown as it comes. An anonymous
    // pipe cannot be waited on, so the wait on the process doubles from
    // OutputFirstWaitMs while the pipe stays empty and starts again from there
    // when output came.
    DWORD idleWait = OutputFirstWaitMs;
    // What came shows once the child pauses (the pipe was empty at two looks
    // in a row), or while it keeps writing, every OutputShowEveryMs.
    bool unshown = false;
    bool emptyBefore = false;
    DWORD shownAt = GetTickCount();
    for (;;) {
        bool moved = false;
        if (!ReadChildOutputChunk(output, buffer, bufferSize, &moved)) {
            break;
        }
        // The look before this one found output (or this is the first).
        const bool afterOutput = !emptyBefore;
        const DWORD now = GetTickCount();
        unshown = unshown || moved;
        if (unshown && ((!moved && emptyBefore) || now - shownAt >= OutputShowEveryMs)) {
            PresentChildOutput();
            unshown = false;
            shownAt = now;
        }
        emptyBefore = !moved;
        if (Console != nullptr) {
            // A child that takes no keys has no thread taking the events.
            Console->ServeTerminalEvents();
        }
        DWORD wait = 0;
        if (moved) {
            idleWait = OutputFirstWaitMs;
        } else if (afterOutput && console != nullptr && OutputArrivesSoon(output)) {
            continue;
        } else if (afterOutput) {
            wait = OutputFlowWaitMs;
        } else {
            wait = idleWait;
            idleWait = idleWait * 2 < OutputIdleWaitMs ? idleWait * 2 : OutputIdleWaitMs;
        }
        if (WaitForSingleObject(process, wait) != WAIT_TIMEOUT) {
            break;
        }
    }
    if (console == nullptr) {
        // A pipe of its own: what the child wrote before it ended is in the
        // pipe now. A process it left behind may hold the pipe open for as
        // long as it likes; that is not waited for. A child that closed its
        // output before it ended is.
        // Its last lines go out with what the caller draws next (the
        // panels back), within the console's moment at the latest.
        ReadChildOutputChunk(output, buffer, bufferSize);
        delete[] buffer;
        PresentChildOutput();
        WaitForSingleObject(process, INFINITE);
        return;
    }
    // What it wrote last is still on its way: the console passes it on when
    // it closes. Closing the console waits for the console to end, and the
    // console may first have to write its last screen into a full pipe, so
    // the pipe is read on a thread of its own while the console closes.
    ReadChildOutputChunk(output, buffer, bufferSize);
    PresentChildOutput();
    delete[] buffer;
    // The child has ended: a key typed from now on is the panels', and so
    // is every key it was handed but never read, in the order they came.
    // The input is taken from the console before the feeder stops, and while
    // it stops, so that a write of the feeder's never waits for room the
    // ended child would have made; then what the feeder wrote last.
    if (Console != nullptr) {
        TUnreadInput unread;
        TakeBackPseudoConsoleInput(console, unread);
        Console->EndKeyHandover([&] { TakeBackPseudoConsoleInput(console, unread); });
        TakeBackPseudoConsoleInput(console, unread);
        Console->GiveBackUnreadKeys(unread);
    }
    SetRunningConsole(nullptr);
    TOutputDrain drain;
    drain.output = output;
    HANDLE reader = StartThread(DrainChildOutput, &drain);
    ClosePseudoConsole(console);
    drain.consoleClosed.store(true);
    if (reader != nullptr) {
        WaitForSingleObject(reader, INFINITE);
        CloseHandle(reader);
    } else {
        DrainChildOutput(&drain);
    }
    PresentChildOutput();
    if (Console != nullptr) {
        Console->Flush();
    }
}

namespace {
HANDLE ProgramFolder = nullptr;  // CProgramFolderScope's folder, or null
}  // namespace

CProgramFolderScope::CProgramFolderScope(HANDLE folder) : saved(ProgramFolder) {
    ProgramFolder = folder;
}

CProgramFolderScope::~CProgramFolderScope() {
    ProgramFolder = saved;
}

namespace {
bool ProgramFilesPrivate = false;  // SetProgramFilesPrivate's
}  // namespace

bool SetProgramFilesPrivate(bool on) {
    const bool was = ProgramFilesPrivate;
    ProgramFilesPrivate = on;
    return was;
}

namespace {
Environment* ProgramEnvironment = nullptr;  // CProgramEnvironmentScope's level, or null
}  // namespace

CProgramEnvironmentScope::CProgramEnvironmentScope(Environment* level) : saved(ProgramEnvironment) {
    ProgramEnvironment = level;
}

CProgramEnvironmentScope::~CProgramEnvironmentScope() {
    ProgramEnvironment = saved;
}

int RunProgram(const Westring& commandText, int flags) {
    Westring command = commandText.Trim();
    // The road was chosen on the line as written, before any macro put a name
    // into it: a name quoted for the shell may hold a quote that would hide
    // the line's own "|" from a second look.
    int road = CommandRoadDirect;
    if ((flags & RunNoInterpreter) == 0) {
        road = LastExpandedLine.known && LastExpandedLine.text.EqualsExact(command) ? LastExpandedLine.road
                                                                                      : GetCommandRoad(command, flags);
    }
    const bool roadIsInterpreter = road == CommandRoadShell || road == CommandRoadCmd;
    bool toInterpreter = false;
    if ((flags & RunNoInterpreter) == 0 && command.Length() > 0 && command[0] == '#') {
        command = command.Mid(1, command.Length()).Trim();
        toInterpreter = true;
    }
    // The text as typed goes to a POSIX shell, whose quoting then holds.
    const Westring typed = command;
    Westring program, rest;
    SplitProgramPart(command, program, rest);
    // The internal commands read their words as the user's typed lines are
    // read: the names the macros put in are quoted that way.
    Westring plainArguments = UnquoteTypedArgument(rest);

    if (!toInterpreter && program.EqualsExact(Westring("$view"))) {
        if (ProgramRunnerHooks.viewFile != nullptr) {
            ProgramRunnerHooks.viewFile(plainArguments);
        }
        return 0;
    }
    if (!toInterpreter && program.EqualsExact(Westring("$edit"))) {
        if (ProgramRunnerHooks.editFile != nullptr) {
            ProgramRunnerHooks.editFile(plainArguments);
        }
        return 0;
    }
    if (!toInterpreter && MatchMaskName(Westring("*.qvs"), program)) {
        // The words as the user's interpreter would give them to a program,
        // so that a name quoted on the line (by a macro, a key or the user)
        // is one word of its own text; only a word that begins outside quotes
        // can be the script's redirection.
        WestringStore words;
        std::vector<bool> operators;
        for (const TTypedWord& word : SplitTypedWords(rest)) {
            words.Add(new Westring(word.text));
            operators.push_back(word.bareStart && !word.text.IsEmpty() && (word.text[0] == '<' || word.text[0] == '>'));
        }
        if (ProgramRunnerHooks.runScript != nullptr) {
            ProgramRunnerHooks.runScript(UnquoteTypedArgument(program), words, operators);
        }
        if (CommandRunState == 1) {
            CommandRunState = 2;
        }
        return 0;
    }

    int kind = ProgramKindNotProgram;
    Westring found;
    if (!toInterpreter) {
        if (program.Length() >= 2 && program[0] == '"' && program[program.Length() - 1] == '"') {
            program = program.Mid(1, program.Length() - 2);
        }
        if (FindProgramOnPath(program, found)) {
            kind = GetProgramKindByExtension(found);
            toInterpreter = roadIsInterpreter;
        } else if (flags & RunReportNotFound) {
            ShowMessageBox(Westring("Program not found"), program, MessageBoxOk);
            return -1;
        }
        if (IsInterpreterKind(kind)) {
            toInterpreter = true;
        }
    }

    STARTUPINFOEXW startEx;
    std::memset(&startEx, 0, sizeof startEx);
    STARTUPINFOW& start = startEx.StartupInfo;
    start.cb = sizeof startEx;
    start.dwFlags = STARTF_USESTDHANDLES;
    TChildStreams streams;
    Westring application;
    Westring line;
    if (toInterpreter) {
        application = GetCommandInterpreter();
        found = application;
        if (InterpreterTakesSlashC(application)) {
            line = QuoteArgument(application) + Westring(" /c ") + command;
        } else {
            line = QuoteArgument(application) + Westring(" -c ") + QuoteArgument(TranslateShellLine(typed));
        }
        kind = ProgramKindConsole;
    } else {
        application = found;
        Westring arguments = rest;
        bool output = false;
        for (int position = FindRedirection(arguments, output); position >= 0;
             position = FindRedirection(arguments, output)) {
            ApplyRedirection(arguments, position, output, start, streams.opened);
        }
        line = QuoteArgument(found) + Westring(" ") + TranslateDirectArguments(arguments);
    }
    if ((flags & RunNoKeyboard) != 0 && start.hStdInput == nullptr) {
        // Nothing it asks can be answered: it reads the end of its input.
        SECURITY_ATTRIBUTES security = {sizeof security, nullptr, TRUE};
        HANDLE none = CreateFileW(Utf16String(Westring("NUL")).Data(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &security, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (none != INVALID_HANDLE_VALUE) {
            start.hStdInput = none;
            streams.opened[0] = none;
        }
    }
    const bool waited = kind != ProgramKindWin16 && kind != ProgramKindWindowed;
    // A waited child that takes no keys writes into a pipe; another waited
    // child runs on a pseudo console of its own; any other gets the null
    // device, never the program's own channel to its host.
    const bool onPipe = waited && (flags & RunNoKeyboard) != 0 && MakeOutputPipe(streams, start);
    LPPROC_THREAD_ATTRIBUTE_LIST attributes = nullptr;
    char* attributeStorage = nullptr;
    if (waited && !onPipe) {
        if (!MakePseudoConsole(streams)) {
            ShowMessageBox(Westring("debug: CreatePipe() failed"), FormatSystemError(GetLastError()), MessageBoxOk);
        } else {
            SIZE_T bytes = 0;
            InitializeProcThreadAttributeList(nullptr, 1, 0, &bytes);
            attributeStorage = new char[bytes];
            attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeStorage);
            if (!InitializeProcThreadAttributeList(attributes, 1, 0, &bytes) ||
                !UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, streams.console,
                                           sizeof streams.console, nullptr, nullptr)) {
                delete[] attributeStorage;
                attributeStorage = nullptr;
                attributes = nullptr;
            }
        }
    }
    startEx.lpAttributeList = attributes;

    {
        std::lock_guard<std::mutex> hold(ChildOutputTailLock);
        ChildOutputTail.clear();
    }
    const int foundAbortState = UserAbortState;
    int result = -1;
    // What was typed before the program starts is not its input: a key meant
    // for the panels or the prompt it came from, typed ahead. It is set
    // aside and waits for the panels, before every key typed later. Keys
    // typed while the program runs are handed to it, and those it never
    // reads come back to the panels afterwards. A program that takes no keys
    // (an archiver at work for the panels) is given none: every key stays
    // where it is, the panels', in its order.
    CKeysSetAside typedBefore;
    for (;;) {
        UserAbortState = UserAbortPolling;
        if ((flags & RunNoKeyboard) == 0) {
            typedBefore.Take();
        }
        SetConsoleCtrlHandler(nullptr, FALSE);
        Estring pathAppend;
        Config.PathAppend.ToUtf8(pathAppend);
        Environment& level = ProgramEnvironment != nullptr ? *ProgramEnvironment : TopEnvironment();
        const WCHAR* block = level.BuildBlock(pathAppend);
        Utf16String applicationWide(application);
        Utf16String lineWide(line);
        PROCESS_INFORMATION info;
        std::memset(&info, 0, sizeof info);
        DWORD creation = CREATE_DEFAULT_ERROR_MODE | CREATE_UNICODE_ENVIRONMENT;
        if (attributes != nullptr) {
            creation |= EXTENDED_STARTUPINFO_PRESENT;
        }
        // Only a start in an open folder carries the private files: a child
        // that must have them starts in the current folder opened.
        HANDLE current = INVALID_HANDLE_VALUE;
        HANDLE startIn = ProgramFolder;
        if (ProgramFilesPrivate) {
            creation |= CREATE_FILES_PRIVATE;
            if (startIn == nullptr) {
                WCHAR here[MAX_PATH + 1] = {};
                const DWORD length = GetCurrentDirectoryW(MAX_PATH + 1, here);
                current = length > 0 && length <= MAX_PATH ? OpenFolderW(here) : INVALID_HANDLE_VALUE;
                // Never started where its files could be anyone's.
                startIn = current;
            }
        }
        BOOL started = startIn == INVALID_HANDLE_VALUE ? FALSE
                       : startIn != nullptr
                           ? CreateProcessInFolderW(startIn, applicationWide.Data(), lineWide.Data(), nullptr,
                                                    nullptr, TRUE, creation, const_cast<WCHAR*>(block), &start, &info)
                           : CreateProcessW(applicationWide.Data(), lineWide.Data(), nullptr, nullptr, TRUE, creation,
                                            const_cast<WCHAR*>(block), nullptr, &start, &info);
        if (current != INVALID_HANDLE_VALUE)
            CloseHandle(current);
        if (!started) {
            int code = static_cast<int>(GetLastError());
            int stop = 1;
            ReportFileError(code, stop, found.Data(), nullptr, 0);
            if (stop == 0 && code >= 0) {
                continue;
            }
            result = -1;
            break;
        }
        ChildProcessGroup = info.dwProcessId;
        ChildTakesKeys = !onPipe;
        UserAbortState = UserAbortChildRunning;
        if (streams.outputWrite != nullptr) {
            // The child has its copy: the pipe ends when the child and what
            // it started have closed theirs.
            CloseHandle(streams.outputWrite);
            streams.outputWrite = nullptr;
        }
        if (!waited) {
            CloseHandle(info.hProcess);
            CloseHandle(info.hThread);
            result = 0;
            break;
        }
        if (streams.console != nullptr && Console != nullptr) {
            streams.keysFd = _open_osfhandle(reinterpret_cast<intptr_t>(streams.keysWrite), 0);
            if (streams.keysFd > 0) {
                streams.keysWrite = nullptr;  // the descriptor owns it now
            }
            Console->AttachTerminal(streams.keysFd);
        } else if (onPipe && Console != nullptr) {
            Console->AttachTerminal(-1);  // it shows the output; no key reaches the child
        }
        if (onPipe) {
            PumpChildOutput(streams.outputRead, info.hProcess, nullptr);
        } else if (streams.console != nullptr) {
            SetRunningConsole(streams.console);
            // The console is closed inside, once the child is done.
            HPCON console = streams.console;
            streams.console = nullptr;
            PumpChildOutput(streams.outputRead, info.hProcess, console);
        } else {
            DWORD waitedFor = WaitForSingleObject(info.hProcess, INFINITE);
            if (waitedFor == WAIT_FAILED && GetLastError() != ERROR_FILE_NOT_FOUND) {
                ShowMessageBox(Westring("Error waiting for child to exit"), FormatSystemError(GetLastError()),
                               MessageBoxOk);
            }
        }
        if (Console != nullptr && Console->AttachedTerminal() != nullptr) {
            Console->DetachTerminal();
        }
        DWORD exitCode = 0;
        if (GetExitCodeProcess(info.hProcess, &exitCode)) {
            result = static_cast<int>(exitCode);
            if (CommandRunState == 1) {
                CommandRunState = 2;
            }
        } else {
            Estring text;
            text.Format("Error %u getting exit code", static_cast<unsigned>(GetLastError()));
            ShowMessageBox(Westring(text), Westring(), MessageBoxOk);
            result = -1;
        }
        CloseHandle(info.hProcess);
        CloseHandle(info.hThread);
        break;
    }

    typedBefore.PutBack();
    InstallConsoleCtrlHandler();
    if (UserAbortState == UserAbortRequested) {
        result = -1;
    }
    UserAbortState = foundAbortState;
    ChildProcessGroup = 0;
    ChildTakesKeys = true;
    if (streams.console != nullptr) {
        ClosePseudoConsole(streams.console);
    }
    if (streams.keysFd > 0) {
        _close(streams.keysFd);
    }
    if (streams.keysWrite != nullptr) {
        CloseHandle(streams.keysWrite);
    }
    if (streams.outputRead != nullptr) {
        CloseHandle(streams.outputRead);
    }
    if (streams.outputWrite != nullptr) {
        CloseHandle(streams.outputWrite);
    }
    if (attributes != nullptr) {
        DeleteProcThreadAttributeList(attributes);
    }
    delete[] attributeStorage;
    streams.CloseRedirections();
    return result;
}
