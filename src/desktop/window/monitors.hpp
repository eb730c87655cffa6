#pragma once

/// The screens that windows are placed on, in the terms of `placement`.

#include "app/window/placement.hpp"

#include <gdkmm/monitor.h>

namespace keldora::desktop {

/// None while every monitor is switched off.
[[nodiscard]] Glib::RefPtr<Gdk::Monitor> primary_monitor();

[[nodiscard]] placement::Area whole_area(const Gdk::Monitor& monitor);
/// What the panels leave free.
[[nodiscard]] placement::Area work_area(const Gdk::Monitor& monitor);

} // namespace keldora::desktop
