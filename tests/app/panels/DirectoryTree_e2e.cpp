// The directory trees on the real program: the tree chooser with its scan,
// the tree data file, the tree kept in line with what the panels read, the
// directory sizes and a panel's tree view. T: is the test's folder with
// work\a\b, work\a\c and work\d; both panels start on T:\work.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/settings/Colours.h"
#include "base/strings/Utf8Codec.h"
#include "console/KeyCodes.h"
#include "console/MenuCodes.h"
#include "tests/support/ProgramTest.h"

namespace {

using qvhost::ScreenModel;

class DirectoryTreeTest : public qvtest::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        for (const char* folder : {"work/a", "work/a/b", "work/a/c", "work/d"})
            MakeFolder(folder);
    }

    // Where the tree data file of T: lies with "TreeDir" empty: the Linux
    // build keeps it in the per-user data folder, the Windows build at the
    // drive's root (T: is the test's folder).
    static std::string TreeFile() { return qvtest::OnWindowsLeg() ? "qv2tree.dat" : "appdata/Quorvane/qv2treeT.dat"; }

    // The bytes of a tree data file. Wine replaces a file by moving the old
    // one out of the way before the new one takes its name, so a read may
    // find no file for a moment: it reads again until a header is there.
    std::string Saved(const std::string& name) const {
        std::string bytes;
        Eventually([&] {
            bytes = Read(name);
            return bytes.size() >= 4;
        });
        return bytes;
    }

    // The records of the file after its 4-byte header.
    std::string Records(const std::string& name) const {
        std::string bytes = Saved(name);
        return bytes.size() >= 4 ? bytes.substr(4) : std::string();
    }

    // The chooser with a fresh scan of the drive.
    void OpenScannedChooser() {
        host->WatchText("Scanning directories");
        ASSERT_TRUE(host->PressKey("Alt+F10"));
        ASSERT_TRUE(Shows(" Directory Tree ")) << host->ScreenText();
        ASSERT_TRUE(Shows("Search:"));
        ASSERT_TRUE(host->PressKey("Ctrl+R"));
        ASSERT_TRUE(host->WaitForSeen("Scanning directories")) << host->ScreenText();
        ASSERT_TRUE(Shows("\u2514\u2500d")) << host->ScreenText();
    }

    // The attribute of the first cell of the row that holds the text.
    int AttributeOfRowWith(const std::string& text, int x) {
        ScreenModel screen = host->Snapshot();
        int row = RowOf(screen, text);
        return row < 0 ? -1 : screen.RowAttributes(row, x, 1)[0];
    }
};

TEST_F(DirectoryTreeTest, ChooserScansSearchesAndSendsThePanelThere) {
    Start();
    OpenScannedChooser();
    // The branch lines: a's two children, then d as work's last child.
    ASSERT_TRUE(Shows("\u251C\u2500a"));
    ASSERT_TRUE(Shows("\u251C\u2500b"));
    ASSERT_TRUE(Shows("\u2514\u2500c"));
    ASSERT_TRUE(host->PressKey("c"));
    ASSERT_TRUE(host->WaitFor([&](const ScreenModel& screen) {
        int row = RowOf(screen, "\u2514\u2500c");
        return row >= 0 && screen.RowAttributes(row, 1, 1)[0] == DefaultColours[ColourCommandLine];
    })) << host->ScreenText();
    ASSERT_TRUE(Shows("Search: c"));
    ASSERT_TRUE(host->PressKey("Enter"));
    ASSERT_TRUE(PromptIs("T:\\work\\a\\c")) << host->ScreenText();

    // The scan was saved: the serial, then one record per directory in
    // pre-order, the root first.
    std::string records = Records(TreeFile());
    EXPECT_EQ(records.compare(0, 4, "0T:\n"), 0) << records;
    EXPECT_NE(records.find("1work\n2a\n3b\n3c\n2d\n"), std::string::npos) << records;
}

// Ctrl+Enter, and Ctrl-J which gives the same character, go on to the next
// folder that starts with the search text, from the first after the last.
TEST_F(DirectoryTreeTest, CtrlEnterAndCtrlJFindTheNextMatch) {
    Start();
    OpenScannedChooser();
    auto cursorOn = [&](const std::string& line) {
        return host->WaitFor([&](const ScreenModel& screen) {
            const int row = RowOf(screen, line);
            return row >= 0 && screen.RowAttributes(row, 1, 1)[0] == DefaultColours[ColourCommandLine];
        });
    };
    ASSERT_TRUE(host->PressKey("a"));
    ASSERT_TRUE(cursorOn("\u251C\u2500a ")) << host->ScreenText();
    // After work\a nothing starts with "a": the search wraps to appdata.
    ASSERT_TRUE(host->PressKey("Ctrl+Enter"));
    EXPECT_TRUE(cursorOn("\u251C\u2500appdata")) << host->ScreenText();
    ASSERT_TRUE(host->PressKey("Ctrl+J"));
    EXPECT_TRUE(cursorOn("\u251C\u2500a ")) << host->ScreenText();
    EXPECT_TRUE(Shows("Search: a ")) << host->ScreenText();
}

TEST_F(DirectoryTreeTest, TheTreeFileBeginsWithTheSerialTheInformationPageShows) {
    Start();
    OpenScannedChooser();
    ASSERT_TRUE(host->PressKey("Esc"));
    ASSERT_TRUE(Gone(" Directory Tree "));
    // The header: the drive's serial, least significant byte first.
    const std::string bytes = Saved(TreeFile());
    ASSERT_GE(bytes.size(), 4u);
    uint32_t serial = 0;
    for (int i = 3; i >= 0; i--)
        serial = serial << 8 | static_cast<unsigned char>(bytes[i]);
    ASSERT_NE(serial, 0u) << "the page shows no serial for 0";
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", serial);

    // Both panels are on T:; the page describes the other one.
    ASSERT_TRUE(host->PressKey("Ctrl+L"));
    ASSERT_TRUE(Shows(" INFO ")) << host->ScreenText();
    const std::string label = "Serial No   : ";
    ASSERT_TRUE(Shows(label)) << host->ScreenText();
    ScreenModel screen = host->Snapshot();
    const std::string row = screen.RowText(RowOf(screen, label));
    const size_t at = row.find(label) + label.size();
    // The whole number, not only its beginning.
    const size_t stop = row.find_first_not_of("0123456789ABCDEF", at);
    EXPECT_EQ(row.substr(at, stop == std::string::npos ? std::string::npos : stop - at), hex) << row;
}

TEST_F(DirectoryTreeTest, TheFileOfAnotherDiskIsReplacedAndTheNextRunReadsItsOwn) {
    if (!Exists("appdata"))
        MakeFolder("appdata");
    if (!Exists("appdata/Quorvane"))
        MakeFolder("appdata/Quorvane");
    const std::string foreign = std::string("\x01\x02\x03\x04", 4) + "0T:\n1bogus\n";
    Write(TreeFile(), foreign);
    Start();
    // Another disk's tree is not this one: no screen shows its folder.
    host->WatchText("bogus");
    ASSERT_TRUE(host->PressKey("Alt+F10"));
    ASSERT_TRUE(Shows(" Directory Tree "));
    ASSERT_TRUE(host->PressKey("Ctrl+R"));
    ASSERT_TRUE(Shows("\u2514\u2500d"));
    EXPECT_FALSE(host->WaitForSeen("bogus", 0)) << host->ScreenText();
    ASSERT_TRUE(host->PressKey("Esc"));
    // The scan's tree takes the other disk's place in the file.
    std::string bytes;
    EXPECT_TRUE(Eventually([&] {
        bytes = Read(TreeFile());
        return bytes.size() >= 4 && bytes.substr(0, 4) != foreign.substr(0, 4);
    })) << bytes;
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_NE(bytes.substr(0, 4), foreign.substr(0, 4));
    EXPECT_EQ(bytes.find("bogus"), std::string::npos);

    // A new run reads the tree from the file: no scan needed to show it.
    Start();
    ASSERT_TRUE(host->PressKey("Alt+F10"));
    ASSERT_TRUE(Shows("\u2514\u2500d")) << host->ScreenText();
    EXPECT_EQ(Saved(TreeFile()), bytes);
}

TEST_F(DirectoryTreeTest, AFailedSaveIsReportedAndKeepsTheOldFile) {
    MakeFolder("trees");
    const std::string old = std::string("\x09\x09\x09\x09", 4) + "0T:\n1old\n";
    Write("trees/qv2treeT.dat", old);
    // A folder that refuses new files; the superuser writes anywhere, so the
    // old file is read-only too, which a data file's writer never replaces.
    if (geteuid() == 0)
        ASSERT_EQ(chmod(PathOf("trees/qv2treeT.dat").c_str(), 0444), 0);
    ASSERT_EQ(chmod(PathOf("trees").c_str(), 0555), 0);
    Start("TreeDir=T:\\trees\r\n");
    ASSERT_TRUE(host->PressKey("Alt+F10"));
    ASSERT_TRUE(Shows("Error writing tree data file:")) << host->ScreenText();
    ASSERT_TRUE(host->PressKey("Enter"));
    ASSERT_TRUE(Gone("Error writing tree data file:")) << host->ScreenText();
    host->WatchText("Error writing tree data file:");
    ASSERT_TRUE(Shows(" Directory Tree "));
    ASSERT_TRUE(host->PressKey("Ctrl+R"));
    ASSERT_TRUE(Shows("\u2514\u2500d"));
    // Shown once per run: the second failure of the scan's save is silent.
    // One Esc brings the panels back (a box would have taken it), and no
    // screen on the way showed the message.
    ASSERT_TRUE(host->PressKey("Esc"));
    EXPECT_TRUE(PanelsTakeKeysAgain()) << host->ScreenText();
    EXPECT_FALSE(host->WaitForSeen("Error writing tree data file:", 0)) << host->ScreenText();
    chmod(PathOf("trees").c_str(), 0755);
    EXPECT_EQ(Read("trees/qv2treeT.dat"), old);
}

TEST_F(DirectoryTreeTest, ADirectoryRemovedOutsideLeavesTheTreeOnTheNextRead) {
    Start();
    OpenScannedChooser();
    ASSERT_TRUE(host->PressKey("Esc"));
    ASSERT_TRUE(Gone(" Directory Tree "));
    ASSERT_NE(Records(TreeFile()).find("2d\n"), std::string::npos);
    ASSERT_EQ(rmdir(PathOf("work/d").c_str()), 0);
    ASSERT_TRUE(host->PressKey("Ctrl+R"));
    EXPECT_TRUE(Eventually([&] { return Records(TreeFile()).find("2d\n") == std::string::npos; }))
        << Records(TreeFile());
    EXPECT_NE(Records(TreeFile()).find("2a\n3b\n3c\n"), std::string::npos) << Records(TreeFile());
}

// A folder removed outside while the tree still lists it: the chooser sends
// the panel there, the program says "Invalid Directory", and the highest
// folder gone (a, with the c chosen and b beside it) leaves the tree and its
// file, so the next chooser does not list it.
TEST_F(DirectoryTreeTest, AFolderFoundGoneLeavesTheTreeAndItsFile) {
    Start();
    OpenScannedChooser();
    ASSERT_TRUE(host->PressKey("Esc"));
    ASSERT_TRUE(Gone(" Directory Tree "));
    ASSERT_NE(Records(TreeFile()).find("2a\n3b\n3c\n2d\n"), std::string::npos) << Records(TreeFile());
    for (const char* folder : {"work/a/b", "work/a/c", "work/a"})
        ASSERT_EQ(rmdir(PathOf(folder).c_str()), 0) << folder;
    ASSERT_TRUE(host->PressKey("Alt+F10"));
    ASSERT_TRUE(Shows("\u2514\u2500c")) << host->ScreenText();
    ASSERT_TRUE(host->PressKey("c"));
    ASSERT_TRUE(Shows("Search: c")) << host->ScreenText();
    ASSERT_TRUE(host->PressKey("Enter"));
    ASSERT_TRUE(Shows("Invalid Directory")) << host->ScreenText();
    ASSERT_TRUE(Shows("T:\\work\\a\\c")) << host->ScreenText();
    ASSERT_TRUE(host->PressKey("Enter"));
    ASSERT_TRUE(Gone("Invalid Directory")) << host->ScreenText();
    EXPECT_TRUE(Eventually([&] { return Records(TreeFile()).find("1work\n2d\n") != std::string::npos; }))
        << Records(TreeFile());
    EXPECT_EQ(Records(TreeFile()).find("2a\n"), std::string::npos) << Records(TreeFile());
    EXPECT_TRUE(PromptIs("T:\\work")) << host->ScreenText();
    // The next chooser: d alone under work.
    ASSERT_TRUE(host->PressKey("Alt+F10"));
    ASSERT_TRUE(Shows(" Directory Tree ")) << host->ScreenText();
    ASSERT_TRUE(Shows("\u2514\u2500d")) << host->ScreenText();
    const ScreenModel screen = host->Snapshot();
    EXPECT_LT(RowOf(screen, "\u2500a "), 0) << screen.Dump();
    EXPECT_LT(RowOf(screen, "\u2500c "), 0) << screen.Dump();
}

TEST_F(DirectoryTreeTest, DirectorySizesShowTheTotalAndKeepItInThePanel) {
    MakeFolder("work/sizes");
    Write("work/sizes/one", std::string(100, 'x'));
    Write("work/sizes/two", std::string(200, 'y'));
    Start("SizeCountPause=on\r\n");
    ASSERT_TRUE(Shows("sizes"));
    // "..", a, d, sizes: the cursor goes down to sizes.
    for (int i = 0; i < 3; i++)
        ASSERT_TRUE(host->PressKey("Down"));
    ASSERT_TRUE(host->PressKey("Ctrl+Q"));
    ASSERT_TRUE(Shows(" Reading Directories ")) << host->ScreenText();
    ASSERT_TRUE(host->WaitFor([&](const ScreenModel& screen) {
        int row = RowOf(screen, "Total Size:");
        return row >= 0 && screen.RowText(row).find("300") != std::string::npos;
    })) << host->ScreenText();
    ASSERT_TRUE(host->PressKey("Enter"));
    ASSERT_TRUE(Gone(" Reading Directories "));
    ASSERT_TRUE(host->WaitFor([&](const ScreenModel& screen) {
        int row = RowOf(screen, "sizes");
        std::string line = row < 0 ? std::string() : screen.RowText(row, 0, 40);
        return line.find("300") != std::string::npos && line.find("SUBDIR") == std::string::npos;
    })) << host->ScreenText();
}

// A folder the directory sizes cannot enter counts as an empty folder: it is
// one of the directories, nothing in it is counted, and the rest adds up,
// the folders listed after it (in whatever order the system lists them) and
// those around it one level up included; the command then says its sizes
// are short.
TEST_F(DirectoryTreeTest, AFolderTheSizesCannotEnterCountsAsEmpty) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "wine lets a Windows program into a folder of mode 000";
    }
    if (getuid() == 0 && access("/usr/bin/setpriv", X_OK) != 0) {
        GTEST_SKIP() << "root enters every folder, and cannot run the program as another user here";
    }
    MakeFolder("work/sizes");
    Write("work/sizes/one", std::string(100, 'x'));
    Write("work/sizes/two", std::string(200, 'y'));
    // s1 to s3 beside the shut folder, each with a sibling shut folder of
    // its own and a file of 1000 bytes beside it and 10 one level down.
    for (const char* folder : {"s1", "s2", "s3"}) {
        const std::string at = std::string("work/sizes/") + folder;
        MakeFolder(at);
        MakeFolder(at + "/inner");
        MakeFolder(at + "/shut");
        Write(at + "/file", std::string(1000, 'z'));
        Write(at + "/inner/file", std::string(10, 'v'));
        Write(at + "/shut/hidden", std::string(50000, 'h'));
    }
    MakeFolder("work/sizes/shut");
    Write("work/sizes/shut/four", std::string(40000, 'w'));
    for (const char* folder : {"", "/work", "/appdata"})
        ASSERT_EQ(0, chmod((Root() + folder).c_str(), 0777)) << folder;
    for (const char* shut : {"work/sizes/shut", "work/sizes/s1/shut", "work/sizes/s2/shut", "work/sizes/s3/shut"})
        ASSERT_EQ(0, chmod(PathOf(shut).c_str(), 0)) << shut;
    auto options = Options({"-l", "T:\\work", "-r", "T:\\work", Ini("SizeCountPause=on\r\n")});
    qvtest::RunWithoutPrivileges(options);
    Launch(options);
    ASSERT_TRUE(host->Started());
    ASSERT_TRUE(FirstScreenShown()) << host->ScreenText();
    // "..", a, d, sizes: the cursor goes down to sizes.
    for (int i = 0; i < 3; i++)
        ASSERT_TRUE(host->PressKey("Down"));
    ASSERT_TRUE(host->PressKey("Ctrl+Q"));
    ASSERT_TRUE(Shows(" Reading Directories ")) << host->ScreenText();
    // The number after a label of the box, its separators left out.
    auto figure = [](const ScreenModel& screen, const std::string& label) {
        int row = RowOf(screen, label);
        if (row < 0)
            return std::string();
        std::string text = screen.RowText(row);
        std::string digits;
        for (size_t i = text.find(label) + label.size(); i < text.size(); i++) {
            if (isdigit(static_cast<unsigned char>(text[i])))
                digits += text[i];
            else if (!digits.empty() && text[i] == ' ')
                break;
        }
        return digits;
    };
    ASSERT_TRUE(host->WaitFor([&](const ScreenModel& screen) {
        return figure(screen, "Total Size:") == "3330" && figure(screen, "Directories:") == "10" &&
               figure(screen, "Files:") == "8";
    })) << host->ScreenText();
    ASSERT_TRUE(host->PressKey("Enter"));
    ASSERT_TRUE(Gone(" Reading Directories "));
    // The total is short of the truth, and the command says so, naming the
    // first folder it could not read.
    ASSERT_TRUE(Shows("Not every folder could be read; the sizes are short")) << host->ScreenText();
    EXPECT_NE(std::string::npos, host->Snapshot().TextRows().find("\\shut")) << host->ScreenText();
    ASSERT_TRUE(host->PressKey("Enter"));
    ASSERT_TRUE(Gone("Not every folder could be read")) << host->ScreenText();
}

// With "Retain Dir Count" on, a re-read keeps showing the size the directory
// sizes found (the tree remembers it); with it off the directory is SUBDIR
// again.
TEST_F(DirectoryTreeTest, ARereadShowsTheRetainedSizeOnlyWithRetainDirCount) {
    MakeFolder("work/sizes");
    Write("work/sizes/one", std::string(100, 'x'));
    Write("work/sizes/two", std::string(200, 'y'));
    struct TCase {
        const char* retain;
        const char* afterReread;  // in the row of sizes
        const char* notThere;
    };
    const TCase cases[] = {
        {"on", "300", "SUBDIR"},
        {"off", "SUBDIR", "300"},
    };
    for (const TCase& c : cases) {
        Start(std::string("SizeCountPause=on\r\nRetainCount=") + c.retain + "\r\n");
        ASSERT_TRUE(Shows("sizes"));
        // A scan of the drive: the tree knows the folders, not their sizes.
        host->WatchText("Scanning directories");
        ASSERT_TRUE(host->PressKey("Alt+F10"));
        ASSERT_TRUE(Shows(" Directory Tree ")) << host->ScreenText();
        ASSERT_TRUE(host->PressKey("Ctrl+R"));
        ASSERT_TRUE(host->WaitForSeen("Scanning directories")) << host->ScreenText();
        ASSERT_TRUE(Shows("\u2514\u2500sizes")) << host->ScreenText();
        ASSERT_TRUE(host->PressKey("Esc"));
        ASSERT_TRUE(Gone(" Directory Tree "));
        // "..", a, d, sizes: the cursor goes down to sizes.
        for (int i = 0; i < 3; i++)
            ASSERT_TRUE(host->PressKey("Down"));
        ASSERT_TRUE(host->PressKey("Ctrl+Q"));
        ASSERT_TRUE(host->WaitFor([&](const ScreenModel& screen) {
            int row = RowOf(screen, "Total Size:");
            return row >= 0 && screen.RowText(row).find("300") != std::string::npos;
        })) << c.retain << "\n"
            << host->ScreenText();
        ASSERT_TRUE(host->PressKey("Enter"));
        ASSERT_TRUE(Gone(" Reading Directories "));
        // A file made now shows once the re-read is done.
        Write("work/zz-after", "");
        ASSERT_TRUE(host->PressKey("Ctrl+R"));
        ASSERT_TRUE(Shows("zz-after")) << c.retain << "\n" << host->ScreenText();
        ScreenModel screen = host->Snapshot();
        int row = RowOf(screen, "sizes");
        ASSERT_GE(row, 0) << screen.Dump();
        std::string line = screen.RowText(row, 0, 40);
        EXPECT_NE(line.find(c.afterReread), std::string::npos) << c.retain << ": " << line;
        EXPECT_EQ(line.find(c.notThere), std::string::npos) << c.retain << ": " << line;
        host->CloseInput();
        EXPECT_EQ(host->WaitExit(), 0);
        std::remove(PathOf("work/zz-after").c_str());
    }
}

TEST_F(DirectoryTreeTest, TreeViewShowsTheOtherDriveAndSendsThatPanel) {
    MapDrive('U', "other");
    MakeFolder("other");
    MakeFolder("other/x");
    MakeFolder("other/x/y");
    MakeFolder("other/z");
    Launch(Options({"-l", "T:\\work", "-r", "U:\\"}));
    ASSERT_TRUE(FirstScreenShown());
    host->SendKey(MENU_LEFT_TREE);
    ASSERT_TRUE(Shows(" TREE ")) << host->ScreenText();
    // The right panel's drive: its root and the directories it read.
    ASSERT_TRUE(Shows("\u2514\u2500z")) << host->ScreenText();
    // Ctrl+R in the tree view scans the drive.
    ASSERT_TRUE(host->PressKey("Ctrl+R"));
    ASSERT_TRUE(Shows("\u2514\u2500y")) << host->ScreenText();
    // The cursor from the root to y, then Enter: the right panel goes there.
    ASSERT_TRUE(host->PressKey("Home"));
    ASSERT_TRUE(host->PressKey("Down"));
    ASSERT_TRUE(host->PressKey("Down"));
    ASSERT_TRUE(host->PressKey("Enter"));
    ASSERT_TRUE(Shows("U:\\x\\y")) << host->ScreenText();
    // Grey '-' on x folds y away; x shows "+".
    ASSERT_TRUE(host->PressKey("Up"));
    host->SendKey(KEY_GREY_MINUS, '-');
    ASSERT_TRUE(host->WaitFor([&](const ScreenModel& screen) {
        return RowOf(screen, "\u2500y") < 0 && RowOf(screen, "\u251C+x") >= 0;
    })) << host->ScreenText();
}

// A chain of 40 folders, T:\work\deep\lvl0 to lvl39: the chooser's search
// puts the cursor on the deepest, which shows its name in the cursor's
// colour with its parent's on the row above; the tree view shows the names
// of the last three. At the least screen and at a larger one.
TEST_F(DirectoryTreeTest, DeepFoldersShowTheirNamesInTheChooserAndTheTreeView) {
    std::string chain = "work/deep";
    MakeFolder(chain);
    for (int i = 0; i < 40; i++) {
        chain += "/lvl" + std::to_string(i);
        MakeFolder(chain);
    }
    const int sizes[][2] = {{80, 25}, {160, 45}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
        auto options = Options({"-l", "T:\\work", "-r", "T:\\work"});
        options.columns = size[0];
        options.rows = size[1];
        options.sizeFixed = true;
        Launch(options);
        ASSERT_TRUE(FirstScreenShown()) << host->ScreenText();
        ASSERT_TRUE(host->PressKey("Alt+F10"));
        ASSERT_TRUE(Shows("Search:")) << host->ScreenText();
        // A scan; the second run finds the tree in its file.
        if (&size == &sizes[0])
            ASSERT_TRUE(host->PressKey("Ctrl+R"));
        ASSERT_TRUE(Shows("\u2514\u2500deep")) << host->ScreenText();
        host->SendText("lvl39");
        ASSERT_TRUE(Shows("Search: lvl39")) << host->ScreenText();
        EXPECT_TRUE(host->WaitFor([&](const ScreenModel& screen) {
            const int row = RowOf(screen, "lvl39");
            if (row < 0 || RowOf(screen, "lvl38") != row - 1)
                return false;
            const std::string text = screen.RowText(row);
            const int column = static_cast<int>(Utf8ToUtf32(text.substr(0, text.find("lvl39"))).size());
            return screen.RowAttributes(row, column, 1)[0] == DefaultColours[ColourCommandLine];
        })) << host->ScreenText();
        ASSERT_TRUE(host->PressKey("Esc"));
        ASSERT_TRUE(Gone(" Directory Tree "));
        // The tree view of the left panel: the chain is the last branch.
        host->SendKey(MENU_LEFT_TREE);
        ASSERT_TRUE(Shows(" TREE ")) << host->ScreenText();
        ASSERT_TRUE(host->PressKey("End"));
        EXPECT_TRUE(host->WaitFor([&](const ScreenModel& screen) {
            const int row = RowOf(screen, "lvl39");
            return row > 2 && RowOf(screen, "lvl38") == row - 1 && RowOf(screen, "lvl37") == row - 2 &&
                   screen.RowText(row).find("lvl39") < screen.RowText(row).find("\u2551", 3);
        })) << host->ScreenText();
    }
}

// Esc while the chooser rescans leaves the drive without a tree: the chooser
// closes, and the next one scans again.
TEST_F(DirectoryTreeTest, EscDuringARescanClosesTheChooserAndTheNextOneScansAgain) {
    // Enough folders that the scan is still running when Esc arrives.
    MakeFolder("work/many");
    for (int i = 0; i < 10000; i++)
        MakeFolder("work/many/f" + std::to_string(i));
    Start();
    ASSERT_TRUE(host->PressKey("Alt+F10"));
    ASSERT_TRUE(Shows(" Directory Tree ")) << host->ScreenText();
    host->WatchText("Scanning directories");
    ASSERT_TRUE(host->PressKey("Ctrl+R"));
    ASSERT_TRUE(host->WaitForSeen("Scanning directories")) << host->ScreenText();
    host->SendKey(KEY_ESC);
    ASSERT_TRUE(Gone("Scanning directories")) << host->ScreenText();
    ASSERT_TRUE(Gone(" Directory Tree ")) << host->ScreenText();
    // No tree is left: the next chooser scans the drive before it opens.
    host->WatchText("Scanning directories");
    ASSERT_TRUE(host->PressKey("Alt+F10"));
    // Ten thousand folders under the sanitizers on a busy machine: a bound
    // for a stalled scan, well past a slow one.
    ASSERT_TRUE(host->WaitForSeen("Scanning directories", 180000)) << host->ScreenText();
    ASSERT_TRUE(Shows(" Directory Tree ", 180000)) << host->ScreenText();
    ASSERT_TRUE(Shows("many")) << host->ScreenText();
}

// The menus' Re-Read and Filter rebuild a tree view from the disk, as Ctrl-R
// there does: a folder made outside appears.
TEST_F(DirectoryTreeTest, TheMenusReReadAndFilterRescanATreeView) {
    MapDrive('U', "other");
    MakeFolder("other");
    MakeFolder("other/x");
    Launch(Options({"-l", "T:\\work", "-r", "U:\\"}));
    ASSERT_TRUE(FirstScreenShown());
    host->SendKey(MENU_LEFT_TREE);
    ASSERT_TRUE(Shows("\u2514\u2500x")) << host->ScreenText();
    MakeFolder("other/x/made");
    host->SendKey(MENU_LEFT_REREAD);
    ASSERT_TRUE(Shows("\u2514\u2500made")) << host->ScreenText();
    MakeFolder("other/x/later");
    host->SendKey(MENU_LEFT_FILTER);
    ASSERT_TRUE(Shows("Filter for left panel")) << host->ScreenText();
    host->SendKey(KEY_ENTER);
    ASSERT_TRUE(Shows("\u251C\u2500later")) << host->ScreenText();
}

}  // namespace
