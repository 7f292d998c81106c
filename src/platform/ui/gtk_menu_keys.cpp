// The menu bar from the keyboard (Alt with a title's letter, F10) and pop-up menus at the pointer. The
// keys reach the window's procedure first (its accelerators win); what it leaves to the default
// procedure is handed back to GTK as the key event GTK itself would have handled.
#include <gdk/gdkx.h>

#include "platform/ui/gtk_internal.h"

namespace platform::ui::gtk {

namespace {

bool g_keyToGtk = false;
guint32 g_lastKeyTime = GDK_CURRENT_TIME;

// The mnemonic key of a menu bar item's label (the label sits in a box beside the key text).
guint ItemMnemonic(GtkWidget* item) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(item));
    if (child && GTK_IS_LABEL(child)) return gtk_label_get_mnemonic_keyval(GTK_LABEL(child));
    guint key = GDK_KEY_VoidSymbol;
    if (child && GTK_IS_CONTAINER(child)) {
        GList* kids = gtk_container_get_children(GTK_CONTAINER(child));
        for (GList* k = kids; k && key == GDK_KEY_VoidSymbol; k = k->next)
            if (GTK_IS_LABEL(k->data)) key = gtk_label_get_mnemonic_keyval(GTK_LABEL(k->data));
        g_list_free(kids);
    }
    return key;
}

bool MenuBarHasMnemonic(GtkWidget* menuBar, guint keyval) {
    bool found = false;
    GList* kids = gtk_container_get_children(GTK_CONTAINER(menuBar));
    for (GList* k = kids; k && !found; k = k->next)
        found = GTK_IS_MENU_ITEM(k->data) && gtk_widget_is_sensitive(GTK_WIDGET(k->data)) &&
                gtk_widget_get_visible(GTK_WIDGET(k->data)) && ItemMnemonic(GTK_WIDGET(k->data)) == keyval;
    g_list_free(kids);
    return found;
}

// The menu bar whose titles are being walked, and whether Alt went down there with no other key since.
GtkWidget* g_activeBar = nullptr;
bool g_altInMenu = false;
// Entered by Alt alone or F10: Escape in a menu of the bar itself leaves the bar, not only the menu.
bool g_leaveOnEscape = false;

// Whether a menu below one of the bar's own menus is open (Escape then closes that one only).
bool DeeperMenuOpen(GtkWidget* bar) {
    GtkWidget* title = gtk_menu_shell_get_selected_item(GTK_MENU_SHELL(bar));
    GtkWidget* menu = title ? gtk_menu_item_get_submenu(GTK_MENU_ITEM(title)) : nullptr;
    GtkWidget* item = menu ? gtk_menu_shell_get_selected_item(GTK_MENU_SHELL(menu)) : nullptr;
    GtkWidget* below = item ? gtk_menu_item_get_submenu(GTK_MENU_ITEM(item)) : nullptr;
    return below && gtk_widget_get_mapped(below);
}

bool IsAltKey(guint keyval) {
    return keyval == GDK_KEY_Alt_L || keyval == GDK_KEY_Alt_R || keyval == GDK_KEY_Meta_L ||
           keyval == GDK_KEY_Meta_R;
}

// Every event passes here before GTK has it: Alt pressed and let go alone in the menus leaves them, as
// Escape does (the menus hold the keyboard then, so no window sees the key).
// The bar noted as walked, while it still is: a title selected, in a shown window.
GtkWidget* WalkedBar() {
    if (!g_activeBar || !gtk_menu_shell_get_selected_item(GTK_MENU_SHELL(g_activeBar))) return nullptr;
    GtkWidget* top = gtk_widget_get_toplevel(g_activeBar);
    return top && GTK_IS_WINDOW(top) && gtk_widget_get_mapped(top) ? g_activeBar : nullptr;
}

void FilterEvent(GdkEvent* e, gpointer) {
    if ((e->type == GDK_KEY_PRESS || e->type == GDK_KEY_RELEASE) && WalkedBar()) {
        const bool alt = IsAltKey(e->key.keyval);
        if (e->type == GDK_KEY_PRESS) {
            g_altInMenu = alt;
            if (e->key.keyval == GDK_KEY_Escape && g_leaveOnEscape && !DeeperMenuOpen(g_activeBar)) {
                gtk_menu_shell_cancel(GTK_MENU_SHELL(g_activeBar));
                return;
            }
        } else if (alt && g_altInMenu) {
            g_altInMenu = false;
            gtk_menu_shell_cancel(GTK_MENU_SHELL(g_activeBar));
            return;
        }
    }
    gtk_main_do_event(e);
}

} // namespace

void InstallMenuKeyFilter() {
    gdk_event_handler_set(FilterEvent, nullptr, nullptr);
}

void NoteMenuBarActive(GtkWidget* menuBar, bool active) {
    if (active && menuBar == g_activeBar) return; // another title of the same walk
    if (g_activeBar && (active || g_activeBar == menuBar)) {
        g_object_remove_weak_pointer(G_OBJECT(g_activeBar), reinterpret_cast<gpointer*>(&g_activeBar));
        g_activeBar = nullptr;
    }
    if (active && menuBar) {
        g_activeBar = menuBar;
        g_object_add_weak_pointer(G_OBJECT(menuBar), reinterpret_cast<gpointer*>(&g_activeBar));
        if (!g_object_get_data(G_OBJECT(menuBar), "rekta-walk-watched")) {
            g_object_set_data(G_OBJECT(menuBar), "rekta-walk-watched", menuBar);
            g_signal_connect(menuBar, "destroy",
                             G_CALLBACK(+[](GtkWidget* bar, gpointer) { NoteMenuBarActive(bar, false); }),
                             nullptr);
        }
    }
    g_altInMenu = false;
    g_leaveOnEscape = false;
}

bool KeyGoesToGtk() {
    return g_keyToGtk;
}

void NoteKeyTime(guint32 time) {
    if (time != GDK_CURRENT_TIME) g_lastKeyTime = time;
}

bool MenuBarKey(GtkWidget* toplevel, GtkWidget* menuBar, char16_t mnemonic) {
    if (!toplevel || !menuBar || !gtk_widget_get_realized(toplevel) || !gtk_widget_get_mapped(menuBar))
        return false;
    const guint keyval = mnemonic ? gdk_keyval_to_lower(gdk_unicode_to_keyval(mnemonic)) : GDK_KEY_F10;
    if (mnemonic && !MenuBarHasMnemonic(menuBar, keyval)) return false;
    GdkDisplay* display = gtk_widget_get_display(toplevel);
    GdkEvent* e = gdk_event_new(GDK_KEY_PRESS);
    e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(toplevel)));
    e->key.send_event = TRUE;
    e->key.time = g_lastKeyTime;
    e->key.keyval = keyval;
    e->key.state = mnemonic ? GDK_MOD1_MASK : 0;
    GdkKeymapKey* keys = nullptr;
    gint n = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &n) && n > 0) {
        e->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
        e->key.group = static_cast<guint8>(keys[0].group);
    }
    g_free(keys);
    if (GdkSeat* seat = gdk_display_get_default_seat(display))
        gdk_event_set_device(e, gdk_seat_get_keyboard(seat));
    // GTK's own handling of the key: the window's mnemonics open the title's menu, F10 the menu bar.
    g_keyToGtk = true;
    gtk_main_do_event(e);
    g_keyToGtk = false;
    if (g_activeBar == menuBar) g_leaveOnEscape = mnemonic == 0;
    gdk_event_free(e);
    return true;
}

void PopupAtPoint(GtkWidget* menu, GtkWidget* toplevel, Point screen, guint32 time) {
    GdkDisplay* display = gdk_display_get_default();
    GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(display));
    // The event that asks for the menu, as a click would: it gives the grab its device and time.
    GdkEvent* trigger = gdk_event_new(GDK_BUTTON_PRESS);
    GdkWindow* at = toplevel && gtk_widget_get_realized(toplevel) ? gtk_widget_get_window(toplevel) : root;
    trigger->button.window = GDK_WINDOW(g_object_ref(at));
    trigger->button.send_event = TRUE;
    trigger->button.time = time;
    trigger->button.button = 3;
    trigger->button.x_root = screen.x;
    trigger->button.y_root = screen.y;
    if (GdkSeat* seat = gdk_display_get_default_seat(display))
        gdk_event_set_device(trigger, gdk_seat_get_pointer(seat));
    GdkRectangle r{screen.x, screen.y, 1, 1};
    if (at != root) {
        gint ox = 0, oy = 0;
        gdk_window_get_origin(at, &ox, &oy);
        r.x -= ox;
        r.y -= oy;
    }
    trigger->button.x = r.x;
    trigger->button.y = r.y;
    gtk_menu_popup_at_rect(GTK_MENU(menu), at, &r, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
    gdk_event_free(trigger);
}

} // namespace platform::ui::gtk
