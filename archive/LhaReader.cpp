// The LHA reader: header levels 0 to 3, with the extended headers of levels
// 1 to 3 (name, directory, their code page, Unix time).
#include <cstring>
#include <string>
#include <vector>

#include "archive/ArchiveReaderSupport.h"
#include "archive/ArchiveReaders.h"

namespace {

// A level 2 header is at most 64 KiB by its size field; a level 3 one could
// claim 4 GiB, which no archiver writes.
const uint32_t MaxHeaderSize = 1u << 20;

bool IsLhaMethod(const unsigned char* header) {
    return header[2] == 0x2D && header[3] == 0x6C && header[4] == 0x68 && header[6] == 0x2D;
}

// The first "-lh?-" behind a self-extracting program; the offset of the
// header that holds it, or -1.
int64_t FindLhaHeader(CArchive& archive) {
    static const unsigned char mark[3] = {0x2D, 0x6C, 0x68};
    int64_t from = 7;
    for (;;) {
        int64_t found = FindArchiveMark(archive, from, 0xFFFF, mark, 3);
        if (found < 0)
            return -1;
        if (archive.file->ByteAt(found + 4) == 0x2D && found >= 2)
            return found - 2;
        from = found + 1;
    }
}

// A header that is there but cannot be read ends the listing: with the
// members read so far, or, before the first one, with the message that the
// archive is damaged (never as an empty archive).
DWORD Damaged(CArchive& archive) {
    if (archive.entries.Count() > 0)
        return 0;
    ReportArchiveError(&archive, Westring("Error in LHA header"), archive.filePath, 0);
    return ArchiveNotRecognised;
}

// What the extended headers say about a member.
struct TLhaExtensions {
    std::string name;  // empty: not given
    std::string directory;
    bool hasName = false;
    bool hasDirectory = false;
    // The name and directory as UTF-16, which stand for the 8-bit ones.
    Westring unicodeName;
    Westring unicodeDirectory;
    bool hasUnicodeName = false;
    bool hasUnicodeDirectory = false;
    bool hasUnixTime = false;
    uint32_t unixTime = 0;
    // The code page the 8-bit name and directory are written in, where the
    // archiver said so (a Japanese system's 932, say); 0 when it did not.
    UINT codePage = 0;
};

// UTF-16 text (little-endian) up to a zero unit or the end of the data.
Westring Utf16Text(const unsigned char* data, size_t length) {
    std::u16string units;
    for (size_t i = 0; i + 1 < length; i += 2) {
        const char16_t unit = char16_t(Le16(data + i));
        if (unit == 0)
            break;
        units.push_back(unit);
    }
    units.push_back(0);
    Westring text;
    text.AssignUtf16(reinterpret_cast<const WCHAR*>(units.data()));
    return text;
}

// One extended header: its type byte and data (the size field after it not
// included).
void TakeExtension(const unsigned char* data, uint32_t size, TLhaExtensions& found) {
    if (size == 0)
        return;
    const unsigned type = data[0];
    const char* text = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    if (type == 0x01) {
        found.name.assign(text, strnlen(text, length));
        found.hasName = true;
    } else if (type == 0x02) {
        found.directory.assign(text, strnlen(text, length));
        found.hasDirectory = true;
    } else if (type == 0x44) {
        found.unicodeName = Utf16Text(data + 1, length);
        found.hasUnicodeName = true;
    } else if (type == 0x45) {
        found.unicodeDirectory = Utf16Text(data + 1, length);
        found.hasUnicodeDirectory = true;
    } else if (type == 0x46 && length >= 2) {
        const uint32_t page = length >= 4 ? Le32(data + 1) : Le16(data + 1);
        // 0 to 3 name the system's own pages, which say nothing of the
        // system the archive was made on.
        found.codePage = page > CP_THREAD_ACP && page <= 0xFFFF ? UINT(page) : 0;
    } else if (type == 0x54 && length >= 4) {
        found.unixTime = Le32(data + 1);
        found.hasUnixTime = true;
    }
}

// Walks the extended headers of a level 2 or 3 header held whole in
// `header` from `at`: each is its size (2 or 4 bytes) of type, data and the
// next one's size. False when one runs past the header.
bool WalkHeldExtensions(const std::vector<unsigned char>& header, size_t at, int sizeBytes, TLhaExtensions& found) {
    uint32_t next = sizeBytes == 2 ? Le16(&header[at - 2]) : Le32(&header[at - 4]);
    while (next != 0) {
        if (next < uint32_t(1 + sizeBytes) || header.size() - at < next)
            return false;
        TakeExtension(&header[at], next - uint32_t(sizeBytes), found);
        at += next;
        next = sizeBytes == 2 ? Le16(&header[at - 2]) : Le32(&header[at - 4]);
    }
    return true;
}

// Backslashes for the separators of a stored path: the byte FF of the
// directory extension, the slash of Unix archivers; U+FFFF in UTF-16 text.
void MakeBackslashes(std::string& path) {
    for (char& c : path)
        if (c == char(0xFF) || c == '/')
            c = '\\';
}

Westring WithBackslashes(Westring path) {
    for (int i = 0; i < path.Length(); i++)
        if (path[i] == 0xFFFF || path[i] == '/')
            path.SetAt(i, '\\');
    return path;
}

// 8-bit name text in the code page the header gave, else as names are read
// without one.
Westring DecodeLhaName(const TLhaExtensions& found, const std::string& text) {
    return found.codePage != 0 ? DecodeArchiveNameInCodePage(text.c_str(), found.codePage)
                               : DecodeArchiveName(text.c_str(), ArchiveNameCodePage);
}

// The member's path: the directory extension and the name, else the base
// header's name; the UTF-16 forms of either where the header has them.
// `stored` receives the 8-bit path the archiver knows the member by, empty
// when UTF-16 forms name it.
Westring MemberPath(const TLhaExtensions& found, const std::string& storedName, std::string& stored) {
    std::string name = found.hasName ? found.name : storedName;
    std::string directory = found.hasDirectory ? found.directory : std::string();
    MakeBackslashes(name);
    MakeBackslashes(directory);
    stored.clear();
    Westring path;
    if (!found.hasUnicodeName && !found.hasUnicodeDirectory) {
        // The 8-bit path is decoded whole, so that one coding serves all
        // of it.
        if (!directory.empty() && directory.back() != '\\' && !name.empty())
            directory += '\\';
        stored = directory + name;
        return DecodeLhaName(found, stored);
    }
    Westring wideDirectory =
        found.hasUnicodeDirectory ? WithBackslashes(found.unicodeDirectory) : DecodeLhaName(found, directory);
    Westring wideName = found.hasUnicodeName ? WithBackslashes(found.unicodeName) : DecodeLhaName(found, name);
    if (!wideDirectory.IsEmpty() && wideDirectory[wideDirectory.Length() - 1] != '\\' && !wideName.IsEmpty())
        wideDirectory += Westring("\\");
    return wideDirectory + wideName;
}

}  // namespace

DWORD ReadLhaDirectory(CArchive& archive) {
    unsigned char* start = archive.header;
    int64_t position = 0;
    if (!ReadArchiveBytes(archive, 0, start, 7))
        return ArchiveNotRecognised;
    if (!IsLhaMethod(start)) {
        if (start[0] != 'M' || start[1] != 'Z')
            return ArchiveNotRecognised;
        position = FindLhaHeader(archive);
        if (position < 0)
            return ArchiveNotRecognised;
    }
    std::vector<unsigned char> header;
    for (;;) {
        // The fixed part every level shares: 21 bytes, the level at 20.
        unsigned char fixed[26];
        if (!ReadArchiveBytes(archive, position, fixed, 1) || fixed[0] == 0)
            return 0;
        // Anything else behind the last member (DOS end-of-file bytes, say)
        // ends the listing.
        if (!ReadArchiveBytes(archive, fixed + 1, 20) || !IsLhaMethod(fixed))
            return archive.entries.Count() > 0 ? 0 : Damaged(archive);
        const int level = fixed[20];
        const uint32_t packed = Le32(fixed + 7);
        TLhaExtensions found;
        std::string storedName;
        uint64_t dataSize = packed;
        unsigned attribute = fixed[19];
        TTimestamp time;
        int64_t dataStart = 0;
        if (level == 0 || level == 1) {
            const uint32_t headerSize = uint32_t(fixed[0]) + 2;
            if (headerSize < 24)
                return Damaged(archive);
            header.assign(fixed, fixed + 21);
            header.resize(headerSize);
            if (!ReadArchiveBytes(archive, header.data() + 21, headerSize - 21))
                return Damaged(archive);
            const uint32_t nameLength = header[21] < headerSize - 22 ? header[21] : headerSize - 22;
            storedName.assign(reinterpret_cast<const char*>(&header[22]), nameLength);
            time = TTimestamp::FromDosDateTime(&header[17], &header[15]);
            dataStart = position + headerSize;
            if (level == 1) {
                // The extended headers follow the base header; the packed
                // size counts them with the data.
                uint32_t next = Le16(&header[headerSize - 2]);
                uint64_t extensions = 0;
                std::vector<unsigned char> extension;
                while (next != 0) {
                    if (next < 3 || extensions + next > packed)
                        return Damaged(archive);
                    extension.resize(next);
                    if (!ReadArchiveBytes(archive, dataStart + int64_t(extensions), extension.data(), next))
                        return Damaged(archive);
                    TakeExtension(extension.data(), next - 2, found);
                    extensions += next;
                    next = Le16(&extension[next - 2]);
                }
                dataStart += int64_t(extensions);
                dataSize = packed - extensions;
            }
        } else if (level == 2 || level == 3) {
            const uint32_t headerSize = level == 2 ? Le16(fixed) : 0;
            const int sizeBytes = level == 2 ? 2 : 4;
            const size_t firstExtension = level == 2 ? 26 : 32;
            header.assign(fixed, fixed + 21);
            header.resize(firstExtension);
            if (!ReadArchiveBytes(archive, header.data() + 21, uint32_t(firstExtension - 21)))
                return Damaged(archive);
            const uint32_t total = level == 2 ? headerSize : Le32(&header[24]);
            if (total < firstExtension || total > MaxHeaderSize)
                return Damaged(archive);
            header.resize(total);
            if (!ReadArchiveBytes(archive, header.data() + firstExtension, uint32_t(total - firstExtension)))
                return Damaged(archive);
            if (!WalkHeldExtensions(header, firstExtension, sizeBytes, found))
                return Damaged(archive);
            time = TTimestamp(Le32(&header[15]), 0);
            attribute = 0;
            dataStart = position + total;
        } else {
            return Damaged(archive);
        }

        TArchiveEntry* item = NewArchiveEntry(&archive);
        if (!item)
            return ArchiveNotRecognised;
        item->packedSize = dataSize;
        item->unpackedSize = Le32(fixed + 11);
        item->time = found.hasUnixTime ? TTimestamp(found.unixTime, 0) : time;

        std::string storedPath;
        Westring path = MemberPath(found, storedName, storedPath);
        // A Unix symbolic link is stored as a directory member named
        // "link|target"; the archiver splits that at its last separator, so
        // the bar may stand in the directory part (a target "../file" puts
        // "link|.." there). The whole path is split at its first bar.
        const bool directoryMethod = std::memcmp(fixed + 2, "-lhd-", 5) == 0;
        const int bar = directoryMethod ? path.Find('|') : -1;
        Westring target;
        if (bar >= 0) {
            target = path.Mid(bar + 1, path.Length());
            for (int i = 0; i < target.Length(); i++)
                if (target[i] == '\\')
                    target.SetAt(i, '/');
            path = RemoveTrailingBackslash(path.Left(bar));
        }
        const bool isDirectory =
            bar < 0 && (directoryMethod || (attribute & 0x10) || (!path.IsEmpty() && path[path.Length() - 1] == '\\'));
        item->attributes = isDirectory ? FILE_ATTRIBUTE_DIRECTORY : 0;
        if (isDirectory)
            item->unpackedSize = 0;
        if (bar >= 0) {
            item->attributes = FILE_ATTRIBUTE_REPARSE_POINT;
            item->linkTarget = StoreArchiveWideName(&archive, target.Data());
        }
        SetArchiveEntryPath(archive, item, path, isDirectory);
        // A name the archiver holds in bytes of another code page reaches
        // it as those bytes.
        if (bar < 0 && found.codePage != 0 && !storedPath.empty())
            KeepStoredArchivePath(archive, item, storedPath.c_str());
        // Extended-attribute files of OS/2 are no members of their own.
        const bool extendedAttributes = Westring(item->directory).EqualsNoCase(Westring("EAS")) ||
                                        Westring(item->name).EqualsNoCase(Westring("Apply-Ea.Cmd"));
        if (!extendedAttributes)
            AddArchiveEntry(archive, item);
        position = dataStart + int64_t(dataSize);
    }
}
