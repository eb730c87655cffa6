#include "app/window/placement.hpp"

#include <algorithm>
#include <cmath>

namespace keldora::placement {
namespace {

constexpr int side_margin = 8;
constexpr int panel_gap = 4;

/// Where the room is too small, the beginning stays in view.
int keep_inside(int position, int length, int room_start, int room_length, int margin)
{
    return std::max(room_start + margin, std::min(position, room_start + room_length - length - margin));
}

} // namespace

Point popover(Point click, Area work_area)
{
    const auto [width, height] = popover_size;
    const bool above = click.y > work_area.y + work_area.height / 2;
    const int top = above ? click.y - panel_gap - height : click.y + panel_gap;
    return {keep_inside(click.x - width / 2, width, work_area.x, work_area.width, side_margin),
            keep_inside(top, height, work_area.y, work_area.height, panel_gap)};
}

Size island_size(double width, double height)
{
    return {static_cast<int>(std::ceil(std::clamp(width, 40.0, 600.0))),
            static_cast<int>(std::ceil(std::clamp(height, 20.0, 400.0)))};
}

Point island(Size size, Area screen)
{
    return {screen.x + (screen.width - size.width) / 2, screen.y};
}

} // namespace keldora::placement
