/*
 * Tests CTextFile, which detects a text file's encoding from its byte order mark or from its bytes
 * and reads it line by line with each line's end kind. It can also step and search through the
 * file by character and rewrite it in place. Make writes fixture files into a temporary directory.
 * Encode produces a text's bytes in UTF-8, UTF-16 or UTF-32 of either byte order, with or without
 * a mark. Tests set the code page, encoding and options before Open and read through Lines.
 * Rewrites call BeginRewrite, WriteLine for each line and EndRewrite in that order, then compare
 * the file's bytes with what is expected.
 */
#include "base/io/TextFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/base/os/OsTestSupport.h"

using qvtest::PathIn;
using qvtest::ReadFileBytes;
using qvtest::W;
using qvtest::WriteFileBytes;

namespace {

// Each int keeps only its low eight bits, so any byte from 0 to 255 can be listed, including zeros
// that a C string literal would stop at.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out += char(v);
    return out;
}

// The code points of a text in each encoding, as the file would hold them.
std::string Encode(const std::u32string& text, int encoding, bool withMark) {
    std::string out;
    // put writes the low width bytes of unit, most significant first when big and least
    // significant first otherwise; 0x41 with width 2 gives 41 00 little-endian and 00 41
    // big-endian.
    auto put = [&](uint32_t unit, int width, bool big) {
        for (int k = 0; k < width; k++)
            out += char(unit >> (8 * (big ? width - 1 - k : k)));
    };
    switch (encoding) {
    case CTextFile::EncodingUtf32LE:
    case CTextFile::EncodingUtf32BE: {
        bool big = encoding == CTextFile::EncodingUtf32BE;
        if (withMark)
            put(0xFEFF, 4, big);
        for (char32_t c : text)
            put(c, 4, big);
        break;
    }
    case CTextFile::EncodingUtf16LE:
    case CTextFile::EncodingUtf16BE: {
        bool big = encoding == CTextFile::EncodingUtf16BE;
        if (withMark)
            put(0xFEFF, 2, big);
        for (char32_t c : text) {
            // Code points above the basic plane become a surrogate pair. For U+1F600, 0x1F600
            // minus 0x10000 is 0xF600, whose top ten bits 0x3D give 0xD83D and whose low ten bits
            // 0x200 give 0xDE00. Taking the low bits of c is the same as taking them from c minus
            // 0x10000, since 0x10000 has none of them set.
            if (c >= 0x10000) {
                put(((c - 0x10000) >> 10) | 0xD800, 2, big);
                put((c & 0x3FF) | 0xDC00, 2, big);
            } else {
                put(c, 2, big);
            }
        }
        break;
    }
    // Any other encoding value, UTF-8 included, is written as UTF-8 through the Westring to
    // Estring conversion, with EF BB BF as its mark.
    default: {
        if (withMark)
            out += "\xEF\xBB\xBF";
        Estring utf8(Westring(text.c_str()));
        out.append(utf8.Data(), size_t(utf8.Length()));
        break;
    }
    }
    return out;
}

// Copies length units from the pointer ReadLine returned, so Lines keeps each line before the next
// call.
std::u32string Line(const char32_t* line, int64_t length) {
    return std::u32string(line, size_t(length));
}

class TextFileTest : public ::testing::Test {
protected:
    // Writes the bytes under name in the temporary directory and returns the path; the rewrite
    // tests read back text.txt and so rely on the default name.
    Westring Make(const std::string& bytes, const char* name = "text.txt") {
        EXPECT_TRUE(WriteFileBytes(dir.Join(W(name)), bytes));
        return PathIn(dir, name);
    }
    // Every line of the file with its line-end kind.
    std::vector<std::pair<std::u32string, int>> Lines(CTextFile& file, int64_t maximum = -1) {
        std::vector<std::pair<std::u32string, int>> lines;
        int64_t length = 0;
        // ReadLine returns null at the end, maximum is passed through (-1 by default), and
        // LastLineEnd gives the end kind of the line just read. As the line-end test's cases show,
        // 0 in the expectations is CR LF, 1 is LF, 2 is CR, 3 is NUL and 5 is a line with no end.
        while (const char32_t* line = file.ReadLine(length, maximum))
            lines.push_back({Line(line, length), file.LastLineEnd()});
        return lines;
    }
    qvtest::TempDir dir;
};

// The detection by the text code page: 1252 as on Windows, and UTF-8 as in a
// UTF-8 locale, where plain ASCII is UTF-8 and text that is not UTF-8 is read
// in the 8-bit fallback (1252 here, the ini naming none).
TEST_F(TextFileTest, EncodingComesFromTheMarkOrFromTheText) {
    std::string utf16Text = Encode(U"one two\nthree", CTextFile::EncodingUtf16LE, false);
    std::string utf16BigText = Encode(U"one two\nthree", CTextFile::EncodingUtf16BE, false);
    // validUtf8 is 40000 ASCII bytes with one two-byte character at offset 10. The stray copies
    // put a lone continuation byte at 20000 or at 35000, and the table expects the first to push
    // detection to the code page and the second not to.
    std::string validUtf8(40000, 'a');
    validUtf8.replace(10, 2, "\xC3\xA9");
    std::string strayEarly = validUtf8;
    strayEarly[20000] = char(0x80);
    std::string strayLate = validUtf8;
    strayLate[35000] = char(0x80);
    // 3,000 ASCII lines, then UTF-8 past the window.
    std::string lateUtf8;
    // Each line is 25 bytes, so the ASCII runs to exactly 75000 bytes, and lateLatin1 keeps those
    // 75000 and adds a 1252 byte. Both are expected to detect as plain ASCII does: the code page
    // under 1252 and UTF-8 under 65001.
    for (int i = 0; i < 3000; i++)
        lateUtf8 += "line of plain ASCII text\n";
    lateUtf8 += "na\xC3\xAFve caf\xC3\xA9\n";
    std::string lateLatin1 = lateUtf8.substr(0, 75000) + "caf\xE9\n";
    // A three-byte character that begins in the window's last byte.
    std::string straddling(CTextFile::DetectionBytes - 1, 'a');
    straddling += "\xE2\x82\xAC tail";
    std::string straddlingCut = straddling.substr(0, CTextFile::DetectionBytes + 1);
    const int utf8 = CTextFile::EncodingUtf8, page = CTextFile::EncodingCodePage;
    // The two expected encodings differ only in rows whose examined bytes are all ASCII or absent;
    // markLength is the same under both code pages.
    struct {
        const char* what;
        std::string bytes;
        int encoding1252;  // with the text code page 1252
        int encodingUtf8;  // with the text code page 65001
        int markLength;
    } cases[] = {
        {"UTF-32LE mark", Bytes({0xFF, 0xFE, 0, 0, 0x41, 0, 0, 0}), CTextFile::EncodingUtf32LE,
         CTextFile::EncodingUtf32LE, 4},
        {"UTF-32BE mark", Bytes({0, 0, 0xFE, 0xFF, 0, 0, 0, 0x41}), CTextFile::EncodingUtf32BE,
         CTextFile::EncodingUtf32BE, 4},
        {"UTF-16LE mark", Bytes({0xFF, 0xFE, 0x41, 0}), CTextFile::EncodingUtf16LE, CTextFile::EncodingUtf16LE, 2},
        {"UTF-16LE mark alone", Bytes({0xFF, 0xFE}), CTextFile::EncodingUtf16LE, CTextFile::EncodingUtf16LE, 2},
        {"UTF-16BE mark", Bytes({0xFE, 0xFF, 0, 0x41}), CTextFile::EncodingUtf16BE, CTextFile::EncodingUtf16BE, 2},
        {"UTF-8 mark", "\xEF\xBB\xBFx", utf8, utf8, 3},
        {"UTF-8 mark before Latin-1",
         "\xEF\xBB\xBF"
         "caf\xE9",
         utf8, utf8, 3},
        {"one byte like a mark", Bytes({0xFE}), page, page, 0},
        {"UTF-8 text", "caf\xC3\xA9\n", utf8, utf8, 0},
        {"plain ASCII", "plain text\n", page, utf8, 0},
        {"empty", "", page, utf8, 0},
        {"Latin-1", "caf\xE9\n\x81\x9D\n", page, page, 0},
        {"UTF-8 then Latin-1", "caf\xC3\xA9 caf\xE9\n", page, page, 0},
        {"overlong form", "a\xC0\xAF\n", page, page, 0},
        {"encoded surrogate", "a\xED\xB2\x80\n", page, page, 0},
        {"UTF-16LE text", utf16Text, CTextFile::EncodingUtf16LE, CTextFile::EncodingUtf16LE, 0},
        {"UTF-16BE text", utf16BigText, CTextFile::EncodingUtf16BE, CTextFile::EncodingUtf16BE, 0},
        {"UTF-16 without line feed", Encode(U"one two three", CTextFile::EncodingUtf16LE, false), page, page, 0},
        {"UTF-32LE text", Encode(U"a b\nc", CTextFile::EncodingUtf32LE, false), CTextFile::EncodingUtf32LE,
         CTextFile::EncodingUtf32LE, 0},
        {"UTF-8 with a stray byte early", strayEarly, page, page, 0},
        {"UTF-8 with a stray byte late", strayLate, utf8, utf8, 0},
        {"UTF-8 past the window", lateUtf8, page, utf8, 0},
        {"Latin-1 past the window", lateLatin1, page, utf8, 0},
        {"window ends inside a character", straddling, utf8, utf8, 0},
        {"file ends inside a character past the window", straddlingCut, page, page, 0},
    };
    for (const auto& c : cases) {
        // Each case runs with the text code page set to 1252 and then to CP_UTF8 before Open,
        // because the page decides text without a mark that is plain ASCII.
        for (UINT textCodePage : {1252u, UINT(CP_UTF8)}) {
            SCOPED_TRACE(testing::Message() << c.what << " in " << textCodePage);
            CTextFile file;
            file.SetCodePage(textCodePage);
            ASSERT_EQ(0u, file.Open(Make(c.bytes), StdFile::ModeRead));
            EXPECT_EQ(textCodePage == 1252 ? c.encoding1252 : c.encodingUtf8, file.Encoding());
            EXPECT_EQ(c.markLength, file.ByteOrderMarkLength());
            EXPECT_EQ(c.markLength > 0, file.HasByteOrderMark());
            // 8-bit text is never read as UTF-8.
            if (file.Encoding() == page) {
                EXPECT_EQ(1252u, file.CodePage());
            }
        }
    }
}

// Every byte comes back from a rewrite of what was read: the holes of 1252,
// and in UTF-8 (when the reader keeps bytes) every byte of a malformed
// sequence, while the text written in place of a line is the new text.
TEST_F(TextFileTest, RewriteOfWhatWasReadGivesTheSameBytes) {
    // Each case fixes the encoding and sets KeepBytes, so detection plays no part, then writes
    // every line back with the end kind it was read with. A last line read with no end is written
    // with none, so the bytes must match exactly.
    struct {
        const char* what;
        std::string bytes;
        int encoding;
    } cases[] = {
        {"Latin-1 with the holes of 1252", "caf\xE9\r\n\x81\x8D\x8F\x90\x9D\nlast", CTextFile::EncodingCodePage},
        {"UTF-8", "na\xC3\xAFve caf\xC3\xA9\n\xE2\x82\xAC\xF0\x9F\x98\x80\n", CTextFile::EncodingUtf8},
        {"malformed UTF-8", "caf\xC3\xA9 \xE9 \x80\xC3 \xC0\xAF \xED\xB2\x80 \xF4\x90\x80\x80 \xE2\x82\n\xFF",
         CTextFile::EncodingUtf8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Westring path = Make(c.bytes);
        CTextFile file;
        file.SetCodePage(1252);
        file.SetEncoding(c.encoding);
        file.SetKeepBytes(true);
        ASSERT_EQ(0u, file.Open(path, 11));
        std::vector<std::pair<std::u32string, int>> lines = Lines(file);
        ASSERT_EQ(0u, file.BeginRewrite());
        for (const auto& line : lines)
            ASSERT_EQ(0u, file.WriteLine(line.first.c_str(), line.second));
        ASSERT_EQ(0u, file.EndRewrite());
        file.Close();
        EXPECT_EQ(c.bytes, ReadFileBytes(dir.Join(W("text.txt"))));
    }
    // Malformed bytes read as U+DC00 plus the byte and are counted.
    CTextFile file;
    file.SetEncoding(CTextFile::EncodingUtf8);
    file.SetKeepBytes(true);
    // Lone E9, C0 as an overlong lead and AF as a stray continuation each give one U+DCxx unit,
    // while C3 A9 decodes to U+00E9: three bad sequences in six bytes, ending with no line end.
    ASSERT_EQ(0u, file.Open(Make("a\xE9\xC0\xAF\xC3\xA9"), StdFile::ModeRead));
    std::vector<std::pair<std::u32string, int>> expected = {{U"a\xDCE9\xDCC0\xDCAF\xE9", 5}};
    EXPECT_EQ(expected, Lines(file));
    EXPECT_EQ(3, file.BadSequences());
}

TEST_F(TextFileTest, LineEndsAreReadWithTheirKindsInEveryEncoding) {
    const std::u32string text = U"a\r\nb\nc\rd";
    for (int encoding : {CTextFile::EncodingUtf8, CTextFile::EncodingUtf16LE, CTextFile::EncodingUtf16BE,
                         CTextFile::EncodingUtf32LE, CTextFile::EncodingUtf32BE}) {
        CTextFile file;
        // With a mark written, the encoding must come from it. The text ends in d without a line
        // end, hence kind 5, and its three different ends make the file's kind mixed.
        ASSERT_EQ(0u, file.Open(Make(Encode(text, encoding, true)), StdFile::ModeRead));
        ASSERT_EQ(encoding, file.Encoding());
        std::vector<std::pair<std::u32string, int>> expected = {{U"a", 0}, {U"b", 1}, {U"c", 2}, {U"d", 5}};
        EXPECT_EQ(expected, Lines(file)) << encoding;
        EXPECT_EQ(CTextFile::LineEndMixed, file.FileLineEnd()) << encoding;
    }

    // LF LF, LF CR, CR NUL and CR CR are two line ends each; CR LF is one.
    struct Case {
        std::string bytes;
        std::vector<std::pair<std::u32string, int>> lines;
    };
    // The explicit length 8 keeps the embedded NUL. In "a\r\r\nb" the first CR ends a and the CR
    // LF after it ends an empty line, so a CR pairs only with an LF that directly follows it.
    const Case cases[] = {
        {std::string("a\n\nb\n\r\0c", 8), {{U"a", 1}, {U"", 1}, {U"b", 1}, {U"", 2}, {U"", 3}, {U"c", 5}}},
        {"a\r\rb", {{U"a", 2}, {U"", 2}, {U"b", 5}}},
        {"a\r\r\nb", {{U"a", 2}, {U"", 0}, {U"b", 5}}},
        {"a\r\n\rb", {{U"a", 0}, {U"", 2}, {U"b", 5}}},
        {"a\r\r\r", {{U"a", 2}, {U"", 2}, {U"", 2}}},
    };
    for (const Case& c : cases) {
        CTextFile file;
        ASSERT_EQ(0u, file.Open(Make(c.bytes), StdFile::ModeRead));
        EXPECT_EQ(c.lines, Lines(file)) << testing::PrintToString(c.bytes);
    }
}

TEST_F(TextFileTest, EmptyFileAndLongLines) {
    CTextFile empty;
    ASSERT_EQ(0u, empty.Open(Make("", "empty.txt"), StdFile::ModeRead));
    // length starts at 7 so the test sees ReadLine reset it to 0 on an empty file. An empty file
    // reports CR LF as its line end and an encoding that follows the default code page.
    int64_t length = 7;
    EXPECT_EQ(nullptr, empty.ReadLine(length));
    EXPECT_EQ(0, length);
    EXPECT_EQ(CTextFile::LineEndCrLf, empty.FileLineEnd());
    EXPECT_EQ(empty.CodePage() == CP_UTF8 ? CTextFile::EncodingUtf8 : CTextFile::EncodingCodePage, empty.Encoding());

    // Pieces of the maximum length, none of the line lost between them.
    CTextFile file;
    ASSERT_EQ(0u, file.Open(Make("abcdefghij\nxy\n"), StdFile::ModeRead));
    // With maximum 4, "abcdefghij" comes back as two full pieces with no end and then "ij" with
    // its LF; "xy" is short enough to come whole.
    std::vector<std::pair<std::u32string, int>> expected = {{U"abcd", 5}, {U"efgh", 5}, {U"ij", 1}, {U"xy", 1}};
    EXPECT_EQ(expected, Lines(file, 4));

    // A line far longer than the first line buffer.
    std::string longLine(300000, 'z');
    CTextFile big;
    ASSERT_EQ(0u, big.Open(Make(longLine + "\nend", "long.txt"), StdFile::ModeRead));
    const char32_t* line = big.ReadLine(length);
    ASSERT_NE(nullptr, line);
    EXPECT_EQ(300000, length);
    EXPECT_EQ(U'z', line[299999]);
    line = big.ReadLine(length);
    ASSERT_NE(nullptr, line);
    EXPECT_EQ(U"end", Line(line, length));
}

TEST_F(TextFileTest, MalformedUtf8NeverEndsOrSwallowsALine) {
    // Valid UTF-8 in the part looked at decides the encoding; the faults
    // come after it.
    std::string head = "caf\xC3\xA9 " + std::string(33000, 'a') + "\n";
    std::string faults =
        "x\x80y\n"
        "lead\xC3\n"
        "next\n"
        "cut\xE2\x82";
    CTextFile file;
    ASSERT_EQ(0u, file.Open(Make(head + faults), StdFile::ModeRead));
    ASSERT_EQ(CTextFile::EncodingUtf8, file.Encoding());
    auto lines = Lines(file);
    // Without KeepBytes each bad sequence reads as U+FFFD. The stray 80 gives one, and the lead C3
    // cut by the line feed gives one and leaves the LF as that line's end. The final E2 82, cut by
    // the end of the file, gives two: four in all.
    ASSERT_EQ(5u, lines.size());
    EXPECT_EQ(U"x\uFFFDy", lines[1].first);
    EXPECT_EQ(U"lead\uFFFD", lines[2].first);
    EXPECT_EQ(CTextFile::LineEndLf, lines[2].second);
    EXPECT_EQ(U"next", lines[3].first);
    EXPECT_EQ(U"cut\uFFFD\uFFFD", lines[4].first);
    EXPECT_EQ(4, file.BadSequences());
}

// A pass in large pieces (the editor's load) reads what a pass character by
// character reads: the same lines, line ends and faults, wherever a piece
// boundary cuts a sequence, a line end or a run of plain bytes. The patterns'
// lengths put the boundaries at a different place in each.
TEST_F(TextFileTest, SequentialReadingGivesWhatReadingByCharacterGives) {
    struct TCase {
        const char* name;
        std::string pattern;
        int encoding;
        bool keepNul;
    };
    const TCase cases[] = {
        {"UTF-8", "\xC3\xA9\xE2\x82\xAC\r\n\xF0\x9F\x98\x80x\n", CTextFile::EncodingUtf8, true},
        {"UTF-8 faults", "ok\x80y\rlead\xC3\n\xE2\x82\n", CTextFile::EncodingUtf8, true},
        {"code page", "caf\xE9\r\n\x00x\rY\n\xFF", CTextFile::EncodingCodePage, true},
        {"code page, NUL as a blank", "caf\xE9\r\n\x00x\rY\n\xFF", CTextFile::EncodingCodePage, false},
        {"UTF-16", std::string("a\0\r\0\n\0", 6), CTextFile::EncodingUtf16LE, true},
    };
    for (const TCase& c : cases) {
        std::string bytes;
        // The pattern repeats until the file holds at least 9 << 18 = 2359296 bytes.
        while (bytes.size() < (9u << 18))
            bytes += c.pattern;
        Westring path = Make(bytes, "pieces.txt");
        std::vector<std::pair<std::u32string, int>> lines[2];
        int bad[2], kind[2];
        // Pass 0 reads character by character and pass 1 sequentially. Each pass opens its own
        // CTextFile, so no state carries over, and SetSequential is set after Open.
        for (int sequential = 0; sequential < 2; sequential++) {
            CTextFile file;
            file.SetEncoding(c.encoding);
            file.SetCodePage(1252);
            file.SetKeepNul(c.keepNul);
            ASSERT_EQ(0u, file.Open(path, StdFile::ModeRead)) << c.name;
            file.SetSequential(sequential != 0);
            lines[sequential] = Lines(file);
            bad[sequential] = file.BadSequences();
            kind[sequential] = file.FileLineEnd();
        }
        ASSERT_EQ(lines[0].size(), lines[1].size()) << c.name;
        // first is the index of the first line that differs, so a mismatch is reported with its
        // place in the file.
        size_t first = 0;
        while (first < lines[0].size() && lines[0][first] == lines[1][first])
            first++;
        EXPECT_EQ(first, lines[0].size()) << c.name << ": line " << first << " differs";
        EXPECT_EQ(bad[0], bad[1]) << c.name;
        EXPECT_EQ(kind[0], kind[1]) << c.name;
        // More than 100000 lines shows that the comparison covered the large file and not just a
        // few lines.
        EXPECT_GT(lines[0].size(), 100000u) << c.name;
    }
}

TEST_F(TextFileTest, PrevCharStepsBackOverWholeCharacters) {
    const std::u32string text = U"a\u00E9\u20AC\U0001F600";
    for (int encoding : {CTextFile::EncodingUtf8, CTextFile::EncodingUtf16LE, CTextFile::EncodingUtf16BE,
                         CTextFile::EncodingUtf32BE}) {
        std::string bytes = Encode(text, encoding, true);
        CTextFile file;
        ASSERT_EQ(0u, file.Open(Make(bytes), StdFile::ModeRead));
        // Starting at the byte length, PrevChar is expected to return whole code points backwards,
        // each surrogate pair or multi-byte sequence as one value. It returns NoChar at the mark,
        // leaving the position at the mark's length.
        file.SetCharPosition(int64_t(bytes.size()));
        std::u32string backwards;
        for (uint32_t c = file.PrevChar(); c != CTextFile::NoChar; c = file.PrevChar())
            backwards += char32_t(c);
        EXPECT_EQ(U"\U0001F600\u20AC\u00E9a", backwards) << encoding;
        EXPECT_EQ(file.ByteOrderMarkLength(), file.CharPosition()) << encoding;
    }
}

TEST_F(TextFileTest, FindInBothDirectionsAgrees) {
    for (int encoding : {CTextFile::EncodingUtf8, CTextFile::EncodingUtf16LE}) {
        std::string bytes = Encode(U"The cat sat on the mat, concatenated.\n", encoding, true);
        CTextFile file;
        ASSERT_EQ(0u, file.Open(Make(bytes), StdFile::ModeRead));
        int64_t end = int64_t(bytes.size());
        // The text is ASCII, so each character is one byte in UTF-8 and two in UTF-16LE. An
        // expected offset is mark + index * width: "mat" at character 19 is byte 22 in UTF-8 after
        // the three-byte mark, and byte 40 in UTF-16LE after the two-byte mark.
        int width = encoding == CTextFile::EncodingUtf8 ? 1 : 2;
        int64_t mark = file.ByteOrderMarkLength();
        Westring pattern("MAT");
        struct {
            const char* text;
            bool caseSensitive, wholeWords, backwards;
            int64_t character;  // index in the text, -1 for none
        } cases[] = {
            {"mat", true, false, false, 19},     {"mat", true, false, true, 19},  {"MAT", false, false, false, 19},
            {"MAT", true, false, false, -1},     {"cat", false, false, false, 4}, {"cat", false, false, true, 27},
            {"cat", false, true, true, 4},       {"con", false, true, false, -1}, {"the", false, true, true, 15},
            {"nated.", false, false, false, 31},
        };
        for (const auto& c : cases) {
            // Forward searches start from -1 and backward ones from the end, and -2 is expected
            // when nothing matches. "cat" searched backwards finds the one inside "concatenated"
            // at 27, or the word at 4 when whole words are asked for; "con" as a whole word finds
            // nothing.
            int64_t found =
                file.Find(Westring(c.text), c.backwards ? end : -1, c.caseSensitive, c.wholeWords, c.backwards);
            int64_t expected = c.character < 0 ? -2 : mark + c.character * width;
            EXPECT_EQ(expected, found) << c.text << " backwards " << c.backwards << " encoding " << encoding;
        }
        // The caller's pattern is left as it was.
        file.Find(pattern, -1, false, false, true);
        EXPECT_TRUE(pattern.EqualsExact(Westring("MAT")));
    }
}

TEST_F(TextFileTest, RewriteKeepsEncodingMarkAndLineEnds) {
    const std::u32string text = U"first \U0001F600\r\nsecond\nthird";
    for (int encoding : {CTextFile::EncodingUtf8, CTextFile::EncodingUtf16LE, CTextFile::EncodingUtf16BE,
                         CTextFile::EncodingUtf32LE, CTextFile::EncodingUtf32BE}) {
        // Writing the same lines back with their kinds must reproduce the original bytes, mark and
        // surrogate pair included, in every encoding.
        std::string original = Encode(text, encoding, true);
        Westring path = Make(original);
        CTextFile file;
        ASSERT_EQ(0u, file.Open(path, 11));
        auto lines = Lines(file);
        ASSERT_EQ(3u, lines.size());

        ASSERT_EQ(0u, file.BeginRewrite());
        for (const auto& line : lines)
            ASSERT_EQ(0u, file.WriteLine(line.first.c_str(), line.second));
        ASSERT_EQ(0u, file.EndRewrite());
        EXPECT_EQ(original, ReadFileBytes(dir.Join(W("text.txt")))) << encoding;

        // Shorter text: the file is cut, and reading sees the new contents.
        ASSERT_EQ(0u, file.BeginRewrite());
        ASSERT_EQ(0u, file.WriteLine(U"new", CTextFile::LineEndLf));
        ASSERT_EQ(0u, file.EndRewrite());
        EXPECT_EQ(Encode(U"new\n", encoding, true), ReadFileBytes(dir.Join(W("text.txt")))) << encoding;
        // After the shorter rewrite the file holds only the mark and "new" with an LF. Reading
        // again from position 0 must yield just that line, with the mark not read as text.
        file.SetCharPosition(0);
        std::vector<std::pair<std::u32string, int>> expected = {{U"new", 1}};
        EXPECT_EQ(expected, Lines(file)) << encoding;
    }
}

TEST_F(TextFileTest, UnitsAboveTheBasicPlaneBecomeSurrogatePairs) {
    // A file holding only the big-endian mark opens as UTF-16BE. U+1F600 is then written as D8 3D
    // DE 00, and LineEndNul as a two-byte zero unit.
    Westring path = Make(Bytes({0xFE, 0xFF}));
    CTextFile file;
    ASSERT_EQ(0u, file.Open(path, 11));
    ASSERT_EQ(CTextFile::EncodingUtf16BE, file.Encoding());
    ASSERT_EQ(0u, file.BeginRewrite());
    ASSERT_EQ(0u, file.WriteLine(U"\U0001F600", CTextFile::LineEndNul));
    ASSERT_EQ(0u, file.EndRewrite());
    EXPECT_EQ(Bytes({0xFE, 0xFF, 0xD8, 0x3D, 0xDE, 0x00, 0x00, 0x00}), ReadFileBytes(dir.Join(W("text.txt"))));
}

TEST_F(TextFileTest, CodePageFilesReadThroughTheCodePageAndWriteBack) {
    // The literal is split so that the escape for DF does not swallow the e after it, since a hex
    // escape takes every hex digit that follows.
    std::string latin =
        "gr\xFC\xDF"
        "e\r\nzwei\r\n";  // Latin-1 / code page 1252
    Westring path = Make(latin);
    CTextFile file;
    file.SetCodePage(1252);
    // With code page 1252, FC and DF read as U+00FC and U+00DF, and writing the lines back with
    // their CR LF ends must give the same bytes.
    ASSERT_EQ(0u, file.Open(path, 11));
    ASSERT_EQ(CTextFile::EncodingCodePage, file.Encoding());
    EXPECT_EQ(Estring("CP1252"), file.GetEncodingName());
    auto lines = Lines(file);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(U"gr\u00FC\u00DFe", lines[0].first);
    EXPECT_EQ(CTextFile::LineEndCrLf, file.FileLineEnd());

    ASSERT_EQ(0u, file.BeginRewrite());
    for (const auto& line : lines)
        ASSERT_EQ(0u, file.WriteLine(line.first.c_str(), line.second));
    ASSERT_EQ(0u, file.EndRewrite());
    EXPECT_EQ(latin, ReadFileBytes(dir.Join(W("text.txt"))));
}

TEST_F(TextFileTest, EncodingNames) {
    struct {
        int encoding;
        const char* name;
    } cases[] = {{0, "UTF-32"}, {1, "UTF-32"}, {2, "UTF-16"}, {3, "UTF-16"}, {4, "UTF-8"}, {5, "CP437"}, {6, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(Estring(c.name), CTextFile::EncodingName(c.encoding, 437)) << c.encoding;
}

}  // namespace
