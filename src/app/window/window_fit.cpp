#include "app/window/window_fit.hpp"

#include "app/window/shown_scale.hpp"

#include <algorithm>
#include <cmath>

namespace keldora {
namespace {

constexpr WindowSize usual_size{1384, 844};
constexpr WindowSize layout_minimum{1280, 800};
/// Where the toolbar and the rows have given way as far as they can, in the pages' own pixels.
constexpr WindowSize narrowest_layout{1024, 640};

/// What the pages' layout needs of their own pixels at that text size.
WindowSize layout_need(double text_scale)
{
    // Larger text takes room of its own: the pages may give way down to their narrowest.
    const double scale = std::max(1.0, text_scale);
    return {std::max(narrowest_layout.width, layout_minimum.width / scale),
            std::max(narrowest_layout.height, layout_minimum.height / scale)};
}

/// The largest scale at which the layout still fits.
double most_scale(WindowSize room, double text_scale)
{
    const auto need = layout_need(text_scale);
    return std::min(room.width / need.width, room.height / need.height);
}

} // namespace

WindowFit WindowFit::within(WindowSize room, std::optional<WindowSize> wanted, double text_scale)
{
    // Where the layout doesn't fit, the zoom takes back some of the text's growth rather than cut the pages.
    const double scale = text_scale > 0 ? text_scale : 1;
    const double shown = shown_scale(scale, most_scale(room, scale), most_scale(room, 1));
    const double zoom = shown / scale;
    // Text smaller than usual keeps the usual window.
    const double grown = std::max(1.0, scale);
    const auto need = layout_need(scale);
    const WindowSize minimum{std::round(need.width * grown * zoom), std::round(need.height * grown * zoom)};
    const auto size = wanted.value_or(WindowSize{usual_size.width * grown, usual_size.height * grown});
    return {
        .size = {std::max(minimum.width, std::min(size.width, room.width)),
                 std::max(minimum.height, std::min(size.height, room.height))},
        .minimum = minimum,
        .zoom = zoom,
    };
}

} // namespace keldora
