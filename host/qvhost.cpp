// qvhost: the console host for terminals. It starts quorvane (found beside
// itself) with its standard input and output on pipes, owns the terminal
// through ncursesw, paints the screen the program describes and turns the
// terminal's keys, mouse and resizes into the program's input events.
#include "base/strings/Utf8Codec.h"
#include "host/ControlString.h"
#include "host/HostFrames.h"
#include "host/HostPaths.h"
#include "host/ProgramOutput.h"
#include "host/ScreenModel.h"
#include "host/ShellExitFile.h"
#include "host/TerminalInput.h"
#include "host/TerminalKeys.h"
#include "host/TerminalScreen.h"
#include "host/TerminalWriter.h"
#include "platform/MemoryPresence.h"
#include "platform/posix/Paths.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <curses.h>
// For tputs. It defines every capability name as a macro; the two that are
// also words of this file are taken back.
#include <term.h>
#undef columns
#undef lines
#include <chrono>
#include <fcntl.h>
#include <langinfo.h>
#include <malloc.h>
#include <poll.h>
#include <optional>
#include <string>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace qvhost;

pid_t g_child = -1;
// What leaves the terminal plain, for the way out; set once painting starts.
const std::string* g_leaving = nullptr;

bool WriteAll(int fd, const char* bytes, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const std::string& bytes) {
    return WriteAll(fd, bytes.data(), bytes.size());
}

// Windows console colours in the order of the attribute's four bits, as the
// terminal's (ANSI) colour numbers.
const int kAnsiColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                            COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

const char* Capability(const char* name) {
    const char* value = tigetstr(const_cast<char*>(name));
    return value == nullptr || value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

// A capability as the terminal is to receive it: the terminal library
// turns its delays into what this terminal needs (nothing, or padding).
std::string* g_sequence = nullptr;

int AddToSequence(int c) {
    g_sequence->push_back(static_cast<char>(c));
    return c;
}

std::string Sendable(const char* text) {
    std::string sequence;
    if (text != nullptr) {
        g_sequence = &sequence;
        tputs(text, 1, AddToSequence);
        g_sequence = nullptr;
    }
    return sequence;
}

std::string Parameterized(const char* capability, int a, int b = 0) {
    return capability ? Sendable(tiparm(capability, a, b)) : "";
}

// The control sequences of the terminal the terminal library set up, from
// its description.
TerminalControls ControlsOfTerminal() {
    TerminalControls controls;
    const char* cup = Capability("cup");
    if (cup == nullptr || std::strcmp(cup, "\033[%i%p1%d;%p2%dH") == 0) {
        // The usual form (or none named): made here, as every move of a
        // frame needs one.
        controls.moveTo = [](int row, int column) {
            return "\033[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
        };
    } else {
        const std::string form = cup;
        controls.moveTo = [form](int row, int column) { return Parameterized(form.c_str(), row, column); };
    }
    auto text = [](const char* name) { return Sendable(Capability(name)); };
    controls.reset = text("sgr0");
    controls.clear = text("clear");
    if (controls.clear.empty()) {
        controls.clear = controls.moveTo(0, 0) + "\033[2J";
    }
    controls.hideCursor = text("civis");
    controls.showCursor = text("cnorm");
    controls.lastCellScrolls = tigetflag(const_cast<char*>("am")) > 0 && tigetflag(const_cast<char*>("xenl")) <= 0;
    controls.moveKeepsAttribute = tigetflag(const_cast<char*>("msgr")) > 0;

    const char* setaf = Capability("setaf");
    const char* setab = Capability("setab");
    const char* setf = Capability("setf");
    const char* setb = Capability("setb");
    const bool ansi = setaf != nullptr && setab != nullptr;
    const int colours = tigetnum(const_cast<char*>("colors"));
    const bool colour = (ansi || (setf != nullptr && setb != nullptr)) && colours >= 8;
    const bool bright = colours >= 16;
    // A blank erased takes the background of the attribute in use only where
    // the terminal says so (back colour erase), and only a colour keeps it
    // (an attribute made by reverse video is not one).
    if (colour && tigetflag(const_cast<char*>("bce")) > 0) {
        controls.eraseToEnd = text("el");
        if (const char* ech = Capability("ech")) {
            const std::string form = ech;
            controls.eraseCells = [form](int count) { return Parameterized(form.c_str(), count); };
        }
    }
    // A return and a cursor down (a line feed where the terminal says so).
    const char* cr = Capability("cr");
    const char* down = Capability("cud1");
    if (cr != nullptr && down != nullptr && std::strcmp(down, "\n") == 0) {
        controls.nextLine = Sendable(cr) + "\n";
    }
    const std::string bold = text("bold");
    const std::string reverse = text("rev");
    // Sixteen colours each way, each made once, not once per attribute; setf
    // and setb number the colours as the console's attribute does.
    std::string foreground[16];
    std::string background[16];
    if (colour) {
        for (int c = 0; c < 16; ++c) {
            foreground[c] = ansi ? Parameterized(setaf, kAnsiColour[c & 7] + (c & 8)) : Parameterized(setf, c);
            background[c] = ansi ? Parameterized(setab, kAnsiColour[c & 7] + (c & 8)) : Parameterized(setb, c);
        }
    }
    for (int attribute = 0; attribute < 256; ++attribute) {
        std::string& sequence = controls.attributes[static_cast<size_t>(attribute)];
        sequence = controls.reset;
        if (!colour) {
            if (attribute & 0x70) {
                sequence += reverse;
            }
            continue;
        }
        int fg = attribute & 0x0F;
        int bg = attribute >> 4;
        if (!bright) {
            if (fg & 8) {
                sequence += bold;
            }
            fg &= 7;
            bg &= 7;
        }
        sequence += foreground[fg];
        sequence += background[bg];
    }
    return controls;
}

class Painter {
public:
    ~Painter() { g_leaving = nullptr; }

    // Reads the terminal's description into the writer (a few hundred
    // sequences made): done as the terminal is taken over, while the program
    // makes its first screen, or at the first paint.
    void Prepare() {
        if (!m_writer) {
            m_writer.emplace(ControlsOfTerminal());
            g_leaving = &m_writer->Leaving();
        }
    }

    void Paint(ScreenModel& model) {
        if (!model.Drawn()) {
            return;
        }
        Prepare();
        TerminalWriter& writer = *m_writer;
        std::vector<bool> dirty = model.TakeDirtyRows();
        int rows, cols;
        getmaxyx(stdscr, rows, cols);
        const TerminalLayout layout = LayoutOnTerminal(model.Columns(), model.Rows(), cols, rows);
        const bool relaid = layout.columns != m_layout.columns || layout.rows != m_layout.rows ||
                            layout.noticeRow != m_layout.noticeRow || cols != writer.Columns() ||
                            rows != writer.Rows() || m_resized;
        const size_t width = static_cast<size_t>(layout.columns);
        if (relaid) {
            writer.Reset(cols, rows);
            m_resized = false;
            m_painted.assign(width * static_cast<size_t>(layout.rows), Cell{0, 0});
        }
        m_row.resize(static_cast<size_t>(std::max(layout.columns, cols)));
        for (int y = 0; y < layout.rows; ++y) {
            if (!dirty[y] && !relaid) {
                continue;
            }
            // A row touched but as it was when last painted (the panels
            // hidden and shown again before the terminal saw either) is on
            // the terminal already.
            Cell* painted = m_painted.data() + static_cast<size_t>(y) * width;
            const Cell* now = width > 0 ? &model.At(0, y) : nullptr;
            if (!relaid && std::equal(now, now + width, painted)) {
                continue;
            }
            for (int x = 0; x < layout.columns; ++x) {
                const Cell& cell = now[x];
                m_row[x] = TerminalCell{Glyph(cell.ch), TerminalAttribute(cell.ch, cell.attr)};
                painted[x] = cell;
            }
            writer.PutRow(y, m_row.data(), layout.columns);
        }
        if (layout.noticeRow >= 0) {
            const std::u32string notice = SizeNotice(model.Columns(), model.Rows(), cols, rows);
            for (int x = 0; x < cols; ++x) {
                m_row[x] = TerminalCell{x < static_cast<int>(notice.size()) ? notice[x] : U' ', 0x4F};
            }
            writer.PutRow(layout.noticeRow, m_row.data(), cols);
        }
        m_layout = layout;
        if (model.TakeTitleChanged()) {
            // Nothing of the program's title can end the title sequence or
            // start one of its own.
            writer.Append("\033]0;" + TerminalTitle(model.Title()) + "\007");
        }
        const bool cursorShown = model.CursorX() < layout.columns && model.CursorY() < layout.rows;
        writer.PlaceCursor(model.CursorSize() > 0 && cursorShown, model.CursorX(), model.CursorY());
        if (!writer.Frame().empty()) {
            WriteAll(STDOUT_FILENO, writer.Frame());
            writer.Sent();
        }
    }

    // The terminal library cleared the screen for a new size: everything is
    // painted again.
    void Resized() { m_resized = true; }

private:
    // A screen repeats a few dozen characters: their glyphs are kept, as
    // finding one has the C library weigh the character.
    char32_t Glyph(char32_t ch) {
        GlyphSlot& slot = m_glyphs[ch % kGlyphSlots];
        if (slot.ch != ch) {
            slot = GlyphSlot{ch, TerminalGlyph(ch)};
        }
        return slot.glyph;
    }

    std::optional<TerminalWriter> m_writer;
    TerminalLayout m_layout;
    bool m_resized = false;
    std::vector<TerminalCell> m_row;
    std::vector<Cell> m_painted;  // the model's cells as last painted, row by row
    struct GlyphSlot {
        char32_t ch = U'\xFFFFFFFF';  // no character: the slot is empty
        char32_t glyph = 0;
    };
    static constexpr size_t kGlyphSlots = 1021;
    std::vector<GlyphSlot> m_glyphs = std::vector<GlyphSlot>(kGlyphSlots);
};

// Keys that qvhost teaches the terminal library: the lead-in of SGR mouse
// reports, whose rest it reads itself, the xterm forms of modified keys,
// numbered from kFirstSequenceKey in the order of ModifiedKeySequences, the
// extended key reports, from kFirstExtendedKey in the order of
// ExtendedKeySequences, and the application keypad, from kFirstKeypadKey in
// the order of KeypadKeySequences.
constexpr int kSgrMouseKey = 0x1FFF;
constexpr int kFirstSequenceKey = 0x2000;
constexpr int kFirstExtendedKey = 0x3000;
constexpr int kFirstKeypadKey = 0x3800;

// The taught sequences with the code of the first of them. Made at first
// use, once the program is started: built before main, their thousand
// strings held back the program's start.
using TaughtSequences = std::pair<const std::vector<std::string>*, int>[3];
const TaughtSequences& Taught() {
    static const TaughtSequences taught = {
        {&ModifiedKeySequences(), kFirstSequenceKey},
        {&ExtendedKeySequences(), kFirstExtendedKey},
        {&KeypadKeySequences(), kFirstKeypadKey},
    };
    return taught;
}

void DefineKeys() {
    // Home and End come in several dialects (tmux and screen send the vt220
    // ones); those the terminal description lacks would otherwise arrive as
    // Alt+[ followed by their characters.
    static const struct {
        const char* sequence;
        int key;
    } kAlternateKeys[] = {
        {"\033[1~", KEY_HOME}, {"\033[7~", KEY_HOME}, {"\033[H", KEY_HOME}, {"\033OH", KEY_HOME},
        {"\033[4~", KEY_END},  {"\033[8~", KEY_END},  {"\033[F", KEY_END},  {"\033OF", KEY_END},
    };
    for (const auto& alt : kAlternateKeys) {
        if (key_defined(alt.sequence) == 0) {
            define_key(alt.sequence, alt.key);
        }
    }
    // qvhost asks for SGR mouse reports itself, so it reads them whatever the
    // terminal description says the mouse sends.
    define_key("\033[<", kSgrMouseKey);
    for (const auto& [sequences, first] : Taught()) {
        for (size_t i = 0; i < sequences->size(); ++i) {
            define_key((*sequences)[i].c_str(), first + static_cast<int>(i));
        }
    }
}

// Teaching the terminal library the keys above takes a millisecond: it
// waits until the program's first screen is on the terminal (the loop idle)
// or the first read of the terminal, whichever comes first. Until then
// nothing of the terminal is read.
void TeachKeysOnce() {
    static bool taught = false;
    if (!taught) {
        DefineKeys();
        taught = true;
    }
}

long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The rest of an SGR mouse report after its lead-in: digits and semicolons up
// to M or m. Whatever else arrives first is handed back to the terminal library.
std::string ReadMouseReport() {
    std::string report;
    timeout(50);
    for (size_t n = 0; n < 24; ++n) {
        wint_t ch;
        int kind = get_wch(&ch);
        if (kind == ERR) {
            break;
        }
        if (kind == KEY_CODE_YES || !((ch >= '0' && ch <= '9') || ch == ';' || ch == 'M' || ch == 'm')) {
            if (kind == KEY_CODE_YES) {
                ungetch(static_cast<int>(ch));
            } else {
                unget_wch(static_cast<wchar_t>(ch));
            }
            break;
        }
        report += static_cast<char>(ch);
        if (ch == 'M' || ch == 'm') {
            break;
        }
    }
    nodelay(stdscr, TRUE);
    return report;
}

// A key the terminal library decoded; `extraShift` for an Escape before it.
KeyEvent TerminalKey(int code, int32_t extraShift) {
    for (const auto& [sequences, first] : Taught()) {
        if (code >= first && code < first + static_cast<int>(sequences->size())) {
            return KeyFromSequence((*sequences)[code - first], extraShift);
        }
    }
    const char* name = keyname(code);
    return KeyFromTerminalKey(code, name ? name : "", extraShift);
}

// The rest of a report the terminal library did not know, after its ESC and
// lead ('[' or 'O'), up to its final character. A report cut off (nothing
// more comes for a moment) ends where it stopped; a character that cannot
// belong to it is handed back to the terminal library.
std::string ReadReport(wchar_t lead) {
    // Longer than any key's report: whatever comes past it is dropped.
    constexpr size_t kLongest = 256;
    std::string report = std::string("\033") + static_cast<char>(lead);
    timeout(50);
    for (;;) {
        wint_t ch;
        const int kind = get_wch(&ch);
        if (kind == ERR) {
            break;
        }
        if (kind == KEY_CODE_YES) {
            ungetch(static_cast<int>(ch));
            break;
        }
        if (ch >= 0x80) {
            unget_wch(static_cast<wchar_t>(ch));
            break;
        }
        const std::string tried = report + static_cast<char>(ch);
        const ReportScan scan = ScanReport(tried);
        if (scan == ReportScan::kBroken) {
            unget_wch(static_cast<wchar_t>(ch));
            break;
        }
        if (report.size() < kLongest || scan == ReportScan::kWhole) {
            report = tried;
        }
        if (scan == ReportScan::kWhole) {
            break;
        }
    }
    nodelay(stdscr, TRUE);
    return report;
}

// Passes over a control string of the terminal after its ESC and lead;
// `first` is its first character, read already. The string ends where it
// says, at an Escape that starts something else (handed back to the terminal
// library with what follows it), or where nothing more comes for a while.
void SkipControlString(wint_t first) {
    // Longer than any gap inside a string the terminal sends in one piece.
    constexpr int kPauseMs = 200;
    ControlStringScan scan;
    timeout(kPauseMs);
    wint_t ch = first;
    int kind = OK;
    for (;;) {
        if (kind == ERR) {
            // Cut off: an Escape at its end is a key of its own.
            if (scan.EscapePending()) {
                unget_wch(27);
            }
            break;
        }
        if (kind == KEY_CODE_YES) {
            // The terminal library made a key of an Escape sequence: the
            // string ended before it.
            ungetch(static_cast<int>(ch));
            if (scan.EscapePending()) {
                unget_wch(27);
            }
            break;
        }
        const ControlStringScan::Step step = scan.Next(static_cast<char32_t>(ch));
        if (step == ControlStringScan::Step::kEnded) {
            break;
        }
        if (step == ControlStringScan::Step::kEndedBefore) {
            // The last one handed back is read first.
            unget_wch(static_cast<wchar_t>(ch));
            unget_wch(27);
            break;
        }
        kind = get_wch(&ch);
    }
    nodelay(stdscr, TRUE);
}

// The terminal's size as it reports it now (80x25 when it reports none).
void TerminalSizeNow(int& columns, int& rows) {
    winsize size{};
    const bool known = ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0;
    columns = known ? size.ws_col : 80;
    rows = known ? size.ws_row : 25;
}

// The model takes the size the terminal library finds at once (the program
// may only ask for the size the terminal has, or its least one), and the
// program gets it as a resize event.
void FollowTerminalSize(ScreenModel& model, TerminalInput& input, Painter& painter) {
    int rows, cols;
    getmaxyx(stdscr, rows, cols);
    model.SetTerminalSize(cols, rows);
    // The terminal library redraws its own (empty) screen for the new size
    // now rather than at a later read, after a paint.
    refresh();
    painter.Resized();
    input.Resized(cols, rows);
}

// Reads everything the terminal has ready and turns it into event frames.
std::string ReadTerminalInput(ScreenModel& model, TerminalInput& input, Painter& painter) {
    TeachKeysOnce();
    wint_t ch;
    int kind;
    while ((kind = get_wch(&ch)) != ERR) {
        int32_t alt = 0;
        if (kind == OK && ch == 27) {
            // Escape followed at once by a key is how terminals send Alt+key.
            wint_t next;
            int nextKind = get_wch(&next);
            if (nextKind == OK && next == 27) {
                // Escape twice: Alt with a report the terminal library did
                // not know, or Alt+Esc.
                wint_t third;
                const int thirdKind = get_wch(&third);
                if (thirdKind == OK && (third == '[' || third == 'O')) {
                    input.Report(ReadReport(static_cast<wchar_t>(third)), kShiftAlt);
                    continue;
                }
                if (thirdKind == KEY_CODE_YES) {
                    ungetch(static_cast<int>(third));
                } else if (thirdKind == OK) {
                    unget_wch(static_cast<wchar_t>(third));
                }
            } else if (nextKind == OK && (next == '[' || next == 'O')) {
                // What reaches here is no key the terminal library knows: a
                // report of ours, or one to swallow whole.
                input.Report(ReadReport(static_cast<wchar_t>(next)), 0);
                continue;
            } else if (nextKind == OK && IsControlStringLead(static_cast<char32_t>(next))) {
                // The terminal sends a string in one piece; Alt with P, X,
                // ], ^ or _ comes alone.
                wint_t first;
                const int firstKind = get_wch(&first);
                if (firstKind == OK) {
                    SkipControlString(first);
                    continue;
                }
                if (firstKind == KEY_CODE_YES) {
                    ungetch(static_cast<int>(first));
                }
            }
            if (nextKind != ERR) {
                alt = kShiftAlt;
                kind = nextKind;
                ch = next;
            }
        }
        if (kind == KEY_CODE_YES) {
            if (ch == KEY_RESIZE) {
                FollowTerminalSize(model, input, painter);
                continue;
            }
            if (ch == kSgrMouseKey) {
                input.MouseReport(ReadMouseReport(), NowMs());
                continue;
            }
            input.Key(TerminalKey(static_cast<int>(ch), alt));
            continue;
        }
        input.Key(KeyFromChar(static_cast<char32_t>(ch), alt != 0));
    }
    return input.Take();
}

// The heap memory qvhost writes for certain before the program's first
// screen is on the terminal, faulted in by one call: a page faulted in on
// its first write costs several times as much. Per cell of the terminal:
// the terminal library's three screens of wide cells, the screen model, the
// painter's and the writer's copies of it, a request's cells and the frame;
// besides, the decoder's buffer, the taught key sequences and the terminal
// library's table of them. What it does not cover faults in as before.
void PrefaultHeap() {
    int columns, rows;
    TerminalSizeNow(columns, rows);
    const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    const size_t perCell = 3 * sizeof(cchar_t) + 4 * sizeof(Cell) + sizeof(TerminalCell) + 8;
    const size_t bytes = std::min<size_t>(cells * perCell + (256u << 10), 64u << 20);
    // Taken from the heap's top, where the allocations after it are carved,
    // and kept there when freed.
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(4 * bytes));
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(2 * bytes));
    if (void* block = std::malloc(bytes)) {
        MakeMemoryPresent(block, bytes);
        std::free(block);
    }
    // Larger blocks are mapped of their own again, as the C library's
    // smallest threshold has them.
    mallopt(M_MMAP_THRESHOLD, 128 << 10);
}

// The program's standard error goes to a pipe of its own: under the
// full-screen terminal it would be lost, so qvhost keeps it and prints it
// once the terminal is back. The program is spawned without copying qvhost
// (no fork): a forked parent pays a copy of every page it writes after, and
// the program starts on the other core while qvhost sets itself up.
pid_t StartProgram(const std::string& program, const std::vector<std::string>& args, int& toChild, int& fromChild,
                   int& errorsFromChild, int& error) {
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        error = errno;
        return -1;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    pid_t pid = -1;
    error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (error != 0) {
        close(in[1]);
        close(out[0]);
        close(err[0]);
        return -1;
    }
    toChild = in[1];
    fromChild = out[0];
    errorsFromChild = err[0];
    return pid;
}

// What the program wrote on its standard error, up to a bound: a program
// that floods it must not fill qvhost's memory.
class ErrorText {
public:
    static constexpr size_t kMaxBytes = 256u << 10;

    // False once the program closed its standard error.
    bool Read(int fd) {
        char buf[4096];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) {
            return true;
        }
        if (n <= 0) {
            return false;
        }
        if (m_text.size() < kMaxBytes) {
            m_text.append(buf, std::min(static_cast<size_t>(n), kMaxBytes - m_text.size()));
        } else {
            m_dropped = true;
        }
        return true;
    }
    void Print() const {
        std::fwrite(m_text.data(), 1, m_text.size(), stderr);
        if (m_dropped) {
            std::fprintf(stderr, "%sqvhost: the rest of the program's error output was dropped\n",
                         !m_text.empty() && m_text.back() != '\n' ? "\n" : "");
        }
        std::fflush(stderr);
    }

private:
    std::string m_text;
    bool m_dropped = false;
};

// For -x FILE: the program writes its batch record into a file of qvhost's,
// in drive form, which qvhost turns into FILE's shell script at the end.
// False when no drive maps a folder for it.
bool MakeRecordFile(std::string& posix, std::string& drivePath) {
    std::vector<std::string> folders;
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) {
        folders.push_back(tmp);
    }
    folders.push_back("/tmp");
    if (const char* home = std::getenv("HOME"); home && *home) {
        folders.push_back(home);
    }
    for (const std::string& folder : folders) {
        w32::WString windows;
        std::string pattern = folder + "/qvhost-exit-XXXXXX";
        if (!w32::ToWindowsPath(folder, windows)) {
            continue;
        }
        int fd = mkstemp(&pattern[0]);
        if (fd < 0) {
            continue;
        }
        close(fd);
        w32::WString file;
        if (w32::ToWindowsPath(pattern, file)) {
            posix = pattern;
            drivePath = w32::Utf8(file);
            return true;
        }
        unlink(pattern.c_str());
    }
    return false;
}

// The terminal's character set is UTF-8, as the program's console text is;
// under a locale of another one the terminal library could show none of it.
void UseUtf8Locale() {
    std::setlocale(LC_ALL, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) {
        if (!std::setlocale(LC_CTYPE, "C.UTF-8")) {
            std::setlocale(LC_CTYPE, "en_US.UTF-8");
        }
    }
}

// The program's start asks two questions and waits for each answer. They
// are answered as they come, for a moment at most (a program that asks
// nothing, or ends, is then served by the main loop as before); kEnded or
// kBroken when its output ended or could not be followed meanwhile.
const int StartQuestions = 2;
const int StartQuestionsWaitMs = 300;

template <typename Reply>
ProgramOutput::Result AnswerStartQuestions(int fromChild, ScreenModel& model, ProgramOutput& output,
                                           const Reply& reply, const int& replies) {
    const long long deadline = NowMs() + StartQuestionsWaitMs;
    while (replies < StartQuestions) {
        const long long left = deadline - NowMs();
        if (left <= 0) {
            break;
        }
        pollfd p = {fromChild, POLLIN, 0};
        const int n = poll(&p, 1, static_cast<int>(left));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        const ProgramOutput::Result result = output.Drain(fromChild, model, reply);
        if (result != ProgramOutput::kApplied) {
            return result;
        }
    }
    return ProgramOutput::kApplied;
}

// The terminal taken over: the locale its characters need, the terminal
// library set up (its full-screen mode and keypad, the screen cleared; from
// then on it only reads keys and the painter writes the screen), the mouse
// and key reports asked for, and the painter's sequences made.
void TakeTerminal(Painter& painter) {
    UseUtf8Locale();
    initscr();
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    refresh();
    // Button presses and releases, moves with a button held, in SGR reports:
    // no limit on the column, and releases name their button.
    // And the extended key reports where the terminal has them, so that Ctrl
    // with Tab, Enter, a digit or a letter is told from the plain keys.
    std::fputs("\033[?1000h\033[?1002h\033[?1006h", stdout);
    std::fputs(kExtendedKeysOn, stdout);
    std::fflush(stdout);
    painter.Prepare();
}

void ForwardSignal(int sig) {
    if (g_child > 0) {
        kill(g_child, sig);
    }
}

// Every way out leaves the terminal as it was found: also a fatal signal of
// qvhost's own, so the reports are switched off with plain writes.
void RestoreTerminal() {
    if (!isendwin()) {
        // Mouse reporting and the extended key reports off before the screen
        // goes back, and the colours and the cursor the frames left as the
        // terminal's own.
        std::fflush(stdout);
        if (g_leaving != nullptr) {
            WriteAll(STDOUT_FILENO, *g_leaving);
        }
        for (const char* off : {"\033[?1006l\033[?1002l\033[?1000l", kExtendedKeysOff}) {
            WriteAll(STDOUT_FILENO, off, std::strlen(off));
        }
        endwin();
    }
}

void FatalSignal(int sig) {
    RestoreTerminal();
    ForwardSignal(sig);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

}  // namespace

int main(int argc, char** argv) {
    // The program starts first: everything qvhost sets up for itself runs
    // beside the program's own start.
    std::string program = ProgramBesideSelf("quorvane");
    SetDefaultAppData();

    HostArguments args = ReadHostArguments(std::vector<std::string>(argv + 1, argv + argc));
    std::string recordFile;
    if (args.exitFileIndex >= 0) {
        std::string drivePath;
        if (!MakeRecordFile(recordFile, drivePath)) {
            std::fprintf(stderr, "qvhost: -x %s: no drive of QUORVANE_DRIVES holds a folder for a temporary file\n",
                         args.exitFile.c_str());
            return 1;
        }
        args.program[args.exitFileIndex] = drivePath;
    }

    int toChild = -1, fromChild = -1, errorsFromChild = -1;
    std::signal(SIGPIPE, SIG_IGN);
    int startError = 0;
    g_child = StartProgram(program, args.program, toChild, fromChild, errorsFromChild, startError);
    if (g_child < 0) {
        std::fprintf(stderr, "qvhost: cannot start %s: %s\n", program.c_str(), std::strerror(startError));
        if (!recordFile.empty()) {
            unlink(recordFile.c_str());
        }
        return 127;
    }
    PrefaultHeap();
    std::signal(SIGTERM, ForwardSignal);
    std::signal(SIGHUP, ForwardSignal);
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGQUIT}) {
        std::signal(sig, FatalSignal);
    }
    std::atexit(RestoreTerminal);

    // The program's start-up questions (its greeting, the screen's size) are
    // answered before the terminal library sets itself up: the program waits
    // for each answer, and goes on with its own start while qvhost takes the
    // terminal over. (Taking it over in a thread beside the answers gains
    // nothing: the two starts contend for the same cores and the program's
    // greeting comes later by as much.) The size is the one the terminal
    // reports now; the terminal library's own look below decides, and a size
    // it finds otherwise reaches the program as a resize.
    int rows = 0, cols = 0;
    TerminalSizeNow(cols, rows);
    ScreenModel model(cols, rows);
    model.SetSizeFixed(true);
    ProgramOutput output;
    TerminalInput input;
    ErrorText errors;
    bool inputOpen = true;
    bool errorsOpen = true;
    bool broken = false;
    int replies = 0;
    auto reply = [&](const std::string& frame) {
        ++replies;
        if (inputOpen) {
            WriteAll(toChild, frame);
        }
    };
    const ProgramOutput::Result early = AnswerStartQuestions(fromChild, model, output, reply, replies);

    setenv("ESCDELAY", "25", 0);
    Painter painter;
    TakeTerminal(painter);

    if (getmaxy(stdscr) != rows || getmaxx(stdscr) != cols) {
        FollowTerminalSize(model, input, painter);
        if (!WriteAll(toChild, input.Take())) {
            inputOpen = false;
        }
    }
    if (early != ProgramOutput::kApplied) {
        broken = early == ProgramOutput::kBroken;
    } else {
        // What the program drew while qvhost set itself up.
        painter.Paint(model);
    }

    // A resize is a signal that curses turns into a key at its next read.
    // One that came while the loop was busy (painting after the resize before
    // it) would wait for the next keystroke: it is held back outside the wait
    // and let through only inside it, where it wakes the loop at once.
    sigset_t withoutResize;
    sigset_t resizeOnly;
    sigemptyset(&resizeOnly);
    sigaddset(&resizeOnly, SIGWINCH);
    pthread_sigmask(SIG_BLOCK, &resizeOnly, &withoutResize);
    sigdelset(&withoutResize, SIGWINCH);
    // The wait after which the loop counts as idle (the keys not yet taught).
    const timespec idle = {0, 30 * 1000 * 1000};
    bool keysTaught = false;
    while (early == ProgramOutput::kApplied) {
        pollfd fds[3] = {
            {fromChild, POLLIN, 0}, {errorsOpen ? errorsFromChild : -1, POLLIN, 0}, {inputOpen ? 0 : -1, POLLIN, 0}};
        int n = ppoll(fds, 3, keysTaught ? nullptr : &idle, &withoutResize);
        if (n < 0 && errno != EINTR) {
            break;
        }
        if (n == 0) {
            TeachKeysOnce();
            keysTaught = true;
            continue;
        }
        if (n < 0) {
            // A signal, most likely SIGWINCH: curses reports the new size as a key.
            if (inputOpen) {
                std::string events = ReadTerminalInput(model, input, painter);
                if (!events.empty() && !WriteAll(toChild, events)) {
                    inputOpen = false;
                }
                painter.Paint(model);
            }
            continue;
        }
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            errorsOpen = errors.Read(errorsFromChild);
        }
        if (inputOpen && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
            std::string events = ReadTerminalInput(model, input, painter);
            if (!events.empty() && !WriteAll(toChild, events)) {
                inputOpen = false;
            }
            if (fds[2].revents & (POLLHUP | POLLERR)) {
                // The terminal went away: closing the program's input is its close event.
                close(toChild);
                inputOpen = false;
            }
            // A resize is painted at once, in the layout of the new size.
            painter.Paint(model);
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            ProgramOutput::Result result = output.Drain(fromChild, model, reply);
            if (result == ProgramOutput::kBroken) {
                broken = true;
                break;
            }
            if (result == ProgramOutput::kEnded) {
                break;  // the program ended
            }
            painter.Prepare();
            painter.Paint(model);
        }
    }
    pthread_sigmask(SIG_UNBLOCK, &resizeOnly, nullptr);

    RestoreTerminal();
    if (args.runsScript) {
        // What the script printed stays readable after the full screen is gone.
        std::fputs(model.TextRows().c_str(), stdout);
        std::fflush(stdout);
    }
    if (inputOpen) {
        close(toChild);
    }
    close(fromChild);
    int status = 0;
    while (waitpid(g_child, &status, 0) < 0 && errno == EINTR) {}
    // What the program still had to say on its standard error; a process it
    // left behind may hold the pipe open, so this waits only a moment.
    while (errorsOpen) {
        pollfd p = {errorsFromChild, POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) {
            break;
        }
        errorsOpen = errors.Read(errorsFromChild);
    }
    close(errorsFromChild);
    errors.Print();
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (broken) {
        std::fprintf(stderr, "qvhost: the program sent a malformed frame\n");
        code = 1;
    }
    if (!recordFile.empty()) {
        std::string error;
        if (!WriteShellExitFile(recordFile, args.exitFile, error)) {
            std::fprintf(stderr, "qvhost: cannot write %s: %s\n", args.exitFile.c_str(), error.c_str());
            if (code == 0) {
                code = 1;
            }
        }
        unlink(recordFile.c_str());
    }
    return code;
}
