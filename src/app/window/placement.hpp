#pragma once

/// Where the popover and the island go on the screen. Everything is in points.

namespace keldora::placement {

struct Point {
    int x = 0;
    int y = 0;

    bool operator==(const Point&) const = default;
};

struct Size {
    int width = 0;
    int height = 0;

    bool operator==(const Size&) const = default;
};

struct Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

inline constexpr Size popover_size{340, 392};

/// The popover's corner for a click on the tray icon: centred under the click, or above it when the
/// panel is at the bottom, and inside the part of that screen that panels leave free.
[[nodiscard]] Point popover(Point click, Area work_area);

/// What the island's page asks for, within reason.
[[nodiscard]] Size island_size(double width, double height);

/// The island's corner: it hangs from the middle of the screen's top edge, over any panel.
[[nodiscard]] Point island(Size size, Area screen);

} // namespace keldora::placement
