#include "app/window/window_fit.hpp"

#include <algorithm>
#include <cmath>

namespace keldora {
namespace {

constexpr WindowSize usual_size{1384, 844};
constexpr WindowSize layout_minimum{1280, 800};
/// Where the toolbar and the rows have given way as far as they can, in the pages' own pixels.
constexpr WindowSize narrowest_layout{1024, 640};

} // namespace

WindowFit WindowFit::within(WindowSize room, std::optional<WindowSize> wanted, double text_scale)
{
    // Larger text takes room of its own: the pages may grow that much, and give way down to their narrowest.
    // Where even that doesn't fit, the zoom takes back some of the text's growth rather than cut the pages.
    const double scale = std::max(1.0, text_scale);
    const WindowSize needed{std::max(narrowest_layout.width * scale, layout_minimum.width),
                            std::max(narrowest_layout.height * scale, layout_minimum.height)};
    const auto size = wanted.value_or(WindowSize{usual_size.width * scale, usual_size.height * scale});
    const double zoom = std::min({1.0, room.width / needed.width, room.height / needed.height});
    const WindowSize minimum{std::round(needed.width * zoom), std::round(needed.height * zoom)};
    return {
        .size = {std::max(minimum.width, std::min(size.width, room.width)),
                 std::max(minimum.height, std::min(size.height, room.height))},
        .minimum = minimum,
        .zoom = zoom,
    };
}

} // namespace keldora
