// The GTK file chooser a common dialog has open (the last visible one), for the tests that drive it on a
// display; null when none is shown.
#pragma once

#include <gtk/gtk.h>

#include <string>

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

} // namespace test_support
