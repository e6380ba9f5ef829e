// The command and input-field histories with their file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/settings/Histories.h"
#include "app/settings/HistoryFile.h"
#include "tests/app/settings/ConfigTestSupport.h"

namespace qvtest {
namespace {

// Fixture over the global command, directory and input-field stores and their file; SetUp fixes
// the limits at 500 commands and 20 entries per field kind, and tests needing other limits set
// them in their own body.
class HistoryFileTest : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        Config.MaxHist = 500;
        Config.MaxFieldHist = 20;
        // The stores are globals that outlive a test, so they are emptied before as well as after
        // it.
        ClearStores();
        // The per-user folder is made by the first look at a data-file path.
        DataFilePath(DataFileHistory, DataFileUserFolder);
    }
    void TearDown() override {
        ClearStores();
        ConfigTest::TearDown();
    }
    void ClearStores() { ClearHistoryStores(); }
    // A restart: empty stores, then the file.
    void Restart() {
        ClearStores();
        // Only what the file holds comes back: the stores are emptied first, so anything never
        // written would be missing.
        LoadHistoryFile();
    }
    std::string File() { return ReadFileBytes(DataFile("quorvane.hst")); }
};

TEST_F(HistoryFileTest, CommandTypedThreeTimesIsOneEntryAndSurvivesARestart) {
    for (int i = 0; i < 3; i++) {
        // Leading blanks are trimmed and each add appends a line, so three adds leave three
        // identical lines in the file but one entry in memory.
        AddCommandHistory(U"  make all", false, nullptr);
    }
    // Differs only in case; commands compare exactly, so this becomes a second entry.
    AddCommandHistory(U"Make All", false, nullptr);
    ASSERT_EQ(CommandHistory.Count(), 2);
    EXPECT_TRUE(CommandHistory.At(0)->EqualsExact(Westring("make all")));
    EXPECT_EQ(File(), "make all\r\nmake all\r\nmake all\r\nMake All\r\n");
    Restart();
    ASSERT_EQ(CommandHistory.Count(), 2);
    EXPECT_TRUE(CommandHistory.At(0)->EqualsExact(Westring("make all")));
    EXPECT_TRUE(CommandHistory.At(1)->EqualsExact(Westring("Make All")));
}

TEST_F(HistoryFileTest, InputHistoriesIgnoreCaseAndPresetsLoadBack) {
    AddInputHistory(Westring("*.TXT"), FieldKindSelectMask, false);
    // Input histories ignore case, so the count stays one and the later spelling is what the file
    // loads back.
    AddInputHistory(Westring("*.txt"), FieldKindSelectMask, false);
    AddFieldPreset(Westring("Sources"), Westring("*.c|*.h"), FieldKindFindFiles, false);
    ASSERT_EQ(InputHistories[FieldKindSelectMask].Count(), 1);
    Restart();
    ASSERT_EQ(InputHistories[FieldKindSelectMask].Count(), 1);
    EXPECT_TRUE(InputHistories[FieldKindSelectMask].At(0)->EqualsExact(Westring("*.txt")));
    ASSERT_EQ(FieldPresets[FieldKindFindFiles].Count(), 1);
    EXPECT_TRUE(FieldPresets[FieldKindFindFiles].At(0)->value.EqualsExact(Westring("*.c|*.h")));
    // Removing the preset rewrites the file without its line, so its label is gone from the bytes.
    RemoveFieldPresetLine(*FieldPresets[FieldKindFindFiles].At(0), FieldKindFindFiles);
    EXPECT_EQ(File().find("Sources"), std::string::npos);
}

TEST_F(HistoryFileTest, LineKindsOfTheFile) {
    // Each literal is split after \x19 because the hex escape would otherwise swallow the letters
    // a to f that follow. The lines are a kind-12 entry, kinds 13 and -1, a command whose text
    // before the separator is no number, one with nothing before it, and a label-and-value preset.
    ASSERT_TRUE(WriteFileBytes(DataFile("quorvane.hst"),
                               "12\x19"
                               "abc\r\n13\x19"
                               "skipped\r\n-1\x19"
                               "skipped\r\n"
                               "abc\x19"
                               "def\r\n\x19"
                               "lead\r\n3\x19label\x19value\r\n"));
    LoadHistoryFile();
    ASSERT_EQ(InputHistories[12].Count(), 1);
    EXPECT_TRUE(InputHistories[12].At(0)->EqualsExact(Westring("abc")));
    // Two commands, the line led by abc and the one led by the bare separator, each kept whole
    // with its 0x19; the lines numbered 13 and -1 become no command.
    ASSERT_EQ(CommandHistory.Count(), 2);
    EXPECT_TRUE(
        CommandHistory.At(0)->EqualsExact(Westring("abc\x19"
                                                   "def")));
    ASSERT_EQ(FieldPresets[3].Count(), 1);
    EXPECT_TRUE(FieldPresets[3].At(0)->label.EqualsExact(Westring("label")));
}

TEST_F(HistoryFileTest, TextsWithSeparatorsAndLineEndsLoadBackWhole) {
    // Written raw, this would look like a kind-12 input line and then a command y; one entry of
    // each loading back means the writer stores it in a form the reader turns back into one text.
    Westring odd(
        "12\x19"
        "x\r\ny");
    AddCommandHistory(odd.Data(), false, nullptr);
    AddInputHistory(odd, FieldKindFileName, false);
    Restart();
    ASSERT_EQ(CommandHistory.Count(), 1);
    EXPECT_TRUE(CommandHistory.At(0)->EqualsExact(odd));
    ASSERT_EQ(InputHistories[FieldKindFileName].Count(), 1);
    EXPECT_TRUE(InputHistories[FieldKindFileName].At(0)->EqualsExact(odd));
}

TEST_F(HistoryFileTest, LongCommandsAndFieldTextsLoadBackWhole) {
    // Longer than any read buffer: a cut would load the text as two entries.
    Westring command((std::string(6000, 'c') + "END").c_str());
    Westring field((std::string(9000, 'f') + "END").c_str());
    AddCommandHistory(command.Data(), false, nullptr);
    AddInputHistory(field, FieldKindFileName, false);
    Restart();
    ASSERT_EQ(CommandHistory.Count(), 1);
    EXPECT_TRUE(CommandHistory.At(0)->EqualsExact(command));
    ASSERT_EQ(InputHistories[FieldKindFileName].Count(), 1);
    EXPECT_TRUE(InputHistories[FieldKindFileName].At(0)->EqualsExact(field));
}

TEST_F(HistoryFileTest, LoadingCompactsTheFileToTheLimits) {
    std::string text;
    for (int i = 0; i < 25; i++) {
        // Twenty-five kind-4 lines, m0 to m24, then five commands, cmd0 to cmd4: both over their
        // limits of 20 and 1.
        text += "4\x19m" + std::to_string(i) + "\r\n";
    }
    for (int i = 0; i < 5; i++) {
        text += "cmd" + std::to_string(i) + "\r\n";
    }
    ASSERT_TRUE(WriteFileBytes(DataFile("quorvane.hst"), text));
    Config.MaxHist = 0;  // counts as 1
    LoadHistoryFile();
    // All 25 stay in the store; only the file is cut to the limit.
    EXPECT_EQ(InputHistories[4].Count(), 25);
    ASSERT_EQ(CommandHistory.Count(), 1);
    // The rewritten file holds the one kept command, then the newest 20 input lines, m5 to m24, in
    // their old order.
    std::string expected = "cmd4\r\n";
    for (int i = 5; i < 25; i++) {
        expected += "4\x19m" + std::to_string(i) + "\r\n";
    }
    EXPECT_EQ(File(), expected);
}

TEST_F(HistoryFileTest, RemovingACommandDropsItsLinesInAnyCase) {
    AddCommandHistory(U"dir", false, nullptr);
    AddCommandHistory(U"DIR", false, nullptr);
    AddCommandHistory(U"ls", false, nullptr);
    // Dir matches neither stored spelling exactly, yet both lines go: removal compares without
    // case, leaving only ls.
    RewriteHistoryWithout(Westring("Dir"));
    EXPECT_EQ(File(), "ls\r\n");
}

TEST_F(HistoryFileTest, DirectoryHistoryKeepsTheNewestHundred) {
    for (int i = 0; i < 105; i++) {
        Estring path;
        path.Format("C:\\d%d", i);
        AddDirectoryHistory(Westring(path.Data()));
    }
    // Of C:\d0 to C:\d104 only d5 to d104 remain. This add matches C:\d50 without case, so it
    // moves to the newest place with its new spelling; the count stays 100 and d5 is still oldest.
    AddDirectoryHistory(Westring("c:\\D50"));
    ASSERT_EQ(DirectoryHistory.Count(), MaxDirectoryHistory);
    EXPECT_TRUE(DirectoryHistory.At(0)->EqualsExact(Westring("C:\\d5")));
    EXPECT_TRUE(DirectoryHistory.At(99)->EqualsExact(Westring("c:\\D50")));
}

TEST_F(HistoryFileTest, TheLoadingCollectionKeepsItsOwnCopies) {
    CCommandCollection seen;
    for (const char* command : {"make", "ls", "Make"}) {
        Westring* passing = new Westring(command);
        EXPECT_TRUE(seen.InsertOnce(*passing));
        delete passing;  // the caller's text is gone; the collection's copy stays
    }
    EXPECT_FALSE(seen.InsertOnce(Westring("make")));
    EXPECT_FALSE(seen.InsertOnce(Westring("Make")));
    // make and Make were both inserted, so the collection compares case exactly, and a prefix such
    // as mak is a text of its own.
    EXPECT_TRUE(seen.InsertOnce(Westring("mak")));
    EXPECT_EQ(seen.Count(), 4);
}

TEST_F(HistoryFileTest, ACommandMetAgainInTheFileMovesToTheNewestPlace) {
    // Last lines: make at 3, MAKE at 4, ls at 5 (trimmed from its leading blanks), giving make,
    // MAKE, ls.
    ASSERT_TRUE(WriteFileBytes(DataFile("quorvane.hst"), "make\r\nls\r\nmake\r\nMAKE\r\n  ls\r\n"));
    LoadHistoryFile();
    ASSERT_EQ(CommandHistory.Count(), 3);
    EXPECT_TRUE(CommandHistory.At(0)->EqualsExact(Westring("make")));
    EXPECT_TRUE(CommandHistory.At(1)->EqualsExact(Westring("MAKE")));
    EXPECT_TRUE(CommandHistory.At(2)->EqualsExact(Westring("ls")));
}

// 100,000 lines: 60,000 commands of which 12,000 differ, and 40,000 input
// lines of one kind of which 400 differ when case is ignored. What comes out
// is what adding them one by one would leave: each text once, where it came
// last.
std::string LargeHistoryFile() {
    std::string file;
    for (int i = 0; i < 100000; i++) {
        if (i % 5 < 3) {
            // Commands are the lines with i mod 5 below 3, 60,000 of them; 7 and 20,000 share no
            // factor, so a number repeats only with i mod 20,000, giving 12,000 texts: i = 1 and i
            // = 20,001 both write cmd 7.
            file += "cmd " + std::to_string((i * 7) % 20000) + "\r\n";
        } else {
            // The same mask comes back in either case.
            std::string mask = "*." + std::to_string(i % 1000) + ((i / 1000) % 2 == 0 ? "X" : "x");
            file += std::to_string(FieldKindSelectMask) + "\x19" + mask + "\r\n";
        }
    }
    return file;
}

TEST_F(HistoryFileTest, ALargeFileLoadsEachTextOnceWhereItCameLast) {
    // Limits above every count, so loading drops nothing and has no reason to rewrite the file.
    Config.MaxHist = 100000;
    Config.MaxFieldHist = 100000;
    const std::string file = LargeHistoryFile();
    ASSERT_TRUE(WriteFileBytes(DataFile("quorvane.hst"), file));
    Restart();

    // The expectation: every distinct text (case ignored for input lines) in
    // the order of the line where it came last, as that line wrote it.
    std::map<std::string, std::pair<int, std::string>> lastCommand, lastMask;
    size_t at = 0;
    for (int number = 0; at < file.size(); number++) {
        size_t end = file.find("\r\n", at);
        std::string line = file.substr(at, end - at);
        at = end + 2;
        size_t separator = line.find('\x19');
        if (separator == std::string::npos) {
            // A later line with the same text overwrites the earlier line number, so each map
            // keeps the last position.
            lastCommand[line] = {number, line};
        } else {
            std::string text = line.substr(separator + 1), key = text;
            // Upper-cased keys make *.3X and *.3x meet, while the value keeps the later line's
            // spelling, which the store must hold.
            std::transform(key.begin(), key.end(), key.begin(), [](char c) { return char(std::toupper(c)); });
            lastMask[key] = {number, text};
        }
    }
    // Sorting the (line, text) pairs orders them by line number, all distinct, before the numbers
    // are dropped.
    auto inOrder = [](const std::map<std::string, std::pair<int, std::string>>& last) {
        std::vector<std::pair<int, std::string>> ordered;
        for (const auto& item : last) {
            ordered.push_back(item.second);
        }
        std::sort(ordered.begin(), ordered.end());
        std::vector<std::string> texts;
        for (const auto& item : ordered) {
            texts.push_back(item.second);
        }
        return texts;
    };
    const std::vector<std::string> commands = inOrder(lastCommand), masks = inOrder(lastMask);
    // Many lines repeat an earlier one.
    ASSERT_EQ(commands.size(), 12000u);
    ASSERT_EQ(masks.size(), 400u);
    ASSERT_EQ(CommandHistory.Count(), static_cast<int>(commands.size()));
    for (int i = 0; i < CommandHistory.Count(); i++) {
        ASSERT_TRUE(CommandHistory.At(i)->EqualsExact(Westring(commands[i].c_str()))) << i;
    }
    WestringStore& history = InputHistories[FieldKindSelectMask];
    ASSERT_EQ(history.Count(), static_cast<int>(masks.size()));
    for (int i = 0; i < history.Count(); i++) {
        ASSERT_TRUE(history.At(i)->EqualsExact(Westring(masks[i].c_str()))) << i;
    }
    // Within the limits nothing was rewritten.
    EXPECT_EQ(File(), file);
}

// Run by tests/app/settings/bench_history_100k.sh: prints how long loading 100,000
// lines takes; asserts no time.
TEST_F(HistoryFileTest, DISABLED_Load100000Lines) {
    const std::string file = LargeHistoryFile();
    ASSERT_TRUE(WriteFileBytes(DataFile("quorvane.hst"), file));
    // The 500 round makes loading cut and rewrite the file; the 100,000 round keeps it whole.
    for (int limit : {500, 100000}) {
        Config.MaxHist = limit;
        Config.MaxFieldHist = limit;
        // Written again each round because the 500 round's load rewrites it shorter.
        ASSERT_TRUE(WriteFileBytes(DataFile("quorvane.hst"), file));
        ClearStores();
        auto start = std::chrono::steady_clock::now();
        LoadHistoryFile();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("history load, 100000 lines, limits %d: %.3f s (%d commands kept)\n", limit, seconds,
                    CommandHistory.Count());
    }
}

}  // namespace
}  // namespace qvtest
