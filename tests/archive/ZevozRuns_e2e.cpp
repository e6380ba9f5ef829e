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

// Another user who may write both the archive's folder and the temporary
// folder puts a link to a file of root's (0600) in the place of every entry
// zevoz made in either, each time the packer starts (a gzip first on the
// path acts for that user, then runs the real one). zevoz works on in the
// folder it made and holds open: the file at the links' end keeps its bytes
// and its mode, the archive holds what was asked with its own mode, and the
// archive's folder held nothing but the archive whenever the packer started.
TEST(ZevozTest, NothingIsWrittenByNameInTheArchivesFolderOrTheTemporaryFolder) {
    QV_NEED_TOOL("tar");
    QV_NEED_TOOL("gzip");
    const std::string zevoz = qvhost::ProgramBesideSelf("../bin/zevoz");
    qvtest::ToolFolder folder;
    ASSERT_TRUE(folder.Run("mkdir arch tmp bin canary aside && chmod 777 arch tmp"));
    folder.Write("a.txt", "a\n");
    folder.Write("b.txt", "b\n");
    folder.Write("canary/secret", "root's own\n");
    ASSERT_TRUE(folder.Run("chmod 600 canary/secret && tar czf arch/x.tar.gz a.txt && chmod 640 arch/x.tar.gz"));
    folder.Write("bin/gzip",
                 "#!/bin/sh\n"
                 "n=0\n"
                 "for f in \"$ARCH\"/* \"$ARCH\"/.[!.]* \"$TMPDIR\"/* \"$TMPDIR\"/.[!.]*; do\n"
                 "  [ -e \"$f\" ] && [ ! -L \"$f\" ] || continue\n"
                 "  [ \"${f##*/}\" = x.tar.gz ] && continue\n"
                 "  n=$((n+1)); mv -- \"$f\" \"$ASIDE/$$.$n\"\n"
                 "  if [ -d \"$ASIDE/$$.$n\" ]; then ln -s \"$CANARY\" \"$f\"; else ln -s \"$CANARY/secret\" \"$f\"; fi\n"
                 "done\n"
                 "echo $(ls -A \"$ARCH\") >> \"$LOG\"\n"
                 "exec \"$REAL\" \"$@\"\n");
    const std::string real = qvtest::RunShell("command -v gzip | tr -d '\\n'");
    const std::string& at = folder.Local();
    const std::string environment = "chmod 755 bin/gzip && ARCH='" + at + "/arch' TMPDIR='" + at + "/tmp' ASIDE='" +
                                    at + "/aside' CANARY='" + at + "/canary' LOG='" + at + "/log' REAL='" + real +
                                    "' PATH='" + at + "/bin':\"$PATH\" ";
    const struct {
        const char* action;
        const char* holds;  // tar -t, sorted
    } steps[] = {{"-u", "a.txt\nb.txt\n"}, {"-d", "a.txt\n"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.action);
        EXPECT_TRUE(folder.Run(environment + "'" + zevoz + "' " + step.action + " arch/x.tar.gz -- b.txt"));
        EXPECT_EQ(step.holds, qvtest::RunShell("tar -tzf '" + at + "/arch/x.tar.gz' | sort"));
    }
    struct stat st;
    ASSERT_EQ(0, stat((at + "/arch/x.tar.gz").c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 07777u) << std::oct << st.st_mode;
    EXPECT_EQ("x.tar.gz\nx.tar.gz\nx.tar.gz\nx.tar.gz\n", qvtest::RunShell("cat '" + at + "/log'"));
    EXPECT_EQ("x.tar.gz\n", qvtest::RunShell("ls -A '" + at + "/arch'"));
    EXPECT_EQ("secret\n", qvtest::RunShell("ls -A '" + at + "/canary'"));
    EXPECT_EQ("root's own\n", qvtest::RunShell("cat '" + at + "/canary/secret'"));
    ASSERT_EQ(0, stat((at + "/canary/secret").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 07777u) << std::oct << st.st_mode;
}

}  // namespace
