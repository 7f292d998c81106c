// Files dropped from other programs (a file manager): a window that accepts them takes text/uri-list
// drops on its client area; the local files among the URIs reach it as WM_DROPFILES, with the point.
#include <string>
#include <vector>

#include "platform/fs/files.h"
#include "platform/ui/gtk_internal.h"
#include "platform/ui/window.h"

namespace platform::ui::gtk {

namespace {

WindowHandle HandleOf(gpointer data) {
    return static_cast<WindowHandle>(reinterpret_cast<uintptr_t>(data));
}

void OnDragDataReceived(GtkWidget*, GdkDragContext*, gint x, gint y, GtkSelectionData* data, guint, guint,
                        gpointer user) {
    const WindowHandle h = HandleOf(user);
    gchar** uris = data ? gtk_selection_data_get_uris(data) : nullptr;
    std::vector<std::u16string> paths;
    for (gchar** u = uris; u && *u; ++u) {
        // Only files of this machine: a URI of another host or scheme names nothing we can open.
        gchar* path = g_filename_from_uri(*u, nullptr, nullptr);
        if (path) {
            paths.push_back(NameFromNative(path));
            g_free(path);
        }
    }
    g_strfreev(uris);
    if (!paths.empty()) PostDroppedFiles(h, paths, Point{x, y});
}

} // namespace

void SetDropTarget(GtkWidget* widget, WindowHandle h, bool accept) {
    if (!widget) return;
    if (!accept) {
        gtk_drag_dest_unset(widget);
        return;
    }
    static const GtkTargetEntry kUriList[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
    gtk_drag_dest_set(widget, GTK_DEST_DEFAULT_ALL, kUriList, 1, GDK_ACTION_COPY);
    if (!g_object_get_data(G_OBJECT(widget), "rekta-drop")) {
        g_signal_connect(widget, "drag-data-received", G_CALLBACK(OnDragDataReceived),
                         reinterpret_cast<gpointer>(static_cast<uintptr_t>(h)));
        g_object_set_data(G_OBJECT(widget), "rekta-drop", GINT_TO_POINTER(1));
    }
}

} // namespace platform::ui::gtk
