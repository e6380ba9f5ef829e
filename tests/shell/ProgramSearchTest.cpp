/*
 * Tests program lookup and program-kind detection: FindProgramOnPath's order over extensions,
 * directories, PATH, PathAppend and the current folder, and the kind read from a file's extension
 * or crafted executable header. The fixture clears PATH of the environment chain and
 * Config.PathAppend before each test and puts them back after it, so each lookup sees only the
 * directories a test sets or passes as an extra list. Wide and Narrow convert between the test
 * support's wide strings, Westring and UTF-8 so paths can be compared and printed. Executable and
 * Header build the byte images the kind tests write to disk.
 */
#include "shell/ProgramSearch.h"

#include "app/settings/Config.h"
#include "base/os/Environment.h"
#include "base/os/PathNormalizer.h"
#include "base/strings/Utf16String.h"
#include "platform/SystemTraits.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qvtest::TempDir;
using qvtest::W;

// The units are copied and a zero unit appended because the Westring is built from a bare WCHAR
// pointer, not from a length.
Westring Wide(const qvtest::WString& text) {
    std::u16string units(text.begin(), text.end());
    units.push_back(0);
    return Westring(reinterpret_cast<const WCHAR*>(units.data()));
}

// UTF-8 std::string lets gtest compare paths and print them readably when an expectation fails.
std::string Narrow(const Westring& text) {
    Estring utf8;
    text.ToUtf8(utf8);
    return utf8.Data();
}

// PATH of the environment chain and "PathAppend" for one test, put back after it.
class ProgramSearchTest : public ::testing::Test {
protected:
    // hadPath is recorded so that an absent PATH stays apart from an empty one when TearDown puts
    // the value back.
    void SetUp() override {
        const Estring* path = TopEnvironment().Get(Estring("PATH"));
        hadPath = path != nullptr;
        if (hadPath) {
            savedPath = *path;
        }
        savedAppend = Config.PathAppend;
        // An empty PATH keeps the machine's own PATH from making any lookup succeed.
        TopEnvironment().Set(Estring("PATH"), "");
        Config.PathAppend.Clear();
    }
    void TearDown() override {
        TopEnvironment().Set(Estring("PATH"), hadPath ? savedPath.Data() : nullptr);
        Config.PathAppend = savedAppend;
    }
    Westring Dir(const TempDir& dir) { return Wide(dir.Path()); }
    // The content is one byte because only the name matters to lookup; ASSERT_TRUE inside a void
    // helper ends the helper, not the calling test.
    void Touch(const TempDir& dir, const char* name) { ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W(name)), "x")); }

    bool hadPath = false;
    Estring savedPath;
    Westring savedAppend;
};

TEST_F(ProgramSearchTest, ExtensionsAreTriedInTableOrderAndDirectoriesInListOrder) {
    TempDir first, second;
    Touch(first, "tool.bat");
    Touch(first, "tool.cmd");
    Touch(second, "tool.exe");
    Touch(second, "tool.com");
    Westring found;
    // ";;" runs are skipped; the first directory's hit wins even though the
    // second holds an extension earlier in the table.
    Westring extra = Westring(";;") + Dir(first) + Westring(";;") + Dir(second) + Westring(";");
    // first holds tool.bat and tool.cmd and the result is tool.cmd, so the extension table tries
    // .cmd before .bat.
    ASSERT_EQ(1, FindProgramOnPath(Westring("tool"), found, &extra));
    EXPECT_EQ(Narrow(Dir(first) + Westring("\\tool.cmd")), Narrow(found));

    Westring onlySecond = Dir(second);
    // With second alone, tool.com wins over tool.exe, so .com precedes .exe in the table.
    ASSERT_EQ(1, FindProgramOnPath(Westring("tool"), found, &onlySecond));
    EXPECT_EQ(Narrow(Dir(second) + Westring("\\tool.com")), Narrow(found));

    // A name with a point is tried as it is, never with extensions added.
    EXPECT_EQ(0, FindProgramOnPath(Westring("tool.ex"), found, &extra));
    // A name that already has an extension is found as typed, in the first directory that holds
    // it.
    ASSERT_EQ(1, FindProgramOnPath(Westring("tool.bat"), found, &extra));
    EXPECT_EQ(Narrow(Dir(first) + Westring("\\tool.bat")), Narrow(found));
}

TEST_F(ProgramSearchTest, PathOfTheChainThenPathAppendAreSearched) {
    TempDir onPath, appended;
    Touch(onPath, "inpath.exe");
    Touch(appended, "late.bat");
    // A file whose name only begins with late.bat must not match the name "late".
    Touch(onPath, "late.bat.not");
    Westring found;
    Estring pathValue;
    Dir(onPath).ToUtf8(pathValue);
    TopEnvironment().Set(Estring("PATH"), pathValue);
    ASSERT_EQ(1, FindProgramOnPath(Westring("inpath"), found));
    EXPECT_EQ(Narrow(Dir(onPath) + Westring("\\inpath.exe")), Narrow(found));

    // late.bat lies in a directory on neither PATH nor PathAppend yet, so the lookup fails until
    // PathAppend names it.
    EXPECT_EQ(0, FindProgramOnPath(Westring("late"), found));
    Config.PathAppend = Dir(appended);
    ASSERT_EQ(1, FindProgramOnPath(Westring("late"), found));
    EXPECT_EQ(Narrow(Dir(appended) + Westring("\\late.bat")), Narrow(found));

    // Without PATH, extra list or setting nothing but the current directory
    // is searched.
    TopEnvironment().Set(Estring("PATH"), "");
    Config.PathAppend.Clear();
    // The current directory is the test process's own, which holds no inpath.exe, so nothing is
    // found.
    EXPECT_EQ(0, FindProgramOnPath(Westring("inpath"), found));
}

// Where the system's rule searches the current folder first (Windows), a
// program there wins over one on the path; elsewhere a bare name never finds
// what lies in the folder the user stands in (another user may have put it
// there), while a name with a folder part, "./" or ".\\", is that file.
TEST_F(ProgramSearchTest, TheCurrentFolderIsSearchedOnlyByTheSystemsRule) {
    TempDir current, onPath;
    Touch(current, "both.bat");
    Touch(current, "planted.bat");
    Touch(onPath, "both.bat");
    Westring extra = Dir(onPath);
    // Called with size 0, GetCurrentDirectoryW returns the buffer length including the terminator,
    // which sizes saved for the restore at the end.
    DWORD size = GetCurrentDirectoryW(0, nullptr);
    std::u16string saved(size, u'\0');
    GetCurrentDirectoryW(size, reinterpret_cast<WCHAR*>(&saved[0]));
    // The process's current directory becomes current, so "here" is where bare and "./" names are
    // looked for.
    ASSERT_TRUE(SetCurrentDirectoryW(reinterpret_cast<const WCHAR*>(W(qvtest::U8(current.Path())).c_str())));
    const Westring here = Dir(current);
    const Westring there = Dir(onPath);
    const struct {
        const char* name;
        Westring expected;  // empty: not found
    } cases[] = {
        {"both", (ProgramSearchStartsInCurrentFolder ? here : there) + Westring("\\both.bat")},
        {"planted", ProgramSearchStartsInCurrentFolder ? here + Westring("\\planted.bat") : Westring()},
        {"./planted", here + Westring("\\planted.bat")},
        {".\\planted", here + Westring("\\planted.bat")},
        {"./both", here + Westring("\\both.bat")},
    };
    for (const auto& c : cases) {
        Westring found;
        int result = FindProgramOnPath(Westring(c.name), found, &extra);
        // An empty expected path stands for a failed lookup, result 0.
        EXPECT_EQ(c.expected.IsEmpty() ? 0 : 1, result) << c.name;
        if (result == 1) {
            EXPECT_EQ(Narrow(c.expected), Narrow(found)) << c.name;
        }
    }
    SetCurrentDirectoryW(reinterpret_cast<const WCHAR*>(saved.c_str()));
}

TEST_F(ProgramSearchTest, DirectoryPartIsTheOnlyDirectoryAndDirectoriesNeverMatch) {
    TempDir dir, other;
    Touch(dir, "named.cmd");
    Touch(other, "named.cmd");
    // CreateDirectoryW returns nonzero on success; the folder named sub.exe must not pass for a
    // program.
    ASSERT_NE(0, CreateDirectoryW(reinterpret_cast<const WCHAR*>(other.Join(W("sub.exe")).c_str()), nullptr));
    Touch(dir, "sub.exe");
    Westring extra = Dir(other);
    Westring found;
    // other also holds named.cmd, but a name with a directory part is looked for only in that
    // directory.
    ASSERT_EQ(1, FindProgramOnPath(Dir(dir) + Westring("\\named"), found, &extra));
    EXPECT_EQ(Narrow(Dir(dir) + Westring("\\named.cmd")), Narrow(found));
    ASSERT_EQ(1, FindProgramOnPath(Dir(dir) + Westring("\\named.cmd"), found, &extra));
    EXPECT_EQ(Narrow(Dir(dir) + Westring("\\named.cmd")), Narrow(found));
    EXPECT_EQ(0, FindProgramOnPath(Dir(dir) + Westring("\\missing"), found, &extra));

    // A folder called like a program is passed over for the file further on.
    Westring both = Dir(other) + Westring(";") + Dir(dir);
    // other comes first in the list, yet its sub.exe is a folder, so the file in dir is taken.
    ASSERT_EQ(1, FindProgramOnPath(Westring("sub.exe"), found, &both));
    EXPECT_EQ(Narrow(Dir(dir) + Westring("\\sub.exe")), Narrow(found));
    EXPECT_FALSE(ProgramFileExists(Dir(other) + Westring("\\sub.exe")));
    EXPECT_TRUE(ProgramFileExists(Dir(dir) + Westring("\\sub.exe")));
}

TEST_F(ProgramSearchTest, ProgramWithoutExtensionIsFoundAsTypedOnlyWhenItRuns) {
    // The running test program is a program of this system under any name.
    WCHAR own[1024];
    // A result of 1024 would mean a truncated path, which is why it must stay below the buffer
    // size.
    DWORD n = GetModuleFileNameW(nullptr, own, 1024);
    ASSERT_GT(n, 0u);
    ASSERT_LT(n, 1024u);
    Westring self(own);
    // NormalizePath returns 0 on success here.
    ASSERT_EQ(0, NormalizePath(self));
    int slash = self.FindLast('\\');
    Westring directory = self.Left(slash);
    Westring name = self.Mid(slash + 1, self.Length());
    // When the test program's name ends in .exe it is dropped, so the lookup has to supply the
    // extension itself.
    if (name.Length() > 4 && name.Right(4).EqualsNoCase(Westring(".exe"))) {
        name = name.DropRight(4);
    }
    Westring found;
    ASSERT_EQ(1, FindProgramOnPath(name, found, &directory));
    EXPECT_TRUE(found.EqualsNoCase(self));
    // The running test binary has a PE console header, so its kind is console.
    EXPECT_EQ(ProgramKindConsole, GetProgramKindByExtension(found));

    // A file without extension that is no program is not taken as typed.
    TempDir dir;
    Touch(dir, "plain");
    Touch(dir, "plain.bat");
    Westring extra = Dir(dir);
    // plain has no extension and is no program, so lookup goes on to plain.bat.
    ASSERT_EQ(1, FindProgramOnPath(Westring("plain"), found, &extra));
    EXPECT_EQ(Narrow(Dir(dir) + Westring("\\plain.bat")), Narrow(found));
    EXPECT_EQ(ProgramKindNotProgram, GetProgramKindByExtension(Dir(dir) + Westring("\\plain")));
}

// Bytes of a crafted executable: an MZ head whose offset 60 points at `at`,
// then `tail` at that offset.
std::string Executable(uint32_t at, const std::string& tail) {
    // 64 zero bytes hold the MZ head; offset 60 carries at as a little-endian 32-bit value, e.g.
    // at = 64 writes 0x40 0 0 0.
    std::string bytes(64, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    for (int i = 0; i < 4; i++) {
        bytes[60 + i] = static_cast<char>((at >> (8 * i)) & 0xff);
    }
    // An offset past the end is left so: the file stays small.
    if (at > bytes.size() && tail.empty()) {
        return bytes;
    }
    // Zero padding up to at puts tail exactly at the offset the head points to.
    bytes.resize(at, '\0');
    return bytes + tail;
}

// A zeroed head of size bytes with the two-byte signature first and, unless at is 0, value as a
// little-endian 16-bit number at at, e.g. Header("PE", 264, 92, 3) sets byte 92 to 3.
std::string Header(const char* signature, size_t size, size_t at = 0, int value = 0) {
    std::string header(size, '\0');
    header[0] = signature[0];
    header[1] = signature[1];
    if (at != 0) {
        header[at] = static_cast<char>(value & 0xff);
        header[at + 1] = static_cast<char>((value >> 8) & 0xff);
    }
    return header;
}

TEST_F(ProgramSearchTest, ExecutableKindsFromCraftedHeaders) {
    // Each case ties a header to its kind: NE with 2 or 1 at 54 is Win16 or extended DOS, any
    // other NE value DOS; a 100-byte PE head gives DOS though it holds the value at 92; an unknown
    // signature falls back to DOS.
    struct {
        const char* name;
        std::string bytes;
        int kind;
    } const cases[] = {
        {"text.exe", "just text", ProgramKindNotProgram},
        {"short.exe", "MZ", ProgramKindNotProgram},
        {"mzonly.exe", Executable(64, ""), ProgramKindDos},
        {"faroff.exe", Executable(0x7fff0000, ""), ProgramKindDos},
        {"ne-win.exe", Executable(64, Header("NE", 64, 54, 2)), ProgramKindWin16},
        {"ne-os2.exe", Executable(64, Header("NE", 64, 54, 1)), ProgramKindExtendedDos},
        {"ne-other.exe", Executable(64, Header("NE", 64, 54, 4)), ProgramKindDos},
        {"le.exe", Executable(64, Header("LE", 64)), ProgramKindExtendedDos},
        {"lx.exe", Executable(128, Header("LX", 64)), ProgramKindExtendedDos},
        {"pe-gui.exe", Executable(64, Header("PE", 264, 92, 2)), ProgramKindWindowed},
        {"pe-console.exe", Executable(64, Header("PE", 264, 92, 3)), ProgramKindConsole},
        {"pe-short.exe", Executable(64, Header("PE", 100, 92, 2)), ProgramKindDos},
        {"other.exe", Executable(64, Header("ZZ", 64)), ProgramKindDos},
    };
    TempDir dir;
    for (const auto& c : cases) {
        ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W(c.name)), c.bytes));
        EXPECT_EQ(c.kind, GetProgramKindByExtension(Dir(dir) + Westring("\\") + Westring(c.name))) << c.name;
    }
    // A file that cannot be opened is no program.
    EXPECT_EQ(ProgramKindNotProgram, GetExecutableKind(Dir(dir) + Westring("\\missing.exe")));
}

TEST_F(ProgramSearchTest, KindsByExtension) {
    TempDir dir;
    struct {
        const char* name;
        int kind;
    } const cases[] = {
        {"a.CMD", ProgramKindBatch}, {"b.bat", ProgramKindBatch},      {"c.inf", ProgramKindInf},
        {"d.Com", ProgramKindDos},   {"e.txt", ProgramKindNotProgram}, {"f.exe.txt", ProgramKindNotProgram},
    };
    for (const auto& c : cases) {
        Touch(dir, c.name);
        EXPECT_EQ(c.kind, GetProgramKindByExtension(Dir(dir) + Westring("\\") + Westring(c.name))) << c.name;
    }
}

}  // namespace
