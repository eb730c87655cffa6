// What a file manager is to a drop: a small window, called "File", out of which one file can be dragged.

#include <gtk/gtk.h>

namespace {

void give_address(GtkWidget*, GdkDragContext*, GtkSelectionData* wanted, guint, guint, char* address)
{
    char* addresses[] = {address, nullptr};
    gtk_selection_data_set_uris(wanted, addresses);
}

} // namespace

int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    GtkWidget* const window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "File");
    gtk_window_set_keep_above(GTK_WINDOW(window), true);
    gtk_window_move(GTK_WINDOW(window), 0, 0);

    gtk_drag_source_set(window, GDK_BUTTON1_MASK, nullptr, 0, GDK_ACTION_COPY);
    gtk_drag_source_add_uri_targets(window);
    g_signal_connect(window, "drag-data-get", G_CALLBACK(give_address), g_filename_to_uri(argv[1], nullptr, nullptr));
    gtk_widget_show(window);
    gtk_main();
}
