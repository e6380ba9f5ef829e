// Text as a Linux user keeps it, in the real program under the scripted
// host: UTF-8 where the locale is UTF-8 (plain and new files, text that is
// UTF-8 only past the first look), 8-bit text kept byte for byte, new files
// with LF line ends, and changed text kept beside the file when the program
// is ended under the editor.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/support/ProgramTest.h"

namespace {

const char KeptNotice[] = "The unsaved text of the editor was kept in";

class TextEncodingsE2E : public qvtest::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        if (qvtest::OnWindowsLeg())
            GTEST_SKIP() << "Windows takes its code pages and line ends from the system, not from LANG";
    }
    // The program with -e on a file of T:, in the given locale.
    void Edit(const std::string& name, const std::string& locale = "C.UTF-8") {
        ScriptedHost::Options options = Options({"-e", "T:\\" + name});
        options.env["LANG"] = locale;
        options.env["LC_ALL"] = "";
        options.env["LC_CTYPE"] = "";
        Launch(options);
    }
    void StartInUtf8() { Start("", {{"LANG", "C.UTF-8"}, {"LC_ALL", ""}, {"LC_CTYPE", ""}}); }
    bool EditorShows(const std::string& name) {
        return host->WaitFor([&](const ScreenModel& s) {
            return s.RowText(0).find("Edit: ") == 0 && s.RowText(0).find(name) != std::string::npos &&
                   s.RowText(s.Rows() - 1).find("8Rplace") != std::string::npos;
        });
    }
    bool StatusHas(const std::string& text) {
        return host->WaitFor([&](const ScreenModel& s) { return s.RowText(0).find(text) != std::string::npos; });
    }
    bool SaveAndWaitFor(const std::string& name, const std::string& bytes) {
        host->PressKey("F2");
        return Eventually([&] { return Read(name) == bytes; });
    }
    // Panels on T:\work holding one file: the cursor onto it. The key the
    // test sends next is read after this one.
    void CursorOnTheFile() { host->PressKey("Down"); }
};

TEST_F(TextEncodingsE2E, TypedTextInAnAsciiFileIsSavedAsUtf8) {
    Write("work/app.conf", "[server]\nport = 8080\n");
    StartInUtf8();
    CursorOnTheFile();
    host->PressKey("F4");
    ASSERT_TRUE(EditorShows("app.conf")) << host->ScreenText();
    ASSERT_TRUE(StatusHas("UTF-8")) << host->ScreenText();
    host->PressKey("Down");
    host->PressKey("End");
    host->SendText(" caf\u00e9");
    ASSERT_TRUE(SaveAndWaitFor("work/app.conf", "[server]\nport = 8080 caf\xc3\xa9\n")) << Read("work/app.conf");
    host->PressKey("Esc");
    ASSERT_TRUE(KeyBarShown()) << host->ScreenText();
}

TEST_F(TextEncodingsE2E, Utf8PastTheFirstLookIsShownAndKeptAsUtf8) {
    std::string text;
    for (int i = 0; i < 3000; i++)
        text += "plain ASCII line\n";
    text += "na\xc3\xafve caf\xc3\xa9\n";
    Write("work/late.txt", text);
    StartInUtf8();
    CursorOnTheFile();
    host->PressKey("F3");
    ASSERT_TRUE(host->WaitFor([](const ScreenModel& s) { return s.RowText(0).rfind("View: ", 0) == 0; }));
    host->PressKey("End");
    ASSERT_TRUE(Shows("na\u00efve caf\u00e9")) << host->ScreenText();
    EXPECT_EQ(host->ScreenText().find("na\u00c3"), std::string::npos) << host->ScreenText();
    host->PressKey("Esc");
    ASSERT_TRUE(KeyBarShown()) << host->ScreenText();

    host->PressKey("F4");
    ASSERT_TRUE(EditorShows("late.txt")) << host->ScreenText();
    ASSERT_TRUE(StatusHas("UTF-8")) << host->ScreenText();
    host->PressKey("Ctrl+End");
    ASSERT_TRUE(Shows("na\u00efve caf\u00e9")) << host->ScreenText();
    host->PressKey("Ctrl+PgUp");
    ASSERT_TRUE(StatusHas("Line 1 ")) << host->ScreenText();
    host->SendText("\u00f1\u20ac");
    ASSERT_TRUE(SaveAndWaitFor("work/late.txt", "\xc3\xb1\xe2\x82\xac" + text)) << Read("work/late.txt").substr(0, 40);
    host->PressKey("Esc");
    ASSERT_TRUE(KeyBarShown()) << host->ScreenText();
}

TEST_F(TextEncodingsE2E, Latin1TextKeepsEveryByte) {
    const std::string rest = "\x81\x9d \x8d\x8f\x90\r\nlast line";
    const std::string latin = "caf\xe9\n" + rest;
    Write("latin.txt", latin);
    Edit("latin.txt");
    ASSERT_TRUE(EditorShows("latin.txt")) << host->ScreenText();
    ASSERT_TRUE(StatusHas("CP1252")) << host->ScreenText();
    EXPECT_NE(host->Snapshot().RowText(1).find("caf\u00e9"), std::string::npos) << host->ScreenText();
    // Saved unchanged: the same bytes (read once the key after F2 shows).
    host->PressKey("F2");
    host->PressKey("End");
    ASSERT_TRUE(StatusHas("Col 5")) << host->ScreenText();
    EXPECT_EQ(Read("latin.txt"), latin);
    // An edit of the first line changes that line's bytes alone.
    host->SendText("s");
    ASSERT_TRUE(SaveAndWaitFor("latin.txt", "caf\xe9s\n" + rest)) << Read("latin.txt");
    host->PressKey("Esc");
    EXPECT_EQ(host->WaitExit(), 0);
}

// UTF-8 in the first look and Latin-1 further on: the whole file is 8-bit
// text, never part of it UTF-8 and part 1252, and it is saved as it was.
TEST_F(TextEncodingsE2E, TextThatTurnsOutNotToBeUtf8IsReadWholeInThe8BitPage) {
    std::string text = "caf\xc3\xa9\n";
    for (int i = 0; i < 3000; i++)
        text += "plain ASCII line\n";
    text += "caf\xe9\n";
    Write("mixed.txt", text);
    Edit("mixed.txt");
    ASSERT_TRUE(EditorShows("mixed.txt")) << host->ScreenText();
    ASSERT_TRUE(StatusHas("CP1252")) << host->ScreenText();
    EXPECT_NE(host->Snapshot().RowText(1).find("caf\u00c3\u00a9"), std::string::npos) << host->ScreenText();
    host->PressKey("Ctrl+PgDn");
    ASSERT_TRUE(Shows("caf\u00e9")) << host->ScreenText();
    host->PressKey("Ctrl+PgUp");
    host->SendText("x");
    host->PressKey("Backspace");
    host->PressKey("F2");
    // Read once the key after F2 shows: the save before it is done.
    host->PressKey("End");
    ASSERT_TRUE(StatusHas("Col 6")) << host->ScreenText();
    EXPECT_EQ(Read("mixed.txt"), text);
    host->PressKey("Esc");
    EXPECT_EQ(host->WaitExit(), 0);
}

TEST_F(TextEncodingsE2E, MalformedUtf8InAUtf8FileIsKept) {
    // The mark says UTF-8; the stray bytes stay as they were.
    const std::string text =
        "\xef\xbb\xbf"
        "caf\xc3\xa9 \xe9\x80\nend\n";
    Write("marked.txt", text);
    Edit("marked.txt");
    ASSERT_TRUE(EditorShows("marked.txt")) << host->ScreenText();
    ASSERT_TRUE(StatusHas("UTF-8")) << host->ScreenText();
    host->PressKey("Down");
    host->SendText("x");
    ASSERT_TRUE(SaveAndWaitFor("marked.txt",
                               "\xef\xbb\xbf"
                               "caf\xc3\xa9 \xe9\x80\nxend\n"))
        << Read("marked.txt");
    host->PressKey("Esc");
    EXPECT_EQ(host->WaitExit(), 0);
}

TEST_F(TextEncodingsE2E, ANewScriptHasLineFeedsAndRuns) {
    StartInUtf8();
    host->PressKey("Shift+F4");
    ASSERT_TRUE(Shows("Edit the file:")) << host->ScreenText();
    for (int i = 0; i < 4; i++)
        host->PressKey("Backspace");
    host->SendText("new.sh");
    host->PressKey("Enter");
    ASSERT_TRUE(Shows("File does not exist, Create?")) << host->ScreenText();
    host->PressKey("Enter");
    ASSERT_TRUE(EditorShows("new.sh")) << host->ScreenText();
    ASSERT_TRUE(StatusHas("UTF-8")) << host->ScreenText();
    host->SendText("echo one");
    host->PressKey("Enter");
    host->SendText("echo caf\u00e9");
    host->PressKey("Enter");
    ASSERT_TRUE(SaveAndWaitFor("work/new.sh", "echo one\necho caf\xc3\xa9\n")) << Read("work/new.sh");
    host->PressKey("Esc");
    // The key bar may still show the Shift labels of Shift+F4.
    ASSERT_TRUE(Shows("T:\\work>")) << host->ScreenText();

    FILE* run = popen(("sh '" + PathOf("work/new.sh") + "'").c_str(), "r");
    ASSERT_NE(run, nullptr);
    std::string output;
    char chunk[256];
    while (fgets(chunk, sizeof chunk, run))
        output += chunk;
    EXPECT_EQ(pclose(run), 0);
    EXPECT_EQ(output, "one\ncaf\xc3\xa9\n");
}

TEST_F(TextEncodingsE2E, AsciiOpensInTheCodePageOfTheLocale) {
    struct Case {
        const char* locale;
        const char* status;
    } cases[] = {{"C", "CP1252"}, {"POSIX", "CP1252"}, {"C.UTF-8", "UTF-8"}, {"en_US.UTF-8", "UTF-8"}};
    Write("plain.txt", "plain text\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        Edit("plain.txt", c.locale);
        ASSERT_TRUE(EditorShows("plain.txt")) << host->ScreenText();
        EXPECT_TRUE(StatusHas(c.status)) << host->ScreenText();
        host->PressKey("Esc");
        EXPECT_EQ(host->WaitExit(), 0);
    }
}

TEST_F(TextEncodingsE2E, ChangedTextIsKeptBesideTheFileWhenTheProgramIsEnded) {
    struct Case {
        const char* what;
        int signo;  // 0: the host closes the input
    } cases[] = {{"closed input", 0}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("notes.txt", "first\nsecond\n");
        Edit("notes.txt");
        ASSERT_TRUE(EditorShows("notes.txt")) << host->ScreenText();
        host->SendText("draft ");
        ASSERT_TRUE(StatusHas("Col 7")) << host->ScreenText();
        if (c.signo == 0) {
            host->CloseInput();
            host->WaitExit();
        } else {
            ASSERT_EQ(kill(host->Pid(), c.signo), 0);
            EXPECT_EQ(host->WaitExit(15000), 4);
        }
        EXPECT_EQ(Read("notes.txt"), "first\nsecond\n");
        ASSERT_TRUE(Exists("notes.txt.save"));
        EXPECT_EQ(Read("notes.txt.save"), "draft first\nsecond\n");

        // The next start says where the text is, once.
        Edit("notes.txt");
        ASSERT_TRUE(Shows(KeptNotice)) << host->ScreenText();
        EXPECT_TRUE(Shows("notes.txt.save")) << host->ScreenText();
        host->PressKey("Enter");
        ASSERT_TRUE(EditorShows("notes.txt")) << host->ScreenText();
        host->PressKey("Esc");
        EXPECT_EQ(host->WaitExit(), 0);
        Edit("notes.txt");
        ASSERT_TRUE(EditorShows("notes.txt")) << host->ScreenText();
        EXPECT_EQ(host->ScreenText().find(KeptNotice), std::string::npos);
        host->PressKey("Esc");
        EXPECT_EQ(host->WaitExit(), 0);
        ASSERT_EQ(remove(PathOf("notes.txt.save").c_str()), 0);
    }

    // Unchanged text leaves nothing behind.
    Edit("notes.txt");
    ASSERT_TRUE(EditorShows("notes.txt")) << host->ScreenText();
    ASSERT_EQ(kill(host->Pid(), SIGTERM), 0);
    EXPECT_EQ(host->WaitExit(15000), 4);
    EXPECT_FALSE(Exists("notes.txt.save"));
}

// The list of kept texts is read only as the plain file it is, in the data
// folder: a link put at its name is no list, so nothing that it leads to is
// shown as a kept text, and the link and its target both stay.
TEST_F(TextEncodingsE2E, AListOfKeptTextsThatIsALinkIsNotReadThrough) {
    Write("notes.txt", "first\n");
    MakeFolder("appdata/Quorvane");
    Write("elsewhere.txt", "T:\\not a kept text\n");
    ASSERT_EQ(0, symlink(PathOf("elsewhere.txt").c_str(), PathOf("appdata/Quorvane/unsaved.lst").c_str()));
    Edit("notes.txt");
    ASSERT_TRUE(EditorShows("notes.txt")) << host->ScreenText();
    EXPECT_EQ(host->ScreenText().find(KeptNotice), std::string::npos) << host->ScreenText();
    host->PressKey("Esc");
    EXPECT_EQ(host->WaitExit(), 0);
    EXPECT_EQ("T:\\not a kept text\n", Read("elsewhere.txt"));
    struct stat link;
    EXPECT_EQ(0, lstat(PathOf("appdata/Quorvane/unsaved.lst").c_str(), &link));
    EXPECT_TRUE(S_ISLNK(link.st_mode));
}

// A new file is changed text from its first typed character: ended before
// it was ever saved, the program keeps that text beside where it was to go.
TEST_F(TextEncodingsE2E, TheTextOfANewFileIsKeptWhenTheProgramIsEnded) {
    struct Case {
        const char* what;
        int signo;  // 0: the host closes the input
    } cases[] = {{"closed input", 0}, {"SIGTERM", SIGTERM}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Edit("new.txt");
        ASSERT_TRUE(Shows("File does not exist, Create?")) << host->ScreenText();
        host->PressKey("Enter");
        ASSERT_TRUE(EditorShows("new.txt")) << host->ScreenText();
        host->SendText("typed line");
        ASSERT_TRUE(StatusHas("Col 11")) << host->ScreenText();
        if (c.signo == 0) {
            host->CloseInput();
            host->WaitExit();
        } else {
            ASSERT_EQ(kill(host->Pid(), c.signo), 0);
            EXPECT_EQ(host->WaitExit(15000), 4);
        }
        EXPECT_FALSE(Exists("new.txt"));
        ASSERT_TRUE(Exists("new.txt.save"));
        EXPECT_EQ(Read("new.txt.save"), "typed line");

        // The next start says where the text is, and the file is still new.
        Edit("new.txt");
        ASSERT_TRUE(Shows(KeptNotice)) << host->ScreenText();
        EXPECT_TRUE(Shows("new.txt.save")) << host->ScreenText();
        host->PressKey("Enter");
        ASSERT_TRUE(Shows("File does not exist, Create?")) << host->ScreenText();
        host->PressKey("Esc");
        EXPECT_EQ(host->WaitExit(), 0);
        ASSERT_EQ(remove(PathOf("new.txt.save").c_str()), 0);
    }
}

// "TextCodePage" set to UTF-8 names no 8-bit page: text that is not UTF-8 is
// still read in the system's 8-bit page, whatever the locale.
TEST_F(TextEncodingsE2E, TextCodePageUtf8KeepsThe8BitFallbackForLatin1Text) {
    Write("latin.txt", "caf\xe9 cr\xe8me\n");
    for (const char* locale : {"C.UTF-8", "C"}) {
        SCOPED_TRACE(locale);
        ScriptedHost::Options options = Options({Ini("TextCodePage=65001\r\n"), "-e", "T:\\latin.txt"});
        options.env["LANG"] = locale;
        options.env["LC_ALL"] = "";
        options.env["LC_CTYPE"] = "";
        Launch(options);
        ASSERT_TRUE(EditorShows("latin.txt")) << host->ScreenText();
        EXPECT_TRUE(StatusHas("CP1252")) << host->ScreenText();
        EXPECT_EQ(host->Snapshot().RowText(1).rfind("caf\u00e9 cr\u00e8me", 0), 0u) << host->ScreenText();
        host->PressKey("Esc");
        EXPECT_EQ(host->WaitExit(), 0);
        EXPECT_EQ(Read("latin.txt"), "caf\xe9 cr\xe8me\n");
    }
}

TEST_F(TextEncodingsE2E, KeptTextGoesToTheDataFolderWhenTheFilesFolderTakesNoFile) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into a folder without write permission";
    MakeFolder("locked");
    Write("locked/notes.txt", "text\n");
    Edit("locked\\notes.txt");
    ASSERT_TRUE(EditorShows("notes.txt")) << host->ScreenText();
    ASSERT_EQ(chmod(PathOf("locked").c_str(), 0555), 0);
    host->SendText("more ");
    ASSERT_TRUE(StatusHas("Col 6")) << host->ScreenText();
    ASSERT_EQ(kill(host->Pid(), SIGTERM), 0);
    EXPECT_EQ(host->WaitExit(15000), 4);
    chmod(PathOf("locked").c_str(), 0755);
    EXPECT_FALSE(Exists("locked/notes.txt.save"));
    EXPECT_EQ(Read("appdata/Quorvane/notes.txt.save"), "more text\n");
    EXPECT_EQ(Read("locked/notes.txt"), "text\n");
}

}  // namespace
