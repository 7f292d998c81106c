// The tree view's items live in the control's state; the backends read them through TreeViewNodes.
#include "platform/ui/tree_view.h"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/ui/backend.h"
#include "platform/ui/controls_internal.h"
#include "platform/ui/window.h"

namespace platform::ui {
namespace detail {

struct TreeViewState : ControlState {
    struct Item {
        TreeItem parent = 0; // 0: top level
        std::u16string text;
        intptr_t param = 0;
        bool expanded = false;
    };
    // Items by handle (handles grow with every insertion); the display order is kept in `order`.
    std::map<TreeItem, Item> items;
    std::vector<TreeItem> order; // every item, siblings in their order, parents first
    TreeItem next = 1;
    TreeItem selected = 0;
};

namespace {

TreeViewState::Item* Find(TreeViewState& s, TreeItem h) {
    auto it = s.items.find(h);
    return it == s.items.end() ? nullptr : &it->second;
}

TreeItem ParentOf(TreeViewState& s, TreeItem h) {
    const TreeViewState::Item* it = Find(s, h);
    return it ? it->parent : 0;
}

std::vector<TreeItem> ChildrenOf(const TreeViewState& s, TreeItem parent) {
    std::vector<TreeItem> out;
    for (TreeItem h : s.order) {
        auto it = s.items.find(h);
        if (it != s.items.end() && it->second.parent == parent) out.push_back(h);
    }
    return out;
}

// Every item's children in their order, in one pass: a tree of thousands of items is read whole.
std::map<TreeItem, std::vector<TreeItem>> ChildrenOfAll(const TreeViewState& s) {
    std::map<TreeItem, std::vector<TreeItem>> out;
    for (TreeItem h : s.order) {
        auto it = s.items.find(h);
        if (it != s.items.end()) out[it->second.parent].push_back(h);
    }
    return out;
}

bool IsUnder(TreeViewState& s, TreeItem h, TreeItem ancestor) {
    for (TreeItem p = h; p; p = ParentOf(s, p))
        if (p == ancestor) return true;
    return false;
}

void Delete(TreeViewState& s, TreeItem h) {
    std::vector<TreeItem> gone;
    for (const auto& [id, item] : s.items)
        if (IsUnder(s, id, h)) gone.push_back(id);
    auto dead = [&](TreeItem id) { return std::find(gone.begin(), gone.end(), id) != gone.end(); };
    std::erase_if(s.items, [&](const auto& p) { return dead(p.first); });
    std::erase_if(s.order, dead);
    if (dead(s.selected)) s.selected = 0;
}

bool SetItemExpanded(TreeViewState& s, TreeItem h, bool expanded) {
    TreeViewState::Item* it = Find(s, h);
    if (it) it->expanded = expanded;
    return it != nullptr;
}

void Changed(WindowHandle h) {
    if (Window* w = detail::Find(h)) CurrentBackend().ControlChanged(*w);
}

void Select(WindowHandle h, TreeViewState& s, TreeItem item, uint32_t action) {
    if (item != 0 && !Find(s, item)) return;
    if (s.selected == item) return;
    NmTreeView nm;
    nm.action = action;
    nm.itemOld.item = s.selected;
    nm.itemNew.mask = TVIF_HANDLE | TVIF_PARAM;
    nm.itemNew.item = item;
    if (const TreeViewState::Item* it = Find(s, item)) nm.itemNew.param = it->param;
    s.selected = item;
    Changed(h);
    NotifyParent(h, &nm.hdr, TVN_SELCHANGEDW);
}

TreeNode NodeOf(const TreeViewState& s, const std::map<TreeItem, std::vector<TreeItem>>& children, TreeItem h) {
    TreeNode n;
    n.item = h;
    if (auto it = s.items.find(h); it != s.items.end()) {
        n.text = it->second.text;
        n.param = it->second.param;
        n.expanded = it->second.expanded;
    }
    if (auto kids = children.find(h); kids != children.end())
        for (TreeItem c : kids->second)
            n.children.push_back(NodeOf(s, children, c));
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
    auto* s = dynamic_cast<TreeViewState*>(w->control.get());
    if (!s) return DefWindowProc(h, msg, wParam, lParam);
    switch (msg) {
    case TVM_INSERTITEMW: {
        const auto* ins = reinterpret_cast<const TvInsertStruct*>(lParam);
        if (!ins) return 0;
        const TreeItem parent = ins->parent == TVI_ROOT || ins->parent == 0 ? 0 : ins->parent;
        if (parent && !Find(*s, parent)) return 0;
        TreeViewState::Item item;
        item.parent = parent;
        if ((ins->item.mask & TVIF_TEXT) && ins->item.text) item.text = ins->item.text;
        if (ins->item.mask & TVIF_PARAM) item.param = ins->item.param;
        if (ins->item.mask & TVIF_STATE) item.expanded = (ins->item.state & TVIS_EXPANDED) != 0;
        const TreeItem id = s->next++;
        s->items.emplace(id, item);
        // Placed after the last item of the parent's subtree, or first among its siblings.
        auto at = s->order.end();
        if (ins->insertAfter == TVI_FIRST) {
            at = std::find_if(s->order.begin(), s->order.end(),
                              [&](TreeItem o) { return ParentOf(*s, o) == parent; });
        } else {
            // TVI_LAST: after the parent's subtree (the end for a top-level item).
            TreeItem after = ins->insertAfter == TVI_LAST ? parent : ins->insertAfter;
            if (after) {
                auto pos = std::find(s->order.begin(), s->order.end(), after);
                if (pos != s->order.end()) {
                    ++pos;
                    while (pos != s->order.end() && IsUnder(*s, *pos, after))
                        ++pos;
                    at = pos;
                }
            } else {
                at = ins->insertAfter == TVI_LAST ? s->order.end() : s->order.begin();
            }
        }
        s->order.insert(at, id);
        Changed(h);
        return static_cast<intptr_t>(id);
    }
    case TVM_DELETEITEM: {
        const TreeItem item = static_cast<TreeItem>(lParam);
        const TreeItem before = s->selected;
        if (item == TVI_ROOT || item == 0) {
            s->items.clear();
            s->order.clear();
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
        case TVGN_ROOT: {
            const auto top = ChildrenOf(*s, 0);
            return top.empty() ? 0 : static_cast<intptr_t>(top.front());
        }
        case TVGN_CHILD: {
            const auto kids = ChildrenOf(*s, item == TVI_ROOT ? 0 : item);
            return kids.empty() ? 0 : static_cast<intptr_t>(kids.front());
        }
        case TVGN_NEXT: {
            if (!Find(*s, item)) return 0;
            const auto sib = ChildrenOf(*s, ParentOf(*s, item));
            auto pos = std::find(sib.begin(), sib.end(), item);
            return pos != sib.end() && pos + 1 != sib.end() ? static_cast<intptr_t>(*(pos + 1)) : 0;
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
            item->state = (it->expanded ? TVIS_EXPANDED : 0) | (s->selected == item->item ? TVIS_SELECTED : 0);
        if ((item->mask & TVIF_TEXT) && item->text && item->textMax > 0) {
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

std::vector<TreeNode> TreeViewNodes(WindowHandle tree) {
    auto* s = detail::ControlOf<detail::TreeViewState>(tree);
    std::vector<TreeNode> out;
    if (!s) return out;
    const auto children = detail::ChildrenOfAll(*s);
    if (auto top = children.find(0); top != children.end())
        for (TreeItem h : top->second)
            out.push_back(detail::NodeOf(*s, children, h));
    return out;
}

TreeItem TreeViewSelection(WindowHandle tree) {
    auto* s = detail::ControlOf<detail::TreeViewState>(tree);
    return s ? s->selected : 0;
}

bool UserSelectTreeItem(WindowHandle tree, TreeItem item) {
    auto* s = detail::ControlOf<detail::TreeViewState>(tree);
    if (!s) return false;
    detail::Select(tree, *s, item, TVC_BYMOUSE);
    return true;
}

bool UserExpandTreeItem(WindowHandle tree, TreeItem item, bool expand) {
    auto* s = detail::ControlOf<detail::TreeViewState>(tree);
    return s && detail::SetItemExpanded(*s, item, expand);
}

} // namespace platform::ui
