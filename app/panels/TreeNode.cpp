/*
 * Holds the nodes of a directory tree, linked through parent, first-child and next-sibling
 * pointers; child lists are singly linked, so appending and Unlink walk the parent's list. Linking
 * a node sets its depth to the parent's depth + 1, and RecomputeDepths carries a new depth down a
 * moved subtree. Destroying a node frees its whole subtree, not its siblings, without recursion.
 * Pre-order walks and a wrapping prefix search build on NextInPreOrder.
 */
#include "app/panels/TreeNode.h"

#include "app/settings/Config.h"

TREENODE::TREENODE()
    : nextSibling(nullptr), firstChild(nullptr), parent(nullptr), depth(0), size(-1),
      expanded(Config.ExpandedTrees ? 1 : 0) {}

// The destructor does not unlink the node from its parent; callers unlink or splice it out first.
TREENODE::~TREENODE() {
    // A chain of nodes as deep as the folders on disk must not cost a stack
    // frame per level: each node's children are spliced in front of the
    // nodes still to go, so every node is deleted childless.
    TREENODE* pending = firstChild;
    firstChild = nullptr;
    while (pending) {
        TREENODE* node = pending;
        pending = node->nextSibling;
        if (node->firstChild) {
            TREENODE* last = node->firstChild;
            while (last->nextSibling)
                last = last->nextSibling;
            last->nextSibling = pending;
            // Trace: children B and C, B having child D. Pending becomes D then C, and B is
            // deleted childless, then D, then C.
            pending = node->firstChild;
            node->firstChild = nullptr;
        }
        delete node;
    }
}

// Prepends in constant time, so repeated adds list children in reverse order.
void TREENODE::AddChild(TREENODE* parent, TREENODE* node) {
    node->parent = parent;
    node->depth = parent->depth + 1;
    node->nextSibling = parent->firstChild;
    parent->firstChild = node;
}

void TREENODE::AppendChild(TREENODE* parent, TREENODE* node) {
    TREENODE* last = parent->firstChild;
    while (last && last->nextSibling)
        last = last->nextSibling;
    AppendChildAfter(parent, last, node);
}

// last must be the current last child, or null for an empty list; any nodes after it would be cut
// off.
void TREENODE::AppendChildAfter(TREENODE* parent, TREENODE* last, TREENODE* node) {
    node->parent = parent;
    node->depth = parent->depth + 1;
    node->nextSibling = nullptr;
    (last ? last->nextSibling : parent->firstChild) = node;
}

void TREENODE::Unlink() {
    // A root has no parent, so it stays linked to its siblings.
    if (!parent)
        return;
    TREENODE** link = &parent->firstChild;
    while (*link && *link != this)
        link = &(*link)->nextSibling;
    if (*link)
        *link = nextSibling;
    nextSibling = nullptr;
    parent = nullptr;
}

// Recursive: one stack frame per level below this node.
void TREENODE::RecomputeDepths() {
    for (TREENODE* child = firstChild; child; child = child->nextSibling) {
        child->depth = depth + 1;
        child->RecomputeDepths();
    }
}

bool TREENODE::IsWithin(const TREENODE* other) const {
    for (const TREENODE* node = this; node; node = node->parent)
        if (node == other)
            return true;
    return false;
}

// The climb stops at root, so the walk stays inside root's subtree. With a null root it runs on
// through every later sibling of each ancestor.
TREENODE* TREENODE::NextInPreOrder(const TREENODE* root) const {
    if (firstChild)
        return firstChild;
    for (const TREENODE* node = this; node && node != root; node = node->parent)
        if (node->nextSibling)
            return node->nextSibling;
    return nullptr;
}

void SetExpandedRecursive(TREENODE* node, bool expanded) {
    if (!node)
        return;
    // Depth-0 nodes stay expanded.
    node->expanded = expanded || node->depth == 0 ? 1 : 0;
    for (TREENODE* child = node->firstChild; child; child = child->nextSibling)
        SetExpandedRecursive(child, expanded);
}

namespace {

bool BeginsWith(const TREENODE* node, const Westring& text) {
    return node->name.Length() >= text.Length() &&
           Str32CompareNoCaseN(node->name.Data(), text.Data(), text.Length()) == 0;
}

}  // namespace

TREENODE* FindNextNodeByPrefix(TREENODE* root, TREENODE* current, const Westring& text) {
    if (!root)
        return nullptr;
    // The search starts at current itself, then wraps from root back up to current. Matching is a
    // prefix test without case.
    for (TREENODE* node = current; node; node = node->NextInPreOrder(nullptr))
        if (BeginsWith(node, text))
            return node;
    for (TREENODE* node = root; node && node != current; node = node->NextInPreOrder(nullptr))
        if (BeginsWith(node, text))
            return node;
    return nullptr;
}
