/*
 * Builds a panel's tree view and keeps a panel's directory tree in step with what the panel reads
 * and what file operations change. FlattenTree walks the shown nodes in pre-order through
 * FlattenLevel and appends one entry per node; each entry points back at its node through
 * treeNode, carries the branch mask in size and the depth in sizeFromTree. Functions that delete
 * or move nodes (SyncTreeWithPanel, RenameTreeNode, DropGoneTreeDirectory) end with
 * RefillTreeViews, so tree-view lines are rebuilt from the changed tree. A tree-view panel
 * displays the other panel's tree, so lookups go across the pair in Panels.
 */
#include "app/panels/PanelTree.h"

#include <vector>

#include "app/panels/Panel.h"
#include "app/panels/PanelDraw.h"
#include "app/panels/TreeSet.h"
#include "app/settings/Config.h"
#include "base/os/FileAttributes.h"
#include "base/os/PathNormalizer.h"
#include "platform/win32.h"

namespace {

// Lines of a sibling chain and, for expanded nodes, of their children. The
// mask carries, for each level above, whether its branch continues below:
// a bit for each level a line can have (none lies deeper than the file holds).
void FlattenLevel(CPanel* panel, TREENODE* first, uint64_t parentMask) {
    // Each sibling starts from its parent's mask, so bits set by later siblings never leak to
    // earlier ones. Example: a depth-2 node with a next sibling sets bit 1, and its children
    // inherit that bit so their lines draw the continuing branch. Depths above 64 get no bit,
    // since the shift would go past 64 bits.
    for (TREENODE* node = first; node; node = node->nextSibling) {
        uint64_t mask = parentMask;
        // The drawing reads the branch of a line's own level from bit depth - 1.
        if (node->depth > 0 && node->depth <= 64 && node->nextSibling)
            mask |= uint64_t(1) << (node->depth - 1);
        // On a failed allocation the fill stops, and the lines appended so far stay.
        entry* line = entry::Allocate(node->name.Length());
        if (!line)
            return;
        // Length()+1 copies the terminator as well.
        Mem32Copy(line->name, node->name.Data(), node->name.Length() + 1);
        line->attributes = FILE_ATTRIBUTE_DIRECTORY;
        // The size field is reused to carry the branch mask, not a byte count.
        line->size = mask;
        // Depth is capped to fit the byte, e.g. 300 is stored as 255.
        line->sizeFromTree = uint8_t(node->depth > 255 ? 255 : node->depth);
        line->matchOffset = -1;
        line->treeNode = node;
        line->sortClass = SORTCLASS_DIRECTORY;
        if (!AppendEntry(panel, line))
            return;
        // Only expanded nodes contribute their children, and the recursion costs one stack frame
        // per shown level.
        if (node->expanded && node->depth < CTree::MaxFileDepth && node->firstChild)
            FlattenLevel(panel, node->firstChild, mask);
    }
}

// Keeps the cursor within the lines after a refill.
void ClampCursor(CPanel* panel) {
    if (panel->entryCount == 0) {
        panel->topIndex = 0;
        panel->cursorRow = 0;
        return;
    }
    if (panel->topIndex >= panel->entryCount || panel->topIndex < 0)
        panel->topIndex = 0;
    if (panel->cursorRow < 0)
        panel->cursorRow = 0;
    // Example: 10 lines, topIndex 8, cursorRow 5 gives cursorRow 1, the last line.
    if (panel->topIndex + panel->cursorRow >= panel->entryCount)
        panel->cursorRow = panel->entryCount - panel->topIndex - 1;
}

bool ShowsTreeView(const CPanel* panel) {
    return panel->panelType == PANEL_FILES && panel->viewStyle == VIEW_TREE;
}

// A name's place among sorted (without case) names: exact spelling first,
// then any spelling, each taken once.
int TakeName(const FnStringCollection& names, std::vector<bool>& taken, const Westring& name) {
    // The binary search only finds a hit when names is sorted without case; taken has one slot per
    // name.
    int low = 0, high = names.Count() - 1, hit = -1;
    while (low <= high) {
        int middle = (low + high) / 2;
        int order = Str32CompareNoCase(names.At(middle)->Data(), name.Data());
        if (order == 0) {
            hit = middle;
            break;
        }
        if (order < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    if (hit < 0)
        return -1;
    // Widens the hit to the whole run of names equal without case, since the search may land
    // anywhere inside it.
    int first = hit, last = hit;
    while (first > 0 && Str32CompareNoCase(names.At(first - 1)->Data(), name.Data()) == 0)
        first--;
    while (last + 1 < names.Count() && Str32CompareNoCase(names.At(last + 1)->Data(), name.Data()) == 0)
        last++;
    // An untaken exact spelling wins, e.g. child "Docs" takes "Docs" even when "docs" sorts first.
    // Otherwise any untaken spelling is used. A second child of the same name gets -1 once the run
    // is used up.
    for (int i = first; i <= last; i++)
        if (!taken[size_t(i)] && names.At(i)->EqualsExact(name))
            return taken[size_t(i)] = true, i;
    for (int i = first; i <= last; i++)
        if (!taken[size_t(i)])
            return taken[size_t(i)] = true, i;
    return -1;
}

Westring FullPath(const Westring& path) {
    Westring full = path;
    NormalizePath(full);
    return full;
}

// The parent part of a full path and its last component.
void SplitLast(const Westring& path, Westring& parent, Westring& name) {
    // Example: "C:\A\B" gives parent "C:\A" and name "B"; "C:\A" gives parent "C:\" (the drive
    // root keeps its backslash) and name "A". A path without a backslash gives an empty parent.
    Westring trimmed = RemoveTrailingBackslash(path);
    int slash = trimmed.FindLast('\\');
    parent = slash >= 0 ? trimmed.Left(slash) : Westring();
    if (parent.Length() == 2 && parent[1] == ':')
        parent += '\\';
    name = slash >= 0 ? trimmed.Mid(slash + 1, trimmed.Length() - slash - 1) : trimmed;
}

}  // namespace

bool IsDirectoryNotReparse(const entry* item) {
    return (item->attributes & FILE_ATTRIBUTE_DIRECTORY) && !(item->attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Entries are freed first, so a null tree or a tree without root leaves the panel empty.
void FlattenTree(CPanel* panel, CTree* tree) {
    panel->FreeEntries();
    if (tree && tree->root)
        FlattenLevel(panel, tree->root, 0);
}

void ShowTreeInPanel(CPanel* panel, CTree* tree, TREENODE* node, int height) {
    if (!tree)
        return;
    // Expanding every ancestor makes sure the node gets a line when the tree is flattened.
    if (node)
        for (TREENODE* up = node->parent; up; up = up->parent)
            up->expanded = 1;
    FlattenTree(panel, tree);
    int line = -1;
    for (int i = 0; i < panel->entryCount && node; i++)
        if (panel->entries[i]->treeNode == node) {
            line = i;
            break;
        }
    // A null node, or a node not in this tree, only gets the cursor clamped.
    if (line < 0) {
        ClampCursor(panel);
        return;
    }
    panel->entries[line]->tagged = 1;
    if (height < 1)
        height = 1;
    // When the line lies in the first half-screen, or every line fits, no scrolling is needed.
    if (line < height / 2 || panel->entryCount <= height) {
        panel->topIndex = 0;
        panel->cursorRow = line;
        return;
    }
    int row = height / 2 - 1;
    if (row < 0)
        row = 0;
    int top = line - row;
    int empty = top + height - panel->entryCount;
    if (empty > 0) {
        top -= empty;
        row += empty;
    }
    panel->topIndex = top;
    panel->cursorRow = row;
}

Westring GetTreeLinePath(const CPanel* panel, int line) {
    if (line < 0 || line >= panel->entryCount || !panel->entries[line]->treeNode)
        return Westring();
    return CTree::NodePath(panel->entries[line]->treeNode);
}

CTree* TreeShownBy(const CPanel* panel) {
    return OtherPanel(panel)->tree;
}

CPanel* OppositeTreeView(const CPanel* panel) {
    // Only the two panels of the pair have an opposite.
    if (!Panels || (panel != &Panels[0] && panel != &Panels[1]))
        return nullptr;
    CPanel* other = OtherPanel(panel);
    return ShowsTreeView(other) ? other : nullptr;
}

void RefillTreeViews(const CTree* tree) {
    if (!Panels)
        return;
    for (int side = 0; side < 2; side++) {
        CPanel* panel = &Panels[side];
        // A null tree refills every tree view. Otherwise only the views that show that tree are
        // refilled.
        if (!ShowsTreeView(panel) || (tree && TreeShownBy(panel) != tree))
            continue;
        FlattenTree(panel, TreeShownBy(panel));
        // The refilled list may be shorter, so the old cursor can point past its end.
        ClampCursor(panel);
        if (IsPanelVisible(panel))
            RedrawPanel(panel);
    }
}

bool SyncTreeWithPanel(CPanel* panel) {
    // Archives, info panels, tree views and panels without a tree are left alone. The node is
    // looked up without case.
    if (panel->archive || panel->panelType == PANEL_INFO || ShowsTreeView(panel) || !panel->tree)
        return false;
    CTree* tree = panel->tree;
    TREENODE* directory = tree->FindNode(Westring(panel->path), true);
    if (!directory)
        return false;
    const FnStringCollection& names = panel->subdirectoryNames;
    std::vector<bool> taken(size_t(names.Count()), false);
    bool removed = false, added = false;
    // Walking the link rather than the node lets a child be spliced out without keeping its
    // predecessor.
    TREENODE** link = &directory->firstChild;
    while (*link) {
        TREENODE* child = *link;
        if (TakeName(names, taken, child->name) >= 0) {
            link = &child->nextSibling;
            continue;
        }
        *link = child->nextSibling;
        // Deleting the child takes its whole subtree.
        delete child;
        removed = true;
    }
    // Names no child took become new children, put at the front of the list by AddChild.
    for (int i = 0; i < names.Count(); i++) {
        if (taken[size_t(i)])
            continue;
        TREENODE* node = new TREENODE;
        node->name = *names.At(i);
        TREENODE::AddChild(directory, node);
        added = true;
    }
    // Only removals force a refill, because lines may still point at the deleted nodes; additions
    // alone leave existing lines valid.
    if (removed)
        RefillTreeViews(tree);
    if (!removed && !added)
        return false;
    SavePanelTree(panel);
    return true;
}

void RenameTreeNode(const Westring& oldPath, const Westring& newPath, int panelIndex) {
    if (!Panels || panelIndex < 0 || panelIndex > 1)
        return;
    CPanel* panel = &Panels[panelIndex];
    // A tree view holds no tree of its own, so the other panel's tree is the one to change.
    if (ShowsTreeView(panel))
        panel = OtherPanel(panel);
    CTree* tree = panel->tree;
    if (!tree || !tree->root)
        return;
    // Both paths are normalized and have no trailing backslash, so the comparisons below are like
    // for like.
    Westring from = RemoveTrailingBackslash(FullPath(oldPath));
    Westring to = RemoveTrailingBackslash(FullPath(newPath));
    TREENODE* node = tree->FindNode(from, false);
    // A root node (no parent) is never moved.
    if (!node || !node->parent || to.EqualsExact(from))
        return;
    // A directory cannot move into itself; such a path changes nothing.
    if (to.Length() > from.Length() && to[from.Length()] == '\\' &&
        Str32CompareNoCaseN(to.Data(), from.Data(), from.Length()) == 0)
        return;
    Westring parentPath, name;
    SplitLast(to, parentPath, name);
    TREENODE* target = tree->FindNode(to, false);
    TREENODE* newParent = parentPath.IsEmpty() ? nullptr : tree->FindNode(parentPath, false);
    // The node is unlinked before either branch, so deleting it never leaves a dangling link in
    // its old parent.
    node->Unlink();
    if (target || !newParent || name.IsEmpty()) {
        // The tree cannot show the directory at its new place: the node goes,
        // and the next read of that place brings the directory back.
        delete node;
        RefillTreeViews(tree);
    } else {
        node->name = name;
        TREENODE::AddChild(newParent, node);
        // AddChild set the node's own depth; its subtree follows the new parent's level.
        node->RecomputeDepths();
        RefillTreeViews(tree);
    }
    // The tree is only marked changed here, not saved.
    tree->changed = 1;
}

TREENODE* AddPanelTreeChild(CPanel* panel, const Westring& parentPath, const Westring& name) {
    if (!panel || !panel->tree)
        return nullptr;
    TREENODE* parent = panel->tree->FindNode(parentPath, false);
    if (!parent)
        return nullptr;
    for (TREENODE* child = parent->firstChild; child; child = child->nextSibling)
        if (child->name.EqualsExact(name))
            return child;
    TREENODE* node = new TREENODE;
    node->name = name;
    // The node goes last and the views are not refilled, since no node went away.
    TREENODE::AppendChild(parent, node);
    panel->tree->changed = 1;
    return node;
}

bool DropGoneTreeDirectory(CPanel* panel, const Westring& path) {
    CTree* tree = panel ? panel->tree : nullptr;
    // Private trees are never changed here.
    if (!tree || !tree->root || tree->isPrivate)
        return false;
    // Gone: not found, or no directory there any longer. A folder that
    // cannot be read (access denied, a drive not ready) is still there.
    auto gone = [](const TREENODE* node) {
        DWORD attributes = 0;
        // Any other error, such as access denied, counts as still present.
        const DWORD error = ReadFileAttributes(CTree::NodePath(node), attributes);
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
               (error == 0 && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0);
    };
    TREENODE* node = tree->FindNode(RemoveTrailingBackslash(path), false);
    if (!node || !node->parent || !gone(node))
        return false;
    // The walk climbs while the parent is gone too, but stops at a child of a root. Example: for
    // C:\A\B\C with A gone, the node dropped is A.
    while (node->parent->parent && gone(node->parent))
        node = node->parent;
    node->Unlink();
    delete node;
    RefillTreeViews(tree);
    tree->changed = 1;
    // Unlike a rename, this change is saved at once.
    tree->Save();
    return true;
}

void ShowPanelTree(CPanel* panel) {
    CPanel* other = OtherPanel(panel);
    if (!other->tree) {
        SetPanelTree(&other->tree, TreeSet.GetPanelTree(other));
        other->tree->Rescan();
    } else if (panel->treeRescan && !other->tree->isPrivate) {
        other->tree->Rescan();
    }
    panel->treeRescan = 0;
    CTree* tree = other->tree;
    // A stopped rescan leaves no root; the view needs one.
    if (!tree->root)
        tree->Load();
    FlattenTree(panel, tree);
    ClampCursor(panel);
    // Save writes nothing while loaded is 0, so loaded is set first; a tree shown for the first
    // time is written out this way.
    if (!tree->loaded && !tree->isPrivate) {
        tree->loaded = 1;
        tree->Save();
    }
}

void ExpandTreeBranch(CPanel* panel, bool expand, bool whole) {
    entry* current = panel->CursorEntry();
    if (!current || !current->treeNode)
        return;
    TREENODE* node = current->treeNode;
    if (whole)
        SetExpandedRecursive(node, expand);
    else
        node->expanded = expand || node->depth == 0 ? 1 : 0;
    FlattenTree(panel, TreeShownBy(panel));
    ClampCursor(panel);
    if (IsPanelVisible(panel))
        RedrawPanel(panel);
}
