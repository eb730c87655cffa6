/*
 * Checks that a mail changes a stored record only when its sender is proved to speak for that
 * service. Raw mails are built as text, with or without the receiving server's verdict on top,
 * then parsed, analysed and committed to the engine as one page. The records are read back and
 * compared with those stored before. Two table-driven tests mirror each other, one with mails that
 * must change nothing and one with mails that must take effect, and the remaining tests follow the
 * question that an unproved claim may raise and the payments counted for a record.
 */
#include "connectors/message/message.hpp"
#include "detect/analyze.hpp"
#include "detect/sender.hpp"
#include "engine/engine_fixture.hpp"
#include "engine/found_mail.hpp"
#include "support/mail.hpp"

#include <fmt/format.h>

namespace keldora::test {
namespace {

using enum Status;

/// What the user's own receiving server wrote on top of a mail that came in from outside.
std::string received(std::string_view verdicts)
{
    // The host name appears both in the verdict and after "by", and has to match the one that
    // `receive` passes to the parser. A verdict counts by its place as well: one that stands below
    // the line where the mail came in was there before this server saw it.
    return fmt::format("Authentication-Results: mx.example.org; {}\n"
                       "Received: from mail.sender.example (mail.sender.example [203.0.113.5])\n"
                       "\tby mx.example.org with ESMTPS id 4A2B; Fri, 18 Dec 2026 09:00:05 +0000\n",
                       verdicts);
}

/// A whole mail, as a mailbox keeps it. `top` are the lines above its own.
std::string mail(std::string_view from, std::string_view subject, std::string_view body, std::string_view top = "",
                 std::string_view to = "me@example.org")
{
    // Counts across all tests in the program, so every mail gets a Message-ID of its own and
    // repeated claims are distinct mails. The date stays fixed at 18 December, which is why
    // cancelled records are expected to close on 12-18.
    static int count = 0;
    return fmt::format("{}From: {}\nTo: {}\nSubject: {}\nDate: Fri, 18 Dec 2026 09:00:00 +0000\n"
                       "Message-ID: <{}@mail.example>\nContent-Type: text/plain; charset=utf-8\n\n{}\n",
                       top, from, to, subject, ++count, body);
}

constexpr auto closed_body = "We have cancelled your trial. You will not be charged.";
constexpr auto trial_closed = "Your trial has been cancelled";
constexpr auto subscription_closed = "Your subscription has been cancelled";
constexpr auto subscription_closed_body = "Your subscription has been cancelled. You won't be charged again.";
constexpr auto extended = "Your free trial has been extended";
// Moves both end and price, so a record that takes it over reads "02-27 €15" in `outcome`.
constexpr auto extended_body = "Your trial ends on February 27, 2027. After that you will be charged €15.00 per month.";
constexpr auto receipt_subject = "Your receipt";
// Dearer than the €9.99 of the stored Spotify record, and with a later renewal, 01-18 instead of
// 01-10.
constexpr auto dearer_receipt = "Total paid: €11.99. Your monthly subscription renews on January 18, 2027.";

// Holds the path the tests share: `stored` puts a record in place, `receive` sends mails through
// parser, analysis and engine, and `outcome` turns a record into a short line to compare. `check`
// runs all three for a table of cases.
class Proof : public EngineFixture {
protected:
    struct Case {
        std::string_view name;
        std::vector<Trial> stored;
        std::vector<std::string> mails;
        /// For a genuine mail, the record that it changes and how; empty for an attack, which changes nothing.
        std::string_view changed = "";
    };

    /// A record found in mail that `proved` its sender.
    static Trial found_in(Trial record, std::string_view proved)
    {
        // The proving domain travels inside the message id: `stored` looks for the "first@" prefix
        // and takes what follows. The account hint is the address that `mail` writes to by
        // default.
        record.source_message_id = fmt::format("first@{}", proved);
        record.confidence = 0.9;
        record.account_hint = "me@example.org";
        return record;
    }

    /// Stores the record, with the found event that keeps the domain which proved it.
    Trial stored(const Trial& record)
    {
        const auto id = add(record);
        if (const auto& first = record.source_message_id; first && first->starts_with("first@")) {
            const auto proved = first->substr(first->find('@') + 1);
            must(store::insert_event(store, id, EventKind::found, clock.utc_now(),
                                     {{"confidence", 0.9}, {"sender", proved}, {"proof", proved}}));
        }
        // Read back from the store rather than returned as passed in, so later comparisons of
        // whole records start from what the store really holds.
        return get(id);
    }

    // Sends all the mails as a single page, so a test that needs separate arrivals has to call it
    // more than once. A failed assertion in here ends this helper alone; the calling test goes on.
    void receive(const std::vector<std::string>& raws)
    {
        std::vector<engine::FoundMail> page;
        for (const auto& raw : raws) {
            // The parser is told the user's own address and the one server whose verdicts count.
            // The cases with a mail addressed to somebody else, or with a verdict from another
            // host, depend on these two.
            const auto read = message::from_rfc822(raw, "fallback", clock.utc_now(),
                                                   {{"me@example.org"}, message::server_writing("mx.example.org")});
            ASSERT_TRUE(read) << raw;
            const auto mail = to_the_reader(*read);
            // A mail without a finding is left out of the page, and the page is committed even
            // when that leaves it empty.
            if (auto finding = detect::analyze(mail, Reach::subscriptions, clock.utc_now()))
                page.push_back({mail, std::move(*finding)});
        }
        ASSERT_TRUE(must(engine.commit_page(inbox, page, "place")));
    }

    /// "status end price" of the record.
    static std::string outcome(const Trial& record)
    {
        auto shown = fmt::format("{} {}", record.service, name_of(record.status));
        // The day of closing wins over the planned end: a trial due to end on 12-28 but closed by
        // a mail of 12-18 shows 12-18. Cutting five characters drops the year and its dash from
        // "2026-12-18".
        if (const auto day = record.closed_on ? record.closed_on : record.ends_on)
            shown += ' ' + iso::format(*day).substr(5);
        if (const auto price = money::of_trial(record))
            shown += ' ' + money::format(*price);
        return shown;
    }

    // An empty `changed` demands that every stored record comes back equal in all its fields;
    // otherwise one of the stored records must read exactly as `changed` says. A stored record
    // that has vanished stops the whole table, not just its case.
    void check(const std::vector<Case>& cases)
    {
        for (const auto& [name, records_before, mails, changed] : cases) {
            // Clears what the previous case left, including every other row in the settings table,
            // and keeps the user's settings so that each case starts alike.
            must(store.execute("DELETE FROM events; DELETE FROM trials; DELETE FROM settings WHERE key != 'settings'"));
            std::vector<Trial> before;
            for (const Trial& record : records_before)
                before.push_back(stored(record));
            receive(mails);

            auto after = records();
            std::vector<std::string> outcomes;
            for (const Trial& record : before) {
                const auto now = std::ranges::find(after, record.id, &Trial::id);
                ASSERT_NE(now, after.end()) << name;
                if (changed.empty()) {
                    EXPECT_EQ(*now, record) << name;
                }
                outcomes.push_back(outcome(*now));
                // What stays in `after` once the known records are taken out was added by the
                // mails. The erase comes last because it invalidates `now`.
                after.erase(now);
            }
            if (changed.empty()) {
                // Besides the question, only a genuine cancellation's mark that a service was left.
                EXPECT_LE(std::ranges::count(after, detected, &Trial::status), 1) << name << ": one question at most";
                // An added record may be an open question or a dismissed mark, but must not count
                // as an active or cancelled service.
                for (const Trial& added : after)
                    EXPECT_TRUE(added.status == detected || added.status == dismissed) << name;
                EXPECT_THAT(state().paid, IsEmpty()) << name;
            } else {
                // Looks at the stored records alone; any that the mails added are not compared.
                EXPECT_THAT(outcomes, testing::Contains(changed)) << name;
            }
        }
    }

    SourceId inbox = connect("thunderbird");
    // Stored without a found event, so its sender has to be recognised by something other than an
    // earlier mail.
    Trial netflix = trial("Netflix", "2026-12-28");
};

TEST_F(Proof, AMailThatAnyoneCanWriteChangesNothing)
{
    const auto figma = found_in(trial("Figma", "2027-01-18"), "figma.com");
    const auto spotify = found_in(
        with(subscription("Spotify", "2027-01-10", eur(999)), [](Trial& t) { t.started_on = day("2026-12-10"); }),
        "spotify.com");
    const auto from_netflix = "Netflix <info@mailer.netflix.com>";
    // From, subject and body stay the same, so the cases that use this differ in nothing but the
    // lines on top.
    const auto netflix_closing = [&](std::string_view top) {
        return mail(from_netflix, trial_closed, closed_body, top);
    };
    // The cases run in groups. First come verdicts that are missing, neutral, failed or a pass of
    // SPF alone. Then a dkim=pass beside a dmarc=fail, where the failure must be seen past a fold,
    // a tab or a glued-on comment. Next are verdicts not written by the user's server for this
    // delivery, From fields that can be read as two senders, and a proved mail that was sent to
    // somebody else. The last ones are truly proved, but pass on other people's words or speak of
    // another product.
    std::vector<Case> cases{
        {"no verdict at all", {netflix}, {netflix_closing("")}},
        {"a verdict of none", {netflix}, {netflix_closing(received("none"))}},
        {"neutral", {netflix}, {netflix_closing(received("dkim=neutral header.d=netflix.com"))}},
        {"permerror", {netflix}, {netflix_closing(received("dkim=permerror header.d=netflix.com"))}},
        {"SPF alone, failed", {netflix}, {netflix_closing(received("spf=fail smtp.mailfrom=netflix.com"))}},
        {"SPF alone, passed", {netflix}, {netflix_closing(received("spf=pass smtp.mailfrom=netflix.com"))}},
        {"a re-dated trial",
         {figma},
         {mail("Figma <billing@figma.com>", extended, extended_body, received("spf=pass smtp.mailfrom=figma.com"))}},
        {"a dearer price", {spotify}, {mail("Spotify <no-reply@spotify.com>", receipt_subject, dearer_receipt)}},
        {"a failure after a fold and a tab",
         {netflix},
         {netflix_closing("Authentication-Results: mx.example.org; dkim=pass header.d=netflix.com;\n\tdmarc=fail\t"
                          "header.from=netflix.com\n")}},
        {"a failure with a comment glued on",
         {netflix},
         {netflix_closing(received("dkim=pass header.d=netflix.com; dmarc=fail(p=reject) header.from=netflix.com"))}},
        {"the sender's own verdict, below where it came in",
         {netflix},
         {netflix_closing(received("spf=none") +
                          "Received: from relay.evil.example (relay.evil.example [198.51.100.7])\n\tby "
                          "mx.example.org; Fri, 18 Dec 2026 09:00:05 +0000\nAuthentication-Results: mx.example.org; "
                          "dkim=pass header.d=netflix.com; dmarc=pass header.from=netflix.com\n")}},
        {"an ARC seal's verdict",
         {netflix},
         {netflix_closing("ARC-Authentication-Results: i=1; mx.google.com; dkim=pass header.d=netflix.com\n")}},
        {"two From lines",
         {netflix},
         {mail(from_netflix, trial_closed, closed_body,
               received("dkim=pass header.d=evil.example") + "From: Friend <friend@evil.example>\n")}},
        {"two addresses in one",
         {netflix},
         {mail("info@netflix.com, friend@evil.example", trial_closed, closed_body,
               received("dkim=pass header.d=evil.example"))}},
        {"an address within an address",
         {netflix},
         {mail("<info@netflix.com@evil.example>", trial_closed, closed_body,
               received("dmarc=pass header.from=evil.example"))}},
        {"a name that is an address",
         {netflix},
         {mail("info@evil.example <info@netflix.com>", trial_closed, closed_body,
               received("dkim=pass header.d=evil.example"))}},
        {"replayed: the attacker's own, proved, to the attacker",
         {netflix},
         {mail(from_netflix, trial_closed, closed_body, received("dkim=pass header.d=netflix.com"),
               "attacker@evil.example")}},
        {"a code host's notification",
         {trial("GitHub", "2026-12-28")},
         {mail("Sam <notifications@github.com>", "Re: [acme/tool] Your GitHub trial has been cancelled (#12)",
               closed_body, received("dkim=pass header.d=github.com; dmarc=pass header.from=github.com"))}},
        {"a social network's message",
         {trial("LinkedIn Premium", "2026-12-28")},
         {mail("Sam via LinkedIn <messages-noreply@linkedin.com>", "Your LinkedIn Premium trial has been cancelled",
               closed_body, received("dkim=pass header.d=linkedin.com; dmarc=pass header.from=linkedin.com"))}},
        {"a gift's note from a shop",
         {trial("Amazon Prime", "2026-12-28")},
         {mail("Amazon.com <gc-orders@gc.email.amazon.com>", "Sam sent you an Amazon gift card",
               "A note from Sam: your Amazon Prime trial has been cancelled. You will not be charged.",
               received("dkim=pass header.d=amazon.com; dmarc=pass header.from=amazon.com"))}},
        {"a shared file's notice",
         {trial("Box", "2026-12-28")},
         {mail("Box <noreply@box.com>", "Sam shared \"Your Box trial has been cancelled\" with you", closed_body,
               received("dkim=pass header.d=box.com; dmarc=pass header.from=box.com"))}},
        {"another product of the company",
         {trial("Amazon Prime", "2026-12-28")},
         {mail("Amazon <digital-no-reply@amazon.com>", "Your Kindle Unlimited trial has been cancelled", closed_body,
               received("dkim=pass header.d=amazon.com; dmarc=pass header.from=amazon.com"))}},
        {"another product of the company, again",
         {trial("Microsoft 365", "2026-12-28")},
         {mail("Microsoft <account-security-noreply@accountprotection.microsoft.com>",
               "Your Xbox Game Pass trial has been cancelled", closed_body,
               received("dkim=pass header.d=microsoft.com; dmarc=pass header.from=microsoft.com"))}},
    };
    // Each stored name merely contains the name of a known service. The mail is proved for that
    // known service, so nothing but the difference in names can keep "Box" from closing "Box Hill
    // Gym".
    for (const auto& [service, sender] :
         {std::pair{"Box Hill Gym", "Box <noreply@box.com>"}, std::pair{"Max Fitness", "Max <hello@max.com>"},
          std::pair{"Apple Farm Box", "Apple <no_reply@email.apple.com>"}}) {
        const auto domain = extract::domain_of(sender);
        cases.push_back(
            {service,
             {trial(service, "2026-12-28")},
             {mail(sender, trial_closed, closed_body, received(fmt::format("dkim=pass header.d={}", domain)))}});
    }
    // Many unrelated senders mail through these domains. The record was itself found in mail
    // proved by the shared domain, and the new mail passes for the very same one, so a match with
    // the domain on file must not be enough here.
    for (const auto* shared : {"sendgrid.net", "amazonses.com", "stripe.com", "mailchimpapp.net", "freshdesk.com"}) {
        const auto record = found_in(trial("Lumen Notes", "2026-12-28"), shared);
        cases.push_back({shared,
                         {record},
                         {mail(fmt::format("Lumen Notes <rival@{}>", shared), trial_closed, closed_body,
                               received(fmt::format("dkim=pass header.d={}", shared)))}});
    }
    check(cases);
}

// The counterpart of the test above: several of the same mails, now with a passing verdict, must
// take effect. It guards against rules so strict that genuine mail is ignored too.
TEST_F(Proof, TheServiceItselfStillChangesWhatItSentFor)
{
    const auto figma = found_in(trial("Figma", "2027-01-18"), "figma.com");
    const auto spotify = found_in(
        with(subscription("Spotify", "2027-01-10", eur(999)), [](Trial& t) { t.started_on = day("2026-12-10"); }),
        "spotify.com");
    const auto lumen = found_in(trial("Lumen Notes", "2026-12-28"), "lumennotes.example");
    const auto proved = [](std::string_view domain) {
        return received(fmt::format("dkim=pass header.d={0}; dmarc=pass header.from={0}", domain));
    };
    // The verdict may name the parent of the sending host, as netflix.com does for
    // account.netflix.com. Lumen Notes is recognised by the domain in its found event, and the HBO
    // Max record by another name of the service. The Spotify case moves 01-10 and €9.99 to 01-18
    // and €11.99.
    check({
        {"a cancellation",
         {netflix},
         {mail("Netflix <info@account.netflix.com>", trial_closed, closed_body, proved("netflix.com"))},
         "Netflix cancelled 12-18"},
        {"a new end",
         {figma},
         {mail("Figma <billing@figma.com>", extended, extended_body, proved("figma.com"))},
         "Figma active 02-27 €15"},
        {"a dearer price",
         {spotify},
         {mail("Spotify <no-reply@spotify.com>", receipt_subject, dearer_receipt, proved("spotify.com"))},
         "Spotify active 01-18 €11.99"},
        {"the domain that a record outside the catalogue was found in",
         {lumen},
         {mail("Lumen Notes <billing@lumennotes.example>", trial_closed, closed_body, proved("lumennotes.example"))},
         "Lumen Notes cancelled 12-18"},
        {"the product that the company names",
         {trial("Kindle Unlimited", "2026-12-28")},
         {mail("Amazon <digital-no-reply@amazon.com>", "Your Kindle Unlimited trial has been cancelled", closed_body,
               proved("amazon.com"))},
         "Kindle Unlimited cancelled 12-18"},
        {"an alias on the record",
         {trial("HBO Max", "2026-12-28")},
         {mail("Max <max@mail.max.com>", trial_closed, closed_body, proved("max.com"))},
         "HBO Max cancelled 12-18"},
    });
}

TEST_F(Proof, AQuestionAsksOnceAboutExactlyTheClaimedChange)
{
    const auto figma = stored(found_in(trial("Figma", "2027-01-18"), "figma.com"));
    // Carries no verdict, so it can raise a question but not change the record. The number in the
    // subject shows which of the claims the question was made from.
    const auto claim = [](int n) {
        return mail("Figma <billing@figma.com>", fmt::format("{} ({})", extended, n), extended_body);
    };
    receive({claim(1), claim(2)});
    // A second page, so that repeats are caught across commits as well as within one.
    receive({claim(3)});
    const auto all = records();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0], get(figma.id));
    // The question holds the claimed values, while the record it is about keeps its own.
    EXPECT_EQ(outcome(all[1]), "Figma detected 02-27 €15");
    EXPECT_EQ(all[1].subject, "Your free trial has been extended (1)");

    // The user says no: however many mails come, it is not asked again.
    must(engine.set_status(all[1].id, dismissed));
    receive({claim(4)});
    // Still the record and its dismissed question: the answer is kept as a row, and that row has
    // to cover later claims of the same change.
    EXPECT_EQ(records().size(), 2);
}

TEST_F(Proof, AStrangersCancellationLeavesNothingThatKeepsTheGenuineReceiptsOut)
{
    // Nothing is stored beforehand, and the stranger's mail comes first in the page. Had it left a
    // mark that the service was cancelled, the proved receipt behind it could be taken for one of
    // a service already left.
    receive({mail("\"Netflix\" <noreply@mailer.elsewhere.example>", subscription_closed, subscription_closed_body),
             mail("Netflix <info@account.netflix.com>", "Your Netflix receipt",
                  "Total paid: €12.99. Your monthly subscription renews on January 18, 2027.",
                  received("dkim=pass header.d=netflix.com"))});
    ASSERT_EQ(records().size(), 1);
    EXPECT_EQ(outcome(records().front()), "Netflix active 01-18 €12.99");
}

TEST_F(Proof, AStrangersReceiptIsNoPaymentOfAServiceOutsideTheCatalogue)
{
    const auto lumen = stored(found_in(
        with(subscription("Lumen Notes", "2027-01-10", eur(500)), [](Trial& t) { t.started_on = day("2026-12-10"); }),
        "lumennotes.example"));
    // Both receipts have the same words and amount, and both pass for their own domain. What tells
    // them apart is whether that domain is the one the record was found in.
    const auto receipt = [](std::string_view from, std::string_view domain) {
        return mail(from, "Your receipt from Lumen Notes",
                    "Total paid: €5.00. Your monthly subscription renews on January 18, 2027.",
                    received(fmt::format("dkim=pass header.d={}", domain)));
    };
    receive({receipt("Lumen Notes <billing@elsewhere.example>", "elsewhere.example")});
    // Being proved as somebody is not enough: the stranger's domain differs from the one on file,
    // so neither the renewal date nor the payments may move.
    EXPECT_EQ(get(lumen.id), lumen);
    EXPECT_THAT(state().paid, IsEmpty());

    receive({receipt("Lumen Notes <billing@lumennotes.example>", "lumennotes.example")});
    EXPECT_EQ(outcome(get(lumen.id)), "Lumen Notes active 01-18 €5");
    // While the stranger's claim is asked about, which of the two the payment is for is in doubt.
    const auto question = records().back();
    ASSERT_EQ(question.status, detected);
    must(engine.set_status(question.id, dismissed));
    // One payment of €5 remains, from the genuine receipt. The stranger's equal amount must not be
    // added to it, even after its question has been dismissed.
    EXPECT_THAT(state().paid, ElementsAre(engine::PaidSummary{lumen.id, 1, {eur(500)}}));
}

} // namespace
} // namespace keldora::test
