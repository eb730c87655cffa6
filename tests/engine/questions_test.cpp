/*
 * Checks how the engine treats a detected record that asks whether a change has happened to
 * another record. One fixture writes the question and its `found` event by hand, which gives
 * control over the stored payload; the other sends mail through `detect::analyze` and
 * `commit_page`, so that questions arise as in a scan. The tests then answer through `set_status`,
 * `settle` or `save_trial` and compare records, event histories and the derived state. A question
 * has to be stored after the record it names.
 */
#include "detect/analyze.hpp"
#include "engine/engine_fixture.hpp"
#include "engine/found_mail.hpp"

#include <fmt/format.h>

namespace keldora::test {
namespace {

using engine::Change;

/// Records to check that ask about another record, made as a scan leaves them.
class Questions : public EngineFixture {
protected:
    /// Stores a record found in its own mail, snoozed to the end's own time.
    TrialId stored(Trial record)
    {
        record.source_message_id = "<first@example.com>";
        record.subject = "Welcome";
        // Both are set so that the cases can show what a yes clears: a moved end day drops the
        // time and the snooze, a closing drops the snooze alone, and a new price drops neither.
        record.ends_time = time_of_day(15, 0);
        record.snoozed_until = day("2026-12-20");
        return add(record);
    }

    /// The question whether `claim` has happened to the record `about`. `change` is its stored word.
    TrialId ask(TrialId about, const Json& change, const std::function<void(Trial&)>& claim)
    {
        auto question = get(about);
        question.id = 0;
        question.status = Status::detected;
        // A record that may reopen already has a close day; copied into the question, it would
        // look like part of the claim.
        question.closed_on.reset();
        question.source_message_id = "<claim@example.net>";
        question.subject = "Your account";
        question.confidence = 0.6;
        claim(question);
        const TrialId id = add(question);
        // The link to the other record lives in the event's `asks`, so the event needs the
        // question's id and follows `add`. `change` is raw JSON, which lets a test store a word
        // that `Change` has no value for.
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

// The expected record is the stored one with `outcome` applied, and the whole record is compared:
// a field that the outcome doesn't name must come through unchanged.
TEST_F(Questions, AYesChangesTheRecordAskedAboutAsTheUsersOwnWordAndTheQuestionGoes)
{
    const auto unsnoozed = [](Trial& t) {
        t.ends_time.reset();
        t.snoozed_until.reset();
    };
    // `claim` edits the question and `outcome` edits the expected record; `noted` is the one event
    // that the answer may leave in the record's history.
    struct Case {
        Change change;
        Trial asked_about;
        std::function<void(Trial&)> claim;
        std::function<void(Trial&)> outcome;
        std::string_view noted;
    };
    const Case cases[] = {
        {Change::close, trial("Figma", "2027-01-05"), [](Trial& t) { t.closed_on = day("2026-12-17"); },
         [](Trial& t) {
             t.status = Status::cancelled;
             t.closed_on = day("2026-12-17");
             t.snoozed_until.reset();
         },
         "status"},
        {Change::end, trial("Figma", "2027-01-05"), [](Trial& t) { t.ends_on = day("2027-01-12"); },
         [&](Trial& t) {
             t.ends_on = day("2027-01-12");
             unsnoozed(t);
         },
         "edited"},
        {Change::price, subscription("Netflix", "2027-01-03", eur(999)),
         [](Trial& t) {
             // The period has to travel with the price: 11'999 is a yearly amount, and against a
             // monthly period it would count twelve times over.
             t.price_minor = 11'999;
             t.billing_period = BillingPeriod::yearly;
         },
         [](Trial& t) {
             t.price_minor = 11'999;
             t.billing_period = BillingPeriod::yearly;
         },
         "edited"},
        {Change::renewal,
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
        {Change::reopen,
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
        // Read before the answer, so the comparison holds as long as the clock stands still until
        // `set_status` has written.
        expected.updated_at = clock.utc_now();
        const TrialId question = ask(about, Json(change), claim);

        // Setting the question active is the yes, but the question doesn't become active itself:
        // its claim goes into the other record, and its row and events are removed.
        must(engine.set_status(question, Status::active));
        EXPECT_EQ(get(about), expected) << name_of(change);
        EXPECT_THAT(history(about), ElementsAre(noted)) << name_of(change);
        EXPECT_FALSE(exists(question)) << name_of(change);
        EXPECT_THAT(history(question), IsEmpty()) << name_of(change);
    }
    // The cases share one store. One record left per case means that no question stayed behind and
    // no yes created a further record.
    EXPECT_EQ(records().size(), std::size(cases));
}

// The whole record is compared, `updated_at` included, so a no may not even touch it.
TEST_F(Questions, ANoLeavesTheRecordAskedAboutAndKeepsTheQuestionSoItIsNotAskedAgain)
{
    const TrialId about = stored(trial("Figma", "2027-01-05"));
    const auto before = get(about);
    const TrialId question = ask(about, "close", [](Trial& t) { t.closed_on = day("2026-12-17"); });

    must(engine.set_status(question, Status::dismissed));
    EXPECT_EQ(get(about), before);
    EXPECT_EQ(get(question).status, Status::dismissed);
}

// Three ways to lose the link: the record is deleted, it is dismissed, or the stored word is
// unknown. A yes then has nothing to change, so it makes the question itself a running record.
TEST_F(Questions, AQuestionWithNothingStandingToAskAboutIsAFindOfItsOwn)
{
    // A word that this version doesn't know, as a later one might store.
    const std::pair<std::string_view, std::function<void(TrialId about)>> cases[] = {
        {"close", [&](TrialId about) { must(store::delete_trial(store, about)); }},
        {"close", [&](TrialId about) { must(engine.set_status(about, Status::dismissed)); }},
        {"upgrade", [](TrialId) {}},
    };
    for (const auto& [change, undo] : cases) {
        const TrialId about = stored(trial("Figma", "2027-01-05"));
        const TrialId question = ask(about, Json(change), [](Trial& t) { t.closed_on = day("2026-12-17"); });
        // The record goes after the question is stored, since `ask` copies it. `left` is read
        // after that, so the comparison covers the answer alone.
        undo(about);
        const auto left = find(about);

        must(engine.set_status(question, Status::active));
        const auto confirmed = get(question);
        // The claimed close day, 17 December, is dropped, since the record now runs.
        EXPECT_EQ(std::tie(confirmed.status, confirmed.closed_on), std::tuple(Status::active, std::nullopt)) << change;
        EXPECT_EQ(find(about), left) << change;
    }
}

// The record's change and the question's removal have to succeed or fail together. If the change
// outlived a failed removal, the question would stay open about something already done.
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

/// One of Netflix's mails.
struct Mail {
    std::string_view on;
    std::string_view subject;
    std::string_view text;
    bool proved = true;   ///< The reader's own mail server proved that Netflix sent it.
    bool to_owner = true; ///< It was sent to the reader.
};

// The dates are written day first: 03.02.2027 is 3 February, which `shown` gives back as
// 2027-02-03.
constexpr Mail paid_again{"2027-01-03", "Your payment to Netflix", "Amount: €14.99\nNext billing date: 03.02.2027"};
// It names a price but no next payment day, so the question it raises has the record's own end,
// 2027-02-03.
constexpr Mail dearer{"2027-01-10", "An update to your price",
                      "From 22 January 2027 your price will be €16.99 a month (previously €14.99)."};
constexpr Mail cancelled{"2027-01-11", "Your Netflix membership has been cancelled",
                         "We have cancelled your membership. You won't be charged again."};

Mail unproven(Mail mail)
{
    mail.proved = false;
    return mail;
}

Mail to_someone_else(Mail mail)
{
    mail.to_owner = false;
    return mail;
}

/// Netflix's mail, merged as a scan merges it.
class QuestionsFromMail : public EngineFixture {
protected:
    // Turns a `Mail` into what a scan would hand over and commits it as a page of one. It returns
    // nothing because `ASSERT_TRUE` needs a void function; a failure there leaves this helper, not
    // the calling test.
    void receive(const Mail& mail)
    {
        const auto sent = utc(fmt::format("{} 09:00", mail.on));
        // The mail is three hours old when it is read. In tests that loop, this also sets the
        // clock back to December for the next round.
        clock.jump_to(sent + std::chrono::hours{3});
        // The counter keeps ids apart where two mails share a day: `paid_again` and its unproven
        // twin both come on 2027-01-03 and must not pass for one mail.
        MailMessage message{.id = fmt::format("{}-{}@mailer.netflix.com", mail.on, ++count),
                            .from_address = "info@mailer.netflix.com",
                            .subject = std::string{mail.subject},
                            .text = std::string{mail.text},
                            .to = "me@example.org",
                            .received = sent,
                            .plain_sender = true,
                            .to_owner = mail.to_owner};
        if (mail.proved)
            message.authentication = {"mx.example.org; dkim=pass header.d=netflix.com"};
        auto finding = detect::analyze(message, Reach::subscriptions, clock.utc_now());
        ASSERT_TRUE(finding) << mail.subject;
        const std::vector<engine::FoundMail> page{{std::move(message), std::move(*finding)}};
        must(engine.commit_page(inbox, page, "place"));
    }

    /// A Netflix subscription paid twice, as its own proved receipts leave it.
    TrialId subscribed()
    {
        // The first receipt gives the record its end on 3 January; the second, sent that day,
        // moves the end to 3 February. Together they leave a single record, so the front one is
        // the subscription.
        receive({"2026-12-03", "Your payment to Netflix", "Amount: €14.99\nNext billing date: 03.01.2027"});
        receive(paid_again);
        return records().front().id;
    }

    /// The only record to check.
    TrialId question()
    {
        // A function with a result can't use `ASSERT_NE`, so a missing question is reported and 0
        // returned instead of reading past the end.
        const auto all = records();
        const auto found = std::ranges::find(all, Status::detected, &Trial::status);
        EXPECT_NE(found, all.end());
        return found == all.end() ? 0 : found->id;
    }

    /// What the user sees of the records: each one's status, end and price, and the month's total.
    std::string shown()
    {
        // Ids, times and history are left out, so the same outcome reached in different ways gives
        // the same text.
        std::vector<std::string> parts;
        for (const Trial& record : records()) {
            auto& part = parts.emplace_back(fmt::format("{} {}", record.service, name_of(record.status)));
            if (record.ends_on)
                part += ' ' + iso::format(*record.ends_on);
            if (const auto price = money::of_trial(record))
                part += ' ' + money::format(*price);
        }
        // Records to check don't add to the total: an active €14.99 beside a detected €16.99 still
        // makes €14.99 a month.
        for (const Money& total : state().stats.per_month)
            parts.push_back(money::format(total) + " a month");
        return fmt::format("{}", fmt::join(parts, ", "));
    }

    int count = 0;
    SourceId inbox = connect("thunderbird");
};

/// The form of the editor, as it opens on a record: its own values, and nothing typed.
engine::Draft as_the_editor_opens(const Trial& record)
{
    // The id is that of the record opened, so for a question, saving the form counts as the yes. A
    // record without a currency opens with EUR.
    return {.id = record.id,
            .kind = record.kind,
            .service = record.service,
            .started_on = record.started_on,
            .ends_on = record.ends_on,
            .price_minor = record.price_minor,
            .currency = record.currency.value_or("EUR"),
            .billing_period = record.billing_period,
            .source = record.source};
}

// The proved notice goes first and changes the record at once; what `shown` then gives is the
// measure for each way of saying yes to the unproven one.
TEST_F(QuestionsFromMail, APriceNoticeWithoutProofConfirmedAnyWayLeavesWhatItWouldHaveLeftWithProof)
{
    subscribed();
    receive(dearer);
    const auto proved = shown();
    EXPECT_EQ(proved, "Netflix active 2027-02-03 €16.99, €16.99 a month");

    // The end day in the second way, 1 March, has no effect: the question is about a price, so the
    // end stays at 3 February. Saving in the editor gives back the subscription's id, not the
    // question's.
    const std::pair<std::string_view, std::function<void(TrialId)>> ways[] = {
        {"ticked in the check sheet", [&](TrialId id) { must(engine.settle({{{id, true, std::nullopt}}})); }},
        {"ticked with an end day", [&](TrialId id) { must(engine.settle({{{id, true, day("2027-03-01")}}})); }},
        {"set running", [&](TrialId id) { must(engine.set_status(id, Status::active)); }},
        {"saved in the editor",
         [&](TrialId id) { EXPECT_EQ(must(engine.save_trial(as_the_editor_opens(get(id)))), records().front().id); }},
        {"said no, then yes from the list of those refused",
         [&](TrialId id) {
             // A refused question keeps its link, so a later yes still changes the subscription
             // instead of starting a second record.
             must(engine.set_status(id, Status::dismissed));
             must(engine.set_status(id, Status::active));
         }},
    };
    for (const auto& [way, confirm] : ways) {
        must(store.execute("DELETE FROM trials; DELETE FROM settings WHERE key != 'settings'"));
        subscribed();
        receive(unproven(dearer));
        const TrialId asked = question();
        ASSERT_EQ(shown(), "Netflix active 2027-02-03 €14.99, Netflix detected 2027-02-03 €16.99, €14.99 a month");
        // Only a yes or a no answers it: kept, its claim would run as a record of its own.
        EXPECT_EQ(error_of(engine.set_status(asked, Status::kept)),
                  "That change doesn't fit the trial's current state.");

        confirm(asked);
        EXPECT_EQ(shown(), proved) << way;
    }
}

TEST_F(QuestionsFromMail, AMailThatWouldChangeNothingOfTheRecordAsksNothing)
{
    // The first two repeat a receipt that is already taken in, with the same price and end; the
    // third announces the €14.99 that the record has.
    const Mail cases[] = {
        unproven(paid_again),
        to_someone_else(paid_again),
        unproven({dearer.on, dearer.subject, "From 22 January 2027 your price will be €14.99 a month."}),
    };
    for (const Mail& mail : cases) {
        must(store.execute("DELETE FROM trials; DELETE FROM settings WHERE key != 'settings'"));
        subscribed();
        const auto before = records();
        receive(mail);
        EXPECT_EQ(records(), before) << mail.text;
    }
}

TEST_F(QuestionsFromMail, TheStateSaysWhatEachQuestionWouldChangeAndWhyItAsks)
{
    // Each mail falls short in one respect: the first is sent to the reader but unproven, the
    // second is proved but sent to somebody else.
    const std::pair<Mail, engine::Doubt> cases[] = {
        {unproven(dearer), engine::Doubt::unproven},
        {to_someone_else(dearer), engine::Doubt::not_to_you},
    };
    for (const auto& [mail, doubt] : cases) {
        must(store.execute("DELETE FROM trials; DELETE FROM settings WHERE key != 'settings'"));
        const TrialId about = subscribed();
        receive(mail);
        const TrialId asked = question();
        EXPECT_THAT(state().questions, ElementsAre(engine::QuestionView{asked, {about, Change::price, doubt}}))
            << name_of(doubt);

        // Once the record that it asks about has gone, it asks nothing: it is a find of its own.
        must(engine.set_status(about, Status::dismissed));
        EXPECT_THAT(state().questions, IsEmpty()) << name_of(doubt);
    }
}

TEST_F(QuestionsFromMail, TakingBackTheCheckSheetsAnswersPutsEverythingAsItWas)
{
    subscribed();
    receive(unproven(dearer));
    receive(unproven(cancelled));
    const auto all = records();
    // The indices below rest on this order: the subscription, the price question, the cancellation
    // question.
    ASSERT_EQ(all.size(), 3);
    const auto undated = add(with(trial("Figma", "2027-01-01"), [](Trial& t) {
        t.status = Status::detected;
        t.ends_on.reset();
        t.source_message_id = "<figma@example.com>";
    }));
    const auto before = records();
    const auto history_before = must(store::list_events(store));
    const auto paid_before = state().paid;

    // The price is right, the cancellation is not, and the trial ends on a day that the user knows.
    const auto number = must(engine.settle(
        {{{all[1].id, true, std::nullopt}, {all[2].id, false, std::nullopt}, {undated, true, day("2027-01-20")}}}));
    // The price question has gone and the subscription has its €16.99. The refused cancellation
    // still shows the €14.99 it was stored with, and the undated trial has the day given with its
    // tick.
    EXPECT_EQ(shown(),
              "Netflix active 2027-02-03 €16.99, Netflix dismissed 2027-02-03 €14.99, Figma active 2027-01-20, "
              "€16.99 a month");

    must(engine.unsettle(number));
    EXPECT_EQ(records(), before);
    EXPECT_EQ(must(store::list_events(store)).size(), history_before.size());
    // The yes had deleted this question and its event, so both have to come back under the id they
    // had.
    EXPECT_THAT(history(all[1].id), ElementsAre("found"));
    EXPECT_EQ(state().paid, paid_before);
    EXPECT_EQ(state().questions.size(), 2);
    // A number works once: its answers are already taken back.
    EXPECT_EQ(error_of(engine.unsettle(number)), "That can't be undone any more.");
}

// The no given under `number` is later turned into a yes, which removes the question. Putting the
// earlier state back would overwrite that later decision, so `unsettle` refuses and leaves the
// records as they are.
TEST_F(QuestionsFromMail, AnswersThatHaveChangedSinceAreNotTakenBack)
{
    subscribed();
    receive(unproven(dearer));
    const TrialId asked = question();
    const auto number = must(engine.settle({{{asked, false, std::nullopt}}}));
    must(engine.set_status(asked, Status::active));
    const auto after = records();

    EXPECT_EQ(error_of(engine.unsettle(number)), "They have changed since, so they can't be put back.");
    EXPECT_EQ(records(), after);
}

} // namespace
} // namespace keldora::test
