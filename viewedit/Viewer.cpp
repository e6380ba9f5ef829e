// The view: the line model, reading and colouring lines, drawing text and hex
// rows, scrolling and the status line. The key loop is ViewerRun.cpp.
#include "viewedit/Viewer.h"

#include "app/settings/Colours.h"
#include "app/settings/Config.h"
#include "console/Console.h"
#include "console/ScreenSize.h"
#include "viewedit/ViewerEditor.h"
#include "viewedit/ViewerScan.h"
#include "viewedit/ViewerSearchState.h"

namespace {

const char32_t MoreToTheRight = 0xBB;
const char32_t HexSeparator = 0x2502;

}  // namespace

CViewer::CViewer()
    : statusWindow(nullptr), nextLineOffset(0), bottomEndOffset(0), lastMatch(-1), topOffset(0), bottomLineOffset(-1),
      blankRows(0), leftColumn(0), hexMode(false), width(0), height(0), topLength(0), topPiece(0), bottomLength(0),
      bottomShown(0), longLineStart(0), longLineEnd(0), followMode(false), mouseBarKey(0), ended(false) {
    // Without a console (tools that use only the line model) there is no window.
    if (Console) {
        MakeWindow();
    } else {
        width = 80;
        height = 23;
    }
    if (height < 1)
        height = 1;
}

CViewer::~CViewer() {
    followWindow.reset();
    window.reset();
}

// Hex mode never wraps, whatever the wrap setting says, because each hex row is a fixed 16 bytes.
bool CViewer::Wrapping() const {
    return Config.ViewerWrap != 0 && !hexMode;
}

// Puts every position back at the start of the file and drops whatever was kept from the last
// file: top cells, long-line bounds, follow mode, syntax states and the colour gap. The encoding
// is set back to unknown.
void CViewer::ResetView() {
    hexMode = false;
    lastMatch = -1;
    topOffset = 0;
    topPiece = 0;
    leftColumn = 0;
    topLength = 0;
    topCells.SetLength(0);
    nextLineOffset = 0;
    bottomLineOffset = -1;
    bottomEndOffset = 0;
    bottomLength = 0;
    bottomShown = 0;
    blankRows = 0;
    longLineStart = longLineEnd = 0;
    followMode = false;
    followWindow.reset();
    SetEncoding(EncodingUnknown);
    stateStore.Reset();
    colourGapStart = -1;
}

// ---------------------------------------------------------------- line model

int64_t CViewer::NextLineStart(int64_t offset) {
    // Hex rows are 16 bytes each, so the next row is 16 on, clamped to the size; for example,
    // offset 32 in a 40-byte file gives 40.
    if (hexMode) {
        int64_t next = offset + 16;
        return next < Size() ? next : Size();
    }
    // Reads one line capped at PieceChars; the reader's position after the read is where the next
    // line or piece starts.
    SetCharPosition(offset);
    int64_t length = 0;
    ReadLine(length, PieceChars);
    return CharPosition();
}

int64_t CViewer::LineStartBefore(int64_t offset) {
    // No line begins inside the byte order mark, so the mark's length is the lowest start
    // returned.
    const int64_t bom = ByteOrderMarkLength();
    if (hexMode)
        return offset < 16 ? 0 : offset - 16;
    if (offset <= bom)
        return bom;

    // e: the end of the text of the line before (its line end passed over).
    SetCharPosition(offset);
    // Steps back over the line end just before the offset to find where the previous line's text
    // ends; CR before LF is passed as one pair. For example, in "ab\r\ncd" at offset 4 the LF and
    // CR are both passed, giving end 2. When the offset sits mid-line (a piece boundary), end
    // stays at the offset.
    uint32_t c = PrevChar();
    int64_t end = offset;
    if (c == NoChar) {
        end = bom;
    } else if (IsLineEnd(c)) {
        end = CharPosition();
        if (c == '\n') {
            uint32_t before = PrevChar();
            if (before == '\r')
                end = CharPosition();
        }
    }
    // The text before the offset is only the mark or an empty first line, so the line begins at
    // the mark; for "\nabc" at offset 1 this gives 0.
    if (end <= bom)
        return bom;

    int64_t start;
    // An offset inside the long line found last time reuses its start, so scrolling up through one
    // long line does not scan back up to LookBackChars characters on every step.
    if (longLineStart < offset && offset <= longLineEnd) {
        start = longLineStart;
    } else {
        SetCharPosition(end);
        // Walks back one character at a time until a line end, the start of the file, or
        // LookBackChars steps. `here` is taken before each step, so a line end found leaves start
        // just after it.
        for (int64_t steps = 0;; steps++) {
            int64_t here = CharPosition();
            if (steps == LookBackChars) {
                // No line end this far back: the line is taken to begin here,
                // so its pieces end where it ends, and a file without line
                // ends is never read whole to show its last screenful.
                start = here;
                break;
            }
            uint32_t ch = PrevChar();
            if (ch == NoChar) {
                start = bom;
                break;
            }
            if (IsLineEnd(ch)) {
                start = here;
                break;
            }
        }
        // Only a line longer than one piece is remembered, because only such a line needs its
        // pieces found again.
        if (offset - start > PieceChars) {
            longLineStart = start;
            longLineEnd = offset;
        }
    }
    if (end - start <= PieceChars)
        return start;
    // The last piece starts a whole number of pieces after the line start. With start 0 and end
    // 2.5 pieces' worth, it starts at 2 pieces. If the end falls exactly on a piece boundary, that
    // piece would be empty, so the one before it is taken.
    int64_t piece = start + (end - start) / PieceChars * PieceChars;
    if (piece == end)
        piece -= PieceChars;
    return piece;
}

// The cell offset of the last screen row of a wrapped line. With width 80: length 200 gives 160,
// length 160 gives 80, and length 80 gives 0.
int CViewer::LastPieceOffset(int length) const {
    if (length <= width)
        return 0;
    int rest = length % width;
    return rest == 0 ? length - width : length - rest;
}

// ------------------------------------------------------------- reading lines

bool CViewer::ReadColouredLine(int64_t offset, CellString& cells, int& length) {
    // The syntax stack carries over from the line before, so callers bring it to this offset with
    // SyncSyntaxState first. At the end of the text, the cells are emptied and length is 0.
    SetCharPosition(offset);
    int64_t n = 0;
    const char32_t* line = ReadLine(n, PieceChars);
    if (!line) {
        cells.SetLength(0);
        length = 0;
        return false;
    }
    syntax.ColourLine(line, cells);
    length = cells.Length();
    return true;
}

// Brings syntax.stack to its state at `target`. It starts from the nearest stored state at or
// before the target and colours each line forward into scratch cells that are thrown away. It
// stores a state at least every StateSpacing positions, so later calls start closer.
void CViewer::SyncSyntaxState(int64_t target) {
    if (!syntax.loaded || hexMode)
        return;
    TPositionSyntaxState* state = stateStore.StateAtOrBefore(target);
    // With no stored state at or before the target, the store and the colour gap are reset and the
    // store is asked again.
    if (!state) {
        stateStore.Reset();
        colourGapStart = -1;
        state = stateStore.StateAtOrBefore(target);
    }
    syntax.stack.Copy(state->stack);
    int64_t p = state->offset;
    if (p <= colourGapStart && colourGapStart < target) {
        // The user stopped a pass across this stretch once: its colours go
        // on from the last state known, without another pass.
        stateStore.AddState(target, syntax.stack);
        return;
    }
    int64_t lastCached = p;
    CellString scratch;
    // The scan is asked at each line start whether the pass is to stop there.
    CViewerScan scan(p, target);
    while (p < target) {
        if (scan.Stopped(p)) {
            // Stopped on the way: the colours go on from the state reached,
            // here and wherever the stretch not read is crossed again.
            colourGapStart = p;
            // A state stored at the target lets the next call at or past it skip the stretch not
            // read.
            stateStore.AddState(target, syntax.stack);
            break;
        }
        SetCharPosition(p);
        int64_t n = 0;
        const char32_t* line = ReadLine(n, PieceChars);
        if (!line)
            break;
        syntax.ColourLine(line, scratch);
        p = CharPosition();
        // For example, with spacing 4096 and the last state at 1000, the next state is kept at the
        // first line start at or past 5096.
        if (p - lastCached >= StateSpacing) {
            stateStore.AddState(p, syntax.stack);
            lastCached = p;
        }
    }
}

// Sets the top line, its colours and nextLineOffset, the offset just after it. In hex mode there
// are no cells, and the next row is 16 bytes on.
int CViewer::LoadTopLine(int64_t offset) {
    topOffset = offset;
    topPiece = 0;
    if (hexMode) {
        topLength = 0;
        topCells.SetLength(0);
        nextLineOffset = NextLineStart(offset);
        return 0;
    }
    SyncSyntaxState(offset);
    int length = 0;
    ReadColouredLine(offset, topCells, length);
    topLength = length;
    nextLineOffset = CharPosition();
    return topLength;
}

// At the end of the text, bottomLineOffset becomes -1, which EndOnScreen reads as the end being on
// screen. bottomShown is 0 because nothing of the new line is drawn yet.
int CViewer::LoadBottomLine(int64_t offset) {
    SyncSyntaxState(offset);
    int length = 0;
    if (ReadColouredLine(offset, bottomCells, length)) {
        bottomLength = length;
        bottomLineOffset = offset;
        bottomEndOffset = CharPosition();
    } else {
        bottomLength = 0;
        bottomLineOffset = -1;
    }
    bottomShown = 0;
    return bottomLength;
}

// ------------------------------------------------------------------- drawing

int CViewer::DrawTextLine(int row, const CellString& cells, int from, int rowLimit, int* rowsUsed) {
    const int length = cells.Length();
    const uint8_t attr = window->Attribute();
    // An empty piece still gets the attribute and a cleared row, so rows past the line's end do
    // not keep old text.
    auto writeRow = [&](int r, int start, int count) {
        CellString piece;
        if (start < length && count > 0)
            piece = cells.Mid(start, count);
        piece.SetDefaultAttribute(attr);
        window->WriteAttrString(0, r, piece);
        window->ClearToEol(attr);
        return piece.Length();
    };
    if (!Wrapping()) {
        CellString piece;
        if (leftColumn < length)
            piece = cells.Mid(leftColumn, width);
        // When the line goes on past the right edge, its last visible cell is replaced by the
        // marker: the viewer's background nibble with the tagged colour's foreground nibble.
        if (piece.Length() == width && length > leftColumn + width) {
            uint8_t more = static_cast<uint8_t>((ColourOf(ColourFileViewer) & 0xF0) | (ColourOf(ColourTagged) & 0x0F));
            piece.Data()[width - 1] = TCell{MoreToTheRight, more};
        }
        window->WriteAttrString(0, row, piece);
        window->ClearToEol(attr);
        if (rowsUsed)
            *rowsUsed = 1;
        return length;
    }
    // At least one row is written, even for an empty line. For example, width 80 and a 200-cell
    // line from cell 0 use 3 rows (80, 80, 40) unless the last row or the limit comes first.
    int limit = rowLimit > 0 ? rowLimit : height;
    int drawn = 0;
    int r = row;
    do {
        drawn += writeRow(r, from + drawn, width);
        r++;
    } while (from + drawn < length && r < height && r - row < limit);
    if (rowsUsed)
        *rowsUsed = r - row;
    return drawn;
}

CellString CViewer::HexLineCells(int64_t offset) {
    Estring head;
    // The row is laid out as 8 hex digits of offset and a space, then "XX " per byte with a
    // separator and a space after bytes 3, 7 and 11. That is 9 + 48 + 6 = 63 cells, padded to 64.
    // A short last row is padded the same way, so its characters line up.
    head.Format("%08llX ", static_cast<unsigned long long>(offset));
    Westring hex(head.Data());
    char bytes[17];
    int count = 0;
    for (; count < 16; count++) {
        uint32_t b = ByteAt(offset + count);
        if (b == NoByte)
            break;
        Estring value;
        value.Format("%02X ", b);
        hex += Westring(value.Data());
        if (count == 3 || count == 7 || count == 11) {
            hex.AppendChar(HexSeparator);
            hex.AppendChar(' ');
        }
        // The raw byte is kept for the table lookup; a zero byte is stored as '.'.
        bytes[count] = static_cast<char>(b == 0 ? '.' : b);
    }
    // The 256 glyphs are rebuilt only when the code page changes. Each byte value is converted on
    // its own, and one that does not give exactly one character shows as '.'.
    if (hexTableCodePage != CodePage()) {
        hexTable.Clear();
        for (int value = 0; value < 256; value++) {
            char single[2] = {static_cast<char>(value == 0 ? '.' : value), 0};
            Westring converted(single, CodePage());
            hexTable.AppendChar(converted.Length() == 1 ? converted[0] : char32_t('.'));
        }
        hexTableCodePage = CodePage();
    }
    const uint8_t attr = ColourOf(ColourFileViewer);
    CellString cells(hex.Pad(64).Data(), attr);
    for (int i = 0; i < count; i++)
        cells += TCell{hexTable[static_cast<unsigned char>(bytes[i])], attr};
    return cells;
}

void CViewer::DrawHexLine(int row, int64_t offset) {
    window->WriteAttrString(0, row, HexLineCells(offset));
    window->ClearToEol(window->Attribute());
}

// Each row holds 16 bytes from the top. bottomLineOffset ends as the last row's offset when every
// row has bytes, and as -1 when any trailing row lies past the end. bottomLength and bottomShown
// are set to 16, so the scroll code sees the bottom row as drawn whole.
void CViewer::RedrawHex() {
    blankRows = 0;
    bottomLineOffset = -1;
    for (int r = 0; r < height; r++) {
        int64_t o = topOffset + 16 * int64_t(r);
        if (o < Size()) {
            DrawHexLine(r, o);
            bottomLineOffset = o;
        } else {
            window->GotoXY(0, r);
            window->ClearToEol(window->Attribute());
            bottomLineOffset = -1;
            blankRows++;
        }
    }
    int64_t end = topOffset + 16 * int64_t(height);
    bottomEndOffset = end < Size() ? end : Size();
    bottomLength = 16;
    bottomShown = 16;
}

void CViewer::MakeWindow() {
    // The window covers the whole screen with its origin one row down, so text row 0 is screen row
    // 1. height leaves out the status row and the key-bar row.
    window.reset(new Win(0, 0, ScreenColumns - 1, ScreenRows - 1, ColourOf(ColourFileViewer), -1, 1));
    window->SetOrigin(0, 1);
    statusWindow = window.get();
    width = window->ClientWidth();
    height = window->ClientHeight() - 2;
}

void CViewer::FollowScreenSize(int columns, int rows) {
    // The old windows go first: what they keep is of the old layout.
    const bool following = followMode;
    followMode = false;
    followWindow.reset();
    window.reset();
    FollowHostScreenSize(rows, columns);
    MakeWindow();
    window->Clear();
    SetKeyBarLabels();
    if (following)
        StartFollowMode();
    // topPiece and topLength are zeroed so Redraw loads the top line again from topOffset; pieces
    // measured at the old width no longer hold.
    topPiece = 0;
    topLength = 0;
    Redraw();
    DrawStatusLine();
}

void CViewer::Redraw() {
    if (hexMode) {
        RedrawHex();
        return;
    }
    const bool wrap = Wrapping();
    bool topExists;
    // A top line not yet loaded is read from topOffset. Otherwise its kept cells are drawn, and
    // the syntax stack is caught up to the line after it so the lines below are coloured from the
    // right state.
    if (topPiece == 0 && topLength == 0) {
        LoadTopLine(topOffset);
        topExists = topOffset < Size() && nextLineOffset > topOffset;
    } else {
        SyncSyntaxState(nextLineOffset);
        topExists = true;
    }
    int64_t position = nextLineOffset;
    bottomLineOffset = -1;
    blankRows = 0;
    int cleared = 0;
    int rows = 0;
    // When the top offset is at or past the end, every row is cleared.
    bool endMet = !topExists;
    if (topExists) {
        int used = 1;
        int drawn = DrawTextLine(0, topCells, topPiece, -1, &used);
        rows = used;
        if (rows >= height) {
            bottomLineOffset = topOffset;
            bottomCells = topCells;
            bottomLength = topLength;
            bottomShown = wrap ? topPiece + drawn : topLength;
            bottomEndOffset = nextLineOffset;
        }
    }
    CellString cells;
    // Each line may take several rows. The line that reaches the last row becomes the bottom line,
    // with bottomShown the cells drawn. For example, at width 80, a 200-cell line with 2 rows left
    // has 160 cells shown, and ScrollDown later draws the remaining 40.
    while (rows < height) {
        if (endMet) {
            window->GotoXY(0, rows);
            window->ClearToEol(window->Attribute());
            cleared++;
            rows++;
            continue;
        }
        int64_t lineStart = position;
        int length = 0;
        if (!ReadColouredLine(position, cells, length)) {
            endMet = true;
            continue;
        }
        position = CharPosition();
        int used = 1;
        int drawn = DrawTextLine(rows, cells, 0, -1, &used);
        rows += used;
        if (rows >= height) {
            bottomLineOffset = lineStart;
            bottomCells = cells;
            bottomLength = length;
            bottomShown = wrap ? drawn : length;
            bottomEndOffset = position;
        }
    }
    // When no line reached the last row, the end is on screen, and the cleared rows are the blank
    // rows.
    if (bottomLineOffset == -1) {
        blankRows = cleared;
        bottomEndOffset = position;
        bottomLength = 0;
        bottomShown = 0;
    }
    // A state after the last line drawn lets the next page start colouring from there.
    if (syntax.loaded)
        stateStore.AddState(position, syntax.stack);
}

bool CViewer::FileGrew() {
    // Reading the byte at the known size succeeds only when the file is now longer.
    int64_t size = Size();
    return ByteAt(size) != NoByte;
}

bool CViewer::FileShrank() {
    if (!NoticeShrink())
        return false;
    // What was known of the text past the new end is gone with it.
    stateStore.Reset();
    lastMatch = -1;
    return true;
}

void CViewer::ScrollDown() {
    lastMatch = -1;
    if (hexMode) {
        // Nothing is scrolled once a blank row is showing or the bottom row already ends at the
        // size.
        if (EndOnScreen() || bottomEndOffset >= Size())
            return;
        topOffset += 16;
        nextLineOffset = NextLineStart(topOffset);
        window->Scroll(0, 0, width, height, 1);
        DrawHexLine(height - 1, bottomEndOffset);
        bottomLineOffset = bottomEndOffset;
        bottomEndOffset = bottomEndOffset + 16 < Size() ? bottomEndOffset + 16 : Size();
        return;
    }
    const bool wrap = Wrapping();
    // When wrapping and the bottom line still has cells not drawn, the new row is the rest of that
    // line; otherwise the line after the bottom line is loaded.
    if (!(wrap && !EndOnScreen() && bottomShown < bottomLength)) {
        if (EndOnScreen()) {
            // A file that has grown shows its new lines.
            if (FileGrew())
                Redraw();
            return;
        }
        // Nothing is left to show: the bottom line ends at the size, is drawn whole, and the file
        // has not grown.
        if (bottomEndOffset >= Size() && bottomShown >= bottomLength && !FileGrew())
            return;
        int64_t previousBottom = bottomLineOffset;
        LoadBottomLine(bottomEndOffset);
        // Nothing was read, so the old bottom offset is put back and the screen is drawn whole.
        if (bottomLineOffset == -1) {
            bottomLineOffset = previousBottom;
            Redraw();
            return;
        }
    }
    if (!wrap) {
        LoadTopLine(nextLineOffset);
    } else {
        // For example, at width 80, a 200-cell top line at piece 160 goes to 240, which is past
        // its end, so the next line becomes the top.
        int piece = topPiece + width;
        if (piece >= topLength) {
            LoadTopLine(nextLineOffset);
        } else {
            topPiece = piece;
        }
    }
    window->Scroll(0, 0, width, height, 1);
    int drawn = DrawTextLine(height - 1, bottomCells, wrap ? bottomShown : 0, 1);
    bottomShown = wrap ? bottomShown + drawn : bottomLength;
}

void CViewer::ScrollUp() {
    lastMatch = -1;
    if (hexMode) {
        if (topOffset <= 0)
            return;
        int64_t oldTop = topOffset;
        topOffset -= topOffset < 16 ? topOffset : 16;
        nextLineOffset = NextLineStart(topOffset);
        if (oldTop < 16) {
            RedrawHex();
            return;
        }
        int64_t last = topOffset + 16 * int64_t(height - 1);
        bottomLineOffset = last < Size() ? last : -1;
        bottomEndOffset = last + 16 < Size() ? last + 16 : Size();
        window->Scroll(0, 0, width, height, -1);
        DrawHexLine(0, topOffset);
        if (bottomLineOffset == -1)
            blankRows = int((topOffset + 16 * int64_t(height) - Size() + 15) / 16);
        return;
    }
    const bool wrap = Wrapping();
    // When wrapping, the top moves one row back within its line. Otherwise the line before is
    // loaded, and when wrapping it is shown from its last piece.
    if (topPiece >= 1) {
        topPiece = wrap ? topPiece - width : 0;
        if (topPiece < 0)
            topPiece = 0;
    } else {
        if (topOffset <= ByteOrderMarkLength())
            return;
        LoadTopLine(LineStartBefore(topOffset));
        if (wrap)
            topPiece = LastPieceOffset(topLength);
    }
    // Keep the top line's cells: loading the bottom line reads elsewhere.
    CellString top = topCells;
    int64_t savedNext = nextLineOffset;
    // With blank rows showing, one fewer is blank. When none remain, the bottom becomes the file's
    // last line, shown whole.
    if (EndOnScreen()) {
        blankRows--;
        if (blankRows <= 0) {
            blankRows = 0;
            LoadBottomLine(LineStartBefore(Size()));
            bottomShown = bottomLength;
        }
    } else if (wrap && bottomShown > width) {
        int rest = bottomShown % width;
        bottomShown -= rest ? rest : width;
    } else {
        LoadBottomLine(LineStartBefore(bottomLineOffset));
        bottomShown = bottomLength;
    }
    nextLineOffset = savedNext;
    window->Scroll(0, 0, width, height, -1);
    DrawTextLine(0, top, topPiece, 1);
}

void CViewer::PageDown() {
    if (bottomLineOffset < 0)
        return;
    const bool wrap = Wrapping();
    // The bottom line becomes the top. When it was wrapped over several rows, the top starts at
    // its last drawn row, so that row appears again; with 160 shown at width 80, topPiece is 80.
    // nextLineOffset is set as well, so Redraw does not load the line again.
    topOffset = bottomLineOffset;
    if (hexMode) {
        nextLineOffset = NextLineStart(topOffset);
        RedrawHex();
        lastMatch = -1;
        return;
    }
    topCells = bottomCells;
    topLength = bottomLength;
    topPiece = 0;
    if (wrap && bottomShown > width) {
        int rest = bottomShown % width;
        topPiece = bottomShown - (rest ? rest : width);
    }
    nextLineOffset = bottomEndOffset;
    Redraw();
    lastMatch = -1;
}

void CViewer::ShowPosition(int64_t& lineStart, int64_t column, int length) {
    if (length < 0)
        length = ViewerSearchText.Length();
    LoadTopLine(lineStart);
    // Turns the byte distance to the match into a screen column by expanding tabs. With tab width
    // 8, "a\tb" at column 2 gives screen column 8.
    int64_t c = column;
    if (!hexMode) {
        c = 0;
        SetCharPosition(lineStart);
        int tab = Config.TabWidth > 0 ? Config.TabWidth : 8;
        while (CharPosition() < lineStart + column) {
            uint32_t ch = ReadChar();
            if (ch == NoChar)
                break;
            c += ch == '\t' ? tab - c % tab : 1;
        }
    }
    const bool wrap = Wrapping();
    if (wrap) {
        topPiece = int(c - c % width);
        c %= width;
    }
    int k = 0;
    // Steps back up to 4 rows so the match is shown below some context. k counts the rows stepped,
    // and the match lands on text row k, which is screen row k + 1.
    for (; k < 4; k++) {
        if (wrap && topPiece >= 1) {
            topPiece -= width;
        } else if (topOffset <= ByteOrderMarkLength()) {
            break;
        } else {
            LoadTopLine(LineStartBefore(topOffset));
            topPiece = wrap ? LastPieceOffset(topLength) : 0;
        }
    }
    if (!wrap && !hexMode) {
        // The left column moves in steps of 4 until the match fits. For example, left column 40
        // and match column 10 give 40 - 28 - 4 = 8.
        while (leftColumn + width < c + length)
            leftColumn += 4;
        if (c < leftColumn)
            leftColumn -= int((leftColumn - c - 1) / 4 * 4) + 4;
        if (leftColumn < 0)
            leftColumn = 0;
    }
    Redraw();
    // In hex mode the column picks the byte's cell in the character column, which starts at 64.
    // The highlight is clipped to the window's width.
    int x = int(c) + (hexMode ? 64 : 0) - leftColumn;
    if (length > 0 && x >= 0 && x < width)
        Console->SetAttributes(x, k + 1, length < width - x ? length : width - x, ColourOf(ColourHighlight));
    // On return, the caller's lineStart holds the match offset.
    lineStart += column;
}

Westring CViewer::StatusText() {
    const int columns = width;
    Westring text("View: ");
    // The path is shortened to leave room for the encoding name (from columns - 15) and the 7-cell
    // percentage (from columns - 7).
    text += ShownFilePath(name, columns - 22);
    text = text.Pad(columns - 15);
    text += Westring(GetEncodingName().Data());
    text = text.Pad(columns - 7);
    int whole = 100, hundredths = 0;
    const int64_t size = Size();
    // The last line on the bottom row, shown whole, is the end of the file
    // too: the sum below stops short of its line end and would read 99.xx%.
    const bool endShown = bottomEndOffset >= size && bottomShown >= bottomLength;
    if (size > 0 && bottomLineOffset != -1 && !endShown) {
        // Estimates the reading position as the bottom line's start plus its bytes per cell times
        // the cells shown. For example, a line from 1000 to 1200 with 100 cells and 50 shown gives
        // 1100, which in a 2000-byte file reads 55.00%.
        int64_t p = bottomLineOffset;
        if (bottomLength > 0)
            p += (bottomEndOffset - bottomLineOffset) / bottomLength * bottomShown;
        // Wide enough for any size: 100 p and 10000 p may not fit 64 bits.
        whole = int(static_cast<long double>(p) * 100 / size);
        hundredths = int(static_cast<long double>(p) * 10000 / size) - 100 * whole;
        if (whole > 100) {
            whole = 100;
            hundredths = 0;
        }
        if (hundredths < 0)
            hundredths = 0;
    }
    Estring percent;
    percent.Format("%3d.%02d%%", whole, hundredths);
    text += Westring(percent.Data());
    return text;
}

void CViewer::DrawStatusLine() {
    // Row -1 of the window, whose origin is one row down, is screen row 0.
    statusWindow->WriteWide(0, -1, StatusText(), ColourOf(ColourMenu));
}
