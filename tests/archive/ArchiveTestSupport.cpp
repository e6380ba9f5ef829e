/*
 * Shared helpers for the archive reader tests: shell-run archivers in a ToolFolder, byte builders
 * for little-endian fields, ZIP directories and stored LHA archives, and text renderings of an
 * opened archive's members. OpenTestArchive installs every reader and routes reports to
 * CaptureMessage, which fills an ArchiveMessages' texts while one is alive and drops them
 * otherwise. ByteArchive writes bytes into its TempDir, opens them through OpenTestArchive and
 * deletes the archive with itself. ToolFolder names are unique per process and per instance, and
 * each Run recreates the folder before running its command.
 */
#include "tests/archive/ArchiveTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/panels/Panel.h"
#include "archive/ArchiveReaders.h"
#include "base/os/FileIdentity.h"
#include "tests/platform/RunningUnderWine.h"

namespace qvtest {

// Keys are paths relative to `folder` in the platform's own separator form; only regular files are
// kept, and a missing folder gives an empty map.
std::map<std::string, std::string> FilesBelow(const std::string& folder) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> files;
    if (!fs::exists(folder))
        return files;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        if (!item.is_regular_file())
            continue;
        std::ifstream in(item.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        files[fs::relative(item.path(), folder).string()] = bytes.str();
    }
    return files;
}

std::string Utf8(const Westring& text) {
    Estring out;
    text.ToUtf8(out);
    return out.Data();
}

Westring Wide(const std::string& utf8) {
    Westring out;
    out.AssignUtf8(utf8.c_str());
    return out;
}


// Only the low 16 bits count: Le16(0x12345) gives the bytes 0x45, 0x23.
std::string Le16(unsigned v) {
    return std::string{char(v & 0xFF), char(v >> 8 & 0xFF)};
}

std::string Le32(uint32_t v) {
    return Le16(v & 0xFFFF) + Le16(v >> 16);
}

std::string Le64(uint64_t v) {
    return Le32(uint32_t(v)) + Le32(uint32_t(v >> 32));
}

// Reflected CRC-16 with polynomial 0xA001, starting from 0, each byte taken low bit first.
unsigned LhaCrc16(const std::string& bytes) {
    unsigned crc = 0;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int bit = 0; bit < 8; bit++)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

// The header size and the name length are single bytes, so `rest` must stay under 256 bytes; name
// "a" gives a rest of 5+4+4+2+2+1+1+1+1+2 = 23 bytes.
std::string StoredLhaArchive(const std::vector<std::pair<std::string, std::string>>& members) {
    std::string bytes;
    for (const auto& member : members) {
        const std::string& name = member.first;
        const std::string& data = member.second;
        // From the method to the data's CRC: what the header's size and its
        // byte sum count.
        const std::string rest = "-lh0-" + Le32(uint32_t(data.size())) + Le32(uint32_t(data.size())) +
                                 Le16(TreeDosTime) + Le16(TreeDosDate) + "\x20" + std::string(1, '\0') +
                                 std::string(1, char(name.size())) + name + Le16(LhaCrc16(data));
        // Only the low byte of this sum is stored, as the header's check byte.
        unsigned sum = 0;
        for (unsigned char c : rest)
            sum += c;
        bytes += std::string(1, char(rest.size())) + std::string(1, char(sum & 0xFF)) + rest + data;
    }
    // A zero header size after the last member marks the end of the archive.
    return bytes + std::string(1, '\0');
}

namespace {

// Numbers the ToolFolders of one process, so two of them in a run never share a path.
int FolderCounter = 0;

// Single quotes for sh; each quote inside closes, adds an escaped quote and reopens: it's becomes
// 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::vector<std::string>* CapturedMessages = nullptr;

// Records "message|path" only while an ArchiveMessages is alive; the answer is 'y' whatever the
// third argument.
unsigned CaptureMessage(const Westring& message, const Westring& path, uint32_t) {
    Estring a;
    Estring b;
    message.ToUtf8(a);
    path.ToUtf8(b);
    if (CapturedMessages)
        CapturedMessages->push_back(std::string(a.Data()) + "|" + b.Data());
    return 'y';
}

// A null text gives "-", so a row shows an absent directory or link target as "-".
std::string Utf8(const char32_t* text) {
    if (!text)
        return "-";
    Estring out;
    Westring(text).ToUtf8(out);
    return out.Data();
}

}  // namespace

ToolFolder::ToolFolder() {
    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp; the process id and counter make the name
    // unique.
    local = std::string(tmp && *tmp ? tmp : "/tmp") + "/qv-archive-test-" +
            std::to_string(long(GetCurrentProcessId())) + "-" + std::to_string(++FolderCounter);
    // Run makes the folder, so it exists before Write or MakePath use it.
    Run("true");
}

ToolFolder::~ToolFolder() {
    std::system(("rm -rf " + Quote(local)).c_str());
}

bool ToolFolder::Has(const std::string& program) {
    // Under wine no tool counts as present, so QV_NEED_TOOL skips there.
    if (RunningUnderWine())
        return false;
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

bool ToolFolder::Run(const std::string& command) const {
    // TZ=UTC makes the archivers store times matching TreeDosDate and TreeDosTime; output is
    // discarded and only a zero exit status gives true.
    std::string line = "mkdir -p " + Quote(local) + " && cd " + Quote(local) + " && TZ=UTC; export TZ; (" + command +
                       ") >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
}

void ToolFolder::Write(const std::string& name, const std::string& bytes) const {
    // The parent folders come first; a failed open fails the test and leaves Write without
    // writing.
    Run("mkdir -p \"$(dirname " + Quote(name) + ")\"");
    FILE* out = std::fopen((local + "/" + name).c_str(), "wb");
    ASSERT_NE(nullptr, out);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
}

void ToolFolder::MakeTree() const {
    Write("a/x", "xx");
    Write("a b/y", "yyy");
    Write("a.txt", "text of a\n");
    // The folders a and 'a b' get the same time as their files, in UTC since Run sets TZ.
    ASSERT_TRUE(Run("touch -d '2021-03-04 05:06:08' a/x 'a b/y' a.txt a 'a b'"));
}

Westring ToolFolder::PathOf(const std::string& name) const {
    // The tests map C: to the root of the file system.
    std::string path = "C:" + local + "/" + name;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return Westring(path.c_str());
}

void ZipBuilder::Add(const std::string& name, uint32_t packed, uint32_t unpacked, const std::string& extra) {
    // Central record: signature; version, flags and method zero; time, date, CRC 0, sizes, name
    // and extra lengths, no comment; then disk, attributes and local offset zero; name and extra.
    central += "PK\x01\x02" + std::string(8, '\0') + Le16(TreeDosTime) + Le16(TreeDosDate) + Le32(0) + Le32(packed) +
               Le32(unpacked) + Le16(unsigned(name.size())) + Le16(unsigned(extra.size())) + Le16(0) +
               std::string(12, '\0') + name + extra;
    count++;
}

std::string ZipBuilder::Bytes(uint32_t directoryOffset, const std::string& comment) const {
    std::string head = "PK\x03\x04" + std::string(26, '\0');
    // The default offset is 30, where the central directory starts right after the 4-byte mark and
    // 26 zero bytes.
    uint32_t offset = directoryOffset == 0xFFFFFFFE ? uint32_t(head.size()) : directoryOffset;
    return head + central + EndRecord(offset, comment);
}

std::string ZipBuilder::EndRecord(uint32_t offset, const std::string& comment) const {
    // Disk numbers zero, then the member count for this disk and in total, each cut to 16 bits by
    // Le16.
    return "PK\x05\x06" + std::string(4, '\0') + Le16(unsigned(count)) + Le16(unsigned(count)) +
           Le32(uint32_t(central.size())) + Le32(offset) + Le16(unsigned(comment.size())) + comment;
}

entry* MakeTestEntry(const std::string& name, bool directory) {
    Westring wide;
    wide.AssignUtf8(name.c_str());
    entry* item = entry::Allocate(wide.Length());
    // The loop runs to Length() inclusive, so the terminating zero is copied too.
    for (int i = 0; i <= wide.Length(); i++)
        item->name[i] = wide[i];
    item->attributes = directory ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    item->sortClass = directory ? SORTCLASS_DIRECTORY : SORTCLASS_FILE;
    return item;
}

void ShowArchiveInPanel(CPanel& panel, CArchive* archive, const Westring& path) {
    archive->allocateRecords = 1;
    entry* record = nullptr;
    // An empty folder lists the archive's root; the panel keeps every record found, none is freed
    // here.
    ASSERT_EQ(0u, ArchiveFindFirst(archive, Westring(), &record));
    panel.entries[panel.entryCount++] = record;
    while (ArchiveFindNext(archive, &record) == 0)
        panel.entries[panel.entryCount++] = record;
    panel.archive = archive;
    panel.cursorRow = panel.entryCount - 1;
    ASSERT_TRUE(SetPanelPath(&panel, path));
}

void ShowFileInPanel(CPanel& panel, const Westring& folder, const std::string& name) {
    ASSERT_TRUE(SetPanelPath(&panel, folder));
    panel.entries[panel.entryCount++] = MakeTestEntry(name, false);
    panel.cursorRow = 0;
    // The panel's listed folder gets the folder's identity; any nonzero result fails the test.
    ASSERT_EQ(0u, GetFileIdentity(folder, panel.listedFolder));
}

std::string EntryRow(const TArchiveEntry* item) {
    return Utf8(item->directory) + "|" + Utf8(item->name) + "|" + std::to_string(item->unpackedSize) + "|" +
           std::to_string(item->packedSize) + "|" + std::to_string(item->time.seconds) + "|" +
           std::to_string(item->attributes) + "|" + std::to_string(item->dotted) + "|" + Utf8(item->linkTarget);
}

std::vector<std::string> EntryRows(CArchive* archive) {
    std::vector<std::string> rows;
    for (int i = 0; i < archive->entries.Count(); i++)
        rows.push_back(EntryRow(archive->entries.At(i)));
    return rows;
}

// A member as the archivers' own listings give it: path, size and kind.
static std::string Brief(const TArchiveEntry* item) {
    const std::string row = EntryRow(item);
    const size_t bar = row.find('|');
    const std::string directory = row.substr(0, bar);
    const std::string name = row.substr(bar + 1, row.find('|', bar + 1) - bar - 1);
    // Directory and name join with a backslash, or either stands alone when the other is empty.
    const std::string path = directory.empty() ? name : name.empty() ? directory : directory + "\\" + name;
    // The reparse point bit is checked first, so a linked folder counts as a link.
    const char* kind = (item->attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? "link"
                       : (item->attributes & FILE_ATTRIBUTE_DIRECTORY)   ? "dir"
                                                                         : "file";
    return path + " " + std::to_string(item->unpackedSize) + " " + kind;
}

std::vector<std::string> Listing(CArchive* archive) {
    std::vector<std::string> rows;
    for (int i = 0; i < archive->entries.Count(); i++)
        rows.push_back(Brief(archive->entries.At(i)));
    return rows;
}

std::vector<std::string> FolderListing(CArchive* archive, const std::string& directory) {
    std::vector<std::string> rows;
    Westring folder;
    folder.AssignUtf8(directory.c_str());
    entry* item = nullptr;
    // Stops at the first nonzero result; each entry is freed once its row is taken.
    for (DWORD r = ArchiveFindFirst(archive, folder, &item); r == 0; r = ArchiveFindNext(archive, &item)) {
        const char* kind = (item->attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? "link"
                           : (item->attributes & FILE_ATTRIBUTE_DIRECTORY)   ? "dir"
                                                                             : "file";
        rows.push_back(Utf8(item->name) + " " + kind);
        entry::Free(item);
    }
    return rows;
}

ArchiveMessages::ArchiveMessages() {
    CapturedMessages = &texts;
    ArchiveErrorReporter = CaptureMessage;
}

ArchiveMessages::~ArchiveMessages() {
    // The reporter stays CaptureMessage, so later reports are dropped rather than shown.
    CapturedMessages = nullptr;
}

CArchive* OpenTestArchive(const Westring& path) {
    InstallArchiveReaders();
    // No message box in a test: what is reported is captured or dropped.
    ArchiveErrorReporter = CaptureMessage;
    // The caller owns the archive and deletes it.
    return new CArchive(path, nullptr);
}

ByteArchive::ByteArchive(const std::string& bytes, const std::string& name) {
    WString file = folder.Join(W(name));
    // A failed write is recorded, yet the file is still opened, so status shows the outcome.
    EXPECT_TRUE(WriteFileBytes(file, bytes));
    path = Westring(file.c_str());
    archive = OpenTestArchive(path);
}

ByteArchive::~ByteArchive() {
    delete archive;
}

}  // namespace qvtest
