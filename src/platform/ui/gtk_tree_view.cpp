// The tree view control shown as a GtkTreeView over a GtkTreeStore (text, item handle), brought up to the
// layer's items once a run of changes has settled; a row the user selects, opens or closes is handed back
// to the layer.
#include <gtk/gtk.h>

#include "platform/ui/gtk_internal.h"
#include "platform/ui/tree_view.h"
#include "platform/ui/window.h"

namespace platform::ui::gtk {
namespace {

enum { kTextColumn, kItemColumn };

WindowHandle HandleOfData(gpointer data) {
    return static_cast<WindowHandle>(reinterpret_cast<uintptr_t>(data));
}

gpointer DataOfHandle(WindowHandle h) {
    return reinterpret_cast<gpointer>(static_cast<uintptr_t>(h));
}

void OnTreeSelection(GtkTreeSelection* sel, gpointer data) {
    GtkWin* g = Of(HandleOfData(data));
    if (!g || g->syncing) return;
    GtkTreeModel* model = nullptr;
    GtkTreeIter it;
    if (!gtk_tree_selection_get_selected(sel, &model, &it)) return;
    guint64 item = 0;
    gtk_tree_model_get(model, &it, kItemColumn, &item, -1);
    UserSelectTreeItem(HandleOfData(data), static_cast<TreeItem>(item));
}

void AddNodes(GtkTreeStore* store, GtkTreeIter* parent, const std::vector<TreeNode>& nodes) {
    for (const TreeNode& n : nodes) {
        GtkTreeIter it;
        gtk_tree_store_append(store, &it, parent);
        gtk_tree_store_set(store, &it, kTextColumn, Utf8(n.text).c_str(), kItemColumn, guint64(n.item), -1);
        AddNodes(store, &it, n.children);
    }
}

guint64 ItemAt(GtkTreeModel* model, GtkTreeIter* it) {
    guint64 item = 0;
    gtk_tree_model_get(model, it, kItemColumn, &item, -1);
    return item;
}

// Opens and closes the rows as the nodes say, from the given row and its later siblings down, and selects
// the selected one. A row under a closed parent cannot open yet; it follows when the parent opens.
void ShowState(GtkTreeView* view, GtkTreeModel* model, GtkTreeIter* it, const std::vector<TreeNode>& nodes,
               TreeItem selected) {
    for (const TreeNode& n : nodes) {
        GtkTreePath* path = gtk_tree_model_get_path(model, it);
        if (n.expanded)
            gtk_tree_view_expand_row(view, path, FALSE);
        else
            gtk_tree_view_collapse_row(view, path);
        if (n.item == selected) gtk_tree_selection_select_path(gtk_tree_view_get_selection(view), path);
        gtk_tree_path_free(path);
        GtkTreeIter child;
        if (gtk_tree_model_iter_children(model, &child, it))
            ShowState(view, model, &child, n.children, selected);
        if (!gtk_tree_model_iter_next(model, it)) break;
    }
}

// True when the rows below parent (the top level for nullptr) are the nodes, items and texts alike.
bool SameRows(GtkTreeModel* model, GtkTreeIter* parent, const std::vector<TreeNode>& nodes) {
    GtkTreeIter it;
    bool more = gtk_tree_model_iter_children(model, &it, parent);
    for (const TreeNode& n : nodes) {
        if (!more || ItemAt(model, &it) != n.item) return false;
        gchar* text = nullptr;
        gtk_tree_model_get(model, &it, kTextColumn, &text, -1);
        const bool same = text && Utf8(n.text) == text;
        g_free(text);
        if (!same || !SameRows(model, &it, n.children)) return false;
        more = gtk_tree_model_iter_next(model, &it);
    }
    return !more;
}

const TreeNode* FindNode(const std::vector<TreeNode>& nodes, TreeItem item) {
    for (const TreeNode& n : nodes) {
        if (n.item == item) return &n;
        if (const TreeNode* found = FindNode(n.children, item)) return found;
    }
    return nullptr;
}

// The user opened or closed a row: the layer's item follows, and an opened row's children take the
// states they had while they could not be shown.
void OnRowToggled(GtkTreeView* view, GtkTreeIter* it, bool expanded, gpointer data) {
    const WindowHandle h = HandleOfData(data);
    GtkWin* g = Of(h);
    if (!g || g->syncing) return;
    GtkTreeModel* model = gtk_tree_view_get_model(view);
    const TreeItem item = static_cast<TreeItem>(ItemAt(model, it));
    UserExpandTreeItem(h, item, expanded);
    if (!expanded) return;
    const std::vector<TreeNode> nodes = TreeViewNodes(h);
    const TreeNode* node = FindNode(nodes, item);
    GtkTreeIter child;
    if (!node || !gtk_tree_model_iter_children(model, &child, it)) return;
    g->syncing = true;
    ShowState(view, model, &child, node->children, TreeViewSelection(h));
    g->syncing = false;
}

void OnRowExpanded(GtkTreeView* view, GtkTreeIter* it, GtkTreePath*, gpointer data) {
    OnRowToggled(view, it, true, data);
}

void OnRowCollapsed(GtkTreeView* view, GtkTreeIter* it, GtkTreePath*, gpointer data) {
    OnRowToggled(view, it, false, data);
}

gboolean SyncLater(gpointer data) {
    const WindowHandle h = HandleOfData(data);
    GtkWin* g = Of(h);
    if (!g || !g->inner) return G_SOURCE_REMOVE;
    g->controlDirty = false;
    const bool was = g->syncing;
    g->syncing = true;
    GtkTreeView* view = GTK_TREE_VIEW(g->inner);
    const std::vector<TreeNode> nodes = TreeViewNodes(h);
    GtkTreeModel* model = gtk_tree_view_get_model(view);
    // A new selection or an opened row keeps the rows (and the scroll position); other changes rebuild.
    if (!model || !SameRows(model, nullptr, nodes)) {
        GtkTreeStore* store = gtk_tree_store_new(2, G_TYPE_STRING, G_TYPE_UINT64);
        AddNodes(store, nullptr, nodes);
        gtk_tree_view_set_model(view, GTK_TREE_MODEL(store));
        g_object_unref(store);
        model = GTK_TREE_MODEL(store);
    }
    const TreeItem selected = TreeViewSelection(h);
    if (!selected) gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(view));
    GtkTreeIter first;
    if (gtk_tree_model_get_iter_first(model, &first)) ShowState(view, model, &first, nodes, selected);
    g->syncing = was;
    return G_SOURCE_REMOVE;
}

} // namespace

bool IsTreeViewClass(std::u16string_view className) {
    return className == kTreeViewClass;
}

GtkWidget* CreateTreeViewWidget(detail::Window& w, GtkWin& g) {
    g.inner = gtk_tree_view_new();
    GtkTreeView* view = GTK_TREE_VIEW(g.inner);
    gtk_tree_view_set_headers_visible(view, FALSE);
    gtk_tree_view_set_enable_tree_lines(view, (w.style & TVS_HASLINES) != 0);
    gtk_tree_view_append_column(view, gtk_tree_view_column_new_with_attributes(
                                          "", gtk_cell_renderer_text_new(), "text", kTextColumn, nullptr));
    GtkTreeSelection* sel = gtk_tree_view_get_selection(view);
    gtk_tree_selection_set_mode(sel, GTK_SELECTION_SINGLE);
    g_signal_connect(sel, "changed", G_CALLBACK(OnTreeSelection), DataOfHandle(w.handle));
    g_signal_connect(view, "row-expanded", G_CALLBACK(OnRowExpanded), DataOfHandle(w.handle));
    g_signal_connect(view, "row-collapsed", G_CALLBACK(OnRowCollapsed), DataOfHandle(w.handle));
    GtkWidget* sw = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(sw), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(sw), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(sw), g.inner);
    gtk_widget_show(g.inner);
    return sw;
}

void SyncTreeView(detail::Window& w, GtkWin& g) {
    // Trees change item by item; rebuild once the changes have settled.
    if (!g.controlDirty) {
        g.controlDirty = true;
        g_idle_add(SyncLater, DataOfHandle(w.handle));
    }
}

} // namespace platform::ui::gtk
