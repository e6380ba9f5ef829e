/*
 * Keeps the host's copy of the console the program draws: a grid of cells with the cursor,
 * attribute, title, clipboard, code page and beep count. Apply takes one decoded request and
 * changes the model; coordinates and counts from the program pass through ClipSpan, so nothing
 * outside the grid is touched. Each write marks its rows dirty. The painter collects changes with
 * TakeDirtyRows and TakeTitleChanged, and RowText, TextRows, RowAttributes and Dump read the grid
 * back as text. Only the queries fill a reply, which Apply's caller sends at once.
 */
#include "host/ScreenModel.h"

#include "base/strings/Utf8Codec.h"
#include "console/ConsoleGlyphs.h"
#include "console/ScreenRules.h"

#include <algorithm>

namespace qvhost {

namespace {

// Opcodes not listed here change nothing in the model, but they still set m_drawn in Apply.
enum Opcode : uint16_t {
    kOpInit = 0,
    kOpSetCursorPos = 4,
    kOpSetCodePage = 5,
    kOpGetScreenSize = 6,
    kOpSetScreenSize = 7,
    kOpFill = 8,
    kOpScrollUp = 9,
    kOpScrollDown = 10,
    kOpSetTitle = 11,
    kOpSetCursorShape = 12,
    kOpSetAttribute = 14,
    kOpWrite = 15,
    kOpRepeatCell = 16,
    kOpSetAttributes = 17,
    kOpPutCellRect = 19,
    kOpSetClipboard = 20,
    kOpGetClipboard = 21,
    kOpWriteTty = 22,
    kOpBeep = 23,
    kOpSetOutputRegion = 24,
    kOpResetOutputRegion = 26,
};

// Sizes beyond these are not screens but mistakes.
constexpr int kMaxColumns = 1000;
constexpr int kMaxRows = 1000;

// DecodeText8 decodes narrow text as UTF-8 under this code page.
constexpr int kCodePageUtf8 = 65001;

// Code page 1252 where it differs from Latin-1; undefined bytes stand for themselves.
const char32_t k1252High[32] = {
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178,
};

// The part of [start, start + length) inside [0, limit), in 64-bit arithmetic
// so that no coordinate or count from the program can overflow; false when
// nothing of it is on the screen.
bool ClipSpan(int64_t start, int64_t length, int limit, int& clippedStart, int& clippedLength) {
    // For example, start -3 and length 10 with limit 5 gives an end of 7, cut to 5, and a start of
    // 0, so 0 and 5 come back. Start 4 with length -2 ends at 2, before its start, which gives
    // false.
    int64_t end = start + length;
    start = std::max<int64_t>(start, 0);
    end = std::min<int64_t>(end, limit);
    if (end <= start) {
        return false;
    }
    clippedStart = static_cast<int>(start);
    clippedLength = static_cast<int>(end - start);
    return true;
}

// Each unit of a text8 parameter holds one byte, so taking the low byte restores the bytes the
// program sent.
std::string AsBytes(const std::u32string& units) {
    std::string bytes;
    for (char32_t u : units) {
        bytes += static_cast<char>(u & 0xFF);
    }
    return bytes;
}

}  // namespace

// With both sizes at 0, Resize always sees a change and builds the grid; its copying loops run
// zero times.
ScreenModel::ScreenModel(int columns, int rows) : m_columns(0), m_rows(0) {
    Resize(columns, rows);
}

void ScreenModel::Resize(int columns, int rows) {
    // Clamped to 1..1000 on each axis: 0 becomes 1 and 5000 becomes 1000.
    columns = std::max(1, std::min(columns, kMaxColumns));
    rows = std::max(1, std::min(rows, kMaxRows));
    if (columns == m_columns && rows == m_rows) {
        // The program takes the size it has (as it does at its start): the
        // cells stay, and are all painted again.
        m_dirty.assign(rows, true);
        return;
    }
    // A fresh grid of spaces with attribute 0x07. Only the cells that both sizes share are copied,
    // at the same coordinates. Going from 80x25 to 100x30 keeps columns 0-79 of rows 0-24 and
    // leaves the rest blank.
    std::vector<Cell> cells(static_cast<size_t>(columns) * rows, Cell{U' ', 0x07});
    for (int y = 0; y < std::min(rows, m_rows); ++y) {
        for (int x = 0; x < std::min(columns, m_columns); ++x) {
            cells[static_cast<size_t>(y) * columns + x] = At(x, y);
        }
    }
    m_cells.swap(cells);
    m_columns = columns;
    m_rows = rows;
    m_dirty.assign(rows, true);
}

// The current size becomes the terminal's, against which a fixed-size kOpSetScreenSize is checked.
void ScreenModel::SetSizeFixed(bool fixed) {
    m_sizeFixed = fixed;
    m_terminalColumns = m_columns;
    m_terminalRows = m_rows;
}

// The terminal's size is recorded after Resize has clamped it.
void ScreenModel::SetTerminalSize(int columns, int rows) {
    Resize(columns, rows);
    m_terminalColumns = m_columns;
    m_terminalRows = m_rows;
}

void ScreenModel::MarkDirty(int y) {
    if (y >= 0 && y < m_rows) {
        m_dirty[y] = true;
    }
}

// kMapAll uses MapGlyph, kMapLow uses MapRepeatGlyph, and any other rule keeps the character. A
// NUL left after the mapping is shown as a space.
Cell ScreenModel::Shown(char32_t ch, uint8_t attr, GlyphRule rule) {
    if (rule == kMapAll) {
        ch = ConsoleGlyphs::MapGlyph(ch);
    } else if (rule == kMapLow) {
        ch = ConsoleGlyphs::MapRepeatGlyph(ch);
    }
    return Cell{ch == 0 ? U' ' : ch, attr};
}

void ScreenModel::Put(int x, int y, char32_t ch, uint8_t attr, GlyphRule rule) {
    if (!Inside(x, y)) {
        return;
    }
    m_cells[static_cast<size_t>(y) * m_columns + x] = Shown(ch, attr, rule);
    MarkDirty(y);
}

// Under code page 0 or 1252, bytes 0x80-0x9F go through k1252High at index c - 0x80, so 0x85 reads
// k1252High[5]. Under any other code page but UTF-8, each byte stays the code point of the same
// number.
std::u32string ScreenModel::DecodeText8(const std::u32string& bytes) const {
    if (m_codePage == kCodePageUtf8) {
        return Utf8ToUtf32(AsBytes(bytes));
    }
    std::u32string text = bytes;
    if (m_codePage == 0 || m_codePage == 1252) {
        for (char32_t& c : text) {
            if (c >= 0x80 && c < 0xA0) {
                c = k1252High[c - 0x80];
            }
        }
    }
    return text;
}

void ScreenModel::SetAttr(int x, int y, uint8_t attr) {
    if (Inside(x, y)) {
        m_cells[static_cast<size_t>(y) * m_columns + x].attr = attr;
        MarkDirty(y);
    }
}

// Each cell is blanked through Put, which marks its row dirty.
void ScreenModel::FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t attr) {
    int left, width, top, height;
    if (!ClipSpan(x, w, m_columns, left, width) || !ClipSpan(y, h, m_rows, top, height)) {
        return;
    }
    for (int row = top; row < top + height; ++row) {
        for (int col = left; col < left + width; ++col) {
            Put(col, row, U' ', attr);
        }
    }
}

void ScreenModel::PutRow(int32_t x, int32_t y, const char32_t* chars, const uint8_t* attrs, size_t n, uint8_t attr,
                         GlyphRule rule) {
    // skip counts the characters that lie left of column 0. With x = -3, n = 10 and 80 columns,
    // first is 0, count is 7 and skip is 3, so chars[3..9] land in columns 0..6. Without attrs,
    // every character takes attr.
    int first, count;
    if (y < 0 || y >= m_rows || !ClipSpan(x, static_cast<int64_t>(n), m_columns, first, count)) {
        return;
    }
    const size_t skip = static_cast<size_t>(static_cast<int64_t>(first) - x);
    for (int i = 0; i < count; ++i) {
        Put(first + i, y, chars[skip + i], attrs ? attrs[skip + i] : attr, rule);
    }
}

// Writes into the grid directly rather than through Put, so the row is marked dirty once and not
// once per cell.
void ScreenModel::PutCells(int32_t x, int32_t y, const Cell* cells, size_t n, GlyphRule rule) {
    int first, count;
    if (y < 0 || y >= m_rows || !ClipSpan(x, static_cast<int64_t>(n), m_columns, first, count)) {
        return;
    }
    const Cell* from = cells + (static_cast<int64_t>(first) - x);
    Cell* to = &m_cells[static_cast<size_t>(y) * m_columns + first];
    for (int i = 0; i < count; ++i) {
        to[i] = Shown(from[i].ch, from[i].attr, rule);
    }
    if (count > 0) {
        MarkDirty(y);
    }
}

void ScreenModel::Scroll(int32_t x0, int32_t y0, int32_t w0, int32_t h0, int32_t lines0, uint8_t attr, bool up) {
    int x, w, y, h;
    // A negative line count is ignored.
    if (lines0 < 0 || !ClipSpan(x0, w0, m_columns, x, w) || !ClipSpan(y0, h0, m_rows, y, h)) {
        return;
    }
    // Scrolling by the height or more clears the region. The rows that stay
    // move as whole spans of cells (one block when the region is as wide as
    // the screen): a child's output scrolls the screen for every line.
    const int lines = lines0 > h ? h : lines0;
    const int kept = h - lines;
    auto span = [&](int row) { return m_cells.begin() + static_cast<std::ptrdiff_t>(row) * m_columns + x; };
    if (kept > 0 && lines > 0) {
        // At full width the kept rows are one contiguous run of cells. Scrolling down copies it
        // back to front, since the destination overlaps the end of the source.
        if (w == m_columns) {
            const size_t cells = static_cast<size_t>(kept) * m_columns;
            if (up) {
                std::copy(span(y + lines), span(y + lines) + cells, span(y));
            } else {
                std::copy_backward(span(y), span(y) + cells, span(y + lines) + cells);
            }
        } else if (up) {
            for (int row = 0; row < kept; ++row) {
                std::copy(span(y + lines + row), span(y + lines + row) + w, span(y + row));
            }
        } else {
            // Scrolling down walks from the bottom row, so no row is overwritten before it has
            // been copied.
            for (int row = kept - 1; row >= 0; --row) {
                std::copy(span(y + row), span(y + row) + w, span(y + lines + row));
            }
        }
    }
    const int firstBlank = up ? y + kept : y;
    for (int row = firstBlank; row < firstBlank + lines; ++row) {
        std::fill(span(row), span(row) + w, Cell{U' ', attr});
    }
    if (lines > 0) {
        for (int row = y; row < y + h; ++row) {
            MarkDirty(row);
        }
    }
}

// Going past the last row keeps the cursor there and scrolls the whole screen up by one line,
// filled with the current attribute.
void ScreenModel::LineFeed() {
    m_cursorX = 0;
    if (++m_cursorY >= m_rows) {
        m_cursorY = m_rows - 1;
        Scroll(0, 0, m_columns, m_rows, 1, m_attribute, true);
    }
}

// Teletype output follows the rules of the program's own copy of the screen,
// so that both agree on every cell.
class ScreenModel::Teletype {
public:
    // ScreenRules::Write sees the cursor, size, line feed and cell writes of this model. Cells are
    // written with the current attribute, and a bell counts as a beep.
    explicit Teletype(ScreenModel& model) : m(model) {}
    int& X() { return m.m_cursorX; }
    int& Y() { return m.m_cursorY; }
    int Width() const { return m.m_columns; }
    int Height() const { return m.m_rows; }
    void LineFeed() { m.LineFeed(); }
    void Put(int x, int y, char32_t c) { m.Put(x, y, c, m.m_attribute); }
    void Bell() { ++m.m_beeps; }

private:
    ScreenModel& m;
};

void ScreenModel::WriteTty(const std::u32string& text) {
    Teletype teletype(*this);
    ScreenRules::Write(teletype, text.data(), static_cast<int>(text.size()));
}

// Only the four queries fill the reply and return true; every other request returns false from the
// second switch.
bool ScreenModel::Apply(const Request& r, std::string& reply) {
    switch (r.opcode) {
    case kOpInit: reply = EncodeReply({1}); return true;
    case kOpGetScreenSize: reply = EncodeReply({m_columns, m_rows}); return true;
    case kOpSetScreenSize: {
        int cols = r.Int(0), rows = r.Int(1);
        // A size outside 1..1000 is refused with 0. When the size is fixed, each axis must equal
        // the terminal's or exceed it by no more than up to the least size. With a terminal 70
        // wide, 70 fits, 60 does not, and a width above 70 fits only up to kLeastColumns.
        bool ok = cols > 0 && rows > 0 && cols <= kMaxColumns && rows <= kMaxRows;
        if (ok && m_sizeFixed) {
            auto fits = [](int wanted, int terminal, int least) {
                return wanted == terminal || (terminal < wanted && wanted <= least);
            };
            ok = fits(cols, m_terminalColumns, kLeastColumns) && fits(rows, m_terminalRows, kLeastRows);
        }
        if (ok) {
            Resize(cols, rows);
        }
        reply = EncodeReply({ok ? 1 : 0});
        return true;
    }
    // The first integer is 0 for an empty clipboard and 1 otherwise, followed by the text.
    case kOpGetClipboard: reply = EncodeReply({m_clipboard.empty() ? 0 : 1}, &m_clipboard); return true;
    case kOpSetCursorPos:
        m_cursorX = r.Int(0);
        m_cursorY = r.Int(1);
        break;
    case kOpSetCursorShape: m_cursorSize = r.Int(0); break;
    // Without a first parameter the current attribute stays.
    case kOpSetAttribute: m_attribute = static_cast<uint8_t>(r.Int(0, m_attribute)); break;
    case kOpFill:
        // Five parameters fill that rectangle with their attribute; fewer clear the whole screen
        // with the current attribute.
        if (r.params.size() >= 5) {
            FillRect(r.Int(0), r.Int(1), r.Int(2), r.Int(3), static_cast<uint8_t>(r.Int(4)));
        } else {
            FillRect(0, 0, m_columns, m_rows, m_attribute);
        }
        break;
    case kOpScrollUp:
    case kOpScrollDown:
        // A missing sixth parameter blanks with 0x07.
        Scroll(r.Int(0), r.Int(1), r.Int(2), r.Int(3), r.Int(4), static_cast<uint8_t>(r.Int(5, 0x07)),
               r.opcode == kOpScrollUp);
        break;
    case kOpSetTitle:
        // Narrow text is decoded through the code page; text32 arrives decoded already.
        m_title = !r.params.empty() && r.params[0].type == kParamText8 ? DecodeText8(r.Text(0)) : r.Text(0);
        m_titleChanged = true;
        break;
    case kOpWrite: {
        const int32_t x = r.Int(0), y = r.Int(1);
        // A cells parameter at index 2 carries its own attributes. Text instead takes parameter 3,
        // or the current attribute when it is missing.
        if (const std::vector<Cell>* cells = r.Cells(2)) {
            PutCells(x, y, cells->data(), cells->size(), kMapAll);
        } else {
            uint8_t attr = static_cast<uint8_t>(r.Int(3, m_attribute));
            bool narrow = r.params.size() > 2 && r.params[2].type == kParamText8;
            const std::u32string text = narrow ? DecodeText8(r.Text(2)) : r.Text(2);
            PutRow(x, y, text.data(), nullptr, text.size(), attr, kMapAll);
        }
        break;
    }
    case kOpRepeatCell: {
        const std::vector<Cell>* cells = r.Cells(3);
        int first, count;
        // The first cell of parameter 3 is repeated r.Int(2) times from column r.Int(0) on row
        // r.Int(1). The clipping keeps only the columns on the screen.
        if (cells && !cells->empty() && r.Int(1) >= 0 && r.Int(1) < m_rows &&
            ClipSpan(r.Int(0), r.Int(2), m_columns, first, count)) {
            for (int i = 0; i < count; ++i) {
                Put(first + i, r.Int(1), (*cells)[0].ch, (*cells)[0].attr, kMapLow);
            }
        }
        break;
    }
    case kOpSetAttributes: {
        int first, count;
        if (r.Int(1) >= 0 && r.Int(1) < m_rows && ClipSpan(r.Int(0), r.Int(2), m_columns, first, count)) {
            for (int i = 0; i < count; ++i) {
                SetAttr(first + i, r.Int(1), static_cast<uint8_t>(r.Int(3)));
            }
        }
        break;
    }
    case kOpPutCellRect: {
        // w x h cells row after row; only the rows that are on the screen
        // are walked.
        const std::vector<Cell>* cells = r.Cells(4);
        // h is cut to the whole rows the cells hold: w = 10 with 35 cells and 5 rows asked gives
        // 3. Rows above the screen are skipped: with y = -2, top is 0 and the first cells used
        // start at 2 * w.
        const int64_t x = r.Int(0), y = r.Int(1), w = r.Int(2);
        const int64_t h =
            std::min<int64_t>(r.Int(3), cells ? static_cast<int64_t>(cells->size()) / std::max<int64_t>(w, 1) : 0);
        int top, rows;
        if (!cells || w <= 0 || !ClipSpan(y, h, m_rows, top, rows)) {
            break;
        }
        for (int row = top; row < top + rows; ++row) {
            const size_t first = static_cast<size_t>((row - y) * w);
            // The cells are written as given, with no glyph mapping.
            PutCells(static_cast<int32_t>(x), row, cells->data() + first, static_cast<size_t>(w), kMapNone);
        }
        break;
    }
    case kOpSetClipboard:
        m_clipboard = !r.params.empty() && r.params[0].type == kParamText8 ? DecodeText8(r.Text(0)) : r.Text(0);
        break;
    case kOpWriteTty:
        // Teletype output is the program's UTF-8 console text.
        WriteTty(Utf8ToUtf32(AsBytes(r.Text(0))));
        break;
    case kOpBeep: ++m_beeps; break;
    // The region is only stored; drawing in this file does not consult it.
    case kOpSetOutputRegion:
        m_regionX1 = r.Int(0);
        m_regionY1 = r.Int(1);
        m_regionX2 = r.Int(2);
        m_regionY2 = r.Int(3);
        break;
    case kOpResetOutputRegion:
        m_regionX1 = m_regionY1 = 0;
        m_regionX2 = m_regionY2 = -1;
        break;
    // Affects only narrow text decoded afterwards.
    case kOpSetCodePage: m_codePage = r.Int(0); break;
    default: break;
    }
    // Requests that change only state leave m_drawn; every other one sets it, unknown opcodes
    // included.
    switch (r.opcode) {
    case kOpSetCursorPos:
    case kOpSetCursorShape:
    case kOpSetAttribute:
    case kOpSetClipboard:
    case kOpBeep:
    case kOpSetOutputRegion:
    case kOpResetOutputRegion:
    case kOpSetCodePage: break;
    default: m_drawn = true;
    }
    return false;
}

std::string ScreenModel::RowText(int y, int x, int width) const {
    std::u32string text;
    if (y < 0 || y >= m_rows) {
        return std::string();
    }
    // A negative width runs to the end of the row. A negative x starts at column 0, with the end
    // still counted from x.
    int end = width < 0 ? m_columns : std::min(m_columns, x + width);
    for (int col = std::max(0, x); col < end; ++col) {
        text += At(col, y).ch;
    }
    return Utf32ToUtf8(text);
}

// Trailing spaces are cut from each row. Blank rows are held back until a non-blank row follows,
// so rows "a", "", "b", "" give "a\n\nb\n".
std::string ScreenModel::TextRows() const {
    std::string text;
    std::string blankRows;
    for (int y = 0; y < m_rows; ++y) {
        std::string row = RowText(y);
        size_t end = row.find_last_not_of(' ');
        row.erase(end == std::string::npos ? 0 : end + 1);
        if (row.empty()) {
            blankRows += '\n';
            continue;
        }
        text += blankRows + row + '\n';
        blankRows.clear();
    }
    return text;
}

std::vector<uint8_t> ScreenModel::RowAttributes(int y, int x, int width) const {
    std::vector<uint8_t> attrs;
    if (y < 0 || y >= m_rows) {
        return attrs;
    }
    int end = width < 0 ? m_columns : std::min(m_columns, x + width);
    for (int col = std::max(0, x); col < end; ++col) {
        attrs.push_back(At(col, y).attr);
    }
    return attrs;
}

// Unlike TextRows, every row is kept whole, followed by one line of cursor, cursor size, title and
// beep count.
std::string ScreenModel::Dump() const {
    std::string text;
    for (int y = 0; y < m_rows; ++y) {
        text += RowText(y);
        text += '\n';
    }
    text += "cursor " + std::to_string(CursorX()) + "," + std::to_string(CursorY()) + " size " +
            std::to_string(m_cursorSize) + ", title \"" + Utf32ToUtf8(m_title) + "\", beeps " +
            std::to_string(m_beeps) + "\n";
    return text;
}

std::vector<bool> ScreenModel::TakeDirtyRows() {
    // Swapping in an all-clean vector reports each dirty row to one caller only.
    std::vector<bool> rows(m_rows, false);
    rows.swap(m_dirty);
    return rows;
}

// Read and cleared together, so a title change is reported once.
bool ScreenModel::TakeTitleChanged() {
    bool changed = m_titleChanged;
    m_titleChanged = false;
    return changed;
}

}  // namespace qvhost
