// A drag source for the drop tests: uri_drag_source X Y PATH... shows a small window at X, Y (screen)
// from which a drag with the first button offers the paths as a text/uri-list, as a file manager does.
// It prints "ready" once shown and ends when the drop is done or after a minute.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_uris;

void OnDragDataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer) {
    std::vector<gchar*> list;
    for (std::string& u : g_uris)
        list.push_back(u.data());
    list.push_back(nullptr);
    gtk_selection_data_set_uris(data, list.data());
}

void OnDragEnd(GtkWidget*, GdkDragContext*, gpointer) {
    std::printf("dropped\n");
    std::fflush(stdout);
    g_timeout_add(
        300,
        [](gpointer) -> gboolean {
            gtk_main_quit();
            return FALSE;
        },
        nullptr);
}

gboolean OnMapped(GtkWidget*, GdkEvent*, gpointer) {
    std::printf("ready\n");
    std::fflush(stdout);
    return FALSE;
}

} // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: uri_drag_source X Y PATH...\n");
        return 2;
    }
    for (int i = 3; i < argc; ++i) {
        gchar* uri = g_filename_to_uri(argv[i], nullptr, nullptr);
        if (uri) g_uris.push_back(uri);
        g_free(uri);
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "drag source");
    gtk_window_set_default_size(GTK_WINDOW(window), 160, 100);
    gtk_window_move(GTK_WINDOW(window), std::atoi(argv[1]), std::atoi(argv[2]));
    gtk_window_set_focus_on_map(GTK_WINDOW(window), FALSE);
    GtkWidget* box = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(box), gtk_label_new("files"));
    gtk_container_add(GTK_CONTAINER(window), box);
    static const GtkTargetEntry kTargets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
    gtk_drag_source_set(box, GDK_BUTTON1_MASK, kTargets, 1, GDK_ACTION_COPY);
    g_signal_connect(box, "drag-data-get", G_CALLBACK(OnDragDataGet), nullptr);
    g_signal_connect(box, "drag-end", G_CALLBACK(OnDragEnd), nullptr);
    g_signal_connect(window, "map-event", G_CALLBACK(OnMapped), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    g_timeout_add_seconds(
        60,
        [](gpointer) -> gboolean {
            gtk_main_quit();
            return FALSE;
        },
        nullptr);
    gtk_main();
    return 0;
}
