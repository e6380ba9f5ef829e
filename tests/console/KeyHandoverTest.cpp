#include "console/KeyHandover.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/KeyCodes.h"

namespace {

CConsole::TEvent Key(int32_t code) {
    CConsole::TEvent event{};
    event.kind = CConsole::TEvent::KindKey;
    event.code = code;
    event.character = code < 0x80 ? code : 0;
    return event;
}

// What went to the child: keys with their bytes, and the terminal's reply
// to a cursor report (key 0).
struct TSentItem {
    int32_t key;
    std::string bytes;
};

std::vector<int32_t> GivenBack(const std::vector<TSentItem>& sent, const std::string& unread) {
    CKeyHandover handover;
    for (const TSentItem& item : sent) {
        CConsole::TEvent key = Key(item.key);
        handover.Sent(item.key != 0 ? &key : nullptr, item.bytes.data(), item.bytes.size());
    }
    std::vector<int32_t> codes;
    for (const CConsole::TEvent& event : handover.TakeUnread(unread)) {
        codes.push_back(event.code);
    }
    return codes;
}

TEST(KeyHandoverTest, TheKeysWhoseBytesTheChildLeftUnreadComeBackInOrder) {
    const std::vector<TSentItem> typed = {
        {'l', "l"}, {'s', "s"}, {KEY_ENTER, "\r"}, {KEY_DOWN, "\x1b[B"}, {KEY_F2, "\x1bOQ"}, {'x', "x"}};
    const struct {
        const char* what;
        std::vector<TSentItem> sent;
        std::string unread;
        std::vector<int32_t> back;
    } cases[] = {
        {"nothing read; Enter became a line feed", typed, "ls\n\x1b[B\x1bOQx",
         {'l', 's', KEY_ENTER, KEY_DOWN, KEY_F2, 'x'}},
        {"Enter left as typed (no translation)", typed, "ls\r\x1b[B\x1bOQx", {'l', 's', KEY_ENTER, KEY_DOWN, KEY_F2, 'x'}},
        {"the line read", typed, "\x1b[B\x1bOQx", {KEY_DOWN, KEY_F2, 'x'}},
        {"everything read", typed, "", {}},
        {"a key read in part is the child's", typed, "[B\x1bOQx", {KEY_F2, 'x'}},
        {"the last byte read alone", typed, "Qx", {'x'}},
        // A line the child's terminal edited no longer is what was sent: the
        // edit is the child's, and so is what it edited.
        {"an edited line", {{'a', "a"}, {'b', "b"}, {KEY_BACKSPACE, "\b"}}, "a", {}},
        // The terminal's own reply among what is unread goes nowhere.
        {"a reply between keys", {{'a', "a"}, {0, "\x1b[5;10R"}, {'b', "b"}}, "a\x1b[5;10Rb", {'a', 'b'}},
        // A key with no bytes for a terminal was never the child's to read.
        {"a key without bytes at the end", {{'a', "a"}, {KEY_ALT_F1, ""}}, "", {KEY_ALT_F1}},
        {"a key without bytes before one unread", {{'a', "a"}, {KEY_ALT_F1, ""}, {'b', "b"}}, "b", {KEY_ALT_F1, 'b'}},
        {"a key without bytes before one read", {{KEY_ALT_F1, ""}, {'b', "b"}}, "", {}},
        {"more unread than was sent (what came before)", {{'a', "a"}}, "za", {'a'}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.back, GivenBack(c.sent, c.unread)) << c.what;
    }
}

TEST(KeyHandoverTest, AKeyComesBackWithItsShiftStateAndOnlyOnce) {
    CKeyHandover handover;
    CConsole::TEvent key = Key(KEY_UP);
    key.shiftState = 4;
    handover.Sent(&key, "\x1b[A", 3);
    std::vector<CConsole::TEvent> back = handover.TakeUnread("\x1b[A");
    ASSERT_EQ(1u, back.size());
    EXPECT_EQ(KEY_UP, back[0].code);
    EXPECT_EQ(4, back[0].shiftState);
    // What was sent is forgotten: the next child's unread input is its own.
    EXPECT_TRUE(handover.TakeUnread("\x1b[A").empty());
}

}  // namespace
