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
    event.character = code == KEY_ENTER ? '\r' : code >= 0x20 && code < KEY_EXTENDED ? code : 0;
    return event;
}

// What went to the child: keys with their bytes, and the terminal's reply
// to a cursor report (key 0).
struct TSentItem {
    int32_t key;
    std::string bytes;
};

typedef std::vector<TSentItem> TSent;

// Keys that type plain ASCII text.
TSent Text(const std::string& text) {
    TSent keys;
    for (char c : text) {
        keys.push_back({c, std::string(1, c)});
    }
    return keys;
}

TSent operator+(TSent a, const TSent& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const TSent Enter = {{KEY_ENTER, "\r"}};
const TSent Backspace = {{KEY_BACKSPACE, "\b"}};
const TSent CtrlD = {{4, "\x04"}};
const TSent CtrlR = {{0x12, "\x12"}};
const TSent CtrlU = {{0x15, "\x15"}};
const TSent CtrlV = {{0x16, "\x16"}};
const TSent CtrlW = {{0x17, "\x17"}};
const TSent CtrlC = {{3, "\x03"}};

// The child's terminal as the console makes it: it edits lines, Backspace
// erases, UTF-8 characters are erased whole, the usual control bytes.
TTerminalInputModes LineEditing() {
    TTerminalInputModes modes;
    modes.known = modes.lines = modes.extended = modes.echo = modes.signals = true;
    modes.utf8 = modes.flowControl = modes.crToNl = true;
    modes.erase = '\b';
    modes.kill = 0x15;
    modes.wordErase = 0x17;
    modes.literalNext = 0x16;
    modes.reprint = 0x12;
    modes.endOfFile = 4;
    modes.interrupt = 3;
    modes.quit = 0x1C;
    modes.suspend = 0x1A;
    modes.start = 0x11;
    modes.stop = 0x13;
    return modes;
}

// A terminal a child has made raw: every byte as it came.
TTerminalInputModes Raw() {
    TTerminalInputModes modes;
    modes.known = true;
    return modes;
}

std::vector<int32_t> Codes(const TSent& keys) {
    std::vector<int32_t> codes;
    for (const TSentItem& item : keys) {
        if (item.key != 0) {
            codes.push_back(item.key);
        }
    }
    return codes;
}

std::vector<int32_t> GivenBack(const TSent& sent, const std::string& held, const std::string& waiting = "",
                               const TTerminalInputModes& modes = LineEditing()) {
    CKeyHandover handover;
    for (const TSentItem& item : sent) {
        CConsole::TEvent key = Key(item.key);
        handover.Sent(item.key != 0 ? &key : nullptr, item.bytes.data(), item.bytes.size());
    }
    TUnreadInput unread;
    unread.held = held;
    unread.waiting = waiting;
    unread.modes = modes;
    std::vector<int32_t> codes;
    for (const CConsole::TEvent& event : handover.TakeUnread(unread)) {
        codes.push_back(event.code);
        // What the panels type has its character.
        if (event.code >= 0x20 && event.code < KEY_EXTENDED) {
            EXPECT_EQ(event.code, event.character);
        }
    }
    return codes;
}

// Keys the child left unread come back as they were typed, whole lines at a
// time, whether the terminal still held them or never got them.
TEST(KeyHandoverTest, TheKeysOfTheLinesTheChildLeftUnreadComeBackInOrder) {
    const TSent typed = Text("ls") + Enter + TSent{{KEY_DOWN, "\x1b[B"}, {KEY_F2, "\x1bOQ"}, {'x', "x"}};
    const std::vector<int32_t> all = Codes(typed);
    const std::vector<int32_t> after = {KEY_DOWN, KEY_F2, 'x'};
    const struct {
        const char* what;
        TSent sent;
        std::string held;
        std::string waiting;
        TTerminalInputModes modes;
        std::vector<int32_t> back;
    } cases[] = {
        {"nothing read; Enter became a line feed", typed, "ls\n\x1b[B\x1bOQx", "", LineEditing(), all},
        {"nothing read by a raw terminal", typed, "ls\r\x1b[B\x1bOQx", "", Raw(), all},
        {"the first line read", typed, "\x1b[B\x1bOQx", "", LineEditing(), after},
        {"everything read", typed, "", "", LineEditing(), {}},
        {"part in the terminal, the rest never got there", typed, "ls\n\x1b", "[B\x1bOQx", LineEditing(), all},
        {"nothing got to the terminal", typed, "", "ls\r\x1b[B\x1bOQx", LineEditing(), all},
        // The terminal's own reply among what is unread goes nowhere.
        {"a reply between keys",
         TSent{{'a', "a"}, {0, "\x1b[5;10R"}, {'b', "b"}},
         "a\x1b[5;10Rb",
         "",
         LineEditing(),
         {'a', 'b'}},
        // A signal empties the terminal: what was typed before it is gone.
        {"a line emptied by a signal", Text("rm x") + Enter + Text("y") + CtrlC + Text("pwd") + Enter, "pwd\n", "",
         LineEditing(), Codes(Text("pwd") + Enter)},
        // What does not end what was sent is not what this knows of.
        {"waiting bytes that were not sent last", typed, "", "zz", LineEditing(), {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.back, GivenBack(c.sent, c.held, c.waiting, c.modes)) << c.what;
    }
}

// The terminal edits the line it holds; what comes back is the line as the
// user typed it when the panels' command line edits it the same way, else
// the text the terminal showed (without its Enter: the user looks before it
// runs), else nothing. Never the tail of a line, never a line after one
// that did not come back.
TEST(KeyHandoverTest, ALineTheTerminalEditedComesBackAsTypedOrAsItShowedIt) {
    const TSent echoAc = Text("echo ab") + Backspace + Text("c");
    const TSent eAcute = {{0xE9, "\xc3\xa9"}};
    const struct {
        const char* what;
        TSent sent;
        std::string held;
        std::string waiting;
        std::vector<int32_t> back;
    } cases[] = {
        {"an erase, then Enter", echoAc + Enter, "echo ac\n", "", Codes(echoAc + Enter)},
        {"an erase in the line being edited", echoAc, "echo ac", "", Codes(echoAc)},
        {"an erase that never reached the terminal", echoAc + Enter, "echo ab", "\bc\r", Codes(echoAc + Enter)},
        {"an erase of a two-byte character", Text("a") + eAcute + Backspace + Text("b"), "ab", "",
         Codes(Text("a") + eAcute + Backspace + Text("b"))},
        {"a two-byte character kept", Text("a") + eAcute + Enter, "a\xc3\xa9\n", "", Codes(Text("a") + eAcute + Enter)},
        {"the line after a line the child read", Text("x") + Enter + echoAc + Enter, "echo ac\n", "",
         Codes(echoAc + Enter)},
        {"the line after one the child read part of", Text("echo ab") + Enter + Text("ls") + Enter, "ab\nls\n", "",
         Codes(Text("ls") + Enter)},
        {"the rest of a line the child read part of", Text("echo ab") + Backspace + Text("c") + Enter, "ac\n", "", {}},
        {"a kill", Text("rm -rf x") + CtrlU + Text("ls") + Enter, "ls\n", "", {'l', 's'}},
        {"a word erase", Text("rm -rf tmp/ important") + CtrlW + Enter, "rm -rf tmp/ \n", "",
         Codes(Text("rm -rf tmp/ "))},
        {"a word erase of a multi-byte word", Text("x ") + eAcute + eAcute + CtrlW, "x ", "", {'x', ' '}},
        {"a reprint", Text("ab") + CtrlR + Text("c"), "abc", "", {'a', 'b', 'c'}},
        {"a literal erase: no plain text", Text("a") + CtrlV + Backspace + Text("b"), "a\bb", "", {}},
        {"end of file ends a line: nothing after it",
         Text("ab") + CtrlD + Text("ls") + Enter,
         "ab\x04ls\n",
         "",
         {'a', 'b'}},
        {"an erase with nothing before it in the line", Text("a") + Backspace + Backspace + Text("b"), "b", "", {'b'}},
        {"Ctrl-H erases in the terminal, not in the panels", Text("a") + TSent{{8, "\b"}} + Text("b"), "b", "", {'b'}},
        {"an erase of a cursor key's last byte", TSent{{KEY_DOWN, "\x1b[B"}} + Backspace, "\x1b[", "", {}},
        {"nothing after a line that came back as text",
         Text("a") + CtrlU + Text("b") + Enter + Text("c") + Enter,
         "b\nc\n",
         "",
         {'b'}},
        {"a line emptied by the kill", Text("ab") + CtrlU, "", "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.back, GivenBack(c.sent, c.held, c.waiting)) << c.what;
    }
}

// A child that read the keys' bytes itself (its terminal made raw) took
// them as they came: an erase among them is a byte like another, and the
// line it read part of is its own.
TEST(KeyHandoverTest, ARawTerminalsBytesComeBackAsTypedAndOnlyWholeLines) {
    const TSent typed = Text("ab") + Backspace + Text("c");
    const TSent lines = Text("y") + Enter + Text("ls") + Enter;
    const TSent split = TSent{{KEY_DOWN, "\x1b[B"}, {KEY_F2, "\x1bOQ"}, {'x', "x"}};
    const struct {
        const char* what;
        TSent sent;
        std::string held;
        std::vector<int32_t> back;
    } cases[] = {
        {"nothing read", typed, "ab\bc", Codes(typed)},
        {"the first key read", lines, "\rls\r", Codes(Text("ls") + Enter)},
        {"a key read in part", split, "[B\x1bOQx", {}},
        {"the last byte read alone", split, "Qx", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.back, GivenBack(c.sent, c.held, "", Raw())) << c.what;
    }
    // Input processing nothing here models: nothing the terminal holds comes
    // back, nor the line it was in, only whole lines that begin in what it
    // never got.
    TTerminalInputModes stripping = LineEditing();
    stripping.otherProcessing = true;
    EXPECT_EQ(Codes(Text("pwd") + Enter),
              GivenBack(Text("ab") + Enter + Text("ls") + Enter + Text("pwd") + Enter, "ab\n", "ls\rpwd\r", stripping));
}

// A key without bytes for a terminal was never the child's to read: it goes
// with the line it was typed in.
TEST(KeyHandoverTest, AKeyWithoutBytesGoesWithItsLine) {
    const TSent altF1 = {{KEY_ALT_F1, ""}};
    const struct {
        const char* what;
        TSent sent;
        std::string held;
        TTerminalInputModes modes;
        std::vector<int32_t> back;
    } cases[] = {
        {"after a line the child read", Text("a") + Enter + altF1, "", LineEditing(), {KEY_ALT_F1}},
        {"in a line left unread", Text("a") + altF1 + Text("b"), "ab", LineEditing(), {'a', KEY_ALT_F1, 'b'}},
        {"in a line the child read part of", Text("a") + altF1, "", Raw(), {}},
        {"before a key the child read", altF1 + Text("b"), "", Raw(), {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.back, GivenBack(c.sent, c.held, "", c.modes)) << c.what;
    }
}

TEST(KeyHandoverTest, AKeyComesBackWithItsShiftStateAndOnlyOnce) {
    CKeyHandover handover;
    CConsole::TEvent key = Key(KEY_UP);
    key.shiftState = 4;
    handover.Sent(&key, "\x1b[A", 3);
    TUnreadInput unread;
    unread.held = "\x1b[A";
    unread.modes = LineEditing();
    std::vector<CConsole::TEvent> back = handover.TakeUnread(unread);
    ASSERT_EQ(1u, back.size());
    EXPECT_EQ(KEY_UP, back[0].code);
    EXPECT_EQ(4, back[0].shiftState);
    // What was sent is forgotten: the next child's unread input is its own.
    EXPECT_TRUE(handover.TakeUnread(unread).empty());
}

// More was typed than is kept: the first kept key may stand inside a line,
// so what the terminal holds of it does not come back; later lines do.
TEST(KeyHandoverTest, ALineWhoseStartWasForgottenDoesNotComeBack) {
    CKeyHandover handover;
    CConsole::TEvent letter = Key('a');
    const std::string many(256 * 1024, 'a');
    for (size_t i = 0; i < many.size(); i += 1024) {
        handover.Sent(&letter, many.data() + i, 1024);
    }
    for (const TSentItem& item : Text("x") + Enter + Text("ls") + Enter) {
        CConsole::TEvent key = Key(item.key);
        handover.Sent(&key, item.bytes.data(), item.bytes.size());
    }
    TUnreadInput unread;
    unread.modes = LineEditing();
    unread.held = "x\nls\n";
    std::vector<int32_t> codes;
    for (const CConsole::TEvent& event : handover.TakeUnread(unread)) {
        codes.push_back(event.code);
    }
    EXPECT_EQ(Codes(Text("ls") + Enter), codes);
}

}  // namespace
