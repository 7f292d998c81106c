// Where the window manager has put our top-level windows, read from the X server by the display's own
// tools (xwininfo, xprop), not through the program or its layer: a window's rectangle on the screen, the
// client area below its menu bar, and the window manager's stacking order.
#pragma once

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/support/window_clicks.h"
#include "desktop_input.h"
#include "platform/ui/gtk_internal.h"

// From gdk/gdkx.h, whose Xlib macros would clash with our names.
extern "C" unsigned long gdk_x11_window_get_xid(GdkWindow* window);

namespace test_support {

// The X window of a top-level window of ours (0 while it is not realised).
inline unsigned long XidOf(platform::WindowHandle w) {
    platform::ui::gtk::GtkWin* g = platform::ui::gtk::Of(w);
    if (!g || !g->toplevel || !gtk_widget_get_realized(g->toplevel)) return 0;
    GdkWindow* window = gtk_widget_get_window(g->toplevel);
    return window && std::string(G_OBJECT_TYPE_NAME(window)) == "GdkX11Window"
               ? gdk_x11_window_get_xid(window)
               : 0;
}

// The rectangle of an X window on the screen as xwininfo reports it.
inline std::optional<ScreenRect> XWindowOnScreen(unsigned long xid) {
    if (!xid) return std::nullopt;
    std::istringstream in(CommandOutput("xwininfo -id " + std::to_string(xid)));
    ScreenRect r;
    int found = 0;
    for (std::string line; std::getline(in, line);)
        for (auto [format, value] : {std::pair{" Absolute upper-left X: %d", &r.x},
                                     {" Absolute upper-left Y: %d", &r.y},
                                     {" Width: %d", &r.width},
                                     {" Height: %d", &r.height}})
            found += std::sscanf(line.c_str(), format, value) == 1;
    if (found != 4) return std::nullopt;
    return r;
}

// Whether the window manager has framed the window and put it on the screen, as a person sees it: shown
// for the layer, a window may still be on its way there, and a click meant for it lands on what is below.
inline bool ViewableOnScreen(platform::WindowHandle w) {
    const unsigned long xid = XidOf(w);
    if (!xid) return false;
    const std::string id = std::to_string(xid);
    return CommandOutput("xwininfo -id " + id).find("Map State: IsViewable") != std::string::npos &&
           CommandOutput("xprop -id " + id + " _NET_FRAME_EXTENTS").find(" = ") != std::string::npos;
}

// A window's client area on the screen: its X window without the menu bar shown above the client.
inline std::optional<ScreenRect> FramedClientOnScreen(platform::WindowHandle w) {
    auto r = XWindowOnScreen(XidOf(w));
    platform::ui::gtk::GtkWin* g = platform::ui::gtk::Of(w);
    if (!r || !g) return std::nullopt;
    if (g->menuBar && gtk_widget_get_mapped(g->menuBar)) {
        const int menu = gtk_widget_get_allocated_height(g->menuBar);
        r->y += menu;
        r->height -= menu;
    }
    return r;
}

// The window manager's stacking order of its clients (bottom first), from _NET_CLIENT_LIST_STACKING.
inline std::vector<unsigned long> WindowManagerStacking() {
    const std::string out = CommandOutput("xprop -root _NET_CLIENT_LIST_STACKING");
    std::vector<unsigned long> ids;
    for (size_t at = out.find("0x"); at != std::string::npos; at = out.find("0x", at + 2))
        ids.push_back(std::stoul(out.substr(at), nullptr, 16));
    return ids;
}

// Whether the window manager stacks window a above window b (false when it does not list both).
inline bool StackedAbove(platform::WindowHandle a, platform::WindowHandle b) {
    const std::vector<unsigned long> ids = WindowManagerStacking();
    const unsigned long xa = XidOf(a), xb = XidOf(b);
    int ia = -1, ib = -1;
    for (int i = 0; i < static_cast<int>(ids.size()); ++i) {
        if (ids[static_cast<size_t>(i)] == xa) ia = i;
        if (ids[static_cast<size_t>(i)] == xb) ib = i;
    }
    return ia >= 0 && ib >= 0 && ia > ib;
}

// The place a navigation bar of this width takes on its default place over a client area: the top edge,
// centred over the width less the vertical scroll bar's.
inline std::pair<int, int> DefaultBarPlace(const ScreenRect& client, int vbar, int barWidth) {
    return {client.x + (client.width - vbar) / 2 - barWidth / 2, client.y};
}

// Whether the window manager gives this window the keyboard (its _NET_ACTIVE_WINDOW).
inline bool ActiveOnScreen(platform::WindowHandle w) {
    const unsigned long xid = XidOf(w);
    return xid && std::strtoul(CommandOutput("xdotool getactivewindow").c_str(), nullptr, 10) == xid;
}

// A top-level window closed as a person closes it: once the window manager has put it on the screen, a
// click on its title bar, then Alt+F4; the click again when it did not give the window the keyboard, the
// key again when it did not reach the window. No key is pressed while another window has the keyboard
// (Alt+F4 would close that one). pumpUntil(done) runs the program until done or a few seconds passed.
// False when the window stayed shown.
template <class PumpUntil> bool CloseByHand(platform::WindowHandle w, PumpUntil pumpUntil) {
    const auto hidden = [&] { return !platform::ui::IsWindowVisible(w); };
    if (!pumpUntil([&] { return ViewableOnScreen(w); })) return hidden();
    for (int tries = 0; tries < 3; ++tries) {
        if (!ActiveOnScreen(w) && !(ClickTitleBar(w) && pumpUntil([&] { return ActiveOnScreen(w); })))
            continue;
        if (XdoTool("key alt+F4") && pumpUntil(hidden)) return true;
    }
    return hidden();
}

} // namespace test_support
