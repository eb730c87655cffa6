#pragma once

/// What a coming charge is drawn with, in every size.

#include "widget/provider.hpp"
#include "widget/views/canvas.hpp"

namespace keldora::widget {

inline constexpr double bar_width = 3;

/// A capsule in the colour of the charge's urgency, at the left of the area and centred in its height.
void draw_bar(Canvas& canvas, const Charge& charge, const Rect& area, double height);

/// `calm`, unless the charge is urgent.
[[nodiscard]] Token countdown_colour(const Charge& charge, const Token& calm);

[[nodiscard]] Text service_name(const Charge& charge, double size);

/// A link to the trial, read out with its days and its price.
[[nodiscard]] Element element_for(const Charge& charge, const Rect& area);

} // namespace keldora::widget
