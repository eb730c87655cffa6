#pragma once

#include "engine/window_size.hpp"

#include <optional>

namespace keldora::app {

/// How the main window makes do with the screen that it is on.
struct WindowFit {
    engine::WindowSize size;
    engine::WindowSize minimum;
    /// Below 1 only where the desktop asks for more than `most_text_scale`.
    double zoom = 1;

    /// Larger text than this would leave too few words on a line to read.
    static constexpr double most_text_scale = 2;

    /// `room` is what the desktop leaves for a window's content. `text_scale` is the desktop's Large Text
    /// factor, by which the webview enlarges the pages on top of `zoom`. On a screen smaller than the
    /// pages' layout needs, the window fills the room and the pages scroll.
    [[nodiscard]] static WindowFit within(engine::WindowSize room, std::optional<engine::WindowSize> wanted,
                                          double text_scale = 1);

    bool operator==(const WindowFit&) const = default;
};

} // namespace keldora::app
