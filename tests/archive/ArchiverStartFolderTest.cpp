// The folder an archiver starts in is the one the program made or checked,
// held open until the start: another user who can write the folder around it
// renames it and puts a link to a folder of theirs choosing in its place just
// before the archiver starts (done here from the runner, the moment before
// the start, or before the command opens the folder). The archiver's files
// land only in the folder the program made, or nothing runs; the link's
// target is never written or read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/panels/Panel.h"
#include "app/panels/PanelArchive.h"
#include "app/settings/ArchiverSettings.h"
#include "archive/ArchiveCommands.h"
#include "archive/ArchiveMembers.h"
#include "archive/ArchiverCommandLine.h"
#include "base/os/FileIdentity.h"
#include "base/os/FilePrimitives.h"
#include "base/strings/Utf16String.h"
#include "shell/ProgramRunner.h"
#include "tests/archive/ArchiveTestSupport.h"
#include "tests/archive/ArchiverPanelsFixture.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;  // name -> bytes
using qvtest::FilesBelow;

// The swap the runner makes just before the archiver starts: the entry
// `SwapName` of `SwapParent` (a "QV#" name: the temporary folder the program
// made there) renamed to `SwapAside` and a link to `SwapTarget` put in its
// place. Empty `SwapParent`: no swap.
std::string SwapParent, SwapName, SwapAside, SwapTarget;
int Starts = 0;
// Keys for what is said after the run: a run drops the keys queued before it.
int EscapesAfterRun = 0;
class ArchiverStartFolderTest;
ArchiverStartFolderTest* Running = nullptr;

void Swap() {
    for (const auto& item : fs::directory_iterator(SwapParent)) {
        const std::string name = item.path().filename().string();
        if (SwapName == "QV#" ? name.rfind("QV#", 0) != 0 : name != SwapName)
            continue;
        fs::rename(item.path(), SwapAside);
        fs::create_directory_symlink(SwapTarget, item.path());
        return;
    }
    ADD_FAILURE() << "nothing named " << SwapName << " to swap in " << SwapParent;
}

class ArchiverStartFolderTest : public qvtest::ArchiverPanelsTest {
protected:
    void SetUp() override {
        qvtest::UiConsole::SetUp();
        SetUpPanels([](const Westring& line, int, int) {
            Starts++;
            if (!SwapParent.empty())
                Swap();
            const int code = RunAsTheProgramDoes(line);
            for (int i = 0; i < EscapesAfterRun; i++)
                Running->Key(KEY_ESC, 27);
            return code;
        });
        Running = this;
        EscapesAfterRun = 0;
        SwapParent.clear();
        Starts = 0;
    }
    void TearDown() override {
        SwapParent.clear();
        qvtest::ArchiverPanelsTest::TearDown();
    }
    // x.zip holding a.txt ("from the archive\n"); dest and src empty folders
    // but for src/a.txt; canary holds keep.txt.
    void MakeFixture() {
        SetCurrentDirectoryW(qvtest::W("C:\\").c_str());
        ASSERT_TRUE(tools.Run("rm -rf dest src canary moved x.zip && mkdir dest src canary"));
        tools.Write("src/a.txt", "from the panel\n");
        tools.Write("canary/keep.txt", "canary's own\n");
        tools.Write("canary/a.txt", "canary's a\n");
        ASSERT_TRUE(tools.Run("mkdir z && printf 'from the archive\\n' > z/a.txt && cd z && zip -q ../x.zip a.txt && "
                              "cd .. && rm -r z"));
        canary = FilesBelow(Local("canary"));
        delete archive;
        archive = qvtest::OpenTestArchive(tools.PathOf("x.zip"));
        ASSERT_EQ(0, archive->status);
    }
    // a.txt extracted for editing into `copy`, then its temporary folder
    // renamed to `aside` and a link to the canary (`link`) or an empty
    // folder put in its place.
    void ReplaceMemberFolder(bool link, Westring& copy, Westring& aside) {
        copy = GetArchiveMemberFile(archive, Westring("a.txt"));
        ASSERT_FALSE(copy.IsEmpty());
        const Utf16String folder(archive->temporaryFolder);
        aside = archive->temporaryFolder + Westring(".aside");
        ASSERT_TRUE(MoveFileW(folder.Data(), Utf16String(aside).Data()));
        if (link) {
            ASSERT_TRUE(CreateSymbolicLinkW(folder.Data(), Utf16String(tools.PathOf("canary")).Data(),
                                            SYMBOLIC_LINK_FLAG_DIRECTORY));
        } else {
            ASSERT_TRUE(CreateDirectoryW(folder.Data(), nullptr));
        }
    }
    // The swap of `name` in `parent` set for the runner.
    void SwapAtStart(const std::string& parent, const std::string& name) {
        SwapParent = Local(parent);
        SwapName = name;
        SwapAside = Local("moved");
        SwapTarget = Local("canary");
    }
    // A panel on the archive's root with the cursor on a.txt.
    void PanelOnArchive(CPanel& panel) { qvtest::ShowArchiveInPanel(panel, archive, tools.PathOf("x.zip")); }
    // A panel on src, as listed, with the cursor on a.txt.
    void PanelOnSource(CPanel& panel) { qvtest::ShowFileInPanel(panel, tools.PathOf("src"), "a.txt"); }

    Files canary;
};

// A member viewed or edited is extracted into a temporary folder made for
// it: swapped before the extraction opens it, nothing runs; swapped after
// that, just before the start, the member arrives in the folder made.
TEST_F(ArchiverStartFolderTest, AMemberIsExtractedOnlyIntoTheFolderMadeForIt) {
    QV_NEED_TOOL("zip");
    QV_NEED_TOOL("unzip");
    struct Case {
        const char* when;
        bool beforeOpen;  // else just before the start
    } cases[] = {{"before the folder is opened", true}, {"just before the archiver starts", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        MakeFixture();
        Westring parent = tools.PathOf("dest");
        Westring folder;
        TFileIdentity made;
        ASSERT_EQ(0u, MakeTemporaryFolder(folder, &parent, &made));
        SwapAtStart("dest", "QV#");
        if (c.beforeOpen) {
            Swap();
            SwapParent.clear();
        }
        Starts = 0;
        const Westring got = ExtractFromArchive(archive, Westring("a.txt"), folder, &made);
        EXPECT_EQ(canary, FilesBelow(Local("canary")));
        const Files aside = FilesBelow(Local("moved"));
        if (c.beforeOpen) {
            EXPECT_TRUE(got.IsEmpty());
            EXPECT_EQ(0, Starts);
            EXPECT_EQ(0u, aside.count("a.txt"));
        } else {
            EXPECT_FALSE(got.IsEmpty());
            EXPECT_EQ(1, Starts);
            ASSERT_EQ(1u, aside.count("a.txt"));
            EXPECT_EQ("from the archive\n", aside.at("a.txt"));
        }
    }
}

// F5 out of an archive: the archiver starts in the temporary folder made in
// the destination. Swapped for a link just before the start, the extracted
// bytes land in the folder made; the canary is not written.
TEST_F(ArchiverStartFolderTest, ExtractingStartsTheArchiverInTheFolderMade) {
    QV_NEED_TOOL("zip");
    QV_NEED_TOOL("unzip");
    MakeFixture();
    PanelOnArchive(pair[0]);
    ASSERT_TRUE(SetPanelPath(&pair[1], tools.PathOf("dest")));
    SwapAtStart("dest", "QV#");
    Key(KEY_ENTER, 13);   // the destination proposed
    EscapesAfterRun = 4;  // whatever is said afterwards
    CopyToFromArchive(pair, 0, 0);
    EXPECT_EQ(1, Starts);
    EXPECT_EQ(canary, FilesBelow(Local("canary")));
    const Files aside = FilesBelow(Local("moved"));
    ASSERT_EQ(1u, aside.count("a.txt"));
    EXPECT_EQ("from the archive\n", aside.at("a.txt"));
}

// F5 out of an archive: the destination is renamed and a link to another
// folder put in its place as the archiver starts, after the command checked
// it. The member and the temporary folder go only into the folder checked
// (now renamed); nothing of this run's arrives where the link leads, and
// nothing is said about a folder that is not there.
TEST_F(ArchiverStartFolderTest, ExtractingMovesTheMembersOnlyIntoTheDestinationChecked) {
    QV_NEED_TOOL("zip");
    QV_NEED_TOOL("unzip");
    MakeFixture();
    ASSERT_TRUE(tools.Run("rm -f canary/a.txt"));
    canary = FilesBelow(Local("canary"));
    PanelOnArchive(pair[0]);
    ASSERT_TRUE(SetPanelPath(&pair[1], tools.PathOf("dest")));
    SwapAtStart(".", "dest");
    Key(KEY_ENTER, 13);  // the destination proposed
    messages.texts.clear();
    CopyToFromArchive(pair, 0, 0);
    EXPECT_EQ(1, Starts);
    EXPECT_EQ(canary, FilesBelow(Local("canary")));
    EXPECT_EQ((Files{{"a.txt", "from the archive\n"}}), FilesBelow(Local("moved")));
    EXPECT_TRUE(messages.texts.empty()) << messages.texts[0];
}

// F5 into an archive: the archiver starts in the panel's folder as it was
// listed. Swapped for a link just before the start, the archive takes the
// listed folder's file, not the canary's; swapped before the command opens
// the folder (while the question is open), it says so and nothing runs.
TEST_F(ArchiverStartFolderTest, PackingStartsTheArchiverInTheFolderListed) {
    QV_NEED_TOOL("zip");
    QV_NEED_TOOL("unzip");
    struct Case {
        const char* when;
        bool beforeOpen;
        const char* inArchive;  // a.txt's bytes in the archive afterwards
    } cases[] = {{"just before the archiver starts", false, "from the panel\n"},
                 {"before the folder is opened", true, "from the archive\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        MakeFixture();
        for (CPanel* panel : {&pair[0], &pair[1]}) {
            for (int i = 0; i < panel->entryCount; i++)
                entry::Free(panel->entries[i]);
            panel->entryCount = 0;
            panel->archive = nullptr;
        }
        PanelOnSource(pair[0]);
        PanelOnArchive(pair[1]);
        SwapAtStart(".", "src");
        if (c.beforeOpen) {
            Swap();
            SwapParent.clear();
        }
        Starts = 0;
        Key(KEY_ENTER, 13);  // the archive proposed
        if (c.beforeOpen)
            Key(KEY_ENTER, 13);  // the message that nothing was done
        CopyToFromArchive(pair, 0, 0);
        archive = pair[1].archive;
        EXPECT_EQ(c.beforeOpen ? 0 : 1, Starts);
        EXPECT_EQ(canary, FilesBelow(Local("canary")));
        ASSERT_TRUE(tools.Run("rm -rf out && mkdir out && unzip -q x.zip -d out"));
        EXPECT_EQ((Files{{"a.txt", c.inArchive}}), FilesBelow(Local("out")));
    }
}

// An edited member goes back into the archive from the temporary folder made
// for it: when that folder's name leads elsewhere by then (renamed, a link to
// the canary in its place), nothing runs, the archive keeps its member, and
// the canary's file is not packed.
TEST_F(ArchiverStartFolderTest, AnEditedMemberGoesBackOnlyFromTheFolderMadeForIt) {
    QV_NEED_TOOL("zip");
    QV_NEED_TOOL("unzip");
    MakeFixture();
    Westring copy, aside;
    ReplaceMemberFolder(true, copy, aside);
    const Westring folder = archive->temporaryFolder;
    Starts = 0;
    EXPECT_EQ(0, UpdateArchive(archive));
    EXPECT_EQ(0, Starts);
    EXPECT_EQ(canary, FilesBelow(Local("canary")));
    ASSERT_TRUE(tools.Run("rm -rf out && mkdir out && unzip -q x.zip -d out"));
    EXPECT_EQ((Files{{"a.txt", "from the archive\n"}}), FilesBelow(Local("out")));
    // What the test made is its own to remove.
    archive->temporaryFolder.Clear();
    archive->lastExtracted.Clear();
    EXPECT_EQ(0u, DeleteFileOrLink(folder));
    RemoveTemporaryFolder(aside, archive->temporaryFolderMade);
}

// Another user who may write the temporary directory renames the folder
// made for an edited member and puts a folder of theirs in its place, so
// that the save by the member's path lands in their file. When the member
// is released, the user is told the archive did not take the edited
// member (not that the copy was kept where that user's file now is), the
// archive keeps its member, nothing runs, and their folder is neither
// emptied nor kept as this run's.
TEST_F(ArchiverStartFolderTest, AnEditedMemberWhoseFolderWasReplacedIsSaidNotToBePutBack) {
    QV_NEED_TOOL("zip");
    QV_NEED_TOOL("unzip");
    MakeFixture();
    Westring copy, aside;
    ReplaceMemberFolder(false, copy, aside);
    const Westring folder = archive->temporaryFolder;
    const TFileIdentity made = archive->temporaryFolderMade;
    ASSERT_TRUE(qvtest::WriteFileBytes(qvtest::WString(Utf16String(copy).Data()), "theirs\n"));
    // The save, by the member's path.
    ASSERT_TRUE(qvtest::WriteFileBytes(qvtest::WString(Utf16String(copy).Data()), "edited\n"));
    messages.texts.clear();
    Starts = 0;
    ReleaseArchiveMember(archive);
    EXPECT_EQ(0, Starts);
    ASSERT_EQ(1u, messages.texts.size());
    EXPECT_NE(std::string::npos, messages.texts[0].find("was not put back into the archive")) << messages.texts[0];
    EXPECT_EQ("edited\n", qvtest::ReadFileBytes(qvtest::WString(Utf16String(copy).Data())));
    ASSERT_TRUE(tools.Run("rm -rf out && mkdir out && unzip -q x.zip -d out"));
    EXPECT_EQ((Files{{"a.txt", "from the archive\n"}}), FilesBelow(Local("out")));
    // What the test made is its own to remove.
    qvtest::RemoveTree(qvtest::WString(Utf16String(folder).Data()));
    RemoveTemporaryFolder(aside, made);
}

}  // namespace
