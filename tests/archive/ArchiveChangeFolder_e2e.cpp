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
//
// Then what a plain user may lose, over every archiver that changes an
// archive here and every road (F5 and F6 into its panel, F8 of a member, an
// edited member put back, Shift-F7 onto a new or an existing archive): an
// archive named without its archiver's extension, a file named "-", an
// archiver that fails half way or is stopped, an archiver that changes the
// archive in place keeping its size and time. Each leaves the archive
// changed as asked, or byte for byte as it was with a word naming the
// archive as the user named it; a move's source goes only when the archive
// holds it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "archive/ArchiveCommands.h"
#include "archive/ArchiveMembers.h"
#include "app/panels/PanelTags.h"
#include "console/KeyCodes.h"
#include "base/os/Environment.h"
#include "base/os/FileIdentity.h"
#include "base/strings/Utf16String.h"
#include "host/HostPaths.h"
#include "tests/archive/ArchiveTestSupport.h"
#include "tests/archive/ArchiverPanelsFixture.h"
#include "tests/platform/PosixAclValue.h"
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

// Every archiver that changes an archive here (lha only reads); each
// archive made as "made.<extension>" (zip, 7z and arj add theirs), then
// named as the test names it.
const TKind AllKinds[] = {
    {"zip", "zip", "zip -q %s", 0},        {"7z", "7z", "7z a -bd %s", 8},         {"arj", "arj", "arj a %s", 3},
    {"tar", "tar", "tar cf %s", 7},        {"tar.gz", "gzip", "tar czf %s", 11},  {"tar.bz2", "bzip2", "tar cjf %s", 12},
    {"tar.xz", "xz", "tar cJf %s", 13},
};

std::string Joined(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows)
        text += (text.empty() ? "" : "|") + row;
    return text;
}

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
// For each line run, the folder its first path through an open folder of
// the program's (/proc/PID/fd/N/...) led to as the archiver started.
std::vector<std::string> Reached;

std::string HeldFolderOf(const std::string& line) {
    static const std::regex held("/proc/[0-9]+/fd/[0-9]+");
    std::smatch found;
    if (!std::regex_search(line, found, held))
        return std::string();
    std::error_code failed;
    const fs::path folder = fs::read_symlink(found.str(), failed);
    return failed ? std::string() : folder.string();
}

class ArchiveChangeFolderTest : public qvtest::ArchiverPanelsTest {
protected:
    void SetUp() override {
        qvtest::UiConsole::SetUp();
        SetUpPanels([](const Westring& line, int, int) {
            Lines.push_back(qvtest::Utf8(line));
            Reached.push_back(HeldFolderOf(Lines.back()));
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
        toolPath = zevoz.substr(0, zevoz.rfind('/')) + ":" + savedPath;
        SetSearchPath(toolPath);
        SwapFrom.clear();
        Lines.clear();
    }
    void TearDown() override {
        SwapFrom.clear();
        SetSearchPath(savedPath);
        qvtest::ArchiverPanelsTest::TearDown();
    }
    // The search path of the archivers started from here on (the
    // program's environment, and this process's for the fixture's tools).
    // The program keeps its search path in drive form (C: is /).
    static void SetSearchPath(const std::string& path) {
        setenv("PATH", path.c_str(), 1);
        std::string drives;
        size_t at = 0;
        while (at <= path.size()) {
            size_t end = path.find(':', at);
            end = end == std::string::npos ? path.size() : end;
            std::string folder = path.substr(at, end - at);
            std::replace(folder.begin(), folder.end(), '/', '\\');
            if (!folder.empty())
                drives += (drives.empty() ? "C:" : ";C:") + folder;
            at = end + 1;
        }
        TopEnvironment().Set(Estring("PATH"), drives.c_str());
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
        named = "x." + ext;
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
    // pub/<name> holding a.txt and c.txt (0640, in a folder anyone may
    // write, or with `own` only the user), src/b.txt and src/- for the
    // panel; the archive opened (a panel on it has its cursor on c.txt).
    void MakeTwoMemberFixture(const TKind& kind, const std::string& name, bool own = false) {
        SetSearchPath(toolPath);
        SetCurrentDirectoryW(qvtest::W("C:\\").c_str());
        ClearPanels();
        delete archive;
        archive = nullptr;
        ext = kind.extension;
        named = name;
        index = kind.archiverIndex;
        ASSERT_TRUE(tools.Run("rm -rf pub src moved z stub && mkdir pub src moved z stub && chmod " +
                              std::string(own ? "755" : "777") + " pub"));
        tools.Write("z/a.txt", "from the archive\n");
        tools.Write("z/c.txt", "another member\n");
        tools.Write("src/b.txt", "from the panel\n");
        tools.Write("src/-", "a dash\n");
        ASSERT_TRUE(tools.Run("cd z && " + Make(kind, "../pub/made." + ext, "a.txt c.txt") + " && mv ../pub/made." +
                              ext + " '../pub/" + named + "' && chmod 640 '../pub/" + named + "' && cd .. && rm -r z"));
        original = qvtest::FilesBelow(Local("pub"));
        archive = qvtest::OpenTestArchive(tools.PathOf("pub/" + named));
        ASSERT_EQ(0, archive->status);
        archive->archiverIndex = kind.archiverIndex;
        messages.texts.clear();
        Lines.clear();
        Reached.clear();
    }
    // Every archiver the roads start (zevoz and tar for the compressed
    // tars) replaced by a program that, as one that runs out of room half
    // way or is stopped, leaves half of the archive it was given (or half
    // of a new one) and ends with `status`.
    void PutFailingArchiversOnPath(int status) {
        const std::string body = "#!/bin/sh\n"
                                 "for a; do case \"$a\" in /*/fd/*/*|/*/pub/*)\n"
                                 "  if [ -f \"$a\" ]; then truncate -s $(( $(stat -Lc %s \"$a\") / 2 )) \"$a\";\n"
                                 "  else printf 'half an archive' > \"$a\"; fi\n"
                                 "  echo \"$a: write error: No space left on device\" >&2;; esac; done\n"
                                 "exit " + std::to_string(status) + "\n";
        for (const char* program : {"zip", "7z", "arj", "tar", "zevoz"}) {
            tools.Write(std::string("stub/") + program, body);
            ASSERT_TRUE(tools.Run(std::string("chmod 755 stub/") + program));
        }
        SetSearchPath(Local("stub") + ":" + toolPath);
    }
    // tar replaced by one that changes the archive in place as tar does,
    // then gives it back its modification time: the same file, size and
    // time, other bytes.
    void PutTimeKeepingTarOnPath() {
        const std::string real = qvtest::RunShell("command -v tar | tr -d '\\n'");
        tools.Write("stub/tar", "#!/bin/sh\n"
                                "for a; do case \"$a\" in /*/fd/*/*|/*/pub/*) [ -f \"$a\" ] && w=\"$a\" && cp -p \"$a\" \"" +
                                    Local("stub/was") + "\";; esac; done\n" + real +
                                    " \"$@\"; s=$?\n"
                                    "[ -n \"$w\" ] && touch -r \"" + Local("stub/was") + "\" \"$w\"\n"
                                    "exit $s\n");
        ASSERT_TRUE(tools.Run("chmod 755 stub/tar"));
        SetSearchPath(Local("stub") + ":" + toolPath);
    }
    void SwapWhileTheArchiverRuns() {
        SwapFrom = Local("pub/" + named);
        SwapAside = Local("moved/" + named);
        SwapTo = Local("canary/secret." + ext);
    }
    // A panel on the archive's root with the cursor on a.txt.
    void PanelOnArchive(CPanel& panel) { qvtest::ShowArchiveInPanel(panel, archive, tools.PathOf("pub/" + named)); }
    // A panel on src, as listed, with the cursor on `name`; every other
    // of `tagged` listed after it, and all of them tagged.
    void PanelOnSource(CPanel& panel, const std::string& name = "b.txt", const std::vector<std::string>& tagged = {}) {
        qvtest::ShowFileInPanel(panel, tools.PathOf("src"), tagged.empty() ? name : tagged[0]);
        for (size_t i = 1; i < tagged.size(); i++)
            panel.entries[panel.entryCount++] = qvtest::MakeTestEntry(tagged[i], false);
        for (int i = 0; i < panel.entryCount && !tagged.empty(); i++)
            PanelSetEntryTag(&panel, panel.entries[i], 1);
    }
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
    enum TRoad { F5IntoThePanel, F8OfAMember, EditedMemberPutBack, F6IntoThePanel, ShiftF7 };
    // Runs one road, the archive swapped as its archiver starts with
    // `swap`; true when it said it worked (the edited member's road tells
    // it). `before` runs the moment before the change (after the member is
    // taken out for an edit). F5, F6 and Shift-F7 take `files` from src
    // (tagged when more than one); Shift-F7 makes pub/`target`.
    bool Take(TRoad road, bool swap, const std::function<void()>& before = [] {},
              const std::vector<std::string>& files = {"b.txt"}, const std::string& target = "") {
        if (swap && road != EditedMemberPutBack)
            SwapWhileTheArchiverRuns();
        if (road == F5IntoThePanel || road == F6IntoThePanel) {
            PanelOnSource(pair[0], files[0], files.size() > 1 ? files : std::vector<std::string>{});
            PanelOnArchive(pair[1]);
            Key(KEY_ENTER, 13);  // the archive proposed
            before();
            CopyToFromArchive(pair, 0, road == F6IntoThePanel ? 1 : 0);
            archive = pair[1].archive;
            return true;
        }
        if (road == ShiftF7) {
            PanelOnSource(pair[0], files[0], files.size() > 1 ? files : std::vector<std::string>{});
            qvtest::ShowFileInPanel(pair[1], tools.PathOf("pub"), named);
            pair[1].isOn = 1;
            MakeArchiveIndex = index;
            Type(qvtest::Utf8(tools.PathOf("pub/" + target)));
            Key(KEY_ENTER, 13);
            before();
            return MakeArchive(&pair[0]) == 0;
        }
        if (road == F8OfAMember) {
            PanelOnArchive(pair[0]);
            before();
            DeleteFromArchive(&pair[0]);
            archive = pair[0].archive;
            return true;
        }
        const Westring copy = GetArchiveMemberFile(archive, Westring("a.txt"));
        EXPECT_FALSE(copy.IsEmpty());
        Lines.clear();
        before();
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

    // Each kind of AllKinds this system can make, on a fresh fixture of two
    // members named `name` (made of the extension).
    template <class Body>
    void ForAllKinds(const std::function<std::string(const std::string&)>& name, Body body) {
        for (const TKind& kind : AllKinds) {
            if (!qvtest::ToolFolder::Has(kind.tool) || !qvtest::ToolFolder::Has("tar")) {
                std::printf("skipped %s: no %s here\n", kind.extension, kind.tool);
                continue;
            }
            SCOPED_TRACE(kind.extension);
            body(kind, name(kind.extension));
        }
    }
    // What the messages said, and the paths they named, for a trace.
    std::string SaidAll() const { return Joined(messages.texts); }
    // Whether a message names a path the user never chose (the run's
    // folder, reached through the program's open folders).
    bool SaidTheRunsFolder() const {
        for (const std::string& one : messages.texts) {
            if (one.find("proc") != std::string::npos || one.find("QV#") != std::string::npos)
                return true;
        }
        return false;
    }
    std::string savedPath;
    std::string toolPath;  // with zevoz's folder first
    std::string named;     // the archive's name in pub
    int index = 0;
    std::string ext;
    std::map<std::string, std::string> canary;
    std::map<std::string, std::string> original;
};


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

// The members of pub/<name> as "|path size|" rows, for finding one.
#define MEMBERS_OF(name) ("|" + Joined(Members("pub/" + (name))) + "|")

// An archive named without its archiver's extension ("backup": zip, 7z and
// arj would add theirs, write a new archive beside it and leave this one
// alone; arj would extract from "backup.arj") takes every change asked of
// it at its own name, an edited member of it too, nothing is left beside
// it, a moved file goes only once it is in, and nothing is said.
TEST_F(ArchiveChangeFolderTest, EveryRoadReachesAnArchiveNamedWithoutItsExtension) {
    const struct {
        TRoad road;
        std::vector<const char*> has;
        const char* hasNot;
        bool sourceGone;
    } cases[] = {
        {F5IntoThePanel, {"a.txt 17", "b.txt 15", "c.txt 15"}, nullptr, false},
        {F6IntoThePanel, {"a.txt 17", "b.txt 15", "c.txt 15"}, nullptr, true},
        {F8OfAMember, {"a.txt 17"}, "c.txt ", false},
        {EditedMemberPutBack, {"a.txt 19", "c.txt 15"}, nullptr, false},
    };
    ForAllKinds([](const std::string&) { return std::string("backup"); },
                [&](const TKind& kind, const std::string& name) {
                    for (const auto& c : cases) {
                        SCOPED_TRACE(c.road);
                        MakeTwoMemberFixture(kind, name);
                        EXPECT_TRUE(Take(c.road, false));
                        const std::string members = MEMBERS_OF(name);
                        for (const char* row : c.has)
                            EXPECT_NE(std::string::npos, members.find(std::string("|") + row + "|"))
                                << members << " after " << Joined(Lines);
                        if (c.hasNot != nullptr)
                            EXPECT_EQ(std::string::npos, members.find(std::string("|") + c.hasNot))
                                << members << " after " << Joined(Lines);
                        EXPECT_EQ(name + "\n", qvtest::RunShell("ls -A '" + Local("pub") + "'"));
                        EXPECT_EQ(c.sourceGone, !fs::exists(Local("src/b.txt")));
                        EXPECT_TRUE(messages.texts.empty()) << SaidAll();
                    }
                });
}

// Shift-F7 puts the archive where its archiver would have, had it run in
// the target folder: a name without an extension gets the one zip, 7z and
// arj add (tar's keep the name the dialog gives), and the panel on that
// folder lists it; onto an existing archive the file goes into it.
TEST_F(ArchiveChangeFolderTest, ShiftF7MakesTheArchiveWhereItsArchiverWouldHave) {
    ForAllKinds([](const std::string& ext) { return "x." + ext; },
                [&](const TKind& kind, const std::string& name) {
                    const std::string ext = kind.extension;
                    const bool adds = ext == "zip" || ext == "7z" || ext == "arj";
                    const std::string made = adds || ext == "tar" || ext == "tar.gz" ? "bk." + ext : "bk";
                    MakeTwoMemberFixture(kind, name);
                    EXPECT_TRUE(Take(ShiftF7, false, [] {}, {"b.txt"}, "bk"));
                    ASSERT_TRUE(fs::exists(Local("pub/" + made))) << qvtest::RunShell("ls -A " + Local("pub"));
                    EXPECT_EQ("|b.txt 15|", MEMBERS_OF(made));
                    bool listed = false;
                    for (int i = 0; i < pair[1].entryCount; i++)
                        listed = listed || qvtest::Utf8(Westring(pair[1].entries[i]->name)) == made;
                    EXPECT_TRUE(listed);
                    EXPECT_TRUE(messages.texts.empty()) << SaidAll();

                    // Onto the archive that is there: the file goes in (a
                    // compressed tar is made anew by its archiver).
                    MakeTwoMemberFixture(kind, name);
                    EXPECT_TRUE(Take(ShiftF7, false, [] {}, {"b.txt"}, name));
                    const std::string members = MEMBERS_OF(name);
                    EXPECT_NE(std::string::npos, members.find("|b.txt 15|")) << members;
                    if (ext.find('.') == std::string::npos)
                        EXPECT_NE(std::string::npos, members.find("|a.txt 17|")) << members;
                    EXPECT_TRUE(messages.texts.empty()) << SaidAll();
                });
}

// A file named "-" reaches every archiver as itself (zip reads a bare "-"
// as its standard input, also after "--" and in its list): alone, in a
// tagged set (the list road), moved, and into a new archive.
TEST_F(ArchiveChangeFolderTest, AFileNamedDashIsPackedAsItself) {
    const struct {
        TRoad road;
        std::vector<std::string> files;
    } cases[] = {
        {F5IntoThePanel, {"-"}},
        {F5IntoThePanel, {"-", "b.txt"}},
        {F6IntoThePanel, {"-"}},
        {ShiftF7, {"-"}},
    };
    ForAllKinds([](const std::string& ext) { return "x." + ext; },
                [&](const TKind& kind, const std::string& name) {
                    for (const auto& c : cases) {
                        SCOPED_TRACE(std::to_string(c.road) + " of " + std::to_string(c.files.size()));
                        MakeTwoMemberFixture(kind, name);
                        const std::string target = c.road == ShiftF7 ? "new." + ext : name;
                        EXPECT_TRUE(Take(c.road, false, [] {}, c.files, target));
                        const std::string members = MEMBERS_OF(target);
                        EXPECT_NE(std::string::npos, members.find("|- 7|")) << members;
                        EXPECT_EQ(c.road == F6IntoThePanel, !fs::exists(Local("src/-")));
                        EXPECT_TRUE(messages.texts.empty()) << SaidAll();
                    }
                });
}

// An archiver that fails half way (exit status 2, half of its archive
// written) or is stopped (the status of a program ended by Ctrl-C) leaves
// the archive byte for byte as it was, a new archive unmade, the source of
// a move where it was and the edited member unput; the user hears the exit
// status and the archiver's last lines, with the archive named as they
// named it, never the run's folder.
TEST_F(ArchiveChangeFolderTest, AnArchiverThatFailsOrIsStoppedLeavesTheArchiveAsItWas) {
    const TRoad roads[] = {F5IntoThePanel, F6IntoThePanel, F8OfAMember, EditedMemberPutBack, ShiftF7, ShiftF7};
    ForAllKinds([](const std::string& ext) { return "x." + ext; },
                [&](const TKind& kind, const std::string& name) {
                    // The tars over bzip2 and xz take tar.gz's road
                    // through zevoz, which tar.gz runs here.
                    if (std::string(kind.extension) == "tar.bz2" || std::string(kind.extension) == "tar.xz")
                        return;
                    for (int status : {2, 130}) {
                        for (size_t r = 0; r < sizeof roads / sizeof roads[0]; r++) {
                            const TRoad road = roads[r];
                            // A stop is a failure like any other: it is
                            // run on the roads whose loss it would be.
                            if (status == 130 && road != F6IntoThePanel && road != EditedMemberPutBack)
                                continue;
                            const std::string target = r == 5 ? "new." + std::string(kind.extension) : name;
                            SCOPED_TRACE(std::to_string(road) + " to " + target + ", status " + std::to_string(status));
                            MakeTwoMemberFixture(kind, name);
                            Take(road, false, [&] { PutFailingArchiversOnPath(status); }, {"b.txt"}, target);
                            SetSearchPath(toolPath);
                            EXPECT_EQ(original, qvtest::FilesBelow(Local("pub")));
                            EXPECT_TRUE(fs::exists(Local("src/b.txt")));
                            EXPECT_TRUE(Said("ended with exit status " + std::to_string(status)))
                                << SaidAll() << " after " << Joined(Lines);
                            EXPECT_TRUE(Said(qvtest::Utf8(tools.PathOf("pub/" + target)))) << SaidAll();
                            EXPECT_TRUE(Said(": write error: No space left on device")) << SaidAll();
                            EXPECT_FALSE(SaidTheRunsFolder()) << SaidAll();
                        }
                    }
                });
}

// tar changes an archive in place: adding a file, deleting a member or
// putting an edited one back may leave it the same file of the same size
// and, on a file system with coarse times, the same time. The change is
// still the archiver's answer, and it reaches the archive.
TEST_F(ArchiveChangeFolderTest, AChangeThatKeepsTheArchivesSizeAndTimeStillReachesIt) {
    QV_NEED_TOOL("tar");
    const TKind tar = {"tar", "tar", "tar cf %s", 7};
    const struct {
        TRoad road;
        const char* has;
        const char* hasNot;
    } cases[] = {
        {F5IntoThePanel, "|b.txt 15|", nullptr},
        {F8OfAMember, "|a.txt 17|", "|c.txt "},
        {EditedMemberPutBack, "|a.txt 19|", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        MakeTwoMemberFixture(tar, "x.tar");
        const auto size = fs::file_size(Local("pub/x.tar"));
        EXPECT_TRUE(Take(c.road, false, [&] { PutTimeKeepingTarOnPath(); }));
        SetSearchPath(toolPath);
        EXPECT_EQ(size, fs::file_size(Local("pub/x.tar")));
        const std::string members = MEMBERS_OF(std::string("x.tar"));
        if (c.has != nullptr)
            EXPECT_NE(std::string::npos, members.find(c.has)) << members;
        if (c.hasNot != nullptr)
            EXPECT_EQ(std::string::npos, members.find(c.hasNot)) << members;
        EXPECT_TRUE(messages.texts.empty()) << SaidAll();
    }
}

// In a folder of the user's own, holding the user's own archive, nobody
// else can race the archiver's steps by name: zip, 7z, arj and tar are
// given the archive where it stands (through its folder held open) and
// each road changes it there; zevoz (whose last step may copy across file
// systems) still works on the run's copy. Either way the archive holds
// what was asked, keeps its mode (7z and arj make a new file) and nothing
// is left beside it.
TEST_F(ArchiveChangeFolderTest, InAFolderOfTheUsersOwnTheSafeArchiversWorkWhereTheArchiveStands) {
    const struct {
        TRoad road;
        const char* has;
        const char* hasNot;
    } cases[] = {
        {F5IntoThePanel, "|b.txt 15|", nullptr},
        {F8OfAMember, "|a.txt 17|", "|c.txt "},
        {EditedMemberPutBack, "|a.txt 19|", nullptr},
        {ShiftF7, "|b.txt 15|", nullptr},
    };
    ForAllKinds([](const std::string& ext) { return "x." + ext; },
                [&](const TKind& kind, const std::string& name) {
                    const std::string ext = kind.extension;
                    for (const auto& c : cases) {
                        // Shift-F7 makes a compressed tar anew: no change.
                        if (c.road == ShiftF7 && ext.find('.') != std::string::npos)
                            continue;
                        SCOPED_TRACE(c.road);
                        MakeTwoMemberFixture(kind, name, true);
                        Take(c.road, false, [] {}, {"b.txt"}, name);
                        const std::string members = MEMBERS_OF(name);
                        EXPECT_NE(std::string::npos, members.find(c.has)) << members;
                        if (c.hasNot != nullptr)
                            EXPECT_EQ(std::string::npos, members.find(c.hasNot)) << members;
                        EXPECT_EQ(0640, ModeOf("pub/" + name));
                        EXPECT_EQ(name + "\n", qvtest::RunShell("ls -A '" + Local("pub") + "'"));
                        const bool inPlace = ext.find('.') == std::string::npos;
                        ASSERT_FALSE(Reached.empty());
                        EXPECT_EQ(inPlace, Reached.back() == fs::canonical(Local("pub")).string()) << Reached.back();
                        EXPECT_TRUE(messages.texts.empty()) << SaidAll();
                    }
                });
}

// tar appends to an archive in place: one that fails half way (here,
// having written over the archive's end-of-archive blocks and past them)
// has what it wrote taken back, and the archive is byte for byte as it
// was, with a word.
TEST_F(ArchiveChangeFolderTest, ATarThatFailsHalfWayInPlaceHasItsWritingTakenBack) {
    QV_NEED_TOOL("tar");
    const TKind tar = {"tar", "tar", "tar cf %s", 7};
    for (TRoad road : {F5IntoThePanel, EditedMemberPutBack}) {
        SCOPED_TRACE(road);
        MakeTwoMemberFixture(tar, "x.tar", true);
        Take(road, false, [&] {
            // a.txt and c.txt take two blocks each: the end-of-archive
            // blocks, where tar -r starts to write, begin at block 4.
            tools.Write("stub/tar", "#!/bin/sh\n"
                                    "for a; do case \"$a\" in /*/fd/*/*|/*/pub/*)\n"
                                    "  head -c 30000 /dev/urandom | dd of=\"$a\" bs=512 seek=4 conv=notrunc 2>/dev/null\n"
                                    "  echo \"$a: write error\" >&2;; esac; done\n"
                                    "exit 2\n");
            ASSERT_TRUE(tools.Run("chmod 755 stub/tar"));
            SetSearchPath(Local("stub") + ":" + toolPath);
        });
        SetSearchPath(toolPath);
        ASSERT_FALSE(Reached.empty());
        EXPECT_EQ(fs::canonical(Local("pub")).string(), Reached.back());
        EXPECT_EQ(original, qvtest::FilesBelow(Local("pub")));
        EXPECT_TRUE(Said("tar ended with exit status 2")) << SaidAll();
        EXPECT_TRUE(Said(qvtest::Utf8(tools.PathOf("pub/x.tar")))) << SaidAll();
        EXPECT_FALSE(SaidTheRunsFolder()) << SaidAll();
    }
}

// zip, 7z and arj write the new archive beside the old one under a name of
// their own and rename it onto the archive. Where they work in place, that
// file is never more than its owner's while they write it (7z's and arj's
// would have a new file's mode, 0644, and hold every member; zip's is
// 0600 until it gives it the archive's mode), and the
// archive they leave takes what the old one had: its group, its access
// control list (user 1001 may read it, the owning group nothing more) and
// its extended attributes, besides its mode.
TEST_F(ArchiveChangeFolderTest, AnArchiverThatWritesAnewInPlaceShowsItsWorkToNobodyAndTheArchiveKeepsItsRights) {
    const std::string acl = qvtest::PosixAclValue({{qvtest::AclUserObj, 6, qvtest::AclNoId},
                                                   {qvtest::AclUser, 4, 1001},
                                                   {qvtest::AclGroupObj, 0, qvtest::AclNoId},
                                                   {qvtest::AclMask, 4, qvtest::AclNoId},
                                                   {qvtest::AclOther, 0, qvtest::AclNoId}});
    const auto xattr = [](const std::string& path, const char* key) {
        char value[512];
        const ssize_t n = lgetxattr(path.c_str(), key, value, sizeof value);
        return n < 0 ? std::string() : std::string(value, size_t(n));
    };
    ForAllKinds([](const std::string& ext) { return "x." + ext; },
                [&](const TKind& kind, const std::string& name) {
                    const std::string ext = kind.extension;
                    if (ext != "zip" && ext != "7z" && ext != "arj")
                        return;
                    MakeTwoMemberFixture(kind, name, true);
                    const std::string path = Local("pub/" + name);
                    ASSERT_EQ(0, lchown(path.c_str(), uid_t(-1), 1));
                    ASSERT_EQ(0, lsetxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0));
                    ASSERT_EQ(0, lsetxattr(path.c_str(), "user.kept", "yes", 3, 0));
                    // The archiver itself, then what its archive's mode is
                    // the moment it ends (before the program takes over).
                    const std::string real = qvtest::RunShell("command -v " + std::string(kind.tool) + " | tr -d '\\n'");
                    tools.Write("stub/" + std::string(kind.tool),
                                "#!/bin/sh\n" + real + " \"$@\"; s=$?\n"
                                "for a; do case \"$a\" in /*/fd/*/*|/*/pub/*) stat -Lc %a \"$a\" > '" +
                                    Local("stub/mode") + "';; esac; done\nexit $s\n");
                    ASSERT_TRUE(tools.Run("chmod 755 stub/" + std::string(kind.tool)));
                    SetSearchPath(Local("stub") + ":" + toolPath);
                    Take(F5IntoThePanel, false);
                    SetSearchPath(toolPath);
                    EXPECT_NE(std::string::npos, MEMBERS_OF(name).find("|b.txt 15|"));
                    ASSERT_FALSE(Reached.empty());
                    EXPECT_EQ(fs::canonical(Local("pub")).string(), Reached.back());
                    // zip writes its new archive 0600 and gives it the
                    // archive's mode itself after its rename.
                    EXPECT_EQ(ext == "zip" ? "640\n" : "600\n", qvtest::RunShell("cat '" + Local("stub/mode") + "'"));
                    struct stat st;
                    ASSERT_EQ(0, lstat(path.c_str(), &st));
                    EXPECT_EQ(gid_t(1), st.st_gid);
                    EXPECT_EQ(0640u, st.st_mode & 07777);
                    EXPECT_EQ(acl, xattr(path, "system.posix_acl_access"));
                    EXPECT_EQ("yes", xattr(path, "user.kept"));
                    EXPECT_EQ(name + "\n", qvtest::RunShell("ls -A '" + Local("pub") + "'"));
                    EXPECT_TRUE(messages.texts.empty()) << SaidAll();
                });
}

// 7z and arj in place that fail half way (half of their new archive written
// under the name they write it as, beside the archive) or are stopped leave
// the archive byte for byte as it was, and what they wrote beside it goes.
TEST_F(ArchiveChangeFolderTest, ASevenZipOrArjThatFailsHalfWayInPlaceLeavesTheArchiveAndNothingBesideIt) {
    ForAllKinds([](const std::string& ext) { return "x." + ext; },
                [&](const TKind& kind, const std::string& name) {
                    const std::string ext = kind.extension;
                    if (ext != "7z" && ext != "arj")
                        return;
                    for (TRoad road : {F5IntoThePanel, F8OfAMember, EditedMemberPutBack}) {
                        for (int status : {2, 130}) {
                            SCOPED_TRACE(std::to_string(road) + ", status " + std::to_string(status));
                            MakeTwoMemberFixture(kind, name, true);
                            Take(road, false, [&] {
                                const std::string scratch =
                                    ext == "7z" ? "\"$a.tmp\"" : "\"$(dirname \"$a\")/ARJTEMP.\\$00\"";
                                tools.Write("stub/" + std::string(kind.tool),
                                            "#!/bin/sh\n"
                                            "for a; do case \"$a\" in /*/fd/*/*|/*/pub/*)\n"
                                            "  head -c 3000 \"$a\" > " + scratch + "\n"
                                            "  echo \"$a: write error\" >&2;; esac; done\n"
                                            "exit " + std::to_string(status) + "\n");
                                ASSERT_TRUE(tools.Run("chmod 755 stub/" + std::string(kind.tool)));
                                SetSearchPath(Local("stub") + ":" + toolPath);
                            });
                            SetSearchPath(toolPath);
                            ASSERT_FALSE(Reached.empty());
                            EXPECT_EQ(fs::canonical(Local("pub")).string(), Reached.back());
                            EXPECT_EQ(original, qvtest::FilesBelow(Local("pub")));
                            EXPECT_TRUE(Said("ended with exit status " + std::to_string(status))) << SaidAll();
                            EXPECT_FALSE(SaidTheRunsFolder()) << SaidAll();
                        }
                    }
                });
}

// tar deletes in place, moving every member after the first it deletes
// down: one that fails half way (having written over the archive from the
// record that holds that member, and cut it short) has what it wrote
// taken back, whether what it could overwrite is a little (the member
// after 100 KB of others) or more than is kept in memory (before 2 MB),
// and the archive is byte for byte as it was.
TEST_F(ArchiveChangeFolderTest, ATarThatFailsHalfWayDeletingInPlaceHasItsWritingTakenBack) {
    QV_NEED_TOOL("tar");
    const std::string real = qvtest::RunShell("command -v tar | tr -d '\\n'");
    const struct {
        const char* order;  // the members in the archive's order; c.txt goes
        const char* big;
        int kib;
    } cases[] = {{"a.txt b.bin c.txt", "b.bin", 100}, {"a.txt c.txt b.bin", "b.bin", 2048}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        SetSearchPath(toolPath);
        SetCurrentDirectoryW(qvtest::W("C:\\").c_str());
        ClearPanels();
        delete archive;
        ext = "tar";
        named = "x.tar";
        index = 7;
        ASSERT_TRUE(tools.Run("rm -rf pub src z stub && mkdir pub src z stub && chmod 755 pub"));
        tools.Write("z/a.txt", "from the archive\n");
        tools.Write("z/c.txt", "another member\n");
        tools.Write("src/b.txt", "from the panel\n");
        ASSERT_TRUE(tools.Run("head -c " + std::to_string(c.kib * 1024) + " /dev/urandom > z/" + c.big));
        ASSERT_TRUE(tools.Run("cd z && tar cf ../pub/x.tar " + std::string(c.order) + " && chmod 640 ../pub/x.tar"));
        original = qvtest::FilesBelow(Local("pub"));
        archive = qvtest::OpenTestArchive(tools.PathOf("pub/x.tar"));
        ASSERT_EQ(0, archive->status);
        archive->archiverIndex = 7;
        messages.texts.clear();
        Lines.clear();
        Reached.clear();
        tools.Write("stub/tar", "#!/bin/sh\n"
                                "for a; do case \"$a\" in /*/fd/*/*|/*/pub/*)\n"
                                "  b=$(" + real + " -tRf \"$a\" | sed -n 's/^block \\([0-9]*\\): c.txt$/\\1/p')\n"
                                "  r=$(( b / 20 * 20 ))\n"
                                "  head -c 30000 /dev/urandom | dd of=\"$a\" bs=512 seek=$r conv=notrunc 2>/dev/null\n"
                                "  truncate -s $(( r * 512 + 20000 )) \"$a\"\n"
                                "  echo \"$a: write error\" >&2;; esac; done\n"
                                "exit 2\n");
        ASSERT_TRUE(tools.Run("chmod 755 stub/tar"));
        SetSearchPath(Local("stub") + ":" + toolPath);
        Take(F8OfAMember, false);
        SetSearchPath(toolPath);
        ASSERT_FALSE(Lines.empty());
        EXPECT_NE(std::string::npos, Lines.back().find("--delete")) << Lines.back();
        ASSERT_FALSE(Reached.empty());
        EXPECT_EQ(fs::canonical(Local("pub")).string(), Reached.back());
        EXPECT_EQ(original, qvtest::FilesBelow(Local("pub")));
        EXPECT_TRUE(Said("tar ended with exit status 2")) << SaidAll();
        EXPECT_FALSE(SaidTheRunsFolder()) << SaidAll();
    }
}

}  // namespace
