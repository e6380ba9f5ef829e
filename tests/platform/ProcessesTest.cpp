#include "platform/win32.h"
#include "platform/PseudoConsoleInput.h"

#include "tests/platform/RunningUnderWine.h"
#include "tests/platform/TestThread.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#ifndef _WIN32
#include <cerrno>
#include <sys/stat.h>
#include <sys/wait.h>

#include "tests/platform/PosixPathOf.h"
#endif

namespace {

using qvtest::TempDir;
using qvtest::W;

TEST(ProcessesTest, BinaryTypeTellsProgramsFromOtherFiles) {
    // The running test program is a program on every system.
    WCHAR own[1024];
    DWORD n = GetModuleFileNameW(nullptr, own, 1024);
    ASSERT_GT(n, 0u);
    DWORD kind = 0xdead;
    EXPECT_TRUE(GetBinaryTypeW(own, &kind));
    EXPECT_NE(0xdeadu, kind);

    TempDir dir;
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("notes")), "#!not a program"));
    EXPECT_FALSE(GetBinaryTypeW(dir.Join(W("notes")).c_str(), &kind));
    EXPECT_FALSE(GetBinaryTypeW(dir.Join(W("missing")).c_str(), &kind));
    EXPECT_FALSE(GetBinaryTypeW(dir.Path().c_str(), &kind));
}

TEST(ProcessesTest, SearchPathKeepsItsDirectoriesInDriveForm) {
    WCHAR saved[32768];
    DWORD had = GetEnvironmentVariableW(W("PATH").c_str(), saved, 32768);
    ASSERT_TRUE(SetEnvironmentVariableW(W("PATH").c_str(), W("C:\\qv-one;S:\\qv-two").c_str()));
    WCHAR value[256];
    DWORD n = GetEnvironmentVariableW(W("PATH").c_str(), value, 256);
    EXPECT_EQ(W("C:\\qv-one;S:\\qv-two"), qvtest::WString(value, n));
    SetEnvironmentVariableW(W("PATH").c_str(), had ? saved : nullptr);
}

}  // namespace

namespace {

using qvtest::TempDir;
using qvtest::W;

// The lines the "many-lines" child writes.
constexpr int kManyLines = 20000;

// The test program runs itself as the child: with QV_PROCESS_CHILD set, the
// test named by it does the child's part and ends the process.
const char* ChildMode() {
    return std::getenv("QV_PROCESS_CHILD");
}

// The console control handler of a child that is to outlive its console.
BOOL WINAPI StayThroughTheClose(DWORD event) {
    if (event != CTRL_CLOSE_EVENT) {
        return FALSE;
    }
    for (;;) {
        Sleep(60000);
    }
}

TEST(ProcessesChild, Run) {
    const char* mode = ChildMode();
    if (mode == nullptr) {
        GTEST_SKIP() << "the child's part of the process tests";
    }
    std::string what = mode;
    if (what == "streams") {
        std::fputs("to-out\n", stdout);
        std::fputs("to-err\n", stderr);
        std::fflush(nullptr);
        std::_Exit(7);
    }
    if (what == "args") {
        // Everything after the "--" marker, one per line, and the variable.
        const std::vector<std::string>& argv = ::testing::internal::GetArgvs();
        bool after = false;
        for (const std::string& arg : argv) {
            if (after) {
                std::printf("[%s]\n", arg.c_str());
            }
            after = after || arg == "--";
        }
        WCHAR value[256];
        DWORD n = GetEnvironmentVariableW(W("QV_CHILD_VAR").c_str(), value, 256);
        std::printf("var=%s\n", n ? qvtest::U8(qvtest::WString(value, n)).c_str() : "(none)");
        std::printf("empty=%s\n", std::getenv("QV_CHILD_EMPTY") ? "set" : "(none)");
        std::fflush(nullptr);
        std::_Exit(0);
    }
    if (what == "last-line") {
        // Written just before the end, with nothing after it.
        std::fputs("last line\n", stdout);
        std::fflush(stdout);
        std::_Exit(0);
    }
    if (what == "many-lines") {
        // More than a terminal holds: the child waits for its reader.
        for (int i = 0; i < kManyLines; i++) {
            std::printf("line %d\n", i);
        }
        std::fflush(stdout);
        std::_Exit(0);
    }
    if (what == "write-and-stay") {
        // Its last line out, the child stays on its terminal, through the
        // terminal's closing too: a closing console ends a process once its
        // handlers returned, and this one's handler waits until the test ends
        // the child.
        SetConsoleCtrlHandler(StayThroughTheClose, TRUE);
        std::fputs("last line\n", stdout);
        std::fflush(stdout);
        for (;;) {
            Sleep(60000);
        }
    }
    if (what == "make-here") {
        // A file by a relative name: it lands in the child's current directory.
        std::FILE* made = std::fopen("arrived.txt", "w");
        std::_Exit(made != nullptr && std::fputs("arrived\n", made) >= 0 && std::fclose(made) == 0 ? 0 : 4);
    }
    if (what == "exit-as-told") {
        // Ends with the number it reads, once it reads one.
        char line[32] = {};
        if (std::fgets(line, sizeof line, stdin) == nullptr) {
            std::_Exit(3);
        }
        std::_Exit(std::atoi(line));
    }
    if (what == "echo-line") {
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        char line[128] = {};
        if (std::fgets(line, sizeof line, stdin) == nullptr) {
            std::_Exit(3);
        }
        std::printf("got:%s", line);
        std::fflush(stdout);
        std::_Exit(5);
    }
    std::_Exit(99);
}

qvtest::WString OwnProgram() {
    WCHAR own[1024];
    DWORD n = GetModuleFileNameW(nullptr, own, 1024);
    return qvtest::WString(own, n);
}

// Starts the test program in a child mode; the environment block is the
// process's own plus the mode.
bool StartChild(const char* mode, const qvtest::WString& extraArgs, STARTUPINFOW& start, DWORD flags,
                PROCESS_INFORMATION& info, const qvtest::WString& extraEnv = qvtest::WString(),
                HANDLE folder = nullptr) {
    qvtest::WString block;
    LPWSTR own = GetEnvironmentStringsW();
    for (const WCHAR* entry = own; *entry != 0;) {
        qvtest::WString text(entry);
        block += text;
        block += WCHAR(0);
        entry += text.size() + 1;
    }
    FreeEnvironmentStringsW(own);
    block += W("QV_PROCESS_CHILD=") + W(mode);
    block += WCHAR(0);
    block += extraEnv;
    block += WCHAR(0);
    qvtest::WString line = W("\"") + OwnProgram() + W("\" --gtest_filter=ProcessesChild.Run -- ") + extraArgs;
    std::vector<WCHAR> mutableLine(line.begin(), line.end());
    mutableLine.push_back(0);
    if (folder != nullptr) {
        return CreateProcessInFolderW(folder, OwnProgram().c_str(), mutableLine.data(), nullptr, nullptr, TRUE,
                                      flags | CREATE_UNICODE_ENVIRONMENT, &block[0], &start, &info) != FALSE;
    }
    return CreateProcessW(OwnProgram().c_str(), mutableLine.data(), nullptr, nullptr, TRUE,
                          flags | CREATE_UNICODE_ENVIRONMENT, &block[0], nullptr, &start, &info) != FALSE;
}

bool Exists(const qvtest::WString& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A child started in an open folder starts in that folder, whatever its name
// leads to by then: the folder renamed and a link to another put in its
// place before the start, the child's file arrives in the folder opened and
// the link's target stays empty. (Windows keeps the open folder from being
// renamed at all: the child then starts under its own name.)
TEST(ProcessesTest, AChildStartedInAnOpenFolderStartsThereWhateverItsNameLeadsTo) {
    if (qvtest::RunningUnderWine()) {
        GTEST_SKIP() << "wine 8 makes no symbolic link";
    }
    TempDir dir;
    ASSERT_TRUE(CreateDirectoryW(dir.Join(W("work")).c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(dir.Join(W("canary")).c_str(), nullptr));
    HANDLE folder = OpenFolderW(dir.Join(W("work")).c_str());
    ASSERT_NE(INVALID_HANDLE_VALUE, folder) << GetLastError();
    qvtest::WString opened = dir.Join(W("work"));
    if (MoveFileW(dir.Join(W("work")).c_str(), dir.Join(W("moved")).c_str())) {
        opened = dir.Join(W("moved"));
        ASSERT_TRUE(CreateSymbolicLinkW(dir.Join(W("work")).c_str(), dir.Join(W("canary")).c_str(),
                                        SYMBOLIC_LINK_FLAG_DIRECTORY))
            << GetLastError();
    } else {
        EXPECT_TRUE(GetLastError() == ERROR_SHARING_VIOLATION || GetLastError() == ERROR_ACCESS_DENIED)
            << GetLastError();
    }
    STARTUPINFOW start = {};
    start.cb = sizeof start;
    PROCESS_INFORMATION info = {};
    ASSERT_TRUE(StartChild("make-here", W(""), start, 0, info, qvtest::WString(), folder)) << GetLastError();
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(info.hProcess, 60000));
    DWORD code = 99;
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(0u, code);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    CloseHandle(folder);
    EXPECT_EQ("arrived\n", qvtest::ReadFileBytes(opened + W("\\arrived.txt")));
    EXPECT_FALSE(Exists(dir.Join(W("canary\\arrived.txt"))));

    // A handle that is no folder starts nothing.
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("plain.txt")), "x"));
    HANDLE file = CreateFileW(dir.Join(W("plain.txt")).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    EXPECT_FALSE(StartChild("make-here", W(""), start, 0, info, qvtest::WString(), file));
    CloseHandle(file);
}

// Once the child has ended, its handle is signalled and its exit code kept:
// a wait that does not wait and a look at the code, made the moment the end
// is known, see it, however late the layer's own watch on its children runs.
// Many rounds, as the watch may be quick enough on any one.
TEST(ProcessesTest, AChildThatEndedIsSignalledAtOnce) {
#ifdef _WIN32
    GTEST_SKIP() << "learns of the child's end through waitid, which only POSIX has";
#else
    for (int round = 0; round < 30; round++) {
        STARTUPINFOW start = {};
        start.cb = sizeof start;
        PROCESS_INFORMATION info = {};
        ASSERT_TRUE(StartChild("streams", W(""), start, 0, info));
        // Left to be reaped (WNOWAIT); ECHILD when the layer reaped it first.
        siginfo_t ended = {};
        int got;
        do {
            got = ::waitid(P_PID, static_cast<pid_t>(info.dwProcessId), &ended, WEXITED | WNOWAIT);
        } while (got != 0 && errno == EINTR);
        ASSERT_TRUE(got == 0 || errno == ECHILD) << errno;
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(info.hProcess, 0)) << "round " << round;
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
        EXPECT_EQ(7u, code) << "round " << round;
        // Signalled for good: a second wait finds it so too.
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(info.hProcess, 60000));
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        if (HasFailure()) {
            break;
        }
    }
#endif
}

HANDLE InheritableFile(const qvtest::WString& path, bool write) {
    SECURITY_ATTRIBUTES security = {sizeof security, nullptr, TRUE};
    return CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &security, write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A child's start whose output and errors both go to `out`.
STARTUPINFOW OutputInto(HANDLE out) {
    STARTUPINFOW start = {};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = out;
    start.hStdError = out;
    return start;
}

TEST(ProcessesTest, ChildStreamsGoToTheGivenHandlesAndItsExitCodeIsKept) {
    TempDir dir;
    HANDLE out = InheritableFile(dir.Join(W("out.txt")), true);
    HANDLE err = InheritableFile(dir.Join(W("err.txt")), true);
    ASSERT_NE(INVALID_HANDLE_VALUE, out);
    ASSERT_NE(INVALID_HANDLE_VALUE, err);
    STARTUPINFOW start = {};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = out;
    start.hStdError = err;
    PROCESS_INFORMATION info = {};
    ASSERT_TRUE(StartChild("streams", W(""), start, 0, info));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(info.hProcess, 60000));
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(7u, code);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    CloseHandle(out);
    CloseHandle(err);
    EXPECT_NE(std::string::npos, qvtest::ReadFileBytes(dir.Join(W("out.txt"))).find("to-out"));
    EXPECT_EQ("to-err", qvtest::ReadFileBytes(dir.Join(W("err.txt"))).substr(0, 6));
}

// A process looked at by its id: this one runs; a child that ended is either
// gone from the system or kept there with its exit code (while a handle to it
// is open, Windows keeps it), never taken for running; an id no process has
// is told apart. The handle only looks: the process cannot be ended with it.
TEST(ProcessesTest, AProcessIsLookedAtByItsIdRunningEndedOrNone) {
    HANDLE self = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, GetCurrentProcessId());
    ASSERT_NE(nullptr, self);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(self, &code));
    EXPECT_EQ(static_cast<DWORD>(STILL_ACTIVE), code);
    EXPECT_EQ(GetCurrentProcessId(), GetProcessId(self));
    EXPECT_FALSE(TerminateProcess(self, 1));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    CloseHandle(self);

    STARTUPINFOW start = {};
    start.cb = sizeof start;
    PROCESS_INFORMATION info = {};
    ASSERT_TRUE(StartChild("streams", W(""), start, 0, info));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(info.hProcess, 60000));
    HANDLE ended = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, info.dwProcessId);
    if (ended == nullptr) {
        EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    } else {
        code = 0;
        ASSERT_TRUE(GetExitCodeProcess(ended, &code));
        EXPECT_EQ(7u, code);
        CloseHandle(ended);
    }
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);

    // Above Linux's largest id, and not a Windows one (a multiple of four).
    EXPECT_EQ(nullptr, OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, 0x7ffffff1));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
}

// Several children at once, ended in another order than they started: each
// handle signals when its own child ends, not before, and keeps that child's
// exit code; a child ended from outside signals too.
TEST(ProcessesTest, ChildrenRunningTogetherEachSignalWithTheirOwnCode) {
    const DWORD codes[] = {11, 0, 42, 7};
    const int count = sizeof codes / sizeof codes[0];
    HANDLE told[count + 1] = {};
    PROCESS_INFORMATION infos[count + 1] = {};
    for (int i = 0; i < count + 1; i++) {
        SECURITY_ATTRIBUTES security = {sizeof security, nullptr, TRUE};
        HANDLE read = nullptr;
        HANDLE write = nullptr;
        ASSERT_TRUE(CreatePipe(&read, &write, &security, 0));
        SetHandleInformation(write, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW start = {};
        start.cb = sizeof start;
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdInput = read;
        ASSERT_TRUE(StartChild("exit-as-told", W(""), start, 0, infos[i]));
        CloseHandle(read);
        told[i] = write;
    }
    // The last one waits for a line that never comes, until it is ended.
    ASSERT_TRUE(TerminateProcess(infos[count].hProcess, 9));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(infos[count].hProcess, 60000));
    DWORD ended = STILL_ACTIVE;
    ASSERT_TRUE(GetExitCodeProcess(infos[count].hProcess, &ended));
    EXPECT_NE(STILL_ACTIVE, ended);
    EXPECT_NE(0u, ended);
    const int order[] = {2, 0, 3, 1};
    for (int step = 0; step < count; step++) {
        const int i = order[step];
        for (int later = step; later < count; later++) {
            EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(infos[order[later]].hProcess, 0))
                << "child " << order[later] << " before child " << i << " was told";
        }
        const std::string line = std::to_string(codes[i]) + "\n";
        DWORD put = 0;
        ASSERT_TRUE(WriteFile(told[i], line.data(), static_cast<DWORD>(line.size()), &put, nullptr));
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(infos[i].hProcess, 60000));
        DWORD code = STILL_ACTIVE;
        ASSERT_TRUE(GetExitCodeProcess(infos[i].hProcess, &code));
        EXPECT_EQ(codes[i], code) << "child " << i;
    }
    for (int i = 0; i < count + 1; i++) {
        CloseHandle(told[i]);
        CloseHandle(infos[i].hProcess);
        CloseHandle(infos[i].hThread);
    }
}

TEST(ProcessesTest, CommandLineIsSplitByTheRuntimeRulesAndTheBlockReachesTheChild) {
    TempDir dir;
    HANDLE out = InheritableFile(dir.Join(W("out.txt")), true);
    ASSERT_NE(INVALID_HANDLE_VALUE, out);
    STARTUPINFOW start = OutputInto(out);
    PROCESS_INFORMATION info = {};
    qvtest::WString args = W("plain \"two words\" a\\\\\"b\" \\\\server\\x \"q\\\"uote\" ;|&$HOME");
    qvtest::WString env = W("QV_CHILD_VAR=\xc3\xa9t\xc3\xa9");
    env += WCHAR(0);
    env += W("QV_CHILD_EMPTY=");
    ASSERT_TRUE(StartChild("args", args, start, 0, info, env));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(info.hProcess, 60000));
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    CloseHandle(out);
    std::string text;
    // A Windows child writes its lines with CR LF.
    for (char c : qvtest::ReadFileBytes(dir.Join(W("out.txt")))) {
        if (c != '\r') {
            text += c;
        }
    }
    EXPECT_NE(
        std::string::npos,
        text.find("[plain]\n[two words]\n[a\\b]\n[\\\\server\\x]\n[q\"uote]\n[;|&$HOME]\nvar=\xc3\xa9t\xc3\xa9\n"))
        << text;
    EXPECT_NE(std::string::npos, text.find("empty=")) << text;
}

// What the program `env` started in `folder` as the bare name "env" (looked
// up along this process's PATH) says the child's PATH is, with the block of
// NAME=VALUE items (null: this process's own); "(none)" when it has none.
std::string ChildSearchPath(TempDir& folder, const std::vector<std::string>* block) {
    HANDLE out = InheritableFile(folder.Join(W("out.txt")), true);
    EXPECT_NE(INVALID_HANDLE_VALUE, out);
    STARTUPINFOW start = OutputInto(out);
    PROCESS_INFORMATION info = {};
    qvtest::WString items;
    if (block != nullptr) {
        for (const std::string& item : *block) {
            items += W(item);
            items += WCHAR(0);
        }
        items += WCHAR(0);
    }
    qvtest::WString line = W("env");
    std::vector<WCHAR> mutableLine(line.begin(), line.end());
    mutableLine.push_back(0);
    const bool started = CreateProcessW(nullptr, mutableLine.data(), nullptr, nullptr, TRUE,
                                        CREATE_UNICODE_ENVIRONMENT, block != nullptr ? &items[0] : nullptr,
                                        folder.Path().c_str(), &start, &info) != FALSE;
    CloseHandle(out);
    EXPECT_TRUE(started);
    if (!started) {
        return std::string();
    }
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(info.hProcess, 60000));
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    const std::string text = "\n" + qvtest::ReadFileBytes(folder.Join(W("out.txt")));
    const size_t at = text.find("\nPATH=");
    return at == std::string::npos ? std::string("(none)") : text.substr(at + 6, text.find('\n', at + 1) - at - 6);
}

// No child gets an empty search path, which sh and exec read as the current
// folder: not when this process's own PATH is empty, nor when the block it
// is given names none or an empty one. It gets the system's default path,
// and a bare program name is never looked for in the current folder, where
// another user may have put a program of that name.
TEST(ProcessesTest, AChildNeverGetsAnEmptySearchPath) {
    if (qvtest::RunningUnderWine()) {
        GTEST_SKIP() << "Windows keeps its own search rules";
    }
    TempDir dir;
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("env")), "#!/bin/sh\necho planted > planted.txt\n"));
#ifndef _WIN32
    ASSERT_EQ(0, chmod(qvtest::PosixPathOf(dir.Join(W("env"))).c_str(), 0755));
#endif
    WCHAR saved[32768];
    const DWORD had = GetEnvironmentVariableW(W("PATH").c_str(), saved, 32768);
    ASSERT_TRUE(had > 0 && had < 32768);
    const std::vector<std::string> noPath = {"QV_CHILD_VAR=1"};
    const std::vector<std::string> emptyPath = {"QV_CHILD_VAR=1", "PATH="};
    struct {
        const char* what;
        const char* ownPath;  // this process's PATH meanwhile, null: as it was
        const std::vector<std::string>* block;
    } cases[] = {
        {"own PATH empty", "", nullptr},
        {"a block without PATH", nullptr, &noPath},
        {"a block with an empty PATH", nullptr, &emptyPath},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.ownPath != nullptr) {
            ASSERT_TRUE(SetEnvironmentVariableW(W("PATH").c_str(), W(c.ownPath).c_str()));
        }
        const std::string path = ChildSearchPath(dir, c.block);
        SetEnvironmentVariableW(W("PATH").c_str(), saved);
        EXPECT_FALSE(Exists(dir.Join(W("planted.txt"))));
        // Folders only, each named in full: nothing the current folder is.
        ASSERT_FALSE(path.empty());
        ASSERT_NE("(none)", path);
        size_t at = 0;
        for (;;) {
            const size_t end = path.find(':', at);
            const std::string item = path.substr(at, end == std::string::npos ? std::string::npos : end - at);
            EXPECT_EQ('/', item.empty() ? 0 : item[0]) << path;
            if (end == std::string::npos) {
                break;
            }
            at = end + 1;
        }
    }
}

TEST(ProcessesTest, MissingProgramFailsToStart) {
    TempDir dir;
    STARTUPINFOW start = {};
    start.cb = sizeof start;
    PROCESS_INFORMATION info = {};
    qvtest::WString missing = dir.Join(W("missing.exe"));
    std::vector<WCHAR> line(missing.begin(), missing.end());
    line.push_back(0);
    EXPECT_FALSE(
        CreateProcessW(missing.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &info));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}

// Reads what the pipe holds until `wanted` has come or the time is up.
std::string ReadUntil(HANDLE pipe, const std::string& wanted, std::string text = std::string()) {
    for (int round = 0; round < 3000 && text.find(wanted) == std::string::npos; round++) {
        DWORD available = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) {
            break;
        }
        if (available == 0) {
            Sleep(10);
            continue;
        }
        char buffer[512];
        DWORD got = 0;
        if (!ReadFile(pipe, buffer, available < sizeof buffer ? available : sizeof buffer, &got, nullptr)) {
            break;
        }
        text.append(buffer, got);
    }
    return text;
}

// A pseudo console on two pipes, and the start information that puts a
// child on it; the console is closed (if the test has not) and everything
// put away when it goes.
class ChildOnPseudoConsole {
public:
    // `output`, when given, takes what the console passes on instead of a pipe.
    explicit ChildOnPseudoConsole(HANDLE output = nullptr) {
        HANDLE inRead = nullptr, outWrite = output;
        EXPECT_TRUE(CreatePipe(&inRead, &inWrite, nullptr, 0));
        if (output == nullptr) {
            EXPECT_TRUE(CreatePipe(&outRead, &outWrite, nullptr, 0));
        }
        EXPECT_EQ(S_OK, CreatePseudoConsole(COORD{80, 25}, inRead, outWrite, 0, &console));
        CloseHandle(inRead);
        if (output == nullptr) {
            CloseHandle(outWrite);
        }
        SIZE_T bytes = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &bytes);
        storage.resize(bytes);
        list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
        EXPECT_TRUE(InitializeProcThreadAttributeList(list, 1, 0, &bytes));
        EXPECT_TRUE(UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, console, sizeof console,
                                              nullptr, nullptr));
        start.StartupInfo.cb = sizeof start;
        start.lpAttributeList = list;
    }
    ~ChildOnPseudoConsole() {
        Close();
        DeleteProcThreadAttributeList(list);
        CloseHandle(inWrite);
        if (outRead != nullptr) {
            CloseHandle(outRead);
        }
    }
    ChildOnPseudoConsole(const ChildOnPseudoConsole&) = delete;
    ChildOnPseudoConsole& operator=(const ChildOnPseudoConsole&) = delete;

    bool Start(const char* mode, PROCESS_INFORMATION& info) {
        return StartChild(mode, W(""), start.StartupInfo, EXTENDED_STARTUPINFO_PRESENT, info);
    }
    // Starts the child in `mode` and waits for its end.
    void RunToItsEnd(const char* mode) {
        PROCESS_INFORMATION info = {};
        ASSERT_TRUE(Start(mode, info));
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(info.hProcess, 60000));
        CloseHandle(info.hProcess);
        CloseHandle(info.hThread);
    }
    void Close() {
        if (console != nullptr) {
            ClosePseudoConsole(console);
            console = nullptr;
        }
    }

    HANDLE inWrite = nullptr;  // the keys
    HANDLE outRead = nullptr;  // what the console passes on
    HPCON Console() const { return console; }
private:
    HPCON console = nullptr;
    std::vector<char> storage;
    LPPROC_THREAD_ATTRIBUTE_LIST list = nullptr;
    STARTUPINFOEXW start = {};
};

// Starts the echo-line child on a pseudo console, types `typed` into it and
// gives back all it wrote, to its end.
std::string TypeIntoChildOnPseudoConsole(const std::string& typed) {
    ChildOnPseudoConsole child;
    PROCESS_INFORMATION info = {};
    std::string text;
    if (child.Start("echo-line", info)) {
        text = ReadUntil(child.outRead, "ready");
        EXPECT_NE(std::string::npos, text.find("ready")) << text;
        DWORD put = 0;
        EXPECT_TRUE(WriteFile(child.inWrite, typed.data(), static_cast<DWORD>(typed.size()), &put, nullptr));
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(info.hProcess, 60000));
        DWORD code = 0;
        GetExitCodeProcess(info.hProcess, &code);
        EXPECT_EQ(5u, code);
        CloseHandle(info.hProcess);
        CloseHandle(info.hThread);
    } else {
        ADD_FAILURE() << "the child did not start";
    }
    child.Close();
    // After the close the output ends: read it to the end.
    char buffer[512];
    DWORD got = 0;
    while (ReadFile(child.outRead, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        text.append(buffer, got);
    }
    return text;
}

TEST(ProcessesTest, ChildOnAPseudoConsoleTakesTypedInputAndItsOutputComesOut) {
    if (qvtest::RunningUnderWine()) {
        GTEST_SKIP() << "wine's pseudo console does not pass a child's output through";
    }
    const std::string text = TypeIntoChildOnPseudoConsole("typed\r");
    EXPECT_NE(std::string::npos, text.find("got:typed")) << text;
}

TEST(ProcessesTest, BackspaceTypedToAChildErasesOneWholeCharacter) {
    if (qvtest::RunningUnderWine()) {
        GTEST_SKIP() << "wine's pseudo console does not pass a child's output through";
    }
    // Backspace as the console's key encoder sends it (^H); a character of
    // two and of three bytes goes whole.
    for (const char* typed : {"typex\bd\r", "typ\xD0\xB6\bed\r", "type\xE2\x82\xAC\bd\r"}) {
        const std::string text = TypeIntoChildOnPseudoConsole(typed);
        EXPECT_NE(std::string::npos, text.find("got:typed")) << text;
    }
}

// What a child writes just before it ends reaches the console's output,
// read as the command runner reads it: the child has ended, then one thread
// reads the pipe until it reports its end while the console closes and
// passes on what it still holds. Run a few times: the last bytes and the end
// of the pipe come at about the same moment.
TEST(ProcessesTest, TheLastLineAChildWritesBeforeItEndsIsNotLost) {
    if (qvtest::RunningUnderWine()) {
        GTEST_SKIP() << "wine's pseudo console does not pass a child's output through";
    }
    for (int round = 0; round < 10; round++) {
        SCOPED_TRACE(round);
        ChildOnPseudoConsole child;
        child.RunToItsEnd("last-line");
        std::string text;
        HANDLE reader = qvtest::StartTestThread([&]() -> unsigned {
            for (;;) {
                DWORD available = 0;
                if (!PeekNamedPipe(child.outRead, nullptr, 0, nullptr, &available, nullptr)) {
                    return 0;
                }
                char buffer[512];
                DWORD got = 0;
                if (available > 0 && ReadFile(child.outRead, buffer, sizeof buffer, &got, nullptr)) {
                    text.append(buffer, got);
                }
            }
        });
        ASSERT_NE(reader, nullptr);
        child.Close();
        ASSERT_EQ(qvtest::JoinTestThread(reader), static_cast<DWORD>(WAIT_OBJECT_0));
        EXPECT_NE(std::string::npos, text.find("last line")) << text;
    }
}

// Input nobody read is taken back whole and in order: what the terminal
// holds, then what the copy to it held, then what waits in the console's
// input handle; here more than all of them hold together, so that the
// writer waits for room until it is taken away.
TEST(ProcessesTest, TheInputNobodyReadIsTakenBackWholeAndInOrder) {
    if (qvtest::RunningUnderWine()) {
        GTEST_SKIP() << "a Windows pseudo console keeps the input nobody read: no call gives it back";
    }
    ChildOnPseudoConsole console;
    // The terminal echoes what it takes: that output is read away, and
    // counted.
    std::atomic<size_t> echoed{0};
    HANDLE reader = qvtest::StartTestThread([&]() -> unsigned {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(console.outRead, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            echoed += got;
        }
        return 0;
    });
    ASSERT_NE(reader, nullptr);
    std::string typed;
    for (int i = 0; typed.size() < 200 * 1024; i++) {
        typed += "key " + std::to_string(i) + (i % 7 == 6 ? "\n" : " ");
    }
    typed += "no line end";
    HANDLE writer = qvtest::StartTestThread([&]() -> unsigned {
        DWORD put = 0;
        return WriteFile(console.inWrite, typed.data(), static_cast<DWORD>(typed.size()), &put, nullptr) &&
                       put == typed.size()
                   ? 1
                   : 0;
    });
    ASSERT_NE(writer, nullptr);
    // The terminal has taken some lines before the input is taken back.
    for (int round = 0; round < 3000 && echoed < 1000; round++) {
        Sleep(10);
    }
    ASSERT_GE(echoed.load(), 1000u);
    TUnreadInput taken;
    while (WaitForSingleObject(writer, 10) == WAIT_TIMEOUT) {
        ASSERT_TRUE(TakeBackPseudoConsoleInput(console.Console(), taken));
    }
    DWORD wroteAll = 0;
    EXPECT_TRUE(GetExitCodeThread(writer, &wroteAll));
    CloseHandle(writer);
    EXPECT_EQ(1u, wroteAll);
    ASSERT_TRUE(TakeBackPseudoConsoleInput(console.Console(), taken));
    EXPECT_TRUE(taken.modes.known && taken.modes.lines);
    const std::string unread = taken.held + taken.waiting;
    ASSERT_EQ(typed.size(), unread.size());
    EXPECT_TRUE(typed == unread) << "first difference at byte "
                                 << std::mismatch(typed.begin(), typed.end(), unread.begin()).first - typed.begin();
    console.Close();
    ASSERT_EQ(qvtest::JoinTestThread(reader), static_cast<DWORD>(WAIT_OBJECT_0));
}

// What the terminal holds comes back as its line editor left it: its whole
// lines with their ends (a line that end of file ended with that byte, so
// that it stays apart from the next), then the line being edited with its
// erases done (a UTF-8 character erased whole), and how it takes input in,
// so that the keys typed can be matched to it.
TEST(ProcessesTest, TheTerminalsInputComesBackAsItsLineEditorLeftIt) {
    if (qvtest::RunningUnderWine()) {
        GTEST_SKIP() << "a Windows pseudo console keeps the input nobody read: no call gives it back";
    }
    ChildOnPseudoConsole console;
    // The terminal echoes what it takes in: once the last key's echo is
    // out, it has taken every byte in.
    std::mutex echoLock;
    std::string echoed;
    HANDLE reader = qvtest::StartTestThread([&]() -> unsigned {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(console.outRead, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            std::lock_guard<std::mutex> hold(echoLock);
            echoed.append(buffer, got);
        }
        return 0;
    });
    ASSERT_NE(reader, nullptr);
    const std::string typed = "ls\rab\bc\x04p\xc3\xa9\bwd!";
    DWORD put = 0;
    ASSERT_TRUE(WriteFile(console.inWrite, typed.data(), static_cast<DWORD>(typed.size()), &put, nullptr));
    auto echoedAll = [&] {
        std::lock_guard<std::mutex> hold(echoLock);
        return echoed.find("wd!") != std::string::npos;
    };
    for (int round = 0; round < 3000 && !echoedAll(); round++) {
        Sleep(10);
    }
    ASSERT_TRUE(echoedAll());
    TUnreadInput taken;
    ASSERT_TRUE(TakeBackPseudoConsoleInput(console.Console(), taken));
    EXPECT_EQ("ls\nac\x04pwd!", taken.held);
    EXPECT_EQ("", taken.waiting);
    EXPECT_TRUE(taken.modes.known && taken.modes.lines && taken.modes.utf8 && taken.modes.crToNl);
    EXPECT_EQ('\b', taken.modes.erase);
    EXPECT_EQ(4, taken.modes.endOfFile);
    console.Close();
    ASSERT_EQ(qvtest::JoinTestThread(reader), static_cast<DWORD>(WAIT_OBJECT_0));
}

// Every line of an output larger than the terminal holds comes out once and
// in order, read as the command runner reads it, while the child writes and
// then while the console closes and passes on what it still holds.
TEST(ProcessesTest, AChildsLongOutputComesOutWholeAndInOrder) {
    if (qvtest::RunningUnderWine()) {
        GTEST_SKIP() << "wine's pseudo console does not pass a child's output through";
    }
    ChildOnPseudoConsole child;
    std::string text;
    HANDLE reader = qvtest::StartTestThread([&]() -> unsigned {
        char buffer[4096];
        for (;;) {
            DWORD available = 0;
            if (!PeekNamedPipe(child.outRead, nullptr, 0, nullptr, &available, nullptr)) {
                return 0;
            }
            DWORD got = 0;
            if (available > 0 && ReadFile(child.outRead, buffer, sizeof buffer, &got, nullptr)) {
                text.append(buffer, got);
            } else if (available == 0) {
                Sleep(1);
            }
        }
    });
    ASSERT_NE(reader, nullptr);
    child.RunToItsEnd("many-lines");
    child.Close();
    ASSERT_EQ(qvtest::JoinTestThread(reader), static_cast<DWORD>(WAIT_OBJECT_0));
    std::string expected;
    for (int i = 0; i < kManyLines; i++) {
        expected += "line " + std::to_string(i) + "\r\n";
    }
    // The test program's own header comes first.
    const size_t first = text.find("line 0\r\n");
    ASSERT_NE(std::string::npos, first) << text.substr(0, 400);
    text.erase(0, first);
    ASSERT_EQ(expected.size(), text.size());
    EXPECT_TRUE(expected == text) << "first difference at byte "
                                  << std::mismatch(expected.begin(), expected.end(), text.begin()).first -
                                         expected.begin();
}

// A process that stays on the terminal keeps it open, but not the output:
// once the console closes, a read waiting for more ends as at the end of a
// pipe, and the close itself does not wait for that process.
TEST(ProcessesTest, AProcessStillOnTheTerminalDoesNotKeepTheOutputFromEnding) {
    if (qvtest::RunningUnderWine()) {
        GTEST_SKIP() << "wine's pseudo console does not pass a child's output through";
    }
    ChildOnPseudoConsole child;
    PROCESS_INFORMATION info = {};
    ASSERT_TRUE(child.Start("write-and-stay", info));
    std::string text = ReadUntil(child.outRead, "last line");
    EXPECT_NE(std::string::npos, text.find("last line")) << text;
    // Nothing more comes: this read waits until the console closes.
    DWORD error = 0;
    HANDLE reader = qvtest::StartTestThread([&]() -> unsigned {
        char buffer[512];
        DWORD got = 0;
        while (ReadFile(child.outRead, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            text.append(buffer, got);
        }
        error = GetLastError();
        return 0;
    });
    ASSERT_NE(reader, nullptr);
    child.Close();
    EXPECT_EQ(qvtest::JoinTestThread(reader), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(static_cast<DWORD>(ERROR_BROKEN_PIPE), error);
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(info.hProcess, 0)) << "the child was to stay";
    TerminateProcess(info.hProcess, 1);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(info.hProcess, 60000));
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
}

// The console's output may go into a file as well as into a pipe: the file
// holds the child's last line once the console has closed.
TEST(ProcessesTest, APseudoConsolePassesTheOutputIntoAFileToo) {
    if (qvtest::RunningUnderWine()) {
        GTEST_SKIP() << "wine's pseudo console does not pass a child's output through";
    }
    TempDir dir;
    HANDLE file = InheritableFile(dir.Join(W("out.txt")), true);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    {
        ChildOnPseudoConsole child(file);
        CloseHandle(file);
        child.RunToItsEnd("last-line");
        child.Close();
    }
    const std::string text = qvtest::ReadFileBytes(dir.Join(W("out.txt")));
    EXPECT_NE(std::string::npos, text.find("last line")) << text;
}

}  // namespace
