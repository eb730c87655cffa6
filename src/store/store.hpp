#pragma once

/// Keldora's database. Nothing here locks: the engine's lock covers every call.

#include "store/database.hpp"
#include "store/read_cache.hpp"

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace keldora::store {

/// Where the settings and the other documents are kept under their keys.
inline constexpr const char* values_table = "settings";

/// A connection whose schema is the current one.
class Store : public sql::Database {
public:
    explicit Store(Database database) : Database{std::move(database)}
    {
        watch("trials");
        count_writes(values_table);
        watch_path();
    }

    /// What it has read, to be read again only where it has changed.
    [[nodiscard]] store::ReadCache& cache() { return cache_; }

private:
    store::ReadCache cache_;
};

inline constexpr auto in_memory = ":memory:";

/// Opens the file, or `in_memory`, and brings its schema up to date.
[[nodiscard]] StoreResult<Store> open(const std::filesystem::path& file);

/// The next id that a "trial" or a "source" has never had.
[[nodiscard]] StoreResult<std::int64_t> next_id(Store& store, std::string_view kind);

/// Deletes every row but those that keep ids from being given out twice.
[[nodiscard]] StoreResult<> delete_all(Store& store);

/// Rebuilds the file and empties its log, so that nothing deleted can be read from either.
[[nodiscard]] StoreResult<> erase_traces(Store& store);

/// Writes all that the store holds into a new database, `file`, which must not be there yet, and makes it
/// last.
[[nodiscard]] StoreResult<> write_copy(Store& store, const std::filesystem::path& file);

} // namespace keldora::store
