#pragma once

#include <span>
#include <string>
#include <vector>

namespace keldora::app {

/// What the command line asks for.
struct Flags {
    bool mcp = false;    ///< Be the assistants' bridge instead of the application.
    bool demo = false;   ///< Sample data in memory, on a clock that stands still.
    bool hidden = false; ///< Start without showing the window.

    // Only the demo acts on these three.
    bool island = false;
    bool found = false;
    bool popover = false;

    std::vector<std::string> links; ///< The `keldora://` links to follow.

    /// A switch counts only when spelled exactly. Whatever else there is, is ignored.
    [[nodiscard]] static Flags parse(std::span<const std::string> arguments);

    bool operator==(const Flags&) const = default;
};

} // namespace keldora::app
