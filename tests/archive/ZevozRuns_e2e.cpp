// The program's own zevoz, run as the compressed tar definitions run it: the
// archive it puts back in place of the old one keeps the old one's mode (not
// the private mode of the temporary files it packs into) and holds what was
// asked, for each packer, after an update and after a deletion.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "host/HostPaths.h"
#include "tests/archive/ArchiveTestSupport.h"
#include "tests/support/ShellCommand.h"

namespace {

TEST(ZevozTest, TheArchivePutBackKeepsTheOldOnesModeAndHoldsWhatWasAsked) {
    QV_NEED_TOOL("tar");
    const std::string zevoz = qvhost::ProgramBesideSelf("../bin/zevoz");
    struct stat st;
    ASSERT_EQ(0, stat(zevoz.c_str(), &st)) << zevoz << " is not beside the program";
    const struct {
        const char* file;
        const char* packer;
        const char* flag;     // tar's for the packer
        const char* variant;  // zevoz's
    } cases[] = {{"x.tar.gz", "gzip", "z", ""}, {"x.tar.bz2", "bzip2", "j", "b"}, {"x.tar.xz", "xz", "J", "x"}};
    for (const auto& c : cases) {
        if (!qvtest::ToolFolder::Has(c.packer)) {
            std::printf("skipped %s: no %s here\n", c.file, c.packer);
            continue;
        }
        SCOPED_TRACE(c.file);
        qvtest::ToolFolder folder;
        folder.Write("a.txt", "a\n");
        folder.Write("b.txt", "b\n");
        const std::string archive = folder.Local() + "/" + c.file;
        ASSERT_TRUE(folder.Run(std::string("tar c") + c.flag + "f " + c.file + " a.txt"));
        // Readable by the group, not by others: neither what a new file gets
        // nor what a temporary one has.
        for (mode_t mode : {mode_t(0640), mode_t(0604)}) {
            ASSERT_EQ(0, chmod(archive.c_str(), mode));
            const struct {
                const char* action;
                const char* names;
                const char* holds;  // tar -t, sorted
            } steps[] = {{"-u", "b.txt", "a.txt\nb.txt\n"}, {"-d", "b.txt", "a.txt\n"}};
            for (const auto& step : steps) {
                ASSERT_TRUE(
                    folder.Run("'" + zevoz + "' " + step.action + c.variant + " " + c.file + " -- " + step.names))
                    << step.action;
                ASSERT_EQ(0, stat(archive.c_str(), &st));
                EXPECT_EQ(mode, st.st_mode & 07777) << step.action << " " << std::oct << st.st_mode;
                EXPECT_EQ(step.holds, qvtest::RunShell("tar -tf '" + archive + "' | sort")) << step.action;
            }
        }
        EXPECT_EQ(std::string(c.file) + "\n", qvtest::RunShell("ls -A '" + folder.Local() + "'" + " | grep -v txt$"));
    }
}

}  // namespace
