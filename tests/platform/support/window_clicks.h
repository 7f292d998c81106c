// Clicks a person makes on parts of a window that are not dialog controls: the title bar the window
// manager draws above a top-level window, a place of a window's client area, and a tree view's rows (the
// expander left of a row's text, or the text itself).
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "../../support/desktop_input.h"
#include "platform/ui/gtk_internal.h"
#include "platform/ui/window.h"

namespace test_support {

// A click on the window's title bar: the window comes to the front with the keyboard, and nothing in it
// is touched. False when the window has no frame above it (no window manager).
inline bool ClickTitleBar(platform::WindowHandle w) {
    platform::ui::gtk::GtkWin* g = platform::ui::gtk::Of(w);
    if (!g || !g->toplevel || !gtk_widget_get_mapped(g->toplevel)) return false;
    GdkWindow* window = gtk_widget_get_window(g->toplevel);
    GdkRectangle frame{};
    gdk_window_get_frame_extents(window, &frame);
    gint ox = 0, oy = 0;
    gdk_window_get_origin(window, &ox, &oy);
    if (oy - frame.y < 8) return false;
    return ClickOn(frame.x + frame.width / 3, frame.y + (oy - frame.y) / 2);
}

// A click at this place of the window's client area.
inline bool ClickClient(platform::WindowHandle w, int x, int y) {
    platform::Point p{x, y};
    platform::ui::ClientToScreen(w, &p);
    return ClickOn(p.x, p.y);
}

// Where the row at `path` ("0:2:1") of a tree view is on the screen: its expander and its text, at the
// middle of the row. False when the row is not shown.
inline bool TreeRowOnScreen(platform::WindowHandle tree, const std::string& path, int& expanderX, int& textX,
                            int& y) {
    platform::ui::gtk::GtkWin* g = platform::ui::gtk::Of(tree);
    if (!g || !g->inner || !GTK_IS_TREE_VIEW(g->inner) || !gtk_widget_get_mapped(g->inner)) return false;
    GtkTreeView* view = GTK_TREE_VIEW(g->inner);
    GtkTreePath* p = gtk_tree_path_new_from_string(path.c_str());
    GdkRectangle cell{};
    gtk_tree_view_get_cell_area(view, p, gtk_tree_view_get_column(view, 0), &cell);
    gtk_tree_path_free(p);
    if (cell.height <= 0) return false;
    gint wx = 0, wy = 0;
    gtk_tree_view_convert_bin_window_to_widget_coords(view, cell.x, cell.y + cell.height / 2, &wx, &wy);
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    gint tx = 0, ty = 0, ox = 0, oy = 0;
    gtk_widget_translate_coordinates(GTK_WIDGET(view), top, wx, wy, &tx, &ty);
    gdk_window_get_origin(gtk_widget_get_window(top), &ox, &oy);
    gint expander = 16;
    gtk_widget_style_get(GTK_WIDGET(view), "expander-size", &expander, nullptr);
    expanderX = ox + tx - expander / 2 - 2;
    textX = ox + tx + 20;
    y = oy + ty;
    return true;
}

// A click on the expander of the row (it opens or closes), or on its text (it is selected).
inline bool ClickTreeRow(platform::WindowHandle tree, const std::string& path, bool expander) {
    int ex = 0, tx = 0, y = 0;
    return TreeRowOnScreen(tree, path, ex, tx, y) && ClickOn(expander ? ex : tx, y);
}

// Whether the tree view shows the row at `path` open.
inline bool TreeRowShownOpen(platform::WindowHandle tree, const std::string& path) {
    platform::ui::gtk::GtkWin* g = platform::ui::gtk::Of(tree);
    if (!g || !g->inner || !GTK_IS_TREE_VIEW(g->inner)) return false;
    GtkTreePath* p = gtk_tree_path_new_from_string(path.c_str());
    const bool open = gtk_tree_view_row_expanded(GTK_TREE_VIEW(g->inner), p);
    gtk_tree_path_free(p);
    return open;
}

} // namespace test_support
