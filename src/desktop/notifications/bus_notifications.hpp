#pragma once

#include "app/platform/notification_server.hpp"
#include "base/glib.hpp"

#include <cstdint>
#include <mutex>
#include <optional>

namespace keldora {

/// Notifications through org.freedesktop.Notifications. Made and destroyed on the main thread.
class BusNotifications final : public NotificationServer {
public:
    /// Without a bus there is never a server.
    explicit BusNotifications(GDBusConnection* bus);
    BusNotifications(const BusNotifications&) = delete;
    BusNotifications& operator=(const BusNotifications&) = delete;
    ~BusNotifications() override;

    void listen(Listener listener) override { listener_ = std::move(listener); }
    [[nodiscard]] bool available(const std::stop_token& stop) override;
    [[nodiscard]] Result<> show(const Notification& notification, const std::stop_token& stop) override;
    [[nodiscard]] std::vector<Notification> showing() override;
    void withdraw(std::string_view id) override;

private:
    /// Every server numbers from one and tells everybody of every click, so a number means nothing
    /// without the server that gave it.
    struct Shown {
        std::string server;
        std::uint32_t number = 0;
        Notification notification;
    };

    [[nodiscard]] std::optional<Shown> find(std::string_view id);
    void close(const std::string& server, std::uint32_t number);
    void on_signal(std::string_view server, std::string_view name, GVariant* arguments);
    void on_server_changed(std::string_view server);

    GDBusConnection* const bus_;
    Listener listener_;
    guint subscription_ = 0;
    guint watch_ = 0;
    std::mutex mutex_;
    std::vector<Shown> shown_;
};

} // namespace keldora
