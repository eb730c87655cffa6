/*
 * Asks GDK afresh on each call for the monitors' rectangles and the text resolution, and hands
 * them on as plain values.
 */
#include "desktop/window/monitors.hpp"

#include <gdkmm/display.h>
#include <gdkmm/screen.h>

namespace keldora::desktop {
namespace {

app::placement::Area area_of(const Gdk::Rectangle& rectangle)
{
    return {rectangle.get_x(), rectangle.get_y(), rectangle.get_width(), rectangle.get_height()};
}

} // namespace

Glib::RefPtr<Gdk::Monitor> primary_monitor()
{
    const auto display = Gdk::Display::get_default();
    const auto primary = display->get_primary_monitor();
    // A desktop may name no primary monitor, and then the first one stands in; with no monitors at
    // all, that is null too.
    return primary ? primary : display->get_monitor(0);
}

app::placement::Area whole_area(const Gdk::Monitor& monitor)
{
    Gdk::Rectangle rectangle;
    monitor.get_geometry(rectangle);
    return area_of(rectangle);
}

app::placement::Area work_area(const Gdk::Monitor& monitor)
{
    Gdk::Rectangle rectangle;
    monitor.get_workarea(rectangle);
    return area_of(rectangle);
}

double text_scale()
{
    constexpr double usual_resolution = 96;
    const auto screen = Gdk::Screen::get_default();
    // GDK gives -1 where none is set, and a missing screen is treated alike. A resolution of 120
    // gives 1.25.
    const double resolution = screen ? screen->get_resolution() : -1;
    // A desktop that sets no resolution gets the usual one.
    return resolution > 0 ? resolution / usual_resolution : 1;
}

} // namespace keldora::desktop
