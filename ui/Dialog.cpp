/*
 * Registers dialog elements at consecutive indices and runs the dialog's event loop until
 * something sets an exit code. Each element gets a focus group and, from its label, a hot letter.
 * RunWithTimeout reads input through a modal loop, converts it into dialog events and passes them
 * on. A key goes first to an Alt hot letter, then to the focused element, then to navigation,
 * Enter, Esc and accelerators; a mouse event goes to the first element, in index order, that takes
 * it. Focus is one index, plus a remembered member stored in each group's first element; every
 * loop round moves the focus back to that member.
 */
#include "ui/Dialog.h"

#include <cstring>

#include "app/settings/Colours.h"
#include "base/strings/LocaleCase.h"
#include "console/Console.h"
#include "console/InputEvent.h"
#include "console/KeyCodes.h"
#include "ui/ModalLoop.h"
#include "ui/Buttons.h"
#include "ui/CheckBoxes.h"
#include "ui/ColourSelector.h"
#include "ui/ListBox.h"
#include "ui/PresetsListBox.h"
#include "ui/StringField.h"

namespace {

// Enter carries the hot letter o from "_OK"; Cancel has none. The zero code ends the table for
// AddButtonRow.
const TButtonDef OkCancelButtons[] = {{KEY_ENTER, "_OK"}, {KEY_ESC, "Cancel"}, {0, nullptr}};

// Mouse actions of the input reader as dialog event kinds; 0 drops the event.
int MouseKind(int action) {
    // Indexed by the reader's action number, 0 to 7; moves with the second button held map to 0
    // and are dropped.
    static const int kinds[] = {
        TDialogEvent::KindPress,     // press, first button
        TDialogEvent::KindPress2,    // press, second button
        TDialogEvent::KindDrag,      // moved with the first button held
        0,                           // moved with the second button held
        TDialogEvent::KindChoose,    // double click
        TDialogEvent::KindClick,     // first button released
        TDialogEvent::KindRelease2,  // second button released
        TDialogEvent::KindWheel,
    };
    // Any action outside the table, negative or past its end, also gives 0, so unknown mouse
    // actions are read past.
    return action >= 0 && action < static_cast<int>(sizeof kinds / sizeof kinds[0]) ? kinds[action] : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// DialogElement

DialogElement::DialogElement(Dialog& dialog, int ex, int ey, bool canFocus, int accel)
    : owner(&dialog), index(-1), x(ex), y(ey), groupFirst(0), groupCurrent(0), focusable(canFocus ? 1 : 0),
      accelerator(accel), enterAtFirst(0) {}

DialogElement::~DialogElement() = default;

bool DialogElement::HandleEvent(TDialogEvent&) {
    return false;
}

// SetFocus also records this element as its group's current member, so a later Tab back into the
// group returns here.
void DialogElement::Activate() {
    owner->SetFocus(index);
}

// Draw alone is enough in the base, because a drawing element learns its state from HasFocus,
// which compares its index with the dialog's focused index.
void DialogElement::SetFocused(bool) {
    Draw();
}

void DialogElement::Draw() {}

void DialogElement::Commit() {}

bool DialogElement::HasFocus() const {
    return owner->Focused() == index;
}

// Kinds 2 to 8 are the mouse kinds; keys (1) and list messages (10 to 13) never hit. Example: an
// element at x 5 with w 4 is hit for event.x 5 to 8, not 9; the coordinates are client ones once
// the loop has converted them.
bool DialogElement::HitTest(const TDialogEvent& event, int w, int h, int bx, int by) const {
    if (event.kind < TDialogEvent::KindPress || event.kind > TDialogEvent::KindWheel || !focusable) {
        return false;
    }
    bx = bx == -100 ? x : bx;
    by = by == -100 ? y : by;
    return event.x >= bx && event.x < bx + w && event.y >= by && event.y < by + h;
}

void DialogElement::DrawHotLabel(int lx, int ly, const char* label, uint8_t attr, bool defaultMark) {
    // Room for the hot letter, "[]" and the terminator; with no hot letter the buffer starts empty
    // and holds just "[]" when the default mark is asked for.
    char keys[4] = {owner->HotLetter(index), 0, 0, 0};
    if (defaultMark) {
        std::strcat(keys, "[]");
    }
    owner->WriteHotKeyText(lx, ly, label, keys, attr);
}

void DialogElement::MakeGroupCurrent() {
    // Element yields null for an index outside the table, and then nothing changes.
    if (DialogElement* first = owner->Element(groupFirst)) {
        first->groupCurrent = index;
    }
}

// ---------------------------------------------------------------------------
// Dialog: building

Dialog::Dialog(int x, int y, int widthOrRight, int heightOrBottom, uint8_t attr)
    : Win(x, y, widthOrRight, heightOrBottom, attr, attr, 0), defaultCode(0), requestedExit(0), elements(), count(0),
      focused(0), hotLetters(), hotLetterCount(0), buildingGroup(0), lastOutsideKind(1) {
    // Fields and the focused button start in the same input-field colour; SetColour can tell them
    // apart.
    colours[DialogColourWindow] = attr;
    colours[DialogColourField] = ColourOf(ColourInputFields);
    colours[DialogColourButton] = ColourOf(ColourInputFields);
}

// The dialog owns every registered element and deletes them here.
Dialog::~Dialog() {
    for (int i = 0; i < count; ++i) {
        delete elements[i];
    }
    Console->SetCursorShape(0);
}

int Dialog::AddElement(DialogElement* element, int newGroup) {
    // Ownership passes even on refusal: a full table deletes the element, so the caller must not
    // touch it again.
    if (count >= MaxElements) {
        delete element;
        return -1;
    }
    const int i = count++;
    elements[i] = element;
    element->index = i;
    const int type = element->GetType();
    // buildingGroup is left alone here, which is why later elements still join the group being
    // built. At index 0 an exit key takes the next branch and starts the group itself.
    if (type == DialogElement::TypeExitKey && i > 0) {
        // An exit key is a group of its own, entered at itself; the elements
        // that follow still join the group being built.
        element->groupFirst = element->groupCurrent = i;
        element->enterAtFirst = 1;
    } else if (i == 0 || newGroup != 0) {
        element->groupFirst = element->groupCurrent = i;
        // newGroup 1 gives enterAtFirst 1, so Tab enters at the first element; newGroup 2 gives 0,
        // so Tab enters at the group's current member.
        element->enterAtFirst = newGroup & 1;
        buildingGroup = i;
    } else {
        element->groupFirst = buildingGroup;
    }
    return i;
}

// Called with count, the index the element is about to get. Example: "_OK" yields "OK" and stores
// 'o'. A '_' as the last character is dropped with no letter stored.
Estring Dialog::TakeHotLetter(int i, const char* label) {
    Estring text(label);
    int at = text.Find('_');
    if (at < 0) {
        return text;
    }
    Estring without = text.Left(at);
    without += text.Mid(at + 1, text.Length() - at - 1);
    // A letter is only stored for an index inside the table; hotLetterCount grows to cover it, so
    // HotLetter and ActivateHotLetter reach it.
    if (i >= 0 && i < MaxElements && at + 1 < text.Length()) {
        hotLetters[i] = static_cast<char>(LocaleLowerTable[static_cast<unsigned char>(text[at + 1])]);
        if (hotLetterCount < i + 1) {
            hotLetterCount = i + 1;
        }
    }
    return without;
}

int Dialog::AddStaticText(int x, int y, const char* text, uint8_t attr) {
    // Attribute 0 means the dialog's own attribute.
    int i = AddElement(new StaticText(*this, x, y, text, attr ? attr : Attribute()), 0);
    DrawElement(i);
    return i;
}

int Dialog::AddPushButton(int x, int y, int newGroup, int exitCode, const char* label) {
    int i = AddElement(new PushButton(*this, x, y, exitCode, TakeHotLetter(count, label)), newGroup);
    // The first button whose exit code is non-zero becomes the default; a button with code 0
    // leaves the dialog without one.
    if (i >= 0 && defaultCode == 0) {
        defaultCode = exitCode;
    }
    DrawElement(i);
    return i;
}

int Dialog::AddButtonRow(int x, int y, int newGroup, const TButtonDef* table) {
    int total = 0;
    int n = 0;
    // The width estimate counts a label plus 4 columns for the brackets and padding, minus 1 for
    // the '_' that is not shown. Between buttons it adds 2 columns. Example: OK and Cancel give 6
    // + 10 + 2 = 18, so in a client width of 40 the row starts at x 11.
    for (const TButtonDef* b = table; b->code != 0; ++b, ++n) {
        int length = static_cast<int>(std::strlen(b->label));
        total += length + 4 - (std::strchr(b->label, '_') ? 1 : 0);
    }
    total += n > 0 ? 2 * (n - 1) : 0;
    if (x < 0) {
        x = (ClientWidth() - total) / 2;
    }
    if (y < 0) {
        y += ClientHeight();
    }
    int first = -1;
    for (const TButtonDef* b = table; b->code != 0; ++b) {
        // Only the first button gets newGroup, so the whole row is one group. Buttons are then
        // placed by their real widths, not by the estimate.
        int i = AddPushButton(x, y, b == table ? newGroup : 0, static_cast<int>(b->code), b->label);
        if (first < 0) {
            first = i;
        }
        if (PushButton* button = static_cast<PushButton*>(Element(i))) {
            x += button->Width() + 2;
        }
    }
    return first;
}

int Dialog::AddOkCancelButtons(int x, int y, int newGroup) {
    return AddButtonRow(x, y, newGroup, OkCancelButtons);
}

int Dialog::AddExitKey(int key) {
    // An exit key always starts a group and is not drawn.
    return AddElement(new ExitKey(*this, key), 1);
}

int Dialog::AddCheckBox(int x, int y, int newGroup, uint8_t* value, const char* label, int labelAfter) {
    int i = AddElement(new CheckBox(*this, x, y, value, TakeHotLetter(count, label), labelAfter), newGroup);
    DrawElement(i);
    return i;
}

int Dialog::AddCheckBox3S(int x, int y, int newGroup, uint8_t* value, const char* label, int labelAfter) {
    int i = AddElement(new CheckBox3S(*this, x, y, value, TakeHotLetter(count, label), labelAfter), newGroup);
    DrawElement(i);
    return i;
}

int Dialog::AddRadioButton(int x, int y, int newGroup, int32_t* selection, int value, const char* label) {
    RadioButton* button = new RadioButton(*this, x, y, selection, value, TakeHotLetter(count, label));
    int i = AddElement(button, newGroup);
    // A button that is already selected becomes its group's current member, so Tab into a radio
    // group (newGroup 2) lands on the selected button.
    if (i >= 0 && button->IsSelected()) {
        elements[elements[i]->groupFirst]->groupCurrent = i;
    }
    DrawElement(i);
    return i;
}

int Dialog::AddStringField(int x, int y, int newGroup, Westring& buffer, int width, int maxLength, int historyKind) {
    int i = AddElement(new StringField(*this, x, y, buffer, width, maxLength, historyKind), newGroup);
    DrawElement(i);
    return i;
}

int Dialog::AddIntegerField(int x, int y, int newGroup, int32_t* value, int width, int keepTypedText, int historyKind) {
    int i = AddElement(new IntegerField(*this, x, y, value, width, keepTypedText, historyKind), newGroup);
    DrawElement(i);
    return i;
}

int Dialog::AddListBoxString(int x, int y, int newGroup, int width, int rows, const char* const* strings, int n,
                             int32_t* selection, int exitSetting) {
    return AddElement(new ListBoxString(*this, x, y, width, rows, strings, n, selection, exitSetting), newGroup);
}

int Dialog::AddListBoxEstring(int x, int y, int newGroup, int width, int rows, EstringStore& store, int32_t* selection,
                              int exitSetting) {
    return AddElement(new ListBoxEstring(*this, x, y, width, rows, store, selection, exitSetting), newGroup);
}

int Dialog::AddListBoxWestring(int x, int y, int newGroup, int width, int rows, WestringStore& store,
                               int32_t* selection, int exitSetting) {
    return AddElement(new ListBoxWestring(*this, x, y, width, rows, store, selection, exitSetting), newGroup);
}

int Dialog::AddColourSelector(int x, int y, int newGroup, int width, int rows, const char* const* names,
                              uint8_t* attributes, int n, int32_t* selection, int exitSetting) {
    int i = AddElement(new ColourSelector(*this, x, y, width, rows, names, attributes, n, selection, exitSetting),
                       newGroup);
    DrawElement(i);
    return i;
}

int Dialog::AddPresetsListBox(int x, int y, int newGroup, int width, int rows, CFieldPresets& presets, int labelWidth,
                              int32_t* selection, int exitSetting) {
    return AddElement(new CPresetsListBox(*this, x, y, width, rows, presets, labelWidth, selection, exitSetting),
                      newGroup);
}

void Dialog::SetHotKeys(const char* letters, int n) {
    // n is clamped to 0 to MaxElements, and the rest of the table is zeroed, so no stale letter
    // from earlier labels stays reachable.
    n = n < 0 ? 0 : (n > MaxElements ? MaxElements : n);
    std::memcpy(hotLetters, letters, static_cast<size_t>(n));
    std::memset(hotLetters + n, 0, static_cast<size_t>(MaxElements - n));
    hotLetterCount = n;
    // The labels drawn so far show the letters they had: drawn again, each
    // marks the letter that now reaches it.
    DrawElement(-1);
}

// ---------------------------------------------------------------------------
// Dialog: focus

int Dialog::SetFocus(int i) {
    // Refocusing the element that already has the focus does nothing; in every early return the
    // index is handed back unchanged.
    if (i < 0 || i >= count || i == focused) {
        return i;
    }
    // Read before the group's current member is overwritten, so the member it pointed at can be
    // redrawn below.
    const int remembered = elements[elements[i]->groupFirst]->groupCurrent;
    const int old = focused;
    // The hook may redirect newIndex, so the range is checked again after it; on refusal the focus
    // stays where it was.
    if (!OnFocusChanging(old, i) || i < 0 || i >= count) {
        return i;
    }
    focused = i;
    elements[elements[i]->groupFirst]->groupCurrent = i;
    // The new element is marked first, so HasFocus is already true for it while the old one
    // redraws.
    elements[i]->SetFocused(true);
    if (old >= 0 && old < count && old != i) {
        elements[old]->SetFocused(false);
    }
    if (remembered != old && remembered >= 0 && remembered < count) {
        elements[remembered]->SetFocused(false);
    }
    OnFocusChanged();
    return i;
}

// Steps cyclically from the focused element and stops at the first focusable member of the same
// group; when there is none, the focus stays. Adding count keeps the index non-negative for delta
// -1. Example: with 5 elements and focused 0, the search starts at 4.
void Dialog::MoveInGroup(int delta) {
    if (count == 0) {
        return;
    }
    const int group = elements[focused]->groupFirst;
    for (int i = (focused + delta + count) % count; i != focused; i = (i + delta + count) % count) {
        if (elements[i]->focusable && elements[i]->groupFirst == group) {
            SetFocus(i);
            return;
        }
    }
}

// Going backward, the first element found is the last one of the previous group, but only its
// groupFirst is used. The group is then entered at its first element or at its current member, as
// enterAtFirst says.
void Dialog::MoveToGroup(int delta) {
    if (count == 0) {
        return;
    }
    const int group = elements[focused]->groupFirst;
    int found = group;
    for (int i = (focused + delta + count) % count; i != focused; i = (i + delta + count) % count) {
        if (elements[i]->focusable && elements[i]->groupFirst != group) {
            found = elements[i]->groupFirst;
            break;
        }
    }
    DialogElement* first = elements[found];
    SetFocus(first->enterAtFirst ? found : first->groupCurrent);
    // A group whose entry element cannot take the focus, a leading label for instance, passes it
    // on within the group.
    if (!elements[focused]->focusable) {
        MoveInGroup(delta);
    }
}

bool Dialog::OnFocusChanging(int, int&) {
    return true;
}

void Dialog::OnFocusChanged() {}

void Dialog::OnEventHandled() {}

// ---------------------------------------------------------------------------
// Dialog: services to callers

void Dialog::DrawElement(int i) {
    // An index at or past count draws nothing.
    if (i < 0) {
        for (int k = 0; k < count; ++k) {
            elements[k]->Draw();
        }
    } else if (i < count) {
        elements[i]->Draw();
    }
}

void Dialog::SetDefaultButton(int i) {
    DialogElement* element = Element(i);
    if (element && element->GetType() == DialogElement::TypePushButton) {
        defaultCode = static_cast<PushButton*>(element)->ExitCode();
        // Every element is redrawn, so the mark of the default button moves to its new holder.
        DrawElement(-1);
    }
}

bool Dialog::SendEvent(int i, TDialogEvent& event) {
    // Takes the same lock as the loop; an element handling the event may therefore call back into
    // the dialog without deadlock.
    lock.Lock();
    DialogElement* element = Element(i);
    bool taken = element && element->HandleEvent(event);
    lock.Unlock();
    return taken;
}

void Dialog::SetColour(int slot, uint8_t attr) {
    // Slots other than 0 to 2 are ignored.
    if (slot >= 0 && slot < 3) {
        colours[slot] = attr;
    }
}

// Run does not call this; element values are only committed when the owner calls it.
void Dialog::CommitAll() {
    for (int i = 0; i < count; ++i) {
        elements[i]->Commit();
    }
}

void Dialog::SetListBoxSearch(int i, const Westring& text) {
    DialogElement* element = Element(i);
    if (element && element->GetType() == DialogElement::TypeListBox) {
        static_cast<ListBoxBase*>(element)->SetSearchText(text);
    }
}

// ---------------------------------------------------------------------------
// Dialog: the loop

void Dialog::ReadEvent(CModalLoop& loop, TDialogEvent& event, int ms) {
    for (;;) {
        TInputEvent input = {};
        int code = loop.Read(input, ms);
        // A negative shift state is turned into 0, so elements can test its bits directly.
        if (input.shiftState < 0) {
            input.shiftState = 0;
        }
        event.input = input;
        event.x = input.x;
        event.y = input.y;
        // Code 0 means a time-out only when one was asked for; with ms < 0, code 0 and resizes are
        // read past.
        if (code == 0 && ms >= 0) {
            event.kind = TDialogEvent::KindTimeout;
            event.key = 0;
            return;
        }
        if (code == 0 || code == KEY_RESIZED) {
            continue;
        }
        if (code != KEY_MOUSE) {
            event.kind = TDialogEvent::KindKey;
            event.key = code;
            return;
        }
        int kind = MouseKind(input.action);
        if (kind == 0) {
            continue;
        }
        event.kind = kind;
        // For the wheel the button field holds the delta, taken as a signed 16-bit value.
        event.key = kind == TDialogEvent::KindWheel ? static_cast<int16_t>(input.button) : 0;
        return;
    }
}

int Dialog::RunWithTimeout(int ms) {
    requestedExit = 0;
    Console->SetCursorShape(0);
    // An empty dialog gets an Esc exit key, so that Esc can end it.
    if (count == 0) {
        AddExitKey(KEY_ESC);
    }
    // Resetting to 1 (a key) means a release left over from the click that opened the dialog
    // cannot complete an outside click.
    lastOutsideKind = 1;
    CModalLoop loop(CModalLoop::FollowsResizes);
    loop.SetDrawingLock(&lock);
    for (;;) {
        // Under the lock too: a worker's SendEvent may be changing an element.
        lock.Lock();
        // A handler may have made another member its group's current one; focus follows that
        // member here, on the next round.
        const int current = elements[elements[focused]->groupFirst]->groupCurrent;
        if (focused != current) {
            SetFocus(current);
        }
        if (!elements[focused]->focusable) {
            MoveInGroup(1);
            if (!elements[focused]->focusable) {
                MoveToGroup(1);
            }
        }
        elements[focused]->Draw();
        lock.Unlock();

        TDialogEvent event;
        ReadEvent(loop, event, ms);
        // The time-out is per read: each round waits up to ms, and the first silent wait returns
        // 0.
        if (event.kind == TDialogEvent::KindTimeout) {
            return 0;
        }
        event.x -= OriginX();
        event.y -= OriginY();

        lock.Lock();
        if (event.kind == TDialogEvent::KindKey) {
            HandleKey(event);
        } else if (event.kind == TDialogEvent::KindRelease2) {
            // A release of the second button acts as Enter and ends the dialog with the default
            // exit. Kinds 2 to 5 are offered to the elements.
            requestedExit = DefaultExit();
        } else if (event.kind >= TDialogEvent::KindPress && event.kind <= TDialogEvent::KindDrag) {
            HandleMouse(event);
        }
        OnEventHandled();
        lock.Unlock();
        if (requestedExit != 0) {
            return requestedExit;
        }
    }
}

void Dialog::HandleMouse(TDialogEvent& event) {
    for (int i = 0; i < count; ++i) {
        if (elements[i]->HandleEvent(event)) {
            return;
        }
    }
    // The elements work in client coordinates, so the window test adds the origin back to get
    // screen coordinates; the bounds are inclusive.
    int sx = event.x + OriginX();
    int sy = event.y + OriginY();
    bool inside = sx >= Left() && sx <= Right() && sy >= Top() && sy <= Bottom();
    if (inside) {
        return;
    }
    // A press and its release both outside the window end the dialog; a
    // release alone (the end of a click that opened it) does not.
    if (lastOutsideKind == TDialogEvent::KindPress && event.kind == TDialogEvent::KindClick) {
        requestedExit = KEY_ESC;
    } else {
        lastOutsideKind = event.kind;
    }
}

void Dialog::HandleKey(TDialogEvent& event) {
    // A closed input ends every dialog as Esc does, whatever the focused
    // element would make of the code (a menu list ends on any key).
    if (event.key == KEY_CLOSED) {
        requestedExit = KEY_ESC;
        return;
    }
    // Alt with a key that types a character other than a letter (a digit)
    // comes as the character with Alt held: a hot letter of the dialog takes
    // it before a focused field could type it. Ctrl+Alt is how keyboards type
    // their third characters (AltGr), so it types on.
    if (event.key > 0 && event.key <= KEY_LAST_CHARACTER &&
        (event.input.shiftState & (SHIFT_ALT | SHIFT_CTRL)) == SHIFT_ALT && ActivateHotLetter(event)) {
        return;
    }
    // The focused element sees the key before navigation does. This lets a field keep arrows and
    // Enter, and lets a list keep Tab if it takes it.
    if (elements[focused]->HandleEvent(event)) {
        return;
    }
    switch (event.key) {
    case KEY_TAB: MoveToGroup(1); return;
    case KEY_SHIFT_TAB: MoveToGroup(-1); return;
    case KEY_ENTER: requestedExit = DefaultExit(); return;
    case KEY_ESC: requestedExit = KEY_ESC; return;
    case KEY_UP:
    case KEY_LEFT: MoveInGroup(-1); return;
    case KEY_RIGHT:
    case KEY_DOWN: MoveInGroup(1); return;
    // Every other key is tried as an accelerator; an unmatched key is dropped.
    default: ActivateByKey(event); return;
    }
}

bool Dialog::ActivateByKey(const TDialogEvent& event) {
    const int code = event.key;
    auto activateAccelerator = [this](int key) {
        for (int i = 0; i < count; ++i) {
            // Accelerator 0 means none. Elements are tried in index order, so the first match
            // wins.
            if (elements[i]->accelerator != 0 && elements[i]->accelerator == key) {
                elements[i]->Activate();
                return true;
            }
        }
        return false;
    };
    // A hot letter drawn in the dialog goes to its control before an exit key
    // bound to the same Alt letter: what the user sees marked is what the key
    // does, never something done to another field.
    if ((code & KEY_EXTENDED) && ActivateHotLetter(event)) {
        return true;
    }
    if (activateAccelerator(code)) {
        return true;
    }
    // Example: the key 'a' reaches an element whose accelerator is 'A' through its upper-case
    // form.
    if (code > 0 && code <= 255) {
        // Either case of a letter reaches its accelerator, so that Shift or
        // Caps Lock do not change what a key does. As signed bytes: letters
        // of the upper half never match.
        int upper = static_cast<signed char>(LocaleUpperTable[code]);
        int lower = static_cast<signed char>(LocaleLowerTable[code]);
        if ((upper > 0 && activateAccelerator(upper)) || (lower > 0 && activateAccelerator(lower))) {
            return true;
        }
    }
    return false;
}

bool Dialog::ActivateHotLetter(const TDialogEvent& event) {
    // letter 0 or below skips the scan and gives false. On duplicate letters the lowest index
    // wins; stored letters are lower case and compared as unsigned bytes.
    const int letter = TranslateKeyChar(event.key, event.input);
    const int limit = hotLetterCount < count ? hotLetterCount : count;
    for (int i = 0; letter > 0 && i < limit; ++i) {
        if (hotLetters[i] != 0 && static_cast<unsigned char>(hotLetters[i]) == letter) {
            elements[i]->Activate();
            return true;
        }
    }
    return false;
}
