#include "app/reminders/reminder_timer.hpp"

#include "app/app.hpp"
#include "app/island/island.hpp"
#include "app/reminders/pace.hpp"
#include "base/log.hpp"

#include <algorithm>

namespace keldora::app {

ReminderTimer::ReminderTimer(App& app, Island& island) : app_{app}, island_{island}
{
    app.on.started.add([this] { app_.tasks.start("reminder timer", [this](const auto& stop) { run(stop); }); });
}

Result<ReminderTimer::Outlook> ReminderTimer::deliver_due()
{
    const std::scoped_lock lock{mutex_};
    const Now now = app_.clock.now();
    const bool on_island = app_.engine.settings().island;

    // The notifier leaves a reminder to the island even when that was switched off a moment ago.
    const bool islands_turn = std::exchange(planned_for_island_, on_island) || on_island;
    if (islands_turn && !app_.flags.demo)
        if (const auto due = take_due(now); !due.empty())
            show(due);

    auto plan = app_.engine.plan_reminders(now);
    plan_ = plan && !app_.flags.demo ? plan->notices : std::vector<Notice>{};
    replanned_.notify();
    auto made = TRY(std::move(plan));
    return Outlook{std::move(made), on_island};
}

void ReminderTimer::run(const std::stop_token& stop)
{
    while (!stop.stop_requested()) {
        const auto next = next_moment();
        const auto wake_at = std::min(next.value_or(UtcMoment::max()), app_.clock.utc_now() + app::longest_sleep);
        if (replanned_.wait_until(app_.clock, wake_at, stop) || stop.stop_requested())
            continue;
        if (const auto due = next_moment(); due && app_.clock.utc_now() >= *due) {
            // The state loop plans too, and it is the one that deals with a failure.
            std::ignore = deliver_due();
            app_.changed.notify();
        }
    }
}

std::optional<UtcMoment> ReminderTimer::next_moment()
{
    const std::scoped_lock lock{mutex_};
    if (!plan_ || plan_->empty())
        return std::nullopt;
    return to_utc(plan_->front().at, app_.clock.now().zone);
}

/// What the island has missed by more than its head start is the notifier's, if that can show it.
std::vector<Notice> ReminderTimer::take_due(Now now)
{
    auto notices = plan_ ? std::move(*plan_)
                         : app_.engine.plan_reminders(now, app::islands_head_start).value_or(ReminderPlan{}).notices;
    const bool notifier_can = app_.engine.notification_state() == engine::Permission::allowed;
    std::erase_if(notices, [&](const Notice& notice) {
        const auto lateness = now.instant - to_utc(notice.at, now.zone);
        return lateness < Duration{} || (notifier_can && lateness >= app::islands_head_start);
    });
    return notices;
}

void ReminderTimer::show(std::span<const Notice> due)
{
    island_.show_due(due);
    if (const auto recorded = app_.engine.reminders_shown(due); !recorded)
        base::log_line("reminders", recorded.error());
}

} // namespace keldora::app
