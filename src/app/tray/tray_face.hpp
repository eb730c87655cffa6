#pragma once

#include "engine/ui_state.hpp"

#include <string>

namespace keldora::app {

/// What the tray icon shows.
struct TrayFace {
    bool urgent = false;
    std::string title; ///< The countdown: "today", "3d", or nothing.
    std::string tooltip = "Keldora";
    bool visible = true;

    bool operator==(const TrayFace&) const = default;
};

namespace tray {

/// Counts down to the end of the next trial. Subscriptions never count.
[[nodiscard]] TrayFace face(const engine::UiState& state);

} // namespace tray
} // namespace keldora::app
