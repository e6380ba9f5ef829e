// Processes: program kinds, and (below) child programs.
#include "platform/posix/CommandLine.h"
#include "platform/posix/HandleObject.h"
#include "platform/posix/Paths.h"
#include "platform/PseudoConsoleInput.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <set>
#include <spawn.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using w32::WString;

BOOL WINAPI GetBinaryTypeW(LPCWSTR lpApplicationName, LPDWORD lpBinaryType) {
    std::string posix;
    if (!lpApplicationName || !w32::ToPosixPath(w32::WideArg(lpApplicationName), posix)) {
        return FALSE;
    }
    // No open waits: a FIFO would wait for a writer, and the program search
    // asks about every name it meets.
    int fd = w32::RetryEintr([&] { return ::open(posix.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); });
    if (fd < 0) {
        return w32::FailPathErrno(errno, posix);
    }
    struct stat info;
    char head[4] = {};
    bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ssize_t got = regular ? w32::RetryEintr([&] { return ::read(fd, head, sizeof head); }) : 0;
    ::close(fd);
    // An ELF image runs as it is; a "#!" script only when its owner may run
    // it, as the system's exec would refuse it otherwise.
    bool elf = got == 4 && std::memcmp(head,
                                       "\x7f"
                                       "ELF",
                                       4) == 0;
    bool script = got >= 2 && head[0] == '#' && head[1] == '!' && (info.st_mode & S_IXUSR) != 0;
    if (!elf && !script) {
        return w32::Fail(ERROR_BAD_EXE_FORMAT);
    }
    if (lpBinaryType) {
        *lpBinaryType = SCS_64BIT_BINARY;
    }
    return TRUE;
}

// ---- Pseudo consoles ----

namespace w32 {

namespace {

// The descriptor behind a file handle, or -1.
int FdOf(HANDLE handle) {
    auto file = LookupHandleAs<FileObject>(handle, HandleKind::File);
    return file ? file->fd : -1;
}

// One pseudo-terminal joined to the caller's handles, as a console host
// would: input handle -> terminal by a copying thread; terminal -> output
// handle either by a second copying thread or, when the output handle is
// the write end of an anonymous pipe, by giving the pipe's read end the
// terminal itself to read. That reader is given a pipe in its place when
// the console closes, holding what the terminal still held, so that it
// meets the end of its output as a pipe's reader does, whatever process
// still holds the terminal.
struct PseudoConsole {
    int master = -1;
    int slave = -1;
    int input = -1;   // our copy of the caller's input handle
    int output = -1;  // our copy of the caller's output handle; -1 when the reader reads the terminal
    int wake[2] = {-1, -1};
    // Stops the copy of the input alone: the keys the child left unread are
    // taken back before the console closes (TakeBackPseudoConsoleInput).
    int inputStop[2] = {-1, -1};
    // Input the copy had read from the handle but not yet written to the
    // terminal when it stopped; the copy's own until it has ended.
    std::string unwritten;
    std::thread toTerminal;
    std::thread fromTerminal;
    std::weak_ptr<FileObject> reader;  // the pipe's reader that reads the terminal
    std::atomic<bool> closing{false};
    std::string slaveName;
};

void CloseFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// Writes everything; a descriptor that does not wait (the terminal, when
// its reader reads it directly) is waited for here, until `stop` (when
// given) turns readable: keys the child never reads must not keep its
// console from closing. `written`, when given, counts what went.
bool WriteAll(int fd, const char* data, size_t size, int stop = -1, size_t* written = nullptr) {
    while (size > 0) {
        ssize_t put = RetryEintr([&] { return ::write(fd, data, size); });
        if (put < 0 && errno == EAGAIN) {
            struct pollfd fds[2] = {{fd, POLLOUT, 0}, {stop, POLLIN, 0}};
            if (RetryEintr([&] { return ::poll(fds, 2, -1); }) < 0 || (fds[1].revents & POLLIN)) {
                return false;
            }
            continue;
        }
        if (put <= 0) {
            return false;
        }
        data += put;
        size -= static_cast<size_t>(put);
        if (written != nullptr) {
            *written += static_cast<size_t>(put);
        }
    }
    return true;
}

void CopyToTerminal(PseudoConsole* pc) {
    char buffer[4096];
    for (;;) {
        struct pollfd fds[2] = {{pc->input, POLLIN, 0}, {pc->inputStop[0], POLLIN, 0}};
        if (RetryEintr([&] { return ::poll(fds, 2, -1); }) < 0 || (fds[1].revents & POLLIN)) {
            return;
        }
        ssize_t got = RetryEintr([&] { return ::read(pc->input, buffer, sizeof buffer); });
        if (got <= 0) {
            return;
        }
        size_t written = 0;
        if (!WriteAll(pc->master, buffer, static_cast<size_t>(got), pc->inputStop[0], &written)) {
            pc->unwritten.assign(buffer + written, static_cast<size_t>(got) - written);
            return;
        }
    }
}

// Ends the copy of the input to the terminal (once).
void StopCopyToTerminal(PseudoConsole& pc) {
    if (!pc.toTerminal.joinable()) {
        return;
    }
    char one = 1;
    ssize_t put = ::write(pc.inputStop[1], &one, 1);
    (void)put;
    pc.toTerminal.join();
}

// Everything the descriptor holds now, without waiting for more.
void ReadWhatWaits(int fd, std::string& into) {
    char buffer[4096];
    for (;;) {
        struct pollfd look = {fd, POLLIN, 0};
        if (RetryEintr([&] { return ::poll(&look, 1, 0); }) <= 0 || (look.revents & POLLIN) == 0) {
            return;
        }
        ssize_t got = RetryEintr([&] { return ::read(fd, buffer, sizeof buffer); });
        if (got <= 0) {
            return;
        }
        into.append(buffer, static_cast<size_t>(got));
    }
}

// How the terminal takes its input in, in the terms of the one who matches
// what it holds to what was written.
TTerminalInputModes InputModesOf(const struct termios& modes) {
    TTerminalInputModes into;
    const tcflag_t in = modes.c_iflag;
    const tcflag_t local = modes.c_lflag;
    into.known = true;
    into.lines = (local & ICANON) != 0;
    into.extended = (local & IEXTEN) != 0;
    into.echo = (local & ECHO) != 0;
    into.signals = (local & ISIG) != 0;
    into.keepOnSignal = (local & NOFLSH) != 0;
    into.utf8 = (in & IUTF8) != 0;
    into.flowControl = (in & IXON) != 0;
    into.crToNl = (in & ICRNL) != 0;
    into.nlToCr = (in & INLCR) != 0;
    into.ignoreCr = (in & IGNCR) != 0;
    into.otherProcessing = (in & (ISTRIP | IUCLC | PARMRK)) != 0 || (local & EXTPROC) != 0;
    const cc_t* c = modes.c_cc;
    into.erase = c[VERASE];
    into.kill = c[VKILL];
    into.wordErase = c[VWERASE];
    into.literalNext = c[VLNEXT];
    into.reprint = c[VREPRINT];
    into.endOfFile = c[VEOF];
    into.endOfLine = c[VEOL];
    into.endOfLine2 = c[VEOL2];
    into.interrupt = c[VINTR];
    into.quit = c[VQUIT];
    into.suspend = c[VSUSP];
    into.start = c[VSTART];
    into.stop = c[VSTOP];
    return into;
}

// A line handed out by a terminal that edits lines ends with the byte that
// ended it, unless end of file did.
bool EndsWithLineEnd(const std::string& line, const TTerminalInputModes& modes) {
    if (line.empty()) {
        return false;
    }
    const unsigned char last = static_cast<unsigned char>(line.back());
    return last == '\n' || (modes.endOfLine != 0 && last == modes.endOfLine) ||
           (modes.extended && modes.endOfLine2 != 0 && last == modes.endOfLine2);
}

// The most whole lines a terminal holds: no more than its bytes.
constexpr int kMostHeldLines = 8 * 1024;

// What the terminal holds unread, and how it took it in. Its input
// processing may not have taken in yet the last bytes written to it; a read
// that finds nothing more waits until it has. So a terminal that edits
// lines hands out its whole lines first, one a read, in that mode, on a
// descriptor of our own that never waits (the child's may be shared with a
// process it left behind); the look that finds none left has had every
// byte edited as the line editor edits it. Only then does the mode change
// to hand out the line being edited, which a line editor keeps back. A
// line that end of file ended comes without its end, which is put back, so
// that it stays apart from the next line. Without line editing, and with no
// minimum and no wait, a read gives every byte held at once and then
// nothing.
void ReadTerminalInput(const PseudoConsole& pc, TUnreadInput& into) {
    struct termios modes = {};
    if (::tcgetattr(pc.slave, &modes) != 0) {
        return;
    }
    into.modes = InputModesOf(modes);
    char buffer[8192];
    if (into.modes.lines) {
        int lines = ::open(pc.slaveName.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        for (int count = 0; lines >= 0 && count < kMostHeldLines; count++) {
            ssize_t got = RetryEintr([&] { return ::read(lines, buffer, sizeof buffer); });
            if (got < 0) {
                break;
            }
            std::string line(buffer, static_cast<size_t>(got));
            if (!EndsWithLineEnd(line, into.modes) && into.modes.endOfFile != 0) {
                line += static_cast<char>(into.modes.endOfFile);
            }
            into.held += line;
        }
        CloseFd(lines);
    }
    struct termios raw = modes;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (::tcsetattr(pc.slave, TCSANOW, &raw) != 0) {
        return;
    }
    for (;;) {
        ssize_t got = RetryEintr([&] { return ::read(pc.slave, buffer, sizeof buffer); });
        if (got <= 0) {
            break;
        }
        into.held.append(buffer, static_cast<size_t>(got));
    }
    ::tcsetattr(pc.slave, TCSANOW, &modes);
}

void CopyFromTerminal(PseudoConsole* pc) {
    // The terminal hands out at most what its line discipline holds.
    constexpr size_t kSpliceBytes = 64 * 1024;
    char buffer[4096];
    bool spliceable = true;
    for (;;) {
        // Once closing, what the terminal still holds is passed on without
        // waiting, then the copy ends.
        bool closing = pc->closing;
        struct pollfd fds[2] = {{pc->master, POLLIN, 0}, {pc->wake[0], POLLIN, 0}};
        int ready = RetryEintr([&] { return ::poll(fds, closing ? 1 : 2, closing ? 0 : -1); });
        if (ready < 0) {
            break;
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            // Into a pipe the kernel moves the bytes itself: one call and one
            // copy fewer for every piece of a child's output. Where it cannot
            // (another kind of handle), they pass through the buffer.
            if (spliceable) {
                ssize_t moved =
                    RetryEintr([&] { return ::splice(pc->master, nullptr, pc->output, nullptr, kSpliceBytes, 0); });
                if (moved > 0) {
                    continue;
                }
                if (moved == 0 || errno != EINVAL) {
                    break;
                }
                spliceable = false;
            }
            ssize_t got = RetryEintr([&] { return ::read(pc->master, buffer, sizeof buffer); });
            if (got <= 0 || !WriteAll(pc->output, buffer, static_cast<size_t>(got))) {
                break;
            }
        } else if (closing) {
            break;
        }
    }
    CloseFd(pc->output);
}

// The reader of the anonymous pipe whose write end `output` is, made to
// read the terminal: the terminal's own buffer stands in for the pipe, with
// no thread and no second copy between. The terminal does not wait in a
// read (a read on the reader waits in a poll it can be woken from), so that
// the console can take it away again on closing. False, changing nothing,
// when the output is anything else.
bool GiveReaderTheTerminal(PseudoConsole& pc, HANDLE output) {
    auto writer = LookupHandleAs<FileObject>(output, HandleKind::File);
    std::shared_ptr<FileObject> reader = writer ? writer->pipeReader.lock() : nullptr;
    if (!reader || reader->wakeFd >= 0) {
        return false;
    }
    int wakeFd = ::fcntl(pc.wake[0], F_DUPFD_CLOEXEC, 3);
    if (wakeFd < 0) {
        return false;
    }
    const int flags = ::fcntl(pc.master, F_GETFL);
    if (flags < 0 || ::fcntl(pc.master, F_SETFL, flags | O_NONBLOCK) != 0 ||
        ::dup3(pc.master, reader->fd, O_CLOEXEC) < 0) {
        ::fcntl(pc.master, F_SETFL, flags);
        ::close(wakeFd);
        return false;
    }
    reader->wakeFd = wakeFd;
    pc.reader = reader;
    return true;
}

// The most of what the terminal still holds that the reader is given when
// the console closes: a process left running that keeps writing must not
// keep the close from ending.
constexpr size_t kLastOutputBytes = 1 << 20;

// Takes the terminal away from its reader: the reader reads a pipe from
// now on, holding what the terminal held, and then its end. The pipe is
// filled while the reader may be reading it, as the copy thread would.
void TakeTheTerminalBack(PseudoConsole& pc) {
    std::shared_ptr<FileObject> reader = pc.reader.lock();
    int ends[2];
    if (!reader || ::pipe2(ends, O_CLOEXEC) != 0) {
        return;
    }
    // The reader is moved first, so that nothing it reads from now on comes
    // before what the terminal held.
    if (::dup3(ends[0], reader->fd, O_CLOEXEC) < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return;
    }
    ::close(ends[0]);
    // A read waiting on the terminal looks again, at the pipe.
    char one = 1;
    ssize_t put = ::write(pc.wake[1], &one, 1);
    (void)put;
    char buffer[16 * 1024];
    for (size_t moved = 0; moved < kLastOutputBytes;) {
        ssize_t got = RetryEintr([&] { return ::read(pc.master, buffer, sizeof buffer); });
        if (got <= 0 || !WriteAll(ends[1], buffer, static_cast<size_t>(got))) {
            break;
        }
        moved += static_cast<size_t>(got);
    }
    ::close(ends[1]);
}

void SetTerminalSize(int fd, COORD size) {
    struct winsize ws = {};
    ws.ws_col = static_cast<unsigned short>(size.X > 0 ? size.X : 80);
    ws.ws_row = static_cast<unsigned short>(size.Y > 0 ? size.Y : 25);
    ::ioctl(fd, TIOCSWINSZ, &ws);
}

// The line discipline a child edits its input with: Backspace erases, and
// one whole character even when it takes several bytes. The console's key
// encoder sends ^H for Backspace, as a Windows console does.
void SetLineEditing(int fd) {
    struct termios modes = {};
    if (::tcgetattr(fd, &modes) != 0) {
        return;
    }
    modes.c_cc[VERASE] = '\b';
    modes.c_iflag |= IUTF8;
    ::tcsetattr(fd, TCSANOW, &modes);
}

std::mutex& ConsolesLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

// The pseudo consoles alive, so that a stale HPCON is refused.
std::set<PseudoConsole*>& Consoles() {
    static std::set<PseudoConsole*>* consoles = new std::set<PseudoConsole*>;
    return *consoles;
}

bool IsConsole(PseudoConsole* pc) {
    std::lock_guard<std::mutex> guard(ConsolesLock());
    return Consoles().count(pc) != 0;
}

}  // namespace

}  // namespace w32

HRESULT WINAPI CreatePseudoConsole(COORD size, HANDLE hInput, HANDLE hOutput, DWORD, HPCON* phPC) {
    using namespace w32;
    if (phPC == nullptr || size.X <= 0 || size.Y <= 0) {
        return E_INVALIDARG;
    }
    int inputFd = FdOf(hInput);
    int outputFd = FdOf(hOutput);
    if (inputFd < 0 || outputFd < 0) {
        return E_INVALIDARG;
    }
    auto pc = std::make_unique<PseudoConsole>();
    pc->master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128];
    if (pc->master < 0 || ::grantpt(pc->master) != 0 || ::unlockpt(pc->master) != 0 ||
        ::ptsname_r(pc->master, name, sizeof name) != 0) {
        CloseFd(pc->master);
        return E_FAIL;
    }
    pc->slaveName = name;
    // Kept open while the console lives: the output goes on until it is closed,
    // as a console's does, whichever processes come and go.
    pc->slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    pc->input = ::fcntl(inputFd, F_DUPFD_CLOEXEC, 3);
    pc->output = ::fcntl(outputFd, F_DUPFD_CLOEXEC, 3);
    if (pc->slave < 0 || pc->input < 0 || pc->output < 0 || ::pipe2(pc->wake, O_CLOEXEC) != 0 ||
        ::pipe2(pc->inputStop, O_CLOEXEC) != 0) {
        CloseFd(pc->wake[0]);
        CloseFd(pc->wake[1]);
        CloseFd(pc->slave);
        CloseFd(pc->input);
        CloseFd(pc->output);
        CloseFd(pc->master);
        return E_FAIL;
    }
    SetTerminalSize(pc->master, size);
    SetLineEditing(pc->slave);
    PseudoConsole* raw = pc.get();
    if (GiveReaderTheTerminal(*raw, hOutput)) {
        CloseFd(raw->output);
    } else {
        raw->fromTerminal = std::thread(CopyFromTerminal, raw);
    }
    raw->toTerminal = std::thread(CopyToTerminal, raw);
    {
        std::lock_guard<std::mutex> guard(ConsolesLock());
        Consoles().insert(raw);
    }
    *phPC = pc.release();
    return S_OK;
}

HRESULT WINAPI ResizePseudoConsole(HPCON hPC, COORD size) {
    auto* pc = static_cast<w32::PseudoConsole*>(hPC);
    if (!w32::IsConsole(pc) || size.X <= 0 || size.Y <= 0) {
        return E_INVALIDARG;
    }
    w32::SetTerminalSize(pc->master, size);
    return S_OK;
}

void WINAPI ClosePseudoConsole(HPCON hPC) {
    auto* pc = static_cast<w32::PseudoConsole*>(hPC);
    {
        std::lock_guard<std::mutex> guard(w32::ConsolesLock());
        if (w32::Consoles().erase(pc) == 0) {
            return;
        }
    }
    pc->closing = true;
    // The terminal stays open while its output is drained. Its reader is
    // moved off it before the wake, which also tells a read waiting on it
    // to look again.
    if (!pc->fromTerminal.joinable()) {
        w32::TakeTheTerminalBack(*pc);
    }
    char one = 1;
    ssize_t put = ::write(pc->wake[1], &one, 1);
    (void)put;
    w32::StopCopyToTerminal(*pc);
    if (pc->fromTerminal.joinable()) {
        pc->fromTerminal.join();
    }
    w32::CloseFd(pc->slave);
    w32::CloseFd(pc->input);
    w32::CloseFd(pc->output);
    w32::CloseFd(pc->master);
    w32::CloseFd(pc->wake[0]);
    w32::CloseFd(pc->wake[1]);
    w32::CloseFd(pc->inputStop[0]);
    w32::CloseFd(pc->inputStop[1]);
    delete pc;
}

bool TakeBackPseudoConsoleInput(HPCON hPC, TUnreadInput& unread) {
    auto* pc = static_cast<w32::PseudoConsole*>(hPC);
    if (!w32::IsConsole(pc)) {
        return false;
    }
    w32::StopCopyToTerminal(*pc);
    // The terminal's bytes were written before those the copy still held,
    // and those before what waits in the handle. Once the copy has stopped
    // nothing more reaches the terminal.
    w32::ReadTerminalInput(*pc, unread);
    unread.waiting += pc->unwritten;
    pc->unwritten.clear();
    w32::ReadWhatWaits(pc->input, unread.waiting);
    return true;
}

// ---- The attribute list ----

struct _PROC_THREAD_ATTRIBUTE_LIST {
    DWORD count;
    HPCON pseudoConsole;
};

BOOL WINAPI InitializeProcThreadAttributeList(LPPROC_THREAD_ATTRIBUTE_LIST lpAttributeList, DWORD dwAttributeCount,
                                              DWORD, SIZE_T* lpSize) {
    if (lpSize == nullptr) {
        return w32::Fail(ERROR_INVALID_PARAMETER);
    }
    SIZE_T needed = sizeof(_PROC_THREAD_ATTRIBUTE_LIST);
    if (lpAttributeList == nullptr || *lpSize < needed) {
        *lpSize = needed;
        return w32::Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    lpAttributeList->count = dwAttributeCount;
    lpAttributeList->pseudoConsole = nullptr;
    return TRUE;
}

BOOL WINAPI UpdateProcThreadAttribute(LPPROC_THREAD_ATTRIBUTE_LIST lpAttributeList, DWORD, DWORD_PTR Attribute,
                                      PVOID lpValue, SIZE_T cbSize, PVOID, SIZE_T*) {
    if (lpAttributeList == nullptr || Attribute != PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE || cbSize != sizeof(HPCON)) {
        return w32::Fail(ERROR_NOT_SUPPORTED);
    }
    lpAttributeList->pseudoConsole = lpValue;
    return TRUE;
}

void WINAPI DeleteProcThreadAttributeList(LPPROC_THREAD_ATTRIBUTE_LIST) {}

// ---- Processes ----

namespace w32 {

namespace {

class ProcessObject : public HandleObject {
public:
    explicit ProcessObject(pid_t pid) : HandleObject(HandleKind::Process), pid(pid) {}
    // A process that is not this one's child, opened to be looked at:
    // `descriptor` follows it (-1 where the system gives none).
    ProcessObject(pid_t pid, int descriptor)
        : HandleObject(HandleKind::Process), pid(pid), viewed(true), descriptor(descriptor) {}
    ~ProcessObject() override {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
    }
    bool IsWaitable() const override { return !viewed; }
    // The system is asked, not only the watch: a child that has ended is
    // signalled from that moment on, whether or not the thread that reaps it
    // has run yet, so a wait or a look right after the end never misses it.
    bool IsSignaledFor(unsigned long) override { return exited || Ended(); }
    // Under WaitMutex(): whether the child has ended and waits to be reaped;
    // if so, it is marked so with its exit code. It is not reaped here: the
    // reaper does that under the same lock, so between the end and the mark
    // there is no moment when the child is gone and not yet marked.
    bool Ended();

    const pid_t pid;
    bool exited = false;  // under WaitMutex()
    DWORD exitCode = STILL_ACTIVE;
    const bool viewed = false;
    const int descriptor = -1;
};

// The exit code of a process from its status in waitpid's form: 128 + the
// signal's number when a signal ended it.
DWORD ExitCodeOf(int status) {
    return WIFEXITED(status)     ? static_cast<DWORD>(WEXITSTATUS(status))
           : WIFSIGNALED(status) ? 128 + static_cast<DWORD>(WTERMSIG(status))
                                 : 1;
}

// A descriptor that follows the process and turns readable when it ends
// (close-on-exec); -1 where the system gives none, with errno set.
int ProcessDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    errno = ENOSYS;
    return -1;
#endif
}

// The state and exit status of a process from /proc: false when it is not
// there. `status` is set for a process that ended and waits for its parent.
bool ReadProcessState(pid_t pid, char& state, DWORD& status) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    FILE* file = std::fopen(path, "re");
    if (file == nullptr) {
        return false;
    }
    char text[1024];
    const size_t got = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[got] = 0;
    // The name, in parentheses, may hold anything: the fields start after
    // its last closing one.
    const char* after = std::strrchr(text, ')');
    if (after == nullptr || after[1] != ' ') {
        return false;
    }
    state = after[2];
    // The exit status in waitpid's form is the last field (52nd).
    const char* last = std::strrchr(after, ' ');
    status = ExitCodeOf(last != nullptr ? std::atoi(last + 1) : 0);
    return true;
}

// STILL_ACTIVE while a viewed process runs; its exit code, as far as known,
// once it ended.
DWORD ViewedExitCode(const ProcessObject& process) {
    if (process.descriptor >= 0) {
        pollfd look = {process.descriptor, POLLIN, 0};
        if (::poll(&look, 1, 0) <= 0) {
            return STILL_ACTIVE;
        }
    }
    char state = 0;
    DWORD status = 0;
    const bool listed = ReadProcessState(process.pid, state, status);
    // Ended, it waits for its parent: /proc still names this process.
    const bool waiting = listed && (state == 'Z' || state == 'X');
    if (process.descriptor < 0 && listed && !waiting) {
        return STILL_ACTIVE;
    }
    return waiting ? status : 0;
}

bool ProcessObject::Ended() {
    if (viewed) {
        return false;
    }
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    if (::waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != pid) {
        return false;
    }
    exitCode = info.si_code == CLD_EXITED ? static_cast<DWORD>(info.si_status) & 0xff
                                          : 128 + static_cast<DWORD>(info.si_status);
    exited = true;
    return true;
}

// Reaps a child known to have ended (its end is waiting, so this does not
// block), keeps its exit code and signals its handle: all under the wait
// lock, so that a look at the handle finds it either still to be reaped or
// marked.
void ReapEnded(ProcessObject& process) {
    std::lock_guard<std::mutex> guard(WaitMutex());
    int status = 0;
    const pid_t done = RetryEintr([&] { return ::waitpid(process.pid, &status, 0); });
    if (done == process.pid) {
        process.exitCode = ExitCodeOf(status);
    } else if (!process.exited) {
        process.exitCode = 1;  // reaped elsewhere: its code is lost
    }
    process.exited = true;
    SignalWaiters(process);
}

// Waits for the child on a thread of its own, so that its handle signals and
// its exit code is kept as soon as it ends.
void Reap(std::shared_ptr<ProcessObject> process) {
    siginfo_t info;
    RetryEintr([&] { return ::waitid(P_PID, process->pid, &info, WEXITED | WNOWAIT); });
    ReapEnded(*process);
}

// Starts `body` on a detached thread with a small stack: a thread that waits
// and hands results on needs little, and making one with the default stack
// (megabytes of address space, mapped and guarded) cost as much as half a
// short child's run. False when no thread could be started.
template <class Body>
bool StartDetachedThread(Body body) {
    constexpr size_t kStack = 256 * 1024;
    auto* owned = new Body(std::move(body));
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attr, kStack);
    pthread_t id;
    const int err = pthread_create(
        &id, &attr,
        [](void* argument) -> void* {
            std::unique_ptr<Body> run(static_cast<Body*>(argument));
            (*run)();
            return nullptr;
        },
        owned);
    pthread_attr_destroy(&attr);
    if (err != 0) {
        delete owned;
        return false;
    }
    return true;
}

// One thread, started with the first child and kept, waits for every child
// through a descriptor that becomes readable when the child ends: a thread
// started and ended per child costs more than a short child's whole run on a
// small machine. Where the system gives no such descriptor, each child gets
// its own thread (Reap).
class ChildWatch {
public:
    // False when the child cannot be watched here.
    bool Watch(const std::shared_ptr<ProcessObject>& process) {
        const int fd = ProcessDescriptor(process->pid);
        if (fd < 0) {
            return false;
        }
        {
            std::lock_guard<std::mutex> guard(lock);
            if (wake[0] < 0) {
                if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
                    wake[0] = wake[1] = -1;
                    ::close(fd);
                    return false;
                }
                if (!StartDetachedThread([this] { Loop(); })) {
                    ::close(wake[0]);
                    ::close(wake[1]);
                    wake[0] = wake[1] = -1;
                    ::close(fd);
                    return false;
                }
            }
            watched.push_back({fd, process});
        }
        // Woken after the lock is let go: woken under it, the thread ran
        // only to wait for the lock, and the caller to hand it over.
        const char one = 1;
        ssize_t put = ::write(wake[1], &one, 1);
        (void)put;  // a full pipe already wakes the thread
        return true;
    }

private:
    struct Watched {
        int fd;
        std::shared_ptr<ProcessObject> process;
    };

    void Loop() {
        std::vector<struct pollfd> fds;
        for (;;) {
            {
                std::lock_guard<std::mutex> guard(lock);
                fds.assign(1, {wake[0], POLLIN, 0});
                for (const Watched& one : watched) {
                    fds.push_back({one.fd, POLLIN, 0});
                }
            }
            if (::poll(fds.data(), fds.size(), -1) < 0) {
                continue;  // EINTR; nothing else can fail with these descriptors
            }
            char drained[64];
            while (::read(wake[0], drained, sizeof drained) > 0) {
            }
            for (size_t i = 1; i < fds.size(); i++) {
                if (fds[i].revents != 0) {
                    Collect(fds[i].fd);
                }
            }
        }
    }

    // The child behind a readable descriptor has ended: reaped, signalled,
    // and no longer watched.
    void Collect(int fd) {
        std::shared_ptr<ProcessObject> process;
        {
            std::lock_guard<std::mutex> guard(lock);
            for (size_t i = 0; i < watched.size(); i++) {
                if (watched[i].fd == fd) {
                    process = watched[i].process;
                    watched.erase(watched.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
            }
        }
        if (!process) {
            return;
        }
        ::close(fd);
        ReapEnded(*process);
    }

    std::mutex lock;
    int wake[2] = {-1, -1};
    std::vector<Watched> watched;  // under lock
};

ChildWatch& Children() {
    static ChildWatch* watch = new ChildWatch;  // its thread outlives every static
    return *watch;
}

// UTF-8 NAME=VALUE texts of a block: UTF-16 or UTF-8.
std::vector<std::string> BlockEntries(const void* block, bool unicode) {
    std::vector<std::string> entries;
    if (unicode) {
        for (const WCHAR* entry = static_cast<const WCHAR*>(block); *entry != 0;) {
            size_t n = 0;
            while (entry[n] != 0) {
                n++;
            }
            entries.push_back(Utf8(WString(entry, n)));
            entry += n + 1;
        }
    } else {
        for (const char* entry = static_cast<const char*>(block); *entry != 0;) {
            entries.push_back(entry);
            entry += std::strlen(entry) + 1;
        }
    }
    return entries;
}

bool NameIs(const std::string& entry, const char* name) {
    size_t n = std::strlen(name);
    return entry.size() > n && entry[n] == '=' && ::strncasecmp(entry.c_str(), name, n) == 0;
}

// The child's environment from the caller's block: drive forms made POSIX.
std::vector<std::string> ChildEnvironment(const void* block, bool unicode) {
    std::vector<std::string> out;
    if (block == nullptr) {
        for (char** entry = environ; entry && *entry; ++entry) {
            out.push_back(*entry);
        }
        return out;
    }
    for (const std::string& entry : BlockEntries(block, unicode)) {
        if (entry.empty() || entry[0] == '=' || entry.find('=') == std::string::npos) {
            continue;
        }
        size_t eq = entry.find('=');
        std::string name = entry.substr(0, eq);
        std::string value = entry.substr(eq + 1);
        if (NameIs(entry, "PATH")) {
            value = PosixSearchPath(ToUtf16(value));
        } else if (NameIs(entry, "COMSPEC")) {
            std::string posix;
            if (ToPosixPath(ToUtf16(value), posix)) {
                value = posix;
            }
        }
        out.push_back(name + "=" + value);
    }
    // A block that names no search path leaves the child the system's
    // default, never an empty one.
    if (std::none_of(out.begin(), out.end(), [](const std::string& entry) { return NameIs(entry, "PATH"); })) {
        out.push_back("PATH=" + DefaultSearchPath());
    }
    return out;
}

// Starts the child without copying this process: posix_spawn shares the
// memory until the exec (vfork), where a fork would copy every page table and
// then take a fault for each page either side writes. The child becomes a
// session of its own with the terminal (when given) as its controlling one,
// gets the three streams and nothing else, the default signal handling and an
// empty mask, and runs in the directory. 0, or the error of the step that
// failed (the program not found, not runnable, the directory not there).
// The descriptor of the open folder the child starts in instead of
// `directory` (CreateProcessInFolderW), or -1.
thread_local int SpawnFolderFd = -1;
// Whether the child makes its files its owner's alone (CREATE_FILES_PRIVATE).
thread_local bool SpawnFilesPrivate = false;
// The umask is the process's: the spawns that narrow it for their child
// take turns.
std::mutex SpawnUmaskLock;

int SpawnOne(pid_t& pid, const std::string& path, char* const* argv, char* const* envp, const int streams[3],
             const char* terminal, const std::string& directory) {
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    if (int error = ::posix_spawnattr_init(&attributes)) {
        return error;
    }
    if (int error = ::posix_spawn_file_actions_init(&actions)) {
        ::posix_spawnattr_destroy(&attributes);
        return error;
    }
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    // Every stream goes first to a number above all of them, so that no dup2
    // overwrites a stream still to be placed.
    int above = 3;
    for (int i = 0; i < 3; i++) {
        above = streams[i] >= above ? streams[i] + 1 : above;
    }
    int error = 0;
    if (SpawnFolderFd >= 0) {
        // First, while the folder's descriptor is still what it was: the
        // steps below move and close descriptors.
        error = ::posix_spawn_file_actions_addfchdir_np(&actions, SpawnFolderFd);
    }
    if (terminal != nullptr) {
        // Opened after the new session began, the terminal becomes the
        // controlling one.
        error = error ? error : ::posix_spawn_file_actions_addopen(&actions, above + 3, terminal, O_RDWR, 0);
        error = error ? error : ::posix_spawn_file_actions_addclose(&actions, above + 3);
    }
    for (int i = 0; i < 3; i++) {
        error = error ? error : ::posix_spawn_file_actions_adddup2(&actions, streams[i], above + i);
    }
    for (int i = 0; i < 3; i++) {
        error = error ? error : ::posix_spawn_file_actions_adddup2(&actions, above + i, i);
    }
    error = error ? error : ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (SpawnFolderFd < 0) {
        error = error ? error : ::posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    }
    if (error == 0 && SpawnFilesPrivate) {
        // posix_spawn has no step that sets the child's umask, and the
        // child inherits the parent's: it is narrowed for the moment of the
        // spawn (which returns once the child has started the program) and
        // put back at once. A file another thread of this process makes in
        // that moment is made narrower than asked, never wider.
        std::lock_guard<std::mutex> turn(SpawnUmaskLock);
        const mode_t saved = ::umask(077);
        error = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, envp);
        ::umask(saved);
    } else if (error == 0) {
        error = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, envp);
    }
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    return error;
}

// The program started as exec would find and run it. With `search`, a name
// without a slash is looked for along this process's PATH, and a file found
// that the system cannot run as a program is run by /bin/sh as a script.
int SpawnChild(pid_t& pid, const std::string& program, bool search, std::vector<char*>& argv,
               std::vector<char*>& envp, const int streams[3], const char* terminal, const std::string& directory) {
    auto spawn = [&](const std::string& path) {
        int error = SpawnOne(pid, path, argv.data(), envp.data(), streams, terminal, directory);
        if (error != ENOEXEC || !search) {
            return error;
        }
        std::vector<char*> shell = {const_cast<char*>("/bin/sh"), const_cast<char*>(path.c_str())};
        shell.insert(shell.end(), argv.begin() + 1, argv.end());
        return SpawnOne(pid, "/bin/sh", shell.data(), envp.data(), streams, terminal, directory);
    };
    if (!search || program.find('/') != std::string::npos) {
        return spawn(program);
    }
    // Only the folders the search path names: an empty item, which exec
    // would take for the current folder, is passed over.
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr && *path != 0 ? path : DefaultSearchPath();
    int last = ENOENT;
    bool denied = false;
    for (size_t at = 0; at <= folders.size();) {
        size_t end = folders.find(':', at);
        end = end == std::string::npos ? folders.size() : end;
        const std::string folder = folders.substr(at, end - at);
        at = end + 1;
        if (folder.empty()) {
            continue;
        }
        const int error = spawn(folder + "/" + program);
        if (error == 0) {
            return 0;
        }
        // A folder that cannot hold the program is passed over, as exec does.
        if (error == EACCES) {
            denied = true;
        } else if (error != ENOENT && error != ENOTDIR && error != ESTALE && error != ENODEV && error != ETIMEDOUT) {
            return error;
        }
        last = error;
    }
    return denied ? EACCES : last;
}

}  // namespace

}  // namespace w32

BOOL WINAPI CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES,
                           LPSECURITY_ATTRIBUTES, BOOL, DWORD dwCreationFlags, LPVOID lpEnvironment,
                           LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                           LPPROCESS_INFORMATION lpProcessInformation) {
    using namespace w32;
    if (lpStartupInfo == nullptr || lpProcessInformation == nullptr ||
        (lpApplicationName == nullptr && lpCommandLine == nullptr)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    std::vector<WString> words = SplitCommandLine(WideArg(lpCommandLine));
    // What to run.
    std::string program;
    bool search = false;
    WString name = lpApplicationName ? WideArg(lpApplicationName) : words[0];
    if (name.empty()) {
        return Fail(ERROR_FILE_NOT_FOUND);
    }
    if (name.find(u'\\') != WString::npos || name.find(u':') != WString::npos || lpApplicationName) {
        if (!ToPosixPath(name, program)) {
            return FALSE;
        }
    } else {
        program = SystemBytesOrUtf8(name);
        search = true;
    }
    // A word that holds a name in its Windows form (a macro's name, a path
    // GetProgramArgumentPathW gave) reaches the child as the name's bytes.
    std::vector<std::string> args;
    for (const WString& word : words) {
        args.push_back(SystemBytesOrUtf8(word));
    }
    if (args.empty() || (args.size() == 1 && args[0].empty())) {
        args.assign(1, program);
    }
    // A program reads its own name as a path of this system: a drive path
    // (the path the caller found) becomes its POSIX path, a bare name stays.
    std::string ownName;
    const WString& first = words.empty() ? name : words[0];
    const WCHAR letter = static_cast<WCHAR>(first.empty() ? 0 : first[0] | 0x20);
    const bool absolute = first.size() >= 3 && ((letter >= u'a' && letter <= u'z' && first[1] == u':') ||
                                                (first[0] == u'\\' && first[1] == u'\\'));
    if (absolute && ToPosixPath(first, ownName)) {
        args[0] = ownName;
    }
    std::vector<std::string> env = ChildEnvironment(lpEnvironment, (dwCreationFlags & CREATE_UNICODE_ENVIRONMENT) != 0);
    std::string directory;
    if (SpawnFolderFd < 0 &&
        !ToPosixPath(lpCurrentDirectory ? WideArg(lpCurrentDirectory) : CurrentDirectory(), directory)) {
        return FALSE;
    }
    // The pseudo console, from the extended start information.
    PseudoConsole* pc = nullptr;
    if (dwCreationFlags & EXTENDED_STARTUPINFO_PRESENT) {
        auto* extended = reinterpret_cast<LPSTARTUPINFOEXW>(lpStartupInfo);
        if (extended->lpAttributeList && extended->lpAttributeList->pseudoConsole) {
            pc = static_cast<PseudoConsole*>(extended->lpAttributeList->pseudoConsole);
            if (!IsConsole(pc)) {
                return Fail(ERROR_INVALID_HANDLE);
            }
        }
    }
    // The three streams: a given handle, else the terminal, else the null device.
    int nullFd = RetryEintr([] { return ::open("/dev/null", O_RDWR | O_CLOEXEC); });
    int streams[3];
    HANDLE given[3] = {nullptr, nullptr, nullptr};
    if (lpStartupInfo->dwFlags & STARTF_USESTDHANDLES) {
        given[0] = lpStartupInfo->hStdInput;
        given[1] = lpStartupInfo->hStdOutput;
        given[2] = lpStartupInfo->hStdError;
    }
    for (int i = 0; i < 3; i++) {
        int fd = given[i] && given[i] != INVALID_HANDLE_VALUE ? FdOf(given[i]) : -1;
        if (given[i] && given[i] != INVALID_HANDLE_VALUE && fd < 0) {
            if (nullFd >= 0) {
                ::close(nullFd);
            }
            return Fail(ERROR_INVALID_HANDLE);
        }
        streams[i] = fd >= 0 ? fd : pc ? pc->slave : nullFd;
    }
    // Everything the child needs is ready before it starts.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(&arg[0]);
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : env) {
        envp.push_back(&entry[0]);
    }
    envp.push_back(nullptr);
    const char* slaveName = pc ? pc->slaveName.c_str() : nullptr;
    pid_t pid = 0;
    const int spawnError = SpawnChild(pid, program, search, argv, envp, streams, slaveName, directory);
    if (nullFd >= 0) {
        ::close(nullFd);
    }
    if (spawnError != 0) {
        if (spawnError == ENOEXEC) {
            return Fail(ERROR_BAD_EXE_FORMAT);
        }
        return FailPathErrno(spawnError, program);
    }
    auto process = std::make_shared<ProcessObject>(pid);
    if (!Children().Watch(process)) {
        std::thread(Reap, process).detach();
    }
    lpProcessInformation->hProcess = RegisterHandle(process);
    lpProcessInformation->hThread = RegisterHandle(process);
    lpProcessInformation->dwProcessId = static_cast<DWORD>(pid);
    lpProcessInformation->dwThreadId = static_cast<DWORD>(pid);
    return TRUE;
}

BOOL CreateProcessInFolderW(HANDLE hFolder, LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                            LPSECURITY_ATTRIBUTES lpProcessAttributes, LPSECURITY_ATTRIBUTES lpThreadAttributes,
                            BOOL bInheritHandles, DWORD dwCreationFlags, LPVOID lpEnvironment,
                            LPSTARTUPINFOW lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation) {
    using namespace w32;
    const int folder = FdOf(hFolder);
    struct stat st;
    if (folder < 0 || ::fstat(folder, &st) != 0) {
        return Fail(ERROR_INVALID_HANDLE);
    }
    if (!S_ISDIR(st.st_mode)) {
        return Fail(ERROR_DIRECTORY);
    }
    // The child changes into the descriptor itself: whatever its name
    // leads to by now plays no part.
    SpawnFolderFd = folder;
    SpawnFilesPrivate = (dwCreationFlags & CREATE_FILES_PRIVATE) != 0;
    BOOL started = CreateProcessW(lpApplicationName, lpCommandLine, lpProcessAttributes, lpThreadAttributes,
                                  bInheritHandles, dwCreationFlags & ~DWORD(CREATE_FILES_PRIVATE), lpEnvironment,
                                  nullptr, lpStartupInfo, lpProcessInformation);
    SpawnFolderFd = -1;
    SpawnFilesPrivate = false;
    return started;
}

HANDLE WINAPI OpenProcess(DWORD, BOOL, DWORD dwProcessId) {
    if (dwProcessId == 0 || dwProcessId > static_cast<DWORD>(INT32_MAX)) {
        w32::Fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const pid_t pid = static_cast<pid_t>(dwProcessId);
    const int descriptor = w32::ProcessDescriptor(pid);
    if (descriptor < 0 && (errno == ESRCH || (::kill(pid, 0) != 0 && errno == ESRCH))) {
        w32::Fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return w32::RegisterHandle(std::make_shared<w32::ProcessObject>(pid, descriptor));
}

BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
    auto process = w32::LookupHandleAs<w32::ProcessObject>(hProcess, w32::HandleKind::Process);
    if (!process || lpExitCode == nullptr) {
        return process ? w32::Fail(ERROR_INVALID_PARAMETER) : FALSE;
    }
    if (process->viewed) {
        *lpExitCode = w32::ViewedExitCode(*process);
        return TRUE;
    }
    std::lock_guard<std::mutex> guard(w32::WaitMutex());
    process->IsSignaledFor(0);
    *lpExitCode = process->exitCode;
    return TRUE;
}

BOOL WINAPI TerminateProcess(HANDLE hProcess, UINT) {
    auto process = w32::LookupHandleAs<w32::ProcessObject>(hProcess, w32::HandleKind::Process);
    if (!process) {
        return FALSE;
    }
    if (process->viewed) {
        return w32::Fail(ERROR_ACCESS_DENIED);  // opened to be looked at only
    }
    {
        std::lock_guard<std::mutex> guard(w32::WaitMutex());
        if (process->exited) {
            return w32::Fail(ERROR_ACCESS_DENIED);
        }
    }
    if (::kill(process->pid, SIGKILL) != 0) {
        return w32::FailErrno();
    }
    return TRUE;
}

DWORD WINAPI GetProcessId(HANDLE process) {
    auto object = w32::LookupHandleAs<w32::ProcessObject>(process, w32::HandleKind::Process);
    return object ? static_cast<DWORD>(object->pid) : 0;
}

