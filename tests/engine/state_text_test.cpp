/*
 * Compares two ways of writing the same state: state_text directly, and the JSON tree built from
 * it, which sets the standard. The demo's state is taken once, and awkward values are then put
 * into its records one after another, with both texts compared after each.
 */
#include "core/demo.hpp"
#include "engine/engine_fixture.hpp"
#include "engine/state_text.hpp"

namespace keldora::test {
namespace {

using StateText = EngineFixture;

TEST_F(StateText, IsWhatTheTreeOfTheStateWrites)
{
    const FixedClock fixed{demo::now};
    engine::Engine demo{must(engine::open_demo_store()), {.clock = fixed, .secrets = secrets, .demo = true}};
    demo.set_update(engine::UpdateInfo{"1.1.0", "Better \"soon\""});
    auto state = must(demo.ui_state());
    ASSERT_FALSE(state.trials.empty());
    state.paid.push_back({state.trials.front().trial->id, 3, {{150'000, "JPY"}, {999, "EUR"}}});

    // What mail puts into a record: text that needs escapes, text beyond ASCII, bytes that aren't UTF-8, and
    // numbers that the tree writes in its own way.
    const std::pair<std::string_view, std::function<void(Trial&)>> cases[] = {
        {"quotes and backslashes", [](Trial& t) { t.service = R"(The "Best" \ Service)"; }},
        {"control characters", [](Trial& t) { t.notes = "line\none\ttab\x01"; }},
        {"beyond ASCII", [](Trial& t) { t.subject = "Ihr Probemonat endet — 9,99 €"; }},
        {"not UTF-8", [](Trial& t) { t.source = "me\xff\xfe@home.example"; }},
        {"a category", [](Trial& t) { t.category = "Música"; }},
        {"no category", [](Trial& t) { t.category.reset(); }},
        {"put off", [](Trial& t) { t.snoozed_until = day("2026-12-20"); }},
        {"a large price and few days", [](Trial& t) { t.price_minor = -9'007'199'254'740'993, t.warn_days = 255; }},
    };
    // The records are shared and const, so the entry gets a changed copy and other holders keep
    // the old one.
    const auto change_entry = [](TrialView& entry, const std::function<void(Trial&)>& change) {
        auto changed = *entry.trial;
        change(changed);
        entry.trial = std::make_shared<const Trial>(std::move(changed));
    };
    // The changes pile up: "no category" removes the one set just before it.
    for (const auto& [what, change] : cases) {
        change_entry(state.trials.front(), change);
        change_entry(state.refused.empty() ? state.trials.back() : state.refused.front(), change);
        EXPECT_EQ(engine::state_text(state), json::write(Json(state))) << what;
    }
}

} // namespace
} // namespace keldora::test
