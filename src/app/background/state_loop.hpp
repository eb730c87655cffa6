#pragma once

#include "app/reminders/reminder_timer.hpp"
#include "engine/permission.hpp"

#include <atomic>
#include <mutex>
#include <stop_token>

namespace keldora::app {

/// Brings everything outside the pages up to date after a change, the reminders above all. It makes
/// one pass for each burst of `App::changed`.
class StateLoop {
public:
    StateLoop(App& app, Island& island);

private:
    void run(const std::stop_token& stop);
    void pass(const std::stop_token& stop);
    /// Notes in `has_changed` whether the pages show another permission now.
    [[nodiscard]] engine::Permission read_permission(const ReminderPlan& plan, bool& has_changed,
                                                     const std::stop_token& stop);
    void tell_news(const std::stop_token& stop);
    /// True when the pages should now show that reminders failed, or no longer.
    [[nodiscard]] bool hand_over(ReminderTimer::Outlook outlook, const std::stop_token& stop);
    void update_widget(const std::stop_token& stop);
    void wake_on_focus();

    App& app_;
    Island& island_;
    ReminderTimer timer_{app_, island_};
    bool has_asked_ = false;
    std::atomic<bool> knows_permission_ = false;
    /// A pass and the background round may tell the news at once; each tells what it took, the finds first.
    std::mutex telling_;
};

} // namespace keldora::app
