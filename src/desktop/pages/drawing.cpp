#include "desktop/pages/drawing.hpp"

#include <glib.h>

#include <filesystem>

namespace keldora::desktop {

bool has_graphics_processor()
{
    std::error_code ignored;
    for (const auto& device : std::filesystem::directory_iterator{"/dev/dri", ignored})
        if (device.path().filename().native().starts_with("renderD"))
            return true;
    return std::filesystem::exists("/dev/nvidiactl", ignored) || std::filesystem::exists("/dev/dxg", ignored);
}

void choose_drawing()
{
    if (has_graphics_processor())
        return;
    // What the user has set stays.
    g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", false);
    // Nothing then draws with OpenGL in this process, and GTK would start its software driver to choose visuals.
    g_setenv("GDK_GL", "disable", false);
}

} // namespace keldora::desktop
