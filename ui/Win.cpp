/*
 * Keeps overlapping text-mode windows on the console: each Win saves the cells under its area and
 * shadow when made, fills and frames itself, and puts those cells back when destroyed. One list
 * orders the windows bottom to top. Every write into a window first checks whether a later window
 * covers the target cells; if so, the cells are stored in the covering windows' saved buffers
 * (dimmed under shadows), and only the visible runs reach the console. Hiding swaps the screen
 * with the saved cells, so a hidden window holds its own image. LiftAll hides every window top
 * first, and PlaceLiftedAgain lays those made before a given serial back down, placed again for
 * the current screen size.
 */
#include "ui/Win.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "app/settings/Config.h"
#include "base/strings/LocaleCase.h"
#include "console/Console.h"
#include "console/ScreenSize.h"
#include "platform/win32.h"

// The attribute a window takes when its constructor gets a negative one; such a window is not
// filled, so what lies under it shows until something is drawn.
uint8_t DefaultWindowAttribute = 0;

namespace {

// Double-line box-drawing characters for the frame DrawFrame draws.
const char32_t FrameTopLeft = 0x2554;
const char32_t FrameTopRight = 0x2557;
const char32_t FrameBottomLeft = 0x255A;
const char32_t FrameBottomRight = 0x255D;
const char32_t FrameHorizontal = 0x2550;
const char32_t FrameVertical = 0x2551;

// Every window that exists, in the order they were made or last shown: a
// later one lies over the earlier ones. Windows are made, destroyed and
// drawn on one thread at a time (the threads that draw never draw while the
// main thread does), so the list needs no lock of its own.
std::vector<Win*>& WindowStack() {
    static std::vector<Win*> windows;
    return windows;
}

// Takes out the last entry equal to window, searching from the top; a window not in the list
// leaves it unchanged.
void RemoveFromStack(const Win* window) {
    std::vector<Win*>& windows = WindowStack();
    for (size_t i = windows.size(); i-- > 0;) {
        if (windows[i] == window) {
            windows.erase(windows.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

// Whether the inclusive ranges a0..a1 and b0..b1 share a value.
bool Overlaps(int a0, int a1, int b0, int b1) {
    return a0 <= b1 && b0 <= a1;
}

// The shadow rule for one attribute.
uint8_t DimAttribute(uint8_t attribute) {
    // Under a shadow only the foreground survives, on black: a bright foreground drops to its dark
    // form and a dark one becomes grey, e.g. 0x1F becomes 0x07 and 0x17 becomes 0x08.
    int fg = attribute & 0x0F;
    return static_cast<uint8_t>(fg >= 8 ? fg - 8 : 8);
}

// Space cells for clearing a stretch that a later window partly covers, where Output needs cells
// rather than a fill.
CellString Blanks(int n, uint8_t attribute) {
    CellString cells(n);
    for (int i = 0; i < n; ++i) {
        cells += TCell{' ', attribute};
    }
    return cells;
}

// low wins when it exceeds high; Place clamps left and top first so that low never exceeds high
// there.
int Clamp(int v, int low, int high) {
    return v < low ? low : (v > high ? high : v);
}

bool IsBlank(char32_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The hot-key colour for a text attribute: yellow (white on yellow), or on the
// light backgrounds (6, 7, 14, 15) blue, or when the text itself is blue,
// black or white.
uint8_t HotKeyAttribute(uint8_t attr) {
    int fg = attr & 0x0F;
    int bg = attr & 0xF0;
    int hot = fg == 14 ? 15 : 14;
    // Backgrounds 6, 7, 14 and 15 are the ones with bits 1 and 2 set. E.g. 0x70 gives 0x79, 0x79
    // gives 0x7F, 0xF9 gives 0xF0, and 0x1F gives 0x1E.
    if (((bg >> 4) & 6) == 6) {
        hot = 9;
        if (fg == 9) {
            hot = bg >= 0x80 ? 0 : 15;
        }
    }
    return static_cast<uint8_t>(bg | hot);
}

// Counts the windows made: see Win::NextSerial.
uint64_t& SerialCounter() {
    // Each constructor takes the current count as its serial and then raises it, so serials run 0,
    // 1, 2 in the order windows are made.
    static uint64_t made = 0;
    return made;
}

}  // namespace

// The serial the next window will get; a caller that keeps it can later tell windows made before
// it from those made after, as PlaceLiftedAgain does.
uint64_t Win::NextSerial() {
    return SerialCounter();
}

// Places the window for the current screen and saves the cells under it and its shadow before
// drawing anything; only then does it fill, shadow and frame. A shadow is wanted only for framed
// windows without noShadow, and it is drawn only if Place found room.
Win::Win(int x, int y, int a, int b, int attr, int frameAttribute, int noShadow)
    : savedCells(nullptr), placeX(x), placeY(y), placeA(a), placeB(b), wantsShadow(frameAttribute >= 0 && !noShadow),
      cursorX(0), cursorY(0), attribute(0), shadow(0), frame(0), hidden(0), serial(SerialCounter()++) {
    Place();
    originX = left;
    originY = top;
    int w = 0;
    int h = 0;
    // The saved area includes the shadow strips, one row below and two columns beside, so the
    // destructor can also put back what the shadow dimmed.
    SaveWidth(w, h);
    savedCells = Console->SaveRect(left, top, w, h);
    WindowStack().push_back(this);
    if (attr < 0) {
        attribute = DefaultWindowAttribute;
    } else {
        attribute = static_cast<uint8_t>(attr);
        // A window clamped to nothing (right below left) is not filled.
        if (right >= left && bottom >= top) {
            Console->FillRect(left, top, right - left + 1, bottom - top + 1, attribute);
        }
    }
    if (shadow) {
        DrawShadow();
    }
    // DrawFrame moves the origin one cell in, so client coordinates then start inside the frame.
    if (frameAttribute >= 0) {
        frame = 1;
        DrawFrame(static_cast<uint8_t>(frameAttribute));
    }
}

// A non-negative placeX or placeY gives absolute inclusive edges, with placeA or placeB as the
// right column or bottom row. A negative placeX centres the window across the screen with placeA
// as its width.
void Win::Place() {
    const int columns = ScreenColumns;
    const int rows = ScreenRows;
    if (placeX >= 0) {
        left = placeX;
        right = placeA;
    } else {
        left = (columns - placeA) / 2;
        right = left + placeA - 1;
    }
    if (placeY >= 0) {
        top = placeY;
        bottom = placeB;
    } else {
        // Vertically the caller's negative placeY is the divisor: e.g. placeY -2, 25 rows and
        // height 10 give top (10 - 25) / -2 = 7 and bottom 16.
        top = (placeB - rows) / placeY;
        bottom = top + placeB - 1;
    }
    // Kept on the screen, so that the saved area and the frame stay within
    // the console's cells whatever size the caller asked for.
    left = Clamp(left, 0, columns - 1);
    top = Clamp(top, 0, rows - 1);
    // right and bottom may end one less than left or top, which makes an empty window.
    right = Clamp(right, left - 1, columns - 1);
    bottom = Clamp(bottom, top - 1, rows - 1);
    // A shadow needs a free row below and two free columns to the right on the screen; without
    // them the saved area is only the body.
    shadow = (Config.Shadows && wantsShadow && bottom + 1 < rows && right + 2 < columns) ? 1 : 0;
}

namespace {

// Where the console cursor lay in the window that holds it while the
// windows are lifted.
int LiftedCursorX = 0;
int LiftedCursorY = 0;

}  // namespace

// Hides every shown window, topmost first, so each one restores cells that the windows below it
// still show; at the end the screen looks as it did before any window. The topmost window holding
// the console cursor records the cursor's offset from its corner so PlaceAgain can return the
// cursor there.
void Win::LiftAll() {
    int cx = 0;
    int cy = 0;
    Console->GetCursorPos(cx, cy);
    bool cursorTaken = false;
    // A copy: hiding changes nothing in the order, but the top one goes first.
    const std::vector<Win*> windows = WindowStack();
    for (size_t i = windows.size(); i-- > 0;) {
        Win* window = windows[i];
        if (window->hidden) {
            continue;
        }
        if (!cursorTaken && cx >= window->left && cx <= window->right && cy >= window->top && cy <= window->bottom) {
            cursorTaken = true;
            window->holdsCursor = 1;
            LiftedCursorX = cx - window->left;
            LiftedCursorY = cy - window->top;
        }
        window->SetHidden(true);
        // lifted marks the window for PlaceLiftedAgain; a window that was already hidden is
        // skipped and is not marked.
        window->lifted = 1;
    }
}

// Lays back only windows that are lifted and whose serial is below madeBefore. Walking the list
// bottom first, each one is moved to the top in turn, so the old order is kept.
void Win::PlaceLiftedAgain(uint64_t madeBefore) {
    // A copy: each one placed again goes to the top, so they keep their order.
    const std::vector<Win*> windows = WindowStack();
    for (Win* window : windows) {
        if (window->lifted && window->serial < madeBefore) {
            window->PlaceAgain();
        }
    }
}

// Expects a hidden window, so savedCells holds its own image, body and old shadow, as SetHidden
// left it. Places the window again for the current screen, shifts the origin by as much as the
// corner moved, saves what now lies under the new area, puts the old body back and draws a fresh
// shadow over the new surroundings.
void Win::PlaceAgain() {
    int oldWidth = 0;
    int oldHeight = 0;
    SaveWidth(oldWidth, oldHeight);
    const int oldLeft = left;
    const int oldTop = top;
    const int oldBodyWidth = right - left + 1;
    const int oldBodyHeight = bottom - top + 1;
    TCell* own = savedCells;
    Place();
    originX += left - oldLeft;
    originY += top - oldTop;
    int w = 0;
    int h = 0;
    SaveWidth(w, h);
    savedCells = Console->SaveRect(left, top, w, h);
    // The window's own cells, without the old shadow; where the window grew
    // (cut at an edge before), blanks in its attribute.
    const int bodyWidth = right - left + 1;
    const int bodyHeight = bottom - top + 1;
    if (bodyWidth > 0 && bodyHeight > 0) {
        std::vector<TCell> body(static_cast<size_t>(bodyWidth) * static_cast<size_t>(bodyHeight),
                                TCell{' ', attribute});
        for (int row = 0; row < bodyHeight && row < oldBodyHeight; ++row) {
            for (int column = 0; column < bodyWidth && column < oldBodyWidth; ++column) {
                // Rows of own are oldWidth wide, shadow columns included. Copying only the old
                // body's rows and columns leaves the old shadow out, and a smaller window cuts the
                // body at its right and bottom.
                body[static_cast<size_t>(row * bodyWidth + column)] = own[row * oldWidth + column];
            }
        }
        Console->PutCellRect(left, top, bodyWidth, bodyHeight, body.data());
    }
    delete[] own;
    if (shadow) {
        DrawShadow();
    }
    hidden = 0;
    lifted = 0;
    // Laid back, the window lies over every other window, as when SetHidden shows it.
    RemoveFromStack(this);
    WindowStack().push_back(this);
    if (holdsCursor) {
        holdsCursor = 0;
        // Clamped because the window may have moved so that the old offset falls off the screen.
        Console->SetCursorPos(Clamp(left + LiftedCursorX, 0, ScreenColumns - 1),
                              Clamp(top + LiftedCursorY, 0, ScreenRows - 1));
    }
}

// A hidden window's saved cells are its own image, not the screen under it, so they are only
// freed.
Win::~Win() {
    RemoveFromStack(this);
    if (!hidden) {
        int w = 0;
        int h = 0;
        SaveWidth(w, h);
        Console->PutCellRect(left, top, w, h, savedCells);
    }
    delete[] savedCells;
}

// E.g. a window over columns 10 to 49 and rows 5 to 14, with a shadow, saves 42 by 11 cells.
void Win::SaveWidth(int& w, int& h) const {
    w = right - left + 1 + 2 * shadow;
    h = bottom - top + 1 + shadow;
}

// Showing and hiding are the same swap: the cells now on screen go into the buffer and the buffer
// goes onto the screen. A shown window therefore holds what lies beneath it, and a hidden one
// holds its own image. A call that does not change the state does nothing.
void Win::SetHidden(bool hide) {
    if ((hidden != 0) == hide) {
        return;
    }
    int w = 0;
    int h = 0;
    SaveWidth(w, h);
    TCell* current = Console->SaveRect(left, top, w, h);
    Console->PutCellRect(left, top, w, h, savedCells);
    delete[] savedCells;
    savedCells = current;
    hidden = hide ? 1 : 0;
    if (!hide) {
        // Shown again, it lies over every window there is.
        RemoveFromStack(this);
        WindowStack().push_back(this);
    }
}

// x and y count from the window's corner, frame included, not from the current origin.
void Win::SetOrigin(int x, int y) {
    originX = left + x;
    originY = top + y;
}

// The window's cursor is kept even off screen; the console cursor moves only when the point lies
// on the screen.
void Win::GotoXY(int x, int y) {
    cursorX = x;
    cursorY = y;
    int sx = originX + x;
    int sy = originY + y;
    if (sx >= 0 && sy >= 0 && sx < ScreenColumns && sy < ScreenRows) {
        Console->SetCursorPos(sx, sy);
    }
}

// Converts x and y to client coordinates in every case; the result tells whether the screen point
// lay in the window's body, frame included and shadow excluded.
bool Win::ScreenToClient(int& x, int& y) const {
    bool inside = x >= left && x <= right && y >= top && y <= bottom;
    x -= originX;
    y -= originY;
    return inside;
}

// A run that starts left of the screen is cut to its visible part; a row off the screen, or a
// start right of it, writes nothing.
void Win::PutScreenCells(int sx, int sy, const CellString& cells) {
    if (sy < 0 || sy >= ScreenRows || sx >= ScreenColumns) {
        return;
    }
    if (sx < 0) {
        if (-sx >= cells.Length()) {
            return;
        }
        Output(0, sy, cells.Mid(-sx, -1));
    } else {
        Output(sx, sy, cells);
    }
}

// Only windows after this one in the list are offered to f, and only those for which LiesOver
// holds; a window not in the list offers none.
template <class F>
bool Win::AnyWindowOver(F f) const {
    bool later = false;
    for (Win* window : WindowStack()) {
        if (window == this) {
            later = true;
        } else if (later && window->LiesOver() && f(window)) {
            return true;
        }
    }
    return false;
}

// True when a later window's saved area, shadow included, meets the w by h rectangle at sx, sy;
// the writers go straight to the console only when this is false.
bool Win::Covered(int sx, int sy, int w, int h) const {
    return AnyWindowOver([&](const Win* window) {
        int savedWidth = 0;
        int savedHeight = 0;
        window->SaveWidth(savedWidth, savedHeight);
        return Overlaps(sx, sx + w - 1, window->left, window->left + savedWidth - 1) &&
               Overlaps(sy, sy + h - 1, window->top, window->top + savedHeight - 1);
    });
}

// Points into the saved buffer at screen cell sx, sy, or returns null when there is no buffer or
// the cell is outside the saved area; body and shaded are set only when a pointer is returned.
TCell* Win::SavedCellAt(int sx, int sy, bool& body, bool& shaded) {
    int w = 0;
    int h = 0;
    SaveWidth(w, h);
    const int cx = sx - left;
    const int cy = sy - top;
    if (savedCells == nullptr || cx < 0 || cy < 0 || cx >= w || cy >= h) {
        return nullptr;
    }
    body = sx <= right && sy <= bottom;
    // The shadow: the row below from two columns in, and the two columns
    // beside from one row down; the corners of the saved area stay bright.
    shaded = shadow && !body && ((sy == bottom + 1 && sx >= left + 2) || (sx > right && sy > top && sy <= bottom));
    return savedCells + cy * w + cx;
}

// Windows are visited bottom first. Each one whose saved area holds the cell stores it, and a
// shadow dims cell in place for the windows above and for the screen. The walk stops at the first
// window whose body holds the cell, and the result is true only when none did.
bool Win::PassUnderLaterWindows(int sx, int sy, TCell& cell) const {
    // The lowest window that covers the cell keeps it; a shadow or a corner
    // of a saved area keeps it and passes it on to the windows above, as the
    // screen shows it there.
    const bool kept = AnyWindowOver([&](Win* window) {
        bool body = false;
        bool shaded = false;
        TCell* saved = window->SavedCellAt(sx, sy, body, shaded);
        if (saved == nullptr) {
            return false;
        }
        *saved = cell;
        if (shaded) {
            cell.attribute = DimAttribute(cell.attribute);
        }
        return body;
    });
    return !kept;
}

// Every cell goes through PassUnderLaterWindows, so buffers are updated even for cells that never
// show. Visible cells are gathered into runs of adjacent columns, one console call each; a hidden
// cell ends the run, and a zero character ends the loop.
void Win::Output(int sx, int sy, const CellString& cells) {
    if (!Covered(sx, sy, cells.Length(), 1)) {
        Console->WriteCells(sx, sy, cells);
        return;
    }
    // The cells that show go out in runs between the covered ones.
    CellString run;
    int runStart = sx;
    const TCell* data = cells.Data();
    for (int i = 0; i < cells.Length() && data[i].character != 0; ++i) {
        TCell cell = data[i];
        if (PassUnderLaterWindows(sx + i, sy, cell)) {
            if (run.Length() == 0) {
                runStart = sx + i;
            }
            run += cell;
        } else if (run.Length() > 0) {
            Console->WriteCells(runStart, sy, run);
            run = CellString();
        }
    }
    if (run.Length() > 0) {
        Console->WriteCells(runStart, sy, run);
    }
}

void Win::WriteText(int x, int y, const char* text, uint8_t attr) {
    const int length = static_cast<int>(std::strlen(text));
    int sx = originX + x;
    const int sy = originY + y;
    // The window's cursor moves past the whole text even when part or all of it is clipped.
    cursorX = x + length;
    cursorY = y;
    if (sy < 0 || sy >= ScreenRows || sx >= ScreenColumns || sx + length <= 0) {
        return;
    }
    if (sx < 0) {
        // Skips the characters that lie left of the screen.
        text -= sx;
        sx = 0;
    }
    if (Covered(sx, sy, length, 1)) {
        // As the console reads 8-bit text.
        Output(sx, sy, CellString(Westring(text, CP_ACP).Data(), attr));
        return;
    }
    Console->WriteText(sx, sy, text, attr);
}

void Win::WriteWide(int x, int y, const Westring& text, uint8_t attr) {
    int sx = originX + x;
    const int sy = originY + y;
    cursorX = x + text.Length();
    cursorY = y;
    if (sy < 0 || sy >= ScreenRows || sx >= ScreenColumns || sx + text.Length() <= 0) {
        return;
    }
    // Same clipping as WriteText, done with Mid on the wide text.
    const Westring shown = sx < 0 ? text.Mid(-sx, text.Length() + sx) : text;
    sx = sx < 0 ? 0 : sx;
    if (Covered(sx, sy, shown.Length(), 1)) {
        Output(sx, sy, CellString(shown.Data(), attr));
    } else {
        Console->WriteWideText(sx, sy, shown, attr);
    }
}

void Win::WriteCentred(int y, const char* text, uint8_t attr) {
    // E.g. a client 40 wide and a 10-character text start at column 15; a text wider than the
    // client starts left of it and is clipped by WriteText.
    WriteText((ClientWidth() - static_cast<int>(std::strlen(text))) / 2, y, text, attr);
}

void Win::WriteWideCentred(int y, const Westring& text, uint8_t attr) {
    WriteWide((ClientWidth() - text.Length()) / 2, y, text, attr);
}

void Win::WriteRight(int x, int y, const char* text, uint8_t attr) {
    WriteText(x - static_cast<int>(std::strlen(text)), y, text, attr);
}

// After the text, recolours one cell for each character of keys: the first place in text of the
// key's lower-case form, or else its upper-case form, per the locale tables. E.g. key 'f' in
// "File" finds no 'f' and marks the 'F'.
void Win::WriteHotKeyText(int x, int y, const char* text, const char* keys, uint8_t attr) {
    WriteText(x, y, text, attr);
    const int sy = originY + y;
    if (sy < 0 || sy >= ScreenRows) {
        return;
    }
    const uint8_t hot = HotKeyAttribute(attr);
    for (const char* k = keys; *k; ++k) {
        unsigned char key = static_cast<unsigned char>(*k);
        const char* found = std::strchr(text, static_cast<char>(LocaleLowerTable[key]));
        if (!found) {
            found = std::strchr(text, static_cast<char>(LocaleUpperTable[key]));
        }
        if (!found) {
            continue;
        }
        int sx = originX + x + static_cast<int>(found - text);
        if (sx < 0 || sx >= ScreenColumns) {
            continue;
        }
        // When uncovered only the attribute changes; when covered the character is written again
        // with the hot attribute through Output, so later windows' buffers get it too.
        if (Covered(sx, sy, 1, 1)) {
            CellString one;
            one += TCell{static_cast<char32_t>(static_cast<unsigned char>(*found)), hot};
            Output(sx, sy, one);
        } else {
            Console->SetAttributes(sx, sy, 1, hot);
        }
    }
}

void Win::WriteCells(int x, int y, const TCell* cells) {
    CellString line;
    line.AppendCells(cells, -1);
    WriteAttrString(x, y, line);
}

void Win::WriteAttrString(int x, int y, const CellString& cells) {
    PutScreenCells(originX + x, originY + y, cells);
    // The cursor ends after the cells whether or not they were clipped.
    cursorX = x + cells.Length();
    cursorY = y;
}

// One console call when the whole rectangle is on screen, uncovered and filled by the cells.
// Otherwise rows of w cells go one by one through the clipping and covering path, and the first
// row the cells cannot fill stops the loop.
void Win::PutCellRect(int x, int y, int w, int h, const CellString& cells) {
    if (w <= 0 || h <= 0) {
        return;
    }
    int sx = originX + x;
    int sy = originY + y;
    bool inside = sx >= 0 && sy >= 0 && sx + w <= ScreenColumns && sy + h <= ScreenRows;
    if (inside && cells.Length() >= w * h && !Covered(sx, sy, w, h)) {
        Console->PutCellRect(sx, sy, w, h, cells.Data());
        return;
    }
    // Row by row, each clipped to the screen, and only as far as the cells go.
    for (int row = 0; row < h && (row + 1) * w <= cells.Length(); ++row) {
        PutScreenCells(sx, sy + row, cells.Mid(row * w, w));
    }
}

// Breaks at the last blank that fits, or mid-word when there is none, in the window's attribute; x
// applies only to the first row. E.g. client 20 wide, x 0: room is 19, the first 20 characters are
// searched, and a blank at index 12 gives a 12-character line; spaces, tabs and line ends after
// the break are skipped.
void Win::WriteWrapped(int x, int y, const Westring& text) {
    const int last = ClientWidth() - 1;
    int start = x;
    int row = y;
    Westring rest = text;
    while (!rest.IsEmpty()) {
        // A line needs room for at least one character, or nothing would ever
        // be taken off the text.
        int room = last - start;
        if (room < 1) {
            room = 1;
        }
        Westring piece = rest.Left(room + 1);
        if (rest.Length() > room) {
            int blank = piece.FindLast(' ');
            piece = blank >= 0 ? piece.Left(blank) : piece.Left(room);
        }
        WriteWide(start, row, piece, attribute);
        ++row;
        start = 0;
        int drop = piece.Length();
        while (drop < rest.Length() && IsBlank(rest[drop])) {
            ++drop;
        }
        rest = drop < rest.Length() ? rest.Mid(drop, rest.Length() - drop) : Westring();
    }
}

void Win::WriteWrappedText(int x, int y, const char* utf8) {
    WriteWrapped(x, y, Westring(utf8));
}

void Win::ClearToEol(uint8_t attr) {
    // Runs from the cursor to the right edge, stopping before a frame column. E.g. right 49,
    // framed, originX 11, cursorX 5: sx 16 and n 33, covering columns 16 to 48.
    int n = right - originX - cursorX + 1 - (frame ? 1 : 0);
    int sx = originX + cursorX;
    int sy = originY + cursorY;
    if (n <= 0 || sy < 0 || sy >= ScreenRows) {
        return;
    }
    if (sx < 0) {
        n += sx;
        sx = 0;
    }
    if (sx + n > ScreenColumns) {
        n = ScreenColumns - sx;
    }
    if (n <= 0) {
        return;
    }
    if (Covered(sx, sy, n, 1)) {
        Output(sx, sy, Blanks(n, attr));
    } else {
        Console->FillRect(sx, sy, n, 1, attr);
    }
}

void Win::ClearRows(int topRows, int bottomRows) {
    // Clears every client row except topRows at the top and bottomRows at the bottom, cut to the
    // screen's rows.
    int first = originY + topRows;
    int last = originY + ClientHeight() - 1 - bottomRows;
    first = first < 0 ? 0 : first;
    last = last >= ScreenRows ? ScreenRows - 1 : last;
    int width = ClientWidth();
    if (last < first || width <= 0) {
        return;
    }
    if (!Covered(originX, first, width, last - first + 1)) {
        Console->FillRect(originX, first, width, last - first + 1, attribute);
        return;
    }
    // Covered, each row goes through PutScreenCells, so later windows keep the blanks in their
    // buffers.
    for (int row = first; row <= last; ++row) {
        PutScreenCells(originX, row, Blanks(width, attribute));
    }
}

void Win::Scroll(int x, int y, int w, int h, int n) {
    if (w <= 0 || h <= 0) {
        return;
    }
    // Positive n scrolls up; any other n scrolls down by -n, blanking with the window's attribute;
    // the console is written directly, with no check for later windows.
    if (n > 0) {
        Console->ScrollUp(originX + x, originY + y, w, h, n, attribute);
    } else {
        Console->ScrollDown(originX + x, originY + y, w, h, -n, attribute);
    }
}

void Win::DimCells(CellString& cells) {
    TCell* c = cells.Data();
    for (int i = 0; i < cells.Length(); ++i) {
        c[i].attribute = DimAttribute(c[i].attribute);
    }
}

void Win::DrawShadow() {
    // The row below the window, two columns to the right, then the two
    // columns beside it.
    struct TStrip {
        int x, y, w, h;
    } strips[] = {
        {left + 2, bottom + 1, right - left + 1, 1},
        {right + 1, top + 1, 2, bottom - top},
    };
    for (const TStrip& s : strips) {
        // A window one row high has no side strip (h is 0). Both strips lie inside the saved area,
        // so the destructor undoes the dimming.
        if (s.w <= 0 || s.h <= 0) {
            continue;
        }
        CellString cells;
        Console->CopyRect(cells, s.x, s.y, s.w, s.h);
        DimCells(cells);
        Console->PutCellRect(s.x, s.y, s.w, s.h, cells.Data());
    }
}

void Win::DrawFrame(uint8_t frameAttr) {
    // Draws at the window's corner and then moves the origin one cell in, so client coordinates
    // start inside the frame. A window smaller than 2 by 2 gets no frame but still gets the moved
    // origin, and drawing through WriteWide lets the frame pass under later windows.
    originX = left;
    originY = top;
    const int w = right - left + 1;
    const int h = bottom - top + 1;
    if (w >= 2 && h >= 2) {
        Westring inner = RepeatChar32(FrameHorizontal, w - 2);
        Westring topLine;
        topLine.AppendChar(FrameTopLeft);
        topLine += inner;
        topLine.AppendChar(FrameTopRight);
        WriteWide(0, 0, topLine, frameAttr);
        Westring side;
        side.AppendChar(FrameVertical);
        for (int row = 1; row < h - 1; ++row) {
            WriteWide(0, row, side, frameAttr);
            WriteWide(w - 1, row, side, frameAttr);
        }
        Westring bottomLine;
        bottomLine.AppendChar(FrameBottomLeft);
        bottomLine += inner;
        bottomLine.AppendChar(FrameBottomRight);
        WriteWide(0, h - 1, bottomLine, frameAttr);
    }
    originX = left + 1;
    originY = top + 1;
}
