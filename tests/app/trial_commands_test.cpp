/*
 * Drives the trial commands as a page would, by name and with JSON arguments, and checks the
 * answer as well as the state sent to the pages. Most steps go through a helper that empties the
 * record of states, makes the call and gives back the first state that came, while the command's
 * own answer waits in a field. Within a test the order of steps matters, since commands work on
 * the records that earlier ones left. Two tests end by checking that failed commands sent the
 * pages nothing.
 */
#include "app/app_fixture.hpp"
#include "store/database.hpp"
#include "store/trials.hpp"

namespace keldora::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

class TrialCommands : public AppTest {
protected:
    /// Calls a command that has to succeed and refresh the pages, and gives the state that they got.
    Json state_after(std::string_view command, const Json& arguments)
    {
        // Emptied first, so that a state left by an earlier command can't pass for this one's.
        states.take();
        answer = must(call(command, arguments));
        return states.take().at(0);
    }

    // Overwritten by the next call of state_after, so a value that is needed later, such as a new
    // id, has to be copied out first.
    Json answer;
};

TEST_F(TrialCommands, ATrialsLifeReachesThePages)
{
    // Without a kind, and with a key that no draft has.
    const Json draft{{"service", "Figma"}, {"ends_on", "2026-12-24"},
                     {"currency", "EUR"},  {"billing_period", "monthly"},
                     {"source", "Added"},  {"notes", ""},
                     {"colour", "red"}};
    const auto saved = state_after("save_trial", {{"draft", draft}});
    const Json id = answer;
    EXPECT_EQ(saved["trials"][0]["id"], id);
    EXPECT_EQ(saved["trials"][0]["kind"], "trial");
    // A snapshot is the state that was sent plus a version. Once the version is erased the two
    // must be equal as a whole, so a page that loads late sees what the others see.
    auto snapshot = must(call("snapshot"));
    EXPECT_EQ(snapshot.at("version"), 2);
    snapshot.erase("version");
    EXPECT_EQ(snapshot, saved);

    state_after("snooze", {{"id", id}});
    // Nine in the morning after the fixture's today, 19 December, and still before the trial ends
    // on the 24th.
    EXPECT_EQ(answer, "2026-12-20T09:00:00");

    EXPECT_EQ(state_after("set_category", {{"id", id}, {"name", "work"}})["trials"][0]["category"], "work");
    // Leaving out the name clears the category, and the key goes with it instead of turning null.
    EXPECT_FALSE(state_after("set_category", {{"id", id}})["trials"][0].contains("category"));
    EXPECT_EQ(state_after("set_category", {{"id", id}, {"name", "  work  "}})["trials"][0]["category"], "work");
    EXPECT_EQ(state_after("rename_category", {{"from", "work"}, {"to", "Tools"}})["trials"][0]["category"], "Tools");
    // Without `to` the category is dropped from the records that had it. Reading a missing key
    // with `[]` gives null here, so this line doesn't tell an absent key from a null one.
    EXPECT_EQ(state_after("rename_category", {{"from", "Tools"}})["trials"][0]["category"], nullptr);
    EXPECT_EQ(state_after("set_status", {{"id", id}, {"status", "kept"}})["trials"][0]["status"], "kept");
    // This command names the record `trial`, where its neighbours say `id`.
    EXPECT_EQ(state_after("alert_done", {{"trial", id}})["alerts"], Json::array());
    EXPECT_EQ(state_after("delete_trial", {{"id", id}})["trials"], Json::array());

    EXPECT_EQ(error_of(call("delete_trial", {{"id", id}})), "That trial doesn't exist any more.");
    EXPECT_THAT(states.take(), IsEmpty());
}

TEST_F(TrialCommands, TheCheckSheetsAnswersAreGivenAndTakenBackInOnePiece)
{
    // Goes straight to the database file of the running application, so that the two records start
    // out as detected.
    auto database = must(store::open(data_folder / "keldora.db"));
    std::vector<TrialId> found;
    for (const auto* service : {"Figma", "Canva"}) {
        auto find = trial(service, "2027-01-01");
        find.status = Status::detected;
        found.push_back(must(store::save_trial(database, find)));
    }
    const Json before = must(app().engine.ui_state()).trials;

    // The first is claimed with a later end, the second refused. So one of the two stays, active
    // and ending on 8 January instead of the 1st.
    const Json answers{{{"id", found[0]}, {"mine", true}, {"ends_on", "2027-01-08"}},
                       {{"id", found[1]}, {"mine", false}, {"ends_on", nullptr}}};
    const auto settled = state_after("settle", {{"answers", answers}});
    // The number names this set of answers for undoing. It works once: the second `unsettle` with
    // it fails.
    const Json number = answer;
    ASSERT_EQ(settled["trials"].size(), 1);
    EXPECT_EQ(settled["trials"][0]["status"], "active");
    EXPECT_EQ(settled["trials"][0]["ends_on"], "2027-01-08");

    EXPECT_EQ(state_after("unsettle", {{"number", number}})["trials"].size(), 2);
    // Whole, with what only the program keeps of them.
    EXPECT_EQ(Json(must(app().engine.ui_state()).trials), before);
    EXPECT_EQ(error_of(call("unsettle", {{"number", number}})), "That can't be undone any more.");
    // One answer without `mine` makes the arguments invalid, so the command fails before it
    // settles anything.
    EXPECT_EQ(error_of(call("settle", {{"answers", {{{"id", found[0]}}}}})),
              "invalid args `answers` for command `settle`: missing field `mine`");
    EXPECT_THAT(states.take(), IsEmpty());
}

TEST_F(TrialCommands, AsksAboutCancellingOnlyWhenThePageOpened)
{
    const auto id = add_trial("Netflix", "2026-12-24");
    // Tells the application that the page takes routes. Until then a route is held back, and the
    // shell would show no navigation below.
    must(call("ready", {{"painted", false}}));

    opener.works = false;
    EXPECT_EQ(error_of(call("open_cancel", {{"id", id}})), "The browser didn't open.");
    EXPECT_THAT(shell.actions.take(), IsEmpty());

    opener.works = true;
    // Forgets what the failed attempt may have left, so that the check sees the second attempt
    // alone.
    opener.opened.take();
    must(call("open_cancel", {{"id", id}}));
    EXPECT_THAT(opener.opened.take(), ElementsAre(StartsWith("https://")));
    EXPECT_THAT(shell.actions.take(), ElementsAre(fmt::format(R"(main: navigate "asked/{}")", id)));
}

TEST_F(TrialCommands, OffersAreOpenedStartedAndHidden)
{
    must(set({{"offers", true}}));
    must(app().engine.replace_offers({
        {.id = 1, .service = "Audible", .count = 30, .url = "https://example.org/a", .opened = day("2026-12-18")},
        {.id = 2, .service = "Canva", .count = 7, .url = "https://example.org/c", .opened = day("2026-12-18")},
    }));

    must(call("offer_open", {{"id", 2}}));
    EXPECT_THAT(opener.opened.take(), ElementsAre("https://example.org/c"));

    // Counted from the day it is started, not from the day the offer opened: 30 days after 19
    // December is 18 January, while 18 December would give the 17th.
    const auto started = state_after("offer_started", {{"id", 1}});
    EXPECT_EQ(started["trials"][0]["id"], answer);
    EXPECT_EQ(started["trials"][0]["ends_on"], "2027-01-18");
    // Offer 1 left the list when it was started, so hiding offer 2 empties it.
    EXPECT_EQ(state_after("offer_hide", {{"id", 2}})["offers"], Json::array());
    EXPECT_EQ(error_of(call("offer_open", {{"id", 2}})), "That offer has gone.");
}

TEST_F(TrialCommands, ATypedLineIsReadFromTheApplicationsToday)
{
    // From 19 December, 12 days reach the 31st and the other 18 end on 18 January.
    EXPECT_EQ(must(call("quick_parse", {{"text", "Netflix 30 days"}}))["ends_on"], "2027-01-18");
}

TEST(OpenUrl, OpensNothingButHttps)
{
    FakeOpener opener;
    for (const char* const address : {"", "http://example.org", "HTTPS://example.org", "file:///etc/passwd", "-h"})
        EXPECT_EQ(error_of(app::open_url(opener, address, {})), "That page isn't safe to open.") << address;
    EXPECT_THAT(opener.opened.take(), IsEmpty());
}

} // namespace
} // namespace keldora::test
