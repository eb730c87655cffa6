#pragma once

/// The user's yes to a record to check that asks about another record.

#include "base/clock.hpp"
#include "core/trial.hpp"
#include "store/store.hpp"

namespace keldora::engine {

/// Makes the change that `record`'s mail claimed of the record that it asks about, as the user's own, and removes
/// `record`. False, with nothing written, when it asks nothing of a record still in view: it is then a find of its
/// own.
[[nodiscard]] StoreResult<bool> answer_yes(Store& store, const Trial& record, Now now);

} // namespace keldora::engine
