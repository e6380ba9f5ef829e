// The editor's text model: the lines and the line buffer, drawing with syntax
// colours and the block highlight, cursor movement and the edits that change
// the line list.
#include <cwctype>

#include "viewedit/Editor.h"

#include "app/settings/Colours.h"
#include "app/settings/Config.h"
#include "base/strings/CaseTable.h"
#include "base/strings/ConsoleCodePage.h"
#include "base/strings/MixedCase.h"
#include "base/strings/WordChars.h"
#include "console/Console.h"
#include "console/ScreenSize.h"
#include "ui/Clipboard.h"
#include "viewedit/UnsavableCharacters.h"

namespace {

// Any configured tab width outside 1 to 8 falls back to 8.
int TabWidth() {
    return Config.TabWidth >= 1 && Config.TabWidth <= 8 ? Config.TabWidth : 8;
}

// A tab moves to the next multiple of the tab width, and every other character takes one column;
// with width 8, column 3 goes to 8 and column 8 goes to 16.
int NextColumn(int column, char32_t c) {
    if (c == '\t') {
        int tab = TabWidth();
        return column + tab - column % tab;
    }
    return column + 1;
}

bool IsBlank(char32_t c) {
    return c == ' ' || c == '\t';
}
// Unlike IsBlank, this also counts the control characters 9 to 13 (tab, line feed, vertical tab,
// form feed, carriage return), as C's isspace does.
bool IsCSpace(char32_t c) {
    return c == ' ' || (c >= 9 && c <= 13);
}

// Where block highlights stop on a line that goes on past the screen.
const int HighlightToEnd = 100000;

}  // namespace

// A negative n measures up to the terminator; a positive n still stops early at the terminator.
// For "a\tb" with tab width 8 the columns run 1, 8, 9, so the width is 9.
int EditorDisplayWidth(const char32_t* text, int n) {
    int column = 0;
    for (int i = 0; (n < 0 || i < n) && text[i]; i++)
        column = NextColumn(column, text[i]);
    return column;
}

// Maps the screen column cursorX + scroll to a character index. A column inside a tab snaps
// cursorX back to the tab's first column and returns the tab's index: for "\tx", scroll 0 and
// cursorX 3, the tab spans 0 to 8, so cursorX becomes 0 and the result is 0. A column past the
// text returns the length and leaves cursorX unchanged.
int ColumnToIndex(const char32_t* text, int& cursorX, int scroll) {
    const int wanted = cursorX + scroll;
    if (wanted <= 0)
        return 0;
    int column = 0;
    int i = 0;
    for (; text[i]; i++) {
        int start = column;
        column = NextColumn(column, text[i]);
        if (column == wanted)
            return i + 1;
        if (column > wanted) {
            cursorX = start - scroll;
            return i;
        }
    }
    return i;
}

void SplitUtf8TextIntoLines(const char* text, WestringStore& store) {
    SplitTextIntoLines(Westring(text), store);
}

// The line end of a line that gets one: the file's, or the system's when
// the file's lines end in different ways.
uint32_t QVEditor::FileLineEnd() const {
    return uint32_t(lineEndMode < CTextFile::LineEndMixed ? lineEndMode : CTextFile::NewTextLineEnd());
}

// Rows below 4 are raised to 4 and a zero or negative width falls back to 80. The window is only
// created when a console exists, so drawWindow can be null, and every drawing step below checks it
// first.
QVEditor::QVEditor()
    : lines(&pool), buffer(MaxLineUnits + 1), drawWindow(nullptr), currentLine(0), scroll(0), cursorIndex(0),
      topLine(0), cursorRow(0), cursorX(0), wantedColumn(-1), lineWidth(0), lineLength(0), viewMoved(0), modified(0),
      redraw(1), lastEvent(), block(), selectionMode(0), newFile(0), readOnly(0), savedPoint(0), byteOrderMark(0),
      encoding(CTextFile::EncodingUtf8), lineEndMode(CTextFile::NewTextLineEnd()),
      codePage(int32_t(GetFallbackCodePage())), loadTime(), loadSize(-1), literalMode(0), rows(ScreenRows),
      columns(ScreenColumns), mouseBarKey(0), leaving(false), storeOnLeave(false) {
    if (rows < 4)
        rows = 4;
    if (columns < 1)
        columns = 80;
    if (Console) {
        window.reset(new Win(0, 0, columns - 1, rows - 1, ColourOf(ColourFileViewer), -1, 1));
        window->SetOrigin(0, 1);
    }
    drawWindow = window.get();
    for (TBookmark& mark : bookmarks)
        mark = {-1, 0};
    ResetUndoItem();
}

// The window is released before the text file is closed.
QVEditor::~QVEditor() {
    window.reset();
    textFile.Close();
}

// Leaves one empty, unterminated line rather than none, so lines.At(currentLine) is valid after a
// reset.
void QVEditor::ResetDocument() {
    lines.RemoveAll();
    pool.Reset();
    lines.AddLine(U"", CTextFile::LineEndNone);
    currentLine = 0;
    buffer.Clear();
}

// The current line is read from the buffer, because its record is stale until StoreBuffer runs. A
// line out of range gives empty text.
Westring QVEditor::LineText(int line) const {
    if (line == currentLine)
        return buffer;
    QVEditorLine* record = lines.At(line);
    return record ? record->Text() : Westring();
}

int QVEditor::LineLength(int line) const {
    if (line == currentLine)
        return buffer.Length();
    QVEditorLine* record = lines.At(line);
    return record ? record->Length() : 0;
}

// Copies the buffer into its record. Anything that reads records directly, or reloads the buffer,
// must call this first or the unsaved edits are lost.
void QVEditor::StoreBuffer() {
    if (currentLine >= 0 && currentLine < lines.Count())
        lines.ReplaceText(currentLine, buffer.Data(), buffer.Length());
}

// Loads the buffer from the cursor's line, clamped into the document, without storing the old
// buffer. Callers store first, as CommitLine does.
void QVEditor::Refetch() {
    int line = CursorLine();
    if (line >= lines.Count())
        line = lines.Count() - 1;
    if (line < 0)
        line = 0;
    currentLine = line;
    QVEditorLine* record = lines.At(line);
    buffer = record ? record->Text() : Westring();
    lineLength = buffer.Length();
    lineWidth = EditorDisplayWidth(buffer.Data());
}

// Stores the edited line, loads the cursor's new line if it changed, and converts the screen
// column back into an index; this can move cursorX onto the start of a tab.
void QVEditor::CommitLine() {
    StoreBuffer();
    if (CursorLine() != currentLine)
        Refetch();
    cursorIndex = ColumnToIndex(buffer.Data(), cursorX, scroll);
}

// Colouring advances the highlighter's state stack, so lines must be drawn in document order from
// a known state. The cells are padded with spaces to scroll + columns so the visible slice is
// always full width; the returned value is the unpadded width.
int QVEditor::DrawLine(int row, int line, const char32_t* text) {
    Westring own;
    if (!text) {
        own = LineText(line);
        text = own.Data();
    }
    const uint8_t plain = ColourOf(ColourFileViewer);
    highlighter.ColourLine(text, cells);
    const int width = cells.Length();
    while (cells.Length() < scroll + columns)
        cells += TCell{' ', plain};
    // Block ends are indexes, turned into display columns here. A line inside the block is
    // highlighted to HighlightToEnd; for "\tab" with a start index of 2, the highlight begins at
    // column 9.
    if (block.marked && line >= block.startLine && line <= block.endLine) {
        int from = 0;
        int to = HighlightToEnd;
        if (line == block.startLine)
            from = EditorDisplayWidth(text, block.startIndex);
        if (line == block.endLine)
            to = EditorDisplayWidth(text, block.endIndex);
        const uint8_t highlight = ColourOf(ColourHighlight);
        TCell* cell = cells.Data();
        // Starts at the larger of the block start and the scroll column and stops at the right
        // edge, which the padding above keeps inside the cells.
        for (int c = from > scroll ? from : scroll; c < to && c < scroll + columns; c++)
            cell[c].attribute = highlight;
    }
    if (drawWindow)
        drawWindow->WriteAttrString(0, row, cells.Mid(scroll, columns));
    return width;
}

// Restores the state saved for topLine and colours the lines between topLine and line without
// drawing them, so the state is right when line is drawn. Then it draws from line to the bottom of
// the window. A non-null text replaces the stored text of the first drawn line only, for a buffer
// that has not yet been stored.
void QVEditor::DrawFromLine(int line, const char32_t* text) {
    highlighter.stack.Copy(topState);
    if (highlighter.loaded) {
        CellString scratch;
        for (int i = topLine; i < line; i++)
            highlighter.ColourLine(LineText(i).Data(), scratch);
    }
    for (int i = line; i < lines.Count() && i - topLine < TextRows(); i++) {
        if (i < topLine)
            continue;
        int width = DrawLine(i - topLine, i, i == line ? text : nullptr);
        if (i == currentLine)
            lineWidth = width;
    }
}

// Rebuilds the colour state from an empty stack by replaying at most TopStateLines lines above
// topLine; a construct opened further up than that is not seen.
void QVEditor::ComputeTopState() {
    highlighter.stack.Clear();
    if (highlighter.loaded) {
        CellString scratch;
        int from = topLine - TopStateLines;
        for (int i = from < 0 ? 0 : from; i < topLine; i++)
            highlighter.ColourLine(LineText(i).Data(), scratch);
    }
    // Saved for DrawFromLine and for the one-line steps in CursorDown.
    topState.Copy(highlighter.stack);
}

void QVEditor::RedrawAll() {
    ComputeTopState();
    for (int r = 0; r < TextRows(); r++) {
        int line = topLine + r;
        if (line < lines.Count()) {
            int width = DrawLine(r, line);
            if (line == currentLine)
                lineWidth = width;
        } else if (drawWindow) {
            drawWindow->GotoXY(0, r);
            drawWindow->ClearToEol(ColourOf(ColourFileViewer));
        }
    }
}

void QVEditor::GotoPosition(int index, int line) {
    if (line >= lines.Count())
        line = lines.Count() - 1;
    if (line < 0)
        line = 0;
    if (line < topLine) {
        topLine = line;
        redraw = 1;
    } else if (line >= topLine + TextRows()) {
        topLine = line - rows + 3;
        redraw = 1;
    }
    cursorRow = line - topLine;
    if (line != currentLine) {
        if (wantedColumn == -1)
            wantedColumn = cursorX + scroll;
        CommitLine();
    }
    if (index < 0)
        index = 0;
    if (index > MaxLineUnits)
        index = MaxLineUnits;
    // An index past the text pads the buffer out to it, and the record's trim flag is set so that
    // padding can be dropped.
    if (buffer.Length() < index) {
        buffer = buffer.Pad(index);
        lines.At(currentLine)->trim = 1;
    }
    cursorIndex = index;
    cursorX = EditorDisplayWidth(buffer.Data(), index) - scroll;
    wantedColumn = -1;
    lineLength = buffer.Length();
}

// wantedColumn keeps the column across short lines. The first vertical move records it and later
// ones restore it, while horizontal moves reset it to -1. On the last text row the window scrolls
// up one row instead of moving the cursor.
void QVEditor::CursorDown() {
    if (CursorLine() >= lines.Count() - 1)
        return;
    if (wantedColumn == -1)
        wantedColumn = cursorX + scroll;
    else
        cursorX = wantedColumn - scroll;
    if (cursorRow < rows - 3) {
        cursorRow++;
    } else {
        // When a full redraw is pending, the scroll and the drawing are skipped; only the state
        // and topLine are updated.
        if (drawWindow && !redraw)
            drawWindow->Scroll(0, 0, columns, TextRows(), 1);
        // The old top line leaves the window: its colours carry into the new one.
        highlighter.stack.Copy(topState);
        if (highlighter.loaded) {
            CellString scratch;
            highlighter.ColourLine(LineText(topLine).Data(), scratch);
        }
        topState.Copy(highlighter.stack);
        topLine++;
        if (!redraw)
            DrawFromLine(topLine + rows - 3);
    }
    CommitLine();
}

// At the top row the window scrolls down. The colour state cannot be run backwards, so it is
// rebuilt for the new top line and the whole window is drawn again from there.
void QVEditor::CursorUp() {
    if (cursorRow > 0) {
        cursorRow--;
    } else if (topLine > 0) {
        if (drawWindow && !redraw)
            drawWindow->Scroll(0, 0, columns, TextRows(), -1);
        topLine--;
        ComputeTopState();
        if (!redraw)
            DrawFromLine(topLine);
    } else {
        return;
    }
    if (wantedColumn == -1)
        wantedColumn = cursorX + scroll;
    else
        cursorX = wantedColumn - scroll;
    CommitLine();
}

// At column 0 the cursor wraps to the end of the previous line. Otherwise index and column step
// back together. Landing on a tab snaps the column to the tab's start: in "\tx" with the cursor at
// column 8, index 1, the cursor moves to index 0 and column 0.
void QVEditor::CursorLeft() {
    wantedColumn = -1;
    if (cursorX + scroll <= 0) {
        if (CursorLine() > 0) {
            int line = CursorLine() - 1;
            GotoPosition(LineLength(line), line);
        }
        return;
    }
    cursorX--;
    if (cursorIndex > 0)
        cursorIndex--;
    if (cursorIndex < buffer.Length() && buffer[cursorIndex] == '\t')
        cursorX = EditorDisplayWidth(buffer.Data(), cursorIndex) - scroll;
}

// Inside the text, the cursor steps over one character, and a tab jumps to the next tab stop. At
// or past the text's width it wraps to column 0 of the next line; setting cursorX to -scroll first
// makes CursorDown record and commit column 0. On the last line nothing happens.
void QVEditor::CursorRight() {
    wantedColumn = -1;
    int width = EditorDisplayWidth(buffer.Data());
    if (cursorX + scroll < width) {
        int column = EditorDisplayWidth(buffer.Data(), cursorIndex);
        if (cursorIndex < buffer.Length())
            column = NextColumn(column, buffer[cursorIndex]);
        cursorIndex++;
        cursorX = column - scroll;
    } else if (CursorLine() < lines.Count() - 1) {
        cursorX = -scroll;
        CursorDown();
    }
}

// Shifts scrollColumn in steps of 4 until the region's end column fits, then until its start
// column does, so the start wins when both cannot fit. With 80 columns, an end at column 90 and a
// scroll of 0, the scroll goes 4, 8, 12, leaving the end at 78. The cursor's screen column is
// recomputed against the new scroll.
void QVEditor::MakeColumnVisible(int& scrollColumn, const TEditorBlock& visible) {
    const int before = scrollColumn;
    int a = EditorDisplayWidth(LineText(visible.startLine).Data(), visible.startIndex);
    int b = EditorDisplayWidth(LineText(visible.endLine).Data(), visible.endIndex);
    while (b - scrollColumn >= columns)
        scrollColumn += 4;
    while (a - scrollColumn < 0)
        scrollColumn -= 4;
    if (scrollColumn < 0)
        scrollColumn = 0;
    cursorX = EditorDisplayWidth(buffer.Data(), cursorIndex) - scrollColumn;
    if (scrollColumn != before)
        redraw = 1;
}

// Walks up from the cursor's line to the first line that has more than white space. On the
// cursor's own line, that line counts only when the cursor stands right of its indent, or off
// column 0 when there is no indent. Returns the indent's unit count and display width and the
// whole line's text; the caller takes the indent from its left end.
bool QVEditor::FindIndent(int& units, int& width, Westring& text) {
    const int cursorColumn = cursorX + scroll;
    for (int line = CursorLine(); line >= 0; line--) {
        const Westring lineText = LineText(line);
        const char32_t* t = lineText.Data();
        int n = 0;
        while (t[n] && IsCSpace(t[n]))
            n++;
        int w = EditorDisplayWidth(t, n);
        bool qualifies = t[n] != 0;
        if (qualifies && line == currentLine)
            qualifies = w == 0 ? cursorColumn != 0 : cursorColumn > w;
        if (qualifies) {
            units = n;
            width = w;
            text = t;
            return true;
        }
    }
    units = 0;
    width = 0;
    return false;
}

// Breaks the current line at the cursor. With auto-indent, the new line starts with the found
// indent. Blanks just after the cut stay on the old line, but the new line starts after them, and
// their UTF-8 text goes into the pending undo item. If the new line would be too long, or the
// insert fails, nothing changes.
void QVEditor::SplitLine(bool autoIndent) {
    int units = 0, width = 0;
    Westring indentFrom;
    bool indent = Config.AutoIndent && autoIndent && FindIndent(units, width, indentFrom);
    int cut = cursorIndex > buffer.Length() ? buffer.Length() : cursorIndex;
    int rightStart = cut;
    if (indent) {
        while (rightStart < buffer.Length() && IsBlank(buffer[rightStart]))
            rightStart++;
        if (rightStart > cut) {
            Westring skipped = buffer.Mid(cut, rightStart - cut);
            skipped.ToUtf8(undoItem.text);
            undoItem.lineCount = 1;
        }
    }
    Westring newText = indent ? indentFrom.Left(units) : Westring();
    newText += buffer.Mid(rightStart, buffer.Length() - rightStart);
    QVEditorLine* current = lines.At(currentLine);
    if (newText.Length() > MaxLineUnits)
        return;
    if (!lines.InsertLine(currentLine + 1, newText.Data(), current))
        return;
    // The record pointer is fetched again after the insert instead of reusing the earlier one.
    current = lines.At(currentLine);
    if (indent && units > 0)
        lines.At(currentLine + 1)->trim = 1;
    // Splitting the last, unterminated line gives it a line end: the line above's, or the file's
    // when there is no line above or the line above has none. The new last line becomes
    // unterminated.
    if (current->lineEnd == CTextFile::LineEndNone) {
        current->lineEnd = currentLine > 0 ? lines.At(currentLine - 1)->lineEnd : FileLineEnd();
        if (current->lineEnd == CTextFile::LineEndNone)
            current->lineEnd = FileLineEnd();
        lines.At(currentLine + 1)->lineEnd = CTextFile::LineEndNone;
    }
    buffer = buffer.Left(rightStart == cut ? cut : rightStart);
    // The skipped white space stays on the line, where the trim flag drops it.
    if (buffer.Length() > 0 && IsBlank(buffer[buffer.Length() - 1]))
        current->trim = 1;
    StoreBuffer();
    // The rows below the cursor move down one, and the window is drawn again from the split line.
    if (!redraw) {
        if (cursorRow < rows - 3 && drawWindow)
            drawWindow->Scroll(0, cursorRow + 1, columns, TextRows() - cursorRow - 1, -1);
        DrawFromLine(currentLine, buffer.Data());
    }
    modified = 1;
    lastEvent.shiftState = 0;
    // A following vertical move uses this to put the cursor at the indent's column on the new
    // line.
    wantedColumn = width;
}

// Backspace first moves left, possibly to the end of the previous line, then deletes forward at
// the new position, which is recorded as the undo position. A forward delete removes one unit and
// adds its UTF-8 to the undo text. At or past the line's end, it joins the next line instead.
// Nothing is deleted or pushed to undo at the end of the last line, or when the joined line would
// be too long.
void QVEditor::DeleteChar(bool backward) {
    if (backward) {
        if (cursorX + scroll <= 0 && CursorLine() == 0)
            return;
        CursorLeft();
        if (CursorLine() != currentLine)
            CommitLine();
        undoItem.positionIndex = undoItem.regionStartIndex = undoItem.regionEndIndex = cursorIndex;
        undoItem.positionLine = undoItem.regionStartLine = undoItem.regionEndLine = CursorLine();
    }
    const int width = EditorDisplayWidth(buffer.Data());
    if (cursorX + scroll < width && cursorIndex < buffer.Length()) {
        Westring removed = buffer.Mid(cursorIndex, 1);
        Estring bytes;
        removed.ToUtf8(bytes);
        undoItem.text += bytes;
        buffer = buffer.Left(cursorIndex) + buffer.Mid(cursorIndex + 1, buffer.Length() - cursorIndex - 1);
    } else if (currentLine < lines.Count() - 1) {
        QVEditorLine* next = lines.At(currentLine + 1);
        if (buffer.Length() + next->Length() > MaxLineUnits)
            return;
        // A cursor past the text pads the buffer, so the next line's text is joined at the
        // cursor's column.
        if (cursorIndex > buffer.Length())
            buffer = buffer.Pad(cursorIndex);
        Westring joined = buffer + Westring(next->Text());
        // The joined line takes over the removed line's line end, so joining onto the last line
        // leaves it unterminated.
        uint32_t kind = next->lineEnd;
        lines.RemoveAt(currentLine + 1);
        lines.At(currentLine)->lineEnd = kind;
        buffer = joined;
        // The rows below move up one. The freed bottom row is drawn from the document, or cleared
        // when it lies past the end.
        if (drawWindow && !redraw && cursorRow < rows - 3)
            drawWindow->Scroll(0, cursorRow + 1, columns, TextRows() - cursorRow - 1, 1);
        if (!redraw) {
            int bottom = topLine + rows - 3;
            if (bottom < lines.Count())
                DrawFromLine(bottom);
            else if (drawWindow) {
                drawWindow->GotoXY(0, rows - 3);
                drawWindow->ClearToEol(ColourOf(ColourFileViewer));
            }
        }
        undoItem.text += "\n";
        undoItem.lineCount++;
        int newWidth = EditorDisplayWidth(buffer.Data());
        if (cursorX + scroll > newWidth) {
            cursorIndex = buffer.Length();
            cursorX = newWidth - scroll;
        }
    } else {
        return;
    }
    PushUndo();
    modified = 1;
}

// Inserts the stored lines at (line, index) and moves both to the end of the inserted text. In
// "abcd" at index 2, ["X"] gives "abXcd" and index 3, while ["X", "YZ"] gives "abX" and "YZcd",
// with line advanced by 1 and index 2. Only the first piece is checked against the length limit,
// and an index past the text pads the line.
bool QVEditor::InsertLines(int& line, int& index, const WestringStore& insert) {
    const int n = insert.Count();
    if (n == 0 || line < 0 || line >= lines.Count())
        return false;
    // Stored first so that the record being split holds the buffer's edits.
    StoreBuffer();
    QVEditorLine* record = lines.At(line);
    Westring old(record->Text());
    if (old.Length() + insert.At(0)->Length() > MaxLineUnits)
        return false;
    if (index > old.Length())
        old = old.Pad(index);
    Westring left = old.Left(index);
    Westring right = old.Mid(index, old.Length() - index);
    if (n == 1) {
        Westring text = left + *insert.At(0) + right;
        if (!lines.ReplaceText(line, text.Data(), text.Length()))
            return false;
        index += insert.At(0)->Length();
    } else {
        Westring first = left + *insert.At(0);
        Westring last = *insert.At(n - 1) + right;
        // The last piece replaces the original record, which keeps its line end. The first and
        // middle pieces are inserted above it.
        if (!lines.ReplaceText(line, last.Data(), last.Length()))
            return false;
        const QVEditorLine* kind = lines.At(line);
        if (!lines.InsertLine(line, first.Data(), kind))
            return false;
        for (int i = 1; i < n - 1; i++) {
            if (!lines.InsertLine(line + i, insert.At(i)->Data(), kind))
                return false;
        }
        // Lines inserted above the last one carry a line end of their own,
        // even when the insertion happened on the final, unterminated line.
        for (int i = 0; i < n - 1; i++) {
            if (lines.At(line + i)->lineEnd == CTextFile::LineEndNone) {
                uint32_t above = line > 0 ? lines.At(line - 1)->lineEnd : FileLineEnd();
                lines.At(line + i)->lineEnd = above == CTextFile::LineEndNone ? FileLineEnd() : above;
            }
        }
        line += n - 1;
        index = insert.At(n - 1)->Length();
    }
    // The records have changed under the buffer, so it is reloaded.
    if (currentLine >= 0 && currentLine < lines.Count())
        buffer = lines.At(currentLine)->Text();
    return true;
}

// A region that is out of range or reversed is only unmarked. A single-line region has both
// indexes clamped to the text. Across lines, the start line is padded to the start index, the end
// line's remainder is appended, the joined line takes the end line's line end, and the lines after
// the start line through the end line are removed. For "abc", "def", "ghi" and a region from (0,
// 1) to (2, 2), one line "ai" remains.
void QVEditor::DeleteBlockText(TEditorBlock& region) {
    if (!region.marked)
        return;
    StoreBuffer();
    if (region.startLine < 0 || region.endLine >= lines.Count() || region.startLine > region.endLine) {
        region.marked = 0;
        return;
    }
    Westring start(lines.At(region.startLine)->Text());
    if (region.startLine == region.endLine) {
        int s = region.startIndex < start.Length() ? region.startIndex : start.Length();
        int e = region.endIndex < start.Length() ? region.endIndex : start.Length();
        if (e > s) {
            Westring text = start.Left(s) + start.Mid(e, start.Length() - e);
            lines.ReplaceText(region.startLine, text.Data(), text.Length());
        }
    } else {
        if (start.Length() < region.startIndex)
            start = start.Pad(region.startIndex);
        Westring end(lines.At(region.endLine)->Text());
        int e = region.endIndex < end.Length() ? region.endIndex : end.Length();
        Westring text = start.Left(region.startIndex) + end.Mid(e, end.Length() - e);
        uint32_t kind = lines.At(region.endLine)->lineEnd;
        lines.ReplaceText(region.startLine, text.Data(), text.Length());
        lines.At(region.startLine)->lineEnd = kind;
        lines.RemoveRange(region.startLine + 1, region.endLine - region.startLine);
    }
    region.marked = 0;
    if (currentLine >= lines.Count())
        currentLine = lines.Count() - 1;
    buffer = lines.At(currentLine)->Text();
}

// Deletes a copy of the block, then puts the cursor at the block's start. The view scrolls up if
// the start lies above the window, or so the start sits on row rows - 3 if it lies below. The line
// is padded so the start index is inside the text, and a full redraw is requested.
void QVEditor::DeleteBlock() {
    StoreBuffer();
    TEditorBlock region = block;
    DeleteBlockText(region);
    block.marked = 0;
    if (region.startLine < topLine)
        topLine = region.startLine;
    cursorRow = region.startLine - topLine;
    if (cursorRow > rows - 3) {
        topLine = region.startLine - (rows - 3);
        cursorRow = rows - 3;
    }
    Refetch();
    if (region.startIndex > buffer.Length())
        buffer = buffer.Pad(region.startIndex);
    cursorIndex = region.startIndex;
    cursorX = EditorDisplayWidth(buffer.Data(), cursorIndex) - scroll;
    redraw = 1;
}

// Replaces the leading white space with spaces to the old display width plus delta, which turns
// tabs into spaces: "\tx" with delta 4 and tab width 8 becomes 12 spaces and "x". Blank lines, a
// negative result and an over-long result leave the line unchanged.
void QVEditor::IndentLine(int line, int delta) {
    if (line < 0 || line >= lines.Count())
        return;
    StoreBuffer();
    Westring text(lines.At(line)->Text());
    int n = 0;
    while (n < text.Length() && std::iswspace(wint_t(text[n])))
        n++;
    if (n == text.Length())
        return;
    int width = EditorDisplayWidth(text.Data(), n);
    if (width + delta < 0)
        return;
    Westring indented = RepeatChar32(' ', width + delta) + text.Mid(n, text.Length() - n);
    if (indented.Length() > MaxLineUnits)
        return;
    lines.ReplaceText(line, indented.Data(), indented.Length());
    if (line == currentLine)
        buffer = indented;
}

// Mode 0 lowers the case, mode 2 applies ToMixedCase, and any other mode raises it. Each line's
// part is clipped to its text, and empty parts are skipped.
void QVEditor::ConvertCase(const TEditorBlock& region, int mode) {
    StoreBuffer();
    for (int line = region.startLine; line <= region.endLine && line < lines.Count(); line++) {
        Westring text(lines.At(line)->Text());
        int from = line == region.startLine ? region.startIndex : 0;
        int to = line == region.endLine ? region.endIndex : text.Length();
        if (to > text.Length())
            to = text.Length();
        if (from < 0)
            from = 0;
        if (from >= to)
            continue;
        Westring part = text.Mid(from, to - from);
        if (mode == 2) {
            ToMixedCase(part);
        } else {
            for (int i = 0; i < part.Length(); i++)
                part.SetAt(i, mode == 0 ? ToLowerChar(part[i]) : ToUpperChar(part[i]));
        }
        Westring result = text.Left(from) + part + text.Mid(to, text.Length() - to);
        lines.ReplaceText(line, result.Data(), result.Length());
    }
    // The case change may have touched the current line's record, so the buffer is reloaded from
    // it.
    buffer = lines.At(currentLine)->Text();
}

// A code page of 0 stands for the text code page. Nothing happens when both sides map to the same
// eight-bit page.
void QVEditor::RecodeLines(int oldCodePage, int newCodePage) {
    UINT from = EightBitCodePageFor(oldCodePage ? UINT(oldCodePage) : GetTextCodePage());
    UINT to = EightBitCodePageFor(newCodePage ? UINT(newCodePage) : GetTextCodePage());
    if (from == to)
        return;
    StoreBuffer();
    // The text is read again from the bytes it stands for in the old page. A
    // character the old page has no byte for (typed since the load) stands
    // for no bytes: it is kept as it is, never turned into "?".
    CUnsavableCharacters old(CTextFile::EncodingCodePage, from);
    for (int i = 0; i < lines.Count(); i++) {
        const Westring text(lines.At(i)->Text());
        const char32_t* units = text.Data();
        Westring recoded;
        int start = 0;
        // Splits each line into runs that the old page can encode. Each run is turned into
        // old-page bytes and read back with the new page, and each character between runs is
        // copied unchanged.
        while (start < text.Length()) {
            int end = start;
            while (end < text.Length() && old.Count(units + end, 1) == 0)
                end++;
            if (end > start) {
                Westring run;
                run.Assign(units + start, end - start);
                recoded += Westring(Estring(run, from).Data(), to);
            }
            if (end < text.Length()) {
                recoded.AppendChar(units[end]);
                end++;
            }
            start = end;
        }
        lines.ReplaceText(i, recoded.Data(), recoded.Length());
    }
    // The buffer is reloaded from the recoded records before the new page is stored and unsavable
    // lines are reported.
    Refetch();
    codePage = int32_t(to);
    WarnOfUnsavableLines();
}

// A cursor just after a word, but not on a word character, steps back one so the word is still
// selected. A cursor past the text, or away from any word, leaves the block unmarked. Otherwise
// the block spans the word and the cursor moves to its start.
void QVEditor::SelectWord() {
    block.marked = 0;
    if (cursorIndex > buffer.Length())
        return;
    if ((cursorIndex >= buffer.Length() || !IsWordCharWide(buffer[cursorIndex])) && cursorIndex > 0 &&
        IsWordCharWide(buffer[cursorIndex - 1]))
        cursorIndex--;
    if (cursorIndex >= buffer.Length() || !IsWordCharWide(buffer[cursorIndex]))
        return;
    int start = cursorIndex;
    while (start > 0 && IsWordCharWide(buffer[start - 1]))
        start--;
    int end = cursorIndex;
    while (end < buffer.Length() && IsWordCharWide(buffer[end]))
        end++;
    block = {CursorLine(), start, CursorLine(), end, 0, 1};
    cursorIndex = start;
    cursorX = EditorDisplayWidth(buffer.Data(), start) - scroll;
    lastEvent.shiftState = 0;
}

// Joins the block's parts of each line with CR LF and returns them as UTF-8. Indexes are clipped
// to each line's text, and lineCount is the number of lines visited, at least 1; a block from (3,
// 2) to (4, 1) gives 2.
Estring QVEditor::BlockToText(const TEditorBlock& region, int32_t& lineCount) {
    StoreBuffer();
    Westring text;
    lineCount = 0;
    for (int line = region.startLine; line <= region.endLine && line < lines.Count(); line++) {
        const Westring whole = lines.At(line)->Text();
        int from = line == region.startLine ? region.startIndex : 0;
        int to = line == region.endLine ? region.endIndex : whole.Length();
        if (to > whole.Length())
            to = whole.Length();
        if (from > to)
            from = to;
        if (line > region.startLine)
            text += Westring(U"\r\n");
        text += TextPiece(whole, from, to);
        lineCount++;
    }
    if (lineCount == 0)
        lineCount = 1;
    Estring bytes;
    text.ToUtf8(bytes);
    return bytes;
}
