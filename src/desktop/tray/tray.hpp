#pragma once

#include "desktop/tray/popover.hpp"
#include "desktop/tray/tray_item.hpp"

#include <optional>

namespace keldora::app {
class App;
} // namespace keldora::app

namespace keldora::desktop {

/// Keldora's place in the panel: the icon that follows the state, its menu, and the popover.
class Tray {
public:
    /// Without a bus there is no icon, and the application works on.
    Tray(app::App& app, PageHost& pages, GDBusConnection* bus);

private:
    void build(GDBusConnection* bus);
    void show(const app::TrayFace& face);
    void on_menu(std::string_view entry);
    void open_popover_later();

    app::App& app_;
    Popover popover_;
    app::TrayFace face_;
    std::optional<TrayItem> item_;
};

} // namespace keldora::desktop
