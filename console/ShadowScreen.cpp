/*
 * Keeps a width×height array of cells, row after row, and applies each drawing request to it. Text
 * and cell writes pass every character through ConsoleGlyphs, then compare it with the cell it
 * would replace, so a call can report whether anything changed. Rectangle fills and scrolls are
 * clipped by ScreenRules::ClipSpan before they touch the array. Reads of rectangles give blanks
 * for cells off the screen. Teletype output goes through ScreenRules::Write, which sees the
 * shadow's cursor, size and line feed through the CTeletype adapter.
 */
#include "console/ShadowScreen.h"

#include <algorithm>

#include "console/ConsoleGlyphs.h"
#include "console/ScreenRules.h"
#include "platform/MemoryPresence.h"

namespace {

// The attribute of a fresh or resized screen, and of the blanks CopyRect and SaveRect give for
// cells outside the screen.
const uint8_t FreshAttribute = 0x07;

TCell Blank(uint8_t attribute) {
    return TCell{U' ', attribute};
}

// The write methods assign a cell only when this is true, which is what lets them return false for
// a redraw that changes nothing.
bool Differs(const TCell& a, const TCell& b) {
    return a.character != b.character || a.attribute != b.attribute;
}

}  // namespace

// cells starts null so that the delete[] in Resize's first run frees nothing.
ShadowScreen::ShadowScreen(int columns, int rows)
    : cursorX(0), cursorY(0), cursorSize(1), attribute(FreshAttribute), cells(nullptr), codePage(0), width(0),
      height(0) {
    Resize(columns, rows);
}

ShadowScreen::~ShadowScreen() {
    delete[] cells;
}

// A size below 1 becomes 1, so the array always holds at least one cell and At(0, 0) stays in
// range. The old cells are not carried over.
void ShadowScreen::Resize(int columns, int rows) {
    if (columns < 1) {
        columns = 1;
    }
    if (rows < 1) {
        rows = 1;
    }
    delete[] cells;
    // The count is multiplied in size_t, so the allocation size does not depend on int arithmetic.
    const size_t count = static_cast<size_t>(columns) * rows;
    cells = new TCell[count];
    // Every cell is written below: its pages are made present in one call
    // rather than met one fault at a time (a whole screen is some twenty).
    MakeMemoryPresent(cells, count * sizeof(TCell));
    width = columns;
    height = rows;
    for (int i = 0; i < width * height; ++i) {
        cells[i] = Blank(FreshAttribute);
    }
}

void ShadowScreen::SetCodePage(UINT cp) {
    if (cp != 0) {
        codePage = cp;
    }
}

void ShadowScreen::FillRect(int x, int y, int w, int h, uint8_t attr) {
    if (!ScreenRules::ClipSpan(x, w, width) || !ScreenRules::ClipSpan(y, h, height)) {
        return;
    }
    for (int row = y; row < y + h; ++row) {
        for (int col = x; col < x + w; ++col) {
            Row(row)[col] = Blank(attr);
        }
    }
}

void ShadowScreen::Clear(uint8_t attr) {
    FillRect(0, 0, width, height, attr);
}

// Rows move as whole spans of cells: a child's long output scrolls the
// screen for every few lines.
void ShadowScreen::ScrollUp(int x, int y, int w, int h, int lines, uint8_t attr) {
    // Rows run top to bottom, so a source row lower down is copied before it is overwritten. With
    // h = 5 and lines = 2, the first three rows take the contents of rows 3 to 5 and the last two
    // are blanked. With lines >= h every row is blanked, and with lines = 0 each row is copied
    // onto itself.
    if (lines < 0 || !ScreenRules::ClipSpan(x, w, width) || !ScreenRules::ClipSpan(y, h, height)) {
        return;
    }
    for (int row = y; row < y + h; ++row) {
        if (row + lines < y + h) {
            std::copy_n(Row(row + lines) + x, w, Row(row) + x);
        } else {
            std::fill_n(Row(row) + x, w, Blank(attr));
        }
    }
}

void ShadowScreen::ScrollDown(int x, int y, int w, int h, int lines, uint8_t attr) {
    if (lines < 0 || !ScreenRules::ClipSpan(x, w, width) || !ScreenRules::ClipSpan(y, h, height)) {
        return;
    }
    // Rows run bottom to top here, so that each source row above is read before it is overwritten.
    for (int row = y + h - 1; row >= y; --row) {
        if (row - lines >= y) {
            std::copy_n(Row(row - lines) + x, w, Row(row) + x);
        } else {
            std::fill_n(Row(row) + x, w, Blank(attr));
        }
    }
}

// Writing stops at n, at a 0 unit, or at the right edge. Units left of column 0 are skipped but
// still keep their positions: text at x = -2 puts its third unit in column 0.
bool ShadowScreen::WriteUnits(int x, int y, const char32_t* text, int n, uint8_t attr) {
    if (y < 0 || y >= height) {
        return false;
    }
    bool changed = false;
    for (int i = 0; i < n && text[i] != 0 && x + i < width; ++i) {
        if (x + i < 0) {
            continue;
        }
        TCell cell{ConsoleGlyphs::MapGlyph(text[i]), attr};
        TCell& at = Row(y)[x + i];
        if (Differs(at, cell)) {
            at = cell;
            changed = true;
        }
    }
    return changed;
}

bool ShadowScreen::WriteText(int x, int y, const char* text, uint8_t attr) {
    if (text == nullptr) {
        return false;
    }
    Westring wide(text, codePage == 0 ? CP_ACP : codePage);
    return WriteUnits(x, y, wide.Data(), wide.Length(), attr);
}

bool ShadowScreen::WriteWideText(int x, int y, const char32_t* text, uint8_t attr) {
    if (text == nullptr) {
        return false;
    }
    int n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return WriteUnits(x, y, text, n, attr);
}

bool ShadowScreen::WriteCells(int x, int y, const TCell* run, int n) {
    if (run == nullptr || y < 0 || y >= height) {
        return false;
    }
    bool changed = false;
    // With a negative n, only a 0 character or the right edge ends the run.
    for (int i = 0; (n < 0 || i < n) && run[i].character != 0 && x + i < width; ++i) {
        if (x + i < 0) {
            continue;
        }
        TCell cell{ConsoleGlyphs::MapGlyph(run[i].character), run[i].attribute};
        TCell& at = Row(y)[x + i];
        if (Differs(at, cell)) {
            at = cell;
            changed = true;
        }
    }
    return changed;
}

bool ShadowScreen::RepeatCell(int x, int y, int n, const TCell& cell) {
    if (n < 1 || x >= width || y < 0 || y >= height || !ScreenRules::ClipSpan(x, n, width)) {
        return false;
    }
    // Repeated cells use MapRepeatGlyph, not MapGlyph; the mapped cell is made once and then
    // compared with each target.
    TCell mapped{ConsoleGlyphs::MapRepeatGlyph(cell.character), cell.attribute};
    bool changed = false;
    for (int col = x; col < x + n; ++col) {
        if (Differs(Row(y)[col], mapped)) {
            Row(y)[col] = mapped;
            changed = true;
        }
    }
    return changed;
}

bool ShadowScreen::SetAttributes(int x, int y, int n, uint8_t attr) {
    if (y < 0 || y >= height || !ScreenRules::ClipSpan(x, n, width)) {
        return false;
    }
    bool changed = false;
    // Only attributes change here; characters stay as they are.
    for (int col = x; col < x + n; ++col) {
        if (Row(y)[col].attribute != attr) {
            Row(y)[col].attribute = attr;
            changed = true;
        }
    }
    return changed;
}

void ShadowScreen::CopyRect(CellString& out, int x, int y, int w, int h) const {
    out.SetLength(0);
    if (w < 1 || h < 1) {
        return;
    }
    // Cells outside the screen come as blanks, so out always ends with w×h cells in row order.
    out.Grow(w * h);
    for (int row = y; row < y + h; ++row) {
        for (int col = x; col < x + w; ++col) {
            bool inside = row >= 0 && row < height && col >= 0 && col < width;
            out += inside ? At(col, row) : Blank(FreshAttribute);
        }
    }
}

TCell* ShadowScreen::SaveRect(int x, int y, int w, int h) const {
    if (w < 1 || h < 1) {
        // An empty size still gives a one-cell array, so the caller's delete[] always has an array
        // to free.
        return new TCell[1];
    }
    TCell* saved = new TCell[static_cast<size_t>(w) * h];
    MakeMemoryPresent(saved, static_cast<size_t>(w) * h * sizeof(TCell));
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            bool inside = y + row >= 0 && y + row < height && x + col >= 0 && x + col < width;
            saved[row * w + col] = inside ? At(x + col, y + row) : Blank(FreshAttribute);
        }
    }
    return saved;
}

void ShadowScreen::PutRect(int x, int y, int w, int h, const TCell* source) {
    if (source == nullptr || w < 1 || h < 1) {
        return;
    }
    // The source index keeps the full stride w even when rows or columns are clipped. Cells go in
    // unmapped, with no change test.
    for (int row = 0; row < h; ++row) {
        if (y + row < 0 || y + row >= height) {
            continue;
        }
        for (int col = 0; col < w; ++col) {
            if (x + col >= 0 && x + col < width) {
                Row(y + row)[x + col] = source[row * w + col];
            }
        }
    }
}

// On the last row the cursor stays, and the whole screen scrolls up one row, blanking the new row
// in the current attribute.
void ShadowScreen::LineFeed() {
    cursorX = 0;
    if (++cursorY >= height) {
        cursorY = height - 1;
        ScrollUp(0, 0, width, height, 1, attribute);
    }
}

// The shadow as the teletype rules see it.
class ShadowScreen::CTeletype {
public:
    // X and Y return references, so ScreenRules::Write moves the shadow's own cursor. Put writes
    // the character unmapped in the current attribute, and Bell makes no sound.
    explicit CTeletype(ShadowScreen& screen) : screen(screen) {}
    int& X() { return screen.cursorX; }
    int& Y() { return screen.cursorY; }
    int Width() const { return screen.width; }
    int Height() const { return screen.height; }
    void LineFeed() { screen.LineFeed(); }
    void Put(int x, int y, char32_t c) { screen.Row(y)[x] = TCell{c, screen.attribute}; }
    void Bell() {}

private:
    ShadowScreen& screen;
};

void ShadowScreen::WriteTty(const char* text) {
    if (text == nullptr) {
        return;
    }
    Westring wide(text);  // UTF-8
    CTeletype teletype(*this);
    ScreenRules::Write(teletype, wide.Data(), wide.Length());
}
