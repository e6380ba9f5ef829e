#include "app/panels/DirectorySizes.h"

#include <algorithm>
#include <vector>

#include "app/panels/Panel.h"
#include "app/panels/PanelArchive.h"
#include "app/panels/PanelDraw.h"
#include "app/panels/PanelNavigation.h"
#include "app/panels/PanelSort.h"
#include "app/panels/PanelTree.h"
#include "app/panels/Tree.h"
#include "app/settings/Colours.h"
#include "app/settings/Config.h"
#include "base/os/CEvent.h"
#include "base/os/CMutex.h"
#include "base/os/CWinHandle.h"
#include "base/os/FolderWalk.h"
#include "base/os/PathDisplay.h"
#include "base/os/Threads.h"
#include "base/strings/NumberFormat.h"
#include "console/KeyCodes.h"
#include "ui/EscapePoll.h"
#include "ui/MessageBox.h"
#include "ui/ModalLoop.h"
#include "ui/Win.h"

TDirScanCounters DirScanCounters;
Westring DirScanUnread;

namespace {

const int DisplayTextWidth = 50;
const int BoxWidth = 54;
const int BoxHeight = 8;
const int PathRow = 4;
// A folder of many entries is no harder to stop than a deep tree: Esc is
// looked for on entering each folder and every so many entries of one.
const size_t EntriesBetweenEscapePolls = 256;
const char* const UnreadText = "Not every folder could be read; the sizes are short";

CMutex& DisplayTextLock() {
    static CMutex lock;
    return lock;
}
Westring DisplayText;

struct TDisplayThreadParameter {
    Win* box;
    CEvent* stop;
};

Westring JoinPath(const Westring& directory, const Westring& name) {
    return AddTrailingBackslash(directory) + name;
}

// The tree nodes under one folder's node by name, sorted when first asked,
// so that each of the folder's subfolders finds its node (or links in a new
// one after the last) without walking the sibling chain again.
class CChildNodes {
public:
    TREENODE* FindOrAdd(TREENODE* parent, const Westring& name, CTree* tree) {
        if (!indexed) {
            for (TREENODE* child = parent->firstChild; child; child = child->nextSibling) {
                sorted.push_back(child);
                last = child;
            }
            std::sort(sorted.begin(), sorted.end(),
                      [](const TREENODE* a, const TREENODE* b) { return Before(a->name, b->name); });
            indexed = true;
        }
        auto at = std::lower_bound(sorted.begin(), sorted.end(), name,
                                   [](const TREENODE* node, const Westring& wanted) { return Before(node->name, wanted); });
        if (at != sorted.end() && (*at)->name.EqualsExact(name))
            return *at;
        // A listing holds each name once, so a node added here is never
        // asked for again and stays out of the index.
        TREENODE* node = new TREENODE;
        node->name = name;
        TREENODE::AppendChildAfter(parent, last, node);
        last = node;
        tree->changed = 1;
        return node;
    }

private:
    static bool Before(const Westring& a, const Westring& b) { return Str32Compare(a.Data(), b.Data()) < 0; }

    std::vector<TREENODE*> sorted;
    TREENODE* last = nullptr;
    bool indexed = false;
};

// One folder of a size scan: whether the walk stands in it (a folder it
// could not enter has no listing and nothing to leave), its listing, how far
// the scan is in it, its tree node (null when it has none) and the bytes
// counted below it so far.
struct TScanLevel {
    bool entered = false;
    std::vector<TFolderItem> items;
    size_t next = 0;
    TREENODE* node = nullptr;
    int64_t total = 0;
    CChildNodes children;
};

// The line of the directory counts and the total, as the box shows them.
void DrawCounters(Win* box) {
    const uint8_t colour = box->Attribute();
    char32_t directories[NumberTextSize], files[NumberTextSize], full[NumberTextSize], brief[NumberTextSize];
    FormatNumberToWidth(DirScanCounters.directories, directories, 14);
    FormatNumberToWidth(DirScanCounters.files, files, 14);
    int64_t bytes = DirScanCounters.bytes;
    FormatNumberToWidth64(bytes, full, 30);
    FormatNumberToWidth64(bytes, brief, 6);
    Westring counts = Westring("Directories: ") + Westring(directories) + Westring("   Files: ") + Westring(files);
    Westring total = Westring("Total Size: ") + Westring(full);
    if (Str32Length(brief) != Str32Length(full))
        total = total + Westring(" (") + Westring(brief) + Westring(")");
    for (int row = 1; row <= 2; row++) {
        box->GotoXY(0, row);
        box->ClearToEol(colour);
    }
    box->WriteWideCentred(1, counts, colour);
    box->WriteWideCentred(2, total, colour);
    box->WriteWide(1, PathRow, GetDirScanText(), colour);
}

// The directories the command works on: the tagged ones, else the cursor's.
bool Chosen(const entry* item) {
    return IsDirectoryNotReparse(item) && item->sortClass != SORTCLASS_PARENT;
}

// Waits on the box for the user to read the totals.
void PauseOnTotals(Win& box) {
    const uint8_t colour = box.Attribute();
    box.GotoXY(0, PathRow);
    box.ClearToEol(colour);
    box.WriteCentred(BoxHeight - 3, "[ OK ]", ColourOf(ColourCommandLine));
    CModalLoop loop;
    for (;;) {
        TInputEvent event = TInputEvent();
        int key = loop.Read(event, -1);
        if (key == KEY_ENTER || key == KEY_ESC || key == KEY_CLOSED)
            return;
        if (key == KEY_MOUSE && event.action == TInputEvent::ActionRelease1)
            return;
    }
}

}  // namespace

void SetDirScanText(const Westring& text) {
    Westring shown = text;
    ShortenPathForDisplay(shown, DisplayTextWidth);
    shown = shown.Pad(DisplayTextWidth);
    DisplayTextLock().Lock();
    DisplayText = shown;
    DisplayTextLock().Unlock();
}

Westring GetDirScanText() {
    DisplayTextLock().Lock();
    Westring text = DisplayText;
    DisplayTextLock().Unlock();
    return text;
}

unsigned __stdcall DirScanDisplayThread(void* parameter) {
    TDisplayThreadParameter* p = static_cast<TDisplayThreadParameter*>(parameter);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
    for (;;) {
        DWORD waited = p->stop->Wait(100);
        DrawCounters(p->box);
        if (waited != WAIT_TIMEOUT)
            return 0;
    }
}

int64_t ScanDirectorySizes(CPanel* panel, const Westring& name) {
    if (panel->archive) {
        // The archive's listing is in memory: the path row shows the folder
        // asked for, and the counters take the archive scan's figures.
        SetDirScanText(JoinPath(GetArchiveDisplayPath(panel->archive), name));
        TArchiveScanCounters counters = {0, 0, 0};
        int64_t total = ScanArchiveSubtree(panel->archive, name, nullptr, panel->tree, counters);
        DirScanCounters.directories = DirScanCounters.directories + counters.directories;
        DirScanCounters.files = DirScanCounters.files + counters.files;
        DirScanCounters.bytes = DirScanCounters.bytes + counters.bytes;
        return total;
    }
    Westring directory = JoinPath(Westring(panel->path), name);
    // The one look-up by path: below it each folder's node is found among
    // its parent's children.
    TREENODE* node = panel->tree ? panel->tree->FindNode(directory, false) : nullptr;
    if (!node) {
        Westring parent = directory.Left(directory.FindLast('\\'));
        Westring own = directory.Mid(parent.Length() + 1, directory.Length() - parent.Length() - 1);
        node = AddPanelTreeChild(panel, parent.Length() == 2 ? parent + Westring("\\") : parent, own);
    }
    if (PollEscapeKey())
        return -1;
    CFolderWalk walk;
    TScanLevel top;
    top.node = node;
    auto unread = [](const Westring& path) {
        if (DirScanUnread.IsEmpty())
            DirScanUnread = path;
    };
    if (walk.OpenRoot(directory) == 0) {
        top.entered = true;
        SetDirScanText(walk.Path());
        if (walk.List(top.items) != 0)
            unread(walk.Path());
    } else {
        SetDirScanText(directory);
        unread(directory);
    }
    std::vector<TScanLevel> levels;
    levels.push_back(std::move(top));
    for (;;) {
        TScanLevel& level = levels.back();
        if (level.next == level.items.size()) {
            if (level.node)
                level.node->size = level.total;
            int64_t total = level.total;
            bool entered = level.entered;
            levels.pop_back();
            if (levels.empty())
                return total;
            // A folder moved away under the scan closes the walk: what is
            // left is counted from the listings already read, and the
            // folders it could not enter count as empty.
            if (entered)
                walk.Leave();
            levels.back().total += total;
            continue;
        }
        const TFolderItem& item = level.items[level.next++];
        if (level.next % EntriesBetweenEscapePolls == 0 && PollEscapeKey())
            return -1;
        if (!item.IsFolder()) {
            // Files, and links of any kind, which add no bytes.
            DirScanCounters.files = DirScanCounters.files + 1;
            if (!item.IsLink()) {
                level.total += int64_t(item.size);
                DirScanCounters.bytes = DirScanCounters.bytes + int64_t(item.size);
            }
            continue;
        }
        DirScanCounters.directories = DirScanCounters.directories + 1;
        TScanLevel below;
        below.node = level.node ? level.children.FindOrAdd(level.node, item.name, panel->tree) : nullptr;
        if (PollEscapeKey())
            return -1;
        // A folder that cannot be entered (or is no longer the one listed)
        // counts as empty, and the total is known to be short.
        DWORD entered = walk.IsOpen() ? walk.Enter(item.name, &item.identity) : ERROR_INVALID_HANDLE;
        if (entered == 0) {
            below.entered = true;
            SetDirScanText(walk.Path());
            if (walk.List(below.items) != 0)
                unread(walk.Path());
        } else if (entered != ERROR_FILE_NOT_FOUND && entered != ERROR_PATH_NOT_FOUND) {
            unread(walk.IsOpen() ? walk.PathOf(item.name) : JoinPath(directory, item.name));
        }
        levels.push_back(std::move(below));
    }
}

bool ComputeDirectorySizes(CPanel* panel, bool quiet, bool tellShort) {
    if (panel->entryCount == 0 || panel->panelType == PANEL_INFO || panel->viewStyle == VIEW_TREE || !panel->isOn ||
        (panel->window && panel->window->IsHidden()))
        return true;
    bool tagged = panel->taggedCount > 0;
    bool any = false;
    for (int i = 0; i < panel->entryCount && !any; i++) {
        const entry* item = panel->entries[i];
        any = tagged ? item->tagged && Chosen(item) : i == panel->CursorIndex() && Chosen(item);
    }
    if (!any)
        return true;

    const uint8_t colour = ColourOf(ColourMessages);
    bool stopped = false;
    {
        Win box(-1, -2, BoxWidth, BoxHeight, colour, colour, Config.Shadows ? 0 : 1);
        box.WriteCentred(-1, " Reading Directories ", colour);
        DirScanCounters.directories = 0;
        DirScanCounters.files = 0;
        DirScanCounters.bytes = 0;
        DirScanUnread = Westring();
        SetDirScanText(Westring());
        CEvent stop;
        TDisplayThreadParameter parameter{&box, &stop};
        CWinHandle thread(StartThread(DirScanDisplayThread, &parameter));
        for (int i = 0; i < panel->entryCount && !stopped; i++) {
            entry* item = panel->entries[i];
            bool wanted = tagged ? item->tagged != 0 : i == panel->CursorIndex();
            if (!wanted || !Chosen(item))
                continue;
            int64_t size = ScanDirectorySizes(panel, Westring(item->name));
            if (size < 0) {
                stopped = true;
                break;
            }
            item->sizeFromTree = 1;
            if (item->tagged)
                panel->taggedBytes += size - int64_t(item->size);
            item->size = uint64_t(size);
        }
        stop.Set();
        if (thread.IsValid())
            thread.WaitAndClose();
        else
            DrawCounters(&box);
        if (Config.SizeCountPause && !quiet)
            PauseOnTotals(box);
    }
    if (tellShort && !stopped && !DirScanUnread.IsEmpty())
        ShowMessageBox(Westring(UnreadText), DirScanUnread, MessageBoxOk);
    if (panel->tree && panel->tree->changed) {
        SavePanelTree(panel);
        if (CPanel* other = OppositeTreeView(panel)) {
            ShowPanelTree(other);
            if (IsPanelVisible(other))
                RedrawPanel(other);
        }
    }
    if (panel->sortMode == SORT_SIZE || panel->sortMode == SORT_SIZE + SORT_REVERSED) {
        Westring name = panel->CursorEntry() ? Westring(panel->CursorEntry()->name) : Westring();
        SortPanel(panel);
        SetPanelCursorToName(panel, name);
    }
    if (IsPanelVisible(panel))
        RedrawPanel(panel);
    return !stopped;
}
