/*
 * Checks the rules that records and settings obey when they are written to JSON, read back, moved
 * between states or rolled on to the next payment. Where an error message is compared, it is word
 * for word, so rewording one fails here as surely as changing a rule. The current day is passed
 * in, so no result depends on the clock.
 */
#include "base/json.hpp"
#include "base/saturating.hpp"
#include "core/money.hpp"
#include "core/settings.hpp"
#include "core/trial.hpp"
#include "support/builders.hpp"

#include <gtest/gtest.h>

namespace keldora::test {
namespace {

TEST(Trial, WritesItsKeysInOrderAndLeavesOnlyTheCategoryOut)
{
    auto figma = trial("Figma", "2026-12-31", eur(1200));
    figma.ends_time = time_of_day(15, 30);
    figma.warned_at = local("2026-12-30 09:00");
    // The whole text is compared, so adding, renaming or reordering a key breaks this test. Fields
    // without a value are written as null; category alone is dropped. warned_at is local time and
    // has no Z, while created_at and updated_at are UTC and end in one.
    EXPECT_EQ(json::write(figma),
              R"({"id":0,"kind":"trial","service":"Figma","account_hint":null,"source":"Added by hand",)"
              R"("source_message_id":null,"subject":null,"started_on":null,"ends_on":"2026-12-31",)"
              R"("ends_time":"15:30:00","price_minor":1200,"currency":"EUR","billing_period":"monthly",)"
              R"("status":"active","cancel_url":null,"notes":"","confidence":1.0,"warn_days":null,)"
              R"("snoozed_until":null,"snoozed_time":null,"warned_for":null,"warned_at":"2026-12-30T09:00:00",)"
              R"("closed_on":null,"created_at":"2026-12-01T09:00:00Z","updated_at":"2026-12-01T09:00:00Z"})");

    figma.category = "Business";
    EXPECT_NE(json::write(figma).find(R"("notes":"","category":"Business","confidence")"), std::string::npos);
}

TEST(Status, ChangesOnlyAsAllowed)
{
    // A row is where it comes from, a column where it goes, both in the order of the values.
    const std::string_view allowed[] = {"yy---y", "-yyyyy", "-yy-yy", "-yyyyy", "-yyyyy", "-y---y"};
    // Each status may stay as it is, and each may go to value 1 or value 5. Only value 0 leads to
    // value 0, and row 2, "-yy-yy", refuses the step from 2 to 3.
    for (int from = 0; from < 6; ++from)
        for (int to = 0; to < 6; ++to)
            EXPECT_EQ(core::may_change(Status{from}, Status{to}), allowed[from][to] == 'y') << from << " to " << to;
}

TEST(RollRenewal, StepsFromEachPaymentToTheNext)
{
    // A payment date moves on by whole periods until it is no longer before today: 2026-10-15 goes
    // through November and December to 2027-01-15. Each step starts from the last date reached, so
    // 31 January becomes 28 February and then stays on the 28th. Trials, one-off payments and
    // dates whose next step would leave the calendar are not moved.
    const std::tuple<Trial, std::string_view, std::string_view> cases[] = {
        {subscription("monthly", "2026-10-15"), "2026-12-19", "2027-01-15"},
        {subscription("due today", "2026-12-19"), "2026-12-19", "2026-12-19"},
        {subscription("through February", "2027-01-31"), "2027-03-30", "2027-04-28"},
        {subscription("leap day", "2028-02-29", {}, BillingPeriod::yearly), "2028-03-01", "2029-02-28"},
        {subscription("weekly", "2026-12-05", {}, BillingPeriod::weekly), "2026-12-19", "2026-12-19"},
        {subscription("once", "2026-10-15", {}, BillingPeriod::once), "2026-12-19", "2026-10-15"},
        {subscription("at the calendar's end", "9999-12-15"), "9999-12-19", "9999-12-15"},
        {trial("a trial", "2026-10-15"), "2026-12-19", "2026-10-15"},
    };
    for (auto [record, today, expected] : cases) {
        // Worked out before the call, because roll_renewal changes ends_on in place; the loop
        // copies each case for the same reason. The result must be true exactly when the date
        // changed.
        const bool moves = record.ends_on != day(expected);
        EXPECT_EQ(core::roll_renewal(record, day(today)), moves) << record.service;
        EXPECT_EQ(record.ends_on, day(expected)) << record.service;
    }
}

TEST(Money, IsWrittenAsPeopleReadIt)
{
    // The lowest value is here because its negative doesn't fit in the same signed type, so
    // flipping the sign first would overflow. JPYX shows that the whole code is compared, not its
    // first three letters.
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
    // A pair needs exactly two elements, an object needs its currency, and 12.0 is refused because
    // minor units must be written as an integer.
    for (const auto* text : {"[1299]", R"([1,"EUR",2])", R"({"minor":1299})", R"([12.0,"EUR"])", "12"})
        EXPECT_FALSE(json::parse_as<Money>(text)) << text;
}

TEST(Status, IsReadFromANameOrAMapWithOneKey)
{
    EXPECT_EQ(must(json::parse_as<Status>(R"("kept")")), Status::kept);
    EXPECT_EQ(must(json::parse_as<Status>(R"({"kept":null})")), Status::kept);

    const std::pair<std::string_view, std::string_view> refused[] = {
        {"{}", "invalid value: map, expected map with a single key"},
        {R"({"kept":null,"active":null})", "invalid value: map, expected map with a single key"},
        {"1", "invalid type: integer `1`, expected string or map"},
        {R"("Kept")", "unknown variant `Kept`, expected one of `detected`, `active`, `cancelled`, `kept`, "
                      "`converted`, `dismissed`"},
    };
    for (const auto& [text, expected] : refused)
        EXPECT_EQ(error_of(json::parse_as<Status>(text)), expected) << text;
    // The value beside the name has to be null.
    EXPECT_FALSE(json::parse_as<Status>(R"({"kept":1})"));
    EXPECT_EQ(error_of(from_name<TrialKind>("once")), "unknown variant `once`, expected `trial` or `subscription`");
}

TEST(Settings, TakeDefaultsForWhatIsMissing)
{
    // Unknown keys are skipped whatever they hold, and 7:30 comes back with two digits for the
    // hour.
    EXPECT_EQ(json::write(must(json::parse_as<Settings>(R"({"notify_at":"7:30","island":false,"unknown":[1]})"))),
              R"({"first_warning_days":3,"final_warning":true,"notify_at":"07:30","quiet_hours":true,)"
              R"("quiet_from":"22:00","quiet_to":"08:00","appearance":"system","menu_bar_icon":true,)"
              R"("menu_bar_days":true,"menu_bar_only":false,"launch_at_login":false,"currency":"EUR",)"
              R"("onboarded":false,"subscriptions":false,"renewal_warning_days":7,"assistants":false,)"
              R"("island":false,"tell_found":true,"offers":false,"updates":true})");
}

TEST(Settings, SayWhatIsWrongWithThem)
{
    // The day count has to fit 0 to 255, so 256 and -1 both fail. A time is hours and minutes
    // only: seconds are trailing input, and 24:00 is out of range. A known key given twice is an
    // error, even though unknown keys are let through.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"3", "invalid type: integer `3`, expected struct Settings"},
        {R"({"island":"yes"})", R"(invalid type: string "yes", expected a boolean)"},
        {R"({"first_warning_days":256})", "invalid value: integer `256`, expected u8"},
        {R"({"first_warning_days":-1})", "invalid value: integer `-1`, expected u8"},
        {R"({"notify_at":"07:30:00"})", "trailing input"},
        {R"({"notify_at":"7.30"})", "input contains invalid characters"},
        {R"({"notify_at":"7"})", "premature end of input"},
        {R"({"notify_at":"24:00"})", "input is out of range"},
        {R"({"appearance":"blue"})", "unknown variant `blue`, expected one of `system`, `light`, `dark`"},
        {R"({"onboarded":true,"onboarded":false})", "duplicate field `onboarded`"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(error_of(json::parse_as<Settings>(text)), expected) << text;
}

} // namespace
} // namespace keldora::test
