#include "app/window/window_fit.hpp"

#include <algorithm>
#include <cmath>

namespace keldora::app {
namespace {

constexpr engine::WindowSize usual_size{1384, 844};
constexpr engine::WindowSize layout_minimum{1280, 800};
/// Where the toolbar and the rows have given way as far as they can, in the pages' own pixels.
constexpr engine::WindowSize narrowest_layout{1024, 640};

/// What the pages' layout needs of their own pixels at that text size.
engine::WindowSize layout_need(double shown)
{
    // Larger text takes room of its own: the pages may give way down to their narrowest.
    const double scale = std::max(1.0, shown);
    return {std::max(narrowest_layout.width, layout_minimum.width / scale),
            std::max(narrowest_layout.height, layout_minimum.height / scale)};
}

} // namespace

WindowFit WindowFit::within(engine::WindowSize room, std::optional<engine::WindowSize> wanted, double text_scale)
{
    // The text keeps the size asked for on any screen; where the layout doesn't fit, the pages scroll.
    const double scale = text_scale > 0 ? text_scale : 1;
    const double shown = std::min(scale, most_text_scale);
    // Text smaller than usual keeps the usual window.
    const double grown = std::max(1.0, shown);
    const auto need = layout_need(shown);
    const engine::WindowSize minimum{std::min(room.width, std::round(need.width * grown)),
                                     std::min(room.height, std::round(need.height * grown))};
    const auto size = wanted.value_or(engine::WindowSize{usual_size.width * grown, usual_size.height * grown});
    return {
        .size = {std::max(minimum.width, std::min(size.width, room.width)),
                 std::max(minimum.height, std::min(size.height, room.height))},
        .minimum = minimum,
        .zoom = shown / scale,
    };
}

} // namespace keldora::app
