// The scroll-back buffer and its viewer: screen lines that the output of
// programs run from the command line pushed off the screen are kept (when
// "ConsoleScrollback" is on), so that the user can look back over them
// together with the current screen.
#pragma once

#include "base/strings/CellString.h"
#include "ui/Win.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// Saved screen rows, oldest first, each a whole row with its attributes. A
// long output leaves many rows here, most of them far narrower than the
// screen: a row is kept as its characters up to the last one that is not a
// blank, in UTF-8, and its attributes as runs, rows back to back in blocks,
// and is made whole again when it is read. The buffer grows a block at a
// time and never moves what it holds: a command that prints a hundred
// thousand lines adds them at the cost of writing them once.
class CScrollBackBuffer {
public:
    int Count() const { return static_cast<int>(starts.size()); }
    void Add(const TCell* cells, int n);
    // Row `index` as it was added, every cell of it.
    void Line(int index, CellString& cells) const;
    void RemoveLast();
    void FreeAll();

private:
    // The system's own pages, in large pages where it has them: a block is
    // filled from start to end, once.
    struct TPagesRelease {
        void operator()(unsigned char* bytes) const;
    };
    struct TBlock {
        std::unique_ptr<unsigned char[], TPagesRelease> bytes;
        size_t used;
        size_t capacity;
    };
    // Where a record starts: its block and its offset in it.
    struct TStart {
        uint32_t block;
        uint32_t offset;
    };
    std::vector<TBlock> blocks;
    // In pieces too: a long output adds a start for every row.
    std::deque<TStart> starts;
};

// The one buffer of the run.
extern CScrollBackBuffer ScrollBackBuffer;

// Copies one screen row, all columns, from the console's shadow to the end of
// the buffer.
void AppendScreenRowToScrollBack(int row);

// Scrolls the whole screen up by `lines`, new rows in `attribute`. The rows
// that leave the top go to the buffer first (with "ConsoleScrollback" on),
// as those the terminal emulator scrolls off do: making room for the
// command line under a program's output must not lose its last lines.
void ScrollScreenUpIntoScrollBack(int lines, uint8_t attribute);

// What the main program does around a viewing: hide the panel windows and
// close the clock so that the user screen beneath shows. Null does nothing.
struct TScrollBackHooks {
    void (*hideScreen)();
};
extern TScrollBackHooks ScrollBackHooks;

// The whole-screen viewer over the buffer: Up, Down, Page Up, Page Down, Home
// and End move through it; Esc (or a closed input) leaves it.
class CScrollBackViewer : public Win {
public:
    explicit CScrollBackViewer(const CScrollBackBuffer& buffer);

    void Draw();
    void Run();
    int Top() const { return top; }

private:
    void DrawRow(int row);

    const CScrollBackBuffer& buffer;
    CellString line;
    int width;
    int height;
    int top;
};

// The viewer command: the current screen (all but its last two rows) is
// added after the saved lines for the viewing and taken away again after it.
void ShowScrollBack();
