// The GTK file chooser a common dialog has open (the last visible one), for the tests that drive it on a
// display; null when none is shown.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "desktop_input.h"

namespace test_support {

inline GtkWidget* FindFileChooser() {
    GtkWidget* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
            found = GTK_WIDGET(l->data);
    g_list_free(all);
    return found;
}

// The text of the field that has the chooser's keyboard (its location, once Ctrl+L or a typed "/" has
// opened it), or "" when that is no text field.
inline std::string ChooserTypedText(GtkWidget* chooser) {
    GtkWidget* focus =
        chooser && GTK_IS_WINDOW(chooser) ? gtk_window_get_focus(GTK_WINDOW(chooser)) : nullptr;
    return focus && GTK_IS_ENTRY(focus) ? gtk_entry_get_text(GTK_ENTRY(focus)) : "";
}

// The name of the filter the chooser shows its files by, or "".
inline std::string ChooserFilterName(GtkWidget* chooser) {
    GtkFileFilter* f = chooser ? gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(chooser)) : nullptr;
    const char* name = f ? gtk_file_filter_get_name(f) : nullptr;
    return name ? name : "";
}

// The chooser's own drop-down list of its filters (the one with an entry of this filter's name), or null.
inline GtkWidget* ChooserFilterList(GtkWidget* chooser, const std::string& filterName) {
    return WidgetWhere(chooser, [&](GtkWidget* w) {
        GtkTreeModel* model = GTK_IS_COMBO_BOX(w) ? gtk_combo_box_get_model(GTK_COMBO_BOX(w)) : nullptr;
        if (!model || gtk_tree_model_get_n_columns(model) < 1 ||
            gtk_tree_model_get_column_type(model, 0) != G_TYPE_STRING)
            return false;
        bool found = false;
        GtkTreeIter it;
        for (bool more = gtk_tree_model_get_iter_first(model, &it); more && !found;
             more = gtk_tree_model_iter_next(model, &it)) {
            gchar* text = nullptr;
            gtk_tree_model_get(model, &it, 0, &text, -1);
            found = text && filterName == text;
            g_free(text);
        }
        return found;
    });
}

} // namespace test_support
