#pragma once

#include "store/store.hpp"

#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string_view>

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

/// A name beside `file` that no copy set aside there has taken, nor the log of one: for a copy of the kind
/// `kind` ("damaged", "replaced"), such as keldora.replaced.db, then keldora.replaced-2.db.
[[nodiscard]] std::filesystem::path free_name_beside(const std::filesystem::path& file, std::string_view kind);

/// Removes every copy that was set aside beside `file`, damaged or replaced, and what a salvage that was cut short
/// left there, as far as the system lets it.
void remove_set_aside_copies(const std::filesystem::path& file);

} // namespace keldora::store
