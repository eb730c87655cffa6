/*
 * Checks which reminders a trial or subscription gets, when they come and what they say. Some
 * tests turn a plan into a short line of kinds and times, which keeps the cases readable; the
 * others look at notice ids, warning marks or the text itself. The moment is passed in rather than
 * read from the clock, and its zone is UTC except in the daylight saving test.
 */
#include "base/iso_time.hpp"
#include "core/reminders.hpp"
#include "support/builders.hpp"
#include "support/scratch.hpp"

#include <gtest/gtest.h>

namespace keldora::test {
namespace {

Now in_greenwich(std::string_view moment)
{
    // Fixing the zone makes wall-clock times equal to UTC, whatever the machine is set to.
    return {utc(moment), Zone::utc};
}

/// "first 12-28 09:00, final 12-30 09:00"
std::string planned(const Trial& record, const Settings& settings, Now now, std::span<const Given> given = {})
{
    // From "2026-12-28 09:00", substr(5, 11) keeps "12-28 09:00". A plan without notices gives an
    // empty text.
    std::string summary;
    for (const Notice& notice : reminders::plan(std::array{record}, settings, now, given))
        summary += fmt::format("{}{} {}", summary.empty() ? "" : ", ", name_of(notice.kind),
                               iso::format(notice.at, ' ').substr(5, 11));
    return summary;
}

// A snooze drops the reminders that would come before it but not later ones, may fall in quiet
// hours, and is ignored when it lies past the end. Once the final moment has gone by with no
// warning on record for this end, a late reminder comes two minutes after the current minute:
// 10:00:59 gives 10:02. From 23:59:30 that lands in quiet hours, so it waits until 08:00, and it
// is dropped if that would be after the end date.
TEST(Plan, RemindsEarlyEnoughAndOutsideQuietHours)
{
    struct Case {
        std::string_view expected;
        Trial record;
        Settings settings = {};
        std::string_view now = "2026-12-19 10:00";
    };
    using enum TrialKind;
    // Inside this test, subscription is the TrialKind value and hides the builder of that name.
    const Day end = day("2026-12-31");
    // Without a time of day, the first reminder comes three days ahead and the final one a day
    // ahead, at 09:00. A setting of 23:00 lies in the quiet hours, 22:00 to 08:00, and becomes
    // 08:00 on the same date. With a time of day, the final reminder comes 24 hours before the
    // end; if that is quiet, it moves back to an hour before the quiet hours begin, so an end at
    // 07:00 on the 31st gives 21:00 on the 29th.
    const Case cases[] = {
        {"first 12-28 09:00, final 12-30 09:00", {.ends_on = end}},
        {"", {.ends_on = end, .status = Status::detected}},
        {"first 12-28 08:00, final 12-30 08:00", {.ends_on = end}, {.notify_at = time_of_day(23, 0)}},
        {"first 12-28 09:00", {.ends_on = end}, {.final_warning = false}},

        // An end with a time of day.
        {"first 12-28 09:00, final 12-30 15:30", {.ends_on = end, .ends_time = time_of_day(15, 30)}},
        {"first 12-28 09:00, final 12-30 21:00", {.ends_on = end, .ends_time = time_of_day(23, 0)}},
        {"first 12-28 09:00, final 12-29 21:00", {.ends_on = end, .ends_time = time_of_day(7, 0)}},
        {"first 12-28 09:00, final 12-29 23:30",
         {.ends_on = end, .ends_time = time_of_day(3, 0)},
         {.quiet_from = time_of_day(0, 30)}},

        // Short trials, the user's own choice, subscriptions.
        {"first 12-29 09:00, final 12-30 09:00", {.started_on = end - Days{5}, .ends_on = end}},
        {"final 12-30 09:00", {.started_on = end - Days{2}, .ends_on = end}},
        {"final 12-30 09:00", {.ends_on = end, .warn_days = 0}},
        {"", {.kind = subscription, .ends_on = end}},
        {"first 12-29 09:00, final 12-30 09:00", {.kind = subscription, .ends_on = end, .warn_days = 2}},
        {"first 12-24 09:00, final 12-30 09:00",
         {.kind = subscription, .ends_on = end, .billing_period = BillingPeriod::yearly}},

        // Snoozes.
        {"snoozed 12-29 09:00, final 12-30 09:00", {.ends_on = end, .snoozed_until = end - Days{2}}},
        {"snoozed 12-30 23:00", {.ends_on = end, .snoozed_until = end - Days{1}, .snoozed_time = time_of_day(23, 0)}},
        {"first 12-28 09:00, final 12-30 09:00", {.ends_on = end, .snoozed_until = end + Days{1}}},
        {"snoozed 12-29 09:00",
         {.ends_on = end, .snoozed_until = end - Days{2}},
         {.final_warning = false},
         "2026-12-28 10:00"},

        // The last moment has passed.
        {"late 12-30 10:02", {.ends_on = end}, {}, "2026-12-30 10:00:59"},
        {"late 12-31 08:00", {.ends_on = end}, {}, "2026-12-30 23:59:30"},
        {"", {.ends_on = end}, {}, "2026-12-31 22:30"},
        {"", {.ends_on = end, .warned_for = end, .warned_at = local("2026-12-30 09:00")}, {}, "2026-12-30 10:00"},
        {"late 12-30 10:02",
         {.ends_on = end, .warned_for = end + Days{5}, .warned_at = local("2026-12-30 09:00")},
         {},
         "2026-12-30 10:00"},
    };
    for (const auto& [expected, record, settings, now] : cases)
        EXPECT_EQ(planned(record, settings, in_greenwich(now)), expected) << testing::PrintToString(record);
}

TEST(Plan, FollowsTheWallClockThroughDaylightSaving)
{
    const ScopedVariable zone{"TZ", "Europe/Berlin"};
    // Quiet hours are off because they would move 02:30 away from both clock changes.
    const Settings at_night{.notify_at = time_of_day(2, 30), .quiet_hours = false};

    // 02:30 does not exist on 28 March; it counts as 03:30, which is 01:30 UTC.
    const auto spring = trial("Spring", "2027-03-29");
    EXPECT_EQ(planned(spring, at_night, {utc("2027-03-28 01:29")}), "final 03-28 02:30");
    // A reminder due at this very moment counts as missed, so a late one takes its place two
    // minutes on.
    EXPECT_EQ(planned(spring, at_night, {utc("2027-03-28 01:30")}), "late 03-28 03:32");

    // 02:30 comes twice on 31 October; the first time counts.
    const auto autumn = trial("Autumn", "2027-11-01");
    EXPECT_EQ(planned(autumn, at_night, {utc("2027-10-31 00:29")}), "final 10-31 02:30");
    EXPECT_EQ(planned(autumn, at_night, {utc("2027-10-31 00:30")}), "late 10-31 02:32");
    // Found during the second time: the reminder waits until the wall clock is unambiguous again.
    EXPECT_EQ(planned(autumn, at_night, {utc("2027-10-31 01:40")}), "late 10-31 03:00");
}

TEST(Plan, NeverBringsUpAgainWhatWasGivenForTheSameCharge)
{
    using enum NoticeKind;
    const Day end = day("2026-12-31");
    // The snooze lies ahead of the first reminder, so all three kinds are in the plan and each
    // case shows which ones a past notice removes.
    const Trial figma{.id = 1, .ends_on = end, .snoozed_until = end - Days{4}, .snoozed_time = time_of_day(18, 0)};
    const auto snooze_at = local("2026-12-27 18:00");
    // A past notice counts only for the same record and end date, and a snooze must match in its
    // moment too. A late or final one also rules out the first reminder, while a snooze still
    // comes.
    const std::pair<std::vector<Given>, std::string_view> cases[] = {
        {{}, "snoozed 12-27 18:00, first 12-28 09:00, final 12-30 09:00"},
        {{{1, first, end, local("2026-12-28 09:00")}}, "snoozed 12-27 18:00, final 12-30 09:00"},
        {{{1, snoozed, end, snooze_at}}, "first 12-28 09:00, final 12-30 09:00"},
        // A snooze that is moved to another moment is a reminder of its own.
        {{{1, snoozed, end, snooze_at - std::chrono::hours{1}}},
         "snoozed 12-27 18:00, first 12-28 09:00, final 12-30 09:00"},
        // Once the last one has come, so has the first.
        {{{1, late, end, local("2026-12-20 09:00")}}, "snoozed 12-27 18:00"},
        {{{1, final, end, local("2026-12-30 09:00")}}, "snoozed 12-27 18:00"},
        // Another charge, or another record.
        {{{1, final, end - Days{30}, local("2026-11-30 09:00")}, {2, first, end, local("2026-12-28 09:00")}},
         "snoozed 12-27 18:00, first 12-28 09:00, final 12-30 09:00"},
    };
    for (const auto& [given, expected] : cases)
        EXPECT_EQ(planned(figma, {}, in_greenwich("2026-12-19 10:00"), given), expected)
            << testing::PrintToString(given);
}

TEST(Plan, GroupsOnlyWhatIsDueAtTheSameMoment)
{
    auto records = std::vector{trial("A", "2026-12-31"), trial("B", "2026-12-31"), trial("C", "2027-01-10")};
    // Ids are numbered from 1 because they go into the notice ids: "3:first" names the third
    // record.
    for (TrialId id = 0; Trial & record : records)
        record.id = ++id;
    records[2].snoozed_until = day("2026-12-30");
    // Thirty seconds after the final reminders of A and B, which is enough to keep C out of their
    // group even though the group's id shows only minutes.
    records[2].snoozed_time = time_of_day(9, 0, 30);

    std::vector<std::string> ids;
    for (const Notice& notice : reminders::plan(records, {}, in_greenwich("2026-12-19 10:00")))
        ids.push_back(notice.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"group:2026-12-28T0900", "group:2026-12-30T0900", "3:snoozed", "3:first",
                                             "3:final"}));
}

TEST(WarningMarks, AreSetOnceAndClearedOnlyWhileStillAhead)
{
    auto figma = trial("Figma", "2026-12-31");
    // Takes figma by reference, so each call sees the changes made to it in between.
    const auto marks = [&](std::string_view now) {
        return reminders::make_plan(std::array{figma}, {}, in_greenwich(now)).marks;
    };
    const Warning warning{day("2026-12-31"), local("2026-12-30 09:00")};
    EXPECT_EQ(marks("2026-12-19 10:00"), (std::vector{WarnMark{0, warning}}));

    figma.warned_for = warning.warned_for;
    figma.warned_at = warning.warned_at;
    EXPECT_TRUE(marks("2026-12-19 10:00").empty());

    figma.status = Status::cancelled;
    // A cancelled record has its warning taken back with an empty mark, but only while the moment
    // lies ahead; from 09:00 on, the warning stays on record.
    EXPECT_EQ(marks("2026-12-30 08:59"), std::vector{WarnMark{}});
    EXPECT_TRUE(marks("2026-12-30 09:00").empty());
}

TEST(WhenText, NamesNearDaysByTheirWeekday)
{
    // 19 December 2026 is a Saturday. Six days ahead still gets a weekday name; the 26th is a
    // Saturday again and gets its date, as does a past day.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"2026-12-19", "today"},     {"2026-12-20", "tomorrow"},       {"2026-12-21", "on Monday"},
        {"2026-12-25", "on Friday"}, {"2026-12-26", "on 26 December"}, {"2026-12-08", "on 8 December"},
    };
    for (const auto& [end, expected] : cases)
        EXPECT_EQ(reminders::when_text(day(end), day("2026-12-19")), expected);
}

TEST(Notice, SpeaksOfOneRecordOrOfAllThatAreDue)
{
    // A group's title has to hold for its latest end: 6 January is seven days off and still this
    // week, 7 January is only soon. Names are listed by end date, not in the order given.
    const std::pair<std::vector<Trial>, std::string_view> cases[] = {
        {{trial("Figma", "2026-12-31", eur(1200))},
         "1:final | Figma charges €12 tomorrow | Cancel now and you keep the trial until then."},
        {{trial("Figma", "2026-12-30", eur(0))},
         "1:final | Figma trial ends today | If you don't want to pay, cancel right away."},
        {{subscription("Spotify", "2027-01-01")},
         "1:final | Spotify renews on Friday | Still using it? If not, cancel before it renews."},
        {{trial("Figma", "2026-12-31", eur(1200)), trial("Canva", "2026-12-31")},
         "group:2026-12-30T0900 | 2 trials end tomorrow | Figma €12, Canva"},
        {{subscription("Strava", "2027-01-06"), subscription("Netflix", "2026-12-31")},
         "group:2026-12-30T0900 | 2 subscriptions renew this week | Netflix, Strava"},
        {{trial("Figma", "2026-12-31"), subscription("Strava", "2027-01-07")},
         "group:2026-12-30T0900 | 2 charges come up soon | Figma, Strava"},
    };
    for (auto [records, expected] : cases) {
        std::vector<reminders::Reminder> due;
        for (TrialId id = 0; Trial & record : records) {
            record.id = ++id;
            // Each record is due twice, yet is counted and named once, and final wins over snoozed
            // in the id. The reminders point into records, which must not be resized while they
            // are in use.
            due.push_back({NoticeKind::final, &record});
            due.push_back({NoticeKind::snoozed, &record});
        }
        const auto notice = reminders::notice_for(local("2026-12-30 09:00"), due);
        EXPECT_EQ(fmt::format("{} | {} | {}", notice.id, notice.title, notice.body), expected);
    }
}

} // namespace
} // namespace keldora::test
