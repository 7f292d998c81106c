// The pointer's extras on a GTK drawing area: WM_SETCURSOR on every real move, WM_NCMOUSEMOVE when the
// pointer leaves the area, the pinch as WM_GESTURE GID_ZOOM, the menu bar's menu loop, and moving the
// pointer. GTK 3 has no two-finger tap gesture, so none is reported.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/ui/gtk_internal.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/pointer.h"
#include "platform/ui/window.h"

namespace platform::ui::gtk {

namespace {

WindowHandle HandleOf(gpointer data) {
    return static_cast<WindowHandle>(reinterpret_cast<uintptr_t>(data));
}

// Zoom distances: the distance at the pinch's start stands for this many pixels.
constexpr double kPinchBase = 1000.0;

gboolean OnMotionCursor(GtkWidget*, GdkEventMotion*, gpointer data) {
    const WindowHandle h = HandleOf(data);
    PostMessage(h, WM_SETCURSOR, h, static_cast<intptr_t>(HTCLIENT | (WM_MOUSEMOVE << 16)));
    return FALSE; // the move itself follows
}

gboolean OnLeave(GtkWidget*, GdkEventCrossing* e, gpointer data) {
    // The pointer left, or another client took it (the window manager's Alt-drag): Alt held meanwhile was
    // not alone.
    if (e->mode == GDK_CROSSING_GRAB || e->mode == GDK_CROSSING_NORMAL) detail::ForgetAltAlone();
    // A grab by the window's own press is no leaving.
    if (e->mode != GDK_CROSSING_NORMAL) return FALSE;
    Point p{static_cast<int32_t>(e->x_root), static_cast<int32_t>(e->y_root)};
    PostMessage(HandleOf(data), WM_NCMOUSEMOVE, HTCAPTION, static_cast<intptr_t>(MakeLParam(p.x, p.y)));
    return FALSE;
}

void PostZoom(GtkGesture* gesture, gpointer data, uint32_t flags, double scale) {
    double x = 0, y = 0;
    gtk_gesture_get_bounding_box_center(gesture, &x, &y);
    const WindowHandle h = HandleOf(data);
    Point p{static_cast<int32_t>(x), static_cast<int32_t>(y)};
    ClientToScreen(h, &p);
    GestureInfo info;
    info.dwFlags = flags;
    info.dwID = GID_ZOOM;
    info.hwndTarget = h;
    info.x = static_cast<int16_t>(p.x);
    info.y = static_cast<int16_t>(p.y);
    info.ullArguments = static_cast<uint64_t>(std::lround(std::max(0.0, scale) * kPinchBase));
    PostGesture(h, info);
}

void OnZoomBegin(GtkGesture* gesture, GdkEventSequence*, gpointer data) {
    PostZoom(gesture, data, GF_BEGIN, 1.0);
}

void OnZoomScale(GtkGestureZoom* gesture, gdouble scale, gpointer data) {
    PostZoom(GTK_GESTURE(gesture), data, 0, scale);
}

void OnZoomEnd(GtkGesture* gesture, GdkEventSequence*, gpointer data) {
    PostZoom(gesture, data, GF_END, gtk_gesture_zoom_get_scale_delta(GTK_GESTURE_ZOOM(gesture)));
}

bool WarpPointer(Point screen) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return false;
#ifdef GDK_WINDOWING_WAYLAND
    // Wayland compositors do not let a program move the pointer.
    if (g_type_name(G_TYPE_FROM_INSTANCE(display)) == std::string_view("GdkWaylandDisplay")) return false;
#endif
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return false;
    gdk_device_warp(pointer, gdk_display_get_default_screen(display), screen.x, screen.y);
    return true;
}

gboolean OnMenuItemSelect(GtkMenuItem* item, gpointer data) {
    NoteMenuBarActive(gtk_widget_get_parent(GTK_WIDGET(item)), true);
    const WindowHandle h = HandleOf(data);
    GtkWin* g = Of(h);
    if (g && !g->menuLoop) {
        g->menuLoop = true;
        SendMessage(h, WM_ENTERMENULOOP, 0, 0);
    }
    return FALSE;
}

void OnMenuBarDeactivate(GtkMenuShell* bar, gpointer data) {
    NoteMenuBarActive(GTK_WIDGET(bar), false);
    const WindowHandle h = HandleOf(data);
    GtkWin* g = Of(h);
    if (g && g->menuLoop) {
        g->menuLoop = false;
        PostMessage(h, WM_EXITMENULOOP, 0, 0);
    }
}

} // namespace

void AttachPointerSignals(GtkWidget* area, gpointer data) {
    detail::SetPointerWarp(&WarpPointer);
    gtk_widget_add_events(area, GDK_LEAVE_NOTIFY_MASK | GDK_TOUCH_MASK);
    g_signal_connect(area, "motion-notify-event", G_CALLBACK(OnMotionCursor), data);
    g_signal_connect(area, "leave-notify-event", G_CALLBACK(OnLeave), data);
    GtkGesture* zoom = gtk_gesture_zoom_new(area);
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(zoom), GTK_PHASE_BUBBLE);
    g_signal_connect(zoom, "begin", G_CALLBACK(OnZoomBegin), data);
    g_signal_connect(zoom, "scale-changed", G_CALLBACK(OnZoomScale), data);
    g_signal_connect(zoom, "end", G_CALLBACK(OnZoomEnd), data);
    // The gesture lives as long as the area.
    g_object_set_data_full(G_OBJECT(area), "rekta-zoom", zoom, g_object_unref);
}

void AttachMenuLoopSignals(GtkWidget* menuBar, gpointer data) {
    g_signal_connect(menuBar, "deactivate", G_CALLBACK(OnMenuBarDeactivate), data);
}

void WatchMenuBarItems(GtkWidget* menuBar, gpointer data) {
    GList* kids = gtk_container_get_children(GTK_CONTAINER(menuBar));
    for (GList* k = kids; k; k = k->next)
        if (GTK_IS_MENU_ITEM(k->data))
            g_signal_connect(k->data, "select", G_CALLBACK(OnMenuItemSelect), data);
    g_list_free(kids);
}

} // namespace platform::ui::gtk
