// The scroll-back viewer on the real program: what a program run from the
// command line printed can be read back, every line of it, at any position.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/ProgramTest.h"

namespace qvtest {
namespace {

class ScrollBackE2E : public ProgramTest {
protected:
    // The numbers of a whole page of the viewer over the output of
    // seq first..last, top to bottom; empty while the page is only partly
    // drawn (the viewer draws row after row) or when it is no such page.
    // On a whole page the rows with numbers stand together, each one more
    // than the row above; they begin on the first row unless the output
    // begins below it, and end on the last row unless the output ends above.
    static std::vector<int> Page(const ScreenModel& screen, int first, int last) {
        std::vector<int> numbers;
        int top = -1, bottom = -1;
        for (int y = 0; y < screen.Rows(); ++y) {
            const std::string row = screen.RowText(y);
            const size_t from = row.find_first_not_of(' ');
            if (from == std::string::npos) {
                continue;
            }
            const std::string word = row.substr(from, row.find_last_not_of(' ') - from + 1);
            if (word.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            if (bottom >= 0 && (bottom != y - 1 || std::stoi(word) != numbers.back() + 1)) {
                return {};
            }
            top = top < 0 ? y : top;
            bottom = y;
            numbers.push_back(std::stoi(word));
        }
        if (numbers.empty() || (top > 0 && numbers.front() != first) ||
            (bottom < screen.Rows() - 1 && numbers.back() != last)) {
            return {};
        }
        return numbers;
    }
};

TEST_F(ScrollBackE2E, EveryPrintedLineIsThereAtEveryPosition) {
    if (OnWindowsLeg()) {
        // The keeping of the rows is the same code on both systems (its unit
        // test runs on both); the numbered lines come from seq.
        GTEST_SKIP() << "the printed lines come from seq, which the Windows build's interpreter lacks";
    }
    struct Case {
        int rows;
        int first;
        int last;
    };
    const Case cases[] = {{25, 1, 100}, {40, 1, 100}, {40, 1000, 1300}};
    for (const Case& c : cases) {
        SCOPED_TRACE("rows " + std::to_string(c.rows) + ", seq " + std::to_string(c.first) + " " +
                     std::to_string(c.last));
        // The pause after the run says when the program has ended.
        ScriptedHost::Options options = Options({"-l", "T:\\work", "-r", "T:\\work", Ini("PauseAfterRun=on\r\n")});
        options.rows = c.rows;
        Launch(options);
        ASSERT_TRUE(FirstScreenShown()) << host->ScreenText();
        host->SendText("seq " + std::to_string(c.first) + " " + std::to_string(c.last));
        host->PressKey("Enter");
        ASSERT_TRUE(Shows("Press any key to continue")) << host->ScreenText();
        host->SendText("x");
        ASSERT_TRUE(Gone("Press any key to continue")) << host->ScreenText();
        ASSERT_TRUE(KeyBarShown()) << host->ScreenText();

        // The viewer opens at the end, then goes to the start and pages
        // down to the end again: every page is whole, without a gap, and
        // the pages together hold every number.
        std::vector<int> shown;
        auto showsPage = [&](const std::function<bool(const std::vector<int>&)>& wanted) {
            return host->WaitFor([&](const ScreenModel& screen) {
                shown = Page(screen, c.first, c.last);
                return !shown.empty() && wanted(shown);
            });
        };
        host->PressKey("Ctrl+B");
        ASSERT_TRUE(showsPage([&](const std::vector<int>& page) { return page.back() == c.last; }))
            << "no whole page (a gap?) at the end:\n" << host->ScreenText();
        host->PressKey("Home");
        ASSERT_TRUE(showsPage([&](const std::vector<int>& page) { return page.front() == c.first; }))
            << "no whole page (a gap?) at the start:\n" << host->ScreenText();
        std::vector<int> seen = shown;
        while (seen.back() != c.last && seen.size() <= static_cast<size_t>(c.last - c.first)) {
            const int before = shown.back();
            host->PressKey("PgDn");
            ASSERT_TRUE(showsPage([&](const std::vector<int>& page) { return page.back() > before; }))
                << "no whole page (a gap?) after " << before << ":\n" << host->ScreenText();
            // Pages overlap: what this one adds follows on from the last.
            ASSERT_LE(shown.front(), before + 1) << host->ScreenText();
            for (int number : shown) {
                if (number > seen.back()) {
                    seen.push_back(number);
                }
            }
        }
        EXPECT_EQ(seen.back(), c.last);
        EXPECT_EQ(seen.size(), static_cast<size_t>(c.last - c.first + 1));
        // The program answers afterwards and quits as usual.
        host->PressKey("Esc");
        ASSERT_TRUE(Shows("\u2554")) << host->ScreenText();
        // Ctrl let go (as a terminal host reports it): the usual key bar.
        host->SendKey(0);
        ASSERT_TRUE(KeyBarShown()) << host->ScreenText();
        host->PressKey("F10");
        ASSERT_TRUE(Shows("Are you sure you want to exit Quorvane ?")) << host->ScreenText();
        host->PressKey("Enter");
        EXPECT_EQ(host->WaitExit(), 0);
    }
}

}  // namespace
}  // namespace qvtest
