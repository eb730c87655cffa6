#pragma once

#include <gtk/gtk.h>

namespace keldora::desktop {

/// Shows a window, raises it and gives it the keyboard, also when what asked for that was a click
/// in another program: on the tray, a notification or a link.
void bring_forward(GtkWindow* window);

} // namespace keldora::desktop
