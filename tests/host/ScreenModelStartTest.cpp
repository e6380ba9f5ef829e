// The screen model as a program starts on it: the handshake draws nothing
// (the host paints no blank frame before the program's first screen), and
// taking the size the screen has keeps its cells and repaints every row.
#include "host/HostFrames.h"
#include "host/ScreenModel.h"
#include "tests/host/ScreenRequests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvhost;
using namespace qvhost_test;

// Each request is applied alone to a fresh model. Only those expected to change cells, plus the
// title and teletype text, may mark the model as drawn.
TEST(ScreenModelStart, OnlyCellsOrATitleCountAsDrawn) {
    struct Case {
        const char* what;
        Request request;
        bool drawn;
    };
    const std::vector<Case> cases = {
        {"init", Make(0, {}), false},
        {"screen size asked", Make(6, {}), false},
        {"screen size set", Make(7, {Int(20), Int(5)}), false},
        {"cursor placed", Make(4, {Int(3), Int(2)}), false},
        {"cursor shape", Make(12, {Int(100)}), false},
        {"attribute", Make(14, {Attr(0x1F)}), false},
        {"code page", Make(5, {Int(866)}), false},
        {"output region", Make(24, {Int(0), Int(0), Int(19), Int(4)}), false},
        {"output region reset", Make(26, {}), false},
        {"clipboard asked", Make(21, {}), false},
        {"clipboard set", Make(20, {Text(U"x")}), false},
        {"beep", Make(23, {}), false},
        {"fill", Make(8, {Int(0), Int(0), Int(20), Int(5), Attr(0x1F)}), true},
        {"scroll up", Make(9, {Int(0), Int(0), Int(20), Int(5), Int(1), Attr(0x07)}), true},
        {"scroll down", Make(10, {Int(0), Int(0), Int(20), Int(5), Int(1), Attr(0x07)}), true},
        {"text", Make(15, {Int(0), Int(0), Text(U"a"), Attr(0x07)}), true},
        {"repeated cell", Make(16, {Int(0), Int(0), Int(3), Cells(U"-")}), true},
        {"attributes", Make(17, {Int(0), Int(0), Int(3), Attr(0x1F)}), true},
        {"cell rectangle", Make(19, {Int(0), Int(0), Int(1), Int(1), Cells(U"#")}), true},
        {"title", Make(11, {Text(U"t")}), true},
        {"teletype text", Make(22, {Text(U"a")}), true},
    };
    for (const Case& c : cases) {
        ScreenModel model(20, 5);
        // The size is held fixed before any request, so the size-set case of 20 x 5 asks for the
        // size the model already has.
        model.SetSizeFixed(true);
        std::string reply;
        EXPECT_FALSE(model.Drawn()) << c.what;
        model.Apply(c.request, reply);
        EXPECT_EQ(model.Drawn(), c.drawn) << c.what;
        // Once drawn, the handshake's requests leave it so.
        model.Apply(Make(6, {}), reply);
        EXPECT_EQ(model.Drawn(), c.drawn) << c.what << ", then the size asked";
    }
}

TEST(ScreenModelStart, TakingTheSizeItHasKeepsTheCellsAndRepaintsEveryRow) {
    ScreenModel model(20, 5);
    model.SetSizeFixed(true);
    std::string reply;
    model.Apply(Make(15, {Int(2), Int(1), Text(U"kept"), Attr(0x1E)}), reply);
    model.TakeDirtyRows();
    // Asking for the size the model already has succeeds, and the reply holds the encoded value 1.
    ASSERT_TRUE(model.Apply(Make(7, {Int(20), Int(5)}), reply));
    EXPECT_EQ(reply, EncodeReply({1}));
    EXPECT_EQ(model.RowText(1, 2, 4), "kept");
    EXPECT_EQ(model.RowAttributes(1, 2, 1), std::vector<uint8_t>{0x1E});
    // Although no cell changed, all five rows are dirty, so the whole screen is painted again.
    EXPECT_EQ(model.TakeDirtyRows(), std::vector<bool>(5, true));
    // Another size keeps what fits, as before.
    model.SetSizeFixed(false);
    ASSERT_TRUE(model.Apply(Make(7, {Int(4), Int(2)}), reply));
    EXPECT_EQ(model.Columns(), 4);
    // At 4 columns, row 1 keeps columns 0 to 3. "kept" began at column 2, so only "ke" is left
    // after two blanks.
    EXPECT_EQ(model.RowText(1), "  ke");
    // The dirty vector now has one entry per row of the new size, and both are set.
    EXPECT_EQ(model.TakeDirtyRows(), std::vector<bool>(2, true));
}
