// Internal to the POSIX layer: UTF-16 (WCHAR) to and from UTF-8, the form in
// which names reach the system. Unpaired surrogates become U+FFFD; malformed
// UTF-8 becomes U+FFFD per bad sequence.
#pragma once

#include "platform/win32.h"

#include <string>

namespace w32 {

std::string ToUtf8(const WCHAR* text, size_t length);
// A zero-terminated text; null gives an empty string.
std::string ToUtf8(const WCHAR* text);
std::u16string ToUtf16(const std::string& utf8);
// The code point of the well-formed UTF-8 sequence that `text` begins with
// and its length in bytes. 0 when it begins none (an overlong form, an
// encoded surrogate, a stray continuation byte, a truncated sequence, FE or
// FF, anything above U+10FFFF); `bad` is then the length of that ill-formed
// part, the lead byte and the continuation bytes it took (at least 1).
int DecodeUtf8Sequence(const unsigned char* text, size_t length, char32_t& code, size_t& bad);

}  // namespace w32
