#include "desktop/window/monitors.hpp"

#include <gdkmm/display.h>

namespace keldora::desktop {
namespace {

placement::Area area_of(const Gdk::Rectangle& rectangle)
{
    return {rectangle.get_x(), rectangle.get_y(), rectangle.get_width(), rectangle.get_height()};
}

} // namespace

Glib::RefPtr<Gdk::Monitor> primary_monitor()
{
    const auto display = Gdk::Display::get_default();
    const auto primary = display->get_primary_monitor();
    return primary ? primary : display->get_monitor(0);
}

placement::Area whole_area(const Gdk::Monitor& monitor)
{
    Gdk::Rectangle rectangle;
    monitor.get_geometry(rectangle);
    return area_of(rectangle);
}

placement::Area work_area(const Gdk::Monitor& monitor)
{
    Gdk::Rectangle rectangle;
    monitor.get_workarea(rectangle);
    return area_of(rectangle);
}

} // namespace keldora::desktop
