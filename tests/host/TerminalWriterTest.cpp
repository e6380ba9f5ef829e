// What qvhost writes to the terminal: replayed on a small terminal of the
// test's own, every frame leaves it showing exactly the screen painted, and
// a frame carries only what changed.
#include "base/strings/Utf8Codec.h"
#include "host/TerminalWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace qvhost;

namespace {

// Control sequences made for the test terminal below to read back.
TerminalControls TestControls(bool lastCellScrolls = false, bool moveKeepsAttribute = true, bool erases = false) {
    TerminalControls controls;
    controls.moveTo = [](int row, int column) {
        return "\x01" + std::to_string(row) + "," + std::to_string(column) + ";";
    };
    controls.reset = "\x02";
    controls.clear = "\x03";
    controls.hideCursor = "\x04";
    controls.showCursor = "\x05";
    for (int a = 0; a < 256; ++a) {
        controls.attributes[static_cast<size_t>(a)] = controls.reset + "\x06" + std::to_string(a) + ";";
    }
    controls.lastCellScrolls = lastCellScrolls;
    controls.moveKeepsAttribute = moveKeepsAttribute;
    if (erases) {
        controls.eraseToEnd = "\x07";
        controls.eraseCells = [](int count) { return "\x0E" + std::to_string(count) + ";"; };
        controls.nextLine = "\r\n";
    }
    return controls;
}

// A terminal that reads those sequences: cells, the attribute in use (-1
// after a reset; -2, unknown, after a move on a terminal that loses it), and
// a cursor that waits to wrap after the last column.
struct TestTerminal {
    TestTerminal(int columns, int rows, bool lastCellScrolls, bool moveKeepsAttribute)
        : columns(columns), rows(rows), lastCellScrolls(lastCellScrolls), moveKeepsAttribute(moveKeepsAttribute),
          cells(static_cast<size_t>(columns * rows), TerminalCell{U'?', 0}) {}

    void Read(const std::string& frame) {
        size_t i = 0;
        auto number = [&] {
            size_t end = frame.find_first_of(",;", i);
            int value = std::stoi(frame.substr(i, end - i));
            i = end + 1;
            return value;
        };
        while (i < frame.size()) {
            const unsigned char c = static_cast<unsigned char>(frame[i]);
            if (c == 1) {
                ++i;
                y = number();
                x = number();
                if (!moveKeepsAttribute && attribute != -1) {
                    attribute = -2;
                }
            } else if (c == 2) {
                ++i;
                attribute = -1;
            } else if (c == 3) {
                ++i;
                cells.assign(cells.size(), TerminalCell{U' ', 0xFF});
                x = 5;  // anywhere
                y = 3;
            } else if (c == 4 || c == 5) {
                ++i;
                cursorShown = c == 5;
            } else if (c == 6) {
                ++i;
                attribute = number();
            } else if (c == '\r') {
                ++i;
                x = 0;
            } else if (c == '\n') {
                ++i;
                ++y;
                ASSERT_LT(y, rows) << "a line feed scrolled";
            } else if (c == 0x0E) {
                // n blanks from the cursor on in the attribute in use; the cursor stays.
                ++i;
                const int count = number();
                ASSERT_LT(x, columns) << "an erase from a cursor waiting to wrap";
                ASSERT_GE(attribute, 0) << "an erase in an attribute not known, at " << x << "," << y;
                ASSERT_LE(x + count, columns) << "an erase past the row's end";
                for (int at = x; at < x + count; ++at) {
                    cells[static_cast<size_t>(y * columns + at)] = TerminalCell{U' ', static_cast<uint8_t>(attribute)};
                }
            } else if (c == 7) {
                // Blanks to the row's end in the attribute in use; the cursor stays.
                ++i;
                ASSERT_LT(x, columns) << "an erase from a cursor waiting to wrap";
                ASSERT_GE(attribute, 0) << "an erase in an attribute not known, at " << x << "," << y;
                for (int at = x; at < columns; ++at) {
                    cells[static_cast<size_t>(y * columns + at)] = TerminalCell{U' ', static_cast<uint8_t>(attribute)};
                }
            } else {
                const TUtf8Step step =
                    DecodeUtf8Step(reinterpret_cast<const unsigned char*>(frame.data()) + i, frame.size() - i);
                i += static_cast<size_t>(step.length);
                Put(step.code);
            }
        }
    }

    void Put(char32_t ch) {
        if (x == columns) {  // the delayed wrap
            x = 0;
            ++y;
        }
        ASSERT_LT(y, rows) << "the screen scrolled";
        ASSERT_GE(attribute, 0) << "a cell written in an attribute not known, at " << x << "," << y;
        if (lastCellScrolls && y == rows - 1 && x == columns - 1) {
            scrolled = true;
        }
        cells[static_cast<size_t>(y * columns + x)] = TerminalCell{ch, static_cast<uint8_t>(attribute)};
        ++x;
    }

    int columns, rows;
    bool lastCellScrolls, moveKeepsAttribute;
    std::vector<TerminalCell> cells;
    int x = 0, y = 0, attribute = -1;
    bool cursorShown = true;
    bool scrolled = false;
};

struct Screen {
    int columns, rows;
    std::vector<TerminalCell> cells;
    TerminalCell& At(int x, int y) { return cells[static_cast<size_t>(y * columns + x)]; }
};

// Paints every row of the screen and the cursor, and hands the frame to the terminal.
std::string Paint(TerminalWriter& writer, Screen& screen, TestTerminal& terminal, bool cursorShown = true,
                  int cursorX = 0, int cursorY = 0) {
    for (int y = 0; y < screen.rows; ++y) {
        writer.PutRow(y, &screen.At(0, y), screen.columns);
    }
    writer.PlaceCursor(cursorShown, cursorX, cursorY);
    const std::string frame = writer.Frame();
    writer.Sent();
    terminal.Read(frame);
    return frame;
}

bool SameCells(const std::vector<TerminalCell>& a, const std::vector<TerminalCell>& b, int columns, int skipLast,
               std::string& where) {
    for (size_t i = 0; i < a.size(); ++i) {
        if (skipLast && i + 1 == a.size()) {
            continue;
        }
        if (a[i].glyph != b[i].glyph || a[i].attribute != b[i].attribute) {
            where = std::to_string(i % columns) + "," + std::to_string(i / columns);
            return false;
        }
    }
    return true;
}

}  // namespace

// Screens changed at random, in runs and single cells, in few colours and
// many: after each frame the terminal shows the screen, on a terminal that
// keeps its attribute across moves and on one that does not.
TEST(TerminalWriter, TheTerminalShowsEveryScreenPainted) {
    for (int kind = 0; kind < 4; ++kind) {
        const bool moveKeepsAttribute = kind % 2 == 0, erases = kind >= 2;
        for (unsigned seed = 1; seed <= 8; ++seed) {
            // Wider where blanks inside a row can be erased.
            const int columns = (erases ? 40 : 13) + static_cast<int>(seed % 4), rows = 7;
            TerminalWriter writer(TestControls(erases && seed % 2 == 0, moveKeepsAttribute, erases));
            TestTerminal terminal(columns, rows, erases && seed % 2 == 0, moveKeepsAttribute);
            writer.Reset(columns, rows);
            Screen screen{columns, rows, std::vector<TerminalCell>(static_cast<size_t>(columns * rows), {U' ', 0x17})};
            std::mt19937 random(seed);
            const char32_t glyphs[] = {U'a', U'b', 0x2500, 0x2551, 0xE9, 0x1F600 /* four bytes */};
            for (int frame = 0; frame < 40; ++frame) {
                const int changes = static_cast<int>(random() % 12);
                for (int k = 0; k < changes; ++k) {
                    const int y = static_cast<int>(random() % rows), x = static_cast<int>(random() % columns);
                    const int run = 1 + static_cast<int>(random() % 6);
                    const uint8_t attribute = static_cast<uint8_t>(seed % 2 ? random() % 256 : 0x17 + random() % 2);
                    for (int at = x; at < x + run && at < columns; ++at) {
                        screen.At(at, y) = TerminalCell{glyphs[random() % 6], attribute};
                    }
                    if (random() % 3 == 1) {
                        // Blanks inside a row, as between a name and a code page.
                        const int from = static_cast<int>(random() % columns);
                        const int to = std::min(columns, from + 1 + static_cast<int>(random() % 30));
                        for (int at = from; at < to; ++at) {
                            screen.At(at, y) = TerminalCell{U' ', attribute};
                        }
                    }
                    if (random() % 3 == 0) {
                        // A row that ends in blanks from somewhere on, as text does.
                        const int from = static_cast<int>(random() % columns);
                        const uint8_t blank = static_cast<uint8_t>(random() % 3 ? 0x17 : attribute);
                        for (int at = from; at < columns; ++at) {
                            screen.At(at, y) = TerminalCell{U' ', blank};
                        }
                    }
                }
                Paint(writer, screen, terminal, true, static_cast<int>(random() % columns),
                      static_cast<int>(random() % rows));
                std::string where;
                ASSERT_TRUE(SameCells(terminal.cells, screen.cells, columns, erases && seed % 2 == 0, where))
                    << "seed " << seed << " frame " << frame << " at " << where << " moves keep attribute "
                    << moveKeepsAttribute << " erases " << erases;
                ASSERT_FALSE(terminal.scrolled);
                ASSERT_FALSE(::testing::Test::HasFatalFailure());
            }
        }
    }
}

TEST(TerminalWriter, AFrameCarriesOnlyWhatChanged) {
    const int columns = 40, rows = 10;
    TerminalWriter writer(TestControls());
    TestTerminal terminal(columns, rows, false, true);
    writer.Reset(columns, rows);
    Screen screen{columns, rows, std::vector<TerminalCell>(static_cast<size_t>(columns * rows), {U'x', 0x1E})};
    const std::string first = Paint(writer, screen, terminal, true, 3, 4);
    EXPECT_EQ(first.substr(0, 2), "\x02\x03") << "the first frame clears the terminal";
    EXPECT_EQ(first.find("\x06"), first.rfind("\x06")) << "one attribute set for a screen in one attribute";

    // Nothing changed, the cursor where it was: nothing to send.
    EXPECT_EQ(Paint(writer, screen, terminal, true, 3, 4), "");

    // One cell: a move, its attribute and its character.
    screen.At(20, 5) = TerminalCell{U'y', 0x4F};
    EXPECT_EQ(Paint(writer, screen, terminal, true, 3, 4),
              "\x01"
              "5,20;\x02\x06"
              "79;y\x01"
              "4,3;");

    // Two changes a short stretch apart in the attribute in use: the cells
    // between are written again instead of a move.
    screen.At(10, 2) = TerminalCell{U'a', 0x1E};
    screen.At(13, 2) = TerminalCell{U'b', 0x1E};
    EXPECT_EQ(Paint(writer, screen, terminal, true, 3, 4),
              "\x01"
              "2,10;\x02\x06"
              "30;axxb\x01"
              "4,3;");

    // Further apart: a move.
    screen.At(1, 7) = TerminalCell{U'c', 0x1E};
    screen.At(30, 7) = TerminalCell{U'd', 0x1E};
    EXPECT_EQ(Paint(writer, screen, terminal, true, 3, 4),
              "\x01"
              "7,1;c\x01"
              "7,30;d\x01"
              "4,3;");
    std::string where;
    EXPECT_TRUE(SameCells(terminal.cells, screen.cells, columns, false, where)) << where;
}

TEST(TerminalWriter, TheCursorShowsOrHidesOnlyWhenThatChanges) {
    const int columns = 20, rows = 5;
    TerminalWriter writer(TestControls());
    TestTerminal terminal(columns, rows, false, true);
    writer.Reset(columns, rows);
    Screen screen{columns, rows, std::vector<TerminalCell>(static_cast<size_t>(columns * rows), {U' ', 0x07})};
    Paint(writer, screen, terminal, false, 0, 0);
    EXPECT_FALSE(terminal.cursorShown);
    // Hidden, it waits on the last row for a terminal that cannot hide it.
    EXPECT_EQ(terminal.y, rows - 1);
    EXPECT_EQ(terminal.x, 0);
    EXPECT_EQ(Paint(writer, screen, terminal, false, 7, 2), "");
    EXPECT_EQ(Paint(writer, screen, terminal, true, 7, 2),
              "\x05\x01"
              "2,7;");
    EXPECT_TRUE(terminal.cursorShown);
    // Off the screen counts as hidden.
    EXPECT_EQ(Paint(writer, screen, terminal, true, 25, 2),
              "\x04\x01"
              "4,0;");
    // The way out: plain attribute, cursor shown, on the last row.
    EXPECT_EQ(writer.Leaving(),
              "\x02\x05\x01"
              "4,0;");
}

// Where writing the bottom-right cell scrolls the terminal, that cell is
// never written; every other one is, and nothing scrolls.
TEST(TerminalWriter, TheBottomRightCellIsLeftWhereWritingItScrolls) {
    for (bool scrolls : {false, true}) {
        const int columns = 10, rows = 4;
        TerminalWriter writer(TestControls(scrolls));
        TestTerminal terminal(columns, rows, scrolls, true);
        writer.Reset(columns, rows);
        Screen screen{columns, rows, std::vector<TerminalCell>(static_cast<size_t>(columns * rows), {U'q', 0x20})};
        for (int round = 0; round < 3; ++round) {
            for (TerminalCell& cell : screen.cells) {
                cell.glyph = U'a' + static_cast<char32_t>(round);
            }
            Paint(writer, screen, terminal, true, 9, 3);
            std::string where;
            EXPECT_TRUE(SameCells(terminal.cells, screen.cells, columns, scrolls, where)) << where;
            EXPECT_FALSE(terminal.scrolled);
            EXPECT_EQ(terminal.cells.back().glyph, scrolls ? U' ' : U'a' + static_cast<char32_t>(round));
        }
    }
}

// A new size: the terminal is cleared and the whole screen written again,
// and rows or cells past the terminal's edge are not written at all.
TEST(TerminalWriter, ANewSizeClearsAndPaintsEverythingAgain) {
    TerminalWriter writer(TestControls());
    TestTerminal small(8, 3, false, true);
    writer.Reset(8, 3);
    Screen screen{8, 3, std::vector<TerminalCell>(24, {U'm', 0x07})};
    Paint(writer, screen, small, true, 0, 0);

    TestTerminal large(12, 5, false, true);
    writer.Reset(12, 5);
    std::vector<TerminalCell> wide(20, TerminalCell{U'w', 0x07});
    for (int y = 0; y < 7; ++y) {
        writer.PutRow(y, wide.data(), static_cast<int>(wide.size()));
    }
    const std::string frame = writer.Frame();
    writer.Sent();
    large.Read(frame);
    EXPECT_EQ(frame.substr(0, 2), "\x02\x03");
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 12; ++x) {
            EXPECT_EQ(large.cells[static_cast<size_t>(y * 12 + x)].glyph, U'w') << x << "," << y;
        }
    }
}

// Rows that end in blanks, as text on a screen of panels does: on a terminal
// that erases in the attribute in use, each row's blanks go as one erase,
// with no move for each stretch of them that differs; a few changed blanks,
// or a row narrower than the terminal (whose erase would reach cells the row
// does not own), are written as cells.
TEST(TerminalWriter, BlanksThatEndARowGoAsOneErase) {
    const int columns = 60, rows = 6;
    Screen panels{columns, rows, std::vector<TerminalCell>(static_cast<size_t>(columns * rows), {U' ', 0x1B})};
    for (int y = 0; y < rows; ++y) {
        for (int x : {0, 20, 31, 45, 59}) {
            panels.At(x, y) = TerminalCell{0x2551, 0x1B};
        }
    }
    Screen text = panels;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            text.At(x, y) = TerminalCell{x < 12 ? U'a' + static_cast<char32_t>(y) : U' ', 0x1B};
        }
    }
    std::string frames[2];
    for (bool erases : {false, true}) {
        TerminalWriter writer(TestControls(false, true, erases));
        TestTerminal terminal(columns, rows, false, true);
        writer.Reset(columns, rows);
        Paint(writer, panels, terminal);
        frames[erases] = Paint(writer, text, terminal);
        std::string where;
        EXPECT_TRUE(SameCells(terminal.cells, text.cells, columns, false, where)) << where << " erases " << erases;
    }
    EXPECT_EQ(std::count(frames[1].begin(), frames[1].end(), '\x07'), rows);
    // From the end of each row to the next a return and a line feed; one
    // move, back to the cursor: none inside the blanks.
    EXPECT_EQ(std::count(frames[1].begin(), frames[1].end(), '\n'), rows - 1) << frames[1];
    EXPECT_EQ(std::count(frames[1].begin(), frames[1].end(), '\x01'), 1) << frames[1];
    EXPECT_LT(frames[1].size() * 2, frames[0].size());

    TerminalWriter writer(TestControls(false, true, true));
    TestTerminal terminal(columns, rows, false, true);
    writer.Reset(columns, rows);
    Paint(writer, panels, terminal);
    // Three blanks changed at the end: cells, not an erase.
    Screen few = panels;
    few.At(59, 2) = TerminalCell{U' ', 0x1B};
    few.At(45, 2) = TerminalCell{U' ', 0x1B};
    few.At(31, 2) = TerminalCell{U' ', 0x1B};
    EXPECT_EQ(Paint(writer, few, terminal).find('\x07'), std::string::npos);
    // Blanks inside a row, between a name and a word at the row's end, over
    // the panel lines: one erase of them, then a move past them.
    Screen status = few;
    for (int x = 0; x < columns; ++x) {
        status.At(x, 1) = TerminalCell{U' ', 0x30};
    }
    for (int x = 0; x < 4; ++x) {
        status.At(x, 1).glyph = U"View"[x];
        status.At(columns - 5 + x, 1).glyph = U"UTF8"[x];
    }
    const std::string statusFrame = Paint(writer, status, terminal);
    EXPECT_EQ(statusFrame.find("\x0E"), statusFrame.rfind("\x0E")) << statusFrame;
    EXPECT_NE(statusFrame.find("View\x0E"), std::string::npos) << statusFrame;
    std::string where;
    EXPECT_TRUE(SameCells(terminal.cells, status.cells, columns, false, where)) << where;

    // A row narrower than the terminal is never erased to the edge.
    std::vector<TerminalCell> narrow(40, TerminalCell{U' ', 0x1B});
    writer.PutRow(4, narrow.data(), static_cast<int>(narrow.size()));
    writer.PlaceCursor(true, 0, 0);
    const std::string frame = writer.Frame();
    writer.Sent();
    terminal.Read(frame);
    EXPECT_EQ(frame.find('\x07'), std::string::npos);
    EXPECT_EQ(terminal.cells[static_cast<size_t>(4 * columns + 45)].glyph, char32_t{0x2551});
    EXPECT_EQ(terminal.cells[static_cast<size_t>(4 * columns + 31)].glyph, U' ');
}
