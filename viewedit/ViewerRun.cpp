// The viewer's key loop and its commands.
#include <cstdlib>

#include "ui/Clock.h"
#include "app/settings/Colours.h"
#include "app/settings/Config.h"
#include "ui/FunctionKeyBar.h"
#include "ui/MessageBox.h"
#include "base/io/StdFile.h"
#include "base/os/SystemError.h"
#include "base/strings/ConsoleCodePage.h"
#include "console/Console.h"
#include "console/KeyCodes.h"
#include "app/settings/FieldKinds.h"
#include "console/ScreenSize.h"
#include "base/os/PathNormalizer.h"
#include "platform/win32.h"
#include "ui/Dialog.h"
#include "ui/HelpTopics.h"
#include "ui/HelpViewer.h"
#include "ui/ModalLoop.h"
#include "viewedit/FileStatusStore.h"
#include "viewedit/FormatSelectDlg.h"
#include "viewedit/ParseHex.h"
#include "viewedit/Viewer.h"
#include "viewedit/ViewerEditor.h"
#include "viewedit/ViewerScan.h"
#include "viewedit/ViewerSearchState.h"

namespace {

// The read timeout in follow mode. Each expiry returns key 0, which the loop turns into GoToEnd so
// that the view catches up with a growing file.
const int FollowTickMs = 200;

// The keys a press or hold in the text area repeats, by direction: -8 -4 -2
// -1 0 1 2 4 8 (second button: double steps).
const int MouseDirectionKeys[9] = {KEY_CTRL_LEFT, KEY_LEFT, KEY_PGUP,  KEY_UP,        0,
                                   KEY_DOWN,      KEY_PGDN, KEY_RIGHT, KEY_CTRL_RIGHT};

}  // namespace

void CViewer::SetKeyBarLabels() {
    if (!FunctionKeyBar)
        return;
    const char* labels[10] = {"1Help",   Config.ViewerWrap ? "2UnWrap" : "2Wrap",
                              "3",       hexMode ? "4ASCII" : "4Hex",
                              "5",       "6",
                              "7Search", "8Home",
                              "9End",    "10Quit"};
    // The follow notice shares the bottom row with the key bar. It is hidden while the labels are
    // rewritten and shown again afterwards, so it stays above the new bar.
    if (followWindow)
        followWindow->SetHidden(true);
    FunctionKeyBar->SetLabels(labels);
    if (followWindow)
        followWindow->SetHidden(false);
}

uint32_t CViewer::OpenForView(const Westring& path) {
    ResetView();
    // name is the normalised path that the syntax lookup and the status record use, while the file
    // is opened by the path as given. A failed normalisation keeps the given text.
    name = path;
    if (NormalizePath(name) != 0)
        name = path;
    SetKeepNul(false);
    uint32_t error = CTextFile::Open(path, StdFile::ModeRead, StdFile::ShareReadWrite);
    if (error != 0)
        return error;
    // A device has no contents to page through: reading one may never end
    // (a zero device grows for ever behind a viewer that follows growth) or
    // wait for input.
    if (GetFileType(Handle()) != FILE_TYPE_DISK) {
        Close();
        return ERROR_BAD_FILE_TYPE;
    }
    SetGrowing(true);
    // 8-bit text is shown in an 8-bit page; text the detection found to be
    // UTF-8 (or plain) is read as UTF-8 whatever page this names.
    SetCodePage(EightBitCodePageFor(ViewerCodePage != 0 ? ViewerCodePage : GetTextCodePage()));
    stateStore.Reset();
    return 0;
}

// Returns the key that ended the loop: KEY_ESC for closing and for a file that would not open, or
// Alt-Up or Alt-Down for a caller that steps to another file. A negative startOffset means the
// saved position is used.
int CViewer::Run(const Westring& path, int64_t startOffset, int highlightLength) {
    hexMode = false;
    SetKeyBarLabels();
    // The first screen needs the first blocks only, read here; the thread
    // that reads on ahead starts once that screen has gone out.
    HoldReadAhead();
    uint32_t error = OpenForView(path);
    if (error != 0) {
        ShowMessageBox(FormatOpenError(error, path), path, 0);
        return KEY_ESC;
    }
    syntaxPath = SyntaxDefinitionPath();
    syntax.Load(syntaxPath, name);
    stateStore.Reset();

    const int32_t savedClock = Config.Clock;
    Config.Clock = 0;
    CloseClockWindow();
    window->Clear();
    SetKeyBarLabels();

    int64_t lineCount = -1;
    bool fromRecord = false;
    // A start offset from the caller wins over the record. Without one, the saved byte position is
    // tried, and a negative saved position falls back to the saved top-line count.
    if (HISTREC* record = FileStatusStore.FindRecord(name)) {
        if (startOffset < 0) {
            startOffset = record->viewerPosition;
            fromRecord = startOffset >= 0;
            if (startOffset < 0)
                lineCount = record->topLine;
        }
        if (record->encoding != EncodingUnknown) {
            SetEncoding(record->encoding);
            if (record->encoding == EncodingCodePage)
                SetCodePage(record->codePage);
        }
    }

    // With no usable offset, the top is found by walking lineCount line starts from 0. A lineCount
    // of -1 walks none, a stopped scan keeps the line reached, and the top never lands on the
    // file's end itself.
    if (startOffset < 0 || startOffset >= Size()) {
        int64_t top = 0;
        {
            CViewerScan scan(top, Size());
            for (int64_t i = 0; i < lineCount && !scan.Stopped(top); i++) {
                int64_t next = NextLineStart(top);
                if (next >= Size())
                    break;
                top = next;
            }
        }
        LoadTopLine(top);
        Redraw();
    } else {
        // An offset that is a line start becomes the top; any other offset shows its own line.
        // With lines at 0 and 10, offset 10 gives top 10, and offset 15 gives top 10 with column
        // 5.
        int64_t ls = LineStartBefore(startOffset);
        int64_t top = NextLineStart(ls) == startOffset ? startOffset : ls;
        if (fromRecord) {
            LoadTopLine(top);
            Redraw();
            lastMatch = -1;
        } else {
            // A match passed in by the caller is highlighted at its column for highlightLength,
            // and a repeated search continues from it.
            lastMatch = top;
            ShowPosition(lastMatch, startOffset - top, highlightLength);
        }
    }

    ended = false;
    CModalLoop loop(CModalLoop::TakesResizes);
    // Under a dialog of its own (a search, a go-to) the viewer is laid out
    // and drawn whole for a new size at once, the dialog placed over it.
    loop.SetRelayout([this](int columns, int rows) { FollowScreenSize(columns, rows); });
    int result = 0;
    int repeatKey = 0;
    int repeatWait = 0;
    // DispatchKey returns 0 to keep viewing; any other value ends the run and is returned.
    while (result == 0) {
        Console->SetCursorShape(0);
        DrawStatusLine();
        if (ReadAheadHeld()) {
            Console->Flush();
            ReleaseReadAhead();
        }
        TInputEvent event = {};
        // A timeout of 0 while a mouse repeat is active makes an idle read return key 0 at once,
        // which repeats the key.
        int timeout = repeatKey ? 0 : followMode ? FollowTickMs : -1;
        int key = loop.Read(event, timeout);
        if (key == KEY_RESIZED) {
            repeatKey = 0;
            FollowScreenSize(event.x, event.y);
            continue;
        }
        if (repeatKey) {
            // Key 0 during a repeat replays the key, then waits ScrollDelay plus any one-off extra
            // wait set by a second-button press.
            if (key == 0) {
                key = repeatKey;
                DispatchKey(key, event);
                Sleep(DWORD((Config.ScrollDelay > 0 ? Config.ScrollDelay : 0) + repeatWait));
                repeatWait = 0;
                continue;
            }
            // Keys, and mouse actions ordered at or after ActionRelease1, end the repeat. Earlier
            // mouse actions go on to HandleMouse, which sets the repeat again.
            if (key != KEY_MOUSE || event.action >= TInputEvent::ActionRelease1)
                repeatKey = 0;
        }
        if (key == 0) {
            if (followMode)
                GoToEnd();
            continue;
        }
        if (key == KEY_MOUSE) {
            HandleMouse(event, repeatKey, repeatWait);
            // A negative mouseBarKey is a key-bar click that was pressed and released on one slot.
            // Its key is dispatched like a typed key.
            if (mouseBarKey < 0) {
                key = -mouseBarKey;
                mouseBarKey = 0;
            } else {
                continue;
            }
        }
        result = DispatchKey(key, event);
        if (result == 0 && (window->Right() != ScreenColumns - 1 || window->Bottom() != ScreenRows - 1)) {
            // A screen run from here (the help, the editor) took a new size.
            FollowScreenSize(ScreenColumns, ScreenRows);
        }
    }

    StopFollowMode();
    // The record keeps where the view stood and how the text was decoded, so the next run on this
    // file restores both.
    HISTREC* record = FileStatusStore.FindOrAdd(name);
    stateStore.Reset();
    record->viewerPosition = topOffset;
    record->encoding = Encoding();
    record->codePage = static_cast<int32_t>(CodePage());
    record->fileSize = Size();
    TTimestamp time;
    if (GetModifyTime(time) == 0)
        record->fileTime = time;
    Config.Clock = savedClock;
    Close();
    return result;
}

void CViewer::HandleMouse(const TInputEvent& event, int& repeatKey, int& repeatWait) {
    const int columns = ScreenColumns;
    const int rows = ScreenRows;
    // The bottom row is the key bar. A press remembers the slot's key, and a release on the same
    // slot passes that key to the loop; a release elsewhere clears it.
    if (event.y == rows - 1) {
        repeatKey = 0;
        if (event.action == TInputEvent::ActionPress1 || event.action == TInputEvent::ActionPress2) {
            mouseBarKey = FunctionKeyFromBarSlot(event.x, columns, event.action, event.shiftState);
        } else if (event.action == TInputEvent::ActionRelease1 || event.action == TInputEvent::ActionRelease2) {
            int key = FunctionKeyFromBarSlot(event.x, columns, event.action, event.shiftState);
            // Acted on by the loop: a negative value hands the key over.
            mouseBarKey = key == mouseBarKey && key > 0 ? -key : 0;
        }
        return;
    }
    if (event.y < 1 || event.y > height)
        return;
    if (event.action == TInputEvent::ActionWheel) {
        // Each wheel notch scrolls three rows and stops early at the end or at the start of the
        // file. A negative button value scrolls down.
        for (int i = 0; i < 3; i++) {
            if (event.button < 0) {
                if (EndOnScreen())
                    break;
                ScrollDown();
            } else {
                if (topOffset == 0 && topPiece == 0)
                    break;
                ScrollUp();
            }
        }
        return;
    }
    if (event.action > TInputEvent::ActionDouble1) {
        repeatKey = 0;
        return;
    }
    // The text area is cut into thirds. The bottom third scrolls down and the top third up; in the
    // middle band, the left and right thirds scroll sideways, and the centre does nothing. With 25
    // rows t is 8, so row 20 gives direction 1.
    const int t = rows / 3, u = columns / 3;
    int direction = 0;
    if (event.y > 2 * t)
        direction = 1;
    else if (event.y < t)
        direction = -1;
    else if (event.x < u)
        direction = -4;
    else if (event.x > 2 * u)
        direction = 4;
    bool second = event.action == TInputEvent::ActionPress2 || event.action == TInputEvent::ActionMove2;
    if (second)
        direction *= 2;
    // The position of the direction in this table picks the key from MouseDirectionKeys. Direction
    // 1 gives KEY_DOWN, and 2 (the second button) gives KEY_PGDN.
    static const int steps[9] = {-8, -4, -2, -1, 0, 1, 2, 4, 8};
    repeatKey = 0;
    for (int i = 0; i < 9; i++) {
        if (steps[i] == direction)
            repeatKey = MouseDirectionKeys[i];
    }
    // A second-button press adds 200 ms before its first repeat.
    if (repeatKey && event.action == TInputEvent::ActionPress2)
        repeatWait = 200;
}

void CViewer::GoHome() {
    LoadTopLine(0);
    leftColumn = 0;
    Redraw();
    lastMatch = -1;
}

// When wrapping, topPiece is where the top row starts inside the top line, and it moves back by
// width cells. From a line's first piece, the previous line is loaded and entered at its last
// piece. The walk stops at the end of the byte order mark.
void CViewer::StepBackRows(int n) {
    const bool wrap = Wrapping();
    for (int i = 0; i < n; i++) {
        if (!hexMode && topPiece > 0) {
            topPiece -= width;
            if (topPiece < 0)
                topPiece = 0;
        } else if (topOffset <= ByteOrderMarkLength()) {
            break;
        } else {
            LoadTopLine(LineStartBefore(topOffset));
            if (!hexMode)
                topPiece = wrap ? LastPieceOffset(topLength) : 0;
        }
    }
}

void CViewer::GoToEnd() {
    // A file cut since it was read (a log rewritten) is shown from its new
    // end, as one that grew is: End and follow mode read the size again.
    const bool shrank = FileShrank();
    bool grew = FileGrew() || shrank;
    // An unchanged file whose last line is fully shown is left alone. When the end is already on
    // screen outside follow mode, End still lays the screen out from the end.
    if (!grew && bottomEndOffset >= Size() && (EndOnScreen() ? followMode : bottomShown >= bottomLength))
        return;
    // An empty top line at Size, stepped back height rows, puts the file's end on the last row.
    topOffset = Size();
    topPiece = 0;
    topLength = 0;
    topCells.SetLength(0);
    StepBackRows(height);
    // If nothing could be stepped back, as with an empty file, the top line is loaded in place.
    if (topPiece == 0 && topOffset >= Size())
        LoadTopLine(topOffset);
    Redraw();
    lastMatch = -1;
}

void CViewer::ToggleWrap() {
    Config.ViewerWrap = Config.ViewerWrap ? 0 : 1;
    leftColumn = 0;
    SetKeyBarLabels();
    if (topOffset != 0 && !hexMode)
        topOffset = NextLineStart(LineStartBefore(topOffset));
    LoadTopLine(topOffset);
    Redraw();
}

void CViewer::ToggleHex() {
    hexMode = !hexMode;
    // Hex mode can leave the top on any byte. Back in text mode, a top that does not follow CR or
    // LF moves back to the start of its line.
    if (!hexMode && topOffset != 0) {
        uint32_t before = ByteAt(topOffset - 1);
        if (before != '\r' && before != '\n')
            topOffset = LineStartBefore(topOffset);
    }
    SetKeyBarLabels();
    leftColumn = 0;
    LoadTopLine(topOffset);
    Redraw();
}

void CViewer::ToggleSyntax() {
    if (!syntax.loaded)
        syntax.Load(syntaxPath, name);
    else
        syntax.loaded = false;
    // stateStore is reset on each change that alters how lines are coloured or decoded: syntax,
    // code page, encoding and tab width.
    stateStore.Reset();
    LoadTopLine(topOffset);
    Redraw();
}

void CViewer::TranslateNextCodePage() {
    // Only 8-bit text has a code page to step through. A ViewerCodePage of 0 means the text code
    // page.
    if (Encoding() != EncodingCodePage)
        return;
    NextTranslateCodePage(ViewerCodePage, false);
    SetCodePage(EightBitCodePageFor(ViewerCodePage != 0 ? ViewerCodePage : GetTextCodePage()));
    stateStore.Reset();
    LoadTopLine(topOffset);
    Redraw();
}

void CViewer::SelectEncoding() {
    int32_t encoding = Encoding();
    int32_t codePage = static_cast<int32_t>(CodePage());
    uint8_t byteOrderMark = HasByteOrderMark() ? 1 : 0;
    {
        CFormatSelectDlg dialog("Select File Encoding", &encoding, &codePage, &byteOrderMark);
        dialog.ForReadingOnly();
        // 13 is the OK result; any other result leaves the encoding as it was. A code page of 0 or
        // less is not applied.
        if (dialog.Run() != 13)
            return;
    }
    SetEncoding(encoding);
    if (codePage > 0)
        SetCodePage(static_cast<UINT>(codePage));
    stateStore.Reset();
    LoadTopLine(topOffset);
    Redraw();
}

void CViewer::StartFollowMode() {
    if (followMode)
        return;
    {
        StdFile probe(name, StdFile::ModeRead, StdFile::ShareRead);
        probe.Close();
    }
    followMode = true;
    followWindow.reset(new Win(-1, ScreenRows - 1, 32, ScreenRows - 1, ColourOf(ColourErrors), -1, 1));
    followWindow->WriteCentred(0, "Follow Mode ON - ESC to cancel", ColourOf(ColourErrors));
}

void CViewer::StopFollowMode() {
    followMode = false;
    followWindow.reset();
}

void CViewer::GotoLine() {
    const uint8_t attribute = ColourOf(ColourMessages);
    int32_t n = 0;
    {
        Dialog dialog(-1, -4, 27, 5, attribute);
        dialog.WriteCentred(-1, " Goto Line ", attribute);
        dialog.AddStaticText(1, 1, "Line to go to:", attribute);
        dialog.AddIntegerField(16, 1, 1, &n, 8, 1, FieldKindNoHistory);
        if (dialog.Run() == 27)
            return;
    }
    // Line numbers start at 1. Entering 0 or 1 goes home, except that an empty file gets a message
    // instead.
    if (n <= 1) {
        if (Size() == 0) {
            ShowMessageBox(Westring("Only 1 lines in this file"), Westring(), 0);
            return;
        }
        GoHome();
        return;
    }
    int64_t offset = hexMode ? 0 : ByteOrderMarkLength();
    int64_t lines = 0;
    bool pastTheEnd = false;
    {
        // Stopped on the way, the view stays where it was.
        CViewerScan scan(offset, Size());
        for (int32_t i = 1; i < n; i++) {
            if (scan.Stopped(offset))
                return;
            offset = NextLineStart(offset);
            if (offset >= Size()) {
                pastTheEnd = true;
                break;
            }
            lines++;
        }
    }
    if (pastTheEnd) {
        Estring text;
        text.Format("Only %lld lines in this file", static_cast<long long>(lines + 1));
        ShowMessageBox(Westring(text.Data()), Westring(), 0);
        return;
    }
    LoadTopLine(offset);
    Redraw();
    lastMatch = -1;
}

void CViewer::GotoOffset() {
    const uint8_t attribute = ColourOf(ColourMessages);
    Westring text;
    {
        Dialog dialog(-1, -4, 35, 5, attribute);
        dialog.WriteCentred(-1, " Goto Offset ", attribute);
        dialog.AddStaticText(1, 1, "Offset to go to: 0x", attribute);
        dialog.AddStringField(20, 1, 1, text, 12, 16, FieldKindNoHistory);
        if (dialog.Run() == 27)
            return;
    }
    // The field holds hex digits without the 0x prefix. An offset at or past Size is refused, so
    // entering 100 in a 0x100-byte file gets the message. Hex mode then tops the view at the exact
    // byte.
    Estring digits = text.Trim().ToLatin1();
    uint64_t value = ParseHex64(digits.Data());
    if (value >= uint64_t(Size())) {
        Estring message;
        message.Format("Only %lld bytes in this file", static_cast<long long>(Size()));
        ShowMessageBox(Westring(message.Data()), Westring(), 0);
        return;
    }
    int64_t offset = static_cast<int64_t>(value);
    if (hexMode) {
        topOffset = offset;
        nextLineOffset = NextLineStart(offset);
        Redraw();
        lastMatch = -1;
        return;
    }
    int64_t ls = LineStartBefore(offset);
    int64_t column = 0;
    // As in Run, a line start becomes the top; otherwise its line is shown with the byte
    // highlighted at its column.
    if (NextLineStart(ls) == offset) {
        lastMatch = offset;
    } else {
        lastMatch = ls;
        column = offset - ls;
    }
    ShowPosition(lastMatch, column, 1);
}

int CViewer::DispatchKey(int key, const TInputEvent& event) {
    // Returns 0 to keep viewing, or the key that ends Run. atStart stops Up and PgUp at the first
    // row of the file.
    const bool atStart = topOffset == 0 && topPiece == 0;
    switch (key) {
    case KEY_UP:
        if (!atStart)
            ScrollUp();
        break;
    case KEY_DOWN: ScrollDown(); break;
    case KEY_PGUP:
        if (!atStart) {
            StepBackRows(height - 1);
            Redraw();
            lastMatch = -1;
        }
        break;
    case KEY_PGDN:
    case ' ':
        // With the end on screen, PgDn only picks up growth. Otherwise it pages, unless the last
        // line is already fully shown.
        if (EndOnScreen()) {
            if (FileGrew())
                Redraw();
        } else if (!(bottomEndOffset >= Size() && bottomShown >= bottomLength)) {
            PageDown();
        }
        break;
    case KEY_HOME:
    case KEY_F8:
    case KEY_CTRL_PGUP: GoHome(); break;
    case KEY_END:
    case KEY_F9:
    case KEY_CTRL_PGDN: GoToEnd(); break;
    case KEY_LEFT:
    case KEY_HOST_LEFT:
    case KEY_HOST_SHIFT_LEFT:
    case KEY_CTRL_LEFT: {
        int step = key == KEY_CTRL_LEFT ? 40 : 4;
        // Hex mode shifts the top by one byte, or 16 with Ctrl, clamped to 0 and Size. Text mode
        // scrolls by 4 or 40 columns, and only when not wrapping.
        if (hexMode) {
            if (topOffset > 0) {
                topOffset -= key == KEY_CTRL_LEFT ? (topOffset < 16 ? topOffset : 16) : 1;
                Redraw();
            }
        } else if (!Wrapping() && leftColumn > 0) {
            leftColumn = leftColumn > step ? leftColumn - step : 0;
            Redraw();
        }
        break;
    }
    case KEY_RIGHT:
    case KEY_HOST_RIGHT:
    case KEY_HOST_SHIFT_RIGHT:
    case KEY_CTRL_RIGHT: {
        int step = key == KEY_CTRL_RIGHT ? 40 : 4;
        if (hexMode) {
            if (topOffset < Size()) {
                topOffset += key == KEY_CTRL_RIGHT ? 16 : 1;
                if (topOffset > Size())
                    topOffset = Size();
                Redraw();
            }
        } else if (!Wrapping()) {
            leftColumn += step;
            Redraw();
        }
        break;
    }
    case KEY_CTRL_L:
        LoadTopLine(topOffset);
        Redraw();
        break;
    case KEY_F1: ShowHelp(HelpTopicViewer); break;
    case KEY_F2:
        if (!hexMode)
            ToggleWrap();
        break;
    case KEY_F4: ToggleHex(); break;
    case KEY_F7:
    case '/':
    case '?':
    case KEY_SHIFT_F7:
    case KEY_ALT_F7: {
        // '/' and '?' fix the direction. Alt-F7 flips it for this one search and flips it back
        // afterwards.
        if (key == '/')
            ViewerSearchOptions.reverse = 0;
        if (key == '?')
            ViewerSearchOptions.reverse = 1;
        if (key == KEY_ALT_F7)
            ViewerSearchOptions.reverse = !ViewerSearchOptions.reverse;
        const bool withDialog = key == KEY_F7 || key == '/' || key == '?';
        const bool fresh = lastMatch < 0;
        // A search with no previous match starts at the top going forward. Going back, it starts
        // from the end if the end is on screen, or else from the bottom line.
        if (fresh)
            lastMatch = ViewerSearchOptions.reverse ? (EndOnScreen() ? Size() : bottomLineOffset) : topOffset;
        int mode = 0;
        // Mode 0 repeats without the dialog, and mode 1 asks and then steps past lastMatch. Mode 2
        // asks and searches from lastMatch itself, so a fresh search from the top can match at the
        // top.
        if (withDialog)
            mode = fresh && lastMatch == topOffset ? 2 : 1;
        Search(ViewerSearchText, mode);
        if (key == KEY_ALT_F7)
            ViewerSearchOptions.reverse = !ViewerSearchOptions.reverse;
        break;
    }
    case KeyAltLetter('l'): GotoLine(); break;
    case KeyAltLetter('o'): GotoOffset(); break;
    case KeyAltLetter('e'): SelectEncoding(); break;
    case KeyAltLetter('c'):
        // A return of 0 from EditTranslateCodePages switches to 8-bit decoding and steps to the
        // next page.
        if (EditTranslateCodePages() == 0) {
            SetEncoding(EncodingCodePage);
            TranslateNextCodePage();
        }
        break;
    case KeyAltLetter('t'): TranslateNextCodePage(); break;
    case KeyAltLetter('h'): ToggleSyntax(); break;
    case KeyAltLetter('f'): StartFollowMode(); break;
    case KEY_SHIFT_F4:
    case KEY_ALT_F4: {
        StopFollowMode();
        // The file is closed while the editor has it. The offset handed over is capped at the int
        // maximum, and topOffset is restored afterwards so that the record saved on return keeps
        // this place.
        int64_t top = topOffset;
        Close();
        EditFile(name, top > 0x7FFFFFFF ? 0x7FFFFFFF : int(top), 0);
        // Open again so that the file's state is kept as after any run.
        CTextFile::Open(name, StdFile::ModeRead, StdFile::ShareReadWrite);
        topOffset = top;
        return KEY_ESC;
    }
    case KEY_ESC:
        if (followMode) {
            StopFollowMode();
            break;
        }
        return KEY_ESC;
    case KEY_F3:
    case KEY_F10:
    case KEY_CLOSED: return KEY_ESC;
    case KEY_ALT_UP:
    // These keys are handed to the caller, which may open the next or the previous file.
    case KEY_ALT_DOWN: return key;
    default:
        if (key >= KEY_ALT_1 && key <= KEY_ALT_8) {
            Config.TabWidth = key - KEY_ALT_1 + 1;
            stateStore.Reset();
            LoadTopLine(topOffset);
            Redraw();
        }
        break;
    }
    return 0;
}
