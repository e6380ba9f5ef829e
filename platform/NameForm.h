// The Windows form of names on disk, described once. A Linux name is any
// bytes but '/' and NUL, a Windows name UTF-16 units without \ : * ? " < > |;
// so that every name on disk has a Windows form that leads back to it:
//  - each of those eight characters stands as U+F000 plus the character
//    (':' is U+F03A), which Windows' own name rules take for a letter;
//  - each byte that is no part of well-formed UTF-8 stands as the lone
//    surrogate U+DC00 plus the byte (U+DC80 to U+DCFF).
// The platform's codec turns names into this form and back, the screens show
// each unit as what it stands for, and the quoting of names for a command
// line judges a name by the characters and bytes it becomes at the system.
// Header only, no dependencies, the same on every system: on Windows no name
// the system gives holds these units, and one that does is left as it is.
#pragma once

namespace NameForm {

constexpr char32_t EscapeBase = 0xF000;
constexpr char32_t ByteBase = 0xDC00;

// A character Windows cannot hold in a name.
constexpr bool IsEscapable(char32_t c) {
    return c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|';
}

// The unit that stands for such a character, and the way back.
constexpr char32_t EscapeOf(char32_t c) {
    return EscapeBase + c;
}
constexpr bool IsEscapedCharacter(char32_t unit) {
    return unit >= EscapeBase && unit < EscapeBase + 0x80 && IsEscapable(unit - EscapeBase);
}
constexpr char32_t CharacterOf(char32_t escaped) {
    return escaped - EscapeBase;
}

// The unit that stands for a byte that is no UTF-8 (0x80 to 0xFF), and the
// way back.
constexpr char32_t UnitOfByte(unsigned char byte) {
    return ByteBase + byte;
}
constexpr bool IsByteUnit(char32_t unit) {
    return unit >= ByteBase + 0x80 && unit <= ByteBase + 0xFF;
}
constexpr unsigned char ByteOf(char32_t unit) {
    return static_cast<unsigned char>(unit - ByteBase);
}

// A unit as a judge of characters must see it at the system: an escaped
// character as that character, a byte unit as the byte (never a character of
// ASCII), anything else as itself.
constexpr char32_t SystemCharacterOf(char32_t unit) {
    return IsEscapedCharacter(unit) ? CharacterOf(unit) : IsByteUnit(unit) ? ByteOf(unit) : unit;
}

}  // namespace NameForm
