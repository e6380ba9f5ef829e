/*
 * Implements CDirScanner over FindFirstFileW and FindNextFileW. FindFirst opens a search under the
 * base directory, SkipToAccepted steps past items the attribute mask rejects, and FillEntry turns
 * the current find record into an entry, either in the scanner's inline record or in a newly
 * allocated one. findHandle and findData carry the search from FindFirst to each FindNext, and
 * FindNext without an open handle returns ERROR_INVALID_HANDLE.
 */
#include "base/io/DirScanner.h"

#include "base/strings/Str32.h"
#include "base/strings/Utf16String.h"

CDirScanner::CDirScanner(const Westring& baseDirectory)
    : baseDirectory(baseDirectory), attributeMask(0), lastError(0), findHandle(INVALID_HANDLE_VALUE), found(0),
      separateRecords(false) {
    // The inline record starts blank, with matchOffset -1 as FillRecord also sets it, so Record()
    // reads as an empty item before any search has filled it.
    entry* record = Record();
    record->size = 0;
    record->attributes = 0;
    record->time = TTimestamp();
    record->tagged = record->processed = record->sizeFromTree = 0;
    record->sortClass = 0;
    record->matchOffset = -1;
    record->treeNode = nullptr;
    record->matchLength = 0;
    record->name[0] = 0;
}

CDirScanner::~CDirScanner() {
    Close();
}

void CDirScanner::Close() {
    if (findHandle != INVALID_HANDLE_VALUE) {
        FindClose(findHandle);
        findHandle = INVALID_HANDLE_VALUE;
    }
}

// The tests run in order: directories-only rejects files, then virtual roots and unrequested
// hidden items are rejected, then directories pass only with ScanDirectories while files always
// pass. For example, mask 0x10 with a hidden directory (attributes 0x12) gives false, because
// ScanHidden is absent.
bool CDirScanner::AcceptsAttributes(DWORD mask, DWORD attributes) {
    bool isDirectory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if ((mask & ScanDirectoriesOnly) && !isDirectory)
        return false;
    if ((mask & ScanNoVirtualRoots) && (attributes & FILE_ATTRIBUTE_VIRTUAL))
        return false;
    if (!(mask & ScanHidden) && (attributes & FILE_ATTRIBUTE_HIDDEN))
        return false;
    if (mask & ScanDirectories)
        return true;
    return !isDirectory;
}

// A failed search call whose error reads 0 is still a failure: it must end the
// caller's loop, so it is reported as the nearest code callers expect.
static DWORD FailedCallError(DWORD fallback) {
    DWORD error = GetLastError();
    return error != 0 ? error : fallback;
}

// With haveCurrent the item FindFirstFileW already put in findData is tested first; otherwise the
// scanner steps once before testing, so FindNext never returns the same item twice.
DWORD CDirScanner::SkipToAccepted(bool haveCurrent) {
    if (!haveCurrent) {
        if (!FindNextFileW(findHandle, &findData))
            return FailedCallError(ERROR_NO_MORE_FILES);
    }
    while (!AcceptsAttributes(attributeMask, findData.dwFileAttributes)) {
        if (!FindNextFileW(findHandle, &findData))
            return FailedCallError(ERROR_NO_MORE_FILES);
    }
    return 0;
}

DWORD CDirScanner::FindFirst(const Westring& pattern, DWORD mask, entry** out) {
    // The separate-record bit is split off so that AcceptsAttributes sees only attribute bits.
    attributeMask = mask & ~ScanSeparateRecords;
    separateRecords = (mask & ScanSeparateRecords) != 0;
    // Releases the handle of an earlier search before findHandle is overwritten.
    Close();

    Westring searchPath = AddTrailingBackslash(baseDirectory);
    searchPath += pattern;
    Utf16String widePath(searchPath);
    findHandle = FindFirstFileW(widePath.Data(), &findData);
    if (findHandle == INVALID_HANDLE_VALUE) {
        lastError = FailedCallError(ERROR_FILE_NOT_FOUND);
        found = 0;
        return lastError;
    }
    // On a rejection or failure here the handle stays open; only found is cleared.
    lastError = SkipToAccepted(true);
    if (lastError != 0) {
        found = 0;
        return lastError;
    }
    lastError = FillEntry(findData, out);
    found = lastError == 0 ? 1 : 0;
    return lastError;
}

DWORD CDirScanner::FindNext(entry** out) {
    if (findHandle == INVALID_HANDLE_VALUE) {
        lastError = ERROR_INVALID_HANDLE;
        return lastError;
    }
    lastError = SkipToAccepted(false);
    if (lastError != 0)
        return lastError;
    lastError = FillEntry(findData, out);
    return lastError;
}

DWORD CDirScanner::Exists(const Westring& pattern, DWORD mask) {
    // The separate-record bit is removed, so nothing is allocated and the match lands in the
    // inline record.
    DWORD error = FindFirst(pattern, mask & ~ScanSeparateRecords);
    Close();
    return error;
}

namespace {

// Names are clipped to MaxNameUnits, the room the inline record reserves after head.name; a
// 600-unit name keeps 512 units plus the terminator.
int NameUnits(const Westring& name) {
    return name.Length() > CDirScanner::MaxNameUnits ? CDirScanner::MaxNameUnits : name.Length();
}

}  // namespace

void CDirScanner::FillRecord(const WIN32_FIND_DATAW& record, const Westring& name, entry* target) {
    const int length = NameUnits(name);
    bool isDirectory = (record.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Directories report size 0; for files the two 32-bit halves are joined, so high 1 and low 0
    // give 4294967296.
    target->size = isDirectory ? 0 : (uint64_t(record.nFileSizeHigh) << 32) | record.nFileSizeLow;
    // Only the low 16 attribute bits are kept, so FILE_ATTRIBUTE_VIRTUAL (0x10000) is not in the
    // record.
    target->attributes = uint16_t(record.dwFileAttributes & 0xFFFF);
    target->time = TTimestamp::FromFileTime(record.ftLastWriteTime);
    target->tagged = 0;
    target->processed = 0;
    target->sizeFromTree = 0;
    target->matchOffset = -1;
    target->matchLength = 0;
    char32_t* destination = target->name;
    Mem32Copy(destination, name.Data(), length);
    destination[length] = 0;
}

entry* CDirScanner::NewRecord(const WIN32_FIND_DATAW& record) {
    Westring name(record.cFileName);
    // The record is sized for the clipped length, so FillRecord's copy and terminator fit.
    entry* target = entry::Allocate(NameUnits(name));
    if (target != nullptr)
        FillRecord(record, name, target);
    return target;
}

DWORD CDirScanner::FillEntry(const WIN32_FIND_DATAW& record, entry** out) {
    entry* target;
    if (separateRecords) {
        target = NewRecord(record);
        if (!target)
            return ERROR_NOT_ENOUGH_MEMORY;
    } else {
        target = Record();
        // The inline record is overwritten on each call.
        FillRecord(record, Westring(record.cFileName), target);
    }
    if (out)
        *out = target;
    return 0;
}
