/*
 * Commits hand-made findings to the engine, without the detection rules, and checks how they
 * change the records already stored. Most tests are tables whose rows hold the stored records, one
 * page of mail and the expected outcome as text; the rest call the engine's user actions between
 * merges. The builders make mails and records of one service, Figma, and a row changes only the
 * detail it is about. Today is 19 December 2026, ten o'clock, unless a test moves the clock, and
 * the limits in the tables are counted from there.
 */
#include "engine/engine_fixture.hpp"
#include "engine/found_mail.hpp"

#include <fmt/format.h>

namespace keldora::test {
namespace {

using enum Status;

// The mail arrives at 09:00 on its day, so one dated 19 December is already an hour old when it is
// merged.
engine::FoundMail mail_on(std::string_view on, detect::Finding finding)
{
    // The id is built from day, service and level, so building the same mail again gives the same
    // id, as reading a mailbox again does. It must be made before the finding is moved away in the
    // next statement.
    auto id = fmt::format("{}/{}/{}", on, finding.service, static_cast<int>(finding.level));
    return figma_billing(std::move(id), as_utc(at(day(on), time_of_day(9, 0))), std::move(finding));
}

/// The mail as another service's billing sends it, proved.
engine::FoundMail billed_by(engine::FoundMail mail, std::string_view service, std::string_view address)
{
    mail.finding.service = service;
    // `mail_on` made the id with the service it was given, usually Figma, so the address is added
    // to tell this mail from Figma's of the same day.
    mail.mail.id += address;
    mail.mail.from_address = address;
    mail.mail.authentication = {
        fmt::format("mx.example.org; dkim=pass header.d={}", address.substr(address.find('@') + 1))};
    return mail;
}

// The end counts as stated in the mail, not as worked out from a length. That difference decides
// whether the mail may move the end of a record.
engine::FoundMail trial_mail(std::string_view on, std::string_view ends_on,
                             detect::Level level = detect::Level::certain)
{
    return mail_on(
        on, {.service = "Figma", .confidence = 0.8, .ends_on = day(ends_on), .ends_stated = true, .level = level});
}

// A receipt gives the day of the payment but no next charge, which the merge has to work out from
// the period: 15 December and monthly make 15 January.
engine::FoundMail receipt(std::string_view on, Money price,
                          std::optional<BillingPeriod> period = BillingPeriod::monthly,
                          detect::Level level = detect::Level::certain)
{
    return mail_on(on, {.service = "Figma",
                        .price = price,
                        .started_on = day(on),
                        .kind = TrialKind::subscription,
                        .level = level,
                        .billing_period = period});
}

// The finding has no date, so the day of the cancellation can only come from when the mail was
// received.
engine::FoundMail cancellation(std::string_view on)
{
    return mail_on(on, {.service = "Figma", .kind = TrialKind::subscription, .level = detect::Level::cancelled});
}

// Gives a record the marks of one found in a mail. The account is the address that `figma_billing`
// mails reach, and "earlier" is an id that `mail_on` can't produce. Without these marks a record
// counts in the tables as made by hand, and a mail may then change less of it.
Trial from_mail(Trial record)
{
    record.source_message_id = "earlier";
    record.subject = "Earlier";
    record.account_hint = "me@example.org";
    return record;
}

// Status and closing day are set together, since the rules about charges and late cancellations
// count from that day.
Trial closed(Trial record, Status status, std::string_view on)
{
    record.status = status;
    record.closed_on = day(on);
    return record;
}

// The start matters for mails older than the record: a payment or a cancellation from before it
// belongs to something earlier.
Trial started(Trial record, std::string_view on)
{
    record.started_on = day(on);
    return record;
}

class Merge : public EngineFixture {
protected:
    // `stored` is saved in the given order, and `expected` lists the records in that order, with
    // new ones after them. `page` must not be empty, because `check` looks at its last mail.
    struct Case {
        std::string_view name;
        std::vector<Trial> stored;
        std::vector<engine::FoundMail> page;
        std::string_view expected;
    };

    void merge(const std::vector<engine::FoundMail>& page)
    {
        // The call can fail, and it can also succeed with false, so both are checked. The
        // assertion leaves only this helper, and the calling test goes on to its own comparison.
        ASSERT_TRUE(must(engine.commit_page(inbox, page, "place")));
    }

    /// Every record as "status end price", then every alert.
    std::string outcome()
    {
        std::vector<std::string> parts;
        for (const Trial& record : records()) {
            auto& part = parts.emplace_back(name_of(record.status));
            // A closed record shows the day it was closed and an open one its end, so "cancelled
            // 12-10" and "active 12-25" can come from the same trial. `substr(5)` cuts the year
            // off "2026-12-25".
            if (const auto shown = record.closed_on ? record.closed_on : record.ends_on)
                part += ' ' + iso::format(*shown).substr(5);
            if (const auto price = money::of_trial(record))
                part += ' ' + money::format(*price);
        }
        for (const engine::Alert& alert : state().alerts)
            parts.emplace_back(std::holds_alternative<engine::Alert::Charged>(alert.what) ? "charged!" : "dearer!");
        return fmt::format("{}", fmt::join(parts, ", "));
    }

    /// Each page is merged twice, as it is when its cursor could not be saved.
    void check(const std::vector<Case>& cases)
    {
        for (const auto& [name, stored, page, expected] : cases) {
            // Clears what the last row left but keeps the user's settings. After the loop the last
            // row's records are still there, and some tests go on with them.
            must(store.execute("DELETE FROM trials; DELETE FROM settings WHERE key != 'settings'"));
            // Written through the fixture's own connection, past the engine, so the stored records
            // can have a state that no mail would produce.
            for (const Trial& record : stored)
                add(record);
            merge(page);
            EXPECT_EQ(outcome(), expected) << name;
            // A page that ends with a cancellation is merged only once here; reading such a page
            // again has a test of its own. Only the last mail is looked at, so a page with a
            // cancellation followed by a receipt is merged twice.
            if (page.back().finding.level != detect::Level::cancelled) {
                merge(page);
                EXPECT_EQ(outcome(), expected) << name << ", again";
            }
        }
    }

    SourceId inbox = connect("thunderbird");
    // The name differs from the mails' "Figma" in case and has the plan added, so the rows that
    // update this record also show that an exact name isn't needed.
    Trial running = from_mail(trial("figma professional", "2026-12-25"));
    // A monthly plan of €10, given in cents, with its next charge tomorrow. Its start on 15
    // November is what the older payments in the tables are measured against.
    Trial paying = started(from_mail(subscription("Figma", "2026-12-20", eur(1000))), "2026-11-15");
};

// Decides whether a mail belongs to a stored trial, by account, currency and distance of the ends,
// and what it may then change.
TEST_F(Merge, ATrialsMailFindsItsRecordOrMakesOne)
{
    const auto other_account = with(running, [](Trial& t) { t.account_hint = "you@example.org"; });
    // Without an end there is no distance to compare, so the age of the record decides. From 19
    // September, 10:00:00, to the clock's now are exactly 91 days, which is too old, while one
    // second less still matches.
    const auto undated = [&](std::string_view made) {
        return with(running, [&](Trial& t) { t.ends_on.reset(), t.created_at = utc(made); });
    };
    // Moves the end by five days, well within the limit, so the rows that use it turn on something
    // other than the date.
    const auto moved = trial_mail("2026-12-18", "2026-12-30");
    // From 25 December to 8 February are 45 days, which still moves the record, and 9 February
    // starts a second one. A trial that ended yesterday makes no record, one that ends today does.
    // The record made by hand keeps its date and only gets the price it lacked.
    check({
        {"already over", {}, {trial_mail("2026-12-01", "2026-12-18")}, ""},
        {"unsure", {}, {trial_mail("2026-12-01", "2026-12-19", detect::Level::probable)}, "detected 12-19"},
        {"confirmed in the same page",
         {},
         {trial_mail("2026-12-01", "2026-12-19", detect::Level::probable), moved},
         "active 12-30"},
        {"moved by 45 days", {running}, {trial_mail("2026-12-18", "2027-02-08")}, "active 02-08"},
        {"46 days away", {running}, {trial_mail("2026-12-18", "2027-02-09")}, "active 12-25, active 02-09"},
        {"only worked out",
         {running},
         {with(moved, [](engine::FoundMail& m) { m.finding.ends_stated = false; })},
         "active 12-25"},
        {"made by hand",
         {trial("Figma", "2026-12-25")},
         {with(moved, [](engine::FoundMail& m) { m.finding.price = eur(500); })},
         "active 12-25 €5"},
        {"another account's", {other_account}, {moved}, "active 12-25, active 12-30"},
        {"priced in another money",
         {with(running, [](Trial& t) { t.price_minor = 1000, t.currency = "EUR"; })},
         {with(moved, [](engine::FoundMail& m) { m.finding.price = usd(1000); })},
         "active 12-25 €10, active 12-30 $10"},
        {"closed by the user", {closed(running, cancelled, "2026-12-10")}, {moved}, "cancelled 12-10"},
        {"the open one first", {running, closed(running, kept, "2026-12-10")}, {moved}, "active 12-30, kept 12-10"},
        {"undated and recent", {undated("2026-09-19 10:00:01")}, {moved}, "active 12-30"},
        {"undated and old", {undated("2026-09-19 10:00:00")}, {moved}, "active, active 12-30"},
    });
}

// A cancellation names no record, so the merge must pick one that was running on the day of the
// mail, and leave alone those begun later or already over.
TEST_F(Merge, ACancellationClosesOnlyWhatRanOnItsDay)
{
    const auto of_trial = [](engine::FoundMail mail) {
        return with(mail, [](engine::FoundMail& m) { m.finding.kind = TrialKind::trial; });
    };
    // With a trial and a subscription open, the trial is closed, although the mail speaks of a
    // subscription. A mail dated tomorrow closes the record today, on 12-19, so no closing day
    // lies in the future. Where nothing fits, a dismissed record keeps the day of the
    // cancellation, and the receipt of 1 December, older than that, doesn't start a plan.
    check({
        {"the trial before the subscription",
         {paying, running},
         {cancellation("2026-12-10")},
         "active 12-20 €10, cancelled 12-10"},
        {"a mail from tomorrow", {paying}, {cancellation("2026-12-20")}, "cancelled 12-19 €10"},
        {"a trial begun since",
         {started(running, "2026-12-19")},
         {of_trial(cancellation("2026-10-19"))},
         "active 12-25"},
        {"a trial over by then",
         {trial("Figma", "2026-12-09")},
         {of_trial(cancellation("2026-12-10"))},
         "active 12-09"},
        {"known already",
         {closed(paying, cancelled, "2026-12-11")},
         {cancellation("2026-12-10")},
         "cancelled 12-11 €10"},
        // A mailbox read again from its start brings back the cancellations of trials long over.
        {"older than the mail it was found in",
         {},
         {trial_mail("2026-12-10", "2026-12-25"), of_trial(cancellation("2026-06-01"))},
         "active 12-25"},
        {"newer than that",
         {},
         {trial_mail("2026-12-10", "2026-12-25"), of_trial(cancellation("2026-12-12"))},
         "cancelled 12-12"},
        {"a renewal notice's subscription",
         {},
         {mail_on("2026-12-10", {.service = "Figma",
                                 .price = eur(1000),
                                 .ends_on = day("2027-01-10"),
                                 .kind = TrialKind::subscription,
                                 .level = detect::Level::certain,
                                 .billing_period = BillingPeriod::monthly}),
          cancellation("2026-06-01")},
         "active 01-10 €10, dismissed 06-01"},
        {"before it was added by hand",
         {trial("Figma", "2026-12-25")},
         {of_trial(cancellation("2026-11-30"))},
         "active 12-25"},
        {"after that", {trial("Figma", "2026-12-25")}, {of_trial(cancellation("2026-12-02"))}, "cancelled 12-02"},
        // Last, so that the list of dismissed records below is this case's.
        {"never tracked", {}, {cancellation("2026-12-10"), receipt("2026-12-01", eur(1000))}, "dismissed 12-10"},
    });
    // Unlike what deleting leaves, the record of a cancellation never tracked is listed with the dismissed ones.
    ASSERT_THAT(state().refused, testing::SizeIs(1));
    // The day is that of the cancellation, not of the receipt of 1 December that followed in the
    // same page.
    EXPECT_EQ(state().refused.front().trial->closed_on, day("2026-12-10"));
}

// The user's decision outweighs a mail that was already applied, even when the mailbox is read
// from its start.
TEST_F(Merge, AMailboxReadAgainLeavesWhatTheUserOpenedAgain)
{
    // The cancellation is marked as a trial's and comes two days after the mail that makes the
    // record, so the first merge both finds the trial and closes it.
    const auto page = std::vector{
        trial_mail("2026-12-10", "2026-12-25"),
        with(cancellation("2026-12-12"), [](engine::FoundMail& m) { m.finding.kind = TrialKind::trial; }),
    };
    merge(page);
    ASSERT_EQ(outcome(), "cancelled 12-12");
    must(engine.set_status(records().front().id, active));

    merge(page);
    // The text would show the closing day if one were still set, so "12-25" proves that reopening
    // removed it and that the repeated cancellation didn't bring it back.
    EXPECT_EQ(outcome(), "active 12-25");
}

// A mail may change a record if it is proved to come from the service or from the domain the
// record was found at. A proved mail from elsewhere only makes a record for the user to check.
TEST_F(Merge, OnlyTheServiceOrTheRecordsOwnSenderChangesIt)
{
    // Each sender here is proved by the receiving server; what is tried is whether it speaks for the record.
    const auto sent_by = [](engine::FoundMail mail, std::string_view service, std::string_view address,
                            std::optional<std::string> verdict = {}) {
        mail.finding.service = service;
        mail.mail.id += address;
        mail.mail.from_address = address;
        // `verdict` replaces the whole authentication line, for the row whose signature fails.
        // Without it, the sender's own domain is proved, so a row is turned down for who the
        // sender is, not for a lack of proof.
        mail.mail.authentication = {verdict.value_or(
            fmt::format("mx.example.org; dkim=pass header.d={}", address.substr(address.find('@') + 1)))};
        return mail;
    };
    const auto of_trial = [](engine::FoundMail mail) {
        return with(mail, [](engine::FoundMail& m) { m.finding.kind = TrialKind::trial; });
    };
    const auto netflix = trial("Netflix", "2026-12-25");
    // A receipt over €15 would pass as a price rise on these €10, being 1.5 times as much. The row
    // with a stranger's receipt therefore turns on the sender alone.
    const auto paying_netflix = started(from_mail(subscription("Netflix", "2026-12-20", eur(1000))), "2026-11-15");
    const auto closing_netflix = [&](std::string_view address, std::optional<std::string> verdict = {}) {
        return sent_by(of_trial(cancellation("2026-12-18")), "Netflix", address, std::move(verdict));
    };
    // This mail makes the record, so its sender becomes the one the record was found with. A
    // cancellation from mail.lumennotes.example, a subdomain of it, may close the record, while
    // the same name at another domain may not. At free mail services and help desks a shared
    // domain proves nothing, so there even the first mail only leaves a question.
    const auto lumen = sent_by(trial_mail("2026-12-10", "2026-12-24"), "Lumen Notes", "hello@lumennotes.example");
    const auto closing_lumen = [&](std::string_view address) {
        return sent_by(of_trial(cancellation("2026-12-18")), "Lumen Notes", address);
    };
    // Where the sender may not close it, the user is asked: the record to check is the claim.
    check({
        {"a name is no proof",
         {netflix},
         {closing_netflix("noreply@mailer.elsewhere.example")},
         "active 12-25, detected 12-18"},
        {"a forged signature",
         {netflix},
         {closing_netflix("info@account.netflix.com", "mx.example.org; spf=pass; dkim=fail header.d=netflix.com")},
         "active 12-25"},
        {"the service itself", {netflix}, {closing_netflix("info@account.netflix.com")}, "cancelled 12-18"},
        {"a stranger's receipt",
         {paying_netflix},
         {sent_by(receipt("2026-12-15", eur(1500)), "Netflix", "billing@elsewhere.example")},
         "active 12-20 €10, detected 01-15 €15"},
        {"the sender it was found in", {}, {lumen, closing_lumen("news@mail.lumennotes.example")}, "cancelled 12-18"},
        {"another sender of that name",
         {},
         {lumen, closing_lumen("lumen@elsewhere.example")},
         "active 12-24, detected 12-18"},
        {"free mail is anyone's",
         {},
         {sent_by(lumen, "Lumen Notes", "lumen@gmail.com"), closing_lumen("lumen@gmail.com")},
         "detected 12-24"},
        // A help desk passes on what anyone writes to it, even under its customer's own name.
        {"a customer of a help desk",
         {},
         {sent_by(lumen, "Lumen Notes", "help@lumen.zendesk.com"), closing_lumen("billing@lumen.zendesk.com")},
         "detected 12-24"},
        {"a person at a mail service",
         {},
         {sent_by(lumen, "Lumen Notes", "lumen@hey.com"), closing_lumen("other@hey.com")},
         "detected 12-24"},
        {"a customer in the service's name",
         {trial("Zendesk", "2026-12-25")},
         {sent_by(of_trial(cancellation("2026-12-18")), "Zendesk", "support@acme.zendesk.com")},
         "active 12-25, detected 12-18"},
        {"the hosting service itself",
         {trial("Zendesk", "2026-12-25")},
         {sent_by(of_trial(cancellation("2026-12-18")), "Zendesk", "billing@zendesk.com")},
         "cancelled 12-18"},
    });
}

// A receipt is the next payment of a stored plan if account, currency, period and price fit.
// Otherwise it starts a plan beside it, and the old one becomes a question.
TEST_F(Merge, AReceiptFindsItsPlanOrStartsOne)
{
    const auto gone = closed(paying, cancelled, "2026-12-01");
    // The price may rise to 1.7 times: €17 on €10 is a dearer plan, €17.01 another one. A charge
    // on 4 December, three days after cancelling, is let pass, and one on the 5th raises the
    // alert. From 5 October to today are 75 days, still a running plan, but 76 leave nothing. The
    // largest 64-bit amount shows that comparing prices doesn't overflow and that no cent is lost.
    check({
        {"the next payment", {paying}, {receipt("2026-12-15", eur(1000))}, "active 01-15 €10"},
        {"an older payment", {paying}, {receipt("2026-10-15", eur(800))}, "active 12-20 €10"},
        {"cheaper", {paying}, {receipt("2026-12-15", eur(900), std::nullopt)}, "active 01-15 €9"},
        {"1.7 times", {paying}, {receipt("2026-12-15", eur(1700))}, "active 01-15 €17, dearer!"},
        {"more than that", {paying}, {receipt("2026-12-15", eur(1701))}, "detected 12-20 €10, active €17.01"},
        {"another currency", {paying}, {receipt("2026-12-15", usd(1000))}, "detected 12-20 €10, active $10"},
        {"another period",
         {paying},
         {receipt("2026-12-15", eur(1000), BillingPeriod::yearly)},
         "detected 12-20 €10, active €10"},
        {"an absurd price",
         {paying},
         {receipt("2026-11-01", eur(INT64_MAX))},
         "active 12-20 €10, active €92233720368547758.07"},
        {"three days after cancelling", {gone}, {receipt("2026-12-04", eur(1000))}, "cancelled 12-01 €10"},
        {"four days after", {gone}, {receipt("2026-12-05", eur(1000))}, "active 01-05 €10, charged!"},
        {"unsure, after cancelling",
         {gone},
         {receipt("2026-12-15", eur(1000), {}, detect::Level::probable)},
         "cancelled 12-01 €10"},
        {"dismissed",
         {with(paying, [](Trial& t) { t.status = dismissed; })},
         {receipt("2026-12-15", eur(1000))},
         "dismissed 12-20 €10"},
        {"silent for 75 days", {}, {receipt("2026-10-05", eur(1000))}, "active €10"},
        {"silent for 76", {}, {receipt("2026-10-04", eur(1000))}, ""},
        {"perhaps yearly", {}, {receipt("2025-11-15", eur(1000), {}, detect::Level::probable)}, "detected €10"},
    });
}

// A charge soon after a trial was given up may mean that the cancellation didn't work, so the
// trial becomes converted and the user is told.
TEST_F(Merge, AChargeAfterACancelledTrialRaisesAnAlertWithinItsLimits)
{
    // Takes the day of the cancellation first and the end of the trial second. Both count: the
    // grace runs from the first, the 60 days from the second.
    const auto given_up = [](std::string_view on, std::string_view ends) {
        return closed(trial("Figma", ends), cancelled, on);
    };
    const auto today = receipt("2026-12-19", eur(1000));
    // Cancelled on 16 December, the trial is three days from today's charge and stays cancelled;
    // one day earlier it is converted. From 20 October to today are 60 days, which still raises
    // the alert, and 61 don't. A charge that is itself 46 days old raises none, though it came 14
    // days after the end. Of two trials given up, only the one cancelled last is converted.
    check({
        {"within the grace", {given_up("2026-12-16", "2026-12-18")}, {today}, "cancelled 12-16, active €10"},
        {"after it", {given_up("2026-12-15", "2026-12-18")}, {today}, "converted 12-19, active €10, charged!"},
        {"60 days after the end",
         {given_up("2026-10-10", "2026-10-20")},
         {today},
         "converted 12-19, active €10, charged!"},
        {"61 days after", {given_up("2026-10-10", "2026-10-19")}, {today}, "cancelled 10-10, active €10"},
        {"46 days ago",
         {given_up("2026-10-10", "2026-10-20")},
         {receipt("2026-11-03", eur(1000))},
         "cancelled 10-10, active €10"},
        {"the later of two",
         {given_up("2026-12-02", "2026-12-05"), given_up("2026-12-01", "2026-12-05")},
         {today},
         "converted 12-19, cancelled 12-01, active €10, charged!"},
    });

    // Goes on with what the table's last row left, so that row has to stay last. The alert is
    // filed under the new subscription, the last record, not under the trial.
    must(engine.alert_done(records().back().id));
    // Once the alert is dealt with, the trial is cancelled again with its first closing day,
    // 12-02, and not the day of the charge.
    EXPECT_EQ(outcome(), "cancelled 12-02, cancelled 12-01, active €10");
}

TEST_F(Merge, ANewRecordTakesItsForerunnersCategoryAndAMovedOneLosesItsSnooze)
{
    // A trial of the same service, over since June, is the only place from which the new record
    // can get its category.
    add(with(closed(from_mail(trial("Figma", "2026-06-01")), kept, "2026-06-01"),
             [](Trial& t) { t.category = "Work"; }));
    merge({trial_mail("2026-12-18", "2026-12-30")});
    const auto made = records().back();
    // "Inbox" is the display name that `connect` gave the source.
    EXPECT_EQ(std::tie(made.category, made.source), std::tuple("Work", "Inbox"));

    must(engine.snooze(made.id));
    // The end moves from 30 to 22 December. A snooze chosen for the old date could outlast the new
    // one, so it has to go.
    merge({trial_mail("2026-12-19", "2026-12-22")});
    EXPECT_EQ(get(made.id).snoozed_until, std::nullopt);
    // `made` is a copy from before these steps, so the record and its history are read again by
    // id. The last entry shows that the mail updated this record instead of making another.
    EXPECT_THAT(history(made.id), ElementsAre("found", "snoozed", "updated_by_email"));
}

TEST_F(Merge, ARecordDeletedForGoodStaysAwayAndTakesItsPaymentsWithIt)
{
    const std::vector page{receipt("2026-11-15", eur(1000)), receipt("2026-12-15", eur(1000))};
    merge(page);
    // Reading the page again must not count its payments again: the summary stays at two payments
    // and €20, not four and €40.
    merge(page);
    const TrialId id = records().front().id;
    EXPECT_THAT(state().paid, ElementsAre(engine::PaidSummary{id, 2, {eur(2000)}}));

    // Dismissing keeps the record in the list of refused ones but drops its payments at once.
    must(engine.set_status(id, dismissed));
    EXPECT_EQ(state().refused.size(), 1);
    EXPECT_THAT(must(engine::payments::load(store)), IsEmpty());

    // Deleting leaves a dismissed record behind, hidden from that list. It is what the same
    // receipts run into when they are read again; without it they would make the subscription
    // anew.
    must(engine.delete_trial(id));
    merge(page);
    EXPECT_EQ(outcome(), "dismissed 01-15");
    EXPECT_THAT(state().refused, IsEmpty());
}

// The three mails come in pages of their own. The cancellation of 10 June leaves a dismissed
// record, the older €9 receipt belongs to the time before it, and only the payment of December
// counts for the new subscription.
TEST_F(Merge, SubscribingAgainCountsFromTheFirstNewPayment)
{
    merge({cancellation("2026-06-10")});
    merge({receipt("2026-06-01", eur(900))});
    merge({receipt("2026-12-15", eur(1000))});
    EXPECT_THAT(state().paid, ElementsAre(engine::PaidSummary{records().back().id, 1, {eur(1000)}}));
}

TEST_F(Merge, APageAndItsCursorAreStoredTogetherOrNotAtAll)
{
    // Given up 18 days ago, so the receipt in the page will raise an alert, and the merge has to
    // write the row that the trigger refuses.
    add(closed(trial("Figma", "2026-12-10"), cancelled, "2026-12-01"));
    const std::vector page{billed_by(trial_mail("2026-12-18", "2026-12-30"), "Miro", "billing@miro.com"),
                           receipt("2026-12-19", eur(1000))};
    // Fails the write of the alerts only, when other changes of the page may already have been
    // made. The WHEN clause lets other settings through.
    refuse("INSERT ON settings WHEN NEW.key = 'alerts'");

    EXPECT_EQ(error_of(engine.commit_page(inbox, page, "place")), "Keldora's database had a problem: refused");
    // The new trial, the new plan, the converted record and the cursor are all absent, so the next
    // scan fetches the page again and loses nothing.
    EXPECT_EQ(outcome(), "cancelled 12-01");
    EXPECT_EQ(must(engine.sources()).front().cursor, std::nullopt);

    must(store.execute("DROP TRIGGER refusal"));
    merge(page);
    EXPECT_EQ(outcome(), "converted 12-19, active 12-30, active €10, charged!");
    // One trial and one subscription: the attempt that failed must not have left its finds to be
    // told as well.
    EXPECT_EQ(engine.take_found().size(), 2);
}

// `take_found` has two ways to return nothing: at a bad moment it keeps the finds for later, and
// with the notice switched off it drops them.
TEST_F(Merge, FindsAreToldOnceAndOnlyAtAGoodMoment)
{
    // Each find has its own service name, so each makes its own record although the sender is the
    // same.
    const auto find = [&](const char* service, std::string_view ends, detect::Level level = detect::Level::certain) {
        merge({billed_by(trial_mail("2026-12-18", ends, level), service, "billing@lumennotes.example")});
        return records().back().id;
    };
    // Found first but ending last, so the order expected below can only come from the ends.
    const TrialId later = find("Latest", "2026-12-30");
    const TrialId sooner = find("Sooner", "2026-12-22");
    find("Unsure", "2026-12-22", detect::Level::probable);
    // Ends today, so it makes a record now, but is over by the time the finds are told.
    find("Over tomorrow", "2026-12-19");
    must(engine.set_status(find("Cancelled", "2026-12-22"), cancelled));

    // Each of the next three checks blocks the telling for one reason: a running scan, an
    // unfinished onboarding, and the late hour. The finds must outlast these calls.
    ASSERT_TRUE(engine.begin_scan(inbox));
    EXPECT_THAT(engine.take_found(), IsEmpty());
    ASSERT_FALSE(engine.end_scan(inbox));
    configure({.onboarded = false});
    EXPECT_THAT(engine.take_found(), IsEmpty());
    configure({.onboarded = true});
    clock.jump_to(utc("2026-12-19 23:00"));
    EXPECT_THAT(engine.take_found(), IsEmpty());

    clock.jump_to(utc("2026-12-20 08:00"));
    // Of five finds two are told, the one that ends first in front. The unsure, the ended and the
    // cancelled one are left out.
    EXPECT_THAT(engine.take_found(), ElementsAre(get(sooner), get(later)));
    EXPECT_THAT(engine.take_found(), IsEmpty());

    find("Unwanted", "2026-12-30");
    // Asking while the notice is off uses the find up, so switching it on again must not bring out
    // old news.
    configure({.onboarded = true, .tell_found = false});
    EXPECT_THAT(engine.take_found(), IsEmpty());
    configure({.onboarded = true});
    EXPECT_THAT(engine.take_found(), IsEmpty());
}

} // namespace
} // namespace keldora::test
