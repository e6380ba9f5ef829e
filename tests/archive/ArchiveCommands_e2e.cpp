// The archive commands with Debian's archivers: viewing and editing members,
// copying and moving between a panel and an archive, deleting members, making
// archives, and names that must reach the archiver as one argument.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/archive/ArchiveCommandsFixture.h"
#include "tests/archive/ArchiveTestSupport.h"
#include "tests/fileops/PanelStepsTest.h"
#include "tests/support/ProgramTest.h"
#include "tests/support/ShellCommand.h"

namespace {

using qvtest::ArchiveCommandsTest;

TEST_F(ArchiveCommandsTest, F3ShowsAMemberOfAZipAndItsCopyGoesWithTheArchive) {
    QV_NEED_TOOL("zip");
    Write("src/a.txt", "the text inside\n");
    ASSERT_TRUE(Run("zip ../work/x.zip a.txt"));
    EnterOnlyFile("x.zip");
    host->PressKey("Down");
    host->PressKey("F3");
    ASSERT_TRUE(Shows("the text inside")) << host->ScreenText();
    host->PressKey("Esc");
    ASSERT_TRUE(PanelsTakeKeysAgain()) << host->ScreenText();
    EXPECT_FALSE(NoTemporaryFolderLeft());
    LeaveArchive();
    EXPECT_TRUE(Eventually([&] { return NoTemporaryFolderLeft(); })) << Output("ls -R tmp");
}

TEST_F(ArchiveCommandsTest, EveryArchiverExtractsAMemberForF3) {
    struct Case {
        const char* file;
        const char* tool;
        const char* command;
        const char* member;  // the keys to the member from the archive's root
        const char* ini = "";
    } cases[] = {
        {"x.7z", "7z", "7z a ../work/x.7z d/a.txt", "Down Enter Down"},
        {"x.tar", "tar", "tar cf ../work/x.tar d/a.txt", "Down Enter Down"},
        // Stored as ./d/a.txt: listed under d, extracted by its stored name.
        {"dot.tar", "tar", "tar cf ../work/dot.tar ./d/a.txt", "Down Enter Down"},
        {"x.tar.gz", "gzip", "tar czf ../work/x.tar.gz d/a.txt", "Down Enter Down"},
        {"x.tar.bz2", "bzip2", "tar cjf ../work/x.tar.bz2 d/a.txt", "Down Enter Down"},
        {"x.tar.xz", "xz", "tar cJf ../work/x.tar.xz d/a.txt", "Down Enter Down"},
        {"a.txt.gz", "gzip", "gzip -c d/a.txt > ../work/a.txt.gz", "Down"},
        {"a.txt.bz2", "bzip2", "bzip2 -c d/a.txt > ../work/a.txt.bz2", "Down"},
        {"a.txt.xz", "xz", "xz -c d/a.txt > ../work/a.txt.xz", "Down"},
        // Debian's arj asks before it makes a folder unless told yes.
        {"x.arj", "arj", "arj a -r ../work/x.arj d/a.txt", "Down Enter Down",
         "\r\n[Archiver:ARJ]\r\nExtract=arj x -y\r\n"},
    };
    MakeFolder("src/d");
    Write("src/d/a.txt", "member text\n");
    for (const Case& c : cases) {
        if (!qvtest::ToolFolder::Has(c.tool)) {
            std::printf("skipped %s: no %s here\n", c.file, c.tool);
            continue;
        }
        std::system(("rm -rf '" + Root() + "/work'/*").c_str());
        ASSERT_TRUE(Run(c.command)) << c.command;
        EnterOnlyFile(c.file, c.ini);
        std::string keys = c.member;
        for (size_t at = 0; at < keys.size();) {
            size_t end = keys.find(' ', at);
            end = end == std::string::npos ? keys.size() : end;
            host->PressKey(keys.substr(at, end - at));
            at = end + 1;
        }
        host->PressKey("F3");
        EXPECT_TRUE(Shows("member text")) << c.file << "\n" << host->ScreenText();
    }
}

TEST_F(ArchiveCommandsTest, AZipMemberNamedLikeAPatternIsExtractedByItsName) {
    QV_NEED_TOOL("zip");
    Write("src/a[1].txt", "bracketed\n");
    Write("src/a1.txt", "plain\n");
    ASSERT_TRUE(Run("zip ../work/x.zip 'a[1].txt' a1.txt"));
    EnterOnlyFile("x.zip");
    // a1.txt, then a[1].txt, which as a pattern would match a1.txt.
    host->PressKey("Down");
    host->PressKey("Down");
    host->PressKey("F3");
    EXPECT_TRUE(Shows("bracketed")) << host->ScreenText();
}

TEST_F(ArchiveCommandsTest, AMemberEditedWithF4IsPutBackWhenTheArchiveIsLeft) {
    QV_NEED_TOOL("zip");
    Write("src/a.txt", "old text\n");
    ASSERT_TRUE(Run("zip ../work/x.zip a.txt"));
    EnterOnlyFile("x.zip");
    host->PressKey("Down");
    host->PressKey("F4");
    ASSERT_TRUE(Shows("old text")) << host->ScreenText();
    host->SendText("new ");
    ASSERT_TRUE(Shows("new old text")) << host->ScreenText();
    SaveInEditor();
    host->PressKey("Esc");
    ASSERT_TRUE(Gone("new old text")) << host->ScreenText();
    LeaveArchive();
    EXPECT_TRUE(Eventually([&] { return Output("unzip -p work/x.zip a.txt") == "new old text\n"; }))
        << Output("unzip -p work/x.zip a.txt");
    EXPECT_TRUE(Eventually([&] { return NoTemporaryFolderLeft(); })) << Output("ls -R tmp");
}

// A member stored as ./readme.txt comes out into the temporary folder by
// that stored name; the status line of the viewer and the editor names it by
// the archive and the member, without the "." step, not by the temporary
// copy it is read from.
TEST_F(ArchiveCommandsTest, TheViewerAndTheEditorShowAMemberPathWithoutDotSteps) {
    QV_NEED_TOOL("tar");
    Write("src/readme.txt", "read me\n");
    ASSERT_TRUE(Run("tar cf ../work/x.tar ./readme.txt"));
    EnterOnlyFile("x.tar");
    host->PressKey("Down");
    const char* const keys[] = {"F3", "F4"};
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        host->PressKey(key);
        ASSERT_TRUE(Shows("read me")) << host->ScreenText();
        // The text and the status line may reach the screen in two updates.
        std::string status;
        EXPECT_TRUE(Eventually([&] {
            status = host->Snapshot().RowText(0);
            return status.find("T:\\work\\x.tar\\readme.txt ") != std::string::npos;
        })) << status;
        EXPECT_EQ(std::string::npos, status.find("QV#")) << status;
        EXPECT_EQ(std::string::npos, status.find("\\.\\")) << status;
        host->PressKey("Esc");
        ASSERT_TRUE(Gone("read me")) << host->ScreenText();
    }
}

// arj takes the archive away with its last member: the panel goes to the
// folder that held it, and nothing reports the archive's absence as a fault.
TEST_F(ArchiveCommandsTest, DeletingTheLastMemberOfAnArjLeavesTheArchiveItRemoved) {
    QV_NEED_TOOL("arj");
    Write("src/only.txt", "alone\n");
    Write("work/beside.txt", "stays\n");
    ASSERT_TRUE(Run("arj a ../work/x.arj only.txt"));
    StartOn("T:\\work", "T:\\work");
    CursorTo("x.arj");
    host->PressKey("Ctrl+PgDn");
    ASSERT_TRUE(Shows("T:\\work\\x.arj")) << host->ScreenText();
    CursorTo("only.txt");
    host->PressKey("F8");
    ASSERT_TRUE(Shows("Do you wish to delete")) << host->ScreenText();
    host->PressKey("Enter");
    ASSERT_TRUE(Eventually([&] { return !Exists("work/x.arj"); })) << host->ScreenText();
    ASSERT_TRUE(PromptIs("T:\\work")) << host->ScreenText();
    ASSERT_TRUE(PanelsTakeKeysAgain()) << host->ScreenText();
    const std::string screen = host->ScreenText();
    EXPECT_EQ(std::string::npos, screen.find("cannot find")) << screen;
    EXPECT_EQ(std::string::npos, screen.find("(3)")) << screen;
    EXPECT_NE(std::string::npos, screen.find("beside.txt")) << screen;
    EXPECT_TRUE(Gone("x.arj")) << host->ScreenText();
}

TEST_F(ArchiveCommandsTest, TaggedMembersOfA7zAreCopiedOutAndAMovedOneLeavesTheArchive) {
    QV_NEED_TOOL("7z");
    Write("src/a.txt", "aa\n");
    Write("src/b.txt", "bb\n");
    Write("src/c.txt", "cc\n");
    ASSERT_TRUE(Run("7z a ../work/x.7z a.txt b.txt c.txt"));
    EnterOnlyFile("x.7z");
    host->PressKey("Down");
    host->PressKey("Ins");
    host->PressKey("Ins");
    host->PressKey("F5");
    ASSERT_TRUE(Shows("Extract 2 files to")) << host->ScreenText();
    host->PressKey("Enter");
    EXPECT_TRUE(Eventually([&] { return Read("work/a.txt") == "aa\n" && Read("work/b.txt") == "bb\n"; }));
    ASSERT_TRUE(PanelsTakeKeysAgain()) << host->ScreenText();
    EXPECT_TRUE(Listed("7z l work/x.7z", "a.txt"));
    // The cursor stands on c.txt now.
    host->PressKey("F6");
    ASSERT_TRUE(Shows("Extract and Move \"c.txt\" to")) << host->ScreenText();
    host->PressKey("Enter");
    EXPECT_TRUE(Eventually([&] { return Read("work/c.txt") == "cc\n"; }));
    EXPECT_TRUE(Eventually([&] { return !Listed("7z l work/x.7z", "c.txt"); })) << Output("7z l work/x.7z");
    ASSERT_TRUE(PanelsTakeKeysAgain()) << host->ScreenText();
    EXPECT_TRUE(Listed("7z l work/x.7z", "b.txt"));
    EXPECT_TRUE(Output("ls work | grep QV").empty()) << Output("ls -R work");
}

// After a copy out the archive's panel shows the same members, the copied
// ones no longer tagged and the cursor where it stood, and the other panel
// lists what arrived.
TEST_F(ArchiveCommandsTest, TaggedZipMembersCopiedOutLoseTheirTagsAndTheOtherPanelListsThem) {
    QV_NEED_TOOL("zip");
    Write("src/a.txt", "aa\n");
    Write("src/b.txt", "bb\n");
    Write("src/c.txt", "cc\n");
    ASSERT_TRUE(Run("zip ../work/x.zip a.txt b.txt c.txt"));
    StartOn("T:\\work", "T:\\out");
    EnterFirstFile("x.zip");
    host->PressKey("Down");
    host->PressKey("Ins");
    host->PressKey("Ins");
    ASSERT_TRUE(Shows("6 bytes in 2 selected files")) << host->ScreenText();
    host->PressKey("F5");
    ASSERT_TRUE(Shows("Extract 2 files to")) << host->ScreenText();
    host->PressKey("Enter");
    auto rightLists = [](const ScreenModel& screen, const std::string& name) {
        const int half = screen.Columns() / 2;
        for (int y = 1; y < screen.Rows() - 3; y++) {
            if (screen.RowText(y, half, half).find(name) != std::string::npos)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(host->WaitFor([&](const ScreenModel& screen) {
        return rightLists(screen, "a.txt") && rightLists(screen, "b.txt") &&
               screen.TextRows().find("selected file") == std::string::npos;
    })) << host->ScreenText();
    EXPECT_EQ("aa\n", Read("out/a.txt"));
    EXPECT_EQ("bb\n", Read("out/b.txt"));
    EXPECT_EQ("c.txt", LeftCursorName(host->Snapshot())) << host->ScreenText();
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        EXPECT_TRUE(Eventually([&] { return RowNamed(host->Snapshot(), name) > 0; })) << name << host->ScreenText();
    EXPECT_TRUE(Output("ls -a out | grep QV").empty()) << Output("ls -la out");
}

TEST_F(ArchiveCommandsTest, TaggedFilesCopiedOntoAPanelShowingATarAreAddedToIt) {
    QV_NEED_TOOL("tar");
    Write("src/base.txt", "base\n");
    Write("src/p.txt", "pp\n");
    Write("src/q.txt", "qq\n");
    ASSERT_TRUE(Run("tar cf ../work/x.tar base.txt"));
    StartOn("T:\\src", "T:\\work");
    host->PressKey("Tab");
    EnterFirstFile("x.tar");
    host->PressKey("Tab");
    // base.txt, p.txt, q.txt: tag the last two.
    host->PressKey("Home");
    host->PressKey("Down");
    host->PressKey("Down");
    host->PressKey("Ins");
    host->PressKey("Ins");
    host->PressKey("F5");
    ASSERT_TRUE(Shows("Compress 2 files to")) << host->ScreenText();
    host->PressKey("Enter");
    EXPECT_TRUE(Eventually([&] {
        return Listed("tar tf work/x.tar", "p.txt") && Listed("tar tf work/x.tar", "q.txt");
    })) << Output("tar tf work/x.tar");
    EXPECT_TRUE(Listed("tar tf work/x.tar", "base.txt"));
}

TEST_F(ArchiveCommandsTest, F8DeletesTheMemberUnderTheCursor) {
    QV_NEED_TOOL("zip");
    Write("src/a.txt", "aa\n");
    Write("src/b.txt", "bb\n");
    ASSERT_TRUE(Run("zip ../work/x.zip a.txt b.txt"));
    EnterOnlyFile("x.zip");
    host->PressKey("Down");
    host->PressKey("F8");
    // Asked first, as on the disk.
    ASSERT_TRUE(Shows("Do you wish to delete")) << host->ScreenText();
    EXPECT_TRUE(Listed("unzip -l work/x.zip", "a.txt"));
    host->PressKey("Enter");
    // An archive being rewritten lists neither name for a moment (zip
    // removes the old one before it renames the new one into place): only
    // the archive the deletion ends with lists b.txt without a.txt.
    EXPECT_TRUE(Eventually([&] {
        const std::string listing = Output("unzip -l work/x.zip");
        return listing.find("b.txt") != std::string::npos && listing.find("a.txt") == std::string::npos;
    })) << Output("unzip -l work/x.zip");
    // The panel read again after the archiver's run: a.txt's row gone, b.txt's kept.
    EXPECT_TRUE(host->WaitFor([](const ScreenModel& s) {
        return RowNamed(s, "a.txt") < 0 && RowNamed(s, "b.txt") > 0;
    })) << host->ScreenText();
}

TEST_F(ArchiveCommandsTest, CompressFilesProposesTheOtherFolderAndMakesTheZip) {
    QV_NEED_TOOL("zip");
    Write("src/a.txt", "aa\n");
    Write("src/b.txt", "bb\n");
    Write("src/c.txt", "cc\n");
    StartOn("T:\\src", "T:\\work");
    host->PressKey("Home");
    host->PressKey("Down");
    host->PressKey("Ins");
    host->PressKey("Ins");
    host->PressKey("Shift+F7");
    ASSERT_TRUE(Shows("Compress Files")) << host->ScreenText();
    ASSERT_TRUE(Shows("T:\\work\\c.zip")) << host->ScreenText();
    host->PressKey("Enter");
    EXPECT_TRUE(Eventually([&] { return Listed("unzip -l work/c.zip", "b.txt"); })) << Output("unzip -l work/c.zip");
    EXPECT_TRUE(Listed("unzip -l work/c.zip", "a.txt"));
    EXPECT_FALSE(Listed("unzip -l work/c.zip", "c.txt"));
}

// A single-file archiver whose definition reads the file through an input
// redirection: the name is that redirection's target, opened as it is (no
// end-of-options marker or other argument form before it), and the archive
// holds the file's bytes. The definition that names the file as an argument
// beside it, for the same names.
TEST_F(ArchiveCommandsTest, AGzipDefinitionReadingTheFileByRedirectionPacksThatFile) {
    QV_NEED_TOOL("gzip");
    const char* const definitions[] = {"gzip -c < %f > %a", "gzip -c %f > %a"};
    const char* const names[] = {"notes.txt", "-v.txt", "my notes.txt"};
    for (const char* name : names)
        Write(std::string("src/") + name, std::string("the text of ") + name + "\n");
    for (const char* definition : definitions) {
        SCOPED_TRACE(definition);
        std::system(("rm -f '" + Root() + "/work'/*").c_str());
        StartOn("T:\\src", "T:\\work", std::string("\r\n[Archiver:GZIP]\r\nCompress=") + definition + "\r\n");
        for (const char* name : names) {
            SCOPED_TRACE(name);
            CursorTo(name);
            host->PressKey("Shift+F7");
            ASSERT_TRUE(Shows("Compress Files")) << host->ScreenText();
            host->PressKey("Alt+g");
            const std::string archive = std::string(name) + ".gz";
            ASSERT_TRUE(Shows("T:\\work\\" + archive)) << host->ScreenText();
            host->PressKey("Enter");
            ASSERT_TRUE(Gone("Compress Files")) << host->ScreenText();
            const std::string unpack = "gzip -dc 'work/" + archive + "'";
            EXPECT_TRUE(Eventually([&] { return Output(unpack) == std::string("the text of ") + name + "\n"; }))
                << Output(unpack) << host->ScreenText();
        }
    }
}

// Shift+F7 on one file whose first character an archiver would read as
// something else than a name: arj reads "!x" after "--" as the list file
// "x" (which names another file); tar, given "./-x.txt", stores that, which
// "tar -xf a.tar -- -x.txt" then does not find. Each archive holds the file
// alone, under its own name.
TEST_F(ArchiveCommandsTest, ShiftF7PacksAFileNamedLikeAListOrAnOptionUnderItsOwnName) {
    const struct {
        const char* tool;
        const char* key;
        const char* name;
        const char* archive;
        const char* listing;  // run in T:\work
        const char* listed;   // what it says of the archive, exactly or within
        bool exact;
    } cases[] = {
        {"arj", "Alt+a", "!x", "!x.arj", "arj l '!x.arj'", "!x ", false},
        {"tar", "Alt+t", "-x.txt", "-x.tar", "tar -tf ./-x.tar", "-x.txt\n", true},
        {"tar", "Alt+p", "-x.txt", "-x.tar.gz", "tar -tzf ./-x.tar.gz", "-x.txt\n", true},
    };
    Write("src/!x", "bang\n");
    Write("src/-x.txt", "dash\n");
    // What "!x" names as a list file.
    Write("src/x", "secret.txt\n");
    Write("src/secret.txt", "secret\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        if (!qvtest::ToolFolder::Has(c.tool)) {
            std::printf("skipped %s: not installed\n", c.tool);
            continue;
        }
        StartOn("T:\\src", "T:\\work");
        CursorTo(c.name);
        host->PressKey("Shift+F7");
        ASSERT_TRUE(Shows("Compress Files")) << host->ScreenText();
        host->PressKey(c.key);
        ASSERT_TRUE(Shows(std::string("T:\\work\\") + c.archive)) << host->ScreenText();
        host->PressKey("Enter");
        const std::string listing = std::string("cd work && ") + c.listing;
        EXPECT_TRUE(Eventually([&] {
            const std::string said = Output(listing);
            return c.exact ? said == c.listed : said.find(c.listed) != std::string::npos;
        })) << Output(listing);
        EXPECT_EQ(std::string::npos, Output(listing).find("secret")) << Output(listing);
    }
    EXPECT_TRUE(Eventually([&] { return Output("cd work && tar -xOf ./-x.tar -- -x.txt") == "dash\n"; }));
}

// The update program of a .tar.gz that cannot be found is said before F4
// opens the member, which still opens; the ini may name another program,
// which then puts the change back.
TEST_F(ArchiveCommandsTest, AMissingUpdateProgramIsSaidBeforeF4AndTheIniMayNameAnother) {
    QV_NEED_TOOL("gzip");
    Write("src/a.txt", "old\n");
    ASSERT_TRUE(Run("tar czf ../work/x.tar.gz a.txt"));
    EnterOnlyFile("x.tar.gz", "\r\n[Archiver:TAR/GZIP]\r\nCompressUpdate=nosuchzevoz -u %a %f\r\n");
    host->PressKey("Down");
    host->PressKey("F4");
    ASSERT_TRUE(Shows("Program not found: a change to this member cannot be put back")) << host->ScreenText();
    EXPECT_TRUE(Shows("nosuchzevoz")) << host->ScreenText();
    host->PressKey("Enter");
    EXPECT_TRUE(Shows("old")) << host->ScreenText();
    host->PressKey("Esc");

    // A stand-in first on the search path, named by the ini, which logs its
    // arguments.
    MakeFolder("bin");
    Write("bin/myzevoz",
          "#!/bin/sh\n"
          "printf '%s|' \"$@\" >> \"$(dirname \"$0\")/../zevoz.log\"\n"
          "[ \"$1\" = -u ] || exit 2\n"
          "a=\"$2\"; shift 2; [ \"$1\" = -- ] && shift\n"
          "t=\"$a.new\"; gzip -dc \"$a\" > \"$t.tar\" || exit 3\n"
          "tar --delete -f \"$t.tar\" \"$1\" 2>/dev/null\n"
          "tar -rf \"$t.tar\" \"$1\" && gzip -c \"$t.tar\" > \"$t\" && rm \"$t.tar\" && mv \"$t\" \"$a\"\n");
    ASSERT_EQ(0, std::system(("chmod +x '" + Root() + "/bin/myzevoz'").c_str()));
    Run("rm -f ../work/x.tar.gz && tar czf ../work/x.tar.gz a.txt");
    EnterOnlyFile("x.tar.gz", "\r\n[Archiver:TAR/GZIP]\r\nCompressUpdate=myzevoz -u %a %f\r\n", Root() + "/bin");
    host->PressKey("Down");
    // The warning would come before the member opens: no screen up to the
    // editor's shows it.
    host->WatchText("cannot be put back");
    host->PressKey("F4");
    ASSERT_TRUE(Shows("old")) << host->ScreenText();
    EXPECT_FALSE(host->WaitForSeen("cannot be put back", 0)) << host->ScreenText();
    host->SendText("new ");
    SaveInEditor();
    host->PressKey("Esc");
    LeaveArchive();
    EXPECT_TRUE(Eventually([&] { return Output("tar xzOf work/x.tar.gz a.txt") == "new old\n"; }))
        << Output("tar xzOf work/x.tar.gz a.txt") << Read("zevoz.log");
    EXPECT_NE(std::string::npos, Read("zevoz.log").find("-u|")) << Read("zevoz.log");
}

TEST_F(ArchiveCommandsTest, NamesThatAShellWouldRunGoIntoAndOutOfAZipAsNames) {
    QV_NEED_TOOL("zip");
    Write("src/a;touch pwned", "one\n");
    Write("src/$(touch pwned2)", "two\n");
    Write("src/`touch pwned3`", "three\n");
    ASSERT_NO_FATAL_FAILURE(StartBesideTheZip());
    // $(touch pwned2), a;touch pwned, base.txt, `touch pwned3` in name order:
    // tag everything but base.txt.
    host->PressKey("Down");
    host->PressKey("Ins");
    host->PressKey("Ins");
    host->PressKey("Down");
    host->PressKey("Ins");
    host->PressKey("F5");
    ASSERT_TRUE(Shows("Compress 3 files to")) << host->ScreenText();
    host->PressKey("Enter");
    EXPECT_TRUE(Eventually([&] { return Listed("unzip -l work/x.zip", "a;touch pwned"); }))
        << Output("unzip -l work/x.zip");
    EXPECT_TRUE(Listed("unzip -l work/x.zip", "$(touch pwned2)")) << Output("unzip -l work/x.zip");
    EXPECT_TRUE(Listed("unzip -l work/x.zip", "`touch pwned3`")) << Output("unzip -l work/x.zip");

    // And out again, each member on its own (names on the command line).
    StartOn("T:\\out", "T:\\work");
    host->PressKey("Tab");
    EnterFirstFile("x.zip");
    host->PressKey("Home");
    host->PressKey("Down");
    host->PressKey("Ins");
    host->PressKey("Ins");
    host->PressKey("Down");
    host->PressKey("Ins");
    host->PressKey("F5");
    ASSERT_TRUE(Shows("Extract 3 files to")) << host->ScreenText();
    host->PressKey("Enter");
    EXPECT_TRUE(Eventually([&] { return Read("out/a;touch pwned") == "one\n"; })) << Output("ls -la out");
    ASSERT_TRUE(PanelsTakeKeysAgain()) << host->ScreenText();
    EXPECT_EQ("two\n", Read("out/$(touch pwned2)"));
    EXPECT_EQ("three\n", Read("out/`touch pwned3`"));
    EXPECT_EQ("", Output("find . -name 'pwned*'"));
}

TEST_F(ArchiveCommandsTest, AFailedUpdateKeepsTheChangedCopyWhereTheMessageSays) {
    QV_NEED_TOOL("zip");
    Write("src/a.txt", "old\n");
    ASSERT_TRUE(Run("zip ../work/x.zip a.txt"));
    EnterOnlyFile("x.zip", "\r\n[Archiver:ZIP]\r\nCompressUpdate=false\r\n");
    host->PressKey("Down");
    host->PressKey("F4");
    ASSERT_TRUE(Shows("old")) << host->ScreenText();
    host->SendText("new ");
    SaveInEditor();
    host->PressKey("Esc");
    host->PressKey("Home");
    host->PressKey("Enter");
    ASSERT_TRUE(Shows("An error occurred updating")) << host->ScreenText();
    host->PressKey("Enter");
    ASSERT_TRUE(Shows("The changed file was kept in")) << host->ScreenText();
    EXPECT_TRUE(Shows("T:\\tmp\\QV#")) << host->ScreenText();
    std::string kept = Output("cat tmp/QV#*/a.txt");
    EXPECT_EQ("new old\n", kept) << Output("ls -R tmp");
    EXPECT_EQ("old\n", Output("unzip -p work/x.zip a.txt"));
}

}  // namespace

namespace {

class NestedArchiveTest : public ArchiveCommandsTest {};

TEST_F(NestedArchiveTest, AZipInsideAZipIsEnteredAndItsMemberViewed) {
    QV_NEED_TOOL("zip");
    Write("src/a.txt", "deep text\n");
    ASSERT_TRUE(Run("zip inner.zip a.txt && zip ../work/outer.zip inner.zip && rm inner.zip"));
    EnterOnlyFile("outer.zip");
    host->PressKey("Down");
    host->PressKey("Ctrl+PgDn");
    ASSERT_TRUE(Shows("T:\\work\\outer.zip\\inner.zip")) << host->ScreenText();
    host->PressKey("Down");
    host->PressKey("F3");
    EXPECT_TRUE(Shows("deep text")) << host->ScreenText();
    // The viewer names the member by the archives it is in.
    EXPECT_EQ(0u, host->Snapshot().RowText(0).rfind("View: T:\\work\\outer.zip\\inner.zip\\a.txt ", 0))
        << host->ScreenText();
}

TEST_F(NestedArchiveTest, EnterOpensAnArchiveInsideAnArchiveToo) {
    QV_NEED_TOOL("zip");
    Write("src/b.txt", "inner member\n");
    ASSERT_TRUE(Run("zip inner.zip b.txt && zip ../work/outer.zip inner.zip && rm inner.zip"));
    EnterOnlyFile("outer.zip");
    host->PressKey("Down");
    host->PressKey("Enter");
    ASSERT_TRUE(Shows("T:\\work\\outer.zip\\inner.zip")) << host->ScreenText();
    EXPECT_TRUE(Shows("b.txt")) << host->ScreenText();
}

}  // namespace

namespace {

class ArchiveCommandRefusalsTest : public ArchiveCommandsTest {};

TEST_F(ArchiveCommandRefusalsTest, WhatCannotBeDoneIsSaidAndNothingChanges) {
    QV_NEED_TOOL("zip");
    QV_NEED_TOOL("gzip");
    Write("src/a.txt", "aa\n");
    ASSERT_TRUE(Run("zip ../work/x.zip a.txt && gzip -c a.txt > ../work/y.txt.gz"));
    struct Case {
        const char* archive;  // entered in the left panel, second in the folder when 2
        const char* key;
        const char* typed;  // replaces the proposed destination; null: Enter at once
        const char* message;
    } cases[] = {
        {"y.txt.gz", "F8", nullptr, "Deleting from GZIP not supported"},
        {"x.zip", "F5", "T:\\nosuch\\", "Directory does not exist"},
        {"x.zip", "F5", "T:\\nosuch", "Destination must be a valid directory"},
        {"x.zip", "F5", "T:\\work\\x.zip\\sub", "Compressing into subdirectories not supported"},
    };
    for (const Case& c : cases) {
        StartOn("T:\\work", "T:\\src");
        host->PressKey("Home");
        if (std::string(c.archive) == "y.txt.gz")
            host->PressKey("Down");
        host->PressKey("Down");
        host->PressKey("Ctrl+PgDn");
        ASSERT_TRUE(Shows(std::string("T:\\work\\") + c.archive)) << host->ScreenText();
        if (std::string(c.message).find("Compressing") == 0) {
            // From the files' side into the archive's own folder.
            host->PressKey("Tab");
            host->PressKey("Home");
            host->PressKey("Down");
        } else {
            host->PressKey("Down");
        }
        host->PressKey(c.key);
        if (std::string(c.key) == "F8") {
            ASSERT_TRUE(Shows("Do you wish to delete")) << host->ScreenText();
            host->PressKey("Enter");
        }
        if (c.typed) {
            ASSERT_TRUE(Shows(" to")) << host->ScreenText();
            host->SendText(c.typed);
            ASSERT_TRUE(Shows(c.typed)) << host->ScreenText();
            host->PressKey("Enter");
        }
        EXPECT_TRUE(Shows(c.message)) << c.message << "\n" << host->ScreenText();
        host->PressKey("Enter");
        EXPECT_TRUE(Gone(c.message)) << host->ScreenText();
    }
    EXPECT_TRUE(Listed("unzip -l work/x.zip", "a.txt"));
    EXPECT_EQ("aa\n", Output("gzip -dc work/y.txt.gz"));
    EXPECT_FALSE(Exists("nosuch"));
}

}  // namespace

namespace {

class ArchiveExtractOverwriteTest : public ArchiveCommandsTest {
protected:
    // The members a.txt and b.txt of T:\work\x.zip tagged and given to `key`
    // (F5 or F6, whose dialog says `prompt`) for T:\out, which holds an old
    // `existing`, up to the question about it.
    void ExtractBothOnto(const std::string& existing, const char* key, const char* prompt) {
        Write("src/a.txt", "new a\n");
        Write("src/b.txt", "new b\n");
        ASSERT_TRUE(Run("zip ../work/x.zip a.txt b.txt"));
        Write("out/" + existing, "old " + existing.substr(0, 1) + "\n");
        StartOn("T:\\work", "T:\\out");
        EnterFirstFile("x.zip");
        host->PressKey("Down");
        host->PressKey("Ins");
        host->PressKey("Ins");
        host->PressKey(key);
        ASSERT_TRUE(Shows(prompt)) << host->ScreenText();
        host->PressKey("Enter");
        ASSERT_TRUE(Shows("File already exists, Overwrite?")) << host->ScreenText();
        EXPECT_TRUE(Shows("T:\\out\\" + existing)) << host->ScreenText();
    }
};

// Members extracted through the run's temporary folder in the destination
// are taken from the folder the run made: while the overwrite question about
// the first is open, that folder is renamed and a link to a folder holding
// the same names takes its name. The second member arrives from the folder
// the run made; the link's folder keeps its file.
TEST_F(ArchiveExtractOverwriteTest, MembersComeFromTheFolderTheRunMadeWhenItsNameIsTakenAtAQuestion) {
    QV_NEED_TOOL("zip");
    MakeFolder("canary");
    Write("canary/b.txt", "canary b\n");
    ASSERT_NO_FATAL_FAILURE(ExtractBothOnto("a.txt", "F5", "Extract 2 files to"));
    const std::string made = Output("cd out && ls -d QV#*");
    ASSERT_FALSE(made.empty()) << Output("ls -RA out");
    const std::string name = made.substr(0, made.find('\n'));
    ASSERT_EQ(0, rename(PathOf("out/" + name).c_str(), PathOf("out/moved").c_str()));
    ASSERT_EQ(0, symlink(PathOf("canary").c_str(), PathOf("out/" + name).c_str()));
    host->PressKey("Enter");
    ASSERT_TRUE(Gone("File already exists, Overwrite?")) << host->ScreenText();
    EXPECT_TRUE(Eventually([&] { return Read("out/b.txt") == "new b\n"; })) << Output("ls -RA out");
    ASSERT_TRUE(PanelsTakeKeysAgain()) << host->ScreenText();
    EXPECT_EQ("new a\n", Read("out/a.txt"));
    EXPECT_EQ("canary b\n", Read("canary/b.txt"));
    EXPECT_FALSE(Exists("out/moved/b.txt"));
}

TEST_F(ArchiveExtractOverwriteTest, OnlyTheMemberThatExistsIsAskedAboutAndADeclinedOneStaysInTheArchive) {
    QV_NEED_TOOL("zip");
    ASSERT_NO_FATAL_FAILURE(ExtractBothOnto("b.txt", "F6", "Extract and Move 2 files to"));
    host->PressKey("s");  // Skip
    ASSERT_TRUE(Gone("File already exists, Overwrite?")) << host->ScreenText();
    EXPECT_TRUE(Eventually([&] { return Read("out/a.txt") == "new a\n"; }));
    EXPECT_EQ("old b\n", Read("out/b.txt"));
    // The moved member left the archive, the declined one stayed.
    EXPECT_TRUE(Eventually([&] { return !Listed("unzip -l work/x.zip", "a.txt"); })) << Output("unzip -l work/x.zip");
    ASSERT_TRUE(PanelsTakeKeysAgain()) << host->ScreenText();
    EXPECT_TRUE(Listed("unzip -l work/x.zip", "b.txt"));
    EXPECT_TRUE(Output("ls out | grep QV").empty()) << Output("ls -R out");
}

}  // namespace

namespace {

class UnwritableMemberNamesTest : public ArchiveCommandsTest {};

// A member whose name no file here can have (a control character, or "*")
// would be written by the archiver into the temporary folder, where nothing
// can move it on or remove it: it is named in a message and nothing is
// extracted, and no temporary folder stays behind, with F5 or F3.
TEST_F(UnwritableMemberNamesTest, F5AndF3OnSuchAMemberSayItAndLeaveNoTemporaryFolder) {
    QV_NEED_TOOL("zip");
    Write("src/ok.txt", "fine\n");
    ASSERT_TRUE(Run("printf 'ding\\n' > \"$(printf 'bell\\007.txt')\" && zip ../work/x.zip ok.txt bell*"));
    StartOn("T:\\work", "T:\\out");
    EnterFirstFile("x.zip");
    // bell^G.txt, ok.txt: both tagged.
    host->PressKey("Down");
    host->PressKey("Ins");
    host->PressKey("Ins");
    host->PressKey("F5");
    ASSERT_TRUE(Shows("Extract 2 files to")) << host->ScreenText();
    host->PressKey("Enter");
    ASSERT_TRUE(Shows("cannot be a file name here")) << host->ScreenText();
    host->PressKey("Enter");
    ASSERT_TRUE(Gone("cannot be a file name here")) << host->ScreenText();
    ASSERT_TRUE(PanelsTakeKeysAgain()) << host->ScreenText();
    EXPECT_EQ("", Output("ls -A out")) << Output("ls -RA out");

    host->PressKey("Home");
    host->PressKey("Down");
    host->PressKey("F3");
    ASSERT_TRUE(Shows("cannot be a file name here")) << host->ScreenText();
    host->PressKey("Enter");
    ASSERT_TRUE(Gone("cannot be a file name here")) << host->ScreenText();
    ASSERT_TRUE(PanelsTakeKeysAgain()) << host->ScreenText();
    EXPECT_TRUE(NoTemporaryFolderLeft()) << Output("ls -RA tmp");
    // The archive is as it was.
    EXPECT_TRUE(Listed("unzip -l work/x.zip", "ok.txt"));
}

}  // namespace

namespace {

class HostileMembersE2E : public ArchiveCommandsTest {};

// Members named like tar's own options beside a .bashrc, tagged and copied
// out with F5 two folders deep. Those whose names end in dots ("-C ..") can
// be no file here: the copy is refused with a message and nothing at all is
// written. The others arrive there as themselves, and no .bashrc lands in a
// folder above.
TEST_F(HostileMembersE2E, TaggedTarMembersNamedLikeOptionsArriveAsThemselves) {
    QV_NEED_TOOL("tar");
    ASSERT_TRUE(
        Run("for n in -v --totals .bashrc '-C ..' -C.. --directory=..; do printf 'of %s\\n' \"$n\" > \"./$n\"; "
            "done && tar cf ../work/x.tar -- -v --totals .bashrc '-C ..' -C.. --directory=.."));
    MakeFolder("out/a");
    MakeFolder("out/a/b");
    StartOn("T:\\work", "T:\\out\\a\\b");
    EnterFirstFile("x.tar");
    host->PressKey("Down");
    for (int i = 0; i < 6; i++)
        host->PressKey("Ins");
    host->PressKey("F5");
    ASSERT_TRUE(Shows("Extract 6 files to")) << host->ScreenText();
    host->PressKey("Enter");
    ASSERT_TRUE(Shows("cannot be a file name here")) << host->ScreenText();
    host->PressKey("Enter");
    ASSERT_TRUE(Gone("cannot be a file name here")) << host->ScreenText();
    ASSERT_TRUE(PanelsTakeKeysAgain()) << host->ScreenText();
    EXPECT_EQ("a\nout/a:\nb\nout/a/b:\n", Output("ls -RA out | grep -v '^$' | tail -n +2")) << Output("ls -RA out");

    // An archive of -v, --totals and .bashrc alone: all three out as
    // themselves, nothing above.
    ASSERT_TRUE(Run("rm ../work/x.tar && tar cf ../work/x.tar -- -v --totals .bashrc"));
    StartOn("T:\\work", "T:\\out\\a\\b");
    EnterFirstFile("x.tar");
    host->PressKey("Down");
    for (int i = 0; i < 3; i++)
        host->PressKey("Ins");
    host->PressKey("F5");
    ASSERT_TRUE(Shows("Extract 3 files to")) << host->ScreenText();
    host->PressKey("Enter");
    EXPECT_TRUE(Eventually([&] { return Output("cat out/a/b/.bashrc") == "of .bashrc\n"; })) << Output("ls -RA out");
    ASSERT_TRUE(PanelsTakeKeysAgain()) << host->ScreenText();
    EXPECT_EQ("of -v\n", Output("cat out/a/b/-v"));
    EXPECT_EQ("of --totals\n", Output("cat out/a/b/--totals"));
    EXPECT_EQ("b\n", Output("ls -A out/a"));
    EXPECT_EQ("a\n", Output("ls -A out"));
    EXPECT_EQ("", Output("ls -A | grep bashrc"));
}

// F8 on a zip member named "*", then on "[k]eep1.txt": only that member goes,
// the others stay byte for byte.
TEST_F(HostileMembersE2E, F8OnAZipMemberNamedLikeAPatternDeletesThatMemberOnly) {
    QV_NEED_TOOL("zip");
    ASSERT_TRUE(
        Run("printf star > '*' && printf bracket > '[k]eep1.txt' && printf one > keep1.txt && "
            "printf two > keep2.txt && zip ../work/x.zip -- '*' '[k]eep1.txt' keep1.txt keep2.txt"));
    EnterOnlyFile("x.zip");
    // *, [k]eep1.txt, keep1.txt, keep2.txt: F8 on the first.
    host->PressKey("Down");
    host->PressKey("F8");
    ASSERT_TRUE(Shows("Do you wish to delete")) << host->ScreenText();
    host->PressKey("Enter");
    EXPECT_TRUE(Eventually([&] { return Output("unzip -Z1 work/x.zip") == "[k]eep1.txt\nkeep1.txt\nkeep2.txt\n"; }))
        << Output("unzip -Z1 work/x.zip");
    // The panel lists the archive read again once the deletion is done: the
    // End below walks that list.
    ASSERT_TRUE(host->WaitFor([](const ScreenModel& s) { return RowOf(s, "keep2.txt") >= 0 && RowNamed(s, "*") < 0; }))
        << host->ScreenText();
    // keep1.txt, keep2.txt, [k]eep1.txt (the bracket sorts after letters).
    host->PressKey("End");
    ASSERT_TRUE(host->WaitFor([](const ScreenModel& s) { return LeftCursorName(s) == "[k]eep1.txt"; }))
        << host->ScreenText();
    host->PressKey("F8");
    ASSERT_TRUE(Shows("Do you wish to delete")) << host->ScreenText();
    host->PressKey("Enter");
    EXPECT_TRUE(Eventually([&] { return Output("unzip -Z1 work/x.zip") == "keep1.txt\nkeep2.txt\n"; }))
        << Output("unzip -Z1 work/x.zip");
    EXPECT_EQ("one", Output("unzip -p work/x.zip keep1.txt"));
    EXPECT_EQ("two", Output("unzip -p work/x.zip keep2.txt"));
}

}  // namespace

namespace {

// Members whose names a list file's reader would trim or unquote into the
// name of another member: tagged and deleted, copied out and copied in with
// zip (whose "-@" reads lines as they are), 7z (which trims blanks and drops
// quotes) and arj (which trims blanks). Exactly the tagged members change,
// as the archiver itself finds them when it extracts the whole archive.
class ArchiveListNamesE2E : public ArchiveCommandsTest {
protected:
    using Files = std::map<std::string, std::string>;  // name -> bytes

    struct TArchiver {
        const char* tool;
        const char* file;
        const char* make;        // from src: {N} the names
        const char* extractAll;  // from the check folder: {A} the archive
        const char* ini;
    };

    // Every file below a folder of Root() with its bytes; while the program
    // changes the folder, what was seen so far and a mark.
    Files FilesIn(const std::string& folder) {
        Files files;
        try {
            FilesBelow(folder, files);
        } catch (const std::filesystem::filesystem_error& e) {
            files["(changing)"] = e.what();
        }
        return files;
    }
    void FilesBelow(const std::string& folder, Files& files) {
        for (const auto& item : std::filesystem::recursive_directory_iterator(PathOf(folder))) {
            // The file's own status, not the listing's: what is read must be
            // a file now.
            if (std::filesystem::is_regular_file(std::filesystem::status(item.path()))) {
                const std::string name = std::filesystem::relative(item.path(), PathOf(folder)).string();
                files[name] = BytesOf(item.path());
            }
        }
    }
    // A file's bytes; a read that fails is a mark that equals no contents.
    static std::string BytesOf(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        try {
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } catch (const std::ios_base::failure& e) {
            return std::string("(unreadable) ") + e.what();
        }
    }
    // A file below Root() by its bytes (names that Windows could not hold
    // too).
    void Put(const std::string& name, const std::string& bytes) {
        std::ofstream(PathOf(name), std::ios::binary | std::ios::trunc) << bytes;
    }
    // What the archiver finds in the archive, extracted whole.
    Files Contents(const TArchiver& a) {
        const std::string folder = "check" + std::to_string(++checks);
        MakeFolder(folder);
        std::string command = a.extractAll;
        command.replace(command.find("{A}"), 3, "'" + PathOf(std::string("work/") + a.file) + "'");
        // (While the program writes the archive the archiver may find none.)
        if (std::system(("cd '" + PathOf(folder) + "' && " + command + " >/dev/null 2>&1").c_str()) != 0)
            return Files{{"(failed)", command}};
        return FilesIn(folder);
    }
    void Make(const TArchiver& a, const Files& members) {
        std::string names;
        for (const auto& m : members) {
            Put("src/" + m.first, m.second);
            names += " '" + m.first + "'";
        }
        std::string command = a.make;
        command.replace(command.find("{N}"), 3, names);
        ASSERT_TRUE(Run(command)) << command;
        ASSERT_TRUE(Run("rm -f ./*")) << "src not emptied";
    }
    // Tags a name of the left panel: the cursor walks down to it.
    void TagName(const std::string& name) {
        CursorTo(name);
        host->PressKey("Ins");
        ASSERT_TRUE(host->WaitFor([&](const ScreenModel& s) { return LeftTagged(s, name); })) << host->ScreenText();
    }
    int checks = 0;
};

TEST_F(ArchiveListNamesE2E, TaggedMembersNamedWithBlanksOrQuotesAreTheOnlyOnesActedOn) {
    const TArchiver archivers[] = {
        {"zip", "x.zip", "zip -q ../work/x.zip -- {N}", "unzip -qo {A}", ""},
        {"7z", "x.7z", "7z a -spd ../work/x.7z -- {N}", "7z x -y {A}", ""},
        // Debian's arj asks before it makes a folder or deletes unless told yes.
        {"arj", "x.arj", "arj a -y ../work/x.arj {N}", "arj x -y {A}",
         "\r\n[Archiver:ARJ]\r\nExtract=arj x -y\r\nCompress=arj a -r -y\r\nDelete=arj d -y\r\n"},
    };
    const Files members = {{"\"keep1.txt\"", "quoted one\n"},
                           {" keep2.txt", "blank two\n"},
                           {"keep1.txt", "plain one\n"},
                           {"keep2.txt", "plain two\n"},
                           {"victim.txt", "victim\n"}};
    const std::vector<std::string> tagged = {"\"keep1.txt\"", " keep2.txt"};
    for (const TArchiver& a : archivers) {
        if (!qvtest::ToolFolder::Has(a.tool)) {
            std::printf("skipped %s: not installed\n", a.tool);
            continue;
        }
        SCOPED_TRACE(a.tool);
        std::system(("rm -rf '" + Root() + "/work'/* '" + Root() + "/out'/* '" + Root() + "/src'/*").c_str());
        Make(a, members);
        ASSERT_EQ(members, Contents(a));

        // F5 out: the tagged members arrive, nothing else. A name Windows
        // cannot hold may be refused with a message naming it; then nothing
        // at all is extracted.
        const std::vector<std::string> outTagged[] = {{" keep2.txt", "victim.txt"}, {"\"keep1.txt\"", "victim.txt"}};
        for (const std::vector<std::string>& names : outTagged) {
            SCOPED_TRACE(names[0]);
            std::system(("rm -rf '" + Root() + "/out'/*").c_str());
            StartOn("T:\\work", "T:\\out", a.ini);
            EnterFirstFile(a.file);
            for (const std::string& name : names)
                TagName(name);
            host->PressKey("F5");
            ASSERT_TRUE(Shows("Extract 2 files to")) << host->ScreenText();
            host->PressKey("Enter");
            Files out;
            for (const std::string& name : names)
                out[name] = members.at(name);
            const std::string refused = "This member's name cannot be a file name here";
            EXPECT_TRUE(Eventually([&] { return FilesIn("out") == out || RowOf(host->Snapshot(), refused) >= 0; }))
                << Output("ls -A out") << host->ScreenText();
            if (RowOf(host->Snapshot(), refused) >= 0) {
                EXPECT_TRUE(host->WaitFor([&](const ScreenModel& s) {
                    const int message = RowOf(s, refused);
                    return message >= 0 && s.RowText(message + 1).find(names[0]) != std::string::npos;
                })) << host->ScreenText();
                EXPECT_EQ(Files(), FilesIn("out"));
            } else {
                // Done without a word: nothing more arrives.
                ASSERT_TRUE(PanelsTakeKeysAgain()) << host->ScreenText();
                EXPECT_EQ(out, FilesIn("out"));
            }
            EXPECT_EQ(members, Contents(a));
        }

        // F5 onto the archive's panel: the tagged files replace their own
        // members; untagged files of the same names as the trimmed ones do
        // not reach the archive.
        const Files newer = {{"\"keep1.txt\"", "new quoted\n"},
                             {" keep2.txt", "new blank\n"},
                             {"keep1.txt", "new plain one\n"},
                             {"keep2.txt", "new plain two\n"}};
        for (const auto& file : newer)
            Put("src/" + file.first, file.second);
        StartOn("T:\\src", "T:\\work", a.ini);
        host->PressKey("Tab");
        EnterFirstFile(a.file);
        host->PressKey("Tab");
        for (const std::string& name : tagged)
            TagName(name);
        host->PressKey("F5");
        ASSERT_TRUE(Shows("Compress 2 files to")) << host->ScreenText();
        host->PressKey("Enter");
        Files replaced = members;
        replaced["\"keep1.txt\""] = "new quoted\n";
        replaced[" keep2.txt"] = "new blank\n";
        EXPECT_TRUE(Eventually([&] { return Contents(a) == replaced; })) << Output("ls -RA check*");
        ASSERT_TRUE(PanelsTakeKeysAgain()) << host->ScreenText();
        EXPECT_EQ(replaced, Contents(a));

        // F8 of the tagged members: they go, the others stay byte for byte.
        StartOn("T:\\work", "T:\\out", a.ini);
        EnterFirstFile(a.file);
        for (const std::string& name : tagged)
            TagName(name);
        host->PressKey("F8");
        ASSERT_TRUE(Shows("You have selected 2 files")) << host->ScreenText();
        host->PressKey("Enter");
        ASSERT_TRUE(Shows("You are deleting 2 selected files from")) << host->ScreenText();
        host->PressKey("Enter");
        Files rest = replaced;
        for (const std::string& name : tagged)
            rest.erase(name);
        EXPECT_TRUE(Eventually([&] { return Contents(a) == rest; })) << Output("ls -RA check*");
        ASSERT_TRUE(PanelsTakeKeysAgain()) << host->ScreenText();
        EXPECT_EQ(rest, Contents(a));
    }
}

// A read-only file moved into an archive goes from the disk after the "Read
// Only" question, and only while it is the file that was moved: another
// file renamed over it while the question is open is named and stays.
TEST_F(ArchiveCommandsTest, AMovedFileReplacedAtTheReadOnlyQuestionStays) {
    QV_NEED_TOOL("zip");
    Write("src/ro.txt", "moved\n");
    ASSERT_EQ(0, chmod(PathOf("src/ro.txt").c_str(), 0444));
    ASSERT_NO_FATAL_FAILURE(StartBesideTheZip());
    // base.txt, ro.txt: the cursor on the second.
    host->PressKey("Down");
    host->PressKey("Down");
    host->PressKey("F6");
    ASSERT_TRUE(Shows("Compress and Move \"ro.txt\" to")) << host->ScreenText();
    host->PressKey("Enter");
    ASSERT_TRUE(Shows("File is Read Only, Delete anyway?")) << host->ScreenText();
    EXPECT_TRUE(Listed("unzip -l work/x.zip", "ro.txt")) << Output("unzip -l work/x.zip");
    Write("src/ro.txt.new", "another\n");
    ASSERT_EQ(0, rename(PathOf("src/ro.txt.new").c_str(), PathOf("src/ro.txt").c_str()));
    host->PressKey("Enter");
    ASSERT_TRUE(Shows("File was replaced meanwhile; not deleted")) << host->ScreenText();
    host->PressKey("Enter");
    ASSERT_TRUE(Gone("File was replaced meanwhile")) << host->ScreenText();
    EXPECT_EQ("another\n", Read("src/ro.txt"));
}

// Files moved into an archive go from the folder the panel listed: while the
// read-only question about the first is open, that folder is renamed and a
// link to a folder holding the same names takes its place. Both files go
// from the folder renamed, which the archiver read; the link's folder keeps
// its files.
TEST_F(ArchiveCommandsTest, FilesMovedIntoAnArchiveGoFromTheListedFolderWhenItIsSwappedAtAQuestion) {
    QV_NEED_TOOL("zip");
    Write("src/a.txt", "moved a\n");
    Write("src/b.txt", "moved b\n");
    ASSERT_EQ(0, chmod(PathOf("src/a.txt").c_str(), 0444));
    MakeFolder("canary");
    Write("canary/a.txt", "canary a\n");
    Write("canary/b.txt", "canary b\n");
    ASSERT_NO_FATAL_FAILURE(StartBesideTheZip());
    // .., a.txt, b.txt, base.txt: tag the first two files.
    host->PressKey("Down");
    host->PressKey("Ins");
    host->PressKey("Ins");
    host->PressKey("F6");
    ASSERT_TRUE(Shows("Compress and Move 2 files to")) << host->ScreenText();
    host->PressKey("Enter");
    ASSERT_TRUE(Shows("File is Read Only, Delete anyway?")) << host->ScreenText();
    EXPECT_TRUE(Listed("unzip -l work/x.zip", "a.txt")) << Output("unzip -l work/x.zip");
    EXPECT_TRUE(Listed("unzip -l work/x.zip", "b.txt")) << Output("unzip -l work/x.zip");
    ASSERT_EQ(0, rename(PathOf("src").c_str(), PathOf("src.old").c_str()));
    ASSERT_EQ(0, symlink(PathOf("canary").c_str(), PathOf("src").c_str()));
    host->PressKey("Enter");
    ASSERT_TRUE(Gone("File is Read Only")) << host->ScreenText();
    EXPECT_TRUE(Eventually([&] { return !Exists("src.old/a.txt") && !Exists("src.old/b.txt"); }))
        << Output("ls -la src.old");
    EXPECT_EQ("canary a\n", Read("canary/a.txt"));
    EXPECT_EQ("canary b\n", Read("canary/b.txt"));
    EXPECT_EQ("base\n", Read("src.old/base.txt"));
}

}  // namespace
