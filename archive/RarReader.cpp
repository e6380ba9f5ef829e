// The RAR reader (versions 1.5 to 4): walks the blocks from the marker on.
#include <cstdint>
#include <cstring>
#include <string>

#include "archive/ArchiveReaderSupport.h"
#include "archive/ArchiveReaders.h"
#include "archive/RarReader.h"
#include "ui/ConsoleControl.h"

namespace {

// The seven bytes every archive of these versions begins with; the marker also parses as a block
// header of its own, seven bytes long, so the walk can step over it like any other block.
const unsigned char RarMarker[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};

enum { RarArchiveHeader = 0x73, RarFileHeader = 0x74 };
// The archive header's flag of block headers encrypted with a password.
const unsigned RarEncryptedHeaders = 0x80;
// RarLongBlock means a 32-bit data size at byte 7 follows the base header; RarLargeSizes adds high
// halves of the sizes; a member is a directory only when all three RarDirectoryBits are set, not
// any one of them.
enum { RarLongBlock = 0x8000, RarLargeSizes = 0x100, RarUnicodeName = 0x200, RarDirectoryBits = 0xE0 };

}  // namespace

// Steps from the block last read to the next one (its start plus header size plus data size) and
// reads that block's seven-byte base header. With bytesRead 0 it reads at block.start without
// stepping. Example: a block at 20 with header size 40 and data size 1000 leads to the next one at
// 1060.
DWORD ReadRarBlockHeader(CArchive& archive, TRarBlock& block) {
    unsigned char* bytes = archive.header;
    if (block.bytesRead != 0) {
        // Only the base header may be in the buffer yet; the data size field at bytes 7 to 10 then
        // still has to be read.
        if ((block.flags & RarLongBlock) && block.bytesRead < 11) {
            if (!ReadArchiveBytes(archive, block.start + block.bytesRead, bytes + block.bytesRead,
                                  uint32_t(11 - block.bytesRead)))
                return ArchiveNotRecognised;
            block.bytesRead = 11;
        }
        // A block without RarLongBlock has nothing behind its header.
        uint64_t data = (block.flags & RarLongBlock) ? uint64_t(Le32(bytes + 7)) : 0;
        // The header size of at least 36 keeps the high half inside this block's header.
        if ((block.flags & RarLargeSizes) && (block.flags & RarLongBlock) && block.headerSize >= 36) {
            // Members of 4 GiB and more keep the high half of their packed
            // size in the header.
            unsigned char high[4];
            // A file header read whole by the caller already holds it; otherwise it comes from the
            // file.
            if (block.bytesRead >= 36)
                std::memcpy(high, bytes + 32, 4);
            else if (!ReadArchiveBytes(archive, block.start + 32, high, 4))
                return ArchiveNotRecognised;
            data |= uint64_t(Le32(high)) << 32;
        }
        // Data announced past the largest offset lies past any file's end:
        // there is no next block, as when the read there fails. (Summed
        // without a check, the largest sizes would wrap round to a step of
        // nothing, and the walk would read the same block for ever.)
        const uint64_t room = block.start < 0 ? 0 : uint64_t(INT64_MAX - block.start);
        if (data > room || uint64_t(block.headerSize) > room - data)
            return ArchiveNotRecognised;
        // Cannot overflow: the check above keeps the sum within INT64_MAX minus the start.
        block.start += int64_t(data + uint64_t(block.headerSize));
    }
    if (!ReadArchiveBytes(archive, block.start, bytes, 7))
        return ArchiveNotRecognised;
    // Tells the next call how much of this block is already in the buffer.
    block.bytesRead = 7;
    block.type = bytes[2];
    block.flags = Le16(bytes + 3);
    block.headerSize = Le16(bytes + 5);
    return 0;
}

// The field is a narrow name, a zero byte, then an encoded wide name; without a zero the whole
// field is UTF-8. The encoded part starts with a high byte, then a flag byte before every four
// characters, its 2-bit codes taken from the top down.
Westring DecodeRarUnicodeName(const unsigned char* field, int size) {
    int zero = 0;
    while (zero < size && field[zero] != 0)
        zero++;
    Westring name;
    if (zero == size) {
        std::string bytes(reinterpret_cast<const char*>(field), size_t(size));
        name.AssignUtf8(bytes.c_str());
        return name;
    }
    const unsigned char* narrow = field;
    const int narrowLength = zero;
    int at = zero + 1;
    // A zero as the field's last byte leaves no encoded part: the name is empty.
    if (at >= size)
        return name;
    // Codes 1 and 3 put this byte above their own: a high byte 0x04 and a byte 0x10 give U+0410.
    const char32_t high = char32_t(field[at++]) << 8;
    unsigned flags = 0;
    int flagBits = 0;
    while (at < size) {
        if (flagBits == 0) {
            flags = field[at++];
            flagBits = 8;
            continue;
        }
        const unsigned code = (flags >> 6) & 3;
        flags <<= 2;
        flagBits -= 2;
        if (code == 0) {
            name.AppendChar(field[at++]);
        } else if (code == 1) {
            name.AppendChar(high | field[at++]);
        } else if (code == 2) {
            // A two-byte unit cut off by the field's end ends the name.
            if (at + 2 > size)
                break;
            name.AppendChar(char32_t(Le16(field + at)));
            at += 2;
        } else {
            const unsigned length = field[at++];
            unsigned correction = 0;
            if (length & 0x80) {
                if (at >= size)
                    break;
                correction = field[at++];
            }
            // Code 3 copies a run of 2 to 129 bytes from the narrow name, starting at the position
            // the output has reached, so that both stay aligned; a length byte 0x01 copies three.
            const unsigned count = (length & 0x7F) + 2;
            for (unsigned i = 0; i < count && name.Length() < narrowLength; i++) {
                unsigned char byte = narrow[name.Length()];
                // The correction is added modulo 256, before the high byte.
                name.AppendChar((length & 0x80) ? (high | ((byte + correction) & 0xFF)) : char32_t(byte));
            }
        }
    }
    // A unit 0 would end the name early anywhere else.
    int end = name.Find(char32_t(0));
    return end >= 0 ? name.Left(end) : name;
}

// Finds the marker at the start or behind a self-extracting program, checks that the archive
// header follows it and is not encrypted, then walks every block and makes an entry for each file
// header.
DWORD ReadRarDirectory(CArchive& archive) {
    unsigned char* bytes = archive.header;
    int64_t start = 0;
    if (!ReadArchiveBytes(archive, 0, bytes, 7))
        return ArchiveNotRecognised;
    if (std::memcmp(bytes, RarMarker, 7) != 0) {
        if (bytes[0] != 'M' || bytes[1] != 'Z')
            return ArchiveNotRecognised;
        start = FindArchiveMark(archive, 7, 0x1FFFF, RarMarker, 7);
        if (start < 0)
            return ArchiveNotRecognised;
    }
    TRarBlock block;
    block.start = start;
    // The first call reads the marker as a block, and the second steps over it to the archive
    // header.
    if (ReadRarBlockHeader(archive, block) != 0 || ReadRarBlockHeader(archive, block) != 0 ||
        block.type != RarArchiveHeader || block.headerSize < 7)
        return ArchiveNotRecognised;
    // Block headers encrypted with a password: the members are there, but
    // none of their headers can be read without it.
    if (block.flags & RarEncryptedHeaders) {
        ReportArchiveError(&archive, Westring("Error in RAR header"), archive.filePath, 0);
        return ArchiveNotRecognised;
    }
    for (;;) {
        // Reaching the end of the file is the normal end, even with no members.
        if (ReadRarBlockHeader(archive, block) != 0)
            return 0;
        // A header size of less than seven cannot hold the base header; a size of 0 with no data
        // would keep the walk on the same block forever.
        if (block.headerSize < 7) {
            ReportArchiveError(&archive, Westring("Error in RAR header"), archive.filePath, 0);
            return ArchiveNotRecognised;
        }
        if (block.type == RarFileHeader) {
            // Unlike the end of the file, this makes the whole archive unrecognised, whatever
            // members came before it.
            if (block.headerSize > 8192) {
                ReportArchiveError(&archive, Westring("Error in RAR header"), archive.filePath, 0);
                return ArchiveNotRecognised;
            }
            if (ReadArchiveBytes(archive, block.start + 7, bytes + 7, uint32_t(block.headerSize - 7))) {
                // Lets the next ReadRarBlockHeader take the high size half from the buffer; a
                // header that cannot be read gives no entry.
                block.bytesRead = block.headerSize;
                // The name follows the fixed part: 32 bytes, or 40 with the high halves of both
                // sizes at 32 and 36.
                const int fixed = (block.flags & RarLargeSizes) ? 40 : 32;
                if (block.headerSize >= fixed) {
                    TArchiveEntry* item = NewArchiveEntry(&archive);
                    if (!item)
                        return ArchiveNotRecognised;
                    item->packedSize = Le32(bytes + 7);
                    item->unpackedSize = Le32(bytes + 11);
                    if (block.flags & RarLargeSizes) {
                        item->packedSize |= uint64_t(Le32(bytes + 32)) << 32;
                        item->unpackedSize |= uint64_t(Le32(bytes + 36)) << 32;
                    }
                    // The name lies inside the header, whatever its size field says.
                    int nameSize = Le16(bytes + 26);
                    // Example: with a header of 50 bytes and a fixed part of 32, at most 18 name
                    // bytes are taken.
                    if (nameSize > block.headerSize - fixed)
                        nameSize = block.headerSize - fixed;
                    const unsigned char* field = bytes + fixed;
                    Westring name;
                    if (block.flags & RarUnicodeName) {
                        name = DecodeRarUnicodeName(field, nameSize);
                    } else {
                        std::string narrow(reinterpret_cast<const char*>(field), size_t(nameSize));
                        name = DecodeArchiveName(narrow.c_str(), ArchiveNameCodePage);
                    }
                    for (int i = 0; i < name.Length(); i++)
                        if (name[i] == '/')
                            name.SetAt(i, '\\');
                    item->time = TTimestamp::FromDosDateTime(bytes + 22, bytes + 20);
                    const unsigned host = bytes[15];
                    // The attribute word is used only for hosts numbered up to 2, masked with
                    // 0x36; members from other hosts get no attributes from it.
                    item->attributes = host <= 2 ? uint16_t(Le32(bytes + 28) & 0x36) : 0;
                    const bool isDirectory = (block.flags & RarDirectoryBits) == RarDirectoryBits;
                    if (isDirectory)
                        item->attributes |= FILE_ATTRIBUTE_DIRECTORY;
                    SetArchiveEntryPath(archive, item, name, isDirectory);
                    if (AddArchiveEntry(archive, item))
                        item->dotted = 0;
                }
            }
        }
        // Checked once per block, so that a walk over a long archive can be stopped; stopping
        // returns it as unrecognised.
        if (UserAbortState == UserAbortRequested)
            return ArchiveNotRecognised;
    }
}
