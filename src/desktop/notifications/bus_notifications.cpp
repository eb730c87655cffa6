#include "desktop/notifications/bus_notifications.hpp"

#include "base/text.hpp"

#include <algorithm>

namespace keldora {
namespace {

constexpr const char* service = "org.freedesktop.Notifications";
constexpr const char* service_path = "/org/freedesktop/Notifications";
constexpr const char* application_id = "app.keldora";

/// Long enough for the bus to start a server first.
constexpr int patience_ms = 25'000;

constexpr std::int32_t until_answered = 0;
constexpr std::int32_t servers_choice = -1;

using Reply = glib::Object<GDBusMessage>;

struct Method {
    const char* name;
    const char* reply_type;
    const char* owner = service;
    const char* path = service_path;
};

constexpr Method of_the_bus(const char* name, const char* reply_type)
{
    return {name, reply_type, "org.freedesktop.DBus", "/org/freedesktop/DBus"};
}

/// Gives the whole message, since that says who has answered.
Result<Reply> call(GDBusConnection* bus, const Method& method, GVariant* arguments, const std::stop_token& stop)
{
    const Reply request{g_dbus_message_new_method_call(method.owner, method.path, method.owner, method.name)};
    // Before the bus is checked: the message sinks the floating arguments, and so frees them on every path.
    g_dbus_message_set_body(request.get(), arguments);
    if (!bus)
        return fail("There is no session bus.");

    glib::Error error;
    Reply reply{g_dbus_connection_send_message_with_reply_sync(bus, request.get(), G_DBUS_SEND_MESSAGE_FLAGS_NONE,
                                                               patience_ms, nullptr, glib::Cancellable{stop}.get(),
                                                               error.out())};
    if (!reply || g_dbus_message_to_gerror(reply.get(), error.out()))
        return fail(error.message());
    if (std::string_view{g_dbus_message_get_signature(reply.get())} != method.reply_type)
        return fail("The answer to {} can't be read.", method.name);
    return reply;
}

/// Whether an answer that is a list of words holds this one.
bool lists(const Reply& reply, const char* word)
{
    const glib::Variant list{g_variant_get_child_value(g_dbus_message_get_body(reply.get()), 0)};
    const Handle<const char*, g_free> words{g_variant_get_strv(list.get(), nullptr)};
    return g_strv_contains(words.get(), word);
}

/// Names come from mail, and must not become links or pictures.
std::string as_markup(std::string_view plain)
{
    return text::replace_all(text::replace_all(text::replace_all(plain, "&", "&amp;"), "<", "&lt;"), ">", "&gt;");
}

GVariant* actions_of(const Notification& notification)
{
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE_STRING_ARRAY);
    const auto offer = [&](const NotificationButton& button) {
        for (const auto word : {name_of(button.action), button.title})
            g_variant_builder_add(&actions, "s", std::string{word}.c_str());
    };
    offer({NotificationAction::open, "Open Keldora"});
    if (notification.has_buttons())
        std::ranges::for_each(reminder_buttons, offer);
    return g_variant_builder_end(&actions);
}

GVariant* notify_arguments(const Notification& notification, std::uint32_t replaces, bool reads_markup)
{
    const auto title = text::valid_utf8(notification.title);
    const auto body = text::valid_utf8(reads_markup ? as_markup(notification.body) : notification.body);
    GVariant* hints =
        g_variant_new_parsed("{'desktop-entry': <%s>, 'sound-name': <'message-new-instant'>}", application_id);
    return g_variant_new("(susss@as@a{sv}i)", "Keldora", replaces, application_id, title.c_str(), body.c_str(),
                         actions_of(notification), hints, notification.is_reminder ? until_answered : servers_choice);
}

} // namespace

BusNotifications::BusNotifications(GDBusConnection* bus) : bus_{bus}
{
    if (!bus_)
        return;

    subscription_ = g_dbus_connection_signal_subscribe(
        bus_, nullptr, service, nullptr, service_path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const char* sender, const char*, const char*, const char* name, GVariant* arguments,
           void* self) { static_cast<BusNotifications*>(self)->on_signal(sender, name, arguments); },
        this, nullptr);
    watch_ = g_bus_watch_name_on_connection(
        bus_, service, G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection*, const char*, const char* owner, void* self) {
            static_cast<BusNotifications*>(self)->on_server_changed(owner);
        },
        [](GDBusConnection*, const char*, void* self) { static_cast<BusNotifications*>(self)->on_server_changed(""); },
        this, nullptr);
}

BusNotifications::~BusNotifications()
{
    if (!bus_)
        return;
    g_bus_unwatch_name(watch_);
    g_dbus_connection_signal_unsubscribe(bus_, subscription_);
}

bool BusNotifications::available(const std::stop_token& stop)
{
    if (call(bus_, of_the_bus("GetNameOwner", "s"), g_variant_new("(s)", service), stop))
        return true;
    const auto activatable = call(bus_, of_the_bus("ListActivatableNames", "as"), nullptr, stop);
    return activatable && lists(*activatable, service);
}

Result<> BusNotifications::show(const Notification& notification, const std::stop_token& stop)
{
    const auto abilities = TRY(call(bus_, {"GetCapabilities", "as"}, nullptr, stop));
    const auto earlier = find(notification.id);
    const bool replaces = earlier && earlier->server == g_dbus_message_get_sender(abilities.get());

    GVariant* arguments =
        notify_arguments(notification, replaces ? earlier->number : 0, lists(abilities, "body-markup"));
    const auto accepted = TRY(call(bus_, {"Notify", "u"}, arguments, stop));

    Shown shown{.server = g_dbus_message_get_sender(accepted.get()), .notification = notification};
    g_variant_get(g_dbus_message_get_body(accepted.get()), "(u)", &shown.number);

    const std::scoped_lock lock{mutex_};
    std::erase_if(shown_, [&](const Shown& other) { return other.notification.id == notification.id; });
    shown_.push_back(std::move(shown));
    return {};
}

std::vector<Notification> BusNotifications::showing()
{
    const std::scoped_lock lock{mutex_};
    std::vector<Notification> notifications(shown_.size());
    std::ranges::transform(shown_, notifications.begin(), &Shown::notification);
    return notifications;
}

void BusNotifications::withdraw(std::string_view id)
{
    if (const auto shown = find(id))
        close(shown->server, shown->number);
}

void BusNotifications::close(const std::string& server, std::uint32_t number)
{
    // The server answers with NotificationClosed, and that is when it is forgotten.
    g_dbus_connection_call(bus_, server.c_str(), service_path, service, "CloseNotification",
                           g_variant_new("(u)", number), nullptr, G_DBUS_CALL_FLAGS_NONE, patience_ms, nullptr, nullptr,
                           nullptr);
}

std::optional<BusNotifications::Shown> BusNotifications::find(std::string_view id)
{
    const std::scoped_lock lock{mutex_};
    const auto found = std::ranges::find_if(shown_, [&](const Shown& shown) { return shown.notification.id == id; });
    return found == shown_.end() ? std::nullopt : std::optional{*found};
}

void BusNotifications::on_signal(std::string_view server, std::string_view name, GVariant* arguments)
{
    const bool answered = name == "ActionInvoked" && g_variant_is_of_type(arguments, G_VARIANT_TYPE("(us)"));
    const bool closed = name == "NotificationClosed" && g_variant_is_of_type(arguments, G_VARIANT_TYPE("(uu)"));
    if (!answered && !closed)
        return;

    std::uint32_t number = 0;
    g_variant_get_child(arguments, 0, "u", &number);

    std::unique_lock lock{mutex_};
    const auto shown =
        std::ranges::find_if(shown_, [&](const Shown& ours) { return ours.server == server && ours.number == number; });
    if (shown == shown_.end())
        return;
    if (closed) {
        shown_.erase(shown);
        return;
    }
    const auto& trials = shown->notification.trials;
    const auto trial = trials.size() == 1 ? std::optional{trials.front()} : std::nullopt;
    lock.unlock();

    const char* action = nullptr;
    g_variant_get_child(arguments, 1, "&s", &action);
    listener_.answered(from_name<NotificationAction>(action).value_or(NotificationAction::open), trial);
    // A reminder waits for an answer, and servers that keep it after one leave a button that has done its work.
    close(std::string{server}, number);
}

void BusNotifications::on_server_changed(std::string_view server)
{
    // That none is running may be old news by now: a notification can have started the next one.
    if (!server.empty()) {
        const std::scoped_lock lock{mutex_};
        std::erase_if(shown_, [&](const Shown& shown) { return shown.server != server; });
    }
    listener_.came_or_went();
}

} // namespace keldora
