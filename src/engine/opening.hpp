#pragma once

/// The two stores that an `Engine` can be started on.

#include "store/store.hpp"

#include <filesystem>

namespace keldora::engine {

/// keldora.db in the data folder, which is made, closed to other users, and cleared of the copies
/// that an interrupted scan left behind.
[[nodiscard]] Result<Store> open_store(const std::filesystem::path& data_folder);

/// The sample data, in memory.
[[nodiscard]] Result<Store> open_demo_store();

} // namespace keldora::engine
