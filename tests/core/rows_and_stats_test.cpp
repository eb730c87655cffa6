/*
 * Checks how records are ordered and marked as urgent for display, and how their prices add up.
 * Small records built by hand cover the order and the urgency, demo data covers the sums, and days
 * are counted from the fixed demo::today. Totals are lists with one amount for each currency.
 */
#include "base/saturating.hpp"
#include "core/demo.hpp"
#include "core/stats.hpp"
#include "core/view.hpp"
#include "support/builders.hpp"

#include <gtest/gtest.h>

namespace keldora::test {
namespace {

using Amounts = std::vector<Money>;

Trial record(TrialId id, Status status, std::optional<Day> ends_on, std::optional<Day> closed_on = {})
{
    return {.id = id, .ends_on = ends_on, .status = status, .closed_on = closed_on};
}

TEST(TrialView, IsUrgentOnlyWhileActive)
{
    // Two days left is urgent, and so is a date already past; 3 to 7 is soon and 8 is later. A
    // detected record has no urgency even a day before its end.
    const std::tuple<Status, int, std::optional<Urgency>> cases[] = {
        {Status::active, -9, Urgency::urgent}, {Status::active, 2, Urgency::urgent},
        {Status::active, 3, Urgency::soon},    {Status::active, 7, Urgency::soon},
        {Status::active, 8, Urgency::later},   {Status::detected, 1, std::nullopt},
    };
    for (const auto& [status, days, urgency] : cases) {
        const auto row = view::trial_view(record(1, status, demo::today + Days{days}), demo::today);
        EXPECT_EQ(row.days_left, days);
        EXPECT_EQ(row.urgency, urgency) << days;
    }
}

TEST(Rows, PutTheNextEndFirstAndTheOldestClosingLast)
{
    const Day today = demo::today;
    // Open records come by end date, the lower id first on a tie (7 before 8), and one without an
    // end after those with one. Closed records follow, the latest closing first and an unknown
    // closing date last. The dismissed one is left out.
    const Trial records[] = {
        record(1, Status::converted, today),
        record(2, Status::cancelled, today, today - Days{10}),
        record(3, Status::active, {}),
        record(4, Status::kept, today, today - Days{1}),
        record(5, Status::dismissed, today),
        record(8, Status::active, today + Days{5}),
        record(7, Status::active, today + Days{5}),
        record(9, Status::detected, today + Days{2}),
    };
    std::vector<TrialId> ids;
    for (const auto& row : view::rows(records, today))
        ids.push_back(row.trial.id);
    EXPECT_EQ(ids, (std::vector<TrialId>{9, 7, 8, 3, 4, 2, 1}));
}

TEST(Rows, OfDismissedOnesPutTheLatestChangeFirst)
{
    Trial records[] = {record(4, Status::dismissed, {}), record(6, Status::dismissed, {}),
                       record(1, Status::dismissed, {})};
    // Two equal times show that the higher id goes first on a tie.
    records[0].updated_at = records[1].updated_at = utc("2026-12-19 10:00");
    records[2].updated_at = utc("2026-12-19 11:00");
    std::vector<const Trial*> listed{&records[0], &records[1], &records[2]};
    view::sort_recent_first(listed);

    std::vector<TrialId> ids;
    for (const Trial* trial : listed)
        ids.push_back(trial->id);
    EXPECT_EQ(ids, (std::vector<TrialId>{1, 6, 4}));
}

TEST(Stats, AddUpTheDemo)
{
    auto records = demo::trials();
    std::ranges::copy(demo::subscriptions(), std::back_inserter(records));
    // Its €1000 is larger than any total expected below, so counting it in one of them would show.
    records.push_back(trial("Ended yesterday", "2026-12-18", eur(100'000)));

    const auto totals = stats::compute(records, demo::today);
    EXPECT_EQ(totals.saved_total, Amounts{eur(21'400)});
    EXPECT_EQ(totals.saved_count, 11U);
    EXPECT_EQ(totals.saved_month, Amounts{eur(2798)});
    // The three periods below split this sum: 7799 + 1300 + 3398 = 12497. after_48h is the last
    // two together, 4698.
    EXPECT_EQ(totals.still, Amounts{eur(12'497)});
    EXPECT_EQ(totals.running, 6U);
    EXPECT_EQ(totals.next_48h, Amounts{eur(7799)});
    EXPECT_EQ(totals.soon, Amounts{eur(1300)});
    EXPECT_EQ(totals.later, Amounts{eur(3398)});
    EXPECT_EQ(totals.after_48h, Amounts{eur(4698)});
    EXPECT_EQ(totals.per_year, Amounts{eur(63'875)});
    EXPECT_EQ(totals.per_month, Amounts{eur(5323)});
}

TEST(Stats, KeepCurrenciesApartAndNeverOverflow)
{
    // Weekly billing would take the first amount past the highest value, so the yearly sum is held
    // there and the second one can't raise it. The one-off payment counts in neither total.
    const Trial records[] = {
        subscription("Hostile", "2027-01-01", usd(saturating::highest - 1), BillingPeriod::weekly),
        subscription("Hostile too", "2027-01-01", usd(saturating::highest)),
        subscription("In euros", "2027-01-01", eur(99'999), BillingPeriod::yearly),
        subscription("In yen", "2027-01-01", Money{1000, "jpy"}, BillingPeriod::yearly),
        subscription("Once", "2027-01-01", Money{500, "GBP"}, BillingPeriod::once),
    };
    const auto totals = stats::compute(records, demo::today);
    // Amounts are ordered by whole units, not minor ones: 1000 yen come before €999.99. By the
    // month that turns round, since €83.33 is more than 83 yen.
    EXPECT_EQ(totals.per_year, (Amounts{usd(saturating::highest), {1000, "JPY"}, eur(99'999)}));
    EXPECT_EQ(totals.per_month, (Amounts{usd(saturating::highest / 12), eur(8333), {83, "JPY"}}));
}

} // namespace
} // namespace keldora::test
