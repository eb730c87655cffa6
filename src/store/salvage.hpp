#pragma once

#include "store/store.hpp"

#include <cstdint>
#include <filesystem>
#include <stop_token>

namespace keldora::store {

/// What was saved of a damaged database.
struct Salvage {
    std::filesystem::path damaged; ///< Where the damaged file now lies, untouched.
    std::int64_t records = 0;      ///< Trials and subscriptions saved into the new database.
};

/// Whether a database that opened has pages that can't be read.
[[nodiscard]] StoreResult<bool> is_damaged(Store& store);

/// Makes a new database in place of the damaged one, `file`, with every row that can still be read from its
/// pages and its log, and moves the damaged file aside, beside itself. A row that can't be read, or that
/// refers to one that couldn't, stays behind. Nothing that the damaged file holds is run, and reading it takes
/// a minute at most. When `stop` is requested, the damaged file stays where it was and nothing new is there.
[[nodiscard]] StoreResult<Salvage> salvage(const std::filesystem::path& file, const std::stop_token& stop = {});

/// Removes every damaged copy that `salvage` set aside beside `file`, and what one that was cut short left
/// there, as far as the system lets it.
void remove_damaged_copies(const std::filesystem::path& file);

} // namespace keldora::store
