// The questions a copy or a move asks about one item (overwrite, read-only
// destination, merge, retry, the open-for-writing and encryption rules) and
// the answers they give the engine: 1 or 0 to go on, or the item's result
// (CopyResultStop, CopyResultDeclined or the error).
#pragma once

#include <cstdint>

#include "base/os/FileTimes.h"
#include "base/os/FolderWalk.h"
#include "base/strings/Westring.h"

class CCopyProgressWindow;

void StopProgress(CCopyProgressWindow* progress);
void StartProgress(CCopyProgressWindow* progress);
// Asks ReportFileError with the progress stopped; true to retry. The code
// becomes -1 when the user cancelled.
bool AskRetry(int& code, const Westring& source, const Westring* destination, uint32_t options,
              CCopyProgressWindow* progress);
// A FIFO, a socket or a device has no contents to copy: it is named and
// left where it is. The item is not done, or -1 on Esc.
int RefuseSpecialFile(const Westring& source, CCopyProgressWindow* progress, uint32_t options);
// The merge question for an existing destination directory: 0 merge, or the
// result to return.
int AskMerge(const Westring& source, const Westring& destination, CCopyProgressWindow* progress);
bool IsLater(const TTimestamp& a, const TTimestamp& b);
// The answer to "File already exists, Overwrite?" (the remembered one when
// there is one): 1 overwrite, 2 look at the times again ("All Older"), 0 skip,
// -1 cancel.
int AskOverwrite(const Westring& destination, bool offerAllOlder);
// The question before a read-only destination is replaced, judged on
// `there`, the destination's entry as examined in its folder (a link there
// is replaced as itself, never asked about); 1 go on, else the result to
// return.
int ConfirmReplacingReadOnly(const TFolderItem& there, const Westring& destination);
// What was asked about one destination that exists, across the tries of one
// item (a retry after an error asks nothing twice).
struct TReplaceAsked {
    bool permitted = false;      // the overwrite question was answered yes
    bool readOnlyAsked = false;  // the read-only question was answered yes
};
// The questions every copy asks before it writes over the existing
// destination `there` (as listed in its open folder) with a source last
// written at `sourceWrite`: "File already exists, Overwrite?" (the remembered
// answer when there is one; "All Older" offered, and then the times compared,
// only with `offerAllOlder`), then the read-only question when `there` is
// read-only. 1 replace it; 0 leave it, the item done (the source is not
// newer under "All Older"); else the item's result: ERROR_FILE_EXISTS
// skipped, CopyResultDeclined, CopyResultStop.
int AskReplacing(const FILETIME& sourceWrite, const TFolderItem& there, const Westring& destination,
                 bool offerAllOlder, TReplaceAsked& asked, CCopyProgressWindow* progress);
// "File cannot overwrite itself"; the code, or -1 on Esc.
int RefuseSelfCopy(const Westring& source, int code);
// A file never takes a folder's place, nor a folder a file's: no answer
// makes that copy or move happen, so none but passing it by or stopping is
// offered. `folderThere` tells which of the two stands at `destination`.
// Skip gives `skipped`, Cancel (or Esc) CopyResultStop.
int RefuseReplacingOtherKind(bool folderThere, const Westring& destination, int skipped,
                             CCopyProgressWindow* progress);
// The questions of an item the copy refused for the open-for-writing or the
// encryption rule: 1 retry with the option, else the result.
int AskEachAnswer(const char* question, const Westring& source, int& answer, int code);
