#include "desktop/window/focus.hpp"

// Kept to this file, since Xlib defines macros with names such as Status and None.
#include <gdk/gdkx.h>

namespace keldora::desktop {

void bring_forward(GtkWindow* window)
{
    gtk_widget_realize(GTK_WIDGET(window));
    gtk_window_deiconify(window);

    // With the time of our own last event, a window manager would take this for stealing the focus.
    GdkWindow* const native = gtk_widget_get_window(GTK_WIDGET(window));
    gtk_window_present_with_time(window,
                                 GDK_IS_X11_WINDOW(native) ? gdk_x11_get_server_time(native) : GDK_CURRENT_TIME);
}

} // namespace keldora::desktop
