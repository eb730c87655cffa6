#pragma once

#include "base/result.hpp"
#include "core/trial.hpp"

#include <array>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace keldora::app {

/// What the user can do with a notification, other than dismiss it.
enum class NotificationAction { open, cancel, snooze, keep };

constexpr Names<4> names(NotificationAction)
{
    return {"default", "cancel", "snooze", "keep"};
}

struct NotificationButton {
    NotificationAction action;
    std::string_view title;
};

/// What a reminder about a single record offers.
inline constexpr std::array<NotificationButton, 3> reminder_buttons{{
    {NotificationAction::cancel, "Open cancel page"},
    {NotificationAction::snooze, "Snooze 1 day"},
    {NotificationAction::keep, "Keep it"},
}};

struct Notification {
    std::string id; ///< It takes the place of one with the same id that is still showing.
    std::string title;
    std::string body; ///< Plain text.
    std::vector<TrialId> trials;
    bool is_reminder = false; ///< A reminder stays until it is answered; news fades.

    [[nodiscard]] bool has_buttons() const { return is_reminder && trials.size() == 1; }
};

/// The part of the desktop that shows notifications. It shows them now or not at all, and it may
/// come and go. Safe to use from any thread but the main one.
class NotificationServer {
public:
    /// Called on the main thread.
    struct Listener {
        /// There is a trial only when the notification was about exactly one.
        std::function<void(NotificationAction, std::optional<TrialId>)> answered = [](auto, auto) {};
        std::function<void()> came_or_went = [] {};
    };

    virtual ~NotificationServer() = default;

    /// For the main thread.
    virtual void listen(Listener listener) = 0;

    /// Whether one is running or can be started.
    [[nodiscard]] virtual bool available(const std::stop_token& stop) = 0;

    /// Succeeds only when the server has accepted the notification.
    [[nodiscard]] virtual Result<> show(const Notification& notification, const std::stop_token& stop) = 0;

    /// Those of ours that the user has not closed yet.
    [[nodiscard]] virtual std::vector<Notification> showing() = 0;

    virtual void withdraw(std::string_view id) = 0;
};

} // namespace keldora::app
