#pragma once

/// How a record moves on: by the user's decision, or because days pass.

#include "base/clock.hpp"
#include "core/trial.hpp"
#include "store/store.hpp"

namespace keldora::engine {

/// Confirming a record to check that asks about another record makes its change to that one instead; such a record
/// can't be kept.
[[nodiscard]] store::StoreResult<> set_status(store::Store& store, TrialId id, Status status, Now now);
[[nodiscard]] store::StoreResult<> resume_reminders(store::Store& store, TrialId id, UtcMoment now);

[[nodiscard]] store::StoreResult<> delete_trial(store::Store& store, TrialId id, Now now);

/// Sets a running record back to detected, so that the user is asked about it.
[[nodiscard]] store::StoreResult<> ask_again(store::Store& store, Trial record, UtcMoment now);

/// Notes the visit in the record's history, and gives the address.
[[nodiscard]] store::StoreResult<std::string> open_cancel_page(store::Store& store, TrialId id, UtcMoment now);

/// Converts the trials that have ended and renews subscriptions. True when it changed a record, or
/// when this is its first run of the day.
[[nodiscard]] store::StoreResult<bool> follow_calendar(store::Store& store, Now now);

} // namespace keldora::engine
