// Under a display and openbox: the tree view's rows open and close as the layer says, rows the user opens
// or closes with a click on their expanders are kept in the layer, and a click that selects a row does not
// close them again. Screenshot:
// REKTA_TEST_BIN/ui_tree_view_gui.png.
#include <gtest/gtest.h>

#include <string>

#include "../support/desktop_input.h"
#include "../support/viewer_on_display.h"
#include "support/window_clicks.h"

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gtk_internal.h"
#include "platform/ui/headless.h"
#include "platform/ui/tree_view.h"
#include "support/ui_test_support.h"

using namespace platform::ui;

namespace {

intptr_t Proc(WindowHandle, uint32_t msg, uintptr_t, intptr_t) {
    return msg == WM_INITDIALOG ? 1 : 0;
}

void Settle() {
    for (int i = 0; i < 10; ++i) {
        ui_test::PumpUntil([] { return false; }, 20);
        while (gtk_events_pending())
            gtk_main_iteration_do(FALSE);
    }
}

TreeItem Insert(WindowHandle tree, TreeItem parent, std::u16string text) {
    TvInsertStruct ins;
    ins.parent = parent;
    ins.item.mask = TVIF_TEXT;
    ins.item.text = text.data();
    return static_cast<TreeItem>(SendMessage(tree, TVM_INSERTITEMW, 0, reinterpret_cast<intptr_t>(&ins)));
}

const TreeNode* Node(const std::vector<TreeNode>& nodes, TreeItem item) {
    for (const TreeNode& n : nodes) {
        if (n.item == item) return &n;
        if (const TreeNode* c = Node(n.children, item)) return c;
    }
    return nullptr;
}

bool LayerExpanded(WindowHandle tree, TreeItem item) {
    const std::vector<TreeNode> nodes = TreeViewNodes(tree);
    const TreeNode* n = Node(nodes, item);
    return n && n->expanded;
}

TEST(UiTreeViewGui, OpenRowsFollowTheUserAndTheLayer) {
    if (IsHeadless()) GTEST_SKIP() << "needs a display and REKTA_UI=gtk";
    test_support::WindowManager wm;
    if (!wm.Start()) GTEST_SKIP() << "no xdotool or openbox";
    DialogTemplate t;
    t.caption = u"木";
    t.cx = 160;
    t.cy = 120;
    t.controls = {
        Control(100, kTreeViewClass, u"", 5, 5, 150, 110, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT)};
    const WindowHandle dlg = CreateDialogIndirectParam(t, 0, Proc, 0);
    ASSERT_NE(dlg, 0u);
    const WindowHandle tree = GetDlgItem(dlg, 100);
    const TreeItem a = Insert(tree, TVI_ROOT, u"一般書");
    const TreeItem a1 = Insert(tree, a, u"9 文学(3)");
    const TreeItem a1a = Insert(tree, a1, u"91(3)");
    Insert(tree, a1a, u"913(3)");
    Insert(tree, TVI_ROOT, u"児童書");
    ShowWindow(dlg, SW_SHOW);
    for (int i = 0; i < 4; ++i) // the window manager places it
        Settle();
    GtkTreeView* view = GTK_TREE_VIEW(gtk::Of(tree)->inner);
    auto shown = [&](const char* path) {
        GtkTreePath* p = gtk_tree_path_new_from_string(path);
        const bool open = gtk_tree_view_row_expanded(view, p);
        gtk_tree_path_free(p);
        return open;
    };
    // A click on the row's expander, which opens or closes it.
    auto click = [&](const char* path, bool open) {
        EXPECT_NE(shown(path), open) << path;
        EXPECT_TRUE(test_support::ClickTreeRow(tree, path, true)) << path;
        Settle();
        EXPECT_EQ(shown(path), open) << path;
    };

    // The user opens 一般書; the layer keeps it, and a click on 9 文学 selects it and leaves it open.
    click("0", true);
    EXPECT_TRUE(LayerExpanded(tree, a));
    ASSERT_TRUE(test_support::ClickTreeRow(tree, "0:0", false));
    Settle();
    EXPECT_TRUE(shown("0"));
    EXPECT_EQ(static_cast<TreeItem>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)), a1);
    GtkTreeModel* model = nullptr;
    GtkTreeIter it;
    ASSERT_TRUE(gtk_tree_selection_get_selected(gtk_tree_view_get_selection(view), &model, &it));
    GtkTreePath* selected = gtk_tree_model_get_path(model, &it);
    gchar* selectedPath = gtk_tree_path_to_string(selected);
    EXPECT_STREQ(selectedPath, "0:0");
    g_free(selectedPath);
    gtk_tree_path_free(selected);

    // The program opens and closes rows; one under a closed row opens when the user opens its parent.
    SendMessage(tree, TVM_EXPAND, TVE_EXPAND, static_cast<intptr_t>(a1));
    Settle();
    EXPECT_TRUE(shown("0:0"));
    SendMessage(tree, TVM_EXPAND, TVE_COLLAPSE, static_cast<intptr_t>(a));
    Settle();
    EXPECT_FALSE(shown("0"));
    SendMessage(tree, TVM_EXPAND, TVE_EXPAND, static_cast<intptr_t>(a1a));
    Settle();
    click("0", true);
    EXPECT_TRUE(shown("0:0"));
    EXPECT_TRUE(shown("0:0:0"));
    EXPECT_TRUE(test_support::ScreenshotNamed("ui_tree_view_gui.png"));

    // The user closes a row: the layer follows.
    click("0:0", false);
    EXPECT_FALSE(LayerExpanded(tree, a1));
    EXPECT_TRUE(LayerExpanded(tree, a));
    DestroyWindow(dlg);
}

} // namespace
