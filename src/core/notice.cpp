/*
 * Turns the reminders due at one moment into a single notice with its id, title and body.
 * notice_for sorts them and drops duplicates, then words the notice for one record or for a group.
 * The group's title depends on that order, because it takes the latest end from the last entry.
 */
#include "core/notice.hpp"

#include "base/iso_time.hpp"
#include "base/text.hpp"
#include "core/money.hpp"

#include <algorithm>
#include <span>

namespace keldora::reminders {
namespace {

std::optional<std::string> price_text(const Trial& trial)
{
    // An amount of zero or less counts as no price, so the title says "renews" or "trial ends"
    // instead of naming a charge of nothing.
    const auto price = money::of_trial(trial);
    return price && price->minor > 0 ? std::optional{money::format(*price)} : std::nullopt;
}

std::string what_happens(const Trial& trial)
{
    if (const auto price = price_text(trial))
        return "charges " + *price;
    return trial.kind == TrialKind::subscription ? "renews" : "trial ends";
}

std::string_view advice(const Trial& trial, Day today)
{
    if (trial.kind == TrialKind::subscription)
        return "Still using it? If not, cancel before it renews.";
    if (trial.ends_on == today)
        return "If you don't want to pay, cancel right away.";
    return "Cancel now and you keep the trial until then.";
}

std::string_view what_happens(std::span<const Reminder> group)
{
    const auto renews = [](const Reminder& due) { return due.trial->kind == TrialKind::subscription; };
    if (std::ranges::none_of(group, renews))
        return "trials end";
    return std::ranges::all_of(group, renews) ? "subscriptions renew" : "charges come up";
}

/// The group is in the order of its ends, those without one first.
std::string when_text(std::span<const Reminder> group, Day today)
{
    // An empty end sorts before any day, so the last entry has the latest end. It lacks one only
    // when the whole group does.
    const auto latest = group.back().trial->ends_on;
    if (!latest)
        return "soon";
    // A record without an end counts as sharing the latest one, so it doesn't keep the title from
    // naming the day.
    if (std::ranges::all_of(group, [&](const Reminder& due) { return due.trial->ends_on.value_or(*latest) == latest; }))
        return reminders::when_text(*latest, today);
    // When the ends differ, the title goes by the latest: 7 days off is still "this week", 8 days
    // off is "soon".
    return days_between(today, *latest) >= 8 ? "soon" : "this week";
}

Notice group_notice(LocalMoment moment, std::span<const Reminder> group)
{
    const Day today = day_of(moment);
    Notice notice{
        .id = fmt::format("group:{}T{}", iso::format(today),
                          text::replace_all(iso::hour_minute(time_of(moment)), ":", "")),
        .title = fmt::format("{} {} {}", group.size(), what_happens(group), when_text(group, today)),
        .at = moment,
        .kind = NoticeKind::group,
    };
    for (const auto& [kind, trial] : group) {
        notice.body += (notice.trials.empty() ? "" : ", ") + trial->service;
        if (const auto price = price_text(*trial))
            notice.body += ' ' + *price;
        // Both lists grow together, so the same index in each belongs to the same record.
        notice.trials.push_back(trial->id);
        notice.reasons.push_back(kind);
    }
    return notice;
}

} // namespace

std::string when_text(Day day, Day seen_from)
{
    const auto distance = days_between(seen_from, day);
    if (distance == 0)
        return "today";
    if (distance == 1)
        return "tomorrow";
    // Stops at 6 days, because a weekday 7 days off has the same name as today. A day in the past
    // has a negative distance and gets its date below.
    if (distance > 1 && distance < 7)
        return fmt::format("on {}", weekday_name(day));
    return fmt::format("on {} {}", day_of_month(day), month_name(day));
}

Notice single_notice(LocalMoment moment, NoticeKind kind, const Trial& trial)
{
    const Day today = day_of(moment);
    const auto when = trial.ends_on ? when_text(*trial.ends_on, today) : "";
    return {
        .id = fmt::format("{}:{}", trial.id, name_of(kind)),
        .trials = {trial.id},
        .title = fmt::format("{} {} {}", trial.service, what_happens(trial), when),
        .body = std::string{advice(trial, today)},
        .at = moment,
        .kind = kind,
        .reasons = {kind},
    };
}

Notice notice_for(LocalMoment moment, std::vector<Reminder> due)
{
    const auto place = [](const Reminder& reminder) { return std::pair{reminder.trial->ends_on, reminder.trial->id}; };
    // The id breaks ties between equal ends, so entries for the same record end up side by side,
    // where unique can find them. Of such entries the one listed first stays, and its kind with
    // it.
    std::ranges::stable_sort(due, {}, place);
    due.erase(std::ranges::unique(due, {}, place).begin(), due.end());
    // `due` must hold at least one reminder, since the wording for a group reads its last entry.
    return due.size() == 1 ? single_notice(moment, due.front().kind, *due.front().trial) : group_notice(moment, due);
}

} // namespace keldora::reminders
