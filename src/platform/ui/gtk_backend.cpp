// The GTK 3 backend: a GtkWindow (GtkDialog for dialogs) per top-level window with a GtkMenuBar and a
// GtkLayout holding the drawing area that shows the window's backing surface and the child windows at
// their positions; input on the drawing area becomes the window messages the procedures expect.
#include <cairo-xlib.h>
#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <utility>

#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "platform/ui/controls.h"
#include "platform/ui/gtk_internal.h"
#include "platform/ui/key_map.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/paint.h"
#include "platform/ui/pointer.h"
#include "platform/ui/resource.h"
#include "platform/ui/window.h"

namespace platform::ui::gtk {

GtkWin::~GtkWin() {
    if (sizeMoveTimer) g_source_remove(sizeMoveTimer);
}

GtkWin* Of(detail::Window& w) {
    return static_cast<GtkWin*>(w.backend.get());
}

GtkWin* Of(WindowHandle h) {
    detail::Window* w = detail::Find(h);
    return w ? Of(*w) : nullptr;
}

std::string Utf8(std::u16string_view s) {
    // What GTK shows: a file name's kept bytes read as a person would, not as U+FFFD.
    return Utf16ToUtf8(DisplayName(s));
}

std::u16string Utf16(const char* utf8) {
    return utf8 ? Utf8ToUtf16(utf8) : std::u16string();
}

std::string MnemonicLabel(std::u16string_view s, std::string* keyText) {
    size_t tab = s.find(u'\t');
    if (keyText) *keyText = tab == std::u16string_view::npos ? std::string() : Utf8(s.substr(tab + 1));
    std::u16string_view label = s.substr(0, tab);
    std::u16string out;
    for (size_t i = 0; i < label.size(); ++i) {
        char16_t c = label[i];
        if (c == u'&') {
            if (i + 1 < label.size() && label[i + 1] == u'&') {
                out += u'&';
                ++i;
            } else {
                out += u'_';
            }
        } else if (c == u'_') {
            out += u"__";
        } else {
            out += c;
        }
    }
    return Utf8(out);
}

namespace {

// The virtual key of a key event by the key's place in the active layout (its unshifted and shifted
// keysyms), so that a Japanese keyboard's keys give the virtual keys its labels stand for.
uint32_t VirtualKeyOf(GtkWidget* toplevel, const GdkEventKey* e) {
    guint base = 0, shifted = 0;
    GdkKeymapKey* keys = nullptr;
    guint* values = nullptr;
    gint n = 0;
    GdkKeymap* keymap = gdk_keymap_get_for_display(gtk_widget_get_display(toplevel));
    if (gdk_keymap_get_entries_for_keycode(keymap, e->hardware_keycode, &keys, &values, &n)) {
        for (gint i = 0; i < n; ++i) {
            if (keys[i].group != e->group) continue;
            if (keys[i].level == 0) base = values[i];
            if (keys[i].level == 1) shifted = values[i];
        }
        g_free(keys);
        g_free(values);
    }
    return VirtualKeyOfKeysym(e->keyval, base, shifted);
}

uint32_t MouseFlags(guint state) {
    uint32_t f = 0;
    if (state & GDK_BUTTON1_MASK) f |= MK_LBUTTON;
    if (state & GDK_BUTTON3_MASK) f |= MK_RBUTTON;
    if (state & GDK_BUTTON2_MASK) f |= MK_MBUTTON;
    if (state & GDK_SHIFT_MASK) f |= MK_SHIFT;
    if (state & GDK_CONTROL_MASK) f |= MK_CONTROL;
    return f;
}

void NoteState(guint state) {
    detail::NoteModifiers(state & GDK_SHIFT_MASK, state & GDK_CONTROL_MASK, state & GDK_MOD1_MASK);
}

WindowHandle HandleOf(gpointer data) {
    return static_cast<WindowHandle>(reinterpret_cast<uintptr_t>(data));
}
gpointer DataOf(WindowHandle h) {
    return reinterpret_cast<gpointer>(static_cast<uintptr_t>(h));
}

// Cairo sends pictures through a shared-memory pool that it makes at the first one, whose pages all fault
// in as that picture is copied there: some 8 ms for a screenful, in the first paint of the program. A
// window's first picture goes over the connection instead (half that); the pool comes with the next.
bool PutFirstPicture(GtkWin& g, cairo_t* cr, cairo_surface_t* picture) {
    if (std::exchange(g.pictureSent, true)) return false;
    cairo_surface_t* target = cairo_get_target(cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_XLIB ||
        cairo_image_surface_get_format(picture) != CAIRO_FORMAT_ARGB32 ||
        cairo_xlib_surface_get_depth(target) != 24)
        return false;
    Visual* visual = cairo_xlib_surface_get_visual(target);
    if (!visual || visual->red_mask != 0xff0000 || visual->green_mask != 0xff00 || visual->blue_mask != 0xff)
        return false;
    double scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0;
    cairo_surface_get_device_scale(target, &scaleX, &scaleY);
    if (scaleX != 1 || scaleY != 1) return false;
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    const int pw = cairo_image_surface_get_width(picture), ph = cairo_image_surface_get_height(picture);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    const int left = std::max(0, static_cast<int>(std::floor(x0)));
    const int top = std::max(0, static_cast<int>(std::floor(y0)));
    const int right = std::min(pw, static_cast<int>(std::ceil(x1)));
    const int bottom = std::min(ph, static_cast<int>(std::ceil(y1)));
    if (right <= left || bottom <= top) return true;
    // The area's place in the drawable: the widget's translation, then the double buffer's offset.
    double dx = left, dy = top;
    cairo_user_to_device(cr, &dx, &dy);
    dx += offsetX;
    dy += offsetY;
    cairo_surface_flush(picture);
    unsigned char* pixels = cairo_image_surface_get_data(picture);
    if (!pixels) return false; // a picture that could not be made has none: cairo paints it as it can
    cairo_surface_flush(target);
    Display* display = cairo_xlib_surface_get_display(target);
    const Drawable drawable = cairo_xlib_surface_get_drawable(target);
    XImage* image = XCreateImage(display, visual, 24, ZPixmap, 0,
                                 reinterpret_cast<char*>(pixels), pw, ph, 32,
                                 cairo_image_surface_get_stride(picture));
    if (!image) return false;
    GC gc = XCreateGC(display, drawable, 0, nullptr);
    XPutImage(display, drawable, gc, image, left, top, static_cast<int>(std::lround(dx)),
              static_cast<int>(std::lround(dy)), static_cast<unsigned>(right - left),
              static_cast<unsigned>(bottom - top));
    XFreeGC(display, gc);
    image->data = nullptr; // the picture's own pixels
    XDestroyImage(image);
    cairo_surface_mark_dirty(target);
    return true;
}

gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
    detail::Window* w = detail::Find(HandleOf(data));
    if (!w) return FALSE;
    if (w->surface && w->surfaceDrawn) {
        GtkWin* g = Of(*w);
        if (!g || !PutFirstPicture(*g, cr, w->surface)) {
            cairo_set_source_surface(cr, w->surface, 0, 0);
            cairo_paint(cr);
        }
    } else {
        // Nothing drawn yet (a surface starts white): filled by the server, no picture sent.
        double grey = w->isDialog && !w->surface ? 240 / 255.0 : 1.0;
        cairo_set_source_rgb(cr, grey, grey, grey);
        cairo_paint(cr);
    }
    return TRUE;
}

// The last button press: a caption drag asked for after it (posted) starts from its time and place.
guint32 g_lastPressTime = GDK_CURRENT_TIME;

// The windows a top-level window owns raised above it again (defined with the backend).
void RaiseOwnedAboveRoot(WindowHandle h);

gboolean OnButton(GtkWidget* widget, GdkEventButton* e, gpointer data) {
    WindowHandle h = HandleOf(data);
    detail::Window* w = detail::Find(h);
    if (!w || !w->Enabled()) return TRUE;
    if (e->type == GDK_BUTTON_PRESS) {
        g_lastPressTime = e->time;
        // The window manager raised the window for the click it passes on: its owned windows go back
        // above it.
        RaiseOwnedAboveRoot(h);
        detail::ForgetAltAlone();
    }
    gtk_widget_grab_focus(widget);
    NoteState(e->state);
    bool down = e->type == GDK_BUTTON_PRESS || e->type == GDK_2BUTTON_PRESS;
    if (e->type == GDK_3BUTTON_PRESS) return TRUE;
    bool dbl = e->type == GDK_2BUTTON_PRESS && (w->classStyle & CS_DBLCLKS);
    uint32_t flags = MouseFlags(e->state);
    uint32_t msg = 0;
    uintptr_t wParam = 0;
    switch (e->button) {
    case 1:
        flags = down ? flags | MK_LBUTTON : flags & ~MK_LBUTTON;
        msg = down ? (dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
        break;
    case 2:
        flags = down ? flags | MK_MBUTTON : flags & ~MK_MBUTTON;
        msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        break;
    case 3:
        flags = down ? flags | MK_RBUTTON : flags & ~MK_RBUTTON;
        msg = down ? (dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP;
        break;
    case 8:
    case 9:
        msg = down ? WM_XBUTTONDOWN : WM_XBUTTONUP;
        wParam = MakeWParam(flags, e->button == 8 ? XBUTTON1 : XBUTTON2);
        break;
    default:
        return FALSE;
    }
    if (e->type == GDK_2BUTTON_PRESS && !dbl && e->button != 1 && e->button != 3) return TRUE;
    if (!wParam) wParam = flags;
    PostMessage(h, msg, wParam, MakeLParam(static_cast<int32_t>(e->x), static_cast<int32_t>(e->y)));
    return TRUE;
}

gboolean OnMotion(GtkWidget*, GdkEventMotion* e, gpointer data) {
    NoteState(e->state);
    PostMessage(HandleOf(data), WM_MOUSEMOVE, MouseFlags(e->state),
                MakeLParam(static_cast<int32_t>(e->x), static_cast<int32_t>(e->y)));
    return TRUE;
}

// The dialog's own area reports its moves itself (WM_MOUSEMOVE, WM_SETCURSOR).
void OnMotionOverControl(GtkEventControllerMotion*, double, double, gpointer data) {
    const WindowHandle h = HandleOf(data);
    GtkWin* g = Of(h);
    GdkEvent* e = gtk_get_current_event();
    GtkWidget* target = e ? gtk_get_event_widget(e) : nullptr;
    if (e) gdk_event_free(e);
    if (!g || (target && target == g->area)) return;
    PostMessage(h, WM_SETCURSOR, h, static_cast<intptr_t>(HTCLIENT | (WM_MOUSEMOVE << 16)));
}

gboolean OnScroll(GtkWidget*, GdkEventScroll* e, gpointer data) {
    WindowHandle h = HandleOf(data);
    GtkWin* g = Of(h);
    if (!g) return FALSE;
    NoteState(e->state);
    double dy = 0, dx = 0;
    switch (e->direction) {
    case GDK_SCROLL_UP:
        dy = -1;
        break;
    case GDK_SCROLL_DOWN:
        dy = 1;
        break;
    case GDK_SCROLL_LEFT:
        dx = -1;
        break;
    case GDK_SCROLL_RIGHT:
        dx = 1;
        break;
    case GDK_SCROLL_SMOOTH:
        dx = e->delta_x;
        dy = e->delta_y;
        break;
    default:
        break;
    }
    Point p{static_cast<int32_t>(e->x), static_cast<int32_t>(e->y)};
    ClientToScreen(h, &p);
    if (dy != 0) {
        // Wheel up is a positive delta of 120 per notch.
        g->wheelAccumulated += -dy * WHEEL_DELTA;
        int32_t delta = static_cast<int32_t>(g->wheelAccumulated);
        if (delta != 0) {
            g->wheelAccumulated -= delta;
            PostMessage(h, WM_MOUSEWHEEL,
                        MakeWParam(MouseFlags(e->state), static_cast<uint32_t>(delta) & 0xFFFF),
                        MakeLParam(p.x, p.y));
        }
    }
    if (dx != 0)
        PostMessage(h, WM_MOUSEHWHEEL,
                    MakeWParam(MouseFlags(e->state),
                               static_cast<uint32_t>(static_cast<int32_t>(dx * WHEEL_DELTA)) & 0xFFFF),
                    MakeLParam(p.x, p.y));
    return TRUE;
}

// Keys go to the layer's focus window when it belongs to this top-level window, else to the window.
WindowHandle KeyTarget(WindowHandle top) {
    WindowHandle f = GetFocus();
    if (f && GetAncestorRoot(f) == top) return f;
    return top;
}

gboolean OnKey(GtkWidget* toplevel, GdkEventKey* e, gpointer data) {
    if (KeyGoesToGtk()) return FALSE;
    WindowHandle top = HandleOf(data);
    detail::Window* w = detail::Find(top);
    if (!w) return FALSE;
    NoteState(e->state);
    NoteKeyTime(e->time);
    bool down = e->type == GDK_KEY_PRESS;
    uint32_t vk = VirtualKeyOf(toplevel, e);
    if (vk == 0) return FALSE;
    if (down && vk == VK_MENU)
        detail::NoteAltPressed();
    else if (down)
        detail::ForgetAltAlone();
    bool alt = (e->state & GDK_MOD1_MASK) != 0 && vk != VK_MENU;
    intptr_t lParam = 1 | ((e->hardware_keycode & 0xFF) << 16) | (alt ? (1 << 29) : 0);
    if (!down) lParam |= static_cast<intptr_t>(0xC0000000u);
    uint32_t msg = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    WindowHandle target = KeyTarget(top);
    // A dropped-down list takes Delete even when its menu could not take the keyboard.
    if (down && vk == VK_DELETE && w->isDialog && DeleteInDroppedCombo(top)) return TRUE;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(toplevel));
    bool widgetHasKeys =
        focus && (GTK_IS_ENTRY(focus) || GTK_IS_TEXT_VIEW(focus) || GTK_IS_TREE_VIEW(focus) ||
                  GTK_IS_COMBO_BOX(focus) || GTK_IS_BUTTON(focus) || GTK_IS_SCALE(focus));
    // In a dialog Tab steps through the dialog's own stops, in its order, as a multi-line field keeps it.
    bool dialogKey =
        vk == VK_RETURN || vk == VK_ESCAPE || (vk == VK_TAB && !(focus && GTK_IS_TEXT_VIEW(focus)));
    // A button of an ordinary window takes only the keys that press it or move the focus; the others
    // reach the message loop, and with it the window's accelerators, as a focused button's keys do.
    if (widgetHasKeys && !w->isDialog && GTK_IS_BUTTON(focus) &&
        !gtk_widget_get_ancestor(focus, GTK_TYPE_COMBO_BOX) && vk != VK_SPACE && vk != VK_RETURN &&
        vk != VK_TAB)
        widgetHasKeys = false;
    // A list view's label editor wants every key, Enter and Escape among them, as the edit control does.
    const bool labelEditor =
        focus && GTK_IS_ENTRY(focus) && gtk_widget_get_ancestor(focus, GTK_TYPE_TREE_VIEW);
    if (widgetHasKeys && (!(dialogKey && w->isDialog) || labelEditor)) {
        // A real widget takes the key itself; the thread's hooks still see it first.
        Message m{target, msg, vk, lParam, 0, {}};
        return detail::RunKeyboardHooks(m) ? TRUE : FALSE;
    }
    gunichar uc = down ? gdk_keyval_to_unicode(e->keyval) : 0;
    char16_t ch = uc > 0 && uc < 0x10000 ? static_cast<char16_t>(uc) : 0;
    if (e->state & GDK_CONTROL_MASK) ch = (vk >= 'A' && vk <= 'Z') ? static_cast<char16_t>(vk - 'A' + 1) : 0;
    if (vk == VK_RETURN)
        ch = u'\r';
    else if (vk == VK_ESCAPE)
        ch = 0x1B;
    else if (vk == VK_BACK)
        ch = 8;
    PostKeyMessage(target, msg, vk, lParam, ch);
    // Alt itself also shows the letters of the menu titles, as GTK does while it is held.
    return vk == VK_MENU ? FALSE : TRUE;
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    PostMessage(HandleOf(data), WM_CLOSE, 0, 0);
    return TRUE;
}

// A configure run without a held button is over when no configure event has come for this long; while
// the run lasts the pointer is looked at this often.
constexpr gint64 kSizeMoveSettleMs = 250;
constexpr guint kSizeMovePollMs = 30;

// The X server's own pointer and modifier state, wherever the pointer is (the window manager's grab
// included, as the core protocol reports it).
bool QueryPointerMask(GtkWidget* toplevel, unsigned int* mask) {
    GdkDisplay* display = gtk_widget_get_display(toplevel);
    if (!GDK_IS_X11_DISPLAY(display)) return false;
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    return XQueryPointer(x, DefaultRootWindow(x), &root, &child, &rootX, &rootY, &winX, &winY, mask);
}

// Whether a mouse button is down now.
bool PointerButtonHeld(GtkWidget* toplevel) {
    unsigned int mask = 0;
    return QueryPointerMask(toplevel, &mask) && (mask & (Button1Mask | Button2Mask | Button3Mask)) != 0;
}

// Keys let go while another client held the keyboard (the window manager's Alt-drag, another window) never
// reach us: read the modifiers afresh when the keyboard comes back or a size-move ends.
void RefreshModifiers(GtkWidget* toplevel) {
    unsigned int mask = 0;
    if (toplevel && QueryPointerMask(toplevel, &mask))
        detail::NoteModifiers(mask & ShiftMask, mask & ControlMask, mask & Mod1Mask);
}

gboolean SizeMoveTick(gpointer data) {
    WindowHandle h = HandleOf(data);
    detail::Window* w = detail::Find(h);
    GtkWin* g = w ? Of(*w) : nullptr;
    if (!g) return G_SOURCE_REMOVE;
    if (!g->sizeMoving || !g->toplevel) {
        g->sizeMoveTimer = 0;
        return G_SOURCE_REMOVE;
    }
    const bool held = PointerButtonHeld(g->toplevel);
    if (held) g->sizeMoveButton = true;
    const bool released = g->sizeMoveButton && !held;
    const bool settled = !held && g_get_monotonic_time() - g->lastConfigure >= kSizeMoveSettleMs * 1000;
    if (!released && !settled) return G_SOURCE_CONTINUE;
    g->sizeMoveTimer = 0;
    g->sizeMoving = false;
    g->sizeMoveButton = false;
    RefreshModifiers(g->toplevel);
    SendMessage(h, WM_EXITSIZEMOVE, 0, 0);
    return G_SOURCE_REMOVE;
}

gboolean SendSizeLater(gpointer data);

gboolean OnConfigure(GtkWidget* toplevel, GdkEventConfigure* e, gpointer data) {
    WindowHandle h = HandleOf(data);
    detail::Window* w = detail::Find(h);
    GtkWin* g = w ? Of(*w) : nullptr;
    if (!w || !g) return FALSE;
    // A hidden window has no frame: what comes now is its client area put back on the root window by the
    // window manager, no place of the window's own.
    if (!gtk_widget_get_mapped(toplevel)) return FALSE;
    // The position gtk_window_move takes (the frame's corner), so that a stored place reopens where it was.
    gint x = e->x, y = e->y;
    // The frame's corner read while the window manager is still framing the window may be where the frame
    // was made, not where it went: the window manager's own notice (sent once it is done) reads it again.
    if (!e->send_event && g->configured.x == e->x && g->configured.y == e->y &&
        g->configured.width == e->width && g->configured.height == e->height) {
        x = g->framedX;
        y = g->framedY;
    } else {
        gtk_window_get_position(GTK_WINDOW(toplevel), &x, &y);
        g->configured = {e->x, e->y, e->width, e->height};
        g->framedX = x;
        g->framedY = y;
    }
    const Rect fresh{x, y, x + e->width, y + e->height};
    const bool moved = fresh.left != w->rect.left || fresh.top != w->rect.top;
    const bool changed = moved || fresh.Width() != w->rect.Width() || fresh.Height() != w->rect.Height();
    const bool maximized = gtk_window_is_maximized(GTK_WINDOW(toplevel)) || w->maximized;
    // A change the layer did not ask for, of a normal window on screen, is the user's move or resize.
    // The program's own request is answered while the call awaits it, or later by the geometry it asked
    // for; until then a change is the window manager's answer unless the user drags the window.
    const bool own =
        g->fullscreen || g->awaiting || (g->answerPending && (!changed || !PointerButtonHeld(toplevel)));
    if (g->answerPending && !g->awaiting &&
        (g->asked.right < g->asked.left
             ? changed
             : (fresh.left == g->asked.left && fresh.top == g->asked.top &&
                fresh.Width() == g->asked.Width() && fresh.Height() == g->asked.Height())))
        g->answerPending = false;
    if (changed && !maximized && !own && w->everShown && w->Visible() &&
        (!w->isDialog || g->sizeMoving || g->dragged)) {
        g->lastConfigure = g_get_monotonic_time();
        if (!g->sizeMoving) {
            g->sizeMoving = true;
            g->sizeMoveButton = PointerButtonHeld(toplevel);
            w->rect = fresh;
            detail::ForgetAltAlone(); // the window manager's Alt-drag
            SendMessage(h, WM_ENTERSIZEMOVE, 0, 0);
            if (!(w = detail::Find(h)) || !(g = Of(*w))) return FALSE;
        }
        if (!g->sizeMoveTimer) g->sizeMoveTimer = g_timeout_add(kSizeMovePollMs, SizeMoveTick, data);
    }
    const bool resized = fresh.Width() != w->rect.Width() || fresh.Height() != w->rect.Height();
    w->rect = fresh;
    if (!w->maximized) w->normalRect = w->rect;
    if (moved) PostMessage(h, WM_MOVE, 0, MakeLParam(fresh.left, fresh.top));
    // The window manager restacks a window it moves, sizes or maximises: what the window owns stays above.
    if (changed && !w->isDialog) RaiseOwnedAboveRoot(h);
    // A dialog's client is its whole window, so no allocation of its own tells it that the user resized
    // it through the window manager: its controls follow the new size from here.
    if (resized && w->isDialog && !own && w->everShown) g_idle_add(SendSizeLater, data);
    return FALSE;
}

gboolean OnWindowState(GtkWidget*, GdkEventWindowState* e, gpointer data) {
    if (detail::Window* w = detail::Find(HandleOf(data))) {
        w->maximized = (e->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
        w->minimized = (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
        if (GtkWin* g = Of(*w); g && w->maximized && (e->changed_mask & GDK_WINDOW_STATE_MAXIMIZED))
            g->allocationsAtMaximize = g->allocations;
    }
    return FALSE;
}

// Runs GTK's events until done() holds or the time is up.
template <class F> void PumpGtkUntil(F done, gint64 microseconds) {
    const gint64 end = g_get_monotonic_time() + microseconds;
    while (!done() && g_get_monotonic_time() < end) {
        // One event at a time: what comes after the awaited one (drawing, idle work) waits for the caller.
        if (g_main_context_iteration(nullptr, FALSE)) continue;
        // Nothing pending: the next event wakes the wait, the timer only brings the deadline round.
        GSource* tick = g_timeout_source_new(10);
        g_source_set_callback(
            tick, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr, nullptr);
        g_source_attach(tick, nullptr);
        g_main_context_iteration(nullptr, TRUE);
        g_source_destroy(tick);
        g_source_unref(tick);
    }
}

// Whether a window manager runs that maximises windows on request.
bool WindowManagerMaximizes(GtkWidget* toplevel) {
    GdkScreen* screen = gtk_widget_get_screen(toplevel);
    GdkDisplay* display = gdk_screen_get_display(screen);
    if (!GDK_IS_X11_DISPLAY(display)) return true;
    return gdk_x11_screen_supports_net_wm_hint(screen,
                                               gdk_atom_intern_static_string("_NET_WM_STATE_MAXIMIZED_VERT"));
}

gboolean OnMapChange(GtkWidget*, GdkEvent* e, gpointer data) {
    if (GtkWin* g = Of(HandleOf(data))) g->mappedOnScreen = e->type == GDK_MAP;
    return FALSE;
}

// The window manager moved the keyboard: the layer follows. Asking for the window once more here would
// answer each focus change with a new request, and two windows would pass the focus to and fro for ever.
gboolean OnFocusChange(GtkWidget*, GdkEventFocus* e, gpointer data) {
    WindowHandle h = HandleOf(data);
    detail::Window* w = detail::Find(h);
    if (!w) return FALSE;
    ++w->focusChanges;
    if (GtkWin* g = Of(*w)) RefreshModifiers(g->toplevel);
    if (e->in && GetForegroundWindow() != h) detail::NoteActivated(h);
    // A window brought forward by the window manager (a click on its frame, a key of its own) keeps its
    // owned windows above it.
    if (e->in) RaiseOwnedAboveRoot(h);
    return FALSE;
}

gboolean SendSizeLater(gpointer data) {
    // A window being shown sends its first size itself, once it has settled; one awaiting the window
    // manager's answer sends the size it settles at.
    if (GtkWin* g = Of(HandleOf(data)); g && (g->settling || g->awaiting)) return G_SOURCE_REMOVE;
    detail::SendSizeMessage(HandleOf(data));
    if (detail::Window* w = detail::Find(HandleOf(data))) InvalidateRect(w->handle, nullptr, true);
    return G_SOURCE_REMOVE;
}

// The grid holds the client area and the window's scroll bars.
void OnGridAllocate(GtkWidget*, GdkRectangle* a, gpointer data) {
    if (detail::Window* w = detail::Find(HandleOf(data))) w->clientWithBars = {a->width, a->height};
}

void OnLayoutAllocate(GtkWidget*, GdkRectangle* a, gpointer data) {
    WindowHandle h = HandleOf(data);
    detail::Window* w = detail::Find(h);
    GtkWin* g = w ? Of(*w) : nullptr;
    if (!g) return;
    ++g->allocations;
    if (g->area) {
        // The request set here only counts from the next allocation: the area is given the new size now,
        // so a window that grows paints all of itself at once.
        gtk_widget_set_size_request(g->area, a->width, a->height);
        GtkAllocation whole{0, 0, a->width, a->height};
        gtk_widget_size_allocate(g->area, &whole);
    }
    if (!w->ownClient || (w->client.cx == a->width && w->client.cy == a->height)) return;
    w->client = {a->width, a->height};
    g_idle_add(SendSizeLater, data);
}

// Builds GTK menu items from a layer menu; leaf items post WM_COMMAND to `target`, or set *chosen. With
// `later`, the submenus are built when they are first shown, or once the program is idle.
// only >= 0: that item alone.
void FillMenu(GtkWidget* shell, MenuHandle menu, WindowHandle target, uint32_t* chosen, bool later = false,
              int32_t only = -1);

void OnMenuActivate(GtkMenuItem* item, gpointer data) {
    auto id = static_cast<uint32_t>(GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), "rekta-id")));
    if (auto* chosen = static_cast<uint32_t*>(g_object_get_data(G_OBJECT(item), "rekta-chosen"))) {
        *chosen = id;
        return;
    }
    PostMessage(HandleOf(data), WM_COMMAND, MakeWParam(id, 0), 0);
}

// A menu bar's submenu not built yet holds the layer menu it is to show.
constexpr char kPendingMenu[] = "rekta-pending-menu";

MenuHandle PendingMenu(GtkWidget* sub) {
    return static_cast<MenuHandle>(
        reinterpret_cast<uintptr_t>(g_object_get_data(G_OBJECT(sub), kPendingMenu)));
}

void FillPendingMenu(GtkWidget* sub, WindowHandle target) {
    const MenuHandle menu = PendingMenu(sub);
    if (!menu) return;
    g_object_set_data(G_OBJECT(sub), kPendingMenu, nullptr);
    FillMenu(sub, menu, target, nullptr);
    gtk_widget_show_all(sub);
}

void OnPendingMenuShow(GtkWidget* sub, gpointer data) {
    FillPendingMenu(sub, HandleOf(data));
}

// The menu bar's submenus are built a moment after the bar, past a window's first pages and before a hand
// can reach them; one opened before that is built as it shows.
constexpr guint kFillMenusAfterMs = 300;

gboolean FillPendingMenus(gpointer data) {
    const WindowHandle h = HandleOf(data);
    GtkWin* g = Of(h);
    if (!g || !g->menuBar) return G_SOURCE_REMOVE;
    GList* kids = gtk_container_get_children(GTK_CONTAINER(g->menuBar));
    for (GList* k = kids; k; k = k->next)
        if (GTK_IS_MENU_ITEM(k->data))
            if (GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(k->data))) FillPendingMenu(sub, h);
    g_list_free(kids);
    return G_SOURCE_REMOVE;
}

void FillMenu(GtkWidget* shell, MenuHandle menu, WindowHandle target, uint32_t* chosen, bool later,
              int32_t only) {
    int32_t n = GetMenuItemCount(menu);
    for (int32_t i = only >= 0 ? only : 0; i < (only >= 0 ? std::min(only + 1, n) : n); ++i) {
        char16_t buf[512];
        MenuItemInfo info;
        info.mask = MIIM_STRING | MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU;
        info.buffer = buf;
        info.cch = 512;
        if (!GetMenuItemInfo(menu, static_cast<uint32_t>(i), true, &info)) continue;
        GtkWidget* item = nullptr;
        if (info.type & MFT_SEPARATOR) {
            item = gtk_separator_menu_item_new();
        } else {
            std::string keyText;
            std::string label = MnemonicLabel(buf, &keyText);
            if (info.state & MFS_CHECKED) {
                item = gtk_check_menu_item_new();
                gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
            } else {
                item = gtk_menu_item_new();
            }
            GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 24);
            GtkWidget* text = gtk_label_new_with_mnemonic(label.c_str());
            gtk_label_set_mnemonic_widget(GTK_LABEL(text), item);
            gtk_box_pack_start(GTK_BOX(box), text, FALSE, FALSE, 0);
            if (!keyText.empty()) {
                GtkWidget* key = gtk_label_new(keyText.c_str());
                gtk_style_context_add_class(gtk_widget_get_style_context(key), "dim-label");
                gtk_box_pack_end(GTK_BOX(box), key, FALSE, FALSE, 0);
            }
            gtk_container_add(GTK_CONTAINER(item), box);
            g_object_set_data_full(G_OBJECT(item), "rekta-text", new std::u16string(buf),
                                   [](gpointer p) { delete static_cast<std::u16string*>(p); });
            gtk_widget_set_sensitive(item, !(info.state & MFS_GRAYED));
            if (info.subMenu) {
                GtkWidget* sub = gtk_menu_new();
                if (later) {
                    g_object_set_data(G_OBJECT(sub), kPendingMenu,
                                      reinterpret_cast<gpointer>(static_cast<uintptr_t>(info.subMenu)));
                    g_signal_connect(sub, "show", G_CALLBACK(OnPendingMenuShow), DataOf(target));
                } else {
                    FillMenu(sub, info.subMenu, target, chosen);
                }
                gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), sub);
            } else {
                g_object_set_data(G_OBJECT(item), "rekta-id", GUINT_TO_POINTER(info.id));
                g_object_set_data(G_OBJECT(item), "rekta-target", DataOf(target));
                if (chosen) g_object_set_data(G_OBJECT(item), "rekta-chosen", chosen);
                g_signal_connect(item, "activate", G_CALLBACK(OnMenuActivate), DataOf(target));
            }
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(shell), item);
    }
}

// Brings the menu's widgets to the layer's menu in place when only what items are enabled changed (the
// usual change: commands greyed while a document opens): false when the items themselves differ.
bool SyncMenuInPlace(GtkWidget* shell, MenuHandle menu) {
    GList* kids = gtk_container_get_children(GTK_CONTAINER(shell));
    const int32_t n = GetMenuItemCount(menu);
    bool same = static_cast<int32_t>(g_list_length(kids)) == n;
    GList* k = kids;
    for (int32_t i = 0; same && i < n; ++i, k = k->next) {
        auto* item = GTK_WIDGET(k->data);
        char16_t buf[512];
        MenuItemInfo info;
        info.mask = MIIM_STRING | MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU;
        info.buffer = buf;
        info.cch = 512;
        if (!GetMenuItemInfo(menu, static_cast<uint32_t>(i), true, &info)) {
            same = false;
            break;
        }
        if (info.type & MFT_SEPARATOR) {
            same = GTK_IS_SEPARATOR_MENU_ITEM(item);
            continue;
        }
        const auto* text =
            static_cast<const std::u16string*>(g_object_get_data(G_OBJECT(item), "rekta-text"));
        GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item));
        const bool checked = (info.state & MFS_CHECKED) != 0;
        if (!text || *text != std::u16string_view(buf) || (info.subMenu != 0) != (sub != nullptr) ||
            (!info.subMenu && GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), "rekta-id")) != info.id) ||
            (sub && GTK_IS_CHECK_MENU_ITEM(item) != checked)) {
            same = false;
            break;
        }
        if (GTK_IS_CHECK_MENU_ITEM(item) != checked) {
            // Only the mark changed: the item is made anew in its place, and a menu on screen stays open.
            const WindowHandle target = HandleOf(g_object_get_data(G_OBJECT(item), "rekta-target"));
            auto* chosen = static_cast<uint32_t*>(g_object_get_data(G_OBJECT(item), "rekta-chosen"));
            GtkWidget* made = gtk_menu_new();
            g_object_ref_sink(made);
            FillMenu(made, menu, target, chosen, false, i);
            GList* fresh = gtk_container_get_children(GTK_CONTAINER(made));
            if (GtkWidget* replacement = fresh ? GTK_WIDGET(fresh->data) : nullptr) {
                g_object_ref(replacement);
                gtk_container_remove(GTK_CONTAINER(made), replacement);
                const bool selected = gtk_menu_shell_get_selected_item(GTK_MENU_SHELL(shell)) == item;
                gtk_widget_destroy(item);
                gtk_menu_shell_insert(GTK_MENU_SHELL(shell), replacement, i);
                gtk_widget_show_all(replacement);
                if (selected) gtk_menu_shell_select_item(GTK_MENU_SHELL(shell), replacement);
                g_object_unref(replacement);
            }
            g_list_free(fresh);
            gtk_widget_destroy(made);
            g_object_unref(made);
            continue;
        }
        if (sub && PendingMenu(sub)) {
            // Built from the layer menu as it is then.
            g_object_set_data(G_OBJECT(sub), kPendingMenu,
                              reinterpret_cast<gpointer>(static_cast<uintptr_t>(info.subMenu)));
        } else if (sub && !SyncMenuInPlace(sub, info.subMenu)) {
            same = false;
            break;
        }
        const bool sensitive = !(info.state & MFS_GRAYED);
        if (static_cast<bool>(gtk_widget_get_sensitive(item)) != sensitive)
            gtk_widget_set_sensitive(item, sensitive);
    }
    g_list_free(kids);
    return same;
}

gboolean RebuildMenuBar(gpointer data) {
    WindowHandle h = HandleOf(data);
    detail::Window* w = detail::Find(h);
    GtkWin* g = w ? Of(*w) : nullptr;
    // Built already (the window was shown meanwhile, or a key wanted it).
    if (!g || !g->menuBar || !g->menuDirty) return G_SOURCE_REMOVE;
    g->menuDirty = false;
    if (w->menu && g->menuFilled && SyncMenuInPlace(g->menuBar, w->menu)) return G_SOURCE_REMOVE;
    GList* kids = gtk_container_get_children(GTK_CONTAINER(g->menuBar));
    for (GList* k = kids; k; k = k->next)
        gtk_widget_destroy(GTK_WIDGET(k->data));
    g_list_free(kids);
    if (w->menu) {
        FillMenu(g->menuBar, w->menu, h, nullptr, true);
        WatchMenuBarItems(g->menuBar, data);
        gtk_widget_show_all(g->menuBar);
        g->menuFilled = true;
        g->menuTakenOff = false;
        g_timeout_add(kFillMenusAfterMs, FillPendingMenus, data);
    } else {
        gtk_widget_hide(g->menuBar);
        g->menuFilled = false;
        g->menuTakenOff = true;
    }
    return G_SOURCE_REMOVE;
}

const char* CursorName(uint32_t id) {
    switch (id) {
    case IDC_IBEAM:
        return "text";
    case IDC_WAIT:
        return "wait";
    case IDC_CROSS:
        return "crosshair";
    case IDC_SIZEWE:
        return "col-resize";
    case IDC_SIZENS:
        return "row-resize";
    case IDC_HAND:
        return "pointer";
    case kVerticalTextCursor:
        return "vertical-text";
    default:
        return "default";
    }
}

class GtkBackend : public detail::Backend {
public:
    const char* Name() const override { return "gtk"; }
    bool Headless() const override { return false; }

    void WindowCreated(detail::Window& w) override {
        if (DefersWidgets(w)) {
            auto owned = std::make_unique<GtkWin>();
            owned->handle = w.handle;
            owned->deferred = true;
            w.backend = std::move(owned);
            KeepComboOneLine(w);
            return;
        }
        BuildWidgets(w);
    }

    // A window's dialogs are made hidden, and many (find, headings, progress ...) are made at the program's
    // start and shown later or never: their widgets wait for the first show. A dialog of no owner is a
    // program's window of its own, shown as it is made.
    static bool DefersWidgets(const detail::Window& w) {
        if (!(w.style & WS_CHILD)) return w.className == kDialogClass && w.owner;
        const GtkWin* root = Of(GetAncestorRoot(w.handle));
        return root && root->deferred;
    }

    static bool Deferred(detail::Window& w) {
        const GtkWin* g = Of(w);
        return g && g->deferred;
    }

    // The closed combo box is one line high, whatever its template gives for the list.
    static void KeepComboOneLine(detail::Window& w) {
        if ((w.style & WS_CHILD) && w.className == kComboBoxClass)
            w.rect.bottom = w.rect.top + std::min(w.rect.Height(), 24);
    }

    // The widgets of a deferred dialog and of every window inside it, in creation order, with what the
    // layer holds for them now.
    void BuildDeferred(detail::Window& root) {
        if (!Deferred(root)) return;
        std::vector<std::pair<WindowHandle, bool>> built;
        for (WindowHandle h : detail::AllWindows()) {
            detail::Window* w = detail::Find(h);
            if (!w || (h != root.handle && GetAncestorRoot(h) != root.handle) || !Deferred(*w)) continue;
            const bool drops = Of(*w)->dropsAsked;
            w->backend.reset();
            BuildWidgets(*w);
            built.emplace_back(h, drops);
        }
        for (const auto& [h, drops] : built) {
            detail::Window* w = detail::Find(h);
            GtkWin* g = w ? Of(*w) : nullptr;
            if (!g) continue;
            if (g->toplevel) {
                if (!w->Enabled()) gtk_widget_set_sensitive(g->toplevel, FALSE);
                ScrollChanged(*w, SB_VERT);
                ScrollChanged(*w, SB_HORZ);
            } else if (IsScrollBarClass(w->className)) {
                ScrollChanged(*w, (w->style & SBS_VERT) ? SB_VERT : SB_HORZ);
            } else if (g->widget || g->inner) {
                SyncControl(*w, *g);
            }
            if (drops) AcceptFiles(*w);
        }
        const WindowHandle focus = GetFocus();
        if (detail::Window* f = detail::Find(focus); f && GetAncestorRoot(focus) == root.handle)
            WindowFocused(*f);
    }

    void BuildWidgets(detail::Window& w) {
        auto owned = std::make_unique<GtkWin>();
        GtkWin& g = *owned;
        g.handle = w.handle;
        w.backend = std::move(owned);
        gpointer data = DataOf(w.handle);
        // A combo box's parts live inside its widget.
        if ((w.style & WS_CHILD) && (w.className == kComboEditClass || w.className == kComboListClass))
            return;
        // An owner-drawn list box paints like a window of its own; the layer keeps its items.
        const bool ownerDrawn = w.className == kListBoxClass && (w.style & LBS_OWNERDRAWFIXED);
        bool control = (w.style & WS_CHILD) && IsControlClass(w.className) && !ownerDrawn;
        if (control) {
            g.widget = CreateControlWidget(w, g);
        } else {
            g.layout = gtk_layout_new(nullptr, nullptr);
            g.area = gtk_drawing_area_new();
            gtk_widget_set_can_focus(g.area, TRUE);
            gtk_widget_add_events(g.area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                              GDK_POINTER_MOTION_MASK | GDK_SCROLL_MASK |
                                              GDK_SMOOTH_SCROLL_MASK);
            g_signal_connect(g.area, "draw", G_CALLBACK(OnDraw), data);
            AttachPointerSignals(g.area, data);
            g_signal_connect(g.area, "button-press-event", G_CALLBACK(OnButton), data);
            g_signal_connect(g.area, "button-release-event", G_CALLBACK(OnButton), data);
            g_signal_connect(g.area, "motion-notify-event", G_CALLBACK(OnMotion), data);
            g_signal_connect(g.area, "scroll-event", G_CALLBACK(OnScroll), data);
            g_signal_connect(g.layout, "size-allocate", G_CALLBACK(OnLayoutAllocate), data);
            gtk_layout_put(GTK_LAYOUT(g.layout), g.area, 0, 0);
            gtk_widget_set_size_request(g.area, w.rect.Width(), w.rect.Height());
            gtk_widget_show(g.area);
            gtk_widget_show(g.layout);
            if (w.style & WS_CHILD)
                g.widget = g.layout;
            else
                MakeToplevel(w, g);
        }
        if ((w.style & WS_CHILD) && g.widget) {
            GtkWin* p = Of(w.parent);
            if (p && p->layout) {
                gtk_layout_put(GTK_LAYOUT(p->layout), g.widget, w.rect.left, w.rect.top);
                gtk_widget_set_size_request(g.widget, std::max(1, w.rect.Width()),
                                            std::max(1, w.rect.Height()));
                gtk_widget_set_visible(g.widget, w.Visible());
                gtk_widget_set_sensitive(g.widget, w.Enabled());
            }
        }
    }

    void MakeToplevel(detail::Window& w, GtkWin& g) {
        gpointer data = DataOf(w.handle);
        bool dialog = w.className == kDialogClass;
        g.toplevel = dialog ? gtk_dialog_new() : gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_title(GTK_WINDOW(g.toplevel), Utf8(w.text).c_str());
        // A pop-up without a caption (a tool bar of its own) has no title bar, only its border.
        if ((w.style & WS_POPUP) && (w.style & WS_CAPTION) != WS_CAPTION)
            gtk_window_set_decorated(GTK_WINDOW(g.toplevel), FALSE);
        // An owned one (a tool bar, a tip) is clicked without taking the keyboard from its owner.
        if ((w.style & WS_POPUP) && (w.style & WS_CAPTION) != WS_CAPTION && w.owner)
            gtk_window_set_accept_focus(GTK_WINDOW(g.toplevel), FALSE);
        GtkWidget* grid = gtk_grid_new();
        gtk_widget_set_hexpand(g.layout, TRUE);
        gtk_widget_set_vexpand(g.layout, TRUE);
        gtk_grid_attach(GTK_GRID(grid), g.layout, 0, 0, 1, 1);
        // An ordinary window has both bars, hidden until SetScrollInfo or ShowScrollBar shows them; a
        // dialog only those its style asks for.
        if (!dialog || (w.style & WS_VSCROLL)) {
            g.vscroll = CreateWindowScrollBar(w.handle, true);
            gtk_grid_attach(GTK_GRID(grid), g.vscroll, 1, 0, 1, 1);
            gtk_widget_set_visible(g.vscroll, w.scrollShown[SB_VERT]);
        }
        if (!dialog || (w.style & WS_HSCROLL)) {
            g.hscroll = CreateWindowScrollBar(w.handle, false);
            gtk_grid_attach(GTK_GRID(grid), g.hscroll, 0, 1, 1, 1);
            gtk_widget_set_visible(g.hscroll, w.scrollShown[SB_HORZ]);
        }
        gtk_widget_show(grid);
        if (!dialog) g_signal_connect(grid, "size-allocate", G_CALLBACK(OnGridAllocate), data);
        if (dialog) {
            GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(g.toplevel));
            gtk_container_set_border_width(GTK_CONTAINER(content), 0);
            gtk_box_set_spacing(GTK_BOX(content), 0);
            gtk_box_pack_start(GTK_BOX(content), grid, TRUE, TRUE, 0);
            gtk_widget_set_size_request(g.layout, w.rect.Width(), w.rect.Height());
            gtk_window_set_resizable(GTK_WINDOW(g.toplevel), (w.style & WS_THICKFRAME) != 0);
            ApplyDialogStyle(g.toplevel, w);
            // A move over one of the dialog's controls reaches the dialog as the controls pass it up.
            GtkEventController* motion = gtk_event_controller_motion_new(g.toplevel);
            gtk_event_controller_set_propagation_phase(motion, GTK_PHASE_CAPTURE);
            g_signal_connect(motion, "motion", G_CALLBACK(OnMotionOverControl), data);
            g_object_set_data_full(G_OBJECT(g.toplevel), "rekta-motion", motion, g_object_unref);
        } else {
            GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
            g.menuBar = gtk_menu_bar_new();
            AttachMenuLoopSignals(g.menuBar, data);
            gtk_box_pack_start(GTK_BOX(box), g.menuBar, FALSE, FALSE, 0);
            gtk_box_pack_start(GTK_BOX(box), grid, TRUE, TRUE, 0);
            gtk_container_add(GTK_CONTAINER(g.toplevel), box);
            gtk_widget_show(box);
            gtk_window_set_default_size(GTK_WINDOW(g.toplevel), std::max(1, w.rect.Width()),
                                        std::max(1, w.rect.Height()));
        }
        if (GtkWin* owner = Of(GetAncestorRoot(w.owner)); owner && owner->toplevel)
            gtk_window_set_transient_for(GTK_WINDOW(g.toplevel), GTK_WINDOW(owner->toplevel));
        gtk_window_move(GTK_WINDOW(g.toplevel), w.rect.left, w.rect.top);
        if (!dialog) MarkProgramWindow(g.toplevel, w.className);
        w.ownClient = !dialog;
        w.client = {w.rect.Width(), w.rect.Height()};
        gtk_widget_add_events(g.toplevel, GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_STRUCTURE_MASK);
        g_signal_connect(g.toplevel, "key-press-event", G_CALLBACK(OnKey), data);
        g_signal_connect(g.toplevel, "key-release-event", G_CALLBACK(OnKey), data);
        g_signal_connect(g.toplevel, "delete-event", G_CALLBACK(OnDelete), data);
        g_signal_connect(g.toplevel, "configure-event", G_CALLBACK(OnConfigure), data);
        g_signal_connect(g.toplevel, "window-state-event", G_CALLBACK(OnWindowState), data);
        g_signal_connect(g.toplevel, "map-event", G_CALLBACK(OnMapChange), data);
        g_signal_connect(g.toplevel, "unmap-event", G_CALLBACK(OnMapChange), data);
        g_signal_connect(g.toplevel, "focus-in-event", G_CALLBACK(OnFocusChange), data);
        g_signal_connect(g.toplevel, "focus-out-event", G_CALLBACK(OnFocusChange), data);
        if (w.menu) MenuChanged(w);
    }

    void WindowDestroyed(detail::Window& w) override {
        GtkWin* g = Of(w);
        if (!g) return;
        if (g->toplevel)
            gtk_widget_destroy(g->toplevel);
        else if (g->widget)
            gtk_widget_destroy(g->widget);
        g->toplevel = g->widget = g->layout = g->area = g->menuBar = g->inner = nullptr;
    }

    // Owned windows stay above their owner, as the system keeps them; without a window manager nothing
    // else restacks them when the owner is mapped or comes to the front. In creation order, so a dialog
    // opened after a tool window stays above it.
    static void RaiseOwnedWindows(const detail::Window& w) {
        for (WindowHandle h : detail::AllWindows()) {
            const detail::Window* o = detail::Find(h);
            if (!o || h == w.handle || !o->owner || GetAncestorRoot(o->owner) != w.handle || !o->Visible())
                continue;
            GtkWin* g = Of(h);
            if (g && g->toplevel && gtk_widget_get_realized(g->toplevel))
                gdk_window_raise(gtk_widget_get_window(g->toplevel));
        }
    }

    struct ShowWait {
        WindowHandle window;
        unsigned number;
    };

    static gboolean ShowWhenDue(gpointer data) {
        const auto* wait = static_cast<const ShowWait*>(data);
        detail::Window* w = detail::Find(wait->window);
        GtkWin* g = w ? Of(*w) : nullptr;
        if (g && g->showWait == wait->number) {
            g->showWait = 0;
            if (w->Visible()) CurrentGtkBackend().ShowNow(*w);
        }
        return G_SOURCE_REMOVE;
    }

    static GtkBackend& CurrentGtkBackend() { return static_cast<GtkBackend&>(detail::CurrentBackend()); }

    void WindowShown(detail::Window& w) override {
        GtkWin* g = Of(w);
        if (g && w.Visible() && w.showDelayMs && !(w.style & WS_CHILD) &&
            !(g->toplevel && gtk_widget_get_visible(g->toplevel))) {
            static unsigned waits = 0;
            g->showWait = ++waits;
            g_timeout_add_full(G_PRIORITY_DEFAULT, w.showDelayMs, ShowWhenDue,
                               new ShowWait{w.handle, g->showWait},
                               [](gpointer p) { delete static_cast<ShowWait*>(p); });
            return;
        }
        if (g) g->showWait = 0;
        ShowNow(w);
    }

    void ShowNow(detail::Window& w) {
        if (w.Visible() && !(w.style & WS_CHILD)) BuildDeferred(w);
        GtkWin* g = Of(w);
        if (!g || g->deferred) return;
        if (g->toplevel) {
            const bool first = w.Visible() && !gtk_widget_get_visible(g->toplevel) && g->allocations == 0;
            if (w.Visible() && !gtk_widget_get_visible(g->toplevel)) {
                gtk_window_set_focus_on_map(GTK_WINDOW(g->toplevel), !w.showWithoutActivation);
                // Shown again, a window comes back where it stood: GTK would map it at its client area's
                // last place, which the window manager takes for the frame's, one title bar lower each
                // time (over a busy owner the old frame's picture stays, two title bars stacked).
                if (w.everShown && !w.maximized)
                    gtk_window_move(GTK_WINDOW(g->toplevel), w.rect.left, w.rect.top);
                // A window shows with its menu bar: its first layout is then for the client area it keeps.
                if (g->menuDirty) RebuildMenuBar(DataOf(w.handle));
            }
            // A window shown maximised asks for it before it is mapped: the window manager then maps it at
            // that size, and the first show waits for the one answer instead of a second round after it.
            const bool maximizeFirst =
                first && w.ownClient && w.maximized && !w.parent && WindowManagerMaximizes(g->toplevel);
            if (maximizeFirst) {
                g->allocationsAtMaximize = -1;
                gtk_window_maximize(GTK_WINDOW(g->toplevel));
            }
            gtk_widget_set_visible(g->toplevel, w.Visible());
            if (w.Visible()) RaiseOwnedWindows(w);
            // The window manager maps and frames the window now: what the program has to do before the
            // window's first size runs meanwhile.
            if (w.Visible() && w.whileShowing) {
                const WindowHandle h = w.handle;
                std::function<void()> work = std::move(w.whileShowing);
                w.whileShowing = nullptr;
                gdk_display_flush(gtk_widget_get_display(g->toplevel));
                work();
                if (!detail::Find(h) || !(g = Of(h)) || !g->toplevel) return;
            }
            // The first size the window procedure gets is the client area GTK gives the shown window (menu
            // bar and scroll bars taken off), so that it lays its contents out once; by then the window
            // manager has framed it, so its client area's place on the screen is known too.
            if (first && w.ownClient)
                Settle(w.handle, [maximizeFirst](GtkWin& now) {
                    return now.allocations > 0 && now.mappedOnScreen &&
                           (!maximizeFirst || MaximizedSizeAllocated(now));
                });
        } else if (g->widget) {
            gtk_widget_set_visible(g->widget, w.Visible());
        }
    }

    // The window manager has maximised the window and GTK has given it the maximised size since.
    static bool MaximizedSizeAllocated(const GtkWin& g) {
        return g.allocationsAtMaximize >= 0 && g.allocations > g.allocationsAtMaximize;
    }

    // Runs GTK until ready(window) holds (at most a second); sizes from allocations wait meanwhile.
    template <class F> static void Settle(WindowHandle h, F ready) {
        GtkWin* g = Of(h);
        if (!g) return;
        g->settling = true;
        PumpGtkUntil(
            [&] {
                GtkWin* now = Of(h);
                return !now || !now->toplevel || ready(*now);
            },
            1000000);
        if (GtkWin* now = Of(h)) now->settling = false;
    }

    // A request for a state (decorations, maximised) has no rectangle to wait for: its next configure
    // answers it.
    static void NoteOwnChange(GtkWin& g, const Rect* asked = nullptr) {
        g.answerPending = true;
        g.asked = asked ? *asked : Rect{0, 0, -1, -1};
    }

    // A shown main window the program moves, resizes, maximises or switches to full screen waits (at most
    // a second) for the window manager's answer, so that the size it brings is known when the call
    // returns, as the program's flags around the call expect; the allocations meanwhile send no size, and
    // one is sent afterwards when the client area changed.
    static bool Awaits(const detail::Window& w, const GtkWin& g) {
        return w.ownClient && !w.isDialog && !w.parent && g.toplevel && !g.settling && !g.awaiting &&
               g.mappedOnScreen && gtk_widget_get_visible(g.toplevel);
    }
    template <class F> static void AwaitAnswer(WindowHandle h, F ready) {
        GtkWin* g = Of(h);
        detail::Window* w = detail::Find(h);
        if (!g || !w) return;
        const Size client = w->client;
        g->awaiting = true;
        gdk_display_flush(gtk_widget_get_display(g->toplevel));
        bool answered = false;
        PumpGtkUntil(
            [&] {
                GtkWin* now = Of(h);
                return !now || !now->toplevel || (answered = ready(*now));
            },
            1000000);
        if (!(g = Of(h)) || !(w = detail::Find(h))) return;
        g->awaiting = false;
        if (answered) g->answerPending = false;
        if (w->client.cx != client.cx || w->client.cy != client.cy) g_idle_add(SendSizeLater, DataOf(h));
    }
    static GdkWindowState StateOf(const GtkWin& g) {
        GdkWindow* shown = gtk_widget_get_window(g.toplevel);
        return shown ? gdk_window_get_state(shown) : GdkWindowState{};
    }

    // The monitor a caption-less window's rectangle covers whole (full screen), or -1.
    static int CoveredMonitor(const detail::Window& w) {
        if (w.isDialog || w.parent || (w.style & WS_CAPTION) == WS_CAPTION || !(w.style & WS_POPUP))
            return -1;
        GdkDisplay* display = gdk_display_get_default();
        for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
            GdkRectangle m{};
            gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &m);
            if (w.rect.left <= m.x && w.rect.top <= m.y && w.rect.right >= m.x + m.width &&
                w.rect.bottom >= m.y + m.height)
                return i;
        }
        return -1;
    }

    void StyleChanged(detail::Window& w) override {
        GtkWin* g = Of(w);
        if (!g || !g->toplevel || w.isDialog) return;
        const bool decorated = !(w.style & WS_POPUP) || (w.style & WS_CAPTION) == WS_CAPTION;
        if (decorated != static_cast<bool>(gtk_window_get_decorated(GTK_WINDOW(g->toplevel)))) {
            NoteOwnChange(*g);
            gtk_window_set_decorated(GTK_WINDOW(g->toplevel), decorated);
        }
        if (decorated && g->fullscreen) {
            NoteOwnChange(*g);
            g->fullscreen = false;
            const int before = g->allocations;
            gtk_window_unfullscreen(GTK_WINDOW(g->toplevel));
            if (Awaits(w, *g))
                AwaitAnswer(w.handle, [before](GtkWin& now) {
                    return !(StateOf(now) & GDK_WINDOW_STATE_FULLSCREEN) && now.allocations > before;
                });
        }
    }

    void WindowMoved(detail::Window& w) override {
        GtkWin* g = Of(w);
        if (!g) return;
        if (g->deferred) {
            KeepComboOneLine(w);
            return;
        }
        if (g->toplevel) {
            NoteOwnChange(*g, &w.rect);
            // A window without a caption over a whole monitor is full screen: the window manager keeps it
            // there, above its panels; any other rectangle ends that first.
            const int before = g->allocations;
            if (const int monitor = CoveredMonitor(w); monitor >= 0) {
                if (!g->fullscreen) {
                    g->fullscreen = true;
                    gtk_window_fullscreen_on_monitor(GTK_WINDOW(g->toplevel),
                                                     gtk_widget_get_screen(g->toplevel), monitor);
                    const Rect asked = w.rect;
                    if (Awaits(w, *g))
                        AwaitAnswer(w.handle, [before, asked](GtkWin& now) {
                            return (StateOf(now) & GDK_WINDOW_STATE_FULLSCREEN) && now.allocations > before &&
                                   now.configured.width == asked.Width() &&
                                   now.configured.height == asked.Height();
                        });
                }
                return;
            }
            if (g->fullscreen) {
                g->fullscreen = false;
                gtk_window_unfullscreen(GTK_WINDOW(g->toplevel));
            }
            const Rect asked = w.rect;
            const bool sized = g->configured.width != asked.Width() || g->configured.height != asked.Height();
            gtk_window_move(GTK_WINDOW(g->toplevel), w.rect.left, w.rect.top);
            if (w.isDialog && !(w.style & WS_THICKFRAME))
                gtk_widget_set_size_request(g->layout, w.rect.Width(), w.rect.Height());
            else
                gtk_window_resize(GTK_WINDOW(g->toplevel), std::max(1, w.rect.Width()),
                                  std::max(1, w.rect.Height()));
            if (Awaits(w, *g) && !w.maximized)
                AwaitAnswer(w.handle, [before, asked, sized](GtkWin& now) {
                    return !(StateOf(now) & GDK_WINDOW_STATE_FULLSCREEN) &&
                           now.configured.width == asked.Width() && now.configured.height == asked.Height() &&
                           now.framedX == asked.left && now.framedY == asked.top &&
                           (!sized || now.allocations > before);
                });
        } else if (g->widget) {
            // A combo box's height includes its drop-down list; the closed box stays one line, as made.
            if (GTK_IS_COMBO_BOX(g->widget)) w.rect.bottom = w.rect.top + std::min(w.rect.Height(), 24);
            if (GtkWin* p = Of(w.parent); p && p->layout)
                gtk_layout_move(GTK_LAYOUT(p->layout), g->widget, w.rect.left, w.rect.top);
            gtk_widget_set_size_request(g->widget, std::max(1, w.rect.Width()), std::max(1, w.rect.Height()));
            FitUpDownArrows(g->widget, w.rect.Width(), w.rect.Height());
        }
    }

    void WindowTextChanged(detail::Window& w) override {
        GtkWin* g = Of(w);
        if (!g || g->deferred) return;
        if (g->toplevel)
            gtk_window_set_title(GTK_WINDOW(g->toplevel), Utf8(w.text).c_str());
        else if (g->inner || g->widget)
            SyncControl(w, *g);
    }

    void WindowEnabled(detail::Window& w) override {
        GtkWin* g = Of(w);
        if (GtkWidget* widget = g ? (g->toplevel ? g->toplevel : g->widget) : nullptr)
            gtk_widget_set_sensitive(widget, w.Enabled());
    }

    bool ClientOrigin(detail::Window& w, Point* p) override {
        GtkWin* g = Of(w);
        if (!g || !g->toplevel || !g->area || !gtk_widget_get_realized(g->area)) return false;
        gint x = 0, y = 0;
        gdk_window_get_origin(gtk_widget_get_window(g->area), &x, &y);
        // The area's own window may be offset inside it (a drawing area without its own window).
        GtkAllocation a{};
        gtk_widget_get_allocation(g->area, &a);
        if (!gtk_widget_get_has_window(g->area)) {
            x += a.x;
            y += a.y;
        }
        *p = {x, y};
        return true;
    }

    void WindowPainted(detail::Window& w, const Rect& r) override {
        w.surfaceDrawn = true;
        GtkWin* g = Of(w);
        if (g && g->area) gtk_widget_queue_draw_area(g->area, r.left, r.top, r.Width(), r.Height());
    }

    // The area draws the window's surface in GTK's next frame; this one is drawn and sent at once.
    void ShowPaintNow(detail::Window& w) override {
        GtkWin* g = Of(w);
        GdkWindow* window = g && g->area ? gtk_widget_get_window(g->area) : nullptr;
        if (!window || !gtk_widget_get_mapped(g->area)) return;
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gdk_window_process_updates(window, TRUE);
        G_GNUC_END_IGNORE_DEPRECATIONS
        gdk_display_flush(gdk_window_get_display(window));
    }

    void WindowFocused(detail::Window& w) override {
        GtkWin* g = Of(w);
        if (!g) return;
        GtkWidget* target = g->inner ? g->inner : (g->area ? g->area : g->widget);
        // A combo box never takes the keyboard itself: asked, it hands it to its edit field or its button.
        if (target && (GTK_IS_COMBO_BOX(target) || gtk_widget_get_can_focus(target)))
            gtk_widget_grab_focus(target);
    }

    void WindowMaximize(detail::Window& w, bool maximize) override {
        GtkWin* g = Of(w);
        if (!g || !g->toplevel) return;
        NoteOwnChange(*g);
        if (!maximize) {
            GdkWindow* shown = gtk_widget_get_window(g->toplevel);
            const bool was = shown && (gdk_window_get_state(shown) & GDK_WINDOW_STATE_MAXIMIZED);
            const int before = g->allocations;
            gtk_window_unmaximize(GTK_WINDOW(g->toplevel));
            if (was && Awaits(w, *g))
                AwaitAnswer(w.handle, [before](GtkWin& now) {
                    return !(StateOf(now) & GDK_WINDOW_STATE_MAXIMIZED) && now.allocations > before;
                });
            return;
        }
        // Maximised when it was shown, and laid out at that size since.
        GdkWindow* shown = gtk_widget_get_window(g->toplevel);
        if (shown && (gdk_window_get_state(shown) & GDK_WINDOW_STATE_MAXIMIZED) && MaximizedSizeAllocated(*g))
            return;
        g->allocationsAtMaximize = -1;
        gtk_window_maximize(GTK_WINDOW(g->toplevel));
        // The window manager answers later: the size that follows waits for the maximised client area, so
        // that a window maximised at its start is laid out once, at its final size.
        if (w.ownClient && gtk_widget_get_visible(g->toplevel) && WindowManagerMaximizes(g->toplevel)) {
            Settle(w.handle, [](GtkWin& now) { return MaximizedSizeAllocated(now); });
        }
    }

    void MenuChanged(detail::Window& w) override {
        GtkWin* g = Of(w);
        if (!g || !g->menuBar) return;
        // A menu bar put on or taken off a shown window changes its client area: that is done and
        // awaited now, so that the area is known when the call returns.
        const bool shows = w.menu != 0;
        if ((shows ? g->menuTakenOff : g->menuFilled) && Awaits(w, *g)) {
            const int before = g->allocations;
            g->menuDirty = true;
            RebuildMenuBar(DataOf(w.handle));
            AwaitAnswer(w.handle, [before](GtkWin& now) { return now.allocations > before; });
            return;
        }
        if (g->menuDirty) return;
        g->menuDirty = true;
        g_idle_add(RebuildMenuBar, DataOf(w.handle));
    }

    void ControlChanged(detail::Window& w) override {
        if (GtkWin* g = Of(w); g && !g->syncing && !g->deferred) SyncControl(w, *g);
    }

    void ScrollChanged(detail::Window& w, int32_t bar) override {
        GtkWin* g = Of(w);
        if (!g) return;
        if (IsScrollBarClass(w.className) && g->widget) {
            SyncScrollBar(g->widget, w.scroll[bar], w.Visible());
            return;
        }
        SyncScrollBar(bar == SB_VERT ? g->vscroll : g->hscroll, w.scroll[bar], w.scrollShown[bar]);
    }

    void CursorChanged(uint32_t id, bool shown) override {
        GdkDisplay* display = gdk_display_get_default();
        GdkCursor* cursor = gdk_cursor_new_from_name(display, shown ? CursorName(id) : "none");
        for (WindowHandle h : detail::AllWindows()) {
            GtkWin* g = Of(h);
            if (g && g->area && gtk_widget_get_realized(g->area))
                gdk_window_set_cursor(gtk_widget_get_window(g->area), cursor);
        }
        if (cursor) g_object_unref(cursor);
    }

    void Beep() override { gdk_display_beep(gdk_display_get_default()); }

    void AcceptFiles(detail::Window& w) override {
        GtkWin* g = Of(w);
        if (g && g->deferred)
            g->dropsAsked = true;
        else if (g)
            SetDropTarget(g->area ? g->area : g->widget, w.handle, w.acceptFiles);
    }

    void Activate(detail::Window& w) override {
        GtkWin* g = Of(w);
        if (!g || !g->toplevel || !w.Visible()) return;
        // Already holding the keyboard: nothing to ask the window manager.
        if (gtk_window_is_active(GTK_WINDOW(g->toplevel))) return;
        ++w.activationRequests;
        gtk_window_present_with_time(GTK_WINDOW(g->toplevel), ActivationTime(g->toplevel));
        // Without a window manager the time goes to the server's own focus change, which ignores a time
        // older than the last change (another program's window may have taken the keyboard since the
        // user's last input here): the program's request is then made for the present moment.
        if (!ManagerActivates(g->toplevel) && gtk_widget_get_realized(g->toplevel))
            gdk_window_focus(gtk_widget_get_window(g->toplevel), GDK_CURRENT_TIME);
        RaiseOwnedWindows(w);
    }

    // Whether a window manager runs that activates windows on request.
    static bool ManagerActivates(GtkWidget* toplevel) {
        if (!GDK_IS_X11_DISPLAY(gtk_widget_get_display(toplevel))) return true;
        return gdk_x11_screen_supports_net_wm_hint(gtk_widget_get_screen(toplevel),
                                                   gdk_atom_intern_static_string("_NET_ACTIVE_WINDOW"));
    }

    // The user's last input time, as a window manager wants with an activation request; a process that
    // has seen no input yet (started or asked by another of ours) asks with the server's present time.
    static guint32 ActivationTime(GtkWidget* toplevel) {
        GdkDisplay* display = gtk_widget_get_display(toplevel);
        if (!GDK_IS_X11_DISPLAY(display)) return GDK_CURRENT_TIME;
        guint32 t = gdk_x11_display_get_user_time(display);
        if (t == 0 && gtk_widget_get_realized(toplevel))
            t = gdk_x11_get_server_time(gtk_widget_get_window(toplevel));
        return t;
    }

    std::vector<ProgramWindow> OtherProcessWindows(const detail::Window& w) override {
        return gtk::OtherProcessWindows(w.className);
    }

    bool MenuBarKey(detail::Window& w, char16_t mnemonic) override {
        GtkWin* g = Of(w);
        if (!g || !g->toplevel || !g->menuBar || !w.menu) return false;
        if (g->menuDirty) RebuildMenuBar(DataOf(w.handle));
        return gtk::MenuBarKey(g->toplevel, g->menuBar, mnemonic);
    }

    uint32_t TrackPopupMenu(MenuHandle menu, Point at, detail::Window& owner) override {
        GtkWin* g = Of(GetAncestorRoot(owner.handle));
        uint32_t chosen = 0;
        bool done = false;
        GtkWidget* popup = gtk_menu_new();
        FillMenu(popup, menu, owner.handle, &chosen);
        if (g && g->toplevel) gtk_menu_attach_to_widget(GTK_MENU(popup), g->toplevel, nullptr);
        g_signal_connect(popup, "deactivate",
                         G_CALLBACK(+[](GtkMenuShell*, gpointer d) { *static_cast<bool*>(d) = true; }),
                         &done);
        gtk_widget_show_all(popup);
        PopupAtPoint(popup, g ? g->toplevel : nullptr, at, g_lastPressTime);
        if (!gtk_widget_get_visible(popup)) done = true;
        RunModalLoop([&] { return done; }, nullptr);
        // The item's activate signal comes after the menu's deactivate.
        ProcessPendingEvents();
        gtk_widget_destroy(popup);
        return chosen;
    }

    bool FileDialog(OpenFileName& ofn, bool save) override { return RunFileDialog(ofn, save); }
    bool ColorDialog(ChooseColorInfo& info) override { return RunColorDialog(info); }
    bool FolderDialog(BrowseFolderInfo& info) override { return RunFolderDialog(info); }
    int32_t PrintDialog(PrintDialogInfo& info) override { return RunPrintDialog(info); }
    int32_t ListCellWidth(detail::Window& w, std::u16string_view text) override {
        const GtkWin* g = Of(w);
        GtkWidget* view = g && g->inner && GTK_IS_TREE_VIEW(g->inner) ? g->inner : nullptr;
        const detail::Window* root = detail::Find(GetAncestorRoot(w.handle));
        return gtk::ListCellWidth(view, root && root->isDialog, text);
    }

    bool ShellOpen(const std::string& target, std::function<void(int32_t)> failed) override {
        return OpenUri(target, std::move(failed));
    }
    bool BeginMoveDrag(detail::Window& w, Point at) override {
        GtkWin* g = Of(w);
        if (!g || !g->toplevel) return false;
        const guint32 now = gtk_get_current_event_time();
        gtk_window_begin_move_drag(GTK_WINDOW(g->toplevel), 1, at.x, at.y,
                                   now != GDK_CURRENT_TIME ? now : g_lastPressTime);
        // The window manager moves it; the run of configure events (or none) ends the move.
        g->dragged = true;
        if (!g->sizeMoving) {
            g->sizeMoving = true;
            SendMessage(g->handle, WM_ENTERSIZEMOVE, 0, 0);
        }
        // The poll ends the move when the button is let go, or when configures stop coming.
        g->sizeMoveButton = true;
        g->lastConfigure = g_get_monotonic_time();
        if (!g->sizeMoveTimer)
            g->sizeMoveTimer = g_timeout_add(kSizeMovePollMs, SizeMoveTick, DataOf(g->handle));
        return true;
    }

    Size DialogFontBaseUnits(int32_t) override { return DialogTextBaseUnits(); }

    Rect Screen() const override {
        GdkRectangle r{0, 0, 1920, 1080};
        if (GdkMonitor* m = gdk_display_get_primary_monitor(gdk_display_get_default()))
            gdk_monitor_get_geometry(m, &r);
        else if (GdkMonitor* m0 = gdk_display_get_monitor(gdk_display_get_default(), 0))
            gdk_monitor_get_geometry(m0, &r);
        return {r.x, r.y, r.x + r.width, r.y + r.height};
    }

    // Each reading of the work area asks the server several times (dozens at the start, where dialogs and
    // windows are placed): it is read again only when the window manager or the monitors change it.
    Rect WorkArea() const override {
        static std::optional<Rect> known;
        static bool watched = false;
        if (!watched) {
            watched = true;
            WatchWorkArea(&known);
        }
        if (known) return *known;
        GdkRectangle r{0, 0, 1920, 1040};
        GdkMonitor* m = gdk_display_get_primary_monitor(gdk_display_get_default());
        if (!m) m = gdk_display_get_monitor(gdk_display_get_default(), 0);
        if (m) gdk_monitor_get_workarea(m, &r);
        known = Rect{r.x, r.y, r.x + r.width, r.y + r.height};
        return *known;
    }

    static void WatchWorkArea(std::optional<Rect>* known) {
        GdkDisplay* display = gdk_display_get_default();
        const auto forget = +[](gpointer data) { static_cast<std::optional<Rect>*>(data)->reset(); };
        g_signal_connect_swapped(display, "monitor-added", G_CALLBACK(forget), known);
        g_signal_connect_swapped(display, "monitor-removed", G_CALLBACK(forget), known);
        GdkScreen* screen = gdk_display_get_default_screen(display);
        g_signal_connect_swapped(screen, "monitors-changed", G_CALLBACK(forget), known);
        g_signal_connect_swapped(screen, "size-changed", G_CALLBACK(forget), known);
        if (!GDK_IS_X11_DISPLAY(display)) return;
        // The work area is the window manager's: _NET_WORKAREA, its per-monitor form for each desktop,
        // the desktop it is read for and whether the manager offers them. Asked for in one request.
        static Atom atoms[12] = {};
        static const char* names[12] = {
            "_NET_WORKAREA",     "_NET_CURRENT_DESKTOP", "_NET_SUPPORTED",    "_NET_SUPPORTING_WM_CHECK",
            "_GTK_WORKAREAS_D0", "_GTK_WORKAREAS_D1",    "_GTK_WORKAREAS_D2", "_GTK_WORKAREAS_D3",
            "_GTK_WORKAREAS_D4", "_GTK_WORKAREAS_D5",    "_GTK_WORKAREAS_D6", "_GTK_WORKAREAS_D7"};
        XInternAtoms(GDK_DISPLAY_XDISPLAY(display), const_cast<char**>(names), 12, False, atoms);
        GdkWindow* root = gdk_screen_get_root_window(screen);
        gdk_window_set_events(
            root, static_cast<GdkEventMask>(gdk_window_get_events(root) | GDK_PROPERTY_CHANGE_MASK));
        gdk_window_add_filter(
            root,
            [](GdkXEvent* xevent, GdkEvent*, gpointer data) {
                const XEvent* e = static_cast<const XEvent*>(xevent);
                if (e->type == PropertyNotify &&
                    std::find(std::begin(atoms), std::end(atoms), e->xproperty.atom) != std::end(atoms))
                    static_cast<std::optional<Rect>*>(data)->reset();
                return GDK_FILTER_CONTINUE;
            },
            known);
    }
};

void RaiseOwnedAboveRoot(WindowHandle h) {
    const detail::Window* root = detail::Find(GetAncestorRoot(h));
    if (root && root->Visible()) GtkBackend::RaiseOwnedWindows(*root);
}

} // namespace
} // namespace platform::ui::gtk

namespace platform::ui::gtk {

void BuildWidgetsNow(WindowHandle dialog) {
    if (detail::Window* w = detail::Find(dialog); w && !detail::CurrentBackend().Headless())
        static_cast<GtkBackend&>(detail::CurrentBackend()).BuildDeferred(*w);
}

} // namespace platform::ui::gtk

namespace platform::ui::detail {

std::unique_ptr<Backend> MakeGtkBackend() {
    // We draw with Cairo only; probing OpenGL at start costs seconds on software renderers.
    g_setenv("GDK_GL", "disable", FALSE);
    if (!gtk_init_check(nullptr, nullptr)) return nullptr;
    RunDisplayOpenedWork();
    gtk::InstallMenuKeyFilter();
    gtk::InstallMessageBoxBackend();
    gtk::InstallClipboardBackend();
    gtk::InstallSystemPrinters();
    auto b = std::make_unique<gtk::GtkBackend>();
    return b;
}

} // namespace platform::ui::detail
