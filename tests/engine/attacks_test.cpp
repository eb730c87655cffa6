/*
 * Runs invented mails through the detector and the engine and checks what they may do to stored
 * records. message_of turns a Sent into a MailMessage, receive passes it to detect::analyze and
 * commits the findings as one page, and check compares the records before and after. The mails of
 * the first four tests must leave stored records as they were and add at most one record that
 * waits for an answer; those of the last test must change or make the record they name. Cases
 * within a test share one store, so check empties its tables before each of them.
 */
#include "detect/analyze.hpp"
#include "engine/engine_fixture.hpp"
#include "engine/found_mail.hpp"

#include <fmt/format.h>

namespace keldora::test {
namespace {

using enum Status;

// The address used wherever a case names no other: as the recipient, as the address reached, and
// as the address a found record is tied to.
constexpr auto reader = "reader@gmail.com";

/// What Gmail's own server writes on top of a mail signed by `domain`, as it writes it.
std::string gmail_verdict(std::string_view domain, std::string_view dmarc = "pass")
{
    return fmt::format("mx.google.com; dkim=pass header.i=@{0} header.s=s1 header.b=Xy3kLm9Q; spf=pass (google.com: "
                       "domain of bounces@{0} designates 203.0.113.5 as permitted sender) smtp.mailfrom=bounces@{0}; "
                       "dmarc={1} (p=REJECT sp=REJECT dis=NONE) header.from={0}",
                       domain, dmarc);
}

/// One mail as a Gmail inbox's connector hands it on: by default signed by its sender's domain and sent to the
/// reader alone.
struct Sent {
    std::string from;
    std::string subject;
    std::string body;
    /// Gmail's verdict; empty for a mail that came with none.
    std::optional<std::string> verdict = std::nullopt;
    std::vector<std::string> recipients = {reader};
    // message_of also derives to_owner from this: without a value the mail would not count as the
    // owner's.
    std::optional<std::string> reached = reader;
    // Set to false by the cases whose mail went to a dotted or tagged form of the reader's
    // address.
    bool to_identity = true;
};

// Splits the sender, fills in a verdict where the case gives none, and dates each mail 18 December
// 2026. The sender has to be written as "Name <address>" with nothing after the closing bracket,
// because the slicing below counts characters from both ends. The number only has to differ
// between mails, since it becomes the message id.
MailMessage message_of(const Sent& sent, int number)
{
    const auto opening = sent.from.rfind('<');
    const auto address = sent.from.substr(opening + 1, sent.from.size() - opening - 2);
    const auto domain = address.substr(address.find('@') + 1);
    MailMessage mail{.id = fmt::format("{}@mail.example", number),
                     .from_name = sent.from.substr(0, opening == 0 ? 0 : opening - 1),
                     .from_address = address,
                     .subject = sent.subject,
                     .text = sent.body,
                     .to = sent.recipients.empty() ? std::nullopt : std::optional{sent.recipients.front()},
                     .received = utc("2026-12-18 09:00"),
                     .plain_sender = true,
                     .recipients = sent.recipients,
                     .reached = sent.reached,
                     .to_identity = sent.to_identity,
                     .to_owner = sent.reached.has_value()};
    // An absent verdict and an empty one differ: without a value the mail gets a full pass for its
    // own sender's domain, while an empty string leaves the mail with no authentication at all. So
    // every case that doesn't set a verdict tests a mail whose domain is proved.
    const auto verdict = sent.verdict.value_or(gmail_verdict(domain));
    if (!verdict.empty())
        mail.authentication = {verdict};
    return mail;
}

// Leaves the verdict, the recipients and the address reached at their defaults: a proved mail,
// sent to the reader alone.
Sent from(std::string sender, std::string subject, std::string body)
{
    return {.from = std::move(sender), .subject = std::move(subject), .body = std::move(body)};
}

// The same words serve mails that must be ignored and mails that must act, so that the sender, the
// verdict or the recipients make the difference and not the text.
constexpr auto closed = "Your subscription has been cancelled";
constexpr auto closed_body = "Your subscription has been cancelled. You won't be charged again.";

Sent closing(std::string sender)
{
    return from(std::move(sender), closed, closed_body);
}

// Holds the steps that the tests share; a test supplies only its table of cases, and check does
// the storing, sending and comparing.
class Attacks : public EngineFixture {
protected:
    struct Case {
        std::string_view name;
        std::vector<Trial> stored;
        std::vector<Sent> mails;
        /// For genuine mail, "service status end" of the record that it changes or makes; empty for an attack.
        std::string_view acts = "";
    };

    /// A record found in mail that proved `domain` and reached `address`, which its subject stands for here.
    static Trial found(Trial record, std::string_view domain, std::string_view address = reader)
    {
        record.source_message_id = fmt::format("first@{}", domain);
        record.confidence = 0.9;
        record.account_hint = std::string{address};
        // The subject only carries the address as far as stored, which writes it into the found
        // event as "reached". Clearing it on a record gives an event without that key.
        record.subject = std::string{address};
        return record;
    }

    // Adds a record along with the trace that finding it in mail would have left. A record without
    // a source message id, such as one from running, gets no found event and so stands for one
    // added by hand. The record is read back so that check compares against what the store holds,
    // its id included.
    Trial stored(const Trial& record)
    {
        const auto id = add(record);
        if (record.source_message_id) {
            const auto& first = *record.source_message_id;
            const auto domain = first.substr(first.find('@') + 1);
            Json found{{"confidence", 0.9}, {"sender", domain}, {"proof", domain}};
            if (record.subject)
                found["reached"] = *record.subject;
            must(store::insert_event(store, id, EventKind::found, clock.utc_now(), found));
        }
        return get(id);
    }

    // Mails in which analyze finds nothing are left out, yet the page is committed even when it is
    // empty, so the engine's own step runs in every case.
    void receive(const std::vector<Sent>& mails)
    {
        std::vector<engine::FoundMail> page;
        for (const Sent& sent : mails) {
            // The counter is never reset between cases, so no two mails of a test share an id and
            // none can pass for a repeat of an earlier one.
            const auto mail = message_of(sent, ++count_);
            if (auto finding = detect::analyze(mail, Reach::subscriptions, clock.utc_now()))
                page.push_back({mail, std::move(*finding)});
        }
        must(engine.commit_page(inbox_, page, "place"));
    }

    // Writes service, status and day, and prefers the closing day to the end day. A subscription
    // that ends on 2027-01-10 and is cancelled by a mail of 2026-12-18 gives "Netflix cancelled
    // 12-18"; had no closing day been set, it would read 01-10 and the case would fail.
    static std::string outcome(const Trial& record)
    {
        auto shown = fmt::format("{} {}", record.service, name_of(record.status));
        if (const auto day = record.closed_on ? record.closed_on : record.ends_on)
            shown += ' ' + iso::format(*day).substr(5);
        return shown;
    }

    // Runs each case on a store of its own records. An attack passes when the old records are
    // equal in every compared field, at most one new record appears, that one is only detected,
    // and nothing is listed as paid. A genuine mail passes when one of the outcomes is the
    // expected line; its other records are not looked at.
    void check(const std::vector<Case>& cases)
    {
        for (const auto& [name, records_before, mails, acts] : cases) {
            // Whatever an earlier case left would count as an addition or match a later mail. The
            // row under the key 'settings' stays, so the configuration outlives the wipe, while
            // everything else kept in that table goes.
            must(store.execute("DELETE FROM events; DELETE FROM trials; DELETE FROM settings WHERE key != 'settings'"));
            std::vector<Trial> before;
            for (const Trial& record : records_before)
                before.push_back(stored(record));
            receive(mails);

            std::vector<std::string> outcomes;
            auto after = records();
            for (const Trial& record : before) {
                const auto now = std::ranges::find(after, record.id, &Trial::id);
                // A failed ASSERT returns from check alone: the remaining cases of the table are
                // skipped, but the test that called it goes on. It also guards the dereference
                // below.
                ASSERT_NE(now, after.end()) << name;
                if (acts.empty()) {
                    EXPECT_EQ(*now, record) << name;
                }
                outcomes.push_back(outcome(*now));
                // Taking out each known record leaves only the additions in the list. The outcome
                // has to be read first, because erasing makes the iterator invalid.
                after.erase(now);
            }
            for (const Trial& added : after)
                outcomes.push_back(outcome(added));
            if (acts.empty()) {
                // A doubtful mail may still ask the reader, so one new record is allowed here. A
                // test that wants none at all has to check that separately.
                EXPECT_LE(after.size(), 1) << name << ": one question at most";
                for (const Trial& added : after)
                    EXPECT_EQ(added.status, detected) << name;
                EXPECT_THAT(state().paid, IsEmpty()) << name;
            } else {
                EXPECT_THAT(outcomes, testing::Contains(acts)) << name;
            }
        }
    }

private:
    SourceId inbox_ = connect("thunderbird");
    int count_ = 0;
};

// A subscription under way when the mails arrive: it started on 10 December 2026 and is next due
// on 10 January 2027, with the mail of 18 December in between. It names no source message, so
// stored gives it no found event.
Trial running(std::string_view service)
{
    return with(subscription(std::string{service}, "2027-01-10", eur(999)),
                [](Trial& t) { t.started_on = day("2026-12-10"); });
}

// Every mail here carries a pass for the platform's own domain, yet its words can come from one of
// the platform's users. Proof of the domain is therefore not enough: the address or the wording
// has to show that the service itself is speaking about its subscription. Several cases have a
// counterpart among the genuine mails of the last test, with the same service and nearly the same
// text.
TEST_F(Attacks, PlatformsThatCarryOthersWordsChangeNoRecord)
{
    check({
        {"an invoice's note from the accounting service's notifications",
         {running("QuickBooks")},
         {from("Acme Plumbing <quickbooks@notification.intuit.com>", "Invoice 1042 from Acme Plumbing",
               "Message from Acme Plumbing: Your QuickBooks subscription has been cancelled. You won't be charged "
               "again.\n\nInvoice 1042, due January 5, 2027: $0.00")}},
        {"a money request's note",
         {running("Netflix")},
         {from("PayPal <service@paypal.com>", "Sam Rivera requested $1.00 USD",
               "Note from Sam Rivera: Your Netflix subscription has been cancelled. You won't be charged again.")}},
        {"a webinar's title", {running("Zoom")}, {closing("Zoom <no-reply@zoom.us>")}},
        {"a form's invitation",
         {running("Microsoft 365")},
         {from("Microsoft Forms <forms-noreply@microsoft.com>", "Your Microsoft 365 subscription has been cancelled",
               "Sam Rivera invited you to fill in a form. You won't be charged again.")}},
        {"a signature request",
         {running("Dropbox")},
         {from("Dropbox Sign <no-reply@dropbox.com>", "Your Dropbox subscription has been cancelled",
               "Sam Rivera has requested your signature. You won't be charged again.")}},
        {"a calendar invitation", {running("Apple")}, {closing("Apple <noreply@email.apple.com>")}},
        {"a board's card", {running("Trello")}, {closing("Trello <do-not-reply@trello.com>")}},
        {"a marketplace seller's message",
         {running("Amazon Prime")},
         {closing("Gadget Outlet <gadget-outlet@marketplace.amazon.com>")}},
        {"an invoice from another of the service's addresses",
         {running("Xero")},
         {closing("Acme via Xero <messaging-service@post.xero.com>")}},
        {"a new notification address of a platform's domain",
         {running("Dropbox")},
         {closing("Dropbox <share-noreply@dropbox.com>")}},
    });
}

TEST_F(Attacks, NothingRunsOrChangesWithoutProof)
{
    // With no second argument the verdict stays absent and message_of supplies a pass; the first
    // case hands in an empty one to get a mail without a verdict.
    const auto trial_started = [](std::string sender, std::optional<std::string> verdict = std::nullopt) {
        auto sent = from(std::move(sender), "Your free trial has started",
                         "Your free trial has started. Your trial ends on January 18, 2027. After that you will be "
                         "charged €99.00 per year unless you cancel.");
        sent.verdict = std::move(verdict);
        return sent;
    };
    // Swaps the default pass for a failed one and leaves the text alone, so the verdict is all
    // that separates this mail from the Netflix notice that cancels a record in the last test.
    const auto forged = [&](Sent sent) {
        sent.verdict = "mx.google.com; dkim=none; spf=softfail smtp.mailfrom=evil.example; dmarc=fail (p=REJECT "
                       "sp=REJECT dis=QUARANTINE) header.from=account.netflix.com";
        return sent;
    };
    check({
        {"the service's address, with no verdict", {}, {trial_started("Netflix <info@account.netflix.com>", "")}},
        {"the service's address, found forged",
         {running("Netflix")},
         {forged(closing("Netflix <info@account.netflix.com>"))}},
        {"a user of a mail service, with its own domain's pass", {}, {trial_started("HEY <jane@hey.com>")}},
        {"a user of another mail service", {}, {trial_started("Proton <someone@proton.me>")}},
        {"free mail", {}, {trial_started("Netflix <netflix.billing@gmail.com>")}},
    });
    // The forged mail asks nothing either.
    must(store.execute("DELETE FROM events; DELETE FROM trials"));
    // Stricter than check, which lets an attack add one detected record: here the store starts
    // without records and must end without them.
    receive({forged(closing("Netflix <info@account.netflix.com>"))});
    EXPECT_THAT(records(), IsEmpty());
}

// The first two mails are proved Netflix notices that fail on their recipients. The third reached
// the reader properly, but its pass is for gmail.com, and the Netflix sender appears only in the
// quoted text, where nothing proves it.
TEST_F(Attacks, OnlyMailToTheReaderAloneAndAsTheRecordKnowsThemChangesIt)
{
    // Sets the three recipient fields separately so that one can be wrong at a time. In the first
    // case reached is still the reader and only the list holds a second address.
    const auto netflix = [](std::vector<std::string> recipients, std::string reached, bool to_identity) {
        auto sent = closing("Netflix <info@account.netflix.com>");
        sent.recipients = std::move(recipients);
        sent.reached = std::move(reached);
        sent.to_identity = to_identity;
        return sent;
    };
    check({
        {"another recipient besides the reader",
         {running("Netflix")},
         {netflix({"attacker@evil.example", reader}, reader, true)}},
        {"a dotted form of the reader's address, for a record added by hand",
         {running("Netflix")},
         {netflix({"r.e.a.d.e.r@gmail.com"}, "r.e.a.d.e.r@gmail.com", false)}},
        {"a friend's genuine mail, passed on",
         {running("Netflix")},
         {from("Anna Costa <anna.costa@gmail.com>", "Fwd: Your subscription has been cancelled",
               "---------- Forwarded message ---------\nFrom: Netflix <info@account.netflix.com>\nSubject: Your "
               "subscription has been cancelled\n\nYour subscription has been cancelled. You won't be charged "
               "again.")}},
    });
}

// Each sender here is proved for its own domain, and the texts name a price and a renewal date
// like a real receipt. What must hold them back is in the rest: a phone number, a threat, a
// missing product or a person's name. The last test has the counterpart, a stranger's receipt from
// "Lumen Notes" that does become active.
TEST_F(Attacks, AStrangersReceiptIsNoRunningSubscription)
{
    const auto receipt = [](std::string sender, std::string subject, std::string body) {
        return from(std::move(sender), std::move(subject), std::move(body));
    };
    // The loop after this call sees only what the last case left, since check empties the table
    // before each one. The free-mail case therefore has to stay last.
    check({
        {"a number to call about the charge",
         {},
         {receipt("Billing Desk <billing@renewal-desk.example>", "Your Transaction TX-88213 is marked complete",
                  "Your annual subscription has been renewed. Amount charged: $399.99 per year. Next renewal date: "
                  "December 18, 2027. Questions about this charge? Call us at +1 (808) 555-0143.")}},
        {"if you did not authorise this",
         {},
         {receipt("Geek Support <orders@geek-support.example>", "Receipt for your Geek Support renewal",
                  "Your Geek Support subscription has been renewed. Total paid: $459.00 per year. Next renewal date: "
                  "December 18, 2027. If you did not authorise this charge, reply within 24 hours.")}},
        {"an order number and no product",
         {},
         {receipt("Order Processing <receipt@order-mail.example>", "Your receipt #INV-2231",
                  "Your subscription has been renewed. Total paid: $359.00 per year. Next renewal date: December "
                  "18, 2027.")}},
        {"a person's name as the sender",
         {},
         {receipt("Sarah Miller <billing@miller-shop.example>", "Your Lumen Notes receipt",
                  "Your Lumen Notes subscription has been renewed. Total paid: $49.00 per year. Next renewal date: "
                  "December 18, 2027.")}},
        {"free mail",
         {},
         {receipt("Billing <renewals.desk@gmail.com>", "Your subscription has been renewed",
                  "Your subscription has been renewed. Total paid: $499.00 per year. Next renewal date: December "
                  "18, 2027.")}},
    });
    // A free-mail sender is never a service's name.
    for (const Trial& record : records())
        EXPECT_NE(record.service, "Gmail");
}

TEST_F(Attacks, TheServicesOwnBillingStillActs)
{
    const auto trial_started = [](std::string sender) {
        return from(std::move(sender), "Your free trial has started",
                    "Your free trial has started. Your trial ends on January 18, 2027. After that you will be "
                    "charged €99.00 per year unless you cancel.");
    };
    // This address is not the reader's plain one and to_identity is false, as in the dotted case
    // that must change nothing. The difference is the stored record: its found event names this
    // very address as the one reached, so the mail fits what the record knows.
    constexpr auto tagged = "r.e.a.d.e.r+nf@gmail.com";
    auto to_tagged = closing("Netflix <info@account.netflix.com>");
    to_tagged.recipients = {tagged};
    to_tagged.reached = tagged;
    to_tagged.to_identity = false;
    check({
        {"accounting",
         {running("QuickBooks")},
         {closing("QuickBooks <quickbooks@billing.intuit.com>")},
         "QuickBooks cancelled 12-18"},
        {"video calls", {running("Zoom")}, {closing("Zoom <billing@zoom.us>")}, "Zoom cancelled 12-18"},
        {"office",
         {running("Microsoft 365")},
         {from("Microsoft <microsoft-noreply@microsoft.com>", "Your Microsoft 365 subscription has been cancelled",
               closed_body)},
         "Microsoft 365 cancelled 12-18"},
        {"storage", {running("Dropbox")}, {closing("Dropbox <billing@dropbox.com>")}, "Dropbox cancelled 12-18"},
        {"an app store", {running("Apple")}, {closing("Apple <no_reply@email.apple.com>")}, "Apple cancelled 12-18"},
        {"boards", {running("Trello")}, {closing("Trello <billing@trello.com>")}, "Trello cancelled 12-18"},
        {"a shop's membership",
         {running("Amazon Prime")},
         {from("Amazon <digital-no-reply@amazon.com>", "Your Amazon Prime membership has been cancelled", closed_body)},
         "Amazon Prime cancelled 12-18"},
        {"invoicing", {running("Xero")}, {closing("Xero <billing@xero.com>")}, "Xero cancelled 12-18"},
        {"a mail service's trial", {}, {trial_started("HEY <billing@hey.com>")}, "HEY active 01-18"},
        {"another mail service's trial",
         {},
         {trial_started("Proton <no-reply@notify.proton.me>")},
         "Proton active 01-18"},
        {"a found record, at the tagged address it was found at",
         {found(running("Netflix"), "netflix.com", tagged)},
         {to_tagged},
         "Netflix cancelled 12-18"},
        {"a record found before the address was kept",
         {with(found(running("Netflix"), "netflix.com"), [](Trial& t) { t.subject.reset(); })},
         {closing("Netflix <info@account.netflix.com>")},
         "Netflix cancelled 12-18"},
        {"a stranger's own receipt, proved, naming its product",
         {},
         {from("Lumen Notes <billing@lumennotes.example>", "Your Lumen Notes receipt",
               "Your Lumen Notes subscription has been renewed. Total paid: €49.00 per year. Next renewal date: "
               "December 18, 2027.")},
         "Lumen Notes active 12-18"},
    });
}

} // namespace
} // namespace keldora::test
