/*
 * Checks how the widget words money and reads days, then which entries a timeline holds and when a
 * player shows them. The `Timeline` fixture saves snapshots into a scratch folder that its
 * provider reads, under a clock the test moves by hand, so that midnights and the change to summer
 * time come without waiting.
 */
#include "support/builders.hpp"
#include "support/manual_clock.hpp"
#include "support/scratch.hpp"
#include "widget/day.hpp"
#include "widget/timeline_player.hpp"
#include "widget/wording.hpp"

#include <gmock/gmock.h>

namespace keldora::test {
namespace {

using namespace widget;
using testing::ElementsAre;

std::vector<std::string> services_of(const Entry& entry)
{
    std::vector<std::string> services;
    for (const Charge& charge : entry.trials())
        services.push_back(charge.trial.service);
    return services;
}

TEST(WidgetTexts, WriteMoneyAsInIrelandAndReadDaysLeniently)
{
    // Amounts count hundredths, and whole ones lose their decimals: 121'400 is €1,214. Yen and
    // forint have none, so 1550 stays 1,550. The largest 64-bit amount must come through without
    // overflow.
    const std::pair<std::vector<Money>, std::string_view> totals[] = {
        {{}, "€0"},
        {{eur(121'400)}, "€1,214"},
        {{eur(1550), usd(-2000), {1, "GBP"}}, "€15.50 + -US$20"},
        {{{1550, "JPY"}}, "JP¥1,550"},
        {{{1550, "HUF"}}, "HUF\u00a01,550"},
        {{eur(INT64_MAX)}, "€92,233,720,368,547,758.07"},
        {{{500, "?"}}, "? 5"},
    };
    for (const auto& [amounts, expected] : totals)
        EXPECT_EQ(total(amounts), expected);

    // Stray dashes and a plus sign are overlooked, and excess carries over: month 13 of 2026 is
    // January 2027, whose day 32 is 1 February. A time, a fourth number or a day too large to add
    // gives nothing.
    const std::pair<std::string_view, std::optional<Day>> days[] = {
        {"2026--12-+19-", day("2026-12-19")},         {"2026-13-32", day("2027-02-01")},
        {"2026-12-19T08:00", std::nullopt},           {"2026-12-19-5", std::nullopt},
        {"2026-1-9223372036854775807", std::nullopt},
    };
    for (const auto& [text, expected] : days)
        EXPECT_EQ(widget::day::date(text), expected) << text;
}

class Timeline : public testing::Test {
protected:
    void publish(std::vector<Snapshot::Trial> trials) { must(snapshot::save({.trials = trials}, folder.path())); }

    // Summer time begins here on 28 March.
    ScopedVariable zone{"TZ", "Europe/Berlin"};
    // In Berlin this is 23:59:30 on 26 March, half a minute before midnight. `zone` is declared
    // first because the clock uses the system's time zone.
    ManualClock clock{utc("2027-03-26 22:59:30"), Zone::system};
    ScratchFolder folder;
    Provider provider{clock, folder.path()};
};

TEST_F(Timeline, FallsOnLocalMidnightsAndDropsWhatHasEnded)
{
    publish({{.service = "Unreadable", .ends_on = "soon"}, {.service = "Sunday", .ends_on = "2027-03-28"}});
    const auto timeline = provider.get_timeline();

    // One entry for now and seven for the midnights that follow.
    ASSERT_EQ(timeline.size(), 8);
    EXPECT_EQ(timeline[0].date.instant, clock.utc_now());
    EXPECT_EQ(timeline[2].date.instant, utc("2027-03-27 23:00"));
    // Local midnight moves from 23:00 to 22:00 UTC, so these two entries are 23 hours apart.
    // Adding 24 hours would miss it.
    EXPECT_EQ(timeline[3].date.instant, utc("2027-03-28 22:00"));
    // A trial stays through the day it ends on and is gone at the next midnight. One whose date
    // can't be read isn't dropped.
    EXPECT_THAT(services_of(timeline[2]), ElementsAre("Unreadable", "Sunday"));
    EXPECT_THAT(services_of(timeline[3]), ElementsAre("Unreadable"));
    // With `true` come sample trials, not those published above.
    EXPECT_THAT(services_of(provider.get_snapshot(true)),
                ElementsAre("Figma Professional", "Adobe Creative Cloud", "Linear Business"));
}

TEST_F(Timeline, IsPlayedByTheWallClockAndReadAgainOnReloadAndAtItsEnd)
{
    // Declared before the player, so that it outlives the callback that writes to it.
    Entry shown;
    TimelinePlayer player{clock, provider, [&](const Entry& entry) { shown = entry; }};
    player.reload();
    clock.await_sleepers(1);
    EXPECT_FALSE(shown.snapshot);

    publish({{.service = "Figma", .ends_on = "2027-03-28"}});
    player.reload();
    clock.await_sleepers(1);
    EXPECT_EQ(shown.trials().at(0).days, 2);

    // Saved without a reload, so the next midnight still plays the timeline read before: Figma
    // with 1 day left, where Notion would have 35.
    publish({{.service = "Notion", .ends_on = "2027-05-01"}});
    clock.advance(std::chrono::seconds{30});
    clock.await_sleepers(1);
    EXPECT_EQ(shown.trials().at(0).days, 1);

    // This is past the last entry, the midnight of 2 April, so the provider is asked again and
    // Notion appears, 10 days before 1 May.
    clock.jump_to(utc("2027-04-21 12:00"));
    clock.await_sleepers(1);
    EXPECT_THAT(services_of(shown), ElementsAre("Notion"));
    EXPECT_EQ(shown.trials().at(0).days, 10);
}

} // namespace
} // namespace keldora::test
