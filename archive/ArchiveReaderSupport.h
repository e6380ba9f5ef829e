// What the archive readers share: little-endian fields, reads at an offset,
// the search for an archive behind a self-extracting program, and the one
// way a member's path becomes a directory path and a name in the table.
#pragma once

#include <cstdint>
#include <vector>

#include "app/panels/PanelArchive.h"

inline uint16_t Le16(const unsigned char* p) {
    return uint16_t(p[0] | p[1] << 8);
}
inline uint32_t Le32(const unsigned char* p) {
    return uint32_t(Le16(p)) | uint32_t(Le16(p + 2)) << 16;
}
inline uint64_t Le64(const unsigned char* p) {
    return uint64_t(Le32(p)) | uint64_t(Le32(p + 4)) << 32;
}

// Exactly n bytes at the offset into the buffer; the file's sequential
// position ends after them.
bool ReadArchiveBytes(CArchive& archive, int64_t offset, void* buffer, uint32_t n);
// Exactly n bytes at the sequential position, which advances.
bool ReadArchiveBytes(CArchive& archive, void* buffer, uint32_t n);

// Reads a stretch of the archive in large pieces and hands out pointers into
// them, so that a reader walking many small headers in file order makes one
// read of the file per piece instead of one or two per header.
class CArchiveReadWindow {
public:
    explicit CArchiveReadWindow(CArchive& archive, uint32_t piece = 1u << 20);
    // The n bytes at the offset, valid until the next call; null when the
    // file holds fewer.
    const unsigned char* At(int64_t offset, uint32_t n);

private:
    CArchive& archive;
    std::vector<unsigned char> bytes;
    int64_t start;
    uint32_t filled;
    uint32_t piece;
};

// The first offset from `from` up to `last` (the mark's first byte) where the
// mark stands in the file; -1 when it is not there.
int64_t FindArchiveMark(CArchive& archive, int64_t from, int64_t last, const unsigned char* mark, int n);

// How the bytes of a stored name are meant: UTF-8 (tar, zip names flagged
// so), or an 8-bit code page (the older formats, zip names not flagged).
enum TArchiveNameCoding { ArchiveNameCodePage, ArchiveNameUtf8 };

// The 8-bit code page of stored names: the one the settings name, else 437,
// the zip format's own (never the console's, which is UTF-8 here).
UINT ArchiveNameCodePageNumber();

// The wide form of stored name bytes, whichever the coding: valid UTF-8 is
// read as such (archivers on this system store names so, flagged or not);
// other bytes are read in the 8-bit code page, so that every name is
// readable and two different names stay different.
Westring DecodeArchiveName(const char* bytes, TArchiveNameCoding coding);

// Name bytes of an archive that says which code page they are in (an LHA
// header can): read in that page; where the system cannot read that page,
// or the bytes are no text of it, as DecodeArchiveName reads them.
Westring DecodeArchiveNameInCodePage(const char* bytes, UINT codePage);

// Keeps the stored bytes of the entry's path beside the name shown
// (TArchiveEntry::storedPath) when they are not valid UTF-8: each byte
// outside valid UTF-8 as U+DC00 + the byte (U+DC80 to U+DCFF).
void KeepStoredArchivePath(CArchive& archive, TArchiveEntry* item, const char* bytes);

// The path to give the archiver for a member: its stored form where it has
// one, else the path shown.
Westring ArchiverMemberPath(CArchive* archive, const Westring& directory, const Westring& name);

// Splits a path with backslashes at its last one into the entry's directory
// path and name (the whole is the name without one). With `asDirectory` the
// whole path (without a trailing backslash) is the directory path and the
// name is empty.
void SetArchiveEntryPath(CArchive& archive, TArchiveEntry* item, const Westring& path, bool asDirectory);

// Normalises the entry's path, makes it safe to join to a folder, and adds it
// to the table with the progress counter; a member whose path climbs out
// with ".." is left out. False when it was left out.
bool AddArchiveEntry(CArchive& archive, TArchiveEntry* item);
