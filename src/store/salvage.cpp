#include "store/salvage.hpp"

#include "store/trials.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace keldora::store {
namespace {

/// In the order that lets each row find those it refers to.
constexpr std::array tables_by_rowid{"sources", "trials", "events"};
constexpr std::array tables_by_key{"settings", "given_reminders"};

/// Past a page that can't be read, the next rows may still be reachable further on.
constexpr std::int64_t widest_jump = std::int64_t{1} << 40;

constexpr std::string_view damaged_suffix = ".damaged";

std::filesystem::path beside(const std::filesystem::path& file, int number)
{
    const auto suffix = number == 1 ? std::string{damaged_suffix} : fmt::format("{}-{}", damaged_suffix, number);
    return file.parent_path() / (file.stem().string() + suffix + file.extension().string());
}

/// A free name, so that an earlier damaged copy is never overwritten.
std::filesystem::path free_name(const std::filesystem::path& file)
{
    int number = 1;
    while (std::filesystem::exists(beside(file, number)))
        ++number;
    return beside(file, number);
}

StoreResult<> move(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::error_code error;
    std::filesystem::rename(from, to, error);
    if (error && error != std::errc::no_such_file_or_directory)
        return fail(StoreError{StoreError::Kind::database, error.message()});
    return {};
}

/// The old file's log goes with it, since it may hold the latest changes.
StoreResult<std::filesystem::path> set_aside(const std::filesystem::path& file)
{
    const auto damaged = free_name(file);
    TRY(move(file.string() + "-wal", damaged.string() + "-wal"));
    TRY(move(file, damaged));
    std::error_code ignored;
    std::filesystem::remove(file.string() + "-shm", ignored);
    return damaged;
}

/// The columns that both databases know, so that an older one gives what it has.
StoreResult<std::string> shared_columns(Store& store, std::string_view table)
{
    const auto theirs = store.column<std::string>("SELECT name FROM pragma_table_info(?1, 'old')", table);
    const auto ours = TRY(store.column<std::string>("SELECT name FROM pragma_table_info(?1, 'main')", table));
    std::string list;
    for (const auto& name : ours)
        if (theirs && std::ranges::find(*theirs, name) != theirs->end())
            list += (list.empty() ? "" : ", ") + ("\"" + name + "\"");
    return list;
}

std::int64_t copy_by_rowid(Store& store, std::string_view table, const std::string& columns)
{
    const auto next = fmt::format("SELECT rowid FROM old.{} WHERE rowid > ?1 ORDER BY rowid LIMIT 1", table);
    const auto copy =
        fmt::format("INSERT INTO main.{0} ({1}) SELECT {1} FROM old.{0} WHERE rowid = ?1", table, columns);
    std::int64_t copied = 0;
    std::int64_t last = 0;
    for (std::int64_t jump = 1; jump <= widest_jump;) {
        const auto found = store.column<std::int64_t>(next, last);
        // A damaged page can give rows that aren't in order: only a step forward counts.
        if (!found || (!found->empty() && found->front() <= last)) {
            last += jump;
            jump *= 2;
            continue;
        }
        if (found->empty())
            break;
        jump = 1;
        last = found->front();
        if (store.run(copy, last))
            ++copied;
    }
    return copied;
}

/// These hold few rows, on few pages: what can't be read whole is lost whole.
std::int64_t copy_whole(Store& store, std::string_view table, const std::string& columns)
{
    const auto copy = fmt::format("INSERT OR IGNORE INTO main.{0} ({1}) SELECT {1} FROM old.{0}", table, columns);
    if (!store.execute(copy))
        return 0;
    return store.value<std::int64_t>("SELECT changes()").value_or(0);
}

/// A damaged page can still read as a row, of nonsense that no record could hold.
StoreResult<std::int64_t> drop_misfits(Store& store)
{
    std::int64_t dropped = 0;
    for (const auto id : TRY(store.column<std::int64_t>("SELECT id FROM main.trials")))
        if (!get_trial(store, id)) {
            dropped += 1 + TRY(store.value<std::int64_t>("SELECT count(*) FROM main.events WHERE trial_id = ?1", id));
            TRY(delete_trial(store, id));
        }
    for (const auto* misfits : {"DELETE FROM main.events WHERE NOT json_valid(payload)",
                                "DELETE FROM main.sources WHERE NOT json_valid(config)",
                                "DELETE FROM main.settings WHERE NOT json_valid(value)"}) {
        TRY(store.execute(misfits));
        dropped += TRY(store.value<std::int64_t>("SELECT changes()"));
    }
    return dropped;
}

StoreResult<std::int64_t> copy_all(Store& store)
{
    std::int64_t copied = 0;
    for (const auto* table : tables_by_rowid)
        if (const auto columns = TRY(shared_columns(store, table)); !columns.empty())
            copied += copy_by_rowid(store, table, columns);
    for (const auto* table : tables_by_key)
        if (const auto columns = TRY(shared_columns(store, table)); !columns.empty())
            copied += copy_whole(store, table, columns);
    copied -= TRY(drop_misfits(store));
    // An id once given is never given again, even when its row was lost.
    std::ignore = store.execute("UPDATE main.last_ids SET id = max(id, coalesce((SELECT old.last_ids.id FROM "
                                "old.last_ids WHERE old.last_ids.kind = main.last_ids.kind), 0))");
    return copied;
}

/// Read only, so that the damaged file stays as it was found.
std::string read_only_address(const std::filesystem::path& file)
{
    std::string address = "file:";
    for (const char letter : std::filesystem::absolute(file).string())
        address +=
            letter == '%' || letter == '?' || letter == '#' ? fmt::format("%{:02X}", letter) : std::string(1, letter);
    return address + "?mode=ro";
}

} // namespace

StoreResult<bool> is_damaged(Store& store)
{
    const auto checked = store.value<std::string>("PRAGMA quick_check(1)");
    if (!checked)
        return checked.error().kind == StoreError::Kind::damaged ? StoreResult<bool>{true} : fail(checked.error());
    return *checked != "ok";
}

void remove_damaged_copies(const std::filesystem::path& file)
{
    const auto prefix = file.stem().string() + std::string{damaged_suffix};
    std::error_code error;
    std::vector<std::filesystem::path> copies;
    for (const auto& entry : std::filesystem::directory_iterator{file.parent_path(), error})
        if (entry.path().filename().string().starts_with(prefix))
            copies.push_back(entry.path());
    for (const auto& copy : copies)
        std::filesystem::remove(copy, error);
}

StoreResult<Salvage> salvage(const std::filesystem::path& file)
{
    Salvage saved{.damaged = TRY(set_aside(file))};
    auto store = TRY(open(file));
    // Each row is written on its own, and the whole is synced once at the end.
    TRY(store.execute("PRAGMA synchronous = OFF"));
    // Else one table whose first page is lost would keep every other one from being read.
    TRY(store.execute("PRAGMA writable_schema = ON"));
    // A file whose first page is gone gives nothing, and the new database starts empty.
    if (store.run("ATTACH DATABASE ?1 AS old", read_only_address(saved.damaged))) {
        // The first look at a damaged schema fails, though it leaves what it could read for the next.
        std::ignore = store.execute("SELECT 1 FROM old.sqlite_schema LIMIT 1");
        saved.records = TRY(copy_all(store));
        TRY(store.execute("DETACH DATABASE old"));
    }
    TRY(store.execute("PRAGMA writable_schema = OFF; PRAGMA synchronous = FULL; PRAGMA wal_checkpoint(TRUNCATE)"));
    return saved;
}

} // namespace keldora::store
