/*
 * Checks calendar sums, ISO times, time zones, and the waiting and stopping of background tasks.
 * The zone tests set TZ for the process and compare local with UTC times. The task tests run work
 * on other threads and join them before reading what they recorded.
 */
#include "base/iso_time.hpp"
#include "base/signal.hpp"
#include "base/task_group.hpp"
#include "base/zone.hpp"
#include "support/builders.hpp"
#include "support/manual_clock.hpp"
#include "support/scratch.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace keldora::test {
namespace {

using namespace std::chrono_literals;

TEST(Calendar, ClampsToTheEndOfAMonthAndStopsAtTheEndOfTime)
{
    // The day is cut to the length of the month reached: 28 days in February 2027, 29 in the leap
    // year 2028. Results past the year 9999, or too large to count, are nullopt rather than an
    // overflow.
    EXPECT_EQ(add_months(day("2027-01-31"), 1), day("2027-02-28"));
    EXPECT_EQ(add_months(day("2028-03-31"), -1), day("2028-02-29"));
    EXPECT_EQ(add_months(day("9999-12-01"), 1), std::nullopt);
    EXPECT_EQ(add_days(day("2026-12-19"), INT64_MAX), std::nullopt);
    EXPECT_EQ(from_unix_seconds(INT64_MIN), std::nullopt);
}

TEST(IsoTime, ReadsOffsetsAndWritesUtc)
{
    // An offset of +01:00 is subtracted, so 00:30 falls on the day before. Fractions are written
    // with three or six digits, and digits beyond microseconds are dropped. Before 1970 that means
    // rounding down: cutting toward zero would turn .123456789 into .123457.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"2026-12-19T10:00:00Z", "2026-12-19T10:00:00Z"},
        {"2026-12-19 00:30:00.5+01:00", "2026-12-18T23:30:00.500Z"},
        {"1969-12-31 23:59:59.123456789-00:00", "1969-12-31T23:59:59.123456Z"},
        {"9999-12-31 23:59", "9999-12-31T23:59:00Z"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(iso::format(utc(text)), expected);
}

TEST(IsoTime, TakesADayOnlyWrittenInFull)
{
    EXPECT_EQ(iso::parse_day("0999-01-05"), day("0999-01-05"));
    // The last text has the right form but names a day that doesn't exist.
    for (const std::string_view text : {"2026-1-05", "2026-01-5", "26-01-05", "2026-01-05 ", "2026-02-30"})
        EXPECT_FALSE(iso::parse_day(text)) << text;
    EXPECT_FALSE(iso::parse_utc("2026-1-5T10:00:00Z"));
}

TEST(Zone, ResolvesSkippedAndRepeatedHoursAndNoticesAMove)
{
    // A skipped time is read with the offset from before the change: 02:30 at +01:00 is 01:30 UTC.
    // A repeated time means its first occurrence: 02:30 at the summer offset of +02:00 is 00:30
    // UTC.
    const std::tuple<std::string, std::string_view, std::string_view> cases[] = {
        {"Europe/Berlin", "2027-03-28 02:30", "2027-03-28 01:30"},
        {"Europe/Berlin", "2027-10-31 02:30", "2027-10-31 00:30"},
        {"Europe/Berlin", "2050-07-01 12:00", "2050-07-01 10:00"},
        {"America/New_York", "2026-11-01 01:30", "2026-11-01 05:30"},
        {"America/Santiago", "2026-09-06 00:30", "2026-09-06 04:30"},
        // Samoa skipped the whole of 30 December 2011: its first moment afterwards is midnight on the 31st.
        {"Pacific/Apia", "2011-12-30 09:00", "2011-12-30 10:00"},
        {"Pacific/Apia", "2011-12-30 23:59", "2011-12-30 10:00"},
        {"Pacific/Apia", "2011-12-31 00:00", "2011-12-30 10:00"},
    };
    for (const auto& [name, moment, instant] : cases) {
        const ScopedVariable zone{"TZ", name};
        EXPECT_EQ(to_utc(local(moment)), utc(instant)) << name;
    }
}

TEST(Zone, TheZoneAsFoundIsLookedUpAgainOnceItIsASecondOld)
{
    const auto noon = utc("2026-07-01 12:00");
    const ScopedVariable berlin{"TZ", "Europe/Berlin"};
    look_up_system_zone();
    EXPECT_EQ(to_local(noon, Zone::system_as_found), local("2026-07-01 14:00"));

    // A mail's day read outside a scan, long after the system moved, is in the zone that it moved to.
    const ScopedVariable new_york{"TZ", "America/New_York"};
    // Longer than the second for which the zone found is kept. Noon UTC then reads as 08:00 in New
    // York instead of 14:00 in Berlin.
    std::this_thread::sleep_for(1100ms);
    EXPECT_EQ(to_local(noon, Zone::system_as_found), local("2026-07-01 08:00"));
}

TEST(Signal, KeepsOneNotificationAndEndsASleepWithIt)
{
    ManualClock clock{utc("2026-12-19 10:00")};
    base::Signal signal;
    // Both calls come before any wait and count as one. The first round is woken at once, the
    // second sleeps its full 15 minutes.
    signal.notify();
    signal.notify();

    std::vector<bool> woken;
    base::TaskGroup tasks;
    tasks.start("loop", [&](const std::stop_token& stop) {
        for (int round = 0; round < 4; ++round)
            woken.push_back(signal.wait_for(clock, 15min, stop));
    });
    // The loop must be asleep before the clock moves, or its 15 minutes would be counted from the
    // later time and not run out.
    clock.await_sleepers(1);
    clock.advance(15min);
    clock.await_sleepers(1);
    signal.notify();
    clock.await_sleepers(1);
    tasks.request_stop();
    // woken is a plain vector filled by the task, so it may be read once the task has been joined.
    tasks.join();
    EXPECT_EQ(woken, (std::vector{true, false, true, false}));
}

TEST(TaskGroup, OutlivesABugAndStopsASleepOfAnyLength)
{
    std::optional<bool> slept;
    {
        // Leaving this scope stops and joins both tasks, without which the sleep would last until
        // the year 9999. An empty slept would mean that the sleeper never got that far, while
        // false means that its sleep was cut short.
        base::TaskGroup tasks;
        tasks.start("bug", [](const std::stop_token&) { throw std::logic_error{"on purpose"}; });
        tasks.start("sleeper", [&](const std::stop_token& stop) {
            slept = SystemClock{}.sleep_until(utc("9999-01-01 00:00"), stop);
        });
    }
    EXPECT_EQ(slept, false);
}

} // namespace
} // namespace keldora::test
