// GTK widgets mirroring the built-in controls: the layer's state is pushed into the widget, and what the
// user does with the widget comes back through the User* entry points.
#include <algorithm>
#include <map>

#include "platform/base/strings.h"
#include "platform/gfx/font_lookup.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/controls_internal.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gtk_internal.h"
#include "platform/ui/resource.h"
#include "platform/ui/window.h"

namespace platform::ui::gtk {
namespace {

// Signal data carries the window handle itself, not a pointer to a GtkWin or a window. A handler
// turns it back here and looks the window up through Of or Find, so one that fires late tests the
// lookup's result instead of following a stale pointer.
WindowHandle HandleOf(gpointer data) {
    return static_cast<WindowHandle>(reinterpret_cast<uintptr_t>(data));
}
gpointer DataOf(WindowHandle h) {
    return reinterpret_cast<gpointer>(static_cast<uintptr_t>(h));
}

// Compares class names without regard to case, but only for the letters a to z: 32 is the distance
// from a small letter to its capital, so 'e' (0x65) becomes 'E' (0x45). Other characters must be
// equal as they stand. Both strings are copies, so the window's own name is left alone.
bool Is(const detail::Window& w, const char16_t* cls) {
    std::u16string a = w.className, b = cls;
    auto fold = [](std::u16string s) {
        for (auto& c : s)
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
        return s;
    };
    return fold(a) == fold(b);
}

// Guards against the widget's own signals while the layer's state is written into it.
struct Syncing {
    GtkWin& g;
    // The earlier value is put back, not plain false, because guards nest: a handler raises the
    // flag and calls the layer, and a SyncControl reached from there takes a guard of its own.
    // Were the flag dropped when that inner guard ends, the rest of the outer work would be taken
    // for user input.
    bool was;
    explicit Syncing(GtkWin& gw) : g(gw), was(gw.syncing) { g.syncing = true; }
    ~Syncing() { g.syncing = was; }
};

// Gives null in two cases: the handle has no GtkWin, or the layer's state is being written into
// the widget right now. Testing this result is how the handlers below drop the signals that
// SyncControl and SyncListView cause themselves.
GtkWin* Live(gpointer data) {
    GtkWin* g = Of(HandleOf(data));
    return g && !g->syncing ? g : nullptr;
}

void OnButtonClicked(GtkButton*, gpointer data) {
    if (Live(data)) UserClick(HandleOf(data));
}

// A label's key moves the keyboard to the control it stands before (GTK knows of no such control).
gboolean OnLabelMnemonic(GtkWidget*, gboolean, gpointer data) {
    // Returning FALSE leaves the key to GTK's own handling of the label; TRUE ends the signal once
    // the focus has been moved.
    if (!Live(data)) return FALSE;
    const WindowHandle target = MnemonicTarget(HandleOf(data));
    if (!target) return FALSE;
    SetFocus(target);
    return TRUE;
}

void OnToggled(GtkToggleButton* b, gpointer data) {
    GtkWin* g = Live(data);
    if (!g) return;
    // GTK already flipped the widget; the layer decides the state and writes it back.
    WindowHandle h = HandleOf(data);
    // When a radio button is chosen GTK emits "toggled" twice, once for the button that goes off
    // and once for the one that goes on. Only the latter is the click, so the first is dropped;
    // otherwise one click would reach the layer as two.
    if (GTK_IS_RADIO_BUTTON(b) && !gtk_toggle_button_get_active(b)) return;
    UserClick(h);
    // The window is looked up again because the click can lead to its removal, and then nothing is
    // written back. If the layer left the check as it was, this sync undoes GTK's flip: a box GTK
    // has just ticked while the state is still unchecked is cleared again.
    if (detail::Window* w = detail::Find(h)) SyncControl(*w, *g);
}

void OnEntryChanged(GtkEditable* e, gpointer data) {
    GtkWin* g = Live(data);
    if (!g) return;
    gchar* text = gtk_editable_get_chars(e, 0, -1);
    // With the flag raised, a change the layer makes to this entry while it handles the typing is
    // not reported as more typing. Live has just seen the flag false, so plain false is the value
    // to return to.
    g->syncing = true;
    UserType(HandleOf(data), Utf16(text));
    g->syncing = false;
    g_free(text);
}

// A control the user clicks or tabs into becomes the layer's focus window too, so that its keys reach the
// keyboard hooks and the dialog keys as the control's.
gboolean OnControlFocusIn(GtkWidget*, GdkEventFocus*, gpointer data) {
    const WindowHandle h = HandleOf(data);
    // The test against the present focus keeps a control that already is the layer's focus window
    // from being set again when GTK reports the focus it has just been given.
    if (Live(data) && GetFocus() != h) SetFocus(h);
    // FALSE lets GTK go on with its own focus handling, such as showing the caret.
    return FALSE;
}

void OnTextBufferChanged(GtkTextBuffer* buf, gpointer data) {
    GtkWin* g = Live(data);
    if (!g) return;
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(buf, &a, &b);
    // The whole text between the bounds is handed over at each change, not the edited part; the
    // FALSE leaves out characters marked invisible. The string is a copy that has to be freed
    // here.
    gchar* text = gtk_text_buffer_get_text(buf, &a, &b, FALSE);
    g->syncing = true;
    UserType(HandleOf(data), Utf16(text));
    g->syncing = false;
    g_free(text);
}

void OnComboChanged(GtkComboBox* c, gpointer data) {
    GtkWin* g = Live(data);
    if (!g) return;
    g->syncing = true;
    int index = gtk_combo_box_get_active(c);
    // The index is -1 when no item is active, which is also what typing in the entry of an
    // editable box brings about. Such a change is left to OnComboEntryChanged, so choosing the
    // third item ends in UserSelect with 2, and typing ends in UserType.
    if (index >= 0) UserSelect(HandleOf(data), index);
    g->syncing = false;
}

// Delete in the dropped-down list reaches the list part's procedure with the highlighted item selected;
// a procedure that takes the key keeps it from the menu.
bool DeleteInCombo(WindowHandle combo) {
    GtkWin* g = Of(combo);
    auto* s = detail::ControlOf<detail::ListState>(combo);
    if (!g || !g->widget || !s || !s->dropped) return false;
    // GTK owns the list of attached menus, so it is only walked and not freed, unlike the list of
    // children below, which is a new one for each call.
    for (GList* m = gtk_menu_get_for_attach_widget(g->widget); m; m = m->next) {
        GtkWidget* selected = gtk_menu_shell_get_selected_item(GTK_MENU_SHELL(m->data));
        if (!selected) continue;
        GList* items = gtk_container_get_children(GTK_CONTAINER(m->data));
        const gint index = g_list_index(items, selected);
        g_list_free(items);
        // The entry's place in the menu serves as the item's index. It is checked against the item
        // count first, since g_list_index gives -1 for an entry it does not find. The index has to
        // be in current before ComboPartKey runs, so that the key acts on the highlighted item.
        if (index >= 0 && index < static_cast<gint>(s->items.size())) s->current = index;
    }
    // The result says whether the list part's procedure took the key; the callers pass it on to
    // decide whether the key goes any further.
    return detail::ComboPartKey(combo, VK_DELETE);
}

gboolean OnComboPopupEvent(GtkWidget*, GdkEvent* e, gpointer data) {
    // This is connected to the general "event" signal, so every kind of event comes by; all but a
    // press of Delete are let through with FALSE. TRUE stops the event before the menu's own key
    // handling sees it.
    if (!Live(data) || e->type != GDK_KEY_PRESS || e->key.keyval != GDK_KEY_Delete) return FALSE;
    return DeleteInCombo(HandleOf(data)) ? TRUE : FALSE;
}

// The highlighted entry of a dropped-down list is the combo box's selection, as the user moves over it.
void OnComboItemSelected(GtkMenuItem* item, gpointer data) {
    const WindowHandle combo = HandleOf(data);
    auto* s = detail::ControlOf<detail::ListState>(combo);
    GtkWidget* menu = gtk_widget_get_parent(GTK_WIDGET(item));
    if (!s || !menu) return;
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    const gint index = g_list_index(items, item);
    g_list_free(items);
    // Only the state is changed, without UserSelect, because moving over an entry is not yet a
    // choice. OnComboPopupShown puts the box's active item back when the list closes.
    if (index >= 0 && index < static_cast<gint>(s->items.size())) s->current = index;
}

void OnComboPopupShown(GObject* combo, GParamSpec*, gpointer data) {
    // Also while the layer itself drops the list down (syncing): the popup needs its key handler then too.
    if (!Of(HandleOf(data))) return;
    gboolean shown = FALSE;
    g_object_get(combo, "popup-shown", &shown, nullptr);
    if (shown) {
        // The keys reach the popup's own window when the menu holds the keyboard, and the menu itself
        // first, where a menu's own key handling would take Delete before its key-press handlers run.
        for (GList* m = gtk_menu_get_for_attach_widget(GTK_WIDGET(combo)); m; m = m->next)
            for (GtkWidget* keys : {GTK_WIDGET(m->data), gtk_widget_get_toplevel(GTK_WIDGET(m->data))}) {
                if (!keys || g_object_get_data(G_OBJECT(keys), "rekta-keys")) continue;
                // The mark makes the connection happen once for each menu and popup window,
                // however often the list opens. Without it every opening would add a handler, and
                // a Delete that nobody takes would be offered to the list several times.
                g_object_set_data(G_OBJECT(keys), "rekta-keys", GINT_TO_POINTER(1));
                g_signal_connect(keys, "event", G_CALLBACK(OnComboPopupEvent), data);
            }
        for (GList* m = gtk_menu_get_for_attach_widget(GTK_WIDGET(combo)); m; m = m->next) {
            GList* items = gtk_container_get_children(GTK_CONTAINER(m->data));
            for (GList* i = items; i; i = i->next) {
                // The entries carry their own marks because they can be newer than their menu:
                // after SyncControl has rebuilt the items, the new entries have no mark and are
                // connected at the next opening.
                if (g_object_get_data(G_OBJECT(i->data), "rekta-select")) continue;
                g_object_set_data(G_OBJECT(i->data), "rekta-select", GINT_TO_POINTER(1));
                g_signal_connect(i->data, "select", G_CALLBACK(OnComboItemSelected), data);
            }
            g_list_free(items);
        }
    }
    // Closed without a choice (Escape, a click outside): the entries moved over were only highlighted,
    // and the choice is the one the box had. A choice made reaches the layer through "changed".
    if (!shown)
        if (auto* s = detail::ControlOf<detail::ListState>(HandleOf(data)))
            if (const gint active = gtk_combo_box_get_active(GTK_COMBO_BOX(combo));
                active >= 0 && active < static_cast<gint>(s->items.size()))
                s->current = active;
    // The layer is told last, after current has been put back to the active item, so whatever it
    // does on the closing sees the box's choice and not the entry last moved over.
    detail::NoteComboDropped(HandleOf(data), shown != FALSE);
}

// F4 opens and closes the list, as on the system's combo boxes (GTK binds only Alt+Down).
gboolean OnComboKey(GtkWidget* combo, GdkEventKey* e, gpointer data) {
    // F4 together with Ctrl or Alt is passed on, so that Alt+F4 keeps its usual meaning for the
    // window.
    if (!Live(data) || e->keyval != GDK_KEY_F4 || (e->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)))
        return FALSE;
    gtk_combo_box_popup(GTK_COMBO_BOX(combo));
    return TRUE;
}

void OnComboEntryChanged(GtkEditable* e, gpointer data) {
    GtkWin* g = Live(data);
    if (!g) return;
    GtkWidget* combo = gtk_widget_get_parent(GTK_WIDGET(e));
    // When an item is picked GTK copies its text into the entry, which raises this signal too. An
    // active index of 0 or more tells that case from typing, where GTK has already reset the index
    // to -1.
    if (combo && GTK_IS_COMBO_BOX(combo) && gtk_combo_box_get_active(GTK_COMBO_BOX(combo)) >= 0)
        return; // a chosen item: handled as a selection
    gchar* text = gtk_editable_get_chars(e, 0, -1);
    g->syncing = true;
    UserType(HandleOf(data), Utf16(text));
    g->syncing = false;
    g_free(text);
}

// Gives the top-level index of the first selected row in row order, or -1 when nothing is
// selected. It asks for the list of rows because GTK's call for a single selected row cannot be
// used in multiple-selection mode.
int SelectedRow(GtkTreeView* view) {
    GtkTreeSelection* sel = gtk_tree_view_get_selection(view);
    GtkTreeModel* model = nullptr;
    GList* rows = gtk_tree_selection_get_selected_rows(sel, &model);
    int index = -1;
    if (rows) {
        gint* idx = gtk_tree_path_get_indices(static_cast<GtkTreePath*>(rows->data));
        // The indices belong to the path, so the number is read out before the list and its paths
        // are freed below.
        index = idx ? idx[0] : -1;
    }
    g_list_free_full(rows, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
    return index;
}

void OnListSelection(GtkTreeSelection* sel, gpointer data) {
    GtkWin* g = Live(data);
    if (!g) return;
    int row = SelectedRow(gtk_tree_selection_get_tree_view(sel));
    g->syncing = true;
    detail::Window* w = detail::Find(HandleOf(data));
    // A list view is also told of an emptied selection, as row -1; a list box reports only real
    // rows. The class decides because both kinds share this handler.
    if (w && Is(*w, kListViewClass))
        UserListViewClick(HandleOf(data), row, false);
    else if (row >= 0)
        UserSelect(HandleOf(data), row);
    g->syncing = false;
}

void OnRowActivated(GtkTreeView*, GtkTreePath* path, GtkTreeViewColumn*, gpointer data) {
    if (!Live(data)) return;
    gint* idx = gtk_tree_path_get_indices(path);
    int row = idx ? idx[0] : -1;
    detail::Window* w = detail::Find(HandleOf(data));
    // The row's selection has already come through OnListSelection, so a list box needs only the
    // double-click notice to its parent, without an index. A list view gets the row again, with
    // the last argument marking the activation.
    if (w && Is(*w, kListViewClass))
        UserListViewClick(HandleOf(data), row, true);
    else
        detail::NotifyParentCommand(HandleOf(data), LBN_DBLCLK);
}

void OnCheckToggled(GtkCellRendererToggle* cell, gchar* pathText, gpointer data) {
    GtkWin* g = Live(data);
    if (!g) return;
    // The rows form a flat list, so the path text is a single number: "3" is row 3.
    int row = atoi(pathText);
    // GTK's toggle cell does not change the model when it is clicked. What it shows is still the
    // old state, and the wanted one is its opposite; the tick itself appears with the next rebuild
    // from the layer.
    bool now = !gtk_cell_renderer_toggle_get_active(cell);
    UserListViewCheck(HandleOf(data), row, now);
}

void OnColumnClicked(GtkTreeViewColumn* col, gpointer data) {
    if (!Live(data)) return;
    // The index comes from the mark SyncListView puts on the column, not from its position in the
    // view. With check boxes on, the first text column stands at position 1 but still reports 0.
    int index = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(col), "rekta-column"));
    UserListViewColumnClick(HandleOf(data), index);
}

void OnSpinUp(GtkButton*, gpointer data) {
    if (Live(data)) UserSpin(HandleOf(data), true);
}

void OnSpinDown(GtkButton*, gpointer data) {
    if (Live(data)) UserSpin(HandleOf(data), false);
}

void OnScaleChanged(GtkRange* r, gpointer data) {
    GtkWin* g = Live(data);
    if (!g) return;
    g->syncing = true;
    // The scale's value is a double and the cast cuts off its fraction, so 3.7 is reported as 3.
    UserTrack(HandleOf(data), static_cast<int32_t>(gtk_range_get_value(r)), TB_THUMBPOSITION);
    g->syncing = false;
}

void OnSwitchPage(GtkNotebook*, GtkWidget*, guint page, gpointer data) {
    GtkWin* g = Live(data);
    if (!g) return;
    g->syncing = true;
    bool ok = UserSelectTab(HandleOf(data), static_cast<int32_t>(page));
    g->syncing = false;
    // GTK changes the page only after this handler has returned, so a refused switch cannot be
    // undone here: GTK would still go to the new page afterwards. The write-back of the layer's
    // current tab therefore waits for the idle loop.
    if (!ok)
        if (detail::Window* w = detail::Find(HandleOf(data)))
            g_idle_add(
                [](gpointer d) -> gboolean {
                    // The idle call carries the handle and looks the window up afresh, since the
                    // window may be gone by the time it runs.
                    if (detail::Window* win = detail::Find(HandleOf(d)))
                        if (GtkWin* gw = Of(*win)) SyncControl(*win, *gw);
                    return G_SOURCE_REMOVE;
                },
                DataOf(w->handle));
}

// Wraps a view in a scrolled window and returns the wrapper, which takes the control's place in
// the layout, while GtkWin::inner goes on pointing at the view. The view is shown here because
// showing the wrapper does not show its child.
GtkWidget* Scrolled(GtkWidget* inner) {
    GtkWidget* sw = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(sw), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(sw), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(sw), inner);
    gtk_widget_show(inner);
    return sw;
}

void SetTextInTextView(GtkWidget* view, const std::string& text) {
    GtkTextBuffer* buf = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(buf, &a, &b);
    gchar* old = gtk_text_buffer_get_text(buf, &a, &b, FALSE);
    // Equal text is left alone: setting it anew would replace the whole content and lose the caret
    // and the selection, which would happen at every key typed, as the layer writes the text back.
    if (text != old) gtk_text_buffer_set_text(buf, text.c_str(), -1);
    g_free(old);
}

// A label edited in place: GTK's editor on the first column reports its start and end to the layer.
void OnLabelEditStarted(GtkCellRenderer*, GtkCellEditable* editable, gchar* pathText, gpointer data) {
    GtkWin* g = Live(data);
    if (!g) return;
    const WindowHandle h = HandleOf(data);
    // GTK is still setting the editor up while this signal runs, so a refused one is closed from
    // the idle loop. The reference taken for that call keeps the editor alive until then and is
    // given back at its end.
    if (!UserListViewBeginLabelEdit(h, atoi(pathText))) {
        // Refused: the editor closes again without an end.
        g_idle_add(
            [](gpointer e) -> gboolean {
                gtk_cell_editable_editing_done(GTK_CELL_EDITABLE(e));
                gtk_cell_editable_remove_widget(GTK_CELL_EDITABLE(e));
                g_object_unref(e);
                return G_SOURCE_REMOVE;
            },
            g_object_ref(editable));
        return;
    }
    // Set only once the layer has accepted the edit. While the mark stands SyncListView returns at
    // once, because a rebuild would remove the very column whose cell holds the open editor.
    g_object_set_data(G_OBJECT(g->inner), "rekta-editing", GINT_TO_POINTER(1));
}

// Common end of an edit: text is the new label, or null when the edit was canceled.
void EndLabelEdit(gpointer data, const char16_t* text) {
    GtkWin* g = Live(data);
    if (!g) return;
    // The mark goes before the layer is told, so that a refresh following from the new label is no
    // longer held back by it.
    g_object_set_data(G_OBJECT(g->inner), "rekta-editing", nullptr);
    UserListViewEndLabelEdit(HandleOf(data), text);
}

void OnLabelEdited(GtkCellRendererText*, gchar*, gchar* text, gpointer data) {
    const std::u16string t = Utf16(text);
    // The layer receives a pointer into this local string, which holds only for the length of the
    // call.
    EndLabelEdit(data, t.c_str());
}

void OnLabelEditCanceled(GtkCellRenderer*, gpointer data) {
    EndLabelEdit(data, nullptr);
}

// Rebuilds the list view's store from the layer (a virtual list shows its first rows).
void SyncListView(detail::Window& w, GtkWin& g, detail::ListViewState& s) {
    GtkTreeView* view = GTK_TREE_VIEW(g.inner);
    // An open editor keeps its row; the list follows when the edit ends.
    if (g_object_get_data(G_OBJECT(g.inner), "rekta-editing")) return;
    // There is at least one column even if the layer has defined none, so that the rows of such a
    // list still have a cell to show their text in.
    int ncols = std::max<int>(1, static_cast<int>(s.columns.size()));
    bool checks = (s.exStyle & LVS_EX_CHECKBOXES) != 0;
    // Columns: recreate when their number or texts changed.
    GList* cols = gtk_tree_view_get_columns(view);
    int have = static_cast<int>(g_list_length(cols));
    g_list_free(cols);
    int want = ncols + (checks ? 1 : 0);
    // The store has one string column for each text column and a boolean for the check mark behind
    // them. With three text columns, 0 to 2 are strings and 3 is the check mark, which is why
    // ncols serves as its index below. It is there whether or not check boxes are shown.
    std::vector<GType> types(static_cast<size_t>(ncols) + 1, G_TYPE_STRING);
    types.back() = G_TYPE_BOOLEAN;
    GtkListStore* store = gtk_list_store_newv(static_cast<gint>(types.size()), types.data());
    // Both kinds of list are cut off at 5000 rows: a virtual list of 20000 items gets 5000. The
    // later loops run to the same number, and virtualStates or rows must hold an entry for each
    // row up to it, as they are indexed directly.
    int rows = std::min(detail::IsVirtualList(w) ? s.virtualCount : static_cast<int>(s.rows.size()), 5000);
    for (int r = 0; r < rows; ++r) {
        GtkTreeIter it;
        gtk_list_store_append(store, &it);
        for (int c = 0; c < ncols; ++c)
            gtk_list_store_set(store, &it, c, Utf8(ListViewCellText(w.handle, r, c)).c_str(), -1);
        uint32_t state = detail::IsVirtualList(w) ? s.virtualStates[static_cast<size_t>(r)]
                                                  : s.rows[static_cast<size_t>(r)].state;
        // State image 2 is the ticked box. The mask cuts the image number out of the state, so the
        // selected and focused bits do not disturb the comparison.
        gtk_list_store_set(store, &it, ncols, (state & LVIS_STATEIMAGEMASK) == IndexToStateImageMask(2), -1);
    }
    if (have != want || true) {
        // Each removal moves the remaining columns down, so taking column 0 until there is none
        // clears the view, the check box column included.
        while (GtkTreeViewColumn* c = gtk_tree_view_get_column(view, 0))
            gtk_tree_view_remove_column(view, c);
        gpointer data = DataOf(w.handle);
        if (checks) {
            GtkCellRenderer* toggle = gtk_cell_renderer_toggle_new();
            g_signal_connect(toggle, "toggled", G_CALLBACK(OnCheckToggled), data);
            gtk_tree_view_append_column(
                view, gtk_tree_view_column_new_with_attributes("", toggle, "active", ncols, nullptr));
        }
        for (int c = 0; c < ncols; ++c) {
            GtkCellRenderer* text = gtk_cell_renderer_text_new();
            std::string title =
                c < static_cast<int>(s.columns.size()) ? Utf8(s.columns[static_cast<size_t>(c)].text) : "";
            GtkTreeViewColumn* col =
                gtk_tree_view_column_new_with_attributes(title.c_str(), text, "text", c, nullptr);
            if (c == 0 && (w.style & LVS_EDITLABELS)) {
                g_object_set(text, "editable", TRUE, nullptr);
                g_signal_connect(text, "editing-started", G_CALLBACK(OnLabelEditStarted), data);
                g_signal_connect(text, "edited", G_CALLBACK(OnLabelEdited), data);
                g_signal_connect(text, "editing-canceled", G_CALLBACK(OnLabelEditCanceled), data);
                // The column and its cell are noted for the edit request at the end of this
                // method. They are plain pointers without a reference: the view owns the column,
                // and a rebuild that makes a new label column overwrites them.
                g_object_set_data(G_OBJECT(view), "rekta-label-column", col);
                g_object_set_data(G_OBJECT(view), "rekta-label-cell", text);
            }
            if (c < static_cast<int>(s.columns.size())) {
                // With fixed sizing the width given by the layer counts and not that of the
                // longest text. A width of 0 or less becomes 1, because GTK reads -1 as no fixed
                // width at all.
                gtk_tree_view_column_set_sizing(col, GTK_TREE_VIEW_COLUMN_FIXED);
                gtk_tree_view_column_set_fixed_width(col,
                                                     std::max(1, s.columns[static_cast<size_t>(c)].width));
                gtk_tree_view_column_set_resizable(col, TRUE);
                if (s.columns[static_cast<size_t>(c)].fmt == LVCFMT_RIGHT)
                    g_object_set(text, "xalign", 1.0, nullptr);
            }
            // OnColumnClicked reads this index; it counts text columns only, as the layer does.
            g_object_set_data(G_OBJECT(col), "rekta-column", GINT_TO_POINTER(c));
            gtk_tree_view_column_set_clickable(col, TRUE);
            g_signal_connect(col, "clicked", G_CALLBACK(OnColumnClicked), data);
            gtk_tree_view_append_column(view, col);
        }
    }
    // The store is filled before the view gets it, so the view does not have to follow each added
    // row. The view takes a reference of its own and the one from the creation is dropped. A new
    // model starts with no selection and no cursor, so both are restored below.
    gtk_tree_view_set_model(view, GTK_TREE_MODEL(store));
    g_object_unref(store);
    gtk_tree_view_set_headers_visible(view, !(w.style & LVS_NOCOLUMNHEADER));
    gtk_tree_view_set_grid_lines(view, (s.exStyle & LVS_EX_GRIDLINES) ? GTK_TREE_VIEW_GRID_LINES_BOTH
                                                                      : GTK_TREE_VIEW_GRID_LINES_NONE);
    GtkTreeSelection* sel = gtk_tree_view_get_selection(view);
    // The focused row is the cursor again, so that a second click on it edits its label.
    for (int r = 0; r < rows; ++r) {
        uint32_t state = detail::IsVirtualList(w) ? s.virtualStates[static_cast<size_t>(r)]
                                                  : s.rows[static_cast<size_t>(r)].state;
        if (state & LVIS_FOCUSED) {
            GtkTreePath* p = gtk_tree_path_new_from_indices(r, -1);
            gtk_tree_view_set_cursor(view, p, nullptr, FALSE);
            gtk_tree_path_free(p);
            // Setting the cursor also selects its row. That is undone here, and the loop below
            // then selects just the rows the layer marks as selected, so a row can have the focus
            // without being selected. This is why the cursor has to come before the selection.
            gtk_tree_selection_unselect_all(sel);
            break;
        }
    }
    for (int r = 0; r < rows; ++r) {
        uint32_t state = detail::IsVirtualList(w) ? s.virtualStates[static_cast<size_t>(r)]
                                                  : s.rows[static_cast<size_t>(r)].state;
        if (state & LVIS_SELECTED) {
            GtkTreePath* p = gtk_tree_path_new_from_indices(r, -1);
            gtk_tree_selection_select_path(sel, p);
            gtk_tree_path_free(p);
        }
    }
    // LVM_EDITLABEL: the editor opens on the row's label.
    if (s.editRequest >= 0 && s.editRequest < rows) {
        auto* col = static_cast<GtkTreeViewColumn*>(g_object_get_data(G_OBJECT(view), "rekta-label-column"));
        auto* cell = static_cast<GtkCellRenderer*>(g_object_get_data(G_OBJECT(view), "rekta-label-cell"));
        GtkTreePath* p = gtk_tree_path_new_from_indices(s.editRequest, -1);
        // The request is cleared before the editor opens, and also when there is no label column
        // to edit, so that it counts once. Left standing, it would open the editor again at every
        // later rebuild.
        s.editRequest = -1;
        if (col && cell) {
            // The view takes the keyboard first; taken afterwards, the focus would be pulled away
            // from the editor that the next call opens.
            gtk_widget_grab_focus(g.inner);
            gtk_tree_view_set_cursor_on_cell(view, p, col, cell, TRUE);
        }
        gtk_tree_path_free(p);
    }
}

// One-shot idle call queued by SyncControl. The window is looked up by its handle because it can
// be gone by now, in which case nothing is done.
gboolean SyncLater(gpointer data) {
    detail::Window* w = detail::Find(HandleOf(data));
    GtkWin* g = w ? Of(*w) : nullptr;
    if (g) {
        // Cleared before the rebuild, so that a change arriving during it can queue another run
        // instead of being lost.
        g->controlDirty = false;
        if (auto* s = dynamic_cast<detail::ListViewState*>(w->control.get())) {
            // Replacing the model and restoring the selection raise the same signals as a user's
            // click; the guard makes the handlers ignore them.
            Syncing guard(*g);
            SyncListView(*w, *g, *s);
        }
    }
    return G_SOURCE_REMOVE;
}

} // namespace

// True when the box's rows are the layer's items in the same order with the same texts. The counts
// are compared first, so an added or removed item is found without reading a text. SyncControl
// rebuilds the rows when this is false.
bool SameComboItems(GtkWidget* combo, const detail::ListState& s) {
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
    if (!model || gtk_tree_model_iter_n_children(model, nullptr) != static_cast<gint>(s.items.size()))
        return false;
    // GTK gives a negative column when none is set for an entry; the text is then read from column
    // 0.
    const gint column = gtk_combo_box_get_entry_text_column(GTK_COMBO_BOX(combo));
    GtkTreeIter it;
    bool more = gtk_tree_model_get_iter_first(model, &it);
    for (const auto& item : s.items) {
        if (!more) return false;
        gchar* text = nullptr;
        gtk_tree_model_get(model, &it, column < 0 ? 0 : column, &text, -1);
        const bool same = text && Utf8(item.text) == text;
        g_free(text);
        if (!same) return false;
        more = gtk_tree_model_iter_next(model, &it);
    }
    return true;
}

bool DeleteInDroppedCombo(WindowHandle top) {
    // A combo box whose list is not dropped down makes DeleteInCombo return false, so closed ones
    // are passed over and the search ends at the first that takes the key.
    for (WindowHandle c : GetChildren(top))
        if (GetClassName(c) == kComboBoxClass && DeleteInCombo(c)) return true;
    return false;
}

bool IsControlClass(std::u16string_view className) {
    // A throwaway window carrying just the name lets Is do the comparison, so letter case is
    // treated here exactly as in CreateControlWidget. A class added to this list needs a branch
    // there too, or it is accepted as a control and gets no widget.
    detail::Window probe;
    probe.className = std::u16string(className);
    for (const char16_t* c :
         {kButtonClass, kEditClass, kStaticClass, kComboBoxClass, kListBoxClass, kListViewClass, kUpDownClass,
          kTrackBarClass, kProgressClass, kTabClass, kTooltipClass, kRichEditClass, u"RichEdit20W"})
        if (Is(probe, c)) return true;
    return IsTreeViewClass(className) || IsScrollBarClass(className);
}

// Makes the widget for a control's class and connects its signals; contents such as items, check
// marks and positions come from SyncControl. It returns the outer widget, while g.inner is the
// part that holds the text or rows and takes the keyboard. The two differ only where a view sits
// inside a scrolled window.
GtkWidget* CreateControlWidget(detail::Window& w, GtkWin& g) {
    gpointer data = DataOf(w.handle);
    GtkWidget* widget = nullptr;
    std::string label = MnemonicLabel(w.text);
    if (Is(w, kButtonClass)) {
        uint32_t kind = w.style & BS_TYPEMASK;
        switch (kind) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        // The three-state kinds use the same check button; their third state is shown by
        // SyncControl through GTK's inconsistent look.
        case BS_3STATE:
        case BS_AUTO3STATE:
            widget = gtk_check_button_new_with_mnemonic(label.c_str());
            g_signal_connect(widget, "toggled", G_CALLBACK(OnToggled), data);
            break;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: {
            // Radio buttons of one group (up to the next WS_GROUP) share a GTK group.
            GtkRadioButton* previous = nullptr;
            // The sibling made before it (the widgets of a dialog shown for the first time are made after
            // all its controls).
            if (!(w.style & WS_GROUP)) {
                std::vector<WindowHandle> kids = GetChildren(w.parent);
                const auto self = std::find(kids.begin(), kids.end(), w.handle);
                // The group grows as a chain. With A carrying WS_GROUP and B and C after it, A
                // starts a group, B joins through A and C through B. A button that comes first
                // among its siblings, or whose predecessor is no radio button or has no widget
                // yet, starts a group of its own.
                if (self != kids.begin()) {
                    detail::Window* k = detail::Find(*std::prev(self));
                    GtkWin* kg = k ? Of(*k) : nullptr;
                    if (kg && kg->widget && GTK_IS_RADIO_BUTTON(kg->widget))
                        previous = GTK_RADIO_BUTTON(kg->widget);
                }
            }
            widget = previous ? gtk_radio_button_new_with_mnemonic_from_widget(previous, label.c_str())
                              : gtk_radio_button_new_with_mnemonic(nullptr, label.c_str());
            g_signal_connect(widget, "toggled", G_CALLBACK(OnToggled), data);
            break;
        }
        case BS_GROUPBOX:
            widget = gtk_frame_new(label.empty() ? nullptr : Utf8(w.text).c_str());
            // An empty caption is passed to GTK as null, and the frame then has no label widget,
            // hence the test. Otherwise the caption is set a second time so that its access key is
            // understood.
            if (GtkWidget* l = gtk_frame_get_label_widget(GTK_FRAME(widget)))
                gtk_label_set_text_with_mnemonic(GTK_LABEL(l), label.c_str());
            break;
        default:
            widget = gtk_button_new_with_mnemonic(label.c_str());
            g_signal_connect(widget, "clicked", G_CALLBACK(OnButtonClicked), data);
            if (kind == BS_DEFPUSHBUTTON)
                gtk_style_context_add_class(gtk_widget_get_style_context(widget), "suggested-action");
            break;
        }
    } else if (Is(w, kStaticClass)) {
        widget = gtk_label_new_with_mnemonic(label.c_str());
        g_signal_connect(widget, "mnemonic-activate", G_CALLBACK(OnLabelMnemonic), data);
        gtk_label_set_line_wrap(GTK_LABEL(widget), TRUE);
        // The two low style bits hold the alignment: SS_CENTER gives 0.5 and SS_RIGHT 1.0, and the
        // remaining values stand at the left. The vertical alignment of 0 below keeps the text at
        // the top of a label taller than its text.
        gtk_label_set_xalign(GTK_LABEL(widget), (w.style & 0x3) == SS_RIGHT    ? 1.0f
                                                : (w.style & 0x3) == SS_CENTER ? 0.5f
                                                                               : 0.0f);
        gtk_label_set_yalign(GTK_LABEL(widget), 0.0f);
    } else if (Is(w, kEditClass) || Is(w, kRichEditClass) || Is(w, u"RichEdit20W")) {
        // A rich edit becomes a text view whatever its style; a plain edit does so only with
        // ES_MULTILINE. The change signal of a text view comes from its buffer, that of an entry
        // from the entry itself.
        if ((w.style & ES_MULTILINE) || !Is(w, kEditClass)) {
            g.inner = gtk_text_view_new();
            gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(g.inner), GTK_WRAP_CHAR);
            g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(g.inner)), "changed",
                             G_CALLBACK(OnTextBufferChanged), data);
            widget = Scrolled(g.inner);
        } else {
            widget = g.inner = gtk_entry_new();
            // By default an entry asks for room for a good many characters. Asking for one lets it
            // become as narrow as the control's rectangle.
            gtk_entry_set_width_chars(GTK_ENTRY(widget), 1);
            gtk_entry_set_visibility(GTK_ENTRY(widget), !(w.style & ES_PASSWORD));
            if (w.style & ES_RIGHT) gtk_entry_set_alignment(GTK_ENTRY(widget), 1.0f);
            g_signal_connect(widget, "changed", G_CALLBACK(OnEntryChanged), data);
        }
    } else if (Is(w, kComboBoxClass)) {
        // Only the drop-down list style has no text field; the other styles get an entry, whose
        // typing is reported by a handler of its own, apart from that for chosen items.
        bool editable = (w.style & 0x3) != CBS_DROPDOWNLIST;
        widget = editable ? gtk_combo_box_text_new_with_entry() : gtk_combo_box_text_new();
        g_signal_connect(widget, "changed", G_CALLBACK(OnComboChanged), data);
        g_signal_connect(widget, "notify::popup-shown", G_CALLBACK(OnComboPopupShown), data);
        g_signal_connect(widget, "key-press-event", G_CALLBACK(OnComboKey), data);
        if (editable)
            g_signal_connect(gtk_bin_get_child(GTK_BIN(widget)), "changed", G_CALLBACK(OnComboEntryChanged),
                             data);
        // A template's combo height includes its drop-down list; the closed box is one line.
        int32_t line = 24;
        // The window's own rectangle is changed, not just the widget. A box at top 10 with a
        // height of 100 ends at 34; one only 20 high keeps its height and ends at 30.
        w.rect.bottom = w.rect.top + std::min(w.rect.Height(), line);
    } else if (IsTreeViewClass(w.className)) {
        widget = CreateTreeViewWidget(w, g);
    } else if (IsScrollBarClass(w.className)) {
        widget = CreateScrollBarControl(w);
    } else if (Is(w, kListBoxClass) || Is(w, kListViewClass)) {
        g.inner = gtk_tree_view_new();
        GtkTreeSelection* sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(g.inner));
        // The two classes state this the opposite way round: a list box allows several rows only
        // if one of two styles asks for it, a list view unless LVS_SINGLESEL forbids it.
        bool multi = Is(w, kListBoxClass) ? (w.style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0
                                          : !(w.style & LVS_SINGLESEL);
        gtk_tree_selection_set_mode(sel, multi ? GTK_SELECTION_MULTIPLE : GTK_SELECTION_SINGLE);
        g_signal_connect(sel, "changed", G_CALLBACK(OnListSelection), data);
        g_signal_connect(g.inner, "row-activated", G_CALLBACK(OnRowActivated), data);
        if (Is(w, kListBoxClass)) {
            gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(g.inner), FALSE);
            // A list box has one text column for good, so it is made here. The columns of a list
            // view change with the layer's state and are made in SyncListView.
            gtk_tree_view_append_column(GTK_TREE_VIEW(g.inner),
                                        gtk_tree_view_column_new_with_attributes(
                                            "", gtk_cell_renderer_text_new(), "text", 0, nullptr));
        }
        widget = Scrolled(g.inner);
    } else if (Is(w, kUpDownClass)) {
        bool horizontal = (w.style & UDS_HORZ) != 0;
        widget = gtk_box_new(horizontal ? GTK_ORIENTATION_HORIZONTAL : GTK_ORIENTATION_VERTICAL, 0);
        GtkWidget* up = gtk_button_new_from_icon_name(horizontal ? "pan-end-symbolic" : "pan-up-symbolic",
                                                      GTK_ICON_SIZE_MENU);
        GtkWidget* down = gtk_button_new_from_icon_name(
            horizontal ? "pan-start-symbolic" : "pan-down-symbolic", GTK_ICON_SIZE_MENU);
        for (GtkWidget* b : {up, down}) {
            // The class lets the dialog style take all padding from these small buttons.
            gtk_style_context_add_class(gtk_widget_get_style_context(b), "rekta-spin");
            gtk_box_pack_start(GTK_BOX(widget), b, TRUE, TRUE, 0);
            gtk_widget_show(b);
        }
        g_signal_connect(up, "clicked", G_CALLBACK(OnSpinUp), data);
        g_signal_connect(down, "clicked", G_CALLBACK(OnSpinDown), data);
        // The mark is how FitUpDownArrows tells this box from other widgets. It has to be set, and
        // the buttons packed, before the call below, which would otherwise do nothing.
        g_object_set_data(G_OBJECT(widget), "rekta-updown", GINT_TO_POINTER(1));
        FitUpDownArrows(widget, w.rect.Width(), w.rect.Height());
    } else if (Is(w, kTrackBarClass)) {
        // The range of 0 to 100 is only a start; SyncControl sets the real one.
        widget = gtk_scale_new_with_range(
            (w.style & TBS_VERT) ? GTK_ORIENTATION_VERTICAL : GTK_ORIENTATION_HORIZONTAL, 0, 100, 1);
        gtk_scale_set_draw_value(GTK_SCALE(widget), FALSE);
        g_signal_connect(widget, "value-changed", G_CALLBACK(OnScaleChanged), data);
    } else if (Is(w, kProgressClass)) {
        widget = gtk_progress_bar_new();
    } else if (Is(w, kTabClass)) {
        widget = gtk_notebook_new();
        g_signal_connect(widget, "switch-page", G_CALLBACK(OnSwitchPage), data);
    } else if (Is(w, kTooltipClass)) {
        widget = nullptr; // tooltips live on the tools' widgets
    }
    if (widget) gtk_widget_show(widget);
    // Where no branch set an inner part, the widget is its own. For a tooltip both stay null,
    // hence the test on the next line.
    if (!g.inner) g.inner = widget;
    // Connected to the inner part, since the view and not the scrolled window around it receives
    // the keyboard focus.
    if (g.inner) g_signal_connect(g.inner, "focus-in-event", G_CALLBACK(OnControlFocusIn), data);
    return widget;
}

void FitUpDownArrows(GtkWidget* widget, int width, int height) {
    if (!widget || !g_object_get_data(G_OBJECT(widget), "rekta-updown")) return;
    // The theme's arrows are 16 pixels: two of them with their buttons' borders stand twice as high as
    // the edit box beside them. Each arrow takes its half of the control, less the button's border.
    const bool horizontal =
        gtk_orientable_get_orientation(GTK_ORIENTABLE(widget)) == GTK_ORIENTATION_HORIZONTAL;
    // For buttons one above the other, a control 17 wide and 20 high gives min(17, 10) = 10, less
    // 4 for the border: arrows of 6 pixels. At 17 by 60 the width decides, 17 - 4 = 13. The result
    // stays between 4 and 16, so even a tiny control shows an arrow.
    const int side = horizontal ? std::min(width / 2, height) : std::min(width, height / 2);
    const int pixels = std::clamp(side - 4, 4, 16);
    GList* buttons = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* b = buttons; b; b = b->next)
        if (GtkWidget* image = gtk_button_get_image(GTK_BUTTON(b->data)); image && GTK_IS_IMAGE(image))
            gtk_image_set_pixel_size(GTK_IMAGE(image), pixels);
    g_list_free(buttons);
}

// A control given a font (WM_SETFONT: a rich edit, a button, a combo box) shows its text in it: the face
// as the drawing layer resolves it (without the vertical "@"), em height in pixels, weight, through a style
// provider of its own. Children such as a button's label inherit it.
void ApplyControlFont(GtkWidget* widget, uintptr_t font, const char* selector) {
    LogFontW lf{};
    // GetObjectW returns the number of bytes it filled in. Anything but a whole LogFontW means the
    // handle gave no font, and the widget keeps the style it has.
    if (gfx::GetObjectW(reinterpret_cast<gfx::HGDIOBJ>(font), sizeof lf, &lf) != sizeof lf) return;
    // A control is synchronised at every change (each item added to a combo box): the face is looked up
    // and the style rebuilt only when the font itself changed.
    const std::string key(reinterpret_cast<const char*>(&lf), sizeof lf);
    // The key is the raw bytes of the font description, so a difference in any field counts as a
    // new font, and two handles with equal descriptions count as the same one.
    if (auto* applied = static_cast<std::string*>(g_object_get_data(G_OBJECT(widget), "rekta-font-key"));
        applied && *applied == key)
        return;
    // The widget owns the stored string: it is deleted when another key replaces it or when the
    // widget goes.
    g_object_set_data_full(G_OBJECT(widget), "rekta-font-key", new std::string(key),
                           [](gpointer p) { delete static_cast<std::string*>(p); });
    // Weights are reduced to two: 500 becomes 400 and 600 becomes 700. The same number goes into
    // the search for the face and into the style, so both speak of the same cut.
    const int weight = lf.lfWeight >= 600 ? 700 : 400;
    std::u16string face(lf.lfFaceName, FixedLength(lf.lfFaceName, 32));
    const gfx::ResolvedFace resolved = gfx::ResolveFace(face, weight, false);
    std::string family;
    // The name is put between quotes in a style sheet, so characters that could end the string or
    // the rule are left out, as is the "@" of vertical faces. If no face was resolved, the name
    // asked for is used.
    for (char c : Utf16ToUtf8(resolved.family.empty() ? face : resolved.family))
        if (c != '"' && c != '\\' && c != '}' && c != '{' && c != ';' && c != '@') family.push_back(c);
    // Positive and negative heights are both taken by their amount: -12 and 12 give 12 pixels. A
    // height of 0 becomes 4, and 300 becomes 200.
    const int px = std::clamp(lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight, 4, 200);
    const std::string css = std::string(selector) + " { font-family: \"" + family +
                            "\"; font-size: " + std::to_string(px) +
                            "px; font-weight: " + std::to_string(weight) + "; }";
    // Each widget has one provider, made at its first font and loaded anew at later ones, which
    // replaces the old rule. Adding a provider at every change would pile them up on the widget.
    auto* provider = static_cast<GtkCssProvider*>(g_object_get_data(G_OBJECT(widget), "rekta-font"));
    if (!provider) {
        provider = gtk_css_provider_new();
        // One step above the priority of the dialog style, so the control's own font wins over the
        // dialog's common one.
        gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
        g_object_set_data_full(G_OBJECT(widget), "rekta-font", provider, g_object_unref);
    }
    gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
    // Such controls are sized for their font, not for the theme's: little padding, as in the dialogs.
    static GtkCssProvider* compact = nullptr;
    // Made once and registered for the whole screen, so it serves all controls with a font.
    if (!compact) {
        compact = gtk_css_provider_new();
        gtk_css_provider_load_from_data(compact,
                                        "button.rekta-fonted, .rekta-fonted button { padding: 0px 4px; "
                                        "min-height: 0px; min-width: 0px; }",
                                        -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(compact),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    // The compact rules reach a button or combo box only through this class, so controls that were
    // given no font keep the padding they had.
    gtk_style_context_add_class(gtk_widget_get_style_context(widget), "rekta-fonted");
}

void SyncControl(detail::Window& w, GtkWin& g) {
    // This method writes a control's whole state, whatever has changed, and the calls below raise
    // the signals a user's action would; the guard keeps them from coming back to the layer. Some
    // branches compare first, where writing the same value would disturb the user.
    Syncing guard(g);
    GtkWidget* widget = g.widget;
    if (auto* s = dynamic_cast<detail::ButtonState*>(w.control.get())) {
        if (widget && GTK_IS_TOGGLE_BUTTON(widget)) {
            // The two calls together show three states: checked is active, unchecked is neither,
            // and BST_INDETERMINATE is not active but inconsistent.
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), s->check == BST_CHECKED);
            gtk_toggle_button_set_inconsistent(GTK_TOGGLE_BUTTON(widget), s->check == BST_INDETERMINATE);
        }
        if (widget && GTK_IS_BUTTON(widget)) {
            gtk_button_set_label(GTK_BUTTON(widget), MnemonicLabel(w.text).c_str());
            if (w.font) ApplyControlFont(widget, w.font, "button");
            // The default button's look follows its style (DM_SETDEFID, BM_SETSTYLE).
            if (!GTK_IS_TOGGLE_BUTTON(widget)) {
                GtkStyleContext* sc = gtk_widget_get_style_context(widget);
                if ((w.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
                    gtk_style_context_add_class(sc, "suggested-action");
                else
                    gtk_style_context_remove_class(sc, "suggested-action");
            }
        } else if (widget && GTK_IS_FRAME(widget))
            gtk_frame_set_label(GTK_FRAME(widget), Utf8(w.text).c_str());
    } else if (dynamic_cast<detail::StaticState*>(w.control.get())) {
        if (widget && GTK_IS_LABEL(widget))
            gtk_label_set_text_with_mnemonic(GTK_LABEL(widget), MnemonicLabel(w.text).c_str());
    } else if (auto* s = dynamic_cast<detail::EditState*>(w.control.get())) {
        std::string text = Utf8(w.text);
        if (g.inner && GTK_IS_ENTRY(g.inner)) {
            // After typing, the entry already holds the text the layer has just been given.
            // Setting it again would move the caret, so only a different text is written.
            if (text != gtk_entry_get_text(GTK_ENTRY(g.inner)))
                gtk_entry_set_text(GTK_ENTRY(g.inner), text.c_str());
            gtk_editable_set_editable(GTK_EDITABLE(g.inner), !s->readOnly);
            // Follows the text, because replacing that drops the selection.
            gtk_editable_select_region(GTK_EDITABLE(g.inner), s->selStart, s->selEnd);
        } else if (g.inner && GTK_IS_TEXT_VIEW(g.inner)) {
            SetTextInTextView(g.inner, text);
            gtk_text_view_set_editable(GTK_TEXT_VIEW(g.inner), !s->readOnly);
            if (Is(w, kRichEditClass) && w.font) ApplyControlFont(g.inner, w.font, "textview, textview text");
        }
    } else if (auto* s = dynamic_cast<detail::ListState*>(w.control.get())) {
        if (widget && GTK_IS_COMBO_BOX_TEXT(widget)) {
            if (w.font) ApplyControlFont(widget, w.font, "combobox");
            // The items are rebuilt only when they changed: an open list keeps its rows and the person's
            // place in them.
            if (!SameComboItems(widget, *s)) {
                // Clearing the rows also clears the active item, which is why the choice is set
                // only after the rows are in place.
                gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(widget));
                for (const auto& item : s->items)
                    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(widget), Utf8(item.text).c_str());
            }
            if (gtk_combo_box_get_active(GTK_COMBO_BOX(widget)) != s->current)
                gtk_combo_box_set_active(GTK_COMBO_BOX(widget), s->current);
            // With an item chosen GTK fills the entry itself; with none, the text typed or set
            // stands in the window's own text and is put there.
            if (s->current < 0 && gtk_combo_box_get_has_entry(GTK_COMBO_BOX(widget)))
                gtk_entry_set_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(widget))), Utf8(w.text).c_str());
            gboolean shown = FALSE;
            g_object_get(widget, "popup-shown", &shown, nullptr);
            // What is asked for is compared with what is shown, so a list already open or closed
            // is left alone. A box that is not on screen yet cannot open its list; dropped stays
            // set, and a later sync opens it.
            if (s->dropped && !shown && gtk_widget_get_mapped(widget)) {
                // With a device the popup grabs the keyboard, as one the user opens does.
                GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(widget));
                GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
                if (pointer)
                    gtk_combo_box_popup_for_device(GTK_COMBO_BOX(widget), pointer);
                else
                    gtk_combo_box_popup(GTK_COMBO_BOX(widget));
            } else if (!s->dropped && shown)
                gtk_combo_box_popdown(GTK_COMBO_BOX(widget));
        } else if (g.inner && GTK_IS_TREE_VIEW(g.inner)) {
            // Unlike the combo box, a list box gets a new store at each sync, so its selection has
            // to be made again below: from each item's own mark with multiple selection, otherwise
            // from current, where -1 selects nothing.
            GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
            for (const auto& item : s->items) {
                GtkTreeIter it;
                gtk_list_store_append(store, &it);
                gtk_list_store_set(store, &it, 0, Utf8(item.text).c_str(), -1);
            }
            gtk_tree_view_set_model(GTK_TREE_VIEW(g.inner), GTK_TREE_MODEL(store));
            g_object_unref(store);
            GtkTreeSelection* sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(g.inner));
            bool multi = (w.style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
            for (size_t i = 0; i < s->items.size(); ++i)
                if (multi ? s->items[i].selected : static_cast<int32_t>(i) == s->current) {
                    GtkTreePath* p = gtk_tree_path_new_from_indices(static_cast<gint>(i), -1);
                    gtk_tree_selection_select_path(sel, p);
                    // The chosen entry is shown, as a list box scrolls to its selection.
                    if (!multi) gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(g.inner), p, nullptr, FALSE, 0, 0);
                    gtk_tree_path_free(p);
                }
        }
    } else if (IsTreeViewClass(w.className)) {
        SyncTreeView(w, g);
    } else if (dynamic_cast<detail::ListViewState*>(w.control.get())) {
        // List views can change row by row; rebuild once the changes have settled.
        if (!g.controlDirty) {
            // Of many changes in a row only the first queues a call: a hundred rows added in one
            // go lead to one rebuild, which reads the state as it is then. SyncLater lowers the
            // flag again.
            g.controlDirty = true;
            g_idle_add(SyncLater, DataOf(w.handle));
        }
    } else if (auto* s = dynamic_cast<detail::ProgressState*>(w.control.get())) {
        // The bar takes a fraction: from 0 to 200 at position 50 it is 0.25. An empty or reversed
        // range shows an empty bar instead of dividing by zero.
        double span = static_cast<double>(s->high - s->low);
        if (widget && GTK_IS_PROGRESS_BAR(widget))
            gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(widget),
                                          span > 0 ? (s->pos - s->low) / span : 0.0);
    } else if (auto* s = dynamic_cast<detail::TrackBarState*>(w.control.get())) {
        if (widget && GTK_IS_RANGE(widget)) {
            // The range must have some length, so 5 to 5 becomes 5 to 6. It is set before the
            // value, because GTK forces a value into the range it has at that moment.
            gtk_range_set_range(GTK_RANGE(widget), s->low, std::max(s->low + 1, s->high));
            gtk_range_set_value(GTK_RANGE(widget), s->pos);
        }
    } else if (auto* s = dynamic_cast<detail::TabState*>(w.control.get())) {
        if (widget && GTK_IS_NOTEBOOK(widget)) {
            GtkNotebook* nb = GTK_NOTEBOOK(widget);
            // Pages are added or removed at the end until their number fits, and then every tab
            // gets its text, so a tab removed from the middle needs no special case.
            while (gtk_notebook_get_n_pages(nb) > static_cast<int>(s->tabs.size()))
                gtk_notebook_remove_page(nb, -1);
            while (gtk_notebook_get_n_pages(nb) < static_cast<int>(s->tabs.size())) {
                GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
                // A notebook refuses to switch to a page whose child is hidden, so even this empty
                // box has to be shown.
                gtk_widget_show(page);
                gtk_notebook_append_page(nb, page, nullptr);
            }
            for (size_t i = 0; i < s->tabs.size(); ++i)
                gtk_notebook_set_tab_label_text(nb, gtk_notebook_get_nth_page(nb, static_cast<gint>(i)),
                                                Utf8(s->tabs[i].text).c_str());
            // With no current tab the page is left alone, since GTK takes a negative number to
            // mean the last page.
            if (s->current >= 0) gtk_notebook_set_current_page(nb, s->current);
        }
    } else if (auto* s = dynamic_cast<detail::ToolState*>(w.control.get())) {
        for (const auto& tool : s->tools) {
            WindowHandle target =
                (tool.flags & TTF_IDISHWND) ? static_cast<WindowHandle>(tool.id) : tool.window;
            GtkWin* tg = Of(target);
            // The tooltip goes on the drawing area where the window has one, otherwise on its
            // widget. A tool whose window has neither is skipped.
            GtkWidget* tw = tg ? (tg->area ? tg->area : tg->widget) : nullptr;
            if (tw)
                gtk_widget_set_tooltip_text(tw, s->active && !tool.text.empty() ? Utf8(tool.text).c_str()
                                                                                : nullptr);
        }
    }
}

namespace {
// The face and size every template dialog's text is shown in (the style below).
constexpr const char* kDialogFont = "IPAPGothic, Noto Sans CJK JP, sans-serif 9";
} // namespace

Size DialogTextBaseUnits() {
    static Size units{0, 0};
    static bool measured = false;
    if (measured) return units;
    // Set before the measuring, so the work is done once and later calls return that first result,
    // which is 0 by 0 if there was no text context.
    measured = true;
    PangoContext* context = gdk_pango_context_get();
    if (!context) return units;
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* font = pango_font_description_from_string(kDialogFont);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", -1);
    int width = 0, height = 0;
    // A width of 338 for the 52 letters gives 338 / 26 = 13 and (13 + 1) / 2 = 7, the average of
    // 6.5 rounded up. The height is that of the whole line.
    pango_layout_get_pixel_size(layout, &width, &height);
    // As the system averages: half the width of 26 letters, rounded.
    units = {(width / 26 + 1) / 2, height};
    pango_font_description_free(font);
    g_object_unref(layout);
    g_object_unref(context);
    return units;
}

int32_t ListCellWidth(GtkWidget* view, bool inDialog, std::u16string_view text) {
    const std::string utf8 = Utf8(text);
    PangoLayout* layout = nullptr;
    // An existing view measures with the font it really shows. Without one, the width is worked
    // out from the font the view would have, that of the dialogs or the plain sans-serif.
    if (view) {
        layout = gtk_widget_create_pango_layout(view, utf8.c_str());
    } else {
        PangoContext* context = gdk_pango_context_get();
        if (!context) return 0;
        layout = pango_layout_new(context);
        // The layout holds its own reference to the context, so this one can go at once.
        g_object_unref(context);
        PangoFontDescription* font =
            pango_font_description_from_string(inDialog ? kDialogFont : "sans-serif");
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
        pango_layout_set_text(layout, utf8.c_str(), -1);
    }
    int width = 0;
    pango_layout_get_pixel_size(layout, &width, nullptr);
    g_object_unref(layout);
    // A cell gives its text the renderer's padding (2 each side) inside the view's separator and the
    // grid line between columns.
    gint separator = 4, grid = 1;
    // The theme's values replace the two above if there is a view to ask; otherwise those stand.
    if (view)
        gtk_widget_style_get(view, "horizontal-separator", &separator, "grid-line-width", &grid, nullptr);
    // A text 50 pixels wide in a view with a separator of 4 and a grid line of 1 needs 50 + 4 + 4
    // + 1 = 59.
    return width + 2 * 2 + separator + grid;
}

void ApplyDialogStyle(GtkWidget* toplevel, const detail::Window& w) {
    // Template controls are laid out for a small dialog font; the widgets get that font and little padding.
    static GtkCssProvider* provider = nullptr;
    // The style sheet is built at the first dialog and registered for the whole screen. Its rules
    // all begin with the dialog class, so other windows keep the theme's look.
    if (!provider) {
        provider = gtk_css_provider_new();
        const char* css =
            ".rekta-dialog, .rekta-dialog * { font-family: \"IPAPGothic\", \"Noto Sans CJK JP\", sans-serif; "
            "font-size: 9pt; }"
            // A button's text has the few pixels of margin a system button gives it, so that a label as
            // wide as its button (two characters in 20 units) is not cut.
            ".rekta-dialog button { padding: 0px 2px; min-height: 0px; min-width: 0px; }"
            ".rekta-dialog button.rekta-spin { padding: 0px; }"
            ".rekta-dialog entry { padding: 0px 3px; min-height: 0px; }"
            ".rekta-dialog combobox button, .rekta-dialog combobox entry { padding: 0px 3px; min-height: "
            "0px; }"
            ".rekta-dialog checkbutton, .rekta-dialog radiobutton { padding: 0px; min-height: 0px; }"
            // The system's check and radio marks are 13 pixels with 3 to the text; the theme's larger
            // ones took the end of labels sized for that.
            ".rekta-dialog checkbutton check, .rekta-dialog radiobutton radio { min-width: 11px; min-height: "
            "11px; margin: 0px 3px 0px 0px; padding: 0px; }"
            ".rekta-dialog progressbar trough, .rekta-dialog progressbar progress { min-height: 8px; }"
            ".rekta-dialog scale { padding: 0px; min-height: 0px; }"
            ".rekta-dialog notebook tab { padding: 2px 6px; min-height: 0px; }";
        gtk_css_provider_load_from_data(provider, css, -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    // This is the step done for each dialog: the class on the top-level widget brings the rules to
    // it and to the widgets inside it, including those added later.
    gtk_style_context_add_class(gtk_widget_get_style_context(toplevel), "rekta-dialog");
    (void)w;
}

} // namespace platform::ui::gtk
