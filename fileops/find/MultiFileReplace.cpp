/*
 * Replaces the last search text with a new text in every file the find listed, writing each result
 * to a new file that takes the original's place. MultiFileReplace asks for the replacement and a
 * confirmation, then copies each listed entry out of FoundList under finder.listLock and passes
 * the files to ReplaceInFile. ReplaceInFile checks that the name still holds the same plain file,
 * unchanged since the listing, then streams it through ReplaceTextInFile into a CHandleSink on the
 * replacing file's handle. ReplaceTextInFile alternates CopyRange over the unmatched bytes with
 * the replacement, spelt by EncodeForTextFile in the file's own encoding.
 */
#include "fileops/find/MultiFileReplace.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "app/settings/Colours.h"
#include "app/settings/Config.h"
#include "app/settings/FieldKinds.h"
#include "app/settings/ReplacingFile.h"
#include "base/os/FolderWalk.h"
#include "base/os/PathDisplay.h"
#include "base/strings/ConsoleCodePage.h"
#include "base/strings/Estring.h"
#include "base/strings/Utf16String.h"
#include "console/KeyCodes.h"
#include "console/ScreenSize.h"
#include "fileops/FileContainsText.h"
#include "fileops/FileErrors.h"
#include "fileops/find/FFEntryStore.h"
#include "fileops/find/FileFinder.h"
#include "fileops/find/SearchFileForText.h"
#include "platform/win32.h"
#include "ui/Dialog.h"
#include "ui/MessageBox.h"

namespace {

// Size of CopyRange's stack buffer; a longer range is copied in several reads.
const int CopyStep = 4096;

// Emits the low `bytes` bytes of `unit`, most significant first when bigEndian: unit 0x00E9 as 2
// bytes gives 00 E9 big-endian and E9 00 little-endian.
void AppendUnit(std::string& out, uint32_t unit, int bytes, bool bigEndian) {
    for (int i = 0; i < bytes; i++) {
        const int shift = 8 * (bigEndian ? bytes - 1 - i : i);
        out.push_back(static_cast<char>((unit >> shift) & 0xFF));
    }
}

// Copies the bytes [from, to) of the file to the sink through a buffer of
// at most CopyStep bytes.
int CopyRange(CTextFile& file, int64_t from, int64_t to, IReplaceSink& sink) {
    char buffer[CopyStep];
    while (from < to) {
        uint32_t n = static_cast<uint32_t>(to - from < CopyStep ? to - from : CopyStep);
        uint32_t got = n;
        // A short read is treated as a read error, because the range is expected to exist in full.
        // Copying 0..10000 reads 4096, 4096, then 1808 bytes.
        if (file.ReadAt(from, buffer, got) != 0 || got != n)
            return ReplaceReadError;
        if (!sink.Write(buffer, got))
            return ReplaceWriteError;
        from += got;
    }
    return ReplaceDone;
}

// Writes every byte to the handle, looping over partial writes, and keeps the system code of a
// failure for ReplaceInFile to report.
class CHandleSink : public IReplaceSink {
public:
    explicit CHandleSink(HANDLE handle) : handle(handle), error(0) {}
    bool Write(const void* bytes, uint32_t n) override {
        while (n > 0) {
            DWORD written = 0;
            if (!WriteFile(handle, bytes, n, &written, nullptr) || written == 0) {
                error = GetLastError();
                // A failure that left no last error still gets a nonzero code, so the caller does
                // not take the failed write for success and go on to Replace.
                if (error == 0)
                    error = ERROR_WRITE_FAULT;
                return false;
            }
            bytes = static_cast<const char*>(bytes) + written;
            n -= written;
        }
        return true;
    }
    HANDLE handle;
    DWORD error;
};

void ReportError(DWORD code, const Westring& path) {
    ShowMessageBox(DescribeFileError(static_cast<int>(code)).text, path, MessageBoxOk);
}

const char* const LinkSkippedText = "A link is not followed; skipped";
const char* const ChangedSkippedText = "File changed since the search; left alone";

void ReportSkipped(const char* text, const Westring& path) {
    ShowMessageBox(Westring(text), path, MessageBoxOk);
}

}  // namespace

// Spells text as bytes for a file's encoding: UTF-32 gives one 4-byte unit per character, UTF-16
// gives 2-byte units, a code page gives its 8-bit page (codePage, or the text page when 0), and
// any other encoding gives Estring's own conversion.
std::string EncodeForTextFile(const Westring& text, int encoding, uint32_t codePage) {
    std::string out;
    switch (encoding) {
    case CTextFile::EncodingUtf32LE:
    case CTextFile::EncodingUtf32BE:
        for (int i = 0; i < text.Length(); i++)
            AppendUnit(out, text[i], 4, encoding == CTextFile::EncodingUtf32BE);
        break;
    case CTextFile::EncodingUtf16LE:
    case CTextFile::EncodingUtf16BE: {
        const bool big = encoding == CTextFile::EncodingUtf16BE;
        for (int i = 0; i < text.Length(); i++) {
            uint32_t c = text[i];
            // Characters above the 16-bit range become a surrogate pair. For U+1F600, c becomes
            // 0xF600, so the high unit is 0xD800+0x3D = 0xD83D and the low unit is 0xDC00+0x200 =
            // 0xDE00.
            if (c >= 0x10000 && c <= 0x10FFFF) {
                c -= 0x10000;
                AppendUnit(out, 0xD800 + (c >> 10), 2, big);
                AppendUnit(out, 0xDC00 + (c & 0x3FF), 2, big);
            } else {
                AppendUnit(out, c, 2, big);
            }
        }
        break;
    }
    case CTextFile::EncodingCodePage: {
        Estring bytes(text, EightBitCodePageFor(codePage != 0 ? codePage : GetTextCodePage()));
        out.assign(bytes.Data(), static_cast<size_t>(bytes.Length()));
        break;
    }
    default: {
        Estring bytes(text);
        out.assign(bytes.Data(), static_cast<size_t>(bytes.Length()));
        break;
    }
    }
    return out;
}

// Searches by bytes for code-page or unknown files and by characters for the others. For each
// match it copies the bytes since the last match, writes the replacement and counts it, then
// copies the tail. It returns ReplaceStopped when the search was broken off.
int ReplaceTextInFile(CTextFile& file, const Westring& text, const Westring& replacement, bool caseSensitive,
                      bool wholeWord, uint32_t codePage, IReplaceSink& sink, int& count) {
    const int encoding = file.Encoding();
    const bool bytes = encoding == CTextFile::EncodingCodePage || encoding == CTextFile::EncodingUnknown;
    // The page the detection gave an 8-bit file (never UTF-8).
    codePage = EightBitCodePageFor(codePage != 0 ? codePage : file.CodePage());
    // The replacement is spelt in the file's encoding. patternBytes, the search text's length in
    // the 8-bit page, is the match length in a byte file: "abc" found at 100 ends at 103.
    const std::string spelt = EncodeForTextFile(replacement, encoding, codePage);
    const int64_t patternBytes =
        static_cast<int64_t>(EncodeForTextFile(text, CTextFile::EncodingCodePage, codePage).size());
    const int64_t size = file.KnownSize();
    int64_t copied = 0;
    int64_t position = bytes ? 0 : -1;
    for (;;) {
        // An empty text, or one that spells to no bytes, has nothing to match, so the whole file
        // is copied unchanged. This also avoids looping at one position.
        if (text.IsEmpty() || (bytes && patternBytes == 0))
            break;
        int64_t at = bytes ? SearchFileForText(file, position, text, false, caseSensitive, wholeWord, codePage)
                           : file.Find(text, position, caseSensitive, wholeWord, false, SearchBreakRequested);
        // -1 is taken as the search being stopped; any other negative value means no further
        // match.
        if (at == -1)
            return ReplaceStopped;
        if (at < 0)
            break;
        // The match's own length in bytes: a case-insensitive match may be
        // spelt with other bytes than the text.
        int64_t end;
        if (bytes) {
            end = at + patternBytes;
        } else {
            // The match position and CharPosition are used as byte offsets, since CopyRange reads
            // bytes between them.
            file.SetCharPosition(at);
            for (int i = 0; i < text.Length(); i++)
                file.ReadChar();
            end = file.CharPosition();
        }
        int result = CopyRange(file, copied, at, sink);
        if (result != ReplaceDone)
            return result;
        if (!spelt.empty() && !sink.Write(spelt.data(), static_cast<uint32_t>(spelt.size())))
            return ReplaceWriteError;
        count++;
        // The next search starts after this match, so matches never overlap and replaced text is
        // never searched again.
        copied = end;
        position = end;
        // A match that ends where it began would be found again forever.
        if (end <= at)
            break;
    }
    return CopyRange(file, copied, size, sink);
}

// Returns true only when the rewritten file has taken the original's place; only then is `count`
// raised by the matches made. Every other failure is reported in a message box, except a stop,
// which sets *stopped.
bool ReplaceInFile(FileFinder& finder, const Westring& path, const entry& listed, const TFileIdentity* listedIn,
                   const Westring& replacement, int& count, bool* stopped) {
    (void)finder;
    // The file is looked at in its folder, opened once, with no link
    // followed: the replace writes only the plain file the search found,
    // never through a link (found as one, or put in its place since), and
    // leaves a file that changed since the search alone.
    CFolderWalk folder;
    const Westring name = ExtractFileName(path);
    TFolderItem now;
    // With listedIn given, ERROR_FOLDER_ITEM_CHANGED means the folder is no longer the one the
    // file was listed in.
    DWORD error = folder.OpenRoot(ExtractDirectory(path), listedIn);
    if (error == ERROR_FOLDER_ITEM_CHANGED) {
        ReportSkipped(ChangedSkippedText, path);
        return false;
    }
    if (error == 0)
        error = folder.Examine(name, now);
    if (error != 0) {
        ReportError(error, path);
        return false;
    }
    if (now.IsLink() || (listed.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        ReportSkipped(LinkSkippedText, path);
        return false;
    }
    // Size and last-write time must equal those in the listing, or the file is treated as changed
    // since the search.
    if (now.IsFolder() || now.special || now.size != listed.size ||
        TTimestamp::FromFileTime(now.lastWrite) != listed.time) {
        ReportSkipped(ChangedSkippedText, path);
        return false;
    }
    // A read-only file is not rewritten, whatever the system would let the
    // replacing rename do with it.
    if ((now.attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        ReportError(ERROR_ACCESS_DENIED, path);
        return false;
    }
    // The file is opened by name relative to the folder handle examined above;
    // ERROR_STOPPED_ON_SYMLINK means a link now stands there.
    HANDLE opened = OpenFileAtW(folder.Handle(), Utf16String(name).Data());
    if (opened == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        if (error == ERROR_STOPPED_ON_SYMLINK)
            ReportSkipped(LinkSkippedText, path);
        else
            ReportError(error, path);
        return false;
    }
    TFileIdentity read;
    error = GetHandleIdentity(opened, read);
    // The opened file must be the one examined, which catches the name being swapped between
    // Examine and the open.
    if (error == 0 && read != now.identity) {
        CloseHandle(opened);
        ReportSkipped(ChangedSkippedText, path);
        return false;
    }
    CTextFile file;
    if (error == 0)
        error = file.Open(opened, path);
    else
        CloseHandle(opened);
    // The text goes to a new file beside the one read, in the folder opened
    // above, which takes its place only while the name still holds the file
    // that was read.
    CReplacingFile replacing(path);
    if (error == 0)
        error = replacing.Examine(folder, &now.identity);
    if (error == 0)
        error = replacing.Open();
    if (error != 0) {
        if (error == ERROR_FOLDER_ITEM_CHANGED)
            ReportSkipped(ChangedSkippedText, path);
        else
            ReportError(error, path);
        return false;
    }
    // The handle is taken out of the replacing file and closed below.
    HANDLE handle = replacing.TakeHandle();
    CHandleSink sink(handle);
    int made = 0;
    int result = ReplaceTextInFile(file, LastFindText, replacement, Config.FFCase != 0, Config.FFWholeWord != 0,
                                   FindCodePage, sink, made);
    if (result == ReplaceReadError)
        error = file.FileError() != 0 ? file.FileError() : ERROR_READ_FAULT;
    else if (result == ReplaceWriteError)
        error = sink.error;
    // A failed close counts only when everything else succeeded, so an earlier error is the one
    // reported.
    if (!CloseHandle(handle) && error == 0 && result == ReplaceDone)
        error = GetLastError();
    file.Close();
    // On a stop Replace is never called, so the original is left as it was and `count` is
    // unchanged.
    if (result == ReplaceStopped) {
        if (stopped != nullptr)
            *stopped = true;
        return false;  // the replacing file removes the temporary file
    }
    if (error == 0)
        error = replacing.Replace();
    if (error == ERROR_FOLDER_ITEM_CHANGED) {
        ReportSkipped(ChangedSkippedText, path);
        return false;
    }
    if (error != 0) {
        ReportError(error, path);
        return false;
    }
    count += made;
    return true;
}

namespace {

// The box that asks for the replacement; false on Esc.
bool AskReplacement(Westring& replacement) {
    const uint8_t colour = ColourOf(ColourMessages);
    Dialog dialog(-1, -3, 60, 8, colour);
    dialog.WriteCentred(-1, "Multi-file search & replace", colour);
    dialog.WriteText(1, 2, "Replace with:", colour);
    dialog.AddStringField(1, 3, 1, replacement, 56, -1, FieldKindFindText);
    dialog.AddOkCancelButtons(-1, -1, 1);
    const int code = dialog.Run();
    if (code != KEY_ENTER)
        return false;
    // The field is committed only on Enter.
    dialog.CommitAll();
    return true;
}

// Keeps at most room-2 characters so the two quotes still fit: room 56 shows 54 characters.
Westring Quoted(const Westring& text, int room) {
    return Westring("\"") + text.Left(room - 2) + Westring("\"");
}

// 'y' to go on, 'c' to ask for the replacement again, 27 to end.
int ConfirmReplace(const Westring& replacement, int files) {
    const uint8_t colour = ColourOf(ColourErrors);
    // Width is the search text's length plus 6 when that is at least 60, else 60. It is widened
    // for the replacement and capped at ScreenColumns-3: a 70-character text gives 76.
    int width = LastFindText.Length() + 6 >= 54 + 6 ? LastFindText.Length() + 6 : 60;
    if (replacement.Length() + 6 > width)
        width = replacement.Length() + 6;
    if (width > ScreenColumns - 3)
        width = ScreenColumns - 3;
    Dialog dialog(-1, -3, width, 9, colour);
    const int inner = dialog.ClientWidth();
    dialog.WriteCentred(0, "Are you sure you want to replace", colour);
    dialog.WriteWideCentred(1, Quoted(LastFindText, inner), colour);
    dialog.WriteCentred(2, "with", colour);
    dialog.WriteWideCentred(3, Quoted(replacement, inner), colour);
    char line[48];
    snprintf(line, sizeof line, "in %d file%s", files, files == 1 ? "" : "s");
    dialog.WriteCentred(4, line, colour);
    static const TButtonDef buttons[] = {{KEY_ENTER, "_OK"}, {'c', "Cancel"}, {0, nullptr}};
    dialog.AddButtonRow(-1, -1, 1, buttons);
    const int code = dialog.Run();
    // The Cancel button returns 'c', which asks for the replacement again; Esc or any other key
    // ends.
    return code == KEY_ENTER ? 'y' : code == 'c' ? 'c' : KEY_ESC;
}

}  // namespace

void MultiFileReplace(FileFinder& finder) {
    Westring replacement;
    int files;
    {
        finder.listLock.Lock();
        // The count is taken once; later files added to the list are not visited.
        files = FoundList.Count();
        finder.listLock.Unlock();
    }
    for (;;) {
        if (!AskReplacement(replacement))
            return;
        // After 'c' the box opens again showing the replacement typed before.
        const int answer = ConfirmReplace(replacement, files);
        if (answer == KEY_ESC)
            return;
        if (answer == 'y')
            break;
    }
    const uint8_t colour = ColourOf(ColourMessages);
    int count = 0;
    int processed = 0;
    {
        Dialog progress(-1, -3, 60, 6, colour);
        progress.WriteCentred(-1, " Search & Replace ", colour);
        progress.WriteText(1, 1, "Processing", colour);
        for (int i = 0; i < files; i++) {
            Westring path;
            entry listed;
            TFileIdentity folder;
            bool folderKnown = false;
            {
                finder.listLock.Lock();
                const entry* found = FoundList.At(i);
                path = Westring(found->name);
                // Only the fields before the name are copied, and the folder identity is copied
                // too, so the lock is released before any file work.
                memcpy(static_cast<void*>(&listed), found, offsetof(entry, name));
                listed.name[0] = 0;
                const TFileIdentity* in = FFEntryStore::FoundIn(found);
                folderKnown = in != nullptr;
                if (in != nullptr)
                    folder = *in;
                finder.listLock.Unlock();
            }
            // 0x10 is the directory attribute: folders in the found list are passed by.
            if (listed.attributes & 0x10)
                continue;
            progress.WriteWide(1, 2, ShortenedPathForDisplay(path, 56).Pad(56), colour);
            // A file that cannot be rewritten was reported with its reason;
            // the others still get the replacement. Only a break stops.
            bool stopped = false;
            if (ReplaceInFile(finder, path, listed, folderKnown ? &folder : nullptr, replacement, count, &stopped))
                processed++;
            else if (stopped)
                break;
        }
    }
    char line[96];
    snprintf(line, sizeof line, "Replaced %d occurances in %d files", count, processed);
    ShowMessageBox(Westring(line), Westring(), MessageBoxOk | MessageBoxNormal);
}
