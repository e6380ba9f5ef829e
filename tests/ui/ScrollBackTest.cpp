// The scroll-back buffer keeps rows compactly: every row read back is the row
// added, cell for cell, whatever its characters, attributes and blanks.
#include "ui/ScrollBack.h"

#include <gtest/gtest.h>

#include "tests/ui/UiConsole.h"

#include <string>
#include <vector>

namespace {

// A row from its characters and one attribute letter per cell ('a' + attr).
std::vector<TCell> MakeRow(const std::u32string& text, const std::string& attributes) {
    std::vector<TCell> row;
    for (size_t i = 0; i < text.size(); ++i) {
        row.push_back(TCell{text[i], static_cast<uint8_t>(attributes[i] - 'a')});
    }
    return row;
}

void ExpectRow(const CellString& got, const std::vector<TCell>& want, const std::string& what) {
    ASSERT_EQ(got.Length(), static_cast<int>(want.size())) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got.Data()[i].character, want[i].character) << what << ", cell " << i;
        EXPECT_EQ(got.Data()[i].attribute, want[i].attribute) << what << ", cell " << i;
    }
}

TEST(ScrollBackBuffer, EveryRowComesBackCellForCell) {
    std::vector<std::vector<TCell>> rows = {
        MakeRow(U"plain text      ", "hhhhhhhhhhhhhhhh"),
        // Blanks at the end in colours of their own, and blanks inside.
        MakeRow(U"ab  c   ", "hhbbccpp"),
        MakeRow(U"        ", "hhhhhhhh"),
        MakeRow(U"", ""),
        // Characters of every UTF-8 length, a control glyph, and values that
        // are no characters at all.
        MakeRow(U"\u00e9\u20ac\U0001F600\x7F\x01", "abcde"),
        {TCell{0xD800, 7}, TCell{0x10FFFF, 7}, TCell{0, 7}, TCell{' ', 0xFF}},
    };
    std::vector<TCell> wide;
    for (int i = 0; i < 200; ++i) {
        wide.push_back(TCell{i < 80 ? static_cast<char32_t>('A' + i % 26) : U' ', static_cast<uint8_t>(i / 50)});
    }
    rows.push_back(wide);

    CScrollBackBuffer buffer;
    for (const std::vector<TCell>& row : rows) {
        buffer.Add(row.data(), static_cast<int>(row.size()));
    }
    ASSERT_EQ(buffer.Count(), static_cast<int>(rows.size()));
    CellString got;
    for (size_t i = 0; i < rows.size(); ++i) {
        buffer.Line(static_cast<int>(i), got);
        ExpectRow(got, rows[i], "row " + std::to_string(i));
    }
    // Taken away from the end, the others stay as they were.
    buffer.RemoveLast();
    buffer.RemoveLast();
    ASSERT_EQ(buffer.Count(), static_cast<int>(rows.size()) - 2);
    buffer.Add(rows[0].data(), static_cast<int>(rows[0].size()));
    buffer.Line(buffer.Count() - 1, got);
    ExpectRow(got, rows[0], "added again");
    buffer.Line(3, got);
    ExpectRow(got, rows[3], "row 3 after the removal");
    // Past the end: nothing.
    buffer.Line(buffer.Count(), got);
    EXPECT_EQ(got.Length(), 0);
    buffer.FreeAll();
    EXPECT_EQ(buffer.Count(), 0);
}

// A long output fills many of the buffer's blocks: rows on either side of a
// block's end come back whole, and a row taken away at a block's start
// leaves the rows before it as they were, with its room used again.
TEST(ScrollBackBuffer, RowsAcrossManyBlocksComeBackWhole) {
    auto rowOf = [](int i) {
        std::vector<TCell> row;
        const std::string text = "line " + std::to_string(i) + " " + std::string(static_cast<size_t>(i % 150), 'x');
        for (int x = 0; x < 200; ++x) {
            const char32_t c = x < static_cast<int>(text.size()) ? static_cast<char32_t>(text[x]) : U' ';
            row.push_back(TCell{x == 3 && i % 7 == 0 ? U'\u20ac' : c, static_cast<uint8_t>(x < 10 ? i & 0xFF : 7)});
        }
        return row;
    };
    CScrollBackBuffer buffer;
    const int rows = 30000;  // some megabytes of records
    for (int i = 0; i < rows; ++i) {
        const std::vector<TCell> row = rowOf(i);
        buffer.Add(row.data(), static_cast<int>(row.size()));
    }
    ASSERT_EQ(buffer.Count(), rows);
    CellString got;
    for (int i = 0; i < rows; ++i) {
        buffer.Line(i, got);
        const std::vector<TCell> want = rowOf(i);
        ASSERT_EQ(got.Length(), 200) << i;
        for (int x = 0; x < 200; ++x) {
            ASSERT_EQ(got.Data()[x].character, want[x].character) << "row " << i << ", cell " << x;
            ASSERT_EQ(got.Data()[x].attribute, want[x].attribute) << "row " << i << ", cell " << x;
        }
    }
    // Taken away down to a few rows and added again: every row as added.
    for (int i = rows - 1; i >= 10; --i) {
        buffer.RemoveLast();
    }
    for (int i = 10; i < rows; i += 3) {
        const std::vector<TCell> row = rowOf(i);
        buffer.Add(row.data(), static_cast<int>(row.size()));
    }
    int index = 0;
    for (int i = 0; i < rows; i = i < 10 ? i + 1 : i + 3, ++index) {
        buffer.Line(index, got);
        const std::vector<TCell> want = rowOf(i);
        ASSERT_EQ(got.Length(), 200) << i;
        for (int x = 0; x < 200; ++x) {
            ASSERT_EQ(got.Data()[x].character, want[x].character) << "row " << i << ", cell " << x;
        }
    }
    EXPECT_EQ(buffer.Count(), index);
}

class ScrollScreenUp : public qvtest::UiConsole {
protected:
    void TearDown() override {
        ScrollBackBuffer.FreeAll();
        Config.ConsoleScrollback = 0;
        UiConsole::TearDown();
    }
    static std::string ScreenRow(int y) {
        CellString cells;
        Console->CopyRect(cells, 0, y, 80, 1);
        std::string text;
        for (int i = 0; i < cells.Length(); ++i) {
            text += static_cast<char>(cells.Data()[i].character);
        }
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
};

// Making room for the command line under a program's output scrolls the
// screen: the rows that leave it are still there to look back at.
TEST_F(ScrollScreenUp, TheRowsThatLeaveTheScreenGoToTheScrollBack) {
    struct Case {
        int setting;
        int lines;
        int kept;   // rows in the buffer afterwards
        int shown;  // the old row now on the first row, -1 for a blank one
    };
    const Case cases[] = {
        {1, 2, 2, 2}, {1, 1, 1, 1}, {1, 0, 0, 0}, {1, 30, 25, -1}, {0, 2, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("setting " + std::to_string(c.setting) + ", lines " + std::to_string(c.lines));
        ScrollBackBuffer.FreeAll();
        ScrollBackBuffer.Add(MakeRow(U"earlier", "hhhhhhh").data(), 7);
        Config.ConsoleScrollback = static_cast<uint8_t>(c.setting);
        for (int y = 0; y < 25; ++y) {
            Console->FillRect(0, y, 80, 1, 0x07);
            Console->WriteText(0, y, ("row " + std::to_string(y)).c_str(), static_cast<uint8_t>(0x10 + y));
        }
        ScrollScreenUpIntoScrollBack(c.lines, 0x1E);
        ASSERT_EQ(ScrollBackBuffer.Count(), 1 + c.kept);
        CellString got;
        for (int i = 0; i < c.kept; ++i) {
            ScrollBackBuffer.Line(1 + i, got);
            ASSERT_EQ(got.Length(), 80);
            const std::string text = "row " + std::to_string(i);
            for (size_t k = 0; k < text.size(); ++k) {
                EXPECT_EQ(got.Data()[k].character, static_cast<char32_t>(text[k])) << i;
                EXPECT_EQ(got.Data()[k].attribute, 0x10 + i) << i;
            }
        }
        EXPECT_EQ(ScreenRow(0), c.shown < 0 ? "" : "row " + std::to_string(c.shown));
        if (c.lines > 0) {
            // The new rows at the bottom, blank in the colour asked for.
            EXPECT_EQ(ScreenRow(24), "");
            CellString bottom;
            Console->CopyRect(bottom, 0, 24, 80, 1);
            EXPECT_EQ(bottom.Data()[0].attribute, 0x1E);
        }
    }
}

}  // namespace
