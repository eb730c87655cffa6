/*
 * Checks the state that the engine hands to its pages, and small things kept beside it, such as
 * the window size and an open sheet. The tests set the scene through the fixture's helpers or by
 * putting values straight into the store, then read the result back through the engine. A value
 * put into the store directly skips the engine's own setters, so the reading side has to cope with
 * it. Two later tests turn to what is kept between states: one compares a state updated step by
 * step with one built from nothing, the other checks that unchanged records are shared, not
 * copied.
 */
#include "core/demo.hpp"
#include "engine/engine_fixture.hpp"

#include <map>

namespace keldora::test {
namespace {

using State = EngineFixture;
using testing::Field;
using testing::Pointee;

TEST_F(State, TheDemoIsWrittenAsThePagesExpectIt)
{
    // The clock stands still, so the dates and times in the text expected below can be written out
    // as constants.
    const FixedClock fixed{demo::now};
    engine::Engine demo{must(engine::open_demo_store()), {.clock = fixed, .secrets = secrets, .demo = true}};
    demo.set_update(engine::UpdateInfo{"1.1.0", "Better"});
    Json json = must(demo.ui_state());

    EXPECT_EQ(json["trials"].size(), 22);
    // The bulky parts are blanked so that the comparison of the whole text covers the names and
    // order of the remaining fields. The second source has to be looked at before the list is cut
    // down to its first entry.
    json["trials"] = json["stats"] = json["settings"] = 0;
    EXPECT_EQ(json["sources"][1]["detail"], "alex@…");
    json["sources"] = Json(json["sources"][0]);
    EXPECT_EQ(json::write(json),
              R"({"demo":true,"today":"2026-12-19","now":"2026-12-19T10:00:00Z","last_scan_at":"2026-12-19T09:58:00Z",)"
              R"("scanning":false,"trials":0,"stats":0,"sources":{"id":1,"kind":"apple_mail","name":"Apple Mail",)"
              R"("detail":"local files","state":"reading","error":null},"settings":0,"notifications":"unavailable",)"
              R"("reminders_failed":false,"saving_trouble":null,"updates_possible":false,)"
              R"("update":{"version":"1.1.0","notes":"Better"},)"
              R"("offers":[],"offers_possible":false,"alerts":[],"refused":[],"paid":[],"questions":[]})");
}

TEST_F(State, AMailboxIsDescribedByWhatItsUserKnowsItAs)
{
    connect("spark");
    // The account "mailbox-17" means nothing to its user, so the text under "shown" takes its
    // place. In the next source "shown" is a number, not text, and the account itself is used.
    connect("outlook", "mailbox-17", {{"shown", "me@example.org"}});
    const SourceId scanned = connect("imap", "me@mail.example", {{"shown", 5}});
    ASSERT_TRUE(engine.begin_scan(scanned));

    const auto shown = state();
    EXPECT_TRUE(shown.scanning);
    EXPECT_THAT(shown.sources,
                ElementsAre(engine::SourceView{1, SourceKind::spark, "Inbox", "the accounts you allowed in Spark"},
                            engine::SourceView{2, SourceKind::outlook, "Inbox", "me@example.org"},
                            engine::SourceView{3, SourceKind::imap, "Inbox", "me@mail.example", SourceState::reading}));
}

TEST_F(State, AlertsShowWhileTheyAreRecentAndTheirSubscriptionRuns)
{
    // The records get the ids 1 to 4 in this order, and the alerts below refer to them by these
    // numbers. Number 3 is the cancelled one.
    for (const Status status : {Status::active, Status::active, Status::cancelled, Status::active})
        add(with(subscription("Any", "2027-01-01"), [&](Trial& t) { t.status = status; }));
    // These two are to be shown. Of the two added below, the one for trial 2 is a day older than
    // the oldest shown here, 3 November against 4 November, and the one for trial 3 is recent but
    // its subscription is cancelled.
    const std::string shown =
        R"({"trial":1,"on":"2026-11-04","what":{"charged":{"cancelled_on":"2026-10-01"}},"from":9},)"
        R"({"trial":4,"on":"2026-12-25","what":{"dearer":{"before":{"minor":5,"currency":"EUR"}}},"from":null})";
    must(store::put_value(store, "alerts",
                          "[" + shown +
                              R"(,{"trial":2,"on":"2026-11-03","what":{"charged":{"cancelled_on":"2026-10-01"}}},
                                  {"trial":3,"on":"2026-12-01","what":{"charged":{"cancelled_on":"2026-10-01"}}}])"));
    EXPECT_EQ(json::write(state().alerts), "[" + shown + "]");

    configure({.subscriptions = false});
    EXPECT_THAT(state().alerts, IsEmpty());
    EXPECT_THAT(state().trials, IsEmpty());

    // Here "what" is plain text where an object is needed. The state fails as a whole instead of
    // dropping the alert, and does so although subscriptions are still switched off from the step
    // before.
    must(store::put_value(store, "alerts", R"([{"trial":1,"on":"2026-12-01","what":"charged"}])"));
    EXPECT_THAT(error_of(engine.ui_state()), StartsWith("Keldora's database holds something it can't read: "));
}

TEST_F(State, PaymentsAreSummedForAYearWhereTheirSubscriptionIsClear)
{
    const auto on_account = [&](const char* service, const char* account) {
        return add(with(subscription(service, "2027-01-01"), [&](Trial& t) { t.account_hint = account; }));
    };
    // "Spotify Family" has to match payments made to "Spotify". The other Spotify subscription is
    // told apart by its account, and the Spotify trial added last doesn't put the payments in
    // doubt.
    const TrialId mine = on_account("Spotify Family", "me");
    on_account("Spotify", "you");
    on_account("Netflix", "me");
    on_account("Netflix", "you");
    add(trial("Spotify", "2027-01-01"));
    // The first payment is just too old, while the one a day later still counts. "spotify" in
    // small letters is the same service. The last Netflix payment names no account and could
    // belong to either Netflix subscription, so neither gets a sum, not even from the payment that
    // names "me".
    const std::vector<engine::Paid> paid{
        {"Spotify", "me", day("2025-12-19"), eur(1)},
        {"Spotify", "me", day("2025-12-20"), eur(999)},
        {"spotify", "me", day("2026-12-01"), {1500, "JPY"}},
        {"Netflix", "me", day("2026-11-01"), eur(1399)},
        {"Netflix", std::nullopt, day("2026-12-01"), eur(1399)},
    };
    must(store::put_value(store, "paid", json::write(paid)));

    // Two payments are counted, and their amounts stay apart by currency: 1500 in JPY and 999 in
    // EUR are not added up.
    EXPECT_THAT(state().paid, ElementsAre(engine::PaidSummary{mine, 2, {{1500, "JPY"}, eur(999)}}));
}

TEST_F(State, OnlyAPlausibleWindowSizeIsGivenBack)
{
    engine.remember_window_size({1280, 800.5});
    EXPECT_EQ(engine.window_size(), (engine::WindowSize{1280, 800.5}));
    // Half a point below the width accepted above is already too narrow. The others are too wide,
    // too high, a list of three numbers, an object, and text that isn't JSON. Each gives no size
    // rather than an error.
    for (const char* stored : {"[1279.5,900]", "[8000,900]", "[1400,5000]", "[1400,900,1]", "{}", "wide"}) {
        must(store::put_value(store, "window_size", stored));
        EXPECT_EQ(engine.window_size(), std::nullopt) << stored;
    }
}

TEST_F(State, TheSheetOpenAtAQuitComesBackOnceAndOnlyAsTheObjectThatThePageWrote)
{
    const Json sheet = {{"kind", "trial"}, {"trial", nullptr}, {"form", {{"service", "Linear"}}}};
    must(engine.keep_open_sheet(sheet));
    EXPECT_EQ(must(engine.take_open_sheet()), sheet);
    // Taking the sheet also removes it, so a second start would not open it again.
    EXPECT_EQ(must(engine.take_open_sheet()), nullptr);

    const Json too_large = {{"notes", std::string(70'000, 'x')}};
    // The first two aren't objects and the third is too long. Keeping them still reports success,
    // and the refusal shows only in that nothing comes back.
    for (const Json& kept : {Json{"trial"}, Json::array({1}), too_large}) {
        must(engine.keep_open_sheet(kept));
        EXPECT_EQ(must(engine.take_open_sheet()), nullptr) << json::write(kept).substr(0, 20);
    }
    // Text cut off in the middle counts as no sheet, unlike an unreadable alert, which makes the
    // whole state fail.
    must(store::put_value(store, "open_sheet", "{\"kind\":"));
    EXPECT_EQ(must(engine.take_open_sheet()), nullptr);

    // The demo accepts the same sheet that came back above, but doesn't give it back.
    const FixedClock fixed{demo::now};
    engine::Engine demo{must(engine::open_demo_store()), {.clock = fixed, .secrets = secrets, .demo = true}};
    must(demo.keep_open_sheet(sheet));
    EXPECT_EQ(must(demo.take_open_sheet()), nullptr);
}

TEST_F(State, ThePagesHearOfWhatIsKeptInMemoryOnlyWhenItChanges)
{
    // The state loop tells the pages of the notifications' state itself, without a pass of its own.
    for (const bool first_round : {true, false}) {
        engine.set_update(engine::UpdateInfo{"1.1.0", ""});
        EXPECT_EQ(engine.set_notification_state(engine::Permission::allowed), first_round);
        EXPECT_EQ(engine.reminders_refused(), first_round);
    }
    // The second round passes the same values again, so both rounds together add one change.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(state().reminders_failed);
    EXPECT_EQ(state().notifications, engine::Permission::allowed);
}

TEST_F(State, AWarningShownOnTheIslandLeavesThoseHandedOverEarlierStanding)
{
    const TrialId sooner = add(trial("Sooner", "2026-12-21"));
    const TrialId later = add(trial("Later", "2026-12-22"));
    const auto plan = must(engine.plan_reminders(clock.now()));
    ASSERT_TRUE(engine.reminders_refused());
    // Only the last mark, that of the later trial, is passed on as scheduled. This also clears the
    // failure noted by the refusal before it.
    EXPECT_TRUE(must(engine.reminders_scheduled(std::span{plan.marks}.last(1))));
    EXPECT_FALSE(engine.reminders_failed());

    clock.jump_to(utc("2026-12-20 09:00:30"));
    // The clock is 30 seconds past the 09:00 warning, within the minute given here, so the notice
    // is still in the plan. It has to be copied, as the plan is a temporary that ends with this
    // statement.
    const auto due = must(engine.plan_reminders(clock.now(), std::chrono::minutes{1})).notices.front();
    must(engine.reminders_shown({&due, 1}));
    EXPECT_EQ(get(sooner).warned_at, local("2026-12-20 09:00"));
    // This mark came from the earlier scheduling. Noting the sooner warning as shown must add to
    // the marks, not replace them.
    EXPECT_EQ(get(later).warned_at, local("2026-12-21 09:00"));
}

TEST_F(State, AStateKeptThroughChangesIsTheOneMadeWhole)
{
    const auto found = [](Trial record) {
        record.source_message_id = "<" + record.service + "@mail>";
        record.subject = "Welcome";
        return record;
    };
    // Enough others that the store reads again only the rows written.
    for (int other = 0; other < 16; ++other)
        add(trial(fmt::format("Other {}", other), "2027-01-10", eur(100)));
    const TrialId filed = add(trial("Figma", "2026-12-21", eur(1500)));
    const TrialId cancelled = add(trial("Canva", "2026-12-28", eur(1199)));
    const TrialId refused = add(found(trial("Miro", "2027-01-04", usd(800))));
    const TrialId forgotten = add(found(trial("Loom", "2026-12-30", Money{1500, "JPY"})));
    const TrialId renewing = add(subscription("Spotify", "2027-01-02", eur(999)));
    const TrialId films = add(subscription("Netflix", "2027-01-05", eur(1299)));
    const TrialId music = add(subscription("Deezer", "2027-01-06", eur(1099)));
    add(with(trial("Notion", "2026-12-20", eur(800)), [](Trial& t) { t.status = Status::cancelled; }));
    must(store::put_value(store, "paid",
                          json::write(std::vector<engine::Paid>{
                              {"Spotify", std::nullopt, day("2026-12-02"), eur(999)},
                              {"Netflix", std::nullopt, day("2026-11-05"), eur(1299)},
                              {"Netflix", std::nullopt, day("2026-12-05"), eur(1299)},
                              {"YouTube Premium", "me@example.com", day("2026-12-03"), eur(1199)},
                          })));
    // Writes to the store without going through the engine, so the kept views have to notice the
    // changed row by themselves.
    const auto change = [&](TrialId id, const std::function<void(Trial&)>& how) {
        auto record = must(store::get_trial(store, id));
        how(record);
        must(store::save_trial(store, record));
    };
    must(store::put_value(store, "alerts",
                          fmt::format(R"([{{"trial":{},"on":"2026-12-10","what":{{"dearer":{{"before":{{"minor":5,)"
                                      R"("currency":"EUR"}}}}}},"from":null}}])",
                                      renewing)));

    // What a state built afresh, from nothing kept, would hold.
    const auto whole = [&] {
        engine::KeptViews fresh;
        return Json(must(engine::stored_state(store, fresh, clock.now())));
    };
    // Drops the fields that live in the engine's memory, which a state built from the store alone
    // can't know. The state is taken by value, so the caller's stays complete.
    const auto stored = [](Json state) {
        for (const char* memory :
             {"demo", "scanning", "notifications", "reminders_failed", "updates_possible", "update", "offers_possible"})
            state.erase(memory);
        return state;
    };
    // The order matters, as each step works on what the earlier ones left. The music subscription
    // can differ from its payments' account only once it has moved to YouTube Premium, and when
    // the films become a trial, Netflix Premium is left as the one Netflix subscription.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"filed under a category", [&] { must(engine.set_category(filed, "Design")); }},
        {"cancelled, so moved down the list", [&] { must(engine.set_status(cancelled, Status::cancelled)); }},
        {"refused", [&] { must(engine.set_status(refused, Status::dismissed)); }},
        {"deleted, leaving a stub", [&] { must(engine.delete_trial(forgotten)); }},
        {"a subscription put off", [&] { must(engine.snooze(renewing)); }},
        {"a subscription with payments filed under a category", [&] { must(engine.set_category(films, "Films")); }},
        {"a subscription moved to a service whose payments had none",
         [&] { change(music, [](Trial& t) { t.service = "YouTube Premium"; }); }},
        {"of another account than its payments'",
         [&] { change(music, [](Trial& t) { t.account_hint = "other@example.com"; }); }},
        {"a second one of a service, whose payments are then in doubt",
         [&] { add(subscription("Netflix Premium", "2027-01-07", eur(1799))); }},
        {"a subscription no longer one", [&] { change(films, [](Trial& t) { t.kind = TrialKind::trial; }); }},
        {"a new day", [&] { clock.jump_to(utc("2026-12-22 08:00")); }},
        {"subscriptions switched off", [&] { must(engine.save_settings({.onboarded = true})); }},
        {"and on again", [&] { must(engine.save_settings({.onboarded = true, .subscriptions = true})); }},
        {"the subscription cancelled", [&] { must(engine.set_status(renewing, Status::cancelled)); }},
    };
    // Besides checking the start, this fills the engine's kept views, so the steps below test
    // updating them and not a first build.
    ASSERT_EQ(stored(state()), stored(whole()));
    for (const auto& [what, step] : steps) {
        SCOPED_TRACE(what);
        const auto before = state().history.version;
        step();
        EXPECT_EQ(stored(state()), stored(whole()));
        // The version has to move with every step, or a reader that goes by it would miss the
        // change.
        EXPECT_NE(state().history.version, before);
    }
    // A row written again as it was changes no entry.
    must(engine.set_category(filed, "Design"));
    const auto before = state().history.version;
    must(engine.set_category(filed, "Design"));
    EXPECT_EQ(state().history.version, before);
    EXPECT_THAT(state().refused, ElementsAre(Field(&TrialView::trial, Pointee(Field(&Trial::id, refused)))));

    // Payments seen later are summed again, though no entry changed.
    must(store::put_value(
        store, "paid",
        json::write(std::vector<engine::Paid>{{"Spotify", std::nullopt, day("2026-12-02"), eur(999)},
                                              {"Spotify", std::nullopt, day("2026-12-20"), eur(999)}})));
    EXPECT_EQ(stored(state()), stored(whole()));
    // Only Spotify payments are left, and their count goes from one to two, although that
    // subscription was cancelled in the last step.
    EXPECT_THAT(state().paid, ElementsAre(Field(&engine::PaidSummary::count, 2)));
}

TEST_F(State, HoldsEachRecordOnceHoweverManyStatesShowIt)
{
    // Enough that the store reads again only the rows written.
    for (int other = 0; other < 16; ++other)
        add(trial(fmt::format("Other {}", other), "2027-01-10", eur(100)));
    const TrialId filed = add(trial("Figma", "2026-12-21", eur(1500)));

    // The pointers don't own the records, so they are good only while the state they came from
    // lives. Keeping the earlier state also stops a new record from landing at an old one's
    // address, which would spoil the comparison below.
    const auto records_of = [](const engine::UiState& shown) {
        std::map<TrialId, const Trial*> records;
        for (const TrialView& entry : shown.trials)
            records.emplace(entry.trial->id, entry.trial.get());
        return records;
    };
    const auto before = state();
    must(engine.set_category(filed, "Design"));
    const auto after = state();

    const auto was = records_of(before);
    const auto now = records_of(after);
    // 16 others and the filed one. Without this check, an empty list would pass the loop
    // unnoticed.
    ASSERT_EQ(now.size(), 17U);
    for (const auto& [id, record] : now)
        if (id == filed)
            EXPECT_NE(record, was.at(id));
        else
            EXPECT_EQ(record, was.at(id)) << "The record of " << id << " was copied.";
    EXPECT_EQ(now.at(filed)->category, "Design");
    EXPECT_EQ(was.at(filed)->category, std::nullopt) << "A state that was made still shows what it showed.";
}

TEST_F(State, AFolderThatCannotBeMadeSaysSo)
{
    // A plain file stands where the parent folder should be, so no folder can be made beneath it.
    EXPECT_THAT(error_of(engine::open_store(folder.write("file", "") / "data")),
                StartsWith("Keldora can't use its folder: "));
}

} // namespace
} // namespace keldora::test
