// Archiver command lines: the words of a definition with the archive path and
// the names put in, how an entry is named, finding the program, and the runs
// over a panel's tagged entries (list files and batches).
#include "archive/ArchiverCommandLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/panels/Panel.h"
#include "app/panels/PanelArchive.h"
#include "app/settings/ArchiverSettings.h"
#include "archive/ArchiveMembers.h"
#include "base/io/StdFile.h"
#include "base/strings/QuoteFileName.h"
#include "base/strings/Utf16String.h"
#include "platform/SystemTraits.h"
#include "platform/win32.h"
#include "shell/ProgramRunner.h"
#include "tests/archive/ArchiveTestSupport.h"
#include "tests/platform/RunningUnderWine.h"
#include "tests/support/TempDir.h"
#include "tests/ui/UiConsole.h"

namespace {

using qvtest::TempDir;
using qvtest::U8;
using qvtest::W;

using qvtest::Utf8;
using qvtest::Wide;

// The path as the started program is given it on this system.
std::string ArgumentForm(const std::string& path) {
    qvtest::WString wide = W(path);
    DWORD n = GetProgramArgumentPathW(wide.c_str(), nullptr, 0);
    std::basic_string<WCHAR> buffer(n + 1, 0);
    GetProgramArgumentPathW(wide.c_str(), &buffer[0], n + 1);
    return U8(qvtest::WString(buffer.c_str()));
}

// The temporary directory is `folder` while one stands.
class TemporaryDirectoryScope {
public:
    explicit TemporaryDirectoryScope(const qvtest::WString& folder) {
        WCHAR value[1024];
        const DWORD n = GetEnvironmentVariableW(W("TMP").c_str(), value, 1024);
        had = n > 0 && n < 1024;
        if (had)
            saved = value;
        SetEnvironmentVariableW(W("TMP").c_str(), folder.c_str());
    }
    ~TemporaryDirectoryScope() { SetEnvironmentVariableW(W("TMP").c_str(), had ? saved.c_str() : nullptr); }
    TemporaryDirectoryScope(const TemporaryDirectoryScope&) = delete;
    TemporaryDirectoryScope& operator=(const TemporaryDirectoryScope&) = delete;

private:
    bool had = false;
    qvtest::WString saved;
};

// Replaces every "{A}" by the text.
std::string Expand(std::string text, const std::string& archive) {
    for (size_t at = text.find("{A}"); at != std::string::npos; at = text.find("{A}"))
        text.replace(at, 3, archive);
    return text;
}

TArchiverWords Names(const std::vector<std::string>& names) {
    TArchiverWords words;
    for (const std::string& name : names)
        words.push_back({Wide(name), false});
    return words;
}

TEST(ArchiverCommandLineTest, PlaceholdersAppendedPartsAndQuoting) {
    const std::string archive = "C:\\arc\\x.zip";
    const std::string A = Utf8(QuoteArgument(Wide(ArgumentForm(archive))));
    struct Case {
        const char* command;
        std::vector<std::string> names;
        const char* expected;
    } cases[] = {
        // Without placeholders the archive, then the names, are appended.
        {"zip -r", {"plain.txt"}, "zip -r {A} plain.txt"},
        {"zip -r", {"one.txt", "two.txt"}, "zip -r {A} one.txt two.txt"},
        // A redirection stays an operator; its file is named as this system
        // names it.
        {"gzip -dc %a > %f", {"notes.txt"}, "gzip -dc {A} > notes.txt"},
        {"gzip -c < %f > %a", {"notes.txt"}, "gzip -c < notes.txt > C:\\arc\\x.zip"},
        {"gzip -c <%f", {"-n"}, "gzip -c < \"-n\" {A}"},
        // Every "%a", only the first "%f".
        {"x %a %a %f %f", {"n"}, "x {A} {A} n %f"},
        {"x -o%f", {"n"}, "x \"-on\" {A}"},
        // Names that a shell or the option parser would act on.
        {"zip -r", {"a,b.txt"}, "zip -r {A} \"a,b.txt\""},
        {"zip -r", {"my file.txt"}, "zip -r {A} \"my file.txt\""},
        {"zip -r", {"a;rm -rf x"}, "zip -r {A} \"a;rm -rf x\""},
        {"zip -r", {"$(touch y)"}, "zip -r {A} \"$(touch y)\""},
        {"zip -r", {"a|b"}, "zip -r {A} \"a|b\""},
        {"zip -r", {"a>b"}, "zip -r {A} \"a>b\""},
        // Put in where a definition's word begins, a name is still no
        // redirection.
        {"x %f", {">out"}, "x \">out\" {A}"},
        {"x %f", {"<in"}, "x \"<in\" {A}"},
        {"x %a >%f", {">out"}, "x {A} > \">out\""},
        {"x %a >>%f", {"out"}, "x {A} >> out"},
        {"zip -r", {"a\"b"}, "zip -r {A} \"a\\\"b\""},
        // The definition's own quotes group a word.
        {"\"my zip\" -r", {"n"}, "\"my zip\" -r {A} n"},
    };
    for (const Case& c : cases) {
        Westring line = BuildArchiverCommandLine(Wide(c.command), Wide(archive), Names(c.names));
        EXPECT_EQ(Expand(c.expected, A), Utf8(line)) << c.command;
    }
}

TEST(ArchiverCommandLineTest, AnEmptyDefinitionRunsNothing) {
    EXPECT_TRUE(BuildArchiverCommandLine(Wide(""), Wide("C:\\arc\\x.zip"), Names({"n"})).IsEmpty());
    EXPECT_TRUE(BuildArchiverCommandLine(Wide(" \t "), Wide("C:\\arc\\x.zip"), Names({"n"})).IsEmpty());
}

TEST(ArchiverCommandLineTest, AnArchivePathHoldingAPlaceholderStaysIntact) {
    const std::string archive = "C:\\arc\\100%f and %a.zip";
    const std::string A = Utf8(QuoteArgument(Wide(ArgumentForm(archive))));
    EXPECT_EQ(Expand("x {A} n", A), Utf8(BuildArchiverCommandLine(Wide("x %a %f"), Wide(archive), Names({"n"}))));
    EXPECT_EQ(Expand("x n {A}", A), Utf8(BuildArchiverCommandLine(Wide("x %f"), Wide(archive), Names({"n"}))));
}

TEST(ArchiverCommandLineTest, ListSwitchesTakeTheListFileAsTheirDefinitionSays) {
    const std::string archive = "C:\\arc\\x.tar";
    const std::string A = Utf8(QuoteArgument(Wide(ArgumentForm(archive))));
    const std::string list = "C:\\t\\QV#1.0";
    const std::string L = Utf8(QuoteArgument(Wide(ArgumentForm(list))));
    struct Case {
        const char* listSwitch;
        std::string expected;
    } cases[] = {
        // Read from the file by redirection: the runner opens it by this
        // system's name.
        {"-@ < ", "zip {A} -@ < " + Utf8(QuoteArgument(Wide(list)))},
        {"@", "zip {A} " + Utf8(QuoteArgument(Wide("@" + ArgumentForm(list))))},
        {"--files-from=", "zip {A} " + Utf8(QuoteArgument(Wide("--files-from=" + ArgumentForm(list))))},
        {"-i ", "zip {A} -i " + L},
    };
    for (const Case& c : cases) {
        TArchiverWords names =
            ArchiverListSwitchWords(Estring(c.listSwitch), Wide(list), FindArchiverNameRules(Wide("zip")));
        EXPECT_EQ(Expand(c.expected, A), Utf8(BuildArchiverCommandLine(Wide("zip"), Wide(archive), names)))
            << c.listSwitch;
    }
}

// Output onto the archive: the runner stands for another user who may write
// the archive's folder and moves names there as the archiver runs, then opens
// the redirection by its name, as the real runner does, and writes the
// packer's bytes there.
class ArchiverOutputTest : public qvtest::UiConsole {
protected:
    enum Swap { OtherNamesBecomeLinks, ArchiveBecomesLink, FolderBecomesLink, LinkTakesFreeName };

    void SetUp() override {
        UiConsole::SetUp();
        savedRunner = ArchiverRunner;
        savedReporter = ArchiveErrorReporter;
        ArchiveErrorReporter = [](const Westring& message, const Westring&, uint32_t) -> unsigned {
            Said().push_back(Utf8(message));
            return 0;
        };
        ArchiverRunner = Run;
        Said().clear();
    }
    void TearDown() override {
        ArchiverRunner = savedRunner;
        ArchiveErrorReporter = savedReporter;
        UiConsole::TearDown();
    }
    static std::vector<std::string>& Said() {
        static std::vector<std::string> said;
        return said;
    }
    struct Stage {
        qvtest::WString folder;  // the archive's folder
        qvtest::WString canary;  // a file of another's
        qvtest::WString canaryFolder;
        Swap swap;
        bool linked = true;
        Westring output;  // where the redirection wrote
    };
    static Stage& At() {
        static Stage stage;
        return stage;
    }
    // A link the system lets the test make and then examine (wine 8 makes
    // links it cannot examine afterwards).
    static bool Link(const qvtest::WString& name, const qvtest::WString& target, bool folder) {
        return CreateSymbolicLinkW(name.c_str(), target.c_str(), folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) != 0 &&
               GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    // The other user's move, then the redirection opened as the runner
    // opens it, and the packer's bytes written there.
    static int Run(const Westring& commandLine, int, int) {
        Stage& s = At();
        const qvtest::WString archive = s.folder + W("\\x.gz");
        switch (s.swap) {
            case OtherNamesBecomeLinks: {
                WIN32_FIND_DATAW found;
                HANDLE find = FindFirstFileW((s.folder + W("\\*")).c_str(), &found);
                std::vector<qvtest::WString> names;
                while (find != INVALID_HANDLE_VALUE) {
                    qvtest::WString name = found.cFileName;
                    if (name != W(".") && name != W("..") && name != W("x.gz"))
                        names.push_back(name);
                    if (!FindNextFileW(find, &found)) {
                        FindClose(find);
                        find = INVALID_HANDLE_VALUE;
                    }
                }
                for (const qvtest::WString& name : names) {
                    const qvtest::WString path = s.folder + W("\\") + name;
                    s.linked = s.linked && MoveFileW(path.c_str(), (path + W(".aside")).c_str()) &&
                               Link(path, s.canary, false);
                }
                break;
            }
            case ArchiveBecomesLink:
                s.linked = MoveFileW(archive.c_str(), (archive + W(".old")).c_str()) && Link(archive, s.canary, false);
                break;
            case FolderBecomesLink:
                s.linked = MoveFileW(s.folder.c_str(), (s.folder + W(".old")).c_str()) &&
                           Link(s.folder, s.canaryFolder, true);
                break;
            case LinkTakesFreeName:
                s.linked = Link(archive, s.canary, false);
                break;
        }
        Westring arguments = commandLine;
        s.output = StripQuotes(arguments.Mid(arguments.Find('>') + 1, 0).Trim());
        STARTUPINFOW start = {};
        HANDLE opened[3] = {nullptr, nullptr, nullptr};
        ApplyRedirection(arguments, arguments.Find('>'), true, start, opened);
        DWORD written = 0;
        const bool wrote = start.hStdOutput != nullptr && WriteFile(start.hStdOutput, "packed", 6, &written, nullptr);
        for (HANDLE handle : opened)
            if (handle != nullptr)
                CloseHandle(handle);
        return wrote ? 0 : 1;
    }
    // The names a folder holds, sorted.
    static std::vector<std::string> Listing(const qvtest::WString& folder) {
        std::vector<std::string> names;
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW((folder + W("\\*")).c_str(), &found);
        if (find == INVALID_HANDLE_VALUE)
            return names;
        do {
            qvtest::WString name = found.cFileName;
            if (name != W(".") && name != W(".."))
                names.push_back(U8(name));
        } while (FindNextFileW(find, &found));
        FindClose(find);
        std::sort(names.begin(), names.end());
        return names;
    }

    TArchiverRunner savedRunner = nullptr;
    TArchiveErrorReporter savedReporter = nullptr;
};

// The output goes into a folder of the run's own, never to a name in the
// archive's folder, where whoever may write that folder could put a link.
TEST_F(ArchiverOutputTest, OutputOntoTheArchiveGoesToAFolderOfTheRunsOwn) {
    TempDir dir;
    Westring archive = Westring(dir.Join(W("x.gz")).c_str());
    Westring temporary;
    TFileIdentity folderMade;
    Westring line = BuildArchiverCommandLine(Wide("gzip -c %f > %a"), archive, Names({"notes.txt"}), &temporary,
                                             nullptr, &folderMade);
    ASSERT_FALSE(temporary.IsEmpty());
    EXPECT_FALSE(temporary.EqualsExact(archive));
    EXPECT_TRUE(ExtractFileName(temporary).EqualsExact(Westring("x.gz"))) << Utf8(temporary);
    EXPECT_FALSE(ExtractDirectory(temporary).EqualsExact(ExtractDirectory(archive))) << Utf8(temporary);
    HANDLE folder = OpenFolderW(Utf16String(ExtractDirectory(temporary)).Data());
    ASSERT_NE(INVALID_HANDLE_VALUE, folder);
    // (wine cannot tell whose a folder is: it answers no question of it.)
    BOOL own = FALSE;
    const BOOL told = IsPrivateFolderItemW(folder, nullptr, &own);
    EXPECT_TRUE((told && own) || qvtest::RunningUnderWine());
    CloseHandle(folder);
    RemoveTemporaryFolder(ExtractDirectory(temporary), folderMade);
    EXPECT_EQ("gzip -c notes.txt > " + Utf8(QuoteArgument(temporary)), Utf8(line));
    // Output elsewhere is left alone.
    Westring other;
    BuildArchiverCommandLine(Wide("gzip -dc %a > %f"), archive, Names({"notes.txt"}), &other);
    EXPECT_TRUE(other.IsEmpty());
}

// Output onto the archive while another user who may write the archive's
// folder moves names there as the archiver runs (the runner does it just
// before it opens the redirection, as the real runner does, by name): no file
// outside the archive's own folder is written, a name that another file took
// is left to it and that is said, and nothing of the run stays behind.
TEST_F(ArchiverOutputTest, NothingOutsideTheArchivesFolderIsWrittenAndATakenNameIsSaid) {
    struct Case {
        Swap swap;
        bool archiveBefore;
        bool said;                             // the user is told the archive was not written
        const char* packedInto;                // the file (under the test's folder) that holds the output
        std::vector<std::string> folderAfter;  // what the archive's folder (as opened) holds
    } cases[] = {
        {OtherNamesBecomeLinks, true, false, "p\\x.gz", {"x.gz"}},
        {ArchiveBecomesLink, true, true, nullptr, {"x.gz", "x.gz.old"}},
        {FolderBecomesLink, true, false, "p.old\\x.gz", {"x.gz"}},
        {LinkTakesFreeName, false, true, nullptr, {"x.gz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.swap));
        TempDir dir;
        Stage& s = At();
        s.folder = dir.Join(W("p"));
        s.canary = dir.Join(W("canary"));
        s.canaryFolder = dir.Join(W("canaries"));
        s.swap = c.swap;
        s.linked = true;
        ASSERT_TRUE(CreateDirectoryW(s.folder.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW(s.canaryFolder.c_str(), nullptr));
        ASSERT_TRUE(qvtest::WriteFileBytes(s.canary, "canary"));
        ASSERT_TRUE(qvtest::WriteFileBytes(s.canaryFolder + W("\\x.gz"), "canary"));
        if (c.archiveBefore) {
            ASSERT_TRUE(qvtest::WriteFileBytes(s.folder + W("\\x.gz"), "old"));
        }
        Said().clear();
        const int code = ExpandArchiverCommand(Wide("gzip -c %f > %a"), Westring((s.folder + W("\\x.gz")).c_str()),
                                               Names({"notes.txt"}), 0);
        if (!s.linked)
            GTEST_SKIP() << "this system does not let the test make symbolic links it can examine (wine 8)";
        EXPECT_EQ("canary", qvtest::ReadFileBytes(s.canary));
        EXPECT_EQ(std::vector<std::string>({"x.gz"}), Listing(s.canaryFolder));
        EXPECT_EQ("canary", qvtest::ReadFileBytes(s.canaryFolder + W("\\x.gz")));
        const qvtest::WString opened = c.swap == FolderBecomesLink ? s.folder + W(".old") : s.folder;
        std::vector<std::string> after;
        for (const std::string& name : Listing(opened))
            if (name.size() < 6 || name.substr(name.size() - 6) != ".aside")
                after.push_back(name);
        EXPECT_EQ(c.folderAfter, after);
        ASSERT_EQ(c.said ? 1u : 0u, Said().size());
        if (c.said) {
            EXPECT_NE(0, code);
            EXPECT_EQ("The archive was not written: another file took its name while the archiver ran", Said()[0]);
            // The other's link is left as it is, pointing where it did.
            EXPECT_NE(0u, GetFileAttributesW((s.folder + W("\\x.gz")).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
        } else {
            EXPECT_EQ(0, code);
            EXPECT_EQ("packed", qvtest::ReadFileBytes(dir.Join(W(c.packedInto))));
        }
        ASSERT_FALSE(s.output.IsEmpty());
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(Utf16String(ExtractDirectory(s.output)).Data()))
            << Utf8(s.output);
        if (c.swap == ArchiveBecomesLink) {
            EXPECT_EQ("old", qvtest::ReadFileBytes(s.folder + W("\\x.gz.old")));
        }
    }
}

entry* MakeEntry(const std::string& name, bool directory) {
    return qvtest::MakeTestEntry(name, directory);
}

TEST(ArchiverCommandLineTest, AnEntryIsNamedByItsBaseDirectoryAndTheDirSpec) {
    struct Case {
        const char* name;
        bool directory;
        const char* base;
        const char* dirSpec;
        bool realFile;
        std::vector<std::string> expected;
        const char* program = "7z";  // whose rules apply
    } cases[] = {
        {"a.txt", false, "", "!", true, {"a.txt"}},
        {"a.txt", false, "sub\\", "!", false, {"sub\\a.txt"}},
        {"my dir", true, "", "!", true, {"my dir"}},
        {"my dir", true, "", "!\\*", true, {"my dir\\*"}},
        {"my dir", true, "sub\\", "!\\*", false, {"sub\\my dir\\*"}},
        {"d", true, "", "! !\\*", true, {"d", "d\\*"}},
        // A file of the disk named like an option is named through the
        // current folder where the program has no end-of-options marker; a
        // member keeps its stored name.
        {"-x", false, "", "!", true, {ProgramsReadSlashNames ? "./-x" : ".\\-x"}, "lh16"},
        {"-x", false, "", "!", true, {"-x"}},
        {"-x", false, "", "!", false, {"-x"}},
        // For an archiver that matches patterns, a name matches only itself;
        // the dir spec's own wildcard stays one.
        {"a[1]*?.txt", false, "s[2]\\", "!", false, {"s[[]2]\\a[[]1][*][?].txt"}, "unzip"},
        {"d[x]", true, "", "!\\*", false, {"d[[]x]\\*"}, "unzip"},
    };
    for (const Case& c : cases) {
        entry* item = MakeEntry(c.name, c.directory);
        std::vector<Westring> words;
        EXPECT_TRUE(BuildArchiverName(item, Wide(c.base), Estring(c.dirSpec), c.realFile, words,
                                      FindArchiverNameRules(Wide(c.program))));
        std::vector<std::string> got;
        for (const Westring& word : words)
            got.push_back(Utf8(word));
        EXPECT_EQ(c.expected, got) << c.name << " " << c.dirSpec;
        entry::Free(item);
    }
}

TEST(ArchiverCommandLineTest, NamesFollowEachProgramsLiteralSwitchesAndEndOfOptions) {
    struct Case {
        const char* command;
        std::vector<std::string> words;
        std::vector<std::string> expected;  // definition words in <>
    } cases[] = {
        {"C:\\usr\\bin\\zip -d", {"-m"}, {"<-->", "-m"}},
        {"C:\\usr\\bin\\zip -d", {"m"}, {"<-->", "m"}},
        {"C:\\usr\\bin\\tar --delete -f", {"a", "-m"}, {"<--no-wildcards>", "<--no-unquote>", "<-->", "a", "-m"}},
        {"C:\\usr\\bin\\7z d", {"-m"}, {"<-spd>", "<-->", "-m"}},
        {"\"C:\\Program Files\\7-Zip\\7z.exe\" d", {"@x"}, {"<-spd>", "<-->", "@x"}},
        {"C:\\usr\\bin\\arj x", {"-jf"}, {"<-->", "-jf"}},
        // unzip has no marker: its names are escaped instead.
        {"C:\\usr\\bin\\unzip --z", {"[-]m"}, {"[-]m"}},
        // An unknown program gets nothing it might misread.
        {"C:\\usr\\bin\\lh16 d /s", {"m"}, {"m"}},
        // zevoz, the program's own, hands the names to tar after its marker.
        {"C:\\usr\\bin\\zevoz -d %a %f", {"-m"}, {"<-->", "-m"}},
        // Names that are a redirection's target are no arguments.
        {"C:\\usr\\bin\\gzip -dc %a > %f", {"-m"}, {"-m"}},
        {"C:\\usr\\bin\\gzip -c %f > %a", {"./-m"}, {"<-->", "./-m"}},
    };
    for (const Case& c : cases) {
        TArchiverWords names;
        std::vector<Westring> words;
        for (const std::string& word : c.words)
            words.push_back(Wide(word));
        AddArchiverNameWords(names, words, Wide(c.command));
        std::vector<std::string> got;
        for (const TArchiverWord& name : names)
            got.push_back(name.fromDefinition ? "<" + Utf8(name.text) + ">" : Utf8(name.text));
        EXPECT_EQ(c.expected, got) << c.command;
    }
}

// What each archiver is given for a hostile member name, or whether the name
// is refused, on the command line and in a list file.
TEST(ArchiverCommandLineTest, HostileMemberNamesAreEscapedOrRefusedByTheProgramsRules) {
    const char* const refused = nullptr;
    struct Case {
        const char* program;
        const char* name;
        const char* onLine;  // refused: null
        const char* inList;
    } cases[] = {
        {"unzip", "*", "[*]", "[*]"},
        {"unzip", "?eep*", "[?]eep[*]", "[?]eep[*]"},
        {"unzip", "[k]eep1.txt", "[[]k]eep1.txt", "[[]k]eep1.txt"},
        {"unzip", "-x", "[-]x", "[-]x"},
        {"unzip", "a-b", "a-b", "a-b"},
        {"zip", "*", "[*]", "[*]"},
        {"zip", "-d..", "-d..", "-d.."},
        {"zip", "line\nfeed", "line\nfeed", refused},
        {"7z", "?eep*", "?eep*", "?eep*"},
        {"7z", "line\rfeed", "line\rfeed", refused},
        {"tar", "-C ..", "-C ..", "-C .."},
        {"tar", "line\nfeed", "line\nfeed", "line\nfeed"},
        {"arj", "-jf", "-jf", "-jf"},
        // arj reads "!list" as a list file after "--" too, but its list's
        // lines as names.
        {"arj", "!list", refused, "!list"},
        {"arj", "a*b", refused, refused},
        {"arj", "a?b", refused, refused},
        {"arj", "[k]eep1.txt", refused, refused},
        {"rar", "@list", refused, refused},
        {"7z", "@list", "@list", "@list"},
        {"tar", "@x", "@x", "@x"},
        {"lh16", "-x", refused, refused},
        {"lh16", "+x", refused, refused},
        {"lh16", "!x", refused, refused},
        {"lh16", "a*", refused, refused},
        {"lh16", "plain.txt", "plain.txt", "plain.txt"},
    };
    for (const Case& c : cases) {
        const TArchiverNameRules& rules = FindArchiverNameRules(Wide(std::string("C:\\bin\\") + c.program + " x"));
        for (int list = 0; list < 2; list++) {
            const char* expected = list ? c.inList : c.onLine;
            entry* item = MakeEntry(c.name, false);
            std::vector<Westring> words;
            bool taken = BuildArchiverName(item, Westring(), Estring("!"), false, words, rules, list != 0);
            entry::Free(item);
            EXPECT_EQ(expected != nullptr, taken) << c.program << " " << c.name << " list " << list;
            if (expected && taken) {
                ASSERT_EQ(1u, words.size());
                EXPECT_EQ(expected, Utf8(words[0])) << c.program << " " << c.name;
            } else {
                EXPECT_TRUE(words.empty());
            }
        }
    }
    // A file of the disk is never escaped (the programs take an existing
    // file by its own name).
    entry* file = MakeEntry("-x*", false);
    std::vector<Westring> words;
    EXPECT_TRUE(BuildArchiverName(file, Westring(), Estring("!"), true, words, FindArchiverNameRules(Wide("zip"))));
    EXPECT_FALSE(BuildArchiverName(file, Westring(), Estring("!"), true, words, FindArchiverNameRules(Wide("arj"))));
    entry::Free(file);
    ASSERT_EQ(1u, words.size());
    EXPECT_EQ("-x*", Utf8(words[0]));
}

// A file of the disk goes as "./name" exactly where the program would read
// its first character as something else than a name: on the command line
// (after the end-of-options marker where the program takes one) or as a line
// of its list file, as each program reads them. Elsewhere it goes as it is,
// since that is also the name the archive stores (tar keeps a "./").
TEST(ArchiverCommandLineTest, AFileIsNamedThroughTheCurrentFolderOnlyWhereItsFirstCharacterWouldAct) {
    const std::string dot = ProgramsReadSlashNames ? "./" : ".\\";
    struct Case {
        const char* program;
        const char* name;
        bool prefixedOnLine;
        bool prefixedInList;
    } cases[] = {
        {"tar", "-x.txt", false, false},  {"tar", "--files-from=x", false, false},
        {"tar", "@x", false, false},      {"zevoz", "-x.txt", false, false},
        {"zip", "-x.txt", false, false},  {"zip", "@x", false, false},
        {"7z", "-x.txt", false, false},   {"7z", "@x", false, false},
        {"arj", "-x.txt", false, false},  {"arj", "!x", true, false},
        {"rar", "@x", true, true},        {"rar", "-x", false, false},
        {"gzip", "-x.txt", false, false}, {"lh16", "-x", true, true},
        {"lh16", "+x", true, true},       {"lh16", "@x", true, true},
        {"lh16", "!x", true, true},       {"lh16", "x-", false, false},
        {"tar", "plain", false, false},   {"arj", "a!b", false, false},
    };
    for (const Case& c : cases) {
        const TArchiverNameRules& rules = FindArchiverNameRules(Wide(std::string("C:\\bin\\") + c.program + " a"));
        for (int list = 0; list < 2; list++) {
            const bool prefixed = list ? c.prefixedInList : c.prefixedOnLine;
            entry* item = MakeEntry(c.name, false);
            std::vector<Westring> words;
            EXPECT_TRUE(BuildArchiverName(item, Westring(), Estring("!"), true, words, rules, list != 0));
            entry::Free(item);
            ASSERT_EQ(1u, words.size()) << c.program << " " << c.name;
            EXPECT_EQ((prefixed ? dot : std::string()) + c.name, Utf8(words[0]))
                << c.program << " " << c.name << " list " << list;
        }
    }
    // A folder goes through the dir spec with the name in its own form.
    entry* folder = MakeEntry("!d", true);
    std::vector<Westring> words;
    EXPECT_TRUE(BuildArchiverName(folder, Westring(), Estring("!\\*"), true, words,
                                  FindArchiverNameRules(Wide("C:\\bin\\arj a"))));
    entry::Free(folder);
    ASSERT_EQ(1u, words.size());
    EXPECT_EQ(dot + "!d\\*", Utf8(words[0]));
}

TEST(ArchiverCommandLineTest, TheProgramIsFoundAndUnzipMarked) {
    TempDir dir;
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("stub.exe")), "x"));
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("unzip.exe")), "x"));
    const std::string folder = U8(dir.Path());
    struct Case {
        std::string command;
        bool found;
        int unzip;
        std::string rest;
    } cases[] = {
        {folder + "\\stub -r", true, 0, " -r"},
        {folder + "\\stub", true, 0, ""},
        {folder + "\\unzip --z", true, 1, " --z"},
        {folder + "\\nosuch -x", false, 0, ""},
        // A bare name is searched as any program is: where the system's
        // rule leaves out the current folder, an archiver someone put there
        // is not found.
        {"stub -r", ProgramSearchStartsInCurrentFolder, 0, " -r"},
    };
    // The folder where the archiver runs holds the planted program.
    DWORD size = GetCurrentDirectoryW(0, nullptr);
    std::u16string saved(size, u'\0');
    GetCurrentDirectoryW(size, reinterpret_cast<WCHAR*>(&saved[0]));
    ASSERT_TRUE(SetCurrentDirectoryW(reinterpret_cast<const WCHAR*>(W(folder).c_str())));
    for (const Case& c : cases) {
        Westring command = Wide(c.command);
        int unzip = -1;
        EXPECT_EQ(c.found, ResolveArchiverProgram(command, unzip)) << c.command;
        EXPECT_EQ(c.unzip, unzip) << c.command;
        if (!c.found) {
            EXPECT_EQ(c.command, Utf8(command));
            continue;
        }
        // The found file's full path, then the rest of the command.
        std::string text = Utf8(command);
        EXPECT_EQ(c.rest, text.substr(text.size() - c.rest.size())) << text;
        EXPECT_NE(std::string::npos, text.find(".exe")) << text;
    }
    SetCurrentDirectoryW(reinterpret_cast<const WCHAR*>(saved.c_str()));
}

// A panel of the test's own with entries, tagged as asked.
class PanelRunTest : public qvtest::UiConsole {
protected:
    // (The console: a run that writes the archive through a temporary
    // folder may sweep a dead run's leftover folder, which shows its names.)
    void SetUp() override {
        UiConsole::SetUp();
        saved = Panels;
        Panels = pair = new CPanel[2];
        runs.clear();
        listFiles.clear();
        ArchiverRunner = Record;
        failFrom = 1000;
    }
    void TearDown() override {
        ArchiverRunner = savedRunner;
        for (int i = 0; i < pair[0].entryCount; i++)
            entry::Free(pair[0].entries[i]);
        pair[0].entryCount = 0;
        Panels = saved;
        delete[] pair;
        UiConsole::TearDown();
    }
    void Add(const std::string& name, bool tagged, bool directory = false) {
        entry* item = MakeEntry(name, directory);
        item->tagged = tagged ? 1 : 0;
        pair[0].entries[pair[0].entryCount++] = item;
        pair[0].taggedCount += tagged ? 1 : 0;
    }
    // What the runner saw: each line, and the list file's bytes read while
    // the run was on.
    // The other user's turn in the temporary directory (see above).
    static void TakeTheNamesInTemp() {
        namespace fs = std::filesystem;
        std::vector<fs::path> top;
        for (const auto& item : fs::directory_iterator(hostileTemp))
            if (item.path().string().find(".aside") == std::string::npos)
                top.push_back(item.path());
        for (const fs::path& entry : top) {
            const fs::path aside = entry.string() + ".aside";
            fs::rename(entry, aside);
            if (!fs::is_directory(aside)) {
                std::ofstream(entry, std::ios::binary) << HostileList;
                hostileMade++;
                continue;
            }
            fs::create_directory(entry);
            for (const auto& inside : fs::directory_iterator(aside)) {
                std::ofstream(entry / inside.path().filename(), std::ios::binary) << HostileList;
                hostileMade++;
            }
        }
    }
    static int Record(const Westring& line, int, int) {
        if (!hostileTemp.empty())
            TakeTheNamesInTemp();
        runs.push_back(Utf8(line));
        std::string text = Utf8(line);
        size_t at = text.find("QV#");
        if (at != std::string::npos) {
            size_t start = text.rfind(' ', at) + 1;
            size_t end = text.find(' ', at);
            std::string path = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            size_t equals = path.find('=');
            if (equals != std::string::npos)
                path = path.substr(equals + 1);
            if (!path.empty() && (path[0] == '@' || path[0] == '!'))
                path = path.substr(1);
            // A redirection names it as this system does.
            if (path.size() > 2 && path[1] == ':')
                path = ArgumentForm(path);
            std::string bare;
            for (char c : path)
                if (c != '"')
                    bare += c;
            listFiles.push_back(ReadByRuntime(bare));
        }
        return int(runs.size()) >= failFrom ? 2 : 0;
    }
    static std::string ReadByRuntime(const std::string& path) {
        std::string text;
        if (FILE* file = std::fopen(path.c_str(), "rb")) {
            char buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
                text.append(buffer, n);
            std::fclose(file);
        }
        return text;
    }

    CPanel* saved = nullptr;
    CPanel* pair = nullptr;
    TArchiverRunner savedRunner = ArchiverRunner;
    static std::vector<std::string> runs;
    static std::vector<std::string> listFiles;
    static int failFrom;
    static std::string hostileTemp;  // where the other user acts, when set
    static int hostileMade;          // the lists of theirs put there
    static const char* const HostileList;
};
std::vector<std::string> PanelRunTest::runs;
std::vector<std::string> PanelRunTest::listFiles;
int PanelRunTest::failFrom = 1000;
std::string PanelRunTest::hostileTemp;
int PanelRunTest::hostileMade = 0;
const char* const PanelRunTest::HostileList = "/root/only-for-root\n";

TEST_F(PanelRunTest, TaggedNamesGoIntoAListFileWithTheArchiversLineEnds) {
    SetDefaultArchiverCommands();
    Add("..", false, true);
    Add("a.txt", true);
    Add("my dir", true, true);
    Add("skip.txt", false);
    struct Case {
        int archiver;
        const char* listSwitch;
        bool slashes;
    } cases[] = {{7, "--files-from=", true}, {0, "-@ < ", false}, {8, "@", false}};
    for (const Case& c : cases) {
        runs.clear();
        listFiles.clear();
        for (int i = 0; i < pair[0].entryCount; i++)
            pair[0].entries[i]->tagged = i == 1 || i == 2;
        pair[0].taggedCount = 2;
        TArchiverSettings settings = ArchiverSettings[c.archiver];
        settings.ExtractListfileSwitch = c.listSwitch;
        settings.ExtractDirSpec = "!";
        EXPECT_EQ(
            0, RunArchiverCommand(Estring("x-archiver -x"), Wide("C:\\arc\\x"), Wide("sub\\"), &pair[0], settings, 1));
        ASSERT_EQ(1u, runs.size()) << c.listSwitch;
        ASSERT_EQ(1u, listFiles.size()) << runs[0];
        const bool slash = c.slashes || ProgramsReadSlashNames;
        const std::string end = c.slashes || ProgramsReadSlashNames ? "\n" : "\r\n";
        const std::string separator = slash ? "/" : "\\";
        EXPECT_EQ("sub" + separator + "a.txt" + end + "sub" + separator + "my dir" + end, listFiles[0]) << runs[0];
        // Given to the archiver: untagged and marked processed.
        EXPECT_EQ(0, pair[0].taggedCount);
        EXPECT_TRUE(pair[0].entries[1]->processed && pair[0].entries[2]->processed);
        EXPECT_FALSE(pair[0].entries[3]->processed);
        for (int i = 0; i < pair[0].entryCount; i++)
            pair[0].entries[i]->processed = 0;
    }
}

// Another user who may write the temporary directory (not sticky, or theirs)
// acts the moment the archiver starts, before it reads the list: every entry
// there is renamed aside and one of theirs of the same kind takes its name,
// holding a list of their own at the same names below. The archiver still
// reads the names the program wrote, exactly.
TEST_F(PanelRunTest, TheArchiverReadsTheListTheProgramWroteWhateverTakesItsNamesInTemp) {
    if (!ProgramsReadSlashNames) {
        GTEST_SKIP() << "Windows names a temporary folder by its path";
    }
    SetDefaultArchiverCommands();
    Add("a b.txt", true);
    Add("$(touch x) `y`;'q'.txt", true);
    Add("caf\xC3\xA9 \xC3\xBCn\xC3\xAF.txt", true);
    TempDir temp;
    TemporaryDirectoryScope tmp(temp.Path());
    hostileTemp = ArgumentForm(U8(temp.Path()));
    TArchiverSettings settings = ArchiverSettings[7];
    settings.ExtractListfileSwitch = "--files-from=";
    settings.ExtractDirSpec = "!";
    const int code =
        RunArchiverCommand(Estring("x-archiver -x"), Wide("C:\\arc\\x"), Wide(""), &pair[0], settings, 1);
    hostileTemp.clear();
    EXPECT_EQ(0, code);
    ASSERT_EQ(1u, listFiles.size());
    EXPECT_EQ("a b.txt\n$(touch x) `y`;'q'.txt\ncaf\xC3\xA9 \xC3\xBCn\xC3\xAF.txt\n", listFiles[0]);
    // What took the names is theirs and stays as they left it.
    EXPECT_GE(hostileMade, 1);
    for (const auto& item : std::filesystem::recursive_directory_iterator(ArgumentForm(U8(temp.Path())))) {
        if (item.is_regular_file() && item.path().string().find(".aside") == std::string::npos) {
            EXPECT_EQ(HostileList, ReadByRuntime(item.path().string())) << item.path();
        }
    }
}

TEST_F(PanelRunTest, ManyNamesRunInShortBatchesUntilOneFails) {
    SetDefaultArchiverCommands();
    const int count = 400;
    for (int i = 0; i < count; i++)
        Add("file-with-a-long-name-" + std::to_string(1000 + i) + ".txt", true);
    TArchiverSettings settings = ArchiverSettings[5];  // no list switch
    EXPECT_EQ(0, RunArchiverCommand(Estring("x-archiver a"), Wide("C:\\arc\\x.ha"), Westring(), &pair[0], settings, 0));
    ASSERT_GT(runs.size(), 1u);
    size_t longest = 0;
    int named = 0;
    for (const std::string& line : runs) {
        longest = line.size() > longest ? line.size() : longest;
        for (size_t at = line.find("file-with"); at != std::string::npos; at = line.find("file-with", at + 1))
            named++;
    }
    EXPECT_EQ(count, named);
    EXPECT_LE(longest, size_t(ArchiverBatchLength + 40));
    EXPECT_NE(std::string::npos, runs[0].find("file-with-a-long-name-1000.txt"));
    EXPECT_NE(std::string::npos, runs.back().find("file-with-a-long-name-1399.txt"));

    // The first batch fails: no other runs, and its code is the result.
    runs.clear();
    failFrom = 1;
    for (int i = 0; i < count; i++)
        pair[0].entries[i]->tagged = 1;
    pair[0].taggedCount = count;
    EXPECT_EQ(2, RunArchiverCommand(Estring("x-archiver a"), Wide("C:\\arc\\x.ha"), Westring(), &pair[0], settings, 0));
    EXPECT_EQ(1u, runs.size());
}

TEST_F(PanelRunTest, WithoutTagsTheCurrentEntryIsNamed) {
    SetDefaultArchiverCommands();
    Add("..", false, true);
    Add("only.txt", false);
    pair[0].cursorRow = 1;
    EXPECT_EQ(0, RunArchiverCommand(Estring("x-archiver d"), Wide("C:\\arc\\x.zip"), Westring(), &pair[0],
                                    ArchiverSettings[0], 0));
    ASSERT_EQ(1u, runs.size());
    EXPECT_EQ(" only.txt", runs[0].substr(runs[0].size() - 9));
}

// Two entries of one name (two members the archive holds under it) are
// named to the archiver once: as an argument and in a list file.
TEST_F(PanelRunTest, EntriesOfOneNameAreNamedOnce) {
    SetDefaultArchiverCommands();
    Add("dup.txt", true);
    Add("dup.txt", true);
    Add("other.txt", true);
    struct Case {
        const char* listSwitch;
    } cases[] = {{""}, {"--files-from="}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listSwitch);
        runs.clear();
        listFiles.clear();
        for (int i = 0; i < pair[0].entryCount; i++)
            pair[0].entries[i]->tagged = 1;
        pair[0].taggedCount = pair[0].entryCount;
        TArchiverSettings settings = ArchiverSettings[7];
        settings.ExtractListfileSwitch = c.listSwitch;
        ASSERT_EQ(0, RunArchiverCommand(Estring("tar -xf"), Wide("C:\\arc\\x.tar"), Westring(), &pair[0], settings, 1));
        ASSERT_EQ(1u, runs.size());
        const std::string named = listFiles.empty() ? runs[0] : listFiles[0];
        EXPECT_EQ(named.find("dup.txt"), named.rfind("dup.txt")) << named;
        EXPECT_NE(std::string::npos, named.find("other.txt")) << named;
        // Both were handed over: both are marked processed.
        for (int i = 0; i < pair[0].entryCount; i++)
            EXPECT_TRUE(pair[0].entries[i]->processed) << i;
        for (int i = 0; i < pair[0].entryCount; i++)
            pair[0].entries[i]->processed = 0;
    }
}

// Twenty thousand entries of one name among others: the name goes to the
// archiver once, every entry is handed over.
TEST_F(PanelRunTest, ManyEntriesOfOneNameAreNamedOnce) {
    SetDefaultArchiverCommands();
    const int many = 20000;
    for (int i = 0; i < many + 2; i++) {
        entry* item = MakeEntry(i == many / 2 ? "other.txt" : i == many ? "last.txt" : "dup.txt", false);
        item->tagged = 1;
        ASSERT_TRUE(AppendEntry(&pair[0], item));
    }
    pair[0].taggedCount = pair[0].entryCount;
    TArchiverSettings settings = ArchiverSettings[7];
    settings.ExtractListfileSwitch = "--files-from=";
    ASSERT_EQ(0, RunArchiverCommand(Estring("tar -xf"), Wide("C:\\arc\\x.tar"), Westring(), &pair[0], settings, 1));
    ASSERT_EQ(1u, runs.size());
    ASSERT_EQ(1u, listFiles.size());
    // The names as tar reads them from its list: each ended by a NUL.
    EXPECT_EQ(std::string("dup.txt\0other.txt\0last.txt\0", 27), listFiles[0]);
    int processed = 0;
    for (int i = 0; i < pair[0].entryCount; i++)
        processed += pair[0].entries[i]->processed ? 1 : 0;
    EXPECT_EQ(many + 2, processed);
}

// A file whose name holds a backslash stays out of an archive whose format
// would hold it as a folder and a name: said by name, the others go in (and
// it stays tagged); tar keeps such a name, and gets it.
TEST_F(PanelRunTest, AFileNameHoldingABackslashStaysOutOfAZipButGoesIntoATar) {
    SetDefaultArchiverCommands();
    const std::string slashed = "back\xEF\x81\x9Cslash";  // U+F05C: a backslash of a name on disk
    Add("a.txt", true);
    Add(slashed, true);
    Add("b.txt", true);
    static std::vector<std::string> said;
    said.clear();
    TArchiveErrorReporter savedReporter = ArchiveErrorReporter;
    ArchiveErrorReporter = [](const Westring& message, const Westring&, uint32_t) -> unsigned {
        said.push_back(Utf8(message));
        return 'y';
    };
    struct Case {
        int archiver;
        const char* command;
        bool refused;
    } cases[] = {{0, "zip -r", true}, {8, "7z a", true}, {7, "tar -rf", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        runs.clear();
        listFiles.clear();
        said.clear();
        for (int i = 0; i < pair[0].entryCount; i++) {
            pair[0].entries[i]->tagged = 1;
            pair[0].entries[i]->processed = 0;
        }
        pair[0].taggedCount = pair[0].entryCount;
        TArchiverSettings settings = ArchiverSettings[c.archiver];
        settings.CompressListfileSwitch = "";
        ASSERT_EQ(0, RunArchiverCommand(Estring(c.command), Wide("C:\\arc\\x"), Westring(), &pair[0], settings, 0));
        ASSERT_EQ(1u, runs.size());
        EXPECT_NE(std::string::npos, runs[0].find("a.txt")) << runs[0];
        EXPECT_NE(std::string::npos, runs[0].find("b.txt")) << runs[0];
        EXPECT_EQ(!c.refused, runs[0].find("slash") != std::string::npos) << runs[0];
        ASSERT_EQ(c.refused ? 1u : 0u, said.size());
        if (c.refused) {
            EXPECT_EQ("The archiver cannot store this name as it is: " + slashed, said[0]);
            EXPECT_TRUE(pair[0].entries[1]->tagged);
            EXPECT_FALSE(pair[0].entries[1]->processed);
        }
    }

    // A folder (read where the archiver runs) holding such a name deeper
    // down stays out too, the name found named.
    if (!qvtest::RunningUnderWine()) {
        TempDir dir;
        const std::string folder = ArgumentForm(U8(dir.Path()));
        ASSERT_EQ(0, std::system(("mkdir -p '" + folder + "/d/e' && printf x > '" + folder + "/d/e/in\\side' && " +
                                  "printf y > '" + folder + "/d/ok.txt'").c_str()));
        ASSERT_TRUE(SetCurrentDirectoryW(dir.Path().c_str()));
        for (int i = 0; i < pair[0].entryCount; i++)
            pair[0].entries[i]->tagged = 0;
        Add("d", true, true);
        pair[0].taggedCount = 1;
        runs.clear();
        said.clear();
        EXPECT_EQ(-1, RunArchiverCommand(Estring("zip -r"), Wide("C:\\arc\\x"), Westring(), &pair[0],
                                         ArchiverSettings[0], 0));
        EXPECT_TRUE(runs.empty());
        ASSERT_EQ(1u, said.size());
        EXPECT_EQ("The archiver cannot store this name as it is: d\\e\\in\xEF\x81\x9Cside", said[0]);
        SetCurrentDirectoryW(W("C:\\").c_str());
    }
    ArchiveErrorReporter = savedReporter;
}

// How each program reads a line of its list file back into a name, as the
// programs were seen to do: zip takes the line as it is, tar and zevoz
// (NUL-ended names) the name as it is, 7-Zip trims blanks and drops quotes around it,
// arj trims blanks; the others are taken to do what 7-Zip does.
std::string ReadBackListLine(const std::string& program, std::string line) {
    if (program == "zip" || program == "tar" || program == "zevoz")
        return line;
    const char* blanks = " \t\v\f";
    line.erase(0, line.find_first_not_of(blanks));
    line.erase(line.find_last_not_of(blanks) + 1);
    if (program != "arj" && line.size() >= 2 && line.front() == '"' && line.back() == '"')
        line = line.substr(1, line.size() - 2);
    return line;
}

// Every shipped definition that names tagged entries (extract, compress,
// delete), given names that list files trim or unquote into other names:
// each name reaches the program exactly once as itself, as an argument or as
// a list line the program reads back to it, and nothing the program reads
// names anything else.
TEST_F(PanelRunTest, EveryShippedDefinitionGetsNamesWithEdgeBlanksAndQuotesExactly) {
    SetDefaultArchiverCommands();
    // In a folder that is there: a packer writing onto the archive opens it.
    TempDir dir;
    const Westring archive(dir.Join(W("x")).c_str());
    const std::vector<std::string> names = {" keep2.txt", "\"keep1.txt\"", "keep3.txt ", "\tkeep4.txt", "plain.txt"};
    for (const std::string& name : names)
        Add(name, true);
    for (int index = 0; index < ArchiverCount; index++) {
        const TArchiverSettings& settings = ArchiverSettings[index];
        const std::pair<const Estring*, int> commands[] = {
            {&settings.Extract, 1}, {&settings.Compress, 0}, {&settings.Delete, 0}};
        for (const auto& command : commands) {
            // (A name that only a redirection opens is no argument.)
            if (command.first->IsEmpty() || NamesAreRedirectionTarget(Wide(command.first->Data())))
                continue;
            SCOPED_TRACE(command.first->Data());
            runs.clear();
            listFiles.clear();
            for (int i = 0; i < pair[0].entryCount; i++)
                pair[0].entries[i]->tagged = 1;
            pair[0].taggedCount = pair[0].entryCount;
            const std::string text = command.first->Data();
            const std::string program = text.substr(0, text.find(' '));
            ASSERT_EQ(0, RunArchiverCommand(*command.first, archive, Westring(), &pair[0], settings,
                                            command.second));
            std::multiset<std::string> received;
            for (const std::string& line : runs) {
                int count = 0;
                qvtest::WString wide = W(line);
                LPWSTR* argv = CommandLineToArgvW(wide.c_str(), &count);
                ASSERT_NE(nullptr, argv);
                for (int i = 1; i < count; i++) {
                    std::string argument = U8(qvtest::WString(argv[i]));
                    if (std::find(names.begin(), names.end(), argument) != names.end())
                        received.insert(argument);
                }
                LocalFree(argv);
            }
            const bool nul = program == "tar" || program == "zevoz";  // zevoz hands its list to tar
            for (const std::string& list : listFiles) {
                size_t start = 0;
                while (start < list.size()) {
                    size_t end = list.find(nul ? '\0' : '\n', start);
                    end = end == std::string::npos ? list.size() : end;
                    std::string line = list.substr(start, end - start);
                    if (!nul && !line.empty() && line.back() == '\r')
                        line.pop_back();
                    std::string read = ReadBackListLine(program, line);
                    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), read)) << "[" << line << "]";
                    received.insert(read);
                    start = end + 1;
                }
            }
            EXPECT_EQ(std::multiset<std::string>(names.begin(), names.end()), received) << runs[0];
        }
    }
}

// The names reach a real program as one argument each, whatever they hold.
TEST(ArchiverRunTest, AStubArchiverGetsEachNameAsOneArgument) {
    if (qvtest::RunningUnderWine())
        GTEST_SKIP() << "the stub archiver is a POSIX shell script";
    TempDir dir;
    const std::string folder = U8(dir.Path());
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("stub")),
                                       "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$0.log\"\n"));
    std::string local = ArgumentForm(folder + "\\stub");
    ASSERT_EQ(0, std::system(("chmod +x '" + local + "'").c_str()));
    TArchiverRunner saved = ArchiverRunner;
    ArchiverRunner = [](const Westring& line, int, int) {
        return RunProgram(line, RunReportNotFound | RunNoInterpreter);
    };
    const std::vector<std::string> names = {
        "a;touch pwned", "$(touch pwned2)", "`touch pwned3`", "a|b", "a\"b", "a b", "-x", "100%"};
    TArchiverWords words = Names(names);
    Westring command = Wide(folder + "\\stub -r");
    int unzip = 0;
    ASSERT_TRUE(ResolveArchiverProgram(command, unzip));
    SetCurrentDirectoryW(dir.Path().c_str());
    int code = ExpandArchiverCommand(command, Wide(folder + "\\x.zip"), words, 0);
    ArchiverRunner = saved;
    EXPECT_EQ(0, code);
    std::string expected = "[-r]\n[" + ArgumentForm(folder + "\\x.zip") + "]\n";
    for (const std::string& name : names)
        expected += "[" + name + "]\n";
    EXPECT_EQ(expected, qvtest::ReadFileBytes(dir.Join(W("stub.log"))));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(dir.Join(W("pwned")).c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(dir.Join(W("pwned2")).c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(dir.Join(W("pwned3")).c_str()));
    SetCurrentDirectoryW(W("C:\\").c_str());
}

}  // namespace
