/*
 * Feeds the tray icon and the popover from the application's events. Each refresh makes a face
 * that the shell posts to `show`, which keeps it even while there is no icon, so that `build`, run
 * at the first paint, starts the icon with the face shown last. Clicks go on to the popover, and
 * menu entries to the shell or the routes.
 */
#include "desktop/tray/tray.hpp"

#include "app/app.hpp"
#include "base/log.hpp"

namespace keldora::desktop {

Tray::Tray(app::App& app, PageHost& pages, GDBusConnection* bus) : app_{app}, popover_{pages}
{
    app.on.first_paint.add([this, bus] { build(bus); });
    app.on.refreshed.add([this](const engine::UiState& state) {
        app_.shell.post([this, face = app::tray::face(state)] { show(face); });
    });
    app.on.popover_dismissed.add([this] { popover_.hide(); });
    if (app.flags.demo && app.flags.popover)
        app.on.started.add([this] { open_popover_later(); });
}

void Tray::build(GDBusConnection* bus)
{
    const auto clicked = [this](app::placement::Point click) {
        // This is what a panel says that does not know where it is.
        popover_.toggle(click == app::placement::Point{} ? std::nullopt : std::optional{click});
    };
    if (bus)
        item_.emplace(*bus, face_, TrayItem::Listener{clicked, [this](std::string_view entry) { on_menu(entry); }});
    else
        base::log_line("tray icon", "There is no session bus.");
    app_.timing("icon and menus");
}

void Tray::show(const app::TrayFace& face)
{
    face_ = face;
    if (item_)
        item_->show(face);
}

void Tray::on_menu(std::string_view entry)
{
    if (entry == "quit")
        app_.shell.quit();
    else
        app_.routes.show(entry);
}

/// Any sooner, and the main window would take the focus from it.
void Tray::open_popover_later()
{
    // The wait runs as a task, and the popover is touched only in the posted step, since it
    // belongs to the main thread.
    app_.tasks.start("popover", [this](const std::stop_token& stop) {
        if (app_.clock.sleep_for(std::chrono::seconds{1}, stop))
            app_.shell.post([this] { popover_.toggle(std::nullopt); });
    });
}

} // namespace keldora::desktop
