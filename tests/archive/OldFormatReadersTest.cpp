// The readers of RAR 1.5 to 4, LHA, ARJ, ACE and HA over byte fixtures built
// from the formats' layouts (no Debian program writes these, except ARJ,
// whose archives come from Debian's arj as well).
#include <gtest/gtest.h>

#include "archive/RarReader.h"
#include "base/strings/Str32.h"
#include "tests/archive/ArchiveTestSupport.h"

namespace {

using qvtest::Le16;
using qvtest::Le32;

const std::string T = std::to_string(qvtest::TreeSeconds);
const std::string DosStamp = Le16(qvtest::TreeDosTime) + Le16(qvtest::TreeDosDate);

// RAR ------------------------------------------------------------------

const std::string RarMarker("Rar!\x1A\x07\x00", 7);

std::string RarArchiveHeader() {
    return Le16(0) + "\x73" + Le16(0) + Le16(13) + std::string(6, '\0');
}

std::string RarFile(const std::string& name, unsigned flags, uint32_t packed, uint32_t unpacked, unsigned host,
                    uint32_t attributes, const std::string& data = "", uint32_t packedHigh = 0) {
    const bool large = flags & 0x100;
    std::string body = Le32(packed) + Le32(unpacked) + std::string(1, char(host)) + Le32(0) + DosStamp + "\x14\x30" +
                       Le16(unsigned(name.size())) + Le32(attributes);
    if (large)
        body += Le32(packedHigh) + Le32(0);
    body += name;
    return Le16(0) + "\x74" + Le16(flags | 0x8000) + Le16(unsigned(7 + body.size())) + body + data;
}

TEST(RarReader, ListsFilesDirectoriesAndUnicodeNames) {
    // "ab" stored as 8-bit "ab", then the wide form: high byte 0x04, one
    // flags byte of four codes: 1 (high byte with 0x30), 0, 2 (0x263A), 0.
    std::string unicode = std::string("ab\0", 3) + "\x04" + "\x48" + "\x30" + "c" + "\x3A\x26" + "d";
    std::string bytes = RarMarker + RarArchiveHeader() +
                        RarFile("dir/a.txt", 0, 4, 10, 2, 0x27, "data") +  // Windows host: masked attributes
                        Le16(0) + "\x7A" + Le16(0x8000) + Le16(11) + Le32(3) + "sub" +  // a block skipped with its data
                        RarFile("dir\\sub", 0xE0, 0, 0, 3, 0x10) +                      // a directory from Unix
                        RarFile(unicode, 0x200, 0, 5, 3, 0x20) + RarFile("big.bin", 0x100, 7, 9, 0, 0, "", 1);
    qvtest::ByteArchive file(bytes, "x.rar");
    ASSERT_EQ(0, file.archive->status);
    EXPECT_EQ(1, file.archive->archiverIndex);
    EXPECT_EQ((std::vector<std::string>{
                   "|big.bin|9|4294967303|" + T + "|0|0|-",
                   "|\xD0\xB0"
                   "cd\xE2\x98\xBA"
                   "d"
                   "|5|0|" +
                       T + "|0|0|-",
                   "dir|a.txt|10|4|" + T + "|38|0|-",
                   "dir\\sub||0|0|" + T + "|16|0|-",
               })
                  .size(),
              size_t(file.archive->entries.Count()));
    TArchiveEntry* unicodeEntry = file.archive->entries.At(1);
    EXPECT_EQ(0, Str32Compare(unicodeEntry->name, U"\u0430c\u263Ad")) << qvtest::EntryRow(unicodeEntry);
    EXPECT_EQ("|big.bin|9|4294967303|" + T + "|0|0|-", qvtest::EntryRow(file.archive->entries.At(0)));
    EXPECT_EQ("dir|a.txt|10|4|" + T + "|38|0|-", qvtest::EntryRow(file.archive->entries.At(2)));
    EXPECT_EQ("dir\\sub||0|0|" + T + "|16|0|-", qvtest::EntryRow(file.archive->entries.At(3)));
}

TEST(RarReader, LargeMembersAreSkippedWithTheirHighSize) {
    // The first member claims more than 4 GiB of packed bytes, or a size past
    // any offset a file can have, or one that with its 44-byte header sums to
    // 2^64 (a step of nothing); its data is not there, so the walk ends after
    // it instead of landing inside its data, wrapping round to the start or
    // reading the same block for ever.
    const uint32_t sizes[][2] = {
        {0xFFFFFFF0u, 1u}, {0xFFFFFFF0u, 0x7FFFFFFFu}, {0xFFFFFFF0u, 0xFFFFFFFFu}, {0u - 44u, 0xFFFFFFFFu}};
    for (const auto& size : sizes) {
        std::string bytes = RarMarker + RarArchiveHeader() + RarFile("huge", 0x100, size[0], 10, 0, 0, "", size[1]) +
                            std::string(10, 'h') + RarFile("inside-data", 0, 0, 0, 0, 0);
        qvtest::ByteArchive file(bytes, "x.rar");
        ASSERT_EQ(0, file.archive->status) << size[0] << " " << size[1];
        ASSERT_EQ(1, file.archive->entries.Count()) << size[0] << " " << size[1];
        EXPECT_EQ(0, Str32Compare(file.archive->entries.At(0)->name, U"huge")) << size[0] << " " << size[1];
    }
}

TEST(RarReader, DamageAndOtherVersions) {
    struct Case {
        const char* what;
        std::string bytes;
        bool opens;
        const char* message;
    } cases[] = {
        {"a block header below 7 bytes", RarMarker + RarArchiveHeader() + Le16(0) + "\x74" + Le16(0) + Le16(3), false,
         "Error in RAR header"},
        {"a file header above 8192 bytes",
         RarMarker + RarArchiveHeader() + Le16(0) + "\x74" + Le16(0x8000) + Le16(9000) + std::string(9000, 'z'), false,
         "Error in RAR header"},
        {"RAR 5", std::string("Rar!\x1A\x07\x01\x00", 8) + std::string(40, '\0'), false, nullptr},
        {"block headers encrypted with a password",
         RarMarker + Le16(0) + "\x73" + Le16(0x80) + Le16(13) + std::string(6, '\0') + std::string(64, '\x5A'), false,
         "Error in RAR header"},
        {"no archive header after the marker", RarMarker + RarFile("a", 0, 0, 0, 0, 0), false, nullptr},
        {"a name size beyond its header",
         RarMarker + RarArchiveHeader() + Le16(0) + "\x74" + Le16(0x8000) + Le16(36) + Le32(0) + Le32(0) +
             std::string(1, '\0') + Le32(0) + DosStamp + "\x14\x30" + Le16(60000) + Le32(0) + "name",
         true, nullptr},
        {"a self-extractor",
         "MZ" + std::string(500, '\x90') + RarMarker + RarArchiveHeader() + RarFile("s", 0, 0, 0, 0, 0), true, nullptr},
    };
    for (const Case& c : cases) {
        qvtest::ArchiveMessages messages;
        qvtest::ByteArchive file(c.bytes, "x.rar");
        EXPECT_EQ(c.opens, file.archive->status == 0) << c.what;
        EXPECT_EQ(c.message ? 1u : 0u, messages.texts.size()) << c.what;
        if (c.message && !messages.texts.empty()) {
            EXPECT_EQ(0u, messages.texts[0].rfind(c.message, 0)) << c.what;
        }
        if (c.opens) {
            EXPECT_EQ(1, file.archive->entries.Count()) << c.what;
        }
    }
}

TEST(RarReader, UnicodeNameStaysInsideItsField) {
    struct Case {
        std::string field;
        std::u32string name;
    } cases[] = {
        {"plain \xE2\x98\xBA", U"plain \u263A"},      // no zero: UTF-8
        {std::string("abc\0\0\xC0\x05", 7), U"abc"},  // copy 5+2 from the 8-bit name, cut at its end
        {std::string("ab\0\x01\xFF", 5), U""},        // codes with no data left
        {std::string("ab\0\x01\xC0\x80", 6), U""},    // a correction byte missing
        {std::string("xyz\0\x04\xC0\x81\x01", 8), U"\u0479\u047A\u047B"},  // corrected copy with the high byte
    };
    for (const Case& c : cases) {
        Westring name =
            DecodeRarUnicodeName(reinterpret_cast<const unsigned char*>(c.field.data()), int(c.field.size()));
        EXPECT_EQ(std::u32string(name.Data()), c.name) << c.field;
    }
}

// LHA ------------------------------------------------------------------

std::string LhaHeader(const std::string& name, uint32_t packed, uint32_t unpacked, int level,
                      const std::string& data = "", const std::string& method = "-lh5-") {
    std::string rest = method + Le32(packed) + Le32(unpacked) + DosStamp + "\x20" +
                       std::string(1, char(level)) + std::string(1, char(name.size())) + name;
    // The size counts from the method to the header's CRC, which ends it.
    return std::string(1, char(rest.size() + 2)) + std::string(1, '\0') + rest + std::string(2, '\0') + data;
}

TEST(LhaReader, ListsMembersAndLeavesExtendedAttributesOut) {
    std::string bytes = LhaHeader("dir\\a.txt", 3, 9, 0, "aaa") + LhaHeader("dir/sub/", 0, 0, 1) +
                        LhaHeader("EAS\\ea.dat", 1, 1, 0, "e") + LhaHeader("Apply-Ea.Cmd", 0, 0, 0) +
                        std::string(1, '\0');
    qvtest::ByteArchive file(bytes, "x.lzh");
    ASSERT_EQ(0, file.archive->status);
    EXPECT_EQ(2, file.archive->archiverIndex);
    EXPECT_EQ((std::vector<std::string>{"dir|a.txt|9|3|" + T + "|0|0|-", "dir\\sub||0|0|" + T + "|16|0|-"}),
              qvtest::EntryRows(file.archive));
}

TEST(LhaReader, OtherLevelsEndTheListingAndSelfExtractorsOpen) {
    std::string level2 = LhaHeader("later", 0, 0, 2);
    qvtest::ByteArchive stops(LhaHeader("first", 0, 0, 0) + level2, "x.lzh");
    ASSERT_EQ(0, stops.archive->status);
    EXPECT_EQ((std::vector<std::string>{"|first|0|0|" + T + "|0|0|-"}), qvtest::EntryRows(stops.archive));

    qvtest::ByteArchive sfx("MZ" + std::string(300, '-') + LhaHeader("s", 0, 0, 0), "x.exe");
    ASSERT_EQ(0, sfx.archive->status);
    EXPECT_EQ(2, sfx.archive->archiverIndex);
    EXPECT_EQ(1, sfx.archive->entries.Count());

    // A name length beyond the header is held to the header.
    std::string bad = LhaHeader("abc", 0, 0, 0);
    bad[21] = char(200);
    qvtest::ByteArchive bounded(bad, "x.lzh");
    ASSERT_EQ(0, bounded.archive->status);
    EXPECT_EQ((std::vector<std::string>{"|abc|0|0|" + T + "|0|0|-"}), qvtest::EntryRows(bounded.archive));
}

// Extended headers of levels 1 and 2: type, data, the next one's size (u16);
// `sizeBytes` 4 for level 3.
std::string LhaExtensions(const std::vector<std::pair<int, std::string>>& extensions, int sizeBytes = 2) {
    auto size = [&](size_t n) { return sizeBytes == 2 ? Le16(unsigned(n)) : Le32(uint32_t(n)); };
    std::string bytes = size(extensions.empty() ? 0 : 1 + extensions[0].second.size() + size_t(sizeBytes));
    for (size_t i = 0; i < extensions.size(); i++) {
        size_t next = i + 1 < extensions.size() ? 1 + extensions[i + 1].second.size() + size_t(sizeBytes) : 0;
        bytes += std::string(1, char(extensions[i].first)) + extensions[i].second + size(next);
    }
    return bytes;
}

// A level 1 header: the base header with the name, CRC, system and the first
// extension's size, then the extensions, whose bytes the packed size counts.
std::string LhaLevel1(const std::string& method, const std::string& name, uint32_t unpacked,
                      const std::vector<std::pair<int, std::string>>& extensions, const std::string& data = "") {
    std::string chain = LhaExtensions(extensions);
    std::string rest = method + Le32(uint32_t(chain.size() - 2 + data.size())) + Le32(unpacked) + DosStamp + "\x20" +
                       "\x01" + std::string(1, char(name.size())) + name + Le16(0) + "U";
    return std::string(1, char(rest.size() + 2)) + std::string(1, '\0') + rest + chain + data;
}

// A level 2 header (u16 size of the whole header) or level 3 (u32 size).
std::string LhaLevel23(int level, const std::string& method, uint32_t unpacked, uint32_t unixTime,
                       const std::vector<std::pair<int, std::string>>& extensions, const std::string& data = "") {
    const int sizeBytes = level == 2 ? 2 : 4;
    std::string chain = LhaExtensions(extensions, sizeBytes);
    std::string common = method + Le32(uint32_t(data.size())) + Le32(unpacked) + Le32(unixTime) + "\x20" +
                         std::string(1, char(level)) + Le16(0) + "U";
    if (level == 2)
        return Le16(unsigned(2 + common.size() + chain.size())) + common + chain + data;
    return Le16(4) + common + Le32(uint32_t(2 + common.size() + 4 + chain.size())) + chain + data;
}

TEST(LhaReader, ExtendedHeadersOfEveryLevelNameAndDateTheMembers) {
    const std::string ff(1, '\xFF');
    const std::string unixTime = Le32(qvtest::TreeSeconds);
    std::string bytes;
    // Level 1: the base name empty, the name and directory in extensions, the
    // Unix time in place of the DOS one.
    bytes +=
        LhaLevel1("-lh5-", "", 3, {{0x01, "one.txt"}, {0x02, "top" + ff + "sub" + ff}, {0x54, Le32(86400)}}, "111");
    bytes += LhaLevel1("-lhd-", "", 0, {{0x02, "top" + ff + "empty" + ff}});
    // Level 2 and 3, as current archivers write them by default.
    bytes += LhaLevel23(2, "-lh5-", 5, qvtest::TreeSeconds, {{0x00, Le16(0)}, {0x01, "two.txt"}, {0x02, "top" + ff}},
                        "22222");
    bytes += LhaLevel23(2, "-lhd-", 0, qvtest::TreeSeconds, {{0x02, "newdir" + ff}});
    bytes += LhaLevel23(2, "-lhd-", 0, qvtest::TreeSeconds, {{0x01, "link|top/one.txt"}});
    bytes += LhaLevel23(3, "-lh6-", 7, qvtest::TreeSeconds, {{0x01, "three.txt"}, {0x50, Le16(0644)}}, "3333333");
    bytes += std::string(1, '\0');
    qvtest::ByteArchive file(bytes, "x.lzh");
    ASSERT_EQ(0, file.archive->status);
    EXPECT_EQ(2, file.archive->archiverIndex);
    EXPECT_EQ((std::vector<std::string>{"link 0 link", "three.txt 7 file", "newdir 0 dir", "top\\two.txt 5 file",
                                        "top\\empty 0 dir", "top\\sub\\one.txt 3 file"}),
              qvtest::Listing(file.archive));
    TArchiveEntry* one = ArchiveFindEntry(file.archive, Westring("top\\sub\\one.txt"));
    ASSERT_NE(nullptr, one);
    EXPECT_EQ(86400u, one->time.seconds);
    EXPECT_EQ(3u, one->packedSize);
    TArchiveEntry* three = ArchiveFindEntry(file.archive, Westring(), Westring("three.txt"));
    ASSERT_NE(nullptr, three);
    EXPECT_EQ(qvtest::TreeSeconds, three->time.seconds);
    TArchiveEntry* link = ArchiveFindEntry(file.archive, Westring(), Westring("link"));
    ASSERT_NE(nullptr, link);
    EXPECT_EQ(0, Str32Compare(link->linkTarget, U"top/one.txt"));
}

TEST(LhaReader, AHeaderThatCannotBeReadIsDamageNotAnEmptyArchive) {
    const std::string level2 = LhaLevel23(2, "-lh5-", 1, 0, {{0x01, "a"}}, "a");
    struct Case {
        const char* what;
        std::string bytes;
        bool opens;
    } cases[] = {
        {"a level 2 header cut short", level2.substr(0, 20), false},
        {"an extension running past its header",
         LhaLevel23(2, "-lh5-", 0, 0, {{0x01, "a"}}).substr(0, 26) + Le16(40) + std::string(6, 'x'), false},
        {"an unknown level",
         std::string(1, '\x20') + std::string(1, '\0') + "-lh5-" + std::string(13, '\0') + "\x07" +
             std::string(20, '\0'),
         false},
        {"a level 3 header claiming gigabytes",
         Le16(4) + "-lh5-" + std::string(12, '\0') + "\x20\x03" + std::string(3, '\0') + Le32(0xF0000000) + Le32(0),
         false},
        {"the second header cut short, after a member", level2 + level2.substr(0, 24), true},
    };
    for (const Case& c : cases) {
        qvtest::ArchiveMessages messages;
        qvtest::ByteArchive file(c.bytes, "x.lzh");
        EXPECT_EQ(c.opens, file.archive->status == 0) << c.what;
        if (c.opens) {
            EXPECT_EQ((std::vector<std::string>{"a 1 file"}), qvtest::Listing(file.archive)) << c.what;
            EXPECT_TRUE(messages.texts.empty()) << c.what;
        } else {
            ASSERT_EQ(1u, messages.texts.size()) << c.what;
            EXPECT_EQ(0u, messages.texts[0].rfind("Error in LHA header", 0)) << c.what;
        }
    }
}

// The sums an LHA archiver writes, which these readers never check: made
// here so that the fixtures are archives as LHA on Linux writes them.
using qvtest::LhaCrc16;

// A level 0 or 1 header (data after it left as it is) with its byte sum.
std::string WithLhaSum(std::string member) {
    const size_t size = size_t((unsigned char)member[0]);
    unsigned sum = 0;
    for (size_t i = 2; i < size + 2; i++)
        sum += (unsigned char)member[i];
    member[1] = char(sum & 0xFF);
    return member;
}

// A level 2 header whose first extension is the common one (type 0): its
// CRC over the whole header, taken with the field at zero.
std::string WithLhaHeaderCrc(std::string member) {
    const size_t size = size_t((unsigned char)member[0]) | size_t((unsigned char)member[1]) << 8;
    member.replace(27, 2, Le16(LhaCrc16(member.substr(0, size))));
    return member;
}

// A Unix symbolic link dir2/symlink1 -> ../file1, as LHA on Linux stores it
// at each level: a directory member named "link|target", split at its last
// separator, so that the bar lands in the directory part. Each comes after
// the member of its folder.
TEST(LhaReader, UnixSymbolicLinksListOnceAsLinksToTheirTargets) {
    const std::string ff(1, '\xFF');
    const std::string mode = Le16(0120777);
    const std::string folder = LhaLevel23(2, "-lhd-", 0, qvtest::TreeSeconds, {{0x00, Le16(0)}, {0x02, "dir2" + ff}});
    struct Case {
        const char* what;
        std::string link;
        const char* target;
    } cases[] = {
        {"level 0, the whole path in the name",
         WithLhaSum(LhaHeader("dir2\\symlink1|..\\file1", 0, 0, 0, "", "-lhd-")), "../file1"},
        {"level 1, the directory in an extension",
         WithLhaSum(LhaLevel1("-lhd-", "file1", 0, {{0x02, "dir2" + ff + "symlink1|.." + ff}, {0x50, mode}})),
         "../file1"},
        {"level 2", WithLhaHeaderCrc(LhaLevel23(2, "-lhd-", 0, qvtest::TreeSeconds,
                                                {{0x00, Le16(0)},
                                                 {0x01, "file1"},
                                                 {0x02, "dir2" + ff + "symlink1|.." + ff},
                                                 {0x50, mode},
                                                 {0x54, Le32(qvtest::TreeSeconds)}})),
         "../file1"},
        {"level 2, an absolute target",
         WithLhaHeaderCrc(LhaLevel23(2, "-lhd-", 0, qvtest::TreeSeconds,
                                     {{0x00, Le16(0)}, {0x01, "share"}, {0x02, "dir2" + ff + "symlink1|" + ff + "usr" + ff}})),
         "/usr/share"},
        {"level 2, the bar in the name part",
         WithLhaHeaderCrc(LhaLevel23(2, "-lhd-", 0, qvtest::TreeSeconds,
                                     {{0x00, Le16(0)}, {0x01, "symlink1|file1"}, {0x02, "dir2" + ff}})),
         "file1"},
    };
    for (const Case& c : cases) {
        qvtest::ByteArchive file(WithLhaHeaderCrc(folder) + c.link + std::string(1, '\0'), "links.lzh");
        ASSERT_EQ(0, file.archive->status) << c.what;
        EXPECT_EQ(2, file.archive->archiverIndex) << c.what;
        EXPECT_EQ((std::vector<std::string>{"dir2 0 dir", "dir2\\symlink1 0 link"}), qvtest::Listing(file.archive))
            << c.what;
        EXPECT_EQ((std::vector<std::string>{".. dir", "dir2 dir"}), qvtest::FolderListing(file.archive, ""))
            << c.what;
        EXPECT_EQ((std::vector<std::string>{".. dir", "symlink1 link"}), qvtest::FolderListing(file.archive, "dir2"))
            << c.what;
        TArchiveEntry* link = ArchiveFindEntry(file.archive, Westring("dir2"), Westring("symlink1"));
        ASSERT_NE(nullptr, link) << c.what;
        const std::string row = qvtest::EntryRow(link);
        EXPECT_EQ(c.target, row.substr(row.rfind('|') + 1)) << c.what;
    }
}

std::string Utf16(const std::u16string& text) {
    std::string bytes;
    for (char16_t unit : text)
        bytes += Le16(unit);
    return bytes;
}

// Level 2 headers may carry the name and the directory as UTF-16 beside
// their 8-bit forms (which can hold only what the code page holds): the
// UTF-16 forms name the member.
TEST(LhaReader, UnicodeNamesStandForTheEightBitOnes) {
    const std::string ff(1, '\xFF');
    const std::u16string euro = u"\u20AC";
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::string>> extensions;
        const char* method;
        const char* listed;  // UTF-8
    } cases[] = {
        {"a name", {{0x01, "caf\x82?.txt"}, {0x44, Utf16(u"caf\u00E9" + euro + u".txt")}}, "-lh0-",
         "caf\u00E9\u20AC.txt 0 file"},
        {"a name and a directory",
         {{0x01, "a.txt"}, {0x02, "r?p" + ff}, {0x44, Utf16(u"\u00E0.txt")}, {0x45, Utf16(u"r\u00E9p" + euro + u"\\")}},
         "-lh0-", "r\u00E9p\u20AC\\\u00E0.txt 0 file"},
        {"a directory only, its parts parted by U+FFFF",
         {{0x01, "x.txt"}, {0x45, Utf16(u"\u00E9\uFFFF" + euro)}}, "-lh0-", "\u00E9\\\u20AC\\x.txt 0 file"},
        {"a name that ends at a zero unit", {{0x01, "b.txt"}, {0x44, Utf16(u"c.txt") + Le16(0) + Utf16(u"junk")}},
         "-lh0-", "c.txt 0 file"},
        {"a symbolic link", {{0x01, "l?|t"}, {0x44, Utf16(u"l" + euro + u"|t" + euro)}}, "-lhd-",
         "l\u20AC 0 link"},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, std::string>> extensions = {{0x00, Le16(0)}};
        extensions.insert(extensions.end(), c.extensions.begin(), c.extensions.end());
        qvtest::ByteArchive file(
            WithLhaHeaderCrc(LhaLevel23(2, c.method, 0, qvtest::TreeSeconds, extensions)) + std::string(1, '\0'),
            "u.lzh");
        ASSERT_EQ(0, file.archive->status) << c.what;
        EXPECT_EQ((std::vector<std::string>{c.listed}), qvtest::Listing(file.archive)) << c.what;
    }
}

// A member archived on a Japanese system: the 8-bit name is Shift-JIS, the
// 8-bit folder the OEM page, and both stand again as UTF-16 headers, in
// whatever order the archiver wrote them. Read in the OEM page the 8-bit name
// would list as "\u00E2e\u00E2X\u00E2g.txt"; the UTF-16 forms name the member
// whichever comes first, at level 1 as at level 2, and no folder is made of
// the 8-bit name.
TEST(LhaReader, UnicodeFileAndFolderNamesWinInEitherOrder) {
    const std::string ff(1, '\xFF');
    const std::pair<int, std::string> name8 = {0x01, "\x83\x65\x83\x58\x83\x67.txt"};
    const std::pair<int, std::string> folder8 = {0x02, "\x9A\x99\x8E\x81\x94\x84" + ff};
    const std::pair<int, std::string> name16 = {0x44, Utf16(u"\u30C6\u30B9\u30C8.txt")};
    const std::pair<int, std::string> folder16 = {0x45, Utf16(u"\u00DC\u00D6\u00C4\u00FC\u00F6\u00E4\uFFFF")};
    const std::pair<int, std::string> time = {0x54, Le32(qvtest::TreeSeconds)};
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::string>> extensions;
    } cases[] = {
        {"8-bit headers first", {name8, folder8, name16, folder16, time}},
        {"UTF-16 headers first", {name16, folder16, name8, folder8, time}},
        {"mixed", {folder16, name8, time, name16, folder8}},
        {"the name's pair only, the folder 8-bit", {name16, name8, folder8}},
    };
    const std::string listed = "\u00DC\u00D6\u00C4\u00FC\u00F6\u00E4\\\u30C6\u30B9\u30C8.txt 3 file";
    for (const Case& c : cases) {
        for (int level : {1, 2}) {
            SCOPED_TRACE(std::string(c.what) + ", level " + std::to_string(level));
            std::string member;
            if (level == 2) {
                std::vector<std::pair<int, std::string>> extensions = {{0x00, Le16(0)}};
                extensions.insert(extensions.end(), c.extensions.begin(), c.extensions.end());
                member = WithLhaHeaderCrc(LhaLevel23(2, "-lh0-", 3, qvtest::TreeSeconds, extensions, "abc"));
            } else {
                // The base header's own name is the 8-bit one too.
                member = WithLhaSum(LhaLevel1("-lh0-", name8.second, 3, c.extensions, "abc"));
            }
            qvtest::ByteArchive file(member + std::string(1, '\0'), "j.lzh");
            ASSERT_EQ(0, file.archive->status);
            EXPECT_EQ((std::vector<std::string>{listed}), qvtest::Listing(file.archive));
            EXPECT_EQ((std::vector<std::string>{".. dir", "\u00DC\u00D6\u00C4\u00FC\u00F6\u00E4 dir"}),
                      qvtest::FolderListing(file.archive, ""));
            EXPECT_EQ((std::vector<std::string>{".. dir", "\u30C6\u30B9\u30C8.txt file"}),
                      qvtest::FolderListing(file.archive, "\u00DC\u00D6\u00C4\u00FC\u00F6\u00E4"));
        }
    }
}

// A level 2 header that says which code page its 8-bit name and folder are
// in (extended header 0x46): that page reads them, wherever the mark stands
// among the headers, and the member keeps its stored bytes for the archiver.
// Without the mark, or with one the system cannot read, the names read as
// before.
TEST(LhaReader, TheHeadersCodePageReadsItsEightBitNames) {
    const std::string ff(1, '\xFF');
    const std::pair<int, std::string> name932 = {0x01, "\x83\x65\x83\x58\x83\x67.txt"};  // \u30C6\u30B9\u30C8.txt
    const std::pair<int, std::string> folder932 = {0x02, "\x93\xFA\x96\x7B" + ff};       // \u65E5\u672C
    const std::pair<int, std::string> page932 = {0x46, Le32(932)};
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::string>> extensions;
        const char* listed;
        bool keepsBytes;
    } cases[] = {
        {"the page after the name", {name932, page932}, "\u30C6\u30B9\u30C8.txt 3 file", true},
        {"the page first, a folder too",
         {page932, folder932, name932},
         "\u65E5\u672C\\\u30C6\u30B9\u30C8.txt 3 file",
         true},
        {"UTF-8 by its page", {{0x01, "caf\xC3\xA9.txt"}, {0x46, Le32(65001)}}, "caf\u00E9.txt 3 file", false},
        {"no page: the 8-bit fallback", {name932}, "\u00E2e\u00E2X\u00E2g.txt 3 file", false},
        {"a page the system has no text of: the 8-bit fallback",
         {name932, {0x46, Le32(59999)}},
         "\u00E2e\u00E2X\u00E2g.txt 3 file",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<int, std::string>> extensions = {{0x00, Le16(0)}};
        extensions.insert(extensions.end(), c.extensions.begin(), c.extensions.end());
        qvtest::ByteArchive file(
            WithLhaHeaderCrc(LhaLevel23(2, "-lh0-", 3, qvtest::TreeSeconds, extensions, "abc")) + std::string(1, '\0'),
            "j.lzh");
        ASSERT_EQ(0, file.archive->status);
        EXPECT_EQ((std::vector<std::string>{c.listed}), qvtest::Listing(file.archive));
        ASSERT_EQ(1, file.archive->entries.Count());
        const TArchiveEntry* member = file.archive->entries.At(0);
        if (c.keepsBytes) {
            ASSERT_NE(nullptr, member->storedPath);
            // The Shift-JIS lead byte 0x83 stands as U+DC83 for the archiver.
            EXPECT_NE(nullptr, Str32FindChar(member->storedPath, 0xDC83));
        }
    }
}

// ARJ ------------------------------------------------------------------

std::string ArjHeader(int type, const std::string& name, uint32_t packed, uint32_t unpacked,
                      const std::string& data = "") {
    std::string basic = std::string(1, char(30)) + std::string("\x0B\x01\x00\x00\x01", 5) + std::string(1, char(type)) +
                        std::string(1, '\0') + DosStamp + Le32(packed) + Le32(unpacked) + std::string(10, '\0') + name +
                        std::string(2, '\0');
    return "\x60\xEA" + Le16(unsigned(basic.size())) + basic + Le32(0) + Le16(0) + data;
}

TEST(ArjReader, ListsFilesAndDirectoriesAfterTheMainHeader) {
    std::string bytes = ArjHeader(2, "x.arj", 0, 0) + ArjHeader(0, "d/f.txt", 2, 5, "ff") + ArjHeader(3, "d/e", 0, 0) +
                        "\x60\xEA" + Le16(0);
    qvtest::ByteArchive file(bytes, "x.arj");
    ASSERT_EQ(0, file.archive->status);
    EXPECT_EQ(3, file.archive->archiverIndex);
    EXPECT_EQ((std::vector<std::string>{"d|f.txt|5|2|" + T + "|0|0|-", "d\\e||0|0|" + T + "|16|0|-"}),
              qvtest::EntryRows(file.archive));

    qvtest::ByteArchive onlyMain(ArjHeader(2, "x.arj", 0, 0) + "\x60\xEA" + Le16(0), "m.arj");
    EXPECT_NE(0, onlyMain.archive->status);

    qvtest::ByteArchive sfx("MZ" + std::string(700, '\x60') + bytes, "s.exe");
    ASSERT_EQ(0, sfx.archive->status);
    EXPECT_EQ(2, sfx.archive->entries.Count());
}

// The 30-byte fixed part of a member's basic header; its first byte is the
// offset of the name, 30 unless told otherwise.
std::string ArjFixed(int nameOffset = 30) {
    return std::string(1, char(nameOffset)) + std::string("\x0B\x01\x00\x00\x01", 5) + std::string(2, '\0') + DosStamp +
           Le32(0) + Le32(0) + std::string(10, '\0');
}

// A basic header as given, nothing added: its CRC field and the extended
// header's size follow.
std::string ArjRawHeader(const std::string& basic, const std::string& after = Le32(0) + Le16(0)) {
    return "\x60\xEA" + Le16(unsigned(basic.size())) + basic + after;
}

TEST(ArjReader, ANameRunningPastItsHeaderIsCutAtTheHeadersEnd) {
    // A first member with a long name, so that the buffer the next member's
    // header is read into holds other bytes beyond that shorter header.
    const std::string keptName = "kept" + std::string(100, 'k');
    const std::string head = ArjHeader(2, "x.arj", 0, 0) + ArjHeader(0, keptName, 0, 0);
    const std::string kept = "|" + keptName + "|0|0|" + T + "|0|0|-";
    const std::string end = "\x60\xEA" + Le16(0);
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> rows;  // none: not taken as ARJ
    } cases[] = {
        {"a name without its terminating zero, CRC bytes that look like a name after it",
         head + ArjRawHeader(ArjFixed() + "abc", "WXYZ" + Le16(0)) + end,
         {"|abc|0|0|" + T + "|0|0|-", kept}},
        {"a name without its terminating zero in the file's last member",
         head + ArjRawHeader(ArjFixed() + "last"),
         {kept, "|last|0|0|" + T + "|0|0|-"}},
        {"a name offset at the header's end", head + ArjRawHeader(ArjFixed()) + end, {kept}},
        {"a name offset past the header's end", head + ArjRawHeader(ArjFixed(40) + "xy") + end, {kept}},
        {"a name offset inside the fixed fields", head + ArjRawHeader(ArjFixed(12) + "zz") + end, {kept}},
        {"a basic header larger than the reader's buffer",
         head + ArjRawHeader(ArjFixed() + std::string(8200, 'q')) + end,
         {kept}},
        {"a basic header running past the end of the file", head + "\x60\xEA" + Le16(500) + ArjFixed() + "cut", {kept}},
        {"the only member's name offset past its header",
         ArjHeader(2, "x.arj", 0, 0) + ArjRawHeader(ArjFixed(40) + "xy") + end,
         {}},
    };
    for (const Case& c : cases) {
        qvtest::ByteArchive file(c.bytes, "h.arj");
        if (c.rows.empty()) {
            EXPECT_NE(0, file.archive->status) << c.what;
            continue;
        }
        ASSERT_EQ(0, file.archive->status) << c.what;
        EXPECT_EQ(3, file.archive->archiverIndex) << c.what;
        EXPECT_EQ(c.rows, qvtest::EntryRows(file.archive)) << c.what;
    }
}

TEST(ArjReader, ListsWhatArjStored) {
    QV_NEED_TOOL("arj");
    qvtest::ToolFolder folder;
    folder.MakeTree();
    ASSERT_TRUE(folder.Run("arj a -r x.arj '*'"));
    CArchive* archive = qvtest::OpenTestArchive(folder.PathOf("x.arj"));
    ASSERT_EQ(0, archive->status);
    EXPECT_EQ(3, archive->archiverIndex);
    std::vector<std::string> rows = qvtest::EntryRows(archive);
    ASSERT_EQ(3u, rows.size());
    EXPECT_EQ(0u, rows[0].rfind("|a.txt|10|", 0)) << rows[0];
    EXPECT_EQ(0u, rows[1].rfind("a|x|2|", 0)) << rows[1];
    EXPECT_EQ(0u, rows[2].rfind("a b|y|3|", 0)) << rows[2];
    EXPECT_NE(std::string::npos, rows[0].find("|" + T + "|")) << rows[0] << rows[1] << rows[2];
    delete archive;
}

// ACE ------------------------------------------------------------------

std::string AceHeader(int type, const std::string& body, uint32_t packed = 0, const std::string& data = "") {
    std::string rest = std::string(1, char(type)) + Le16(0) + (type == 1 ? Le32(packed) : std::string()) + body;
    return Le16(0) + Le16(unsigned(rest.size())) + rest + data;
}

std::string AceFile(const std::string& name, uint32_t packed, uint32_t unpacked, uint16_t attributes,
                    const std::string& data = "") {
    return AceHeader(
        1, Le32(unpacked) + DosStamp + Le32(attributes) + std::string(10, '\0') + Le16(unsigned(name.size())) + name,
        packed, data);
}

TEST(AceReader, ListsFilesAndDirectories) {
    std::string main = AceHeader(0, "**ACE**" + std::string(10, '\0'));
    std::string bytes =
        main + AceFile("d\\f.txt", 3, 8, 0x20, "fff") + AceHeader(5, "other") + AceFile("d/sub", 0, 0, 0x10);
    qvtest::ByteArchive file(bytes, "x.ace");
    ASSERT_EQ(0, file.archive->status);
    EXPECT_EQ(4, file.archive->archiverIndex);
    EXPECT_EQ((std::vector<std::string>{"d|f.txt|8|3|" + T + "|32|0|-", "d\\sub||0|0|" + T + "|16|0|-"}),
              qvtest::EntryRows(file.archive));

    qvtest::ByteArchive sfx("MZ" + std::string(100, '*') + bytes, "s.exe");
    ASSERT_EQ(0, sfx.archive->status);
    EXPECT_EQ(2, sfx.archive->entries.Count());

    // A name size beyond the header is held to the header.
    std::string longName = main + AceFile("abc", 0, 0, 0);
    longName[longName.size() - 5] = char(0xFF);
    qvtest::ByteArchive bounded(longName, "b.ace");
    ASSERT_EQ(0, bounded.archive->status);
    ASSERT_EQ(1, bounded.archive->entries.Count());
    EXPECT_EQ(0, Str32Compare(bounded.archive->entries.At(0)->name, U"abc"));
}

// HA -------------------------------------------------------------------

std::string HaMember(int method, const std::string& path, const std::string& name, uint32_t packed, uint32_t unpacked,
                     const std::string& data = "") {
    return std::string(1, char(0x20 | method)) + Le32(packed) + Le32(unpacked) + Le32(0) + DosStamp + path +
           std::string(1, '\0') + name + std::string(1, '\0') + "\x02" + "ux" + data;
}

TEST(HaReader, ListsPathsWithTheirOwnSeparator) {
    std::string bytes = "HA" + Le16(3) +
                        HaMember(2,
                                 "a\xFF"
                                 "b\xFF",
                                 "c", 2, 4, "cc") +
                        HaMember(14, "a", "d", 0, 0) + HaMember(14, "a", "d", 0, 0);
    qvtest::ByteArchive file(bytes, "x.ha");
    ASSERT_EQ(0, file.archive->status);
    EXPECT_EQ(5, file.archive->archiverIndex);
    EXPECT_EQ((std::vector<std::string>{"a\\b|c|4|2|" + T + "|0|0|-", "a\\d||0|0|" + T + "|16|0|-",
                                        "a\\d||0|0|" + T + "|16|0|-"}),
              qvtest::EntryRows(file.archive));
    entry* item = nullptr;
    std::vector<std::string> names;
    for (DWORD r = ArchiveFindFirst(file.archive, Westring("a"), &item); r == 0;
         r = ArchiveFindNext(file.archive, &item)) {
        Estring name;
        Westring(item->name).ToUtf8(name);
        names.push_back(name.Data());
        entry::Free(item);
    }
    EXPECT_EQ((std::vector<std::string>{"..", "b", "d"}), names);
}

TEST(HaReader, OpensOnlyWithAMemberOrAsAnEmptyArchive) {
    struct Case {
        const char* what;
        std::string bytes;
        bool opens;
    } cases[] = {
        {"an empty archive", "HA" + Le16(0), true},
        {"text beginning with HA", "HA, this is text \n with lines\n", false},
        {"a member whose data runs past the end", "HA" + Le16(1) + HaMember(0, "", "f", 1000, 1000, "short"), false},
        {"a version of 3", "HA" + Le16(1) + std::string(1, '\x30') + std::string(30, '\0'), false},
    };
    for (const Case& c : cases) {
        qvtest::ByteArchive file(c.bytes, "h.ha");
        EXPECT_EQ(c.opens, file.archive->status == 0 && file.archive->archiverIndex == 5) << c.what;
    }
}

}  // namespace
