/*
 * Runs the menu bar with its pull-down menus. RunMenuBar either resets or keeps BarState, then a
 * CMenuBar draws the bar and reads input until an item code is chosen or the bar is left. It
 * returns that code, or 0 when nothing was chosen. BarState outlives each CMenuBar, so a resumed
 * bar reopens the same title, item and pulled state. DrawMenuItem draws one row of a pull-down and
 * is used for every item the bar shows.
 */
#include "app/program/Menus.h"

#include "app/settings/Colours.h"
#include "app/settings/Config.h"
#include "base/strings/CellString.h"
#include "console/InputEvent.h"
#include "console/KeyCodes.h"
#include "console/ScreenSize.h"
#include "ui/HelpTopics.h"
#include "ui/HelpViewer.h"
#include "ui/ModalLoop.h"
#include "ui/Win.h"

namespace {

const char32_t MenuSeparatorChar = 0x2500;

// What survives between openings of the bar.
struct TMenuBarState {
    int title = MenuLeft;
    int item = 0;
    bool pulled = false;
};

TMenuBarState BarState;

// F1 adds the title to HelpTopicMenus and maps Right to offset 0. The assert keeps Right the last
// title and equal to HelpTopicMenuPages.
static_assert(static_cast<int>(MenuRight) == static_cast<int>(HelpTopicMenuPages) && MenuTitleCount == MenuRight + 1,
              "every title but Right has a help page of its own");

uint8_t WithForegroundOf(uint8_t attribute, EColourSlot slot) {
    // Keeps the background nibble of `attribute` and takes the foreground nibble of the slot's
    // colour. For example, 0x1F with a slot of 0x0E gives 0x1E.
    return static_cast<uint8_t>((attribute & 0xF0) | (ColourOf(slot) & 0x0F));
}

// The next item from `from` in the direction that is not a separator,
// wrapping; `from` itself when every other row is one.
int StepItem(const TPullDownMenu& menu, int from, int direction) {
    const int count = static_cast<int>(menu.count);
    int at = from;
    for (int i = 0; i < count; i++) {
        // Adding count keeps the index non-negative. With count 5, stepping -1 from 0 gives 4.
        at = (at + direction + count) % count;
        if (!menu.items[at].IsSeparator()) {
            return at;
        }
    }
    return from;
}

// The title whose start column is the last one not right of x; -1 left of
// the first title.
int TitleAt(int x) {
    // Returns the last title whose column is at or left of x. With columns 2, 10 and 20, x 12
    // gives 1 and x 1 gives -1.
    int found = -1;
    for (int t = 0; t < MenuTitleCount; t++) {
        if (MenuTitleColumns[t] <= x) {
            found = t;
        }
    }
    return found;
}

class CMenuBar {
public:
    // Frees the menu window and the bar window.
    ~CMenuBar() {
        CloseMenu();
        delete bar;
    }

    int Run() {
        UpdateMenuMarks();
        bar = new Win(0, 0, ScreenColumns - 1, 0, ColourOf(ColourMenuBar), -1, 1);
        DrawBar();
        // A resumed bar that was pulled opens its menu again.
        if (BarState.pulled) {
            OpenMenu();
        }
        CModalLoop loop(CModalLoop::FollowsResizes);
        for (;;) {
            TInputEvent event = {};
            int key = loop.Read(event, -1);
            int result = 0;
            if (HandleKey(key, event, result)) {
                return result;
            }
        }
    }

private:
    TPullDownMenu& Menu() const { return PullDownMenus[BarState.title]; }

    void DrawBar() {
        bar->WriteText(0, 0, MenuBarLine, ColourOf(ColourMenuBar));
        bar->WriteText(MenuTitleColumns[BarState.title], 0, MenuTitles[BarState.title], ColourOf(ColourMenuHighlight));
    }

    void OpenMenu() {
        // Only one menu window exists at a time. The window is two columns and two rows larger
        // than the items, and Config.Shadows chooses its last argument.
        CloseMenu();
        const TPullDownMenu& menu = Menu();
        const int x = MenuTitleColumns[BarState.title];
        menu_ = new Win(x, 1, x + static_cast<int>(menu.width) + 1, static_cast<int>(menu.count) + 2,
                        ColourOf(ColourMenu), ColourOf(ColourMenuBar), Config.Shadows ? 0 : 1);
        for (int i = 0; i < static_cast<int>(menu.count); i++) {
            DrawMenuItem(menu_, BarState.title, i, i == BarState.item);
        }
        BarState.pulled = true;
    }

    void CloseMenu() {
        delete menu_;
        menu_ = nullptr;
    }

    void PullUp() {
        CloseMenu();
        BarState.pulled = false;
    }

    void SelectTitle(int title) {
        BarState.title = title;
        // A new title always starts on item 0.
        BarState.item = 0;
        DrawBar();
        if (BarState.pulled) {
            OpenMenu();
        }
    }

    void SelectItem(int item) {
        // Separators and the current item are ignored; rows are redrawn only while a menu is open.
        if (item == BarState.item || Menu().items[item].IsSeparator()) {
            return;
        }
        int old = BarState.item;
        BarState.item = item;
        if (menu_) {
            DrawMenuItem(menu_, BarState.title, old, false);
            DrawMenuItem(menu_, BarState.title, item, true);
        }
    }

    // The item of the open menu under a screen point, -1 when none.
    int ItemAt(int x, int y) const {
        // ScreenToClient turns the point into window coordinates and fails outside the window; the
        // item row is then the y coordinate.
        if (!menu_ || !menu_->ScreenToClient(x, y)) {
            return -1;
        }
        if (y < 0 || y >= static_cast<int>(Menu().count) || x < 0 || x >= static_cast<int>(Menu().width)) {
            return -1;
        }
        return y;
    }

    // True when the bar ends, with the code in `result`.
    bool Choose(int& result) {
        const TPullDownItem& item = Menu().items[BarState.item];
        // Separators and items with code 0 (drawn as disabled) choose nothing and keep the bar
        // open.
        if (item.IsSeparator() || item.code == 0) {
            return false;
        }
        result = static_cast<int>(item.code);
        return true;
    }

    bool HandleKey(int key, const TInputEvent& event, int& result) {
        const int count = static_cast<int>(Menu().count);
        switch (key) {
        case KEY_CLOSED: return true;
        // Left and Right wrap around the titles; a pulled menu reopens under the new title.
        case KEY_LEFT: SelectTitle((BarState.title + MenuTitleCount - 1) % MenuTitleCount); return false;
        case KEY_RIGHT: SelectTitle((BarState.title + 1) % MenuTitleCount); return false;
        case KEY_DOWN:
            if (!BarState.pulled) {
                OpenMenu();
            } else {
                SelectItem(StepItem(Menu(), BarState.item, 1));
            }
            return false;
        case KEY_UP: SelectItem(StepItem(Menu(), BarState.item, -1)); return false;
        // Home steps forward from the last row, landing on the first non-separator. End steps back
        // from row 0, landing on the last one.
        case KEY_HOME: SelectItem(StepItem(Menu(), count - 1, 1)); return false;
        case KEY_END: SelectItem(StepItem(Menu(), 0, -1)); return false;
        case KEY_ENTER:
            if (!BarState.pulled) {
                OpenMenu();
                return false;
            }
            return Choose(result);
        case KEY_ESC:
            if (BarState.pulled) {
                PullUp();
                return false;
            }
            return true;
        case KEY_F1:
            // The Right menu shares the Left menu's page.
            ShowHelp(HelpTopicMenus + (BarState.title == MenuRight ? 0 : BarState.title));
            return false;
        case KEY_MOUSE: return HandleMouse(event, result);
        default: break;
        }
        // Only key characters 1 to 0x7F are matched. While a menu is pulled, a hot letter chooses
        // that item at once; otherwise a title letter pulls its menu.
        const int letter = TranslateKeyChar(key, event);
        if (letter <= 0 || letter > 0x7F) {
            return false;
        }
        if (BarState.pulled) {
            for (int i = 0; i < count; i++) {
                if (Menu().items[i].HotLetter() == letter) {
                    SelectItem(i);
                    return Choose(result);
                }
            }
            return false;
        }
        for (int t = 0; t < MenuTitleCount; t++) {
            if (MenuTitleLetters[t] == letter) {
                // Set before SelectTitle so that SelectTitle opens the menu.
                BarState.pulled = true;
                SelectTitle(t);
                return false;
            }
        }
        return false;
    }

    bool HandleMouse(const TInputEvent& event, int& result) {
        const int action = event.action;
        // The two ranges follow the order of TInputEvent's actions, from Press1 to Double1 and
        // from Release1 to Wheel.
        const bool pointing = action >= TInputEvent::ActionPress1 && action <= TInputEvent::ActionDouble1;
        const bool releasing = action >= TInputEvent::ActionRelease1 && action <= TInputEvent::ActionWheel;
        if (event.y == 0) {
            // Releases on the bar row do nothing; a press or move there selects the title and
            // pulls its menu.
            const int title = pointing ? TitleAt(event.x) : -1;
            if (title < 0) {
                return false;
            }
            if (title != BarState.title) {
                SelectTitle(title);
            }
            if (!BarState.pulled) {
                OpenMenu();
            }
            return false;
        }
        const int item = ItemAt(event.x, event.y);
        if (pointing) {
            if (item >= 0) {
                SelectItem(item);
            } else if (!BarState.pulled && (action == TInputEvent::ActionMove1 || action == TInputEvent::ActionMove2)) {
                OpenMenu();
            }
            return false;
        }
        if (releasing) {
            if (item < 0) {
                // A release off the items ends the bar; Run's result is still 0.
                return true;
            }
            // A release over a separator chooses nothing and keeps the menu.
            if (Menu().items[item].IsSeparator()) {
                return false;
            }
            SelectItem(item);
            return Choose(result);
        }
        return false;
    }

    Win* bar = nullptr;
    Win* menu_ = nullptr;
};

}  // namespace

void DrawMenuItem(Win* window, int menu, int item, bool selected) {
    const TPullDownMenu& table = PullDownMenus[menu];
    const TPullDownItem& row = table.items[item];
    const int width = static_cast<int>(table.width);
    if (row.IsSeparator()) {
        // A separator is a line in the bar colour between one blank cell at each edge.
        window->WriteText(0, item, " ", ColourOf(ColourMenu));
        window->WriteAttrString(1, item,
                                CellString(RepeatChar32(MenuSeparatorChar, width - 2).Data(), ColourOf(ColourMenuBar)));
        window->WriteText(width - 1, item, " ", ColourOf(ColourMenu));
        return;
    }
    uint8_t attribute = ColourOf(selected ? ColourMenuHighlight : ColourMenu);
    // Items with code 0 keep their background but take the disabled foreground.
    if (row.code == 0) {
        attribute = WithForegroundOf(attribute, ColourDisabledMenu);
    }
    Westring line;
    // The mark takes column 0, so the hot letter of the text is redrawn at column 1 + hotIndex in
    // the quick key colour.
    line.AppendChar(static_cast<char32_t>(row.mark));
    line += Westring(row.text);
    window->WriteWide(0, item, line.Pad(width), attribute);
    const char hot[2] = {row.text[row.hotIndex], 0};
    window->WriteText(1 + row.hotIndex, item, hot, WithForegroundOf(attribute, ColourMenuQuickKey));
}

int RunMenuBar(int side, bool resume) {
    if (!resume) {
        // A fresh bar opens on Left for side 0 and on Right otherwise, on item 0, not pulled.
        BarState.title = side == 0 ? MenuLeft : MenuRight;
        BarState.item = 0;
        BarState.pulled = false;
    }
    CMenuBar bar;
    return bar.Run();
}
