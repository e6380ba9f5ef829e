// The internal editor in the real program under the scripted host: creating,
// typing and saving, files kept byte for byte, permissions, read-only and
// changed-on-disk prompts, replace with undo, leaving with unsaved changes,
// Save As, the state kept between runs, and the ways the program reaches it.
#include <gtest/gtest.h>

#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "console/KeyCodes.h"
#include "console/MenuCodes.h"
#include "tests/platform/PosixAclValue.h"
#include "tests/support/ProgramTest.h"

namespace {

class EditorE2E : public qvtest::ProgramTest {
protected:
    // Starts the program with -e on a file of T:.
    void Edit(const std::string& name) { Launch(Options({"-e", "T:\\" + name})); }
    // The same in a locale of the test's choice: "C" makes 1252 the text code
    // page on Linux, as it is on Windows in English.
    void EditInLocale(const std::string& name, const std::string& locale) {
        ScriptedHost::Options options = Options({"-e", "T:\\" + name});
        options.env["LANG"] = locale;
        options.env["LC_ALL"] = "";
        options.env["LC_CTYPE"] = "";
        Launch(options);
    }

    bool EditorShows(const std::string& name) {
        return host->WaitFor([&](const ScreenModel& s) {
            return s.RowText(0).rfind("Edit: T:\\" + name, 0) == 0 &&
                   s.RowText(s.Rows() - 1).find("8Rplace") != std::string::npos;
        });
    }
    bool StatusHas(const std::string& text) {
        return host->WaitFor([&](const ScreenModel& s) { return s.RowText(0).find(text) != std::string::npos; });
    }
    bool Modified() { return EditorMarksChanged(host->Snapshot()); }
    bool WaitModified(bool wanted) {
        return Eventually([&] { return Modified() == wanted; });
    }
    void Undo() { host->SendKey(KEY_ALT_BACKSPACE, 0, 1); }
    // An undo that has something to take back moves the cursor to the change
    // or takes it back: the screen (its rows or the cursor) differs from the
    // one before the key once the undo was taken.
    bool UndoTaken() {
        return host->WaitForChange([&] { Undo(); });
    }
    // The file has no write bits again (the attribute comes back right
    // after the rename).
    bool ReadOnlyAgain(const std::string& name) {
        return Eventually([&] {
            struct stat after;
            return stat(PathOf(name).c_str(), &after) == 0 && (after.st_mode & 0222) == 0;
        });
    }
    // F3, and the name typed over the one the Save As dialog holds.
    void SaveAs(const std::string& name) {
        host->PressKey("F3");
        ASSERT_TRUE(Shows("Save As")) << host->ScreenText();
        // The name field has the focus and holds the path.
        for (int i = 0; i < 20; i++)
            host->PressKey("Backspace");
        host->SendText(name);
        host->PressKey("Enter");
    }
    // Puts the file's modification time the given seconds away from now:
    // two writes of a test are told apart by their times whatever the
    // clock's step, with no pause between them.
    void MoveTime(const std::string& name, int seconds) {
        struct timespec times[2];
        ASSERT_EQ(0, clock_gettime(CLOCK_REALTIME, &times[0]));
        times[0].tv_sec += seconds;
        times[1] = times[0];
        ASSERT_EQ(0, utimensat(AT_FDCWD, PathOf(name).c_str(), times, 0)) << name;
    }
    // Saves and waits until the file holds the text.
    bool SaveAndWaitFor(const std::string& name, const std::string& bytes) {
        host->PressKey("F2");
        return Eventually([&] { return Read(name) == bytes; });
    }
};

TEST_F(EditorE2E, NewFileIsCreatedTypedAndSaved) {
    Edit("new.txt");
    ASSERT_TRUE(Shows("File does not exist, Create?")) << host->ScreenText();
    host->PressKey("Enter");
    ASSERT_TRUE(EditorShows("new.txt")) << host->ScreenText();
    host->SendText("abc");
    ASSERT_TRUE(StatusHas("Col 4")) << host->ScreenText();
    std::string status = host->Snapshot().RowText(0);
    EXPECT_NE(status.find("Line 1"), std::string::npos) << status;
    EXPECT_TRUE(Modified()) << status;
    EXPECT_EQ(host->Snapshot().RowText(1).substr(0, 3), "abc");
    EXPECT_FALSE(Exists("new.txt"));
    ASSERT_TRUE(SaveAndWaitFor("new.txt", "abc"));
    EXPECT_TRUE(WaitModified(false)) << host->Snapshot().RowText(0);
    host->PressKey("Esc");
    EXPECT_EQ(host->WaitExit(), 0);
    EXPECT_EQ(Read("new.txt"), "abc");
}

TEST_F(EditorE2E, CancelledCreationWritesNothing) {
    Edit("none.txt");
    ASSERT_TRUE(Shows("File does not exist, Create?"));
    host->PressKey("Esc");
    EXPECT_EQ(host->WaitExit(), 0);
    EXPECT_FALSE(Exists("none.txt"));
}

TEST_F(EditorE2E, MixedLineEndsSurviveAnEditThatIsTakenBack) {
    Write("mixed.txt", "a\r\nb\nc");
    Edit("mixed.txt");
    ASSERT_TRUE(EditorShows("mixed.txt")) << host->ScreenText();
    host->SendText("x");
    ASSERT_TRUE(StatusHas("Col 2"));
    host->PressKey("Backspace");
    ASSERT_TRUE(StatusHas("Col 1"));
    host->PressKey("F2");
    ASSERT_TRUE(WaitModified(false)) << host->ScreenText();
    host->PressKey("Esc");
    EXPECT_EQ(host->WaitExit(), 0);
    EXPECT_EQ(Read("mixed.txt"), "a\r\nb\nc");
}

// Enter on the last line, which has no line end, gives it the line end of the
// line above; on the only line, the file's line end, or the system's when
// the file's ends are mixed.
TEST_F(EditorE2E, EnterOnTheLastLineTakesTheLineEndAboveOrTheFilesOrTheSystems) {
    const std::string system = qvtest::OnWindowsLeg() ? "\r\n" : "\n";
    struct Case {
        const char* what;
        std::string bytes;
        int removed;  // lines taken away with Ctrl+Y first
        std::string saved;
    } cases[] = {
        {"mixed, the only line", "a\r\nb\nc", 2, "c" + system + "d"},
        {"CR LF, the only line", "a\r\nb\r\nc", 2, "c\r\nd"},
        {"mixed, below LF", "a\r\nb\nc", 0, "a\r\nb\nc\nd"},
        {"mixed, below CR LF", "a\nb\r\nc", 0, "a\nb\r\nc\r\nd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("ends.txt", c.bytes);
        Edit("ends.txt");
        ASSERT_TRUE(EditorShows("ends.txt")) << host->ScreenText();
        if (c.removed > 0) {
            for (int i = 0; i < c.removed; i++)
                host->PressKey("Ctrl+Y");
            ASSERT_TRUE(host->WaitFor([](const ScreenModel& s) { return s.RowText(1).rfind("c ", 0) == 0; }))
                << host->ScreenText();
        }
        host->PressKey("Ctrl+PgDn");
        host->PressKey("End");
        host->PressKey("Enter");
        host->SendText("d");
        ASSERT_TRUE(SaveAndWaitFor("ends.txt", c.saved)) << Read("ends.txt");
        host->PressKey("Esc");
        EXPECT_EQ(host->WaitExit(), 0);
    }
}

TEST_F(EditorE2E, SavingKeepsPermissionsAndTheFileIsReplacedWhole) {
    Write("perm.txt", "one\n");
    ASSERT_EQ(chmod(PathOf("perm.txt").c_str(), 0640), 0);
    struct stat before;
    ASSERT_EQ(stat(PathOf("perm.txt").c_str(), &before), 0);
    Edit("perm.txt");
    ASSERT_TRUE(EditorShows("perm.txt"));
    host->SendText("z");
    ASSERT_TRUE(SaveAndWaitFor("perm.txt", "zone\n"));
    struct stat after;
    ASSERT_EQ(stat(PathOf("perm.txt").c_str(), &after), 0);
    if (!qvtest::OnWindowsLeg()) {
        // (The Windows build keeps attributes; wine gives its files modes of its own.)
        EXPECT_EQ(after.st_mode & 07777, 0640u);
    }
    // A new file took the old one's place: nothing was written into the old.
    EXPECT_NE(after.st_ino, before.st_ino);
    host->PressKey("Esc");
    EXPECT_EQ(host->WaitExit(), 0);
    // No temporary file stays beside it.
    for (const auto& entry : std::filesystem::directory_iterator(PathOf("."))) {
        EXPECT_EQ(entry.path().filename().string().find("perm.txt."), std::string::npos) << entry.path();
    }
}

// A file the user may write in a folder that takes no new file (mode 555) is
// saved as other editors save it: in place, after a checked copy of its old
// contents, which goes once the text is written, and which a write that
// fails puts back. Root writes into any folder, so a test running as root
// runs the program as "nobody".
class LockedFolderE2E : public EditorE2E {
protected:
    void SetUp() override {
        EditorE2E::SetUp();
        if (qvtest::OnWindowsLeg())
            GTEST_SKIP() << "permissions of Linux folders";
        if (getuid() == 0 && access("/usr/bin/setpriv", X_OK) != 0)
            GTEST_SKIP() << "root writes into any folder, and the program cannot be run as another user here";
        MakeFolder("locked");
        Write("locked/notes.txt", "old text\n");
        for (const char* folder : {"", "/appdata"})
            ASSERT_EQ(chmod((Root() + folder).c_str(), 0777), 0) << folder;
        if (getuid() == 0) {
            ASSERT_EQ(chown(File().c_str(), 65534, 65534), 0);
        }
        ASSERT_EQ(chmod(File().c_str(), 0644), 0);
        ASSERT_EQ(chmod(PathOf("locked").c_str(), 0555), 0);
        ASSERT_EQ(stat(File().c_str(), &before), 0);
    }
    void TearDown() override {
        chmod(PathOf("locked").c_str(), 0755);
        EditorE2E::TearDown();
    }
    std::string File() const { return PathOf("locked/notes.txt"); }
    // The editor on the file; with a limit, no file of the program grows
    // past that many bytes (the shell's blocks are 512 bytes).
    void EditTheFile(int limitBlocks = 0) {
        ScriptedHost::Options options = Options({"-e", "T:\\locked\\notes.txt"});
        qvtest::RunWithoutPrivileges(options);
        if (limitBlocks > 0) {
            std::vector<std::string> args = {
                "-c", "trap '' XFSZ; ulimit -f " + std::to_string(limitBlocks) + "; exec \"$@\"", "sh",
                options.program.empty() ? std::string(std::getenv("QV_BINARY_DIR")) + "/bin/quorvane"
                                        : options.program};
            args.insert(args.end(), options.args.begin(), options.args.end());
            options.args = args;
            options.program = "/bin/sh";
        }
        Launch(options);
        ASSERT_TRUE(EditorShows("locked\\notes.txt")) << host->ScreenText();
    }
    // Nothing stays beside the file, nor in the data folder.
    void NothingLeftBehind() {
        ASSERT_EQ(chmod(PathOf("locked").c_str(), 0755), 0);
        for (const char* folder : {"locked", "appdata", "appdata/Quorvane"}) {
            if (!Exists(folder))
                continue;
            const bool beside = std::string(folder) == "locked";
            for (const auto& entry : std::filesystem::directory_iterator(PathOf(folder))) {
                const std::string name = entry.path().filename().string();
                EXPECT_TRUE(beside ? name == "notes.txt" : name.find("notes.txt") == std::string::npos) << entry.path();
            }
        }
        struct stat after;
        ASSERT_EQ(stat(File().c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode & 07777, 0644u);
    }

    struct stat before;
};

TEST_F(LockedFolderE2E, TheFileIsSavedInPlace) {
    EditTheFile();
    host->SendText("new ");
    ASSERT_TRUE(SaveAndWaitFor("locked/notes.txt", "new old text\n")) << host->ScreenText();
    EXPECT_TRUE(WaitModified(false)) << host->ScreenText();
    EXPECT_EQ(host->ScreenText().find("Error writing"), std::string::npos) << host->ScreenText();
    // Once more, shorter: the file ends where the text ends.
    host->PressKey("Ctrl+Y");
    host->SendText("x");
    ASSERT_TRUE(SaveAndWaitFor("locked/notes.txt", "x")) << host->ScreenText();
    EXPECT_TRUE(WaitModified(false)) << host->ScreenText();
    host->PressKey("Esc");
    EXPECT_EQ(host->WaitExit(), 0);
    NothingLeftBehind();
    EXPECT_EQ(Read("locked/notes.txt"), "x");
}

// The text outgrows what the file may hold (a file size limit of 1 KiB): the
// write fails half-way, the old contents are put back, and the text stays in
// the editor.
TEST_F(LockedFolderE2E, AWriteThatFailsLeavesTheOldFileWhole) {
    EditTheFile(2);
    host->SendText(std::string(1500, 'z'));
    ASSERT_TRUE(StatusHas("Col 1501")) << host->ScreenText();
    host->PressKey("F2");
    ASSERT_TRUE(Shows("Error writing text file")) << host->ScreenText();
    EXPECT_EQ(Read("locked/notes.txt"), "old text\n");
    host->PressKey("Enter");
    ASSERT_TRUE(Gone("Error writing text file")) << host->ScreenText();
    EXPECT_TRUE(Modified());
    host->PressKey("Esc");
    ASSERT_TRUE(Shows("There are unsaved changes")) << host->ScreenText();
    host->PressKey("d");
    EXPECT_EQ(host->WaitExit(), 0);
    NothingLeftBehind();
    EXPECT_EQ(Read("locked/notes.txt"), "old text\n");
}

TEST_F(EditorE2E, SavingThroughASymbolicLinkReplacesTheTargetAndKeepsTheLink) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "wine 8 shows a Linux symbolic link as a reparse point it cannot follow";
    }
    Write("target.txt", "t\n");
    // The link is younger than its target: its own time must not count as a
    // change of the file.
    MoveTime("target.txt", -100);
    ASSERT_EQ(symlink("target.txt", PathOf("link.txt").c_str()), 0);
    Edit("link.txt");
    ASSERT_TRUE(EditorShows("link.txt"));
    host->SendText("x");
    ASSERT_TRUE(SaveAndWaitFor("target.txt", "xt\n"));
    struct stat link;
    ASSERT_EQ(lstat(PathOf("link.txt").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    host->PressKey("Esc");
    EXPECT_EQ(host->WaitExit(), 0);

    // A read-only target: the question, then the target is written and is
    // read-only again; the link stays a link.
    ASSERT_EQ(chmod(PathOf("target.txt").c_str(), 0444), 0);
    Edit("link.txt");
    ASSERT_TRUE(EditorShows("link.txt"));
    host->SendText("y");
    host->PressKey("F2");
    ASSERT_TRUE(Shows("File is Read Only, override?")) << host->ScreenText();
    host->PressKey("Enter");
    ASSERT_TRUE(Eventually([&] { return Read("target.txt") == "yxt\n"; })) << host->ScreenText();
    EXPECT_TRUE(ReadOnlyAgain("target.txt"));
    ASSERT_EQ(lstat(PathOf("link.txt").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    host->PressKey("Esc");
    EXPECT_EQ(host->WaitExit(), 0);
}

TEST_F(EditorE2E, ReadOnlyFileIsWrittenOnlyAfterThePromptAndStaysReadOnly) {
    // Both builds see a file without write bits as read-only by its
    // attribute, also where the system (wine run by root) would let the
    // editor open it for writing.
    Write("ro.txt", "r\n");
    ASSERT_EQ(chmod(PathOf("ro.txt").c_str(), 0444), 0);
    Edit("ro.txt");
    ASSERT_TRUE(EditorShows("ro.txt"));
    host->SendText("1");
    host->PressKey("F2");
    ASSERT_TRUE(Shows("File is Read Only, override?")) << host->ScreenText();
    host->PressKey("Esc");
    ASSERT_TRUE(Gone("File is Read Only"));
    host->PressKey("F2");
    ASSERT_TRUE(Shows("File is Read Only, override?"));
    // Asked again only once Esc's answer was carried out: nothing written.
    EXPECT_EQ(Read("ro.txt"), "r\n");
    host->PressKey("Enter");
    ASSERT_TRUE(Eventually([&] { return Read("ro.txt") == "1r\n"; }));
    EXPECT_TRUE(ReadOnlyAgain("ro.txt"));
    host->PressKey("Esc");
    EXPECT_EQ(host->WaitExit(), 0);
}

TEST_F(EditorE2E, FileChangedOnDiskAsksAndCancelKeepsTheOtherBytes) {
    Write("changed.txt", "mine\n");
    Edit("changed.txt");
    ASSERT_TRUE(EditorShows("changed.txt"));
    host->SendText("q");
    ASSERT_TRUE(StatusHas("Col 2"));
    Write("changed.txt", "theirs\n");
    MoveTime("changed.txt", 100);
    host->PressKey("F2");
    ASSERT_TRUE(Shows("File has been modified since it was loaded. Overwrite anyway?")) << host->ScreenText();
    host->PressKey("Esc");
    ASSERT_TRUE(Gone("File has been modified"));
    host->PressKey("F2");
    ASSERT_TRUE(Shows("File has been modified since it was loaded"));
    // Asked again only once Esc's answer was carried out: nothing written.
    EXPECT_EQ(Read("changed.txt"), "theirs\n");
    EXPECT_TRUE(Modified());
    host->PressKey("Enter");
    ASSERT_TRUE(Eventually([&] { return Read("changed.txt") == "qmine\n"; }));
    host->PressKey("Esc");
    EXPECT_EQ(host->WaitExit(), 0);
}

// Another file put where the loaded one was (by a process that may write the
// folder) is a change, whatever its time says: the save asks, and without a
// yes nothing is written, through a link or into another file. The swap is
// done while the editor is open, from the test's side.
TEST_F(EditorE2E, AnotherFileInTheLoadedFilesPlaceIsAskedAbout) {
    if (qvtest::OnWindowsLeg()) {
        GTEST_SKIP() << "links and inodes of Linux files";
    }
    struct Case {
        const char* name;
        bool created;        // the editor starts on a file that does not exist
        bool link;           // the name becomes a link to the other file, else the other file itself
        const char* asked;   // the question, which says what the name holds now
    };
    const Case cases[] = {
        {"the file is replaced by a link to an older file", false, true,
         "File is now a link to secret.txt, not the file loaded."},
        {"the file is replaced by an older file", false, false,
         "File is now another file than the one loaded. Overwrite anyway?"},
        {"a new file's name is taken by a link", true, true, "File is now a link to secret.txt, not the file loaded."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string other = c.link ? "secret.txt" : "text.txt";
        std::filesystem::remove(PathOf("text.txt"));
        std::filesystem::remove(PathOf("text.txt.moved"));
        std::filesystem::remove(PathOf("secret.txt"));
        Write("secret.txt", "secret\n");
        ASSERT_EQ(chmod(PathOf("secret.txt").c_str(), 0600), 0);
        if (!c.created)
            Write("text.txt", "mine\n");
        Edit("text.txt");
        if (c.created) {
            ASSERT_TRUE(Shows("File does not exist, Create?")) << host->ScreenText();
            host->PressKey("Enter");
        }
        ASSERT_TRUE(EditorShows("text.txt")) << host->ScreenText();
        host->SendText("q");
        ASSERT_TRUE(StatusHas("Col 2"));
        if (!c.created)
            ASSERT_EQ(rename(PathOf("text.txt").c_str(), PathOf("text.txt.moved").c_str()), 0);
        if (c.link) {
            ASSERT_EQ(symlink("secret.txt", PathOf("text.txt").c_str()), 0);
        } else {
            Write("text.txt", "theirs\n");
        }
        // Older than what was loaded: a comparison of times alone sees nothing.
        const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, PathOf(other).c_str(), old, 0), 0);
        host->PressKey("F2");
        ASSERT_TRUE(Shows(c.asked)) << host->ScreenText();
        host->PressKey("Esc");
        ASSERT_TRUE(Gone(c.asked));
        EXPECT_TRUE(Modified());
        // The text is still unsaved when the editor is left, and the files
        // are judged once the program has ended: nothing was written.
        host->PressKey("Esc");
        ASSERT_TRUE(Shows("There are unsaved changes")) << host->ScreenText();
        host->PressKey("d");
        EXPECT_EQ(host->WaitExit(), 0);
        EXPECT_EQ("secret\n", Read("secret.txt"));
        struct stat st;
        ASSERT_EQ(stat(PathOf("secret.txt").c_str(), &st), 0);
        EXPECT_EQ(0600u, st.st_mode & 07777);
        ASSERT_EQ(lstat(PathOf("text.txt").c_str(), &st), 0);
        EXPECT_EQ(c.link, S_ISLNK(st.st_mode));
        if (!c.link)
            EXPECT_EQ("theirs\n", Read("text.txt"));
        if (!c.created)
            EXPECT_EQ("mine\n", Read("text.txt.moved"));
    }
}

TEST_F(EditorE2E, ReplaceAllCountsAndUndoGivesEveryReplacementBack) {
    Write("rep.txt", "a a a a a");
    Edit("rep.txt");
    ASSERT_TRUE(EditorShows("rep.txt"));
    host->PressKey("F8");
    ASSERT_TRUE(Shows("Replace with:")) << host->ScreenText();
    host->SendText("a");
    host->PressKey("Tab");
    host->SendText("bb");
    host->PressKey("Enter");
    ASSERT_TRUE(Shows("String Found")) << host->ScreenText();
    host->PressKey("a");
    ASSERT_TRUE(Shows("5 replacements")) << host->ScreenText();
    host->PressKey("Enter");
    ASSERT_TRUE(Gone("5 replacements"));
    ASSERT_TRUE(host->WaitFor([](const ScreenModel& s) { return s.RowText(1).rfind("bb bb bb bb bb", 0) == 0; }))
        << host->ScreenText();
    EXPECT_TRUE(Modified());
    // The first undo only shows where the last change was; each later one
    // takes a replacement back. Each is waited for by what it changed (the
    // cursor or the text), so that no undo is sent before the one ahead of
    // it was taken.
    auto restored = [](const ScreenModel& s) { return s.RowText(1).rfind("a a a a a ", 0) == 0; };
    for (int i = 0; i < 12 && !host->WaitFor(restored, 0); i++)
        ASSERT_TRUE(UndoTaken()) << host->Dump();
    ASSERT_TRUE(host->WaitFor(restored, 0)) << host->ScreenText();
    EXPECT_TRUE(WaitModified(false)) << host->Snapshot().RowText(0);
    host->PressKey("Esc");
    EXPECT_EQ(host->WaitExit(), 0);
    EXPECT_EQ(Read("rep.txt"), "a a a a a");
}

TEST_F(EditorE2E, LeavingWithUnsavedChangesAsksAndDiscardKeepsTheFile) {
    Write("keep.txt", "keep\n");
    Edit("keep.txt");
    ASSERT_TRUE(EditorShows("keep.txt"));
    host->SendText("zz");
    ASSERT_TRUE(StatusHas("Col 3"));
    host->PressKey("Esc");
    ASSERT_TRUE(Shows("There are unsaved changes")) << host->ScreenText();
    host->PressKey("e");
    ASSERT_TRUE(Gone("There are unsaved changes"));
    host->PressKey("Esc");
    ASSERT_TRUE(Shows("There are unsaved changes"));
    host->PressKey("d");
    EXPECT_EQ(host->WaitExit(), 0);
    EXPECT_EQ(Read("keep.txt"), "keep\n");
}

TEST_F(EditorE2E, SaveAsOntoAnExistingFileAsksFirst) {
    Write("src.txt", "src\n");
    Write("other.txt", "other\n");
    Edit("src.txt");
    ASSERT_TRUE(EditorShows("src.txt"));
    SaveAs("T:\\other.txt");
    ASSERT_TRUE(Shows("File already exists, Overwrite?")) << host->ScreenText();
    host->PressKey("Esc");
    ASSERT_TRUE(Shows("Save As"));
    host->PressKey("Esc");
    ASSERT_TRUE(Gone("Save As"));
    // Under a new name the text is written there and the editor follows it.
    SaveAs("T:\\copy.txt");
    ASSERT_TRUE(Eventually([&] { return Exists("copy.txt") && Read("copy.txt") == "src\n"; }));
    // Written after the refusal was carried out: the refused file stays.
    EXPECT_EQ(Read("other.txt"), "other\n");
    ASSERT_TRUE(EditorShows("copy.txt")) << host->ScreenText();
    host->PressKey("Esc");
    EXPECT_EQ(host->WaitExit(), 0);
}

// A plain ASCII file opens in a code page, which has no byte for Cyrillic:
// nothing is written until the user chose, and Esc writes nothing at all.
TEST_F(EditorE2E, TextTheEncodingCannotHoldIsNotSavedWithoutAsking) {
    const std::string plain = "plain text\n";
    Write("cyr.txt", plain);
    EditInLocale("cyr.txt", "C");
    ASSERT_TRUE(EditorShows("cyr.txt")) << host->ScreenText();
    ASSERT_TRUE(StatusHas("CP1252")) << host->ScreenText();
    host->SendText("\u041F\u0440\u0438\u0432\u0435\u0442 ");
    ASSERT_TRUE(StatusHas("Col 8")) << host->ScreenText();
    const std::string question = "6 characters cannot be saved in CP1252";

    // Save As asks too, and its Esc goes back to the Save As dialog.
    SaveAs("T:\\as.txt");
    ASSERT_TRUE(Shows(question)) << host->ScreenText();
    host->PressKey("Esc");
    ASSERT_TRUE(Gone(question)) << host->ScreenText();
    ASSERT_TRUE(Shows("Save As")) << host->ScreenText();
    host->PressKey("Esc");
    ASSERT_TRUE(Gone("Save As"));

    // Each question comes only once the answer before it was carried out:
    // what was refused is judged when the next one stands.
    host->PressKey("F2");
    ASSERT_TRUE(Shows(question)) << host->ScreenText();
    EXPECT_FALSE(Exists("as.txt"));
    host->PressKey("Esc");
    ASSERT_TRUE(Gone(question)) << host->ScreenText();

    // As UTF-8: the text is kept, and the file stays UTF-8 from then on.
    host->PressKey("F2");
    ASSERT_TRUE(Shows(question)) << host->ScreenText();
    EXPECT_EQ(Read("cyr.txt"), plain);
    EXPECT_TRUE(WaitModified(true));
    host->PressKey("u");
    const std::string utf8 = "\u041F\u0440\u0438\u0432\u0435\u0442 " + plain;
    ASSERT_TRUE(Eventually([&] { return Read("cyr.txt") == utf8; })) << Read("cyr.txt");
    ASSERT_TRUE(StatusHas("UTF-8")) << host->ScreenText();
    host->SendText("\u0436");
    ASSERT_TRUE(SaveAndWaitFor("cyr.txt", "\u041F\u0440\u0438\u0432\u0435\u0442 \u0436" + plain)) << host->ScreenText();
    host->PressKey("Esc");
    EXPECT_EQ(host->WaitExit(), 0);

    // Saved anyway, on request, with the code page's replacements.
    Write("any.txt", plain);
    EditInLocale("any.txt", "C");
    ASSERT_TRUE(EditorShows("any.txt")) << host->ScreenText();
    host->SendText("\u0436");
    host->PressKey("F2");
    ASSERT_TRUE(Shows("1 characters cannot be saved in CP1252")) << host->ScreenText();
    host->PressKey("a");
    ASSERT_TRUE(Eventually([&] { return Read("any.txt") == "?" + plain; })) << Read("any.txt");
    host->PressKey("Esc");
    EXPECT_EQ(host->WaitExit(), 0);
}

// The question counts the characters of every line, the last one too, and
// its default answer is Cancel: Enter there writes nothing, as Esc does. The
// file's code page is 1252 by the settings, not by the system's default.
TEST_F(EditorE2E, TheLossQuestionCountsTheLastLineAndEnterCancelsIt) {
    struct Case {
        const char* what;
        const char* bytes;   // no line end after the last line
        const char* before;  // keys before the typing
    } cases[] = {
        {"one line", "plain text", nullptr},
        {"the last of two lines", "first\nlast", "Down"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("one.txt", c.bytes);
        Launch(Options({Ini("TextCodePage=1252\r\n"), "-e", "T:\\one.txt"}));
        ASSERT_TRUE(EditorShows("one.txt")) << host->ScreenText();
        ASSERT_TRUE(StatusHas("CP1252")) << host->ScreenText();
        if (c.before)
            host->PressKey(c.before);
        host->SendText("\u041F\u0440\u0438");
        ASSERT_TRUE(StatusHas("Col 4")) << host->ScreenText();
        const std::string question = "3 characters cannot be saved in CP1252";
        host->PressKey("F2");
        ASSERT_TRUE(Shows(question)) << host->ScreenText();
        EXPECT_EQ(c.bytes, Read("one.txt"));
        host->PressKey("Enter");
        ASSERT_TRUE(Gone(question)) << host->ScreenText();
        // Saved anyway on request: the code page's replacements. The question
        // comes again only once Enter's answer was carried out: nothing saved.
        host->PressKey("F2");
        ASSERT_TRUE(Shows(question)) << host->ScreenText();
        EXPECT_EQ(c.bytes, Read("one.txt"));
        EXPECT_TRUE(Modified()) << host->ScreenText();
        host->PressKey("a");
        std::string saved = c.bytes;
        saved.insert(c.before ? saved.find('\n') + 1 : 0, "???");
        EXPECT_TRUE(Eventually([&] { return Read("one.txt") == saved; })) << Read("one.txt");
        host->PressKey("Esc");
        EXPECT_EQ(host->WaitExit(), 0);
    }
}

// Two lines of Russian in code page 866, as the file holds them.
const char Cp866Text[] = "\x8f\xe0\xa8\xa2\xa5\xe2\n\xac\xa8\xe0\n";

// Alt-E with a code page the system cannot convert: refused with a word, the
// dialog stays for Esc, and the text and its code page are as they were, so
// that a save writes the file's bytes and what was typed.
TEST_F(EditorE2E, ACodePageTheSystemCannotConvertIsRefusedAndTheTextStays) {
    Write("ru.txt", Cp866Text);
    Launch(Options({Ini("TextCodePage=866\r\n"), "-e", "T:\\ru.txt"}));
    ASSERT_TRUE(EditorShows("ru.txt")) << host->ScreenText();
    ASSERT_TRUE(StatusHas("CP866")) << host->ScreenText();
    ASSERT_TRUE(Shows("\u041f\u0440\u0438\u0432\u0435\u0442")) << host->ScreenText();
    host->PressKey("Alt+e");
    ASSERT_TRUE(Shows("Select File Encoding")) << host->ScreenText();
    host->PressKey("Alt+p");
    for (int i = 0; i < 5; i++)
        host->PressKey("Backspace");
    host->SendText("99999");
    host->PressKey("Enter");
    ASSERT_TRUE(Shows("Invalid code page 99999")) << host->ScreenText();
    host->PressKey("Enter");
    ASSERT_TRUE(Gone("Invalid code page")) << host->ScreenText();
    EXPECT_TRUE(Shows("Select File Encoding")) << host->ScreenText();
    host->PressKey("Esc");
    ASSERT_TRUE(Gone("Select File Encoding")) << host->ScreenText();
    EXPECT_TRUE(StatusHas("CP866")) << host->ScreenText();
    host->SendText("X");
    ASSERT_TRUE(SaveAndWaitFor("ru.txt", std::string("X") + Cp866Text)) << Read("ru.txt");
}

// A code page that converts, over text holding a character the old one has
// no byte for (typed since the load): that line is kept, not turned into
// "?", and the lines the new code page cannot hold are said with their
// count; the save then asks before it writes a replacement.
TEST_F(EditorE2E, LinesTheNewCodePageCannotHoldAreWarnedOfWithTheirCount) {
    Write("ru.txt", Cp866Text);
    Launch(Options({Ini("TextCodePage=866\r\n"), "-e", "T:\\ru.txt"}));
    ASSERT_TRUE(EditorShows("ru.txt")) << host->ScreenText();
    ASSERT_TRUE(StatusHas("CP866")) << host->ScreenText();
    host->SendText("\u00e9");
    ASSERT_TRUE(StatusHas("Col 2")) << host->ScreenText();
    host->PressKey("Alt+e");
    ASSERT_TRUE(Shows("Select File Encoding")) << host->ScreenText();
    host->PressKey("Alt+p");
    for (int i = 0; i < 5; i++)
        host->PressKey("Backspace");
    host->SendText("1251");
    host->PressKey("Enter");
    // The box wraps the warning after "cause".
    const std::string warning = "Warning: Invalid encoding found on 1 lines. Saving this file will cause";
    ASSERT_TRUE(Shows(warning)) << host->ScreenText();
    EXPECT_TRUE(Shows("corruption")) << host->ScreenText();
    host->PressKey("Enter");
    ASSERT_TRUE(Gone(warning)) << host->ScreenText();
    EXPECT_TRUE(StatusHas("CP1251")) << host->ScreenText();
    // The typed letter stays; the rest reads its bytes in the new page.
    EXPECT_EQ(host->Snapshot().RowText(1).rfind("\u00e9\u040f\u0430\u0401\u045e\u0490\u0432", 0), 0u)
        << host->ScreenText();
    EXPECT_EQ(host->Snapshot().RowText(2).rfind("\u00ac\u0401\u0430", 0), 0u) << host->ScreenText();
    host->PressKey("F2");
    ASSERT_TRUE(Shows("1 characters cannot be saved in CP1251")) << host->ScreenText();
    EXPECT_EQ(Read("ru.txt"), Cp866Text);
    host->PressKey("a");
    // The replacement is the system's: Windows writes its best-fit letter,
    // the Linux layer the code page's default character.
    const std::string replaced = qvtest::OnWindowsLeg() ? "e" : "?";
    EXPECT_TRUE(Eventually([&] { return Read("ru.txt") == replaced + Cp866Text; })) << Read("ru.txt");
}

TEST_F(EditorE2E, UndoHistoryOutlivesTheRunUnlessTheFileChangedOutside) {
    Write("work/notes.txt", "base\n");
    Start();
    host->PressKey("Down");
    host->PressKey("F4");
    ASSERT_TRUE(host->WaitFor([](const ScreenModel& s) { return s.RowText(0).find("notes.txt") != std::string::npos; }))
        << host->ScreenText();
    host->SendText("X");
    ASSERT_TRUE(SaveAndWaitFor("work/notes.txt", "Xbase\n"));
    host->PressKey("Esc");
    ASSERT_TRUE(KeyBarShown()) << host->ScreenText();

    host->PressKey("F4");
    ASSERT_TRUE(StatusHas("notes.txt"));
    Undo();
    ASSERT_TRUE(host->WaitFor([](const ScreenModel& s) { return s.RowText(1).rfind("base", 0) == 0; }))
        << host->ScreenText();
    EXPECT_TRUE(WaitModified(true));
    host->PressKey("Esc");
    ASSERT_TRUE(Shows("There are unsaved changes"));
    host->PressKey("d");
    ASSERT_TRUE(KeyBarShown());

    // Changed outside: the kept history describes other text and goes.
    Write("work/notes.txt", "fresh text\n");
    host->PressKey("F4");
    ASSERT_TRUE(StatusHas("notes.txt"));
    Undo();
    Undo();
    // The cursor's new column comes only after both undos were taken.
    host->PressKey("End");
    ASSERT_TRUE(StatusHas("Col 11")) << host->ScreenText();
    EXPECT_EQ(host->Snapshot().RowText(1).substr(0, 10), "fresh text");
    EXPECT_TRUE(WaitModified(false));
    host->PressKey("Esc");
    ASSERT_TRUE(KeyBarShown());
    EXPECT_EQ(Read("work/notes.txt"), "fresh text\n");
}

TEST_F(EditorE2E, TheViewerAndTheUserMenuCommandReachTheEditor) {
    std::string text;
    for (int i = 1; i <= 60; i++)
        text += "line " + std::to_string(i) + "\n";
    Write("work/long.txt", text);
    Start();
    host->PressKey("Down");
    host->PressKey("F3");
    ASSERT_TRUE(host->WaitFor([](const ScreenModel& s) { return s.RowText(0).rfind("View: ", 0) == 0; }));
    host->PressKey("Alt+l");
    ASSERT_TRUE(Shows("Goto Line"));
    host->SendText("30");
    host->PressKey("Enter");
    ASSERT_TRUE(host->WaitFor([](const ScreenModel& s) { return s.RowText(1).rfind("line 30", 0) == 0; }))
        << host->ScreenText();
    host->PressKey("Shift+F4");
    ASSERT_TRUE(StatusHas("Edit: ")) << host->Dump();
    ASSERT_TRUE(host->WaitFor([](const ScreenModel& s) { return s.RowText(1).rfind("line 30", 0) == 0; }))
        << host->ScreenText();
    // Leaving the editor leaves the viewer too.
    host->PressKey("Esc");
    ASSERT_TRUE(KeyBarShown()) << host->ScreenText();

    // The menu file does not exist yet: the editor offers to make it.
    host->SendKey(MENU_EDIT_USER_MENU);
    ASSERT_TRUE(Shows("File does not exist, Create?")) << host->ScreenText();
    EXPECT_TRUE(Shows(".mnu"));
    host->PressKey("Enter");
    ASSERT_TRUE(StatusHas("Edit: ")) << host->ScreenText();
    EXPECT_NE(host->Snapshot().RowText(0).find(".mnu"), std::string::npos) << host->Snapshot().RowText(0);
}

TEST_F(EditorE2E, CopyAndPasteOverABlockWhichOneUndoGivesBack) {
    Write("blocks.txt", "one two\nthree\n");
    Edit("blocks.txt");
    ASSERT_TRUE(EditorShows("blocks.txt"));
    host->PressKey("Shift+End");
    host->PressKey("Ctrl+c");
    ASSERT_TRUE(host->WaitFor([](const ScreenModel& s) { return s.Clipboard() == U"one two"; })) << host->ScreenText();
    host->PressKey("Down");
    host->PressKey("Home");
    for (int i = 0; i < 5; i++)
        host->PressKey("Shift+Right");
    host->PressKey("Ctrl+v");
    ASSERT_TRUE(host->WaitFor([](const ScreenModel& s) { return s.RowText(2).rfind("one two ", 0) == 0; }))
        << host->ScreenText();
    Undo();
    ASSERT_TRUE(host->WaitFor([](const ScreenModel& s) { return s.RowText(2).rfind("three ", 0) == 0; }))
        << host->ScreenText();
    EXPECT_TRUE(WaitModified(false));

    // F7 finds, Shift-F7 finds the next one.
    host->PressKey("Ctrl+Home");
    host->PressKey("F7");
    ASSERT_TRUE(Shows("Search for:"));
    host->SendText("e");
    host->PressKey("Enter");
    ASSERT_TRUE(StatusHas("Col 3")) << host->ScreenText();
    host->SendKey(KEY_SHIFT_F7, 0, 4);
    ASSERT_TRUE(host->WaitFor([](const ScreenModel& s) {
        return s.RowText(0).find("Line 2") != std::string::npos && s.RowText(0).find("Col 4") != std::string::npos;
    })) << host->ScreenText();
    host->PressKey("Esc");
    EXPECT_EQ(host->WaitExit(), 0);
    EXPECT_EQ(Read("blocks.txt"), "one two\nthree\n");
}

// A double click takes the whole word under the mouse, from its first
// letter also where it begins the line; Ctrl+C shows what was taken.
TEST_F(EditorE2E, ADoubleClickTakesTheWholeWordUnderTheMouse) {
    const int DoubleClick = 4;
    Write("words.txt", "hello big\n");
    Edit("words.txt");
    ASSERT_TRUE(EditorShows("words.txt")) << host->ScreenText();
    const struct {
        int x;
        const char32_t* word;
    } cases[] = {{2, U"hello"}, {7, U"big"}, {5, U"hello"}};  // 5: just past the word
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        // Row 1 is the first line of the text.
        host->SendMouse(DoubleClick, 1, c.x, 1);
        host->PressKey("Ctrl+c");
        EXPECT_TRUE(host->WaitFor([&](const ScreenModel& s) { return s.Clipboard() == c.word; }))
            << host->ScreenText();
    }
    host->PressKey("Esc");
    EXPECT_EQ(host->WaitExit(), 0);
    EXPECT_EQ(Read("words.txt"), "hello big\n");
}

// Prints the time until a large file stands in the editor and the peak
// resident memory; tests/viewedit/bench_viewer_1g.sh makes the file, names it
// in QV_BENCH_EDIT_FILE and compares the figures with vi on the same file.
// F4 on a large file, as a user meets it: from the key in the panel to the
// editor's first screen, and the program's peak memory (the benchmark script
// runs it beside vi on the same file).
TEST_F(EditorE2E, DISABLED_BenchmarkLoad) {
    const char* given = getenv("QV_BENCH_EDIT_FILE");
    ASSERT_TRUE(given && *given) << "QV_BENCH_EDIT_FILE names the file";
    ASSERT_EQ(symlink(given, PathOf("work/bench.txt").c_str()), 0);
    std::ifstream in(given);
    std::string first;
    std::getline(in, first);
    Start();
    ASSERT_TRUE(host->WaitFor([](const ScreenModel& s) { return s.Dump().find("bench.txt") != std::string::npos; }))
        << host->ScreenText();
    // The clock starts once the cursor stands on the file.
    ASSERT_TRUE(host->WaitForChange([&] { host->PressKey("Down"); })) << host->ScreenText();
    using Clock = std::chrono::steady_clock;
    Clock::time_point start = Clock::now();
    host->PressKey("F4");
    ASSERT_TRUE(host->WaitFor(
        [&](const ScreenModel& s) { return s.RowText(0).rfind("Edit: ", 0) == 0 && s.RowText(1).rfind(first, 0) == 0; },
        600000))
        << host->ScreenText();
    const double loadMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    long peak = -1;
    std::ifstream status("/proc/" + std::to_string(host->Pid()) + "/status");
    for (std::string key; status >> key;) {
        if (key == "VmHWM:") {
            status >> peak;
            break;
        }
    }
    printf("BENCH quorvane-edit load_ms=%.1f peak_rss_kib=%ld\n", loadMs, peak);
    host->PressKey("Esc");
    ASSERT_TRUE(KeyBarShown());
    host->PressKey("F10");
    host->WaitExit(60000);
}

// A new terminal size lays the editor out again: the text, the cursor's
// line and what was typed stay, and the screen is drawn whole at the size.
TEST_F(EditorE2E, AResizeKeepsTheTextAndTheCursorAndDrawsTheWholeScreen) {
    std::string text;
    for (int i = 1; i <= 100; ++i) {
        text += "row " + std::to_string(i) + "\n";
    }
    Write("many.txt", text);
    ScriptedHost::Options options = Options({"-e", "T:\\many.txt"});
    options.columns = 120;
    options.rows = 40;
    options.sizeFixed = true;
    Launch(options);
    ASSERT_TRUE(EditorShows("many.txt")) << host->ScreenText();
    host->SendText("typed ");
    for (int i = 0; i < 30; ++i) {
        host->PressKey("Down");
    }
    ASSERT_TRUE(StatusHas("Line 31 ")) << host->ScreenText();
    host->SendResize(100, 30);
    host->SendResize(120, 40);
    // Text below the 30 rows of the smaller size, the key bar on the last row.
    EXPECT_TRUE(host->WaitFor([](const ScreenModel& s) {
        return s.Rows() == 40 && s.RowText(39).find("8Rplace") != std::string::npos &&
               s.RowText(36).rfind("row ", 0) == 0 && s.RowText(0).find("Line 31 ") != std::string::npos;
    })) << host->ScreenText();
    const ScreenModel screen = host->Snapshot();
    EXPECT_EQ(screen.RowText(screen.CursorY()).rfind("row 31", 0), 0u) << screen.Dump();
    // The start of the text (Ctrl+Home goes only to the window's top row,
    // which depends on whether the smaller size was drawn before the next).
    host->PressKey("Ctrl+PgUp");
    EXPECT_TRUE(host->WaitFor([](const ScreenModel& s) { return s.RowText(1).rfind("typed row 1", 0) == 0; }))
        << host->ScreenText();
}

// The editor on a file of T: on a screen wide enough that a question with
// two paths stands on one row.
class SaveFolderE2E : public EditorE2E {
protected:
    void SetUp() override {
        EditorE2E::SetUp();
        if (qvtest::OnWindowsLeg())
            GTEST_SKIP() << "a folder held open on Windows cannot be renamed, nor its name given a link";
    }
    void EditWide(const std::string& name) {
        ScriptedHost::Options options = Options({"-e", "T:\\" + name});
        options.columns = 220;
        options.rows = 30;
        options.sizeFixed = true;
        Launch(options);
        ASSERT_TRUE(EditorShows(name)) << host->ScreenText();
    }
    mode_t ModeOf(const std::string& name) {
        struct stat st;
        return stat(PathOf(name).c_str(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
    }
    // Text typed at the start of the file, seen typed.
    void TypeNew() {
        host->SendText("new ");
        ASSERT_TRUE(StatusHas("Col 5")) << host->ScreenText();
    }
};

// The save writes only into the folder the text was loaded from, held open
// since the load. Another user who may write the folder above renames that
// folder away and puts an empty folder of theirs, or a link into another
// folder of the user's, or nothing at its name: F2 says where the name leads
// now and where the folder loaded from is; Cancel writes nothing anywhere
// and keeps the text in the editor, OK writes it into the folder loaded
// from, the file's mode kept, and nothing into the folder at the name. A
// folder loaded from that is gone takes no text: the save is refused.
TEST_F(SaveFolderE2E, ASaveWritesOnlyIntoTheFolderTheTextWasLoadedFrom) {
    enum Swap { EmptyFolder, LinkToOther, Nothing, RemovedAndEmptyFolder };
    const std::string leadsInto = "The name now leads into another folder than the one the file was loaded from: ";
    struct Case {
        const char* what;
        Swap swap;
        std::string said;
    } const cases[] = {
        {"the folder renamed away and an empty one made at its name", EmptyFolder, leadsInto + "T:\\shared\\own."},
        {"the folder renamed away and a link into another folder at its name", LinkToOther, leadsInto + "T:\\other."},
        {"the folder renamed away and nothing at its name", Nothing,
         "The name no longer leads into the folder the file was loaded from."},
        {"the folder removed and an empty one made at its name", RemovedAndEmptyFolder,
         leadsInto + "T:\\shared\\own. That folder is gone: the text was not saved, and is still only in the editor."},
    };
    const std::string asked = "Save the text in the folder it was loaded from, now T:\\shared\\moved?";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(PathOf("shared"));
        std::filesystem::remove_all(PathOf("other"));
        MakeFolder("shared");
        MakeFolder("shared/own");
        MakeFolder("other");
        Write("shared/own/notes.txt", "own text\n");
        Write("other/notes.txt", "other text\n");
        ASSERT_EQ(chmod(PathOf("shared").c_str(), 0777), 0);
        ASSERT_EQ(chmod(PathOf("shared/own").c_str(), 0700), 0);
        ASSERT_EQ(chmod(PathOf("shared/own/notes.txt").c_str(), 0600), 0);
        ASSERT_EQ(chmod(PathOf("other/notes.txt").c_str(), 0600), 0);
        EditWide("shared\\own\\notes.txt");
        TypeNew();
        if (c.swap == RemovedAndEmptyFolder)
            std::filesystem::remove_all(PathOf("shared/own"));
        else
            ASSERT_EQ(rename(PathOf("shared/own").c_str(), PathOf("shared/moved").c_str()), 0);
        if (c.swap == LinkToOther) {
            ASSERT_EQ(symlink(PathOf("other").c_str(), PathOf("shared/own").c_str()), 0);
        } else if (c.swap != Nothing) {
            MakeFolder("shared/own");
            ASSERT_EQ(chmod(PathOf("shared/own").c_str(), 0777), 0);
        }
        auto nothingWritten = [&] {
            EXPECT_TRUE(Modified());
            EXPECT_EQ("other text\n", Read("other/notes.txt"));
            EXPECT_EQ(0600u, ModeOf("other/notes.txt"));
            EXPECT_FALSE(c.swap != LinkToOther && Exists("shared/own/notes.txt")) << "written at the name";
        };
        host->PressKey("F2");
        ASSERT_TRUE(Shows(c.said)) << host->ScreenText();
        if (c.swap == RemovedAndEmptyFolder) {
            host->PressKey("Enter");
            ASSERT_TRUE(Gone(c.said)) << host->ScreenText();
            nothingWritten();
            host->PressKey("Esc");
            ASSERT_TRUE(Shows("There are unsaved changes")) << host->ScreenText();
            host->PressKey("d");
            EXPECT_EQ(host->WaitExit(), 0);
            continue;
        }
        ASSERT_TRUE(Shows(asked)) << host->ScreenText();
        host->PressKey("Esc");
        ASSERT_TRUE(Gone(asked)) << host->ScreenText();
        nothingWritten();
        EXPECT_EQ("own text\n", Read("shared/moved/notes.txt"));

        host->PressKey("F2");
        ASSERT_TRUE(Shows(asked)) << host->ScreenText();
        host->PressKey("Enter");
        EXPECT_TRUE(Eventually([&] { return Read("shared/moved/notes.txt") == "new own text\n"; }))
            << host->ScreenText();
        EXPECT_TRUE(WaitModified(false)) << host->ScreenText();
        EXPECT_EQ(0600u, ModeOf("shared/moved/notes.txt"));
        EXPECT_EQ("other text\n", Read("other/notes.txt"));
        EXPECT_FALSE(c.swap != LinkToOther && Exists("shared/own/notes.txt")) << "written at the name";
        host->PressKey("Esc");
        EXPECT_EQ(host->WaitExit(), 0);
    }
}

// A file made anew for the one loaded (its name gone since the load, or
// another file put there and the question answered OK) gets the loaded
// file's mode, never a new file's wider one.
TEST_F(SaveFolderE2E, AFileMadeAnewGetsTheModeOfTheFileLoaded) {
    struct Case {
        const char* what;
        bool anotherFile;  // another file at the name, else nothing
    } const cases[] = {
        {"the name gone", false},
        {"another file at the name, replaced after the question", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(PathOf("secret.txt"));
        std::filesystem::remove(PathOf("secret.old"));
        Write("secret.txt", "mine\n");
        ASSERT_EQ(chmod(PathOf("secret.txt").c_str(), 0600), 0);
        EditWide("secret.txt");
        TypeNew();
        ASSERT_EQ(rename(PathOf("secret.txt").c_str(), PathOf("secret.old").c_str()), 0);
        if (c.anotherFile) {
            Write("secret.txt", "theirs\n");
            ASSERT_EQ(chmod(PathOf("secret.txt").c_str(), 0644), 0);
        }
        host->PressKey("F2");
        if (c.anotherFile) {
            ASSERT_TRUE(Shows("File is now another file than the one loaded. Overwrite anyway?")) << host->ScreenText();
            host->PressKey("Enter");
        }
        ASSERT_TRUE(Eventually([&] { return Read("secret.txt") == "new mine\n"; })) << host->ScreenText();
        EXPECT_EQ(0600u, ModeOf("secret.txt"));
        host->PressKey("Esc");
        EXPECT_EQ(host->WaitExit(), 0);
    }
}

std::string Xattr(const std::string& path, const char* name) {
    char value[512];
    const ssize_t n = lgetxattr(path.c_str(), name, value, sizeof value);
    return n < 0 ? std::string() : std::string(value, size_t(n));
}

// A save keeps the file's access control list as a copy does: user 1001
// keeps read and write, the owning group gets nothing, the mask stays. A
// file without one gets none, not even the default of its folder, which
// the new file would take where it is made.
TEST_F(SaveFolderE2E, ASaveKeepsTheAccessControlListOfTheFile) {
    using namespace qvtest;
    const std::string fileAcl = PosixAclValue({{AclUserObj, 6, AclNoId},
                                               {AclUser, 6, 1001},
                                               {AclGroupObj, 0, AclNoId},
                                               {AclMask, 6, AclNoId},
                                               {AclOther, 0, AclNoId}});
    const std::string folderDefault = PosixAclValue({{AclUserObj, 7, AclNoId},
                                                     {AclUser, 6, 1002},
                                                     {AclGroupObj, 4, AclNoId},
                                                     {AclMask, 6, AclNoId},
                                                     {AclOther, 0, AclNoId}});
    struct Case {
        const char* what;
        const std::string* fileAcl;     // the file's own list, or none
        const std::string* defaultAcl;  // the folder's default list, or none
        mode_t mode;
    } const cases[] = {
        {"a file's own list", &fileAcl, nullptr, 0660},
        {"a file without one in a folder with a default list", nullptr, &folderDefault, 0640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(PathOf("acl"));
        MakeFolder("acl");
        Write("acl/list.txt", "listed\n");
        ASSERT_EQ(chmod(PathOf("acl/list.txt").c_str(), c.mode), 0);
        const std::string& set = c.fileAcl ? *c.fileAcl : *c.defaultAcl;
        const std::string on = c.fileAcl ? PathOf("acl/list.txt") : PathOf("acl");
        const char* name = c.fileAcl ? "system.posix_acl_access" : "system.posix_acl_default";
        if (setxattr(on.c_str(), name, set.data(), set.size(), 0) != 0) {
            if (errno == ENOTSUP)
                GTEST_SKIP() << "the file system of the test folder keeps no access control lists";
            FAIL() << "setxattr: " << errno;
        }
        ASSERT_EQ(c.mode, ModeOf("acl/list.txt"));
        const std::string before = Xattr(PathOf("acl/list.txt"), "system.posix_acl_access");
        ASSERT_EQ(c.fileAcl ? *c.fileAcl : std::string(), before);
        EditWide("acl\\list.txt");
        TypeNew();
        host->PressKey("F2");
        ASSERT_TRUE(Eventually([&] { return Read("acl/list.txt") == "new listed\n"; })) << host->ScreenText();
        EXPECT_EQ(before, Xattr(PathOf("acl/list.txt"), "system.posix_acl_access"));
        EXPECT_EQ(c.mode, ModeOf("acl/list.txt"));
        host->PressKey("Esc");
        EXPECT_EQ(host->WaitExit(), 0);
    }
}

}  // namespace
