// The Windows form of the names the system holds, and the way back to their
// bytes (Paths.h says what the form is).
#include "platform/NameForm.h"
#include "platform/posix/Paths.h"
#include "platform/posix/Utf.h"

namespace w32 {

namespace {

// The code point of the well-formed UTF-8 sequence at `at` and its length;
// 0 when the bytes there are none.
int DecodeOne(const std::string& bytes, size_t at, char32_t& code) {
    size_t bad = 1;
    return DecodeUtf8Sequence(reinterpret_cast<const unsigned char*>(bytes.data()) + at, bytes.size() - at, code, bad);
}

void AppendUtf8(char32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

WString WindowsFormOf(const std::string& bytes, WCHAR slash) {
    WString out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        char32_t code = 0;
        int length = DecodeOne(bytes, i, code);
        // The code points that stand for the escaped characters would lead
        // back to those characters: where a name holds one itself, its bytes
        // are taken one by one, as bytes that are no UTF-8 are.
        if (length > 1 && NameForm::IsEscapedCharacter(code)) {
            length = 0;
        }
        if (length == 0) {
            out += static_cast<WCHAR>(NameForm::UnitOfByte(static_cast<unsigned char>(bytes[i])));
            ++i;
            continue;
        }
        i += static_cast<size_t>(length);
        if (code == u'/') {
            out += slash;
        } else if (NameForm::IsEscapable(code)) {
            out += static_cast<WCHAR>(NameForm::EscapeOf(code));
        } else if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<WCHAR>(0xD800 + (code >> 10));
            out += static_cast<WCHAR>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<WCHAR>(code);
        }
    }
    return out;
}

bool SystemBytesOf(const WString& text, std::string& bytes, bool backslashIsSeparator) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (code == u'\\' && backslashIsSeparator) {
            out += '/';
        } else if (NameForm::IsEscapedCharacter(code)) {
            out += static_cast<char>(NameForm::CharacterOf(code));
        } else if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                   text[i + 1] <= 0xDFFF) {
            AppendUtf8(0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00), out);
            ++i;
        } else if (NameForm::IsByteUnit(code)) {
            out += static_cast<char>(NameForm::ByteOf(code));
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            // A lone surrogate that stands for no byte: no name on the system
            // gives it, and UTF-8 cannot hold it.
            return false;
        } else {
            AppendUtf8(code, out);
        }
    }
    bytes = std::move(out);
    return true;
}

std::string SystemBytesOrUtf8(const WString& text) {
    std::string bytes;
    return SystemBytesOf(text, bytes, false) ? bytes : Utf8(text);
}

}  // namespace w32
