/*
 * Draws the first view of the main page outside a browser, by running the pages' built script on a
 * state made from the demo's store. The fixture builds that state anew for each drawing, at the
 * demo's fixed time, and lets a test change it first. A drawing ends in one of three ways: a frame
 * with its HTML and a key, no frame because none is wanted, or an error because the script failed.
 * The tests keep the last two apart.
 */
#include "desktop/pages/frame_drawing.hpp"

#include "app/commands/channel.hpp"
#include "base/files.hpp"
#include "base/json.hpp"
#include "core/demo.hpp"
#include "engine/kept_views.hpp"
#include "engine/opening.hpp"
#include "engine/ui_state.hpp"
#include "store/trials.hpp"
#include "support/builders.hpp"
#include "support/manual_clock.hpp"

#include <gtest/gtest.h>

#include <future>

namespace keldora::test {
namespace {

using desktop::FrameDrawer;
using desktop::Look;

constexpr Look wide{.width = 1384, .height = 844};

/// The pages' own script, as the build made it for the program.
const std::string& built_script()
{
    // Static, so the file is read once, at the first call, and shared by the tests after it.
    static const std::string script = must(files::read(KELDORA_BUILT_PAGES "/draw-frame.js", 16 * 1024 * 1024));
    return script;
}

/// The demo's first state, as the main page is handed it.
class FrameDrawingTest : public testing::Test {
protected:
    [[nodiscard]] std::string first_state_script()
    {
        engine::KeptViews views;
        auto state = must(engine::stored_state(store, views, ManualClock{demo::now}.now()));
        state.demo = true;
        // Comes after the state is complete and before it is turned into a script, so that a
        // test's change is the last word on what gets drawn.
        adjust(state);
        return app::channel::first_state_script(state, 1);
    }

    [[nodiscard]] Result<std::optional<std::string>> try_drawing(FrameDrawer drawer)
    {
        // On a thread of its own, as the program draws: the words that the engine keeps for a thread are freed with
        // it.
        return std::async(std::launch::async, [&] { return desktop::draw_frame(drawer); }).get();
    }

    [[nodiscard]] std::optional<std::string> draw(const Look& look, std::string kept_key = {})
    {
        // A failed drawing ends in must, so an empty result from here means that the script ran
        // and had nothing to draw. Tests of failure call try_drawing instead.
        return must(try_drawing({built_script(), first_state_script(), look, std::move(kept_key)}));
    }

    /// The frame drawn for `look`, read.
    [[nodiscard]] Json frame_for(const Look& look)
    {
        const auto frame = draw(look);
        EXPECT_TRUE(frame);
        // EXPECT_TRUE only notes the failure and carries on, so an absent frame must not be read
        // here.
        return frame ? must(json::parse(*frame)) : Json{};
    }

    // GoogleTest makes a new fixture for each test, so a trial saved in one test isn't seen by the
    // next.
    store::Store store = must(engine::open_demo_store());
    std::function<void(engine::UiState&)> adjust = [](engine::UiState&) {};
};

TEST_F(FrameDrawingTest, DrawsTheFirstViewForTheWindowThatWillOpen)
{
    // At 1384 wide the timeline has room beside the rest; at 900, further down, the class
    // "stacked" has to appear.
    const auto frame = frame_for(wide);
    const auto html = json::member(frame, "html").get<std::string>();
    EXPECT_TRUE(json::member(frame, "key").is_string());
    EXPECT_NE(html.find("Figma Professional"), std::string::npos);
    EXPECT_NE(html.find("Saved in total"), std::string::npos);
    // The toolbar names the days that the timeline shows, which it counts from the window's width.
    EXPECT_NE(html.find("15 Dec – 9 Jan"), std::string::npos);
    EXPECT_EQ(html.find("stacked"), std::string::npos);

    const auto narrow = json::member(frame_for({.width = 900, .height = 700}), "html");
    EXPECT_NE(narrow.get<std::string>().find("stacked"), std::string::npos);
}

TEST_F(FrameDrawingTest, DrawsNothingWhereTheKeptFrameShowsTheStateAlready)
{
    // The key comes from one drawing and is handed to another whose state was built afresh. It has
    // to match all the same, so it can only depend on what is shown and on the look.
    const auto key = json::member(frame_for(wide), "key").get<std::string>();
    EXPECT_EQ(draw(wide, key), std::nullopt);
    // Another window, or the other appearance, has a frame of its own.
    EXPECT_NE(draw({.width = 1200, .height = 800}, key), std::nullopt);
    // With the appearance left to the system, the look's dark flag has to count, so the same state
    // must give two different keys.
    adjust = [](engine::UiState& state) { state.settings.appearance = Appearance::system; };
    const auto light = json::member(frame_for(wide), "key");
    const auto dark = json::member(frame_for({.width = 1384, .height = 844, .dark = true}), "key");
    EXPECT_NE(light, dark);
}

TEST_F(FrameDrawingTest, DrawsNothingBeforeKeldoraIsSetUp)
{
    adjust = [](engine::UiState& state) { state.settings.onboarded = false; };
    EXPECT_EQ(draw(wide), std::nullopt);
}

TEST_F(FrameDrawingTest, WritesWhatMailNamesAsText)
{
    // The name goes through the store, as one found in a mail would, and then through both the
    // state's script and the HTML.
    auto trial = must(store::get_trial(store, 1));
    trial.service = R"(<img src=x onerror=alert(1)></script><script>alert(2)</script>)";
    must(store::save_trial(store, trial));
    const auto html = json::member(frame_for(wide), "html").get<std::string>();
    // Only "<" is escaped. That is enough in text, since a tag can't begin without it, and ">"
    // stays as it is.
    EXPECT_NE(html.find("&lt;img src=x onerror=alert(1)>&lt;/script>"), std::string::npos);
    EXPECT_EQ(html.find("<img"), std::string::npos);
    EXPECT_EQ(html.find("<script"), std::string::npos);
}

TEST_F(FrameDrawingTest, AScriptThatFailsDrawsNothing)
{
    // Three ways to fail: a script that throws, one that runs but defines nothing to draw with,
    // and one that doesn't parse.
    for (const char* script : {"throw new Error('broken views')", "var nothing = 1;", "var __keldoraDraw = {"}) {
        const auto drawn = try_drawing({script, first_state_script(), wide, ""});
        // Must stop the test here, since the error is read next and exists only if the drawing
        // failed.
        ASSERT_FALSE(drawn) << script;
        EXPECT_TRUE(drawn.error().starts_with("The first frame was not drawn: ")) << drawn.error();
    }
    EXPECT_NE(
        try_drawing({"throw new Error('broken views')", first_state_script(), wide, ""}).error().find("broken views"),
        std::string::npos);

    // FrameDrawing has no error to return: take gives the same empty result for a failure as for
    // nothing to draw.
    desktop::FrameDrawing drawing{{"throw 1", first_state_script(), wide, ""}};
    EXPECT_EQ(drawing.take(), std::nullopt);
}

TEST_F(FrameDrawingTest, ADrawingOnItsOwnThreadHandsTheFrameOver)
{
    desktop::FrameDrawing drawing{{built_script(), first_state_script(), wide, ""}};
    // Called right after the start, so take has to wait for the thread to finish rather than
    // report that no frame is there yet.
    const auto frame = drawing.take();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame, draw(wide));
}

} // namespace
} // namespace keldora::test
