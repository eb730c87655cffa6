#pragma once

#include "core/event.hpp"
#include "core/reminders.hpp"
#include "core/trial.hpp"
#include "store/store.hpp"

#include <span>
#include <vector>

namespace keldora::store {

/// Every record in order of id, the dismissed ones included.
[[nodiscard]] StoreResult<std::vector<Trial>> list_trials(Store& store);
/// The same, brought up to date where the store keeps them, and not copied. Null inside a transaction, whose
/// writes may yet be undone and so are not kept. Valid until the next write.
[[nodiscard]] StoreResult<const ListedTrials*> kept_trials(Store& store);
[[nodiscard]] StoreResult<Trial> get_trial(Store& store, TrialId id);
/// The running records whose end day is before `today`, in order of id.
[[nodiscard]] StoreResult<std::vector<Trial>> list_ended(Store& store, Day today);

/// Writes the record and gives its id, a new one when it has none. A stored `created_at` stays.
[[nodiscard]] StoreResult<TrialId> save_trial(Store& store, const Trial& trial);

/// Saves the record as changed `now`, and notes `event` in its history. Gives its id.
[[nodiscard]] StoreResult<TrialId> save_with_event(Store& store, Trial trial, EventKind event, UtcMoment now);

/// Changes the status where that is allowed, notes it in the history, and gives the changed record.
[[nodiscard]] StoreResult<Trial> set_status(Store& store, TrialId id, Status status, Day today, UtcMoment now);

/// Records the warnings handed over. One for an end day that has moved meanwhile is passed over.
[[nodiscard]] StoreResult<> mark_warned(Store& store, std::span<const WarnMark> marks);

/// Removes a record found in mail, leaving just enough of it that no scan takes it up again.
[[nodiscard]] StoreResult<> forget_trial(Store& store, TrialId id, UtcMoment now);

/// Each category that a record is filed under, once, in the order of the first record filed under it.
[[nodiscard]] StoreResult<std::vector<std::string>> list_categories(Store& store);

/// Removes the record and its history, if there is one.
[[nodiscard]] StoreResult<> delete_trial(Store& store, TrialId id);

} // namespace keldora::store
