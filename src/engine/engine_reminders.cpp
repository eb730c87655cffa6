#include "engine/engine.hpp"

#include "store/trials.hpp"
#include "store/values.hpp"

#include <algorithm>

namespace keldora {
namespace {

bool is_worth_telling(const Trial& record, Day today)
{
    const bool is_over = record.kind == TrialKind::trial && record.ends_on && *record.ends_on < today;
    return record.status == Status::active && !is_over;
}

} // namespace

Result<ReminderPlan> Engine::plan_reminders(Now now, Duration look_back)
{
    const auto listed = TRY(trials());
    return reminders::make_plan(listed.trials, listed.settings, now, setup_.demo ? Duration{} : look_back);
}

Result<> Engine::reminders_shown(std::span<const Notice> notices)
{
    if (setup_.demo)
        return {};
    const std::scoped_lock lock{mutex_};
    const auto listed = TRY(engine::listing(store_));
    auto marks = reminders::warning_marks(notices, listed.trials, listed.settings, clock().local_now());
    // These notices are only a part of the plan, so a warning that is not among them still stands.
    std::erase_if(marks, [](const WarnMark& mark) { return !mark.warning; });
    TRY(store::mark_warned(store_, marks));
    return {};
}

Result<> Engine::reminders_scheduled(std::span<const WarnMark> marks)
{
    if (!setup_.demo && !marks.empty())
        TRY(locked([&] { return store::mark_warned(store_, marks); }));
    assign(reminders_failed_, false);
    return {};
}

void Engine::reminders_refused()
{
    assign(reminders_failed_, true);
}

bool Engine::reminders_failed()
{
    return locked([&] { return reminders_failed_; });
}

Permission Engine::notification_state()
{
    return locked([&] { return permission_; });
}

void Engine::set_notification_state(Permission permission)
{
    assign(permission_, permission);
}

std::vector<Trial> Engine::take_found()
{
    const std::scoped_lock lock{mutex_};
    if (found_.empty() || !scans_.empty())
        return {};
    auto listed = engine::listing(store_);
    if (!listed || !listed->settings.onboarded)
        return {};
    if (!listed->settings.tell_found) {
        found_.clear();
        return {};
    }
    const auto now = clock().local_now();
    if (reminders::is_quiet(listed->settings, time_of(now)))
        return {};

    const auto ids = std::exchange(found_, {});
    auto records = std::move(listed->trials);
    std::erase_if(records, [&](const Trial& record) {
        return !ids.contains(record.id) || !is_worth_telling(record, day_of(now));
    });
    std::ranges::stable_sort(records, {}, &Trial::ends_on);
    return records;
}

} // namespace keldora
