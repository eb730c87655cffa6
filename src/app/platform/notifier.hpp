#pragma once

#include "app/platform/notification_server.hpp"
#include "base/result.hpp"
#include "core/notice.hpp"
#include "core/reminders.hpp"
#include "engine/listing.hpp"
#include "engine/permission.hpp"

#include <span>
#include <stop_token>
#include <string>

namespace keldora::app {

/// The desktop's notifications. Every operation may wait, so never use it on the main thread.
class Notifier {
public:
    /// What a notifier needs of the application, which is made after it.
    struct Owner {
        std::function<Result<engine::Listing>()> trials;
        /// What has reached the user already, by any way.
        std::function<Result<std::vector<Given>>()> given;
        /// Notes what has just reached the user, before anything else is shown.
        std::function<Result<>(std::span<const Given>)> note_given;
        /// What came due by `now` and has not reached the user, by the database alone.
        std::function<Result<std::vector<Notice>>(Now now)> owed;
        /// Notes that every reminder due before this moment has reached the user, or is no longer wanted.
        std::function<Result<>(Now until)> settled;
        /// Another way to the user, for when the desktop fails. False when there is none.
        std::function<bool(const Notice&)> show_otherwise;
        NotificationServer::Listener listener;
    };

    virtual ~Notifier() = default;

    /// Comes first, and alone on the main thread.
    virtual void serve(Owner owner) = 0;
    /// Shows each scheduled reminder at its moment, until stopped.
    virtual void run(std::stop_token stop) = 0;

    [[nodiscard]] virtual engine::Permission permission(std::stop_token stop) = 0;
    /// Asks for the permission where that is possible, and gives it as it then stands.
    virtual engine::Permission ask(std::stop_token stop) = 0;

    /// Takes over the planned reminders, in place of those that it holds.
    [[nodiscard]] virtual Result<> schedule(std::span<const Notice> notices, std::span<const TrialId> running,
                                            std::stop_token stop) = 0;
    /// Drops every reminder that it holds, the overdue too, and takes back what is on the screen.
    virtual void forget_all() = 0;
    /// Shows one notification now.
    [[nodiscard]] virtual Result<> tell_found(const std::string& title, const std::string& body,
                                              std::span<const TrialId> trials, std::stop_token stop) = 0;
};

/// For the demo, which must not reach the desktop.
class NoNotifier final : public Notifier {
public:
    void serve(Owner) override {}
    void run(std::stop_token) override {}
    engine::Permission permission(std::stop_token) override { return engine::Permission::unavailable; }
    engine::Permission ask(std::stop_token) override { return engine::Permission::unavailable; }
    Result<> schedule(std::span<const Notice>, std::span<const TrialId>, std::stop_token) override { return {}; }
    void forget_all() override {}
    Result<> tell_found(const std::string&, const std::string&, std::span<const TrialId>, std::stop_token) override
    {
        return {};
    }
};

} // namespace keldora::app
