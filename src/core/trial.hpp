#pragma once

#include "base/calendar.hpp"
#include "base/json_fwd.hpp"
#include "base/names.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace keldora {

/// Never used twice, so an old notification cannot reach a newer record. 0 means not stored yet.
using TrialId = std::int64_t;

enum class TrialKind { trial, subscription };

enum class Status {
    detected,  ///< Found in mail, but waiting for the user to confirm it.
    active,    ///< The trial is running, or the subscription is being paid.
    cancelled, ///< The user cancelled it.
    kept,      ///< The user decided to keep it and pay.
    converted, ///< The trial ended and turned into a paid plan.
    dismissed, ///< Out of view, and kept only so that its mail is not taken up again.
};

enum class BillingPeriod { weekly, monthly, quarterly, yearly, once };

constexpr Names<2> names(TrialKind)
{
    return {"trial", "subscription"};
}

constexpr Names<6> names(Status)
{
    return {"detected", "active", "cancelled", "kept", "converted", "dismissed"};
}

constexpr Names<5> names(BillingPeriod)
{
    return {"weekly", "monthly", "quarterly", "yearly", "once"};
}

/// A free trial or a paid subscription: the record that everything else revolves around.
struct Trial {
    TrialId id = 0;
    TrialKind kind = TrialKind::trial;
    std::string service;
    std::optional<std::string> account_hint; ///< The address that its mail was sent to.
    std::string source;                      ///< Where it came from, as shown to the user.
    std::optional<std::string> source_message_id;
    std::optional<std::string> subject;
    std::optional<Day> started_on; ///< For a subscription, the last payment.
    std::optional<Day> ends_on;    ///< The day of the first charge; for a subscription, the next payment.
    std::optional<TimeOfDay> ends_time;
    std::optional<std::int64_t> price_minor;
    std::optional<std::string> currency;
    BillingPeriod billing_period = BillingPeriod::monthly;
    Status status = Status::active;
    std::optional<std::string> cancel_url;
    std::string notes;
    std::optional<std::string> category;
    double confidence = 1.0;               ///< How sure detection was, from 0 to 1.
    std::optional<std::uint8_t> warn_days; ///< The user's own choice for the first reminder; 0 is none.
    std::optional<Day> snoozed_until;
    std::optional<TimeOfDay> snoozed_time; ///< Only when it is not the usual reminder time.
    std::optional<Day> warned_for;         ///< The `ends_on` that the last warning handed over was for.
    std::optional<LocalMoment> warned_at;  ///< When that warning was to be shown.
    std::optional<Day> closed_on;          ///< When it last became cancelled, kept or converted.
    UtcMoment created_at;
    UtcMoment updated_at;

    bool operator==(const Trial&) const = default;
};

void to_json(Json& json, const Trial& trial);

/// A record that the store's copy, the pages' entries and every state made of them hold together: tens of
/// thousands of records would otherwise be kept two or three times over. Never changed once made; a change
/// to the record makes another.
using SharedTrial = std::shared_ptr<const Trial>;

namespace core {

[[nodiscard]] Trial new_trial(std::string service, std::string source, UtcMoment now);

/// Detected or active.
[[nodiscard]] bool is_open(Status status);
/// Cancelled, kept or converted.
[[nodiscard]] bool is_closed(Status status);
[[nodiscard]] bool may_change(Status from, Status to);

[[nodiscard]] int charges_a_year(BillingPeriod period);
/// The day one period later; none for what is billed once.
[[nodiscard]] std::optional<Day> add_period(BillingPeriod period, Day day);

/// Sets the end day. When that moves it, the end's time and the snooze, which were meant for the old
/// day, are dropped, and the answer is true.
bool move_end(Trial& trial, std::optional<Day> ends_on);

/// Moves a subscription's past `ends_on` on to the next payment, today's included. True when it moved.
bool roll_renewal(Trial& trial, Day today);

} // namespace core
} // namespace keldora
