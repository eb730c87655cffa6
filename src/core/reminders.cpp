/*
 * Works out which notices are still to come and which stored warnings must change. make_plan runs
 * the whole: plan files the reminders of each active record under their local moments, and
 * notice_for makes one notice of each moment. warning_marks then compares those notices with what
 * the records hold, so it needs the finished plan. A stored warning flows back into the next plan
 * through late_moment, which keeps a late reminder from moving on each time.
 */
#include "core/reminders.hpp"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace keldora::reminders {
namespace {

using namespace std::chrono_literals;

// A warning needs both its day and its moment; with only one of them the record counts as never
// warned.
std::optional<Warning> stored_warning(const Trial& trial)
{
    if (!trial.warned_for || !trial.warned_at)
        return std::nullopt;
    return Warning{*trial.warned_for, *trial.warned_at};
}

/// The moment itself, or the end of the quiet hours that it falls in.
LocalMoment skip_quiet(LocalMoment moment, const Settings& settings)
{
    if (!is_quiet(settings, time_of(moment)))
        return moment;
    // With quiet hours from 22:00 to 08:00, 23:30 waits until 08:00 on the next day, but 03:00
    // until 08:00 on the same day.
    const Days wait{time_of(moment) >= settings.quiet_to ? 1 : 0};
    return at(day_of(moment) + wait, settings.quiet_to);
}

/// The moment of the last reminder before a charge.
LocalMoment final_moment(Day ends_on, std::optional<TimeOfDay> ends_time, const Settings& settings)
{
    // A charge on the 10th at 15:00 is warned of on the 9th at 15:00; one without a time, on the
    // 9th at the usual time.
    Day day = ends_on - Days{1};
    if (!ends_time || !is_quiet(settings, *ends_time))
        return at(day, ends_time.value_or(usual_time(settings)));

    // Waiting until the quiet hours are over would leave less than a day, so it comes before they begin.
    if (*ends_time < settings.quiet_from)
        day -= Days{1};
    // With quiet hours from 22:00 to 08:00, a charge on the 10th at 23:00 gives the 9th at 21:00,
    // and one on the 10th at 03:00 gives the 8th at 21:00.
    return at(day, settings.quiet_from) - 1h;
}

/// When a snoozed record reminds again.
std::optional<LocalMoment> snooze_moment(const Trial& trial, const Settings& settings)
{
    if (!trial.snoozed_until)
        return std::nullopt;
    return at(*trial.snoozed_until, trial.snoozed_time.value_or(usual_time(settings)));
}

/// How many days before its end a record gets its first reminder, if it gets one.
std::optional<int> warn_days(const Trial& trial, const Settings& settings)
{
    // A count of 0 means no first reminder, whether it comes from the record or from the settings.
    // The record's own count goes before every other rule.
    const auto unless_zero = [](int days) { return days > 0 ? std::optional{days} : std::nullopt; };
    if (trial.warn_days)
        return unless_zero(*trial.warn_days);

    if (trial.kind == TrialKind::subscription) {
        // Without a count of its own, a subscription is warned of in advance only if it renews
        // quarterly or yearly.
        const bool rare =
            trial.billing_period == BillingPeriod::quarterly || trial.billing_period == BillingPeriod::yearly;
        return unless_zero(rare ? settings.renewal_warning_days : 0);
    }

    // A short trial would otherwise remind on the day it starts, so it does so halfway.
    const int usual = settings.first_warning_days;
    const auto length = trial.started_on && trial.ends_on ? days_between(*trial.started_on, *trial.ends_on) : 0;
    // With a usual 3 days, a trial of 4 days reminds 2 days ahead, one of 1 day reminds 1 day
    // ahead, and one of 7 days keeps the 3. A length of 0, as when a date is missing, goes on to
    // the usual count.
    if (length >= 1 && length <= std::max(usual, 7))
        return unless_zero(std::min(usual, std::max(static_cast<int>(length) / 2, 1)));
    return unless_zero(usual);
}

/// A warning already handed over for this end keeps its moment, so that it is given only once.
LocalMoment late_moment(const Trial& trial, const Settings& settings, Now now)
{
    if (const auto warning = stored_warning(trial); warning && warning->warned_for == trial.ends_on)
        return warning->warned_at;

    // The two minutes are added before the seconds are cut off, so the moment stays more than a
    // minute away: 10:00:45 gives 10:02.
    LocalMoment soon = std::chrono::floor<std::chrono::minutes>(to_local(now.instant + 2min, now.zone));
    // In the second run of a repeated hour, every moment of that hour counts as past.
    while (!is_ahead(now, soon))
        soon += 1min;
    return skip_quiet(soon, settings);
}

using Agenda = std::map<LocalMoment, std::vector<Reminder>>;

// A late warning stands in for the final one, so giving either settles both.
bool is_last(NoticeKind kind)
{
    return kind == NoticeKind::final || kind == NoticeKind::late;
}

void plan_trial(Agenda& agenda, const Trial& trial, Day ends_on, const Settings& settings, Now now,
                std::span<const Given> given)
{
    const auto is_new = [&](NoticeKind kind) { return !is_given(given, trial, kind, ends_on, settings); };
    auto snooze = snooze_moment(trial, settings);
    // A snooze beyond the end day is dropped altogether: it neither reminds nor silences the other
    // reminders.
    if (snooze && day_of(*snooze) > ends_on)
        snooze.reset();
    if (snooze && is_ahead(now, *snooze) && is_new(NoticeKind::snoozed))
        agenda[*snooze].push_back({NoticeKind::snoozed, &trial});

    const auto remind = [&](NoticeKind kind, LocalMoment moment) {
        // A snooze silences whatever falls up to and including its own moment; later reminders
        // still come.
        const bool silenced = snooze && moment <= *snooze;
        if (!silenced && is_ahead(now, moment) && is_new(kind))
            agenda[moment].push_back({kind, &trial});
    };

    const auto last = final_moment(ends_on, trial.ends_time, settings);
    const auto days = warn_days(trial, settings);
    if (days) {
        const Day first = ends_on - Days{*days};
        // With a count of 1 the first reminder would usually share the last one's day, so only the
        // last is kept. When final warnings are off, the first stays.
        if (!settings.final_warning || first < day_of(last))
            remind(NoticeKind::first, at(first, usual_time(settings)));
    }

    // A subscription without an advance warning gets no last one either.
    if (!settings.final_warning || (trial.kind == TrialKind::subscription && !days))
        return;
    // Once the last moment has passed, a late reminder takes its place, but only if it still falls
    // on or before the end day after waiting out the quiet hours.
    if (is_ahead(now, last))
        remind(NoticeKind::final, last);
    else if (const auto late = late_moment(trial, settings, now); day_of(late) <= ends_on)
        remind(NoticeKind::late, late);
}

/// `planned` holds the moments of the record's notices.
std::optional<WarnMark> warning_mark(const Trial& trial, std::vector<LocalMoment> planned, const Settings& settings,
                                     LocalMoment now)
{
    if (trial.ends_on) {
        const auto last = final_moment(*trial.ends_on, trial.ends_time, settings);
        // Only notices from the last moment onwards count as the last warning, which takes in a
        // snooze that falls there. Earlier ones must not be stored as such.
        std::erase_if(planned, [last](LocalMoment moment) { return moment < last; });
        if (!planned.empty()) {
            const Warning warning{*trial.ends_on, std::ranges::min(planned)};
            return warning == stored_warning(trial) ? std::nullopt : std::optional{WarnMark{trial.id, warning}};
        }
    }
    // A warning that has been given stays on record; one that is no longer planned does not.
    if (trial.warned_at > now)
        return WarnMark{trial.id};
    return std::nullopt;
}

} // namespace

bool is_quiet(const Settings& settings, TimeOfDay time)
{
    if (!settings.quiet_hours)
        return false;
    // Within one day, the end is excluded. Equal bounds make an empty range, so nothing is quiet.
    if (settings.quiet_from <= settings.quiet_to)
        return settings.quiet_from <= time && time < settings.quiet_to;
    // Across midnight: 22:00 to 08:00 covers 23:00 and 07:59, but not 08:00.
    return settings.quiet_from <= time || time < settings.quiet_to;
}

TimeOfDay usual_time(const Settings& settings)
{
    // `quiet_to` is itself never quiet, so the result needs no second check.
    return is_quiet(settings, settings.notify_at) ? settings.quiet_to : settings.notify_at;
}

bool is_ahead(Now now, LocalMoment moment)
{
    return to_utc(moment, now.zone) > now.instant;
}

bool is_given(std::span<const Given> given, const Trial& trial, NoticeKind kind, Day ends_on, const Settings& settings)
{
    const auto snooze = snooze_moment(trial, settings);
    return std::ranges::any_of(given, [&](const Given& one) {
        if (one.trial != trial.id)
            return false;
        // A snooze is known by its moment, so snoozing the record to another moment makes a new
        // reminder.
        if (kind == NoticeKind::snoozed)
            return one.kind == NoticeKind::snoozed && one.at == snooze;
        // A charge moved to another day gets its reminders afresh, and a given snooze doesn't
        // count for the other kinds.
        if (one.ends_on != ends_on || one.kind == NoticeKind::snoozed)
            return false;
        // A given first reminder settles only the first; a given final or late one settles first,
        // final and late.
        return is_last(kind) ? is_last(one.kind) : true;
    });
}

Given given_now(const Trial& trial, NoticeKind kind, Day ends_on, LocalMoment at, const Settings& settings)
{
    // Keeps the moment that the snooze was set for, not the one it was shown at, because is_given
    // compares with the former.
    const auto snooze = kind == NoticeKind::snoozed ? snooze_moment(trial, settings) : std::nullopt;
    return {.trial = trial.id, .kind = kind, .ends_on = ends_on, .at = snooze.value_or(at)};
}

std::vector<Notice> plan(std::span<const Trial> trials, const Settings& settings, Now now, std::span<const Given> given)
{
    Agenda agenda;
    for (const Trial& trial : trials)
        if (trial.status == Status::active && trial.ends_on)
            plan_trial(agenda, trial, *trial.ends_on, settings, now, given);

    std::vector<Notice> notices;
    notices.reserve(agenda.size());
    for (auto& [moment, due] : agenda)
        notices.push_back(notice_for(moment, std::move(due)));
    return notices;
}

std::vector<WarnMark> warning_marks(std::span<const Notice> notices, std::span<const Trial> trials,
                                    const Settings& settings, LocalMoment now)
{
    std::unordered_map<TrialId, std::vector<LocalMoment>> planned;
    for (const Notice& notice : notices)
        for (const TrialId id : notice.trials)
            planned[id].push_back(notice.at);

    std::vector<WarnMark> marks;
    // Records that no notice names are visited too, with an empty list, so that a warning no
    // longer planned can be cleared.
    for (const Trial& trial : trials)
        if (const auto mark = warning_mark(trial, std::move(planned[trial.id]), settings, now))
            marks.push_back(*mark);
    return marks;
}

ReminderPlan make_plan(std::span<const Trial> trials, const Settings& settings, Now now, Duration look_back,
                       std::span<const Given> given)
{
    // Only the plan looks back. The marks go by the real present, so a warning whose moment has
    // just passed isn't taken for one still to come.
    ReminderPlan made{.notices = plan(trials, settings, {now.instant - look_back, now.zone}, given)};
    made.marks = warning_marks(made.notices, trials, settings, now.local());
    for (const Trial& trial : trials)
        if (trial.status == Status::active)
            made.running.push_back(trial.id);
    return made;
}

} // namespace keldora::reminders
