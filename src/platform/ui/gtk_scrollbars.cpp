// Scroll bars under GTK: the two bars of a top-level window beside its drawing area, and the SCROLLBAR
// control. A person's press, drag and release reach the owner as the scroll codes of ScrollBarInput; the
// bar's place follows only what the owner sets with SetScrollInfo, as the system's bars do.
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/ui/controls.h"
#include "platform/ui/gtk_internal.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/resource.h"
#include "platform/ui/scroll_bar_input.h"
#include "platform/ui/window.h"

namespace platform::ui::gtk {
namespace {

// SM_CXVSCROLL and SM_CYHSCROLL: the owners lay their pages out with this width.
constexpr int kBarThickness = 17;

struct Bar {
    WindowHandle window = 0; // the window whose bar it is, or the control
    bool control = false;
    bool vertical = true;
    ScrollBarInput input;
    guint releaseSource = 0;
};

Bar* BarOf(GtkWidget* w) {
    return static_cast<Bar*>(g_object_get_data(G_OBJECT(w), "rekta-bar"));
}

void Deliver(Bar& b, const std::vector<ScrollCode>& codes) {
    detail::Window* w = detail::Find(b.window);
    if (!w) return;
    const int32_t index = b.vertical ? SB_VERT : SB_HORZ;
    const WindowHandle target = b.control ? w->parent : b.window;
    const intptr_t lParam = b.control ? static_cast<intptr_t>(b.window) : 0;
    const uint32_t msg = b.vertical ? WM_VSCROLL : WM_HSCROLL;
    for (const ScrollCode& c : codes) {
        if (c.code == SB_THUMBTRACK || c.code == SB_THUMBPOSITION) w->scroll[index].trackPos = c.pos;
        PostMessage(target, msg, MakeWParam(c.code, static_cast<uint32_t>(c.pos) & 0xFFFF), lParam);
    }
}

gboolean OnPress(GtkWidget* widget, GdkEventButton* e, gpointer) {
    if (Bar* b = BarOf(widget); b && e->button == 1 && e->type == GDK_BUTTON_PRESS) b->input.Pressed();
    return FALSE;
}

gboolean ReleaseLater(gpointer data) {
    GtkWidget* widget = GTK_WIDGET(data);
    if (Bar* b = BarOf(widget)) {
        b->releaseSource = 0;
        Deliver(*b, b->input.Released());
    }
    g_object_unref(widget);
    return G_SOURCE_REMOVE;
}

// GTK's own release handling may still move the thumb: the release counts after it.
gboolean OnRelease(GtkWidget* widget, GdkEventButton* e, gpointer) {
    Bar* b = BarOf(widget);
    if (b && e->button == 1 && b->input.Held() && !b->releaseSource)
        b->releaseSource = g_idle_add(ReleaseLater, g_object_ref(widget));
    return FALSE;
}

gboolean OnChangeValue(GtkRange* range, GtkScrollType type, gdouble value, gpointer) {
    Bar* b = BarOf(GTK_WIDGET(range));
    if (!b) return TRUE;
    std::vector<ScrollCode> codes;
    switch (type) {
    case GTK_SCROLL_STEP_BACKWARD:
    case GTK_SCROLL_STEP_UP:
    case GTK_SCROLL_STEP_LEFT:
        codes = b->input.Stepped(ScrollStep::LineBack);
        break;
    case GTK_SCROLL_STEP_FORWARD:
    case GTK_SCROLL_STEP_DOWN:
    case GTK_SCROLL_STEP_RIGHT:
        codes = b->input.Stepped(ScrollStep::LineForward);
        break;
    case GTK_SCROLL_PAGE_BACKWARD:
    case GTK_SCROLL_PAGE_UP:
    case GTK_SCROLL_PAGE_LEFT:
        codes = b->input.Stepped(ScrollStep::PageBack);
        break;
    case GTK_SCROLL_PAGE_FORWARD:
    case GTK_SCROLL_PAGE_DOWN:
    case GTK_SCROLL_PAGE_RIGHT:
        codes = b->input.Stepped(ScrollStep::PageForward);
        break;
    case GTK_SCROLL_START:
        codes = b->input.Stepped(ScrollStep::Start);
        break;
    case GTK_SCROLL_END:
        codes = b->input.Stepped(ScrollStep::End);
        break;
    case GTK_SCROLL_JUMP: {
        // GTK lets the value run to max + 1 - page at most; the thumb's place is its top.
        GtkAdjustment* adj = gtk_range_get_adjustment(range);
        const double top = gtk_adjustment_get_upper(adj) - gtk_adjustment_get_page_size(adj);
        codes = b->input.ThumbMoved(
            static_cast<int32_t>(std::lround(std::clamp(value, 0.0, std::max(0.0, top)))));
        break;
    }
    default:
        break;
    }
    Deliver(*b, codes);
    return TRUE; // the owner moves the thumb with SetScrollInfo
}

// The wheel over a bar turns the view under it, as over the window itself.
gboolean OnWheel(GtkWidget* widget, GdkEventScroll* e, gpointer) {
    Bar* b = BarOf(widget);
    detail::Window* w = b ? detail::Find(b->window) : nullptr;
    if (!w) return TRUE;
    GtkWin* owner = Of(b->control ? w->parent : b->window);
    if (!owner || !owner->area) return TRUE;
    GdkEvent* copy = gdk_event_copy(reinterpret_cast<GdkEvent*>(e));
    gint x = 0, y = 0;
    gtk_widget_translate_coordinates(widget, owner->area, static_cast<gint>(e->x), static_cast<gint>(e->y),
                                     &x, &y);
    copy->scroll.x = x;
    copy->scroll.y = y;
    gtk_widget_event(owner->area, copy);
    gdk_event_free(copy);
    return TRUE;
}

void FreeBar(gpointer data) {
    auto* b = static_cast<Bar*>(data);
    if (b->releaseSource) g_source_remove(b->releaseSource);
    delete b;
}

GtkWidget* NewBar(WindowHandle h, bool vertical, bool control) {
    // A press in the trough pages, as the system's bars do, instead of putting the thumb there.
    g_object_set(gtk_settings_get_default(), "gtk-primary-button-warps-slider", FALSE, nullptr);
    GtkWidget* sb =
        gtk_scrollbar_new(vertical ? GTK_ORIENTATION_VERTICAL : GTK_ORIENTATION_HORIZONTAL, nullptr);
    gtk_widget_set_can_focus(sb, FALSE);
    if (vertical)
        gtk_widget_set_size_request(sb, kBarThickness, -1);
    else
        gtk_widget_set_size_request(sb, -1, kBarThickness);
    auto* b = new Bar;
    b->window = h;
    b->vertical = vertical;
    b->control = control;
    g_object_set_data_full(G_OBJECT(sb), "rekta-bar", b, FreeBar);
    gtk_widget_add_events(sb, GDK_SCROLL_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
    g_signal_connect(sb, "button-press-event", G_CALLBACK(OnPress), nullptr);
    g_signal_connect(sb, "button-release-event", G_CALLBACK(OnRelease), nullptr);
    g_signal_connect(sb, "change-value", G_CALLBACK(OnChangeValue), nullptr);
    g_signal_connect(sb, "scroll-event", G_CALLBACK(OnWheel), nullptr);
    return sb;
}

} // namespace

GtkWidget* CreateWindowScrollBar(WindowHandle h, bool vertical) {
    return NewBar(h, vertical, false);
}

bool IsScrollBarClass(std::u16string_view className) {
    if (className.size() != std::char_traits<char16_t>::length(kScrollBarClass)) return false;
    for (size_t i = 0; i < className.size(); ++i) {
        char16_t c = className[i];
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
        if (c != kScrollBarClass[i]) return false;
    }
    return true;
}

GtkWidget* CreateScrollBarControl(detail::Window& w) {
    return NewBar(w.handle, (w.style & SBS_VERT) != 0, true);
}

void SyncScrollBar(GtkWidget* sb, const ScrollInfo& s, bool shown) {
    if (!sb) return;
    GtkAdjustment* adj = gtk_range_get_adjustment(GTK_RANGE(sb));
    const double page = std::max<double>(1, s.page);
    gtk_adjustment_configure(adj, s.pos, s.min, s.max + 1.0, 1, page, page);
    // A bar kept shown with nothing to scroll (SIF_DISABLENOSCROLL) is disabled, as the system shows it.
    gtk_widget_set_sensitive(sb, static_cast<int64_t>(s.max) - s.min + 1 > static_cast<int64_t>(s.page));
    gtk_widget_set_visible(sb, shown);
}

} // namespace platform::ui::gtk
