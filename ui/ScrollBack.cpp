/*
 * Keeps the screen rows that command output pushed off the screen, and shows them in a full-screen
 * viewer. Add packs each row into page-allocated blocks as a 6-byte header, attribute runs and
 * UTF-8 text up to the last non-blank cell. It records the block and offset of each record in
 * starts, and Line expands a record back into cells. Scrolling the screen saves the rows leaving
 * the top first. ShowScrollBack appends the current screen, runs the viewer, then uses RemoveLast
 * to drop exactly those rows again.
 */
#include "ui/ScrollBack.h"

#include "app/settings/Colours.h"
#include "app/settings/Config.h"
#include "base/strings/Utf8Codec.h"
#include "console/Console.h"
#include "console/InputEvent.h"
#include "console/KeyCodes.h"
#include "ui/ModalLoop.h"
#include "console/ScreenSize.h"
#include "platform/win32.h"

#include <new>

CScrollBackBuffer ScrollBackBuffer;
TScrollBackHooks ScrollBackHooks = {nullptr};

namespace {

// A record: the number of cells, of text cells and of attribute runs (16 bits
// each), the runs (16-bit length, attribute), then the text cells' characters
// in UTF-8 (any value, surrogates too, in the form of its length); the cells
// past the text are blanks.
void PutUint16(unsigned char*& at, unsigned value) {
    *at++ = static_cast<unsigned char>(value & 0xFF);
    *at++ = static_cast<unsigned char>(value >> 8);
}

unsigned GetUint16(const unsigned char*& at) {
    // Little-endian, the order PutUint16 writes. The pointer is moved past both bytes.
    unsigned value = at[0] | (at[1] << 8);
    at += 2;
    return value;
}

// Records go into blocks of this size, whole large pages (a longer record
// would take a block of its own).
const size_t BlockBytes = 2 << 20;
// The first block is small, of ordinary pages: most programs leave a few
// lines, and the first fault on a large page can cost milliseconds while the
// system gathers one.
const size_t FirstBlockBytes = 64 << 10;

}  // namespace

void CScrollBackBuffer::Add(const TCell* cells, int n) {
    // Clamped because the header holds counts in 16 bits. A wider row keeps its first 65535 cells,
    // and a negative count stores an empty row.
    n = n < 0 ? 0 : n > 0xFFFF ? 0xFFFF : n;
    int text = n;
    // Trailing blanks are not stored. A row of 80 cells ending in 70 blanks keeps 10 characters;
    // Line restores the rest as blanks with their runs' attributes.
    while (text > 0 && cells[text - 1].character == ' ') {
        --text;
    }
    // Room for the most the record can take; what it does not use stays for
    // the next one.
    const size_t most = 6 + 3 * static_cast<size_t>(n) + 4 * static_cast<size_t>(text);
    // most is the 6-byte header plus at worst one 3-byte run per cell and 4 UTF-8 bytes per text
    // cell. For n = 80 and text = 10 that is 6 + 240 + 40 = 286. A new block is opened only when
    // the last one cannot hold this, so a record never spans two blocks.
    if (blocks.empty() || blocks.back().capacity - blocks.back().used < most) {
        const size_t wanted = blocks.empty() ? FirstBlockBytes : BlockBytes;
        // A record larger than a normal block gets a block of exactly its own size.
        const size_t capacity = most > wanted ? most : wanted;
        auto* bytes = static_cast<unsigned char*>(VirtualAlloc(nullptr, capacity, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        if (bytes == nullptr) {
            // Thrown before starts is touched, so a failed allocation leaves the buffer as it was.
            throw std::bad_alloc();
        }
        blocks.push_back(TBlock{std::unique_ptr<unsigned char[], TPagesRelease>(bytes), 0, capacity});
    }
    TBlock& block = blocks.back();
    // The record's offset is the block's used count before writing. A 32-bit offset suffices since
    // no block exceeds the larger of 2 MiB and one record.
    starts.push_back(TStart{static_cast<uint32_t>(blocks.size() - 1), static_cast<uint32_t>(block.used)});
    unsigned char* const first = block.bytes.get() + block.used;
    // The header is written last, once the run count is known, so the runs start 6 bytes in.
    unsigned char* at = first + 6;
    unsigned runs = 0;
    // Each pass writes one run of cells with equal attributes: attributes A A B give runs (2, A)
    // and (1, B).
    for (int i = 0; i < n; ++runs) {
        int j = i + 1;
        while (j < n && cells[j].attribute == cells[i].attribute) {
            ++j;
        }
        PutUint16(at, static_cast<unsigned>(j - i));
        *at++ = cells[i].attribute;
        i = j;
    }
    for (int i = 0; i < text; ++i) {
        at += EncodeUtf8(cells[i].character, reinterpret_cast<char*>(at));
    }
    unsigned char* head = first;
    PutUint16(head, static_cast<unsigned>(n));
    PutUint16(head, static_cast<unsigned>(text));
    PutUint16(head, runs);
    // used grows by what the record actually took, not by most.
    block.used += static_cast<size_t>(at - first);
}

void CScrollBackBuffer::TPagesRelease::operator()(unsigned char* bytes) const {
    VirtualFree(bytes, 0, MEM_RELEASE);
}

void CScrollBackBuffer::Line(int index, CellString& cells) const {
    // An index out of range yields an empty row.
    cells.SetLength(0);
    if (index < 0 || index >= Count()) {
        return;
    }
    const TStart start = starts[index];
    const unsigned char* at = blocks[start.block].bytes.get() + start.offset;
    const int n = static_cast<int>(GetUint16(at));
    const int text = static_cast<int>(GetUint16(at));
    const int runs = static_cast<int>(GetUint16(at));
    // The characters start after the 3-byte runs, so runs and characters are read in one pass
    // through two pointers.
    const unsigned char* characters = at + 3 * runs;
    cells.Grow(n);
    int done = 0;
    for (int r = 0; r < runs; ++r) {
        const int length = static_cast<int>(GetUint16(at));
        const uint8_t attribute = *at++;
        for (int i = 0; i < length; ++i, ++done) {
            char32_t c = U' ';
            // Cells past the stored text are blanks. The run lengths add up to n, so every cell
            // gets its attribute.
            if (done < text) {
                const TUtf8Step step = DecodeUtf8Step(characters, 4);
                c = step.code;
                characters += step.length;
            }
            cells += TCell{c, attribute};
        }
    }
}

void CScrollBackBuffer::RemoveLast() {
    if (starts.empty()) {
        return;
    }
    const TStart start = starts.back();
    starts.pop_back();
    // Only the last record can be removed, so its offset is exactly where the free room of its
    // block begins.
    blocks[start.block].used = start.offset;
    // A block left empty holds no record: it goes, so that the next record
    // fills the room left in the one before.
    while (!blocks.empty() && blocks.back().used == 0) {
        blocks.pop_back();
    }
}

void CScrollBackBuffer::FreeAll() {
    // Swapping with empty containers releases their storage. The pages of each block go back
    // through TPagesRelease.
    std::vector<TBlock>().swap(blocks);
    std::deque<TStart>().swap(starts);
}

void AppendScreenRowToScrollBack(int row) {
    TCell* cells = Console->SaveRect(0, row, ScreenColumns, 1);
    ScrollBackBuffer.Add(cells, ScreenColumns);
    // SaveRect's array is deleted once Add has encoded it.
    delete[] cells;
}

void ScrollScreenUpIntoScrollBack(int lines, uint8_t attribute) {
    if (lines <= 0) {
        return;
    }
    // Clamped, so a scroll larger than the screen saves each row only once.
    if (lines > ScreenRows) {
        lines = ScreenRows;
    }
    // With scroll-back off the rows are not kept, but the screen scrolls either way.
    if (Config.ConsoleScrollback) {
        for (int row = 0; row < lines; row++) {
            AppendScreenRowToScrollBack(row);
        }
    }
    Console->ScrollUp(0, 0, ScreenColumns, ScreenRows, lines, attribute);
}

CScrollBackViewer::CScrollBackViewer(const CScrollBackBuffer& buffer)
    : Win(0, 0, ScreenColumns - 1, ScreenRows - 1, ColourOf(ColourCommandLine), -1, 1), buffer(buffer),
      width(ClientWidth()), height(ClientHeight()), top(0) {
    int n = buffer.Count();
    // Opens at the bottom: 500 rows and a height of 23 give a top of 477, and fewer rows than the
    // height give 0.
    top = n > height ? n - height : 0;
}

void CScrollBackViewer::DrawRow(int row) {
    GotoXY(0, row);
    int index = top + row;
    if (index < buffer.Count()) {
        buffer.Line(index, line);
        CellString shown;
        // Lines wider than the window are cut to its width. Rows past the last line are only
        // cleared.
        shown.AppendCells(line.Data(), line.Length() < width ? line.Length() : width);
        WriteAttrString(0, row, shown);
    }
    ClearToEolDefault();
}

void CScrollBackViewer::Draw() {
    for (int row = 0; row < height; row++) {
        DrawRow(row);
    }
}

void CScrollBackViewer::Run() {
    TOutputRect saved;
    Console->GetOutputRect(saved);
    // Output is confined to the viewer's client area, and the saved rectangle is put back on exit.
    Console->SetOutputRegion(OriginX(), OriginY(), width, height);
    Draw();
    CModalLoop loop;
    for (;;) {
        int n = buffer.Count();
        TInputEvent event = {};
        int key = loop.Read(event, -1);
        switch (key) {
        case KEY_UP:
            if (top > 0) {
                top--;
                // Scrolls by one row and draws only the row that came into view.
                Scroll(0, 0, width, height, -1);
                DrawRow(0);
            }
            break;
        case KEY_DOWN:
            if (top + height < n) {
                top++;
                Scroll(0, 0, width, height, 1);
                DrawRow(height - 1);
            }
            break;
        case KEY_PGUP:
            if (top > 0) {
                // A page keeps two rows of overlap: with a height of 23 and a top of 100 the new
                // top is 79, and it never goes below 0.
                top = top - height + 2 > 0 ? top - height + 2 : 0;
                Draw();
            }
            break;
        case KEY_PGDN:
            if (top + height < n) {
                // Capped so the last page ends on the last line. With n = 500, height 23 and top
                // 470, the top becomes min(491, 477) = 477.
                top = top + height - 2 < n - height ? top + height - 2 : n - height;
                Draw();
            }
            break;
        case KEY_HOME:
            if (top > 0) {
                top = 0;
                Draw();
            }
            break;
        case KEY_END:
            if (top + height < n) {
                top = n - height;
                Draw();
            }
            break;
        case KEY_ESC:
        // Leaves with the output region restored; the buffer is untouched here.
        case KEY_CLOSED: Console->SetOutputRect(saved); return;
        default: break;
        }
    }
}

void ShowScrollBack() {
    if (ScrollBackHooks.hideScreen) {
        ScrollBackHooks.hideScreen();
    }
    int captured = 0;
    // Rows 0 to ScreenRows-3 are appended, leaving out the last two. captured counts them.
    for (int row = 0; row <= ScreenRows - 3; row++) {
        AppendScreenRowToScrollBack(row);
        captured++;
    }
    CScrollBackViewer* viewer = new CScrollBackViewer(ScrollBackBuffer);
    viewer->Run();
    for (int i = 0; i < captured; i++) {
        // Each RemoveLast drops the newest record, so these calls take away exactly the rows added
        // above.
        ScrollBackBuffer.RemoveLast();
    }
    delete viewer;
}
