/*
 * Checks the path from a mail to a stored trial. The analysis turns a message into a finding or
 * nothing, a model's answer may then raise or lower that finding, and the result becomes a record
 * that merging compares with those already there. Most tests turn a finding into one line of text,
 * so that a single comparison covers its level, service, dates and price. The current time is
 * passed in, which lets the age limit be tested to the second.
 */
#include "base/iso_time.hpp"
#include "detect/analyze.hpp"
#include "detect/merge.hpp"
#include "detect/model_check.hpp"
#include "sample_mails.hpp"
#include "support/builders.hpp"

#include <gtest/gtest.h>

namespace keldora::test {
namespace {

using TextCase = std::pair<std::string_view, std::string_view>;

// Parts that the finding lacks are left out, so an expected line also states what must not have
// been found. An empty service leaves its space: "hint trial ".
std::string summary(const std::optional<detect::Finding>& finding)
{
    if (!finding)
        return "nothing";
    // Indexed by the value of the level, so the words must stay in the order of that enum. A level
    // beyond the list makes `at` throw.
    constexpr std::array levels{"hint", "probable", "certain", "cancelled"};
    auto text =
        fmt::format("{} {} {}", levels.at(static_cast<int>(finding->level)), name_of(finding->kind), finding->service);
    if (finding->started_on)
        text += ", from " + iso::format(*finding->started_on);
    if (finding->ends_on)
        text += ", until " + iso::format(*finding->ends_on);
    if (finding->price)
        text += ", " + money::format(*finding->price);
    if (finding->billing_period)
        text += fmt::format(" {}", name_of(*finding->billing_period));
    return text;
}

TEST(Analyze, ReadsWholeMailsInSevenLanguages)
{
    for (const SampleMail& sample : sample_mails()) {
        const auto mail = sample.message();
        // The mail's own time serves as the current time, so no sample is left out for its age.
        EXPECT_EQ(summary(detect::analyze(mail, Reach::subscriptions, mail.received)), sample.expected)
            << sample.subject;
    }
}

TEST(Analyze, LeavesOutOldTrialsUnwantedSubscriptionsAndColleagues)
{
    auto started = sample_mails().front().message();
    // The limit is exact: one second short of 91 days after the mail came it still counts, and at
    // 91 days it no longer does.
    EXPECT_TRUE(detect::analyze(started, Reach::trials, started.received + Days{91} - std::chrono::seconds{1}));
    EXPECT_FALSE(detect::analyze(started, Reach::trials, started.received + Days{91}));

    for (const SampleMail& sample : sample_mails())
        if (sample.expected.starts_with("certain subscription")) {
            // The same samples give a finding when subscriptions are wanted, as the test before
            // this one shows, so only the narrower reach can drop them here.
            EXPECT_FALSE(detect::analyze(sample.message(), Reach::trials, started.received)) << sample.subject;
        }

    // A recipient at the service's own domain is taken for someone who works there, not for a
    // customer.
    started.to = "sam@email.figma.com";
    EXPECT_FALSE(detect::analyze(started, Reach::subscriptions, started.received));
}

TEST(Analyze, ReadsTheWholeSubjectEvenWhenItHoldsAnEmptyLine)
{
    // The body says nothing of a trial, so the finding can only come from the part of the subject
    // after the empty line.
    const MailMessage mail{.from_address = "a@figma.com",
                           .subject = "Hello\n\nYour trial has been cancelled",
                           .text = "See you.",
                           .received = utc("2026-03-10 12:00")};
    EXPECT_EQ(summary(detect::analyze(mail, Reach::trials, mail.received)), "cancelled trial Figma");
}

TEST(Analyze, CountsAForwardedTrialFromTheDayOfTheOriginal)
{
    const auto forward = [](std::string_view date_line) {
        return MailMessage{
            .from_address = "me@example.org",
            .subject = "Fwd: Your free trial has started",
            .text = fmt::format("---------- Forwarded message ---------\nFrom: Figma <billing@figma.com>\n{}\n"
                                "Subject: Your free trial has started\n\nWelcome to Figma Professional! Your 30-day "
                                "free trial has started. After that you will be charged $15.00 per month unless "
                                "you cancel.",
                                date_line),
            .received = utc("2026-03-10 12:00"),
            .from_owner = true};
    };
    // Thirty days from 20 February 2026 end on 22 March. In the last case the line names 20 March,
    // ten days after the forward came, so the count falls back to 10 March and ends on 9 April.
    const TextCase cases[] = {
        {"Date: Fri, 20 Feb 2026 at 10:02", "2026-02-20 2026-03-22"},
        {"Datum: Fr., 20. Feb. 2026 um 10:02", "2026-02-20 2026-03-22"},
        {"Envoyé : vendredi 20 février 2026 10:02", "2026-02-20 2026-03-22"},
        {"Data: sex., 20 de fev. de 2026 às 10:02", "2026-02-20 2026-03-22"},
        // A date line after the forward's own day is no day the original came on.
        {"Date: 20 Mar 2026", "2026-03-10 2026-04-09"},
    };
    for (const auto& [date_line, expected] : cases) {
        const auto mail = forward(date_line);
        const auto finding = detect::analyze(mail, Reach::trials, mail.received);
        // Stops the test before the dates are read, since each of them may be absent.
        ASSERT_TRUE(finding && finding->started_on && finding->ends_on) << date_line;
        EXPECT_EQ(iso::format(*finding->started_on) + ' ' + iso::format(*finding->ends_on), expected) << date_line;
    }
}

TEST(Analyze, TrustsACancelLinkOnlyOnTheServicesOwnDomain)
{
    auto mail = sample_mails().front().message();
    // In the first link figma.com is only a user name before the "@", and the host is
    // evil.example. The second merely ends in the same letters. In the third, browsers read the
    // backslash as a slash, which again makes evil.example the host. The fourth has the right
    // domain but isn't a page for cancelling.
    mail.links = {"https://figma.com@evil.example/cancel", "https://notfigma.com/cancel",
                  "https://evil.example\\.figma.com/cancel", "https://www.figma.com/blog",
                  "https://www.figma.com/settings/billing"};
    EXPECT_EQ(detect::analyze(mail, Reach::trials, mail.received)->cancel_url, mail.links.back());
}

TEST(ModelCheck, TakesOnlyWhatTheMailItselfSays)
{
    // Holds one date and two prices, one with a decimal comma and one with a point. Whatever the
    // answer says is measured against these.
    const MailMessage mail{.subject = "Hello",
                           .text = "From 24 March 2026 it is 19,99 €, or 20.50 with tax. Unsubscribe",
                           .received = utc("2026-03-10 12:00")};
    const auto trial = [](const char* end, double price) {
        return TrialExtraction{MailKind::trial, true, true, end, price, "eur", BillingPeriod::monthly};
    };
    const TrialExtraction advert{MailKind::advert, false};
    // A date that the mail bears out raises the level by one step, hint to probable or probable to
    // certain. A price that it doesn't hold is dropped along with its billing period, as 9.99 is;
    // 20 doesn't pass for the 20.50 in the text. "24 March" isn't in the form a date must have, so
    // it is ignored. An advert lowers a certain trial to a hint only with the explicit false, but
    // a subscription even without it.
    const std::tuple<detect::Finding, TrialExtraction, std::string_view> cases[] = {
        {{.level = detect::Level::probable},
         trial("2026-03-24", 19.99),
         "certain trial , until 2026-03-24, €19.99 monthly"},
        {{.level = detect::Level::hint}, trial("2026-03-24", 9.99), "probable trial , until 2026-03-24"},
        {{.level = detect::Level::probable}, trial("2026-03-25", 20), "probable trial "},
        {{.level = detect::Level::hint}, trial("24 March", -1), "hint trial "},
        {{.level = detect::Level::certain}, advert, "hint trial "},
        {{.level = detect::Level::certain}, {MailKind::advert}, "certain trial "},
        {{.kind = TrialKind::subscription, .level = detect::Level::certain}, advert, "hint subscription "},
        {{.kind = TrialKind::subscription, .level = detect::Level::probable}, {MailKind::order}, "hint subscription "},
    };
    // Copied for each case, because apply_extraction changes the finding in place.
    for (auto [finding, answer, expected] : cases) {
        // Asked before the answer is applied, so it judges the finding as it came. Even a certain
        // one is to be checked for this mail.
        EXPECT_TRUE(detect::needs_model_check(finding, mail));
        detect::apply_extraction(finding, answer, mail);
        EXPECT_EQ(summary(finding), expected);
    }
}

TEST(TrialFromFinding, AsksAboutADoubtfulSubscriptionAsYearly)
{
    std::string subject;
    // In UTF-8 each letter takes two bytes, so the subject is 500 bytes long.
    for (int i = 0; i < 250; ++i)
        subject += "é";
    const detect::Finding finding{.price = eur(999), .kind = TrialKind::subscription, .level = detect::Level::probable};
    const auto record = detect::trial_from_finding(finding, {.subject = subject}, "Gmail", {});
    EXPECT_EQ(record.status, Status::detected);
    // The finding names no period, and a doubtful subscription is then stored as yearly.
    EXPECT_EQ(record.billing_period, BillingPeriod::yearly);
    // substr counts bytes, so 400 of them are 200 whole letters, and the cut splits none.
    EXPECT_EQ(record.subject, subject.substr(0, 400));
}

TEST(MergeOrders, TryOpenRecordsFirstThenTheLatestThenTheNewest)
{
    const auto record = [](TrialId id, Status status, std::optional<std::string_view> day) {
        Trial trial = core::new_trial("Figma", "Gmail", {});
        trial.id = id;
        trial.status = status;
        // Start and end get the same day, so the two orders below can differ only through the
        // status. The qualified name is needed because the parameter `day` hides the function.
        trial.ends_on = trial.started_on = day ? std::optional{test::day(*day)} : std::nullopt;
        return trial;
    };
    const Trial records[] = {
        record(1, Status::cancelled, "2026-06-01"), record(2, Status::detected, std::nullopt),
        record(3, Status::active, "2026-04-01"),    record(4, Status::detected, "2026-04-01"),
        record(5, Status::detected, "2026-03-01"),  record(6, Status::kept, std::nullopt),
        record(7, Status::active, "2026-03-01"),
    };
    const auto order = [&](void (*sort)(std::span<const Trial*>)) {
        std::vector<const Trial*> sorted;
        for (const Trial& one : records)
            sorted.push_back(&one);
        sort(sorted);
        std::vector<std::ptrdiff_t> places;
        for (const Trial* one : sorted)
            places.push_back(one - records);
        return places;
    };
    // Detected and active rank alike here, so the day decides: 3 and 2 share 1 April and the
    // higher id goes first, then 6 and 4 in March, then 1 without a day. The closed records 0 and
    // 5 come last, though 0 has the latest day.
    EXPECT_EQ(order(detect::sort_by_end), (std::vector<std::ptrdiff_t>{3, 2, 6, 4, 1, 0, 5}));
    // By start, active records go ahead of detected ones: 2 and 6, then 3, 4 and 1. Within each
    // group the later day is first, and the closed ones stay at the end.
    EXPECT_EQ(order(detect::sort_by_start), (std::vector<std::ptrdiff_t>{2, 6, 3, 4, 1, 0, 5}));
}

} // namespace
} // namespace keldora::test
