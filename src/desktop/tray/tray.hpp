#pragma once

#include "desktop/tray/popover.hpp"
#include "desktop/tray/tray_item.hpp"

#include <optional>

namespace keldora {
class App;
} // namespace keldora

namespace keldora::desktop {

/// Keldora's place in the panel: the icon that follows the state, its menu, and the popover.
class Tray {
public:
    /// Without a bus there is no icon, and the application works on.
    Tray(App& app, PageHost& pages, GDBusConnection* bus);

private:
    void build(GDBusConnection* bus);
    void show(const TrayFace& face);
    void on_menu(std::string_view entry);
    void open_popover_later();

    App& app_;
    Popover popover_;
    TrayFace face_;
    std::optional<TrayItem> item_;
};

} // namespace keldora::desktop
