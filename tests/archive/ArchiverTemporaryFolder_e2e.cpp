// The temporary folder every archiver the program starts is given: a folder
// of the run's own, held open by the program, whatever the user's TEMP is.
// The user's TEMP here is a folder anyone may write, without the sticky
// bit. Another user swaps every entry made there for a link to a folder of
// the user's own (0700, holding files of the names zevoz works with) the
// moment zevoz makes its folder (a mktemp first on the path acts for them,
// then runs the real one). F5 into a compressed tar's panel adds the file
// all the same, the folder at the links' end keeps every byte, and nothing
// zevoz made stands in TEMP. In the user's own language (German), F5 into
// each compressed tar adds a name it does not hold yet, without a word.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "archive/ArchiveCommands.h"
#include "base/os/Environment.h"
#include "host/HostPaths.h"
#include "tests/archive/ArchiveTestSupport.h"
#include "tests/archive/ArchiverPanelsFixture.h"
#include "tests/support/ShellCommand.h"

namespace {

// The compressed tars, each with tar's flag and its definition.
struct TCompressedTar {
    const char* extension;
    const char* packer;
    const char* flag;
    int archiverIndex;
};
const TCompressedTar Tars[] = {{"tar.gz", "gzip", "z", 11}, {"tar.bz2", "bzip2", "j", 12}, {"tar.xz", "xz", "J", 13}};

class ArchiverTemporaryFolderTest : public qvtest::ArchiverPanelsTest {
protected:
    void SetUp() override {
        qvtest::UiConsole::SetUp();
        SetUpPanels([](const Westring& line, int, int) { return RunAsTheProgramDoes(line); });
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "/usr/bin:/bin";
        const char* temporary = std::getenv("TMPDIR");
        hadTemporary = temporary != nullptr;
        savedTemporary = hadTemporary ? temporary : "";
        // zevoz, the compressed tars' updater, is found beside the program,
        // after the test's own programs.
        const std::string zevoz = qvhost::ProgramBesideSelf("../bin/zevoz");
        const std::string own = zevoz.substr(0, zevoz.rfind('/'));
        setenv("PATH", (tools.Local() + "/bin:" + own + ":" + savedPath).c_str(), 1);
        // The programs started take their variables from the program's own,
        // where PATH is in drive form (the tests map C: to the root).
        std::string search = "C:" + tools.Local() + "/bin;C:" + own;
        for (char& c : search)
            c = c == '/' ? '\\' : c;
        const Estring* inherited = TopEnvironment().Get(Estring("PATH"));
        TopEnvironment().Set(Estring("PATH"), Estring(search.c_str()) + (inherited ? ";" + *inherited : Estring()));
        ASSERT_TRUE(tools.Run("mkdir bin src pub"));
        tools.Write("src/b.txt", "from the panel\n");
    }
    void TearDown() override {
        setenv("PATH", savedPath.c_str(), 1);
        if (hadTemporary)
            setenv("TMPDIR", savedTemporary.c_str(), 1);
        else
            unsetenv("TMPDIR");
        for (const char* name : {"PATH", "TMPDIR", "LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE", "LOCPATH"})
            TopEnvironment().Set(Estring(name), nullptr);
        qvtest::ArchiverPanelsTest::TearDown();
    }
    // The program's TEMP, and what every program it starts is given when
    // nothing else is said: `folder` of the test's folder.
    void UseTemporaryFolder(const std::string& folder) {
        setenv("TMPDIR", Local(folder).c_str(), 1);
        TopEnvironment().Set(Estring("TMPDIR"), Estring(Local(folder).c_str()));
    }
    // pub/x.<extension> holding a.txt, opened; F5 of src/b.txt into its
    // panel. What the archive holds afterwards, as "path size" rows
    // joined by "|".
    std::string CopyIntoTheArchive(const TCompressedTar& tar) {
        const std::string name = std::string("pub/x.") + tar.extension;
        tools.Write("z/a.txt", "from the archive\n");
        EXPECT_TRUE(tools.Run(std::string("rm -f ") + name + " && cd z && tar c" + tar.flag + "f ../" + name +
                              " a.txt && cd .. && rm -r z"));
        ClearPanels();
        delete archive;
        archive = qvtest::OpenTestArchive(tools.PathOf(name));
        EXPECT_EQ(0, archive->status);
        archive->archiverIndex = tar.archiverIndex;
        qvtest::ShowFileInPanel(pair[0], tools.PathOf("src"), "b.txt");
        qvtest::ShowArchiveInPanel(pair[1], archive, tools.PathOf(name));
        Key(KEY_ENTER, 13);  // the archive proposed
        CopyToFromArchive(pair, 0, 0);
        archive = pair[1].archive;
        CArchive* opened = qvtest::OpenTestArchive(tools.PathOf(name));
        std::string rows;
        for (const std::string& row : qvtest::Listing(opened))
            rows += (rows.empty() ? "" : "|") + row.substr(0, row.rfind(' '));
        delete opened;
        return rows;
    }
    std::string Said() const {
        std::string text;
        for (const std::string& one : messages.texts)
            text += one + "\n";
        return text;
    }

    std::string savedPath;
    std::string savedTemporary;
    bool hadTemporary = false;
};

TEST_F(ArchiverTemporaryFolderTest, AnArchiversTemporaryFilesStayOutOfASharedTemporaryFolder) {
    QV_NEED_TOOL("tar");
    QV_NEED_TOOL("gzip");
    ASSERT_TRUE(tools.Run("mkdir shared aside canary && chmod 777 shared"));
    tools.Write("canary/work", "root's own work\n");
    tools.Write("canary/packed", "root's own packed\n");
    tools.Write("canary/errors", "root's own errors\n");
    ASSERT_TRUE(tools.Run("chmod 700 canary"));
    const std::string real = qvtest::RunShell("command -v mktemp | tr -d '\\n'");
    ASSERT_FALSE(real.empty());
    tools.Write("bin/mktemp",
                "#!/bin/sh\n"
                "made=$('" +
                    real +
                    "' \"$@\") || exit\n"
                    "for f in '" +
                    Local("shared") +
                    "'/*; do\n"
                    "  [ -d \"$f\" ] && [ ! -L \"$f\" ] || continue\n"
                    "  mv -- \"$f\" '" +
                    Local("aside") + "/' && ln -s '" + Local("canary") +
                    "' \"$f\"\n"
                    "done\n"
                    "printf '%s\\n' \"$made\"\n");
    ASSERT_TRUE(tools.Run("chmod 755 bin/mktemp"));
    const auto canary = qvtest::FilesBelow(Local("canary"));
    UseTemporaryFolder("shared");
    EXPECT_EQ("a.txt 17|b.txt 15", CopyIntoTheArchive(Tars[0]));
    EXPECT_EQ("", Said());
    EXPECT_EQ(canary, qvtest::FilesBelow(Local("canary")));
    EXPECT_EQ("", qvtest::RunShell("ls -A '" + Local("shared") + "' '" + Local("aside") + "' | grep zevoz"));
    // The swap landed: the program's own folders in TEMP were taken.
    EXPECT_NE("", qvtest::RunShell("ls -A '" + Local("aside") + "'"));
}

TEST_F(ArchiverTemporaryFolderTest, ACompressedTarTakesANewNameInTheUsersLanguage) {
    QV_NEED_TOOL("tar");
    ASSERT_TRUE(tools.Run("mkdir -m 700 own && mkdir locales && cp -R /usr/lib/locale/C.utf8 locales/de_DE.UTF-8"))
        << "no C.UTF-8 locale here to make one of";
    const std::string locales = Local("locales");
    if (qvtest::RunShell("LOCPATH='" + locales + "' LANG=de_DE.UTF-8 LC_ALL= tar --delete -f /dev/null x.txt 2>&1")
            .find("Nicht im Archiv gefunden") == std::string::npos)
        GTEST_SKIP() << "tar has no German catalog here";
    UseTemporaryFolder("own");
    TopEnvironment().Set(Estring("LOCPATH"), Estring(locales.c_str()));
    TopEnvironment().Set(Estring("LANG"), Estring("de_DE.UTF-8"));
    for (const TCompressedTar& tar : Tars) {
        if (!qvtest::ToolFolder::Has(tar.packer)) {
            std::printf("skipped %s: no %s here\n", tar.extension, tar.packer);
            continue;
        }
        SCOPED_TRACE(tar.extension);
        messages.texts.clear();
        EXPECT_EQ("a.txt 17|b.txt 15", CopyIntoTheArchive(tar));
        EXPECT_EQ("", Said());
    }
}

}  // namespace
