/*
 * Makes the entries that the widget shows, from the saved snapshot or from samples, and spreads
 * them over the coming midnights.
 */
#include "widget/provider.hpp"

#include "base/iso_time.hpp"
#include "widget/day.hpp"

namespace keldora::widget {
namespace {

constexpr int midnights = 7;
constexpr Day distant_future{std::chrono::year{4001} / 1 / 1};

Snapshot sample(Now now)
{
    // Counted from today, so that the sample never grows old.
    const auto in = [today = now.today()](int days) { return iso::format(today + Days{days}); };
    return {
        .generated_at = now.instant,
        .trials = {{1, "Figma Professional", in(-29), in(1), "€15/mo"},
                   {2, "Adobe Creative Cloud", in(-5), in(2), "€62.99/mo"},
                   {3, "Linear Business", in(-8), in(6), "$14/mo"}},
        .still = {{7799, "EUR"}},
        .saved_total = {{21400, "EUR"}},
    };
}

} // namespace

std::vector<Charge> Entry::trials() const
{
    std::vector<Charge> charges;
    if (!snapshot)
        return charges;
    // One that ends today has 0 days left and stays; one that ended yesterday has -1 and is left
    // out.
    for (const auto& trial : snapshot->trials)
        if (const auto days = days_between(date.today(), day::date(trial.ends_on).value_or(distant_future)); days >= 0)
            charges.push_back({trial, days});
    return charges;
}

Entry Provider::placeholder() const
{
    const Now now = clock_.now();
    return {now, sample(now)};
}

Entry Provider::get_snapshot(bool is_preview) const
{
    if (is_preview)
        return placeholder();
    return {clock_.now(), data_folder_.empty() ? std::nullopt : snapshot::load(data_folder_)};
}

std::vector<Entry> Provider::get_timeline() const
{
    const Entry first = get_snapshot();
    const Zone zone = first.date.zone;
    std::vector<Entry> timeline{first};
    // Each midnight is worked out from the local day, as adding 24 hours would miss it where the
    // clocks change. The snapshot stays the same, but `trials` counts from the entry's own date,
    // so the days left go down.
    for (int ahead = 1; ahead <= midnights; ++ahead)
        timeline.push_back({{to_utc(first.date.today() + Days{ahead}, zone), zone}, first.snapshot});
    return timeline;
}

} // namespace keldora::widget
