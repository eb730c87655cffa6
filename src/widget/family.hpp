#pragma once

#include "base/names.hpp"

namespace keldora::widget {

enum class Family { small, medium, large };

constexpr Names<3> names(Family)
{
    return {"small", "medium", "large"};
}

/// In points, like every length of the widget: a scaled display has several pixels for each.
struct Size {
    int width;
    int height;
};

[[nodiscard]] constexpr Size size_of(Family family)
{
    return {family == Family::small ? 170 : 364, family == Family::large ? 382 : 170};
}

/// In pixels of the window, with every length `scale` times as long.
[[nodiscard]] Size size_of(Family family, double scale);

/// How many times its usual size the widget is drawn for the desktop's Large Text factor, on a screen
/// with that free room: as asked, up to twice the size, and smaller only where the screen can't hold it.
[[nodiscard]] double widget_scale(Family family, double text_scale, Size room);

} // namespace keldora::widget
