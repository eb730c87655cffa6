#include "store/store.hpp"

#include "base/files.hpp"
#include "store/embedded.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>

namespace keldora::store {
namespace {

/// A database at version n has been through the first n. Scripts are added, and never changed.
constexpr std::array migrations{
    embedded::v1_tables,     embedded::v2_warnings_and_ids, embedded::v3_subscriptions,
    embedded::v4_categories, embedded::v5_given_reminders,  embedded::v6_category_index,
};

// A change that the user has been told is saved must survive a power cut, so every commit reaches the disk.
constexpr auto connection_settings = "PRAGMA journal_mode = WAL;"
                                     "PRAGMA synchronous = FULL;"
                                     "PRAGMA foreign_keys = 1;"
                                     "PRAGMA secure_delete = 1;";

/// SQLite reads a database in a folder that it may not write only while the log that a crash left is there, as
/// it can't make its shared memory otherwise.
StoreResult<sql::Database> open_readable(const std::filesystem::path& file)
{
    auto database = TRY(sql::Database::open(file));
    if (!database.is_read_only() || files::is_file(file.string() + "-wal") ||
        ::access(file.parent_path().c_str(), W_OK) == 0)
        return database;
    return sql::Database::open_unchanging(file);
}

} // namespace

StoreResult<Store> open(const std::filesystem::path& file)
{
    auto database = TRY(open_readable(file));
    TRY(database.execute("PRAGMA busy_timeout = 5000"));

    // Asked first, since even the choice of journal is a write to a file that is not ours to change.
    const auto version = static_cast<std::uint64_t>(TRY(database.value<std::int64_t>("PRAGMA user_version")));
    if (version > migrations.size())
        return fail(StoreError{StoreError::Kind::too_new});

    TRY(database.execute(connection_settings));
    for (auto done = version; done < migrations.size(); ++done) {
        const auto script = fmt::format("{}\nPRAGMA user_version = {};", migrations.at(done)(), done + 1);
        TRY(database.transaction([&] { return database.execute(script); }));
    }
    return Store{std::move(database)};
}

StoreResult<> delete_all(Store& store)
{
    return store.transaction([&] {
        return store.execute("DELETE FROM given_reminders; DELETE FROM events; DELETE FROM trials; DELETE FROM "
                             "sources; DELETE FROM settings;");
    });
}

StoreResult<> erase_traces(Store& store)
{
    TRY(store.execute("VACUUM"));
    // A reader still inside the log keeps it from being emptied, and SQLite says so in a row, not as an error.
    if (TRY(store.value<std::int64_t>("PRAGMA wal_checkpoint(TRUNCATE)")) != 0)
        return fail(StoreError{StoreError::Kind::database, sqlite3_errstr(SQLITE_BUSY)});
    return {};
}

StoreResult<> write_copy(Store& store, const std::filesystem::path& file)
{
    TRY(store.run("VACUUM INTO ?1", file.string()));
    // SQLite doesn't sync the copy, and a power cut would leave half of it for the next start.
    const auto copy = FileDescriptor::open(file, O_RDONLY);
    if (!copy || ::fsync(copy->get()) != 0)
        return fail(StoreError{StoreError::Kind::database, "the copy can't be made to last"});
    return {};
}

StoreResult<std::int64_t> next_id(Store& store, std::string_view kind)
{
    return store.value<std::int64_t>("SELECT id + 1 FROM last_ids WHERE kind = ?1", kind);
}

} // namespace keldora::store
