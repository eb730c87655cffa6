/*
 * Checks a trial's written form, the moves allowed between its statuses, how names are read, and
 * how a renewal day moves on. The first and third concern JSON, where key order and the wording of
 * errors are compared exactly. The other two concern rules that act on the values themselves, with
 * the current day passed in, so that no result depends on the clock.
 */
#include "base/json.hpp"
#include "core/trial.hpp"
#include "support/builders.hpp"

#include <gtest/gtest.h>

namespace keldora::test {
namespace {

TEST(Trial, WritesItsKeysInOrderAndLeavesOnlyTheCategoryOut)
{
    // The fields left unset are written as null, not dropped, apart from the category. Times of
    // day and local times are written with seconds and without a zone, while created_at and
    // updated_at end in Z.
    auto figma = trial("Figma", "2026-12-31", eur(1200));
    figma.ends_time = time_of_day(15, 30);
    figma.warned_at = local("2026-12-30 09:00");
    EXPECT_EQ(json::write(figma),
              R"({"id":0,"kind":"trial","service":"Figma","account_hint":null,"source":"Added by hand",)"
              R"("source_message_id":null,"subject":null,"started_on":null,"ends_on":"2026-12-31",)"
              R"("ends_time":"15:30:00","price_minor":1200,"currency":"EUR","billing_period":"monthly",)"
              R"("status":"active","cancel_url":null,"notes":"","confidence":1.0,"warn_days":null,)"
              R"("snoozed_until":null,"snoozed_time":null,"warned_for":null,"warned_at":"2026-12-30T09:00:00",)"
              R"("closed_on":null,"created_at":"2026-12-01T09:00:00Z","updated_at":"2026-12-01T09:00:00Z"})");

    figma.category = "Business";
    // A category that is set takes a fixed place, between the notes and the confidence, not the
    // end of the object.
    EXPECT_NE(json::write(figma).find(R"("notes":"","category":"Business","confidence")"), std::string::npos);
}

TEST(Status, ChangesOnlyAsAllowed)
{
    // A row is where it comes from, a column where it goes, both in the order of the values.
    const std::string_view allowed[] = {"yy---y", "-yyyyy", "-yy-yy", "-yyyyy", "-yyyyy", "-y---y"};
    // The diagonal holds only "y", so setting a status to what it already is counts as allowed.
    // The first column has a single "y", in the first row: once a record has left that status, it
    // can't return to it.
    for (int from = 0; from < 6; ++from)
        for (int to = 0; to < 6; ++to)
            EXPECT_EQ(core::may_change(Status{from}, Status{to}), allowed[from][to] == 'y') << from << " to " << to;
}

TEST(Status, IsReadFromANameOrAMapWithOneKey)
{
    EXPECT_EQ(must(json::parse_as<Status>(R"("kept")")), Status::kept);
    EXPECT_EQ(must(json::parse_as<Status>(R"({"kept":null})")), Status::kept);

    // A map needs exactly one key, so none and two fail alike. Names are compared with their case,
    // which is why "Kept" is unknown.
    const std::pair<std::string_view, std::string_view> refused[] = {
        {"{}", "invalid value: map, expected map with a single key"},
        {R"({"kept":null,"active":null})", "invalid value: map, expected map with a single key"},
        {"1", "invalid type: integer `1`, expected string or map"},
        {R"("Kept")", "unknown variant `Kept`, expected one of `detected`, `active`, `cancelled`, `kept`, "
                      "`converted`, `dismissed`"},
    };
    for (const auto& [text, expected] : refused)
        EXPECT_EQ(error_of(json::parse_as<Status>(text)), expected) << text;
    // The one key must hold null, as these statuses carry no data.
    EXPECT_FALSE(json::parse_as<Status>(R"({"kept":1})"));
    EXPECT_EQ(error_of(from_name<TrialKind>("once")), "unknown variant `once`, expected `trial` or `subscription`");
}

TEST(RollRenewal, StepsFromEachPaymentToTheNext)
{
    // Each step starts from the day the last one gave: 31 January goes to 28 February, 28 March
    // and then 28 April. Counting from the first day would give 31 March instead. A payment due
    // today stays, as does one whose next day would pass the year 9999.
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
    // Taken by value, because roll_renewal changes the record it is given.
    for (auto [record, today, expected] : cases) {
        // Has to be worked out before the call, which overwrites ends_on. The return value must be
        // true just when the day changes.
        const bool moves = record.ends_on != day(expected);
        EXPECT_EQ(core::roll_renewal(record, day(today)), moves) << record.service;
        EXPECT_EQ(record.ends_on, day(expected)) << record.service;
    }
}

} // namespace
} // namespace keldora::test
