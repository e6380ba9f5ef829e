#include "fileops/FileContainsText.h"

#include "base/io/TextFile.h"
#include "base/mask/MaskExpression.h"
#include "base/strings/ConsoleCodePage.h"
#include "base/strings/Estring.h"
#include "base/strings/Utf16String.h"
#include "fileops/find/SearchFileForText.h"

uint32_t FindCodePage = 0;

namespace {

// The search in a file opened (or not: `error`) by one of the two roads.
int64_t SearchOpened(CTextFile& file, DWORD error, const Westring& text, bool caseSensitive, bool wholeWords) {
    // A FIFO, a socket or a device holds no text to test: it is passed by.
    if (error == ERROR_BAD_FILE_TYPE)
        return FileTextNotFound;
    if (error != 0)
        return FileTextUnreadable;
    if (text.IsEmpty())
        return FileTextNotFound;
    int64_t result;
    switch (file.Encoding()) {
    case CTextFile::EncodingUnknown:
        // Nothing to tell the encoding by (an empty file among others): no
        // text can be in it.
        return FileTextNotFound;
    case CTextFile::EncodingCodePage: {
        // The page the detection gave the file, unless the search names one.
        const uint32_t codePage = EightBitCodePageFor(FindCodePage != 0 ? FindCodePage : file.CodePage());
        // A text the code page cannot spell at all is in no file of it (and
        // the byte search would answer that as a break).
        if (Estring(text, codePage).IsEmpty())
            return FileTextNotFound;
        result = SearchFileForText(file, 0, text, false, caseSensitive, wholeWords, codePage);
        break;
    }
    default: result = file.Find(text, -1, caseSensitive, wholeWords, false, SearchBreakRequested); break;
    }
    // With the encoding known and the text not empty, both searches answer -1
    // only for a break; anything else negative is "not there".
    if (result == -1)
        return FileTextBroken;
    return result < 0 ? FileTextNotFound : result;
}

}  // namespace

int64_t FileContainsText(const Westring& path, const Westring& text, bool caseSensitive, bool wholeWords) {
    CTextFile file;
    DWORD error = file.Open(path, StdFile::ModeRead, StdFile::ShareReadWrite);
    return SearchOpened(file, error, text, caseSensitive, wholeWords);
}

int64_t FileContainsTextAt(HANDLE folder, const Westring& name, const Westring& path, const Westring& text,
                           bool caseSensitive, bool wholeWords) {
    Utf16String wide(name);
    FOLDER_ITEM item;
    if (!GetFolderItemW(folder, wide.Data(), &item))
        return FileTextUnreadable;
    if ((item.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return FileContainsText(path, text, caseSensitive, wholeWords);
    if (item.special)
        return FileTextNotFound;
    HANDLE handle = OpenFileAtW(folder, wide.Data());
    CTextFile file;
    DWORD error = handle == INVALID_HANDLE_VALUE ? GetLastError() : file.Open(handle, path);
    return SearchOpened(file, error, text, caseSensitive, wholeWords);
}

void InstallMaskTextSearch() {
    MaskTextSearch = FileContainsText;
}
