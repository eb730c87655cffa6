#include "engine/engine.hpp"

#include "base/iso_time.hpp"
#include "store/given.hpp"
#include "store/trials.hpp"
#include "store/values.hpp"

#include <algorithm>
#include <utility>

namespace keldora {
namespace {

/// When the notifier last took a plan.
constexpr std::string_view planned_key = "reminders_planned";

const Trial* find(std::span<const Trial> trials, TrialId id)
{
    const auto found = std::ranges::find(trials, id, &Trial::id);
    return found == trials.end() ? nullptr : &*found;
}

/// A snooze is known by its moment, which only the record holds.
std::vector<Given> as_given(std::span<const Given> given, const Listing& listed)
{
    std::vector<Given> kept;
    for (const Given& one : given)
        if (const Trial* trial = find(listed.trials, one.trial))
            kept.push_back(reminders::given_now(*trial, one.kind, one.ends_on, one.at, listed.settings));
    return kept;
}

std::vector<Given> given_in(std::span<const Notice> notices, const Listing& listed)
{
    std::vector<Given> given;
    for (const Notice& notice : notices)
        for (std::size_t i = 0; i < notice.trials.size() && i < notice.reasons.size(); ++i)
            if (const Trial* trial = find(listed.trials, notice.trials[i]); trial && trial->ends_on)
                given.push_back({notice.trials[i], notice.reasons[i], *trial->ends_on, notice.at});
    return as_given(given, listed);
}

bool is_worth_telling(const Trial& record, Day today)
{
    const bool is_over = record.kind == TrialKind::trial && record.ends_on && *record.ends_on < today;
    return record.status == Status::active && !is_over;
}

} // namespace

Result<ReminderPlan> Engine::plan_reminders(Now now, Duration look_back)
{
    // Planning thousands of records takes a while, and works on a copy, so no change waits for it.
    auto [listed, given] = TRY(locked([&]() -> StoreResult<std::pair<Listing, std::vector<Given>>> {
        auto records = TRY(engine::listing(store_));
        return std::pair{std::move(records), TRY(store::list_given(store_))};
    }));
    return reminders::make_plan(listed.trials, listed.settings, now, setup_.demo ? Duration{} : look_back, given);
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
    const auto given = given_in(notices, listed);
    TRY(store_.transaction([&]() -> StoreResult<> {
        TRY(store::add_given(store_, given));
        return store::mark_warned(store_, marks);
    }));
    return {};
}

Result<> Engine::reminders_given(std::span<const Given> given)
{
    if (setup_.demo || given.empty())
        return {};
    const std::scoped_lock lock{mutex_};
    const auto listed = TRY(engine::listing(store_));
    TRY(store::add_given(store_, as_given(given, listed)));
    return {};
}

Result<std::vector<Given>> Engine::given_reminders()
{
    return locked([&] { return store::list_given(store_); });
}

Result<std::optional<std::vector<Notice>>> Engine::last_plan()
{
    const std::scoped_lock lock{mutex_};
    const auto text = TRY(store::get_value(store_, planned_key));
    const auto planned = text ? iso::parse_utc(*text).value_or(UtcMoment{}) : UtcMoment{};
    if (planned == UtcMoment{})
        return std::nullopt;
    const auto listed = TRY(engine::listing(store_));
    const auto given = TRY(store::list_given(store_));
    // A little earlier than the hand-over: what was shown meanwhile is among the given.
    const Now then{planned - std::chrono::minutes{1}, clock().now().zone};
    return reminders::plan(listed.trials, listed.settings, then, given);
}

Result<bool> Engine::reminders_scheduled(std::span<const WarnMark> marks)
{
    if (!setup_.demo)
        TRY(locked([&] {
            return store_.transaction([&]() -> StoreResult<> {
                TRY(store::mark_warned(store_, marks));
                return store::put_value(store_, planned_key, iso::format(clock().utc_now()));
            });
        }));
    return exchange(reminders_failed_, false);
}

bool Engine::reminders_refused()
{
    return exchange(reminders_failed_, true);
}

bool Engine::reminders_failed()
{
    return locked([&] { return reminders_failed_; });
}

Permission Engine::notification_state()
{
    return locked([&] { return permission_; });
}

bool Engine::set_notification_state(Permission permission)
{
    return exchange(permission_, permission);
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
