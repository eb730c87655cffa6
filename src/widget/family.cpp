#include "widget/family.hpp"

#include <algorithm>
#include <cmath>

namespace keldora::widget {
namespace {

/// Larger text than this would leave the names a word or two.
constexpr double most_text_scale = 2;

} // namespace

Size size_of(Family family, double scale)
{
    const auto [width, height] = size_of(family);
    return {static_cast<int>(std::lround(width * scale)), static_cast<int>(std::lround(height * scale))};
}

double widget_scale(Family family, double text_scale, Size room)
{
    const double asked = text_scale > 0 ? std::min(text_scale, most_text_scale) : 1;
    if (asked <= 1 || room.width <= 0 || room.height <= 0)
        return asked;
    const auto [width, height] = size_of(family);
    const double fits = std::min(1.0 * room.width / width, 1.0 * room.height / height);
    // A screen that is too small even for the usual size gets that all the same.
    return std::max(1.0, std::min(asked, fits));
}

} // namespace keldora::widget
