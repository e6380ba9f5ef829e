// The viewer on what it must never read whole, in the real program under the
// scripted host: a device is refused (by the editor too), and on a huge sparse file a search,
// Goto Line and the end of a line that never ends either come back at once
// or show their progress and stop on Esc or Ctrl-C. Each case ends with the
// program answering keys and quitting normally.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "tests/support/ProgramTest.h"

namespace {

using qvhost::ScreenModel;

// Far more than any scan of the whole file could read within a test's time.
const off_t HugeSize = off_t(1) << 40;
// The limit of each wait: a screenful of 1 MiB lines is read and coloured
// more than once on the way, which a loaded machine may take seconds for.
const int WaitLimitMs = 30000;

class ViewerLongWorkE2E : public qvtest::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        if (qvtest::OnWindowsLeg())
            GTEST_SKIP() << "devices and sparse files of Linux";
    }

    // A file of `size` bytes that holds `head` at its start and `tail` at its
    // end, and nothing but a hole between them.
    void WriteSparse(const std::string& name, const std::string& head, const std::string& tail, off_t size) {
        int fd = open(PathOf(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, head.data(), head.size(), 0), ssize_t(head.size()));
        ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), size - off_t(tail.size())), ssize_t(tail.size()));
        close(fd);
    }

    // Panels on T:\work, the cursor on its only file, and F3.
    void ViewTheOnlyFile(const std::string& name) {
        Start();
        host->PressKey("Down");
        host->PressKey("F3");
        ASSERT_TRUE(ViewerShows(name)) << host->ScreenText();
    }
    bool ViewerShows(const std::string& name) {
        return host->WaitFor(
            [&](const ScreenModel& s) {
                return s.RowText(0).rfind("View: T:\\work\\" + name, 0) == 0 &&
                       s.RowText(s.Rows() - 1).find("7Search") != std::string::npos;
            },
            WaitLimitMs);
    }
    bool LastRowEndsWith(const std::string& text) {
        return host->WaitFor(
            [&](const ScreenModel& s) {
                std::string row = s.RowText(s.Rows() - 2);
                size_t end = row.find_last_not_of(' ');
                return end != std::string::npos && end + 1 >= text.size() &&
                       row.compare(end + 1 - text.size(), text.size(), text) == 0;
            },
            WaitLimitMs);
    }
    // Leaves the viewer and the program: both still answer keys.
    void LeaveAndQuit() {
        host->PressKey("Esc");
        ASSERT_TRUE(KeyBarShown(WaitLimitMs)) << host->ScreenText();
        host->PressKey("F10");
        ASSERT_TRUE(Shows("Are you sure you want to exit Quorvane ?", WaitLimitMs)) << host->ScreenText();
        host->PressKey("Enter");
        EXPECT_EQ(host->WaitExit(WaitLimitMs), 0);
    }
    // Stops what runs: Esc, or Ctrl-C as the terminal sends it (SIGINT).
    void Stop(bool byEscape) {
        if (byEscape)
            host->PressKey("Esc");
        else
            ASSERT_EQ(kill(host->Pid(), SIGINT), 0);
    }
};

// A device has no contents to page through or to edit (the zero device never
// ends): F3 and F4 on a link to one say so and open nothing.
TEST_F(ViewerLongWorkE2E, ADeviceIsRefusedWithAMessage) {
    ASSERT_EQ(symlink("/dev/zero", PathOf("work/zero").c_str()), 0);
    for (const char* key : {"F3", "F4"}) {
        SCOPED_TRACE(key);
        Start();
        host->PressKey("Down");
        host->PressKey(key);
        ASSERT_TRUE(Shows("zero is not a regular file", WaitLimitMs)) << host->ScreenText();
        EXPECT_EQ(host->ScreenText().find("View: "), std::string::npos);
        EXPECT_EQ(host->ScreenText().find("Edit: "), std::string::npos);
        host->PressKey("Enter");
        ASSERT_TRUE(Gone("not a regular file", WaitLimitMs)) << host->ScreenText();
        host->PressKey("F10");
        ASSERT_TRUE(Shows("Are you sure you want to exit Quorvane ?", WaitLimitMs)) << host->ScreenText();
        host->PressKey("Enter");
        EXPECT_EQ(host->WaitExit(WaitLimitMs), 0);
    }
}

// The text search (a UTF-8 file) and the byte search (an 8-bit one), each
// stopped by Esc and by Ctrl-C while "Searching..." is on the screen.
TEST_F(ViewerLongWorkE2E, ASearchThroughAHugeFileStopsOnEscAndCtrlC) {
    struct Case {
        const char* head;
        const char* status;
        bool byEscape;
    } cases[] = {
        {"\xEF\xBB\xBFtext", "UTF-8", true},
        {"\xEF\xBB\xBFtext", "UTF-8", false},
        {"caf\xE9", "CP1252", true},
        {"caf\xE9", "CP1252", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.status) + (c.byEscape ? " Esc" : " Ctrl-C"));
        WriteSparse("work/huge.txt", c.head, "end", HugeSize);
        ViewTheOnlyFile("huge.txt");
        ASSERT_TRUE(host->WaitFor(
            [&](const ScreenModel& s) { return s.RowText(0).find(c.status) != std::string::npos; }, WaitLimitMs))
            << host->RowText(0);
        host->PressKey("F7");
        ASSERT_TRUE(Shows("Search for:", WaitLimitMs)) << host->ScreenText();
        host->SendText("abc");
        host->PressKey("Enter");
        ASSERT_TRUE(Shows("Searching...", WaitLimitMs)) << host->ScreenText();
        Stop(c.byEscape);
        ASSERT_TRUE(Gone("Searching...", WaitLimitMs)) << host->ScreenText();
        // Stopped, the search says nothing, and Ctrl-C asks no question.
        EXPECT_EQ(host->ScreenText().find("String not found"), std::string::npos);
        EXPECT_EQ(host->ScreenText().find("Terminate"), std::string::npos);
        ASSERT_TRUE(ViewerShows("huge.txt")) << host->ScreenText();
        LeaveAndQuit();
    }
}

// A file without a line end: End shows its last bytes on the last row without
// reading the file from its start, and the next view, which starts where
// this one was left, comes up without reading it either.
TEST_F(ViewerLongWorkE2E, EndOfAHugeFileWithoutLineEndsShowsItsLastScreenful) {
    WriteSparse("work/oneline.txt", "head", "the very end", HugeSize);
    ViewTheOnlyFile("oneline.txt");
    host->PressKey("End");
    ASSERT_TRUE(LastRowEndsWith("the very end")) << host->ScreenText();
    host->PressKey("Esc");
    ASSERT_TRUE(KeyBarShown(WaitLimitMs)) << host->ScreenText();
    host->PressKey("F3");
    ASSERT_TRUE(ViewerShows("oneline.txt")) << host->ScreenText();
    // The kept top is the start of the last piece of the line.
    ASSERT_TRUE(host->WaitFor([](const ScreenModel& s) { return s.RowText(0).find(" 99.99%") != std::string::npos; },
                              WaitLimitMs))
        << host->RowText(0);
    host->PressKey("End");
    ASSERT_TRUE(LastRowEndsWith("the very end")) << host->ScreenText();
    // Up and back down again stay on the same piece of the line.
    host->PressKey("Up");
    ASSERT_TRUE(host->WaitFor(
        [](const ScreenModel& s) { return s.RowText(s.Rows() - 2).find("the very end") == std::string::npos; },
        WaitLimitMs))
        << host->ScreenText();
    host->PressKey("Down");
    ASSERT_TRUE(LastRowEndsWith("the very end")) << host->ScreenText();
    host->PressKey("Home");
    ASSERT_TRUE(host->WaitFor([](const ScreenModel& s) { return s.RowText(1).rfind("head", 0) == 0; }, WaitLimitMs))
        << host->ScreenText();
    LeaveAndQuit();
}

// With syntax colours, the last screenful is coloured from the state where it
// starts, which only a pass from the start of the file gives: that pass
// shows its progress, Esc ends it with the end of the file on the screen,
// and moving about there starts no new pass.
TEST_F(ViewerLongWorkE2E, CatchingUpTheColoursOfAHugeFileShowsItsProgressAndStops) {
    WriteSparse("work/huge.c", "int x;\n", "/* the end */", HugeSize);
    ViewTheOnlyFile("huge.c");
    host->PressKey("End");
    ASSERT_TRUE(Shows("Reading File", WaitLimitMs)) << host->ScreenText();
    host->PressKey("Esc");
    ASSERT_TRUE(Gone("Reading File", WaitLimitMs)) << host->ScreenText();
    ASSERT_TRUE(LastRowEndsWith("/* the end */")) << host->ScreenText();
    // Into the piece before the last one, 16 bytes before it ends, and back.
    host->PressKey("Alt+o");
    ASSERT_TRUE(Shows("Goto Offset", WaitLimitMs)) << host->ScreenText();
    host->SendText("FFFFEFFFF0");
    host->PressKey("Enter");
    ASSERT_TRUE(host->WaitFor([](const ScreenModel& s) { return s.RowText(0).find(" 99.99%") != std::string::npos; },
                              WaitLimitMs))
        << host->ScreenText();
    host->PressKey("End");
    ASSERT_TRUE(LastRowEndsWith("/* the end */")) << host->ScreenText();
    host->PressKey("Home");
    ASSERT_TRUE(host->WaitFor([](const ScreenModel& s) { return s.RowText(1).rfind("int x;", 0) == 0; }, WaitLimitMs))
        << host->ScreenText();
    LeaveAndQuit();
}

// Going to a line steps through the file line by line: on a file of 1 MiB
// pieces that never ends it shows its progress, and Esc or Ctrl-C stop it
// where the view was.
TEST_F(ViewerLongWorkE2E, GotoLineInAHugeFileShowsItsProgressAndStops) {
    for (bool byEscape : {true, false}) {
        SCOPED_TRACE(byEscape ? "Esc" : "Ctrl-C");
        WriteSparse("work/lines.txt", "first line\nsecond", "last", HugeSize);
        ViewTheOnlyFile("lines.txt");
        host->PressKey("Alt+l");
        ASSERT_TRUE(Shows("Goto Line", WaitLimitMs)) << host->ScreenText();
        host->SendText("99999999");
        host->PressKey("Enter");
        ASSERT_TRUE(Shows("Reading File", WaitLimitMs)) << host->ScreenText();
        Stop(byEscape);
        ASSERT_TRUE(Gone("Reading File", WaitLimitMs)) << host->ScreenText();
        EXPECT_EQ(host->ScreenText().find("lines in this file"), std::string::npos);
        EXPECT_EQ(host->ScreenText().find("Terminate"), std::string::npos);
        ASSERT_TRUE(
            host->WaitFor([](const ScreenModel& s) { return s.RowText(1).rfind("first line", 0) == 0; }, WaitLimitMs))
            << host->ScreenText();
        LeaveAndQuit();
    }
}

}  // namespace
