/*
 * Finds a window's height in the stack by asking the X server. It first climbs from the window to
 * the root's child that holds it, then looks for that child in the root's own list, whose index is
 * the answer.
 */
#include "stacking.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "platform/ui/gtk_internal.h"

namespace testviewer {

namespace {

// The child of the root window that holds this window: the window itself, or the frame a window manager
// put it in.
::Window RootChildOf(Display* x, ::Window w) {
    for (;;) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(x, w, &root, &parent, &children, &count)) return 0;
        // Xlib allocates a list on each pass; only the parent matters here, so it is freed at
        // once.
        if (children) XFree(children);
        if (parent == root || parent == 0) return w;
        w = parent;
    }
}

} // namespace

int StackingIndex(platform::WindowHandle window) {
    GtkWindow* top = platform::ui::gtk::ToplevelOf(window);
    GdkDisplay* display = gdk_display_get_default();
    if (!top || !display || !GDK_IS_X11_DISPLAY(display) || !gtk_widget_get_realized(GTK_WIDGET(top)))
        return -1;
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    // Sends the requests still queued and waits for the server to process them, so a raise just
    // asked for is counted.
    XSync(x, False);
    const ::Window id = RootChildOf(x, GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(top))));
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    int at = -1;
    if (id && XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i)
            if (children[i] == id) at = static_cast<int>(i);
        if (children) XFree(children);
    }
    return at;
}

} // namespace testviewer
