/*
 * Prepares the program's cells and title for the terminal so that each cell takes exactly one
 * column and nothing reaches the terminal as a control. TerminalColumns measures width with the C
 * library's wcwidth under a UTF-8 locale, whatever the process's locale is. TerminalGlyph and
 * TerminalAttribute turn each cell into a one-column glyph and attribute. LayoutOnTerminal and
 * SizeNotice fit a larger screen into a smaller terminal.
 */
#include "host/TerminalScreen.h"

#include "base/strings/Utf8Codec.h"
#include "console/ConsoleGlyphs.h"
#include "host/HostFrames.h"

#include <algorithm>
#include <clocale>
#include <cwchar>
#include <locale.h>

namespace qvhost {

namespace {

// Longer titles are no use to anybody and only load the terminal.
constexpr size_t kMaxTitle = 256;

bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// Made once: C.UTF-8, else en_US.UTF-8. Where neither exists the result is null and every
// non-ASCII character measures -1.
locale_t Utf8Locale() {
    static locale_t utf8 = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        return l ? l : newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
    }();
    return utf8;
}

}  // namespace

int TerminalColumns(char32_t ch) {
    if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
        return -1;
    }
    if (ch < 0x7F) {
        return ch < 0x20 ? -1 : 1;
    }
    locale_t utf8 = Utf8Locale();
    if (!utf8) {
        return -1;  // no tables: only ASCII is known to be one column
    }
    // uselocale changes only this thread's locale, and it is put back at once so callers keep
    // theirs.
    locale_t previous = uselocale(utf8);
    const int width = wcwidth(static_cast<wchar_t>(ch));
    uselocale(previous);
    return width;
}

char32_t TerminalGlyph(char32_t ch) {
    if (ConsoleGlyphs::IsUndecodableNameByte(ch)) {
        // The byte's Latin-1 character (a name written in Latin-1 stays
        // readable), or the stand-in for the C1 controls; TerminalAttribute
        // sets it apart from the character itself.
        const char32_t byte = ch - 0xDC00;
        return byte >= 0xA0 ? byte : kStandIn;
    }
    // A zero cell shows as a blank.
    const char32_t glyph = ConsoleGlyphs::MapGlyph(ch == 0 ? U' ' : ch);
    return TerminalColumns(glyph) == 1 ? glyph : kStandIn;
}

uint8_t TerminalAttribute(char32_t ch, uint8_t attribute) {
    if (!ConsoleGlyphs::IsUndecodableNameByte(ch)) {
        return attribute;
    }
    // This swaps the two nibbles, so 0x1E becomes 0xE1. An attribute such as 0x77 stays 0x77 and
    // so becomes 0x70.
    const uint8_t swapped = static_cast<uint8_t>((attribute << 4) | (attribute >> 4));
    // Where both colours are alike, swapping shows nothing: black on white.
    return (swapped & 0x0F) == (swapped >> 4) ? 0x70 : swapped;
}

std::string TerminalTitle(const std::u32string& title) {
    std::u32string safe;
    for (char32_t c : title) {
        // The cut counts code points, not UTF-8 bytes.
        if (safe.size() >= kMaxTitle) {
            break;
        }
        if (ConsoleGlyphs::IsEscapedNameCharacter(c)) {
            c = ConsoleGlyphs::MapGlyph(c);
        }
        const bool shown = !IsControl(c) && TerminalColumns(c) >= 0;
        safe += shown ? c : U'?';
    }
    return Utf32ToUtf8(safe);
}

TerminalLayout LayoutOnTerminal(int screenColumns, int screenRows, int terminalColumns, int terminalRows) {
    TerminalLayout layout;
    layout.columns = std::max(0, std::min(screenColumns, terminalColumns));
    layout.rows = std::max(0, std::min(screenRows, terminalRows));
    // For a screen of 80x25 on a terminal of 80x24, 24 rows fit, but one is given to the notice,
    // so 23 rows show and the notice goes on row 23. A terminal with no rows gets no notice.
    if ((screenColumns > terminalColumns || screenRows > terminalRows) && terminalRows > 0) {
        layout.noticeRow = terminalRows - 1;
        layout.rows = std::min(layout.rows, terminalRows - 1);
    }
    return layout;
}

std::u32string SizeNotice(int screenColumns, int screenRows, int terminalColumns, int terminalRows) {
    const std::string text = "Quorvane needs " + std::to_string(screenColumns) + "x" + std::to_string(screenRows) +
                             "; this terminal is " + std::to_string(terminalColumns) + "x" +
                             std::to_string(terminalRows) + ". Enlarge it to see the whole screen.";
    std::u32string notice(text.begin(), text.end());
    // The text is ASCII, so each code point is one column.
    if (terminalColumns >= 0 && notice.size() > static_cast<size_t>(terminalColumns)) {
        notice.resize(static_cast<size_t>(terminalColumns));
    }
    return notice;
}

}  // namespace qvhost
