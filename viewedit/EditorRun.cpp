// The editor's key loop: the start, the status line and key bar, every key
// and mouse action, the block extension that follows each key, and leaving
// with the unsaved-changes question.
#include <cstdio>

#include "viewedit/Editor.h"

#include "app/settings/Colours.h"
#include "app/settings/Config.h"
#include "app/settings/DataFiles.h"
#include "app/settings/FieldKinds.h"
#include "base/os/FileAttributes.h"
#include "base/os/SystemError.h"
#include "base/strings/ConsoleCodePage.h"
#include "base/strings/WordChars.h"
#include "console/Console.h"
#include "console/KeyCodes.h"
#include "console/ScreenSize.h"
#include "ui/Clipboard.h"
#include "ui/Clock.h"
#include "ui/Dialog.h"
#include "ui/FunctionKeyBar.h"
#include "ui/HelpTopics.h"
#include "ui/HelpViewer.h"
#include "ui/MessageBox.h"
#include "ui/ModalLoop.h"
#include "ui/WordRight.h"
#include "viewedit/Viewer.h"
#include "viewedit/UnsavedTexts.h"
#include "viewedit/ViewerEditor.h"
#include "viewedit/ViewerSearchState.h"

namespace {

// The right button held in the top or bottom third repeats a page key: the first repeat waits this
// many milliseconds, and later ones wait Config.ScrollDelay.
const int RepeatFirstWaitMs = 200;
// Handed to Console->SetCursorShape before each read: the larger value while Config.OverStrike is
// set, so the two typing modes show different cursors.
const int CursorShapeInsert = 15;
const int CursorShapeOverStrike = 80;
// Columns kept for the "Edit: " prefix and the status tail. What is left goes to the file name,
// e.g. 80 columns leave 28.
const int StatusNameReserve = 52;

// Ctrl with a keypad digit, as some hosts send the navigation keys; the
// digits 1, 3, 4, 6, 7 and 9 also come with Shift.
struct TDigitKey {
    int digit;
    int key;
};
// Only six digits have entries. Slot codes for 2, 5 and 8 pass through NormaliseKey unchanged, and
// the shifted digit maps to the same Ctrl key as the plain one.
const TDigitKey DigitKeys[] = {{1, KEY_CTRL_END},   {3, KEY_CTRL_PGDN}, {4, KEY_CTRL_LEFT},
                               {6, KEY_CTRL_RIGHT}, {7, KEY_CTRL_HOME}, {9, KEY_CTRL_PGUP}};

// Navigation keys that Shift (KEY_SHIFTED) does not change: the shift state
// extends the block instead.
const int NavigationKeys[] = {KEY_HOME,      KEY_END,       KEY_UP,         KEY_DOWN,     KEY_LEFT,
                              KEY_RIGHT,     KEY_CTRL_LEFT, KEY_CTRL_RIGHT, KEY_PGUP,     KEY_PGDN,
                              KEY_CTRL_HOME, KEY_CTRL_END,  KEY_CTRL_PGUP,  KEY_CTRL_PGDN};

// After these a marked block stays, as long as the cursor is at its moving end.
const int BlockKeepingKeys[] = {KEY_CTRL_INSERT,
                                KEY_SHIFT_CTRL_INSERT,
                                KEY_SLOT_0,
                                KEY_CTRL_C,
                                KEY_CTRL_W,
                                KEY_ESC,
                                KEY_F1,
                                KEY_F7,
                                KEY_SHIFT_F7,
                                KEY_ALT_F7,
                                KEY_ALT_COMMA,
                                KEY_ALT_PERIOD,
                                KEY_ALT_LEFT,
                                KEY_ALT_RIGHT,
                                KEY_SHIFT_CTRL_L,
                                KEY_SHIFT_CTRL_U,
                                KEY_SHIFT_CTRL_MIXED_CASE,
                                KEY_IGNORED,
                                KEY_MOUSE,
                                0};

// Called at the start and after each resize, since the window is rebuilt then. Slot 9 shows only
// its number, and nothing happens when there is no FunctionKeyBar.
void SetEditorKeyBarLabels() {
    const char* labels[10] = {"1Help",  "2Save",   "3SaveAs", "4Cut", "5Copy",
                              "6Paste", "7Search", "8Rplace", "9",    "10Quit"};
    if (FunctionKeyBar)
        FunctionKeyBar->SetLabels(labels);
}

// The digit table is checked first, so KEY_SLOT_0 + 4 becomes KEY_CTRL_LEFT. KEY_SHIFTED is then
// removed from navigation keys, e.g. KEY_SHIFTED + KEY_END gives KEY_END. Shift still counts
// through lastEvent.shiftState, which ExtendBlock reads. Every other code is returned unchanged.
int NormaliseKey(int key) {
    for (const TDigitKey& d : DigitKeys) {
        if (key == KEY_SLOT_0 + d.digit || key == KEY_SHIFTED + KEY_SLOT_0 + d.digit)
            return d.key;
    }
    for (int nav : NavigationKeys) {
        if (key == nav + KEY_SHIFTED)
            return nav;
    }
    return key;
}

// Kinds 0 to 6 each pick one character of the table. Any other value, negative ones included,
// gives '?'.
char LineEndLetter(int kind) {
    static const char letters[] = "DUMN?-?";
    return kind >= 0 && kind <= 6 ? letters[kind] : '?';
}

// Counts as typed: anything with the literal flag, Tab, codes 32 to 126, and 128 up to
// KEY_LAST_CHARACTER. 127 and the other control codes below 32 are not typed.
bool IsTypedCharacter(int key) {
    if (key & KEY_LITERAL_FLAG)
        return true;
    return key == KEY_TAB || (key >= 32 && key < 127) || (key >= 128 && key <= KEY_LAST_CHARACTER);
}

}  // namespace

// The editor lives on the stack, so it is destroyed once Run returns after the user leaves.
void EditFile(const Westring& path, int startOffset, int highlightLength) {
    QVEditor editor;
    editor.Run(path, startOffset, highlightLength);
}

// Builds "Edit: ", the padded name, then a tail with the line-end letter, the I, * and " flags,
// line, column, the code under the cursor and the encoding. It is written on screen row 0 in the
// menu colour.
void QVEditor::DrawStatusLine() {
    if (!window)
        return;
    // At 52 columns or fewer the name gets no width at all.
    const int nameWidth = columns - StatusNameReserve > 0 ? columns - StatusNameReserve : 0;
    Westring name = displayName.Pad(nameWidth);
    char letter = LineEndLetter(lineEndMode);
    // In mixed mode the letter is the current line's own line end, lowered to lower case so it
    // reads apart from the file-wide letter. '?' and '-' stay as they are.
    if (lineEndMode == CTextFile::LineEndMixed) {
        letter = LineEndLetter(int(lines.At(currentLine)->lineEnd));
        if (letter >= 'A' && letter <= 'Z')
            letter = char(letter - 'A' + 'a');
    }
    char under[32];
    // The cursor can sit past the line's end, since TypeChar pads when it gets there. It then
    // shows EOL instead of a code.
    if (cursorIndex < buffer.Length()) {
        uint32_t value = buffer[cursorIndex];
        // For code-page text the shown value is the first byte the character converts to in the
        // file's page, or the text code page when codePage is 0 or less. If the conversion gives
        // no bytes, the buffer value is kept.
        if (encoding == CTextFile::EncodingCodePage) {
            Estring bytes(buffer.Mid(cursorIndex, 1), codePage > 0 ? UINT(codePage) : GetTextCodePage());
            value = bytes.Length() > 0 ? uint8_t(bytes.Data()[0]) : value;
        }
        // Decimal, then hex: 'A' shows as " 65 x41".
        snprintf(under, sizeof under, "%3u x%02X", value, value);
    } else {
        snprintf(under, sizeof under, "EOL");
    }
    Estring encodingName = CTextFile::EncodingName(encoding, codePage > 0 ? UINT(codePage) : GetTextCodePage());
    char tail[160];
    // Line and column are shown 1-based. The column counts screen columns, cursorX + scroll, not
    // buffer units.
    snprintf(tail, sizeof tail, " %c%c%c%c Line %-5d Col %-4d %-11s %s", letter, Config.AutoIndent ? 'I' : ' ',
             modified ? '*' : ' ', literalMode ? '"' : ' ', CursorLine() + 1, cursorX + scroll + 1, under,
             encodingName.Data());
    Westring text = Westring("Edit: ") + name + Westring(tail);
    window->SetOrigin(0, 0);
    const uint8_t attribute = ColourOf(ColourMenu);
    // Text longer than the screen is cut. A shorter one has the rest of the row cleared in the
    // same attribute, so no old status text stays behind.
    window->WriteWide(0, 0, text.Left(columns), attribute);
    window->GotoXY(text.Length() < columns ? text.Length() : columns, 0);
    if (text.Length() < columns)
        window->ClearToEol(attribute);
    // The text area draws relative to row 1, below the status line; DrawStatusLine restores that
    // origin before returning.
    window->SetOrigin(0, 1);
}

void QVEditor::Run(const Westring& filePath, int startOffset, int highlightLength) {
    path = filePath;
    // The highlighter is loaded here, and 'h' in HandleKey reloads it from the same syntaxPath.
    syntaxPath = SyntaxDefinitionPath();
    highlighter.Load(syntaxPath, path);

    // The attribute is what makes a file read-only to its user. A system that
    // lets an administrator open such a file for writing all the same must
    // still not have it written without asking, so the attribute counts as
    // well as a refused write access (a lock, the rights of another user).
    DWORD attributes = 0;
    const bool attributeReadOnly =
        ReadFileAttributes(path, attributes) == 0 && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    // With the attribute set, no read-write open is tried at all. The code acts as if write access
    // had been refused.
    uint32_t error = attributeReadOnly ? uint32_t(ERROR_ACCESS_DENIED)
                                       : textFile.Open(path, StdFile::ModeRead | StdFile::ModeWrite | StdFile::ModeKeep,
                                                       StdFile::ShareRead);
    // The file opened decides: one given the name since the look above is
    // read-only when it is, whatever the file looked at was.
    BY_HANDLE_FILE_INFORMATION opened;
    if (error == 0 && GetFileInformationByHandle(textFile.Handle(), &opened) &&
        (opened.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        textFile.Close();
        error = ERROR_ACCESS_DENIED;
    }
    // Any failed read-write open falls back to reading only; success marks the editor readOnly. If
    // that fails too, a file refused only by its attribute reports the read error instead of the
    // made-up access denial. Otherwise the first open's error stays.
    if (error != 0) {
        const uint32_t readError = textFile.Open(path, StdFile::ModeRead, StdFile::ShareRead);
        if (readError == 0) {
            readOnly = 1;
            error = 0;
        } else if (attributeReadOnly) {
            error = readError;
        }
    }
    // A device holds no text to load: reading one may never end or wait for
    // input.
    if (error == 0 && GetFileType(textFile.Handle()) != FILE_TYPE_DISK) {
        textFile.Close();
        error = ERROR_BAD_FILE_TYPE;
    }
    // Only these two errors offer to create the file. Any answer other than 'y' ends Run before
    // the window, clock or key bar are touched.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_OPEN_FAILED) {
        if (ShowMessageBox(Westring("File does not exist, Create?"), path, MessageBoxOkCancel) != 'y')
            return;
        newFile = 1;
        error = 0;
    } else if (error != 0) {
        ShowMessageBox(FormatOpenError(error, path), path, 0);
        return;
    }

    // FollowScreenSize compares drawWindow with window to decide whether to point it at the
    // rebuilt window.
    drawWindow = window.get();
    SetEditorKeyBarLabels();
    displayName = ShownFilePath(path, columns - StatusNameReserve > 0 ? columns - StatusNameReserve : 1);
    // The clock is off and its window closed for the whole session. Config.Clock is restored at
    // the end of Run, also when loading fails.
    const int32_t savedClock = Config.Clock;
    Config.Clock = 0;
    CloseClockWindow();
    // An index of -1 marks a bookmark as unset; HandleKey jumps only to marks whose index is 0 or
    // more.
    for (TBookmark& mark : bookmarks)
        mark = {-1, 0};

    // The file is closed right after loading, so no handle is held while editing. A failed load
    // sets leaving, and the loop below never runs.
    bool loaded = LoadFile(textFile, false, startOffset, highlightLength);
    textFile.Close();
    if (newFile) {
        modified = 1;
        // New text is UTF-8 where that is the text code page, and ends its
        // lines as the system's programs expect.
        const UINT textPage = ViewerCodePage != 0 ? ViewerCodePage : GetTextCodePage();
        encoding = textPage == CP_UTF8 ? CTextFile::EncodingUtf8 : CTextFile::EncodingCodePage;
        codePage = int32_t(textPage == CP_UTF8 ? GetFallbackCodePage() : textPage);
        lineEndMode = CTextFile::NewTextLineEnd();
    }
    // storeOnLeave is set only by Leave when the text is saved or unchanged.
    leaving = !loaded;
    storeOnLeave = false;
    // The registration object lives until Run returns. KEY_CLOSED hands this editor to
    // CUnsavedTexts::Keep.
    CUnsavedTexts::CRegistration running(this);
    // With TakesResizes, Read can return KEY_RESIZED, which the loop handles before anything else.
    CModalLoop loop(CModalLoop::TakesResizes);
    // Under a dialog of its own (a search, a replace) the editor is laid out
    // and drawn whole for a new size at once, the dialog placed over it.
    loop.SetRelayout([this](int columns, int rows) {
        if (!window)
            return;
        FollowScreenSize(columns, rows);
        DrawStatusLine();
        RedrawAll();
        // Everything was just drawn, so the next pass of the loop does not draw it all again.
        redraw = 0;
    });
    // Set by HandleMouse for a held right button. The key is replayed on each pass until input
    // arrives.
    int repeatKey = 0;
    int repeatWait = 0;
    while (!leaving) {
        if (window && (window->Right() != ScreenColumns - 1 || window->Bottom() != ScreenRows - 1))
            FollowScreenSize(ScreenColumns, ScreenRows);  // a screen run from here took a new size
        if (window)
            window->SetOrigin(0, 1);
        // Recomputed every pass, since the last key may have changed the buffer.
        lineLength = buffer.Length();
        lineWidth = EditorDisplayWidth(buffer.Data());
        // A cursor past the line's visible end snaps to the end. With width 10, scroll 0 and
        // cursorX 15, cursorIndex becomes the length and cursorX becomes 10.
        if (cursorX + scroll > lineWidth) {
            cursorIndex = lineLength;
            cursorX = lineWidth - scroll;
        }
        // Scrolls right in steps of 4 so the cursor lands inside. With 80 columns and cursorX 85,
        // the step is 4 * (5 / 4) + 4 = 8, giving scroll + 8 and cursorX 77.
        if (cursorX >= columns) {
            int step = 4 * ((cursorX - columns) / 4) + 4;
            scroll += step;
            cursorX -= step;
            redraw = 1;
        } else {
            // Scrolls back 4 at a time while the cursor is left of the screen, or 7 or fewer
            // columns of the line are left in view. It stops once scroll is under 4 and the cursor
            // is visible.
            while (cursorX < 0 || (scroll > 0 && lineWidth - scroll <= 7)) {
                if (scroll < 4 && cursorX >= 0)
                    break;
                cursorX += 4;
                scroll -= 4;
                redraw = 1;
            }
            // A negative scroll is folded into the cursor. Scroll 2 and cursorX -1 first become
            // scroll -2 and cursorX 3, then scroll 0 and cursorX 1.
            if (scroll < 0) {
                cursorX += scroll;
                scroll = 0;
            }
        }
        DrawStatusLine();
        // A full redraw first commits the buffer into the line store. The cheap path draws from
        // the current line down using the uncommitted buffer.
        if (redraw) {
            CommitLine();
            RedrawAll();
            redraw = 0;
        } else {
            DrawFromLine(currentLine, buffer.Data());
        }

        int key = 0;
        // A repeat waits 200 ms first, then Config.ScrollDelay each time. Any pending input ends
        // the repeat, and that input is read instead.
        if (repeatKey) {
            if (repeatWait > 0) {
                Sleep(DWORD(repeatWait));
                repeatWait = 0;
            } else if (Config.ScrollDelay > 0) {
                Sleep(DWORD(Config.ScrollDelay));
            }
            if (!IsInputPending())
                key = repeatKey;
            else
                repeatKey = 0;
        }
        if (key == 0) {
            if (window)
                window->GotoXY(cursorX, cursorRow);
            if (Console)
                Console->SetCursorShape(Config.OverStrike ? CursorShapeOverStrike : CursorShapeInsert);
            // Cleared so a modifier from the previous event cannot leak into this key.
            lastEvent = TInputEvent();
            key = loop.Read(lastEvent, -1);
            if (key == KEY_RESIZED) {
                FollowScreenSize(lastEvent.x, lastEvent.y);
                continue;
            }
            if (key == 0 || key == KEY_IGNORED)
                continue;
            // After Ctrl+Q the next key below KEY_EXTENDED gets the literal flag, so even a
            // control code is typed. TypeChar then clears literalMode.
            if (literalMode && key < KEY_EXTENDED)
                key |= KEY_LITERAL_FLAG;
        }
        // A negative shift state counts as no modifiers, so the bit tests in HandleKey and
        // ExtendBlock see none.
        if (lastEvent.shiftState < 0)
            lastEvent.shiftState = 0;

        ResetUndoItem();
        // The position before the key; a block started by Shift or selection mode begins here.
        const int anchorLine = CursorLine();
        const int anchorIndex = cursorIndex;
        if (key == KEY_MOUSE) {
            // HandleMouse may turn the mouse event into a key-bar key or a repeat key. That key
            // then goes through HandleKey like a typed one, with a fresh undo item.
            HandleMouse(key, repeatKey, repeatWait);
            if (key != KEY_MOUSE)
                ResetUndoItem();
        }
        if (key != KEY_MOUSE && key != 0)
            HandleKey(key);
        // An unmarked block's start keeps following the cursor's previous position.
        if (!block.marked) {
            block.startLine = anchorLine;
            block.startIndex = anchorIndex;
        }
        // Leaving skips ExtendBlock and the commit below, since Leave has already committed the
        // line.
        if (leaving)
            break;
        if (viewMoved || cursorX < 0 || cursorX >= columns || redraw) {
            CommitLine();
            viewMoved = 0;
        }
        // Runs after every key, mouse actions included, so the block matches the cursor's new
        // position.
        ExtendBlock(key, anchorLine, anchorIndex);
    }
    // Only a save or an unchanged text stores the file status. Discarding and KEY_CLOSED leave
    // storeOnLeave false.
    if (storeOnLeave)
        StoreFileStatus(path);
    Config.Clock = savedClock;
}

// With Shift held or selection mode on, the cursor becomes the block's moving end. Otherwise a
// marked block is dropped unless the key is in BlockKeepingKeys and the cursor still sits on the
// moving end.
void QVEditor::ExtendBlock(int key, int anchorLine, int anchorIndex) {
    const int line = CursorLine();
    if ((lastEvent.shiftState & SHIFT_SHIFT) || selectionMode) {
        // The block's end must lie within the text, so a cursor past the line's end is pulled back
        // first.
        if (cursorIndex > buffer.Length())
            cursorIndex = buffer.Length();
        if (!block.marked)
            block = {anchorLine, anchorIndex, anchorLine, anchorIndex, 1, 1};
        if (block.cursorAtEnd) {
            block.endLine = line;
            block.endIndex = cursorIndex;
        } else {
            block.startLine = line;
            block.startIndex = cursorIndex;
        }
        // When the moving end passes the fixed one, the ends swap and cursorAtEnd flips, so the
        // same end keeps moving. Example: block 5:0-5:10 with the cursor at the end; Shift+Up to
        // 4:3 gives start 4:3, end 5:0, cursorAtEnd 0.
        if (block.startLine > block.endLine ||
            (block.startLine == block.endLine && block.startIndex > block.endIndex)) {
            TEditorBlock swapped = block;
            block.startLine = swapped.endLine;
            block.startIndex = swapped.endIndex;
            block.endLine = swapped.startLine;
            block.endIndex = swapped.startIndex;
            block.cursorAtEnd = swapped.cursorAtEnd ? 0 : 1;
        }
        // Redraws from the higher of the block start and the cursor line when that line is on
        // screen. Otherwise it asks for a full redraw.
        int from = block.startLine < line ? block.startLine : line;
        if (from >= topLine && from < topLine + TextRows() && !redraw)
            DrawFromLine(from);
        else
            redraw = 1;
        return;
    }
    if (!block.marked)
        return;
    bool keeps = false;
    // Keys are matched by exact code, so a key that still carries a modifier flag does not count
    // as a keeping key.
    for (int k : BlockKeepingKeys) {
        if (k == key)
            keeps = true;
    }
    const bool atMovingEnd = block.cursorAtEnd ? (line == block.endLine && cursorIndex == block.endIndex)
                                               : (line == block.startLine && cursorIndex == block.startIndex);
    if (!keeps || !atMovingEnd) {
        block.marked = 0;
        redraw = 1;
    }
}

void QVEditor::HandleMouse(int& key, int& repeatKey, int& repeatWait) {
    const TInputEvent& e = lastEvent;
    // The bottom row is the key bar. A press remembers the slot's key, and a release on the same
    // slot sends it with the shift state cleared. A drag to another slot sends nothing.
    if (e.y >= rows - 1 && e.y < rows) {
        repeatKey = 0;
        int barKey = FunctionKeyFromBarSlot(e.x, columns, e.action, e.shiftState);
        // Alt+F1 to Alt+F10 from the bar become Shift+F1 to Shift+F10 by a fixed offset between
        // the two key ranges.
        if (barKey >= KEY_ALT_F1 && barKey <= KEY_ALT_F10)
            barKey += KEY_SHIFT_F1 - KEY_ALT_F1;
        if (e.action == TInputEvent::ActionPress1 || e.action == TInputEvent::ActionPress2) {
            mouseBarKey = barKey;
        } else if (e.action == TInputEvent::ActionRelease1 || e.action == TInputEvent::ActionRelease2) {
            if (barKey == mouseBarKey && barKey > 0) {
                lastEvent.shiftState = 0;
                key = barKey;
            }
            mouseBarKey = 0;
        }
        return;
    }
    if (e.action == TInputEvent::ActionWheel) {
        if (e.button < 0) {
            if (topLine + rows - 2 <= lines.Count()) {
                topLine += 3;
                if (topLine > lines.Count() - rows + 2)
                    topLine = lines.Count() - rows + 2;
            }
        } else {
            topLine -= 3;
        }
        if (topLine < 0)
            topLine = 0;
        // A cursor that would sit below the last line is pulled up onto it.
        if (CursorLine() >= lines.Count())
            cursorRow = lines.Count() - 1 - topLine;
        viewMoved = 1;
        redraw = 1;
        return;
    }
    // A click that marked nothing leaves a zero-length block, which is dropped on release.
    if (e.action == TInputEvent::ActionRelease1) {
        if (block.marked && block.startLine == block.endLine && block.startIndex == block.endIndex) {
            block.marked = 0;
            redraw = 1;
        }
        return;
    }
    // With 24 rows, third is 8: the right button on rows 1 to 7 repeats PgUp, and on rows 17 and
    // below repeats PgDn. The middle rows do nothing.
    if (e.action == TInputEvent::ActionPress2) {
        const int third = rows / 3;
        if (e.y >= 1 && e.y < third)
            repeatKey = KEY_PGUP;
        else if (e.y > 2 * third)
            repeatKey = KEY_PGDN;
        if (repeatKey) {
            repeatWait = RepeatFirstWaitMs;
            key = repeatKey;
        }
        return;
    }
    if (e.y < 1)
        return;
    if (e.action != TInputEvent::ActionPress1 && e.action != TInputEvent::ActionMove1 &&
        e.action != TInputEvent::ActionDouble1)
        return;
    // The row is clamped to the last text row, rows - 2. Screen row 1 is text row 0.
    int y = e.y >= rows ? rows - 2 : e.y;
    if (y > rows - 2)
        y = rows - 2;
    cursorRow = y - 1;
    int x = e.x;
    // A click below the text goes to the last line, and x 65535 is then clamped to its end.
    if (CursorLine() >= lines.Count()) {
        cursorRow = lines.Count() - 1 - topLine;
        x = 65535;
    }
    // Setting currentLine to -1 makes Refetch load the clicked line after the old buffer is
    // stored.
    StoreBuffer();
    currentLine = -1;
    Refetch();
    int width = EditorDisplayWidth(buffer.Data());
    if (x + scroll > width)
        x = width - scroll;
    if (x < 0)
        x = 0;
    cursorX = x;
    cursorIndex = ColumnToIndex(buffer.Data(), cursorX, scroll);
    wantedColumn = -1;
    // The mouse acts as if Shift were held, so ExtendBlock stretches the block on a drag. A press
    // starts an empty block at the click, and a double click selects the word.
    lastEvent.shiftState |= SHIFT_SHIFT;
    if (e.action == TInputEvent::ActionPress1) {
        if (block.marked)
            redraw = 1;
        block = {CursorLine(), cursorIndex, CursorLine(), cursorIndex, 1, 1};
    } else if (e.action == TInputEvent::ActionDouble1) {
        SelectWord();
        redraw = 1;
    }
}

// cursorX may go negative here. The key loop then scrolls left until column 0 is shown.
void QVEditor::HomeKey() {
    cursorIndex = 0;
    cursorX = -scroll;
    wantedColumn = -1;
}

void QVEditor::EndKey() {
    cursorIndex = buffer.Length();
    cursorX = EditorDisplayWidth(buffer.Data()) - scroll;
    wantedColumn = -1;
}

// On the first page it goes to the start of the top line. Otherwise topLine moves back rows - 4
// lines, e.g. 50 to 29 with 25 rows. cursorRow is kept, so the cursor keeps its screen row.
void QVEditor::PageUp() {
    if (topLine == 0) {
        cursorRow = 0;
        HomeKey();
        viewMoved = 1;
        return;
    }
    topLine = topLine - rows + 4 > 0 ? topLine - rows + 4 : 0;
    viewMoved = 1;
    redraw = 1;
}

void QVEditor::PageDown() {
    // When the next page would run past the end, it acts as Ctrl+End. Otherwise it moves forward
    // rows - 4 lines, pulling the cursor onto the last line if it would land beyond it.
    if (topLine + rows - 3 > lines.Count()) {
        CtrlEnd();
        return;
    }
    topLine += rows - 4;
    if (CursorLine() >= lines.Count())
        cursorRow = lines.Count() - 1 - topLine;
    viewMoved = 1;
    redraw = 1;
}

void QVEditor::CtrlEnd() {
    // Aims for the bottom text row, or the last line when the file ends sooner. The row is never
    // negative.
    int row = rows - 3;
    if (topLine + row > lines.Count() - 1)
        row = lines.Count() - 1 - topLine;
    cursorRow = row < 0 ? 0 : row;
    CommitLine();
    EndKey();
}

// When the last line is off screen, the view jumps so the last page fills the screen. The large
// cursorX makes the loop's clamp place the cursor at that line's end and set cursorIndex.
void QVEditor::CtrlPgDn() {
    const int last = lines.Count() - 1;
    if (last >= topLine + TextRows()) {
        topLine = lines.Count() - rows + 2;
        if (topLine < 0)
            topLine = 0;
        redraw = 1;
    }
    cursorRow = last - topLine;
    cursorX = 0x10000 - scroll;
    viewMoved = 1;
}

// A marked block is replaced by the character. Typing is refused once the line holds MaxLineUnits
// units.
void QVEditor::TypeChar(char32_t c) {
    if (block.marked)
        DeleteMarkedBlock();
    selectionMode = 0;
    ResetUndoItem();
    if (buffer.Length() > MaxLineUnits - 1)
        return;
    if (cursorIndex > buffer.Length())
        buffer = buffer.Pad(cursorIndex);
    // In overstrike mode the replaced character is kept in the undo item. Insert mode splices the
    // new character in at cursorIndex.
    if (Config.OverStrike && cursorIndex < buffer.Length()) {
        Westring replaced = buffer.Mid(cursorIndex, 1);
        replaced.ToUtf8(undoItem.text);
        buffer.SetAt(cursorIndex, c);
    } else {
        Westring one;
        one.AppendChar(c);
        buffer = buffer.Left(cursorIndex) + one + buffer.Mid(cursorIndex, buffer.Length() - cursorIndex);
    }
    int column = EditorDisplayWidth(buffer.Data(), cursorIndex + 1);
    cursorIndex++;
    cursorX = column - scroll;
    modified = 1;
    // Clears the shift state so a Shift+letter does not extend a block in ExtendBlock.
    lastEvent.shiftState = 0;
    undoItem.regionEndIndex = undoItem.positionIndex = cursorIndex;
    undoItem.regionEndLine = undoItem.positionLine = CursorLine();
    PushUndo();
    wantedColumn = -1;
    literalMode = 0;
}

// At the line's start it becomes CursorLeft. With "foo  bar" and the cursor at index 7, it skips
// no separators and stops at index 5. When only separators lie before the cursor, it goes to index
// 0 and then on through CursorLeft.
void QVEditor::WordLeft() {
    if (cursorIndex == 0) {
        CursorLeft();
        return;
    }
    int i = cursorIndex > buffer.Length() ? buffer.Length() : cursorIndex;
    while (i > 0 && !IsWordCharWide(buffer[i - 1]))
        i--;
    if (i == 0) {
        cursorIndex = 0;
        cursorX = -scroll;
        CursorLeft();
        return;
    }
    while (i > 0 && IsWordCharWide(buffer[i - 1]))
        i--;
    cursorIndex = i;
    cursorX = EditorDisplayWidth(buffer.Data(), i) - scroll;
    wantedColumn = -1;
}

// The step comes from WordRightOffset, clamped to the line. Unless Config.BriefWordRight is set,
// reaching the line's end also steps right once. Starting at or past the end, it is CursorRight
// alone.
void QVEditor::WordRight() {
    if (cursorIndex < buffer.Length()) {
        cursorIndex += WordRightOffset(buffer.Data() + cursorIndex);
        if (cursorIndex > buffer.Length())
            cursorIndex = buffer.Length();
        cursorX = EditorDisplayWidth(buffer.Data(), cursorIndex) - scroll;
        wantedColumn = -1;
        if (!Config.BriefWordRight && cursorIndex >= buffer.Length())
            CursorRight();
        return;
    }
    CursorRight();
}

// At column 0 it acts like Backspace. Otherwise it removes the span WordLeft would skip, keeping
// it for undo: "foo  bar" with the cursor at 7 loses "ba".
void QVEditor::DeleteWordLeft() {
    if (cursorIndex == 0) {
        if (block.marked)
            DeleteMarkedBlock();
        else
            DeleteChar(true);
        return;
    }
    int end = cursorIndex > buffer.Length() ? buffer.Length() : cursorIndex;
    int i = end;
    while (i > 0 && !IsWordCharWide(buffer[i - 1]))
        i--;
    while (i > 0 && IsWordCharWide(buffer[i - 1]))
        i--;
    Westring removed = buffer.Mid(i, end - i);
    removed.ToUtf8(undoItem.text);
    buffer = buffer.Left(i) + buffer.Mid(end, buffer.Length() - end);
    cursorIndex = i;
    cursorX = EditorDisplayWidth(buffer.Data(), i) - scroll;
    undoItem.positionIndex = undoItem.regionStartIndex = undoItem.regionEndIndex = i;
    PushUndo();
    modified = 1;
    wantedColumn = -1;
}

// At or past the line's end it acts like Delete. At least one unit is removed, and never more than
// the rest of the line. The undo item is pushed before the buffer changes, and the cursor stays
// where it is.
void QVEditor::DeleteWordRight() {
    if (cursorIndex >= buffer.Length()) {
        DeleteChar(false);
        return;
    }
    int n = WordRightOffset(buffer.Data() + cursorIndex);
    if (n <= 0)
        n = 1;
    if (cursorIndex + n > buffer.Length())
        n = buffer.Length() - cursorIndex;
    Westring removed = buffer.Mid(cursorIndex, n);
    removed.ToUtf8(undoItem.text);
    PushUndo();
    buffer = buffer.Left(cursorIndex) + buffer.Mid(cursorIndex + n, buffer.Length() - cursorIndex - n);
    modified = 1;
}

// Inserts a new line before the cursor line; with AutoIndent it copies the indentation of the
// nearest indented line above. The cursor then sits after that indentation on the new line.
void QVEditor::OpenLineAbove() {
    CommitLine();
    const int line = CursorLine();
    cursorIndex = 0;
    cursorX = -scroll;
    Westring text;
    if (Config.AutoIndent && line > 0) {
        int units = 0, width = 0;
        Westring from;
        // The indentation of the nearest indented line above this one.
        cursorRow--;
        int saved = currentLine;
        currentLine = -1;
        cursorX = 0x10000;
        if (FindIndent(units, width, from))
            text = from.Left(units);
        currentLine = saved;
        cursorRow++;
        cursorX = -scroll;
    }
    WestringStore inserted;
    SplitTextIntoLines(text + Westring(U"\n"), inserted);
    int insertLine = line;
    int index = 0;
    StoreBuffer();
    InsertLines(insertLine, index, inserted);
    Refetch();
    const int indent = text.Length();
    // An indented new line is flagged trim.
    if (indent > 0)
        lines.At(line)->trim = 1;
    cursorIndex = indent;
    cursorX = EditorDisplayWidth(buffer.Data(), indent) - scroll;
    undoItem.regionStartLine = line;
    undoItem.regionStartIndex = 0;
    undoItem.regionEndLine = line + 1;
    undoItem.regionEndIndex = 0;
    undoItem.positionLine = line;
    undoItem.positionIndex = indent;
    PushUndo();
    modified = 1;
    redraw = 1;
    wantedColumn = -1;
}

void QVEditor::DuplicateLine() {
    CommitLine();
    const int line = CursorLine();
    // Nothing changes if InsertLine fails.
    QVEditorLine* current = lines.At(line);
    if (!lines.InsertLine(line, current->Text().Data(), current))
        return;
    undoItem.regionStartLine = line;
    undoItem.regionStartIndex = 0;
    undoItem.regionEndLine = line + 1;
    undoItem.regionEndIndex = 0;
    undoItem.positionLine = line;
    undoItem.positionIndex = cursorIndex;
    // The line at this index takes the line end of the line above if that has one, else CR-LF,
    // when it has none of its own.
    if (lines.At(line)->lineEnd == CTextFile::LineEndNone)
        lines.At(line)->lineEnd = line > 0 && lines.At(line - 1)->lineEnd != CTextFile::LineEndNone
                                      ? lines.At(line - 1)->lineEnd
                                      : uint32_t(CTextFile::LineEndCrLf);
    Refetch();
    PushUndo();
    modified = 1;
    redraw = 1;
}

// Empties the line and keeps its text for undo. On the last line the empty line stays. Otherwise
// DeleteChar(false) runs at its start with the undo item already filled.
void QVEditor::DeleteLine() {
    block.marked = 0;
    const int line = CursorLine();
    buffer.ToUtf8(undoItem.text);
    buffer.Clear();
    cursorIndex = 0;
    cursorX = -scroll;
    undoItem.regionStartLine = undoItem.regionEndLine = undoItem.positionLine = line;
    undoItem.regionStartIndex = undoItem.regionEndIndex = undoItem.positionIndex = 0;
    modified = 1;
    redraw = 1;
    if (line >= lines.Count() - 1) {
        PushUndo();
        return;
    }
    DeleteChar(false);
}

// Ctrl+Space copies the one character above the cursor's screen column, and Alt+Space the whole
// rest of that line. Nothing happens on the first line, past the end of the line above, or when
// the result would exceed MaxLineUnits.
void QVEditor::CopyFromLineAbove(bool rest) {
    const int line = CursorLine();
    if (line == 0)
        return;
    const Westring aboveText = LineText(line - 1);
    int x = cursorX;
    int index = ColumnToIndex(aboveText.Data(), x, scroll);
    if (index >= aboveText.Length())
        return;
    if (!rest) {
        TypeChar(aboveText[index]);
        return;
    }
    Westring piece = aboveText.Mid(index, aboveText.Length() - index);
    if (buffer.Length() + piece.Length() > MaxLineUnits)
        return;
    if (cursorIndex > buffer.Length())
        buffer = buffer.Pad(cursorIndex);
    buffer = buffer.Left(cursorIndex) + piece + buffer.Mid(cursorIndex, buffer.Length() - cursorIndex);
    cursorIndex += piece.Length();
    cursorX = EditorDisplayWidth(buffer.Data(), cursorIndex) - scroll;
    undoItem.regionEndIndex = undoItem.positionIndex = cursorIndex;
    PushUndo();
    modified = 1;
    lastEvent.shiftState = 0;
}

void QVEditor::GotoLineDialog() {
    const uint8_t attribute = ColourOf(ColourMessages);
    // Asks again until Esc (27) or a number within 1 to the line count.
    for (;;) {
        int32_t n = 0;
        {
            Dialog dialog(-1, -4, 29, 5, attribute);
            dialog.WriteCentred(-1, " Goto Line ", attribute);
            dialog.AddStaticText(1, 0, "Line to go to:", attribute);
            dialog.AddIntegerField(16, 0, 1, &n, 8, 1, FieldKindNoHistory);
            char range[32];
            snprintf(range, sizeof range, "1-%d", lines.Count());
            dialog.AddStaticText(16, 1, range, attribute);
            if (dialog.Run() == 27)
                return;
        }
        if (n >= 1 && n <= lines.Count()) {
            topLine = n - 1 < 5 ? 0 : n - 6;
            cursorRow = n - 1 - topLine;
            if (cursorRow > rows - 3) {
                topLine += cursorRow - (rows - 3);
                cursorRow = rows - 3;
            }
            viewMoved = 1;
            redraw = 1;
            return;
        }
    }
}

// With chooseList, a failed code-page dialog ends here and the list position restarts. Without it,
// only code-page text switches. The selection advances to the next page when the current one is
// already in use, or always from the list.
void QVEditor::SwitchCodePage(bool chooseList) {
    if (chooseList) {
        if (EditTranslateCodePages() != 0)
            return;
        TranslateCodePagePosition = 0;
    } else if (encoding != CTextFile::EncodingCodePage) {
        return;
    }
    const uint32_t savedSelection = ViewerCodePage;
    const int32_t savedPosition = TranslateCodePagePosition;
    const int32_t oldEncoding = encoding, oldCodePage = codePage;
    uint32_t selection = ViewerCodePage;
    uint32_t current = EightBitCodePageFor(selection ? selection : GetTextCodePage());
    if (int32_t(current) == codePage || chooseList)
        NextTranslateCodePage(selection, true);
    ViewerCodePage = selection;
    const int32_t newCodePage = int32_t(EightBitCodePageFor(selection ? selection : GetTextCodePage()));
    const int32_t newEncoding = CTextFile::EncodingCodePage;
    if (newCodePage == codePage && newEncoding == encoding)
        return;
    // Code-page text is recoded in memory. Other encodings reload the file, and all four saved
    // settings come back if that fails.
    if (encoding == CTextFile::EncodingCodePage) {
        RecodeLines(codePage, newCodePage);
        redraw = 1;
        return;
    }
    encoding = newEncoding;
    codePage = newCodePage;
    if (!ReloadWithEncoding()) {
        encoding = oldEncoding;
        codePage = oldCodePage;
        ViewerCodePage = savedSelection;
        TranslateCodePagePosition = savedPosition;
    }
    redraw = 1;
}

void QVEditor::ShowHelpForFile() {
    Westring name = ExtractFileName(path);
    int dot = name.FindLast('.');
    Westring extension = dot >= 0 ? name.Mid(dot + 1, name.Length() - dot - 1) : Westring();
    int topic = HelpTopicEditor;
    // .mnu files open the user-menu help, the settings file (configured or in the user data
    // folder) its own topic, and anything else the editor help.
    if (extension.EqualsNoCase(Westring("mnu")))
        topic = HelpTopicUserMenu;
    else if ((!Config.IniFilePath.IsEmpty() && path.EqualsNoCase(Config.IniFilePath)) ||
             path.EqualsNoCase(DataFilePath(DataFileIni, DataFileUserFolder)))
        topic = HelpTopicIniFile;
    ShowHelp(topic);
    redraw = 1;
}

// On success the text counts as unchanged. On failure the screen is redrawn, since a message may
// have covered it.
bool QVEditor::SaveCommand() {
    CommitLine();
    if (SaveFile(path) == 0) {
        modified = 0;
        return true;
    }
    redraw = 1;
    return false;
}

// Returns true when the editor may close. An unchanged text closes and stores its file status;
// Shift+F10 first tries to save.
bool QVEditor::Leave(bool saveFirst) {
    CommitLine();
    if (!modified) {
        storeOnLeave = true;
        return true;
    }
    if (saveFirst && SaveCommand()) {
        storeOnLeave = true;
        return true;
    }
    for (;;) {
        int answer;
        {
            const uint8_t attribute = ColourOf(ColourErrors);
            Dialog dialog(-1, -1, 35, 9, attribute);
            dialog.WriteCentred(1, "There are unsaved changes", attribute);
            static const TButtonDef buttons[] = {{'s', "_Save"}, {'d', "_Discard"}, {'e', "_Edit"}, {0, nullptr}};
            int first = dialog.AddButtonRow(-1, -1, 1, buttons);
            if (first >= 0)
                dialog.SetDefaultButton(first);
            dialog.SetHotKeys("sde", 3);
            answer = dialog.Run();
        }
        // Save or Enter saves and leaves, and a failed save asks again. Discard leaves without
        // storing the status. Edit or any other answer stays in the editor.
        if (answer == 's' || answer == 13) {
            if (SaveCommand()) {
                storeOnLeave = true;
                return true;
            }
            continue;
        }
        if (answer == 'd')
            return true;
        redraw = 1;
        return false;
    }
}

void QVEditor::SplitLineAndMoveDown() {
    int before = lines.Count();
    SplitLine(true);
    // An unchanged line count means the split did not happen, so no cursor move or undo item
    // follows.
    if (lines.Count() == before)
        return;
    CursorDown();
    undoItem.regionEndLine = undoItem.positionLine = CursorLine();
    undoItem.regionEndIndex = undoItem.positionIndex = cursorIndex;
    PushUndo();
}

// Returns false only for keys it does not use. Those also clear wantedColumn and literal mode.
bool QVEditor::HandleKey(int key) {
    const int shift = lastEvent.shiftState;
    // Terminals send Alt+Backspace as Backspace with Alt held.
    if (key == KEY_BACKSPACE && (shift & SHIFT_ALT))
        key = (shift & SHIFT_SHIFT) ? KEY_SHIFT_ALT_BACKSPACE : KEY_ALT_BACKSPACE;
    // With NumLock, a slot key is a bookmark numbered by its low four bits. Shifted stores the
    // position; plain jumps to it when set. The shift state is cleared so no block grows.
    if ((shift & SHIFT_NUMLOCK) && (key & KEY_SLOT_FLAG) && key < KEY_EXTENDED * 8) {
        TBookmark& mark = bookmarks[key & 0xF];
        if (key & KEY_SHIFTED) {
            mark = {cursorIndex, CursorLine()};
        } else if (mark.index >= 0) {
            CommitLine();
            GotoPosition(mark.index, mark.line);
        }
        lastEvent.shiftState = 0;
        return true;
    }
    // The bookmark keys share their codes with Ctrl and a keypad digit.
    key = NormaliseKey(key);
    // Alt+1 to Alt+8 set the tab width to 1 to 8 and recompute the cursor's column under the new
    // width.
    if (key >= KEY_ALT_1 && key <= KEY_ALT_8) {
        Config.TabWidth = key - KEY_ALT_1 + 1;
        cursorX = EditorDisplayWidth(buffer.Data(), cursorIndex) - scroll;
        redraw = 1;
        return true;
    }
    // A literal key types its low 16 bits, whatever command the code would otherwise be.
    if (key & KEY_LITERAL_FLAG) {
        TypeChar(char32_t(key & 0xFFFF));
        return true;
    }
    switch (key) {
    case KEY_ESC:
    // Esc and F10 ask about unsaved changes; Shift+F10 saves first. leaving takes Leave's answer.
    case KEY_F10: leaving = Leave(false); return true;
    case KEY_SHIFT_F10: leaving = Leave(true); return true;
    case KEY_CLOSED:
        // The host has gone: changed text is kept beside the file.
        CUnsavedTexts::Keep(*this);
        // Cleared so nothing else asks about the changes; storeOnLeave stays false.
        modified = 0;
        leaving = true;
        return true;
    case KEY_F2: SaveCommand(); return true;
    case KEY_F3: {
        CommitLine();
        Westring name = path;
        // SaveAs may change path, so the shown name is worked out again.
        SaveAs(name);
        displayName = ShownFilePath(path, columns - StatusNameReserve > 0 ? columns - StatusNameReserve : 1);
        redraw = 1;
        return true;
    }
    case KEY_F1: ShowHelpForFile(); return true;
    case KEY_CTRL_Q: literalMode = 1; return true;
    case KEY_CTRL_A:
        // Marks from the top, and the forced Shift lets ExtendBlock end the block where CtrlPgDn
        // leaves the cursor: the end of the last line.
        block = {0, 0, 0, 0, 1, 1};
        lastEvent.shiftState |= SHIFT_SHIFT;
        CtrlPgDn();
        return true;
    case KEY_CTRL_D: DuplicateLine(); return true;
    case KEY_ENTER:
    case KEY_SHIFT_ENTER:
        // Shift+Enter opens a line above instead of splitting.
        if (shift & SHIFT_SHIFT) {
            lastEvent.shiftState = 0;
            OpenLineAbove();
            return true;
        }
        SplitLineAndMoveDown();
        return true;
    case KEY_ALT_ENTER:
        EndKey();
        // Splitting from the line's end leaves the line whole and opens an empty line below it.
        undoItem.regionStartIndex = undoItem.cursorAfterIndex = cursorIndex;
        SplitLineAndMoveDown();
        return true;
    case KEY_CTRL_W:
        SelectWord();
        if (block.marked)
            CopyCommand(false, false);
        redraw = 1;
        return true;
    case KEY_CTRL_Y: DeleteLine(); return true;
    case KEY_CTRL_U:
        if (lineEndMode == CTextFile::LineEndMixed) {
            QVEditorLine* line = lines.At(currentLine);
            // Cycles the current line's end in mixed mode, wrapping from LineEndNul back to CR-LF.
            // The text counts as changed even in other modes.
            line->lineEnd =
                line->lineEnd >= CTextFile::LineEndNul ? uint32_t(CTextFile::LineEndCrLf) : line->lineEnd + 1;
        }
        modified = 1;
        return true;
    case KEY_CTRL_V:
    case KEY_F6:
    case KEY_SHIFT_INSERT: Paste(); return true;
    case KEY_CTRL_C:
    case KEY_F5:
    case KEY_CTRL_INSERT:
    case KEY_SLOT_0: CopyCommand(false, false); return true;
    case KEY_CTRL_X:
    case KEY_F4:
    case KEY_SHIFT_DELETE: CopyCommand(true, false); return true;
    case KEY_SHIFT_CTRL_INSERT: CopyCommand(false, true); return true;
    case KEY_CTRL_BACKSPACE: DeleteWordLeft(); return true;
    case KEY_ALT_BACKSPACE: Undo(); return true;
    case KEY_SHIFT_ALT_BACKSPACE: Redo(); return true;
    case KEY_ALT_COMMA:
    case KEY_ALT_PERIOD: SearchWordCommand(key == KEY_ALT_COMMA); return true;
    case KEY_F7: SearchCommand(true, false); return true;
    case KEY_SHIFT_F7: SearchCommand(false, false); return true;
    case KEY_ALT_F7: SearchCommand(false, true); return true;
    case KEY_F8: ReplaceCommand(); return true;
    case KEY_HOME: HomeKey(); return true;
    case KEY_END: EndKey(); return true;
    case KEY_UP: CursorUp(); return true;
    case KEY_DOWN: CursorDown(); return true;
    case KEY_LEFT: CursorLeft(); return true;
    case KEY_RIGHT: CursorRight(); return true;
    case KEY_CTRL_LEFT: WordLeft(); return true;
    case KEY_CTRL_RIGHT: WordRight(); return true;
    case KEY_PGUP: PageUp(); return true;
    case KEY_PGDN: PageDown(); return true;
    case KEY_CTRL_HOME:
        cursorRow = 0;
        HomeKey();
        viewMoved = 1;
        return true;
    case KEY_CTRL_END: CtrlEnd(); return true;
    case KEY_CTRL_PGUP:
        cursorIndex = 0;
        cursorX = -scroll;
        if (CursorLine() != 0) {
            topLine = 0;
            cursorRow = 0;
            viewMoved = 1;
            redraw = 1;
        }
        return true;
    case KEY_CTRL_PGDN: CtrlPgDn(); return true;
    case KEY_INSERT: Config.OverStrike = Config.OverStrike ? 0 : 1; return true;
    case KEY_DELETE:
        if (block.marked)
            DeleteMarkedBlock();
        else
            DeleteChar(false);
        return true;
    case KEY_BACKSPACE:
        if (block.marked)
            DeleteMarkedBlock();
        else
            DeleteChar(true);
        return true;
    case KEY_CTRL_DELETE:
        if (block.marked)
            DeleteMarkedBlock();
        else
            DeleteWordRight();
        return true;
    case KEY_ALT_LEFT: IndentBlock(-Config.IndentWidth); return true;
    case KEY_ALT_RIGHT: IndentBlock(Config.IndentWidth); return true;
    case KEY_SHIFT_CTRL_L: ChangeCase(0); return true;
    case KEY_SHIFT_CTRL_U: ChangeCase(1); return true;
    case KEY_SHIFT_CTRL_MIXED_CASE: ChangeCase(2); return true;
    case KEY_GREY_PLUS:
    case KEY_GREY_MINUS:
    // Keypad + - * type the character their code holds beside KEY_GREY_FLAG.
    case KEY_GREY_STAR: TypeChar(char32_t(key - KEY_GREY_FLAG)); return true;
    default: break;
    }
    // Ctrl+Space copies one character from the line above, Alt+Space the rest of it.
    if ((key == KEY_SPACE || key == KEY_CTRL_SCAN_SPACE) && (shift & (SHIFT_CTRL | SHIFT_ALT))) {
        CopyFromLineAbove((shift & SHIFT_ALT) != 0);
        return true;
    }
    if (key >= KEY_EXTENDED && key < KEY_EXTENDED + 0x100) {
        // Extended keys act on the letter TranslateKeyChar gives for them. A letter with no
        // command here falls through to the checks below.
        switch (TranslateKeyChar(key, lastEvent)) {
        case '[':
        case 'm': MatchBracket(); return true;
        case 'c': SwitchCodePage(true); return true;
        case 'e': SelectFileEncoding(); return true;
        case 'i': Config.AutoIndent = Config.AutoIndent ? 0 : 1; return true;
        case 'l': GotoLineDialog(); return true;
        case 's': selectionMode = selectionMode ? 0 : 1; return true;
        case 't': SwitchCodePage(false); return true;
        case 'u':
            // Cycles the file's line-end mode up to Mixed, then back to CR-LF, and marks the text
            // changed.
            lineEndMode = lineEndMode >= CTextFile::LineEndMixed ? CTextFile::LineEndCrLf : lineEndMode + 1;
            modified = 1;
            return true;
        case 'h':
            // Turning highlighting back on reloads the syntax definition from syntaxPath.
            if (highlighter.loaded)
                highlighter.loaded = false;
            else
                highlighter.Load(syntaxPath, path);
            redraw = 1;
            return true;
        default: break;
        }
    }
    if (IsTypedCharacter(key)) {
        TypeChar(char32_t(key & 0xFFFF));
        return true;
    }
    wantedColumn = -1;
    literalMode = 0;
    return false;
}

// Rebuilds the window for the new size. Rows are kept at 4 or more, and drawWindow follows the new
// window only if it was the editor's own.
void QVEditor::FollowScreenSize(int newColumns, int newRows) {
    if (!window)
        return;
    CommitLine();
    const bool ownWindow = drawWindow == window.get();
    // The old window goes first: what it keeps is of the old layout.
    window.reset();
    FollowHostScreenSize(newRows, newColumns);
    rows = ScreenRows < 4 ? 4 : ScreenRows;
    columns = ScreenColumns;
    window.reset(new Win(0, 0, columns - 1, rows - 1, ColourOf(ColourFileViewer), -1, 1));
    window->SetOrigin(0, 1);
    if (ownWindow)
        drawWindow = window.get();
    SetEditorKeyBarLabels();
    displayName = ShownFilePath(path, columns - StatusNameReserve > 0 ? columns - StatusNameReserve : 1);
    // The cursor line stays on the screen; the loop scrolls the cursor's
    // column into it.
    if (cursorRow > rows - 3) {
        topLine += cursorRow - (rows - 3);
        cursorRow = rows - 3;
    }
    redraw = 1;
}
