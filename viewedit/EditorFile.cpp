// Loading a file into the editor's lines and writing it back in its format,
// changing the format of an open file, Save As, and the per-file state kept
// between editing runs.
#include "viewedit/Editor.h"

#include "app/settings/Colours.h"
#include "app/settings/FieldKinds.h"
#include "app/settings/ReplacingFile.h"
#include "base/os/SystemPathText.h"
#include "base/os/Links.h"
#include "base/os/SystemError.h"
#include "base/strings/ConsoleCodePage.h"
#include "base/strings/Utf16String.h"
#include "ui/Dialog.h"
#include "ui/EscapePoll.h"
#include "ui/MessageBox.h"
#include "ui/ProgressIndicatorThread.h"
#include "viewedit/CheckedCopy.h"
#include "viewedit/UnsavableCharacters.h"
#include "viewedit/ViewerSearchState.h"

namespace {

// Lines read between two looks for a pressed Esc.
const int EscapePollLines = 256;

// One pass over every line of the file, read in large pieces.
struct TSequentialPass {
    explicit TSequentialPass(CTextFile& file) : file(file) { file.SetSequential(true); }
    ~TSequentialPass() { file.SetSequential(false); }
    CTextFile& file;
};

}  // namespace

bool QVEditor::LoadFile(CTextFile& file, bool forceFormat, int startOffset, int highlightLength) {
    cursorIndex = topLine = cursorRow = cursorX = 0;
    lines.RemoveAll();
    HISTREC* record = nullptr;
    bool detectedUtf8 = false;
    std::unique_ptr<FileReadProgress> progress;
    TProgressBytes done(0), total(0);
    loadIdentity = TFileIdentity();
    loadTarget = Westring();
    if (file.IsOpen()) {
        const Westring through = FinalLinkTarget(path);
        if (!through.EqualsExact(path))
            loadTarget = through;
        TTimestamp time;
        if (file.GetModifyTime(time) == 0)
            loadTime = time;
        loadSize = file.KnownSize();
        GetHandleIdentity(file.Handle(), loadIdentity);
        // The editor's code page is an 8-bit one; UTF-8 is an encoding. A
        // file the detection found not to be UTF-8 keeps the fallback page
        // it was given.
        const UINT textPage = ViewerCodePage != 0 ? ViewerCodePage : GetTextCodePage();
        if (textPage != CP_UTF8)
            file.SetCodePage(textPage);
        else if (file.CodePage() == CP_UTF8)
            file.SetCodePage(GetFallbackCodePage());
        // Every byte read comes back on save, malformed UTF-8 included.
        file.SetKeepBytes(true);
        record = FileStatusStore.FindRecord(path);
        // Undo records and bookmarks describe the text they were made on: a
        // file changed since then makes them meaningless.
        if (record && record->fileSize >= 0 && (record->fileSize != loadSize || record->fileTime != loadTime)) {
            record->undo.FreeAll();
            record->redo.FreeAll();
            for (TBookmark& mark : record->bookmarks)
                mark = {-1, 0};
        }
        if (record && startOffset < 0 && record->viewerPosition >= 0)
            startOffset = record->viewerPosition > 0x7FFFFFFF ? 0x7FFFFFFF : int(record->viewerPosition);
        if (forceFormat) {
            file.SetByteOrderMark(byteOrderMark != 0);
            file.SetEncoding(encoding);
            file.SetCodePage(UINT(codePage));
        } else if (record && record->encoding != CTextFile::EncodingUnknown) {
            file.SetEncoding(record->encoding);
            if (record->codePage > 0)
                file.SetCodePage(UINT(record->codePage));
            byteOrderMark = file.HasByteOrderMark() ? 1 : 0;
            encoding = record->encoding;
            codePage = int32_t(file.CodePage());
        } else {
            codePage = int32_t(file.CodePage());
            byteOrderMark = file.HasByteOrderMark() ? 1 : 0;
            encoding = file.Encoding();
            detectedUtf8 = encoding == CTextFile::EncodingUtf8 && !file.HasByteOrderMark();
            if (encoding == CTextFile::EncodingUnknown) {
                encoding = CTextFile::EncodingCodePage;
                file.SetEncoding(encoding);
            }
        }
        total = file.KnownSize();
        progress.reset(new FileReadProgress(&done, &total, "Reading File"));
        pool.Reset();
    }
    HoldLoadFolder(loadTarget.IsEmpty() ? path : loadTarget);
    modified = 0;
    bool placed = startOffset < 0;
    int placedIndex = 0;
    if (file.IsOpen()) {
        file.SetCharPosition(0);
        TSequentialPass pass(file);
        bool lastEnded = false;
        for (int count = 0;; count++) {
            int64_t lineStart = file.CharPosition();
            int64_t length = 0;
            const char32_t* text = file.ReadLine(length);
            if (!text)
                break;
            if (length > 0x7FFFFFF0 || !lines.AddLine(text, uint32_t(file.LastLineEnd()), int(length))) {
                progress.reset();
                ShowMessageBox(Westring("out of memory"), Westring("error"), 0);
                return false;
            }
            lastEnded = file.MoreFollows();
            done = file.CharPosition();
            if (!placed && startOffset < file.CharPosition()) {
                placed = true;
                topLine = lines.Count() - 1;
                int64_t index = startOffset - lineStart;
                placedIndex = index < 0 ? 0 : index > length ? int(length) : int(index);
                int end = placedIndex + (highlightLength > 0 ? highlightLength : 0);
                block = {topLine, placedIndex,
                         topLine, end > length ? int(length) : end,
                         0,       uint8_t(highlightLength > 0 ? 1 : 0)};
            }
            if (count % EscapePollLines == EscapePollLines - 1 && PollEscapeKey()) {
                progress.reset();
                return false;
            }
        }
        // Text found to be UTF-8 by what was looked at, which turns out
        // not to be further on, is read again whole in the 8-bit page: no
        // file is shown part in one encoding and part in another.
        if (!forceFormat && detectedUtf8 && file.BadSequences() > 0) {
            progress.reset();
            encoding = CTextFile::EncodingCodePage;
            codePage = int32_t(GetFallbackCodePage());
            byteOrderMark = 0;
            return LoadFile(file, true, startOffset, highlightLength);
        }
        lineEndMode = file.FileLineEnd();
        if (lineEndMode > CTextFile::LineEndMixed)
            lineEndMode = CTextFile::LineEndCrLf;
        // A file without a line end yet takes the system's.
        if (lines.Count() <= 1 && !lastEnded)
            lineEndMode = CTextFile::NewTextLineEnd();
        if (lines.Count() == 0 || lastEnded)
            lines.AddLine(U"", CTextFile::LineEndNone);
        else
            lines.At(lines.Count() - 1)->lineEnd = CTextFile::LineEndNone;
    }
    const bool hasStart = startOffset >= 0 && placed;
    if (record) {
        undoStack = record->undo;
        redoStack = record->redo;
        MarkSaved();
        for (int i = 0; i < HISTREC::BookmarkCount; i++)
            bookmarks[i] = record->bookmarks[i];
        if (!hasStart) {
            topLine = record->topLine;
            cursorRow = record->cursorRow;
            cursorX = record->cursorX;
            scroll = record->horizontalScroll;
        } else if (highlightLength <= 0) {
            int row = record->topLine + record->cursorRow - topLine;
            cursorRow = row < 0 ? 0 : row > rows - 3 ? rows - 3 : row;
        }
    } else {
        MarkSaved();
    }
    if (lines.Count() == 0)
        lines.AddLine(U"", CTextFile::LineEndNone);
    const int last = lines.Count() - 1;
    if (topLine < 0)
        topLine = 0;
    if (cursorRow < 0)
        cursorRow = 0;
    if (scroll < 0)
        scroll = 0;
    if (topLine + cursorRow > last) {
        topLine = last - rows + 3 > 0 ? last - rows + 3 : 0;
        cursorRow = last - topLine;
    }
    if (cursorRow >= rows - 2) {
        topLine += cursorRow - (rows - 3);
        cursorRow = rows - 3;
    }
    progress.reset();
    currentLine = CursorLine();
    buffer = lines.At(currentLine)->Text();
    if (hasStart && (!record || highlightLength > 0) && CursorLine() == topLine) {
        cursorIndex = placedIndex;
        cursorX = EditorDisplayWidth(buffer.Data(), placedIndex) - scroll;
    } else {
        cursorIndex = ColumnToIndex(buffer.Data(), cursorX, scroll);
    }
    lineLength = buffer.Length();
    lineWidth = EditorDisplayWidth(buffer.Data());
    redraw = 1;
    // Text the file's encoding cannot give back (bytes its code page has no
    // character for) would be lost by a save: said now, not at the save.
    if (file.IsOpen())
        WarnOfUnsavableLines();
    return true;
}

namespace {

// Writes every line in the editor's line ends; the last line has none.
uint32_t WriteLines(CTextFile& out, QVEditorLineStore& lines, int lineEndMode, TProgressBytes& done) {
    uint32_t error = out.BeginRewrite();
    const int count = lines.Count();
    for (int i = 0; i < count && error == 0; i++) {
        QVEditorLine* line = lines.At(i);
        int kind = i == count - 1                           ? CTextFile::LineEndNone
                   : lineEndMode == CTextFile::LineEndMixed ? int(line->lineEnd)
                                                            : lineEndMode;
        Westring text = line->Text();
        if (line->trim)
            text = text.TrimRight();
        error = out.WriteLine(text.Data(), kind);
        done = i + 1;
    }
    uint32_t ended = out.EndRewrite();
    return error ? error : ended;
}

}  // namespace

uint32_t QVEditor::WriteTextCopy(const Westring& copyPath) {
    StoreBuffer();
    // A new file, the user's alone: a name taken meanwhile is never written
    // over or through.
    CReplacingFile copy(copyPath, CReplacingFile::Private);
    uint32_t error = copy.Examine();
    if (error == 0 && copy.Exists())
        error = ERROR_FILE_EXISTS;
    if (error == 0)
        error = copy.Open();
    if (error != 0)
        return error;
    CTextFile out;
    error = out.Open(copy.TakeHandle(), copy.TempPath());
    if (error != 0)
        return error;
    out.SetByteOrderMark(byteOrderMark != 0);
    out.SetEncoding(encoding);
    out.SetCodePage(codePage > 0 ? UINT(codePage) : GetTextCodePage());
    TProgressBytes done(0);
    error = WriteLines(out, lines, lineEndMode, done);
    uint32_t closed = out.Close();
    if (error == 0)
        error = closed;
    return error != 0 ? error : copy.Replace();
}

int64_t QVEditor::CountUnsavable(int& lineCount) {
    lineCount = 0;
    CUnsavableCharacters check(encoding, codePage > 0 ? UINT(codePage) : GetTextCodePage());
    if (!check.CanLose())
        return 0;
    int64_t count = 0;
    for (int i = 0; i < lines.Count(); i++) {
        const Westring text = lines.At(i)->Text();
        const int64_t here = check.Count(text.Data(), text.Length());
        count += here;
        lineCount += here > 0 ? 1 : 0;
    }
    return count;
}

void QVEditor::WarnOfUnsavableLines() {
    int lineCount = 0;
    if (CountUnsavable(lineCount) == 0)
        return;
    Estring text;
    text.Format("Warning: Invalid encoding found on %d lines. Saving this file will cause corruption", lineCount);
    ShowMessageBox(Westring(text.Data()), Westring(), 0);
}

bool QVEditor::ConfirmLossySave() {
    int lineCount = 0;
    const int64_t count = CountUnsavable(lineCount);
    if (count == 0)
        return true;
    Estring text;
    text.Format("%lld characters cannot be saved in %s", static_cast<long long>(count),
                CTextFile::EncodingName(encoding, UINT(codePage > 0 ? codePage : GetTextCodePage())).Data());
    static const TButtonDef choices[] = {
        {'u', "Save as _UTF-8"}, {'a', "Save _Anyway"}, {27, "_Cancel"}, {0, nullptr}};
    int width = text.Length() + 6 > 52 ? text.Length() + 6 : 52;
    Dialog dialog(-1, -3, width, 6, ColourOf(ColourErrors));
    dialog.WriteCentred(0, text.Data(), dialog.Attribute());
    int first = dialog.AddButtonRow(-1, 2, 1, choices);
    dialog.SetHotKeys("uac", 3);
    // Nothing is lost unless the user says so.
    if (first >= 0)
        dialog.SetFocus(first + 2);
    switch (dialog.Run()) {
    case 'u':
        encoding = CTextFile::EncodingUtf8;
        byteOrderMark = 0;
        return true;
    case 'a': return true;
    default: return false;
    }
}

void QVEditor::HoldLoadFolder(const Westring& filePath) {
    loadFolder.Close();
    loadPermissions = -1;
    if (loadFolder.OpenRoot(ExtractDirectory(filePath)) != 0)
        return;
    if (loadIdentity == TFileIdentity())
        return;  // a new file: its name's folder, whatever the name holds
    // The folder opened is the loaded file's only while its name holds that
    // file: one swapped in between is not held, and the save asks about
    // whatever it finds.
    TFolderItem item;
    if (loadFolder.Examine(ExtractFileName(filePath), item) != 0 || item.identity != loadIdentity) {
        loadFolder.Close();
        return;
    }
    loadPermissions = int64_t(item.permissions);
}

namespace {

// Where an open folder stands now, for the user; empty when it has no name
// the program can give.
Westring FolderNamedNow(HANDLE folder) {
    std::basic_string<WCHAR> now;
    return GetFolderPathNowW(folder, &now) ? Westring(now.c_str()) : Westring();
}

}  // namespace

bool QVEditor::ConfirmFolderOfSave(const Westring& target, const Westring& savePath) {
    // Links on the way are followed: the path is asked where it leads now,
    // and only whether that is the folder held.
    CFolderWalk atPath;
    const bool leads = atPath.OpenRoot(ExtractDirectory(target)) == 0;
    if (leads && atPath.Identity() == loadFolder.Identity())
        return true;
    const Westring leadsTo = leads ? FolderNamedNow(atPath.Handle()) : Westring();
    Westring said = leads ? Westring("The name now leads into another folder than the one the file was loaded from") +
                                (leadsTo.IsEmpty() ? Westring() : Westring(": ") + leadsTo) + Westring(".")
                          : Westring("The name no longer leads into the folder the file was loaded from.");
    const Westring heldAt = FolderNamedNow(loadFolder.Handle());
    if (heldAt.IsEmpty()) {
        const Westring refused(" That folder is gone: the text was not saved, and is still only in the editor.");
        ShowMessageBox(said + refused, savePath, 0);
        return false;
    }
    said += Westring(" Save the text in the folder it was loaded from, now ") + heldAt + Westring("?");
    return ShowMessageBox(said, savePath, MessageBoxOkCancel) == 'y';
}

uint32_t QVEditor::SaveFile(const Westring& savePath) {
    StoreBuffer();
    // Asked before anything touches the file on disk.
    if (!ConfirmLossySave()) {
        redraw = 1;
        return ~0u;
    }
    // A link loaded is looked through, while it leads where it led: the
    // text and the read-only attribute are the target's, and the link's own
    // time says nothing about the text. Any other link at the name is an
    // entry of its own, never written through.
    Westring target = savePath;
    if (!loadTarget.IsEmpty()) {
        const Westring through = FinalLinkTarget(savePath);
        if (through.EqualsExact(loadTarget))
            target = through;
    }
    if (readOnly) {
        if (ShowMessageBox(Westring("File is Read Only, override?"), savePath, MessageBoxOkCancel) != 'y')
            return ~0u;
        textFile.Close();
    }
    // The folder is opened and the name looked at once; everything after
    // acts on what was found there, and the file is replaced only while the
    // name still holds it. A read-only file the user chose to override is
    // replaced by a file as read-only as it was.
    int how = readOnly ? CReplacingFile::EvenReadOnly : 0;
    CReplacingFile replacing(target, how);
    // The file loaded goes back into the folder it was loaded from, held
    // since: the path is only asked whether it still leads there, and the
    // user is told when it does not. A name of its own (Save As) is the
    // folder the path leads to now.
    const bool held = loadFolder.IsOpen() && savePath.EqualsExact(path) &&
                      target.EqualsExact(loadTarget.IsEmpty() ? path : loadTarget);
    if (held && !ConfirmFolderOfSave(target, savePath))
        return ~0u;
    auto examine = [&] { return held ? replacing.Examine(loadFolder) : replacing.Examine(); };
    uint32_t error = examine();
    // A file made anew for the one loaded (its name gone, or another entry
    // replaced) is no more open than the file loaded was.
    if (loadPermissions >= 0 && !newFile)
        replacing.SetNewFilePermissions(DWORD(loadPermissions));
    const bool exists = error == 0 && replacing.Exists();
    bool other = false;
    if (exists) {
        // Another file there (one put in the loaded file's place, a link, or
        // a file where there was none) is a change as much as a newer time;
        // the question says which.
        const TFolderItem& now = replacing.Found();
        const TTimestamp time = TTimestamp::FromFileTime(now.lastWrite);
        other = now.IsLink() || (loadIdentity != TFileIdentity() ? now.identity != loadIdentity : newFile);
        const bool newer = !newFile && loadTime != TTimestamp() &&
                           (time.seconds > loadTime.seconds ||
                            (time.seconds == loadTime.seconds && time.nanoseconds > loadTime.nanoseconds));
        Westring question("File has been modified since it was loaded. Overwrite anyway?");
        if (now.IsLink())
            question = Westring("File is now a link to ") + GetLinkTarget(target) +
                       Westring(", not the file loaded. Overwrite the link with the text?");
        else if (other && !newFile)
            question = Westring("File is now another file than the one loaded. Overwrite anyway?");
        if ((other || newer) && ShowMessageBox(question, savePath, MessageBoxOkCancel) != 'y')
            return ~0u;
        // The answer covers the entry examined: it is replaced as an entry
        // by a new file holding the text, never written into or through.
        if (other)
            replacing.SetFlags(how | CReplacingFile::AsEntry);
    }

    // The text goes to a new file beside the old one, which takes the old
    // one's place in one rename: a failure at any point leaves the old file
    // whole.
    CTextFile out;
    out.SetEncoding(encoding);
    std::unique_ptr<CCheckedCopy> oldContents;
    bool inPlace = false;
    if (error == 0) {
        error = replacing.Open();
        if (error == 0)
            error = out.Open(replacing.TakeHandle(), replacing.TempPath());
        const TFolderItem& now = replacing.Found();
        if (error == ERROR_ACCESS_DENIED && exists && !other && !now.IsFolder() && !now.IsLink() && !now.special) {
            // The folder takes no new file, while the file itself may still
            // be written: the text goes into the file, after a checked copy
            // of its old contents that a failed write puts back.
            oldContents.reset(new CCheckedCopy(target, now.identity));
            error = oldContents->UseFolder(replacing.Folder());
            if (error == 0)
                error = oldContents->Take();
            HANDLE handle = INVALID_HANDLE_VALUE;
            if (error == 0)
                handle = oldContents->OpenFile(true, error);
            if (error == 0)
                error = out.Open(handle, target);
            inPlace = error == 0;
        }
    }
    if (error == 0) {
        out.SetByteOrderMark(byteOrderMark != 0);
        out.SetEncoding(encoding);
        out.SetCodePage(codePage > 0 ? UINT(codePage) : GetTextCodePage());
        TProgressBytes done(0), total(lines.Count());
        {
            FileReadProgress progress(&done, &total, "Saving File");
            error = WriteLines(out, lines, lineEndMode, done);
        }
        uint32_t closed = out.Close();
        if (error == 0)
            error = closed;
        if (error == 0 && !inPlace)
            error = replacing.Replace();
    }
    Westring oldTextKept;
    if (error != 0 && inPlace && oldContents->PutBack() != 0)
        oldTextKept = oldContents->Keep();
    oldContents.reset();
    if (error == 0) {
        // What the name holds now is the file this save wrote (written in
        // place: the same file, looked at again).
        const TFileIdentity written = inPlace ? replacing.Found().identity : TFileIdentity();
        if (inPlace && (examine() != 0 || replacing.Found().identity != written)) {
            loadIdentity = written;
        } else {
            const TFolderItem& saved = replacing.Found();
            loadIdentity = saved.identity;
            loadTime = TTimestamp::FromFileTime(saved.lastWrite);
            loadSize = int64_t(saved.size);
            loadPermissions = int64_t(saved.permissions);
        }
        // The folder written into is the one the next save writes into.
        if (!held && loadFolder.OpenAgain(replacing.Folder()) != 0)
            loadFolder.Close();
    }
    if (error == ERROR_FOLDER_ITEM_CHANGED && !inPlace) {
        // The name did not take the file written: another entry was put at
        // one of the two names meanwhile, and whatever holds the name now
        // stays as it is.
        ShowMessageBox(Westring("The text was not saved: the file changed while it was written. "
                                "The text is still only in the editor."),
                       savePath, 0);
        return error;
    }
    if (error != 0) {
        ShowMessageBox(Westring("Error writing text file: ") + FormatSystemError(error), savePath, 0);
        if (!oldTextKept.IsEmpty())
            ShowMessageBox(Westring("The old text of the file was kept in"), oldTextKept, 0);
        return error;
    }
    newFile = 0;
    MarkSaved();
    return 0;
}

QVEditor::CSaveAsDlg::CSaveAsDlg(Westring* name, int32_t* encoding, int32_t* codePage, uint8_t* byteOrderMark)
    : CFormatSelectDlg("Save As", encoding, codePage, byteOrderMark, 2), name(name) {
    WriteHotKeyText(1, 1, "Name:", "n", Attribute());
    int field = AddStringField(7, 1, 1, *name, 50, 512, FieldKindFileName);
    if (field >= 0) {
        TakeHotLetter(field, "_Name");
        SetFocus(field);
    }
}

bool QVEditor::SaveAs(Westring& name) {
    const Westring oldPath = path;
    for (;;) {
        int32_t newEncoding = encoding;
        int32_t newCodePage = codePage;
        uint8_t newMark = byteOrderMark;
        {
            CSaveAsDlg dialog(&name, &newEncoding, &newCodePage, &newMark);
            if (dialog.Run() != 13)
                return false;
        }
        if (name.IsEmpty())
            continue;
        // A path in the system's own form goes to the drive that holds it.
        const Westring typed = name;
        if (DrivePathOfSystemPath(typed, name) == SystemPathNoDrive) {
            ShowMessageBox(Westring("Path not found"), typed, MessageBoxOk);
            continue;
        }
        const bool other = !name.EqualsNoCase(oldPath);
        // The file the user agreed to overwrite is the one the save may
        // replace without another question.
        TFileIdentity agreed;
        Westring agreedTarget;
        if (other) {
            Utf16String wide(name);
            if (GetFileAttributesW(wide.Data()) != INVALID_FILE_ATTRIBUTES) {
                // Taken before the question: a file put there while it is
                // open is another file, asked about again.
                GetFileIdentity(name, agreed);
                // A link the user agreed to is saved through, as a link
                // loaded is.
                const Westring through = FinalLinkTarget(name);
                if (!through.EqualsExact(name))
                    agreedTarget = through;
                if (ShowMessageBox(Westring("File already exists, Overwrite?"), name, MessageBoxOkCancel) != 'y')
                    continue;
            }
        }
        const uint8_t savedReadOnly = readOnly, savedNew = newFile;
        const TTimestamp savedTime = loadTime;
        const TFileIdentity savedIdentity = loadIdentity;
        const Westring savedTarget = loadTarget;
        const int32_t savedEncoding = encoding, savedCodePage = codePage;
        const uint8_t savedMark = byteOrderMark;
        if (other) {
            // Nothing is written to the new name before the text itself, so a
            // failure leaves no empty file behind: the save creates it.
            readOnly = 0;
            newFile = 1;
            loadTime = TTimestamp();
            loadIdentity = agreed;
            loadTarget = agreedTarget;
        }
        encoding = newEncoding;
        codePage = newCodePage;
        byteOrderMark = newMark;
        if (SaveFile(name) == 0) {
            path = name;
            modified = 0;
            return true;
        }
        readOnly = savedReadOnly;
        newFile = savedNew;
        loadTime = savedTime;
        loadIdentity = savedIdentity;
        loadTarget = savedTarget;
        encoding = savedEncoding;
        codePage = savedCodePage;
        byteOrderMark = savedMark;
    }
}

namespace {

// Everything a reload replaces, so that one that fails or is cancelled
// midway can put the old text back.
struct TEditorSnapshot {
    MemoryPool pool;
    QVEditorLineStore lines{&pool};
    TUndoStack undo, redo;
    TBookmark bookmarks[HISTREC::BookmarkCount];
    int32_t topLine, cursorRow, cursorX, scroll, cursorIndex, lineEndMode;
    uint8_t modified;
    uint32_t savedPoint;
    TTimestamp loadTime;
    int64_t loadSize;
    TFileIdentity loadIdentity;
    Westring loadTarget;
    CFolderWalk loadFolder;
    int64_t loadPermissions;
};

void CopyLines(QVEditorLineStore& from, QVEditorLineStore& to) {
    to.RemoveAll();
    to.Pool()->Reset();
    for (int i = 0; i < from.Count(); i++) {
        QVEditorLine* line = from.At(i);
        to.AddLine(line->Text().Data(), line->lineEnd, line->Length());
        to.At(to.Count() - 1)->trim = line->trim;
    }
}

}  // namespace

bool QVEditor::ReloadWithEncoding() {
    if (newFile)
        return true;
    if (modified) {
        Dialog dialog(-1, -1, 44, 6, ColourOf(ColourErrors));
        dialog.WriteCentred(-1, " Code Page Change ", dialog.Attribute());
        dialog.WriteCentred(0, "File must be re-loaded, discard changes?", dialog.Attribute());
        int buttons = dialog.AddOkCancelButtons(-1, -1, 1);
        if (buttons >= 0)
            dialog.SetFocus(buttons + 1);
        if (dialog.Run() != 13)
            return false;
    }
    StoreBuffer();
    uint32_t error = textFile.Open(path, StdFile::ModeRead, StdFile::ShareRead);
    if (error != 0) {
        ShowMessageBox(FormatSystemError(error), path, 0);
        return false;
    }
    std::unique_ptr<TEditorSnapshot> old(new TEditorSnapshot);
    CopyLines(lines, old->lines);
    old->undo = undoStack;
    old->redo = redoStack;
    for (int i = 0; i < HISTREC::BookmarkCount; i++)
        old->bookmarks[i] = bookmarks[i];
    old->topLine = topLine;
    old->cursorRow = cursorRow;
    old->cursorX = cursorX;
    old->scroll = scroll;
    old->cursorIndex = cursorIndex;
    old->lineEndMode = lineEndMode;
    old->modified = modified;
    old->savedPoint = savedPoint;
    old->loadTime = loadTime;
    old->loadSize = loadSize;
    old->loadIdentity = loadIdentity;
    old->loadTarget = loadTarget;
    // Not held again, the folder is given up on a failed reload: the save
    // then asks about whatever the path leads to.
    if (loadFolder.IsOpen())
        old->loadFolder.OpenAgain(loadFolder);
    old->loadPermissions = loadPermissions;
    const bool discarding = modified != 0;
    bool loaded = LoadFile(textFile, true, -1, 0);
    textFile.Close();
    if (!loaded) {
        CopyLines(old->lines, lines);
        undoStack = old->undo;
        redoStack = old->redo;
        for (int i = 0; i < HISTREC::BookmarkCount; i++)
            bookmarks[i] = old->bookmarks[i];
        topLine = old->topLine;
        cursorRow = old->cursorRow;
        cursorX = old->cursorX;
        scroll = old->scroll;
        lineEndMode = old->lineEndMode;
        modified = old->modified;
        savedPoint = old->savedPoint;
        loadTime = old->loadTime;
        loadSize = old->loadSize;
        loadIdentity = old->loadIdentity;
        loadTarget = old->loadTarget;
        // The folder the text was loaded from stays the one a save writes into.
        loadFolder.Close();
        if (old->loadFolder.IsOpen() && loadFolder.OpenAgain(old->loadFolder) != 0)
            loadFolder.Close();
        loadPermissions = old->loadPermissions;
        Refetch();
        cursorIndex = old->cursorIndex;
        redraw = 1;
        return false;
    }
    // The discarded changes' records would now apply to text they were not
    // made on.
    if (discarding && !FileStatusStore.FindRecord(path)) {
        undoStack.FreeAll();
        redoStack.FreeAll();
        MarkSaved();
    }
    return true;
}

void QVEditor::SelectFileEncoding() {
    int32_t newEncoding = encoding;
    int32_t newCodePage = codePage;
    uint8_t newMark = byteOrderMark;
    {
        CFormatSelectDlg dialog("Select File Encoding", &newEncoding, &newCodePage, &newMark);
        if (dialog.Run() != 13)
            return;
    }
    byteOrderMark = newMark;
    if (newEncoding == encoding && newCodePage == codePage)
        return;
    if (encoding == CTextFile::EncodingCodePage && newEncoding == CTextFile::EncodingCodePage) {
        RecodeLines(codePage, newCodePage);
        redraw = 1;
        return;
    }
    const int32_t oldEncoding = encoding, oldCodePage = codePage;
    encoding = newEncoding;
    codePage = newCodePage;
    if (!ReloadWithEncoding()) {
        encoding = oldEncoding;
        codePage = oldCodePage;
    }
    redraw = 1;
}

void QVEditor::StoreFileStatus(const Westring& recordPath) {
    HISTREC* record = FileStatusStore.FindOrAdd(recordPath);
    record->topLine = topLine;
    record->cursorRow = cursorRow;
    record->cursorX = cursorX;
    record->horizontalScroll = scroll;
    record->undo = undoStack;
    record->redo = redoStack;
    for (int i = 0; i < HISTREC::BookmarkCount; i++)
        record->bookmarks[i] = bookmarks[i];
    record->viewerPosition = -1;
    record->encoding = encoding;
    record->codePage = codePage;
    record->fileSize = loadSize;
    record->fileTime = loadTime;
}
