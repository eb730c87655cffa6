/*
 * Checks what the floating island shows and when it closes, where the floating windows go and how
 * large they get, and what the tray icon says. The island's tests fill its queues directly, close
 * cards through the `island_fit` command and look at the payload that is left. The remaining tests
 * need no application: they give plain functions a screen, a scale or a few records and compare
 * the results.
 */
#include "app/app_fixture.hpp"
#include "app/tray/tray_face.hpp"

namespace keldora::test {
namespace {

using app::placement::Point;
using app::placement::Size;
using testing::ElementsAre;

class IslandQueues : public AppTest {
protected:
    app::Island& island() { return application->island; }
    void come_due(std::vector<TrialId> trials)
    {
        // One call makes one notice, which may be about several trials.
        island().show_due(std::vector<Notice>{{.trials = std::move(trials)}});
    }
    std::string about() { return json::write(must(call("island_about"))); }
};

TEST_F(IslandQueues, RealRemindersReplaceTheSampleAndAreQueuedOnce)
{
    must(call("island_try"));
    // The sample is shown under id 0, which the real reminders then push out.
    EXPECT_EQ(about(), R"({"due":[0],"found":[],"offers":[]})");

    come_due({5, 6});
    come_due({5});
    // With real reminders waiting, trying the island again doesn't bring the sample back.
    must(call("island_try"));
    EXPECT_EQ(about(), R"({"due":[5,6],"found":[],"offers":[]})");
}

TEST_F(IslandQueues, ClosingGoesOnToTheNextKindAndThenEndsTheWindow)
{
    // Offers are queued before the found trial, yet the trial's card comes first.
    come_due({5});
    island().show_offers(std::vector<engine::OfferId>{9});
    island().show_found(std::vector<TrialId>{7});
    std::vector<app::IslandPayload> told;
    island().changed.add([&](const app::IslandPayload& payload) { told.push_back(payload); });

    // A size of null closes the card. The first three closings leave found and offers, then
    // offers, then nothing. The fourth finds nothing to close and tells nobody, so four calls give
    // three payloads.
    for (int card = 0; card < 4; ++card)
        must(call("island_fit", {{"size", nullptr}}));
    EXPECT_THAT(told, ElementsAre(app::IslandPayload{.found = {7}, .offers = {9}}, app::IslandPayload{.offers = {9}},
                                  app::IslandPayload{}));
}

TEST_F(IslandQueues, ClosingEndsTheCardThatWasShownAndNoReminderThatCameMeanwhile)
{
    come_due({5});
    island().show_found(std::vector<TrialId>{7});
    come_due({6});
    // `done` names what the card showed, and just those ids are taken out. Reminder 6 came after
    // the card was drawn, so it stays for the next one.
    must(call("island_fit", {{"done", app::IslandPayload{.due = {5}, .found = {7}}}}));
    EXPECT_EQ(island().payload(), app::IslandPayload{.due = {6}});
}

TEST_F(IslandQueues, ASizeIsKeptWithinReason)
{
    std::vector<Size> sizes;
    island().fitted.add([&](Size size) { sizes.push_back(size); });
    // Width is held between 40 and 600 and height between 20 and 400, and a fraction is rounded
    // up: 190.4 becomes 191.
    for (const Json& size : {Json{1000, 5}, Json{10, 1e300}, Json{480, 190.4}})
        must(call("island_fit", {{"size", size}}));
    EXPECT_THAT(sizes, ElementsAre(Size{600, 20}, Size{40, 400}, Size{480, 191}));
    EXPECT_THAT(error_of(call("island_fit", {{"size", {1, 2, 3}}})), testing::StartsWith("invalid args `size`"));
}

TEST(PopoverPlacement, IsAtTheClickAndInsideTheWorkArea)
{
    // The popover is centred on the click and starts 4 below it: 800 less half its width of 340 is
    // 630. It keeps 8 from the sides and 4 from the top and bottom, so a click at 15 under a panel
    // of 30 gives 34. At the right edge it ends at 1252 + 340 = 1592. Where it can't fit, the left
    // and top margins win.
    const std::tuple<std::string_view, Point, app::placement::Area, Point> cases[] = {
        {"top panel", {800, 15}, {0, 30, 1600, 970}, {630, 34}},
        {"bottom right", {1590, 985}, {0, 0, 1600, 970}, {1252, 574}},
        {"left panel of a second screen", {1620, 200}, {1640, 0, 1560, 1000}, {1648, 204}},
        {"tiny screen", {290, 290}, {0, 0, 300, 300}, {8, 4}},
    };
    for (const auto& [name, click, work_area, expected] : cases)
        EXPECT_EQ(app::placement::popover(click, work_area), expected) << name;
}

TEST(FloatingScale, GrowsWithLargeTextAndStaysOnTheScreen)
{
    const app::placement::Area screen{0, 0, 1280, 800};
    const app::placement::Area tiny{0, 0, 800, 480};
    for (const double scale : {1.0, 1.25, 1.5})
        EXPECT_DOUBLE_EQ(app::placement::popover_scale(scale, screen), scale) << scale;
    EXPECT_DOUBLE_EQ(app::placement::island_scale(1.5, screen), 1.5);
    // A card of the usual height takes twice the size where the tallest could not.
    EXPECT_LT(app::placement::island_scale(2, screen), 2);
    // At twice the size this card is 960 by 400, which the screen holds. Asking for 3 gives 2 as
    // well, the largest scale there is.
    EXPECT_DOUBLE_EQ(app::placement::island_scale(2, screen, {480, 200}), 2);
    EXPECT_DOUBLE_EQ(app::placement::island_scale(3, screen, {480, 200}), 2);
    EXPECT_DOUBLE_EQ(app::placement::popover_scale(3, screen), app::placement::popover_scale(2, screen));

    // The scale must grow at every step, even on the tiny screen. A plain cut-off at what fits
    // would fail here, because two steps beyond it would come out equal.
    for (const auto& area : {screen, tiny}) {
        double popover = 0;
        double island = 0;
        for (const double scale : {1.25, 1.5, 1.75, 2.0}) {
            EXPECT_GT(app::placement::popover_scale(scale, area), popover) << area.width << " at " << scale;
            EXPECT_GT(app::placement::island_scale(scale, area), island) << area.width << " at " << scale;
            popover = app::placement::popover_scale(scale, area);
            island = app::placement::island_scale(scale, area);

            const auto [width, height] = app::placement::scaled(app::placement::popover_size, popover);
            // The 16 and 8 are the popover's margins on both sides: 8 left and right, 4 above and
            // below. The island may use the full height.
            EXPECT_LE(width, area.width - 16) << area.width << " at " << scale;
            EXPECT_LE(height, area.height - 8) << area.width << " at " << scale;
            EXPECT_LE(app::placement::scaled(app::placement::island_size(480, 1000), island).height, area.height);
        }
    }
}

TEST(TrayFace, CountsDownToTheNextTrial)
{
    const auto face = [](std::string_view ends_on, const Settings& settings = {}) {
        // Three records must not count: a trial that ended yesterday, a subscription due today and
        // a cancelled trial ending today. The trial named "Next" alone decides the face.
        Trial cancelled = trial("Cancelled", "2026-12-19");
        cancelled.status = Status::cancelled;
        const Trial records[] = {trial("Over", "2026-12-18"), subscription("Paid", "2026-12-19"), cancelled,
                                 trial("Next", ends_on)};
        return app::tray::face({.trials = view::rows(records, day("2026-12-19")), .settings = settings});
    };
    // With the last trial in the past, nothing is running. The first flag is set for a charge
    // today or tomorrow, but not for one 12 days away.
    EXPECT_EQ(face("2026-12-01"), (app::TrayFace{false, "", "Keldora: no trials running"}));
    EXPECT_EQ(face("2026-12-19"), (app::TrayFace{true, "today", "Keldora: the next charge is today"}));
    EXPECT_EQ(face("2026-12-31"), (app::TrayFace{false, "12d", "Keldora: the next charge is in 12 days"}));
    // Turning the days off empties the label, while the tooltip and the first flag stay as they
    // were.
    EXPECT_EQ(face("2026-12-20", {.menu_bar_icon = false, .menu_bar_days = false}),
              (app::TrayFace{true, "", "Keldora: the next charge is tomorrow", false}));
}

} // namespace
} // namespace keldora::test
