// Carrying out a confirmed plan in its order.
//
// The plan was made from what the trees held when they were read, and the
// user may take his time over it: another program may write into the target
// meanwhile. So every item the plan removes or writes over is first checked
// against what was read (a file's size, time and kind, a directory's
// identity, the identity of the directory it lies in); one that changed is
// kept, and so is a file that appeared where the plan copies a missing one.
// A removal checks the entry's identity once more at the removal itself. A
// directory goes only when it is empty: whatever appeared in it since keeps
// it. Everything kept is listed at the end.
#include "base/io/StdFile.h"
#include "base/os/FileIdentity.h"
#include "base/os/FilePrimitives.h"
#include "base/os/FileTimes.h"
#include "base/strings/Utf16String.h"
#include "fileops/CopyEngine.h"
#include "fileops/CopyFailures.h"
#include "fileops/CopyProgressWindow.h"
#include "fileops/DeleteWorkers.h"
#include "fileops/FileErrors.h"
#include "fileops/FileOpAnswers.h"
#include "fileops/TimestampResolution.h"
#include "fileops/sync/SyncOperationList.h"
#include "fileops/sync/SyncOptions.h"
#include "platform/win32.h"
#include "ui/ConsoleControl.h"
#include "ui/EscapePoll.h"

namespace {

typedef CSynchronizer::TSyncOperation TOp;
typedef CSynchronizer::TDirectoryItem TItem;

// Makes a directory; a failure is reported with Retry, Skip and Cancel.
// 1 made, 0 given up, -1 cancel.
int MakeTargetDirectory(const Westring& path) {
    for (;;) {
        int code = static_cast<int>(MakeDirectory(path));
        if (code == 0) {
            return 1;
        }
        int stop = 0;
        ReportFileError(code, stop, path.Data(), nullptr, 0);
        if (code < 0) {
            return -1;
        }
        if (stop != 0) {
            return 0;
        }
    }
}

enum EListedState { ItemAsListed, ItemGone, ItemChanged, ItemAppeared };

bool KnownIdentity(const TFileIdentity& identity) {
    return identity != TFileIdentity();
}

// Whether the path still names the item the comparison read, from the
// directory `parent` (the target root or the item's directory).
EListedState StateOf(const Westring& path, const Westring& parent, const TItem& listed) {
    TFileIdentity identity;
    if (KnownIdentity(listed.parent) && (GetFileIdentity(parent, identity) != 0 || identity != listed.parent)) {
        // The directory it lay in was replaced (by a link to another one,
        // say): nothing there is the item that was read.
        return ItemChanged;
    }
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(Utf16String(path).Data(), GetFileExInfoStandard, &data)) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ItemGone : ItemChanged;
    }
    const uint32_t kind = TItem::AttrDirectory | TItem::AttrReparsePoint;
    if ((data.dwFileAttributes & kind) != (listed.attributes & kind)) {
        return ItemChanged;
    }
    if (listed.IsDirectory()) {
        // Its time changes with its contents: its identity tells.
        if (KnownIdentity(listed.identity) && (GetFileIdentity(path, identity) != 0 || identity != listed.identity)) {
            return ItemChanged;
        }
        return ItemAsListed;
    }
    const uint64_t size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    const TTimestamp time = TTimestamp::FromFileTime(data.ftLastWriteTime);
    return size == listed.size && CompareTimestamps(time, listed.time) == 0 ? ItemAsListed : ItemChanged;
}

// A removal the plan holds, checked at the removal itself against what the
// comparison read (the entry and the folder it lay in), so that an entry
// put in its place after the check above stays too. A folder goes only when
// it is empty: the removal never becomes a tree deletion, and whatever
// appeared in it since keeps it. What stays is listed, not asked about.
// 1 removed (or gone already), 0 kept or given up, -1 cancel.
int RemovePlanned(const TOp& op, const Westring& to, CCopyProgressWindow* progress, CSkippedCopyList& kept) {
    const bool folder = op.kind == TOp::DelDir;
    const TFileIdentity* parent = op.hasListed ? &op.listed.parent : nullptr;
    const TFileIdentity* listed = op.hasListed ? &op.listed.identity : nullptr;
    switch (RemoveListedEntry(to, parent, listed, folder, progress)) {
    case ListedRemoved:
    case ListedGone:
        return 1;
    case ListedChanged:
        kept.Append(to, Westring("changed since the comparison, not removed"));
        return 0;
    case ListedNotEmpty:
        kept.Append(to, Westring("not empty, not removed"));
        return 0;
    case ListedSkipped:
        return 0;
    case ListedCancelled:
        return -1;
    }
    return 0;
}

Westring ParentOf(const Westring& relative) {
    int slash = relative.FindLast('\\');
    return slash < 0 ? Westring() : relative.Left(slash);
}

}  // namespace

int CSynchronizer::ExecuteSyncPlan(CSyncOperationList& plan, const TSyncOptions& options) {
    CUserAbortScope abortScope(UserAbortPolling);
    // The target is to equal the source: no name lower-cased and no
    // attribute dropped, whatever an earlier copy command set for its source.
    const bool clearsReadOnly = CopyClearsReadOnly;
    const bool lowerCasesNames = CopyLowerCasesNames;
    CopyClearsReadOnly = false;
    CopyLowerCasesNames = false;
    CCopyProgressWindow progress;
    progress.bytesTotal = static_cast<int64_t>(plan.totalBytes);
    progress.StartTiming();
    ResetFileOpAnswers();
    StdFile noDescriptions;
    CSkippedCopyList kept;
    const Westring sourceRoot = AddTrailingBackslash(options.source);
    const Westring targetRoot = AddTrailingBackslash(options.target);
    const int n = plan.Count();
    bool everyOneDone = true;
    bool stopped = false;
    for (int k = 0; k < n && !stopped; k++) {
        const TSyncOperation* op = plan.At(k);
        Westring from = sourceRoot + op->path;
        Westring to = targetRoot + op->targetPath;
        const bool removes = op->kind == TOp::Delete || op->kind == TOp::DelDir;
        EListedState state = ItemAsListed;
        if (op->hasListed) {
            Westring parent = ParentOf(op->targetPath);
            state = StateOf(to, parent.IsEmpty() ? options.target : targetRoot + parent, op->listed);
        } else if (op->kind == TOp::Copy && GetFileAttributesW(Utf16String(to).Data()) != INVALID_FILE_ATTRIBUTES) {
            // The target had nothing there: what is there now is somebody
            // else's, not the plan's to write over.
            state = ItemAppeared;
        }
        int r = 0;
        bool done = false;
        if (state == ItemChanged) {
            kept.Append(to, Westring(removes ? "changed since the comparison, not removed"
                                             : "changed since the comparison, not replaced"));
        } else if (state == ItemAppeared) {
            kept.Append(to, Westring("appeared since the comparison, not replaced"));
        } else if (state == ItemGone && removes) {
            done = true;  // what was to go is gone already
        } else {
            switch (op->kind) {
            case TOp::Delete:
            case TOp::DelDir:
                r = RemovePlanned(*op, to, &progress, kept);
                done = r == 1;
                break;
            case TOp::MkDir:
                r = MakeTargetDirectory(to);
                done = r == 1;
                break;
            default:
                r = CopyOneFile(from, to, k + 1, n, &progress, noDescriptions, 0);
                done = r == 0;
                // A link copied gets the source link's own time, so that the
                // next comparison finds the two alike.
                if (done && op->sourceIsLink) {
                    SetLinkModifyTime(to, op->sourceTime);
                }
                break;
            }
        }
        everyOneDone = everyOneDone && done;
        stopped = r < 0 || UserAbortState == UserAbortRequested || PollEscapeKey();
    }
    progress.Stop();
    DeleteCopyingWindow();
    CopyClearsReadOnly = clearsReadOnly;
    CopyLowerCasesNames = lowerCasesNames;
    if (kept.Count() > 0) {
        ShowFailureList(kept, " Kept in Target ");
    }
    // Success is every operation done, not just the last one: a skipped copy
    // earlier in the plan leaves the trees apart.
    return !stopped && everyOneDone ? 1 : 0;
}
