#include "app/window/window_fit.hpp"

#include <algorithm>
#include <cmath>

namespace keldora {
namespace {

constexpr WindowSize usual_size{1384, 844};
constexpr WindowSize layout_minimum{1280, 800};

} // namespace

WindowFit WindowFit::within(WindowSize room, std::optional<WindowSize> wanted)
{
    const auto size = wanted.value_or(usual_size);
    const double zoom = std::min({1.0, room.width / layout_minimum.width, room.height / layout_minimum.height});
    const WindowSize minimum{std::round(layout_minimum.width * zoom), std::round(layout_minimum.height * zoom)};
    return {
        .size = {std::max(minimum.width, std::min(size.width, room.width)),
                 std::max(minimum.height, std::min(size.height, room.height))},
        .minimum = minimum,
        .zoom = zoom,
    };
}

} // namespace keldora
