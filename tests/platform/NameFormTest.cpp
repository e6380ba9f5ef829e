// The name round trip of the Linux layer: every name a Linux file system holds
// has a Windows form that leads back to exactly its bytes, at every call.
// Windows maps nothing (its names are its own), so these cases are the Linux
// build's alone.
#include "platform/win32.h"
#include "tests/platform/PosixPathOf.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include "platform/posix/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using qvtest::TempDir;
using qvtest::W;
using qvtest::WString;

#ifdef _WIN32
const char* const kLinuxOnly =
    "Windows names are the system's own: the layer maps the names of a Linux file system and Windows has none";
#else

// A name's bytes and the UTF-16 units of its Windows form.
struct TNameCase {
    const char* what;
    std::string bytes;
    std::u16string windows;
};

const std::vector<TNameCase>& NameCases() {
    static const std::vector<TNameCase> cases = {
        // Each character Windows cannot hold becomes U+F000 plus itself.
        {"backslash", "back\\slash", u"back\uF05Cslash"},
        {"colon", "a:b", u"a\uF03Ab"},
        {"Maildir name", "msg:2,S", u"msg\uF03A2,S"},
        {"star", "star*", u"star\uF02A"},
        {"question mark", "q?", u"q\uF03F"},
        {"double quote", "quote\"", u"quote\uF022"},
        {"less than", "lt<", u"lt\uF03C"},
        {"greater than", "gt>", u"gt\uF03E"},
        {"bar", "pipe|", u"pipe\uF07C"},
        {"all eight", "\\:*?\"<>|", u"\uF05C\uF03A\uF02A\uF03F\uF022\uF03C\uF03E\uF07C"},
        // Nothing is stripped or taken for a device or a stream.
        {"trailing dot", "trail.", u"trail."},
        {"trailing blank", "trail ", u"trail "},
        {"dots and blanks", "x. . ", u"x. . "},
        {"only blanks", "  ", u"  "},
        {"leading blank", " lead", u" lead"},
        {"CON", "CON", u"CON"},
        {"nul with an extension", "nul.txt", u"nul.txt"},
        {"COM1", "COM1", u"COM1"},
        {"LPT1 with an extension", "lpt1.log", u"lpt1.log"},
        {"a stream's form", "file:stream:$DATA", u"file\uF03Astream\uF03A$DATA"},
        // Bytes that are no UTF-8 become U+DC00 plus the byte, one by one.
        {"lone continuation byte", "\x80", u"\xDC80"},
        {"continuation after ASCII", "a\xBFz", u"a\xDCBFz"},
        {"Latin-1", "caf\xE9", u"caf\xDCE9"},
        {"overlong slash", "\xC0\xAF", u"\xDCC0\xDCAF"},
        {"overlong three bytes", "\xE0\x80\xAF", u"\xDCE0\xDC80\xDCAF"},
        {"overlong four bytes", "\xF0\x80\x80\xAF", u"\xDCF0\xDC80\xDC80\xDCAF"},
        {"truncated sequence", "\xE2\x82", u"\xDCE2\xDC82"},
        {"truncated before ASCII", "\xE2\x82x", u"\xDCE2\xDC82x"},
        {"truncated four bytes", "\xF0\x9F\x98", u"\xDCF0\xDC9F\xDC98"},
        {"encoded high surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
        {"encoded low surrogate", "\xED\xB3\xBF", u"\xDCED\xDCB3\xDCBF"},
        {"FE and FF", "\xFE\xFF", u"\xDCFE\xDCFF"},
        {"FF name", "\xFF.txt", u"\xDCFF.txt"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
        {"F5 lead", "\xF5\x80\x80\x80", u"\xDCF5\xDC80\xDC80\xDC80"},
        // The replacement character is a character like any other.
        {"replacement character", "\xEF\xBF\xBD.txt", u"\uFFFD.txt"},
        // A name holding one of the eight escape code points itself keeps its
        // bytes apart, so that it never leads to the character.
        {"U+F03A itself", "\xEF\x80\xBA", u"\xDCEF\xDC80\xDCBA"},
        {"U+F05C itself", "a\xEF\x81\x9C", u"a\xDCEF\xDC81\xDC9C"},
        {"U+F000 itself", "\xEF\x80\x80", u"\uF000"},
        {"U+F041 itself", "\xEF\x81\x81", u"\uF041"},
        // Well-formed UTF-8 is unchanged.
        {"CJK", "\xE6\xBC\xA2\xE5\xAD\x97.txt", u"\u6F22\u5B57.txt"},
        {"emoji", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"emoji before a stray byte", "\xF0\x9F\x92\x80\x80", u"\xD83D\xDC80\xDC80"},
        {"combining mark", "e\xCC\x81", u"e\u0301"},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
        {"controls", "\x01\x1F", u"\x01\x1F"},
    };
    return cases;
}

std::string Hex(const std::string& bytes) {
    std::string out;
    char part[4];
    for (unsigned char c : bytes) {
        std::snprintf(part, sizeof part, "%02X ", c);
        out += part;
    }
    return out;
}

#endif

TEST(NameFormTest, EachNameHasAWindowsFormThatLeadsBackToItsBytes) {
#ifdef _WIN32
    GTEST_SKIP() << kLinuxOnly;
#else
    for (const TNameCase& c : NameCases()) {
        const WString form = w32::WindowsFormOf(c.bytes);
        EXPECT_EQ(std::u16string(form.begin(), form.end()), c.windows) << c.what;
        std::string back;
        ASSERT_TRUE(w32::SystemBytesOf(form, back, false)) << c.what;
        EXPECT_EQ(Hex(back), Hex(c.bytes)) << c.what;
    }
#endif
}

TEST(NameFormTest, NoTwoNamesShareAForm) {
#ifdef _WIN32
    GTEST_SKIP() << kLinuxOnly;
#else
    // Random names of the bytes that matter most: ASCII, the escaped
    // characters, lead and continuation bytes, and the escape code points.
    const std::string alphabet = std::string("a.: \\*?\"<>|\x80\xBF\xC0\xC3\xE0\xED\xEF\xF0\xF4\xFE\xFF\x81\x9C\xBA");
    std::mt19937 random(44);
    for (int round = 0; round < 20000; ++round) {
        std::string bytes;
        const int length = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < length; ++i) {
            bytes += alphabet[random() % alphabet.size()];
        }
        std::string back;
        ASSERT_TRUE(w32::SystemBytesOf(w32::WindowsFormOf(bytes), back, false)) << Hex(bytes);
        ASSERT_EQ(Hex(back), Hex(bytes));
    }
#endif
}

TEST(NameFormTest, PathsSeparateTheirNamesOnlyAtRealSeparators) {
#ifdef _WIN32
    GTEST_SKIP() << kLinuxOnly;
#else
    const WString form = w32::WindowsFormOf("dir/back\\slash/a:b");
    EXPECT_EQ(std::u16string(form.begin(), form.end()), u"dir\\back\uF05Cslash\\a\uF03Ab");
    std::string back;
    ASSERT_TRUE(w32::SystemBytesOf(form, back, true));
    EXPECT_EQ(back, "dir/back\\slash/a:b");
    const WString argument = w32::WindowsFormOf("/dir/a:b", u'/');
    EXPECT_EQ(std::u16string(argument.begin(), argument.end()), u"/dir/a\uF03Ab");
#endif
}

TEST(NameFormTest, AUnitThatStandsForNoByteIsNoName) {
#ifdef _WIN32
    GTEST_SKIP() << kLinuxOnly;
#else
    const std::u16string refused[] = {u"\xD800", u"a\xDBFFz", u"\xDC41", u"\xDC7F", u"\xDD00", u"\xDFFF"};
    for (const std::u16string& text : refused) {
        std::string bytes;
        EXPECT_FALSE(w32::SystemBytesOf(WString(text.begin(), text.end()), bytes, true)) << Hex(bytes);
    }
    // A child's argument still goes, with U+FFFD for the unit.
    EXPECT_EQ(w32::SystemBytesOrUtf8(WString(u"a\xD800")), "a\xEF\xBF\xBD");
    // A path with such a unit fails as an invalid name.
    std::string posix;
    EXPECT_FALSE(w32::ToPosixPath(WString(u"C:\\tmp\\\xD800"), posix));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
#endif
}

#ifndef _WIN32

// One name beside its lookalikes in a temporary folder, made and checked
// with POSIX calls on the bytes.
class NameRoadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        posixDir = qvtest::PosixPathOf(dir.Path());
        ASSERT_FALSE(posixDir.empty());
    }

    std::string PosixOf(const std::string& bytes) const { return posixDir + "/" + bytes; }

    void Make(const std::string& bytes, bool directory) const {
        if (directory) {
            ASSERT_EQ(0, ::mkdir(PosixOf(bytes).c_str(), 0755)) << Hex(bytes);
            return;
        }
        int fd = ::open(PosixOf(bytes).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0) << Hex(bytes);
        ASSERT_EQ(static_cast<ssize_t>(bytes.size()), ::write(fd, bytes.data(), bytes.size()));
        ::close(fd);
    }

    ino_t Inode(const std::string& bytes) const {
        struct stat st;
        return ::lstat(PosixOf(bytes).c_str(), &st) == 0 ? st.st_ino : 0;
    }

    // The Windows form FindFirstFileW gives the name (searched by "*"), empty
    // when the listing holds none whose form leads back to the bytes.
    WString Listed(const std::string& bytes) const {
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW(dir.Join(W("*")).c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) {
            return WString();
        }
        WString found;
        do {
            std::string back;
            if (w32::SystemBytesOf(data.cFileName, back, false) && back == bytes) {
                found = data.cFileName;
            }
        } while (found.empty() && FindNextFileW(find, &data));
        FindClose(find);
        return found;
    }

    TempDir dir;
    std::string posixDir;
};

// Names a lossy form would change (a trailing dot or blank, bytes that are
// no character) and the cases of the table, each beside a name that such a
// form would take it for.
struct TRoadCase {
    std::string bytes;
    std::string lookalike;
};

std::vector<TRoadCase> RoadCases() {
    std::vector<TRoadCase> cases = {
        {"trail.", "trail"},
        {"trail ", "trail"},
        {"\xFF.txt", "\xEF\xBF\xBD.txt"},
        {"back\\slash", "back"},
        {"a:b", "a"},
        {"q?", "qq"},
        {"star*", "starx"},
        {"CON", "con.txt"},
        {"nul.txt", "nul"},
        {"\xEF\x80\xBA", ":"},
        {"\xED\xA0\x80", "\xEF\xBF\xBD"},
        {"x. . ", "x"},
        {"\xE6\xBC\xA2", "\xE6\xBC\xA2\xE5\xAD\x97"},
    };
    return cases;
}

// A name FindFirstFileW gives reaches the same file at every call: opened,
// looked at, moved, deleted, found by its own name as a pattern, and handed
// to a child program.
TEST_F(NameRoadsTest, AListedNameReachesItsOwnFileAtEveryCall) {
    for (const TRoadCase& c : RoadCases()) {
        SCOPED_TRACE(Hex(c.bytes));
        Make(c.bytes, false);
        Make(c.lookalike, c.lookalike == "back");
        if (c.lookalike == "back") {
            Make("back/slash", false);
        }
        const WString name = Listed(c.bytes);
        ASSERT_FALSE(name.empty());
        const WString path = dir.Join(name);
        const ino_t inode = Inode(c.bytes);

        // GetFileAttributesW and CreateFileW: the file's own bytes.
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(path.c_str()));
        EXPECT_EQ(qvtest::ReadFileBytes(path), c.bytes);
        HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        BY_HANDLE_FILE_INFORMATION info;
        ASSERT_TRUE(GetFileInformationByHandle(h, &info));
        CloseHandle(h);
        EXPECT_EQ(static_cast<uint64_t>(inode),
                  (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow);

        // The name as a search pattern finds itself alone.
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW(path.c_str(), &data);
        ASSERT_NE(find, INVALID_HANDLE_VALUE);
        EXPECT_EQ(WString(data.cFileName), name);
        EXPECT_FALSE(FindNextFileW(find, &data));
        FindClose(find);

        // A child program's argument: the POSIX path of the same file.
        WCHAR argument[1024];
        DWORD n = GetProgramArgumentPathW(path.c_str(), argument, 1024);
        ASSERT_GT(n, 0u);
        ASSERT_LT(n, 1024u);
        EXPECT_EQ(w32::SystemBytesOrUtf8(WString(argument, n)), PosixOf(c.bytes));

        // MoveFileW there and back.
        const WString moved = path + W(".moved");
        ASSERT_TRUE(MoveFileW(path.c_str(), moved.c_str()));
        EXPECT_EQ(inode, Inode(c.bytes + ".moved"));
        EXPECT_EQ(0u, Inode(c.bytes));
        ASSERT_TRUE(MoveFileW(moved.c_str(), path.c_str()));
        EXPECT_EQ(inode, Inode(c.bytes));

        // DeleteFileW takes it and nothing else.
        const ino_t lookalike = Inode(c.lookalike);
        ASSERT_TRUE(DeleteFileW(path.c_str()));
        EXPECT_EQ(0u, Inode(c.bytes));
        EXPECT_EQ(lookalike, Inode(c.lookalike));
        EXPECT_NE(0u, lookalike);
        if (c.lookalike == "back") {
            EXPECT_NE(0u, Inode("back/slash"));
            ::unlink(PosixOf("back/slash").c_str());
            ::rmdir(PosixOf("back").c_str());
        } else {
            ::unlink(PosixOf(c.lookalike).c_str());
        }
    }
}

// Folders of such names are entered, made and removed by their own names.
TEST_F(NameRoadsTest, FoldersOfSuchNamesAreTheirOwn) {
    for (const TRoadCase& c : RoadCases()) {
        SCOPED_TRACE(Hex(c.bytes));
        Make(c.bytes, true);
        Make(c.bytes + "/inner.txt", false);
        const WString name = Listed(c.bytes);
        ASSERT_FALSE(name.empty());
        const WString inner = dir.Join(name) + W("\\inner.txt");
        EXPECT_EQ(qvtest::ReadFileBytes(inner), c.bytes + "/inner.txt");
        ASSERT_TRUE(DeleteFileW(inner.c_str()));
        ASSERT_TRUE(RemoveDirectoryW(dir.Join(name).c_str()));
        EXPECT_EQ(0u, Inode(c.bytes));
        ASSERT_TRUE(CreateDirectoryW(dir.Join(name).c_str(), nullptr));
        EXPECT_NE(0u, Inode(c.bytes));
        ASSERT_TRUE(RemoveDirectoryW(dir.Join(name).c_str()));
    }
}

// Names the user types keep Windows' checks: a character Windows cannot hold
// makes no new file, and a typed device name is the device while no file of
// that name exists.
TEST_F(NameRoadsTest, TypedNamesKeepWindowsChecks) {
    for (const char* typed : {"new:file", "new?", "new*", "a<b", "a>b", "a|b", "a\"b"}) {
        HANDLE h = CreateFileW(dir.Join(W(typed)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        EXPECT_EQ(h, INVALID_HANDLE_VALUE) << typed;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME)) << typed;
    }
    HANDLE device = CreateFileW(dir.Join(W("NUL")).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(device), static_cast<DWORD>(FILE_TYPE_CHAR));
    CloseHandle(device);
    EXPECT_EQ(0u, Inode("NUL"));
}

#endif

}  // namespace
