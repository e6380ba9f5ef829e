// The option and file dialogs on a screen of 80 by 25, read off the screen:
// every text stays inside the frame with a column to spare, no control's mark
// runs into the text before it, no rows stand empty under the buttons, and a
// list or field that holds more than it shows says so.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/app/program/DialogScreenTest.h"

namespace {

using qvhost::ScreenModel;

const char32_t FrameSide = 0x2551;
const char32_t MoreAbove = 0x25B2;
const char32_t MoreBelow = 0x25BC;
const char32_t MoreLeft = 0x00AB;
const char32_t MoreRight = 0x00BB;

using qvtest::Box;

bool IsAlnum(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

class DialogLayoutTest : public qvtest::DialogScreenTest {
protected:
    // The faults of a dialog's layout, one line each; empty when none.
    static std::vector<std::string> LayoutFaults(const ScreenModel& s, const Box& box) {
        std::vector<std::string> faults;
        const uint8_t window = s.At(box.left, box.top).attr;
        auto windowCell = [&](int x, int y) { return (s.At(x, y).attr & 0xF0) == (window & 0xF0); };
        auto blank = [&](int x, int y) { return s.At(x, y).ch == ' ' && windowCell(x, y); };
        for (int y = box.top + 1; y < box.bottom; y++) {
            const std::string row = "row " + std::to_string(y - box.top) + ": ";
            for (int x : {box.left, box.right}) {
                const char32_t side = s.At(x, y).ch;
                if (side != FrameSide && side != MoreAbove && side != MoreBelow)
                    faults.push_back(row + "the frame is overwritten");
            }
            for (int x : {box.left + 1, box.right - 1})
                if (IsAlnum(s.At(x, y).ch) && windowCell(x, y))
                    faults.push_back(row + "a text touches the frame");
            // "( )", "(\u2022)", "[ ]", "[X]": the mark of a radio button or a
            // check box, with a blank before it ("File(s)" is no mark).
            for (int x = box.left + 2; x + 2 < box.right; x++) {
                const char32_t open = s.At(x, y).ch;
                const char32_t middle = s.At(x + 1, y).ch;
                const char32_t close = s.At(x + 2, y).ch;
                const bool mark = middle == ' ' || middle == 0x2022 || middle == 'X';
                if (mark && ((open == '(' && close == ')') || (open == '[' && close == ']')) && !blank(x - 1, y))
                    faults.push_back(row + "a mark runs into the text before it");
            }
        }
        int empty = 0;
        for (int y = box.bottom - 1; y > box.top; y--) {
            bool all = true;
            for (int x = box.left + 1; x < box.right && all; x++)
                all = blank(x, y);
            if (!all)
                break;
            empty++;
        }
        if (empty > 1)
            faults.push_back(std::to_string(empty) + " empty rows under the last control");
        return faults;
    }

    // Opens the dialog, checks its layout and hands the screen and box to
    // `more`; leaves the dialog open.
    void CheckLayout(const std::string& title, const std::function<void()>& open) {
        SCOPED_TRACE(title);
        open();
        ASSERT_TRUE(Shows(title)) << host->ScreenText();
        // A dialog is drawn control by control, the title first: the layout
        // is judged once it has none of the faults (a dialog drawn only in
        // part shows the empty rows below the controls still to come).
        host->WaitFor([&](const ScreenModel& m) {
            const Box found = FindBox(m, title);
            return found.left >= 0 && LayoutFaults(m, found).empty();
        });
        const ScreenModel s = host->Snapshot();
        const Box box = FindBox(s, title);
        ASSERT_GE(box.left, 0) << host->ScreenText();
        const std::vector<std::string> faults = LayoutFaults(s, box);
        std::string said;
        for (const std::string& fault : faults)
            said += fault + "\n";
        EXPECT_TRUE(faults.empty()) << said << host->ScreenText();
    }

    void Close(const std::string& title) {
        host->PressKey("Esc");
        ASSERT_TRUE(Gone(title)) << host->ScreenText();
    }
};

TEST_F(DialogLayoutTest, DialogsAt80By25KeepTheirTextsInsideAndNoEmptyRowsBelow) {
    StartHere("TimeMode=12\r\n");
    ASSERT_EQ(80, host->Snapshot().Columns());
    ASSERT_EQ(25, host->Snapshot().Rows());
    struct Case {
        const char* title;
        std::function<void()> open;
    };
    const Case cases[] = {
        {" Confirmations ", [&] { MenuPath("on", "Confirmations"); }},
        {" Configuration ", [&] { MenuPath("oc", "Confirmations"); }},
        {" Quorvane Colours ", [&] { MenuPath("oo", "Confirmations"); }},
        {"Change date of", [&] { MenuPath("ft", "File Attributes"); }},
        {" File  Attributes ", [&] { Keys({"Ctrl+a"}); }},
        {"Change case of", [&] { Keys({"Ctrl+c"}); }},
        {"Copy \"a.txt\" to", [&] { Keys({"F5"}); }},
        {"Move/Rename", [&] { Keys({"F6"}); }},
        {"Create the directory", [&] { Keys({"F7"}); }},
        {" Compress Files ", [&] { Keys({"Shift+F7"}); }},
        {" File Find ", [&] { Keys({"Alt+F7"}); }},
        {" Directory Compare ", [&] { Keys({"Ctrl+k"}); }},
        {" Synchronize Directories ", [&] { Keys({"Ctrl+Shift+F9"}); }},
    };
    for (const Case& c : cases) {
        CheckLayout(c.title, c.open);
        Close(c.title);
    }
}

// The colours list shows 13 of its 21 rows: the frame beside it says when
// more lie below or above.
TEST_F(DialogLayoutTest, TheColoursListSaysThatMoreLieBelowOrAbove) {
    StartHere();
    MenuPath("oo", "Confirmations");
    ASSERT_TRUE(Shows(" Quorvane Colours ")) << host->ScreenText();
    // The box is known once its frame stands to the bottom corner.
    host->WaitFor([](const ScreenModel& m) { return FindBox(m, " Quorvane Colours ").left >= 0; });
    const Box box = FindBox(host->Snapshot(), " Quorvane Colours ");
    ASSERT_GE(box.left, 0) << host->ScreenText();
    // The list's first and last rows: 1 and 13 inside the frame.
    const int first = box.top + 2;
    const int last = box.top + 14;
    auto marks = [&](char32_t above, char32_t below) {
        return [=](const ScreenModel& s) {
            return s.At(box.right, first).ch == above && s.At(box.right, last).ch == below;
        };
    };
    EXPECT_TRUE(host->WaitFor(marks(FrameSide, MoreBelow))) << host->ScreenText();
    for (int i = 0; i < 13; i++)
        host->PressKey("Down");
    EXPECT_TRUE(host->WaitFor(marks(MoreAbove, MoreBelow))) << host->ScreenText();
    host->PressKey("End");
    EXPECT_TRUE(host->WaitFor(marks(MoreAbove, FrameSide))) << host->ScreenText();
    host->PressKey("Home");
    EXPECT_TRUE(host->WaitFor(marks(FrameSide, MoreBelow))) << host->ScreenText();
}

// A text longer than its field: the field opens on its end, the cursor after
// it, with a mark where the start is hidden; at the start, the mark moves to
// the hidden end.
TEST_F(DialogLayoutTest, AFieldLongerThanItShowsSaysWhereMoreIs) {
    const std::string prefix = "setsid --fork sh -c 'exec \"$0\" \"$@\"' </dev/null >/dev/null 2>&1 &";
    StartHere("Background=" + prefix + "\r\n");
    MenuPath("oc", "Confirmations");
    ASSERT_TRUE(Shows("Separate Session Prefix:")) << host->ScreenText();
    // The field comes after its label: its mark of the hidden start tells
    // it is drawn.
    host->WaitFor([](const ScreenModel& m) {
        const int row = RowOf(m, "Separate Session Prefix:");
        return row >= 0 && m.RowText(row).find("\u00AB") != std::string::npos;
    });
    ScreenModel s = host->Snapshot();
    const int label = RowOf(s, "Separate Session Prefix:");
    ASSERT_GE(label, 0);
    // The field: the first run of cells in another colour than the window's
    // right of the label, on its row.
    const int row = label;
    const Box box = FindBox(s, " Configuration ");
    ASSERT_GE(box.left, 0) << host->ScreenText();
    const uint8_t window = s.At(box.left, box.top).attr;
    int from = ColumnOf(s, row, "Separate Session Prefix:") + 24;
    while (from < s.Columns() && s.At(from, row).attr == window)
        from++;
    ASSERT_LT(from, s.Columns()) << host->ScreenText();
    int to = from;
    while (to + 1 < s.Columns() && s.At(to + 1, row).attr == s.At(from, row).attr)
        to++;
    const int width = to - from + 1;
    ASSERT_LT(width, static_cast<int>(prefix.size())) << host->ScreenText();
    auto cells = [&](const ScreenModel& m) {
        std::u32string text;
        for (int x = from; x <= to; x++)
            text += m.At(x, row).ch;
        return text;
    };
    const std::u32string tail(prefix.end() - (width - 2), prefix.end());
    EXPECT_EQ(MoreLeft + tail + U" ", cells(s)) << host->ScreenText();
    // Focus the field with its hot letter: the cursor after the end.
    host->PressKey("Alt+x");
    EXPECT_TRUE(host->WaitFor([&](const ScreenModel& m) {
        return m.CursorY() == row && m.CursorX() == to && m.CursorSize() > 0;
    })) << host->ScreenText();
    host->PressKey("Home");
    const std::u32string head(prefix.begin(), prefix.begin() + (width - 1));
    EXPECT_TRUE(host->WaitFor([&](const ScreenModel& m) {
        return cells(m) == head + MoreRight && m.CursorX() == from;
    })) << host->ScreenText();
    Close(" Configuration ");
}

}  // namespace
