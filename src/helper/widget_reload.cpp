#include "helper/widget_reload.hpp"

#include "base/glib.hpp"
#include "core/snapshot.hpp"
#include "helper/errors.hpp"

#include <thread>

namespace keldora::helper {
namespace {

/// Nobody acknowledges a signal, and the helper is usually ended as soon as it has answered.
constexpr std::chrono::milliseconds time_to_arrive{250};

} // namespace

Result<> reload_widgets()
{
    const glib::Object<GDBusConnection> bus{g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)};
    if (!bus ||
        !g_dbus_connection_emit_signal(bus.get(), nullptr, snapshot::bus_path, snapshot::bus_interface,
                                       snapshot::reload_signal, nullptr, nullptr) ||
        !g_dbus_connection_flush_sync(bus.get(), nullptr, nullptr))
        return fail(errors::no_session_bus);

    std::this_thread::sleep_for(time_to_arrive);
    return {};
}

} // namespace keldora::helper
