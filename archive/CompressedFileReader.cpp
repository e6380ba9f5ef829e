// The single-file compressors shown as archives of one member: gzip, bzip2
// and xz; Zstandard, which no reader here reads, is named as such.
#include <cstring>
#include <vector>

#include "archive/ArchiveReaderSupport.h"
#include "archive/ArchiveReaders.h"
#include "base/io/RandomFileStreamRead.h"
#include "base/io/StreamReadFilterBZip2.h"
#include "base/io/StreamReadFilterGzip.h"
#include "ui/ConsoleControl.h"

namespace {

// The archive file's name without its directory, with the compressor's
// extension cut off or a tar shorthand turned into ".tar".
Westring MemberNameFromArchive(const CArchive& archive, const char32_t* cut, const char32_t* tarShorthand) {
    Westring name = ExtractFileName(archive.filePath);
    int dot = name.FindLast('.');
    if (dot < 0)
        return name;
    Westring extension = name.Mid(dot + 1, name.Length());
    if (extension.EqualsNoCase(Westring(cut)))
        return name.Left(dot);
    if (extension.EqualsNoCase(Westring(tarShorthand)))
        return name.Left(dot) + U".tar";
    return name;
}

// Bytes of a zero-terminated header text (ended also by a line feed), at most
// `room` - 1 of them; false when the file ends first.
bool ReadHeaderText(CArchive& archive, int64_t& position, char* text, int room) {
    int n = 0;
    for (;;) {
        uint32_t byte = archive.file->ByteAt(position);
        if (byte == CRandomFile::NoByte)
            return false;
        position++;
        if (byte == 0 || byte == '\n')
            break;
        if (n < room - 1)
            text[n++] = char(byte);
    }
    text[n] = 0;
    return true;
}

// The least significant 7 bits first; at most nine bytes and never past `end`.
bool ReadXzNumber(CArchive& archive, int64_t& position, int64_t end, uint64_t& value) {
    value = 0;
    for (int i = 0; i < 9; i++) {
        if (position >= end)
            return false;
        uint32_t byte = archive.file->ByteAt(position++);
        if (byte == CRandomFile::NoByte)
            return false;
        value |= uint64_t(byte & 0x7F) << (7 * i);
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

// Moves the end back over stream padding: zero bytes in groups of four, up
// to a limit no sound file comes near (so that a file of zeros is no long
// walk).
void SkipXzPadding(CArchive& archive, int64_t& end) {
    unsigned char padding[4];
    for (int i = 0; i < 16384 && end >= 4 && ReadArchiveBytes(archive, end - 4, padding, 4) && Le32(padding) == 0; i++)
        end -= 4;
}

// The uncompressed size from the indexes of the file's streams, walked from
// the last one back while another stream's footer stands before the one
// read (streams may follow one another, with zero padding between them);
// all ones when an index cannot be read.
uint64_t XzUncompressedSize(CArchive& archive) {
    int64_t streamEnd = archive.file->KnownSize();
    uint64_t total = 0;
    SkipXzPadding(archive, streamEnd);
    for (;;) {
        unsigned char footer[12];
        if (streamEnd < 12 + 12 || !ReadArchiveBytes(archive, streamEnd - 12, footer, 12) || footer[10] != 'Y' ||
            footer[11] != 'Z')
            return UINT64_MAX;
        const int64_t indexSize = (int64_t(Le32(footer + 4)) + 1) * 4;
        const int64_t indexStart = streamEnd - 12 - indexSize;
        int64_t position = indexStart;
        const int64_t end = streamEnd - 12;
        if (position < 12 || archive.file->ByteAt(position) != 0)
            return UINT64_MAX;
        position++;
        uint64_t records = 0;
        if (!ReadXzNumber(archive, position, end, records))
            return UINT64_MAX;
        uint64_t blocks = 0;
        for (uint64_t i = 0; i < records; i++) {
            uint64_t unpadded = 0;
            uint64_t uncompressed = 0;
            if (!ReadXzNumber(archive, position, end, unpadded) || !ReadXzNumber(archive, position, end, uncompressed))
                return UINT64_MAX;
            total += uncompressed;
            blocks += (unpadded + 3) / 4 * 4;
            if (blocks > uint64_t(indexStart))
                return UINT64_MAX;
        }
        // The stream's header stands before its blocks; another stream
        // ends before it, or this one was the first.
        const int64_t streamStart = indexStart - int64_t(blocks) - 12;
        if (streamStart < 24)
            return total;
        streamEnd = streamStart;
        SkipXzPadding(archive, streamEnd);
        if (archive.file->ByteAt(streamEnd - 1) != 'Z' || archive.file->ByteAt(streamEnd - 2) != 'Y')
            return total;
    }
}

// The length of the whole decoded data, every member or stream of it; -1
// when the data is damaged or the user stopped the count.
int64_t DecodedLength(CArchive& archive, bool gzip) {
    archive.file->SetPosition(0);
    CRandomFileStreamRead raw(archive.file);
    CStreamReadFilterGzip gzipFilter(&raw);
    CStreamReadFilterBZip2 bzip2Filter(&raw);
    IStreamRead& filter = gzip ? static_cast<IStreamRead&>(gzipFilter) : bzip2Filter;
    std::vector<char> scratch(1 << 16);
    int64_t total = 0;
    for (;;) {
        if (UserAbortState == UserAbortRequested)
            return -1;
        uint32_t count = uint32_t(scratch.size());
        if (!filter.Read(scratch.data(), &count))
            break;
        total += count;
    }
    return filter.GetError()->category == TStreamError::kNone ? total : -1;
}

DWORD ReadOneMemberOfUnknownSize(CArchive& archive, const unsigned char* magic, int n, const char32_t* cut,
                                 const char32_t* tarShorthand, bool xz) {
    unsigned char start[6];
    if (!ReadArchiveBytes(archive, 0, start, uint32_t(n)) || std::memcmp(start, magic, size_t(n)) != 0)
        return ArchiveNotRecognised;
    TArchiveEntry* item = NewArchiveEntry(&archive);
    if (!item)
        return ArchiveNotRecognised;
    item->unpackedSize = UINT64_MAX;
    item->packedSize = uint64_t(archive.file->KnownSize());
    item->time = TTimestamp(0xFFFFFFFF, 0xFFFFFFFF);
    SetArchiveEntryPath(archive, item, MemberNameFromArchive(archive, cut, tarShorthand), false);
    if (xz) {
        item->unpackedSize = XzUncompressedSize(archive);
    } else {
        // No bzip2 stream records its size: the data is counted.
        const int64_t length = DecodedLength(archive, false);
        if (length >= 0)
            item->unpackedSize = uint64_t(length);
    }
    AddArchiveEntry(archive, item);
    return 0;
}

}  // namespace

DWORD ReadGzipDirectory(CArchive& archive) {
    unsigned char* header = archive.header;
    if (!ReadArchiveBytes(archive, 0, header, 10) || header[0] != 0x1F || header[1] != 0x8B)
        return ArchiveNotRecognised;
    const unsigned flags = header[3];
    const uint32_t seconds = Le32(header + 4);
    int64_t position = 10;
    if (flags & 4) {
        unsigned char length[2];
        if (!ReadArchiveBytes(archive, position, length, 2))
            return ArchiveNotRecognised;
        position += 2 + Le16(length);
    }
    char name[1025];
    name[0] = 0;
    if ((flags & 8) && !ReadHeaderText(archive, position, name, sizeof name))
        return ArchiveNotRecognised;
    char comment[1025];
    if ((flags & 16) && !ReadHeaderText(archive, position, comment, sizeof comment))
        return ArchiveNotRecognised;
    if (flags & 2)
        position += 2;

    const int64_t size = archive.file->KnownSize();
    TArchiveEntry* item = NewArchiveEntry(&archive);
    if (!item)
        return ArchiveNotRecognised;
    item->packedSize = size > position ? uint64_t(size - position) : 0;
    // The last member's trailer gives its own size only (and modulo 4 GiB):
    // the members are counted whole.
    unsigned char tail[4];
    if (size >= 4 && ReadArchiveBytes(archive, size - 4, tail, 4))
        item->unpackedSize = Le32(tail);
    const int64_t length = DecodedLength(archive, true);
    if (length >= 0)
        item->unpackedSize = uint64_t(length);
    item->time = TTimestamp(seconds, 0);
    Westring memberName;
    if (name[0] != 0) {
        memberName = DecodeArchiveName(name, ArchiveNameUtf8);
        for (int i = 0; i < memberName.Length(); i++)
            if (memberName[i] == '/')
                memberName.SetAt(i, '\\');
        memberName = ExtractFileName(memberName);
    } else {
        memberName = MemberNameFromArchive(archive, U"gz", U"tgz");
    }
    SetArchiveEntryPath(archive, item, memberName, false);
    AddArchiveEntry(archive, item);
    return 0;
}

DWORD ReadBzip2Directory(CArchive& archive) {
    static const unsigned char magic[3] = {0x42, 0x5A, 0x68};
    return ReadOneMemberOfUnknownSize(archive, magic, 3, U"bz2", U"tbz", false);
}

DWORD ReadXzDirectory(CArchive& archive) {
    static const unsigned char magic[6] = {0xFD, 0x37, 0x7A, 0x58, 0x5A, 0x00};
    return ReadOneMemberOfUnknownSize(archive, magic, 6, U"xz", U"txz", true);
}

DWORD RefuseZstandard(CArchive& archive) {
    // A frame, or a skippable frame (0x184D2A50 to 0x184D2A5F), begins the
    // file.
    unsigned char start[4];
    if (!ReadArchiveBytes(archive, 0, start, 4))
        return ArchiveNotRecognised;
    const bool frame = start[0] == 0x28 && start[1] == 0xB5 && start[2] == 0x2F && start[3] == 0xFD;
    const bool skippable = (start[0] & 0xF0) == 0x50 && start[1] == 0x2A && start[2] == 0x4D && start[3] == 0x18;
    if (frame || skippable)
        ReportArchiveError(&archive, Westring("Zstandard compression (.zst) not supported"), archive.filePath, 0);
    return ArchiveNotRecognised;
}
