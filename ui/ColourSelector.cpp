/*
 * Draws each item's name in its own attribute byte and lets four letter keys step that byte, so
 * the list previews the colours it edits. Other keys, and every event while the list is empty, go
 * to the base list.
 */
#include "ui/ColourSelector.h"

namespace {

const char32_t FrameSide = 0x2551;
const char32_t MoreAbove = 0x25B2;
const char32_t MoreBelow = 0x25BC;

}  // namespace

ColourSelector::ColourSelector(Dialog& owner, int x, int y, int w, int r, const char* const* n, uint8_t* a, int c,
                               int32_t* sel, int exit)
    : ListBoxBase(owner, x, y, w, r, c, sel, exit), names(n), attributes(a) {}

bool ColourSelector::HandleEvent(TDialogEvent& event) {
    if (event.kind != TDialogEvent::KindKey || count == 0) {
        return ListBoxBase::HandleEvent(event);
    }
    uint8_t& attr = attributes[top + cursorRow];
    const int fg = attr & 0x0F;
    const int bg = attr & 0xF0;
    switch (event.key) {
    // Each mask keeps the step within its own nibble: background 0xF0 plus 0x10 wraps to 0x00, and
    // foreground 0 minus 1 wraps to 0x0F.
    case 'b': attr = static_cast<uint8_t>(((bg + 0x10) & 0xF0) | fg); break;
    case 'B': attr = static_cast<uint8_t>(((bg - 0x10) & 0xF0) | fg); break;
    case 'f': attr = static_cast<uint8_t>(bg | ((fg + 1) & 0x0F)); break;
    case 'F': attr = static_cast<uint8_t>(bg | ((fg - 1) & 0x0F)); break;
    default: return ListBoxBase::HandleEvent(event);
    }
    DrawRow(cursorRow);
    return true;
}

void ColourSelector::Draw() {
    ListBoxBase::Draw();
    Dialog& dialog = Owner();
    // The column of the dialog's right frame relative to its origin, where the scroll marks go.
    const int frame = dialog.Right() - dialog.OriginX();
    const uint8_t attr = dialog.Colour(DialogColourWindow);
    Westring above;
    above.AppendChar(top > 0 ? MoreAbove : FrameSide);
    dialog.WriteWide(frame, Y(), above, attr);
    Westring below;
    below.AppendChar(top + rows < count ? MoreBelow : FrameSide);
    dialog.WriteWide(frame, Y() + rows - 1, below, attr);
}

void ColourSelector::DrawItem(int row, int item, uint8_t) {
    Dialog& dialog = Owner();
    dialog.WriteWide(X(), Y() + row, Fit(Westring(Estring(names[item]))), attributes[item]);
    const bool current = row == cursorRow;
    const uint8_t frame = dialog.Colour(DialogColourWindow);
    // The cursor row is framed by > and < one column outside the item.
    dialog.WriteText(X() - 1, Y() + row, current ? ">" : " ", frame);
    dialog.WriteText(X() + width, Y() + row, current ? "<" : " ", frame);
}
