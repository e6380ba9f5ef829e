#include "fileops/sync/DirectoryContents.h"

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "base/io/Entry.h"
#include "base/os/FolderWalk.h"
#include "base/mask/MaskExpression.h"
#include "base/strings/Str32.h"
#include "fileops/TimestampResolution.h"
#include "ui/ConsoleControl.h"
#include "ui/EscapePoll.h"

CSynchronizer::CDirectoryContents::CDirectoryContents(const char* label, const Westring& fileFilter,
                                                      const Westring& directoryFilter)
    : resolution(ResolutionEvenSeconds), label(label), count(0), fileFilter(fileFilter),
      directoryFilter(directoryFilter) {
    allowDuplicates = true;
}

CSynchronizer::TDirectoryItem* CSynchronizer::CDirectoryContents::Append(const Westring& path, const TTimestamp& time,
                                                                         uint64_t size, uint32_t attributes,
                                                                         const TFileIdentity& parent) {
    TDirectoryItem* item = new TDirectoryItem;
    item->path = path;
    item->time = time;
    item->size = size;
    item->attributes = attributes;
    item->parent = parent;
    bool saved = appendUnsorted;
    appendUnsorted = true;
    Insert(item);
    appendUnsorted = saved;
    return item;
}

int CSynchronizer::CDirectoryContents::ComparePathsNoCase(const Westring& a, const Westring& b) {
    // Paths of a deep tree share long leading parts; what is equal exactly
    // is equal without regard to case too, and costs far less to pass.
    const char32_t* p = a.Data();
    const char32_t* q = b.Data();
    while (*p != 0 && *p == *q) {
        p++;
        q++;
    }
    return Str32CompareNoCase(p, q);
}

int CSynchronizer::CDirectoryContents::ComparePaths(const Westring& a, const Westring& b) {
    int c = ComparePathsNoCase(a, b);
    return c != 0 ? c : Str32Compare(a.Data(), b.Data());
}

namespace {

// Whether `path` is the folder `folder` or lies below it (both relative to
// the root; the root itself as an empty path), spelled exactly alike or
// (`anyCase`) without regard to case.
bool LiesIn(const Westring& path, const Westring& folder, bool anyCase) {
    const int n = folder.Length();
    if (n == 0) {
        return true;
    }
    if (path.Length() < n || (path.Length() != n && path[n] != '\\')) {
        return false;
    }
    const Westring part = path.Left(n);
    return anyCase ? Str32CompareNoCase(part.Data(), folder.Data()) == 0 : part.EqualsExact(folder);
}

}  // namespace

bool CSynchronizer::CDirectoryContents::LiesUnread(const Westring& path) const {
    for (const TUnread& folder : unread) {
        // A source folder against a target path: either spelling.
        if (LiesIn(path, folder.path, true)) {
            return true;
        }
    }
    return false;
}

const Westring* CSynchronizer::CDirectoryContents::MountPointOf(const Westring& path) const {
    for (const Westring& mount : mountPoints) {
        // Read from the same tree as the path: its own spelling.
        if (LiesIn(path, mount, false)) {
            return &mount;
        }
    }
    return nullptr;
}

bool CSynchronizer::CDirectoryContents::HoldsMountPoint(const Westring& path) const {
    for (const Westring& mount : mountPoints) {
        if (mount.Length() > path.Length() && LiesIn(mount, path, false)) {
            return true;
        }
    }
    return false;
}

namespace {

// One folder of the reading: its entries as listed, how far the reading got,
// and its path below the root.
struct TReadLevel {
    std::vector<TFolderItem> items;
    size_t next = 0;
    Westring relative;
};

// The entry as the mask expressions take it (name, kind, size, time).
struct TMaskEntry {
    explicit TMaskEntry(const TFolderItem& item) : made(entry::Allocate(item.name.Length())) {
        if (made == nullptr) {
            return;
        }
        memcpy(made->name, item.name.Data(), sizeof(char32_t) * static_cast<size_t>(item.name.Length()));
        made->attributes = static_cast<uint16_t>(item.attributes);
        made->size = item.size;
        made->time = TTimestamp::FromFileTime(item.lastWrite);
        made->matchOffset = -1;
    }
    ~TMaskEntry() { free(made); }
    TMaskEntry(const TMaskEntry&) = delete;
    TMaskEntry& operator=(const TMaskEntry&) = delete;
    entry* made;
};

// Goes into the folder listed as `item` and lists it; the error when either
// fails (the walk then stays where it was).
DWORD EnterAndList(CFolderWalk& walk, const TFolderItem& item, TReadLevel& level) {
    DWORD error = walk.Enter(item.name, &item.identity);
    if (error != 0) {
        return error;
    }
    error = walk.List(level.items);
    if (error != 0) {
        level.items.clear();
        walk.Leave();
    }
    return error;
}

// The tree relative to the folders the walk opened, each entered only while
// it is the folder listed: no path is spelled out whole, so depth is no
// limit, and a link is an entry like a file, never followed. A folder that
// cannot be opened or listed is noted as unread, not taken for empty.
int ReadFolders(CSynchronizer::CDirectoryContents& contents, MaskExpression& mask, const Westring& root) {
    typedef CSynchronizer::CDirectoryContents::TUnread TUnread;
    CFolderWalk walk;
    DWORD error = walk.OpenRoot(root);
    std::vector<TReadLevel> levels(1);
    if (error == 0) {
        contents.root = walk.Identity();
        error = walk.List(levels[0].items);
    }
    if (error != 0) {
        contents.unread.push_back(TUnread{Westring(), error});
        return 0;
    }
    while (!levels.empty()) {
        if (levels.back().next >= levels.back().items.size()) {
            levels.pop_back();
            if (!levels.empty() && (error = walk.Leave()) != 0) {
                // A folder above was moved away meanwhile: what is left of
                // each open level was not read.
                for (const TReadLevel& level : levels) {
                    contents.unread.push_back(TUnread{level.relative, error});
                }
                return 0;
            }
            continue;
        }
        TReadLevel& level = levels.back();
        const TFolderItem item = std::move(level.items[level.next++]);
        contents.count++;
        if (UserAbortState == UserAbortRequested || PollEscapeKey()) {
            return 1;
        }
        TTimestamp time = TTimestamp::FromFileTime(item.lastWrite);
        int resolution = GetTimestampResolution(time);
        if (resolution > contents.resolution) {
            contents.resolution = resolution;
        }
        const bool folder = item.IsFolder();
        TMaskEntry tested(item);
        if (tested.made == nullptr ||
            mask.Match(folder ? contents.directoryFilter : contents.fileFilter, walk.Path(), tested.made) != 1) {
            continue;
        }
        Westring path = level.relative.IsEmpty() ? item.name : level.relative + Westring("\\") + item.name;
        CSynchronizer::TDirectoryItem* listed =
            contents.Append(path, time, item.size, item.attributes, walk.Identity());
        listed->identity = item.identity;
        if (folder) {
            if (item.IsMountPointIn(walk.Identity())) {
                contents.mountPoints.push_back(path);
            }
            TReadLevel below;
            below.relative = path;
            error = EnterAndList(walk, item, below);
            if (error != 0) {
                contents.unread.push_back(TUnread{path, error});
            } else {
                levels.push_back(std::move(below));
            }
        }
    }
    return 0;
}

}  // namespace

int CSynchronizer::ReadTree(CDirectoryContents& contents, const Westring& root) {
    int result;
    {
        Westring title = Westring("Reading ") + Westring(contents.label.Data()) + Westring(":");
        DirReadProgress progress(&contents.count, title);
        MaskExpression mask;
        result = ReadFolders(contents, mask, root);
    }
    contents.Sort();
    return result;
}
