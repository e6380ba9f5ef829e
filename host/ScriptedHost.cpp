/*
 * Starts the program as a child process on two pipes; a reader thread then decodes its requests,
 * applies them to the screen model under m_lock, writes back any replies and wakes every waiter
 * through m_changed. Test-side calls encode input events and write them under m_writeLock. Every
 * wait checks its condition on the model or the counters under m_lock, which the reader holds for
 * a whole batch, so waits see the screen only between batches. When the child's output ends or the
 * decoder breaks, the reader reaps the child and records its exit code, which ends WaitExit,
 * WaitQuiet and WaitForFirstScreen.
 */
#include "host/ScriptedHost.h"

#include "base/strings/Utf8Codec.h"
#include "host/HostPaths.h"
#include "host/TerminalKeys.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qvhost {

namespace {

long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string DefaultProgram() {
    // QV_BINARY_DIR, when set, wins over the path beside the test executable.
    if (const char* dir = std::getenv("QV_BINARY_DIR")) {
        return std::string(dir) + "/bin/quorvane";
    }
    // Test executables sit in the build's tests folder, the program in its bin folder.
    return ProgramBesideSelf("../bin/quorvane");
}

// Some row of the screen holds the text.
bool ScreenHolds(const ScreenModel& model, const std::string& utf8) {
    for (int y = 0; y < model.Rows(); ++y) {
        if (model.RowText(y).find(utf8) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// A function-local static, so the adapter exists whenever a host is first made; while it is empty
// the options go through unchanged.
ScriptedHost::LaunchAdapter& Adapter() {
    static ScriptedHost::LaunchAdapter adapter;
    return adapter;
}

}  // namespace

void ScriptedHost::SetLaunchAdapter(LaunchAdapter adapter) {
    Adapter() = std::move(adapter);
}

ScriptedHost::ScriptedHost(const Options& given) : m_model(given.columns, given.rows) {
    m_model.SetSizeFixed(given.sizeFixed);
    // With SIGPIPE ignored, a write to a program that has exited fails in Write instead of ending
    // the test process.
    std::signal(SIGPIPE, SIG_IGN);
    Options options = given;
    if (options.program.empty()) {
        options.program = DefaultProgram();
    }
    // An adapter that refuses leaves m_pid at -1: Started() is false and the destructor waits for
    // nothing.
    if (Adapter() && !Adapter()(options)) {
        return;
    }
    const std::string& program = options.program;
    int in[2], out[2];
    // O_CLOEXEC keeps the pipes' original ends out of the program; only the dup2 copies on
    // descriptors 0 and 1, which lose the flag, survive execve.
    if (pipe2(in, O_CLOEXEC) != 0) {
        return;
    }
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    // Inherited entries named in options.env are dropped before the options are appended, so an
    // option replaces rather than duplicates: PATH=/x inherited with env {"PATH": "/y"} leaves
    // only PATH=/y. An entry without '=' is compared whole.
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        std::string item = *e;
        std::string name = item.substr(0, item.find('='));
        if (options.env.find(name) == options.env.end()) {
            envStore.push_back(item);
        }
    }
    for (const auto& kv : options.env) {
        envStore.push_back(kv.first + "=" + kv.second);
    }
    // argv and envp point into the strings of argStore and envStore, so both stores must outlive
    // the execve.
    std::vector<char*> envp;
    for (std::string& item : envStore) {
        envp.push_back(&item[0]);
    }
    envp.push_back(nullptr);
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    for (std::string& a : argStore) {
        argv.push_back(&a[0]);
    }
    argv.push_back(nullptr);

    // Opened before the fork: the child only duplicates descriptors.
    int errorFd = -1;
    if (!options.errorFile.empty()) {
        errorFd = open(options.errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        if (errorFd >= 0) {
            dup2(errorFd, 2);
        }
        execve(program.c_str(), argv.data(), envp.data());
        // An execve that fails ends the child with 127, which the reader then records as the exit
        // code.
        _exit(127);
    }
    // The parent closes the child's ends, or its own copy of the write end would keep read() on
    // m_fromChild from ever seeing end of file.
    close(in[0]);
    close(out[1]);
    if (errorFd >= 0) {
        close(errorFd);
    }
    // Fork failed: all pipe ends close and m_pid stays -1.
    if (pid < 0) {
        close(in[1]);
        close(out[0]);
        return;
    }
    m_pid = pid;
    m_toChild = in[1];
    m_fromChild = out[0];
    // Quiet is measured from launch until the first batch arrives.
    m_lastRequestMs = NowMs();
    m_reader = std::thread([this] { ReaderLoop(); });
}

ScriptedHost::~ScriptedHost() {
    // Closing the input first lets the program see its input end and exit on its own; only after
    // five seconds is it killed. The reader is joined after the exit, since it returns only after
    // waitpid, and m_fromChild is closed only after the join because the reader reads it.
    CloseInput();
    if (m_pid > 0 && WaitExit(5000) < 0) {
        kill(m_pid, SIGKILL);
        WaitExit(5000);
    }
    if (m_reader.joinable()) {
        m_reader.join();
    }
    if (m_fromChild >= 0) {
        close(m_fromChild);
    }
}

void ScriptedHost::ReaderLoop() {
    RequestDecoder decoder;
    uint8_t buf[65536];
    for (;;) {
        ssize_t got = read(m_fromChild, buf, sizeof buf);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero means every write end has closed, usually because the program exited; a read error
        // also ends reading.
        if (got <= 0) {
            break;
        }
        decoder.Feed(buf, static_cast<size_t>(got));
        Request request;
        std::string replies;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            while (decoder.Next(request)) {
                ++m_pendingCounts[request.opcode];
                std::string reply;
                if (m_model.Apply(request, reply)) {
                    replies += reply;
                }
                // Checked after each request, not once per batch, so two titles set in one batch
                // both land in m_titles.
                if (m_model.TakeTitleChanged()) {
                    m_titles.push_back(Utf32ToUtf8(m_model.Title()));
                }
                // Watched conditions are evaluated after each request, so a text drawn and removed
                // within one batch still counts as seen.
                NoteWatchedTexts();
            }
            m_lastRequestMs = NowMs();
        }
        // Replies are written outside m_lock: a write blocked on a full pipe then stalls neither
        // waiters nor model reads, and m_writeLock is never held while waiting for m_lock.
        if (!replies.empty()) {
            Write(replies);
        }
        {
            // Counted once answered, so a wait for a request also waits for its reply.
            std::lock_guard<std::mutex> guard(m_lock);
            for (const auto& pending : m_pendingCounts) {
                m_requestCounts[pending.first] += pending.second;
            }
            m_pendingCounts.clear();
        }
        m_changed.notify_all();
        // A broken stream stops the reading, and waitpid below then blocks until the program ends,
        // through CloseInput or the kill in the destructor.
        if (decoder.Broken()) {
            break;
        }
    }
    int status = 0;
    pid_t r;
    do {
        r = waitpid(m_pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_ended = true;
        // A signal death reads as 128 plus its number: SIGKILL (9) gives 137.
        m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    m_changed.notify_all();
}

void ScriptedHost::Write(const std::string& bytes) {
    std::lock_guard<std::mutex> guard(m_writeLock);
    if (m_toChild < 0) {
        return;
    }
    size_t done = 0;
    // Partial writes are continued; any failure other than EINTR, such as a closed pipe, drops the
    // rest without notice.
    while (done < bytes.size()) {
        ssize_t n = write(m_toChild, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        done += static_cast<size_t>(n);
    }
}

void ScriptedHost::SendKey(int32_t code, int32_t ch, int32_t shift) {
    Write(EncodeEvent(kEventKey, code, shift, 0, 0, ch));
}

void ScriptedHost::SendText(const std::string& utf8) {
    // Each code point goes as one key whose code and character are both that code point: "é" sends
    // one key with 233 in both.
    for (char32_t ch : Utf8ToUtf32(utf8)) {
        SendKey(static_cast<int32_t>(ch), static_cast<int32_t>(ch));
    }
}

void ScriptedHost::SendMouse(int32_t kind, int32_t button, int32_t x, int32_t y, int32_t shift) {
    Write(EncodeEvent(kind, button, shift, x, y, 0));
}

bool ScriptedHost::PressKey(const std::string& name) {
    KeyEvent key = KeyFromName(name);
    if (key.code == 0) {
        return false;
    }
    SendKey(key.code, key.ch, key.shift);
    return true;
}

void ScriptedHost::Click(int x, int y, int button, int32_t shift) {
    SendMouse(kEventMousePress, button, x, y, shift);
    SendMouse(kEventMouseRelease, button, x, y, shift);
}

void ScriptedHost::DoubleClick(int x, int y) {
    // Always button 1; Wheel passes its delta in the button slot.
    SendMouse(kEventMouseDouble, 1, x, y);
}

void ScriptedHost::Wheel(int x, int y, int delta) {
    SendMouse(kEventMouseWheel, delta, x, y);
}

void ScriptedHost::SendResize(int columns, int rows) {
    {
        // The model takes the new size before the event is written, so requests the program sends
        // in answer are applied to that size.
        std::lock_guard<std::mutex> guard(m_lock);
        m_model.Resize(columns, rows);
    }
    Write(EncodeEvent(kEventResized, 0, 0, columns, rows, 0));
}

void ScriptedHost::CloseInput() {
    // Under m_writeLock so it cannot close the descriptor during a Write; later Writes see -1 and
    // send nothing.
    std::lock_guard<std::mutex> guard(m_writeLock);
    if (m_toChild >= 0) {
        close(m_toChild);
        m_toChild = -1;
    }
}

bool ScriptedHost::WaitFor(const std::function<bool(const ScreenModel&)>& condition, int timeoutMs) {
    std::unique_lock<std::mutex> guard(m_lock);
    // The condition is tried at once and after each notify, with m_lock held: it must not call
    // methods of this host that take m_lock again.
    return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return condition(m_model); });
}

bool ScriptedHost::WaitForText(const std::string& utf8, int timeoutMs) {
    return WaitFor([&](const ScreenModel& model) { return ScreenHolds(model, utf8); }, timeoutMs);
}

bool ScriptedHost::WaitForChange(const std::function<void()>& act, int timeoutMs) {
    // The screen is taken before act sends anything, so the program's reply to it can only count
    // as a change.
    const std::string before = Dump();
    act();
    return WaitFor([&](const ScreenModel& model) { return model.Dump() != before; }, timeoutMs);
}

bool ScriptedHost::WaitForTextGone(const std::string& utf8, int timeoutMs) {
    return WaitFor([&](const ScreenModel& model) { return !ScreenHolds(model, utf8); }, timeoutMs);
}

void ScriptedHost::NoteWatchedTexts() {
    for (auto& item : m_watched) {
        TWatched& watched = item.second;
        const bool holds = watched.holds(m_model);
        // Counts arrivals, not requests: showing after successive requests as no, yes, yes, no,
        // yes gives times 2.
        if (holds && !watched.showing) {
            ++watched.times;
        }
        watched.showing = holds;
        watched.seen = watched.seen || holds;
    }
}

void ScriptedHost::WatchText(const std::string& utf8) {
    Watch(utf8, [utf8](const ScreenModel& model) { return ScreenHolds(model, utf8); });
}

void ScriptedHost::Watch(const std::string& name, const std::function<bool(const ScreenModel&)>& holds) {
    std::lock_guard<std::mutex> guard(m_lock);
    TWatched watched;
    watched.holds = holds;
    // Replaces any earlier watch under the same name, resetting its counts; a text already on the
    // screen counts as seen and shown once at once.
    m_watched[name] = watched;
    NoteWatchedTexts();
}

bool ScriptedHost::WaitForSeen(const std::string& utf8, int timeoutMs) {
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        auto it = m_watched.find(utf8);
        return it != m_watched.end() && it->second.seen;
    });
}

bool ScriptedHost::WaitForTimesShown(const std::string& utf8, int times, int timeoutMs) {
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        auto it = m_watched.find(utf8);
        return it != m_watched.end() && it->second.times >= times;
    });
}

bool ScriptedHost::WaitForShowingOver(const std::string& utf8, int times, int timeoutMs) {
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        auto it = m_watched.find(utf8);
        // With times 1 this holds once times reaches 2, or is 1 while the text is no longer
        // showing.
        return it != m_watched.end() && (it->second.times > times || (it->second.times == times && !it->second.showing));
    });
}

int ScriptedHost::TimesShown(const std::string& utf8) {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_watched.find(utf8);
    return it == m_watched.end() ? 0 : it->second.times;
}

bool ScriptedHost::WaitForTitleLeft(const std::string& utf8, size_t from, int timeoutMs) {
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        bool shown = false;
        // Titles "A", "Copying", "Copying 50%", "Done" with text "Copying" from 0: shown at 1,
        // still at 2, left at 3, so true. A `from` past the end finds nothing until more titles
        // come.
        for (size_t i = from; i < m_titles.size(); i++) {
            const bool holds = m_titles[i].find(utf8) != std::string::npos;
            if (shown && !holds) {
                return true;
            }
            shown = shown || holds;
        }
        return false;
    });
}

size_t ScriptedHost::TitlesSet() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_titles.size();
}

bool ScriptedHost::WaitForRequests(uint16_t opcode, int count, int timeoutMs) {
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        auto it = m_requestCounts.find(opcode);
        return it != m_requestCounts.end() && it->second >= count;
    });
}

bool ScriptedHost::WaitQuiet(int quietMs, int timeoutMs) {
    long long deadline = NowMs() + timeoutMs;
    std::unique_lock<std::mutex> guard(m_lock);
    while (!m_ended && NowMs() - m_lastRequestMs < quietMs) {
        if (NowMs() >= deadline) {
            return false;
        }
        // Polled, since m_changed fires only on batches and exit, not as time passes: quietMs 200
        // rechecks every 51 ms.
        m_changed.wait_for(guard, std::chrono::milliseconds(quietMs / 4 + 1));
    }
    return true;
}

bool ScriptedHost::WaitForFirstScreen(int timeoutMs) {
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_ended || !m_model.TextRows().empty(); });
}

int ScriptedHost::WaitExit(int timeoutMs) {
    std::unique_lock<std::mutex> guard(m_lock);
    if (!m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return m_ended; })) {
        return -1;
    }
    return m_exitCode;
}

bool ScriptedHost::WaitForInputTaken(int timeoutMs) {
    // The pipe tells how much of what was written the program has not read;
    // nothing signals its reads, so it is looked at every few milliseconds.
    const long long deadline = NowMs() + timeoutMs;
    for (;;) {
        int unread = 0;
        {
            // m_writeLock is released before m_lock is taken, keeping the rule that no one holds
            // it while waiting for m_lock.
            std::lock_guard<std::mutex> guard(m_writeLock);
            if (m_toChild < 0 || ioctl(m_toChild, FIONREAD, &unread) != 0) {
                return false;
            }
        }
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // Zero unread bytes also covers a pipe the program read and then closed.
            if (unread == 0 || m_ended) {
                return true;
            }
        }
        if (NowMs() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

ScreenModel ScriptedHost::Snapshot() {
    std::lock_guard<std::mutex> guard(m_lock);
    // The model is copied under m_lock, so the copy never shows half a batch.
    return m_model;
}

std::string ScriptedHost::ScreenText() {
    std::lock_guard<std::mutex> guard(m_lock);
    std::string text;
    // Unlike TextRows, trailing blanks and blank rows stay, and every row ends with a newline.
    for (int y = 0; y < m_model.Rows(); ++y) {
        text += m_model.RowText(y);
        text += '\n';
    }
    return text;
}

}  // namespace qvhost

namespace qvhost {

std::string ScriptedHost::RowText(int y) {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_model.RowText(y);
}

std::vector<uint8_t> ScriptedHost::RowAttributes(int y) {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_model.RowAttributes(y);
}

std::string ScriptedHost::Dump() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_model.Dump();
}

int ScriptedHost::RequestCount(uint16_t opcode) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Only answered requests are counted here; ones still in m_pendingCounts do not show yet.
    auto it = m_requestCounts.find(opcode);
    return it == m_requestCounts.end() ? 0 : it->second;
}

}  // namespace qvhost
