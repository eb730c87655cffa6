#pragma once

#include "desktop/window/floating_window.hpp"

#include <chrono>
#include <optional>

namespace keldora::desktop {

/// The panel that opens at the tray icon. Its window is made at the first click and then only hidden,
/// so that it is there at once the next time. Main thread only.
class Popover {
public:
    explicit Popover(PageHost& pages) : pages_{pages} {}

    /// `click` is in the screen's pixels. Without one it opens in the top right corner.
    void toggle(std::optional<app::placement::Point> click);
    void hide();

private:
    FloatingWindow& window();
    void place(std::optional<app::placement::Point> click);

    PageHost& pages_;
    std::optional<std::chrono::steady_clock::time_point> hidden_at_; ///< When it last lost the focus.
    std::optional<FloatingWindow> window_;
};

} // namespace keldora::desktop
