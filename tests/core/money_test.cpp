/*
 * Pins down how amounts of money, held as a count of minor units and a currency code, are written,
 * read from JSON and added up, with tables of cases driving the tests.
 */
#include "base/json.hpp"
#include "base/saturating.hpp"
#include "core/money.hpp"
#include "support/builders.hpp"

#include <gtest/gtest.h>

namespace keldora::test {
namespace {

TEST(Money, IsWrittenAsPeopleReadIt)
{
    // Cents are left out when they are zero, and yen and won have none: usd(-300) gives -$3,
    // usd(5) gives $0.05. Lower-case eur finds no symbol here; it is from_minor that puts codes in
    // capitals.
    const std::pair<Money, std::string_view> cases[] = {
        {eur(123'450), "€1234.50"},
        {usd(-300), "-$3"},
        {eur(0), "€0"},
        {{-5, "AUD"}, "-A$0.05"},
        {{1000, "JPY"}, "¥1000"},
        {{100, "KRW"}, "KRW 100"},
        {{1299, "eur"}, "eur 12.99"},
        {money::from_minor(1250, "chf"), "CHF 12.50"},
        {{saturating::lowest, "JPY"}, "-¥9223372036854775808"},
        {usd(5), "$0.05"},
        {{250'000, "INR"}, "₹2500"},
        {{1200, "SEK"}, "SEK 12"},
        {{999, "CAD"}, "CA$9.99"},
        {money::from_minor(1299, "eu1"), "EU1 12.99"},
        {{1299, "JPYX"}, "JPYX 12.99"},
    };
    for (const auto& [amount, expected] : cases)
        EXPECT_EQ(money::format(amount), expected);
}

TEST(Money, IsReadFromAnObjectOrAPair)
{
    for (const auto* text : {R"([1299,"EUR"])", R"({"currency":"EUR","minor":1299,"note":1})"})
        EXPECT_EQ(must(json::parse_as<Money>(text)), eur(1299)) << text;
    for (const auto* text : {"[1299]", R"([1,"EUR",2])", R"({"minor":1299})", R"([12.0,"EUR"])", "12"})
        EXPECT_FALSE(json::parse_as<Money>(text)) << text;
}

TEST(Money, AddsUpToOneSumForEachCurrencyTheLargestFirst)
{
    using Amounts = std::vector<Money>;
    // Codes are matched without regard to case, so 100 EUR and 200 eur make 300 EUR. A sum past
    // the highest value stays there instead of wrapping round.
    const std::pair<Amounts, Amounts> cases[] = {
        {{eur(100), usd(50), {200, "eur"}}, {eur(300), usd(50)}},
        {{eur(500), {1000, "JPY"}}, {{1000, "JPY"}, eur(500)}},
        {{usd(saturating::highest), usd(1)}, {usd(saturating::highest)}},
        {{}, {}},
    };
    for (const auto& [amounts, expected] : cases)
        EXPECT_EQ(money::totals(amounts), expected) << testing::PrintToString(amounts);
}

} // namespace
} // namespace keldora::test
