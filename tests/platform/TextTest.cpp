/*
 * Checks the Win32 text layer: UTF-8 and code page conversion in both directions, locale answers,
 * case mapping, date pictures and system message texts. The helpers ToWide and ToBytes run each
 * conversion twice, first to ask for the size and then to fill a string of that size, so most
 * tests compare whole strings. Tests whose answers depend on the process locale either hold a
 * ScopedLocale for their duration or save and restore the locale environment variables themselves.
 * Where wine words or refuses things differently, the affected checks return or continue early
 * when RunningUnderWine is true.
 */
#include "platform/win32.h"
#include "RunningUnderWine.h"
#include "tests/support/ScopedLocale.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using WString = std::basic_string<WCHAR>;

// Passing a null buffer with size 0 makes the first call return the number of units needed. The
// length is passed explicitly, so no terminator is converted or stored. A result of 0, from empty
// input or from input refused under MB_ERR_INVALID_CHARS, yields an empty string, and the second
// call is skipped.
WString ToWide(UINT codePage, const std::string& bytes, DWORD flags = 0) {
    const int size = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    WString out(static_cast<size_t>(size), 0);
    if (size > 0) {
        MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), &out[0], size);
    }
    return out;
}

// Works the same way as ToWide. Both default-character arguments are null, so characters the page
// cannot map take the page's own default, which is '?' for 1252 in
// UnmappableCharactersTakeTheDefault.
std::string ToBytes(UINT codePage, const WString& text, DWORD flags = 0) {
    const int size =
        WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    if (size > 0) {
        WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), &out[0], size, nullptr,
                            nullptr);
    }
    return out;
}

// utf8 is a zero-terminated byte sequence, and units is the UTF-16 it must become, without a
// terminator.
struct Utf8Case {
    const char* utf8;
    std::vector<WCHAR> units;
};

// Every call passes -1, so each count includes the terminator. For the four-byte sequence the wide
// count is 2 + 1 = 3 and the byte count is 4 + 1 = 5.
TEST(Utf8, ConvertsBothWaysWithSizeQueries) {
    const Utf8Case cases[] = {
        {"A", {0x41}},
        {"\xC3\xA9", {0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        {"a\xE2\x82\xAC\xF0\x90\x90\xB7z", {0x61, 0x20AC, 0xD801, 0xDC37, 0x7A}},
    };
    for (const Utf8Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        const WString expected(c.units.begin(), c.units.end());
        // With -1 the terminator is converted and counted.
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, c.utf8, -1, nullptr, 0), static_cast<int>(c.units.size()) + 1);
        // 16 units hold the longest case, which is 5 units plus the terminator.
        WCHAR wide[16];
        ASSERT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.utf8, -1, wide, 16),
                  static_cast<int>(c.units.size()) + 1);
        // WString(wide) stops at the terminator that the -1 conversion wrote.
        EXPECT_TRUE(WString(wide) == expected);
        const int bytes = static_cast<int>(std::string(c.utf8).size());
        EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr), bytes + 1);
        char narrow[16];
        ASSERT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, narrow, 16, nullptr, nullptr),
                  bytes + 1);
        EXPECT_EQ(std::string(narrow), c.utf8);
    }
}

TEST(Utf8, InvalidInputAndSmallBuffers) {
    // A byte that cannot start a sequence: refused on request, else replaced.
    const std::string bad =
        "a\xFF"
        "b";
    SetLastError(0);
    // With the flag, even the size query fails outright rather than reporting a count.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bad.data(), 3, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    const WCHAR replaced[] = {0x61, 0xFFFD, 0x62, 0};
    // Without the flag each bad byte becomes one U+FFFD, so three bytes still give three units.
    EXPECT_TRUE(ToWide(CP_UTF8, bad) == WString(replaced));

    // An unpaired surrogate: refused on request, else U+FFFD.
    const WCHAR lone[] = {0x41, 0xD800, 0x42};
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, 3, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    // U+FFFD takes three bytes in UTF-8, so the lone surrogate grows the output from 3 units to 5
    // bytes.
    EXPECT_EQ(ToBytes(CP_UTF8, WString(lone, 3)),
              "A\xEF\xBF\xBD"
              "B");

    WCHAR small[2];
    SetLastError(0);
    // "abc" plus its terminator needs 4 units. A 2-unit buffer gets 0 returned and no partial
    // count.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, small, 2), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    char tiny[3];
    const WCHAR euro[] = {0x20AC, 0};
    SetLastError(0);
    // The euro sign needs 3 bytes plus the terminator, which is 4, one more than the buffer holds.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, euro, -1, tiny, 3, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    if (qvtest::RunningUnderWine()) {
        return;  // wine accepts a default-character flag for UTF-8
    }
    // UTF-8 has no default character.
    BOOL usedDefault = FALSE;
    SetLastError(0);
    // Merely passing a usedDefault pointer with CP_UTF8 is refused, even in a size query.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, euro, -1, nullptr, 0, nullptr, &usedDefault), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// One byte of a single-byte page and the one UTF-16 unit it maps to.
struct CodePageCase {
    UINT codePage;
    unsigned char byte;
    WCHAR unit;
};

// Text of the double-byte pages of East Asian systems reads as its
// characters; with MB_ERR_INVALID_CHARS a byte that starts no character of
// the page (or a lead byte the text ends on) fails the whole text.
TEST(DoubleByteCodePages, ReadTheirCharacters) {
    const struct {
        UINT codePage;
        const char* bytes;
        std::vector<WCHAR> units;
    } cases[] = {
        {932, "\x83\x65\x83\x58\x83\x67.txt", {0x30C6, 0x30B9, 0x30C8, '.', 't', 'x', 't'}},
        {932, "\x93\xFA\x96\x7B", {0x65E5, 0x672C}},
        {932, "\xB1", {0xFF71}},  // a half-width katakana: one byte
        {936, "\xD6\xD0\xCE\xC4", {0x4E2D, 0x6587}},
        {949, "\xC7\xD1", {0xD55C}},
        {950, "\xA4\xA4", {0x4E2D}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.codePage << " " << c.bytes);
        // A refused conversion comes back from ToWide as an empty string, so a failure shows up as
        // a mismatch here. In the first case, three two-byte characters and four single bytes make
        // 7 units from 10 bytes.
        EXPECT_EQ(ToWide(c.codePage, c.bytes, MB_ERR_INVALID_CHARS), WString(c.units.begin(), c.units.end()));
    }
    SetLastError(0);
    // The leading 'a' is not counted on its own: the whole call returns 0.
    EXPECT_EQ(0, MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, "a\x83", 2, nullptr, 0));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION), GetLastError());
}

TEST(SingleByteCodePages, MapBytesBothWays) {
    const CodePageCase cases[] = {
        {1252, 0x80, 0x20AC}, {1252, 0xE9, 0x00E9}, {1252, 0x9F, 0x0178}, {1252, 0x81, 0x0081},
        {1252, 0x8A, 0x0160}, {1252, 0x99, 0x2122}, {1252, 0xA0, 0x00A0}, {437, 0x82, 0x00E9},
        {437, 0xB3, 0x2502},  {437, 0xE1, 0x00DF},  {850, 0x82, 0x00E9},  {850, 0xD5, 0x0131},
        {866, 0x80, 0x0410},  {1251, 0xC0, 0x0410}, {1250, 0x8A, 0x0160}, {CP_ACP, 0x80, 0x20AC},
    };
    // The ANSI page of the C locale (and of Windows in English) is 1252.
    qvtest::ScopedLocale locale("C");
    // Each byte must become exactly one unit and convert back to itself. The 1252 case of 0x81 to
    // 0x0081 covers a byte with no printable character.
    for (const CodePageCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.codePage << " byte " << static_cast<int>(c.byte));
        const std::string byte(1, static_cast<char>(c.byte));
        const WString wide = ToWide(c.codePage, byte);
        ASSERT_EQ(wide.size(), 1u);
        EXPECT_EQ(wide[0], c.unit);
        EXPECT_EQ(ToBytes(c.codePage, wide), byte);
    }
    // Text moved from the DOS page to the Windows page through UTF-16.
    EXPECT_EQ(ToBytes(1252, ToWide(850, "\x82")), "\xE9");
    EXPECT_EQ(ToBytes(850, ToWide(1252, "\xE9")), "\x82");
}

// Every byte of a page comes back from its UTF-16 form, holes included, and
// nothing but that byte gives that character.
TEST(SingleByteCodePages, EveryByteSurvivesARoundTrip) {
    // The 255 bytes run from 1 to 255. An equal size shows that each byte gave one unit, and an
    // equal round trip shows that no two bytes share a character.
    for (UINT codePage : {1252u, 437u, 850u, 866u, 1250u, 1251u, 28591u}) {
        std::string all;
        for (int byte = 1; byte < 256; ++byte) {
            all += static_cast<char>(byte);
        }
        const WString wide = ToWide(codePage, all);
        ASSERT_EQ(wide.size(), all.size()) << codePage;
        EXPECT_EQ(ToBytes(codePage, wide), all) << codePage;
    }
}

TEST(SingleByteCodePages, UnmappableCharactersTakeTheDefault) {
    const WCHAR text[] = {0x41, 0x4E2D, 0x42, 0};
    char out[8] = {};
    BOOL usedDefault = FALSE;
    // U+4E2D has no byte in 1252, so it becomes '?'. The count of 4 includes the terminator.
    EXPECT_EQ(WideCharToMultiByte(1252, 0, text, -1, out, 8, nullptr, &usedDefault), 4);
    EXPECT_EQ(std::string(out), "A?B");
    EXPECT_TRUE(usedDefault);
    EXPECT_EQ(WideCharToMultiByte(1252, 0, text, -1, out, 8, "*", &usedDefault), 4);
    EXPECT_EQ(std::string(out), "A*B");
    const WCHAR plain[] = {0x41, 0};
    // usedDefault is still TRUE from the call before, so this check proves the call writes FALSE
    // when nothing was replaced.
    EXPECT_EQ(WideCharToMultiByte(1252, 0, plain, -1, out, 8, nullptr, &usedDefault), 2);
    EXPECT_FALSE(usedDefault);
}

TEST(SingleByteCodePages, ValidityAndCodePageAnswers) {
    EXPECT_TRUE(IsValidCodePage(CP_UTF8));
    EXPECT_TRUE(IsValidCodePage(437));
    EXPECT_TRUE(IsValidCodePage(1252));
    EXPECT_FALSE(IsValidCodePage(12345));
    SetLastError(0);
    // The unknown page 12345 fails conversion with ERROR_INVALID_PARAMETER, matching
    // IsValidCodePage's refusal above.
    EXPECT_EQ(MultiByteToWideChar(12345, 0, "a", 1, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

#ifdef _WIN32
TEST(SingleByteCodePages, WindowsAnswersItsOwnCodePages) {
    // These are the answers of an English-language Windows system.
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(GetOEMCP(), 437u);
}
#else
// On Linux the ANSI and OEM code pages are the locale's character set:
// LC_ALL, then LC_CTYPE, then LANG, the first that is set and not empty.
TEST(SingleByteCodePages, AnswersFollowTheLocale) {
    // An empty string stands for a variable that is set but empty, which the lookup skips. For
    // example, {"", "C", "en_US.UTF-8"} gives 1252 because LC_CTYPE is the first non-empty one. A
    // locale without a charset or with an unknown one gives 1252, and "@euro" alone gives 28605.
    struct Case {
        const char* lcAll;
        const char* lcCtype;
        const char* lang;
        UINT codePage;
    } cases[] = {
        {"", "", "C.UTF-8", CP_UTF8},
        {"", "", "en_US.UTF-8", CP_UTF8},
        {"", "", "de_DE.utf8", CP_UTF8},
        {"", "", "C", 1252},
        {"", "", "POSIX", 1252},
        {"", "", "", 1252},
        {"", "", "en_US.ISO-8859-1", 1252},
        {"", "", "en_US", 1252},
        {"", "", "de_DE@euro", 28605},
        {"", "", "de_DE.ISO-8859-15@euro", 28605},
        {"", "", "ru_RU.KOI8-R", 20866},
        {"", "", "pl_PL.ISO-8859-2", 28592},
        {"", "", "xx_XX.SOMETHING-ELSE", 1252},
        {"", "C", "en_US.UTF-8", 1252},
        {"", "en_GB.UTF-8", "C", CP_UTF8},
        {"C", "en_GB.UTF-8", "en_US.UTF-8", 1252},
        {"C.UTF-8", "C", "C", CP_UTF8},
    };
    // The three variables are saved so they can be put back exactly as they were, including
    // whether each existed at all.
    const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    std::string saved[3];
    bool had[3];
    for (int i = 0; i < 3; i++) {
        const char* value = getenv(names[i]);
        had[i] = value != nullptr;
        saved[i] = value != nullptr ? value : "";
    }
    // Only EXPECT checks run inside this loop, so a failure never skips the restore that follows
    // it.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "LC_ALL=" << c.lcAll << " LC_CTYPE=" << c.lcCtype << " LANG=" << c.lang);
        setenv("LC_ALL", c.lcAll, 1);
        setenv("LC_CTYPE", c.lcCtype, 1);
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(GetACP(), c.codePage);
        EXPECT_EQ(GetOEMCP(), c.codePage);
        // CP_ACP converts in the answered page.
        WCHAR unit = 0;
        // The two bytes C3 A9 are one character in UTF-8, so one unit fits and the call returns 1.
        // In page 1252 they are two characters, which don't fit in the 1-unit buffer, so the call
        // returns 0.
        EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xC3\xA9", 2, &unit, 1), c.codePage == CP_UTF8 ? 1 : 0);
        if (c.codePage == CP_UTF8) {
            EXPECT_EQ(unit, 0x00E9);
        }
    }
    // A variable that was absent is unset rather than set to empty. Setting it to empty would
    // change how later tests resolve the locale.
    for (int i = 0; i < 3; i++) {
        if (had[i])
            setenv(names[i], saved[i].c_str(), 1);
        else
            unsetenv(names[i]);
    }
}

TEST(Locale, CaseMappingInAUtf8LocaleLeavesMultiByteCharactersAlone) {
    qvtest::ScopedLocale locale("C.UTF-8");
    const char source[] = "abc\xC3\xA9Z";
    char upper[16] = {};
    // Only the ASCII letters change. The two bytes C3 A9 pass through unchanged, and 7 counts 6
    // bytes plus the terminator.
    ASSERT_EQ(LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_UPPERCASE, source, -1, upper, 16), 7);
    EXPECT_STREQ(upper, "ABC\xC3\xA9Z");
}
#endif

TEST(Locale, CaseMappingOfAnsiText) {
    qvtest::ScopedLocale locale("C");
    const char source[] =
        "abc\xE9\xFF"
        "Z1";
    char upper[16] = {};
    char lower[16] = {};
    // In the C locale the text is read as page 1252. 0xE9 maps to 0xC9 and 0xFF maps to 0x9F, and
    // the digit is untouched.
    ASSERT_EQ(LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_UPPERCASE, source, -1, upper, 16), 8);
    EXPECT_EQ(std::string(upper),
              "ABC\xC9\x9F"
              "Z1");
    ASSERT_EQ(LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_LOWERCASE, upper, -1, lower, 16), 8);
    EXPECT_EQ(std::string(lower),
              "abc\xE9\xFF"
              "z1");
    // An explicit length of 3 converts no terminator, so the size query answers 3 rather than 4.
    EXPECT_EQ(LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_UPPERCASE, source, 3, nullptr, 0), 3);
}

struct LocaleCase {
    LCTYPE type;
    const char* value;
};

// Asks a fixed US English LCID, so the answers do not depend on the machine's locale.
TEST(Locale, UsEnglishAnswers) {
    const LCID english = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);
    const LocaleCase cases[] = {
        {LOCALE_IDATE, "0"},
        {LOCALE_SDATE, "/"},
        {LOCALE_STHOUSAND, ","},
        {LOCALE_SDECIMAL, "."},
        {LOCALE_STIME, ":"},
        {LOCALE_ITIME, "0"},
        {LOCALE_SSHORTDATE, "M/d/yyyy"},
        {LOCALE_SMONTHNAME3, "March"},
        {LOCALE_SABBREVDAYNAME1, "Mon"},
        {LOCALE_IDEFAULTANSICODEPAGE, "1252"},
    };
    for (const LocaleCase& c : cases) {
        SCOPED_TRACE(c.value);
        // Every count returned includes the terminator, for example "M/d/yyyy" gives 9.
        const int length = static_cast<int>(std::string(c.value).size()) + 1;
        EXPECT_EQ(GetLocaleInfoA(english, c.type, nullptr, 0), length);
        char narrow[32] = {};
        ASSERT_EQ(GetLocaleInfoA(english, c.type, narrow, 32), length);
        EXPECT_EQ(std::string(narrow), c.value);
        WCHAR wide[32] = {};
        ASSERT_EQ(GetLocaleInfoW(english, c.type, wide, 32), length);
        // The wide answer is checked by length and first unit only.
        EXPECT_EQ(wide[0], static_cast<WCHAR>(static_cast<unsigned char>(c.value[0])));
    }
    char small[4];
    SetLastError(0);
    // "M/d/yyyy" needs 9 bytes and the buffer has 4. The call is made twice, and the last-error
    // check applies after the second.
    EXPECT_EQ(GetLocaleInfoA(english, LOCALE_SSHORTDATE, small, 4), 0);
    EXPECT_EQ(GetLocaleInfoA(english, LOCALE_SSHORTDATE, small, 4), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // The user's default locale answers too (its values belong to the machine on Windows).
    char separator[8] = {};
    // The user default is only required to answer something, since its value differs from machine
    // to machine.
    EXPECT_GT(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDATE, separator, 8), 0);
}

TEST(Locale, DateFormats) {
    const LCID english = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);
    // The expected texts below put this date on a Saturday.
    SYSTEMTIME date = {};
    date.wYear = 2025;
    date.wMonth = 3;
    date.wDay = 1;
    struct {
        DWORD flags;
        const char* picture;
        const char* text;
    } cases[] = {
        {DATE_SHORTDATE, nullptr, "3/1/2025"}, {0, "dd'.'MM'.'yyyy", "01.03.2025"},
        {0, "ddd, MMM d yy", "Sat, Mar 1 25"}, {0, "dddd MMMM", "Saturday March"},
        {0, "'It''s' yyyy", "It's 2025"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        char out[100] = {};
        const int length = static_cast<int>(std::string(c.text).size()) + 1;
        // A null buffer with size 0 asks for the length, including the terminator.
        EXPECT_EQ(GetDateFormatA(english, c.flags, &date, c.picture, nullptr, 0), length);
        ASSERT_EQ(GetDateFormatA(english, c.flags, &date, c.picture, out, 100), length);
        EXPECT_EQ(std::string(out), c.text);
    }
    char out[100];
    SYSTEMTIME invalid = date;
    invalid.wMonth = 13;
    SetLastError(0);
    // Month 13 is refused as a bad parameter rather than wrapped into a later year.
    EXPECT_EQ(GetDateFormatA(english, DATE_SHORTDATE, &invalid, nullptr, out, 100), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    // Asking for both DATE_SHORTDATE and an explicit picture fails with ERROR_INVALID_FLAGS.
    EXPECT_EQ(GetDateFormatA(english, DATE_SHORTDATE, &date, "yyyy", out, 100), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
}

TEST(Locale, KeyboardLayoutIsUsEnglish) {
    char name[KL_NAMELENGTH] = {};
    ASSERT_TRUE(GetKeyboardLayoutNameA(name));
    EXPECT_EQ(std::string(name), "00000409");
}

// Each byte becomes one unit of the same value. This matches the ASCII message texts it is used
// for.
WString FromAscii(const char* text) {
    WString out;
    for (const char* p = text; *p != 0; ++p) {
        out += static_cast<WCHAR>(*p);
    }
    return out;
}

TEST(SystemMessages, TextsOfTheErrorCodes) {
    struct {
        DWORD code;
        const char* text;
    } cases[] = {
        {2, "The system cannot find the file specified.\r\n"},
        {5, "Access is denied.\r\n"},
        {183, "Cannot create a file when that file already exists.\r\n"},
        {109, "The pipe has been ended.\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        WCHAR buffer[512] = {};
        // The texts are pure ASCII, so the wide and narrow calls return the same length.
        const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, c.code,
                                            0, buffer, 512, nullptr);
        char narrow[512] = {};
        EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, c.code, 0, narrow,
                                 512, nullptr),
                  length);
        ASSERT_GT(length, 2u);
        // The CR LF ending is checked before the wine skip, so it holds under wine too.
        EXPECT_EQ(std::string(narrow + length - 2), "\r\n");
        if (qvtest::RunningUnderWine()) {
            continue;  // wine words its messages in its own way
        }
        // The returned length excludes the terminator.
        EXPECT_EQ(length, std::string(c.text).size());
        EXPECT_TRUE(WString(buffer) == FromAscii(c.text));
        EXPECT_EQ(std::string(narrow), c.text);
    }
}

// Every error the layer reports has the system's text, ending in CR LF.
TEST(SystemMessages, EveryCodeOfTheLayerHasAText) {
    const DWORD codes[] = {ERROR_INVALID_FUNCTION,
                           ERROR_FILE_NOT_FOUND,
                           ERROR_PATH_NOT_FOUND,
                           ERROR_TOO_MANY_OPEN_FILES,
                           ERROR_ACCESS_DENIED,
                           ERROR_INVALID_HANDLE,
                           ERROR_NOT_ENOUGH_MEMORY,
                           ERROR_INVALID_DATA,
                           ERROR_OUTOFMEMORY,
                           ERROR_INVALID_DRIVE,
                           ERROR_CURRENT_DIRECTORY,
                           ERROR_NOT_SAME_DEVICE,
                           ERROR_NO_MORE_FILES,
                           ERROR_WRITE_PROTECT,
                           ERROR_NOT_READY,
                           ERROR_CRC,
                           ERROR_BAD_LENGTH,
                           ERROR_SEEK,
                           ERROR_WRITE_FAULT,
                           ERROR_READ_FAULT,
                           ERROR_GEN_FAILURE,
                           ERROR_SHARING_VIOLATION,
                           ERROR_LOCK_VIOLATION,
                           ERROR_HANDLE_EOF,
                           ERROR_HANDLE_DISK_FULL,
                           ERROR_NOT_SUPPORTED,
                           ERROR_BAD_NETPATH,
                           ERROR_DEV_NOT_EXIST,
                           ERROR_NETWORK_ACCESS_DENIED,
                           ERROR_BAD_NET_NAME,
                           ERROR_FILE_EXISTS,
                           ERROR_INVALID_PARAMETER,
                           ERROR_BROKEN_PIPE,
                           ERROR_BUFFER_OVERFLOW,
                           ERROR_DISK_FULL,
                           ERROR_CALL_NOT_IMPLEMENTED,
                           ERROR_SEM_TIMEOUT,
                           ERROR_INSUFFICIENT_BUFFER,
                           ERROR_INVALID_NAME,
                           ERROR_MOD_NOT_FOUND,
                           ERROR_PROC_NOT_FOUND,
                           ERROR_NEGATIVE_SEEK,
                           ERROR_DIR_NOT_EMPTY,
                           ERROR_BAD_PATHNAME,
                           ERROR_BUSY,
                           ERROR_ALREADY_EXISTS,
                           ERROR_BAD_EXE_FORMAT,
                           ERROR_ENVVAR_NOT_FOUND,
                           ERROR_FILENAME_EXCED_RANGE,
                           ERROR_PIPE_BUSY,
                           ERROR_NO_DATA,
                           ERROR_PIPE_NOT_CONNECTED,
                           ERROR_MORE_DATA,
                           WAIT_TIMEOUT,
                           ERROR_DIRECTORY,
                           ERROR_NOT_OWNER,
                           ERROR_PARTIAL_COPY,
                           ERROR_MR_MID_NOT_FOUND,
                           ERROR_INVALID_ADDRESS,
                           ERROR_ARITHMETIC_OVERFLOW,
                           ERROR_PIPE_CONNECTED,
                           ERROR_PIPE_LISTENING,
                           681 /* ERROR_STOPPED_ON_SYMLINK */,
                           ERROR_OPERATION_ABORTED,
                           ERROR_IO_PENDING,
                           ERROR_NOACCESS,
                           ERROR_INVALID_FLAGS,
                           ERROR_UNRECOGNIZED_VOLUME,
                           ERROR_NO_UNICODE_TRANSLATION,
                           ERROR_TOO_MANY_LINKS,
                           ERROR_NO_NETWORK,
                           ERROR_REQUEST_ABORTED,
                           ERROR_PRIVILEGE_NOT_HELD,
                           ERROR_TIMEOUT,
                           ERROR_CANT_ACCESS_FILE,
                           ERROR_CANT_RESOLVE_FILENAME,
                           ERROR_NOT_CONNECTED,
                           ERROR_NOT_A_REPARSE_POINT,
                           ERROR_INVALID_REPARSE_DATA};
    for (DWORD code : codes) {
        SCOPED_TRACE(code);
        // Under wine these codes are skipped, since wine has no text for them.
        const bool missingInWine = code == WAIT_TIMEOUT || code == 681 || code == 4390 || code == 4392;
        if (missingInWine && qvtest::RunningUnderWine()) {
            continue;  // wine has no text for these
        }
        char text[512] = {};
        const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                            0, text, sizeof(text), nullptr);
        // The guard below keeps text + length - 2 from pointing before the buffer when the call
        // returned 0 or 1.
        EXPECT_GT(length, 2u);
        if (length > 2) {
            EXPECT_EQ(std::string(text + length - 2), "\r\n");
        }
    }
}

TEST(SystemMessages, UnknownCodeAndAllocatedBuffer) {
    WCHAR buffer[512];
    SetLastError(0);
    // An id the system has no message for fails with ERROR_MR_MID_NOT_FOUND.
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, 0x0ABCDEF1, 0, buffer,
                             512, nullptr),
              0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));

    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is the address of a pointer that
    // receives a new block. That block must be freed with LocalFree.
    LPSTR allocated = nullptr;
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                       nullptr, 5, 0, reinterpret_cast<LPSTR>(&allocated), 0, nullptr);
    ASSERT_NE(allocated, nullptr);
    // Equal strings show that the text has no embedded zero and ends at length.
    EXPECT_EQ(std::string(allocated, length), std::string(allocated));
    if (!qvtest::RunningUnderWine()) {
        EXPECT_EQ(std::string(allocated, length), "Access is denied.\r\n");
    }
    EXPECT_EQ(LocalFree(allocated), nullptr);

    char small[8];
    SetLastError(0);
    // "Access is denied.\r\n" is 19 characters, which don't fit in 8. The call returns 0 with
    // nothing partial reported.
    EXPECT_EQ(
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, 5, 0, small, 8, nullptr),
        0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(SystemMessages, WidthLimitJoinsLines) {
    char buffer[512] = {};
    // 0xFF in the low bits asks for no width limit. The message's closing break becomes a blank,
    // so it ends in ". ".
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | 0xFF, nullptr, 5,
                                        0, buffer, 512, nullptr);
    ASSERT_GT(length, 2u);
    EXPECT_EQ(std::string(buffer + length - 2, 2), ". ");
    const char* text = "alpha beta gamma delta\r\nepsilon%nzeta eta theta iota kappa lambda mu%0 nu";
    // Without a width the text's own breaks stay; with one they become blanks,
    // %n stays a break, lines are broken at blanks, and %0 ends the text.
    const DWORD plain = FormatMessageA(FORMAT_MESSAGE_FROM_STRING, text, 0, 0, buffer, 512, nullptr);
    // %n becomes CR LF. %0 ends the text there, so " nu" and any closing break are dropped.
    EXPECT_EQ(std::string(buffer, plain), "alpha beta gamma delta\r\nepsilon\r\nzeta eta theta iota kappa lambda mu");
    // At width 20, "alpha beta gamma" is 16 characters, and adding " delta" would make 22, so the
    // line breaks there. The source's CR LF becomes a blank, which joins "delta epsilon". "zeta
    // eta theta iota" is 19 characters, and " kappa" would push it past 20.
    const DWORD wrapped = FormatMessageA(FORMAT_MESSAGE_FROM_STRING | 20, text, 0, 0, buffer, 512, nullptr);
    EXPECT_EQ(std::string(buffer, wrapped),
              "alpha beta gamma\r\ndelta epsilon\r\nzeta eta theta iota\r\nkappa lambda mu");
    // With 0xFF the source's own break becomes a blank but no wrapping happens. %n still breaks
    // the line.
    const DWORD unlimited = FormatMessageA(FORMAT_MESSAGE_FROM_STRING | 0xFF, text, 0, 0, buffer, 512, nullptr);
    EXPECT_EQ(std::string(buffer, unlimited), "alpha beta gamma delta epsilon\r\nzeta eta theta iota kappa lambda mu");
}

}  // namespace
