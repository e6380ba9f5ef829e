// The fixture of the tests that read dialogs off the screen: the program on
// T:\work (a.txt, b.txt) and T:\other with the cursor on a.txt, the menu bar's
// letters, and where a dialog's frame stands.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ProgramTest.h"

namespace qvtest {

const char32_t FrameTopLeft = 0x2554;
const char32_t FrameTopRight = 0x2557;
const char32_t FrameBottomLeft = 0x255A;

// Where a dialog's frame stands, inclusive.
struct Box {
    int left = -1;
    int top = -1;
    int right = -1;
    int bottom = -1;
};

class DialogScreenTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        Write("work/a.txt", "alpha\r\n");
        Write("work/b.txt", "beta\r\n");
        MakeFolder("other");
    }

    // Starts on a screen of 80 by 25 with the ini lines given besides.
    void StartHere(const std::string& iniLines = "") {
        Launch(Options({Ini("StickyAlt=off\r\n" + iniLines), "-l", "T:\\work", "-r", "T:\\other"}));
        ASSERT_TRUE(host->Started());
        ASSERT_TRUE(FirstScreenShown()) << host->ScreenText();
        // The cursor onto a.txt (after ".."): the file commands act on it,
        // and the left panel's status line names it.
        host->PressKey("Down");
        ASSERT_TRUE(host->WaitFor([](const ScreenModel& s) {
            return s.RowText(s.Rows() - 4, 1, 38).rfind("a.txt", 0) == 0;
        })) << host->ScreenText();
    }

    void Keys(const std::vector<std::string>& keys) {
        for (const std::string& key : keys)
            ASSERT_TRUE(host->PressKey(key)) << key;
    }

    // A letter of the menu bar, then those of the menus pulled down.
    void MenuPath(const std::string& letters, const std::string& shown) {
        host->PressKey("F9");
        ASSERT_TRUE(Shows("    Left    Files    Commands    Options    Right")) << host->ScreenText();
        for (size_t i = 0; i < letters.size(); i++) {
            host->SendText(std::string(1, letters[i]));
            if (i == 0)
                ASSERT_TRUE(Shows(shown)) << host->ScreenText();
        }
    }

    // The column of the text on the row, in cells; 0 when it is not there.
    static int ColumnOf(const ScreenModel& s, int row, const std::string& text) {
        const std::string line = s.RowText(row);
        const size_t at = line.find(text);
        int column = 0;
        for (size_t i = 0; i < at && i < line.size(); i++)
            if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80)
                column++;
        return column;
    }

    // The frame of the dialog whose text `title` stands on or inside it.
    static Box FindBox(const ScreenModel& s, const std::string& title) {
        Box box;
        const int row = RowOf(s, title);
        if (row < 0)
            return box;
        const int column = ColumnOf(s, row, title);
        for (int y = row; y >= 0 && y >= row - 6; y--) {
            for (int x = column; x >= 0; x--) {
                if (s.At(x, y).ch != FrameTopLeft)
                    continue;
                int right = x + 1;
                while (right < s.Columns() && s.At(right, y).ch != FrameTopRight)
                    right++;
                int bottom = y + 1;
                while (bottom < s.Rows() && s.At(x, bottom).ch != FrameBottomLeft)
                    bottom++;
                if (right < s.Columns() && bottom < s.Rows() && right > column) {
                    box.left = x;
                    box.top = y;
                    box.right = right;
                    box.bottom = bottom;
                    return box;
                }
            }
        }
        return box;
    }
};

}  // namespace qvtest
