#include "app/app_fixture.hpp"
#include "app/fakes.hpp"
#include "app/state/sent_state.hpp"
#include "core/trial.hpp"

#include <gmock/gmock.h>

namespace keldora::test {
namespace {

using testing::ElementsAre;

TrialView entry(TrialId id, std::string service)
{
    TrialView view{core::new_trial(std::move(service), "Added", UtcMoment{})};
    view.trial.id = id;
    return view;
}

std::vector<TrialId> ids_of(const Json& entries)
{
    std::vector<TrialId> ids;
    for (const Json& each : entries)
        ids.push_back(each.at("id"));
    return ids;
}

TEST(SentState, EachChangeTakesAPageFromTheLastStateToExactlyTheNext)
{
    SentState sent;
    PageCopy page;
    UiState state{.trials = {entry(1, "Figma"), entry(2, "Canva"), entry(3, "Miro")}, .refused = {entry(9, "Old")}};

    const auto first = sent.change_to(state);
    EXPECT_EQ(first, (Json{{"version", 1}, {"state", state}}));
    ASSERT_EQ(page.take(first), Json(state));

    // Nothing but the clock moved: no entry goes again.
    state.now = UtcMoment{std::chrono::seconds{60}};
    auto change = sent.change_to(state);
    EXPECT_EQ(
        change,
        (Json{{"version", 2}, {"since", 1}, {"members", {{"now", Json(state)["now"]}}}, {"entries", Json::object()}}));
    EXPECT_EQ(page.take(change), Json(state));

    struct Step {
        const char* what;
        std::function<void(UiState&)> edit;
        std::vector<TrialId> put;
        std::vector<TrialId> gone;
        std::optional<std::vector<TrialId>> order;
    };
    const Step steps[] = {
        {"one entry changed", [](UiState& s) { s.trials[1].trial.category = "Design"; }, {2}, {}, std::nullopt},
        {"one entry left", [](UiState& s) { s.trials.erase(s.trials.begin()); }, {}, {1}, std::nullopt},
        {"one added at the end", [](UiState& s) { s.trials.push_back(entry(4, "Notion")); }, {4}, {}, std::nullopt},
        {"one added at the front",
         [](UiState& s) { s.trials.insert(s.trials.begin(), entry(5, "Zoom")); },
         {5},
         {},
         std::vector<TrialId>{5, 2, 3, 4}},
        {"reordered",
         [](UiState& s) { std::swap(s.trials[1], s.trials[3]); },
         {},
         {},
         std::vector<TrialId>{5, 4, 3, 2}},
        {"moved to the refused",
         [](UiState& s) {
             s.refused.insert(s.refused.begin(), s.trials[2]);
             s.trials.erase(s.trials.begin() + 2);
         },
         {},
         {3},
         std::nullopt},
    };
    for (const auto& [what, edit, put, gone, order] : steps) {
        SCOPED_TRACE(what);
        edit(state);
        change = sent.change_to(state);
        EXPECT_EQ(change["since"], sent.version() - 1);
        EXPECT_EQ(change["members"], Json::object());
        const Json& listed = change["entries"]["trials"];
        EXPECT_EQ(ids_of(listed["put"]), put);
        EXPECT_EQ(listed["gone"].get<std::vector<TrialId>>(), gone);
        EXPECT_EQ(listed.contains("order") ? std::optional{listed["order"].get<std::vector<TrialId>>()} : std::nullopt,
                  order);
        EXPECT_EQ(page.take(change), Json(state));
    }
    EXPECT_THAT(ids_of(Json(state)["refused"]), ElementsAre(3, 9));
}

TEST(SentState, AChangeAppliesOnlyOnTopOfTheVersionThatItNames)
{
    SentState sent;
    PageCopy page;
    UiState state{.trials = {entry(1, "Figma")}};
    ASSERT_TRUE(page.take(sent.change_to(state)));

    state.trials[0].trial.notes = "missed";
    std::ignore = sent.change_to(state);
    state.trials[0].trial.notes = "next";
    EXPECT_EQ(page.take(sent.change_to(state)), std::nullopt);
}

using SentStates = AppTest;

TEST_F(SentStates, AnEnginesStatesAreToldApartByWhatChangedAsByComparingThem)
{
    // Enough records that the store reads again only the rows written.
    std::vector<TrialId> ids;
    for (int day = 20; day < 32; ++day)
        ids.push_back(add_trial(fmt::format("Service {}", day), fmt::format("2026-12-{}", day)));
    SentState told;
    SentState compared;
    const auto next = [&] {
        auto state = must(app().engine.ui_state());
        auto without_history = state;
        without_history.history = {};
        return std::pair{told.change_to(std::move(state)), compared.change_to(std::move(without_history))};
    };
    ASSERT_EQ(next().first["version"], 1);

    const std::pair<const char*, std::function<void()>> steps[] = {
        {"nothing", [] {}},
        {"filed", [&] { must(app().engine.set_category(ids[3], "Video")); }},
        {"filed twice",
         [&] {
             must(app().engine.set_category(ids[4], "Music"));
             must(app().engine.set_category(ids[5], "Music"));
         }},
        {"cancelled, so moved", [&] { must(app().engine.set_status(ids[0], Status::cancelled)); }},
        {"refused", [&] { must(app().engine.set_status(ids[6], Status::dismissed)); }},
        {"a new day", [&] { clock.jump_to(utc("2026-12-21 10:00")); }},
        {"filed after it", [&] { must(app().engine.set_category(ids[7], "Video")); }},
    };
    for (const auto& [what, step] : steps) {
        SCOPED_TRACE(what);
        step();
        const auto [by_history, by_comparing] = next();
        EXPECT_EQ(by_history, by_comparing);
    }
}

} // namespace
} // namespace keldora::test
