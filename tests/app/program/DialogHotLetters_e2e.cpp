// Every hot letter a dialog draws, pressed with Alt: it reaches the control it
// marks (a check box turned, a radio button chosen, the field beside a label
// focused) and changes no field's text. The letters are read off the screen,
// so a letter drawn twice, or drawn on one control and bound to another,
// shows whatever the dialog's code says.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/app/program/DialogScreenTest.h"

namespace {

using qvhost::ScreenModel;

using qvtest::Box;

// One hot letter as drawn: the letter and its cell, and what it marks.
struct Hot {
    enum Kind { Field, CheckBox, Radio, Button };
    char letter;
    int x;
    int y;
    Kind kind;
    int mark;   // the column of the box's or button's mark, -1 for a field
    int label;  // the column where its label starts
};

class DialogHotLettersTest : public qvtest::DialogScreenTest {
protected:
    // The hot letters drawn inside the frame: letters and digits in another
    // colour than the window's over the window's background.
    static std::vector<Hot> HotLetters(const ScreenModel& s, const Box& box) {
        const uint8_t window = s.At(box.left, box.top).attr;
        std::vector<Hot> found;
        for (int y = box.top + 1; y < box.bottom; y++) {
            for (int x = box.left + 1; x < box.right; x++) {
                const qvhost::Cell& cell = s.At(x, y);
                if (cell.ch > 0x7F || !std::isalnum(static_cast<int>(cell.ch)) || cell.attr == window ||
                    (cell.attr & 0xF0) != (window & 0xF0))
                    continue;
                Hot hot{static_cast<char>(std::tolower(static_cast<int>(cell.ch))), x, y, Hot::Field, -1, x};
                // What stands left of the label on its row: "[ ]  " a check
                // box, "( ) " a radio button, "[ " a button; else it labels a
                // field. The label runs left to a blank beside a blank.
                int from = x;
                while (from > box.left + 2 && !(s.At(from - 1, y).ch == ' ' && s.At(from - 2, y).ch == ' ') &&
                       s.At(from - 1, y).ch != '[' && !(s.At(from - 1, y).ch == ' ' && s.At(from - 2, y).ch == ')'))
                    from--;
                hot.label = from;
                auto at = [&](int dx) { return from + dx > box.left ? s.At(from + dx, y).ch : U'\0'; };
                if (at(-5) == '[' && at(-3) == ']') {
                    hot.kind = Hot::CheckBox;
                    hot.mark = from - 4;
                } else if (at(-4) == '(' && at(-2) == ')') {
                    hot.kind = Hot::Radio;
                    hot.mark = from - 3;
                } else if (at(-2) == '[' && at(-1) == ' ') {
                    hot.kind = Hot::Button;
                    hot.mark = from - 2;
                } else if (at(-1) == '[') {
                    // "[ OK ]" when the button has the focus keeps the same cells.
                    hot.kind = Hot::Button;
                    hot.mark = from - 1;
                }
                found.push_back(hot);
            }
        }
        return found;
    }

    // The client rows of the dialog as text, with the marks of check boxes
    // and radio buttons left out: what no hot letter may change.
    static std::vector<std::string> Texts(const ScreenModel& s, const Box& box) {
        std::vector<std::string> rows;
        for (int y = box.top + 1; y < box.bottom; y++) {
            std::u32string row;
            for (int x = box.left + 1; x < box.right; x++)
                row += s.At(x, y).ch;
            for (size_t i = 0; i + 2 < row.size(); i++)
                if ((row[i] == '[' && row[i + 2] == ']') || (row[i] == '(' && row[i + 2] == ')'))
                    row[i + 1] = '?';
            rows.push_back(std::string(row.begin(), row.end()));
        }
        return rows;
    }

    // The focus is in a field that the label names: right of it on its row,
    // or below it on the next, in a cell that is not the window's colour.
    static bool InFieldOf(const ScreenModel& s, const Box& box, const Hot& hot) {
        const uint8_t window = s.At(box.left, box.top).attr;
        const int cy = s.CursorY();
        const int cx = s.CursorX();
        const bool beside = cy == hot.y && cx > hot.x;
        const bool below = cy == hot.y + 1 && cx >= hot.label - 1 && cx < hot.label + 36;
        return s.CursorSize() > 0 && (beside || below) && cx > box.left && cx < box.right &&
               (s.At(cx, cy).attr & 0xF0) != (window & 0xF0);
    }

    // Opens the dialog with `open`, checks every hot letter it draws, and
    // closes it with Esc. `letters` are the letters expected, in screen
    // order (rows top to bottom), so that a letter lost is seen too.
    // `namedRow` is a client row that choosing a radio button may rewrite
    // (the archive name follows the archiver chosen), -1 for none.
    void CheckDialog(const std::string& title, const std::function<void()>& open, const std::string& letters,
                     int namedRow = -1) {
        SCOPED_TRACE(title);
        open();
        ASSERT_TRUE(Shows(title)) << host->ScreenText();
        // The dialog is drawn to its last label: every letter expected stands
        // marked (labels drawn before the dialog gave out its letters may
        // mark others until they are drawn again).
        auto lettersDrawn = [&](const ScreenModel& s) {
            const Box found = FindBox(s, title);
            std::string text = found.left < 0 ? "no frame" : "";
            if (found.left >= 0) {
                for (const Hot& hot : HotLetters(s, found))
                    text += hot.letter;
            }
            return text;
        };
        EXPECT_TRUE(host->WaitFor([&](const ScreenModel& s) { return lettersDrawn(s) == letters; }))
            << host->ScreenText();
        ScreenModel before = host->Snapshot();
        const Box box = FindBox(before, title);
        ASSERT_GE(box.left, 0) << host->ScreenText();
        const std::vector<Hot> hots = HotLetters(before, box);
        std::string drawn;
        std::map<char, int> seen;
        for (const Hot& hot : hots) {
            drawn += hot.letter;
            EXPECT_EQ(0, seen[hot.letter]++) << "the letter " << hot.letter << " is drawn twice\n"
                                             << host->ScreenText();
        }
        EXPECT_EQ(letters, drawn) << host->ScreenText();
        // Tab, and the cursor leaves where it stood or takes another shape:
        // the keys before it have been handled whole.
        auto tabOn = [&] {
            const ScreenModel was = host->Snapshot();
            host->PressKey("Tab");
            return host->WaitFor([&](const ScreenModel& s) {
                return s.CursorX() != was.CursorX() || s.CursorY() != was.CursorY() ||
                       s.CursorSize() != was.CursorSize();
            });
        };
        // The texts every letter must leave as they are, read once the
        // dialog has handled a key: it reads keys only when it is drawn
        // whole, while its last labels may still be on their way when its
        // letters already stand.
        std::vector<std::string> texts;
        bool settled = false;
        for (const Hot& hot : hots) {
            if (hot.kind == Hot::Button)
                continue;  // a button's letter presses it: its own action
            SCOPED_TRACE(std::string("Alt+") + hot.letter);
            if (!settled) {
                ASSERT_TRUE(tabOn()) << host->ScreenText();
                texts = Texts(host->Snapshot(), box);
                settled = true;
            }
            before = host->Snapshot();
            // Where the letter's control already has the focus (and a radio
            // button is chosen), the focus goes away first, so that what the
            // letter does is seen.
            auto reached = [&](const ScreenModel& s) {
                if (hot.kind == Hot::Radio)
                    return s.At(hot.mark, hot.y).ch != ' ' && s.CursorY() == hot.y &&
                           std::abs(s.CursorX() - hot.mark) <= 1;
                return hot.kind == Hot::Field && InFieldOf(s, box, hot);
            };
            for (int tabs = 0; reached(before) && tabs < 2; tabs++) {
                ASSERT_TRUE(tabOn()) << host->ScreenText();
                before = host->Snapshot();
            }
            ASSERT_FALSE(reached(before)) << host->ScreenText();
            const char32_t mark = before.At(hot.mark < 0 ? 0 : hot.mark, hot.y).ch;
            ASSERT_TRUE(host->PressKey(std::string("Alt+") + hot.letter));
            switch (hot.kind) {
            case Hot::CheckBox:
                EXPECT_TRUE(host->WaitFor([&](const ScreenModel& s) {
                    return s.At(hot.mark, hot.y).ch != mark && s.CursorY() == hot.y;
                })) << "the box is not turned and focused\n"
                    << host->ScreenText();
                break;
            case Hot::Radio:
                EXPECT_TRUE(host->WaitFor(reached)) << "the button is not chosen and focused\n" << host->ScreenText();
                break;
            default:
                EXPECT_TRUE(host->WaitFor([&](const ScreenModel& s) { return InFieldOf(s, box, hot); }))
                    << "the field is not focused\n"
                    << host->ScreenText();
                break;
            }
            // Whatever else the letter did is on the screen once the focus
            // has gone on from its control.
            ASSERT_TRUE(tabOn()) << host->ScreenText();
            std::vector<std::string> after = Texts(host->Snapshot(), box);
            std::vector<std::string> expected = texts;
            if (hot.kind == Hot::Radio && namedRow >= 0 && namedRow < static_cast<int>(after.size()))
                expected[namedRow] = after[namedRow];
            EXPECT_EQ(expected, after) << "a text changed\n" << host->ScreenText();
        }
        host->PressKey("Esc");
        ASSERT_TRUE(Gone(title)) << host->ScreenText();
    }
};

TEST_F(DialogHotLettersTest, FileCommandDialogs) {
    StartHere();
    CheckDialog(
        "Copy \"a.txt\" to", [&] { Keys({"F5"}); }, "kaeldsth");
    CheckDialog(
        "Move/Rename", [&] { Keys({"F6"}); }, "kaelsth");
    CheckDialog(
        "Create the directory", [&] { Keys({"F7"}); }, "o");
    CheckDialog(
        "Do you wish to delete", [&] { Keys({"F8"}); }, "");
    CheckDialog(
        " File  Attributes ", [&] { Keys({"Ctrl+a"}); }, "rahsc");
    CheckDialog(
        "Change case of", [&] { Keys({"Ctrl+c"}); }, "lwupminerdf");
    CheckDialog(
        "Change date of", [&] { MenuPath("ft", "File Attributes"); }, "apn");
    CheckDialog(
        " Compress Files ", [&] { Keys({"Shift+F7"}); }, "nztr7lbaxcph2g", 1);
}

TEST_F(DialogHotLettersTest, CommandDialogs) {
    StartHere();
    CheckDialog(
        " File Find ", [&] { Keys({"Alt+F7"}); }, "itp");
    CheckDialog(
        " Directory Compare ", [&] { Keys({"Ctrl+k"}); }, "mo");
    CheckDialog(
        " Synchronize Directories ", [&] { Keys({"Ctrl+Shift+F9"}); }, "fio");
}

TEST_F(DialogHotLettersTest, OptionDialogs) {
    StartHere();
    CheckDialog(
        " Configuration ", [&] { MenuPath("oc", "Confirmations"); }, "vaibehdwzlurfxntocpys12k");
    CheckDialog(
        " Quorvane Colours ", [&] { MenuPath("oo", "Confirmations"); }, "o");
    CheckDialog(
        " Confirmations ", [&] { MenuPath("on", "Confirmations"); }, "o");
}

TEST_F(DialogHotLettersTest, ViewerAndEditorDialogs) {
    StartHere();
    Keys({"F3"});
    ASSERT_TRUE(Shows("alpha")) << host->ScreenText();
    CheckDialog(
        "Search for:", [&] { Keys({"F7"}); }, "scrwo");
    CheckDialog(
        " Select File Encoding ", [&] { Keys({"Alt+e"}); }, "cp8b6e3");
    Keys({"Esc"});
    ASSERT_TRUE(KeyBarShown()) << host->ScreenText();
    Keys({"F4"});
    ASSERT_TRUE(Shows("alpha")) << host->ScreenText();
    CheckDialog(
        "Search for:", [&] { Keys({"F7"}); }, "scrwo");
    CheckDialog(
        "Replace with:", [&] { Keys({"F8"}); }, "scrpwon");
    CheckDialog(
        " Save As ", [&] { Keys({"F3"}); }, "ncp8b6e3");
}

}  // namespace
