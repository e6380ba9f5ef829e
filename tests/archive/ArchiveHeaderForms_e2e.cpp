// Archives whose headers go beyond the plain forms, through the program:
// gzip members one after another, sparse tar members and members named in
// code page 437 copied out with F5.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/win32.h"
#include "tests/archive/ArchiveTestSupport.h"
#include "tests/support/ProgramTest.h"
#include "tests/support/TempDir.h"

namespace {

class ArchiveHeaderFormsTest : public qvtest::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        if (qvtest::OnWindowsLeg()) {
            // The archives come from Debian's archivers, which the Windows
            // build does not run.
            qvtest::CountInWindowsLeg(false);
            GTEST_SKIP() << "drives Debian's archivers";
        }
        MakeFolder("src");
    }
    // Runs a shell command in Root()/src; true when it succeeded.
    bool Run(const std::string& command) {
        return std::system(("cd '" + Root() + "/src' && (" + command + ") >/dev/null 2>&1").c_str()) == 0;
    }
    // Starts with both panels on T:\work, which holds only the archive, and
    // enters it.
    void EnterOnlyFile(const std::string& archive) {
        Start();
        host->PressKey("Down");
        host->PressKey("Ctrl+PgDn");
        ASSERT_TRUE(Shows("T:\\work\\" + archive)) << host->ScreenText();
    }
};

TEST_F(ArchiveHeaderFormsTest, EnterOnTarGzFilesJoinedWithCatListsEveryMember) {
    QV_NEED_TOOL("gzip");
    ASSERT_TRUE(
        Run("for n in 1 2 3 4 5 6; do printf $n > part$n.txt; done && "
            "tar czf a.tar.gz part1.txt part2.txt part3.txt && tar czf b.tar.gz part4.txt part5.txt part6.txt && "
            "cat a.tar.gz b.tar.gz > ../work/six.tar.gz"));
    EnterOnlyFile("six.tar.gz");
    for (const char* name : {"part1.txt", "part2.txt", "part3.txt", "part4.txt", "part5.txt", "part6.txt"})
        EXPECT_TRUE(Shows(name)) << name << "\n" << host->ScreenText();
}

TEST_F(ArchiveHeaderFormsTest, F5CopiesASparseMemberOutWhole) {
    QV_NEED_TOOL("tar");
    // A sparse file of 3 MiB with data in a few places, and a plain file:
    // the member is listed under its real name, so the archiver finds it.
    ASSERT_TRUE(
        Run("truncate -s 3M sparse && printf start | dd of=sparse conv=notrunc status=none && "
            "printf middle | dd of=sparse bs=1 seek=1500000 conv=notrunc status=none && "
            "printf plain > after.txt"));
    const std::string original = Read("src/sparse");
    ASSERT_EQ(3145728u, original.size());
    for (const char* format : {"posix", "gnu"}) {
        std::system(("rm -rf '" + Root() + "/work'/*").c_str());
        ASSERT_TRUE(Run(std::string("tar --format=") + format + " --sparse -cf ../work/s.tar sparse after.txt"));
        EnterOnlyFile("s.tar");
        // "..", after.txt, sparse.
        host->PressKey("Home");
        host->PressKey("Down");
        host->PressKey("Down");
        host->PressKey("F5");
        ASSERT_TRUE(Shows("Extract \"sparse\" to")) << format << "\n" << host->ScreenText();
        host->PressKey("Enter");
        EXPECT_TRUE(Eventually([&] { return Exists("work/sparse") && Read("work/sparse") == original; }))
            << format << "\n"
            << host->ScreenText();
    }
}

// True when this system gives a byte that is not UTF-8 the name U+DC00 +
// the byte: what hands a member's stored name to the archiver.
bool NamesKeepTheirBytes(const std::string& folder) {
    qvtest::WString wide = qvtest::W(folder + "/probe");
    wide += WCHAR(0xDC82);
    if (!CreateDirectoryW(wide.c_str(), nullptr))
        return false;
    return std::system(("test -d \"$(printf '%s/probe\\202' '" + folder + "')\"").c_str()) == 0;
}

TEST_F(ArchiveHeaderFormsTest, F5AndF3GetAMemberNamedInCodePage437ByItsStoredName) {
    QV_NEED_TOOL("zip");
    if (!NamesKeepTheirBytes(Root()))
        GTEST_SKIP() << "this build's platform layer does not yet give bytes outside UTF-8 names of their own";
    // "caf" 82 ".txt" is café.txt in code page 437; zip stores it without
    // the UTF-8 flag or a Unicode name.
    ASSERT_TRUE(
        Run("name=\"$(printf 'caf\\202.txt')\" && printf 'in code page 437\\n' > \"$name\" && "
            "printf other > plain.txt && LC_ALL=C zip -X ../work/dos.zip \"$name\" plain.txt"));
    EnterOnlyFile("dos.zip");
    // "..", café.txt, plain.txt.
    host->PressKey("Home");
    host->PressKey("Down");
    host->PressKey("F5");
    ASSERT_TRUE(Shows("Extract \"caf\u00E9.txt\" to")) << host->ScreenText();
    host->PressKey("Enter");
    // The copy is named as the panel showed the member.
    EXPECT_TRUE(Eventually([&] { return Read("work/caf\u00E9.txt") == "in code page 437\n"; })) << host->ScreenText();
    // F3 extracts the same member to view it.
    ASSERT_TRUE(PanelsTakeKeysAgain()) << host->ScreenText();
    host->PressKey("Home");
    host->PressKey("Down");
    host->PressKey("F3");
    EXPECT_TRUE(Shows("in code page 437")) << host->ScreenText();
}

}  // namespace
