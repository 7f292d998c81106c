// The tree view control ("SysTreeView32"): items with a text and a value under parents, the selection
// and its notification. Items are handles the control hands out (0 = none); TVI_ROOT stands for the
// invisible root. TVM_SELECTITEM and a user's choice send the parent WM_NOTIFY with TVN_SELCHANGEDW and
// an NmTreeView whose itemNew names the newly selected item. The GTK backend shows it as a GtkTreeView.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/ui_types.h"

namespace platform::ui {

inline constexpr char16_t kTreeViewClass[] = u"SysTreeView32";

using TreeItem = uintptr_t;
inline constexpr TreeItem TVI_ROOT = static_cast<TreeItem>(-0x10000), TVI_FIRST = static_cast<TreeItem>(-0x0FFFF),
                          TVI_LAST = static_cast<TreeItem>(-0x0FFFE);

inline constexpr uint32_t TVS_HASBUTTONS = 0x1, TVS_HASLINES = 0x2, TVS_LINESATROOT = 0x4;
inline constexpr uint32_t TVM_DELETEITEM = 0x1101, TVM_EXPAND = 0x1102, TVM_GETCOUNT = 0x1105,
                          TVM_GETNEXTITEM = 0x110A, TVM_SELECTITEM = 0x110B, TVM_INSERTITEMW = 0x1132,
                          TVM_GETITEMW = 0x113E;
inline constexpr uintptr_t TVGN_ROOT = 0x0, TVGN_NEXT = 0x1, TVGN_PARENT = 0x3, TVGN_CHILD = 0x4,
                           TVGN_CARET = 0x9;
inline constexpr uintptr_t TVE_COLLAPSE = 0x1, TVE_EXPAND = 0x2;
inline constexpr uint32_t TVIF_TEXT = 0x1, TVIF_PARAM = 0x4, TVIF_STATE = 0x8, TVIF_HANDLE = 0x10;
inline constexpr uint32_t TVIS_SELECTED = 0x2, TVIS_EXPANDED = 0x20;
inline constexpr int32_t TVN_SELCHANGEDW = -451;
inline constexpr uint32_t TVC_UNKNOWN = 0, TVC_BYMOUSE = 1;

struct TvItem {
    uint32_t mask = 0;
    TreeItem item = 0;
    uint32_t state = 0, stateMask = 0;
    char16_t* text = nullptr; // TVIF_TEXT: in for inserting, out (with textMax) for getting
    int32_t textMax = 0;
    intptr_t param = 0;
};

struct TvInsertStruct {
    TreeItem parent = TVI_ROOT;
    TreeItem insertAfter = TVI_LAST;
    TvItem item;
};

struct NmTreeView {
    NotifyHeader hdr;
    uint32_t action = 0;
    TvItem itemOld, itemNew;
    Point drag{};
};

// A node of the tree as the backends and tests read it.
struct TreeNode {
    TreeItem item = 0;
    std::u16string text;
    intptr_t param = 0;
    bool expanded = false;
    std::vector<TreeNode> children;
};
// The whole tree (top-level items with their children) and the selected item.
std::vector<TreeNode> TreeViewNodes(WindowHandle tree);
TreeItem TreeViewSelection(WindowHandle tree);
// The user chooses an item (as a click would): selection and notification.
bool UserSelectTreeItem(WindowHandle tree, TreeItem item);
// The user opens or closes an item (as a click on its button would); the state follows, nothing is sent
// and the backend, which showed the change already, is not asked to show it again.
bool UserExpandTreeItem(WindowHandle tree, TreeItem item, bool expand);

} // namespace platform::ui
