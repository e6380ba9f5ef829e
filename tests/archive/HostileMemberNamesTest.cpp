// Member and file names that an archiver could read as one of its options, a
// wildcard pattern or a list file, driven through every road the archive
// commands take (make, add, extract tagged and one by one, view a member,
// delete tagged and one by one) with Debian's real archivers: each name must
// reach the archiver as that name only, nothing may land outside the target,
// and a delete must keep every other member byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/panels/Panel.h"
#include "app/panels/PanelArchive.h"
#include "app/settings/ArchiverSettings.h"
#include "archive/ArchiveMembers.h"
#include "archive/ArchiverCommandLine.h"
#include "archive/ArchiverNameRules.h"
#include "shell/ProgramRunner.h"
#include "tests/archive/ArchiveTestSupport.h"

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;  // name -> bytes

using qvtest::FilesBelow;
using qvtest::Wide;

std::string Quote(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct TArchiver {
    const char* tool;
    const char* file;
    int index;
    const char* extractAll;  // shell command from the folder: {A} archive, {D} folder
    std::vector<std::string> refused;
};

const TArchiver Archivers[] = {
    {"zip", "x.zip", 0, "unzip -qo {A} -d {D}", {}},
    {"7z", "x.7z", 8, "7z x -y -o{D} {A}", {}},
    {"tar", "x.tar", 7, "tar -xf {A} -C {D}", {}},
    // arj matches "*", "?" and "[...]" with no way to say them literally, and
    // reads a name beginning with "!" as a list file.
    {"arj", "x.arj", 3, "cd {D} && arj x -y {A}", {"*", "?eep*", "[k]eep1.txt", "!bang"}},
};

const std::vector<std::string> HostileNames = {"-C ..", "-C..", "--directory=..", "-x", "-jf", "*",   "?eep*",
                                               "[k]eep1.txt", "@at", "!bang", "a b", "-d.."};
const std::vector<std::string> Keepers = {"keep1.txt", "keep2.txt", ".bashrc"};

class HostileMemberNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = Panels;
        Panels = pair = new CPanel[2];
        savedRunner = ArchiverRunner;
        ArchiverRunner = [](const Westring& line, int, int) {
            return RunProgram(line, RunReportNotFound | RunNoInterpreter);
        };
        SetDefaultArchiverCommands();
        savedSettings = ArchiverSettings[3];
        // Debian's arj asks before it makes a folder or deletes unless told yes.
        ArchiverSettings[3].Extract = "arj x -y";
        ArchiverSettings[3].Compress = "arj a -r -y";
        ArchiverSettings[3].Delete = "arj d -y";
    }
    void TearDown() override {
        ClearPanel();
        delete archive;
        ArchiverSettings[3] = savedSettings;
        ArchiverRunner = savedRunner;
        Panels = saved;
        delete[] pair;
        SetCurrentDirectoryW(qvtest::W("C:\\").c_str());
    }
    void ClearPanel() {
        for (int i = 0; i < pair[0].entryCount; i++)
            entry::Free(pair[0].entries[i]);
        pair[0].entryCount = 0;
        pair[0].taggedCount = 0;
        pair[0].cursorRow = 0;
        pair[0].topIndex = 0;
        pair[0].archive = nullptr;
    }
    // The names an archiver is given in this test, each with bytes of its own.
    Files Members(const TArchiver& a) {
        Files files;
        for (const std::string& name : HostileNames) {
            bool refused = false;
            for (const std::string& r : a.refused)
                refused = refused || r == name;
            if (!refused)
                files[name] = "bytes of " + name + "\n";
        }
        for (const std::string& name : Keepers) {
            // Debian's arj 3.10 spins for ever on a name that begins with a dot.
            if (name[0] != '.' || std::string(a.tool) != "arj")
                files[name] = "kept " + name + "\n";
        }
        if (std::string(a.tool) == "tar")
            files["line\nfeed"] = "split\n";
        return files;
    }
    void Write(const std::string& folder, const Files& files) {
        tools.Run("mkdir -p " + Quote(folder));
        for (const auto& file : files)
            tools.Write(folder + "/" + file.first, file.second);
    }
    // The panel on a folder of real files, all tagged.
    void PanelOnFiles(const Files& files) {
        ClearPanel();
        for (const auto& file : files) {
            entry* item = qvtest::MakeTestEntry(file.first, false);
            item->tagged = 1;
            pair[0].entries[pair[0].entryCount++] = item;
            pair[0].taggedCount++;
        }
    }
    // The panel on the archive's root, the members in `tagged` tagged.
    void PanelOnArchive(const std::string& path, const std::set<std::string>& tagged) {
        ClearPanel();
        delete archive;
        archive = qvtest::OpenTestArchive(tools.PathOf(path));
        ASSERT_EQ(0, archive->status) << path;
        archive->allocateRecords = 1;
        entry* record = nullptr;
        ASSERT_EQ(0u, ArchiveFindFirst(archive, Westring(), &record));
        entry::Free(record);
        while (ArchiveFindNext(archive, &record) == 0) {
            Estring name;
            Westring(record->name).ToUtf8(name);
            record->tagged = tagged.count(name.Data()) ? 1 : 0;
            pair[0].taggedCount += record->tagged;
            pair[0].entries[pair[0].entryCount++] = record;
        }
        pair[0].archive = archive;
    }
    void CursorOn(const std::string& name) {
        for (int i = 0; i < pair[0].entryCount; i++) {
            Estring text;
            Westring(pair[0].entries[i]->name).ToUtf8(text);
            if (name == text.Data())
                pair[0].cursorRow = i;
        }
    }
    // The archiver the test drives next, when it is installed.
    bool Take(const TArchiver& a) {
        if (!qvtest::ToolFolder::Has(a.tool)) {
            std::printf("skipped %s: not installed\n", a.tool);
            return false;
        }
        current = &a;
        return true;
    }
    // Runs a command of the definitions in a local folder made current.
    int RunIn(const std::string& folder, const Estring& command, const std::string& archivePath, int mode) {
        tools.Run("mkdir -p " + Quote(folder));
        SetCurrentDirectoryW(qvtest::W(std::string("C:") + tools.Local() + "/" + folder).c_str());
        return RunArchiverCommand(command, tools.PathOf(archivePath), Westring(), &pair[0],
                                  ArchiverSettings[current->index], pair[0].archive ? 1 : 0);
    }
    // What the archiver itself finds in the archive, extracted whole.
    Files Contents(const std::string& archivePath) {
        std::string folder = "all" + std::to_string(++counter);
        std::string command = current->extractAll;
        std::string local = tools.Local() + "/";
        for (size_t at = command.find("{A}"); at != std::string::npos; at = command.find("{A}"))
            command.replace(at, 3, Quote(local + archivePath));
        for (size_t at = command.find("{D}"); at != std::string::npos; at = command.find("{D}"))
            command.replace(at, 3, Quote(local + folder));
        EXPECT_TRUE(tools.Run("mkdir -p " + Quote(folder) + " && " + command)) << command;
        return FilesBelow(local + folder);
    }
    // A fresh copy of the made archive.
    std::string Copy(const std::string& made) {
        std::string copy = "c" + std::to_string(++counter) + "-" + current->file;
        EXPECT_TRUE(tools.Run("cp " + Quote(made) + " " + Quote(copy)));
        return copy;
    }

    qvtest::ToolFolder tools;
    qvtest::ArchiveMessages messages;
    CPanel* saved = nullptr;
    CPanel* pair = nullptr;
    CArchive* archive = nullptr;
    TArchiverRunner savedRunner = nullptr;
    TArchiverSettings savedSettings;
    const TArchiver* current = nullptr;
    int counter = 0;
};

TEST_F(HostileMemberNamesTest, EveryRoadGivesEachNameAsItselfAndTouchesNothingElse) {
    for (const TArchiver& a : Archivers) {
        if (!Take(a))
            continue;
        SCOPED_TRACE(a.tool);
        const TArchiverSettings& settings = ArchiverSettings[a.index];
        const Files members = Members(a);
        const std::string src = std::string(a.tool) + "-src";
        Write(src, members);

        // Make: the tagged files of a folder into a new archive.
        PanelOnFiles(members);
        const std::string made = std::string(a.tool) + "-" + a.file;
        ASSERT_EQ(0, RunIn(src, settings.Compress, made, 0));
        ASSERT_EQ(members, Contents(made));

        // Extract every member tagged (a list file), into a folder two deep:
        // all arrive there, nothing above it.
        std::set<std::string> all;
        for (const auto& m : members)
            all.insert(m.first);
        const std::string top = std::string(a.tool) + "-out";
        PanelOnArchive(made, all);
        EXPECT_EQ(0, RunIn(top + "/a/b", settings.Extract, made, 1));
        EXPECT_EQ(members, FilesBelow(tools.Local() + "/" + top + "/a/b"));
        EXPECT_EQ(members.size(), FilesBelow(tools.Local() + "/" + top).size());

        // One by one: extract, view, delete.
        for (const auto& m : members) {
            SCOPED_TRACE(m.first);
            const std::string one = top + std::to_string(++counter);
            PanelOnArchive(made, {});
            CursorOn(m.first);
            EXPECT_EQ(0, RunIn(one + "/a/b", settings.Extract, made, 1));
            EXPECT_EQ((Files{{m.first, m.second}}), FilesBelow(tools.Local() + "/" + one + "/a/b"));
            EXPECT_EQ(1u, FilesBelow(tools.Local() + "/" + one).size());

            const std::string copy = Copy(made);
            PanelOnArchive(copy, {});
            CursorOn(m.first);
            DeleteFromArchive(&pair[0]);
            archive = pair[0].archive;  // opened again
            Files rest = members;
            rest.erase(m.first);
            EXPECT_EQ(rest, Contents(copy));

            // View: the member alone into a temporary folder of the archive
            // (found under its stored name, "./-x" as "-x"). A name with "*",
            // "?" or a control character, or one ending in a dot, cannot be
            // opened under Windows rules, here as there.
            if (m.first.find_first_of("*?\n") != std::string::npos || m.first.back() == '.')
                continue;
            PanelOnArchive(made, {});
            Westring local = GetArchiveEntryFile(archive, Wide(m.first));
            ASSERT_FALSE(local.IsEmpty()) << (messages.texts.empty() ? "" : messages.texts.back());
            Estring folder;
            archive->temporaryFolder.ToUtf8(folder);
            std::string posix = std::string(folder.Data()).substr(2);
            for (char& c : posix)
                c = c == '\\' ? '/' : c;
            Files viewed = FilesBelow(posix);
            // (The folder's mark of the run that made it is no member.)
            for (auto it = viewed.begin(); it != viewed.end();) {
                const std::string name = fs::path(it->first).filename().string();
                const bool mark = it->first == name && name.size() == 27 && name.compare(0, 3, ".qv") == 0 &&
                                  name.compare(23, 4, ".tmp") == 0;
                it = mark ? viewed.erase(it) : std::next(it);
            }
            ASSERT_EQ(1u, viewed.size());
            EXPECT_EQ(m.second, viewed.begin()->second);
            EXPECT_EQ(m.first, fs::path(viewed.begin()->first).filename().string());
            // (Leaving the archive removes the folder through the delete
            // window, which needs a console: done here by hand.)
            fs::remove_all(posix);
            archive->temporaryFolder.Clear();
            archive->lastExtracted.Clear();
        }

        // Delete every hostile member tagged: the keepers stay whole.
        const std::string copy = Copy(made);
        std::set<std::string> hostile = all;
        for (const std::string& keeper : Keepers)
            hostile.erase(keeper);
        PanelOnArchive(copy, hostile);
        DeleteFromArchive(&pair[0]);
        archive = pair[0].archive;
        Files keepers;
        for (const std::string& keeper : Keepers) {
            if (members.count(keeper))
                keepers[keeper] = members.at(keeper);
        }
        EXPECT_EQ(keepers, Contents(copy));
        EXPECT_TRUE(messages.texts.empty()) << messages.texts[0];
    }
}

// Files of the disk whose first character an archiver could read as a list
// file or an option, packed one by one (as arguments) and tagged together (a
// list file): each archive holds exactly that file under exactly its name.
// arj reads "!x" after "--" as the list file "x", which names another file;
// tar stores a "./" it is given, so "-x.txt" would come back as "./-x.txt",
// which "tar xf a.tar -- -x.txt" does not find.
TEST_F(HostileMemberNamesTest, FilesNamedLikeListsOrOptionsArePackedUnderTheirOwnNames) {
    const Files files = {{"!x", "bang\n"}, {"@x", "at\n"}, {"-x.txt", "dash\n"}, {"+x", "plus\n"}};
    // What a list file of the names above would name instead.
    const Files decoys = {{"x", "secret.txt\n"}, {"secret.txt", "secret\n"}};
    for (const TArchiver& a : Archivers) {
        if (!Take(a))
            continue;
        SCOPED_TRACE(a.tool);
        const TArchiverSettings& settings = ArchiverSettings[a.index];
        const std::string src = std::string(a.tool) + "-files";
        Write(src, files);
        Write(src, decoys);
        for (const auto& file : files) {
            SCOPED_TRACE(file.first);
            PanelOnFiles({file});
            pair[0].entries[0]->tagged = 0;
            pair[0].taggedCount = 0;
            const std::string made = std::string(a.tool) + "-one" + std::to_string(++counter) + "-" + a.file;
            ASSERT_EQ(0, RunIn(src, settings.Compress, made, 0));
            EXPECT_EQ((Files{file}), Contents(made));
            if (std::string(a.tool) == "tar") {
                EXPECT_TRUE(tools.Run("test \"$(tar -tf " + Quote(made) + ")\" = " + Quote(file.first)))
                    << tools.Run("tar -tvf " + Quote(made));
            }
        }
        PanelOnFiles(files);
        const std::string made = std::string(a.tool) + "-tagged-" + a.file;
        ASSERT_EQ(0, RunIn(src, settings.Compress, made, 0));
        EXPECT_EQ(files, Contents(made));
        if (std::string(a.tool) == "tar") {
            EXPECT_TRUE(tools.Run("tar -xOf " + Quote(made) + " -- -x.txt | grep -q dash"));
        }
        // Each member extracted alone: one that the program's command line
        // cannot name ("!x" to arj) goes through its list file.
        for (const auto& file : files) {
            SCOPED_TRACE(file.first);
            const std::string out = std::string(a.tool) + "-alone" + std::to_string(++counter);
            PanelOnArchive(made, {});
            CursorOn(file.first);
            EXPECT_EQ(0, RunIn(out, settings.Extract, made, 1));
            EXPECT_EQ((Files{file}), FilesBelow(tools.Local() + "/" + out));
        }
        EXPECT_TRUE(messages.texts.empty()) << messages.texts[0];
    }
}

TEST_F(HostileMemberNamesTest, ANameTheArchiverCannotTakeIsRefusedWithAMessageAndNothingRuns) {
    QV_NEED_TOOL("arj");
    const TArchiver& a = Archivers[3];
    current = &a;
    const Files files = {{"*", "star\n"}, {"keep1.txt", "kept\n"}};
    Write("arj-src", files);
    PanelOnFiles(files);
    EXPECT_EQ(-1, RunIn("arj-src", ArchiverSettings[3].Compress, "refused.arj", 0));
    EXPECT_FALSE(std::filesystem::exists(tools.Local() + "/refused.arj"));
    ASSERT_EQ(1u, messages.texts.size());
    EXPECT_EQ(std::string(ArchiverRefusedNameMessage) + "|*", messages.texts[0]);
    // Both tags stay: nothing was given to the archiver.
    EXPECT_EQ(2, pair[0].taggedCount);
}

}  // namespace
