#include "engine/snooze.hpp"

#include "core/reminders.hpp"
#include "store/trials.hpp"
#include "store/values.hpp"

namespace keldora::engine {
namespace {

using std::chrono::minutes;

/// The longest of a few short delays that stays within today, out of quiet hours and before the charge.
std::optional<LocalMoment> later_today(const Trial& trial, const Settings& settings, LocalMoment now)
{
    if (!trial.ends_on)
        return std::nullopt;
    const auto midnight = at(day_of(now) + Days{1}, {});
    const auto charge = trial.ends_time ? at(*trial.ends_on, *trial.ends_time) : at(*trial.ends_on + Days{1}, {});
    for (const auto delay : {minutes{180}, minutes{60}, minutes{20}}) {
        const LocalMoment moment = std::chrono::floor<minutes>(now) + delay;
        if (moment < midnight && moment < charge && !reminders::is_quiet(settings, time_of(moment)))
            return moment;
    }
    return std::nullopt;
}

Result<LocalMoment> next_reminder(const Trial& trial, const Settings& settings, LocalMoment now)
{
    if (!trial.ends_on)
        return fail("{} has no end date, so there's nothing to put off.", trial.service);

    const Day tomorrow = day_of(now) + Days{1};
    if (*trial.ends_on > tomorrow)
        return at(tomorrow, reminders::usual_time(settings));

    // Close to the charge, a whole day would be too late.
    if (const auto moment = later_today(trial, settings, now))
        return *moment;
    return fail("{} charges too soon to put off. Cancel it now, or keep it.", trial.service);
}

} // namespace

Result<LocalMoment> snooze(store::Store& store, TrialId id, Now now)
{
    auto trial = TRY(store::get_trial(store, id));
    if (trial.status != Status::active)
        return fail("That one isn't running any more.");
    const auto settings = TRY(store::load_settings(store));
    const auto moment = TRY(next_reminder(trial, settings, now.local()));

    // Tomorrow's time is left open, so that it follows the settings.
    trial.snoozed_until = day_of(moment);
    trial.snoozed_time = day_of(moment) == now.today() ? std::optional{time_of(moment)} : std::nullopt;
    TRY(store::save_with_event(store, trial, EventKind::snoozed, now.instant));
    return moment;
}

} // namespace keldora::engine
