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
    // One that the user has set stays.
    if (!has_graphics_processor())
        g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", false);
}

} // namespace keldora::desktop
