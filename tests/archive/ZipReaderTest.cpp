// The ZIP reader over archives made by Debian's zip and over byte fixtures
// for what zip does not write (ZIP64, hostile offsets and names).
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>

#include "app/settings/Config.h"
#include "tests/archive/ArchiveTestSupport.h"
#include "tests/support/Watchdog.h"

namespace {

using qvtest::Le16;
using qvtest::Le32;
using qvtest::Le64;

// This is the time every expected row carries in its fifth field; rows read
// directory|name|unpacked size|packed size|time, followed by further fields.
const std::string T = std::to_string(qvtest::TreeSeconds);

using qvtest::ZipBuilder;

TEST(ZipReader, ListsWhatZipStored) {
    QV_NEED_TOOL("zip");
    qvtest::ToolFolder folder;
    folder.MakeTree();
    // -r takes the folders together with their contents, and -X leaves out zip's extra file
    // attributes.
    ASSERT_TRUE(folder.Run("zip -r -X x.zip a 'a b' a.txt"));
    CArchive* archive = qvtest::OpenTestArchive(folder.PathOf("x.zip"));
    ASSERT_EQ(0, archive->status);
    EXPECT_EQ(0, archive->archiverIndex);
    // Stored files keep their size as packed size; directory members have
    // an empty name.
    EXPECT_EQ((std::vector<std::string>{
                  "|a.txt|10|10|" + T + "|0|0|-",
                  "a||0|0|" + T + "|16|0|-",
                  "a|x|2|2|" + T + "|0|0|-",
                  "a b||0|0|" + T + "|16|0|-",
                  "a b|y|3|3|" + T + "|0|0|-",
              }),
              qvtest::EntryRows(archive));
    delete archive;
}

TEST(ZipReader, SelfExtractorOffsetsCountFromTheZipPart) {
    QV_NEED_TOOL("zip");
    qvtest::ToolFolder folder;
    folder.MakeTree();
    // The stub is 3002 bytes beginning with MZ. zip wrote x.zip before the stub went in front of
    // it, so every offset zip recorded is 3002 short of its place in sfx.exe.
    folder.Write("stub", "MZ" + std::string(3000, '\x90'));
    ASSERT_TRUE(folder.Run("zip -X x.zip a.txt && cat stub x.zip > sfx.exe"));
    CArchive* archive = qvtest::OpenTestArchive(folder.PathOf("sfx.exe"));
    ASSERT_EQ(0, archive->status);
    EXPECT_EQ((std::vector<std::string>{"|a.txt|10|10|" + T + "|0|0|-"}), qvtest::EntryRows(archive));
    delete archive;
}

TEST(ZipReader, EmptyArchiveAndLongComment) {
    ZipBuilder empty;
    // An end record on its own opens as an empty archive, not as damage.
    qvtest::ByteArchive onlyEnd(empty.EndRecord(0));
    ASSERT_EQ(0, onlyEnd.archive->status);
    EXPECT_EQ(0, onlyEnd.archive->entries.Count());

    ZipBuilder commented;
    commented.Add("c.txt", 5, 7);
    // 65535 is the most the end record's two-byte comment length can state, so the end record lies
    // as far from the file's end as it can.
    qvtest::ByteArchive withComment(commented.Bytes(0xFFFFFFFE, std::string(65535, 'c')));
    ASSERT_EQ(0, withComment.archive->status);
    EXPECT_EQ((std::vector<std::string>{"|c.txt|7|5|" + T + "|0|0|-"}), qvtest::EntryRows(withComment.archive));
}

TEST(ZipReader, Zip64TakesOffsetAndSizesFromTheirRecords) {
    ZipBuilder zip;
    // Only the unpacked size says "look in the extra field": the one value
    // there is the unpacked size, whatever the packed field holds.
    zip.Add("big.bin", 100, 0xFFFFFFFF, Le16(1) + Le16(8) + Le64(0x123456789ULL));
    // Both sizes in order.
    zip.Add("d/huge.bin", 0xFFFFFFFF, 0xFFFFFFFF, Le16(1) + Le16(16) + Le64(6000000000ULL) + Le64(5000000000ULL));
    // A signature plus 26 zero bytes, 30 in all, so the central directory starts at offset 30.
    std::string head = "PK\x03\x04" + std::string(26, '\0');
    std::string bytes = head + zip.central;
    const uint64_t record = bytes.size();
    // The ZIP64 end record: after its signature come 44 zero bytes for record size, versions, disk
    // numbers, entry counts and directory size, then the directory offset, 30. record, taken
    // before this was appended, is where it starts.
    bytes += "PK\x06\x06" + std::string(44, '\0') + Le64(head.size());
    // The ZIP64 locator: disk 0, the ZIP64 end record's offset, and one disk in all.
    bytes += "PK\x06\x07" + Le32(0) + Le64(record) + Le32(1);
    bytes += zip.EndRecord(0xFFFFFFFF);
    qvtest::ByteArchive file(bytes);
    ASSERT_EQ(0, file.archive->status);
    // 0x123456789 is 4886718345, beyond 32 bits. big.bin's packed 100 comes from its own field,
    // and huge.bin shows the block's order: unpacked 6000000000 before packed 5000000000.
    EXPECT_EQ((std::vector<std::string>{"|big.bin|4886718345|100|" + T + "|0|0|-",
                                        "d|huge.bin|6000000000|5000000000|" + T + "|0|0|-"}),
              qvtest::EntryRows(file.archive));
}

TEST(ZipReader, Zip64LocatorPointingOutsideIsIgnored) {
    ZipBuilder zip;
    zip.Add("a", 1, 1);
    std::string head = "PK\x03\x04" + std::string(26, '\0');
    // There is no ZIP64 end record at all; the locator names offset 2^62, far past the file's end.
    std::string bytes =
        head + zip.central + "PK\x06\x07" + Le32(0) + Le64(uint64_t(1) << 62) + Le32(1) + zip.EndRecord(0xFFFFFFFF);
    qvtest::ArchiveMessages messages;
    qvtest::ByteArchive file(bytes);
    EXPECT_NE(0, file.archive->status);
    ASSERT_EQ(1u, messages.texts.size());
    // rfind from position 0 matches only at the start, so the path after the bar goes unchecked.
    EXPECT_EQ(0u, messages.texts[0].rfind("ZIP corrupt, nonsense header read|", 0));
}

TEST(ZipReader, DamagedArchivesAreReportedAndNotOpened) {
    qvtest::Watchdog watchdog;
    ZipBuilder zip;
    zip.Add("a.txt", 1, 1);
    // Bytes(5000) and Bytes(2) differ only in that value, and with it in the message they bring.
    // The third case has a local header signature and no end record. The last two carry no end
    // record and are refused silently; PK\x05 is a byte short of the four-byte signature.
    struct Case {
        std::string bytes;
        const char* message;  // null: no message, not a ZIP
    } cases[] = {
        {zip.Bytes(5000), "ZIP corrupt, nonsense header read"},
        {zip.Bytes(2), "ZIP corrupt, bad central directory"},
        {"PK\x03\x04" + std::string(200, 'z'), "Central directory not found in"},
        {"MZ" + std::string(300, 'z'), nullptr},
        {"PK\x05", nullptr},
    };
    for (const Case& c : cases) {
        qvtest::ArchiveMessages messages;
        qvtest::ByteArchive file(c.bytes, "bad.zip");
        EXPECT_NE(0, file.archive->status);
        if (!c.message) {
            EXPECT_TRUE(messages.texts.empty());
            continue;
        }
        ASSERT_EQ(1u, messages.texts.size()) << c.message;
        Estring path;
        file.archive->filePath.ToUtf8(path);
        EXPECT_EQ(std::string(c.message) + "|" + path.Data(), messages.texts[0]);
    }
}

TEST(ZipReader, HostileNamesNeverLeadOutside) {
    ZipBuilder zip;
    zip.Add("../evil.txt", 1, 1);
    zip.Add("/abs.txt", 2, 2);
    zip.Add("C:/drive.txt", 3, 3);
    zip.Add("a/../../up.txt", 4, 4);
    zip.Add("ok//twice/./z.txt", 5, 5);
    zip.Add("./docs/d.txt", 6, 6);
    // Names that climb above the root with .. are dropped, and a leading slash or drive is
    // stripped. Empty and . parts vanish and separators become backslashes, so ok//twice/./z.txt
    // lists as ok\twice and z.txt.
    qvtest::ByteArchive file(zip.Bytes());
    ASSERT_EQ(0, file.archive->status);
    EXPECT_EQ((std::vector<std::string>{"|abs.txt|2|2|" + T + "|0|0|-", "|drive.txt|3|3|" + T + "|0|0|-",
                                        "docs|d.txt|6|6|" + T + "|0|1|-", "ok\\twice|z.txt|5|5|" + T + "|0|0|-"}),
              qvtest::EntryRows(file.archive));
}

TEST(ZipReader, ExtraFieldCutShortEndsItsWalk) {
    qvtest::Watchdog watchdog;
    ZipBuilder zip;
    // The block claims more data than the extra field holds.
    zip.Add("a", 0xFFFFFFFF, 0xFFFFFFFF, Le16(1) + Le16(30) + Le64(9));
    qvtest::ByteArchive file(zip.Bytes());
    ASSERT_EQ(0, file.archive->status);
    // 4294967295 is 0xFFFFFFFF. The block claims 30 bytes where only 8 follow, so no size is taken
    // from it and both sizes keep the central record's value.
    EXPECT_EQ((std::vector<std::string>{"|a|4294967295|4294967295|" + T + "|0|0|-"}), qvtest::EntryRows(file.archive));
}

}  // namespace

namespace {

// Comments after every member's header (zip -c) and after the end record
// (zip -z) are stepped over: every member is listed, none reported corrupt.
// An archive comment that itself holds the end record's signature does not
// pass for the end record.
TEST(ZipReader, MemberAndArchiveCommentsAreSteppedOver) {
    QV_NEED_TOOL("zip");
    struct Case {
        const char* name;
        const char* make;
    } cases[] = {
        {"members.zip",
         "printf 'first comment\\nsecond, longer comment\\nthird\\n' | zip -c members.zip a.txt a/x 'a b/y'"},
        {"archive.zip", "printf 'the archive comment\\n.\\n' | zip -z archive.zip a.txt a/x 'a b/y'"},
        {"both.zip",
         "printf 'c1\\nc2\\nc3\\n' | zip -c both.zip a.txt a/x 'a b/y' && "
         "printf 'archive comment\\n.\\n' | zip -z both.zip"},
        {"fake.zip",
         "zip fake.zip a.txt a/x 'a b/y' && printf 'PK\\005\\006 is no end record\\n.\\n' | zip -z fake.zip"},
    };
    qvtest::ToolFolder folder;
    folder.MakeTree();
    for (const Case& c : cases) {
        ASSERT_TRUE(folder.Run(c.make)) << c.make;
        qvtest::ArchiveMessages messages;
        CArchive* archive = qvtest::OpenTestArchive(folder.PathOf(c.name));
        EXPECT_EQ(0, archive->status) << c.name;
        EXPECT_TRUE(messages.texts.empty()) << c.name << ": " << (messages.texts.empty() ? "" : messages.texts[0]);
        std::vector<std::string> names;
        for (const std::string& row : qvtest::EntryRows(archive))
            names.push_back(row.substr(0, row.find('|', row.find('|') + 1)));
        EXPECT_EQ((std::vector<std::string>{"|a.txt", "a|x", "a b|y"}), names) << c.name;
        delete archive;
    }
}

// The code page the settings name for 8-bit names, for one test.
class NamePage {
public:
    // Saves the setting's page and puts the test's page in its place. The destructor restores the
    // saved page even when an assertion ends the test early, and copying is deleted so that only
    // one object restores it.
    explicit NamePage(int32_t page) : saved(Config.CodePage) { Config.CodePage = page; }
    ~NamePage() { Config.CodePage = saved; }
    NamePage(const NamePage&) = delete;
    NamePage& operator=(const NamePage&) = delete;

private:
    int32_t saved;
};

// A central directory record with general-purpose bit 11 set: a UTF-8 name.
void AddUtf8(ZipBuilder& zip, const std::string& name) {
    const size_t at = zip.central.size();
    zip.Add(name, 0, 0);
    // Byte 9 of a central record is the high byte of the general-purpose flags, after the 4-byte
    // signature and two 2-byte versions, with the flags at 8. 0x08 there is 0x0800, bit 11. at,
    // read before Add, is where the new record begins.
    zip.central[at + 9] = '\x08';
}

// Info-ZIP's Unicode path extra block for a stored name.
std::string UnicodePath(const std::string& stored, const std::string& utf8, bool crcMatches = true) {
    // The CRC-32 of the stored name ties the UTF-8 name to it. Flipping the lowest bit makes it
    // wrong, so the block must go unused and the stored name stands, as for stale.txt.
    uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(stored.data()), uInt(stored.size())));
    if (!crcMatches)
        crc ^= 1;
    // Header 0x7075, then the data size: a version byte, the 4-byte CRC and the name, so
    // renamed.txt gives 5 + 11 = 16.
    return Le16(0x7075) + Le16(unsigned(5 + utf8.size())) + "\x01" + Le32(crc) + utf8;
}

TEST(ZipReader, NamesFollowTheUtf8FlagTheUnicodeFieldOrAnEightBitPage) {
    ZipBuilder zip;
    AddUtf8(zip, "\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2.txt");  // flagged UTF-8
    zip.Add("File 2 - \x94.txt", 0, 0, UnicodePath("File 2 - \x94.txt", "File 2 - \xC3\xB6.txt"));
    zip.Add("stale.txt", 0, 0, UnicodePath("stale.txt", "renamed.txt", false));  // made from another name
    zip.Add("caf\x82.txt", 0, 0);                                                // code page 437
    zip.Add("\xD0\xD2\xC9\xD7\xC5\xD4", 0, 0);                                   // KOI8-R, two names of equal length
    zip.Add("\xD0\xC1\xCB\xC5\xD4\xD9", 0, 0);
    zip.Add("linux \xC3\xA9t\xC3\xA9.txt", 0, 0);  // UTF-8 without the flag, as zip on Linux stores it
    const std::string bytes = zip.Bytes();

    const std::string flagged = "\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2.txt 0 file";
    const std::string unicodeField = "File 2 - \xC3\xB6.txt 0 file";
    const std::string linux = "linux \xC3\xA9t\xC3\xA9.txt 0 file";
    // Between the two pages only the three 8-bit names change; the flagged, Unicode-field, stale
    // and unflagged UTF-8 names come out alike.
    struct Case {
        int32_t page;
        std::vector<std::string> listing;
    } cases[] = {
        {0,
         {"caf\xC3\xA9.txt 0 file", unicodeField, linux, "stale.txt 0 file", flagged,
          "\xE2\x95\xA8\xE2\x94\xB4\xE2\x95\xA6\xE2\x94\xBC\xE2\x95\x98\xE2\x94\x98 0 file",
          "\xE2\x95\xA8\xE2\x95\xA5\xE2\x95\x94\xE2\x95\xAB\xE2\x94\xBC\xE2\x95\x98 0 file"}},
        // The settings name KOI8-R: the 8-bit names are read with it, the
        // flagged, Unicode and UTF-8 ones stay as they are.
        {20866,
         {"caf\xE2\x94\x8C.txt 0 file", unicodeField, linux, "stale.txt 0 file",
          "\xD0\xBF\xD0\xB0\xD0\xBA\xD0\xB5\xD1\x82\xD1\x8B 0 file",
          "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 0 file", flagged}},
    };
    for (const Case& c : cases) {
        // Scoped to one case, so each page is undone before the next case sets its own.
        NamePage page(c.page);
        qvtest::ByteArchive file(bytes, "n.zip");
        ASSERT_EQ(0, file.archive->status) << c.page;
        EXPECT_EQ(c.listing, qvtest::Listing(file.archive)) << c.page;
        // Names read in the 8-bit page keep their stored bytes for the
        // archiver; the others are given as shown.
        std::vector<std::u32string> stored;
        for (int i = 0; i < file.archive->entries.Count(); i++) {
            const char32_t* path = file.archive->entries.At(i)->storedPath;
            // Entries without a storedPath are skipped; here that leaves the three names with
            // bytes above 0x7F that are not UTF-8.
            if (path)
                stored.push_back(path);
        }
        // Sorted because the listing order differs between the pages. Each high byte is kept as
        // U+DC00 plus the byte, so 0x82 becomes U+DC82 under either page.
        std::sort(stored.begin(), stored.end());
        EXPECT_EQ((std::vector<std::u32string>{U"caf\xDC82.txt", U"\xDCD0\xDCC1\xDCCB\xDCC5\xDCD4\xDCD9",
                                               U"\xDCD0\xDCD2\xDCC9\xDCD7\xDCC5\xDCD4"}),
                  stored)
            << c.page;
    }
}

TEST(ZipReader, CyrillicNamesOfCodePage866ReadWithThatPage) {
    ZipBuilder zip;
    zip.Add("\x8F\x90\x88\x82\x85\x92.txt", 0, 0);
    zip.Add("dir/\xAF\xE0\xA8\xA2\xA5\xE2", 0, 0);
    // Set before opening, because names are converted while the archive is read; the / after dir
    // comes out as a backslash.
    NamePage page(866);
    qvtest::ByteArchive file(zip.Bytes(), "r.zip");
    ASSERT_EQ(0, file.archive->status);
    EXPECT_EQ((std::vector<std::string>{"\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2.txt 0 file",
                                        "dir\\\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 0 file"}),
              qvtest::Listing(file.archive));
}

TEST(ZipReader, UnicodeNamesWrittenByZipReadAsWritten) {
    QV_NEED_TOOL("zip");
    qvtest::ToolFolder folder;
    const std::string name = "\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2 \xC3\xB6.txt";
    folder.Write(name, "hello");
    // zip runs under a UTF-8 locale, and the loop checks that pages 0, 866 and 437 all read the
    // name as it was written.
    ASSERT_TRUE(folder.Run("LC_ALL=C.UTF-8 zip -X u.zip *.txt"));
    for (int32_t codePage : {0, 866, 437}) {
        NamePage page(codePage);
        CArchive* archive = qvtest::OpenTestArchive(folder.PathOf("u.zip"));
        ASSERT_EQ(0, archive->status);
        EXPECT_EQ((std::vector<std::string>{name + " 5 file"}), qvtest::Listing(archive)) << codePage;
        delete archive;
    }
}

}  // namespace
