// What qvhost writes to the terminal for the program's screen. It keeps the
// cells the terminal shows and writes only those that changed, with the
// terminal's own control sequences, into one frame that reaches the terminal
// in a single write. Its cells are already one column each (TerminalGlyph).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qvhost {

// The control sequences of the terminal in use, taken from its description.
struct TerminalControls {
    // Places the cursor (0-based).
    std::function<std::string(int row, int column)> moveTo;
    // Back to the plain attribute.
    std::string reset;
    // Clears the screen; the cursor may go anywhere.
    std::string clear;
    // Empty where the terminal cannot hide its cursor.
    std::string hideCursor;
    std::string showCursor;
    // For each cell attribute: the sequence that sets it, starting from any
    // attribute (it begins with `reset` or says everything itself).
    std::array<std::string, 256> attributes;
    // Writing the bottom-right cell scrolls the screen (automatic margins
    // without the delayed wrap): that one cell is then never written.
    bool lastCellScrolls = false;
    // The attribute survives a cursor move; where it may not, a move comes
    // after a reset.
    bool moveKeepsAttribute = true;
    // Blanks the row from the cursor to its right edge in the background of
    // the attribute in use, leaving the cursor where it is; empty where the
    // terminal blanks in its own colours (no back colour erase). A row that
    // ends in blanks then costs a few bytes instead of a byte a cell, and a
    // cursor move for every stretch that differs.
    std::string eraseToEnd;
    // Blanks n cells from the cursor on in the same way, leaving the cursor
    // where it is; empty where the terminal cannot.
    std::function<std::string(int count)> eraseCells;
    // From anywhere on a row (not the last) to the start of the next: a
    // return and a line feed, shorter than a move; empty for none.
    std::string nextLine;
};

struct TerminalCell {
    char32_t glyph;
    uint8_t attribute;
};

class TerminalWriter {
public:
    explicit TerminalWriter(TerminalControls controls);

    // The terminal has this size and shows nothing known: the next frame
    // clears it, and every cell written after counts as changed.
    void Reset(int columns, int rows);
    int Columns() const { return m_columns; }
    int Rows() const { return m_rows; }

    // The cells of row `y` from its left edge; only those that differ from
    // what the terminal shows go into the frame. Past the terminal's edge
    // nothing is written.
    void PutRow(int y, const TerminalCell* cells, int count);
    // The cursor shown at (x, y), or hidden (and parked on the last row, for
    // a terminal that cannot hide it).
    void PlaceCursor(bool shown, int x, int y);
    // Text that goes to the terminal as it stands (a title sequence), after
    // what the frame holds so far.
    void Append(const std::string& raw) { m_frame += raw; }

    // What the terminal has to be sent; the caller writes it and calls
    // Sent(). A frame with nothing changed is empty.
    const std::string& Frame() const { return m_frame; }
    void Sent() { m_frame.clear(); }

    // What leaves the terminal in its plain attribute with a visible cursor
    // on its last row, for the way out (also from a fatal signal, so it is
    // made ahead of time).
    const std::string& Leaving() const { return m_leaving; }

private:
    static constexpr char32_t kUnknown = 0xFFFFFFFF;

    void ClearIfPending();
    // Moves the cursor, or writes the cells before it again where that is shorter.
    void MoveTo(int x, int y);
    void Write(int x, int y, const TerminalCell& cell);
    void SetAttribute(uint8_t attribute);
    // Where the blanks that end the row's `count` cells begin, when erasing
    // them is shorter than writing those that differ; else `count`.
    int ErasableTail(int y, const TerminalCell* cells, int count) const;
    // How many blanks from `x` on (before `end`) are better erased than
    // written; 0 for none.
    int ErasableRun(int x, int y, const TerminalCell* cells, int end) const;
    bool Shows(int x, int y, const TerminalCell& cell) const {
        const TerminalCell& shown = m_shown[static_cast<size_t>(y) * m_columns + x];
        return shown.glyph == cell.glyph && shown.attribute == cell.attribute;
    }

    TerminalControls m_controls;
    int m_columns = 0;
    int m_rows = 0;
    std::vector<TerminalCell> m_shown;
    bool m_clearPending = false;
    // The terminal's state as the frames left it; -1 for not known.
    int m_attribute = -1;
    int m_cursorX = -1;
    int m_cursorY = -1;
    int m_cursorShown = -1;
    std::string m_frame;
    std::string m_leaving;
};

}  // namespace qvhost
