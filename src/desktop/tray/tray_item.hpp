#pragma once

#include "app/tray/tray_face.hpp"
#include "app/window/placement.hpp"
#include "base/glib.hpp"

#include <libdbusmenu-glib/server.h>

#include <functional>
#include <string_view>

namespace keldora::desktop {

/// The tray icon and its menu, as a StatusNotifierItem. It offers itself to every panel that appears,
/// and does no harm while there is none. Main thread only.
class TrayItem {
public:
    struct Listener {
        std::function<void(app::placement::Point)> clicked; ///< Where the panel says, in its own pixels.
        std::function<void(std::string_view)> chosen;       ///< A route of the main window, or "quit".
    };

    TrayItem(GDBusConnection& bus, app::TrayFace face, Listener listener);
    TrayItem(const TrayItem&) = delete;
    TrayItem& operator=(const TrayItem&) = delete;
    ~TrayItem();

    void show(const app::TrayFace& face);

private:
    void build_menu();
    void export_item();
    void offer_to_panel();
    void emit(const char* signal, GVariant* arguments = nullptr);
    void on_call(std::string_view method, GVariant* arguments);
    [[nodiscard]] GVariant* property(std::string_view name) const;

    GDBusConnection& bus_;
    app::TrayFace face_;
    const Listener listener_;
    glib::Object<DbusmenuServer> menu_;
    guint registration_ = 0;
    guint watch_ = 0;
};

} // namespace keldora::desktop
