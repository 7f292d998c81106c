// The tree view's items live in the control's state; the backends read them through TreeViewNodes.
#include "platform/ui/tree_view.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "platform/ui/backend.h"
#include "platform/ui/controls_internal.h"
#include "platform/ui/window.h"

namespace platform::ui {
namespace detail {

// Items are kept by handle, each linked to its parent, its first and last child and its neighbours, so
// that finding, inserting, stepping and deleting cost the same whatever the size of the tree.
struct TreeViewState : ControlState {
    // Links are handles, with 0 for none, and must agree on both sides: if a.next is b then b.prev
    // is a, and a parent's firstChild and lastChild are either both 0 or both set.
    struct Item {
        TreeItem parent = 0; // 0: top level
        TreeItem firstChild = 0, lastChild = 0, prev = 0, next = 0;
        std::u16string text;
        intptr_t param = 0;
        bool expanded = false;
    };
    // References to elements survive inserts and rehashing, so an Item& stays good until that very
    // item is erased.
    std::unordered_map<TreeItem, Item> items;
    // It is not in `items`, so TVM_GETCOUNT leaves it out and Find(0) misses it; Node(0) reaches
    // it.
    Item root; // the invisible root: its children are the top-level items
    // Goes on counting even after the whole tree is cleared, so a stale handle finds nothing
    // instead of a newer item.
    TreeItem nextHandle = 1;
    TreeItem selected = 0;
};

namespace {

TreeViewState::Item* Find(TreeViewState& s, TreeItem h) {
    auto it = s.items.find(h);
    return it == s.items.end() ? nullptr : &it->second;
}

const TreeViewState::Item* Find(const TreeViewState& s, TreeItem h) {
    auto it = s.items.find(h);
    return it == s.items.end() ? nullptr : &it->second;
}

// The item or the root (for 0).
TreeViewState::Item* Node(TreeViewState& s, TreeItem h) {
    return h ? Find(s, h) : &s.root;
}

// 0 stands both for a top-level item and for an unknown handle.
TreeItem ParentOf(TreeViewState& s, TreeItem h) {
    const TreeViewState::Item* it = Find(s, h);
    return it ? it->parent : 0;
}

std::vector<TreeItem> ChildrenOf(const TreeViewState& s, TreeItem parent) {
    std::vector<TreeItem> out;
    // An unknown parent gives an empty list, the same as a parent without children.
    const TreeViewState::Item* p = parent ? Find(s, parent) : &s.root;
    for (TreeItem c = p ? p->firstChild : 0; c; c = Find(s, c)->next)
        out.push_back(c);
    return out;
}

// Links item h among the children of parent, after `after` (0: first).
void Link(TreeViewState& s, TreeItem h, TreeItem parent, TreeItem after) {
    // The item must already be in the map, and parent and `after` must be valid, with `after` a
    // child of parent: the lookups here are not checked.
    TreeViewState::Item& it = *Find(s, h);
    TreeViewState::Item& p = *Node(s, parent);
    it.parent = parent;
    it.prev = after;
    // The old neighbour has to be read before the lines below overwrite it. With children A and B,
    // linking C after A sets C.prev to A and C.next to B, then A.next and B.prev to C.
    it.next = after ? Find(s, after)->next : p.firstChild;
    if (it.prev)
        Find(s, it.prev)->next = h;
    else
        p.firstChild = h;
    if (it.next)
        Find(s, it.next)->prev = h;
    else
        p.lastChild = h;
}

// Closes the gap around the item but leaves its own links as they were, so the caller must erase
// it or link it again. Taking out an only child sets both ends of the parent's list to 0, as both
// its neighbours are 0.
void Unlink(TreeViewState& s, TreeItem h) {
    TreeViewState::Item& it = *Find(s, h);
    TreeViewState::Item& p = *Node(s, it.parent);
    if (it.prev)
        Find(s, it.prev)->next = it.next;
    else
        p.firstChild = it.next;
    if (it.next)
        Find(s, it.next)->prev = it.prev;
    else
        p.lastChild = it.prev;
}

void Delete(TreeViewState& s, TreeItem h) {
    // Only the top of the subtree needs unlinking: the links among its descendants disappear with
    // them.
    Unlink(s, h);
    // An explicit stack in place of recursion, so a very deep tree cannot exhaust the call stack.
    std::vector<TreeItem> pending{h};
    while (!pending.empty()) {
        const TreeItem at = pending.back();
        pending.pop_back();
        const TreeViewState::Item& it = *Find(s, at);
        // The children must be queued before the erase below, which ends the life of `it`. They
        // are all still in the map at this point, so the walk along `next` is sound.
        for (TreeItem c = it.firstChild; c; c = Find(s, c)->next)
            pending.push_back(c);
        // Deleting the selected item leaves nothing selected, and the parent gets no
        // TVN_SELCHANGEDW for it.
        if (s.selected == at) s.selected = 0;
        s.items.erase(at);
    }
}

// The answer tells whether the item exists, not whether its state changed.
bool SetItemExpanded(TreeViewState& s, TreeItem h, bool expanded) {
    TreeViewState::Item* it = Find(s, h);
    if (it) it->expanded = expanded;
    return it != nullptr;
}

void Changed(WindowHandle h) {
    if (Window* w = detail::Find(h)) CurrentBackend().ControlChanged(*w);
}

void Select(WindowHandle h, TreeViewState& s, TreeItem item, uint32_t action) {
    // Item 0 is let through and clears the selection; an unknown handle leaves it alone.
    if (item != 0 && !Find(s, item)) return;
    // Selecting the same item again sends no notification.
    if (s.selected == item) return;
    NmTreeView nm;
    nm.action = action;
    nm.itemOld.item = s.selected;
    nm.itemNew.mask = TVIF_HANDLE | TVIF_PARAM;
    nm.itemNew.item = item;
    if (const TreeViewState::Item* it = Find(s, item)) nm.itemNew.param = it->param;
    // The new selection is stored before anyone is told, so a TVN_SELCHANGEDW handler asking for
    // TVGN_CARET gets the new item. The notification comes last, and the state is not touched
    // after it, because the handler may send further messages to the tree.
    s.selected = item;
    Changed(h);
    NotifyParent(h, &nm.hdr, TVN_SELCHANGEDW);
}

// Copies the item and everything below it, so the result stays usable when the tree changes. The
// handle must exist, and the recursion goes as deep as the tree.
TreeNode NodeOf(const TreeViewState& s, TreeItem h) {
    TreeNode n;
    n.item = h;
    const TreeViewState::Item& it = *Find(s, h);
    n.text = it.text;
    n.param = it.param;
    n.expanded = it.expanded;
    for (TreeItem c = it.firstChild; c; c = Find(s, c)->next)
        n.children.push_back(NodeOf(s, c));
    return n;
}

} // namespace

intptr_t TreeViewProc(WindowHandle h, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    Window* w = detail::Find(h);
    if (!w) return 0;
    if (msg == WM_CREATE) {
        w->control = std::make_unique<TreeViewState>();
        return 0;
    }
    // Before WM_CREATE there is no state yet, and messages take the default path.
    auto* s = dynamic_cast<TreeViewState*>(w->control.get());
    if (!s) return DefWindowProc(h, msg, wParam, lParam);
    switch (msg) {
    case TVM_INSERTITEMW: {
        const auto* ins = reinterpret_cast<const TvInsertStruct*>(lParam);
        if (!ins) return 0;
        // TVI_ROOT and 0 both mean top level, stored as 0 so that the parent comparison below
        // works for either spelling.
        const TreeItem parent = ins->parent == TVI_ROOT || ins->parent == 0 ? 0 : ins->parent;
        if (parent && !Find(*s, parent)) return 0;
        TreeViewState::Item item;
        item.parent = parent;
        if ((ins->item.mask & TVIF_TEXT) && ins->item.text) item.text = ins->item.text;
        if (ins->item.mask & TVIF_PARAM) item.param = ins->item.param;
        if (ins->item.mask & TVIF_STATE) item.expanded = (ins->item.state & TVIS_EXPANDED) != 0;
        const TreeItem id = s->nextHandle++;
        s->items.emplace(id, std::move(item));
        // The new item is in the map but not linked yet, so lastChild still names the previous
        // last child.
        const TreeViewState::Item& p = *Node(*s, parent);
        TreeItem after = p.lastChild; // TVI_LAST, and an unknown or foreign item
        if (ins->insertAfter == TVI_FIRST) {
            after = 0;
        } else if (ins->insertAfter != TVI_LAST) {
            // A sibling counts only under the same parent. With children 1 and 2, inserting 3
            // after 1 gives 1, 3, 2; naming an item from another branch gives 1, 2, 3.
            const TreeViewState::Item* a = Find(*s, ins->insertAfter);
            if (a && a->parent == parent) after = ins->insertAfter;
        }
        Link(*s, id, parent, after);
        Changed(h);
        return static_cast<intptr_t>(id);
    }
    case TVM_DELETEITEM: {
        const TreeItem item = static_cast<TreeItem>(lParam);
        const TreeItem before = s->selected;
        if (item == TVI_ROOT || item == 0) {
            // Everything goes at once, so the root's links and the selection have to be reset by
            // hand or they would name erased items.
            s->items.clear();
            s->root = {};
            s->selected = 0;
        } else {
            if (!Find(*s, item)) return 0;
            Delete(*s, item);
        }
        (void)before;
        Changed(h);
        return 1;
    }
    case TVM_GETCOUNT:
        return static_cast<intptr_t>(s->items.size());
    case TVM_EXPAND: {
        TreeViewState::Item* it = Find(*s, static_cast<TreeItem>(lParam));
        if (!it) return 0;
        it->expanded = (wParam & TVE_EXPAND) != 0;
        Changed(h);
        return 1;
    }
    case TVM_GETNEXTITEM: {
        const TreeItem item = static_cast<TreeItem>(lParam);
        switch (wParam) {
        case TVGN_ROOT:
            return static_cast<intptr_t>(s->root.firstChild);
        case TVGN_CHILD: {
            // Node maps 0 to the root, so both spellings of the root give the first top-level
            // item.
            const TreeViewState::Item* p = Node(*s, item == TVI_ROOT ? 0 : item);
            return p ? static_cast<intptr_t>(p->firstChild) : 0;
        }
        case TVGN_NEXT: {
            const TreeViewState::Item* it = Find(*s, item);
            return it ? static_cast<intptr_t>(it->next) : 0;
        }
        case TVGN_PARENT:
            return static_cast<intptr_t>(ParentOf(*s, item));
        case TVGN_CARET:
            return static_cast<intptr_t>(s->selected);
        default:
            return 0;
        }
    }
    case TVM_SELECTITEM:
        if (wParam != TVGN_CARET) return 0;
        Select(h, *s, static_cast<TreeItem>(lParam), TVC_UNKNOWN);
        return 1;
    case TVM_GETITEMW: {
        auto* item = reinterpret_cast<TvItem*>(lParam);
        if (!item) return 0;
        const TreeViewState::Item* it = Find(*s, item->item);
        if (!it) return 0;
        if (item->mask & TVIF_PARAM) item->param = it->param;
        if (item->mask & TVIF_STATE)
            item->state =
                (it->expanded ? TVIS_EXPANDED : 0) | (s->selected == item->item ? TVIS_SELECTED : 0);
        if ((item->mask & TVIF_TEXT) && item->text && item->textMax > 0) {
            // textMax counts the terminator: with room for 4, "Hello" is cut to "Hel" and the 0
            // goes to index 3. The check above keeps textMax - 1 from going negative.
            const size_t n = std::min<size_t>(it->text.size(), size_t(item->textMax - 1));
            std::copy_n(it->text.data(), n, item->text);
            item->text[n] = 0;
        }
        return 1;
    }
    default:
        return DefWindowProc(h, msg, wParam, lParam);
    }
}

} // namespace detail

// Returns a full copy of the tree in display order, empty when the window has no tree state.
std::vector<TreeNode> TreeViewNodes(WindowHandle tree) {
    auto* s = detail::ControlOf<detail::TreeViewState>(tree);
    std::vector<TreeNode> out;
    if (!s) return out;
    for (TreeItem top : detail::ChildrenOf(*s, 0))
        out.push_back(detail::NodeOf(*s, top));
    return out;
}

TreeItem TreeViewSelection(WindowHandle tree) {
    auto* s = detail::ControlOf<detail::TreeViewState>(tree);
    return s ? s->selected : 0;
}

// Goes the same way as TVM_SELECTITEM, but the parent sees TVC_BYMOUSE as the action. True means
// the tree was found, even if the item is unknown or was already selected.
bool UserSelectTreeItem(WindowHandle tree, TreeItem item) {
    auto* s = detail::ControlOf<detail::TreeViewState>(tree);
    if (!s) return false;
    detail::Select(tree, *s, item, TVC_BYMOUSE);
    return true;
}

// Only records the state: unlike TVM_EXPAND it does not call the backend's ControlChanged. False
// means that the tree or the item was not found.
bool UserExpandTreeItem(WindowHandle tree, TreeItem item, bool expand) {
    auto* s = detail::ControlOf<detail::TreeViewState>(tree);
    return s && detail::SetItemExpanded(*s, item, expand);
}

} // namespace platform::ui
