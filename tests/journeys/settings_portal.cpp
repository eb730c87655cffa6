// The desktop portal's colour scheme, for a desktop that has no portal. Each line of input is a new
// scheme: 0 for no preference, 1 for dark, 2 for light.

#include "base/glib.hpp"

#include <atomic>
#include <iostream>
#include <thread>

namespace {

constexpr const char* path = "/org/freedesktop/portal/desktop";
// Read returns a variant and SettingChanged carries one. GDBus checks calls against this
// description before on_read sees them.
constexpr const char* interface = R"(<node><interface name="org.freedesktop.portal.Settings">
    <method name="Read"><arg type="s"/><arg type="s"/><arg type="v" direction="out"/></method>
    <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
</interface></node>)";

// Answers for one pair of namespace and key, compared as a whole tuple, and gives the portal's own
// error for any other. The number is wrapped in two variants: the outer one is the declared return
// type, the inner one is its content.
void on_read(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* asked,
             GDBusMethodInvocation* call, void* scheme)
{
    const keldora::glib::Variant known{g_variant_new_parsed("('org.freedesktop.appearance', 'color-scheme')")};
    if (g_variant_equal(asked, known.get()))
        g_dbus_method_invocation_return_value(
            call, g_variant_new_parsed("(<<%u>>,)", static_cast<std::atomic<unsigned>*>(scheme)->load()));
    else
        g_dbus_method_invocation_return_dbus_error(call, "org.freedesktop.portal.Error.NotFound", "No such setting");
}

} // namespace

int main()
{
    // Atomic because the input thread writes it while the main loop reads it in on_read.
    std::atomic<unsigned> scheme = 0;
    GDBusConnection* const bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    GDBusInterfaceInfo* const settings = g_dbus_node_info_new_for_xml(interface, nullptr)->interfaces[0];
    const GDBusInterfaceVTable methods{.method_call = on_read};
    // The object is registered before the name is asked for, so whoever sees the name appear can
    // call Read at once.
    g_dbus_connection_register_object(bus, path, settings, &methods, &scheme, nullptr, nullptr);
    g_bus_own_name_on_connection(
        bus, "org.freedesktop.portal.Desktop", G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection*, const char*, void*) { std::cout << "ready" << std::endl; }, nullptr, nullptr, nullptr);

    // Reading blocks, so it has a thread of its own. The scheme is stored before the signal goes
    // out, so a client that reads on hearing it gets the new value.
    const std::jthread input{[&] {
        for (unsigned next = 0; std::cin >> next;) {
            scheme = next;
            g_dbus_connection_emit_signal(
                bus, nullptr, path, settings->name, "SettingChanged",
                g_variant_new_parsed("('org.freedesktop.appearance', 'color-scheme', <%u>)", next), nullptr);
        }
    }};
    // The loop is never told to quit, so the service outlives the end of its input and runs until
    // it is killed.
    g_main_loop_run(g_main_loop_new(nullptr, false));
}
