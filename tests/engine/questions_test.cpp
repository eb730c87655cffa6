#include "engine/engine_fixture.hpp"

namespace keldora::test {
namespace {

/// Records to check that ask about another record, made as a scan leaves them.
class Questions : public EngineFixture {
protected:
    /// Stores a record found in its own mail, snoozed to the end's own time.
    TrialId stored(Trial record)
    {
        record.source_message_id = "<first@example.com>";
        record.subject = "Welcome";
        record.ends_time = time_of_day(15, 0);
        record.snoozed_until = day("2026-12-20");
        return add(record);
    }

    /// The question whether `claim` has happened to the record `about`.
    TrialId ask(TrialId about, std::string_view change, const std::function<void(Trial&)>& claim)
    {
        auto question = get(about);
        question.id = 0;
        question.status = Status::detected;
        question.closed_on.reset();
        question.source_message_id = "<claim@example.net>";
        question.subject = "Your account";
        question.confidence = 0.6;
        claim(question);
        const TrialId id = add(question);
        const Json payload = {{"confidence", 0.6},
                              {"sender", "example.net"},
                              {"received", utc("2026-12-18 08:00")},
                              {"proof", nullptr},
                              {"asks", {{"about", about}, {"change", change}}}};
        must(store::insert_event(store, id, EventKind::found, utc("2026-12-19 09:00"), payload));
        return id;
    }

    bool exists(TrialId id) { return store::get_trial(store, id).has_value(); }
    std::optional<Trial> find(TrialId id) { return exists(id) ? std::optional{get(id)} : std::nullopt; }
};

TEST_F(Questions, AYesChangesTheRecordAskedAboutAsTheUsersOwnWordAndTheQuestionGoes)
{
    const auto unsnoozed = [](Trial& t) {
        t.ends_time.reset();
        t.snoozed_until.reset();
    };
    struct Case {
        std::string_view change;
        Trial asked_about;
        std::function<void(Trial&)> claim;
        std::function<void(Trial&)> outcome;
        std::string_view noted;
    };
    const Case cases[] = {
        {"close", trial("Figma", "2027-01-05"), [](Trial& t) { t.closed_on = day("2026-12-17"); },
         [](Trial& t) {
             t.status = Status::cancelled;
             t.closed_on = day("2026-12-17");
             t.snoozed_until.reset();
         },
         "status"},
        {"end", trial("Figma", "2027-01-05"), [](Trial& t) { t.ends_on = day("2027-01-12"); },
         [&](Trial& t) {
             t.ends_on = day("2027-01-12");
             unsnoozed(t);
         },
         "edited"},
        {"price", subscription("Netflix", "2027-01-03", eur(999)),
         [](Trial& t) {
             t.price_minor = 11'999;
             t.billing_period = BillingPeriod::yearly;
         },
         [](Trial& t) {
             t.price_minor = 11'999;
             t.billing_period = BillingPeriod::yearly;
         },
         "edited"},
        {"renewal",
         with(subscription("Netflix", "2026-12-20", eur(999)), [](Trial& t) { t.started_on = day("2026-11-20"); }),
         [](Trial& t) {
             t.started_on = day("2026-12-18");
             t.ends_on = day("2027-01-18");
             t.price_minor = 1099;
             t.currency = "USD";
         },
         [&](Trial& t) {
             t.started_on = day("2026-12-18");
             t.ends_on = day("2027-01-18");
             t.price_minor = 1099;
             t.currency = "USD";
             unsnoozed(t);
         },
         "edited"},
        {"reopen",
         with(subscription("Netflix", "2026-12-01", eur(999)),
              [](Trial& t) {
                  t.status = Status::cancelled;
                  t.closed_on = day("2026-11-28");
              }),
         [](Trial& t) {
             t.started_on = day("2026-12-15");
             t.ends_on = day("2027-01-15");
         },
         [&](Trial& t) {
             t.status = Status::active;
             t.closed_on.reset();
             t.started_on = day("2026-12-15");
             t.ends_on = day("2027-01-15");
             unsnoozed(t);
         },
         "edited"},
    };
    for (const auto& [change, asked_about, claim, outcome, noted] : cases) {
        const TrialId about = stored(asked_about);
        auto expected = with(get(about), outcome);
        expected.updated_at = clock.utc_now();
        const TrialId question = ask(about, change, claim);

        must(engine.set_status(question, Status::active));
        EXPECT_EQ(get(about), expected) << change;
        EXPECT_THAT(history(about), ElementsAre(noted)) << change;
        EXPECT_FALSE(exists(question)) << change;
        EXPECT_THAT(history(question), IsEmpty()) << change;
    }
    EXPECT_EQ(records().size(), std::size(cases));
}

TEST_F(Questions, ANoLeavesTheRecordAskedAboutAndKeepsTheQuestionSoItIsNotAskedAgain)
{
    const TrialId about = stored(trial("Figma", "2027-01-05"));
    const auto before = get(about);
    const TrialId question = ask(about, "close", [](Trial& t) { t.closed_on = day("2026-12-17"); });

    must(engine.set_status(question, Status::dismissed));
    EXPECT_EQ(get(about), before);
    EXPECT_EQ(get(question).status, Status::dismissed);
}

TEST_F(Questions, AQuestionWithNothingStandingToAskAboutIsAFindOfItsOwn)
{
    const std::pair<std::string_view, std::function<void(TrialId about)>> cases[] = {
        {"close", [&](TrialId about) { must(store::delete_trial(store, about)); }},
        {"close", [&](TrialId about) { must(engine.set_status(about, Status::dismissed)); }},
        {"upgrade", [](TrialId) {}},
    };
    for (const auto& [change, undo] : cases) {
        const TrialId about = stored(trial("Figma", "2027-01-05"));
        const TrialId question = ask(about, change, [](Trial& t) { t.closed_on = day("2026-12-17"); });
        undo(about);
        const auto left = find(about);

        must(engine.set_status(question, Status::active));
        const auto confirmed = get(question);
        EXPECT_EQ(std::tie(confirmed.status, confirmed.closed_on), std::tuple(Status::active, std::nullopt)) << change;
        EXPECT_EQ(find(about), left) << change;
    }
}

TEST_F(Questions, AYesThatCannotRemoveTheQuestionChangesNothing)
{
    const TrialId about = stored(trial("Figma", "2027-01-05"));
    const auto before = get(about);
    const TrialId question = ask(about, "end", [](Trial& t) { t.ends_on = day("2027-01-12"); });

    refuse("DELETE ON trials");
    EXPECT_EQ(error_of(engine.set_status(question, Status::active)), "Keldora's database had a problem: refused");
    EXPECT_EQ(get(about), before);
    EXPECT_EQ(get(question).status, Status::detected);
}

} // namespace
} // namespace keldora::test
