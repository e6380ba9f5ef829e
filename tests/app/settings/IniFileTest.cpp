// Reading and writing the ini file: values by kind, stored paths, bad
// directives, the writer's layout and a safe replace of the old file.
#include <gtest/gtest.h>

#include "app/settings/Colours.h"
#include "app/settings/IniKeys.h"
#include "app/settings/StoredPaths.h"
#include "app/settings/ArchiverSettings.h"
#include "app/settings/Association.h"
#include "base/os/Environment.h"
#include "tests/app/settings/ConfigTestSupport.h"

namespace qvtest {
namespace {

// LoadConfiguration also fills stored paths, association and colour sets and the ini environment,
// which the data folder's reset of Config does not touch, so TearDown empties them.
class IniFileTest : public ConfigTest {
protected:
    void TearDown() override {
        for (Westring& path : StoredPaths) {
            path.Clear();
        }
        for (AssociationSet* set :
             {&FileAssociations, &ViewerAssociations, &EditorAssociations, &FileColourRules, &DirectoryColourRules}) {
            set->FreeAll();
        }
        IniEnvironment().Clear();
        ConfigTest::TearDown();
    }
    void Load(const std::string& text) {
        WriteIni(text);
        LoadConfiguration(false, messages);
    }
    std::string Saved() {
        // The write must return 0; the text checked is what then lies on disk.
        EXPECT_EQ(WriteIniFile(messages), 0u);
        return ReadFileBytes(DataFile("quorvane.ini"));
    }
};

TEST_F(IniFileTest, ProgramDefaultsFollowTheCommandInterpreter) {
    WCHAR saved[1024];
    // The old value is kept to be put back; 0 means none was set, and the restore then removes the
    // variable.
    DWORD had = GetEnvironmentVariableW(W("COMSPEC").c_str(), saved, 1024);
    struct {
        const char* interpreter;
        const char* viewer;
        const char* editor;
        // The LHA archiver's extract, compress and delete commands.
        const char* lhaExtract;
        const char* lhaCompress;
        const char* lhaDelete;
    } const cases[] = {
        {"C:\\Windows\\system32\\cmd.exe", "list", "notepad", "lh16 x /s", "lh16 a /s /e", "lh16 d /s"},
        // The system's LHA program extracts only: it is asked for nothing else.
        {"C:\\bin\\sh", "less", "vi", "lha xf", "", ""},
    };
    for (const auto& c : cases) {
        // Defaults are computed again per interpreter: a cmd.exe path gives list and notepad, a sh
        // path gives less and vi, with the LHA commands to match.
        ASSERT_TRUE(SetEnvironmentVariableW(W("COMSPEC").c_str(), W(c.interpreter).c_str()));
        SetIniDefaults(Config);
        SetDefaultArchiverCommands();
        Estring viewer, editor;
        Config.Viewer2.ToUtf8(viewer);
        Config.Editor2.ToUtf8(editor);
        EXPECT_STREQ(c.viewer, viewer.Data()) << c.interpreter;
        EXPECT_STREQ(c.editor, editor.Data()) << c.interpreter;
        auto text = [](const Estring& value) { return std::string(value.IsEmpty() ? "" : value.Data()); };
        const TArchiverSettings& lha = ArchiverSettings[2];
        EXPECT_EQ(c.lhaExtract, text(lha.Extract)) << c.interpreter;
        EXPECT_EQ(c.lhaCompress, text(lha.Compress)) << c.interpreter;
        // Neither set of defaults fills the LHA update command.
        EXPECT_EQ("", text(lha.CompressUpdate)) << c.interpreter;
        EXPECT_EQ(c.lhaDelete, text(lha.Delete)) << c.interpreter;
        // The other archivers' programs have the same names on both systems.
        EXPECT_EQ("unzip -o --z", text(ArchiverSettings[0].Extract)) << c.interpreter;
    }
    // Variable and defaults put back so later tests see those of the real interpreter.
    SetEnvironmentVariableW(W("COMSPEC").c_str(), had ? saved : nullptr);
    SetIniDefaults(Config);
    SetDefaultArchiverCommands();
}

TEST_F(IniFileTest, ValuesAreReadByTheirKind) {
    struct Case {
        const char* line;
        const char* key;
        const char* expected;  // as the writer writes it back
    };
    // The written-back text shows how each value was read: blanks around key and value trimmed,
    // key names matched without case, unknown or out-of-range values (240, yes, tree, bogus, 5000,
    // 0) falling back, only CmdChar's first character and MaxHist's leading digits taken, and a
    // panel path's drive letter upper-cased.
    const Case cases[] = {
        {"TimeMode = 24 ", "TimeMode", "24"},
        {"TimeMode=240", "TimeMode", "12"},
        {"autoindent=ON", "AutoIndent", "on"},
        {"AutoIndent=yes", "AutoIndent", "off"},
        {"LeftStyle=tree", "LeftStyle", "full"},
        {"LeftStyle=BRIEF", "LeftStyle", "brief"},
        {"RightSort=unsorted", "RightSort", "unsorted"},
        {"RightSort=rsize", "RightSort", "rsize"},
        {"LeftSort=bogus", "LeftSort", "name"},
        {"RightType=info", "RightType", "info"},
        {"LeftWidth=forcedhalf", "LeftWidth", "forcedhalf"},
        {"CmdChar=#x", "CmdChar", "#"},
        {"MaxHist=12abc", "MaxHist", "12"},
        {"Viewer=v\xC3\xA9w", "Viewer", "v\xC3\xA9w"},
        {"MouSpeed=5000", "MouSpeed", "8"},
        {"TabWidth=0", "TabWidth", "8"},
        {"ConsoleScrollback=off", "ConsoleScrollback", "on"},
        {"Left=c:\\work", "Left", "C:\\work"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Load(std::string("[General Options]\r\n") + c.line + "\r\n");
        // None of the fallbacks raises a complaint.
        EXPECT_EQ(messages.shown, "");
        const TIniKey* key = FindIniKey(c.key);
        ASSERT_NE(key, nullptr);
        EXPECT_STREQ(FormatIniValue(*key, Config).Data(), c.expected);
    }
}

TEST_F(IniFileTest, StoredPathKeysAndBadDirectives) {
    // Clock=on before any header is read as an option; D7 sets stored path 7 as lower-case d3 and
    // d0 do elsewhere, while d10 is refused with a message naming key and line, the title after
    // the bar being empty, and reading goes on.
    Load("Clock=on\r\nD7=C:\\tmp\\x\r\nd10=x\r\n");
    EXPECT_TRUE(StoredPaths[7].EqualsExact(Westring("C:\\tmp\\x")));
    EXPECT_EQ(messages.shown, "Bad directive (d10) in quorvane.ini, line 3|\n");
    EXPECT_EQ(Config.Clock, 1);
}

// Esc on a complaint passes over the rest of the file's complaints; the
// reading itself goes on to the end, and the file stays as it was.
TEST_F(IniFileTest, EscOnAComplaintSkipsTheRestOfThem) {
    const std::string text =
        "Bogus1=x\r\n"
        "[Associations]\r\n"
        "(bad: mask\r\n"
        "[General Options]\r\n"
        "Bogus2=x\r\n"
        "Bogus3=x\r\n"
        "Clock=on\r\n";
    const std::string bogus1 = "Bad directive (Bogus1) in quorvane.ini, line 1|\n";
    // Only the start of the association complaint is fixed here; the check below matches it as a
    // prefix of its line.
    const std::string mask = "Error in association|(bad:";
    const std::string bogus2 = "Bad directive (Bogus2) in quorvane.ini, line 5|\n";
    const std::string bogus3 = "Bad directive (Bogus3) in quorvane.ini, line 6|\n";
    struct Case {
        std::vector<unsigned> answers;
        std::vector<std::string> shown;
    };
    // With no answers left the recorder says OK, so the first case sees all four complaints; after
    // an Esc answer no further complaint is shown.
    const Case cases[] = {
        {{}, {bogus1, mask, bogus2, bogus3}},
        {{'y', 'y', 'y', 'y'}, {bogus1, mask, bogus2, bogus3}},
        {{IniAnswerSkipRest}, {bogus1}},
        {{'y', IniAnswerSkipRest}, {bogus1, mask}},
        {{'y', 'y', IniAnswerSkipRest}, {bogus1, mask, bogus2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.answers));
        // A fresh recorder per case since shown text and answers accumulate; Clock back at 0 lets
        // 1 afterwards prove the last line was still read.
        messages = CRecordedMessages();
        messages.answers = c.answers;
        Config.Clock = 0;
        Load(text);
        size_t at = 0;
        for (const std::string& expected : c.shown) {
            // Each expected complaint must start where the previous line ended; at then moves past
            // the next newline.
            const size_t found = messages.shown.find(expected, at);
            EXPECT_EQ(found, at) << messages.shown;
            at = messages.shown.find('\n', at) + 1;
        }
        EXPECT_EQ(at, messages.shown.size()) << messages.shown;
        EXPECT_EQ(Config.Clock, 1);
        // Reading left the file byte for byte as written.
        EXPECT_EQ(ReadFileBytes(DataFile("quorvane.ini")), text);
    }
    // A new reading asks again.
    messages = CRecordedMessages();
    LoadConfiguration(false, messages);
    // The skip lasts one reading: with fresh answers the first complaint comes again.
    EXPECT_EQ(messages.shown.rfind(bogus1, 0), 0u) << messages.shown;
}

TEST_F(IniFileTest, AHundredThousandBadKeysAskOnceWhenTheFirstAnswerIsEsc) {
    // Clock is off before the 100,000 unknown keys and on after them, so Clock 1 shows reading got
    // past them all with one question asked.
    std::string text = "[General Options]\r\nClock=off\r\n";
    for (int n = 1; n <= 100000; ++n) {
        text += "Key" + std::to_string(n) + "=value\r\n";
    }
    text += "Clock=on\r\n";
    messages.answers = {IniAnswerSkipRest};
    Load(text);
    EXPECT_EQ(messages.shown, "Bad directive (Key1) in quorvane.ini, line 3|\n");
    EXPECT_EQ(messages.answered, 1u);
    EXPECT_EQ(Config.Clock, 1);
    EXPECT_EQ(ReadFileBytes(DataFile("quorvane.ini")), text);
}

TEST_F(IniFileTest, SectionsSeparatorsAndAssociations) {
    // A mask line before any header counts as a file association, and a lower-case header still
    // names its section, so FileAssociations ends with two entries.
    Load(
        "*.txt: edit !\r\n"
        "[associations]\r\n"
        "*.c:ignored header keeps the section\r\n"
        "[Viewer Associations]\r\n"
        "*.log:: tail !\r\n"
        "[Colours]\r\n"
        "*.bak::red\r\n"
        "[Archiver:ZIP]\r\n"
        "extract = unzip -o \r\n"
        "Bogus=x\r\n"
        "[Environment]\r\n"
        "QVHOME=%QVTESTNONE%\\q\r\n"
        "[General Options]\r\n"
        "[Archiver:RAR]: no\r\n"
        "(bad: mask\r\n");
    ASSERT_EQ(FileAssociations.Count(), 2);
    EXPECT_TRUE(FileAssociations.At(1)->mask.EqualsExact(Westring("*.c")));
    ASSERT_EQ(ViewerAssociations.Count(), 1);
    // In the viewer section a double colon sets continueFlag, and the command, blanks trimmed, is
    // tail !.
    EXPECT_EQ(ViewerAssociations.At(0)->continueFlag, 1);
    EXPECT_TRUE(ViewerAssociations.At(0)->command.EqualsExact(Westring("tail !")));
    ASSERT_EQ(FileColourRules.Count(), 1);
    // In the colour section it does not: the second colon stays as the command's first character.
    EXPECT_EQ(FileColourRules.At(0)->continueFlag, 0);
    EXPECT_TRUE(FileColourRules.At(0)->command.EqualsExact(Westring(":red")));
    // The archiver key matches without case and its value loses the trailing blank.
    EXPECT_STREQ(ArchiverSettings[0].Extract.Data(), "unzip -o");
    const Estring* home = IniEnvironment().Get("QVHOME");
    ASSERT_NE(home, nullptr);
    // Environment values are kept as written, the %...% reference unexpanded.
    EXPECT_STREQ(home->Data(), "%QVTESTNONE%\\q");
    // The bad mask is the first complaint, so the unknown Bogus key in the archiver section raised
    // none.
    EXPECT_EQ(messages.shown.find("Error in association|(bad:"), 0u) << messages.shown;
}

TEST_F(IniFileTest, LinesLongerThanAnyBufferComeBackWholeFromASave) {
    // Lines written by hand, each far longer than a read buffer, in every
    // kind of section; each one's end is a mark that a cut line would lose.
    auto longText = [](char fill, const char* end) { return std::string(5000, fill) + end; };
    const std::string association = "*.log: " + longText('a', "END-ASSOC");
    const std::string viewer = "*.txt:: " + longText('v', "END-VIEWER");
    const std::string variable = "LONGVAR=" + longText('e', "END-ENV");
    const std::string archiver = "Extract=" + longText('x', "END-ARC");
    const std::string editor = "Editor=" + longText('d', "END-EDITOR");
    const std::string path = "d3=C:\\" + longText('p', "END-PATH");
    Load("[Associations]\r\n" + association + "\r\n[Viewer Associations]\r\n" + viewer +
         "\r\n[Environment]\r\n" + variable + "\r\n[Archiver:ZIP]\r\n" + archiver + "\r\n[General Options]\r\n" +
         editor + "\r\n" + path + "\r\nClock=on\r\n");
    std::string text = Saved();
    for (const std::string* line : {&association, &viewer, &variable, &archiver, &editor, &path}) {
        EXPECT_NE(text.find("\r\n" + *line + "\r\n"), std::string::npos) << line->substr(0, 12);
    }
    // The line after the long ones is read as a line of its own.
    EXPECT_NE(text.find("\r\nClock=on\r\n"), std::string::npos);
    EXPECT_EQ(messages.shown, "");
}

TEST_F(IniFileTest, ColoursValueFillsTheFirstSlotsOnly) {
    Load("Colours=1 2  3\r\n");
    EXPECT_EQ(Config.Colours[0], 1);
    // Two blanks between values act as one separator; slot 3 keeps its default since only given
    // slots change.
    EXPECT_EQ(Config.Colours[2], 3);
    EXPECT_EQ(Config.Colours[3], DefaultColours[3]);
    Load("Colours=1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23\r\n");
    EXPECT_EQ(Config.Colours[20], 21);
    // Values enough to run well past the slots: what follows them stays.
    uint32_t confirmations = TCONFIG().Confirmations;
    std::string many = "Colours=";
    for (int i = 0; i < 40; i++) {
        many += "255 ";
    }
    Load(many + "\r\n");
    // The last slot takes 255 while Confirmations, outside the colours, keeps its default.
    EXPECT_EQ(Config.Colours[ColourSlotCount - 1], 255);
    EXPECT_EQ(Config.Confirmations, confirmations);
}

TEST_F(IniFileTest, SavingDefaultsWritesTheSectionsInOrder) {
    LoadConfiguration(false, messages);
    std::string text = Saved();
    EXPECT_NE(text.find("\r\nColours=27 48 30 62 26 32 7 112 79 48 3 63 48 15 14 7 27 48 62 58 62 \r\n"),
              std::string::npos);
    const char* order[] = {"[Associations]\r\n",
                           "[Viewer Associations]\r\n",
                           "[Editor Associations]\r\n",
                           "[Colours]\r\n",
                           "[Directory Colours]\r\n",
                           "[Environment]\r\n",
                           "[Archiver:ZIP]\r\nCompress=zip -r\r\nCompressListfileSwitch=-@ < \r\n",
                           "[Archiver:TAR/XZ]\r\n",
                           "[General Options]\r\nAutoIndent=off\r\n",
                           "ConsoleScrollback=on\r\n",
                           "Colours="};
    // Each part is searched from where the last was found, so sections must come in this order,
    // ZIP's Compress line directly under its header and ConsoleScrollback before Colours.
    size_t at = 0;
    for (const char* part : order) {
        size_t found = text.find(part, at);
        ASSERT_NE(found, std::string::npos) << part;
        at = found;
    }
    EXPECT_EQ(text.find("Manual="), std::string::npos);
    EXPECT_EQ(text.find("\n\n"), std::string::npos);  // every line ends in CR LF
    EXPECT_EQ(messages.shown, "");
}

TEST_F(IniFileTest, RoundTripKeepsEveryKey) {
    Load(
        "[General Options]\r\nEditor=ed \xE2\x82\xAC\r\nTimeMode=24\r\nRightStyle=unix\r\nStartupSide=R\r\n"
        "Confirmations=5\r\nFFDriveList=CDE\r\nd0=C:\\a\r\n*.zip:: unzip\r\n"
        "[Environment]\r\nX=1\r\n[Archiver:TAR]\r\nDelete=tar -d\r\n");
    std::string first = Saved();
    // Every key bound to a Config field must appear in the first save.
    for (const TIniKey* key = IniKeyTable; key < IniKeyTable + IniKeyCount; key++) {
        if (key->field) {
            EXPECT_NE(first.find(std::string("\r\n") + key->name + "="), std::string::npos) << key->name;
        }
    }
    // Config and stored path 0 reset, then the saved file is read back; the second save must equal
    // the first.
    Config = TCONFIG();
    StoredPaths[0].Clear();
    LoadConfiguration(false, messages);
    // Values are read trimmed, so the blank that ends the built-in ZIP list
    // switch does not come back; everything else does.
    size_t blank = first.find("-@ < \r\n");
    ASSERT_NE(blank, std::string::npos);
    // In -@ < followed by a blank, that blank is at offset 4 from the match, so only it is erased.
    first.erase(blank + 4, 1);
    EXPECT_EQ(Saved(), first);
    EXPECT_NE(first.find("*.zip:: unzip\r\n"), std::string::npos);
    EXPECT_NE(first.find("d0=C:\\a\r\n"), std::string::npos);
    EXPECT_EQ(messages.shown, "");
}

TEST_F(IniFileTest, FailedWriteLeavesTheOldFileIntact) {
    Load("Clock=on\r\n");
    // Folders where the temporary file must go make the write fail.
    BlockTemporaryNames(DataFile("quorvane.ini"), true);
    // Clock changed so a write that went through would differ from the old file.
    Config.Clock = 0;
    // Nonzero means the write failed; the old file stays byte for byte and a message is shown.
    EXPECT_NE(WriteIniFile(messages), 0u);
    EXPECT_EQ(ReadFileBytes(DataFile("quorvane.ini")), "Clock=on\r\n");
    EXPECT_NE(messages.shown, "");
    BlockTemporaryNames(DataFile("quorvane.ini"), false);
}

TEST_F(IniFileTest, NamedIniFileIsWrittenWithAnIniExtension) {
    WString named = dir.Join(W("setup.cfg"));
    ASSERT_TRUE(WriteFileBytes(named, "Clock=on\r\n"));
    Config.IniFilePath = ToWestring(named);
    // A named file is read under its own name, .cfg included.
    LoadConfiguration(false, messages);
    EXPECT_EQ(Config.Clock, 1);
    Config.IniFilePath = ToWestring(named);
    ASSERT_EQ(WriteIniFile(messages), 0u);
    // The write goes to the same name with an .ini extension and leaves setup.cfg as it was.
    EXPECT_NE(ReadFileBytes(dir.Join(W("setup.ini"))).find("Clock=on\r\n"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(named), "Clock=on\r\n");
}

}  // namespace
}  // namespace qvtest
