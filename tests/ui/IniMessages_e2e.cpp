// The ini file's complaints in the message box at start-up: Esc on one
// passes over the rest, so that a file of many bad lines does not hold the
// program up box after box.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/ProgramTest.h"

namespace qvtest {
namespace {

class IniMessagesE2E : public ProgramTest {};

TEST_F(IniMessagesE2E, EscOnTheFirstBadDirectiveStartsTheProgramWithoutAskingAgain) {
    std::string text = "[General Options]\r\nPauseAfterRun=off\r\n";
    for (int n = 1; n <= 100000; ++n) {
        text += "Key" + std::to_string(n) + "=value\r\n";
    }
    MakeFolder("appdata/Quorvane");
    Write("appdata/Quorvane/quorvane.ini", text);
    Launch(Options({"-l", "T:\\work", "-r", "T:\\work"}));
    ASSERT_TRUE(Shows("Bad directive (Key1) in quorvane.ini, line 3", ScriptedHost::DefaultTimeoutMs))
        << host->ScreenText();
    host->PressKey("Enter");
    ASSERT_TRUE(Shows("Bad directive (Key2) in quorvane.ini, line 4")) << host->ScreenText();
    host->PressKey("Esc");
    // The rest of the file is still read (a loaded machine with the
    // sanitizers takes its time over it), without a box.
    ASSERT_TRUE(KeyBarShown(6 * WaitMs)) << host->ScreenText();
    EXPECT_EQ(RowOf(host->Snapshot(), "Bad directive"), -1) << host->ScreenText();
    // The program answers: a typed word reaches the command line.
    host->SendText("answers");
    EXPECT_TRUE(Shows("T:\\work>answers")) << host->ScreenText();
    host->PressKey("Esc");
    ASSERT_TRUE(Gone("answers")) << host->ScreenText();
    host->PressKey("F10");
    ASSERT_TRUE(Shows("Are you sure you want to exit Quorvane ?")) << host->ScreenText();
    host->PressKey("Enter");
    EXPECT_EQ(host->WaitExit(), 0);
    EXPECT_EQ(Read("appdata/Quorvane/quorvane.ini"), text);
}

}  // namespace
}  // namespace qvtest
