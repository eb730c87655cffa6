#pragma once

#include "engine/window_size.hpp"

#include <optional>

namespace keldora {

/// How the main window makes do with the screen that it is on.
struct WindowFit {
    WindowSize size;
    WindowSize minimum;
    /// Below 1 on a screen that is smaller than the pages' layout needs.
    double zoom = 1;

    /// `room` is what the desktop leaves for a window's content. `text_scale` is the desktop's Large Text
    /// factor, by which the webview enlarges the pages on top of `zoom`.
    [[nodiscard]] static WindowFit within(WindowSize room, std::optional<WindowSize> wanted, double text_scale = 1);

    bool operator==(const WindowFit&) const = default;
};

} // namespace keldora
