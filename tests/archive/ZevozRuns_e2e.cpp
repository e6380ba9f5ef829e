// The program's own zevoz, run as the compressed tar definitions run it: the
// archive it puts back in place of the old one keeps the old one's mode (not
// the private mode of the temporary files it packs into) and holds what was
// asked, for each packer, after an update and after a deletion.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/HostPaths.h"
#include "tests/archive/ArchiveTestSupport.h"
#include "tests/support/ShellCommand.h"

namespace {

// The text as one word of a POSIX shell line, whatever it holds.
std::string Sh(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// How a run of zevoz ended: its exit status and what it said.
struct TZevozRun {
    int status = -1;
    std::string said;
};

// Runs zevoz in the folder, `environment` (assignments) before it, with the
// shell words `arguments`.
TZevozRun RunZevoz(const qvtest::ToolFolder& folder, const std::string& environment, const std::string& arguments) {
    const std::string zevoz = qvhost::ProgramBesideSelf("../bin/zevoz");
    const std::string out = qvtest::RunShell("cd " + Sh(folder.Local()) + " && { " + environment + " " + Sh(zevoz) +
                                             " " + arguments + " 2>&1 >/dev/null; echo \"=$?\"; }");
    TZevozRun run;
    const size_t mark = out.rfind('=');
    if (mark != std::string::npos) {
        run.said = out.substr(0, mark);
        run.status = std::atoi(out.c_str() + mark + 1);
    }
    return run;
}

// What the folder holds (`ls -A`, one name a line).
std::string Listed(const qvtest::ToolFolder& folder, const std::string& name) {
    return qvtest::RunShell("ls -A " + Sh(folder.Local() + "/" + name));
}

// The packers zevoz runs, with tar's flag and zevoz's letter for each.
struct TPacker {
    const char* packer;
    const char* extension;
    const char* flag;     // tar's
    const char* variant;  // zevoz's
};
const TPacker Packers[] = {{"gzip", "tar.gz", "z", ""}, {"bzip2", "tar.bz2", "j", "b"}, {"xz", "tar.xz", "J", "x"}};

// A stub of each packer in `bin` of the folder, first on the path it makes
// (the prefix of a zevoz run): `whilePacking` runs when zevoz packs (never
// when it unpacks), then the real packer of that name does the work.
std::string PackerStubs(const qvtest::ToolFolder& folder, const std::string& whilePacking) {
    folder.Run("mkdir -p bin");
    for (const TPacker& p : Packers) {
        folder.Write(std::string("bin/") + p.packer,
                     "#!/bin/sh\n"
                     "case \" $* \" in *\" -d\"*) ;; *) " +
                         whilePacking +
                         " ;; esac\n"
                         "PATH=$REALPATH exec \"${0##*/}\" \"$@\"\n");
        folder.Run(std::string("chmod 755 bin/") + p.packer);
    }
    return "REALPATH=\"$PATH\" PATH=" + Sh(folder.Local() + "/bin") + ":\"$PATH\"";
}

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
// folder (sticky, as /tmp is) puts a link to a file of root's (0600) in the
// place of every entry zevoz made in either, each time the packer starts (a
// gzip first on the path acts for that user, then runs the real one; the
// sticky bit would keep a real other user's hands off zevoz's folder, this
// one renames it all the same). zevoz works on in the folder it made and
// holds open: the file at the links' end keeps its bytes and its mode, the
// archive holds what was asked with its own mode, and the archive's folder
// held nothing but the archive whenever the packer started.
TEST(ZevozTest, NothingIsWrittenByNameInTheArchivesFolderOrTheTemporaryFolder) {
    QV_NEED_TOOL("tar");
    QV_NEED_TOOL("gzip");
    const std::string zevoz = qvhost::ProgramBesideSelf("../bin/zevoz");
    qvtest::ToolFolder folder;
    ASSERT_TRUE(folder.Run("mkdir arch tmp bin canary aside && chmod 777 arch && chmod 1777 tmp"));
    folder.Write("a.txt", "a\n");
    folder.Write("b.txt", "b\n");
    folder.Write("canary/secret", "root's own\n");
    ASSERT_TRUE(folder.Run("chmod 600 canary/secret && tar czf arch/x.tar.gz a.txt && chmod 640 arch/x.tar.gz"));
    folder.Write(
        "bin/gzip",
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

// zevoz's folder is made where nobody else may rename it: in TMPDIR only
// when that folder is this user's or root's and others may not write it,
// or its sticky bit keeps their hands off entries not theirs. Another user
// who may rename entries of TMPDIR (a mktemp first on the path acts for
// them, then runs the real one) puts a link to a folder of the user's own
// (0700, holding files of the names zevoz uses) in the place of the folder
// just made: zevoz refuses such a TMPDIR before it makes anything there,
// and says why; the archive and the folder at the link's end stay as they
// were. In a TMPDIR nobody else may rename entries of, zevoz does its work
// and leaves nothing there.
TEST(ZevozTest, ATemporaryFolderOthersMayRenameEntriesOfIsRefused) {
    QV_NEED_TOOL("tar");
    QV_NEED_TOOL("gzip");
    const struct {
        const char* what;
        const char* mode;
        bool othersOwn;     // the folder belongs to another user (root can make that so)
        bool othersRename;  // so another user may rename zevoz's folder there
    } cases[] = {
        {"anyone may write, no sticky bit", "777", false, true}, {"the group may write", "770", false, true},
        {"anyone may write, sticky", "1777", false, false},      {"private", "700", false, false},
        {"only its owner may write", "755", false, false},       {"another user's", "755", true, true},
    };
    for (const auto& c : cases) {
        if (c.othersOwn && geteuid() != 0) {
            std::printf("skipped \"%s\": only root can give a folder to another user\n", c.what);
            continue;
        }
        SCOPED_TRACE(c.what);
        qvtest::ToolFolder folder;
        folder.Write("a.txt", "a\n");
        folder.Write("b.txt", "b\n");
        folder.Write("canary/work", "root's own work\n");
        folder.Write("canary/packed", "root's own packed\n");
        folder.Write("canary/errors", "root's own errors\n");
        ASSERT_TRUE(folder.Run("chmod 700 canary && mkdir tmp aside bin && chmod " + std::string(c.mode) +
                               " tmp && tar czf x.tar.gz a.txt" + (c.othersOwn ? " && chown 65534 tmp" : "")));
        folder.Write("bin/mktemp",
                     "#!/bin/sh\n"
                     "made=$(PATH=$REALPATH mktemp \"$@\") || exit\n"
                     "if [ -n \"$OTHERS\" ]; then\n"
                     "  for f in \"$SHARED\"/zevoz.*; do\n"
                     "    [ -d \"$f\" ] && [ ! -L \"$f\" ] || continue\n"
                     "    mv -- \"$f\" \"$ASIDE/\" && ln -s \"$CANARY\" \"$f\"\n"
                     "  done\n"
                     "fi\n"
                     "printf '%s\\n' \"$made\"\n");
        ASSERT_TRUE(folder.Run("chmod 755 bin/mktemp"));
        const std::string& at = folder.Local();
        const auto canary = qvtest::FilesBelow(at + "/canary");
        const std::string before = qvtest::FilesBelow(at).at("x.tar.gz");
        const TZevozRun run =
            RunZevoz(folder,
                     "TMPDIR=" + Sh(at + "/tmp") + " SHARED=" + Sh(at + "/tmp") + " ASIDE=" + Sh(at + "/aside") +
                         " CANARY=" + Sh(at + "/canary") + " OTHERS=" + (c.othersRename ? "1" : "''") +
                         " REALPATH=\"$PATH\" PATH=" + Sh(at + "/bin") + ":\"$PATH\"",
                     "-u x.tar.gz -- b.txt");
        EXPECT_EQ(canary, qvtest::FilesBelow(at + "/canary"));
        EXPECT_EQ("", Listed(folder, "tmp"));
        if (c.othersRename) {
            EXPECT_EQ(1, run.status) << run.said;
            EXPECT_NE(std::string::npos, run.said.find("/tmp: other users may rename what is made there")) << run.said;
            EXPECT_EQ(before, qvtest::FilesBelow(at).at("x.tar.gz"));
        } else {
            EXPECT_EQ(0, run.status) << run.said;
            EXPECT_EQ("a.txt\nb.txt\n", qvtest::RunShell("tar -tzf " + Sh(at + "/x.tar.gz") + " | sort"));
        }
    }
}

// Another file is saved at the archive's name while zevoz works (while it
// packs, as an editor saves: a new file renamed onto the name). zevoz puts
// nothing in its place: the file saved keeps its bytes, zevoz says why and
// fails, and leaves nothing of its own in TMPDIR.
TEST(ZevozTest, AFileSavedAtTheArchivesNameWhileZevozWorksStays) {
    QV_NEED_TOOL("tar");
    for (const TPacker& p : Packers) {
        if (!qvtest::ToolFolder::Has(p.packer)) {
            std::printf("skipped %s: no %s here\n", p.extension, p.packer);
            continue;
        }
        for (const char* step : {"-u", "-d"}) {
            SCOPED_TRACE(std::string(p.extension) + " " + step);
            qvtest::ToolFolder folder;
            folder.Write("a.txt", "a\n");
            folder.Write("b.txt", "b\n");
            const std::string archive = std::string("x.") + p.extension;
            ASSERT_TRUE(
                folder.Run(std::string("mkdir -m 700 tmp && tar c") + p.flag + "f " + archive + " a.txt b.txt"));
            const std::string stubs = PackerStubs(
                folder,
                "printf 'saved meanwhile\\n' > \"$ARCHIVE.saving\" && mv -f -- \"$ARCHIVE.saving\" \"$ARCHIVE\"");
            const TZevozRun run = RunZevoz(
                folder,
                stubs + " ARCHIVE=" + Sh(folder.Local() + "/" + archive) + " TMPDIR=" + Sh(folder.Local() + "/tmp"),
                std::string(step) + p.variant + " " + archive + " -- b.txt");
            EXPECT_EQ(1, run.status) << run.said;
            EXPECT_NE(std::string::npos, run.said.find(archive + ": another file took its name meanwhile")) << run.said;
            EXPECT_EQ("saved meanwhile\n", qvtest::FilesBelow(folder.Local()).at(archive));
            EXPECT_EQ("", Listed(folder, "tmp"));
        }
    }
}

// Whatever becomes of a run (done, refused by tar, an archive that is none,
// stopped by a signal while it packs), nothing zevoz made stays in TMPDIR,
// its own folder included; a run that fails leaves the archive as it was.
TEST(ZevozTest, NothingOfZevozsOwnStaysInTheTemporaryFolder) {
    QV_NEED_TOOL("tar");
    QV_NEED_TOOL("gzip");
    const struct {
        const char* what;
        const char* arguments;
        bool notAnArchive;
        const char* whilePacking;  // what a stub packer does first
        int status;
    } cases[] = {
        {"a name added", "-u x.tar.gz -- b.txt", false, ":", 0},
        {"a member deleted", "-d x.tar.gz -- a.txt", false, ":", 0},
        {"a member that is not there deleted", "-d x.tar.gz -- c.txt", false, ":", 1},
        {"a file that is no archive", "-u x.tar.gz -- b.txt", true, ":", 1},
        {"stopped while it packs", "-u x.tar.gz -- b.txt", false, "kill -TERM $PPID", 1},
        {"a packer that fails", "-d x.tar.gz -- a.txt", false, "exit 1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qvtest::ToolFolder folder;
        folder.Write("a.txt", "a\n");
        folder.Write("b.txt", "b\n");
        ASSERT_TRUE(folder.Run("mkdir -m 700 tmp && tar czf x.tar.gz a.txt"));
        if (c.notAnArchive)
            folder.Write("x.tar.gz", "no archive at all\n");
        const std::string before = qvtest::FilesBelow(folder.Local()).at("x.tar.gz");
        const TZevozRun run = RunZevoz(
            folder, PackerStubs(folder, c.whilePacking) + " TMPDIR=" + Sh(folder.Local() + "/tmp"), c.arguments);
        EXPECT_EQ(c.status, run.status) << run.said;
        EXPECT_EQ("", Listed(folder, "tmp"));
        if (c.status != 0)
            EXPECT_EQ(before, qvtest::FilesBelow(folder.Local()).at("x.tar.gz"));
    }
}

// In the user's own language (German here: a locale of that name, made from
// the system's C.UTF-8 in a folder of the test's own, so that tar speaks
// German through its own catalog), zevoz adds names an archive does not
// hold yet, replaces one it holds and deletes one, for every packer; the
// names keep their bytes, UTF-8 or not.
TEST(ZevozTest, TarsAnswersAreReadWhateverTheUsersLanguage) {
    QV_NEED_TOOL("tar");
    qvtest::ToolFolder folder;
    ASSERT_TRUE(folder.Run("mkdir locales && cp -R /usr/lib/locale/C.utf8 locales/de_DE.UTF-8"))
        << "no C.UTF-8 locale here to make one of";
    const std::string locales = "LOCPATH=" + Sh(folder.Local() + "/locales");
    if (qvtest::RunShell("cd " + Sh(folder.Local()) + " && " + locales +
                         " LANG=de_DE.UTF-8 LC_ALL= tar --delete -f /dev/null x.txt 2>&1")
            .find("Nicht im Archiv gefunden") == std::string::npos)
        GTEST_SKIP() << "tar has no German catalog here";
    const std::string utf8 =
        "gr\xc3\xbc\xc3\x9f"
        "e.txt";
    const std::string latin1 = "\xe9t\xe9.txt";
    const std::string backslash = "a\\b.txt";
    const struct {
        const char* language;
        const TPacker* packer;
    } cases[] = {
        {"LANG=de_DE.UTF-8", &Packers[0]},         {"LANG=de_DE.UTF-8", &Packers[1]},
        {"LANG=de_DE.UTF-8", &Packers[2]},         {"LANG=C.UTF-8 LC_MESSAGES=de_DE.UTF-8", &Packers[0]},
        {"LANG= LC_ALL=de_DE.UTF-8", &Packers[0]}, {"LANG=de_DE.UTF-8 LANGUAGE=de", &Packers[0]},
    };
    for (const auto& c : cases) {
        const TPacker& p = *c.packer;
        if (!qvtest::ToolFolder::Has(p.packer)) {
            std::printf("skipped %s: no %s here\n", p.extension, p.packer);
            continue;
        }
        SCOPED_TRACE(std::string(c.language) + ", " + p.extension);
        folder.Run("rm -rf w && mkdir w w/tmp && chmod 700 w/tmp");
        folder.Write("w/a.txt", "a\n");
        for (const std::string& name : {utf8, latin1, backslash})
            folder.Write("w/" + name, name + "\n");
        const std::string archive = std::string("x.") + p.extension;
        ASSERT_TRUE(folder.Run(std::string("cd w && tar c") + p.flag + "f " + archive + " a.txt"));
        const std::string environment =
            locales + " LC_ALL= LC_MESSAGES= LANGUAGE= " + c.language + " TMPDIR=" + Sh(folder.Local() + "/w/tmp");
        const auto run = [&](const char* action, const std::vector<std::string>& names) {
            std::string words;
            for (const std::string& name : names)
                words += " " + Sh(name);
            return RunZevoz(folder, "cd w && " + environment,
                            std::string(action) + p.variant + " " + archive + " --" + words);
        };
        const auto members = [&]() {
            return qvtest::RunShell("cd " + Sh(folder.Local() + "/w") + " && LC_ALL=C tar --quoting-style=literal -x" +
                                    p.flag + "Of " + archive + " | LC_ALL=C sort");
        };
        TZevozRun added = run("-u", {utf8, latin1, backslash});
        EXPECT_EQ(0, added.status) << added.said;
        folder.Write("w/a.txt", "a, again\n");
        TZevozRun replaced = run("-u", {"a.txt"});
        EXPECT_EQ(0, replaced.status) << replaced.said;
        TZevozRun deleted = run("-d", {latin1});
        EXPECT_EQ(0, deleted.status) << deleted.said;
        EXPECT_EQ("a, again\n" + backslash + "\n" + utf8 + "\n", members());
        EXPECT_EQ("a.txt\n" + backslash + "\n" + utf8 + "\n",
                  qvtest::RunShell("cd " + Sh(folder.Local() + "/w") + " && LC_ALL=C tar --quoting-style=literal -t" +
                                   p.flag + "f " + archive + " | LC_ALL=C sort"));
        EXPECT_EQ("", Listed(folder, "w/tmp"));
    }
}

}  // namespace
