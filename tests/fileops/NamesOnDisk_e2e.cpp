// Names Windows cannot hold, through the real program: a trailing dot or
// blank, bytes that are no UTF-8, a backslash and the characters \ : * ? " < >
// | in names on disk. Every road (delete, move, rename, copy, view, edit,
// content search, a macro's name given to a program) reaches exactly the file
// under the cursor and never its lookalike; the bytes on disk are checked.
// These names exist only on a Linux file system: the Windows leg skips.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <utility>
#include <string>
#include <vector>

#include "console/KeyCodes.h"
#include "tests/fileops/PanelPairTest.h"

namespace {

using qvhost::ScreenModel;

const char* const kLinuxNames =
    "the names of these tests exist only on a Linux file system (Windows refuses them or drops their trailing dots "
    "and blanks)";

// How the screen shows a byte that is no UTF-8: the cell holds U+DC00 plus
// the byte, which the screen dump writes as that unit's three bytes.
std::string ShownByte(unsigned char byte) {
    const char32_t unit = 0xDC00 + byte;
    return std::string{static_cast<char>(0xE0 | (unit >> 12)), static_cast<char>(0x80 | ((unit >> 6) & 0x3F)),
                       static_cast<char>(0x80 | (unit & 0x3F))};
}

const std::string kReplacement = "\xEF\xBF\xBD";
// The ten names of a Maildir folder and its neighbours that Windows cannot hold.
const std::vector<std::string> kTenNames = {"a:b",     "msg:2,S", "q?",  "star*",  "pipe|",
                                            "quote\"", "lt<",     "gt>", "trail.", "trail "};

// T:\work in the left panel, U: (the folder "right") in the right one.
class NamesOnDiskTest : public qvtest::PanelPairTest {
protected:
    // A file or folder by its bytes, made and read with POSIX calls (the
    // fixture's own helpers go through the program's layer).
    void Put(const std::string& name, const std::string& bytes) const {
        int fd = ::open(PathOf(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << name;
        ASSERT_EQ(static_cast<ssize_t>(bytes.size()), ::write(fd, bytes.data(), bytes.size()));
        ::close(fd);
    }
    void Folder(const std::string& name) const { ASSERT_EQ(0, ::mkdir(PathOf(name).c_str(), 0755)) << name; }
    bool Present(const std::string& name) const {
        struct stat st;
        return ::lstat(PathOf(name).c_str(), &st) == 0;
    }
    std::string Bytes(const std::string& name) const {
        std::string out;
        int fd = ::open(PathOf(name).c_str(), O_RDONLY);
        if (fd < 0) {
            return "<missing>";
        }
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
            out.append(buffer, static_cast<size_t>(n));
        }
        ::close(fd);
        return out;
    }
    // The names of a folder, as bytes.
    std::set<std::string> Names(const std::string& folder) const {
        std::set<std::string> names;
        DIR* d = ::opendir(PathOf(folder).c_str());
        if (d == nullptr) {
            return names;
        }
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") {
                names.insert(name);
            }
        }
        ::closedir(d);
        return names;
    }

    // The left panel's cursor row: its size column, trimmed.
    static std::string CursorSize(const ScreenModel& screen) {
        const int y = LeftCursorRow(screen);
        return y < 0 ? "" : Trimmed(screen.RowText(y, 14, 7));
    }
    static std::string Trimmed(std::string text) {
        text.erase(0, text.find_first_not_of(' '));
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    // The row of the panel on `side` (0 left, 1 right) showing an entry as
    // `shown` with `size` in its size column, -1 when none does. Names that
    // differ only in a trailing blank look alike; their sizes tell them apart.
    static int EntryRow(const ScreenModel& s, int side, const std::string& shown, const std::string& size) {
        const int left = side == 0 ? 0 : s.Columns() / 2;
        for (int y = 1; y < s.Rows() - 5; y++) {
            if (Trimmed(s.RowText(y, left + 1, 12)) == shown && Trimmed(s.RowText(y, left + 14, 7)) == size) {
                return y;
            }
        }
        return -1;
    }
    // The left panel's cursor entry as shown: its name and its size column.
    std::pair<std::string, std::string> CursorEntry() {
        const ScreenModel s = host->Snapshot();
        return {LeftCursorName(s), CursorSize(s)};
    }
    // Moves the left panel's cursor onto the entry shown as `shown` whose
    // size column reads `size`: Home, then Down to its row, each step seen on
    // the screen before the next key goes.
    void GoToEntry(const std::string& shown, const std::string& size) {
        ASSERT_TRUE(host->WaitFor([&](const ScreenModel& s) { return EntryRow(s, 0, shown, size) > 0; }))
            << "no entry " << shown << " of size " << size << "\n"
            << host->ScreenText();
        const int row = EntryRow(host->Snapshot(), 0, shown, size);
        host->SendKey(KEY_HOME);
        ASSERT_TRUE(host->WaitFor([&](const ScreenModel& s) { return LeftCursorRow(s) == 1; })) << host->ScreenText();
        for (int i = 1; i < row; i++) {
            host->SendKey(KEY_DOWN);
        }
        ASSERT_TRUE(host->WaitFor([&](const ScreenModel& s) {
            return LeftCursorName(s) == shown && CursorSize(s) == size;
        })) << "the cursor did not reach "
            << shown << " of size " << size << "\n"
            << host->ScreenText();
    }

    // F8 of the cursor entry; done once the panel no longer lists it (the
    // panel is read again as the command's last step).
    void DeleteAtCursor() {
        const std::pair<std::string, std::string> at = CursorEntry();
        const std::string& name = at.first;
        const std::string& size = at.second;
        host->SendKey(KEY_F8);
        Press("Do you wish to delete", KEY_ENTER);
        Settle("Do you wish to delete");
        ASSERT_TRUE(host->WaitFor([&](const ScreenModel& s) { return EntryRow(s, 0, name, size) < 0; }))
            << host->ScreenText();
    }
    // F5 or F6 with the destination the dialog proposes (the other panel).
    // Done once the other panel lists the entry (both panels are read again
    // as the command's last step) and the panels read keys again.
    void CopyAtCursor(bool move) {
        const std::pair<std::string, std::string> at = CursorEntry();
        const std::string& name = at.first;
        const std::string& size = at.second;
        host->SendKey(move ? KEY_F6 : KEY_F5);
        ASSERT_TRUE(Shows(move ? "Move/Rename \"" : "Copy \"")) << host->ScreenText();
        host->SendKey(KEY_ENTER);
        ASSERT_TRUE(Gone(move ? "Move/Rename \"" : "Copy \"")) << host->ScreenText();
        ASSERT_TRUE(host->WaitFor([&](const ScreenModel& s) {
            return EntryRow(s, 1, name, size) > 0 && (!move || EntryRow(s, 0, name, size) < 0);
        })) << host->ScreenText();
        ASSERT_TRUE(PanelsTakeKeysAgain()) << host->ScreenText();
    }
    // F6 with a new name typed over the proposed destination; done once the
    // panel lists the new name.
    void RenameAtCursor(const std::string& name) {
        const std::string size = CursorEntry().second;
        host->SendKey(KEY_F6);
        ASSERT_TRUE(Shows("Move/Rename \"")) << host->ScreenText();
        host->SendText(name);
        host->SendKey(KEY_ENTER);
        ASSERT_TRUE(Gone("Move/Rename \"")) << host->ScreenText();
        ASSERT_TRUE(host->WaitFor([&](const ScreenModel& s) { return EntryRow(s, 0, name, size) > 0; }))
            << host->ScreenText();
        ASSERT_TRUE(PanelsTakeKeysAgain()) << host->ScreenText();
    }
    // F3, the first line of the file shown, then back to the panels.
    void ViewShows(const std::string& text) {
        host->SendKey(KEY_F3);
        ASSERT_TRUE(host->WaitFor([&](const ScreenModel& s) { return s.RowText(1).rfind(text, 0) == 0; }))
            << host->ScreenText();
        host->SendKey(KEY_ESC);
        ASSERT_TRUE(KeyBarShown()) << host->ScreenText();
    }
    // A command typed on the command line, run, and the panels back: the
    // title named the program while it ran and has been put back since (a
    // key typed meanwhile would be the program's).
    void Run(const std::string& command) {
        const size_t titles = TitleMark();
        host->SendText(command);
        host->SendKey(KEY_ENTER);
        ASSERT_TRUE(ProgramEnded(titles, command.substr(0, command.find(' ')))) << host->Dump();
    }
};

// "trail." and "trail " beside "trail": each road takes
// the file under the cursor, never "trail".
TEST_F(NamesOnDiskTest, TrailingDotsAndBlanksStayOnEveryRoad) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << kLinuxNames;
    }
    struct Case {
        std::string name;
        std::string bytes;
        std::string shown;
    } cases[] = {{"trail.", "TARGET.\n", "trail."}, {"trail ", "TARGET blank\n", "trail"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.name + "'");
        const std::string size = std::to_string(c.bytes.size());
        Put("work/trail", "decoy\n");
        Put("work/" + c.name, c.bytes);
        StartPair();

        GoToEntry(c.shown, size);
        ViewShows("TARGET");

        CopyAtCursor(false);
        ASSERT_TRUE(Eventually([&] { return Present("right/" + c.name); })) << host->ScreenText();
        EXPECT_EQ(c.bytes, Bytes("right/" + c.name));
        EXPECT_FALSE(Present("right/trail"));
        EXPECT_EQ(c.bytes, Bytes("work/" + c.name));

        GoToEntry(c.shown, size);
        RenameAtCursor("renamed");
        ASSERT_TRUE(Eventually([&] { return Present("work/renamed"); })) << host->ScreenText();
        EXPECT_EQ(c.bytes, Bytes("work/renamed"));
        EXPECT_FALSE(Present("work/" + c.name));
        EXPECT_EQ("decoy\n", Bytes("work/trail"));
        ASSERT_EQ(0, ::rename(PathOf("work/renamed").c_str(), PathOf("work/" + c.name).c_str()));
        ASSERT_EQ(0, ::unlink(PathOf("right/" + c.name).c_str()));
        host->PressKey("Ctrl+R");

        GoToEntry(c.shown, size);
        CopyAtCursor(true);
        ASSERT_TRUE(Eventually([&] { return !Present("work/" + c.name); })) << host->ScreenText();
        EXPECT_EQ(c.bytes, Bytes("right/" + c.name));
        EXPECT_FALSE(Present("right/trail"));
        EXPECT_EQ("decoy\n", Bytes("work/trail"));
        ASSERT_EQ(0, ::rename(PathOf("right/" + c.name).c_str(), PathOf("work/" + c.name).c_str()));
        host->PressKey("Ctrl+R");

        GoToEntry(c.shown, size);
        DeleteAtCursor();
        ASSERT_TRUE(Eventually([&] { return !Present("work/" + c.name); })) << host->ScreenText();
        EXPECT_EQ("decoy\n", Bytes("work/trail"));
        ::unlink(PathOf("work/trail").c_str());
    }
}

// F8 of a folder "proj." beside "proj": the one folder goes with what it
// holds, the other stays with its file.
TEST_F(NamesOnDiskTest, F8OfAFolderWithATrailingDotTakesThatFolder) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << kLinuxNames;
    }
    Folder("work/proj.");
    Put("work/proj./inside.txt", "in proj.\n");
    Folder("work/proj");
    Put("work/proj/kept.txt", "kept\n");
    StartPair();
    GoToEntry("proj.", "SUBDIR");
    host->SendKey(KEY_F8);
    Press("Do you wish to delete", KEY_ENTER);
    ASSERT_TRUE(Shows("Type \"YES\"")) << host->ScreenText();
    host->SendText("yes");
    host->SendKey(KEY_ENTER);
    ASSERT_TRUE(Eventually([&] { return !Present("work/proj."); })) << host->ScreenText();
    Settle("Do you wish to delete");
    EXPECT_EQ("kept\n", Bytes("work/proj/kept.txt"));
}

// Item 2: "\xFF.txt" beside the file really named "\xEF\xBF\xBD.txt". The
// rows differ on the screen, and every road takes the file of its row.
TEST_F(NamesOnDiskTest, BytesThatAreNoUtf8ReachTheirOwnFile) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << kLinuxNames;
    }
    const std::string ff = "\xFF.txt";
    const std::string lookalike = kReplacement + ".txt";
    const std::string shownFf = ShownByte(0xFF) + ".txt";
    Put("work/" + ff, "the FF file\n");
    Put("work/" + lookalike, "lookalike\n");
    StartPair();
    ASSERT_TRUE(Shows(shownFf)) << host->ScreenText();
    ASSERT_TRUE(Shows(lookalike)) << host->ScreenText();

    GoToEntry(shownFf, "12");
    ViewShows("the FF file");

    // F4: the file itself, not a question about making it.
    host->SendKey(KEY_F4);
    ASSERT_TRUE(host->WaitFor([](const ScreenModel& s) { return s.RowText(1).rfind("the FF file", 0) == 0; }))
        << host->ScreenText();
    host->SendText("edited ");
    host->PressKey("F2");
    ASSERT_TRUE(Eventually([&] { return Bytes("work/" + ff) == "edited the FF file\n"; })) << host->ScreenText();
    host->SendKey(KEY_ESC);
    ASSERT_TRUE(KeyBarShown()) << host->ScreenText();
    EXPECT_EQ("lookalike\n", Bytes("work/" + lookalike));
    Put("work/" + ff, "the FF file\n");
    host->PressKey("Ctrl+R");

    GoToEntry(shownFf, "12");
    CopyAtCursor(false);
    ASSERT_TRUE(Eventually([&] { return Present("right/" + ff); })) << host->ScreenText();
    EXPECT_EQ("the FF file\n", Bytes("right/" + ff));
    EXPECT_EQ((std::set<std::string>{ff}), Names("right"));

    GoToEntry(shownFf, "12");
    RenameAtCursor("renamed.txt");
    ASSERT_TRUE(Eventually([&] { return Present("work/renamed.txt"); })) << host->ScreenText();
    EXPECT_EQ("the FF file\n", Bytes("work/renamed.txt"));
    EXPECT_EQ("lookalike\n", Bytes("work/" + lookalike));
    ASSERT_EQ(0, ::rename(PathOf("work/renamed.txt").c_str(), PathOf("work/" + ff).c_str()));
    ASSERT_EQ(0, ::unlink(PathOf("right/" + ff).c_str()));
    host->PressKey("Ctrl+R");

    GoToEntry(shownFf, "12");
    CopyAtCursor(true);
    ASSERT_TRUE(Eventually([&] { return !Present("work/" + ff); })) << host->ScreenText();
    EXPECT_EQ("the FF file\n", Bytes("right/" + ff));
    EXPECT_EQ("lookalike\n", Bytes("work/" + lookalike));
    ASSERT_EQ(0, ::rename(PathOf("right/" + ff).c_str(), PathOf("work/" + ff).c_str()));
    host->PressKey("Ctrl+R");

    GoToEntry(shownFf, "12");
    DeleteAtCursor();
    ASSERT_TRUE(Eventually([&] { return !Present("work/" + ff); })) << host->ScreenText();
    EXPECT_EQ("lookalike\n", Bytes("work/" + lookalike));
    Put("work/" + ff, "the FF file\n");
    host->PressKey("Ctrl+R");

    // The macro's name reaches rm as the file's own bytes.
    GoToEntry(shownFf, "12");
    Run("rm !f");
    ASSERT_TRUE(Eventually([&] { return !Present("work/" + ff); })) << host->ScreenText();
    EXPECT_EQ("lookalike\n", Bytes("work/" + lookalike));
}

// F5 of a folder holding "\xFF.txt", "\xFE.txt" and "\xEF\xBF\xBD.txt": all
// three copied byte for byte, nothing asked.
TEST_F(NamesOnDiskTest, AFolderOfUndecodableNamesIsCopiedWhole) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << kLinuxNames;
    }
    const std::vector<std::string> names = {"\xFF.txt", "\xFE.txt", kReplacement + ".txt"};
    Folder("work/mixed");
    for (const std::string& name : names) {
        Put("work/mixed/" + name, "of " + name + "\n");
    }
    StartPair();
    GoTo("mixed");
    CopyAtCursor(false);
    ASSERT_TRUE(Eventually([&] { return Names("right/mixed").size() == 3; })) << host->ScreenText();
    EXPECT_EQ(Names("work/mixed"), Names("right/mixed"));
    for (const std::string& name : names) {
        EXPECT_EQ("of " + name + "\n", Bytes("right/mixed/" + name));
    }
    EXPECT_EQ(std::string::npos, host->ScreenText().find("Overwrite"));
}

// A content search lists exactly the file that holds the text, under its own
// name.
TEST_F(NamesOnDiskTest, AContentSearchListsTheFileThatHoldsTheText) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << kLinuxNames;
    }
    Put("work/\xFF.txt", "a needle here\n");
    Put("work/" + kReplacement + ".txt", "nothing\n");
    Start("FFRootSearch=0\r\n");
    host->SendKey(KEY_ALT_F7);
    ASSERT_TRUE(Shows("File(s) to find:")) << host->ScreenText();
    host->SendText("*.txt");
    host->SendKey(KEY_TAB);
    host->SendText("needle");
    host->SendKey(KEY_ENTER);
    ASSERT_TRUE(Shows("Search Complete:")) << host->ScreenText();
    ASSERT_TRUE(Shows("1 match")) << host->ScreenText();
    EXPECT_GE(RowOf(host->Snapshot(), "T:\\work\\" + ShownByte(0xFF) + ".txt"), 0) << host->ScreenText();
    EXPECT_EQ(RowOf(host->Snapshot(), "T:\\work\\" + kReplacement + ".txt"), -1) << host->ScreenText();
}

// Item 3: "back\slash" beside a folder "back" holding "slash": the name is
// never taken for a path.
TEST_F(NamesOnDiskTest, ABackslashInANameIsNoSeparator) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << kLinuxNames;
    }
    Folder("work/back");
    Put("work/back/slash", "inside back\n");
    Put("work/back\\slash", "backslash name\n");
    StartPair();

    GoToEntry("back\\slash", "15");
    ViewShows("backslash name");
    CopyAtCursor(false);
    ASSERT_TRUE(Eventually([&] { return Present("right/back\\slash"); })) << host->ScreenText();
    EXPECT_EQ("backslash name\n", Bytes("right/back\\slash"));
    EXPECT_EQ((std::set<std::string>{"back\\slash"}), Names("right"));

    GoToEntry("back\\slash", "15");
    DeleteAtCursor();
    ASSERT_TRUE(Eventually([&] { return !Present("work/back\\slash"); })) << host->ScreenText();
    EXPECT_EQ("inside back\n", Bytes("work/back/slash"));
    Put("work/back\\slash", "backslash name\n");
    host->PressKey("Ctrl+R");

    GoToEntry("back\\slash", "15");
    Run("rm !f");
    ASSERT_TRUE(Eventually([&] { return !Present("work/back\\slash"); })) << host->ScreenText();
    EXPECT_EQ("inside back\n", Bytes("work/back/slash"));
}

// Item 4: a folder of the ten names Windows cannot hold is copied, moved and
// deleted whole; the names compared as bytes.
TEST_F(NamesOnDiskTest, AFolderOfNamesWindowsCannotHoldIsCopiedMovedAndDeleted) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << kLinuxNames;
    }
    Folder("work/mail");
    for (const std::string& name : kTenNames) {
        Put("work/mail/" + name, "of " + name + "\n");
    }
    const std::set<std::string> ten(kTenNames.begin(), kTenNames.end());
    ASSERT_EQ(ten, Names("work/mail"));
    StartPair();

    GoTo("mail");
    CopyAtCursor(false);
    ASSERT_TRUE(Eventually([&] { return Names("right/mail").size() == ten.size(); })) << host->ScreenText();
    EXPECT_EQ(ten, Names("right/mail"));
    for (const std::string& name : kTenNames) {
        EXPECT_EQ("of " + name + "\n", Bytes("right/mail/" + name)) << name;
    }
    EXPECT_EQ(ten, Names("work/mail"));

    // Moved into a folder of another name on the same drive, then back.
    Folder("work/moved");
    host->PressKey("Ctrl+R");
    GoTo("mail");
    host->SendKey(KEY_F6);
    ASSERT_TRUE(Shows("Move/Rename")) << host->ScreenText();
    host->SendText("T:\\work\\moved\\");
    host->SendKey(KEY_ENTER);
    ASSERT_TRUE(Eventually([&] { return !Present("work/mail"); })) << host->ScreenText();
    ASSERT_TRUE(PanelsTakeKeysAgain()) << host->ScreenText();
    EXPECT_EQ(ten, Names("work/moved/mail"));

    // And across drives, onto U:\moved.
    host->PressKey("Ctrl+R");
    GoTo("moved");
    CopyAtCursor(true);
    ASSERT_TRUE(Eventually([&] { return !Present("work/moved"); })) << host->ScreenText();
    EXPECT_EQ(ten, Names("right/moved/mail"));
    for (const std::string& name : kTenNames) {
        EXPECT_EQ("of " + name + "\n", Bytes("right/moved/mail/" + name)) << name;
    }

    // F8 of the copy.
    host->PressKey("Tab");
    host->PressKey("Ctrl+R");
    host->PressKey("Tab");
    ASSERT_EQ(0, ::rename(PathOf("right/moved/mail").c_str(), PathOf("work/mail").c_str()));
    host->PressKey("Ctrl+R");
    GoTo("mail");
    host->SendKey(KEY_F8);
    Press("Do you wish to delete", KEY_ENTER);
    ASSERT_TRUE(Shows("Type \"YES\"")) << host->ScreenText();
    host->SendText("yes");
    host->SendKey(KEY_ENTER);
    ASSERT_TRUE(Eventually([&] { return !Present("work/mail"); })) << host->ScreenText();
    EXPECT_EQ(ten, Names("right/mail"));
}

}  // namespace
