#include "app/window/placement.hpp"

#include "app/window/shown_scale.hpp"

#include <algorithm>
#include <cmath>

namespace keldora::app::placement {
namespace {

constexpr int side_margin = 8;
constexpr int panel_gap = 4;

/// Where the room is too small, the beginning stays in view.
int keep_inside(int position, int length, int room_start, int room_length, int margin)
{
    return std::max(room_start + margin, std::min(position, room_start + room_length - length - margin));
}

} // namespace

double popover_scale(double text_scale, Area work_area)
{
    const double most = std::min(static_cast<double>(work_area.width - 2 * side_margin) / popover_size.width,
                                 static_cast<double>(work_area.height - 2 * panel_gap) / popover_size.height);
    return shown_scale(text_scale, most);
}

Size scaled(Size size, double scale)
{
    return {static_cast<int>(std::lround(size.width * scale)), static_cast<int>(std::lround(size.height * scale))};
}

Point popover(Point click, Area work_area, Size size)
{
    const auto [width, height] = size;
    const bool above = click.y > work_area.y + work_area.height / 2;
    const int top = above ? click.y - panel_gap - height : click.y + panel_gap;
    return {keep_inside(click.x - width / 2, width, work_area.x, work_area.width, side_margin),
            keep_inside(top, height, work_area.y, work_area.height, panel_gap)};
}

Size island_size(double width, double height)
{
    return {static_cast<int>(std::ceil(std::clamp(width, 40.0, 600.0))),
            static_cast<int>(std::ceil(std::clamp(height, 20.0, 1.0 * largest_island.height)))};
}

double island_scale(double text_scale, Area screen, Size card)
{
    // The card hangs over whatever is at the top of the screen, and stays on it. Measured by the card that
    // it shows, a short one takes the size asked for on a screen where the tallest could not.
    const auto [width, height] = island_size(card.width, card.height);
    const double most =
        std::min(static_cast<double>(screen.width) / width, static_cast<double>(screen.height) / height);
    return shown_scale(text_scale, most);
}

Point island(Size size, Area screen)
{
    return {screen.x + (screen.width - size.width) / 2, screen.y};
}

} // namespace keldora::app::placement
