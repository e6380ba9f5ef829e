// F1 in the real program with the help file the build puts beside it: each
// screen opens its own page, F1 on a page the index, F7 and Shift+F7 search.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "console/KeyCodes.h"
#include "tests/support/ProgramTest.h"

namespace qvtest {
namespace {

using qvhost::ScreenModel;

// A line of each page that no other page shows.
const char* const PanelsLine = "Two panels show two directories";
const char* const IndexLine = "Quorvane help: the index";

class HelpTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        Write("work/a.txt", "some text\r\n");
        Write("work/tools.mnu", "A: Say hello\r\n    echo hello\r\n");
        // One earlier command, for the history list.
        Write("test.hst", "echo earlier\r\n");
        // The synchroniser wants two different folders.
        MakeFolder("other");
    }
    void StartHere() {
        Launch(Options({"-l", "T:\\work", "-r", "T:\\other", Ini("PauseAfterRun=off\r\n")}));
        ASSERT_TRUE(FirstScreenShown()) << host->ScreenText();
    }
    // F1, and the page is shown in the help window.
    void ShowsPage(const std::string& line) {
        host->SendKey(KEY_F1);
        ASSERT_TRUE(
            host->WaitFor([&](const ScreenModel& s) { return RowOf(s, " Help ") >= 0 && RowOf(s, line) >= 0; }, WaitMs))
            << "expected: " << line << "\n"
            << host->ScreenText();
    }
    // Esc closes the page; what was below comes back.
    void ClosePage(const std::string& line, const std::string& below) {
        host->SendKey(KEY_ESC, KEY_ESC);
        ASSERT_TRUE(
            host->WaitFor([&](const ScreenModel& s) { return RowOf(s, line) < 0 && RowOf(s, below) >= 0; }, WaitMs))
            << host->ScreenText();
    }
    void Letter(char c) { host->SendText(std::string(1, c)); }
    // The first text row of the help window: the row under its title.
    std::string TopLine() {
        ScreenModel s = host->Snapshot();
        int title = RowOf(s, " Help ");
        return title < 0 ? std::string() : s.RowText(title + 1);
    }
    bool TopLineHas(const std::string& text) {
        return Eventually([&] { return TopLine().find(text) != std::string::npos; });
    }
};

TEST_F(HelpTest, PanelsPageThenTheIndexOverItThenBack) {
    StartHere();
    ShowsPage(PanelsLine);
    EXPECT_GE(RowOf(host->Snapshot(), " Quorvane/W 2.50-dev "), 0);
    ShowsPage(IndexLine);
    // The index lists the pages with the key that reaches them (its rows
    // may come in a screen update after its first line).
    EXPECT_TRUE(Shows("The viewer                         F1 in the viewer (F3)")) << host->ScreenText();
    ClosePage(IndexLine, PanelsLine);
    ClosePage(PanelsLine, "1Help");
}

TEST_F(HelpTest, SearchFindsALaterLineAndThenTheNextOne) {
    StartHere();
    ShowsPage(PanelsLine);
    host->SendKey(KEY_F7);
    ASSERT_TRUE(Shows("Search for:")) << host->ScreenText();
    host->SendText("STORED");
    host->SendKey(KEY_ENTER, KEY_ENTER);
    ASSERT_TRUE(TopLineHas("Alt+F5          stored paths")) << host->ScreenText();
    host->SendKey(KEY_SHIFT_F7);
    ASSERT_TRUE(TopLineHas("Alt+F5            the Stored Paths: Ins stores")) << host->ScreenText();
    // Past the last one the page stays where it was.
    host->SendKey(KEY_SHIFT_F7);
    ASSERT_TRUE(Shows("String not found")) << host->ScreenText();
    host->SendKey(KEY_ENTER, KEY_ENTER);
    ASSERT_TRUE(Gone("String not found"));
    EXPECT_NE(std::string::npos, TopLine().find("the Stored Paths: Ins stores")) << host->ScreenText();
}

// The mouse wheel scrolls the page three lines a notch, down when turned
// towards the user and back up the other way.
TEST_F(HelpTest, TheWheelScrollsThePage) {
    StartHere();
    ShowsPage(PanelsLine);
    // The text of a row of the page, without the frame and its marks.
    auto text = [&](const ScreenModel& m, int y) {
        std::u32string cells;
        for (int x = 5; x < 70; x++)
            cells += m.At(x, y).ch;
        return cells;
    };
    // The page is drawn row by row into the blank window, from the top: the
    // rows compared below are drawn once the lowest of them holds text.
    ASSERT_TRUE(host->WaitFor([&](const ScreenModel& m) {
        const int at = RowOf(m, " Help ");
        return at >= 0 && at + 7 < m.Rows() && text(m, at + 7).find_first_not_of(U' ') != std::u32string::npos;
    })) << host->ScreenText();
    const ScreenModel s = host->Snapshot();
    const int title = RowOf(s, " Help ");
    ASSERT_GE(title, 0);
    const std::u32string first = text(s, title + 1);
    const std::u32string fourth = text(s, title + 4);
    const std::u32string seventh = text(s, title + 7);
    ASSERT_NE(first, fourth);
    ASSERT_NE(fourth, seventh);
    auto topIs = [&](const std::u32string& line) {
        return host->WaitFor([&](const ScreenModel& m) { return text(m, title + 1) == line; });
    };
    host->Wheel(40, title + 5, -120);
    EXPECT_TRUE(topIs(fourth)) << host->ScreenText();
    host->Wheel(40, title + 5, -120);
    EXPECT_TRUE(topIs(seventh)) << host->ScreenText();
    host->Wheel(40, title + 5, 120);
    EXPECT_TRUE(topIs(fourth)) << host->ScreenText();
    host->Wheel(40, title + 5, 120);
    EXPECT_TRUE(topIs(first)) << host->ScreenText();
    // Still the help window: the wheel did not close it.
    EXPECT_GE(RowOf(host->Snapshot(), " Help "), 0) << host->ScreenText();
}

struct TScreenPage {
    const char* screen;
    std::function<void()> open;  // opens the screen over the panels
    const char* shown;           // a text of the screen itself
    const char* page;            // a line of its page only
};

TEST_F(HelpTest, EachScreenShowsItsOwnPage) {
    auto menu = [this](char title, char item) {
        host->SendKey(KEY_F9);
        ASSERT_TRUE(Shows("    Left    Files    Commands    Options    Right"));
        Letter(title);
        Letter(item);
    };
    const TScreenPage pages[] = {
        {"configuration", [&] { menu('o', 'c'); }, " Configuration ", "Options, Configuration. Every field is kept"},
        {"confirmations", [&] { menu('o', 'n'); }, " Confirmations ", "Options, Confirmations: which questions"},
        {"command history", [this] { host->SendKey(KEY_ALT_F8); }, " History ", "Type a command and press Enter."},
        {"file find", [this] { host->SendKey(KEY_ALT_F7); }, " File Find ",
         "Alt+F7 (Commands, File Find) searches from the panel's directory"},
        {"attributes",
         [this] {
             host->SendKey(KEY_HOME);
             host->SendKey(KEY_DOWN);
             host->SendKey(KEY_CTRL_A, KEY_CTRL_A, SHIFT_CTRL);
         },
         " File  Attributes ", "Ctrl-A (Files, File Attributes) changes the attributes"},
        {"directory compare", [this] { host->SendKey(KEY_CTRL_K, KEY_CTRL_K, SHIFT_CTRL); }, " Directory Compare ",
         "Ctrl-K (Commands, Compare Directories) compares the files"},
        {"synchroniser", [this] { host->SendKey(KEY_CTRL_SHIFT_F9, 0, SHIFT_CTRL | SHIFT_SHIFT); },
         " Synchronize Directories ", "Ctrl+Shift+F9 (Commands, Synchronize) makes the other panel's tree"},
    };
    StartHere();
    for (const TScreenPage& c : pages) {
        SCOPED_TRACE(c.screen);
        c.open();
        ASSERT_TRUE(Shows(c.shown)) << host->ScreenText();
        ShowsPage(c.page);
        ClosePage(c.page, c.shown);
        host->SendKey(KEY_ESC, KEY_ESC);
        ASSERT_TRUE(Gone(c.shown)) << host->ScreenText();
    }
}

TEST_F(HelpTest, EachMenuTitleShowsItsPageAndRightSharesLeft) {
    StartHere();
    host->SendKey(KEY_F9);
    ASSERT_TRUE(Shows("    Left    Files    Commands    Options    Right"));
    const char* const titles[] = {"F9 opens the menu bar on the active panel", "The Files menu", "The Commands menu",
                                  "The Options menu", "F9 opens the menu bar on the active panel"};
    for (const char* page : titles) {
        SCOPED_TRACE(page);
        ShowsPage(page);
        ClosePage(page, "    Left    Files    Commands    Options    Right");
        host->SendKey(KEY_RIGHT);
    }
}

TEST_F(HelpTest, ViewerAndEditorPagesFollowTheFile) {
    struct TFileCase {
        std::vector<std::string> args;
        const char* shown;
        const char* page;
    };
    std::string ini = Ini("PauseAfterRun=off\r\n");
    const TFileCase cases[] = {
        {{"-v", "T:\\work\\a.txt"}, "some text", "F3 shows the file under the cursor"},
        {{"-e", "T:\\work\\a.txt"}, "some text", "F4 edits the file under the cursor"},
        {{"-e", "T:\\work\\tools.mnu"}, "Say hello", "F2 shows the user menu, read from a menu file"},
        {{ini, "-e", ini}, "PauseAfterRun", "quorvane.ini keeps the setup"},
    };
    for (const TFileCase& c : cases) {
        SCOPED_TRACE(c.page);
        Launch(Options(c.args));
        ASSERT_TRUE(Shows(c.shown)) << host->ScreenText();
        ShowsPage(c.page);
        ClosePage(c.page, c.shown);
    }
}

// The index tells on which screens F1 shows a page: every way its table
// names is taken here and shows the page of its row, no row names a way
// that is not, and the screens the index says have no page show none.
TEST_F(HelpTest, TheIndexNamesExactlyThePagesF1ReachesFromTheirScreens) {
    std::string ini = Ini("PauseAfterRun=off\r\n");
    auto launch = [&](const std::vector<std::string>& args) {
        ScriptedHost::Options options = Options(args);
        options.rows = 60;
        options.sizeFixed = true;
        Launch(options);
        const bool editor = std::find(args.begin(), args.end(), "-e") != args.end();
        ASSERT_TRUE(editor ? Shows("Edit: ") : FirstScreenShown()) << host->ScreenText();
    };
    const std::vector<std::string> panels = {"-l", "T:\\work", "-r", "T:\\other", ini};
    auto keys = [this](std::vector<int> codes) {
        return [this, codes] {
            for (int code : codes) {
                host->SendKey(code, code < 256 ? code : 0,
                              code == KEY_CTRL_A || code == KEY_CTRL_K ? SHIFT_CTRL
                              : code == KEY_CTRL_SHIFT_F9              ? SHIFT_CTRL | SHIFT_SHIFT
                              : code == KEY_ALT_F7 || code == KEY_ALT_F8 || code == KEY_ALT_F10 ? SHIFT_ALT
                                                                          : 0);
            }
        };
    };
    auto menu = [this](int rights, const char* item) {
        return [this, rights, item] {
            host->SendKey(KEY_F9);
            ASSERT_TRUE(Shows("    Left    Files    Commands    Options    Right"));
            for (int i = 0; i < rights; i++)
                host->SendKey(KEY_RIGHT);
            for (const char* c = item; *c != 0; c++)
                Letter(*c);
        };
    };
    struct TWay {
        std::vector<std::string> args;
        std::function<void()> open;
        const char* page;  // a line of the page only
        // What the first row shows once a file is loaded: a key typed while
        // the viewer or the editor loads is no key of theirs (the load looks
        // only for Esc). Where no load comes first, F1 is read after the
        // keys that open the screen.
        const char* loaded = nullptr;
    };
    // Keyed by the index's "How to reach it" column.
    const std::map<std::string, TWay> ways = {
        {"F1 in the panels", {panels, [] {}, PanelsLine}},
        {"F1 in the history list (Alt+F8)", {panels, keys({KEY_ALT_F8}), "Type a command and press Enter."}},
        {"F9, then F1 on Left or Right", {panels, menu(4, ""), "F9 opens the menu bar on the active panel"}},
        {"F9, then F1 on Files", {panels, menu(1, ""), "The Files menu"}},
        {"F9, then F1 on Commands", {panels, menu(2, ""), "The Commands menu"}},
        {"F9, then F1 on Options", {panels, menu(3, ""), "The Options menu"}},
        {"F1 in the viewer (F3)",
         {panels, keys({KEY_HOME, KEY_DOWN, KEY_F3}), "F3 shows the file under the cursor", "View: "}},
        {"F1 in the editor (F4)",
         {panels, keys({KEY_HOME, KEY_DOWN, KEY_F4}), "F4 edits the file under the cursor", "Edit: "}},
        {"F1 while editing a .mnu file",
         {{"-e", "T:\\work\\tools.mnu"}, [] {}, "F2 shows the user menu, read from a menu file"}},
        {"F1 while editing the ini file", {{ini, "-e", ini}, [] {}, "quorvane.ini keeps the setup"}},
        {"Help in Options, Configuration", {panels, menu(0, "oc"), "Options, Configuration. Every field is kept"}},
        {"Help in Options, Confirmations", {panels, menu(0, "on"), "Options, Confirmations: which questions"}},
        {"Help in the File Find window (Alt+F7)",
         {panels, keys({KEY_ALT_F7}), "Alt+F7 (Commands, File Find) searches from the panel's directory"}},
        {"Help in File Attributes (Ctrl-A)",
         {panels, keys({KEY_HOME, KEY_DOWN, KEY_CTRL_A}), "Ctrl-A (Files, File Attributes) changes the attributes"}},
        {"Help in Compare Directories (Ctrl-K)",
         {panels, keys({KEY_CTRL_K}), "Ctrl-K (Commands, Compare Directories) compares the files"}},
        {"Help in Synchronize (Ctrl+Shift+F9)",
         {panels, keys({KEY_CTRL_SHIFT_F9}), "Ctrl+Shift+F9 (Commands, Synchronize) makes the other panel's tree"}},
    };
    // The index's table, read off the screen: from the rule under its
    // heading to the first empty line.
    launch(panels);
    ShowsPage(PanelsLine);
    ShowsPage(IndexLine);
    ASSERT_TRUE(Shows("How to reach it")) << host->ScreenText();
    ASSERT_TRUE(Shows("The script language")) << host->ScreenText();
    const ScreenModel index = host->Snapshot();
    const int heading = RowOf(index, "How to reach it");
    // The heading's cell: the characters before it, not their UTF-8 bytes.
    const std::string headingRow = index.RowText(heading);
    int column = 0;
    for (size_t i = 0; i < headingRow.find("How to reach it"); i++)
        column += (static_cast<unsigned char>(headingRow[i]) & 0xC0) != 0x80 ? 1 : 0;
    // The text of a part of a row without the blanks and the frame around it.
    auto trimmed = [](const std::string& text) {
        size_t first = 0;
        size_t last = text.size();
        auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
        while (first < last && !(ascii(text[first]) && text[first] != ' '))
            first++;
        while (last > first && !(ascii(text[last - 1]) && text[last - 1] != ' '))
            last--;
        return text.substr(first, last - first);
    };
    std::set<std::string> named;
    for (int y = heading + 2; y < index.Rows(); y++) {
        const std::string page = trimmed(index.RowText(y, 0, column));
        const std::string way = trimmed(index.RowText(y, column, index.Columns() - column));
        if (page.empty())
            break;
        if (way == "below on this page")
            continue;  // a part of the index itself
        named.insert(way);
        EXPECT_EQ(1u, ways.count(way)) << "the index names a way this test does not take: " << way;
    }
    for (const auto& way : ways)
        EXPECT_EQ(1u, named.count(way.first)) << "a way to a page the index leaves out: " << way.first;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.first);
        launch(way.second.args);
        way.second.open();
        if (way.second.loaded != nullptr) {
            const std::string loaded = way.second.loaded;
            ASSERT_TRUE(host->WaitFor([&](const ScreenModel& s) { return s.RowText(0).rfind(loaded, 0) == 0; }))
                << host->ScreenText();
        }
        ShowsPage(way.second.page);
    }
    // Screens the index says have no page: F1 leaves them as they are.
    struct TBare {
        const char* screen;
        const char* named;  // as the index's words name it
        std::vector<int> codes;
        const char* shown;
    } bare[] = {
        {"copy", "copy", {KEY_HOME, KEY_DOWN, KEY_F5}, "Copy \"a.txt\" to"},
        {"move", "move", {KEY_HOME, KEY_DOWN, KEY_F6}, "Move/Rename \"a.txt\" to"},
        {"make directory", "directory", {KEY_F7}, "Create the directory"},
        {"delete", "delete", {KEY_HOME, KEY_DOWN, KEY_F8}, "Do you wish to delete"},
        {"tree chooser", "tree chooser", {KEY_ALT_F10}, "Tree"},
    };
    // The index's words above its table, its rows joined as one text: they
    // say F1 shows a page nowhere but in the table, and name these screens
    // as having none.
    std::string words;
    for (int y = 0; y < heading; y++) {
        const std::string row = trimmed(index.RowText(y));
        if (!row.empty())
            words += (words.empty() ? "" : " ") + row;
    }
    const std::string onlyListed = "F1 shows a page on the screens listed below and nowhere else:";
    const size_t from = words.find(onlyListed);
    ASSERT_NE(std::string::npos, from) << words;
    const size_t to = words.find("have none", from);
    ASSERT_NE(std::string::npos, to) << words;
    const std::string none = words.substr(from + onlyListed.size(), to - from - onlyListed.size());
    for (const TBare& b : bare)
        EXPECT_NE(std::string::npos, none.find(b.named)) << b.screen << ": " << none;
    for (const TBare& b : bare) {
        SCOPED_TRACE(b.screen);
        launch(panels);
        keys(b.codes)();
        ASSERT_TRUE(Shows(b.shown)) << host->ScreenText();
        host->WatchText(" Help ");
        host->SendKey(KEY_F1);
        // One Esc after F1 closes the screen and the panels take keys again:
        // F1 put nothing in front of it (no page stood on the screen meanwhile).
        host->SendKey(KEY_ESC, KEY_ESC);
        EXPECT_TRUE(Gone(b.shown)) << host->ScreenText();
        EXPECT_TRUE(PanelsTakeKeysAgain()) << host->ScreenText();
        EXPECT_FALSE(host->WaitForSeen(" Help ", 0)) << host->ScreenText();
    }
}

}  // namespace
}  // namespace qvtest
