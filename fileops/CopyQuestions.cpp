/*
 * Asks the user about conflicts and failures met during a copy or move, and turns each answer into
 * the engine's signed results: go on, CopyResultStop, CopyResultDeclined or a Windows error. Each
 * question pauses the progress window first, and the window is started again only when the
 * operation goes on. Answers that cover every later item (all, none, all older, merge all) are
 * kept in FileOpAnswers, so later calls answer without asking.
 */
#include "fileops/CopyQuestions.h"

#include "base/os/FileAttributes.h"
#include "base/os/SystemError.h"
#include "fileops/CopyEngine.h"
#include "fileops/CopyProgressWindow.h"
#include "fileops/DeleteWorkers.h"
#include "fileops/FileErrors.h"
#include "fileops/FileOpAnswers.h"
#include "ui/MessageBox.h"

namespace {

const DWORD AttrReadOnly = 0x1;

}  // namespace

void StopProgress(CCopyProgressWindow* progress) {
    if (progress != nullptr) {
        progress->Stop();
    }
}

void StartProgress(CCopyProgressWindow* progress) {
    if (progress != nullptr) {
        progress->Start();
    }
}

// Passes the failure in `code` to ReportFileError, which may change it, and returns true only when
// the report left `stop` at 0; a stopped operation keeps the progress window paused.
bool AskRetry(int& code, const Westring& source, const Westring* destination, uint32_t options,
              CCopyProgressWindow* progress) {
    StopProgress(progress);
    int stop = 0;
    ReportFileError(code, stop, source.Data(), destination != nullptr ? destination->Data() : nullptr, options);
    if (stop == 0) {
        StartProgress(progress);
    }
    return stop == 0;
}

int RefuseSpecialFile(const Westring& source, CCopyProgressWindow* progress, uint32_t options) {
    if ((options & CopyOptionSkipOnError) != 0) {
        // Skipped without a word now, listed with the other failures.
        AddSkippedCopy(source, FormatOpenError(ERROR_BAD_FILE_TYPE, source));
        return CopyResultDeclined;
    }
    StopProgress(progress);
    unsigned key = ShowMessageBox(FormatOpenError(ERROR_BAD_FILE_TYPE, source), source, MessageBoxOkCancel);
    return key == 27 ? CopyResultStop : CopyResultDeclined;
}

// Asks only while merge-all is unset and only for a source with no backslash; any key besides the
// four handled is given back as the result unchanged.
int AskMerge(const Westring& source, const Westring& destination, CCopyProgressWindow* progress) {
    if (FileOpAnswers.mergeAll || source.Find('\\') >= 0) {
        return 0;
    }
    StopProgress(progress);
    unsigned key = ShowMessageBox(Westring("Directory already exists, merge with source?"), destination,
                                  MessageBoxOkCancelSkipAll);
    StartProgress(progress);
    switch (key) {
    case 'y': return 0;
    case 'a': FileOpAnswers.mergeAll = true; return 0;
    case 's': return CopyResultDeclined;
    case 27: return CopyResultStop;
    default: return static_cast<int>(key);
    }
}

// Seconds decide and nanoseconds break a tie, so equal times give false: 5 s 100 ns against 5 s 99
// ns is later.
bool IsLater(const TTimestamp& a, const TTimestamp& b) {
    return a.seconds != b.seconds ? a.seconds > b.seconds : a.nanoseconds > b.nanoseconds;
}

// Gives 1 to overwrite, 0 to keep, 2 for all older and -1 to stop; a remembered all or none
// answers without asking, and an unhandled key counts as keep.
int AskOverwrite(const Westring& destination, bool offerAllOlder) {
    if (FileOpAnswers.overwrite == OverwriteAll) {
        return 1;
    }
    if (FileOpAnswers.overwrite == OverwriteNone) {
        return 0;
    }
    unsigned key = ShowMessageBox(Westring("File already exists, Overwrite?"), destination,
                                  offerAllOlder ? MessageBoxOkCancelSkipAllOlder : MessageBoxOkCancelSkipAll);
    switch (key) {
    case 'y': return 1;
    case 'a': FileOpAnswers.overwrite = OverwriteAll; return 1;
    case 'e': FileOpAnswers.overwrite = OverwriteNone; return 0;
    case 'd': FileOpAnswers.overwrite = OverwriteAllOlder; return 2;
    case 27: return -1;
    default: return 0;
    }
}

int ConfirmReplacingReadOnly(const TFolderItem& there, const Westring& destination) {
    if ((there.attributes & AttrReadOnly) == 0 || there.IsLink() || there.IsFolder()) {
        return 1;
    }
    int answer = ConfirmReadOnlyFile(destination);
    return answer == 1 ? 1 : answer < 0 ? CopyResultStop : CopyResultDeclined;
}

// `asked` lasts across attempts on one item, so a retry does not ask again what was already
// permitted. Choosing all older makes AskOverwrite give 2, which leaves permitted false, so the
// loop runs again and compares write times: a source not newer than the destination gives 0, and a
// newer one is replaced.
int AskReplacing(const FILETIME& sourceWrite, const TFolderItem& there, const Westring& destination,
                 bool offerAllOlder, TReplaceAsked& asked, CCopyProgressWindow* progress) {
    if (!asked.permitted && FileOpAnswers.overwrite == OverwriteAll) {
        asked.permitted = true;
    }
    while (!asked.permitted) {
        if (offerAllOlder && FileOpAnswers.overwrite == OverwriteAllOlder) {
            if (CompareFileTime(&sourceWrite, &there.lastWrite) <= 0) {
                return 0;
            }
            asked.permitted = true;
            break;
        }
        StopProgress(progress);
        int answer = AskOverwrite(destination, offerAllOlder);
        if (answer < 0) {
            return CopyResultStop;
        }
        if (answer == 0) {
            return ERROR_FILE_EXISTS;
        }
        StartProgress(progress);
        asked.permitted = answer == 1;
    }
    // Asked of the entry as listed in its open folder, not of the name again:
    // a destination too deep for a path is asked about all the same.
    if (!asked.readOnlyAsked && (there.attributes & AttrReadOnly) != 0) {
        StopProgress(progress);
        int answer = ConfirmReadOnlyFile(destination);
        if (answer != 1) {
            return answer < 0 ? CopyResultStop : CopyResultDeclined;
        }
        asked.readOnlyAsked = true;
        StartProgress(progress);
    }
    return 1;
}

int RefuseSelfCopy(const Westring& source, int code) {
    unsigned key = ShowMessageBox(Westring("File cannot overwrite itself"), source, MessageBoxOkCancel);
    return key == 27 ? CopyResultStop : code;
}

int RefuseReplacingOtherKind(bool folderThere, const Westring& destination, int skipped,
                             CCopyProgressWindow* progress) {
    StopProgress(progress);
    const char* text = folderThere ? "Cannot replace a folder with a file" : "Cannot replace a file with a folder";
    // Only s gives back `skipped`; any other key stops the whole operation.
    return ShowMessageBox(Westring(text), destination, MessageBoxSkipCancel) == 's' ? skipped : CopyResultStop;
}

// Only AnswerNone skips the question and gives back `code`; an unhandled key shows the box again,
// so the loop ends only on y, a, e, s or Esc.
int AskEachAnswer(const char* question, const Westring& source, int& answer, int code) {
    if (answer == AnswerNone) {
        return code;
    }
    for (;;) {
        unsigned key = ShowMessageBox(Westring(question), source, MessageBoxOkCancelSkipAll);
        switch (key) {
        case 'y': return 1;
        case 'a': answer = AnswerAll; return 1;
        case 'e': answer = AnswerNone; return code;
        case 's': return code;
        case 27: return CopyResultStop;
        default: break;
        }
    }
}
