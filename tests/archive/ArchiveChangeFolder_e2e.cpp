// An archive is changed only in a folder of the run's own: another user who
// may write the archive's folder renames the archive away and puts a link to
// a file of root's (an archive of the same kind, 0600) at its name while the
// archiver runs (here from the runner, the moment before it starts), or has
// put a link at a name the archiver writes beside the archive. On every road
// that changes an archive (F5 into its panel, F8 of a member, an edited
// member put back) the file at a link's end keeps its bytes and its mode,
// the link stays the other user's entry, and the user is told the archive
// was not written; without a swap the archive takes the change and keeps
// its mode.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "archive/ArchiveCommands.h"
#include "archive/ArchiveMembers.h"
#include "base/os/FileIdentity.h"
#include "base/strings/Utf16String.h"
#include "host/HostPaths.h"
#include "tests/archive/ArchiveTestSupport.h"
#include "tests/archive/ArchiverPanelsFixture.h"
#include "tests/support/ShellCommand.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The kinds of archive the tests' archivers change, each with how the
// fixture makes one of `names` (in the current folder) and its settings.
struct TKind {
    const char* extension;
    const char* tool;  // needed on this system
    const char* make;  // "%s": the archive, then the names follow
    int archiverIndex;
};
const TKind Kinds[] = {
    {"zip", "zip", "zip -q %s", 0},
    {"7z", "7z", "7z a -bd %s", 8},
    {"tar.gz", "gzip", "tar czf %s", 11},
    {"tar", "tar", "tar cf %s", 7},
};

struct TRoadCase {
    const char* name;
    int road;
    const char* has;     // a member row the archive holds afterwards, without a swap
    const char* hasNot;  // a member name it no longer holds
};
const TRoadCase Roads[] = {
    {"F5 into the archive's panel", 0, "b.txt 15", nullptr},
    {"F8 of a member", 1, nullptr, "a.txt"},
    {"an edited member put back", 2, "a.txt 19", nullptr},
};

// The runner swaps the archive's name (`SwapFrom`) for a link to `SwapTo`,
// the archive renamed to `SwapAside` first, at the first start; every line
// run is kept.
std::string SwapFrom, SwapAside, SwapTo;
std::vector<std::string> Lines;

class ArchiveChangeFolderTest : public qvtest::ArchiverPanelsTest {
protected:
    void SetUp() override {
        qvtest::UiConsole::SetUp();
        SetUpPanels([](const Westring& line, int, int) {
            Lines.push_back(qvtest::Utf8(line));
            if (!SwapFrom.empty()) {
                fs::rename(SwapFrom, SwapAside);
                fs::create_symlink(SwapTo, SwapFrom);
                SwapFrom.clear();
            }
            return RunAsTheProgramDoes(line);
        });
        // zevoz, the compressed tars' updater, is found beside the program.
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "/usr/bin:/bin";
        const std::string zevoz = qvhost::ProgramBesideSelf("../bin/zevoz");
        setenv("PATH", (zevoz.substr(0, zevoz.rfind('/')) + ":" + savedPath).c_str(), 1);
        SwapFrom.clear();
        Lines.clear();
    }
    void TearDown() override {
        SwapFrom.clear();
        setenv("PATH", savedPath.c_str(), 1);
        qvtest::ArchiverPanelsTest::TearDown();
    }
    static std::string Make(const TKind& kind, const std::string& archive, const std::string& names) {
        std::string make = kind.make;
        return make.replace(make.find("%s"), 2, archive) + " " + names + " >/dev/null";
    }
    // pub/x.<kind> holding a.txt (0640, in a folder anyone may write),
    // src/b.txt for the panel, and canary/secret.<kind> holding an a.txt of
    // its own, root's alone (0600); the archive opened.
    void MakeFixture(const TKind& kind) {
        SetCurrentDirectoryW(qvtest::W("C:\\").c_str());
        ClearPanels();
        delete archive;
        archive = nullptr;
        ext = kind.extension;
        ASSERT_TRUE(tools.Run("rm -rf pub src canary moved z r && mkdir pub src canary moved z r && chmod 777 pub"));
        tools.Write("z/a.txt", "from the archive\n");
        tools.Write("r/a.txt", "root's own\n");
        tools.Write("src/b.txt", "from the panel\n");
        ASSERT_TRUE(tools.Run("cd z && " + Make(kind, "../pub/x." + ext, "a.txt")));
        ASSERT_TRUE(tools.Run("cd r && " + Make(kind, "../canary/secret." + ext, "a.txt")));
        ASSERT_TRUE(tools.Run("chmod 640 pub/x." + ext + " && chmod 600 canary/secret." + ext + " && rm -r z r"));
        canary = qvtest::FilesBelow(Local("canary"));
        original = qvtest::FilesBelow(Local("pub"));
        archive = qvtest::OpenTestArchive(tools.PathOf("pub/x." + ext));
        ASSERT_EQ(0, archive->status);
        archive->archiverIndex = kind.archiverIndex;
        messages.texts.clear();
        Lines.clear();
    }
    void SwapWhileTheArchiverRuns() {
        SwapFrom = Local("pub/x." + ext);
        SwapAside = Local("moved/x." + ext);
        SwapTo = Local("canary/secret." + ext);
    }
    // A panel on the archive's root with the cursor on a.txt.
    void PanelOnArchive(CPanel& panel) { qvtest::ShowArchiveInPanel(panel, archive, tools.PathOf("pub/x." + ext)); }
    // A panel on src, as listed, with the cursor on b.txt.
    void PanelOnSource(CPanel& panel) { qvtest::ShowFileInPanel(panel, tools.PathOf("src"), "b.txt"); }
    mode_t ModeOf(const std::string& name) {
        struct stat st;
        return lstat(Local(name).c_str(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
    }
    bool Said(const std::string& text) const {
        for (const std::string& one : messages.texts) {
            if (one.find(text) != std::string::npos)
                return true;
        }
        return false;
    }
    // The members of the archive at `name` as "path size" rows.
    std::vector<std::string> Members(const std::string& name) {
        CArchive* opened = qvtest::OpenTestArchive(tools.PathOf(name));
        std::vector<std::string> rows;
        for (const std::string& row : qvtest::Listing(opened))
            rows.push_back(row.substr(0, row.rfind(' ')));
        delete opened;
        return rows;
    }

    // The roads that change an archive, as the keys reach them.
    enum TRoad { F5IntoThePanel, F8OfAMember, EditedMemberPutBack };
    // Runs one road, the archive swapped as its archiver starts with
    // `swap`; true when it said it worked (the edited member's road tells
    // it).
    bool Take(TRoad road, bool swap) {
        if (swap && road != EditedMemberPutBack)
            SwapWhileTheArchiverRuns();
        if (road == F5IntoThePanel) {
            PanelOnSource(pair[0]);
            PanelOnArchive(pair[1]);
            Key(KEY_ENTER, 13);  // the archive proposed
            CopyToFromArchive(pair, 0, 0);
            archive = pair[1].archive;
            return true;
        }
        if (road == F8OfAMember) {
            PanelOnArchive(pair[0]);
            DeleteFromArchive(&pair[0]);
            archive = pair[0].archive;
            return true;
        }
        const Westring copy = GetArchiveMemberFile(archive, Westring("a.txt"));
        EXPECT_FALSE(copy.IsEmpty());
        Lines.clear();
        if (swap)
            SwapWhileTheArchiverRuns();
        EXPECT_TRUE(qvtest::WriteFileBytes(qvtest::WString(Utf16String(copy).Data()), "edited, and longer\n"));
        const bool worked = UpdateArchive(archive) == 1;
        // The copy is the test's own to remove now.
        RemoveTemporaryFolder(archive->temporaryFolder, archive->temporaryFolderMade);
        archive->temporaryFolder.Clear();
        archive->lastExtracted.Clear();
        return worked;
    }

    // Each road for each kind of archive this system can make, on a fresh
    // fixture.
    template <class Body>
    void ForEveryKindAndRoad(Body body) {
        for (const TKind& kind : Kinds) {
            if (!qvtest::ToolFolder::Has(kind.tool) || !qvtest::ToolFolder::Has("tar")) {
                std::printf("skipped %s: no %s here\n", kind.extension, kind.tool);
                continue;
            }
            for (const TRoadCase& road : Roads) {
                SCOPED_TRACE(std::string(kind.extension) + ", " + road.name);
                MakeFixture(kind);
                body(road);
            }
        }
    }

    std::string savedPath;
    std::string ext;
    std::map<std::string, std::string> canary;
    std::map<std::string, std::string> original;
};

std::string Joined(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows)
        text += (text.empty() ? "" : "|") + row;
    return text;
}

// The archive's name swapped for a link to root's archive while the
// archiver runs: the archiver works on the run's copy, the link's target
// keeps its bytes and its mode, the link is not replaced, the archive
// renamed away is as it was, and the user hears that the archive was not
// written.
TEST_F(ArchiveChangeFolderTest, AnArchiveSwappedForALinkWhileTheArchiverRunsIsNotWrittenThroughOrReplaced) {
    ForEveryKindAndRoad([&](const TRoadCase& road) {
        const bool worked = Take(TRoad(road.road), true);
        EXPECT_FALSE(Lines.empty());
        EXPECT_EQ(canary, qvtest::FilesBelow(Local("canary")));
        EXPECT_EQ(0600, ModeOf("canary/secret." + ext));
        EXPECT_TRUE(fs::is_symlink(Local("pub/x." + ext)));
        EXPECT_EQ(original.at("x." + ext), qvtest::FilesBelow(Local("moved")).at("x." + ext));
        EXPECT_TRUE(Said("The archive was not written: another file took its name")) << Joined(messages.texts);
        if (road.road == EditedMemberPutBack)
            EXPECT_FALSE(worked);
    });
}

// Without a swap each road changes the archive: it holds what was asked,
// keeps its mode, and its folder holds nothing else afterwards; no archiver
// was given the archive's own path (its steps by name happen in the run's
// folder).
TEST_F(ArchiveChangeFolderTest, EveryRoadChangesTheArchivesCopyAndTheArchiveTakesItWithItsMode) {
    ForEveryKindAndRoad([&](const TRoadCase& road) {
        EXPECT_TRUE(Take(TRoad(road.road), false));
        const std::string members = "|" + Joined(Members("pub/x." + ext)) + "|";
        if (road.has != nullptr)
            EXPECT_NE(std::string::npos, members.find(std::string("|") + road.has + "|")) << members;
        if (road.hasNot != nullptr)
            EXPECT_EQ(std::string::npos, members.find(std::string("|") + road.hasNot + " ")) << members;
        EXPECT_EQ(0640, ModeOf("pub/x." + ext));
        EXPECT_EQ("x." + ext + "\n", qvtest::RunShell("ls -A '" + Local("pub") + "'"));
        ASSERT_FALSE(Lines.empty());
        for (const std::string& line : Lines)
            EXPECT_EQ(std::string::npos, line.find(Local("pub"))) << line;
        EXPECT_TRUE(messages.texts.empty()) << Joined(messages.texts);
    });
}

// arj rewrites an archive it adds to as ARJTEMP.$00 beside it, with a
// new file's mode (0644), and renames that onto the archive: root's 0640
// archive became readable by everyone. Another user who may write the
// archive's folder has also put a link to root's archive at that name. F5
// into the archive's panel adds the file; the archive keeps its mode,
// root's file keeps its bytes and its mode, and the other user's link stays
// theirs.
TEST_F(ArchiveChangeFolderTest, AnArjAddedToKeepsItsModeAndNothingBesideItIsWrittenThrough) {
    QV_NEED_TOOL("arj");
    const TKind arj = {"arj", "arj", "arj a %s", 3};
    MakeFixture(arj);
    ASSERT_TRUE(tools.Run("ln -s ../canary/secret.arj 'pub/ARJTEMP.$00'"));
    Take(F5IntoThePanel, false);
    EXPECT_EQ("a.txt 17|b.txt 15", Joined(Members("pub/x.arj")));
    EXPECT_EQ(0640, ModeOf("pub/x.arj"));
    EXPECT_EQ(canary, qvtest::FilesBelow(Local("canary")));
    EXPECT_EQ(0600, ModeOf("canary/secret.arj"));
    EXPECT_TRUE(fs::is_symlink(Local("pub/ARJTEMP.$00")));
}

}  // namespace
