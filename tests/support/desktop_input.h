// What the tests of controls driven by a person share: a window manager (openbox) for the test's
// life, XTest input through xdotool, where a GTK widget is on the screen, a widget found by its name
// under a shown top-level window, and one pixel of a screenshot.
#pragma once

#include <gtest/gtest.h>

#include <cairo.h>
#include <gtk/gtk.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/ipc/process.h"

namespace test_support {

// Openbox started for one test (false from Start when it or xdotool is missing).
class WindowManager {
public:
    bool Start() {
        if (!std::filesystem::exists("/usr/bin/openbox") || !std::filesystem::exists("/usr/bin/xdotool"))
            return false;
        wm_ = platform::StartProcess({u"/usr/bin/openbox", u"--sm-disable"});
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return wm_.has_value();
    }
    ~WindowManager() {
        if (wm_) {
            wm_->Kill(SIGTERM);
            wm_->Wait(5000);
        }
    }

private:
    std::optional<platform::Process> wm_;
};

inline bool XdoTool(const std::string& args) {
    return std::system(("xdotool " + args).c_str()) == 0;
}

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
    int MidX() const { return x + width / 2; }
    int MidY() const { return y + height / 2; }
};

// A mapped widget's rectangle on the screen.
inline std::optional<ScreenRect> WidgetOnScreen(GtkWidget* w) {
    if (!w || !gtk_widget_get_mapped(w)) return std::nullopt;
    GtkWidget* top = gtk_widget_get_toplevel(w);
    gint ox = 0, oy = 0, wx = 0, wy = 0;
    gdk_window_get_origin(gtk_widget_get_window(top), &ox, &oy);
    gtk_widget_translate_coordinates(w, top, 0, 0, &wx, &wy);
    return ScreenRect{ox + wx, oy + wy, gtk_widget_get_allocated_width(w),
                      gtk_widget_get_allocated_height(w)};
}

inline void ClickOn(const ScreenRect& r, int dx = 0, int dy = 0) {
    XdoTool("mousemove " + std::to_string(r.MidX() + dx) + " " + std::to_string(r.MidY() + dy) +
            " sleep 0.15 click 1");
}

// The shown GTK top-level window with this title, or null.
inline GtkWidget* ShownToplevel(const std::string& title) {
    GtkWidget* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l && !found; l = l->next) {
        const char* t = gtk_window_get_title(GTK_WINDOW(l->data));
        if (t && title == t && gtk_widget_get_mapped(GTK_WIDGET(l->data))) found = GTK_WIDGET(l->data);
    }
    g_list_free(all);
    return found;
}

// The widget named `name` (gtk_widget_set_name) under w, or null.
inline GtkWidget* NamedWidget(GtkWidget* w, const std::string& name) {
    if (!w) return nullptr;
    if (name == gtk_widget_get_name(w)) return w;
    if (!GTK_IS_CONTAINER(w)) return nullptr;
    GtkWidget* found = nullptr;
    GList* kids = gtk_container_get_children(GTK_CONTAINER(w));
    for (GList* k = kids; k && !found; k = k->next)
        found = NamedWidget(GTK_WIDGET(k->data), name);
    g_list_free(kids);
    return found;
}

// One pixel of a PNG as 0xRRGGBB (0xFFFFFFFF when outside it or unreadable).
inline uint32_t PngPixel(const std::filesystem::path& png, int x, int y) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    uint32_t p = 0xFFFFFFFF;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && x >= 0 && y >= 0 &&
        x < cairo_image_surface_get_width(s) && y < cairo_image_surface_get_height(s)) {
        cairo_surface_flush(s);
        p = *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                               y * cairo_image_surface_get_stride(s) + x * 4) &
            0xFFFFFF;
    }
    cairo_surface_destroy(s);
    return p;
}

// A COLORREF (red in the low byte) as 0xRRGGBB.
inline uint32_t RgbOf(uint32_t colorRef) {
    return ((colorRef & 0xFF) << 16) | (colorRef & 0xFF00) | ((colorRef >> 16) & 0xFF);
}

} // namespace test_support
