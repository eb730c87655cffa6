#include "desktop/tray/popover.hpp"

#include "desktop/window/focus.hpp"
#include "desktop/window/monitors.hpp"

#include <gdkmm/display.h>

#include <utility>

namespace keldora::desktop {
namespace {

using std::chrono::steady_clock;

/// A click on the icon takes the focus from the popover before it arrives here, and must not open again
/// what it has just closed.
constexpr std::chrono::milliseconds same_click{250};

constexpr FloatingWindow::Corners corners{14, 14};

} // namespace

void Popover::toggle(std::optional<app::placement::Point> click)
{
    const auto hidden_at = std::exchange(hidden_at_, std::nullopt);
    if (window().get_visible() || (hidden_at && steady_clock::now() - *hidden_at < same_click)) {
        hide();
        return;
    }
    place(click);
    // Showing alone does not get a window of this kind the keyboard.
    window().show();
    desktop::bring_forward(window().gobj());
}

void Popover::hide()
{
    if (window_)
        window_->hide();
}

FloatingWindow& Popover::window()
{
    if (window_)
        return *window_;

    FloatingWindow& made =
        window_.emplace(pages_, app::Page::popover, "Keldora", app::placement::popover_size, 1, corners);
    made.set_role("popover");
    made.set_type_hint(Gdk::WINDOW_TYPE_HINT_UTILITY);
    made.get_child()->grab_focus();
    made.signal_focus_out_event().connect_notify([this, &made](GdkEventFocus*) {
        if (made.get_visible()) {
            hidden_at_ = steady_clock::now();
            made.hide();
        }
    });
    return made;
}

void Popover::place(std::optional<app::placement::Point> click)
{
    auto monitor = desktop::primary_monitor();
    if (!monitor)
        return;

    if (click) {
        const int scale = monitor->get_scale_factor();
        click = {click->x / scale, click->y / scale};
        monitor = monitor->get_display()->get_monitor_at_point(click->x, click->y);
    }
    const auto room = desktop::work_area(*monitor.get());
    // Large Text may have changed since it was last shown, or the screen may be another.
    const double scale = app::placement::popover_scale(desktop::text_scale(), room);
    window().set_size(app::placement::popover_size, scale);
    const auto [x, y] = app::placement::popover(click.value_or(app::placement::Point{room.x + room.width, room.y}),
                                                room, app::placement::scaled(app::placement::popover_size, scale));
    window().move(x, y);
}

} // namespace keldora::desktop
