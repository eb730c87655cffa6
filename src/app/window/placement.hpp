#pragma once

/// Where the popover and the island go on the screen. Everything is in points.

namespace keldora::app::placement {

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

/// The popover's layout, in its page's own pixels.
inline constexpr Size popover_size{340, 392};

/// How many times its usual size the popover is drawn on a screen with that free part, for the desktop's
/// Large Text factor.
[[nodiscard]] double popover_scale(double text_scale, Area work_area);

/// `size` drawn `scale` times as large, in whole points.
[[nodiscard]] Size scaled(Size size, double scale);

/// The popover's corner for a click on the tray icon: centred under the click, or above it when the
/// panel is at the bottom, and inside the part of that screen that panels leave free.
[[nodiscard]] Point popover(Point click, Area work_area, Size size = popover_size);

/// What the island's page asks for, within reason, in the page's own pixels.
[[nodiscard]] Size island_size(double width, double height);

/// The island's card at its widest and tallest, in its page's own pixels.
inline constexpr Size largest_island{480, 400};

/// How many times its usual size the island is drawn on that screen, for the desktop's Large Text factor,
/// with a card of that size in its page's own pixels.
[[nodiscard]] double island_scale(double text_scale, Area screen, Size card = largest_island);

/// The island's corner: it hangs from the middle of the screen's top edge, over any panel.
[[nodiscard]] Point island(Size size, Area screen);

} // namespace keldora::app::placement
