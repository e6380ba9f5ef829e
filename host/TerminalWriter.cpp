#include "host/TerminalWriter.h"

#include "base/strings/Utf8Codec.h"

#include <algorithm>
#include <utility>

namespace qvhost {

namespace {

// Unchanged cells between two changes that are written again rather than
// moved over: a move takes about as many bytes as this many cells.
constexpr int kLongestRewrite = 4;

// Changed blanks at a row's end from which erasing the rest of the row is
// shorter than writing them: the erase and a move cost about this much.
constexpr int kFewestErased = 4;
// The same inside a row, where a move past the erased cells follows.
constexpr int kFewestErasedInside = 12;

}  // namespace

TerminalWriter::TerminalWriter(TerminalControls controls) : m_controls(std::move(controls)) {}

void TerminalWriter::Reset(int columns, int rows) {
    m_columns = std::max(0, columns);
    m_rows = std::max(0, rows);
    m_shown.assign(static_cast<size_t>(m_columns) * static_cast<size_t>(m_rows), TerminalCell{kUnknown, 0});
    m_clearPending = true;
    m_leaving = m_controls.reset + m_controls.showCursor;
    if (m_rows > 0) {
        m_leaving += m_controls.moveTo(m_rows - 1, 0);
    }
}

void TerminalWriter::ClearIfPending() {
    if (!m_clearPending) {
        return;
    }
    m_frame += m_controls.reset;
    m_frame += m_controls.clear;
    m_clearPending = false;
    m_attribute = -1;
    m_cursorX = -1;
    m_cursorY = -1;
}

void TerminalWriter::MoveTo(int x, int y) {
    if (m_cursorY == y && m_cursorX == x) {
        return;
    }
    if (m_cursorY == y && m_cursorX >= 0 && m_cursorX < x && x - m_cursorX <= kLongestRewrite) {
        // A short stretch the terminal shows in the attribute in use is
        // cheaper written again than moved over.
        bool rewritable = true;
        for (int at = m_cursorX; at < x && rewritable; ++at) {
            const TerminalCell& shown = m_shown[static_cast<size_t>(y) * m_columns + at];
            rewritable = shown.glyph != kUnknown && shown.attribute == m_attribute;
        }
        if (rewritable) {
            for (int at = m_cursorX; at < x; ++at) {
                char bytes[4];
                m_frame.append(bytes, static_cast<size_t>(
                                          EncodeUtf8(m_shown[static_cast<size_t>(y) * m_columns + at].glyph, bytes)));
            }
            m_cursorX = x;
            return;
        }
    }
    if (!m_controls.moveKeepsAttribute && m_attribute >= 0) {
        m_frame += m_controls.reset;
        m_attribute = -1;
    }
    if (x == 0 && m_cursorX >= 0 && m_cursorY >= 0 && y == m_cursorY + 1 && y < m_rows &&
        !m_controls.nextLine.empty()) {
        // The cursor's column is known (not waiting to wrap), and the row
        // below it is on the screen: the line feed does not scroll.
        m_frame += m_controls.nextLine;
        m_cursorX = 0;
        m_cursorY = y;
        return;
    }
    m_frame += m_controls.moveTo(y, x);
    m_cursorX = x;
    m_cursorY = y;
}

void TerminalWriter::SetAttribute(uint8_t attribute) {
    if (attribute != m_attribute) {
        m_frame += m_controls.attributes[attribute];
        m_attribute = attribute;
    }
}

void TerminalWriter::Write(int x, int y, const TerminalCell& cell) {
    if (m_controls.lastCellScrolls && y == m_rows - 1 && x == m_columns - 1) {
        return;  // stays as it was: the terminal would scroll the whole screen
    }
    MoveTo(x, y);
    SetAttribute(cell.attribute);
    if (cell.glyph < 0x80) {
        // Most of a screen: its one byte without the encoder.
        m_frame.push_back(static_cast<char>(cell.glyph));
    } else {
        char bytes[4];
        m_frame.append(bytes, static_cast<size_t>(EncodeUtf8(cell.glyph, bytes)));
    }
    m_shown[static_cast<size_t>(y) * m_columns + x] = cell;
    // After the last column the terminal's cursor waits to wrap, or has:
    // where it is depends on the terminal.
    m_cursorX = x + 1 < m_columns ? x + 1 : -1;
}

int TerminalWriter::ErasableTail(int y, const TerminalCell* cells, int count) const {
    // The erase reaches the terminal's edge: only a row as wide as the
    // terminal has its blanks there.
    if (m_controls.eraseToEnd.empty() || count != m_columns || count == 0) {
        return count;
    }
    const TerminalCell& last = cells[count - 1];
    if (last.glyph != U' ') {
        return count;
    }
    int from = count;
    int changed = 0;
    while (from > 0 && cells[from - 1].glyph == U' ' && cells[from - 1].attribute == last.attribute) {
        --from;
        changed += Shows(from, y, cells[from]) ? 0 : 1;
    }
    return changed >= kFewestErased ? from : count;
}

int TerminalWriter::ErasableRun(int x, int y, const TerminalCell* cells, int end) const {
    if (!m_controls.eraseCells || m_controls.eraseToEnd.empty() || cells[x].glyph != U' ') {
        return 0;
    }
    int at = x;
    int changed = 0;
    while (at < end && cells[at].glyph == U' ' && cells[at].attribute == cells[x].attribute) {
        changed += Shows(at, y, cells[at]) ? 0 : 1;
        ++at;
    }
    return changed >= kFewestErasedInside ? at - x : 0;
}

void TerminalWriter::PutRow(int y, const TerminalCell* cells, int count) {
    if (y < 0 || y >= m_rows) {
        return;
    }
    ClearIfPending();
    count = std::min(count, m_columns);
    const int tail = ErasableTail(y, cells, count);
    for (int x = 0; x < tail; ++x) {
        if (Shows(x, y, cells[x])) {
            continue;
        }
        if (const int run = ErasableRun(x, y, cells, tail)) {
            MoveTo(x, y);
            SetAttribute(cells[x].attribute);
            m_frame += m_controls.eraseCells(run);
            std::fill_n(m_shown.begin() + static_cast<ptrdiff_t>(y) * m_columns + x, run, cells[x]);
            x += run - 1;
            continue;
        }
        Write(x, y, cells[x]);
    }
    if (tail < count) {
        MoveTo(tail, y);
        SetAttribute(cells[tail].attribute);
        m_frame += m_controls.eraseToEnd;
        std::fill(m_shown.begin() + static_cast<ptrdiff_t>(y) * m_columns + tail,
                  m_shown.begin() + static_cast<ptrdiff_t>(y + 1) * m_columns, cells[tail]);
    }
}

void TerminalWriter::PlaceCursor(bool shown, int x, int y) {
    if (m_rows <= 0 || m_columns <= 0) {
        return;
    }
    if (!shown || x < 0 || y < 0 || x >= m_columns || y >= m_rows) {
        shown = false;
        x = 0;
        y = m_rows - 1;
    }
    ClearIfPending();
    if (m_cursorShown != static_cast<int>(shown)) {
        const std::string& sequence = shown ? m_controls.showCursor : m_controls.hideCursor;
        m_frame += sequence;
        m_cursorShown = sequence.empty() ? -1 : static_cast<int>(shown);
    }
    MoveTo(x, y);
}

}  // namespace qvhost
