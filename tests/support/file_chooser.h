// The GTK file chooser a common dialog has open (the last visible one), for the tests that drive it on a
// display; null when none is shown.
#pragma once

#include <gtk/gtk.h>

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

} // namespace test_support
