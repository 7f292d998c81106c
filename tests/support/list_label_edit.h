// A label of a list view edited in place with the pointer and the keys (XTest under a window manager):
// where a row's label is on the screen, and the slow second click that opens its editor.
#pragma once

#include <gtk/gtk.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop_input.h"
#include "platform/ui/gtk_internal.h"

namespace test_support {

// The middle of row `row`'s label on the screen (false when the list is not shown).
inline bool LabelOnScreen(platform::WindowHandle list, int row, int& x, int& y) {
    platform::ui::gtk::GtkWin* g = platform::ui::gtk::Of(list);
    if (!g || !g->inner || !GTK_IS_TREE_VIEW(g->inner) || !gtk_widget_get_mapped(g->inner)) return false;
    GtkTreeView* view = GTK_TREE_VIEW(g->inner);
    auto* col = static_cast<GtkTreeViewColumn*>(g_object_get_data(G_OBJECT(view), "rekta-label-column"));
    if (!col) return false;
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    GdkRectangle cell{};
    gtk_tree_view_get_cell_area(view, path, col, &cell);
    gtk_tree_path_free(path);
    if (cell.height <= 0) return false;
    gint wx = 0, wy = 0;
    gtk_tree_view_convert_bin_window_to_widget_coords(view, cell.x + 12, cell.y + cell.height / 2, &wx, &wy);
    GtkWidget* top = gtk_widget_get_toplevel(g->inner);
    gint tx = 0, ty = 0, ox = 0, oy = 0;
    gtk_widget_translate_coordinates(g->inner, top, wx, wy, &tx, &ty);
    gdk_window_get_origin(gtk_widget_get_window(top), &ox, &oy);
    x = ox + tx;
    y = oy + ty;
    return true;
}

// True while the list's label editor is open.
inline bool LabelEditorOpen(platform::WindowHandle list) {
    platform::ui::gtk::GtkWin* g = platform::ui::gtk::Of(list);
    if (!g || !g->inner) return false;
    GtkWidget* top = gtk_widget_get_toplevel(g->inner);
    GtkWidget* focus = GTK_IS_WINDOW(top) ? gtk_window_get_focus(GTK_WINDOW(top)) : nullptr;
    return focus && GTK_IS_ENTRY(focus) && gtk_widget_is_ancestor(focus, g->inner);
}

// A click that selects the row, then a second one well after it (not a double click) on its label.
inline void SlowSecondClick(int x, int y) {
    const std::string at = std::to_string(x) + " " + std::to_string(y);
    Xdo("mousemove " + at + " sleep 0.2 click 1 sleep 1.2 click 1");
}

// Steps (for a timer inside a modal dialog's loop) that rename row `row` of the list `list()` gives: a slow
// second click on its label, Ctrl+A, `name` typed and Enter. `opened` tells whether the editor came.
inline std::vector<std::function<bool()>> RenameInPlace(std::function<platform::WindowHandle()> list, int row,
                                                        std::string name, bool& opened) {
    auto x = std::make_shared<int>(0), y = std::make_shared<int>(0);
    return {[=] {
                const platform::WindowHandle l = list();
                if (!l || !LabelOnScreen(l, row, *x, *y)) return false;
                SlowSecondClick(*x, *y);
                return true;
            },
            [n = 4]() mutable { return --n <= 0; },
            [=, &opened] {
                opened = LabelEditorOpen(list());
                Xdo("key ctrl+a sleep 0.1 type --delay 60 " + name); // type takes the rest of the line
                Xdo("sleep 0.3 key Return");
                return true;
            },
            [n = 4]() mutable { return --n <= 0; }};
}

} // namespace test_support
