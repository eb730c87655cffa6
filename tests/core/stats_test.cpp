/*
 * Checks the sums that the statistics make from a list of trials and subscriptions as of one day.
 * The first test uses the demo's records, the second amounts at the edge of what the number type
 * holds. Sums are kept as one entry for each currency.
 */
#include "base/saturating.hpp"
#include "core/demo.hpp"
#include "core/stats.hpp"
#include "support/builders.hpp"

#include <gtest/gtest.h>

namespace keldora::test {
namespace {

using Amounts = std::vector<Money>;

TEST(Stats, AddUpTheDemo)
{
    auto records = demo::trials();
    std::ranges::copy(demo::subscriptions(), std::back_inserter(records));
    // Its amount is far above the expected sums, so it would show at once if an active trial that
    // ended yesterday were counted.
    records.push_back(trial("Ended yesterday", "2026-12-18", eur(100'000)));

    const auto totals = stats::compute(records, demo::today);
    EXPECT_EQ(totals.saved_total, Amounts{eur(21'400)});
    EXPECT_EQ(totals.saved_count, 11U);
    EXPECT_EQ(totals.saved_month, Amounts{eur(2798)});
    // The parts add up: 7799 within 48 hours and 4698 after make 12'497, and the 4698 are 1300
    // soon and 3398 later.
    EXPECT_EQ(totals.still, Amounts{eur(12'497)});
    EXPECT_EQ(totals.running, 6U);
    EXPECT_EQ(totals.next_48h, Amounts{eur(7799)});
    EXPECT_EQ(totals.soon, Amounts{eur(1300)});
    EXPECT_EQ(totals.later, Amounts{eur(3398)});
    EXPECT_EQ(totals.after_48h, Amounts{eur(4698)});
    EXPECT_EQ(totals.per_year, Amounts{eur(63'875)});
    // The month is the year's sum divided by twelve and rounded: 63'875 / 12 is 5322.9.
    EXPECT_EQ(totals.per_month, Amounts{eur(5323)});
}

TEST(Stats, KeepCurrenciesApartAndNeverOverflow)
{
    const Trial records[] = {
        subscription("Hostile", "2027-01-01", usd(saturating::highest - 1), BillingPeriod::weekly),
        subscription("Hostile too", "2027-01-01", usd(saturating::highest)),
        subscription("In euros", "2027-01-01", eur(99'999), BillingPeriod::yearly),
        subscription("In yen", "2027-01-01", Money{1000, "jpy"}, BillingPeriod::yearly),
        subscription("Once", "2027-01-01", Money{500, "GBP"}, BillingPeriod::once),
    };
    const auto totals = stats::compute(records, demo::today);
    // Larger amounts come first, compared in whole units: 1000 yen is above 999.99 euros, though
    // 99'999 is the larger number. By month it turns round, 83.33 euros against 83 yen. "jpy"
    // counts as JPY, and a payment made once belongs to no year.
    EXPECT_EQ(totals.per_year, (Amounts{usd(saturating::highest), {1000, "JPY"}, eur(99'999)}));
    EXPECT_EQ(totals.per_month, (Amounts{usd(saturating::highest / 12), eur(8333), {83, "JPY"}}));
}

} // namespace
} // namespace keldora::test
