/*
 * Helpers shared by the archive readers: exact reads at an offset or at the sequential position, a
 * window that serves many small reads from one large read, a byte search for a mark, decoding of
 * stored name bytes, keeping of stored bytes that are not valid UTF-8, and the checks a path
 * passes before its entry joins the table.
 */
#include "archive/ArchiveReaderSupport.h"

#include <cstring>
#include <vector>

#include "app/settings/Config.h"
#include "base/strings/Str32.h"
#include "base/strings/Utf8Codec.h"

bool ReadArchiveBytes(CArchive& archive, int64_t offset, void* buffer, uint32_t n) {
    if (offset < 0)
        return false;
    // The position is set first, so the sequential read that follows leaves the position right
    // after the n bytes.
    archive.file->SetPosition(offset);
    return ReadArchiveBytes(archive, buffer, n);
}

bool ReadArchiveBytes(CArchive& archive, void* buffer, uint32_t n) {
    // Zero bytes succeed without touching the file; otherwise Read must return 0.
    if (n == 0)
        return true;
    return archive.file->Read(buffer, n) == 0;
}

CArchiveReadWindow::CArchiveReadWindow(CArchive& owner, uint32_t size)
    : archive(owner), start(0), filled(0), piece(size) {}

const unsigned char* CArchiveReadWindow::At(int64_t offset, uint32_t n) {
    if (offset < 0)
        return nullptr;
    // Cache hit when the whole range lies in the filled bytes: with start 1000 and 1 MiB filled,
    // At(2000, 30) returns bytes + 1000 with no read.
    if (offset >= start && uint64_t(offset - start) + n <= filled)
        return bytes.data() + (offset - start);
    // At least a piece is read, and n when a header is larger than a piece, so the n bytes always
    // fit in one read.
    uint32_t want = n > piece ? n : piece;
    if (bytes.size() < want)
        bytes.resize(want);
    uint32_t count = want;
    // A failed read that still delivered bytes is kept; only a failure with no bytes empties the
    // window.
    if (archive.file->ReadAt(offset, bytes.data(), count) != 0 && count == 0) {
        filled = 0;
        return nullptr;
    }
    start = offset;
    filled = count;
    // Near the end of the file the window keeps the short read, but a request for more than it
    // holds gets null.
    return count >= n ? bytes.data() : nullptr;
}

int64_t FindArchiveMark(CArchive& archive, int64_t from, int64_t last, const unsigned char* mark, int n) {
    CRandomFile* file = archive.file;
    // Every offset is tried in turn; NoByte ends the search at once. A match starting at `last`
    // still reads its bytes past `last`.
    for (int64_t at = from; at <= last; at++) {
        uint32_t first = file->ByteAt(at);
        if (first == CRandomFile::NoByte)
            return -1;
        if (first != mark[0])
            continue;
        int i = 1;
        while (i < n && file->ByteAt(at + i) == mark[i])
            i++;
        if (i == n)
            return at;
    }
    return -1;
}

UINT ArchiveNameCodePageNumber() {
    const int32_t page = Config.CodePage;
    // Settings 1252 give 1252; 0, a negative value or UTF-8 give 437.
    return page > 0 && page != int32_t(CP_UTF8) ? UINT(page) : 437;
}

Westring DecodeArchiveName(const char* bytes, TArchiveNameCoding) {
    Westring text;
    // Only when AssignUtf8 gives 0 are the bytes read in the code page.
    if (text.AssignUtf8(bytes) == 0) {
        text.AssignCodePage(bytes, ArchiveNameCodePageNumber());
        // A page the system cannot convert: each byte as its Latin-1
        // character, still one character per byte.
        if (text.IsEmpty() && bytes[0] != 0)
            text.AssignUtf8(bytes);
    }
    return text;
}

Westring DecodeArchiveNameInCodePage(const char* bytes, UINT codePage) {
    if (bytes[0] != 0) {
        // MB_ERR_INVALID_CHARS makes the count fail on bytes that are no text of the page; the
        // count includes the terminator, because the length is -1.
        const int units = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, -1, nullptr, 0);
        std::vector<WCHAR> wide(size_t(units > 0 ? units : 1));
        if (units > 0 && MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, -1, wide.data(), units) == units) {
            Westring text;
            text.AssignUtf16(wide.data());
            return text;
        }
    }
    return DecodeArchiveName(bytes, ArchiveNameCodePage);
}

void KeepStoredArchivePath(CArchive& archive, TArchiveEntry* item, const char* bytes) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    const size_t n = std::strlen(bytes);
    Westring stored;
    bool plain = true;
    for (size_t i = 0; i < n;) {
        TUtf8Step step = DecodeUtf8Step(p + i, n - i);
        if (step.valid && step.code != 0) {
            stored.AppendChar(step.code == '/' ? char32_t('\\') : step.code);
            i += size_t(step.length);
        } else {
            // An invalid or zero byte becomes U+DC00 plus the byte: 0x81 becomes U+DC81, and the
            // path is no longer plain.
            stored.AppendChar(char32_t(0xDC00 + p[i]));
            plain = false;
            i++;
        }
    }
    // A leading ".\" is kept in the entry's dotted flag, which puts it back.
    while (stored.Length() > 2 && stored[0] == '.' && stored[1] == '\\')
        stored = stored.Mid(2, 0);
    // A stored path is kept only when some byte was not valid UTF-8; otherwise the shown name is
    // what the archiver is given.
    if (!plain)
        item->storedPath = StoreArchiveWideName(&archive, stored.Data());
}

Westring ArchiverMemberPath(CArchive* archive, const Westring& directory, const Westring& name) {
    const TArchiveEntry* member = ArchiveFindEntry(archive, directory, name);
    if (member != nullptr && member->storedPath != nullptr)
        return Westring(member->storedPath);
    return directory.IsEmpty() ? name : directory + Westring("\\") + name;
}

void SetArchiveEntryPath(CArchive& archive, TArchiveEntry* item, const Westring& path, bool asDirectory) {
    if (asDirectory) {
        item->directory = StoreArchiveWideName(&archive, RemoveTrailingBackslash(path).Data());
        return;
    }
    // "a\b\c.txt" becomes directory "a\b" and name "c.txt".
    int slash = path.FindLast('\\');
    if (slash < 0) {
        item->name = StoreArchiveWideName(&archive, path.Data());
        return;
    }
    item->directory = StoreArchiveWideName(&archive, path.Left(slash).Data());
    item->name = StoreArchiveWideName(&archive, path.Data() + slash + 1);
}

namespace {

bool IsParentComponent(const char32_t* p, int n) {
    return n == 2 && p[0] == '.' && p[1] == '.';
}

// The directory path without a drive prefix, leading or doubled backslashes
// and "." components; false when a component is "..".
bool MakeSafeDirectory(const char32_t* path, Westring& safe) {
    // A drive prefix such as "C:" is dropped, so "C:\x\.\y" becomes "x\y".
    if (path[0] != 0 && path[1] == ':')
        path += 2;
    safe.Clear();
    while (*path) {
        const char32_t* end = Str32FindChar(path, '\\');
        int n = end ? int(end - path) : Str32Length(path);
        if (IsParentComponent(path, n))
            return false;
        bool dot = n == 1 && path[0] == '.';
        if (n > 0 && !dot) {
            if (!safe.IsEmpty())
                safe.AppendChar('\\');
            Westring part;
            part.Assign(path, n);
            safe += part;
        }
        path += n;
        if (*path == '\\')
            path++;
    }
    return true;
}

}  // namespace

bool AddArchiveEntry(CArchive& archive, TArchiveEntry* item) {
    NormalizeArchiveEntryPath(&archive, item);
    // Checked after normalising: a name holding a backslash, or a name that is "." or "..", could
    // leave the entry's directory.
    if (Str32FindChar(item->name, '\\') || Str32Compare(item->name, U"..") == 0 || Str32Compare(item->name, U".") == 0)
        return false;
    Westring safe;
    if (!MakeSafeDirectory(item->directory, safe))
        return false;
    // The directory is stored again only when cleaning changed it.
    if (Str32Compare(safe.Data(), item->directory) != 0)
        item->directory = StoreArchiveWideName(&archive, safe.Data());
    archive.entries.Add(item);
    archive.memberCount = uint32_t(archive.entries.Count());
    return true;
}
