/*
 * Shows notifications through the desktop's notification server over D-Bus, and passes the user's
 * answers on to `listener_`. `show` records which server took a notification and under what
 * number; `on_signal` matches clicks and closings against these records, while `withdraw` and a
 * change of server remove them. The file is saved whenever records are added or removed, and the
 * constructor loads from it what an earlier run left showing. `mutex_` guards the records, and
 * calls that wait for an answer are made without holding it.
 */
#include "desktop/notifications/bus_notifications.hpp"

#include "base/log.hpp"
#include "base/text.hpp"

#include <algorithm>

namespace keldora::desktop {
namespace {

constexpr const char* service = "org.freedesktop.Notifications";
constexpr const char* service_path = "/org/freedesktop/Notifications";
constexpr const char* application_id = "app.keldora";

/// Long enough for the bus to start a server first.
constexpr int patience_ms = 25'000;

// How long a notification stays, as the last argument of Notify: a reminder passes 0, the others
// -1.
constexpr std::int32_t until_answered = 0;
constexpr std::int32_t servers_choice = -1;

using Reply = glib::Object<GDBusMessage>;

// `owner` serves as both the bus name and the interface. `reply_type` is a message signature,
// which has no outer parentheses: Notify answers with "u", though its body unpacks as "(u)".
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
    // An error sent back by the other side arrives as a reply too, and is turned into `error`
    // here, so that both kinds of failure end in the same place.
    if (!reply || g_dbus_message_to_gerror(reply.get(), error.out()))
        return fail(error.message());
    // Callers unpack the body without looking at its type again.
    if (std::string_view{g_dbus_message_get_signature(reply.get())} != method.reply_type)
        return fail("The answer to {} can't be read.", method.name);
    return reply;
}

/// Whether an answer that is a list of words holds this one.
bool lists(const Reply& reply, const char* word)
{
    // Only the array is freed by `words`. The strings in it belong to `list`, which has to live as
    // long.
    const glib::Variant list{g_variant_get_child_value(g_dbus_message_get_body(reply.get()), 0)};
    const Handle<const char*, g_free> words{g_variant_get_strv(list.get(), nullptr)};
    return g_strv_contains(words.get(), word);
}

/// Names come from mail, and must not become links or pictures.
std::string as_markup(std::string_view plain)
{
    // The ampersand goes first. Were it last, `<` would become `&lt;` and then `&amp;lt;`, and the
    // user would see the escape.
    return text::replace_all(text::replace_all(text::replace_all(plain, "&", "&amp;"), "<", "&lt;"), ">", "&gt;");
}

/// A second connection that only listens. The server tells of a click only the program that showed the
/// notification, and the bus hands that to nobody once the program has gone: only a listener hears it.
/// None where the bus lets nobody listen.
glib::Object<GDBusConnection> listener_on_session_bus()
{
    const glib::String address{g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)};
    if (!address)
        return {};
    const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                         G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    // The shared connection can't serve here, since one that becomes a monitor may send nothing
    // more.
    glib::Object<GDBusConnection> listener{
        g_dbus_connection_new_for_address_sync(address.get(), flags, nullptr, nullptr, nullptr)};
    if (!listener)
        return {};
    g_dbus_connection_set_exit_on_close(listener.get(), false);

    const auto rule = fmt::format("type='signal',interface='{}',path='{}'", service, service_path);
    const std::array<const char*, 2> rules{rule.c_str(), nullptr};
    const glib::Variant answer{g_dbus_connection_call_sync(
        listener.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Monitoring",
        "BecomeMonitor", g_variant_new("(^asu)", rules.data(), 0U), nullptr, G_DBUS_CALL_FLAGS_NONE, patience_ms,
        nullptr, nullptr)};
    // No answer means that the bus refused, and a connection that hears nothing is of no use to
    // the caller.
    return answer ? std::move(listener) : glib::Object<GDBusConnection>{};
}

// A flat list in which each button takes two places, first the key that ActionInvoked sends back,
// then the label. One button gives two strings, three give six.
GVariant* actions_of(const app::Notification& notification)
{
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE_STRING_ARRAY);
    const auto offer = [&](const app::NotificationButton& button) {
        for (const auto word : {name_of(button.action), button.title})
            g_variant_builder_add(&actions, "s", std::string{word}.c_str());
    };
    offer({app::NotificationAction::open, "Open Keldora"});
    if (notification.has_buttons())
        std::ranges::for_each(app::reminder_buttons, offer);
    return g_variant_builder_end(&actions);
}

GVariant* notify_arguments(const app::Notification& notification, std::uint32_t replaces, bool reads_markup)
{
    const auto title = text::valid_utf8(notification.title);
    // Escaped only for a server that reads markup, since another would show the escapes as they
    // are. Strings in a GVariant have to be valid UTF-8.
    const auto body = text::valid_utf8(reads_markup ? as_markup(notification.body) : notification.body);
    GVariant* hints =
        g_variant_new_parsed("{'desktop-entry': <%s>, 'sound-name': <'message-new-instant'>}", application_id);
    return g_variant_new("(susss@as@a{sv}i)", "Keldora", replaces, application_id, title.c_str(), body.c_str(),
                         actions_of(notification), hints, notification.is_reminder ? until_answered : servers_choice);
}

} // namespace

// Without a bus nothing is loaded or watched, and `show` fails in `call` before it records
// anything.
BusNotifications::BusNotifications(GDBusConnection* bus, ShownFile file) : bus_{bus}, file_{std::move(file)}
{
    if (!bus_)
        return;
    // A server's name, such as `:1.42`, means something only on the bus that gave it, so the
    // records go with the bus's own id.
    shown_ = file_.load(g_dbus_connection_get_guid(bus_));

    // No sender is asked for, so signals from any program on the bus may arrive, and `on_signal`
    // has to compare the sender with its records.
    subscription_ = g_dbus_connection_signal_subscribe(
        bus_, nullptr, service, nullptr, service_path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const char* sender, const char*, const char*, const char* name, GVariant* arguments,
           void* self) { static_cast<BusNotifications*>(self)->on_signal(sender, name, arguments, false); },
        this, nullptr);
    // The watch also reports the state that it finds at first, which clears records of a server
    // that was replaced while Keldora was away.
    watch_ = g_bus_watch_name_on_connection(
        bus_, service, G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection*, const char*, const char* owner, void* self) {
            static_cast<BusNotifications*>(self)->on_server_changed(owner);
        },
        [](GDBusConnection*, const char*, void* self) { static_cast<BusNotifications*>(self)->on_server_changed(""); },
        this, nullptr);
    if (!shown_.empty())
        overhear_earlier_run();
    // A bus does not come back to a connection that it has closed.
    closed_ = g_signal_connect(bus_, "closed", G_CALLBACK(+[](GDBusConnection*, gboolean, GError*, void*) {
                                   base::log_line("notifications", "The session bus has gone, so until Keldora starts "
                                                                   "again its reminders come only on the island.");
                               }),
                               nullptr);
}

BusNotifications::~BusNotifications()
{
    // The subscriptions and the watch hold a bare pointer to this object, so they have to go
    // before it does.
    if (overhearing_)
        g_dbus_connection_signal_unsubscribe(overhearing_.get(), overheard_);
    if (!bus_)
        return;
    g_signal_handler_disconnect(bus_, closed_);
    g_bus_unwatch_name(watch_);
    g_dbus_connection_signal_unsubscribe(bus_, subscription_);
}

void BusNotifications::overhear_earlier_run()
{
    // The mark lets `on_signal` accept what the listener hears about these. Showing one again
    // makes a new record without it.
    for (Shown& shown : shown_)
        shown.earlier_run = true;
    overhearing_ = listener_on_session_bus();
    if (!overhearing_)
        return;
    // It sees what the server tells this run too, which the subscription on the bus hears already.
    overheard_ = g_dbus_connection_signal_subscribe(
        overhearing_.get(), nullptr, service, nullptr, service_path, nullptr, G_DBUS_SIGNAL_FLAGS_NO_MATCH_RULE,
        [](GDBusConnection*, const char* sender, const char*, const char*, const char* name, GVariant* arguments,
           void* self) { static_cast<BusNotifications*>(self)->on_signal(sender, name, arguments, true); },
        this, nullptr);
}

bool BusNotifications::available(const std::stop_token& stop)
{
    // This fails when nobody owns the name, which is not yet a no: the bus may be able to start a
    // server on demand.
    if (call(bus_, of_the_bus("GetNameOwner", "s"), g_variant_new("(s)", service), stop))
        return true;
    const auto activatable = call(bus_, of_the_bus("ListActivatableNames", "as"), nullptr, stop);
    return activatable && lists(*activatable, service);
}

Result<> BusNotifications::show(const app::Notification& notification, const std::stop_token& stop)
{
    // Asked anew each time, since the answer tells both what the server can do and which server is
    // running now.
    const auto abilities = TRY(call(bus_, {"GetCapabilities", "as"}, nullptr, stop));
    const auto earlier = find(notification.id);
    // A number counts only with the server that gave it. If `:1.42` gave 7 and still answers, 7 is
    // replaced; if `:1.60` answers, 0 asks for a new notification.
    const bool replaces = earlier && earlier->server == g_dbus_message_get_sender(abilities.get());

    GVariant* arguments =
        notify_arguments(notification, replaces ? earlier->number : 0, lists(abilities, "body-markup"));
    const auto accepted = TRY(call(bus_, {"Notify", "u"}, arguments, stop));

    // The name comes from the answer to Notify itself, as the server may have changed since it was
    // asked for its capabilities.
    Shown shown{.server = g_dbus_message_get_sender(accepted.get()), .notification = notification};
    g_variant_get(g_dbus_message_get_body(accepted.get()), "(u)", &shown.number);

    const std::scoped_lock lock{mutex_};
    // A number that comes again stands for the new one: what the file held of it had closed unseen.
    std::erase_if(shown_, [&](const Shown& other) {
        return other.notification.id == notification.id ||
               (other.server == shown.server && other.number == shown.number);
    });
    shown_.push_back(std::move(shown));
    keep_shown();
    return {};
}

std::vector<app::Notification> BusNotifications::showing()
{
    const std::scoped_lock lock{mutex_};
    std::vector<app::Notification> notifications(shown_.size());
    std::ranges::transform(shown_, notifications.begin(), &Shown::notification);
    return notifications;
}

// An unknown id is ignored. The NotificationClosed that may follow finds no record, and changes
// nothing.
void BusNotifications::withdraw(std::string_view id)
{
    const auto shown = find(id);
    if (!shown)
        return;
    close(*shown);
    // Forgotten at once: a server may not answer for one that the user closed while Keldora was away,
    // and the file would keep it for as long as the server runs.
    const std::scoped_lock lock{mutex_};
    std::erase_if(shown_, [&](const Shown& other) { return other.notification.id == id; });
    keep_shown();
}

// Sent to the server that gave the number, not to whoever owns the service name now. Nothing waits
// for the answer, so `on_signal` can call this while it holds the lock.
void BusNotifications::close(const Shown& shown)
{
    g_dbus_connection_call(bus_, shown.server.c_str(), service_path, service, "CloseNotification",
                           g_variant_new("(u)", shown.number), nullptr, G_DBUS_CALL_FLAGS_NONE, patience_ms, nullptr,
                           nullptr, nullptr);
}

// Call it with `mutex_` held, since it reads all the records. A failure is only logged, and the
// records in memory stay in use.
void BusNotifications::keep_shown()
{
    if (const auto saved = file_.save(g_dbus_connection_get_guid(bus_), shown_); !saved)
        base::log_line("notifications", saved.error());
}

std::optional<BusNotifications::Shown> BusNotifications::find(std::string_view id)
{
    const std::scoped_lock lock{mutex_};
    const auto found = std::ranges::find_if(shown_, [&](const Shown& shown) { return shown.notification.id == id; });
    // A copy, because the record itself may be gone once the lock is released.
    return found == shown_.end() ? std::nullopt : std::optional{*found};
}

void BusNotifications::on_signal(std::string_view server, std::string_view name, GVariant* arguments, bool overheard)
{
    // The types are checked before anything is unpacked. Both begin with the number, so one read
    // serves for either signal.
    const bool answered = name == "ActionInvoked" && g_variant_is_of_type(arguments, G_VARIANT_TYPE("(us)"));
    const bool closed = name == "NotificationClosed" && g_variant_is_of_type(arguments, G_VARIANT_TYPE("(uu)"));
    if (!answered && !closed)
        return;

    std::uint32_t number = 0;
    g_variant_get_child(arguments, 0, "u", &number);

    std::unique_lock lock{mutex_};
    // What the listener overhears counts only for records of an earlier run. If this run showed
    // number 8, the overheard click on 8 is passed over, and the one from the subscription is
    // handled.
    const auto shown = std::ranges::find_if(shown_, [&](const Shown& ours) {
        return ours.server == server && ours.number == number && (ours.earlier_run || !overheard);
    });
    if (shown == shown_.end())
        return;
    if (closed) {
        shown_.erase(shown);
        keep_shown();
        return;
    }
    const auto& trials = shown->notification.trials;
    // Copied while the lock is held. With two trials or none the answer carries no trial, since it
    // could not say which was meant.
    const auto trial = trials.size() == 1 ? std::optional{trials.front()} : std::nullopt;
    // Its work is done, and a second press would do it again. NotificationClosed then forgets it.
    close(*shown);
    // The listener is called without the lock, so that it can call `show` or `withdraw`, which
    // take it themselves.
    lock.unlock();

    const char* action = nullptr;
    // `action` points into `arguments` and is not freed. A key that matches no known action counts
    // as `open`.
    g_variant_get_child(arguments, 1, "&s", &action);
    listener_.answered(from_name<app::NotificationAction>(action).value_or(app::NotificationAction::open), trial);
}

void BusNotifications::on_server_changed(std::string_view server)
{
    // That none is running may be old news by now: a notification can have started the next one.
    if (!server.empty()) {
        const std::scoped_lock lock{mutex_};
        // If `:1.60` takes over, records from `:1.42` go, as nothing can answer for them any more.
        // If the owner is the same as before, nothing is erased and the file is left alone.
        if (std::erase_if(shown_, [&](const Shown& shown) { return shown.server != server; }) > 0)
            keep_shown();
    }
    // Told in either case, and after the lock has been released.
    listener_.came_or_went();
}

} // namespace keldora::desktop
