#pragma once

/// The screens that windows are placed on, in the terms of `placement`.

#include "app/window/placement.hpp"

#include <gdkmm/monitor.h>

namespace keldora::desktop {

/// None while every monitor is switched off.
[[nodiscard]] Glib::RefPtr<Gdk::Monitor> primary_monitor();

[[nodiscard]] app::placement::Area whole_area(const Gdk::Monitor& monitor);
/// What the panels leave free.
[[nodiscard]] app::placement::Area work_area(const Gdk::Monitor& monitor);

/// The desktop's Large Text factor, which the webviews enlarge the pages by: 1 for the usual 96 dots an inch.
[[nodiscard]] double text_scale();

} // namespace keldora::desktop
