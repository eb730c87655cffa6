#pragma once

#include "core/reminders.hpp"
#include "store/store.hpp"

#include <span>
#include <vector>

namespace keldora::store {

/// Every reminder that has reached the user.
[[nodiscard]] StoreResult<std::vector<Given>> list_given(Store& store);

/// Notes reminders as given. One that is noted already stays as it is.
[[nodiscard]] StoreResult<> add_given(Store& store, std::span<const Given> given);

} // namespace keldora::store
