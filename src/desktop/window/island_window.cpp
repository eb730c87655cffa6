#include "desktop/window/island_window.hpp"

#include "app/app.hpp"
#include "app/island/island.hpp"
#include "desktop/window/monitors.hpp"

namespace keldora::desktop {
namespace {

constexpr app::placement::Size first_size{480, 200};
constexpr FloatingWindow::Corners corners{.bottom = 38};

/// How large a card of that size is drawn on the screen that it hangs from.
double scale_on(const Glib::RefPtr<Gdk::Monitor>& monitor, app::placement::Size card)
{
    return monitor ? app::placement::island_scale(desktop::text_scale(), desktop::whole_area(*monitor.get()), card) : 1;
}

} // namespace

IslandWindow::IslandWindow(app::App& app, app::Island& island, PageHost& pages) : app_{app}, pages_{pages}
{
    island.changed.add(
        [this](const app::IslandPayload& payload) { app_.shell.post([this, payload] { follow(payload); }); });
    island.fitted.add([this](app::placement::Size size) { fit(size); });
}

void IslandWindow::follow(const app::IslandPayload& payload)
{
    if (payload.empty()) {
        window_.reset();
    } else if (window_) {
        app_.shell.emit_to(app::Page::island, "island", payload);
    } else {
        // A new page asks for the payload, and the window stays hidden until the page has measured it.
        window_.emplace(pages_, app::Page::island, "Keldora reminder", first_size,
                        scale_on(desktop::primary_monitor(), first_size), corners);
        window_->set_accept_focus(false);
        window_->set_focus_on_map(false);
        // A window manager keeps any other kind of window clear of the panels.
        window_->set_type_hint(Gdk::WINDOW_TYPE_HINT_DOCK);
    }
}

void IslandWindow::fit(app::placement::Size size)
{
    if (!window_)
        return;
    const auto monitor = desktop::primary_monitor();
    const double scale = scale_on(monitor, size);
    window_->set_size(size, scale);
    if (monitor) {
        const auto [x, y] =
            app::placement::island(app::placement::scaled(size, scale), desktop::whole_area(*monitor.get()));
        window_->move(x, y);
    }
    window_->show();
    window_->get_window()->raise();
}

} // namespace keldora::desktop
