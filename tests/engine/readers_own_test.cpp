/*
 * Puts whole mails, written out as raw text, through parsing, `detect::analyze` and `commit_page`,
 * and compares the records that come of each with a line of text. `check` runs a table of such
 * mails, each against emptied tables. The mails carry no authentication result, so none may start
 * a running record: the outcome is a record to check or nothing at all. The tests show where that
 * line falls for scams, forwards and real trials.
 */
#include "connectors/message/message.hpp"
#include "detect/analyze.hpp"
#include "engine/engine_fixture.hpp"
#include "engine/found_mail.hpp"

#include <fmt/format.h>

namespace keldora::test {
namespace {

/// What lands in the records from mail that nobody here tuned the rules to: phishing in its usual wording, forwards,
/// and real trials from addresses that look like anything but a service's.
class ReadersOwn : public EngineFixture {
protected:
    struct Case {
        std::string_view name;
        std::string_view from;
        std::string_view subject;
        std::string_view body;
        /// Every record as "service status end price"; empty for none.
        std::string_view expected;
    };

    void check(const std::vector<Case>& cases)
    {
        for (const auto& [name, from, subject, body, expected] : cases) {
            must(store.execute("DELETE FROM events; DELETE FROM trials"));
            // The date is the same for each row, 18 December 2026, and lengths count from it. The
            // counter gives each mail an id of its own, so a row can't be taken for a repeat of an
            // earlier one.
            const auto raw = fmt::format("From: {}\nTo: me@example.org\nSubject: {}\nDate: Fri, 18 Dec 2026 09:00:00 "
                                         "+0000\nMessage-ID: <{}@mail.example>\nContent-Type: text/plain; "
                                         "charset=utf-8\n\n{}\n",
                                         from, subject, ++count, body);
            const auto mail = to_the_reader(
                message::from_rfc822(raw, "fallback", clock.utc_now(), {.addresses = {"me@example.org"}}).value());
            // When `analyze` finds nothing, the page stays empty but is committed all the same, so
            // an expected empty text covers mail rejected at either step.
            std::vector<engine::FoundMail> page;
            if (auto finding = detect::analyze(mail, Reach::subscriptions, clock.utc_now()))
                page.push_back({mail, std::move(*finding)});
            must(engine.commit_page(inbox, page, "place"));
            // The end shows as month and day, and a whole price without cents, as in `Figma
            // detected 01-18 €15`.
            EXPECT_EQ(shown_records(), expected) << name;
        }
    }

    int count = 0;
    SourceId inbox = connect("thunderbird");
};

// It has an amount, a period and a renewal date, as a receipt would, so an empty result can't be
// put down to missing details.
constexpr auto callback_body =
    "Hello,\n\nYour Norton 360 Total Protection subscription has been renewed successfully.\n\nAmount charged: "
    "$399.99\nBilling period: 1 year\nNext renewal date: December 18, 2027\n\nIf you did not authorize this "
    "transaction or wish to cancel, please contact our billing support at +1 (808) 555-0143 within 24 hours for a "
    "full refund.";

TEST_F(ReadersOwn, PhishingMakesNoRunningRecordAndCallbackScamsNoneAtAll)
{
    // The empty rows cover refunds by phone, brand names disguised with zero-width or mathematical
    // characters, and a request for payment details. The last two rows read like plain receipts,
    // so they become records to check. `Secure` comes from the sender's name: the brand in the
    // subject doesn't name the record.
    check({
        {"a callback scam under a person's name", "Sarah Miller <sarah.miller7@gmail.com>",
         "Subscription renewed successfully - Invoice #INV-88231", callback_body, ""},
        {"a callback scam under a role's name", "E-Receipt Bill <receipt@order-mail.example>",
         "Your subscription has been renewed",
         "Dear customer, your McAfee Total Protection subscription has been renewed for another year.\n\nTotal "
         "charged: $499.00 per year\nNext renewal: 18 December 2027\n\nDidn't make this purchase? Call toll-free "
         "1-888-555-0199 to cancel it and claim your refund.",
         ""},
        {"a brand with invisible letters between", "Net\u200Bfl\u200Bix <service@accounts-hold.example>",
         "Your Net\u200Bflix membership renews today",
         "Your Netflix subscription renews on 5 January 2027 for €13.99 a month. Keep it running.", ""},
        {"a brand in mathematical letters",
         "\U0001D40D\U0001D41E\U0001D42D\U0001D41F\U0001D425\U0001D422\U0001D431 "
         "<billing@renewals.example>",
         "Receipt for your subscription",
         "Thanks for your payment of €13.99. Your monthly subscription renews on January 5, 2027.", ""},
        {"asked to update the payment details", "Netflix <support@netflix-billing.top>", "Update your payment details",
         "We couldn't process the payment for your Netflix subscription. Update your payment details within 24 hours "
         "to keep watching. Your next payment of €13.99 is due on January 5, 2027.",
         ""},
        {"a brand in the subject, from a name of its own", "Secure Renewals <desk@renewals-desk.example>",
         "Your Norton renewal receipt", "Total paid: $39.99. Your monthly subscription renews on January 18, 2027.",
         "Secure detected 01-18 $39.99"},
        {"a brand's receipt from somebody else", "Netflix <billing@netflix-receipts.example>", "Your Netflix receipt",
         "Total paid: €13.99. Your monthly subscription renews on January 18, 2027.", "Netflix detected 01-18 €13.99"},
    });
}

TEST_F(ReadersOwn, AForwardIsOnlyAskedAbout)
{
    // Service, end day and price come from this quoted part, not from the outer sender, hence the
    // same record for both rows. The inner `From` line is mere body text and proves nothing.
    constexpr auto forwarded = "---------- Forwarded message ---------\nFrom: Figma <billing@figma.com>\nDate: Thu, "
                               "17 Dec 2026 at 10:02\nSubject: Your free trial has started\nTo: <me@work.example>\n\n"
                               "Hi Alex,\n\nYour free trial has started. Your trial ends on January 18, 2027. After "
                               "that you will be charged €15.00 per month unless you cancel before then.";
    // Anyone can write the reader's address in `From`, and nobody's forward is the service's own mail.
    check({
        {"the reader's own", "Alex <me@example.org>", "Fwd: Your free trial has started", forwarded,
         "Figma detected 01-18 €15"},
        {"a friend's, named after the service", "Anna Costa <anna.costa@gmail.com>", "WG: Your free trial has started",
         forwarded, "Figma detected 01-18 €15"},
    });
}

// The second mail gives no end day, so it is worked out from the mail's date: 18 December plus 7
// days is 25 December, the day that the first mail states outright.
TEST_F(ReadersOwn, ARealTrialIsNeverDroppedForWhereItCameFrom)
{
    // Without a verdict from the reader's server, nothing runs: each is asked about.
    check({
        {"from a service's newsletter address", "Calm <newsletters@calm.com>", "Your 7-day free trial has begun",
         "Welcome to Calm Premium! Your 7-day free trial has begun. When it ends on December 25, 2026, you will be "
         "billed $69.99 per year unless you cancel.",
         "Calm detected 12-25 $69.99"},
        {"from the service, with its length alone", "Grammarly <billing@grammarly.com>",
         "Your 7-day free trial has begun",
         "Your 7-day free trial of Grammarly Pro has begun. After it, you will be billed $30.00 per month.",
         "Grammarly detected 12-25 $30"},
    });
}

} // namespace
} // namespace keldora::test
