/*
 * Implements the single-line text fields of dialogs and an integer field built on them. A
 * StringField edits a Westring it does not own, using a cursor, a horizontal scroll offset and a
 * selection [selStart, selEnd) whose fixed end is the anchor. HandleKey and HandleMouse change
 * these and the text, then call Draw. Draw clamps them, draws the visible slice with edge marks
 * and the selection, and keeps the shown text, which the destructor adds to the history. Fields
 * with a history kind also offer drop-downs of past entries and of editable presets. IntegerField
 * accepts an edit only if its text parses to an int32_t, which it then stores.
 */
#include "ui/StringField.h"

#include "app/settings/Colours.h"
#include "app/settings/FieldKinds.h"
#include "app/settings/Histories.h"
#include "ui/WordRight.h"
#include "console/Console.h"
#include "console/KeyCodes.h"
#include "console/ScreenSize.h"
#include "ui/ListBox.h"
#include "ui/ClipboardText.h"
#include "base/strings/WordChars.h"

namespace {

// Drawn just right of a history field; a click on it opens the history.
const char32_t DropDownMark = 0x2193;
// In the first or last cell of a field whose text runs on past that edge.
const char32_t MoreLeftMark = 0x00AB;
const char32_t MoreRightMark = 0x00BB;
// A field narrower than this shows no marks: they would leave no room.
const int MarkedFieldWidth = 3;

// Control codes of Ctrl with a letter: C is 3, Q is 17, V is 22, W is 23 and X is 24.
const int CTRL_C = 3;
const int CTRL_Q = 17;
const int CTRL_V = 22;
const int CTRL_W = 23;
const int CTRL_X = 24;
// Ctrl+Backspace, which deletes the word left of the cursor.
const int CODE_DEL = KEY_CTRL_BACKSPACE;

// The keys that move the cursor, alone or with Shift to select.
bool IsMoveKey(int code) {
    // Masking off Shift matches both plain and shifted forms.
    switch (code & ~KEY_SHIFTED) {
    case KEY_LEFT:
    case KEY_RIGHT:
    case KEY_HOME:
    case KEY_END:
    case KEY_CTRL_LEFT:
    case KEY_CTRL_RIGHT: return true;
    default: return false;
    }
}

uint8_t Swapped(uint8_t attr) {
    // Swaps the foreground and background nibbles, so 0x1F becomes 0xF1, to show selected text
    // reversed.
    return static_cast<uint8_t>((attr << 4) | (attr >> 4));
}

int LongestEntry(WestringStore& store) {
    // The width needed for the history popup's text, or 0 for an empty store.
    int longest = 0;
    for (int i = 0; i < store.Count(); ++i) {
        if (store.At(i)->Length() > longest) {
            longest = store.At(i)->Length();
        }
    }
    return longest;
}

void LongestPreset(CFieldPresets& presets, int& labelWidth, int& valueWidth) {
    // Labels and values are measured separately; ShowPresets passes the label width to its list
    // and sizes the popup from both.
    labelWidth = 0;
    valueWidth = 0;
    for (int i = 0; i < presets.Count(); ++i) {
        const TFieldPresetValue* p = presets.At(i);
        labelWidth = p->label.Length() > labelWidth ? p->label.Length() : labelWidth;
        valueWidth = p->value.Length() > valueWidth ? p->value.Length() : valueWidth;
    }
}

// The buffer an integer field points at until its own text exists.
Westring& ProvisionalBuffer() {
    // Static, so the base constructor has a live reference before IntegerField's own text member
    // is constructed.
    static Westring empty;
    return empty;
}

}  // namespace

// ---------------------------------------------------------------------------
// StringField

StringField::StringField(Dialog& owner, int x, int y, Westring& text, int w, int maxLen, int kind)
    : DialogElement(owner, x, y, true, 0), maxLength(maxLen < 0 ? 32767 : maxLen), buffer(&text), width(w),
      cursor(text.Length()), scroll(0), literalNext(0), replaceOnType(1), selStart(cursor), selEnd(cursor),
      selecting(0), anchorAtEnd(0), historyKind(kind) {}

StringField::~StringField() {
    // Escape cancels the dialog, so the text then stays out of the history.
    if (Owner().RequestedExit() != KEY_ESC) {
        Commit();
    }
}

bool StringField::HasHistory() const {
    return IsHistoryFieldKind(historyKind);
}

void StringField::Commit() {
    // shownText is the copy taken at the last Draw, and an empty one is not recorded.
    if (HasHistory() && !shownText.IsEmpty()) {
        AddInputHistory(shownText, historyKind, false);
    }
}

void StringField::ResetCursor() {
    // With scroll reset and the cursor at the end, Draw scrolls so that the end shows.
    cursor = buffer->Length();
    scroll = 0;
    ClearSelection();
}

void StringField::Draw() {
    Dialog& dialog = Owner();
    const Westring& text = *buffer;
    const int length = text.Length();
    // The text can change from outside, through SetBuffer or a history pick, so cursor and scroll
    // are brought back into range first.
    cursor = cursor > length ? length : cursor;
    scroll = scroll > cursor ? cursor : scroll;
    const int room = width + ExtraRoom();
    // Scrolls so the cursor lands in the last usable cell when it has passed the right edge, or
    // when it stands at the end of the text at the scroll start. With a room of 10, cursor 25 and
    // scroll 0, scroll becomes 16.
    if (cursor - scroll >= room || (cursor == scroll && cursor == length)) {
        scroll = cursor - room + 1;
        scroll = scroll < 0 ? 0 : scroll;
    }
    // Text hidden past an edge is shown by a mark in that edge's cell, in
    // place of the character there; the cursor never stands on a mark.
    const bool marked = width >= MarkedFieldWidth;
    // A cursor at scroll would stand on the left mark in cell 0, so the view moves one left.
    if (marked && scroll > 0 && cursor == scroll) {
        scroll--;
    }
    // Likewise, a cursor in the last cell would stand on the right mark, so the view moves one
    // right.
    if (marked && length - scroll > width && cursor - scroll == width - 1) {
        scroll++;
    }
    const bool moreLeft = marked && scroll > 0;
    const bool moreRight = marked && length - scroll > width;
    const bool focused = HasFocus();
    if (!focused) {
        ClearSelection();
    }
    const uint8_t attr = dialog.Colour(DialogColourField);
    Westring visible = scroll < length ? text.Mid(scroll, length - scroll) : Westring();
    // Padding makes visible[i] exist for every cell.
    visible = visible.Pad(width);
    CellString cells(width);
    for (int i = 0; i < width; ++i) {
        int at = scroll + i;
        // The selection is held in text positions, so it is right at any scroll.
        bool selected = at >= selStart && at < selEnd;
        if (moreLeft && i == 0) {
            cells += TCell{MoreLeftMark, attr};
        } else if (moreRight && i == width - 1) {
            cells += TCell{MoreRightMark, attr};
        } else {
            cells += TCell{visible[i], selected ? Swapped(attr) : attr};
        }
    }
    dialog.WriteAttrString(X(), Y(), cells);
    if (HasHistory()) {
        Westring mark;
        mark.AppendChar(DropDownMark);
        // The mark lies outside the field's width and is drawn in the window colour.
        dialog.WriteWide(X() + width, Y(), mark, dialog.Colour(DialogColourWindow));
    }
    dialog.GotoXY(X() + cursor - scroll, Y());
    Console->SetCursorShape(focused ? 15 : 0);
    shownText = text;
}

bool StringField::HandleEvent(TDialogEvent& event) {
    bool taken = false;
    if (event.kind == TDialogEvent::KindKey) {
        taken = HandleKey(event.key);
    } else if (event.kind >= TDialogEvent::KindPress && event.kind <= TDialogEvent::KindWheel) {
        taken = HandleMouse(event);
    }
    return taken;
}

int StringField::WordLeft(int from) const {
    const Westring& text = *buffer;
    int i = from;
    // Skips non-word characters, then the word, stopping at its start. In "foo bar" from position
    // 7 the result is 4.
    while (i > 0 && !IsWordCharWide(text[i - 1])) {
        --i;
    }
    while (i > 0 && IsWordCharWide(text[i - 1])) {
        --i;
    }
    return i;
}

int StringField::WordRight(int from) const {
    if (from >= buffer->Length()) {
        return from;
    }
    // At or past the end nothing moves. Otherwise WordRightOffset gives the distance to the next
    // stop.
    return from + WordRightOffset(buffer->Data() + from);
}

void StringField::DeleteRange(int from, int to) {
    Westring& text = *buffer;
    // Empty or inverted ranges and a start past the end do nothing. An end past the text is cut to
    // the text's length. The cursor goes to from.
    if (from < 0 || to <= from || from >= text.Length()) {
        return;
    }
    to = to > text.Length() ? text.Length() : to;
    Westring rest = to < text.Length() ? text.Mid(to, text.Length() - to) : Westring();
    text = text.Left(from) + rest;
    cursor = from;
}

void StringField::DeleteSelection() {
    if (HasSelection()) {
        DeleteRange(selStart, selEnd);
        cursor = selStart;
        ClearSelection();
    }
}

void StringField::InsertText(const Westring& insert) {
    Westring& text = *buffer;
    // Inserts at the cursor and leaves the cursor after the insert; callers check maxLength first.
    Westring rest = cursor < text.Length() ? text.Mid(cursor, text.Length() - cursor) : Westring();
    text = text.Left(cursor) + insert + rest;
    cursor += insert.Length();
}

void StringField::Paste() {
    Westring paste = GetClipboardAsLine();
    if (paste.IsEmpty()) {
        return;
    }
    // A paste that does not fit is refused before anything is removed, so
    // the field never loses its text to a failed paste.
    if (replaceOnType) {
        // In replace-on-type the paste replaces everything, so it must fit on its own.
        if (paste.Length() > maxLength) {
            return;
        }
        buffer->Clear();
        cursor = 0;
        ClearSelection();
    } else {
        // The length once the selection is gone: text 10, selection 3, paste 5 and maxLength 12
        // give 7 + 5 = 12, which is accepted.
        int kept = buffer->Length() - (selEnd - selStart);
        if (kept + paste.Length() > maxLength) {
            return;
        }
        DeleteSelection();
    }
    InsertText(paste);
}

void StringField::SelectWord() {
    const Westring& text = *buffer;
    const int length = text.Length();
    // A cursor just after a word, at the end or before a non-word character, selects that word.
    if (cursor > 0 && (cursor >= length || !IsWordCharWide(text[cursor])) && IsWordCharWide(text[cursor - 1])) {
        --cursor;
    }
    if (cursor < length && IsWordCharWide(text[cursor])) {
        int start = cursor;
        int end = cursor;
        while (start > 0 && IsWordCharWide(text[start - 1])) {
            --start;
        }
        while (end < length && IsWordCharWide(text[end])) {
            ++end;
        }
        selStart = start;
        selEnd = end;
        // With the anchor at the word's end, a later Shift move extends from there.
        anchorAtEnd = 1;
        cursor = start;
    }
}

void StringField::MoveCursor(int code) {
    const int length = buffer->Length();
    switch (code & ~KEY_SHIFTED) {
    case KEY_LEFT: cursor = cursor > 0 ? cursor - 1 : 0; break;
    case KEY_RIGHT: cursor = cursor < length ? cursor + 1 : length; break;
    case KEY_HOME: cursor = 0; break;
    case KEY_END: cursor = length; break;
    case KEY_CTRL_LEFT: cursor = WordLeft(cursor); break;
    case KEY_CTRL_RIGHT: cursor = WordRight(cursor); break;
    default: break;
    }
}

void StringField::UpdateSelection(bool shifted, bool keep) {
    if (!shifted) {
        if (!keep) {
            ClearSelection();
        }
        return;
    }
    // The anchor stays fixed and the cursor is the moving end. A selection 3..7 anchored at 3,
    // with the cursor moved to 1, becomes 1..3 anchored at its end.
    const int anchor = anchorAtEnd ? selEnd : selStart;
    // With the cursor back on the anchor nothing is selected.
    if (cursor == anchor) {
        ClearSelection();
        return;
    }
    selStart = cursor < anchor ? cursor : anchor;
    selEnd = cursor < anchor ? anchor : cursor;
    anchorAtEnd = cursor < anchor ? 1 : 0;
    selecting = 1;
}

bool StringField::HandleKey(int code) {
    switch (code) {
    // Grey keypad keys act as their characters.
    case KEY_GREY_PLUS: code = '+'; break;
    case KEY_GREY_MINUS: code = '-'; break;
    case KEY_GREY_STAR: code = '*'; break;
    default: break;
    }
    // With no selection, the empty selection sits at the cursor, so a Shift move anchors there.
    if (!HasSelection()) {
        selStart = selEnd = cursor;
    }
    bool shiftMove = false;
    bool keepSelection = false;
    if (literalNext) {
        literalNext = 0;
        // After Ctrl+Q the next plain character, control codes included, is inserted as it is. It
        // is encoded as -code-1 so that it skips every command below: Ctrl+C (3) becomes -4, which
        // inserts character 3.
        if (!(code & KEY_EXTENDED) && code > 0 && code <= KEY_LAST_CHARACTER) {
            code = -code - 1;  // handled below as a literal character
        }
    }
    if (code < 0) {
        // A literal character replaces the selection, but unlike a typed character it ignores
        // replace-on-type.
        DeleteSelection();
        if (buffer->Length() < maxLength) {
            Westring one;
            one.AppendChar(static_cast<char32_t>(-code - 1));
            InsertText(one);
        } else {
            NoRoom();
        }
    } else if (IsMoveKey(code)) {
        MoveCursor(code);
        shiftMove = (code & KEY_SHIFTED) != 0;
    } else {
        switch (code) {
        case KEY_BACKSPACE:
            if (HasSelection()) {
                DeleteSelection();
            } else if (cursor > 0) {
                DeleteRange(cursor - 1, cursor);
            }
            break;
        case KEY_DELETE:
            if (HasSelection()) {
                DeleteSelection();
            } else {
                DeleteRange(cursor, cursor + 1);
            }
            break;
        // Deletes from the start of the word left of the cursor up to the cursor.
        case CODE_DEL: DeleteRange(WordLeft(cursor), cursor); break;
        case KEY_CTRL_DELETE: DeleteRange(cursor, WordRight(cursor)); break;
        case CTRL_C:
        case KEY_CTRL_INSERT:
            if (HasSelection()) {
                PutClipboardText(buffer->Mid(selStart, selEnd - selStart));
            }
            // Copying leaves the selection in place.
            keepSelection = true;
            break;
        case CTRL_X:
        case KEY_SHIFT_DELETE:
            if (HasSelection()) {
                PutClipboardText(buffer->Mid(selStart, selEnd - selStart));
                DeleteSelection();
            }
            break;
        case CTRL_V:
        case KEY_SHIFT_INSERT: Paste(); break;
        case CTRL_W:
            SelectWord();
            if (HasSelection()) {
                PutClipboardText(buffer->Mid(selStart, selEnd - selStart));
            }
            keepSelection = true;
            break;
        case CTRL_Q: literalNext = 1; break;
        case KEY_ALT_UP:
        case KEY_ALT_DOWN:
            // Alt+Up opens the presets and Alt+Down the history. Fields without a history kind
            // pass both keys on.
            if (!HasHistory()) {
                return false;
            }
            replaceOnType = 0;
            if (code == KEY_ALT_UP) {
                ShowPresets();
            } else {
                ShowHistory();
            }
            break;
        default:
            // Any other key that is not a character is left to the dialog.
            if (code < KEY_SPACE || code > KEY_LAST_CHARACTER) {
                return false;
            }
            // The first character typed into a freshly opened field replaces all its text.
            if (replaceOnType) {
                buffer->Clear();
                cursor = 0;
                ClearSelection();
            } else {
                DeleteSelection();
            }
            if (buffer->Length() < maxLength) {
                Westring one;
                one.AppendChar(static_cast<char32_t>(code));
                InsertText(one);
            } else {
                NoRoom();
            }
            break;
        }
    }
    // Every handled key ends replace-on-type, keeps the cursor within the text and redraws.
    UpdateSelection(shiftMove, keepSelection);
    replaceOnType = 0;
    cursor = cursor > buffer->Length() ? buffer->Length() : (cursor < 0 ? 0 : cursor);
    Draw();
    return true;
}

bool StringField::HandleMouse(const TDialogEvent& event) {
    // A click on the drop-down mark right of the field opens the history.
    if (HasHistory() && event.kind == TDialogEvent::KindClick && event.y == Y() && event.x == X() + width) {
        ShowHistory();
        return true;
    }
    if (!HitTest(event, width, 1)) {
        return false;
    }
    // Maps the screen column to a text position: a field at x 10, a click at 14 and scroll 20 give
    // 24, clamped to the text length.
    int column = event.x - X() + scroll;
    int under = column < buffer->Length() ? column : buffer->Length();
    switch (event.kind) {
    case TDialogEvent::KindPress:
        // A press focuses the field and places the cursor, and a drag or click then selects from
        // there.
        Owner().SetFocus(Index());
        cursor = under;
        ClearSelection();
        break;
    case TDialogEvent::KindDrag:
    case TDialogEvent::KindClick:
        if (!HasSelection()) {
            selStart = selEnd = cursor;
        }
        cursor = under;
        UpdateSelection(true, false);
        break;
    default: ClearSelection(); break;
    }
    Draw();
    return true;
}

void StringField::GetDropDownRect(int w, int& left, int& top, int& right, int& bottom) const {
    Dialog& dialog = Owner();
    const int fieldX = dialog.OriginX() + X();
    const int fieldY = dialog.OriginY() + Y();
    left = fieldX;
    // Keeps the popup clear of the last three columns. The shift left by one puts the frame to the
    // left, so the list text lines up with the field.
    if (left + w > ScreenColumns - 3) {
        left = ScreenColumns - 3 - w;
    }
    left -= 1;
    left = left < 0 ? 0 : left;
    top = fieldY + 1;
    right = left + w + 1;
    bottom = fieldY + 8;
    // Six rows and a frame below the field; near the bottom of the screen
    // the popup moves up to stay on it.
    if (bottom >= ScreenRows) {
        bottom = ScreenRows - 1;
        top = bottom - 7;
        top = top < 0 ? 0 : top;
    }
}

void StringField::ShowHistory() {
    if (!HasHistory()) {
        return;
    }
    WestringStore& store = InputHistories[historyKind];
    int w = LongestEntry(store);
    // At least as wide as the field, and at most the screen width less six.
    w = w < width ? width : w;
    w = w > ScreenColumns - 6 ? ScreenColumns - 6 : w;
    int left = 0, top = 0, right = 0, bottom = 0;
    GetDropDownRect(w, left, top, right, bottom);
    // Starts on the newest entry, which is the last in the store.
    int chosen = store.Count() - 1;
    int result = 0;
    {
        // Scoped so that the popup is gone before the field redraws.
        Dialog popup(left, top, right, bottom, Owner().Colour(DialogColourWindow));
        popup.AddListBoxWestring(0, 0, 1, popup.ClientWidth(), popup.ClientHeight(), store, &chosen, 0);
        result = popup.Run();
    }
    // Only Enter on a valid entry replaces the text.
    if (result == KEY_ENTER && store.Count() > 0 && chosen >= 0 && chosen < store.Count()) {
        *buffer = *store.At(chosen);
        cursor = buffer->Length();
        ClearSelection();
    }
    Draw();
}

void StringField::ShowPresets() {
    if (!HasHistory()) {
        return;
    }
    CFieldPresets& presets = FieldPresets[historyKind];
    for (;;) {
        int labelWidth = 0;
        int valueWidth = 0;
        LongestPreset(presets, labelWidth, valueWidth);
        // The label and value widths plus two, or 11 when they add up to under 9: widths 5 and 12
        // give 19.
        int w = labelWidth + valueWidth < 9 ? 11 : labelWidth + valueWidth + 2;
        w = w > ScreenColumns - 6 ? ScreenColumns - 6 : w;
        int left = 0, top = 0, right = 0, bottom = 0;
        GetDropDownRect(w, left, top, right, bottom);
        Dialog popup(left, top, right, bottom, Owner().Colour(DialogColourWindow));
        popup.WriteCentredDefault(-1, " Presets ");
        int selected = presets.Count() - 1;
        int list = popup.AddPresetsListBox(0, 0, 1, popup.ClientWidth(), popup.ClientHeight(), presets, labelWidth,
                                           &selected, 0);
        // Insert and Delete end Run with their key, so the loop below can add or delete a preset
        // and run the list again.
        popup.AddExitKey(KEY_INSERT);
        popup.AddExitKey(KEY_DELETE);
        bool reopen = false;
        for (;;) {
            int result = popup.Run();
            if (result == KEY_INSERT) {
                Westring label;
                Dialog add(-1, -4, 30, 5, ColourOf(ColourMessages));
                add.WriteCentredDefault(-1, " Add Preset ");
                add.AddStaticText(1, 1, "Label:", 0);
                add.AddStringField(9, 1, 0, label, 18, -1, FieldKindNoHistory);
                // Any key but Enter runs the presets list again.
                if (add.Run() != KEY_ENTER) {
                    continue;
                }
                // The new preset's value is the field's current text.
                AddFieldPreset(label, *buffer, historyKind, false);
                add.SetHidden(true);
                TDialogEvent counted = {};
                counted.kind = TDialogEvent::KindListCount;
                // The list learns the new count through a KindListCount event that carries the
                // count in key.
                counted.key = presets.Count();
                popup.SendEvent(list, counted);
                selected = presets.Count() - 1;
                popup.DrawElement(list);
                // When a label or value is wider than the columns were sized for, the popup is
                // built again with new widths.
                if (label.Length() > labelWidth || buffer->Length() > valueWidth) {
                    reopen = true;
                    break;
                }
            } else if (result == KEY_DELETE) {
                // Delete with nothing selected does nothing.
                if (selected < 0 || selected >= presets.Count()) {
                    continue;
                }
                Dialog confirm(-1, -4, 54, 5, ColourOf(ColourErrors));
                confirm.AddStaticText(-1, 0, "Are you sure you wish to delete this preset?", 0);
                confirm.AddOkCancelButtons(-1, -1, 1);
                if (confirm.Run() != KEY_ENTER) {
                    continue;
                }
                RemoveFieldPresetLine(*presets.At(selected), historyKind);
                // The saved line is removed first. RemoveAt then hands back the entry, which is
                // deleted here.
                delete presets.RemoveAt(selected);
                TDialogEvent counted = {};
                counted.kind = TDialogEvent::KindListCount;
                counted.key = presets.Count();
                popup.SendEvent(list, counted);
                popup.DrawElement(list);
            } else if (result == KEY_ENTER) {
                if (presets.Count() > 0 && selected >= 0 && selected < presets.Count()) {
                    *buffer = presets.At(selected)->value;
                    cursor = buffer->Length();
                    ClearSelection();
                }
                // Enter closes the popup whether or not a preset was taken.
                break;
            } else if (result == KEY_ESC) {
                break;
            }
        }
        // Only a widening after an Add builds the popup again; each pass destroys its popup at the
        // end.
        if (!reopen) {
            break;
        }
    }
    Draw();
}

// ---------------------------------------------------------------------------
// IntegerField

namespace {

// The decimal number of a text of digits; false when the text holds anything
// else or the number does not fit an int32_t.
bool ParseDigits(const Westring& text, int32_t& value) {
    // A 64-bit total lets the check run before the value could wrap; "2147483648" fails at its
    // last digit. Empty text parses as 0.
    int64_t number = 0;
    for (int i = 0; i < text.Length(); ++i) {
        char32_t c = text[i];
        if (c < '0' || c > '9') {
            return false;
        }
        number = number * 10 + (c - '0');
        if (number > INT32_MAX) {
            return false;
        }
    }
    value = static_cast<int32_t>(number);
    return true;
}

Westring Decimal(int32_t value) {
    Estring text;
    text.Format("%d", static_cast<int>(value));
    return Westring(text);
}

}  // namespace

IntegerField::IntegerField(Dialog& owner, int x, int y, int32_t* v, int w, int keep, int kind)
    : StringField(owner, x, y, ProvisionalBuffer(), w, w < 18 ? w : 18, kind), value(v), keepTypedText(keep ? 1 : 0),
      editing(0), text(Decimal(*v)) {
    // SetBuffer moves the field from the provisional buffer to text, which exists only now, and
    // ResetCursor puts the cursor at its end.
    SetBuffer(text);
    ResetCursor();
}

bool IntegerField::HandleEvent(TDialogEvent& event) {
    // Printable keys other than digits are refused before the base sees them, so the dialog gets
    // them instead.
    if (event.kind == TDialogEvent::KindKey && event.key >= 32 && event.key <= 255 &&
        (event.key < '0' || event.key > '9')) {
        return false;
    }
    // An edit that leaves anything but a number that fits (a pasted word, too
    // many digits) is undone.
    const Westring before = text;
    // The text is only made canonical once the value follows it.
    editing = 1;
    bool taken = StringField::HandleEvent(event);
    editing = 0;
    if (!taken) {
        return false;
    }
    int32_t number = 0;
    // An edit that parses sets the value at once: typing 5 after 12 gives 125.
    if (ParseDigits(text, number)) {
        *value = number;
    } else {
        text = before;
        // The beep comes only when a digit key caused the refused edit.
        if (event.kind == TDialogEvent::KindKey && event.key >= '0' && event.key <= '9') {
            NoRoom();
        }
    }
    Draw();
    return true;
}

void IntegerField::NoRoom() {
    // A digit is never dropped without a word.
    if (Console != nullptr) {
        // Without a console there is no beep.
        Console->Beep();
    }
}

void IntegerField::Draw() {
    int32_t number = 0;
    // same holds when the text spells the value, perhaps with leading zeros, as "007" does for 7.
    bool same = ParseDigits(text, number) && number == *value;
    // An emptied field stays empty (its value is 0), so that the next digit
    // typed is the number, not a digit beside a 0 put there.
    const bool emptied = text.IsEmpty() && *value == 0;
    // Outside an edit the text is rewritten as the value's plain decimal, unless it was emptied to
    // 0, or keepTypedText is set and the text still parses to the value. Without keepTypedText
    // "007" becomes "7".
    if (!editing && !emptied && !(keepTypedText && same)) {
        Westring canonical = Decimal(*value);
        if (!text.EqualsExact(canonical)) {
            text = canonical;
        }
    }
    StringField::Draw();
}
