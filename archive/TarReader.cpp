// The tar readers: plain and over gzip, bzip2 and xz, all walking the
// headers through one stream.
#include <cstring>
#include <vector>

#include "archive/ArchiveReaderSupport.h"
#include "archive/ArchiveReaders.h"
#include "archive/TarHeaders.h"
#include "base/io/RandomFileStreamRead.h"
#include "base/io/StreamReadFilterBZip2.h"
#include "base/io/StreamReadFilterGzip.h"
#include "base/io/StreamReadFilterXz.h"
#include "ui/ConsoleControl.h"

namespace {

const int TarBlock = 512;
// Long names, long links and extended headers larger than this end the
// listing: no sound archive needs more, and a hostile one must not make the
// reader allocate at will.
const int64_t MaxExtensionData = 1 << 20;

uint32_t ClampSeconds(int64_t seconds) {
    if (seconds < 0)
        return 0;
    return seconds > int64_t(0xFFFFFFFF) ? 0xFFFFFFFF : uint32_t(seconds);
}

// The data of an extension header, whole blocks of it; false when it is too
// large or cut short.
bool ReadExtensionData(IStreamRead& stream, const unsigned char* header, std::vector<char>& data) {
    int64_t size = ParseTarNumber(header + 124, 12);
    if (size < 0 || size > MaxExtensionData)
        return false;
    int64_t blocks = (size + TarBlock - 1) / TarBlock;
    data.assign(size_t(blocks * TarBlock) + 1, 0);
    if (blocks > 0 && !stream.ReadExact(data.data(), int(blocks * TarBlock)))
        return false;
    data.resize(size_t(size));
    return true;
}

Estring TextUpToZero(const std::vector<char>& data) {
    size_t n = 0;
    while (n < data.size() && data[n] != 0)
        n++;
    Estring text;
    text.Assign(data.data(), int(n));
    return text;
}

// Records that describe the next member or the archive and hold none of
// their own: long names and links, extended headers (POSIX, global and
// Solaris), ACLs, volume labels and the other vendor types (capital letters)
// that are not the directories, sparse files and continuations of GNU.
bool IsDescriptionRecord(unsigned char type) {
    if (type == 'x' || type == 'g')
        return true;
    return type >= 'A' && type <= 'Z' && type != 'D' && type != 'S' && type != 'M';
}

// Links, devices, FIFOs and directories have no data blocks, whatever their
// size field says.
bool HoldsData(char type) {
    return type != '1' && type != '2' && type != '3' && type != '4' && type != '5' && type != '6';
}

bool Stopped() {
    return UserAbortState == UserAbortRequested;
}

// Passes over a member's data in pieces, so that the user can stop a long
// pass through a decompressing stream (a size field of exabytes over a
// stream that never ends decompresses for as long as it lasts). Over a plain
// file a piece past the end fails at once.
bool SkipData(IStreamRead& stream, int64_t n) {
    const int64_t piece = int64_t(16) << 20;
    while (n > 0) {
        const int64_t step = n < piece ? n : piece;
        if (Stopped() || !stream.Skip(step))
            return false;
        n -= step;
    }
    return true;
}

bool IsZeroBlock(const unsigned char* block) {
    for (int i = 0; i < TarBlock; i++)
        if (block[i] != 0)
            return false;
    return true;
}

// At the zero blocks that end an archive: true when another archive follows
// them (tar files joined with cat, or a tar.gz of such), its first header in
// `header`. Every turn reads a block, so a stream of zeros ends with the
// stream, or earlier when the user stops the listing.
bool ArchiveFollowsEnd(IStreamRead& stream, unsigned char* header) {
    while (IsZeroBlock(header)) {
        if (Stopped() || !stream.ReadExact(header, TarBlock))
            return false;
    }
    return HeaderChecksumMatches(header);
}

// A header whose name field is empty but which is no end block: a member
// named only by the records before it (or not at all) when its checksum is
// right, else damage that ends the listing.
bool NamelessHeaderIsSound(const unsigned char* header) {
    return header[0] != 0 || HeaderChecksumMatches(header);
}

enum { OverGzip, OverBzip2, OverXz };

// Tar through a decompressing filter, when the file begins with the
// compressor's magic (n bytes of the `readLength` first ones).
DWORD ReadCompressedTar(CArchive& archive, const unsigned char* magic, int n, int readLength, int kind) {
    unsigned char start[16];
    if (!ReadArchiveBytes(archive, 0, start, uint32_t(readLength)) || std::memcmp(start, magic, size_t(n)) != 0)
        return ArchiveNotRecognised;
    archive.file->SetPosition(0);
    CRandomFileStreamRead raw(archive.file);
    if (kind == OverGzip) {
        CStreamReadFilterGzip filter(&raw);
        return ReadTarHeaders(archive, filter);
    }
    if (kind == OverBzip2) {
        CStreamReadFilterBZip2 filter(&raw);
        return ReadTarHeaders(archive, filter);
    }
    CStreamReadFilterXz filter(&raw);
    return ReadTarHeaders(archive, filter);
}

}  // namespace

bool HeaderChecksumMatches(const unsigned char* header) {
    uint32_t sum = 256;  // the eight checksum bytes counted as blanks
    for (int i = 0; i < 148; i++)
        sum += header[i];
    for (int i = 156; i < TarBlock; i++)
        sum += header[i];
    return ParseTarNumber(header + 148, 8) == int64_t(sum);
}

int64_t ParseTarNumber(const unsigned char* field, int width) {
    if (width <= 0 || field[0] == 0)
        return 0;
    uint64_t value = 0;
    if (field[0] & 0x80) {
        for (int i = 0; i < width; i++) {
            unsigned byte = i == 0 ? (field[0] & 0x7F) : field[i];
            if (value > (uint64_t(INT64_MAX) >> 8))
                return -1;
            value = value << 8 | byte;
        }
        return int64_t(value);
    }
    for (int i = 0; i < width && field[i] != 0; i++) {
        if (field[i] < '0' || field[i] > '7')
            continue;
        if (value > (uint64_t(INT64_MAX) >> 3))
            return -1;
        value = value * 8 + (field[i] - '0');
    }
    return int64_t(value);
}

namespace {

// A decimal record's value; digits up to the first other byte.
int64_t DecimalRecord(const Estring& value) {
    uint64_t n = 0;
    for (int i = 0; i < value.Length() && value[i] >= '0' && value[i] <= '9' && n < (uint64_t(1) << 59); i++)
        n = n * 10 + uint64_t(value[i] - '0');
    return int64_t(n);
}

}  // namespace

void ParsePaxRecords(const char* data, int size, TPaxRecords& records) {
    int lineStart = 0;
    while (lineStart < size) {
        int lineEnd = lineStart;
        while (lineEnd < size && data[lineEnd] != '\n')
            lineEnd++;
        const char* line = data + lineStart;
        const int lineLength = lineEnd - lineStart;
        lineStart = lineEnd + 1;
        int blank = 0;
        while (blank < lineLength && line[blank] != ' ')
            blank++;
        int equals = blank;
        while (equals < lineLength && line[equals] != '=')
            equals++;
        if (blank == 0 || blank >= lineLength || equals >= lineLength)
            continue;
        int64_t declared = 0;
        bool digits = true;
        for (int i = 0; i < blank && digits; i++) {
            digits = line[i] >= '0' && line[i] <= '9' && declared < 100000000;
            declared = declared * 10 + (line[i] - '0');
        }
        // The length counts the whole record with its line feed.
        if (!digits || declared != lineLength + 1)
            continue;
        Estring key;
        key.Assign(line + blank + 1, equals - blank - 1);
        key = key.ToLower();
        Estring value;
        value.Assign(line + equals + 1, lineLength - equals - 1);
        if (key == "path") {
            records.path = value;
        } else if (key == "linkpath") {
            records.linkPath = value;
        } else if (key == "size") {
            records.size = DecimalRecord(value);
        } else if (key == "gnu.sparse.name") {
            records.sparseName = value;
        } else if (key == "gnu.sparse.realsize" || key == "gnu.sparse.size") {
            // The real size of a sparse file: "size" in the versions 0.0 and
            // 0.1 of the GNU records, "realsize" in 1.0.
            records.sparseSize = DecimalRecord(value);
        } else if (key == "mtime") {
            int dot = value.Find('.');
            if (dot < 0)
                continue;
            // A time before 1970 is shown as the earliest one.
            if (value[0] == '-') {
                records.time = TTimestamp(0, 0);
                records.hasTime = true;
                continue;
            }
            int64_t seconds = 0;
            for (int i = 0; i < dot && value[i] >= '0' && value[i] <= '9' && seconds < (int64_t(1) << 40); i++)
                seconds = seconds * 10 + (value[i] - '0');
            uint32_t nanoseconds = 0;
            int taken = 0;
            for (int i = dot + 1; i < value.Length() && taken < 9 && value[i] >= '0' && value[i] <= '9'; i++, taken++)
                nanoseconds = nanoseconds * 10 + uint32_t(value[i] - '0');
            for (; taken < 9; taken++)
                nanoseconds *= 10;
            records.time = TTimestamp(ClampSeconds(seconds), nanoseconds);
            records.hasTime = true;
        }
    }
}

DWORD ReadTarHeaders(CArchive& archive, IStreamRead& stream) {
    unsigned char* header = archive.header;
    if (!stream.ReadExact(header, TarBlock) || !HeaderChecksumMatches(header))
        return ArchiveNotRecognised;
    int read = 0;
    std::vector<char> data;
    for (;;) {
        // Every turn of this loop reads at least one block: a header that
        // looks like the end but is not (a first zero byte, a right checksum)
        // is read as a member, never taken for the end again.
        if (IsZeroBlock(header) ? !ArchiveFollowsEnd(stream, header) : !NamelessHeaderIsSound(header))
            break;
        if (Stopped())
            return ArchiveNotRecognised;
        Estring longName;
        Estring longLink;
        TPaxRecords pax;
        bool intact = true;
        while (intact && IsDescriptionRecord(header[156])) {
            const char type = char(header[156]);
            intact = ReadExtensionData(stream, header, data);
            if (intact) {
                if (type == 'L')
                    longName = TextUpToZero(data);
                else if (type == 'K')
                    longLink = TextUpToZero(data);
                else if (type == 'x' || type == 'X')
                    ParsePaxRecords(data.data(), int(data.size()), pax);
                intact = stream.ReadExact(header, TarBlock);
            }
        }
        if (!intact)
            break;
        if (IsZeroBlock(header))
            continue;
        if (!NamelessHeaderIsSound(header))
            break;

        const char type = char(header[156]);
        Estring name;
        if (!pax.sparseName.IsEmpty()) {
            name = pax.sparseName;
        } else if (!pax.path.IsEmpty()) {
            name = pax.path;
        } else if (!longName.IsEmpty()) {
            name = longName;
        } else {
            // Only POSIX headers have a prefix there: GNU ones keep the
            // access and change times in its place.
            const bool posix = std::memcmp(header + 257, "ustar", 6) == 0;
            Estring prefix = posix ? FieldToEstring(header + 345, 155) : Estring();
            name = prefix.IsEmpty() ? FieldToEstring(header, 100) : prefix + "\\" + FieldToEstring(header, 100);
        }
        // A target too long for the header's field stands whole in a record
        // (the field then holds only its start).
        Estring link = !pax.linkPath.IsEmpty() ? pax.linkPath
                       : longLink.IsEmpty()    ? FieldToEstring(header + 157, 100)
                                               : longLink;

        int64_t stored = pax.size != 0 ? pax.size : ParseTarNumber(header + 124, 12);
        if (!HoldsData(type))
            stored = 0;
        int64_t size = pax.sparseSize != 0 ? pax.sparseSize : stored;
        // An old GNU sparse member: the real size after the map, and the
        // map's continuation blocks before the data.
        if (type == 'S' && std::memcmp(header + 257, "ustar  ", 8) == 0) {
            size = ParseTarNumber(header + 483, 12);
            bool extended = header[482] != 0;
            std::vector<unsigned char> more(TarBlock);
            while (intact && extended) {
                intact = !Stopped() && stream.ReadExact(more.data(), TarBlock);
                extended = more[504] != 0;
            }
            if (!intact)
                break;
        }
        int64_t mode = ParseTarNumber(header + 100, 8);
        header[147] = 0;
        // A time before 1970 (negative, in base 256) reads as -1: the
        // earliest time shown, never a reason to stop.
        int64_t seconds = ParseTarNumber(header + 136, 12);
        if (stored < 0 || stored > (int64_t(1) << 62) || size < 0 || size > (int64_t(1) << 62) || mode < 0)
            break;
        TArchiveEntry* item = NewArchiveEntry(&archive);
        if (!item)
            break;
        item->unpackedSize = uint64_t(size);
        item->packedSize = uint64_t(TarBlock + (stored + TarBlock - 1) / TarBlock * TarBlock);
        item->time = pax.hasTime ? pax.time : TTimestamp(ClampSeconds(seconds), 0);

        for (int i = 0; i < name.Length(); i++)
            if (name[i] == '/')
                name.SetAt(i, '\\');
        const bool endsInBackslash = name.Length() > 0 && name[name.Length() - 1] == '\\';
        // A symbolic link is a link whatever its mode or a trailing slash
        // say: one member, named without the slash, with its target.
        const bool symbolicLink = type == '2';
        const bool directory = !symbolicLink && (type == '5' || type == 'D' || (mode & 0x4000) || endsInBackslash);
        item->attributes = directory ? FILE_ATTRIBUTE_DIRECTORY : 0;
        if (directory)
            item->unpackedSize = 0;
        Westring path = DecodeArchiveName(name.Data(), ArchiveNameUtf8);
        if (symbolicLink) {
            item->attributes = FILE_ATTRIBUTE_REPARSE_POINT;
            item->linkTarget = StoreArchiveWideName(&archive, DecodeArchiveName(link.Data(), ArchiveNameUtf8).Data());
            path = RemoveTrailingBackslash(path);
            name = RemoveTrailingBackslash(name);
        }
        SetArchiveEntryPath(archive, item, path, directory);
        if (!directory)
            KeepStoredArchivePath(archive, item, name.Data());
        // A member without any name (an empty name field and no record
        // naming it) has nothing to list; its data is passed over all the
        // same.
        if (!path.IsEmpty())
            AddArchiveEntry(archive, item);
        read++;
        if (!SkipData(stream, int64_t(item->packedSize) - TarBlock) || !stream.ReadExact(header, TarBlock))
            break;
    }
    return read > 0 ? 0 : ArchiveNotRecognised;
}

DWORD ReadTarGzDirectory(CArchive& archive) {
    static const unsigned char magic[2] = {0x1F, 0x8B};
    return ReadCompressedTar(archive, magic, 2, 10, OverGzip);
}

DWORD ReadTarBz2Directory(CArchive& archive) {
    static const unsigned char magic[3] = {0x42, 0x5A, 0x68};
    return ReadCompressedTar(archive, magic, 3, 3, OverBzip2);
}

DWORD ReadTarXzDirectory(CArchive& archive) {
    static const unsigned char magic[6] = {0xFD, 0x37, 0x7A, 0x58, 0x5A, 0x00};
    return ReadCompressedTar(archive, magic, 6, 6, OverXz);
}

DWORD ReadTarDirectory(CArchive& archive) {
    archive.file->SetPosition(0);
    CRandomFileStreamRead raw(archive.file);
    return ReadTarHeaders(archive, raw);
}
