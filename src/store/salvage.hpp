#pragma once

#include "store/store.hpp"

#include <cstdint>
#include <filesystem>

namespace keldora::store {

/// What was saved of a damaged database.
struct Salvage {
    std::filesystem::path damaged; ///< Where the damaged file now lies, untouched.
    std::int64_t records = 0;      ///< Rows copied into the new database.
};

/// Whether a database that opened has pages that can't be read.
[[nodiscard]] StoreResult<bool> is_damaged(Store& store);

/// Moves the damaged database `file` aside, beside itself, and makes a new one in its place with every row
/// that can still be read. A row that can't be read, or that refers to one that couldn't, stays behind.
[[nodiscard]] StoreResult<Salvage> salvage(const std::filesystem::path& file);

/// Removes every damaged copy that `salvage` set aside beside `file`, as far as the system lets it.
void remove_damaged_copies(const std::filesystem::path& file);

} // namespace keldora::store
