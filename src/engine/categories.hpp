#pragma once

/// The user's own words for sorting records. A category exists as long as something is in it.

#include "core/trial.hpp"
#include "store/store.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace keldora::engine {

using Category = std::optional<std::string>;

/// What to store for a typed name: single spaces, at most 40 characters, and the spelling in use if
/// a record has it already. None for a blank name.
[[nodiscard]] store::StoreResult<Category> tidy_category(store::Store& store, const Category& typed);

[[nodiscard]] store::StoreResult<> set_category(store::Store& store, TrialId id, const Category& typed, UtcMoment now);

/// Moves everything that is filed under exactly `from`.
[[nodiscard]] store::StoreResult<> rename_category(store::Store& store, std::string_view from, const Category& typed,
                                                   UtcMoment now);

} // namespace keldora::engine
