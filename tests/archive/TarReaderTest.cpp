// The tar readers, plain and over gzip, bzip2 and xz, and the single-file
// compressors, over archives made by Debian's tar and compressors and over
// hand-made headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "archive/TarHeaders.h"
#include "base/strings/Str32.h"
#include "ui/ConsoleControl.h"
#include "tests/archive/ArchiveTestSupport.h"
#include "tests/support/Watchdog.h"

namespace {

// TreeSeconds as decimal text, the form the time column of an entry row takes, so that expected
// rows can splice it in.
const std::string T = std::to_string(qvtest::TreeSeconds);

// Always gives exactly `width` bytes: width-1 zero-padded octal digits, then a NUL. For example,
// Octal(0644, 8) gives "0000644" plus a NUL, the eight bytes of a mode field.
std::string Octal(uint64_t value, int width) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*llo", width - 1, static_cast<unsigned long long>(value));
    return std::string(text, size_t(width - 1)) + '\0';
}

// The header with its checksum made right again after a change.
std::string Resummed(std::string h) {
    // The checksum field (eight bytes at offset 148) must count as eight spaces while the header
    // is summed, so it is blanked before the loop, whatever it held before.
    h.replace(148, 8, "        ");
    unsigned sum = 0;
    for (unsigned char c : h)
        sum += c;
    // Six octal digits, a NUL and a space fill the eight bytes. A sum of 4660 is written as
    // "011064", then the NUL, then the space.
    h.replace(148, 8, Octal(sum, 7) + ' ');
    return h;
}

// One 512-byte ustar header with a correct checksum.
std::string TarHeader(const std::string& name, char type, uint64_t size, const std::string& prefix = "",
                      uint32_t mode = 0644, const std::string& sizeField = "") {
    // Field offsets follow the ustar layout: name at 0, mode at 100, size at 124, time at 136,
    // type at 156, magic at 257, version at 263, prefix at 345. Everything not written stays zero.
    std::string h(512, '\0');
    // Names are cut at 100 bytes. Longer paths in these tests come from the prefix, a pax record
    // or a GNU long-name record instead.
    h.replace(0, std::min<size_t>(name.size(), 100), name.substr(0, 100));
    h.replace(100, 8, Octal(mode, 8));
    // A non-empty `sizeField` is written raw, which lets tests put base-256 or malformed sizes
    // where the octal one would go.
    h.replace(124, 12, sizeField.empty() ? Octal(size, 12) : sizeField);
    h.replace(136, 12, Octal(qvtest::TreeSeconds, 12));
    h[156] = type;
    h.replace(257, 6, std::string("ustar\0", 6));
    h.replace(263, 2, "00");
    // Replacing exactly prefix.size() bytes keeps the header at 512. An empty prefix leaves the
    // field all zero.
    h.replace(345, prefix.size(), prefix);
    return Resummed(h);
}

// A symbolic link's header: the target in the link-name field.
std::string LinkHeader(const std::string& name, const std::string& target, uint32_t mode = 0777) {
    // The link's size is 0 and its default mode is 0777. The header is summed once here and again
    // below, after the target changes it.
    std::string h = TarHeader(name, '2', 0, "", mode);
    // The link-name field starts at 157 and holds at most 100 bytes. Longer targets need a pax
    // "linkpath" record.
    h.replace(157, std::min<size_t>(target.size(), 100), target.substr(0, 100));
    return Resummed(h);
}

// Pads data to whole 512-byte blocks. The outer modulo keeps exact multiples and empty data
// unpadded: 513 bytes become 1024, 512 stay 512, and 0 stay 0.
std::string Blocks(const std::string& data) {
    return data + std::string((512 - data.size() % 512) % 512, '\0');
}

// A pax record is "LEN key=value\n", where LEN counts its own digits too.
std::string PaxRecord(const std::string& key, const std::string& value) {
    std::string body = " " + key + "=" + value + "\n";
    // Starts from the shortest possible length and grows until digits plus body match. The body "
    // path=x/y\n" is 10 bytes: 11 has two digits, giving 12, which is not 11, so the loop tries
    // 12, which has two digits and gives 12; the record is "12 path=x/y\n".
    size_t length = body.size() + 1;
    while (std::to_string(length).size() + body.size() != length)
        length++;
    return std::to_string(length) + body;
}

// Rows for the tree that MakeTree builds. The packed column is the header block plus the data
// rounded up to blocks: a.txt's 10 bytes give 512 + 512 = 1024, and a folder is one header block
// of 512.
const std::vector<std::string> TreeRows = {
    "|a.txt|10|1024|" + T + "|0|0|-", "a||0|512|" + T + "|16|0|-",    "a|x|2|1024|" + T + "|0|0|-",
    "a b||0|512|" + T + "|16|0|-",    "a b|y|3|1024|" + T + "|0|0|-",
};

// Builds the same tree with tar, alone and through each compressor, and expects the same rows and
// an unpacked total of 15 bytes from every form.
TEST(TarReader, EveryCompressorListsTheSameTree) {
    QV_NEED_TOOL("tar");
    struct Case {
        const char* file;
        const char* flags;
        const char* tool;
        int archiver;
    } cases[] = {
        {"x.tar", "cf", "tar", 7},
        {"x.tar.gz", "czf", "gzip", 11},
        {"x.tar.bz2", "cjf", "bzip2", 12},
        {"x.tar.xz", "cJf", "xz", 13},
    };
    qvtest::ToolFolder folder;
    folder.MakeTree();
    for (const Case& c : cases) {
        // Compressors not installed on the machine are passed over, so only plain tar is
        // guaranteed to be checked.
        if (!qvtest::ToolFolder::Has(c.tool))
            continue;
        ASSERT_TRUE(folder.Run(std::string("tar --format=gnu -") + c.flags + " " + c.file + " a 'a b' a.txt"));
        CArchive* archive = qvtest::OpenTestArchive(folder.PathOf(c.file));
        ASSERT_EQ(0, archive->status) << c.file;
        EXPECT_EQ(c.archiver, archive->archiverIndex) << c.file;
        EXPECT_EQ(TreeRows, qvtest::EntryRows(archive)) << c.file;
        int64_t unpacked = 0;
        int64_t packed = 0;
        GetArchiveTotals(archive, unpacked, packed);
        EXPECT_EQ(15, unpacked);
        // Only the compressed forms are required to give the whole file's size as the packed
        // total.
        if (c.archiver != 7) {
            EXPECT_EQ(int64_t(archive->archiveSize), packed);
        }
        delete archive;
    }
}

TEST(TarReader, LongNamesLinksAndUstarPrefixes) {
    QV_NEED_TOOL("tar");
    qvtest::ToolFolder folder;
    // The path "d…d/e…e/f.txt" runs to 128 bytes, more than the 100-byte name field, so each
    // format must use its own means of holding it: a long-name record, a pax path, or the ustar
    // prefix.
    const std::string deep = std::string(60, 'd') + "/" + std::string(60, 'e');
    folder.Write(deep + "/f.txt", "f");
    ASSERT_TRUE(folder.Run("touch -d '2021-03-04 05:06:08' " + deep + "/f.txt && ln -s a/target link"));
    for (const char* format : {"gnu", "pax", "ustar"}) {
        ASSERT_TRUE(
            folder.Run(std::string("rm -f x.tar && tar --format=") + format + " -cf x.tar " + deep + "/f.txt link"));
        CArchive* archive = qvtest::OpenTestArchive(folder.PathOf("x.tar"));
        ASSERT_EQ(0, archive->status) << format;
        // Folder paths inside the archive are joined with a backslash, whatever separator tar
        // stored.
        TArchiveEntry* file = ArchiveFindEntry(
            archive, Westring((std::string(60, 'd') + "\\" + std::string(60, 'e')).c_str()), Westring("f.txt"));
        ASSERT_NE(nullptr, file) << format;
        EXPECT_EQ(1u, file->unpackedSize);
        TArchiveEntry* link = ArchiveFindEntry(archive, Westring(), Westring("link"));
        ASSERT_NE(nullptr, link) << format;
        // A symbolic link is told apart by the reparse-point attribute alone, not by a folder or
        // file attribute.
        EXPECT_EQ(FILE_ATTRIBUTE_REPARSE_POINT, link->attributes);
        std::string row = qvtest::EntryRow(link);
        // The last '|' field of an entry row holds the link target.
        EXPECT_EQ("a/target", row.substr(row.rfind('|') + 1)) << format;
        delete archive;
    }
}

TEST(TarReader, HeaderFieldsAsTheLayoutGivesThem) {
    std::string bytes;
    // The prefix "a/b" goes before the name, which puts c.txt in folder a\b.
    bytes += TarHeader("c.txt", '0', 513, "a/b");
    // Data of 513 bytes takes two blocks, so the row's packed size is 512 + 1024 = 1536.
    bytes += Blocks(std::string(513, 'c'));
    bytes += TarHeader("empty", '0', 0);
    // GNU base-256 size.
    bytes += TarHeader("big", '0', 0, "", 0644, std::string("\x80\0\0\0\0\0\0\0\0\0\x02\x00", 12));
    bytes += Blocks(std::string(512, 'b'));
    // A top-level directory without its slash, by its mode.
    bytes += TarHeader("top", '5', 0, "", 040755);
    // A global header is no member.
    std::string global = PaxRecord("comment", "x");
    bytes += TarHeader("pax_global_header", 'g', global.size()) + Blocks(global);
    // The pax path of more than 150 bytes fits neither field. A size of 9000000000 is more than
    // eleven octal digits can hold (their largest value is 8589934591). The last record loses its
    // first length digit, so its length no longer matches its text.
    std::string pax = PaxRecord("path", std::string(150, 'p') + "/long.txt") + PaxRecord("mtime", "1614834368.5") +
                      PaxRecord("size", "9000000000") + PaxRecord("bad", "length wrong").substr(1);
    bytes += TarHeader("PaxHeaders/x", 'x', pax.size()) + Blocks(pax);
    // The pax records apply to this header, so "short" never shows. It is listed as long.txt with
    // packed size 512 + 9000000000, although no data follows it in the bytes.
    bytes += TarHeader("short", '0', 0);
    bytes += std::string(1024, '\0');
    qvtest::ByteArchive file(bytes, "h.tar");
    ASSERT_EQ(0, file.archive->status);
    EXPECT_EQ(7, file.archive->archiverIndex);
    EXPECT_EQ((std::vector<std::string>{
                  "|big|512|1024|" + T + "|0|0|-",
                  "|empty|0|512|" + T + "|0|0|-",
                  "a\\b|c.txt|513|1536|" + T + "|0|0|-",
                  std::string(150, 'p') + "|long.txt|9000000000|9000000512|" + T + "|0|0|-",
                  "top||0|512|" + T + "|16|0|-",
              }),
              qvtest::EntryRows(file.archive));
    TArchiveEntry* halfSecond =
        ArchiveFindEntry(file.archive, Westring(std::string(150, 'p').c_str()), Westring("long.txt"));
    ASSERT_NE(nullptr, halfSecond);
    // The ".5" of the pax mtime, kept as 500000000 nanoseconds.
    EXPECT_EQ(500000000u, halfSecond->time.nanoseconds);
    // The top-level directory can be listed.
    EXPECT_EQ(0u, ArchiveFindFirst(file.archive, Westring("top"), nullptr));
}

// In each case a declared length runs far beyond the bytes that follow. The archive must still
// open with only the member before the bad header. The watchdog bounds the run, should the walk
// keep going.
TEST(TarReader, HostileHeadersEndTheListing) {
    qvtest::Watchdog watchdog;
    const std::string first = TarHeader("first", '0', 0);
    struct Case {
        const char* what;
        std::string tail;
    } cases[] = {
        {"a long name larger than a mebibyte", TarHeader("././@LongLink", 'L', 2u << 20) + std::string(4096, 'n')},
        {"a base-256 size beyond 63 bits",
         TarHeader("huge", '0', 0, "", 0644, std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 12))},
        {"an extended header cut short", TarHeader("x", 'x', 100) + "30 path=abc"},
    };
    for (const Case& c : cases) {
        qvtest::ByteArchive file(first + c.tail, "h.tar");
        ASSERT_EQ(0, file.archive->status) << c.what;
        EXPECT_EQ((std::vector<std::string>{"|first|0|512|" + T + "|0|0|-"}), qvtest::EntryRows(file.archive))
            << c.what;
    }
    // A bad checksum in the first header: not a tar file at all.
    std::string bad = first;
    // Any byte changed after summing breaks the checksum. With the first header wrong, the file is
    // refused outright rather than opened empty.
    bad[0] = 'F';
    qvtest::ByteArchive notTar(bad + std::string(1024, '\0'), "n.tar");
    EXPECT_NE(0, notTar.archive->status);
}

// A field that starts with a NUL reads as 0 even with digits behind it. Spaces around the digits
// are allowed. A base-256 value that needs more than 63 bits reads as -1, while one that just fits
// gives INT64_MAX.
TEST(TarReader, ParseTarNumberReadsEveryForm) {
    struct Case {
        std::string field;
        int64_t value;
    } cases[] = {
        {std::string("0000644\0", 8), 0644},
        {std::string("  644 \0\0", 8), 0644},
        {std::string("\0"
                     "777777",
                     7),
         0},
        {std::string("\x80\0\0\0\0\0\0\x01", 8), 1},
        {std::string("\x80\0\0\0\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 12), INT64_MAX},
        {std::string("\x80\0\0\0\x80\0\0\0\0\0\0\0", 12), -1},
        {std::string("12345678901", 11), 0123456701},
    };
    // The parser takes raw unsigned bytes and the field's width, so fields with no terminator,
    // such as the last case, are read only within their width.
    for (const Case& c : cases)
        EXPECT_EQ(c.value, ParseTarNumber(reinterpret_cast<const unsigned char*>(c.field.data()), int(c.field.size())))
            << c.field;
}

// The key "PATH" is taken as path. Fractions of a second beyond nine digits are cut, not rounded:
// ".1234567891" gives 123456789. A whole-second mtime leaves hasTime false. A record whose length
// does not match, or text with no record form, sets nothing.
TEST(TarReader, PaxRecordsTakeOnlyWellFormedLines) {
    struct Case {
        std::string data;
        const char* path;
        int64_t size;
        bool hasTime;
        uint32_t nanoseconds;
    } cases[] = {
        {PaxRecord("PATH", "x/y"), "x/y", 0, false, 0},
        {PaxRecord("mtime", "12.5"), "", 0, true, 500000000},
        {PaxRecord("mtime", "12.1234567891"), "", 0, true, 123456789},
        {PaxRecord("mtime", "12"), "", 0, false, 0},
        {PaxRecord("size", "123"), "", 123, false, 0},
        {"99 path=wrong\n", "", 0, false, 0},
        {"garbage without form", "", 0, false, 0},
    };
    for (const Case& c : cases) {
        TPaxRecords records;
        ParsePaxRecords(c.data.data(), int(c.data.size()), records);
        EXPECT_EQ(std::string(c.path), std::string(records.path.Data())) << c.data;
        EXPECT_EQ(c.size, records.size) << c.data;
        EXPECT_EQ(c.hasTime, records.hasTime) << c.data;
        // Nanoseconds mean something only when a time was taken, so they are checked only then.
        if (c.hasTime) {
            EXPECT_EQ(c.nanoseconds, records.time.nanoseconds) << c.data;
        }
    }
}

// gzip -k stores the original name, so renamed.gz still lists notes.txt. gzip -n stores none, so
// data.tgz is named from its file, with .tgz giving data.tar. The upper-case .TXZ also gives
// data.tar.
TEST(CompressedFileReader, OneMemberNamedByHeaderOrFile) {
    QV_NEED_TOOL("gzip");
    qvtest::ToolFolder folder;
    folder.Write("notes.txt", "some notes\n");
    folder.Write("data", std::string(3000, 'q'));
    ASSERT_TRUE(
        folder.Run("touch -d '2021-03-04 05:06:08' notes.txt data && gzip -k notes.txt && "
                   "gzip -n -c data > data.tgz && cp notes.txt.gz renamed.gz"));
    struct Case {
        const char* file;
        const char* tool;
        int archiver;
        const char* row;  // without the packed size
    } cases[] = {
        {"notes.txt.gz", "gzip", 6, "|notes.txt|11|"}, {"renamed.gz", "gzip", 6, "|notes.txt|11|"},
        {"data.tgz", "gzip", 6, "|data.tar|3000|"},    {"data.bz2", "bzip2", 9, "|data|3000|"},
        {"data.xz", "xz", 10, "|data|3000|"},          {"data.TXZ", "xz", 10, "|data.tar|3000|"},
    };
    // "|| true" lets missing compressors through. Their cases are skipped by the Has check below
    // rather than failing here.
    ASSERT_TRUE(folder.Run("bzip2 -k data || true; xz -k data || true; cp data.xz data.TXZ || true"));
    for (const Case& c : cases) {
        if (!qvtest::ToolFolder::Has(c.tool))
            continue;
        CArchive* archive = qvtest::OpenTestArchive(folder.PathOf(c.file));
        ASSERT_EQ(0, archive->status) << c.file;
        EXPECT_EQ(c.archiver, archive->archiverIndex) << c.file;
        ASSERT_EQ(1, archive->entries.Count()) << c.file;
        std::string row = qvtest::EntryRow(archive->entries.At(0));
        // rfind(row, 0) == 0 is a prefix test. It leaves the packed size, which varies with the
        // compressor, out of the comparison.
        EXPECT_EQ(0u, row.rfind(c.row, 0)) << c.file << ": " << row;
        delete archive;
    }
}

// A Zstandard-compressed file opens as no archive, and says why: by a frame
// or a skippable frame at its start, whatever its name. Other bytes that no
// reader takes say nothing.
TEST(CompressedFileReader, ZstandardIsNamedAsWhatNoReaderReads) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* name;
        bool said;
    } cases[] = {
        {"a frame", std::string("\x28\xB5\x2F\xFD\x04\x58", 6) + std::string(40, 'z'), "a.tar.zst", true},
        {"a skippable frame first",
         std::string("\x5E\x2A\x4D\x18", 4) + qvtest::Le32(0) + std::string("\x28\xB5\x2F\xFD", 4), "b.zst", true},
        {"a frame's mark further in", "xx" + std::string("\x28\xB5\x2F\xFD", 4) + std::string(40, 'z'), "c.zst", false},
        {"plain text", std::string(64, 't'), "d.tar.zst", false},
    };
    // No case opens, and only the two led by a frame or a skippable frame at offset 0 report
    // anything, whatever the file's name.
    for (const Case& c : cases) {
        qvtest::ArchiveMessages messages;
        qvtest::ByteArchive file(c.bytes, c.name);
        EXPECT_NE(0, file.archive->status) << c.what;
        if (c.said) {
            ASSERT_EQ(1u, messages.texts.size()) << c.what;
            // The message begins with fixed text and a '|', and the check below expects the file's
            // name somewhere in it.
            EXPECT_EQ(0u, messages.texts[0].rfind("Zstandard compression (.zst) not supported|", 0)) << c.what;
            EXPECT_NE(std::string::npos, messages.texts[0].find(c.name)) << c.what;
        } else {
            EXPECT_TRUE(messages.texts.empty()) << c.what;
        }
    }
}

TEST(CompressedFileReader, XzSizeComesFromAnIndexThatAddsUp) {
    struct Case {
        std::string index;  // eight bytes
        uint64_t size;
    } cases[] = {
        {std::string("\0\x01\x10\x85\x01\0\0\0", 8), 133},
        {std::string("\0\x01\x10\xFF\xFF\xFF\xFF\xFF", 8), UINT64_MAX},  // runs past the index
        {std::string("\0\x7F\x10\x01\0\0\0\0", 8), UINT64_MAX},          // more records than bytes
        {std::string("\x01\x01\x10\x01\0\0\0\0", 8), UINT64_MAX},        // no index indicator
    };
    // Magic, zero padding, the eight index bytes, and then a footer whose backward size of 1
    // stands for an index of (1 + 1) * 4 = 8 bytes. The zero padding is the stream header and
    // block ahead of the index.
    for (const Case& c : cases) {
        std::string bytes = std::string(
                                "\xFD"
                                "7zXZ\0",
                                6) +
                            std::string(26, '\0') + c.index + qvtest::Le32(0) + qvtest::Le32(1) + std::string(2, '\0') +
                            "YZ";
        qvtest::ByteArchive file(bytes, "t.xz");
        ASSERT_EQ(0, file.archive->status);
        EXPECT_EQ(10, file.archive->archiverIndex);
        ASSERT_EQ(1, file.archive->entries.Count());
        // An index that does not add up leaves the size as UINT64_MAX. The file still opens as one
        // member, named by its file without ".xz".
        EXPECT_EQ(c.size, file.archive->entries.At(0)->unpackedSize);
        EXPECT_EQ(0, Str32Compare(file.archive->entries.At(0)->name, U"t"));
    }
}

// A sparse file of 3 MiB with six data stretches (more than an old GNU
// header holds, so its map continues in extension blocks), and a plain file
// archived after it.
void MakeSparseTree(const qvtest::ToolFolder& folder) {
    // Makes a 3 MiB (3145728-byte) file of holes and writes "chunk0" to "chunk5" at 400000-byte
    // steps, giving six separate data stretches.
    std::string command = "truncate -s 3M sparse";
    for (int i = 0; i < 6; i++)
        command += " && printf 'chunk" + std::to_string(i) +
                   "' | dd of=sparse bs=1 seek=" + std::to_string(i * 400000) + " conv=notrunc status=none";
    // An ASSERT in a void helper returns only from the helper. The test that calls it goes on,
    // even after a failed command.
    ASSERT_TRUE(folder.Run(command + " && printf 'after it' > after.txt"));
}

TEST(TarReader, SparseFilesListWithTheirRealNameAndSize) {
    QV_NEED_TOOL("tar");
    qvtest::ToolFolder folder;
    MakeSparseTree(folder);
    const std::vector<std::string> expected = {"after.txt 8 file", "sparse 3145728 file"};
    // Five sparse encodings: old GNU maps with extension blocks, and pax versions 0.0, 0.1 and
    // 1.0. Each must list the real name and full size, and find after.txt behind the sparse data.
    for (const char* options : {"--format=gnu", "--format=oldgnu", "--format=posix --sparse-version=0.0",
                                "--format=posix --sparse-version=0.1", "--format=posix --sparse-version=1.0"}) {
        ASSERT_TRUE(folder.Run(std::string("rm -f s.tar && tar ") + options + " --sparse -cf s.tar sparse after.txt"))
            << options;
        CArchive* archive = qvtest::OpenTestArchive(folder.PathOf("s.tar"));
        ASSERT_EQ(0, archive->status) << options;
        EXPECT_EQ(expected, qvtest::Listing(archive)) << options;
        delete archive;
    }
}

TEST(TarReader, GnuHeadersKeepTimesWhereUstarHasItsPrefix) {
    QV_NEED_TOOL("tar");
    qvtest::ToolFolder folder;
    ASSERT_TRUE(folder.Run("mkdir d && printf one > d/one && printf three > d/three"));
    // An incremental archive: GNU headers with access and change times, and
    // the directory as a dump of its names.
    ASSERT_TRUE(folder.Run("tar --format=gnu --atime-preserve -g snap -cf i.tar d"));
    CArchive* archive = qvtest::OpenTestArchive(folder.PathOf("i.tar"));
    ASSERT_EQ(0, archive->status);
    // The incremental archive's directory entry, a dump of names, lists as a 0-byte folder and not
    // as a file with data.
    EXPECT_EQ((std::vector<std::string>{"d 0 dir", "d\\one 3 file", "d\\three 5 file"}), qvtest::Listing(archive));
    delete archive;

    // The same header by hand: times in the prefix's place of a GNU header.
    std::string gnu = TarHeader("file", '0', 0);
    // The GNU magic, "ustar" with two spaces and a NUL, marks the 24 bytes at 345 as two times
    // rather than a ustar prefix.
    gnu.replace(257, 8, std::string("ustar  \0", 8));
    // If the reader took these octal times as a prefix, the member would be listed under a folder
    // named by digits instead of as "file".
    gnu.replace(345, 24, Octal(qvtest::TreeSeconds, 12) + Octal(qvtest::TreeSeconds, 12));
    // The same re-summing as Resummed, needed after the two changes above.
    gnu.replace(148, 8, "        ");
    unsigned sum = 0;
    for (unsigned char c : gnu)
        sum += c;
    gnu.replace(148, 8, Octal(sum, 7) + ' ');
    qvtest::ByteArchive file(gnu + std::string(1024, '\0'), "g.tar");
    ASSERT_EQ(0, file.archive->status);
    EXPECT_EQ((std::vector<std::string>{"file 0 file"}), qvtest::Listing(file.archive));
}

TEST(TarReader, RecordsThatDescribeAreNoMembersAndMembersWithoutDataSkipNothing) {
    std::string bytes;
    // Volume labels ('V'), ACLs ('A'), vendor data ('E') and Solaris extended headers ('X') are
    // passed over with their data, not listed.
    bytes += TarHeader("label of the volume", 'V', 0);
    std::string acl = "user::rw-,group::r--,other::r--";
    bytes += TarHeader("a.txt", 'A', acl.size()) + Blocks(acl);
    bytes += TarHeader("a.txt", '0', 3) + Blocks("abc");
    std::string extended = "some vendor's data";
    bytes += TarHeader("x", 'E', extended.size()) + Blocks(extended);
    std::string solaris = PaxRecord("path", "solaris name");
    // An 'X' record works like a pax 'x' one and renames the next member, so b.txt is listed as
    // "solaris name".
    bytes += TarHeader("x", 'X', solaris.size()) + Blocks(solaris);
    bytes += TarHeader("b.txt", '0', 0);
    // Size fields set where no data follows: each next header is read.
    bytes += TarHeader("d1/", '5', 1024, "", 040755);
    bytes += TarHeader("d2/", '5', 700, "", 040755);
    bytes += TarHeader("hard", '1', 512);
    bytes += TarHeader("soft", '2', 512);
    bytes += TarHeader("fifo", '6', 512);
    bytes += TarHeader("chars", '3', 512);
    bytes += TarHeader("last.txt", '0', 4) + Blocks("last");
    bytes += std::string(1024, '\0');
    qvtest::ByteArchive file(bytes, "d.tar");
    ASSERT_EQ(0, file.archive->status);
    EXPECT_EQ((std::vector<std::string>{"a.txt 3 file", "chars 0 file", "fifo 0 file", "hard 0 file", "last.txt 4 file",
                                        "soft 0 link", "solaris name 0 file", "d1 0 dir", "d2 0 dir"}),
              qvtest::Listing(file.archive));
}

TEST(TarReader, VolumeLabelsLongPaxHeadersAndTimesBefore1970) {
    QV_NEED_TOOL("tar");
    qvtest::ToolFolder folder;
    const std::string deep = std::string(200, 'p') + "/" + std::string(200, 'q') + "/" + std::string(200, 'r');
    folder.Write(deep + "/deep.txt", "deep");
    ASSERT_TRUE(
        folder.Run("printf old > old.txt && touch -d '1960-05-06 07:08:09.25' old.txt && printf new > new.txt"));
    const std::string deepRow =
        std::string(200, 'p') + "\\" + std::string(200, 'q') + "\\" + std::string(200, 'r') + "\\deep.txt 4 file";
    for (const char* format : {"gnu", "posix"}) {
        // -V puts a volume label first in the archive. It must not show among the three members.
        ASSERT_TRUE(folder.Run(std::string("rm -f v.tar && tar --format=") + format +
                               " -V 'the label' -cf v.tar old.txt " + deep + "/deep.txt new.txt"))
            << format;
        CArchive* archive = qvtest::OpenTestArchive(folder.PathOf("v.tar"));
        ASSERT_EQ(0, archive->status) << format;
        EXPECT_EQ((std::vector<std::string>{"new.txt 3 file", "old.txt 3 file", deepRow}), qvtest::Listing(archive))
            << format;
        TArchiveEntry* old = ArchiveFindEntry(archive, Westring(), Westring("old.txt"));
        ASSERT_NE(nullptr, old);
        EXPECT_EQ(0u, old->time.seconds) << format;
        delete archive;
    }
    // One extended header of many blocks: every record is taken.
    std::string pax = PaxRecord("comment", std::string(1500, 'c')) + PaxRecord("path", "after/the/comment.txt") +
                      PaxRecord("mtime", "-86400.5") + PaxRecord("size", "2");
    // The pax path and size apply to "x", so only "y" keeps its stored name.
    std::string bytes = TarHeader("PaxHeaders/x", 'x', pax.size()) + Blocks(pax) + TarHeader("x", '0', 2) +
                        Blocks("xy") + TarHeader("y", '0', 0) + std::string(1024, '\0');
    qvtest::ByteArchive file(bytes, "p.tar");
    ASSERT_EQ(0, file.archive->status);
    EXPECT_EQ((std::vector<std::string>{"y 0 file", "after\\the\\comment.txt 2 file"}), qvtest::Listing(file.archive));
}

TEST(TarReader, TarFilesJoinedOneAfterAnotherListWhole) {
    QV_NEED_TOOL("tar");
    qvtest::ToolFolder folder;
    // ab.tar is two whole archives, each with its own end blocks. The walk must go past the first
    // end blocks to reach f4 to f6.
    ASSERT_TRUE(
        folder.Run("for f in 1 2 3 4 5 6; do printf $f > f$f; done && tar cf a.tar f1 f2 f3 && "
                   "tar cf b.tar f4 f5 f6 && cat a.tar b.tar > ab.tar"));
    const std::vector<std::string> six = {"f1 1 file", "f2 1 file", "f3 1 file", "f4 1 file", "f5 1 file", "f6 1 file"};
    struct Case {
        const char* tool;
        const char* make;
        const char* file;
    } cases[] = {
        {"tar", "true", "ab.tar"},
        {"gzip", "gzip -k a.tar b.tar && cat a.tar.gz b.tar.gz > ab.tar.gz", "ab.tar.gz"},
        // Streams of bzip2 one after another, as its parallel compressors
        // write them.
        {"bzip2", "bzip2 -k a.tar b.tar && cat a.tar.bz2 b.tar.bz2 > ab.tar.bz2", "ab.tar.bz2"},
        {"xz", "xz -k a.tar b.tar && cat a.tar.xz b.tar.xz > ab.tar.xz", "ab.tar.xz"},
    };
    for (const Case& c : cases) {
        if (!qvtest::ToolFolder::Has(c.tool))
            continue;
        ASSERT_TRUE(folder.Run(c.make)) << c.file;
        CArchive* archive = qvtest::OpenTestArchive(folder.PathOf(c.file));
        ASSERT_EQ(0, archive->status) << c.file;
        EXPECT_EQ(six, qvtest::Listing(archive)) << c.file;
        delete archive;
    }
    // A damaged header after the end blocks ends the listing there.
    std::string bytes = TarHeader("one", '0', 0) + std::string(1024, '\0') + std::string(512, 'z');
    qvtest::ByteArchive file(bytes, "z.tar");
    ASSERT_EQ(0, file.archive->status);
    EXPECT_EQ((std::vector<std::string>{"one 0 file"}), qvtest::Listing(file.archive));
}

// A gzip file of two members, and bzip2 and xz files of two streams, must report 3000 + 5000 =
// 8000 unpacked bytes, not just the first member's or stream's.
TEST(CompressedFileReader, EveryMemberOrStreamCountsInTheSize) {
    QV_NEED_TOOL("gzip");
    qvtest::ToolFolder folder;
    folder.Write("one", std::string(3000, 'a'));
    folder.Write("two", std::string(5000, 'b'));
    struct Case {
        const char* tool;
        const char* make;
        const char* file;
    } cases[] = {
        {"gzip", "gzip -c one > j.gz && gzip -c two >> j.gz", "j.gz"},
        {"bzip2", "bzip2 -c one > j.bz2 && bzip2 -c two >> j.bz2", "j.bz2"},
        {"xz", "xz -c one > j.xz && xz -c two >> j.xz", "j.xz"},
        // Stream padding between the streams.
        {"xz", "xz -c one > p.xz && printf '\\0\\0\\0\\0' >> p.xz && xz -c two >> p.xz", "p.xz"},
    };
    for (const Case& c : cases) {
        if (!qvtest::ToolFolder::Has(c.tool))
            continue;
        ASSERT_TRUE(folder.Run(c.make)) << c.file;
        CArchive* archive = qvtest::OpenTestArchive(folder.PathOf(c.file));
        ASSERT_EQ(0, archive->status) << c.file;
        ASSERT_EQ(1, archive->entries.Count()) << c.file;
        EXPECT_EQ(8000u, archive->entries.At(0)->unpackedSize) << c.file;
        delete archive;
    }
}

// A header that begins like the end blocks (its name field empty) but holds
// more and sums right is a member, read once: the walk goes on behind it or
// ends, never reading it again and again.
TEST(TarReader, NamelessHeadersAreReadOnceAndTheWalkGoesOn) {
    qvtest::Watchdog watchdog;
    const std::string end(1024, '\0');
    // An empty name field over a valid header. Its first bytes look like an end block, but it sums
    // right.
    const std::string nameless = TarHeader("", '5', 0, "", 040755);
    std::string badSum = TarHeader("", '0', 0);
    // A byte changed after summing makes the nameless header fail its checksum.
    badSum[300] = 'x';
    const std::string named = PaxRecord("path", "named.txt");
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> listing;
    } cases[] = {
        {"the only header a nameless folder", nameless + end, {}},
        {"a nameless folder behind the end blocks of another archive",
         TarHeader("one", '0', 0) + end + nameless + TarHeader("two", '0', 0) + end,
         {"one 0 file", "two 0 file"}},
        {"a nameless file whose data is passed over",
         TarHeader("", '0', 600) + Blocks(std::string(600, 'd')) + TarHeader("next", '0', 0) + end,
         {"next 0 file"}},
        {"a nameless header named by the record before it",
         TarHeader("PaxHeaders/x", 'x', named.size()) + Blocks(named) + TarHeader("", '0', 3) + Blocks("abc") + end,
         {"named.txt 3 file"}},
        {"a nameless header that sums wrong ends the listing",
         TarHeader("one", '0', 0) + badSum + TarHeader("two", '0', 0) + end, {"one 0 file"}},
        {"a record followed by a nameless header that sums wrong",
         TarHeader("one", '0', 0) + TarHeader("PaxHeaders/x", 'x', named.size()) + Blocks(named) + badSum + end,
         {"one 0 file"}},
    };
    // One header plus two end blocks: 512 + 1024 = 1536 bytes. The gzip case below reuses these
    // bytes.
    EXPECT_EQ(1536u, cases[0].bytes.size());
    for (const Case& c : cases) {
        qvtest::ByteArchive file(c.bytes, "n.tar");
        ASSERT_EQ(0, file.archive->status) << c.what;
        EXPECT_EQ(7, file.archive->archiverIndex) << c.what;
        EXPECT_EQ(c.listing, qvtest::Listing(file.archive)) << c.what;
    }
    // The same archive through gzip: the walk over a decompressing stream.
    if (qvtest::ToolFolder::Has("gzip")) {
        qvtest::ToolFolder folder;
        folder.Write("n.tar", cases[0].bytes);
        ASSERT_TRUE(folder.Run("gzip n.tar"));
        CArchive* archive = qvtest::OpenTestArchive(folder.PathOf("n.tar.gz"));
        EXPECT_EQ(0, archive->status);
        EXPECT_EQ(11, archive->archiverIndex);
        EXPECT_EQ(0, archive->entries.Count());
        delete archive;
    }
}

// A symbolic link is one member, a link to its target, whatever its mode or
// a trailing slash make it look like, and however long its target.
TEST(TarReader, ASymbolicLinkListsOnceWithItsTarget) {
    // The target is 157 bytes, more than the 100-byte link-name field, so it can only come from
    // the pax "linkpath" record.
    const std::string longTarget = std::string(150, 'x') + "/target";
    const std::string linkPath = PaxRecord("linkpath", longTarget);
    struct Case {
        const char* what;
        std::string header;
        const char* folder;
        const char* target;
    } cases[] = {
        {"a name with a trailing slash", LinkHeader("dl/", "target/dir"), "", "target/dir"},
        {"a mode that says directory", LinkHeader("dl", "other/", 040777), "", "other/"},
        {"in a folder, with a trailing slash", LinkHeader("a/dl/", "../b"), "a", "../b"},
        {"a target longer than the field",
         TarHeader("PaxHeaders/dl", 'x', linkPath.size()) + Blocks(linkPath) + LinkHeader("dl", longTarget),
         "", longTarget.c_str()},
    };
    for (const Case& c : cases) {
        // A file beside the link, in the same folder.
        const std::string in = std::string(c.folder).empty() ? "" : std::string(c.folder) + "/";
        qvtest::ByteArchive file(c.header + TarHeader(in + "after", '0', 0) + std::string(1024, '\0'), "l.tar");
        ASSERT_EQ(0, file.archive->status) << c.what;
        std::string shown = in;
        // The listing shows paths with backslashes, so the expected prefix is turned into the same
        // form.
        std::replace(shown.begin(), shown.end(), '/', '\\');
        EXPECT_EQ((std::vector<std::string>{shown + "after 0 file", shown + "dl 0 link"}), qvtest::Listing(file.archive))
            << c.what;
        // The folder lists the link once, as a link, beside ".." and the file, and never as a
        // subfolder.
        EXPECT_EQ((std::vector<std::string>{".. dir", "after file", "dl link"}),
                  qvtest::FolderListing(file.archive, c.folder))
            << c.what;
        TArchiveEntry* link = ArchiveFindEntry(file.archive, Westring(c.folder), Westring("dl"));
        ASSERT_NE(nullptr, link) << c.what;
        const std::string row = qvtest::EntryRow(link);
        EXPECT_EQ(c.target, row.substr(row.rfind('|') + 1)) << c.what;
    }
}

TEST(TarReader, LinkTargetsLongerThanTheFieldFromTar) {
    QV_NEED_TOOL("tar");
    qvtest::ToolFolder folder;
    const std::string target = std::string(150, 't') + "/file";
    // "far" has a target longer than the link-name field. "near" points at a real directory, yet
    // must still list as a link.
    ASSERT_TRUE(folder.Run("ln -s " + target + " far && mkdir real && ln -s real near"));
    for (const char* format : {"pax", "gnu"}) {
        ASSERT_TRUE(folder.Run(std::string("rm -f l.tar && tar --format=") + format + " -cf l.tar far near"));
        CArchive* archive = qvtest::OpenTestArchive(folder.PathOf("l.tar"));
        ASSERT_EQ(0, archive->status) << format;
        EXPECT_EQ((std::vector<std::string>{"far 0 link", "near 0 link"}), qvtest::Listing(archive)) << format;
        for (const auto& [name, expected] : {std::pair<const char*, std::string>{"far", target}, {"near", "real"}}) {
            TArchiveEntry* link = ArchiveFindEntry(archive, Westring(), Westring(name));
            ASSERT_NE(nullptr, link) << format;
            const std::string row = qvtest::EntryRow(link);
            EXPECT_EQ(expected, row.substr(row.rfind('|') + 1)) << format << " " << name;
        }
        delete archive;
    }
}

// What a decompressing stream gives for a small hostile file: a header, then
// zeros for as long as one cares to read. The user's break (Ctrl-C) arrives
// once a mebibyte has been given.
class EndlessZeros : public IStreamRead {
public:
    // `head` gives the first bytes. Every position after it reads as zero.
    explicit EndlessZeros(const std::string& head) : head(head) {}

    // Read forwards the whole request to ReadExact. The count is taken as int.
    bool Read(void* buffer, uint32_t* count) override {
        return ReadExact(buffer, int(*count));
    }
    bool ReadExact(void* buffer, int n) override {
        char* out = static_cast<char*>(buffer);
        // `given` counts every byte handed out, so it also serves as the stream position.
        for (int i = 0; i < n; i++, given++)
            out[i] = given < int64_t(head.size()) ? head[size_t(given)] : '\0';
        // Checked once per call, after the bytes are given, so a single large read can run past
        // breakAt before the break is raised.
        Count();
        return true;
    }
    // Skipping only moves the count: a skip over huge declared data crosses the break at once.
    bool Skip(int64_t n) override {
        given += n;
        Count();
        return true;
    }
    bool ReadLine(Estring&) override { return false; }
    // The error object is never set, so the stream never reports a failure; only the user's break
    // can end the walk.
    TStreamError* GetError() override { return &error; }

    // One mebibyte: the point where the user is taken to press Ctrl-C.
    const int64_t breakAt = int64_t(1) << 20;
    int64_t given = 0;

private:
    void Count() {
        // Sets the global abort state, which the walk under test has to poll in order to stop.
        if (given >= breakAt)
            UserAbortState = UserAbortRequested;
    }

    std::string head;
    TStreamError error;
};

TEST(TarReader, TheUserStopsAWalkThatWouldReadForEver) {
    qvtest::Watchdog watchdog;
    struct Case {
        const char* what;
        std::string head;
    } cases[] = {
        {"end blocks without end", TarHeader("a", '0', 0)},
        {"a member's data without end", TarHeader("huge", '0', 0, "", 0644, std::string("\x80\0\0\0\0\x10\0\0\0\0\0\0", 12))},
    };
    for (const Case& c : cases) {
        // Any file will do for the archive that collects the members.
        qvtest::ByteArchive file(TarHeader("x", '0', 0) + std::string(1024, '\0'), "x.tar");
        ASSERT_EQ(0, file.archive->status);
        // Polling is turned on only within this scope, which makes ReadTarHeaders notice the break
        // set by the stream.
        CUserAbortScope polling(UserAbortPolling);
        EndlessZeros stream(c.head);
        // Reads headers from the endless stream into the archive opened above, instead of from its
        // file.
        ReadTarHeaders(*file.archive, stream);
        // It stopped at the break, within one piece of data of it.
        EXPECT_EQ(UserAbortRequested, int(UserAbortState)) << c.what;
        // The stream may run past the break by up to 16 MiB plus one header, the largest piece the
        // walk reads between polls.
        EXPECT_LT(stream.given, stream.breakAt + (int64_t(16) << 20) + 512) << c.what;
    }
}

// Every folder of the archive as the panels walk it, from the root down:
// "folder: record, record ..." with a run of equal records written once as
// "record *count", so that thousands of members make a short line.
std::vector<std::string> WalkedFolders(CArchive* archive) {
    std::vector<std::string> lines;
    // A stack of folders to visit, starting with the root "".
    std::vector<std::string> pending = {""};
    while (!pending.empty()) {
        // Taken from the back, so the walk is depth-first.
        const std::string folder = pending.back();
        pending.pop_back();
        std::string line = folder + ":";
        std::string last;
        int run = 0;
        // Writes out the pending record, with " *count" only when it repeated. A run of one is
        // written bare.
        auto flush = [&] {
            if (run > 0)
                line += " " + last + (run > 1 ? " *" + std::to_string(run) : "");
        };
        std::vector<std::string> below;
        for (const std::string& record : qvtest::FolderListing(archive, folder)) {
            // The record minus its last space-separated word, the kind, leaves the name.
            const std::string name = record.substr(0, record.rfind(' '));
            // Subfolders other than ".." are kept for later visits, joined to their parent with a
            // backslash.
            if (record.size() > 4 && record.compare(record.size() - 4, 4, " dir") == 0 && name != "..")
                below.push_back(folder.empty() ? name : folder + "\\" + name);
            // Equal records next to each other count as a run. A record that differs ends the run
            // and writes it out.
            if (record == last) {
                run++;
                continue;
            }
            flush();
            last = record;
            run = 1;
        }
        flush();
        lines.push_back(line);
        // Pushed in reverse so that the first subfolder listed is the next one popped: below {a,
        // b} leaves b then a on the stack, and a is visited first.
        pending.insert(pending.end(), below.rbegin(), below.rend());
    }
    return lines;
}

// Tens of thousands of members under one name, or one folder deep down, or
// many folders side by side: each folder lists every member once and each
// subfolder once, and the exact spelling of a name is found among many.
TEST(TarReader, ManyMembersOfOneNameOrInOneFolderListWhole) {
    const int many = 20000;
    const std::string end(1024, '\0');
    std::string deep;
    // "a/" forty times, 80 bytes. x lies forty folders down.
    for (int i = 0; i < 40; i++)
        deep += "a/";
    std::vector<std::string> deepLines;
    std::string folder;
    // Each of the forty levels lists ".." and the single folder "a". The deepest level holds the
    // 20000 copies of x.
    for (int i = 0; i < 40; i++) {
        deepLines.push_back(folder + ": .. dir a dir");
        folder += folder.empty() ? "a" : "\\a";
    }
    deepLines.push_back(folder + ": .. dir x file *20000");
    std::vector<std::string> besideLines = {":"};
    for (int i = 0; i < many; i++) {
        char name[16];
        std::snprintf(name, sizeof name, "d%05d", i);
        // The root line lists ".." and then every d00000 to d19999 folder. Each folder gets a line
        // of its own, with one x.
        besideLines[0] += (i == 0 ? " .. dir " : " ") + std::string(name) + " dir";
        besideLines.push_back(std::string(name) + ": .. dir x file");
    }
    struct Case {
        const char* what;
        // Captureless lambdas convert to this plain function pointer, so each case gives its own
        // naming rule.
        std::string (*name)(int index, const std::string& deep);
        std::vector<std::string> folders;
    } cases[] = {
        {"one name", [](int, const std::string&) { return std::string("x"); }, {": .. dir x file *20000"}},
        {"one name in two spellings",
         [](int i, const std::string&) { return std::string(i % 2 ? "x" : "X"); },
         {": .. dir X file *10000 x file *10000"}},
        {"one name forty folders down", [](int, const std::string& d) { return d + "x"; }, deepLines},
        {"a folder each",
         [](int i, const std::string&) {
             char name[16];
             std::snprintf(name, sizeof name, "d%05d/x", i);
             return std::string(name);
         },
         besideLines},
    };
    for (const Case& c : cases) {
        std::string bytes;
        // Room for all 20000 headers and the 1024 end bytes, so that appending does not
        // reallocate.
        bytes.reserve(size_t(many + 2) * 512);
        std::string name;
        std::string header;
        for (int i = 0; i < many; i++) {
            // A header is built again only when the name changes. Repeated names reuse the same
            // 512 bytes.
            if (c.name(i, deep) != name) {
                name = c.name(i, deep);
                header = TarHeader(name, '0', 0);
            }
            bytes += header;
        }
        qvtest::ByteArchive file(bytes + end, "many.tar");
        ASSERT_EQ(0, file.archive->status) << c.what;
        // Every copy stays a member of its own: members of one name are not merged.
        EXPECT_EQ(many, file.archive->entries.Count()) << c.what;
        EXPECT_EQ(c.folders, WalkedFolders(file.archive)) << c.what;
    }
    // Each spelling finds its own members among twenty thousand of the name.
    const std::string upperMember = TarHeader("X", '0', 1) + Blocks("1");
    std::string bytes;
    for (int i = 0; i < many; i++)
        bytes += i == many / 2 ? TarHeader("x", '0', 0) : upperMember;
    qvtest::ByteArchive file(bytes + end, "spellings.tar");
    ASSERT_EQ(0, file.archive->status);
    // The look-up must give the member of the exact spelling, not the first one that matches
    // regardless of case.
    const TArchiveEntry* lower = ArchiveFindEntry(file.archive, Westring(), Westring("x"));
    const TArchiveEntry* upper = ArchiveFindEntry(file.archive, Westring(), Westring("X"));
    ASSERT_NE(nullptr, lower);
    ASSERT_NE(nullptr, upper);
    EXPECT_EQ("x", qvtest::Utf8(Westring(lower->name)));
    EXPECT_EQ(0u, lower->unpackedSize);
    EXPECT_EQ("X", qvtest::Utf8(Westring(upper->name)));
    EXPECT_EQ(1u, upper->unpackedSize);
}

// A folder name holding U+0001, which sorts next to the backslash that ends a
// folder's own path: each folder's members stay one run, listed once.
TEST(TarReader, AControlCharacterAfterAFolderNameKeepsEachFolderOneRun) {
    std::string bytes;
    // Names interleave folders a, a\x01, b and b\x01, so members of one folder are split across
    // the header order.
    for (const char* name : {"a/b/1", "a\x01/2", "a/b/3", "a\x01/4", "a/5", "a/b\x01/6", "a/b/7"})
        bytes += TarHeader(name, '0', 0);
    qvtest::ByteArchive file(bytes + std::string(1024, '\0'), "c.tar");
    ASSERT_EQ(0, file.archive->status);
    // Each folder appears once, with all its members. "a\x01" comes after all of a's subfolders in
    // the walk.
    const std::vector<std::string> expected = {
        ": .. dir a dir a\x01 dir", "a: .. dir 5 file b dir b\x01 dir", "a\\b: .. dir 1 file 3 file 7 file",
        "a\\b\x01: .. dir 6 file",  "a\x01: .. dir 2 file 4 file",
    };
    EXPECT_EQ(expected, WalkedFolders(file.archive));
    // Every member is found again by its full path, including those whose folders hold the control
    // character.
    for (const char* path : {"a\\b\\1", "a\x01\\2", "a\\b\\3", "a\x01\\4", "a\\5", "a\\b\x01\\6", "a\\b\\7"})
        EXPECT_NE(nullptr, ArchiveFindEntry(file.archive, qvtest::Wide(path))) << path;
}

}  // namespace
