/*
 * Works out the totals by sorting records into overlapping groups, each with a record count and a
 * sum for each currency. `compute` adds the records to a fresh `Sums` and reads it once, while a
 * longer-lived `Sums` can also take records out again. Adding and removing share one path and
 * differ only in the sign. Amounts are cut to the storable range and turned into lists only in
 * `totals`.
 */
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
    // A trial with no end day counts as running, and so does one that ends today.
    return trial.kind == TrialKind::trial && trial.status == Status::active && trial.ends_on.value_or(today) >= today;
}

bool closed_in_month_of(const Trial& trial, Day today)
{
    return trial.closed_on && year_of(*trial.closed_on) == year_of(today) &&
           month_of(*trial.closed_on) == month_of(today);
}

// Rounds to the nearest unit, halves upwards: 1050 a year gives (1050 + 6) / 12 = 88 a month. That
// holds for positive sums, and `totals` drops the others first.
std::vector<Money> split_yearly(std::vector<Money> sums, int parts)
{
    for (Money& sum : sums)
        sum.minor = saturating::add(sum.minor, parts / 2) / parts;
    return money::totals(sums);
}

} // namespace

Stats compute(std::span<const Trial> trials, Day today)
{
    Sums sums{today};
    for (const Trial& trial : trials)
        sums.add(trial);
    return sums.totals();
}

// The groups are chosen from the record's present fields, so `remove` needs the same values that
// `add` saw. With others, it would take the record out of groups it never entered.
void Sums::count(const Trial& trial, int sign)
{
    const auto price = money::of_trial(trial);
    const auto tally = [&](Kind kind) { count(kinds_[kind], price, sign); };
    if (is_cancelled(trial)) {
        tally(saved);
        if (closed_in_month_of(trial, today_))
            tally(saved_month);
    }
    if (is_active_subscription(trial)) {
        tally(subscriptions);
        if (price)
            count(
                kinds_[yearly],
                Money{saturating::multiply(price->minor, core::charges_a_year(trial.billing_period)), price->currency},
                sign);
    }
    if (!is_running(trial, today_))
        return;
    tally(running);
    // Without an end day there is no urgency, so such a trial is in `running` but in none of the
    // bands, and `still` can exceed their sum.
    if (!trial.ends_on)
        return;
    const auto band = view::urgency(days_between(today_, *trial.ends_on));
    tally(band == Urgency::urgent ? next_48h : band == Urgency::soon ? soon : later);
    if (band != Urgency::urgent)
        tally(after_48h);
}

void Sums::count(Counted& counted, const std::optional<Money>& price, int sign)
{
    // A record without a price still counts as a record.
    counted.count += sign;
    if (!price)
        return;
    auto& [sum, amounts] = counted.amounts[price->currency];
    sum += static_cast<Wide>(price->minor) * sign;
    amounts += sign;
    // Tests the number of amounts, not the sum, since a sum of zero may still be made of amounts.
    // Nothing may use `sum` or `amounts` after the erase.
    if (amounts == 0)
        counted.amounts.erase(price->currency);
}

std::vector<Money> Sums::money_of(const Counted& counted)
{
    std::vector<Money> sums;
    sums.reserve(counted.amounts.size());
    for (const auto& [currency, sum] : counted.amounts)
        sums.push_back({static_cast<std::int64_t>(std::clamp<Wide>(sum.first, saturating::lowest, saturating::highest)),
                        currency});
    return money::totals(sums);
}

Stats Sums::totals() const
{
    auto per_year = money_of(kinds_[yearly]);
    // Drops currencies in which nothing recurs, such as one with only subscriptions billed once.
    // It must come before the monthly split, which starts from this list.
    std::erase_if(per_year, [](const Money& sum) { return sum.minor < 1; });
    const auto size = [&](Kind kind) { return static_cast<std::size_t>(kinds_[kind].count); };
    return {
        .saved_total = money_of(kinds_[saved]),
        .saved_count = size(saved),
        .saved_month = money_of(kinds_[saved_month]),
        .saved_month_count = size(saved_month),
        .still = money_of(kinds_[running]),
        .running = size(running),
        .next_48h = money_of(kinds_[next_48h]),
        .soon = money_of(kinds_[soon]),
        .later = money_of(kinds_[later]),
        .after_48h = money_of(kinds_[after_48h]),
        .subscriptions = size(subscriptions),
        .per_month = split_yearly(per_year, 12),
        .per_year = per_year,
    };
}

} // namespace stats
} // namespace keldora
