#pragma once

#include "widget/provider.hpp"
#include "widget/views/canvas.hpp"

namespace keldora::widget {

/// A strip of fourteen days from yesterday on, with a card for each of the first four charges in them.
void draw_mini_timeline(Canvas& canvas, const Entry& entry, const Rect& area);

} // namespace keldora::widget
