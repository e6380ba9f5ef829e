// The keys that change an archive, with Debian's archivers, where another
// user who may write the archive's folder has put a link to a file of
// root's (0600) at the name the archiver writes: the archiver works in a
// folder of the run's own, the file at the link's end keeps its bytes and
// its mode, and the link stays where it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/archive/ArchiveCommandsFixture.h"
#include "tests/archive/ArchiveTestSupport.h"

namespace {

class ArchiveChangeKeysTest : public qvtest::ArchiveCommandsTest {
protected:
    // out/secret, root's alone, and a link to it at `name`.
    void PlantLink(const std::string& name) {
        Write("out/secret", "root's own\n");
        ASSERT_EQ(0, chmod(PathOf("out/secret").c_str(), 0600));
        ASSERT_EQ(0, symlink(PathOf("out/secret").c_str(), PathOf(name).c_str()));
    }
    void ExpectSecretUntouched(const std::string& link) {
        EXPECT_EQ("root's own\n", Read("out/secret"));
        struct stat st;
        ASSERT_EQ(0, stat(PathOf("out/secret").c_str(), &st));
        EXPECT_EQ(0600u, st.st_mode & 07777u) << std::oct << st.st_mode;
        ASSERT_EQ(0, lstat(PathOf(link).c_str(), &st));
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
    }
};

// zip opens a new archive's name for writing, with truncation, before
// anything else. Shift+F7 onto a name that holds a link says so, and
// nothing is written through it.
TEST_F(ArchiveChangeKeysTest, CompressFilesOntoANameHoldingALinkSaysSoAndWritesNothingThroughIt) {
    QV_NEED_TOOL("zip");
    Write("src/a.txt", "aa\n");
    ASSERT_NO_FATAL_FAILURE(PlantLink("work/a.zip"));
    StartOn("T:\\src", "T:\\work");
    host->PressKey("Home");
    host->PressKey("Down");
    host->PressKey("Shift+F7");
    ASSERT_TRUE(Shows("T:\\work\\a.zip")) << host->ScreenText();
    host->PressKey("Enter");
    EXPECT_TRUE(Shows("its name holds a link")) << host->ScreenText();
    ExpectSecretUntouched("work/a.zip");
}

}  // namespace
