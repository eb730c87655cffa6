#include "core/demo.hpp"

#include "core/source_label.hpp"

namespace keldora::demo {
namespace {

/// Every demo date is a constant, so an impossible one stops the build.
consteval Day day(int year, int month, int day)
{
    const std::chrono::year_month_day date{std::chrono::year{year} / month / day};
    if (!date.ok())
        throw "valid date";
    return Day{date};
}

struct Sample {
    const char* service;
    SourceKind source; ///< Its record names it by the kind's label, as a scan of that inbox would.
    Day started_on;
    Day ends_on;
    std::int64_t price_minor;
};

constexpr std::pair<Sample, const char*> running_with_subject[] = {
    {{"Figma Professional", SourceKind::apple_mail, day(2026, 11, 21), today + Days{1}, 1500},
     "Your Figma trial ends tomorrow"},
    {{"Adobe Creative Cloud", SourceKind::gmail, day(2026, 12, 14), today + Days{2}, 6299},
     "Welcome to your free trial"},
    {{"Linear Business", SourceKind::gmail, day(2026, 12, 11), today + Days{6}, 1300}, "Your trial has started"},
    {{"Spotify Premium", SourceKind::outlook, day(2026, 12, 1), today + Days{12}, 1199}, "Your free month starts now"},
    {{"Duolingo Max", SourceKind::apple_mail, day(2026, 12, 7), today + Days{18}, 1399}, "You unlocked Max"},
    {{"Raycast Pro", SourceKind::gmail, day(2026, 12, 10), today + Days{21}, 800}, "Trial activated"},
};

constexpr std::pair<Sample, Day> cancelled_on[] = {
    {{"Notion Plus", SourceKind::gmail, day(2026, 11, 2), day(2026, 12, 2), 1000}, day(2026, 12, 2)},
    {{"YouTube Premium", SourceKind::apple_mail, day(2026, 11, 9), day(2026, 12, 9), 1798}, day(2026, 12, 1)},
    {{"Canva Pro", SourceKind::gmail, day(2026, 10, 12), day(2026, 11, 11), 1199}, day(2026, 11, 9)},
    {{"LinkedIn Premium", SourceKind::outlook, day(2026, 9, 28), day(2026, 10, 28), 3999}, day(2026, 10, 26)},
    {{"Headspace", SourceKind::apple_mail, day(2026, 10, 3), day(2026, 10, 17), 1299}, day(2026, 10, 15)},
    {{"Webflow", SourceKind::gmail, day(2026, 8, 30), day(2026, 9, 29), 3950}, day(2026, 9, 27)},
    {{"NordVPN", SourceKind::gmail, day(2026, 8, 12), day(2026, 9, 11), 1299}, day(2026, 9, 8)},
    {{"Audible", SourceKind::apple_mail, day(2026, 7, 4), day(2026, 8, 3), 999}, day(2026, 8, 1)},
    {{"Dropbox Plus", SourceKind::outlook, day(2026, 6, 15), day(2026, 7, 15), 1199}, day(2026, 7, 12)},
    {{"Disney+", SourceKind::apple_mail, day(2026, 6, 1), day(2026, 6, 8), 999}, day(2026, 6, 7)},
    {{"Squarespace", SourceKind::gmail, day(2026, 4, 20), day(2026, 5, 4), 3659}, day(2026, 5, 3)},
};

struct Paid {
    Sample sample;
    BillingPeriod period;
    const char* subject;
};

using enum BillingPeriod;

constexpr Paid paid[] = {
    {{"Netflix", SourceKind::gmail, day(2026, 12, 3), day(2027, 1, 3), 1399}, monthly, "Your receipt from Netflix"},
    {{"ChatGPT Plus", SourceKind::gmail, day(2026, 12, 8), day(2027, 1, 8), 2300}, monthly, "Your receipt from OpenAI"},
    {{"iCloud+", SourceKind::apple_mail, day(2026, 12, 15), day(2027, 1, 15), 299}, monthly, "Your receipt from Apple"},
    {{"Strava", SourceKind::apple_mail, day(2025, 12, 28), day(2026, 12, 28), 5999},
     yearly,
     "Your Strava subscription receipt"},
    {{"Microsoft 365", SourceKind::outlook, day(2026, 2, 2), day(2027, 2, 2), 9900}, yearly, "Your Microsoft order"},
};

Trial& add(std::vector<Trial>& records, TrialId first_id, const Sample& sample)
{
    auto trial = core::new_trial(sample.service, std::string{core::label(sample.source)},
                                 as_utc(at(sample.started_on, time_of_day(9, 0))));
    trial.id = first_id + std::ssize(records);
    trial.started_on = sample.started_on;
    trial.ends_on = sample.ends_on;
    trial.price_minor = sample.price_minor;
    trial.currency = "EUR";
    return records.emplace_back(std::move(trial));
}

Source source(SourceId id, SourceKind kind, const char* account, SourceState state)
{
    return {.id = id,
            .kind = kind,
            .display_name = std::string{core::label(kind)},
            .account = account,
            .state = state,
            .last_scan_at = now - std::chrono::minutes{2}};
}

} // namespace

std::vector<Trial> trials()
{
    std::vector<Trial> records;
    for (const auto& [sample, subject] : running_with_subject)
        add(records, 1, sample).subject = subject;
    for (const auto& [sample, closed_on] : cancelled_on) {
        Trial& trial = add(records, 1, sample);
        trial.status = Status::cancelled;
        trial.closed_on = closed_on;
    }
    return records;
}

std::vector<Trial> subscriptions()
{
    std::vector<Trial> records;
    for (const auto& [sample, period, subject] : paid) {
        Trial& subscription = add(records, 101, sample);
        subscription.kind = TrialKind::subscription;
        subscription.billing_period = period;
        subscription.subject = subject;
    }
    return records;
}

std::vector<Source> sources()
{
    return {
        source(1, SourceKind::apple_mail, "local files", SourceState::reading),
        // Cut short, so that it can't be anybody's real address.
        source(2, SourceKind::gmail, "alex@…", SourceState::connected),
        source(3, SourceKind::outlook, "Microsoft sign-in", SourceState::connected),
    };
}

Settings settings()
{
    return {.onboarded = true, .subscriptions = true};
}

} // namespace keldora::demo
