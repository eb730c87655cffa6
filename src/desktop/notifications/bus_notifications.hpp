#pragma once

#include "app/platform/notification_server.hpp"
#include "base/glib.hpp"
#include "desktop/notifications/shown_file.hpp"

#include <cstdint>
#include <mutex>
#include <optional>

namespace keldora::desktop {

/// Notifications through org.freedesktop.Notifications. Made and destroyed on the main thread.
class BusNotifications final : public app::NotificationServer {
public:
    /// Without a bus there is never a server. The file tells what the notifications still on the
    /// screen from an earlier run stand for.
    BusNotifications(GDBusConnection* bus, ShownFile file);
    BusNotifications(const BusNotifications&) = delete;
    BusNotifications& operator=(const BusNotifications&) = delete;
    ~BusNotifications() override;

    void listen(Listener listener) override { listener_ = std::move(listener); }
    [[nodiscard]] bool available(const std::stop_token& stop) override;
    [[nodiscard]] Result<> show(const app::Notification& notification, const std::stop_token& stop) override;
    [[nodiscard]] std::vector<app::Notification> showing() override;
    void withdraw(std::string_view id) override;

private:
    using Shown = ShownNotification;

    [[nodiscard]] std::optional<Shown> find(std::string_view id);
    void close(const Shown& shown);
    /// Needs the lock.
    void keep_shown();
    void overhear_earlier_run();
    /// What was overheard counts only for the notifications of an earlier run.
    void on_signal(std::string_view server, std::string_view name, GVariant* arguments, bool overheard);
    void on_server_changed(std::string_view server);

    GDBusConnection* const bus_;
    const ShownFile file_;
    Listener listener_;
    guint subscription_ = 0;
    guint watch_ = 0;
    gulong closed_ = 0;
    glib::Object<GDBusConnection> overhearing_;
    guint overheard_ = 0;
    std::mutex mutex_;
    std::vector<Shown> shown_;
};

} // namespace keldora::desktop
