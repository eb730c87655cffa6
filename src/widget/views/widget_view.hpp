#pragma once

#include "widget/family.hpp"
#include "widget/provider.hpp"
#include "widget/views/canvas.hpp"

namespace keldora::widget {

/// Draws the whole widget, and gives its parts, in the window's pixels, in the order in which they are read.
std::vector<Element> draw_widget(cairo_t* cairo, const Entry& entry, Family family, const Look& look);

} // namespace keldora::widget
