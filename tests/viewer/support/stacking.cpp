#include "stacking.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "platform/ui/gtk_internal.h"

namespace testviewer {

int StackingIndex(platform::WindowHandle window) {
    GtkWindow* top = platform::ui::gtk::ToplevelOf(window);
    GdkDisplay* display = gdk_display_get_default();
    if (!top || !display || !GDK_IS_X11_DISPLAY(display) || !gtk_widget_get_realized(GTK_WIDGET(top)))
        return -1;
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    const XID id = GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(top)));
    XSync(x, False);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    int at = -1;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i)
            if (children[i] == id) at = static_cast<int>(i);
        if (children) XFree(children);
    }
    return at;
}

} // namespace testviewer
