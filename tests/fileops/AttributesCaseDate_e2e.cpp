// Ctrl+A, Ctrl+C and the Files menu's date command through the real program:
// attribute bits reaching the file system, case changes down a tree that
// holds a link back up, and last-write times from a typed date.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/fileops/PanelStepsTest.h"

namespace {

using qvhost::ScreenModel;

class AttributesCaseDateTest : public qvtest::PanelStepsTest {
protected:
    // A dialog's Alt letter: the keys sent after it are read after it.
    void AltLetter(char letter) { host->SendKey(KeyAltLetter(letter), letter, ShiftAlt); }

    // The mark in the box of the label ("X", " " or the middle dot of a
    // box in the middle), empty while no box of that label shows.
    static std::string BoxMark(const ScreenModel& screen, const std::string& label) {
        for (int y = 0; y < screen.Rows(); y++) {
            const std::string row = screen.RowText(y);
            const size_t close = row.find("]  " + label);
            const size_t open = close == std::string::npos ? std::string::npos : row.rfind('[', close);
            if (open != std::string::npos) {
                return row.substr(open + 1, close - open - 1);
            }
        }
        return "";
    }

    // Steps a three-state box on by its Alt letter until it shows the mark.
    // Each press is waited for by the box's mark changing, which only the
    // press makes, so no press is sent twice for a slow screen.
    void StepBoxTo(const std::string& label, char letter, const std::string& mark) {
        for (int presses = 0; presses < 3; presses++) {
            std::string before;
            ASSERT_TRUE(host->WaitFor([&](const ScreenModel& s) { return !(before = BoxMark(s, label)).empty(); }))
                << host->ScreenText();
            if (before == mark) {
                return;
            }
            host->SendKey(KeyAltLetter(letter), letter, ShiftAlt);
            ASSERT_TRUE(host->WaitFor([&](const ScreenModel& s) { return BoxMark(s, label) != before; }))
                << host->ScreenText();
        }
        ASSERT_EQ(mark, BoxMark(host->Snapshot(), label)) << host->ScreenText();
    }

    // A command key as the main loop reads it, without a modifier left
    // showing in the key bar.
    void Command(int code) { host->SendKey(code, code < 32 ? code : 0, 0); }

    mode_t Mode(const std::string& name) const {
        struct stat st;
        return lstat(PathOf(name).c_str(), &st) == 0 ? st.st_mode : 0;
    }

    // A time of the day in UTC, as the program runs with TZ=UTC.
    static time_t Utc(int year, int month, int day, int hour, int minute, int second) {
        struct tm when = {};
        when.tm_year = year - 1900;
        when.tm_mon = month - 1;
        when.tm_mday = day;
        when.tm_hour = hour;
        when.tm_min = minute;
        when.tm_sec = second;
        return timegm(&when);
    }

    time_t ModifyTime(const std::string& name) const {
        struct stat st;
        return stat(PathOf(name).c_str(), &st) == 0 ? st.st_mtime : 0;
    }

    // The bits the program keeps in the extended attribute; -1 without one.
    long KeptBits(const std::string& name) const {
        char buffer[32];
        ssize_t n = lgetxattr(PathOf(name).c_str(), "user.quorvane.attrib", buffer, sizeof buffer - 1);
        if (n <= 0) {
            return -1;
        }
        buffer[n] = 0;
        return strtol(buffer, nullptr, 10);
    }

    bool KeepsUserAttributes(const std::string& name) const {
        return lsetxattr(PathOf(name).c_str(), "user.qvprobe", "1", 1, 0) == 0;
    }

    // Compressed switched on where the file system has no compression: the
    // user is told so, naming the entry.
    void CompressionIsRefused(const std::string& name) {
        Command(KEY_CTRL_A);
        ASSERT_TRUE(Shows(" File  Attributes ")) << host->ScreenText();
        AltLetter('c');
        ASSERT_TRUE(Shows("[X]  Compressed")) << host->ScreenText();
        host->PressKey("Enter");
        ASSERT_TRUE(Shows(NoCompression)) << host->ScreenText();
        EXPECT_TRUE(Shows(name)) << host->ScreenText();
        host->PressKey("Enter");
        Settle(NoCompression);
    }

    static constexpr const char* NoCompression = "This file system does not compress files";

    // The settings of the date tests: times typed and told on the 24-hour clock.
    static constexpr const char* DateSettings = "StickyAlt=off\r\nTimeMode=24\r\n";

    // Starts the program with the left panel on a folder of the test's
    // choice (a Windows path) and the right one on T:\work.
    void StartIn(const std::string& left, const std::map<std::string, std::string>& env = {}) {
        ScriptedHost::Options options = Options({"-l", left, "-r", "T:\\work", Ini(DateSettings)});
        for (const auto& item : env) {
            options.env[item.first] = item.second;
        }
        Launch(options);
        ASSERT_TRUE(FirstScreenShown()) << host->ScreenText();
    }

    // Types a whole date and time into the open date dialog (US order, the
    // 24-hour clock) and presses Enter.
    void TypeDate(int year, int month, int day, int hour, int minute, int second) {
        const struct {
            char letter;
            int value;
            int width;
        } fields[] = {{'m', month, 2}, {'d', day, 2},    {'y', year, 4},
                      {'h', hour, 2},  {'i', minute, 2}, {'s', second, 2}};
        for (const auto& field : fields) {
            AltLetter(field.letter);
            char text[8];
            snprintf(text, sizeof text, "%0*d", field.width, field.value);
            host->SendText(text);
        }
        host->PressKey("Enter");
    }

    // What the file system of a folder keeps of a last-write time: set on a
    // probe file there and read back.
    static timespec KeptThere(const std::string& folder, const timespec& wanted) {
        const std::string probe = folder + "/probe";
        close(open(probe.c_str(), O_CREAT | O_WRONLY, 0644));
        const timespec times[2] = {wanted, wanted};
        struct stat st = {};
        if (utimensat(AT_FDCWD, probe.c_str(), times, 0) != 0 || stat(probe.c_str(), &st) != 0) {
            st.st_mtim = timespec{0, 0};
        }
        unlink(probe.c_str());
        return st.st_mtim;
    }

    // A moment in UTC as the program says it with TZ=UTC in US English.
    static std::string UsDateTime(time_t moment) {
        struct tm t = {};
        gmtime_r(&moment, &t);
        char text[48];
        snprintf(text, sizeof text, "%d/%d/%d %02d:%02d:%02d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900, t.tm_hour,
                 t.tm_min, t.tm_sec);
        return text;
    }

    // A folder of a test's own on the RAM disk (tmpfs, which holds every
    // time a file time can name), removed with the fixture.
    struct RamFolder {
        std::string path = "/dev/shm/qvdate-" + std::to_string(getpid());
        RamFolder() { mkdir(path.c_str(), 0755); }
        ~RamFolder() { std::filesystem::remove_all(path); }
        std::string Drive() const {
            std::string windows = "C:" + path;
            for (char& c : windows) {
                c = c == '/' ? '\\' : c;
            }
            return windows;
        }
    };

    // The bits the Linux layer keeps, where the file system keeps user
    // extended attributes (wine keeps its own elsewhere).
    bool ChecksKeptBits(const std::string& name) const { return !qvtest::OnWindowsLeg() && KeepsUserAttributes(name); }

    void FilesMenu(char letter, const std::string& item) {
        host->PressKey("F9");
        ASSERT_TRUE(Shows("    Left    Files    Commands    Options    Right")) << host->ScreenText();
        host->SendText("f");
        ASSERT_TRUE(Shows(item)) << host->ScreenText();
        host->SendText(std::string(1, letter));
    }
};

TEST_F(AttributesCaseDateTest, CtrlAWritesReadOnlyAndHiddenAndReportsCompression) {
    Write("work/ro.txt", "x");
    chmod(PathOf("work/ro.txt").c_str(), 0444);
    Start("StickyAlt=off\r\n");
    GoTo("ro.txt");
    Command(KEY_CTRL_A);
    ASSERT_TRUE(Shows(" File  Attributes ")) << host->ScreenText();
    ASSERT_TRUE(Shows("[X]  Read Only")) << host->ScreenText();
    AltLetter('r');  // Read Only off
    host->PressKey("Enter");
    Settle(" File  Attributes ");
    ASSERT_TRUE(Eventually([&] { return (Mode("work/ro.txt") & S_IWUSR) != 0; })) << host->ScreenText();

    // Compression is a Windows file-system feature: the system's answer
    // shows. What wine's file systems answer is wine's own.
    if (!qvtest::OnWindowsLeg()) {
        CompressionIsRefused("ro.txt");
    }

    Command(KEY_CTRL_A);
    ASSERT_TRUE(Shows(" File  Attributes ")) << host->ScreenText();
    AltLetter('h');  // Hidden on
    ASSERT_TRUE(Shows("[X]  Hidden")) << host->ScreenText();
    host->PressKey("Enter");
    Settle(" File  Attributes ");
    if (ChecksKeptBits("work/ro.txt")) {
        EXPECT_TRUE(Eventually([&] { return (KeptBits("work/ro.txt") & 2) == 2; })) << KeptBits("work/ro.txt");
    }
}

// Compressed and Read Only set on three tagged files where the file system
// has no compression: that is said once for the command, not once a file,
// and every file still takes Read Only.
TEST_F(AttributesCaseDateTest, TaggedCompressionWithoutItIsSaidOnceAndTheOtherAttributesAreSet) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "what wine's file systems answer to compression is wine's own";
    }
    const char* names[] = {"ca.txt", "cb.txt", "cc.txt"};
    for (const char* name : names) {
        Write(std::string("work/") + name, name);
    }
    Start("StickyAlt=off\r\n");
    for (const char* name : names) {
        Tag(name);
    }
    Command(KEY_CTRL_A);
    ASSERT_TRUE(Shows(" File  Attributes ")) << host->ScreenText();
    // A box of tagged entries starts undecided; Alt+letter moves it on to set.
    for (const char* box : {"Read Only", "Compressed"}) {
        StepBoxTo(box, box[0] == 'R' ? 'r' : 'c', "X");
        ASSERT_TRUE(Shows(std::string("[X]  ") + box)) << host->ScreenText();
    }
    host->PressKey("Enter");
    ASSERT_TRUE(Shows(NoCompression)) << host->ScreenText();
    EXPECT_TRUE(Shows("T:\\work\\ca.txt")) << host->ScreenText();
    host->PressKey("Enter");
    // No second message for the next files: the command ends.
    Settle(NoCompression);
    EXPECT_FALSE(Shows(NoCompression, 0)) << host->ScreenText();
    for (const char* name : names) {
        EXPECT_TRUE(Eventually([&] { return (Mode(std::string("work/") + name) & 0222) == 0; })) << name;
    }
}

TEST_F(AttributesCaseDateTest, TaggedAttributesLeaveMiddleBoxesAlone) {
    Write("work/one.txt", "1");
    Write("work/two.txt", "2");
    chmod(PathOf("work/two.txt").c_str(), 0444);
    Start("StickyAlt=off\r\n");
    Tag("one.txt");
    Tag("two.txt");
    Command(KEY_CTRL_A);
    ASSERT_TRUE(Shows(" File  Attributes ")) << host->ScreenText();
    // Archive set for both; Read Only stays in the middle: each keeps its own.
    AltLetter('a');
    ASSERT_TRUE(Shows("[X]  Archive")) << host->ScreenText();
    host->PressKey("Enter");
    Settle(" File  Attributes ");
    if (ChecksKeptBits("work/one.txt")) {
        EXPECT_TRUE(Eventually([&] { return (KeptBits("work/two.txt") & 0x20) == 0x20; })) << host->ScreenText();
        EXPECT_EQ(0x20, KeptBits("work/one.txt") & 0x20);
    }
    EXPECT_NE(0u, Mode("work/one.txt") & S_IWUSR);
    EXPECT_EQ(0u, Mode("work/two.txt") & S_IWUSR);
    chmod(PathOf("work/two.txt").c_str(), 0644);
}

TEST_F(AttributesCaseDateTest, CtrlCRenamesTaggedEntriesAndWalksTreesButNotLinks) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP()
            << "wine's MoveFileW answers success to a rename that changes only the case, and leaves the name as it was";
    }
    Write("work/alpha.txt", "a");
    Write("work/beta.Txt", "b");
    MakeFolder("work/sub");
    MakeFolder("work/sub/deeper");
    Write("work/sub/inner.txt", "i");
    Write("work/sub/deeper/x.txt", "x");
    // Wine shows a POSIX link as what it points to, so only the Linux layer
    // can be asked not to walk through it.
    bool withLink = !qvtest::OnWindowsLeg();
    if (withLink) {
        ASSERT_EQ(0, symlink("..", PathOf("work/sub/up").c_str()));
    }
    Start("StickyAlt=off\r\n");
    Tag("alpha.txt");
    Tag("beta.Txt");
    Tag("sub");
    Command(KEY_CTRL_C);
    ASSERT_TRUE(Shows("Change case of")) << host->ScreenText();
    ASSERT_TRUE(Shows("3 files")) << host->ScreenText();
    AltLetter('u');  // name upper
    AltLetter('e');  // extension unchanged
    AltLetter('r');  // into directories
    host->PressKey("Enter");
    ASSERT_TRUE(Eventually([&] {
        return Exists("work/SUB/DEEPER/X.txt") && Exists("work/ALPHA.txt") && Exists("work/BETA.Txt");
    })) << host->ScreenText();
    Settle("Change case of");
    EXPECT_EQ("a", Read("work/ALPHA.txt"));
    EXPECT_EQ("b", Read("work/BETA.Txt"));
    EXPECT_EQ("i", Read("work/SUB/INNER.txt"));
    if (withLink) {
        // The link is renamed itself and still points where it did.
        char target[16] = {0};
        EXPECT_EQ(2, readlink(PathOf("work/SUB/UP").c_str(), target, sizeof target - 1));
        EXPECT_STREQ("..", target);
    }
    EXPECT_FALSE(Exists("work/alpha.txt"));
}

TEST_F(AttributesCaseDateTest, CtrlCWithChangeFilesOffRenamesOnlyDirectories) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP()
            << "wine's MoveFileW answers success to a rename that changes only the case, and leaves the name as it was";
    }
    Write("work/gamma.txt", "g");
    MakeFolder("work/dir2");
    Write("work/dir2/in2.txt", "n");
    Start("StickyAlt=off\r\n");
    Tag("gamma.txt");
    Tag("dir2");
    Command(KEY_CTRL_C);
    ASSERT_TRUE(Shows("2 files")) << host->ScreenText();
    AltLetter('u');  // name upper
    AltLetter('r');  // into directories
    AltLetter('f');  // files off
    host->PressKey("Enter");
    // The panels are read again once every entry was done.
    ASSERT_TRUE(Shows("DIR2")) << host->ScreenText();
    Settle("Change case of");
    EXPECT_EQ("g", Read("work/gamma.txt"));
    EXPECT_EQ("n", Read("work/DIR2/in2.txt"));
}

TEST_F(AttributesCaseDateTest, CtrlCNeverRenamesOntoANameThatDiffersOnlyInCase) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "wine finds names without regard to case, so it cannot keep x.txt and X.TXT apart";
    }
    Write("work/x.txt", "lower");
    Write("work/X.TXT", "upper");
    Start("StickyAlt=off\r\n");
    // Both tagged from the top: the quick search cannot tell them apart.
    host->SendKey(KEY_HOME);
    host->SendKey(KEY_DOWN);
    host->SendKey(KEY_INSERT);
    host->SendKey(KEY_INSERT);
    ASSERT_TRUE(host->WaitFor([](const ScreenModel& s) { return LeftTagged(s, "x.txt") && LeftTagged(s, "X.TXT"); }))
        << host->ScreenText();
    Command(KEY_CTRL_C);
    ASSERT_TRUE(Shows("2 files")) << host->ScreenText();
    AltLetter('u');
    AltLetter('p');
    host->PressKey("Enter");
    // x.txt cannot become X.TXT: the system's answer, and Skip.
    ASSERT_TRUE(Shows("(183)")) << host->ScreenText();
    host->SendKey('s', 's', 0);
    Settle("(183)");
    EXPECT_EQ("lower", Read("work/x.txt"));
    EXPECT_EQ("upper", Read("work/X.TXT"));
}

TEST_F(AttributesCaseDateTest, DateTimeSetsEveryTaggedFileAndRefusesInvalidDates) {
    Write("work/da.txt", "1");
    Write("work/db.txt", "2");
    Write("work/dc.txt", "3");
    Start("StickyAlt=off\r\n");
    Tag("da.txt");
    Tag("db.txt");
    FilesMenu('t', "File Date/Time");
    ASSERT_TRUE(Shows("Change date of")) << host->ScreenText();
    ASSERT_TRUE(Shows("2 files")) << host->ScreenText();
    // Month, day, year in the US order; February 29 of 2023 does not exist.
    AltLetter('m');
    host->SendText("02");
    AltLetter('d');
    host->SendText("29");
    AltLetter('y');
    host->SendText("2023");
    AltLetter('h');
    host->SendText("10");
    AltLetter('i');
    host->SendText("30");
    AltLetter('s');
    host->SendText("15");
    AltLetter('p');
    host->PressKey("Enter");
    ASSERT_TRUE(Shows("Invalid date")) << host->ScreenText();
    host->PressKey("Enter");
    ASSERT_TRUE(Gone("Invalid date")) << host->ScreenText();
    ASSERT_TRUE(Shows("Change date of")) << host->ScreenText();
    AltLetter('d');
    host->PressKey("Backspace");
    host->SendText("8");
    host->PressKey("Enter");
    Settle("Change date of");
    time_t expected = Utc(2023, 2, 28, 22, 30, 15);
    ASSERT_TRUE(Eventually([&] { return ModifyTime("work/db.txt") == expected; })) << host->ScreenText();
    EXPECT_EQ(expected, ModifyTime("work/da.txt"));
    EXPECT_NE(expected, ModifyTime("work/dc.txt"));
}

TEST_F(AttributesCaseDateTest, DateOfOneFileStartsFromItsTimeOnTheTwelveHourClock) {
    Write("work/one.txt", "1");
    struct tm when = {};
    when.tm_year = 2020 - 1900;
    when.tm_mon = 6;
    when.tm_mday = 4;
    when.tm_hour = 15;
    when.tm_min = 5;
    when.tm_sec = 9;
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = timegm(&when);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(0, utimensat(AT_FDCWD, PathOf("work/one.txt").c_str(), times, 0));
    Start("StickyAlt=off\r\n");
    GoTo("one.txt");
    FilesMenu('t', "File Date/Time");
    ASSERT_TRUE(Shows("Change date of")) << host->ScreenText();
    EXPECT_TRUE(Shows("one.txt")) << host->ScreenText();
    ASSERT_TRUE(Shows("2020")) << host->ScreenText();
    // 15:05 is 3 PM: the PM button is the one set.
    EXPECT_TRUE(Shows("(\u2022) PM")) << host->ScreenText();
    EXPECT_TRUE(Shows("( ) AM")) << host->ScreenText();
    // One minute later: the hour comes back from 3 PM as 15 and the seconds stay.
    AltLetter('i');
    host->SendText("6");
    host->PressKey("Enter");
    Settle("Change date of");
    time_t expected = times[1].tv_sec + 60;
    EXPECT_TRUE(Eventually([&] { return ModifyTime("work/one.txt") == expected; })) << ModifyTime("work/one.txt");
}

// A file's own time, of any year, goes back as it is when OK is pressed
// without a change; a typed year is taken from 1601, where the system's file
// times begin, and one outside says which field and what range.
TEST_F(AttributesCaseDateTest, DateOfOneFileTakesItsOwnTimeBackAndNamesTheFieldOutOfRange) {
    struct timespec times[2];
    const struct {
        const char* name;
        int year;
        long nanoseconds;
    } files[] = {{"aged.txt", 1973, 250000000}, {"older.txt", 1960, 0}};
    for (const auto& f : files) {
        Write(std::string("work/") + f.name, "1");
        times[0].tv_sec = times[1].tv_sec = Utc(f.year, 5, 17, 8, 0, 0);
        times[0].tv_nsec = times[1].tv_nsec = f.nanoseconds;
        ASSERT_EQ(0, utimensat(AT_FDCWD, PathOf(std::string("work/") + f.name).c_str(), times, 0));
    }
    auto modified = [this](const char* name) {
        struct stat st;
        return stat(PathOf(std::string("work/") + name).c_str(), &st) == 0 ? st.st_mtim : timespec{0, 0};
    };
    const timespec before[2] = {modified("aged.txt"), modified("older.txt")};
    Start("StickyAlt=off\r\n");
    for (int i = 0; i < 2; i++) {
        GoTo(files[i].name);
        FilesMenu('t', "File Date/Time");
        ASSERT_TRUE(Shows("Change date of")) << host->ScreenText();
        ASSERT_TRUE(Shows(std::to_string(files[i].year))) << host->ScreenText();
        host->PressKey("Enter");
        Settle("Change date of");
    }
    // Both times as they were, to the fraction of a second.
    for (int i = 0; i < 2; i++) {
        const timespec after = modified(files[i].name);
        EXPECT_EQ(before[i].tv_sec, after.tv_sec) << files[i].name;
        EXPECT_EQ(before[i].tv_nsec, after.tv_nsec) << files[i].name;
    }
    // A year before 1601 is refused with the field and the range named; one
    // before 1980 is set.
    GoTo("aged.txt");
    FilesMenu('t', "File Date/Time");
    ASSERT_TRUE(Shows("Change date of")) << host->ScreenText();
    AltLetter('y');
    host->SendText("1600");
    host->PressKey("Enter");
    ASSERT_TRUE(Shows("Invalid date")) << host->ScreenText();
    EXPECT_TRUE(Shows("Year: 1601 to 9999")) << host->ScreenText();
    host->PressKey("Enter");
    ASSERT_TRUE(Gone("Invalid date")) << host->ScreenText();
    // The year field emptied takes the new year as typed.
    AltLetter('y');
    host->PressKey("End");
    for (int i = 0; i < 4; i++) {
        host->PressKey("Backspace");
    }
    host->SendText("1975");
    host->PressKey("Enter");
    Settle("Change date of");
    const time_t expected = Utc(1975, 5, 17, 8, 0, 0);
    EXPECT_TRUE(Eventually([&] { return modified("aged.txt").tv_sec == expected; })) << modified("aged.txt").tv_sec;
}

// A typed time reaches the file as its file system keeps it. Where it keeps
// another (ext4 holds 1901 to 2446 and clamps the rest), the user is told
// what it kept; 1601-01-01 00:00:00 UTC, which is file time 0, is set (as
// the first moment SetFileTime can set, 100 ns on), never taken for "leave
// the time as it is". What each file system keeps is asked of it first.
TEST_F(AttributesCaseDateTest, ATimeTheFileSystemKeepsOtherwiseIsSaidAndTheFirstMomentOf1601IsSet) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "a Linux file system's clamping of times, reached here through wine's own time conversion";
    }
    const RamFolder ram;
    const struct Case {
        const char* what;
        bool onRam;
        int year, month, day, hour, minute, second;
    } cases[] = {
        {"a year before ext4's first", false, 1700, 6, 15, 0, 0, 0},
        {"a year after ext4's last", false, 9999, 12, 31, 23, 59, 59},
        {"the first moment of 1601 in the temporary folder", false, 1601, 1, 1, 0, 0, 0},
        {"the first moment of 1601 on the RAM disk", true, 1601, 1, 1, 0, 0, 0},
    };
    bool keptAnother = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = c.onRam ? ram.path : PathOf("work");
        const std::string file = folder + "/when.txt";
        close(open(file.c_str(), O_CREAT | O_WRONLY, 0644));
        const time_t seconds = Utc(c.year, c.month, c.day, c.hour, c.minute, c.second);
        const timespec written = {seconds, seconds == Utc(1601, 1, 1, 0, 0, 0) ? 100 : 0};
        const timespec kept = KeptThere(folder, written);
        const bool other = kept.tv_sec != written.tv_sec || kept.tv_nsec != written.tv_nsec;
        keptAnother = keptAnother || other;
        if (c.onRam) {
            StartIn(ram.Drive());
        } else {
            Start(DateSettings);
        }
        GoTo("when.txt");
        FilesMenu('t', "File Date/Time");
        ASSERT_TRUE(Shows("Change date of")) << host->ScreenText();
        TypeDate(c.year, c.month, c.day, c.hour, c.minute, c.second);
        if (other) {
            const std::string told = "The file system kept another time: " + UsDateTime(kept.tv_sec);
            ASSERT_TRUE(Shows(told)) << host->ScreenText();
            EXPECT_TRUE(Shows((c.onRam ? ram.Drive() : std::string("T:\\work")) + "\\when.txt")) << host->ScreenText();
            host->PressKey("Enter");
            Settle(told);
        } else {
            Settle("Change date of");
            EXPECT_FALSE(Shows("kept another time", 0)) << host->ScreenText();
        }
        struct stat st = {};
        EXPECT_TRUE(Eventually([&] {
            return stat(file.c_str(), &st) == 0 && st.st_mtim.tv_sec == kept.tv_sec &&
                   st.st_mtim.tv_nsec == kept.tv_nsec;
        })) << st.st_mtim.tv_sec
            << "." << st.st_mtim.tv_nsec << " for " << kept.tv_sec << "." << kept.tv_nsec;
        host.reset();
        unlink(file.c_str());
    }
    if (!keptAnother) {
        GTEST_SKIP() << "the file systems of " << PathOf("work") << " and /dev/shm held every time tried: "
                     << "none keeps another time to be told of";
    }
}

// East of UTC the first hours of 1 January 1601 come before the first moment
// file times hold: the refusal names that moment in the user's own time (in
// Tokyo the local mean time of the day, as the C library has it), and that
// moment itself is taken.
TEST_F(AttributesCaseDateTest, ADateBeforeTheFirstFileTimeEastOfUtcIsRefusedWithTheLimitInLocalTime) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "wine takes the time zone's rules of 1601 from its own tables, not from TZ";
    }
    if (access("/usr/share/zoneinfo/Asia/Tokyo", R_OK) != 0) {
        GTEST_SKIP() << "no time zone data for Asia/Tokyo";
    }
    const time_t first = Utc(1601, 1, 1, 0, 0, 0);
    struct tm limit = {};
    {
        const char* zone = getenv("TZ");
        const std::string saved = zone != nullptr ? zone : "";
        setenv("TZ", "Asia/Tokyo", 1);
        tzset();
        localtime_r(&first, &limit);
        if (zone != nullptr) {
            setenv("TZ", saved.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    ASSERT_EQ(1601 - 1900, limit.tm_year);
    ASSERT_GE(limit.tm_hour, 3) << "the limit must come after the time refused";
    const RamFolder ram;
    const std::string file = ram.path + "/when.txt";
    close(open(file.c_str(), O_CREAT | O_WRONLY, 0644));
    StartIn(ram.Drive(), {{"TZ", "Asia/Tokyo"}});
    GoTo("when.txt");
    FilesMenu('t', "File Date/Time");
    ASSERT_TRUE(Shows("Change date of")) << host->ScreenText();
    TypeDate(1601, 1, 1, 3, 0, 0);
    ASSERT_TRUE(Shows("Invalid date")) << host->ScreenText();
    char told[64];
    snprintf(told, sizeof told, "Earliest: 1/1/1601 %02d:%02d:%02d", limit.tm_hour, limit.tm_min, limit.tm_sec);
    EXPECT_TRUE(Shows(told)) << host->ScreenText();
    EXPECT_FALSE(Shows("Year: 1601 to 9999", 0)) << host->ScreenText();
    host->PressKey("Enter");
    ASSERT_TRUE(Gone("Invalid date")) << host->ScreenText();
    // The limit itself, typed over the fields as they stand.
    const struct {
        char letter;
        int value;
    } times[] = {{'h', limit.tm_hour}, {'i', limit.tm_min}, {'s', limit.tm_sec}};
    for (const auto& field : times) {
        AltLetter(field.letter);
        host->PressKey("End");
        host->PressKey("Backspace");
        host->PressKey("Backspace");
        char text[8];
        snprintf(text, sizeof text, "%02d", field.value);
        host->SendText(text);
    }
    host->PressKey("Enter");
    Settle("Change date of");
    struct stat st = {};
    EXPECT_TRUE(Eventually([&] { return stat(file.c_str(), &st) == 0 && st.st_mtim.tv_sec == first; }))
        << st.st_mtim.tv_sec << " for " << first;
}

// Ctrl+A with Read Only turned off, the date command and Ctrl+C on entries
// of T:\work: while the dialog is open, T:\work is renamed and a link to a
// folder holding the same names put in its place, or an entry is replaced by
// a link to a read-only canary file. Nothing the links lead to changes: its
// mode, time and name stay, and the user is told (the tagged entries when
// the panel's folder is another than the one listed; a link met; an entry
// under the cursor changed since the dialog showed it). An entry under the
// cursor whose folder moved away is changed in the folder it is in.
TEST_F(AttributesCaseDateTest, AnEntrySwappedForALinkWhileTheDialogIsOpenIsNeverChangedThroughIt) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "wine 8 makes no symbolic link";
    }
    enum Dialog { AttributesDialog, DateDialog, CaseDialog };
    struct Case {
        const char* what;
        Dialog dialog;
        bool tagged;           // a.txt and b.txt tagged, else a.txt under the cursor
        const char* swapped;   // renamed to <swapped>-moved and a link put there
        const char* target;    // what the link leads to
        const char* told;      // the message, or null
    } cases[] = {
        {"attributes of tagged entries, the folder swapped", AttributesDialog, true, "work", "twin",
         "Directory was replaced since it was listed; nothing done"},
        {"attributes of tagged entries, an entry swapped", AttributesDialog, true, "work/a.txt", "canary.txt",
         "Symbolic link: left as it is"},
        {"attributes of the cursor entry, the entry swapped", AttributesDialog, false, "work/a.txt", "canary.txt",
         "Changed since it was listed: left as it is"},
        {"attributes of the cursor entry, the folder swapped", AttributesDialog, false, "work", "twin", nullptr},
        {"date of tagged entries, an entry swapped", DateDialog, true, "work/a.txt", "canary.txt",
         "Symbolic link: left as it is"},
        {"date of the cursor entry, the entry swapped", DateDialog, false, "work/a.txt", "canary.txt",
         "Changed since it was listed: left as it is"},
        {"case of tagged entries, the folder swapped", CaseDialog, true, "work", "twin",
         "Directory was replaced since it was listed; nothing done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* folder : {"work", "twin"}) {
            std::filesystem::create_directories(PathOf(folder));
            for (const char* name : {"a.txt", "b.txt"}) {
                const std::string file = std::string(folder) + "/" + name;
                Write(file, file);
                chmod(PathOf(file).c_str(), 0444);
            }
        }
        Write("canary.txt", "canary");
        chmod(PathOf("canary.txt").c_str(), 0444);
        const std::vector<std::string> twin = TreeState("twin");
        struct stat canary;
        ASSERT_EQ(0, lstat(PathOf("canary.txt").c_str(), &canary));
        Start("StickyAlt=off\r\n");
        if (c.tagged) {
            Tag("a.txt");
            Tag("b.txt");
        } else {
            GoTo("a.txt");
        }
        if (c.dialog == AttributesDialog) {
            Command(KEY_CTRL_A);
            ASSERT_TRUE(Shows(" File  Attributes ")) << host->ScreenText();
            // Read Only off: a box of tagged entries starts in the middle.
            StepBoxTo("Read Only", 'r', " ");
            ASSERT_TRUE(Shows("[ ]  Read Only")) << host->ScreenText();
        } else if (c.dialog == DateDialog) {
            FilesMenu('t', "File Date/Time");
            ASSERT_TRUE(Shows("Change date of")) << host->ScreenText();
            AltLetter('y');
            host->SendText("2001");
        } else {
            Command(KEY_CTRL_C);
            ASSERT_TRUE(Shows("Change case of")) << host->ScreenText();
            AltLetter('u');
        }
        const std::string swapped = c.swapped;
        ASSERT_EQ(0, rename(PathOf(swapped).c_str(), PathOf(swapped + "-moved").c_str()));
        ASSERT_EQ(0, symlink(PathOf(c.target).c_str(), PathOf(swapped).c_str()));
        host->PressKey("Enter");
        if (c.told != nullptr) {
            EXPECT_TRUE(Shows(c.told)) << host->ScreenText();
            host->PressKey("Enter");
            Settle(c.told);
        } else {
            ASSERT_TRUE(PanelsTakeKeysAgain()) << host->ScreenText();
        }
        host.reset();
        EXPECT_EQ(twin, TreeState("twin"));
        struct stat now;
        ASSERT_EQ(0, lstat(PathOf("canary.txt").c_str(), &now));
        EXPECT_EQ(canary.st_mode, now.st_mode);
        EXPECT_EQ(canary.st_mtime, now.st_mtime);
        if (c.dialog == AttributesDialog && !c.tagged && c.told == nullptr) {
            // The cursor entry, in the folder it is in now.
            EXPECT_NE(0u, Mode("work-moved/a.txt") & S_IWUSR);
        }
        std::filesystem::remove(PathOf(swapped));
        for (const char* name : {"work", "work-moved", "twin", "canary.txt"}) {
            std::filesystem::remove_all(PathOf(name));
        }
        MakeFolder("work");
    }
}

}  // namespace
