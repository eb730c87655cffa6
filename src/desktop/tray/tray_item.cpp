/*
 * Puts an icon and its menu on the bus for panels to find, read and call. The constructor fills
 * the menu and registers the object before it watches for the watcher's name, so that there is
 * something to read once the item is offered. From then on `show` swaps the face and signals what
 * differs, and panels fetch the values through `property`, which answers from that same face.
 * Clicks come in through `on_call` and menu choices through the menu items, and both end in the
 * listener.
 */
#include "desktop/tray/tray_item.hpp"

#include "base/log.hpp"
#include "desktop/tray/tray_picture.hpp"

#include <array>
#include <utility>

namespace keldora::desktop {
namespace {

constexpr const char* watcher = "org.kde.StatusNotifierWatcher";
constexpr const char* item_interface = "org.kde.StatusNotifierItem";
constexpr const char* item_path = "/StatusNotifierItem";
constexpr const char* menu_path = "/StatusNotifierItem/Menu";

// GDBus holds callers to this text: a call to an undeclared method, or with other argument types,
// is refused before `on_call` sees it, and so is a read of an undeclared property. What `property`
// returns and what `emit` sends must have the types given here.
constexpr const char* description = R"xml(<node><interface name="org.kde.StatusNotifierItem">
  <property name="Category" type="s" access="read"/>
  <property name="Id" type="s" access="read"/>
  <property name="Title" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="IconName" type="s" access="read"/>
  <property name="IconPixmap" type="a(iiay)" access="read"/>
  <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
  <property name="ItemIsMenu" type="b" access="read"/>
  <property name="Menu" type="o" access="read"/>
  <property name="XAyatanaLabel" type="s" access="read"/>
  <method name="Activate"><arg type="i"/><arg type="i"/></method>
  <method name="SecondaryActivate"><arg type="i"/><arg type="i"/></method>
  <method name="ContextMenu"><arg type="i"/><arg type="i"/></method>
  <method name="Scroll"><arg type="i"/><arg type="s"/></method>
  <signal name="NewIcon"/>
  <signal name="NewToolTip"/>
  <signal name="NewStatus"><arg type="s"/></signal>
  <signal name="XAyatanaNewLabel"><arg type="s"/><arg type="s"/></signal>
</interface></node>)xml";

struct MenuEntry {
    const char* id = nullptr; ///< None for a separator.
    const char* title = nullptr;
};

// An id goes to the listener as it stands, so each one but "quit" must be a route of the main
// window. The count must match the list: a larger one would add empty entries, which show as
// separators.
constexpr std::array<MenuEntry, 5> menu_entries{{
    {"timeline", "Open Keldora"},
    {"add", "Add Trial…"},
    {"settings", "Settings…"},
    {},
    {"quit", "Quit Keldora"},
}};

constexpr const char* entry_id_key = "keldora-entry";

/// A passive item is one that panels hide.
const char* status_of(const app::TrayFace& face)
{
    return face.visible ? "Active" : "Passive";
}

// Offers the picture in three sizes, so that a panel can take the one nearest to its own. The
// result is a floating reference, which GDBus takes over when `property` hands it on.
GVariant* pixmaps_of(const app::TrayFace& face)
{
    GVariantBuilder pixmaps;
    g_variant_builder_init(&pixmaps, G_VARIANT_TYPE("a(iiay)"));
    for (const int size : {22, 36, 72}) {
        const auto bytes = tray_picture(face, size);
        // The array is copied into the variant, so `bytes` may go at the end of the pass. For size
        // 22 it holds 22 * 22 * 4 = 1936 bytes.
        g_variant_builder_add(&pixmaps, "(ii@ay)", size, size,
                              g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes.data(), bytes.size(), 1));
    }
    return g_variant_builder_end(&pixmaps);
}

} // namespace

TrayItem::TrayItem(GDBusConnection& bus, app::TrayFace face, Listener listener)
    : bus_{bus}, face_{std::move(face)}, listener_{std::move(listener)}, menu_{dbusmenu_server_new(menu_path)}
{
    build_menu();
    export_item();
    // The handler runs when the watcher is already there and again whenever the name gets a new
    // owner, so a panel that restarts is offered the item anew.
    watch_ = g_bus_watch_name_on_connection(
        &bus_, watcher, G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection*, const char*, const char*, void* self) { static_cast<TrayItem*>(self)->offer_to_panel(); },
        nullptr, this, nullptr);
}

TrayItem::~TrayItem()
{
    // The watch and the registration both hold a bare pointer to this object, so neither may
    // outlive it.
    g_bus_unwatch_name(watch_);
    g_dbus_connection_unregister_object(&bus_, registration_);
}

void TrayItem::show(const app::TrayFace& face)
{
    // The new face is in place before any signal goes out, and the old one is kept just for the
    // comparisons. A face equal to the last one sends nothing.
    const app::TrayFace before = std::exchange(face_, face);
    // The picture depends on the title and the urgency alone. When the title goes from "3d" to
    // "2d", both this signal and the one for the label are sent, since a panel may draw either.
    if (face.urgent != before.urgent || face.title != before.title)
        emit("NewIcon");
    if (face.title != before.title)
        emit("XAyatanaNewLabel", g_variant_new("(ss)", face.title.c_str(), ""));
    if (face.tooltip != before.tooltip)
        emit("NewToolTip");
    if (face.visible != before.visible)
        emit("NewStatus", g_variant_new("(s)", status_of(face)));
}

void TrayItem::build_menu()
{
    const auto on_chosen = +[](GObject* item, guint, TrayItem* self) {
        self->listener_.chosen(static_cast<const char*>(g_object_get_data(item, entry_id_key)));
    };

    const glib::Object<DbusmenuMenuitem> root{dbusmenu_menuitem_new()};
    for (const auto& [id, title] : menu_entries) {
        const glib::Object<DbusmenuMenuitem> item{dbusmenu_menuitem_new()};
        if (id) {
            dbusmenu_menuitem_property_set(item.get(), DBUSMENU_MENUITEM_PROP_LABEL, title);
            // The item owns a copy of the id and frees it with itself; `on_chosen` reads it back
            // under the same key.
            g_object_set_data_full(G_OBJECT(item.get()), entry_id_key, g_strdup(id), g_free);
            g_signal_connect(item.get(), DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(on_chosen), this);
        } else {
            dbusmenu_menuitem_property_set(item.get(), DBUSMENU_MENUITEM_PROP_TYPE, "separator");
        }
        // The root takes a reference of its own, which keeps the item alive after this pass lets
        // go of its handle.
        dbusmenu_menuitem_child_append(root.get(), item.get());
    }
    dbusmenu_server_set_root(menu_.get(), root.get());
}

void TrayItem::export_item()
{
    static constexpr GDBusInterfaceVTable handlers{
        .method_call =
            [](GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant* arguments,
               GDBusMethodInvocation* invocation, void* self) {
                static_cast<TrayItem*>(self)->on_call(method, arguments);
                // Every declared method gets an empty reply, also those that `on_call` passes
                // over, so that no caller is left waiting for one.
                g_dbus_method_invocation_return_value(invocation, nullptr);
            },
        .get_property = [](GDBusConnection*, const char*, const char*, const char*, const char* name, GError**,
                           void* self) { return static_cast<TrayItem*>(self)->property(name); },
    };

    const Handle<GDBusNodeInfo, g_dbus_node_info_unref> node{g_dbus_node_info_new_for_xml(description, nullptr)};
    glib::Error error;
    registration_ =
        g_dbus_connection_register_object(&bus_, item_path, *node->interfaces, &handlers, this, nullptr, error.out());
    if (error)
        base::log_line("tray icon", error.message());
}

void TrayItem::offer_to_panel()
{
    // Only the connection's unique name is sent, so the panel looks for the item at the customary
    // path, which is why `item_path` must keep its value. No callback is given, and the outcome is
    // not looked at.
    g_dbus_connection_call(&bus_, watcher, "/StatusNotifierWatcher", watcher, "RegisterStatusNotifierItem",
                           g_variant_new("(s)", g_dbus_connection_get_unique_name(&bus_)), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

// Without a destination the signal goes to every listener on the bus. `arguments` must be a tuple,
// or null for a signal that has none; a floating one is used up here.
void TrayItem::emit(const char* signal, GVariant* arguments)
{
    g_dbus_connection_emit_signal(&bus_, nullptr, item_path, item_interface, signal, arguments, nullptr);
}

void TrayItem::on_call(std::string_view method, GVariant* arguments)
{
    if (method != "Activate")
        return;
    app::placement::Point click;
    g_variant_get(arguments, "(ii)", &click.x, &click.y);
    listener_.clicked(click);
}

GVariant* TrayItem::property(std::string_view name) const
{
    if (name == "IconPixmap")
        return pixmaps_of(face_);
    // The text is put in as a value and not parsed, so quotes in it do no harm. An empty array
    // does not tell its type, hence the annotation.
    if (name == "ToolTip")
        return g_variant_new_parsed("('', @a(iiay) [], %s, '')", face_.tooltip.c_str());
    // Tells the panel that a plain click is to call `Activate`, which opens the popover, and not
    // to open the menu.
    if (name == "ItemIsMenu")
        return g_variant_new_boolean(FALSE);
    if (name == "Menu")
        return g_variant_new_object_path(menu_path);

    const std::initializer_list<std::pair<std::string_view, const char*>> texts = {
        {"Category", "ApplicationStatus"},      {"Id", "keldora"}, {"Title", "Keldora"}, {"Status", status_of(face_)},
        {"XAyatanaLabel", face_.title.c_str()},
    };
    for (const auto& [known, text] : texts)
        if (name == known)
            return g_variant_new_string(text);
    // Among the declared properties only IconName gets this far, and its type asks for a string.
    return g_variant_new_string("");
}

} // namespace keldora::desktop
