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

} // namespace keldora::widget
