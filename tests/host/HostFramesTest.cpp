/*
 * Checks the host's wire format and its screen model. RequestDecoder is fed raw bytes in any split
 * and holds partial frames. Next yields one Request per whole frame until the bytes run out, and a
 * bad header leaves the decoder Broken. A request frame, as Frame builds it, is a two-byte prefix,
 * a little-endian opcode and record count, then records of type, length and payload. EncodeEvent
 * and EncodeReply write the same records behind their own four-byte headers. ScreenModel applies
 * Requests to a grid of Cells and returns true, with a reply, only for requests that wait for an
 * answer.
 */
#include "host/HostFrames.h"
#include "host/ScreenModel.h"

#include <gtest/gtest.h>

#include <string>

using namespace qvhost;

namespace {

// Each value becomes one byte by truncation to char, so the tables must stay within 0-255.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) {
        s += static_cast<char>(v);
    }
    return s;
}

void Feed(RequestDecoder& d, const std::string& bytes) {
    d.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

TEST(HostFrames, DecodesRequestsFedByteByByte) {
    // SetCursorPos(3, 1) followed by a cell string ('A',0x1F) ('B',0x70) written at 0,0.
    std::string cursor = Bytes({0xBF, 0xFB, 0x04, 0x00, 0x02, 0x00, 0, 0, 4, 0, 3, 0, 0, 0, 0, 0, 4, 0, 1, 0, 0, 0});
    // Traced through the record layout, the cursor frame is opcode 4 with 2 records, each of type
    // 0 and length 4, carrying the little-endian ints 3 and 1. This frame is opcode 15 with 3
    // records: two zero ints, then a type-4 record of length 5 holding "AB", a zero byte and one
    // attribute byte per character.
    std::string cells = Bytes({0xBF, 0xFB, 15, 0, 3, 0, 0, 0, 4, 0, 0,    0,    0,    0,    0,   0,
                               4,    0,    0,  0, 0, 0, 4, 0, 5, 0, 0x41, 0x42, 0x00, 0x1F, 0x70});
    RequestDecoder d;
    Request r;
    std::string all = cursor + cells;
    int decoded = 0;
    // Fed one byte at a time, Next returns false until a frame is complete; the inner loop drains
    // every frame the latest byte finished.
    for (char c : all) {
        Feed(d, std::string(1, c));
        while (d.Next(r)) {
            ++decoded;
            if (decoded == 1) {
                EXPECT_EQ(r.opcode, 4);
                EXPECT_EQ(r.Int(0), 3);
                EXPECT_EQ(r.Int(1), 1);
            } else {
                EXPECT_EQ(r.opcode, 15);
                // Cells takes a parameter index, so 2 is the third record, the cell string.
                const std::vector<Cell>* c2 = r.Cells(2);
                ASSERT_NE(c2, nullptr);
                ASSERT_EQ(c2->size(), 2u);
                EXPECT_EQ((*c2)[0].ch, U'A');
                EXPECT_EQ((*c2)[0].attr, 0x1F);
                EXPECT_EQ((*c2)[1].ch, U'B');
                EXPECT_EQ((*c2)[1].attr, 0x70);
            }
        }
    }
    EXPECT_EQ(decoded, 2);
    EXPECT_FALSE(d.Broken());
}

TEST(HostFrames, BadMagicBreaksTheStream) {
    RequestDecoder d;
    // These bytes carry the event prefix; the request decoder rejects it, yields nothing and
    // reports Broken.
    Feed(d, Bytes({0xDF, 0xFD, 0x00, 0x00, 0x00, 0x00}));
    Request r;
    EXPECT_FALSE(d.Next(r));
    EXPECT_TRUE(d.Broken());
}

TEST(HostFrames, EventAndReplyEncoding) {
    // Six values give six int records of 8 bytes each (type 2, length 2, value 4) behind a 4-byte
    // header whose last two bytes are the count; the record at index 3 holds 120.
    std::string ev = EncodeEvent(kEventResized, 0, 0, 120, 40, 0);
    ASSERT_EQ(ev.size(), 4u + 6 * 8);
    EXPECT_EQ(ev.substr(0, 4), Bytes({0xDF, 0xFD, 6, 0}));
    EXPECT_EQ(ev.substr(4 + 3 * 8, 8), Bytes({0, 0, 4, 0, 120, 0, 0, 0}));
    std::u32string text = U"\u20AC";
    // A reply carries its ints and then, when given, its text as a type-2 UTF-8 record: U+20AC
    // goes out as three bytes with length 3.
    std::string reply = EncodeReply({1}, &text);
    EXPECT_EQ(reply, Bytes({0xBF, 0xFB, 2, 0, 0, 0, 4, 0, 1, 0, 0, 0, 2, 0, 3, 0, 0xE2, 0x82, 0xAC}));
}

TEST(ScreenModel, DrawingRequestsChangeTheCells) {
    ScreenModel model(10, 3);
    std::string reply;
    Request fill;
    fill.opcode = 8;
    for (int v : {0, 0, 10, 3}) {
        Param p;
        p.value = v;
        fill.params.push_back(p);
    }
    Param attr;
    attr.type = kParamAttr;
    attr.value = 0x1F;
    fill.params.push_back(attr);
    // Filling the whole 10 by 3 grid needs no answer, so Apply returns false; cell (9, 2), the
    // last one, takes attribute 0x1F.
    EXPECT_FALSE(model.Apply(fill, reply));
    EXPECT_EQ(model.At(9, 2).attr, 0x1F);

    Request write;
    write.opcode = 15;
    Param x, y, text;
    x.value = 8;
    y.value = 1;
    text.type = kParamText32;
    text.text = U"abc";  // runs off the right edge: clipped, not wrapped
    write.params = {x, y, text, attr};
    // Written at column 8 of a 10-column row, only "ab" fits, and the row below stays blank.
    model.Apply(write, reply);
    EXPECT_EQ(model.RowText(1), "        ab");
    EXPECT_EQ(model.RowText(2), "          ");

    Request size;
    size.opcode = 6;
    // The size query is answered with columns, then rows.
    ASSERT_TRUE(model.Apply(size, reply));
    EXPECT_EQ(reply, EncodeReply({10, 3}));
}

TEST(ScreenModel, TeletypeOutputScrollsTheWholeScreen) {
    ScreenModel model(4, 2);
    Request tty;
    tty.opcode = 22;
    Param text;
    text.type = kParamText8;
    text.text = U"ab\r\ncd\nef";
    tty.params.push_back(text);
    std::string reply;
    model.Apply(tty, reply);
    EXPECT_EQ(model.RowText(0), "cd  ");
    // A line feed also returns the carriage, as console output does.
    EXPECT_EQ(model.RowText(1), "ef  ");
}

TEST(ScreenModel, SizeRequestsFollowTheHostsRule) {
    ScreenModel model(80, 25);
    Request set;
    set.opcode = 7;
    Param c, r;
    c.value = 100;
    r.value = 30;
    set.params = {c, r};
    std::string reply;
    // With the size fixed, the request is still answered, with 0, and the grid stays 80 wide;
    // unfixed, it answers 1 and takes 100 by 30.
    model.SetSizeFixed(true);
    ASSERT_TRUE(model.Apply(set, reply));
    EXPECT_EQ(reply, EncodeReply({0}));
    EXPECT_EQ(model.Columns(), 80);
    model.SetSizeFixed(false);
    model.Apply(set, reply);
    EXPECT_EQ(reply, EncodeReply({1}));
    EXPECT_EQ(model.Columns(), 100);
    EXPECT_EQ(model.Rows(), 30);
}

namespace {

Param IntParam(int32_t v) {
    Param p;
    p.value = v;
    return p;
}

Param TextParam(ParamType type, const std::u32string& text) {
    Param p;
    p.type = type;
    p.text = text;
    return p;
}

Param AttrParam(int32_t v) {
    Param p;
    p.type = kParamAttr;
    p.value = v;
    return p;
}

Param CellsParam(std::vector<Cell> cells) {
    Param p;
    p.type = kParamCells;
    p.cells = std::move(cells);
    return p;
}

Request Make(uint16_t opcode, std::vector<Param> params) {
    Request r;
    r.opcode = opcode;
    r.params = std::move(params);
    return r;
}

}  // namespace

// Each opcode from 0 to 30 is applied to a fresh model with the ints 20 and 5; only 0, 6, 7 and 21
// report a reply.
TEST(ScreenModel, OnlyTheFourWaitingRequestsAreAnswered) {
    for (uint16_t opcode = 0; opcode <= 30; ++opcode) {
        ScreenModel model(10, 3);
        std::string reply;
        bool answered = model.Apply(Make(opcode, {IntParam(20), IntParam(5)}), reply);
        bool waits = opcode == 0 || opcode == 6 || opcode == 7 || opcode == 21;
        EXPECT_EQ(answered, waits) << opcode;
    }
}

TEST(ScreenModel, ControlCharactersShowAsTheProgramsGlyphs) {
    struct Case {
        const char* what;
        Request request;
        char32_t shown;
    };
    const Case cases[] = {
        {"text32 1", Make(15, {IntParam(0), IntParam(0), TextParam(kParamText32, U"\x01"), AttrParam(7)}), 0x263A},
        {"text32 127", Make(15, {IntParam(0), IntParam(0), TextParam(kParamText32, U"\x7F"), AttrParam(7)}), 0x2302},
        {"text8 0x1F", Make(15, {IntParam(0), IntParam(0), TextParam(kParamText8, U"\x1F"), AttrParam(7)}), 0x25BC},
        {"text8 0x80 in 1252", Make(15, {IntParam(0), IntParam(0), TextParam(kParamText8, U"\x80"), AttrParam(7)}),
         0x20AC},
        {"text8 0x81 undefined", Make(15, {IntParam(0), IntParam(0), TextParam(kParamText8, U"\x81"), AttrParam(7)}),
         0x2302},
        {"cells 0x9F", Make(15, {IntParam(0), IntParam(0), CellsParam({{0x9F, 7}})}), 0x2302},
        {"repeat 2", Make(16, {IntParam(0), IntParam(0), IntParam(1), CellsParam({{2, 7}})}), 0x263B},
        {"repeat 127", Make(16, {IntParam(0), IntParam(0), IntParam(1), CellsParam({{0x7F, 7}})}), 0x7F},
        {"rectangle 1", Make(19, {IntParam(0), IntParam(0), IntParam(1), IntParam(1), CellsParam({{1, 7}})}), 1},
    };
    // Control values written as text32, text8 or cells appear as the listed glyphs. Text8 0x80 is
    // read through code page 1252, and its undefined 0x81 shows like 127. A repeat of 127 and a
    // rectangle fill of 1 keep their raw values.
    for (const Case& c : cases) {
        ScreenModel model(4, 1);
        std::string reply;
        model.Apply(c.request, reply);
        EXPECT_EQ(model.At(0, 0).ch, c.shown) << c.what;
    }
}

TEST(ScreenModel, CodePageOfNarrowTexts) {
    ScreenModel model(4, 1);
    std::string reply;
    // With code page 65001 set, the text8 bytes C3 A9 decode into one cell, so "x" lands in column
    // 1 and RowText writes that cell back as the same two bytes.
    model.Apply(Make(5, {IntParam(65001)}), reply);
    model.Apply(Make(15, {IntParam(0), IntParam(0), TextParam(kParamText8, U"\xC3\xA9x"), AttrParam(7)}), reply);
    EXPECT_EQ(model.RowText(0), "\xC3\xA9x  ");
}

TEST(ScreenModel, TeletypeTabsMoveWithoutPaintingAndLinesWrap) {
    ScreenModel model(10, 2);
    std::string reply;
    // Opcode 14 sets the attribute that the teletype output below paints with.
    model.Apply(Make(14, {AttrParam(0x1E)}), reply);
    model.Apply(Make(22, {TextParam(kParamText8, U"a\tb12\xE2\x82\xAC")}), reply);
    // The tab moves from column 1 to column 8 and leaves cells 1-7 blank with attribute 0x07. "b"
    // and "1" fill columns 8 and 9, and "2" wraps to the next row.
    EXPECT_EQ(model.RowText(0), "a       b1");
    EXPECT_EQ(model.At(1, 0).attr, 0x07);
    EXPECT_EQ(model.At(8, 0).attr, 0x1E);
    EXPECT_EQ(model.RowText(1), "2\xE2\x82\xAC        ");  // wrapped, UTF-8 decoded
}

TEST(HostFrames, ShortCellRecordsAreDropped) {
    // Two characters but one attribute byte.
    std::string frame = Bytes(
        {0xBF, 0xFB, 15, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 4, 0, 4, 0, 0x41, 0x42, 0x00, 0x1F});
    // Its cell record is 4 bytes: 'A', 'B', a zero and 0x1F. That is two characters but one
    // attribute, so the record is dropped and only the two int parameters remain.
    RequestDecoder d;
    Feed(d, frame);
    Request r;
    ASSERT_TRUE(d.Next(r));
    EXPECT_EQ(r.params.size(), 2u);
    EXPECT_EQ(r.Cells(2), nullptr);
}

namespace {

// One request frame of the given records, each (type, payload).
std::string Frame(int opcode, const std::vector<std::pair<int, std::string>>& records) {
    // The header is the prefix, the opcode low byte then high byte, and the record count as two
    // bytes. Each record then follows as type, zero, payload length low and high, then the
    // payload.
    std::string out = Bytes({0xBF, 0xFB, opcode & 0xFF, opcode >> 8, static_cast<int>(records.size()), 0});
    for (const auto& record : records) {
        out += Bytes({record.first, 0, static_cast<int>(record.second.size() & 0xFF),
                      static_cast<int>(record.second.size() >> 8)});
        out += record.second;
    }
    return out;
}

std::string Int32(int v) {
    // Little-endian, low byte first.
    return Bytes({v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, (v >> 24) & 0xFF});
}

}  // namespace

// One Request object takes request after request, as the host's loop uses
// it: nothing of one request may show in the next, whatever their shapes.
TEST(HostFrames, ARequestTakesEachFrameWholeWhateverCameBefore) {
    const std::string box = "\xE2\x94\x82";  // U+2502
    // In the third frame, the type-1 record "ab\0c" reads as "ab" and the type-9 record is
    // skipped. In the fourth, the one-byte type-3 record 0x4E reads as an int.
    std::string stream =
        Frame(15, {{0, Int32(1)}, {0, Int32(2)}, {4, box + "A" + std::string(1, '\0') + "\x1F\x70"}}) +
        Frame(4, {{0, Int32(7)}}) +
        Frame(9, {{2, "x" + box}, {9, "unknown"}, {1, std::string("ab\0c", 4)}}) +
        // Three characters, two attributes: the cells record is dropped.
        Frame(15, {{0, Int32(0)}, {4, box + "AB" + std::string(1, '\0') + "\x01\x02"}, {3, "\x4E"}}) +
        // A sequence cut short decodes byte by byte, as the program's text does.
        Frame(15, {{4, std::string("\xE2\x94", 2) + std::string(1, '\0') + "\x05\x06"}}) +
        Frame(15, {{2, "z"}, {4, box + std::string(1, '\0') + "\x07"}}) +
        Frame(15, {{4, box + std::string(1, '\0') + "\x08"}}) +
        // Longer again: its parameters come back from those the shorter ones
        // left, with nothing of what they held.
        Frame(15, {{0, Int32(5)}, {0, Int32(6)}, {4, "hi" + std::string(1, '\0') + "\x11\x12"}});
    RequestDecoder d;
    Feed(d, stream);
    Request r;

    ASSERT_TRUE(d.Next(r));
    EXPECT_EQ(r.opcode, 15);
    ASSERT_EQ(r.params.size(), 3u);
    ASSERT_NE(r.Cells(2), nullptr);
    ASSERT_EQ(r.Cells(2)->size(), 2u);
    EXPECT_EQ((*r.Cells(2))[0].ch, U'\u2502');
    EXPECT_EQ((*r.Cells(2))[0].attr, 0x1F);
    EXPECT_EQ((*r.Cells(2))[1].ch, U'A');
    EXPECT_EQ((*r.Cells(2))[1].attr, 0x70);

    ASSERT_TRUE(d.Next(r));
    EXPECT_EQ(r.opcode, 4);
    ASSERT_EQ(r.params.size(), 1u);
    EXPECT_EQ(r.Int(0), 7);
    EXPECT_EQ(r.Cells(0), nullptr);

    ASSERT_TRUE(d.Next(r));
    EXPECT_EQ(r.opcode, 9);
    ASSERT_EQ(r.params.size(), 2u);  // the unknown record is skipped
    EXPECT_EQ(r.Text(0), U"x\u2502");
    EXPECT_EQ(r.Text(1), U"ab");
    // Int with a second argument returns that default when the parameter is not an int, as here
    // where parameter 0 is text.
    EXPECT_EQ(r.Int(0, -1), -1);

    ASSERT_TRUE(d.Next(r));
    ASSERT_EQ(r.params.size(), 2u);
    EXPECT_EQ(r.Int(0, -1), 0);
    EXPECT_EQ(r.Int(1), 0x4E);
    EXPECT_EQ(r.Cells(1), nullptr);
    EXPECT_TRUE(r.Text(0).empty());

    ASSERT_TRUE(d.Next(r));
    ASSERT_EQ(r.params.size(), 1u);
    ASSERT_NE(r.Cells(0), nullptr);
    ASSERT_EQ(r.Cells(0)->size(), 2u);
    // The two bytes of the cut-short sequence become two cells, each with its own attribute.
    EXPECT_EQ((*r.Cells(0))[0].ch, U'\xE2');
    EXPECT_EQ((*r.Cells(0))[1].ch, U'\x94');
    EXPECT_EQ((*r.Cells(0))[1].attr, 0x06);

    ASSERT_TRUE(d.Next(r));
    ASSERT_EQ(r.params.size(), 2u);
    EXPECT_EQ(r.Text(0), U"z");
    ASSERT_NE(r.Cells(1), nullptr);
    ASSERT_EQ(r.Cells(1)->size(), 1u);
    EXPECT_EQ((*r.Cells(1))[0].ch, U'\u2502');

    ASSERT_TRUE(d.Next(r));
    ASSERT_EQ(r.params.size(), 1u);
    ASSERT_NE(r.Cells(0), nullptr);
    ASSERT_EQ(r.Cells(0)->size(), 1u);
    EXPECT_EQ((*r.Cells(0))[0].attr, 0x08);

    ASSERT_TRUE(d.Next(r));
    ASSERT_EQ(r.params.size(), 3u);
    EXPECT_EQ(r.Int(0), 5);
    EXPECT_EQ(r.Int(1), 6);
    ASSERT_NE(r.Cells(2), nullptr);
    ASSERT_EQ(r.Cells(2)->size(), 2u);
    EXPECT_EQ((*r.Cells(2))[0], (Cell{U'h', 0x11}));
    EXPECT_EQ((*r.Cells(2))[1], (Cell{U'i', 0x12}));

    // The stream ends exactly at a frame boundary, so Next finds nothing and the decoder is not
    // broken.
    EXPECT_FALSE(d.Next(r));
    EXPECT_FALSE(d.Broken());
}
