#pragma once

/// The user's yes to a record to check that asks about another record. Every way of confirming one comes here, so
/// that the change it claims is made to the record it is about and never becomes a record of its own.

#include "base/clock.hpp"
#include "core/trial.hpp"
#include "engine/question.hpp"
#include "store/store.hpp"

#include <optional>

namespace keldora::engine {

/// The question that `record` is, while the record it asks about is still in view. None for a find of its own.
[[nodiscard]] store::StoreResult<std::optional<Question>> open_question(store::Store& store, const Trial& record);

/// Makes the change that the record to check `confirmed` claims of the record that it asks about, as the user's own,
/// and removes the question. `confirmed` is the question with the values that the user confirmed, so only the fields
/// that its change is about are taken. Gives the id of the record changed; none, with nothing written, when it is a
/// find of its own.
[[nodiscard]] store::StoreResult<std::optional<TrialId>> answer_yes(store::Store& store, const Trial& confirmed,
                                                                    Now now);

} // namespace keldora::engine
