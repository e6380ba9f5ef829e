// Carrying out a confirmed plan in its order.
//
// The plan was made from what the trees held when they were read, and the
// user may take his time over it: another program may write into the target
// meanwhile, or put a link to a folder elsewhere where a folder was. So the
// run goes from folder to folder through folders it opened itself, each
// relative to its parent, and enters only a folder that is still the one the
// comparison read (or one this run made): nothing is read, written or
// removed through a link or a folder put in place since. Every item the plan
// removes or writes over is checked against what was read (its kind and
// identity, a file's size and time); one that changed is kept, and so is a
// file that appeared where the plan copies a missing one. A deletion enters
// no folder where another mount begins, as F8 enters none. A removal checks
// the entry's identity once more at the removal itself. A folder goes only
// when it is empty: whatever appeared in it since keeps it. Everything kept
// is listed at the end.
#include <vector>

#include "app/settings/OwnTemporaryFiles.h"
#include "base/io/StdFile.h"
#include "base/os/FileTimes.h"
#include "base/os/FolderWalk.h"
#include "base/os/Links.h"
#include "base/os/PathDisplay.h"
#include "base/strings/Utf16String.h"
#include "console/ScreenSize.h"
#include "fileops/CopyEngine.h"
#include "fileops/CopyFailures.h"
#include "fileops/CopyProgressWindow.h"
#include "fileops/CopyQuestions.h"
#include "fileops/CopyingWindow.h"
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

bool KnownIdentity(const TFileIdentity& identity) {
    return identity != TFileIdentity();
}

bool IsGone(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The names of a relative path.
std::vector<Westring> NamesOf(const Westring& relative) {
    std::vector<Westring> names;
    int start = 0;
    for (int i = 0; i <= relative.Length(); i++) {
        if (i == relative.Length() || relative[i] == '\\') {
            names.push_back(relative.Mid(start, i - start));
            start = i + 1;
        }
    }
    return names;
}

// One tree of the run: a walk standing in one of its folders, which goes from
// folder to folder of the plan by the shortest way (up to the folder both
// share, then down), entering a folder only while it is the one the
// comparison saw there, or the one this run made there.
class CPlanTree {
public:
    CPlanTree(const Westring& root, const TFileIdentity& rootIdentity, CSeenFolders& known)
        : root(root), rootIdentity(rootIdentity), known(known) {}

    // Goes to the folder of the first `count` names; 0 or the error
    // (ERROR_FOLDER_ITEM_CHANGED for a folder that is not the one seen).
    // Without `intoMounts` (the way of a deletion) it enters no folder where
    // another mount begins now: then ERROR_NOT_SAME_DEVICE, with `mountMet`
    // set to that folder's relative path.
    DWORD GoTo(const std::vector<Westring>& names, size_t count, bool intoMounts = true) {
        mountMet = Westring();
        if (!walk.IsOpen()) {
            at.clear();
            DWORD error = walk.OpenRoot(root, KnownIdentity(rootIdentity) ? &rootIdentity : nullptr);
            if (error != 0) {
                return error;
            }
        }
        size_t common = 0;
        while (common < at.size() && common < count && at[common].EqualsExact(names[common])) {
            common++;
        }
        while (at.size() > common) {
            at.pop_back();
            if (walk.Leave() != 0) {
                // A folder on the way was moved away: start again from the
                // root, whose identity is checked too.
                return GoTo(names, count, intoMounts);
            }
        }
        while (at.size() < count) {
            const Westring& name = names[at.size()];
            const TFileIdentity* seen = known.Find(walk.Identity(), name);
            if (seen == nullptr) {
                // Not a folder the comparison read, nor one this run made:
                // what is there now (if anything) is somebody else's.
                TFolderItem there;
                return walk.Examine(name, there) == 0 ? ERROR_FOLDER_ITEM_CHANGED : ERROR_PATH_NOT_FOUND;
            }
            TFolderItem there;
            if (!intoMounts && walk.Examine(name, there) == 0 && there.IsMountPointIn(walk.Identity())) {
                for (size_t i = 0; i <= at.size(); i++) {
                    mountMet += (i == 0 ? Westring() : Westring("\\")) + names[i];
                }
                return ERROR_NOT_SAME_DEVICE;
            }
            DWORD error = walk.Enter(name, seen);
            if (error != 0) {
                return error;
            }
            at.push_back(name);
        }
        return 0;
    }

    // Makes the subfolder `name` of the current folder (with the permissions
    // of `model`, when open) and goes into it; 0 or the error.
    DWORD Make(const Westring& name, HANDLE model) {
        const TFileIdentity parent = walk.Identity();
        DWORD error = walk.Make(name, model);
        if (error == 0) {
            known.Add(parent, name, walk.Identity());
            at.push_back(name);
        }
        return error;
    }

    CFolderWalk walk;
    Westring mountMet;  // where the last GoTo met a mount point, else empty

private:
    Westring root;
    TFileIdentity rootIdentity;
    CSeenFolders& known;
    std::vector<Westring> at;  // the names from the root to where the walk stands
};

// What Reach gives when the user passed the error by.
const long ReachGivenUp = -2;

// Brings a tree to the folder of all names but the last, asking about errors
// (a folder gone only when `askGone`; a folder changed never): 0 there, the
// error of a folder gone or changed, -1 when the user cancelled, ReachGivenUp
// when he skipped.
long Reach(CPlanTree& tree, const std::vector<Westring>& names, const Westring& shown, bool askGone,
           bool intoMounts = true) {
    for (;;) {
        DWORD error = tree.GoTo(names, names.size() - 1, intoMounts);
        if (error == 0 || (IsGone(error) && !askGone) || IsChangedSinceListed(error) || !tree.mountMet.IsEmpty()) {
            return static_cast<long>(error);
        }
        int code = static_cast<int>(error);
        int stop = 0;
        ReportFileError(code, stop, shown.Data(), nullptr, 0);
        if (code < 0) {
            return -1;
        }
        if (stop != 0) {
            return ReachGivenUp;
        }
    }
}

// Whether the entry `name` of the walk's folder is still the item the
// comparison read: its kind and identity, and a file's size and time (a
// folder's time changes with its contents). A folder where
// another mount begins now is no folder a deletion enters.
enum EListedState { ItemAsListed, ItemGone, ItemChanged, ItemMounted };
EListedState StateOf(CFolderWalk& walk, const Westring& name, const TItem& listed) {
    TFolderItem now;
    DWORD error = walk.Examine(name, now);
    if (error != 0) {
        return IsGone(error) ? ItemGone : ItemChanged;
    }
    const uint32_t kind = TItem::AttrDirectory | TItem::AttrReparsePoint;
    if ((now.attributes & kind) != (listed.attributes & kind)) {
        return ItemChanged;
    }
    // Another file put in its place, however alike, is not the one read.
    if (KnownIdentity(listed.identity) && now.identity != listed.identity) {
        return ItemChanged;
    }
    if (listed.IsDirectory()) {
        return now.IsMountPointIn(walk.Identity()) ? ItemMounted : ItemAsListed;
    }
    return now.size == listed.size && CompareTimestamps(TTimestamp::FromFileTime(now.lastWrite), listed.time) == 0
               ? ItemAsListed
               : ItemChanged;
}

// Removes what the temporary name holds (a copy cut short), when it is there.
void RemoveTemporary(CFolderWalk& to, const Westring& temp) {
    TFolderItem left;
    if (to.Examine(temp, left) == 0) {
        to.Remove(temp, left.identity, true);
    }
}

// Copies the entry `item` of one walk's folder into the other's as `toName`:
// into a temporary name first, then put in place in one rename, so an old
// target is never truncated first. A link is copied as a link. `replacing`
// is set when the plan writes over the target item (checked by the caller):
// then the overwrite and read-only questions are asked through the copy's
// own (AskReplacing). 0 done, CopyResultStop, or a positive result when not done.
// A link copied is given the source link's time only while its name holds
// the link made; `timeSet` says whether it was (true for a file).
int CopyEntry(CFolderWalk& from, const TFolderItem& item, CFolderWalk& to, const Westring& toName, bool replacing,
              int index, int count, CCopyProgressWindow* progress, bool& timeSet) {
    timeSet = true;
    const Westring fromPath = from.PathOf(item.name);
    const Westring toPath = to.PathOf(toName);
    const Westring shownFrom = ShortenedPathForDisplay(fromPath, ScreenColumns - 10);
    const Westring shownTo = ShortenedPathForDisplay(toPath, ScreenColumns - 10);
    const Westring counted = CountText(index, count);
    PrepareCopyingWindow("Copying", shownFrom, shownTo, counted, progress);
    if (progress != nullptr) {
        progress->SetNames(shownFrom, shownTo, count > 1 ? counted : Westring());
    }
    if (item.special) {
        return RefuseSpecialFile(fromPath, progress, 0);
    }
    TFolderItem there;
    TReplaceAsked asked;
    for (;;) {
        const bool exists = replacing && to.Examine(toName, there) == 0;
        if (exists) {
            int go = AskReplacing(item.lastWrite, there, toPath, true, asked, progress);
            if (go != 1) {
                return go;
            }
        }
        StartInCopyingWindow(progress);
        Utf16String fromName(item.name);
        Westring temp;
        TFolderItem madeLink;
        int r = 0;
        for (int attempt = 0; attempt < TemporaryNameAttempts; attempt++) {
            temp = ExtractFileName(CopyTemporaryName(to.Path()));
            Utf16String wideTemp(temp);
            if (item.IsLink()) {
                r = static_cast<int>(CopyLinkAt(from.Handle(), item.name, to.Handle(), temp));
                if (r == 0) {
                    to.Examine(temp, madeLink);
                }
            } else {
                r = CopyWithProgress(progress, [&](LPPROGRESS_ROUTINE routine, LPVOID data, LPBOOL cancel) {
                    return CopyFileAtW(from.Handle(), fromName.Data(), to.Handle(), wideTemp.Data(), routine, data,
                                       cancel, 0);
                });
            }
            if (r <= 0 || !IsNameTaken(static_cast<DWORD>(r))) {
                break;
            }
        }
        if (r == 0) {
            if (!item.IsLink() && (item.attributes & FILE_ATTRIBUTE_HIDDEN) != 0) {
                // The temporary name may not imply what the final one does.
                SetFolderItemAttributesW(to.Handle(), Utf16String(temp).Data(), item.attributes);
            }
            if (!RenameFolderItemW(to.Handle(), Utf16String(temp).Data(), Utf16String(toName).Data(),
                                   exists ? TRUE : FALSE)) {
                r = static_cast<int>(GetLastError());
                RemoveTemporary(to, temp);
            }
        } else if (!IsNameTaken(static_cast<DWORD>(r))) {
            // A copy cut short (a full disk, Esc) may leave its part; a name
            // that was taken already is somebody else's.
            RemoveTemporary(to, temp);
        }
        if (r == 0) {
            if (item.IsLink()) {
                // A link copied gets the source link's own time, so that the
                // next comparison finds the two alike: the link made, and
                // nothing else that took its name since.
                timeSet = SetFolderItemTimeW(to.Handle(), Utf16String(toName).Data(), madeLink.identity.volume,
                                             madeLink.identity.index, &item.lastWrite) ||
                          GetLastError() != ERROR_FOLDER_ITEM_CHANGED;
            }
            return 0;
        }
        if (r == CopyResultStop) {
            return r;
        }
        if (r == ERROR_BAD_FILE_TYPE) {
            return RefuseSpecialFile(fromPath, progress, 0);
        }
        if (!replacing && IsNameTaken(static_cast<DWORD>(r))) {
            return ERROR_FILE_EXISTS;  // the caller lists it as appeared
        }
        StopProgress(progress);
        int code = r;
        int stop = 0;
        ReportFileError(code, stop, fromPath.Data(), toPath.Data(), 0);
        if (stop != 0) {
            return code < 0 ? CopyResultStop : r;
        }
    }
}

// What became of one operation: done, kept (listed), given up (skipped at a
// question or an error), or the run is to stop.
enum EOutcome { Done, Kept, GivenUp, Stop };

class CPlanRun {
public:
    CPlanRun(CSynchronizer::CSyncOperationList& plan, const CSynchronizer::TSyncOptions& options,
             CCopyProgressWindow& progress)
        : progress(progress), sourceRoot(AddTrailingBackslash(options.source)),
          targetRoot(AddTrailingBackslash(options.target)), source(options.source, plan.sourceRoot, plan.sourceFolders),
          target(options.target, plan.targetRoot, plan.targetFolders) {}

    EOutcome Run(const TOp& op, int index, int count);

    CSkippedCopyList kept;

private:
    EOutcome Remove(const TOp& op, const Westring& name, const Westring& to);
    EOutcome MakeFolder(const TOp& op, const Westring& name, const Westring& to);
    EOutcome Copy(const TOp& op, const Westring& name, const Westring& to, int index, int count);
    EOutcome Keep(const Westring& to, const char* why) {
        kept.Append(to, Westring(why));
        return Kept;
    }
    // A mount point met by the deletions, named once however many of them
    // it kept.
    EOutcome KeepMount(const Westring& at) {
        for (const Westring& named : mountsNamed) {
            if (named.EqualsExact(at)) {
                return Kept;
            }
        }
        mountsNamed.push_back(at);
        return Keep(at, MountKeptText);
    }

    CCopyProgressWindow& progress;
    const Westring sourceRoot;
    const Westring targetRoot;
    CPlanTree source;
    CPlanTree target;
    std::vector<Westring> mountsNamed;
};

EOutcome CPlanRun::Run(const TOp& op, int index, int count) {
    const std::vector<Westring> names = NamesOf(op.targetPath);
    const Westring to = targetRoot + op.targetPath;
    const bool removes = op.kind == TOp::Delete || op.kind == TOp::DelDir;
    long reached = Reach(target, names, to, !removes, !removes);
    if (reached < 0) {
        return reached == ReachGivenUp ? GivenUp : Stop;
    }
    if (!target.mountMet.IsEmpty()) {
        // Mounted there since the comparison: a deletion does not go in.
        return KeepMount(targetRoot + target.mountMet);
    }
    if (IsChangedSinceListed(static_cast<DWORD>(reached))) {
        // The folder it lies in is not the one compared (a link to a folder
        // elsewhere put in its place, say): nothing there is the plan's.
        return Keep(to, removes ? "changed since the comparison, not removed"
                                : op.kind == TOp::MkDir ? "changed since the comparison, not made"
                                                        : "changed since the comparison, not replaced");
    }
    if (reached != 0) {
        return Done;  // what was to go is gone already, with its folder
    }
    switch (op.kind) {
    case TOp::Delete:
    case TOp::DelDir: return Remove(op, names.back(), to);
    case TOp::MkDir: return MakeFolder(op, names.back(), to);
    default: return Copy(op, names.back(), to, index, count);
    }
}

EOutcome CPlanRun::Remove(const TOp& op, const Westring& name, const Westring& to) {
    const char* const changed = "changed since the comparison, not removed";
    if (op.hasListed) {
        EListedState state = StateOf(target.walk, name, op.listed);
        if (state == ItemGone) {
            return Done;
        }
        if (state == ItemChanged) {
            return Keep(to, changed);
        }
        if (state == ItemMounted) {
            return KeepMount(to);
        }
    }
    // Checked once more at the removal itself, so that an entry put in its
    // place after the check above stays too. A folder goes only when it is
    // empty: the removal never becomes a tree deletion.
    const TFileIdentity* listed = op.hasListed ? &op.listed.identity : nullptr;
    switch (RemoveListedEntry(target.walk, name, listed, op.kind == TOp::DelDir, &progress)) {
    case ListedRemoved:
    case ListedGone: return Done;
    case ListedChanged: return Keep(to, changed);
    case ListedNotEmpty: return Keep(to, "not empty, not removed");
    case ListedSkipped: return GivenUp;
    case ListedCancelled: return Stop;
    }
    return GivenUp;
}

EOutcome CPlanRun::MakeFolder(const TOp& op, const Westring& name, const Westring& to) {
    // The new folder takes its source folder's permissions, when that is
    // still the folder compared.
    const std::vector<Westring> sourceNames = NamesOf(op.path);
    HANDLE model = source.GoTo(sourceNames, sourceNames.size()) == 0 ? source.walk.Handle() : nullptr;
    for (;;) {
        DWORD error = target.Make(name, model);
        if (error == 0) {
            return Done;
        }
        int code = static_cast<int>(error);
        int stop = 0;
        ReportFileError(code, stop, to.Data(), nullptr, 0);
        if (code < 0) {
            return Stop;
        }
        if (stop != 0) {
            return GivenUp;
        }
    }
}

EOutcome CPlanRun::Copy(const TOp& op, const Westring& name, const Westring& to, int index, int count) {
    const bool replacing = op.kind != TOp::Copy;
    TFolderItem there;
    if (!replacing && target.walk.Examine(name, there) == 0) {
        // The target had nothing there: what is there now is somebody
        // else's, not the plan's to write over.
        return Keep(to, "appeared since the comparison, not replaced");
    }
    if (replacing && op.hasListed && StateOf(target.walk, name, op.listed) != ItemAsListed) {
        return Keep(to, "changed since the comparison, not replaced");
    }
    const std::vector<Westring> sourceNames = NamesOf(op.path);
    const Westring from = sourceRoot + op.path;
    long reached = Reach(source, sourceNames, from, false);
    if (reached < 0) {
        return reached == ReachGivenUp ? GivenUp : Stop;
    }
    TFolderItem item;
    DWORD error = reached != 0 ? static_cast<DWORD>(reached) : source.walk.Examine(sourceNames.back(), item);
    if (error == 0 && (item.IsFolder() || (KnownIdentity(op.sourceIdentity) && item.identity != op.sourceIdentity))) {
        // Another entry put in the source file's place since the comparison
        // (however alike) is not what the plan copies, as a copy takes only
        // what it listed.
        error = ERROR_FOLDER_ITEM_CHANGED;
    }
    if (error != 0) {
        return Keep(from, IsGone(error) ? "gone from the source since the comparison, not copied"
                                        : "changed in the source since the comparison, not copied");
    }
    bool timeSet = true;
    int r = CopyEntry(source.walk, item, target.walk, name, replacing, index, count, &progress, timeSet);
    if (r == 0) {
        return timeSet ? Done : Keep(to, "changed since it was copied, its time not set");
    }
    if (r == CopyResultStop) {
        return Stop;
    }
    if (!replacing && r == ERROR_FILE_EXISTS) {
        return Keep(to, "appeared since the comparison, not replaced");
    }
    return GivenUp;
}

}  // namespace

int CSynchronizer::ExecuteSyncPlan(CSyncOperationList& plan, const TSyncOptions& options) {
    CUserAbortScope abortScope(UserAbortPolling);
    CCopyProgressWindow progress;
    progress.bytesTotal = static_cast<int64_t>(plan.totalBytes);
    progress.StartTiming();
    ResetFileOpAnswers();
    CPlanRun run(plan, options, progress);
    const int n = plan.Count();
    bool everyOneDone = true;
    bool stopped = false;
    for (int k = 0; k < n && !stopped; k++) {
        EOutcome outcome = run.Run(*plan.At(k), k + 1, n);
        everyOneDone = everyOneDone && outcome == Done;
        stopped = outcome == Stop || UserAbortState == UserAbortRequested || PollEscapeKey();
    }
    progress.Stop();
    DeleteCopyingWindow();
    if (run.kept.Count() > 0) {
        ShowFailureList(run.kept, " Kept in Target ");
    }
    // Success is every operation done, not just the last one: a skipped copy
    // earlier in the plan leaves the trees apart.
    return !stopped && everyOneDone ? 1 : 0;
}
