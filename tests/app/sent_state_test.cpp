/*
 * Checks how successive states become the messages for the pages: the first goes out whole as
 * version 1, and later ones carry only what differs. The first tests build their states from
 * shared JSON cases or by hand, and the last takes them from an engine and sends each through two
 * senders, which must agree. Trials sit behind pointers to const, so a test changes a copy and
 * puts a new pointer in the state.
 */
#include "app/app_fixture.hpp"
#include "app/fakes.hpp"
#include "app/state/sent_state.hpp"
#include "base/files.hpp"
#include "core/trial.hpp"
#include "engine/page_entry.hpp"

#include <gmock/gmock.h>

namespace keldora::test {
namespace {

// Each record is made at the same default moment, so two with the same id and service differ only
// in what a case changes.
Trial record(TrialId id, std::string service)
{
    auto trial = core::new_trial(std::move(service), "Added", UtcMoment{});
    trial.id = id;
    return trial;
}

TrialView entry(TrialId id, std::string service)
{
    return {std::make_shared<const Trial>(record(id, std::move(service)))};
}

/// An entry of the cases: an id, a service, and what its case changes of it.
TrialView entry_of(const Json& described)
{
    auto trial = record(described.at("id"), described.at("service"));
    for (const auto& [key, value] : described.items()) {
        if (key == "notes")
            trial.notes = value;
        else if (key == "category")
            trial.category = value;
        else if (key != "id" && key != "service")
            ADD_FAILURE() << "The cases give an entry's " << key << ", which this test can't make.";
    }
    return {std::make_shared<const Trial>(std::move(trial))};
}

/// A state of the cases: the long lists, and the few members that the cases are about.
engine::UiState state_of(const Json& described)
{
    engine::UiState state;
    for (const auto& [key, value] : described.items()) {
        // Both lists have entries of the same form, so only the list they are added to differs.
        if (key == "trials" || key == "refused")
            std::ranges::transform(value, std::back_inserter(key == "trials" ? state.trials : state.refused), entry_of);
        else if (key == "today")
            state.today = day(value.get<std::string>());
        else if (key == "scanning")
            state.scanning = value;
        else if (key == "saving_trouble")
            state.saving_trouble = value;
        else
            ADD_FAILURE() << "The cases give a state's " << key << ", which this test can't make.";
    }
    return state;
}

/// The change of the cases as the program writes it: on top of version 1, with its entries whole.
Json sent_form(Json change)
{
    // The cases give just the members of an entry that matter to them. Each is replaced by the
    // full entry that a page would receive; the change is taken by value, so the cases themselves
    // stay as read.
    for (auto& [list, listed] : change["entries"].items())
        for (Json& put : listed["put"])
            put = engine::page_entry(entry_of(put));
    // The versions are fixed because each case begins with a new sender, whose first message, the
    // state before, is version 1.
    return Json{{"version", 2}, {"since", 1}, {"members", change["members"]}, {"entries", change["entries"]}};
}

TEST(SentState, SendsWhatTheCasesOfThePagesSay)
{
    // The page's test reads the same cases, so that the two ends of "changed" can't drift apart.
    const auto cases = must(json::parse(must(files::read(KELDORA_STATE_CHANGES))));
    ASSERT_THAT(cases.at("cases"), testing::Not(testing::IsEmpty()));
    for (const Json& each : cases["cases"]) {
        SCOPED_TRACE(each.at("what").get<std::string>());
        app::SentState sent;
        const auto before = state_of(each.at("before"));
        EXPECT_EQ(sent.change_to(before), (Json{{"version", 1}, {"state", before}}));
        EXPECT_EQ(sent.change_to(state_of(each.at("after"))), sent_form(each.at("change")));
    }
}

TEST(SentState, EachChangeNamesTheVersionThatItIsMadeFrom)
{
    app::SentState sent;
    engine::UiState state{.trials = {entry(1, "Figma")}};
    // Handed whole to a page by its caller, as the main page's first state is.
    EXPECT_EQ(sent.take(state), 1);
    // The first change goes from 1 to 2 and the second from 2 to 3, whether or not a page received
    // the one between. A page that missed it can tell from "since".
    for (const auto& [notes, version] : {std::pair{"missed", 2}, std::pair{"next", 3}}) {
        auto trial = *state.trials[0].trial;
        trial.notes = notes;
        state.trials[0].trial = std::make_shared<const Trial>(std::move(trial));
        const auto change = sent.change_to(state);
        EXPECT_EQ(change["since"], version - 1);
        EXPECT_EQ(change["version"], version);
        EXPECT_EQ(change["entries"]["trials"]["put"], Json::array({engine::page_entry(state.trials[0])}));
    }
    EXPECT_EQ(sent.version(), 3);
}

TEST(SentState, WhatOnlyTheProgramKeepsOfARecordSendsNothingWhenItAloneChanges)
{
    app::SentState sent;
    engine::UiState state{.trials = {entry(1, "Figma")}};
    sent.take(state);
    auto trial = *state.trials[0].trial;
    // These three members aren't part of what a page gets. The record and its pointer are new, yet
    // there is no entry to send.
    trial.updated_at = utc("2026-12-21 10:00");
    trial.warned_for = day("2026-12-24");
    trial.confidence = 0.5;
    state.trials[0].trial = std::make_shared<const Trial>(trial);
    EXPECT_EQ(sent.change_to(state)["entries"], Json::object());

    // The pages do show this member, so changing it sends the entry.
    trial.snoozed_until = day("2026-12-22");
    state.trials[0].trial = std::make_shared<const Trial>(trial);
    EXPECT_EQ(sent.change_to(state)["entries"]["trials"]["put"][0]["snoozed_until"], "2026-12-22");
}

using SentStates = AppTest;

TEST_F(SentStates, AnEnginesStatesAreToldApartByWhatChangedAsByComparingThem)
{
    // Enough records that the store reads again only the rows written.
    std::vector<TrialId> ids;
    for (int day = 20; day < 32; ++day)
        ids.push_back(add_trial(fmt::format("Service {}", day), fmt::format("2026-12-{}", day)));
    app::SentState told;
    app::SentState compared;
    // Both senders get the same state, but one gets it without its history and has to find the
    // changes by comparing. The copy is made before the state is moved away.
    const auto next = [&] {
        auto state = must(app().engine.ui_state());
        auto without_history = state;
        without_history.history = {};
        return std::pair{told.change_to(std::move(state)), compared.change_to(std::move(without_history))};
    };
    ASSERT_EQ(next().first["version"], 1);

    // The steps build on one another, and both senders see each one, so their versions stay level.
    // They cover no change, one, two between states, a move to another list, and a new day without
    // a write to the records.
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
