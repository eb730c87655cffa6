#pragma once

#include "core/event.hpp"
#include "store/store.hpp"

#include <span>
#include <vector>

namespace keldora::store {

/// Notes `kind` in the history of the record `trial`, as of `at`.
[[nodiscard]] StoreResult<> insert_event(Store& store, TrialId trial, EventKind kind, UtcMoment at,
                                         const Json& payload);

/// The history of all records, the oldest entry first.
[[nodiscard]] StoreResult<std::vector<Event>> list_events(Store& store);
/// The same for only these records.
[[nodiscard]] StoreResult<std::vector<Event>> list_events_of(Store& store, std::span<const TrialId> trials);
/// Gives these records `events` as their history, in place of the one they have: what is taken back leaves no trace.
[[nodiscard]] StoreResult<> replace_events_of(Store& store, std::span<const TrialId> trials,
                                              std::span<const Event> events);

} // namespace keldora::store
