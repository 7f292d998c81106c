// Top-level windows of other processes on the display that belong to the same window class: each of our
// top-level X windows carries its class name, which the window manager's client list lets others find.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/gtk_internal.h"

namespace platform::ui::gtk {
namespace {

constexpr const char* kClassProperty = "_REKTA_WINDOW_CLASS";

// The X window exists only from realize on, so the name waits as object data until then. The
// handler stays connected, so a toplevel realized again gets its new X window marked too.
void OnRealize(GtkWidget* toplevel, gpointer) {
    GdkWindow* gw = gtk_widget_get_window(toplevel);
    const auto* name = static_cast<const char*>(g_object_get_data(G_OBJECT(toplevel), kClassProperty));
    if (!gw || !name || !GDK_IS_X11_WINDOW(gw)) return;
    Display* x = GDK_WINDOW_XDISPLAY(gw);
    // The length leaves out the closing NUL, and the reader rebuilds the string from the item
    // count.
    XChangeProperty(x, GDK_WINDOW_XID(gw), XInternAtom(x, kClassProperty, False),
                    XInternAtom(x, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(name), static_cast<int>(strlen(name)));
}

// The property's items, or empty when the window has none of that type.
template <typename T>
std::vector<T> ReadProperty(Display* x, ::Window w, const char* property, Atom type, int format) {
    Atom actualType = 0;
    int actualFormat = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<T> out;
    // The 4096 counts 32-bit units, so at most 4096 windows or 16384 bytes of text are read and
    // the rest is left out.
    if (XGetWindowProperty(x, w, XInternAtom(x, property, False), 0, 4096, False, type, &actualType,
                           &actualFormat, &count, &after, &data) == Success &&
        data && actualType == type && actualFormat == format) {
        if (format == 8) {
            out.assign(data, data + count);
        } else {
            const auto* longs = reinterpret_cast<const unsigned long*>(data); // format 32 comes as longs
            for (unsigned long i = 0; i < count; ++i)
                out.push_back(static_cast<T>(longs[i]));
        }
    }
    // Freed outside the match test, since a buffer can come back even when the type differs.
    if (data) XFree(data);
    return out;
}

// Xlib's default handler ends the process on an error; with this one the failed call just reports
// failure to its caller.
int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

// Call before the toplevel is realized, since the mark is written in that signal. The widget owns
// the copied name.
void MarkProgramWindow(GtkWidget* toplevel, std::u16string_view className) {
    g_object_set_data_full(G_OBJECT(toplevel), kClassProperty, g_strdup(Utf8(className).c_str()), g_free);
    g_signal_connect(toplevel, "realize", G_CALLBACK(OnRealize), nullptr);
}

std::vector<detail::Backend::ProgramWindow> OtherProcessWindows(std::u16string_view className) {
    std::vector<detail::Backend::ProgramWindow> found;
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return found;
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    const ::Window root = DefaultRootWindow(x);
    const std::string wanted = Utf8(className);
    const Atom utf8 = XInternAtom(x, "UTF8_STRING", False);
    // A window may go away while it is looked at.
    XSync(x, False);
    // The handler is process-wide. The sync before it lets errors of earlier requests reach the
    // previous handler.
    auto* previous = XSetErrorHandler(IgnoreErrors);
    for (const ::Window w : ReadProperty<::Window>(x, root, "_NET_CLIENT_LIST", XA_WINDOW, 32)) {
        if (gdk_x11_window_lookup_for_display(display, w)) continue; // ours: the layer knows it
        const std::vector<char> name = ReadProperty<char>(x, w, kClassProperty, utf8, 8);
        if (std::string(name.begin(), name.end()) != wanted) continue;
        XWindowAttributes a{};
        // Unmapped windows, or ones inside an unmapped parent, are left out.
        if (!XGetWindowAttributes(x, w, &a) || a.map_state != IsViewable) continue;
        int rootX = 0, rootY = 0;
        ::Window child = 0;
        // The attributes' x and y are relative to the parent, often the window manager's frame, so
        // the client origin is asked in root coordinates.
        if (!XTranslateCoordinates(x, w, root, 0, 0, &rootX, &rootY, &child)) continue;
        const std::vector<long> extents = ReadProperty<long>(x, w, "_NET_FRAME_EXTENTS", XA_CARDINAL, 32);
        const long left = extents.size() == 4 ? extents[0] : 0, right = extents.size() == 4 ? extents[1] : 0;
        const long top = extents.size() == 4 ? extents[2] : 0, bottom = extents.size() == 4 ? extents[3] : 0;
        detail::Backend::ProgramWindow p;
        // The extents come as left, right, top, bottom. A client of 800x600 at (105, 130) with
        // extents 5, 5, 30, 5 gives the frame (100, 100, 910, 735) and caption 30; without extents
        // the frame is the client area.
        p.frame = {static_cast<int32_t>(rootX - left), static_cast<int32_t>(rootY - top),
                   static_cast<int32_t>(rootX + a.width + right),
                   static_cast<int32_t>(rootY + a.height + bottom)};
        p.caption = static_cast<int32_t>(top);
        found.push_back(p);
    }
    // Collects outstanding errors while they are still ignored, before the previous handler
    // returns.
    XSync(x, False);
    XSetErrorHandler(previous);
    return found;
}

} // namespace platform::ui::gtk
