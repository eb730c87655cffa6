/*
 * Checks how the application reads its flags and routes, when it tells that the page has painted,
 * and how large its window gets. Flags, routes and sizes are plain functions that are fed tables
 * of cases. The tests between them run an application: `launch` builds it, hooks are added, and
 * `start` sets it going. The page then reports through `ready`, with `painted` false when it can
 * take a route and true when it has drawn.
 */
#include "app/app_fixture.hpp"
#include "app/window/window_fit.hpp"

#include <thread>

namespace keldora::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

TEST(Flags, CountOnlyWhenSpelledExactly)
{
    // Words that aren't known are passed over without an error, and neither a prefix such as
    // `--hid` nor a value after `=` makes a flag.
    const std::vector<std::string> near_misses{"keldora", "--DEMO", "-demo", "--demo=1", "--hid", "https://add"};
    EXPECT_EQ(app::Flags::parse(near_misses), app::Flags{});

    const std::vector<std::string> given{"keldora", "keldora://add", "--found", "--demo", "--demo"};
    EXPECT_EQ(app::Flags::parse(given), (app::Flags{.demo = true, .found = true, .links = {"keldora://add"}}));
}

TEST(Routes, AreAFixedListOfForms)
{
    // Ids are signed 64-bit numbers: a sign and leading zeros are allowed, and 9223372036854775807
    // is the largest.
    for (const char* const route : {"add", "list", "timeline", "settings", "trial/42", "asked/-3", "trial/+007",
                                    "trial/-1", "trial/9223372036854775807"})
        EXPECT_TRUE(app::is_route(route)) << route;
    // One past either end of that range is refused instead of wrapping. So are a second sign, a
    // space, and anything after the number.
    for (const char* const text :
         {"", "Timeline", "timeline ", "settings/", "trial", "trial/", "trial/+", "trial/+-1", "trial/4x", "trial/1/2",
          "list/1", "trial/9223372036854775808", "trial/-9223372036854775809", "trial/ 1"})
        EXPECT_FALSE(app::is_route(text)) << text;
}

using MainPage = AppTest;

TEST_F(MainPage, GetsTheLastRouteThatCameWhileItLoadedOnce)
{
    // The links come before the page can take them. A later route replaces an earlier one, so
    // `trial/42` wins over `list`; its trailing slash is dropped, and the link that names no route
    // doesn't displace it.
    launch({.links = {"keldora://list", "keldora://trial/42/", "keldora://nonsense"}});
    start();
    // Word of a paint doesn't release the waiting route. That takes the report with `painted`
    // false, and a second such report finds nothing left to send.
    must(call("ready", {{"painted", true}}));
    EXPECT_THAT(shell.actions.take(), ElementsAre("show", "show", "show"));

    must(call("ready", {{"painted", false}}));
    must(call("ready", {{"painted", false}}));
    EXPECT_THAT(shell.actions.take(), ElementsAre(R"(main: navigate "trial/42")"));

    // Another scheme neither shows the window nor navigates. The application's own scheme counts
    // in capitals too, and the query is dropped. As the page is ready by now, the route goes out
    // at once.
    app().routes.open_deep_link("https://settings");
    app().routes.open_deep_link("KELDORA://settings/?from=mail");
    EXPECT_THAT(shell.actions.take(), ElementsAre("show", R"(main: navigate "settings")"));
}

class FirstPaintHook : public AppTest {
protected:
    void start_with(const app::Flags& flags)
    {
        // The hook has to be added between the two calls: before the launch there is no
        // application to add it to, and a hidden start fires it straight away.
        launch(flags);
        app().on.first_paint.add([this] { paints.add(clock.utc_now()); });
        start();
    }

    Record<UtcMoment> paints;
};

TEST_F(FirstPaintHook, ComesOnceWhenThePagePaints)
{
    start_with({});
    EXPECT_THAT(paints.take(), IsEmpty());

    must(call("ready", {{"painted", true}}));
    must(call("ready", {{"painted", true}}));
    EXPECT_EQ(paints.size(), 1U);
    // The hook writes to `paints`, which is destroyed before the members of the base class, so the
    // application has to end first.
    application.reset();
}

TEST_F(FirstPaintHook, ComesWithoutAPaintAfterAWhileOrAtOnceWhenHidden)
{
    start_with({.hidden = true});
    // A hidden window won't paint, so the hook fires without waiting for a report from the page.
    EXPECT_EQ(paints.take().size(), 1U);

    start_with({});
    const auto started = clock.utc_now();
    // The time here is the test's own clock, moved on a second at each try until the fallback
    // comes.
    ASSERT_TRUE(eventually([&] {
        clock.advance(1s);
        return paints.size() == 1;
    }));
    // Just a lower bound, as the clock may have been moved further before the hook noted its
    // moment.
    EXPECT_GE(paints.take().at(0) - started, 4s);
    application.reset();
}

TEST_F(FirstPaintHook, HoldsBackTheBackgroundRoundsUntilThePaintOrItsFallback)
{
    for (const bool hidden : {false, true}) {
        launch({.hidden = hidden});
        // Local, and captured by reference in the hook, which is why the application is reset
        // before the pass ends.
        Record<bool> rounds;
        app().on.round.add([&rounds](const std::stop_token&) { rounds.add(true); });
        start();
        if (!hidden) {
            // Its first round would scan the inboxes while the page is drawn. Started at once, it would have
            // come by now.
            must(call("ready", {{"painted", false}}));
            std::this_thread::sleep_for(200ms);
            EXPECT_EQ(rounds.size(), 0U);
            must(call("ready", {{"painted", true}}));
        }
        EXPECT_TRUE(eventually([&] { return rounds.size() == 1; })) << (hidden ? "hidden" : "shown");
        application.reset();
    }
}

// A row holds the room on the screen, the size wanted, and the size, minimum and zoom expected.
// The minimum is 1280 x 800, cut to the room: 1366 x 700 leaves 1280 x 700. A wanted size is
// raised to the minimum and then held to the room, so 1366 x 700 on a large screen becomes 1366 x
// 800, and 2400 x 1300 in 1440 x 820 becomes 1440 x 820.
TEST(WindowFit, KeepsTheUsualSizeWhereTheLayoutDoesNotFit)
{
    // The window fills a small screen and the pages scroll in it, at the usual size.
    const std::tuple<engine::WindowSize, std::optional<engine::WindowSize>, app::WindowFit> cases[] = {
        {{1920, 1040}, std::nullopt, {{1384, 844}, {1280, 800}, 1}},
        {{1920, 1040}, engine::WindowSize{1600, 900}, {{1600, 900}, {1280, 800}, 1}},
        {{1440, 820}, engine::WindowSize{2400, 1300}, {{1440, 820}, {1280, 800}, 1}},
        {{1366, 700}, std::nullopt, {{1366, 700}, {1280, 700}, 1}},
        {{960, 1200}, std::nullopt, {{960, 844}, {960, 800}, 1}},
        {{1024, 560}, std::nullopt, {{1024, 560}, {1024, 560}, 1}},
        {{1920, 1040}, engine::WindowSize{1366, 700}, {{1366, 800}, {1280, 800}, 1}},
    };
    for (const auto& [room, wanted, expected] : cases)
        EXPECT_EQ(app::WindowFit::within(room, wanted), expected) << room.width << " x " << room.height;
}

// At 1.5 the usual 1384 x 844 grows to 2076 x 1266. At 1.25 it would be 1730 x 1055, and the room
// cuts the height to 1040. Text is shown at twice its size at most, so a scale of 3 gets a zoom of
// two thirds. A scale of 0.8 doesn't shrink the window.
TEST(WindowFit, GivesLargeTextTheRoomItTakes)
{
    // The shown scale is the zoom times the text scale.
    const std::tuple<engine::WindowSize, double, engine::WindowSize, engine::WindowSize, double> cases[] = {
        {{2560, 1400}, 1.5, {2076, 1266}, {1536, 960}, 1.5}, {{1920, 1040}, 1.25, {1730, 1040}, {1280, 800}, 1.25},
        {{1280, 760}, 1.25, {1280, 760}, {1280, 760}, 1.25}, {{1024, 560}, 2, {1024, 560}, {1024, 560}, 2},
        {{1920, 1040}, 3, {1920, 1040}, {1920, 1040}, 2},    {{1920, 1040}, 0.8, {1384, 844}, {1280, 800}, 0.8},
    };
    for (const auto& [room, scale, size, minimum, shown] : cases) {
        const auto fit = app::WindowFit::within(room, std::nullopt, scale);
        EXPECT_EQ(fit.size, size) << room.width << " at " << scale;
        EXPECT_EQ(fit.minimum, minimum) << room.width << " at " << scale;
        EXPECT_NEAR(fit.zoom * scale, shown, 0.001) << room.width << " at " << scale;
    }
}

TEST(WindowFit, GrowsTheTextByTheFactorAskedOnEveryScreen)
{
    for (const engine::WindowSize room :
         {engine::WindowSize{1280, 760}, engine::WindowSize{1440, 870}, engine::WindowSize{1024, 560}}) {
        for (const double scale : {1.0, 1.1, 1.25, 1.5, 1.75, 2.0}) {
            const auto fit = app::WindowFit::within(room, std::nullopt, scale);
            EXPECT_DOUBLE_EQ(fit.zoom, 1) << room.width << " at " << scale;
            // The minimum may never exceed the room, or the window couldn't be made small enough
            // for its screen.
            EXPECT_LE(fit.minimum.width, room.width) << room.width << " at " << scale;
            EXPECT_LE(fit.minimum.height, room.height) << room.width << " at " << scale;
        }
        // Past 2 the zoom makes up for the rest: 4 times 0.5 shows the text at 2.
        EXPECT_DOUBLE_EQ(app::WindowFit::within(room, std::nullopt, 4).zoom, 0.5) << room.width;
    }
}

} // namespace
} // namespace keldora::test
