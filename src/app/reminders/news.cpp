/*
 * Takes finds and new offers from the engine and sends them one of two ways: as ids to the island
 * when its setting is on, otherwise in words to the notifier. An empty result ends the work early,
 * which also spares `found_announcement` an empty list, whose first element it would read.
 * Notifications go out only while permission is allowed, and a failure to show one is logged, not
 * returned to the caller.
 */
#include "app/reminders/news.hpp"

#include "app/app.hpp"
#include "app/island/island.hpp"
#include "base/log.hpp"
#include "core/money.hpp"

#include <algorithm>

namespace keldora::app {
namespace {

using engine::offers::Announcement;

constexpr std::size_t most_names = 3;

bool is_subscription(const Trial& trial)
{
    return trial.kind == TrialKind::subscription;
}

/// With a space after it, or nothing at all.
std::string charge_sentence(const Trial& trial, Day today)
{
    const auto price = money::of_trial(trial);
    // A price of zero counts as none, so a trial that costs nothing is said to end, not to charge.
    const bool priced = price && price->minor > 0;
    // An end day of today still counts as to come. Once it is past or unknown, only a
    // subscription's price is left to tell.
    if (!trial.ends_on || *trial.ends_on < today)
        return priced && is_subscription(trial) ? fmt::format("It costs {}. ", money::format(*price)) : "";

    const auto when = reminders::when_text(*trial.ends_on, today);
    if (priced)
        return fmt::format("It charges {} {}. ", money::format(*price), when);
    return fmt::format("It {} {}. ", is_subscription(trial) ? "renews" : "ends", when);
}

std::string_view kinds_of(std::span<const Trial> found)
{
    if (std::ranges::none_of(found, is_subscription))
        return "trials";
    return std::ranges::all_of(found, is_subscription) ? "subscriptions" : "trials and subscriptions";
}

std::string names_of(std::span<const Trial> found)
{
    // Needs at least one record. Five records A to E give "A, B, C, 2 more"; three give just their
    // names.
    std::string listed = found.front().service;
    for (std::size_t i = 1; i < std::min(found.size(), most_names); ++i)
        listed += ", " + found[i].service;
    if (found.size() > most_names)
        listed += fmt::format(", {} more", found.size() - most_names);
    return listed;
}

template <class Record>
std::vector<std::int64_t> ids_of(const std::vector<Record>& records)
{
    // Sized in advance, because `transform` writes over existing elements and does not add any.
    std::vector<std::int64_t> ids(records.size());
    std::ranges::transform(records, ids.begin(), &Record::id);
    return ids;
}

void notify(App& app, std::string_view area, const Announcement& news, std::span<const TrialId> trials,
            const std::stop_token& stop)
{
    if (app.engine.notification_state() != engine::Permission::allowed)
        return;
    if (const auto told = app.notifier.tell_found(news.title, news.body, trials, stop); !told)
        base::log_line(area, told.error());
}

} // namespace

Announcement found_announcement(std::span<const Trial> found, Day today)
{
    if (found.size() > 1)
        return {fmt::format("{} new {} found", found.size(), kinds_of(found)), names_of(found)};

    const Trial& trial = found.front();
    return {fmt::format("New {}: {}", name_of(trial.kind), trial.service),
            fmt::format("{}Found in {}.", charge_sentence(trial, today), trial.source)};
}

void tell_found(App& app, Island& island, const std::stop_token& stop)
{
    const auto found = app.engine.take_found();
    if (found.empty())
        return;
    if (app.engine.settings().island)
        island.show_found(ids_of(found));
    else
        notify(app, "found", found_announcement(found, app.clock.today()), ids_of(found), stop);
}

void tell_new_offers(App& app, Island& island, const std::stop_token& stop)
{
    const auto fresh = app.engine.take_new_offers();
    if (fresh.empty())
        return;
    // Offers carry no trials, so `DurableNotifier` gives such a notification the id "found-0" and
    // does not withdraw it when trials finish.
    if (app.engine.settings().island)
        island.show_offers(ids_of(fresh));
    else
        notify(app, "offers", engine::offers::announcement(fresh), {}, stop);
}

} // namespace keldora::app
