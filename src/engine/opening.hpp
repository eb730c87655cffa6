#pragma once

/// The two stores that an `Engine` can be started on.

#include "store/store.hpp"

#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>

namespace keldora::engine {

/// keldora.db in the data folder, which is made, closed to other users, and cleared of the copies
/// that an interrupted scan left behind. A damaged database is set aside and what can be read of it is
/// kept; `tell` then gets the sentence for the user. `stop` ends a salvage under way, which the next
/// start does again.
[[nodiscard]] Result<store::Store> open_store(const std::filesystem::path& data_folder,
                                              const std::function<void(std::string)>& tell = {},
                                              const std::stop_token& stop = {});

/// Where `open_store` keeps the records.
[[nodiscard]] std::filesystem::path database_file(const std::filesystem::path& data_folder);

/// The sample data, in memory.
[[nodiscard]] Result<store::Store> open_demo_store();

} // namespace keldora::engine
