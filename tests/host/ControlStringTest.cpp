// The control strings a terminal sends (answers to queries) are passed over
// whole: where each one ends, and what after it is handed back as input.
#include "host/ControlString.h"

#include <gtest/gtest.h>

#include <string>

namespace qvhost {
namespace {

// Feeds the characters after the lead until the string ends; what is left
// over is the input that follows the string.
struct Fed {
    std::u32string rest;
    bool ended = false;        // the string said where it ends
    bool escapeOwed = false;   // an Escape read with the string is input again
};

Fed Feed(const std::u32string& text) {
    ControlStringScan scan;
    Fed fed;
    for (size_t i = 0; i < text.size(); ++i) {
        const ControlStringScan::Step step = scan.Next(text[i]);
        if (step == ControlStringScan::Step::kEnded) {
            fed.ended = true;
            fed.rest = text.substr(i + 1);
            return fed;
        }
        if (step == ControlStringScan::Step::kEndedBefore) {
            fed.ended = true;
            fed.escapeOwed = true;
            fed.rest = text.substr(i);
            return fed;
        }
    }
    // Nothing more came: a string cut off, with an Escape at its end owed.
    fed.escapeOwed = scan.EscapePending();
    return fed;
}

TEST(ControlString, TheLeadsOfTheFiveStrings) {
    for (char32_t lead : {U'P', U'X', U']', U'^', U'_'}) {
        EXPECT_TRUE(IsControlStringLead(lead)) << static_cast<char>(lead);
    }
    for (char32_t lead : {U'[', U'O', U'p', U'x', U'\\', U'a', U'\x1b', U'\x90'}) {
        EXPECT_FALSE(IsControlStringLead(lead)) << static_cast<uint32_t>(lead);
    }
}

TEST(ControlString, EachStringEndsWhereItSaysAndWhatFollowsIsInputAgain) {
    struct Case {
        const char* what;
        std::u32string text;
        bool ended;
        bool escapeOwed;
        std::u32string rest;
    };
    const Case cases[] = {
        {"terminator", U"1$r0m\x1b\\typed", true, false, U"typed"},
        {"bell after a title", U"0;caf\u00e9 \u20ac\x07typed", true, false, U"typed"},
        {"C1 terminator", U"1+r\u009ctyped", true, false, U"typed"},
        {"cancel", U"qq\x18typed", true, false, U"typed"},
        {"substitute", U"qq\x1atyped", true, false, U"typed"},
        // Never ended: the next Escape starts what follows.
        {"an Escape and a key", U"qqqq\x1bxyz", true, true, U"xyz"},
        {"an Escape and a report", U"qqqq\x1b[A", true, true, U"[A"},
        {"two Escapes", U"qq\x1b\x1b", true, true, U"\x1b"},
        // Cut off: nothing more came.
        {"cut off", U"qqqq", false, false, U""},
        {"cut off after an Escape", U"qqqq\x1b", false, true, U""},
        {"empty", U"", false, false, U""},
    };
    for (const Case& c : cases) {
        const Fed fed = Feed(c.text);
        EXPECT_EQ(fed.ended, c.ended) << c.what;
        EXPECT_EQ(fed.escapeOwed, c.escapeOwed) << c.what;
        EXPECT_EQ(fed.rest, c.rest) << c.what;
    }
}

TEST(ControlString, AStringWithoutEndStopsAfterTheLongestLength) {
    const std::u32string text(ControlStringScan::kLongest + 5, U'q');
    const Fed fed = Feed(text);
    EXPECT_TRUE(fed.ended);
    EXPECT_EQ(fed.rest.size(), 5u);
    // An Escape on the last place still waits for the character after it.
    std::u32string escapeLast(ControlStringScan::kLongest - 1, U'q');
    escapeLast += U"\x1b\\after";
    const Fed atEnd = Feed(escapeLast);
    EXPECT_TRUE(atEnd.ended);
    EXPECT_FALSE(atEnd.escapeOwed);
    EXPECT_EQ(atEnd.rest, U"after");
}

}  // namespace
}  // namespace qvhost
