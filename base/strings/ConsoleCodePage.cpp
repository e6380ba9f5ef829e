/*
 * Keeps the two code page settings and derives conversions and fallbacks from them. ToEstring and
 * ToWestring go through ConsoleOutputCodePage, and text-file pages through TextCodePageSetting or
 * GetACP.
 */
#include "base/strings/ConsoleCodePage.h"

UINT ConsoleOutputCodePage = CP_UTF8;
int TextCodePageSetting = 0;

Estring ToEstring(const Westring& text) {
    return Estring(text, ConsoleOutputCodePage);
}

Estring ToEstring(const Estring& text) {
    return text;
}

Westring ToWestring(const Estring& text) {
    Westring out;
    out.AssignCodePage(text.Data(), ConsoleOutputCodePage);
    return out;
}

Westring ToWestring(const Westring& text) {
    return text;
}

Westring ToWestring(const char32_t* text) {
    return Westring(text);
}

UINT GetTextCodePage() {
    return TextCodePageSetting != 0 ? (UINT)TextCodePageSetting : GetACP();
}

UINT GetFallbackCodePage() {
    if (TextCodePageSetting != 0 && TextCodePageSetting != CP_UTF8)
        return (UINT)TextCodePageSetting;
    const UINT system = GetACP();
    // A UTF-8 system page is no 8-bit page, so 1252 is taken instead.
    return system != CP_UTF8 ? system : 1252;
}

UINT EightBitCodePageFor(UINT codePage) {
    return codePage == CP_UTF8 ? GetFallbackCodePage() : codePage;
}
