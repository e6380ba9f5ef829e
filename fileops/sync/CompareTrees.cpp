// The merge of the two sorted trees into the plan.
//
// Both lists are ordered by path without regard to case, so every spelling of
// one path forms a run on each side. Within a run the items pair exactly
// first; another spelling pairs only under the target directory that the
// source item's own directory went to, and only where the target's file
// system takes the source spelling for that very item (it folds case, as
// Windows does). On a system that tells Src from src both are kept, each
// under its own name, and nothing is planned over or away from the other.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/os/FileIdentity.h"
#include "base/os/FolderWalk.h"
#include "fileops/CopyFailures.h"
#include "fileops/DeleteWorkers.h"
#include "fileops/FileErrors.h"
#include "fileops/TimestampResolution.h"
#include "fileops/sync/DirectoryContents.h"
#include "fileops/sync/SyncOperationList.h"
#include "fileops/sync/SyncOptions.h"
#include "ui/ConsoleControl.h"
#include "ui/EscapePoll.h"
#include "ui/MessageBox.h"
#include "ui/ProgressIndicatorThread.h"

namespace {

typedef CSynchronizer::TDirectoryItem TItem;
typedef CSynchronizer::TSyncOperation TOp;

std::u32string Key(const Westring& text) {
    return std::u32string(text.Data(), static_cast<size_t>(text.Length()));
}

Westring ParentOf(const Westring& path) {
    int slash = path.FindLast('\\');
    return slash < 0 ? Westring() : path.Left(slash);
}

Westring NameOf(const Westring& path) {
    int slash = path.FindLast('\\');
    return slash < 0 ? path : path.Mid(slash + 1, 0);
}

class CTreeMerge {
public:
    CTreeMerge(CSynchronizer::CSyncOperationList& plan, const CSynchronizer::TSyncOptions& options, int resolution,
               const CSynchronizer::TSpellingTest& oneItem, const CSynchronizer::CDirectoryContents& source,
               const CSynchronizer::CDirectoryContents& target)
        : plan(plan), options(options), resolution(resolution), oneItem(oneItem), source(source), target(target) {}

    // One run of spellings of the same path: source items [s, s + ns),
    // target items [t, t + nt).
    void MergeRun(TItem* const* s, int ns, TItem* const* t, int nt);

private:
    // Where a source path lands in the target: below the target's spelling
    // of its directory.
    Westring TargetPathOf(const Westring& sourcePath) const {
        Westring parent = ParentOf(sourcePath);
        if (parent.IsEmpty()) {
            return sourcePath;
        }
        auto it = directories.find(Key(parent));
        return it == directories.end() ? sourcePath
                                       : Westring(it->second.c_str()) + Westring("\\") + NameOf(sourcePath);
    }
    void Missing(const TItem& s, const Westring& targetPath);
    void Extra(const TItem& t);
    void BothFiles(const TItem& s, const TItem& t);
    // A source directory's contents go below `targetPath`.
    void MapDirectory(const TItem& s, const Westring& targetPath) {
        if (!targetPath.EqualsExact(s.path)) {
            directories[Key(s.path)] = Key(targetPath);
        }
    }

    CSynchronizer::CSyncOperationList& plan;
    const CSynchronizer::TSyncOptions& options;
    int resolution;
    const CSynchronizer::TSpellingTest& oneItem;
    const CSynchronizer::CDirectoryContents& source;
    const CSynchronizer::CDirectoryContents& target;
    // Source directories whose target spelling differs from their own.
    std::map<std::u32string, std::u32string> directories;
};

void CTreeMerge::Missing(const TItem& s, const Westring& targetPath) {
    if (s.IsDirectory()) {
        MapDirectory(s, targetPath);
        if (options.copyMissing) {
            plan.Add(TOp::MkDir, s.path, 0, &targetPath);
        }
    } else if (options.copyMissing) {
        plan.Add(TOp::Copy, s.path, s.size, &targetPath)->sourceIdentity = s.identity;
    }
}

void CTreeMerge::Extra(const TItem& t) {
    // Below a source folder that could not be read, what the target holds
    // may well be in the source: it is not the plan's to delete.
    if (!options.deleteExtra || source.LiesUnread(t.path)) {
        return;
    }
    // A deletion enters no mount point, as F8 enters none: neither the mount
    // point nor what lies in it goes. The mount point is named once.
    if (const Westring* mount = target.MountPointOf(t.path)) {
        for (const Westring& named : plan.notEntered) {
            if (named.EqualsExact(*mount)) {
                return;
            }
        }
        plan.notEntered.push_back(*mount);
        return;
    }
    if (t.IsDirectory() && target.HoldsMountPoint(t.path)) {
        // A folder that holds one cannot be emptied: it stays, as a tree
        // deletion keeps the folders above what it did not enter (the mount
        // point is named when its turn comes).
        return;
    }
    plan.Add(t.IsDirectory() ? TOp::DelDir : TOp::Delete, t.path, 0, nullptr, &t);
}

void CTreeMerge::BothFiles(const TItem& s, const TItem& t) {
    int order = CompareTimestamps(RoundTimestamp(s.time, resolution), RoundTimestamp(t.time, resolution));
    int kind = -1;
    if (options.updateOld && order > 0) {
        kind = TOp::Update;
    } else if (options.updateSmaller && s.size > t.size) {
        kind = TOp::Update;
    } else if (options.updateLarger && s.size < t.size) {
        kind = TOp::Update;
    } else if (options.revertNew && order < 0) {
        kind = TOp::Revert;
    }
    if (kind >= 0) {
        // The copy writes onto the target item's own name.
        plan.Add(kind, s.path, s.size, &t.path, &t)->sourceIdentity = s.identity;
    }
}

void CTreeMerge::MergeRun(TItem* const* s, int ns, TItem* const* t, int nt) {
    std::vector<Westring> targetPaths(ns);
    std::vector<int> partner(ns, -1);
    std::vector<bool> taken(nt, false);
    for (int i = 0; i < ns; i++) {
        targetPaths[i] = TargetPathOf(s[i]->path);
    }
    // Exact spellings first; then, in the same target directory, another
    // spelling of the same kind of item, then of either kind.
    for (int pass = 0; pass < 3; pass++) {
        for (int i = 0; i < ns; i++) {
            if (partner[i] >= 0) {
                continue;
            }
            for (int j = 0; j < nt; j++) {
                if (taken[j]) {
                    continue;
                }
                bool pairs = pass == 0 ? t[j]->path.EqualsExact(targetPaths[i])
                                       : ParentOf(t[j]->path).EqualsExact(ParentOf(targetPaths[i])) &&
                                             (pass == 2 || t[j]->IsDirectory() == s[i]->IsDirectory()) &&
                                             (!oneItem || oneItem(targetPaths[i], t[j]->path));
                if (pairs) {
                    partner[i] = j;
                    taken[j] = true;
                    break;
                }
            }
        }
    }
    for (int i = 0; i < ns; i++) {
        if (partner[i] < 0) {
            Missing(*s[i], targetPaths[i]);
            continue;
        }
        const TItem& source = *s[i];
        const TItem& target = *t[partner[i]];
        if (source.IsDirectory() && target.IsDirectory()) {
            MapDirectory(source, target.path);
        } else if (!source.IsDirectory() && !target.IsDirectory()) {
            BothFiles(source, target);
        } else {
            // A file where the other side has a directory: the target item
            // goes (when extras go) and the source item comes.
            Extra(target);
            Missing(source, targetPaths[i]);
        }
    }
    for (int j = 0; j < nt; j++) {
        if (!taken[j]) {
            Extra(*t[j]);
        }
    }
}

// Every folder read, by the folder it lies in and its name.
void NoteFolders(const CSynchronizer::CDirectoryContents& tree, CSeenFolders& folders) {
    for (int i = 0; i < tree.Count(); i++) {
        const TItem* item = tree.At(i);
        if (item->IsDirectory() && (item->attributes & TItem::AttrReparsePoint) == 0 &&
            item->identity != TFileIdentity()) {
            folders.Add(item->parent, NameOf(item->path), item->identity);
        }
    }
}

// Names the folders that could not be read, before the plan is shown: the
// plan deletes nothing below an unread source folder, and copies nothing
// that lay in one.
void ShowUnread(const CSynchronizer::CDirectoryContents& source, const Westring& sourceRoot,
                const CSynchronizer::CDirectoryContents& target, const Westring& targetRoot) {
    CSkippedCopyList unread;
    const struct {
        const CSynchronizer::CDirectoryContents& tree;
        const Westring& root;
        const char* consequence;
    } sides[] = {{source, sourceRoot, "; nothing below it is deleted"}, {target, targetRoot, ""}};
    for (const auto& side : sides) {
        for (const auto& folder : side.tree.unread) {
            Westring path = folder.path.IsEmpty() ? side.root : AddTrailingBackslash(side.root) + folder.path;
            unread.Append(path, Westring("not read: ") + DescribeFileError(static_cast<int>(folder.error)).text +
                                    Westring(side.consequence));
        }
    }
    if (unread.Count() > 0) {
        ShowFailureList(unread, " Not Read ");
    }
}

// Whether the two roots the reading opened lie one in the other (or are
// one): the check by path before the options were asked may be stale by
// now, as another user who can write above a root may have put a link
// there since. Each root is opened again as the folder read (the execution
// opens only that one) and climbed through "..": 0 apart, 1 overlapping, or
// the error that kept a root from being opened as the folder read.
DWORD RootsOverlap(const Westring& source, const TFileIdentity& sourceRoot, const Westring& target,
                   const TFileIdentity& targetRoot) {
    if (sourceRoot == TFileIdentity() || targetRoot == TFileIdentity()) {
        return 0;  // a root not read: nothing is planned there
    }
    if (sourceRoot == targetRoot) {
        return 1;
    }
    const struct {
        const Westring& path;
        const TFileIdentity& root;
        const TFileIdentity& other;
    } sides[] = {{target, targetRoot, sourceRoot}, {source, sourceRoot, targetRoot}};
    for (const auto& side : sides) {
        CFolderWalk walk;
        DWORD error = walk.OpenRoot(side.path, &side.root);
        if (error != 0) {
            return error;
        }
        if (walk.LiesInside(side.other)) {
            return 1;
        }
    }
    return 0;
}

// Names the mount points of the target where the plan deletes nothing,
// before the plan is shown, as a tree deletion names those it did not enter.
void ShowNotEntered(const CSynchronizer::CSyncOperationList& plan, const Westring& targetRoot) {
    CSkippedCopyList kept;
    for (const Westring& mount : plan.notEntered) {
        kept.Append(AddTrailingBackslash(targetRoot) + mount, Westring(MountKeptText));
    }
    if (kept.Count() > 0) {
        ShowFailureList(kept, KeptListTitle);
    }
}

}  // namespace

bool CSynchronizer::CompareTrees(CSyncOperationList& plan, CDirectoryContents& source, CDirectoryContents& target,
                                 const TSyncOptions& options, std::atomic<uint32_t>* compared,
                                 const TSpellingTest& oneItem) {
    int resolution = source.resolution < target.resolution ? source.resolution : target.resolution;
    CTreeMerge merge(plan, options, resolution, oneItem, source, target);
    int n = source.Count();
    int m = target.Count();
    int i = 0;
    int j = 0;
    for (;;) {
        if (UserAbortState == UserAbortRequested || PollEscapeKey()) {
            return false;
        }
        if (i >= n && j >= m) {
            break;
        }
        // The run of the path that sorts first on either side.
        const Westring& key =
            i < n && (j >= m || CDirectoryContents::ComparePathsNoCase(source.At(i)->path, target.At(j)->path) <= 0)
                ? source.At(i)->path
                : target.At(j)->path;
        int endI = i;
        while (endI < n && CDirectoryContents::ComparePathsNoCase(source.At(endI)->path, key) == 0) {
            endI++;
        }
        int endJ = j;
        while (endJ < m && CDirectoryContents::ComparePathsNoCase(target.At(endJ)->path, key) == 0) {
            endJ++;
        }
        std::vector<TItem*> runS;
        std::vector<TItem*> runT;
        for (int k = i; k < endI; k++) {
            runS.push_back(source.At(k));
        }
        for (int k = j; k < endJ; k++) {
            runT.push_back(target.At(k));
        }
        merge.MergeRun(runS.data(), endI - i, runT.data(), endJ - j);
        if (compared != nullptr) {
            *compared += static_cast<uint32_t>(endI - i + endJ - j);
        }
        i = endI;
        j = endJ;
    }
    plan.Sort();
    return true;
}

bool CSynchronizer::CompareTrees(CSyncOperationList& plan, const TSyncOptions& options) {
    plan.Clear();
    CDirectoryContents source("Source", options.fileFilter, options.directoryFilter);
    CDirectoryContents target("Target", options.fileFilter, options.directoryFilter);
    if (ReadTree(source, options.source) != 0 || ReadTree(target, options.target) != 0) {
        return false;
    }
    switch (DWORD overlap = RootsOverlap(options.source, source.root, options.target, target.root)) {
    case 0: break;
    case 1:
        ShowMessageBox(Westring(SyncIntoItselfText), options.source, MessageBoxOk);
        return false;
    default:
        ShowMessageBox(DescribeFileError(static_cast<int>(overlap)).text, options.target, MessageBoxOk);
        return false;
    }
    ShowUnread(source, options.source, target, options.target);
    plan.sourceRoot = source.root;
    plan.targetRoot = target.root;
    NoteFolders(source, plan.sourceFolders);
    NoteFolders(target, plan.targetFolders);
    // Asked of the target as it is: the source spelling names the listed
    // item only where the file system there folds case.
    const Westring root = AddTrailingBackslash(options.target);
    TSpellingTest oneItem = [&root](const Westring& spelling, const Westring& listed) {
        return IsSameFile(root + spelling, root + listed);
    };
    {
        TProgressCount compared(0);
        DirReadProgress progress(&compared, Westring("Comparing:"));
        if (!CompareTrees(plan, source, target, options, &compared, oneItem)) {
            return false;
        }
    }
    ShowNotEntered(plan, options.target);
    return true;
}
