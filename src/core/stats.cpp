#include "core/stats.hpp"

#include "base/json.hpp"
#include "base/saturating.hpp"
#include "core/view.hpp"

#include <algorithm>

namespace keldora {

void to_json(Json& json, const Stats& stats)
{
    json["saved_total"] = stats.saved_total;
    json["saved_count"] = stats.saved_count;
    json["saved_month"] = stats.saved_month;
    json["saved_month_count"] = stats.saved_month_count;
    json["still"] = stats.still;
    json["running"] = stats.running;
    json["next_48h"] = stats.next_48h;
    json["soon"] = stats.soon;
    json["later"] = stats.later;
    json["after_48h"] = stats.after_48h;
    json["subscriptions"] = stats.subscriptions;
    json["per_month"] = stats.per_month;
    json["per_year"] = stats.per_year;
}

namespace stats {
namespace {

bool is_cancelled(const Trial& trial)
{
    return trial.status == Status::cancelled;
}

bool is_active_subscription(const Trial& trial)
{
    return trial.kind == TrialKind::subscription && trial.status == Status::active;
}

bool is_running(const Trial& trial, Day today)
{
    return trial.kind == TrialKind::trial && trial.status == Status::active && trial.ends_on.value_or(today) >= today;
}

bool closed_in_month_of(const Trial& trial, Day today)
{
    return trial.closed_on && year_of(*trial.closed_on) == year_of(today) &&
           month_of(*trial.closed_on) == month_of(today);
}

std::vector<Money> money_where(std::span<const Trial> trials, const auto& counts)
{
    std::vector<Money> prices;
    for (const Trial& trial : trials)
        if (auto price = counts(trial) ? money::of_trial(trial) : std::nullopt)
            prices.push_back(std::move(*price));
    return money::totals(prices);
}

std::size_t count_where(std::span<const Trial> trials, const auto& counts)
{
    return static_cast<std::size_t>(std::ranges::count_if(trials, counts));
}

std::vector<Money> yearly_sums(std::span<const Trial> trials)
{
    std::vector<Money> yearly;
    for (const Trial& trial : trials)
        if (const auto price = money::of_trial(trial); price && is_active_subscription(trial))
            yearly.push_back(
                {saturating::multiply(price->minor, core::charges_a_year(trial.billing_period)), price->currency});
    auto sums = money::totals(yearly);
    std::erase_if(sums, [](const Money& sum) { return sum.minor < 1; });
    return sums;
}

std::vector<Money> split_yearly(std::vector<Money> sums, int parts)
{
    for (Money& sum : sums)
        sum.minor = saturating::add(sum.minor, parts / 2) / parts;
    return money::totals(sums);
}

} // namespace

Stats compute(std::span<const Trial> trials, Day today)
{
    const auto saved_this_month = [&](const Trial& t) { return is_cancelled(t) && closed_in_month_of(t, today); };
    const auto running = [&](const Trial& t) { return is_running(t, today); };
    const auto charging = [&](Urgency from, Urgency to) {
        return money_where(trials, [&](const Trial& t) {
            if (!running(t) || !t.ends_on)
                return false;
            const auto urgency = view::urgency(days_between(today, *t.ends_on));
            return from <= urgency && urgency <= to;
        });
    };
    const auto yearly = yearly_sums(trials);

    return {
        .saved_total = money_where(trials, is_cancelled),
        .saved_count = count_where(trials, is_cancelled),
        .saved_month = money_where(trials, saved_this_month),
        .saved_month_count = count_where(trials, saved_this_month),
        .still = money_where(trials, running),
        .running = count_where(trials, running),
        .next_48h = charging(Urgency::urgent, Urgency::urgent),
        .soon = charging(Urgency::soon, Urgency::soon),
        .later = charging(Urgency::later, Urgency::later),
        .after_48h = charging(Urgency::soon, Urgency::later),
        .subscriptions = count_where(trials, is_active_subscription),
        .per_month = split_yearly(yearly, 12),
        .per_year = yearly,
    };
}

} // namespace stats
} // namespace keldora
