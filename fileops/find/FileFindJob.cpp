#include "fileops/find/FileFindJob.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "base/io/DirScanner.h"
#include "base/os/FolderWalk.h"
#include "base/strings/Str32.h"
#include "fileops/FileContainsText.h"
#include "fileops/find/FindFolders.h"
#include "fileops/find/FindReadAhead.h"
#include "fileops/find/SearchFileForText.h"
#include "ui/ConsoleControl.h"

namespace {

const uint16_t AttributeDirectory = 0x10;
// Read-only, system, directory and archive; hidden is added by the setting.
// The roots of virtual file systems are passed by: a walk from C:\ on
// Linux would otherwise read /proc without end.
const DWORD WalkAttributeMask = 0x35 | CDirScanner::ScanNoVirtualRoots;
const DWORD HiddenAttribute = 0x2;

Westring JoinPath(const Westring& directory, const char32_t* name) {
    Westring path = AddTrailingBackslash(directory);
    path += Westring(name);
    return path;
}

// With links followed, a directory is entered once whatever the road to it:
// false when one of the same identity was entered before (a link back to an
// ancestor, or two links onto one directory).
bool FirstEntry(TFileFindJob& job, const TFileIdentity& identity) {
    auto less = [](const TFileIdentity& a, const TFileIdentity& b) {
        return a.volume != b.volume ? a.volume < b.volume : a.index < b.index;
    };
    auto at = std::lower_bound(job.entered.begin(), job.entered.end(), identity, less);
    if (at != job.entered.end() && *at == identity)
        return false;
    job.entered.insert(at, identity);
    return true;
}

// The root of the start directory's drive: "C:\", or for a network path the
// share itself ("\\server\share\"), whose first three characters name no
// directory.
Westring DriveRootOf(const Westring& directory) {
    if (directory.Length() >= 2 && directory[0] == U'\\' && directory[1] == U'\\') {
        int slashes = 0;
        for (int i = 2; i < directory.Length(); i++) {
            if (directory[i] == U'\\' && ++slashes == 2)
                return directory.Left(i + 1);
        }
        return AddTrailingBackslash(directory);
    }
    return directory.Left(3);
}

// A folder the search did not search is listed among the results with why
// (FoundNotEntered, FoundChanged, FoundLoop), so that a search never ends
// "complete" with part of the tree unseen and unsaid.
void AddUnentered(TFileFindJob& job, FFEntryStore& store, const Westring& directory, int64_t why) {
    entry* head = entry::Allocate(0);
    if (head == nullptr)
        return;
    head->attributes = AttributeDirectory;
    head->matchOffset = why;
    job.ui->LockResults();
    store.AddFound(*head, directory);
    job.ui->UnlockResults();
    entry::Free(head);
}

}  // namespace

int CFindDirectorySet::CompareKeys(const Westring* a, const Westring* b) {
    int order = Str32CompareNoCase(a->Data(), b->Data());
    return order != 0 ? order : Str32Compare(a->Data(), b->Data());
}

TFileFindJob::TFileFindJob(IFileFinderUI* ui, const Westring* masks, const Westring* text,
                           const Westring* startDirectory, const TCONFIG* config)
    : ui(ui), masks(masks), text(text), startDirectory(startDirectory), config(config), stop(0), prefixLength(0) {}

void BuildFindRoots(TFileFindJob& job) {
    job.pending.FreeAll();
    job.roots.FreeAll();
    job.entered.clear();
    const TCONFIG& config = *job.config;
    if (config.FFMultiDrive) {
        const Estring& drives = config.FFDriveList;
        for (int i = 0; i < drives.Length(); i++) {
            Westring root;
            root.AppendChar(static_cast<unsigned char>(drives[i]));
            root += Westring(":\\");
            job.roots.Add(new Westring(root));
        }
        job.startPrefix = Westring();
    } else if (config.FFRootSearch) {
        job.startPrefix = DriveRootOf(*job.startDirectory);
        job.roots.Add(new Westring(job.startPrefix));
    } else {
        job.startPrefix = *job.startDirectory;
        job.roots.Add(new Westring(job.startPrefix));
    }
    job.prefixLength = job.startPrefix.IsEmpty() ? 0 : AddTrailingBackslash(job.startPrefix).Length();
}

int32_t FindDirDepth(const TFileFindJob& job, const Westring& directory) {
    Westring rest = directory.Length() > job.prefixLength ? directory.Mid(job.prefixLength, 0) : Westring();
    const int n = rest.Length();
    if (n > 0 && rest[n - 1] == U'\\' && !(n <= 3 && n >= 2 && rest[1] == U'\\'))
        rest = rest.Left(n - 1);
    if (rest.IsEmpty())
        return 1;
    int32_t depth = 1;
    for (int i = 0; i < rest.Length(); i++) {
        if (rest[i] == U'\\')
            depth++;
    }
    return depth;
}

void RunFileFind(TFileFindJob& job, FFEntryStore& store) {
    // stop is not cleared here: the one who starts the walk clears it before,
    // so that a stop asked for before the walk got going is not lost.
    BuildFindRoots(job);
    const TCONFIG& config = *job.config;
    const Westring& text = *job.text;
    const DWORD attributeMask = WalkAttributeMask | (config.Hidden ? HiddenAttribute : 0);
    const int16_t textLength = static_cast<int16_t>(text.Length() > 0x7FFF ? 0x7FFF : text.Length());
    CFindFolders folders;
    job.folders = &folders;
    // How each directory waiting in line is reached, by the line's own copy
    // of its path.
    std::unordered_map<const Westring*, std::shared_ptr<TFindFolder>> folderOf;
    {
        CFindReadAhead ahead(job, attributeMask,
                             job.helpers >= 0 ? job.helpers : CFindReadAhead::DefaultHelpers(FindListsNamesOnly(job)));
        std::vector<TFindPending> next;

        while ((job.roots.Count() > 0 || job.pending.Count() > 0) && job.stop == 0) {
            if (job.pending.Count() == 0) {
                Westring* root = job.roots.RemoveAt(0);
                job.pending.Insert(root);
                folderOf[root] = std::make_shared<TFindFolder>(nullptr, *root, false);
            }
            Westring* taken = job.pending.RemoveAt(0);
            std::shared_ptr<TFindFolder> folder;
            auto known = folderOf.find(taken);
            if (known != folderOf.end()) {
                folder = std::move(known->second);
                folderOf.erase(known);
            } else {
                // Put in line by whoever drives the walk, not by the walk.
                folder = std::make_shared<TFindFolder>(nullptr, *taken, false);
            }
            Westring current(*taken);
            delete taken;
            job.ui->EnterDirectory(current);

            std::unique_ptr<TFindListing> listing = ahead.Take(current, folder, SearchBreakRequestedNow);
            folders.Taken(*folder);
            if (listing == nullptr) {
                job.stop = 1;
                break;
            }
            // A helper that ran short of memory left its listing unfinished.
            if (!listing->complete && job.stop == 0)
                listing = ListFindDirectory(job, current, folder, attributeMask);
            if (config.FFFollowLinks && listing->error == 0 && listing->handle != INVALID_HANDLE_VALUE &&
                !FirstEntry(job, listing->identity))
                continue;
            // A folder that could not be read, or that is no longer the one
            // its parent listed (another folder, a link), is said so.
            if (listing->error != 0 && job.stop == 0) {
                const bool changed = folder->parent != nullptr && IsChangedSinceListed(listing->error);
                AddUnentered(job, store, current, changed ? FoundChanged : FoundNotEntered);
            }
            int waiting = 0;
            for (const TFindListing::TItem& listed : listing->items) {
                if (job.stop != 0)
                    break;
                const entry* item = listed.record;
                job.ui->Tick();
                const bool directory = (item->attributes & AttributeDirectory) != 0;
                Westring sub = listed.descend && config.FFRecurse ? JoinPath(current, item->name) : Westring();
                if (!sub.IsEmpty() && (config.FFDepth <= 0 || FindDirDepth(job, sub) <= config.FFDepth)) {
                    // A search goes into mount points, bind mounts and other
                    // disks alike: the user asks what lies below the folder
                    // as he sees it, and a disk mounted there is part of
                    // that (delete, which destroys, stops at them; a search
                    // only reads). Virtual file systems stay out (their roots
                    // never pass the attribute mask). One mount that shows a
                    // folder the search is inside already would repeat the
                    // tree without end: it is named, not entered.
                    if (listed.mountPoint && folders.Inside(*folder, listed.identity)) {
                        AddUnentered(job, store, sub, FoundLoop);
                    } else {
                        auto* copy = new Westring(sub);
                        if (job.pending.Insert(copy)) {
                            folderOf[copy] =
                                std::make_shared<TFindFolder>(folder, Westring(item->name), listed.throughLink,
                                                              listed.throughLink ? nullptr : &listed.identity);
                            waiting++;
                        } else {
                            delete copy;
                        }
                    }
                }
                if (listed.matched < 1)
                    continue;
                int64_t result = FileTextNotFound;
                if (!text.IsEmpty()) {
                    if (directory)
                        continue;
                    result = listed.result;
                    if (result == FileTextNotFound)
                        continue;
                    // A test cut short found nothing: the search stops without
                    // listing the file it was reading.
                    if (result == FileTextBroken) {
                        job.stop = 1;
                        continue;
                    }
                }
                Westring path = JoinPath(current, item->name);
                job.ui->LockResults();
                entry* found = store.AddFound(*item, path, &listing->identity);
                if (found != nullptr && (result >= 0 || result == FileTextUnreadable)) {
                    found->matchOffset = result;
                    found->matchLength = textLength;
                }
                job.ui->UnlockResults();
            }
            folders.Keep(folder, listing->ReleaseHandle(), waiting);
            listing.reset();
            if (UserAbortState == UserAbortRequested || SearchBreakRequested())
                job.stop = 1;
            // The next directories in the order they will be taken go to the
            // helpers while this thread works on the one at the front.
            if (job.stop == 0 && ahead.HasRoom()) {
                next.clear();
                for (int i = 0; i < job.pending.Count() && next.size() < CFindReadAhead::MaxHelpers * 8; i++) {
                    const Westring* waitingPath = job.pending.At(i);
                    auto at = folderOf.find(waitingPath);
                    if (at != folderOf.end())
                        next.push_back({waitingPath, at->second});
                }
                ahead.Ahead(next);
            }
        }
        // Told before the helpers are joined: one may be finishing a file.
        job.ui->SearchDone(job.stop != 0);
    }
    job.folders = nullptr;
}

void DoFileFind(FFEntryStore& store, const Westring& masks, const Westring& text, const Westring& startDirectory,
                const TCONFIG& config) {
    DummyUI ui;
    TFileFindJob job(&ui, &masks, &text, &startDirectory, &config);
    CUserAbortScope abortScope(UserAbortPolling);
    RunFileFind(job, store);
}
