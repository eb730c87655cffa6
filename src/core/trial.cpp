/*
 * Holds the rules for a record's life: which status may follow which, how billing periods count,
 * and how its end day moves. The functions work on the values they are given and store nothing.
 * `roll_renewal` builds on `add_period`, and `may_change` on `is_closed`. The JSON form of a
 * record is written here too.
 */
#include "core/trial.hpp"

#include "base/json.hpp"

namespace keldora {

void to_json(Json& json, const Trial& trial)
{
    json["id"] = trial.id;
    json["kind"] = trial.kind;
    json["service"] = trial.service;
    json["account_hint"] = trial.account_hint;
    json["source"] = trial.source;
    json["source_message_id"] = trial.source_message_id;
    json["subject"] = trial.subject;
    json["started_on"] = trial.started_on;
    json["ends_on"] = trial.ends_on;
    json["ends_time"] = trial.ends_time;
    json["price_minor"] = trial.price_minor;
    json["currency"] = trial.currency;
    json["billing_period"] = trial.billing_period;
    json["status"] = trial.status;
    json["cancel_url"] = trial.cancel_url;
    json["notes"] = trial.notes;
    // An absent category leaves its key out altogether, whereas the other optional fields are
    // assigned either way.
    if (trial.category)
        json["category"] = *trial.category;
    json["confidence"] = trial.confidence;
    json["warn_days"] = trial.warn_days;
    json["snoozed_until"] = trial.snoozed_until;
    json["snoozed_time"] = trial.snoozed_time;
    json["warned_for"] = trial.warned_for;
    json["warned_at"] = trial.warned_at;
    json["closed_on"] = trial.closed_on;
    json["created_at"] = trial.created_at;
    json["updated_at"] = trial.updated_at;
}

namespace core {

Trial new_trial(std::string service, std::string source, UtcMoment now)
{
    return {.service = std::move(service), .source = std::move(source), .created_at = now, .updated_at = now};
}

// A dismissed record is neither open nor closed, so this is not the opposite of `is_closed`.
bool is_open(Status status)
{
    return status == Status::detected || status == Status::active;
}

bool is_closed(Status status)
{
    return status == Status::cancelled || status == Status::kept || status == Status::converted;
}

// A detected record can only become active or dismissed, and so can't be cancelled before it is
// confirmed. Nothing else returns to detected. A kept record may become cancelled, but not the
// reverse.
bool may_change(Status from, Status to)
{
    if (to == from || to == Status::active || to == Status::dismissed)
        return true;
    if (from == Status::cancelled && to == Status::kept)
        return false;
    return is_closed(to) && (from == Status::active || is_closed(from));
}

int charges_a_year(BillingPeriod period)
{
    // Indexed by the enum's value, so the order must follow `BillingPeriod`. `at` throws for a
    // value outside it.
    constexpr std::array charges{52, 12, 4, 1, 0};
    return charges.at(static_cast<std::size_t>(period));
}

std::optional<Day> add_period(BillingPeriod period, Day day)
{
    switch (period) {
    case BillingPeriod::weekly: return add_days(day, 7);
    case BillingPeriod::monthly: return add_months(day, 1);
    case BillingPeriod::quarterly: return add_months(day, 3);
    case BillingPeriod::yearly: return add_months(day, 12);
    case BillingPeriod::once: break;
    }
    return std::nullopt;
}

bool move_end(Trial& trial, std::optional<Day> ends_on)
{
    // Setting the same day again must leave the end's time and the snooze alone.
    if (trial.ends_on == ends_on)
        return false;
    trial.ends_on = ends_on;
    trial.ends_time.reset();
    trial.snoozed_until.reset();
    trial.snoozed_time.reset();
    return true;
}

bool roll_renewal(Trial& trial, Day today)
{
    if (trial.kind != TrialKind::subscription || !trial.ends_on || *trial.ends_on >= today)
        return false;
    auto next = trial.ends_on;
    // Steps on from the old day until it is no longer past: monthly from 10 January, with today 15
    // March, goes through 10 February and 10 March to 10 April. For what is billed once, the first
    // step gives none, which ends the loop and leaves `ends_on` as it was.
    while (next && *next < today)
        next = add_period(trial.billing_period, *next);
    if (next)
        trial.ends_on = next;
    return next.has_value();
}

} // namespace core
} // namespace keldora
