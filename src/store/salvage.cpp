#include "store/salvage.hpp"

#include "core/event.hpp"
#include "core/source.hpp"
#include "store/btree.hpp"
#include "store/trials.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <vector>

namespace keldora::store {
namespace {

/// Whoever waits at start sees nothing until it ends, and a minute reads far more than Keldora ever writes.
constexpr auto reading_time = std::chrono::minutes{1};

/// A record, its history or the settings take a few KiB: names, days, a subject, notes typed by hand. A
/// thousand times that is no record but damage or a crafted file, and once saved it would cost its size in
/// memory at every start.
constexpr std::size_t largest_record = std::size_t{1} << 20;

/// A table worth saving, and what becomes of a row whose key a row saved earlier has already.
struct Kept {
    std::string_view name;
    bool by_rowid = true;
    std::string_view on_conflict = "DO NOTHING";
};

/// In the order in which they are read, should time run out: without its settings no reminder could be planned.
constexpr std::array kept_tables{
    Kept{"settings", false},
    // An id once given is never given again, even when its row was lost.
    Kept{"last_ids", false, "(kind) DO UPDATE SET id = max(id, excluded.id)"},
    Kept{"trials"},
    Kept{"sources"},
    Kept{"events"},
    Kept{"given_reminders", false},
};

constexpr std::string_view damaged_kind = "damaged";
/// Copies kept beside the database, which deleting everything deletes too.
constexpr std::array set_aside_kinds{damaged_kind, std::string_view{"replaced"}};
constexpr std::string_view building_suffix = ".salvaging";

/// What a column of ours takes, as the new database declares it.
struct Column {
    enum class Kind { integer, real, text };

    Kind kind = Kind::text;
    bool nullable = true;
    bool rowid = false; ///< Stands for the rowid, which the row itself leaves empty.
};

/// A kept table as the new database has it: its columns, and a statement for each number of them that a row
/// may hold. An older version's row lacks the columns added since, which take their defaults.
struct Table {
    const Kept* kept = nullptr;
    std::vector<Column> columns;
    std::size_t fewest = 0; ///< Up to the last column that must have a value and has no default.
    std::vector<std::string> inserts;

    [[nodiscard]] bool fits(const pages::Row& row) const;
};

bool fits(const Column& column, const pages::Value& value, std::int64_t rowid)
{
    if (const auto* number = std::get_if<std::int64_t>(&value); column.rowid)
        return std::holds_alternative<std::nullopt_t>(value) || (number && *number == rowid);
    if (std::holds_alternative<std::nullopt_t>(value))
        return column.nullable;
    // Whole numbers in a REAL column are stored as integers.
    if (std::holds_alternative<std::int64_t>(value))
        return column.kind != Column::Kind::text;
    if (std::holds_alternative<double>(value))
        return column.kind == Column::Kind::real;
    return std::holds_alternative<std::string>(value) && column.kind == Column::Kind::text;
}

bool Table::fits(const pages::Row& row) const
{
    if (row.values.size() < std::max<std::size_t>(fewest, 1) || row.values.size() > columns.size())
        return false;
    for (std::size_t at = 0; at < row.values.size(); ++at)
        if (!store::fits(columns[at], row.values[at], row.rowid))
            return false;
    return true;
}

struct Declared {
    std::string name;
    std::string type;
    std::int64_t not_null = 0;
    std::int64_t has_default = 0;
    std::int64_t key = 0; ///< Its place in the primary key, from 1; 0 for a column outside it.
};

StoreResult<> read_declared(const sql::Statement& row, Declared& column)
{
    return row.read(column.name, column.type, column.not_null, column.has_default, column.key);
}

/// A table without rowids keeps its key's columns first in each row, and ours declare them first.
StoreResult<Table> shape_of(Store& store, const Kept& kept)
{
    Table table{.kept = &kept};
    std::string names;
    std::string places;
    for (const auto& declared : TRY(store.rows(read_declared,
                                               "SELECT name, type, \"notnull\", dflt_value IS NOT NULL, pk "
                                               "FROM pragma_table_info(?1) ORDER BY cid",
                                               kept.name))) {
        const bool needed = declared.not_null != 0 || (!kept.by_rowid && declared.key != 0);
        // Keldora's tables declare no other types.
        const auto kind = declared.type == "INTEGER" ? Column::Kind::integer
                          : declared.type == "REAL"  ? Column::Kind::real
                                                     : Column::Kind::text;
        table.columns.push_back({kind, !needed, kept.by_rowid && declared.key == 1 && kind == Column::Kind::integer});
        if (needed && declared.has_default == 0)
            table.fewest = table.columns.size();
        names += fmt::format("{}\"{}\"", names.empty() ? "" : ", ", declared.name);
        places += fmt::format("{}?{}", places.empty() ? "" : ", ", table.columns.size());
        table.inserts.push_back(
            fmt::format("INSERT INTO {} ({}) VALUES ({}) ON CONFLICT {}", kept.name, names, places, kept.on_conflict));
    }
    return table;
}

using Bound = std::variant<std::nullopt_t, std::int64_t, double, std::string_view>;

/// No row with a blob fits a table of ours.
Bound bound_of(const pages::Value& value)
{
    return std::visit(
        [](const auto& held) {
            if constexpr (std::is_same_v<std::decay_t<decltype(held)>, pages::Blob>)
                return Bound{std::nullopt};
            else
                return Bound{held};
        },
        value);
}

/// Writes a row that fits the table through our own statement, and says whether it fit. Only a failure
/// of the new database is an error: a row that breaks a rule of the table is left behind.
StoreResult<bool> keep_row(Store& store, const Table& table, const pages::Row& row)
{
    if (!table.fits(row))
        return false;
    std::vector<Bound> bound;
    bound.reserve(row.values.size());
    for (std::size_t at = 0; at < row.values.size(); ++at)
        bound.push_back(table.columns[at].rowid ? Bound{row.rowid} : bound_of(row.values[at]));
    auto statement = TRY(store.query(table.inserts.at(row.values.size() - 1)));
    TRY(statement.bind_each(std::span<const Bound>{bound}));
    if (const auto written = statement.step(); !written && written.error().kind != StoreError::Kind::database)
        return fail(written.error());
    return true;
}

/// Where each kept table's pages begin, as the damaged file's schema names them. Views and triggers have
/// none, and their text is never read.
std::map<std::string, pages::PageNumber, std::less<>> read_roots(pages::TreeReader& reader,
                                                                 pages::PageNumber page_count)
{
    std::map<std::string, pages::PageNumber, std::less<>> roots;
    // The schema is a table of its own, whose root is the first page: type, name, table, root page, text.
    reader.walk(1, true, [&](const pages::Row& row) {
        if (row.values.size() != 5)
            return false;
        const auto* type = std::get_if<std::string>(&row.values[0]);
        const auto* name = std::get_if<std::string>(&row.values[1]);
        const auto* root = std::get_if<std::int64_t>(&row.values[3]);
        if (type && name && root && *type == "table" && *root > 1 && *root <= page_count)
            roots.try_emplace(*name, static_cast<pages::PageNumber>(*root));
        return true;
    });
    return roots;
}

/// Reads what the damaged file holds into `store`: first the rows of each kept table's tree, then those of
/// the pages that no tree reached, each into the table that its rows' shape fits. A row that is there
/// already, with its rowid or its key, stays as it was first read.
StoreResult<> copy_rows(Store& store, const std::filesystem::path& damaged, const std::vector<Table>& tables,
                        const std::stop_token& stop)
{
    // A failed write ends the reading as a stop request does. Past the time allowed, what was read is kept.
    std::stop_source reading;
    const std::stop_callback forward{stop, [&] { reading.request_stop(); }};
    const pages::Limits limits{reading.get_token(), std::chrono::steady_clock::now() + reading_time};
    const auto file = pages::PageFile::open(damaged, limits);
    if (!file)
        return {};

    std::optional<StoreError> failed;
    const auto keep = [&](const Table& table, const pages::Row& row) {
        auto kept = keep_row(store, table, row);
        if (!kept) {
            failed = std::move(kept.error());
            reading.request_stop();
            return false;
        }
        return *kept;
    };
    const auto keep_by_shape = [&](bool by_rowid) {
        return [&, by_rowid](const pages::Row& row) {
            return std::ranges::any_of(
                tables, [&](const Table& table) { return table.kept->by_rowid == by_rowid && keep(table, row); });
        };
    };

    pages::TreeReader reader{*file, limits, largest_record};
    const auto roots = read_roots(reader, file->page_count());
    for (const auto& table : tables)
        if (const auto root = roots.find(table.kept->name); root != roots.end())
            reader.walk(root->second, table.kept->by_rowid, [&](const pages::Row& row) { return keep(table, row); });
    reader.pass_over_free_pages();
    reader.offer_lost(keep_by_shape(true), keep_by_shape(false));

    if (failed)
        return fail(std::move(*failed));
    if (stop.stop_requested())
        return fail(StoreError{StoreError::Kind::database, "the salvage was stopped"});
    return {};
}

/// A kind is read by its name, so a row whose kind is no name that Keldora knows can't be read at all.
template <NamedEnum Kind>
StoreResult<> drop_unknown_kinds(Store& store, std::string_view table)
{
    const auto known = names(Kind{});
    return store.run(fmt::format("DELETE FROM {} WHERE kind NOT IN (SELECT value FROM json_each(?1))", table),
                     json::write(Json(std::vector<std::string>(known.begin(), known.end()))));
}

/// A damaged row can still read as one, of nonsense that no record could hold.
StoreResult<> drop_misfits(Store& store)
{
    for (const auto id : TRY(store.column<std::int64_t>("SELECT id FROM trials")))
        if (!get_trial(store, id))
            TRY(delete_trial(store, id));
    TRY(drop_unknown_kinds<EventKind>(store, "events"));
    TRY(drop_unknown_kinds<SourceKind>(store, "sources"));
    for (const auto* misfits : {
             "DELETE FROM events WHERE NOT json_valid(payload)",
             "DELETE FROM sources WHERE NOT json_valid(config)",
             "DELETE FROM settings WHERE NOT json_valid(value)",
             // Rows came in the order of the pages, without foreign keys: what refers to a trial that
             // wasn't saved goes only now.
             "DELETE FROM events WHERE trial_id NOT IN (SELECT id FROM trials)",
             "DELETE FROM given_reminders WHERE trial_id NOT IN (SELECT id FROM trials)",
         })
        TRY(store.execute(misfits));
    return {};
}

/// Makes the new database at `building` from the damaged `file`, and gives the number of records saved.
StoreResult<std::int64_t> build(const std::filesystem::path& file, const std::filesystem::path& building,
                                const std::stop_token& stop)
{
    auto store = TRY(open(building));
    // Rows are written as they are read, and the whole is synced once at the end.
    TRY(store.execute("PRAGMA synchronous = OFF; PRAGMA foreign_keys = OFF"));
    std::vector<Table> tables;
    tables.reserve(kept_tables.size());
    for (const auto& kept : kept_tables)
        tables.push_back(TRY(shape_of(store, kept)));
    TRY(store.transaction([&] { return copy_rows(store, file, tables, stop); }));
    TRY(drop_misfits(store));
    TRY(store.execute("PRAGMA foreign_keys = ON; PRAGMA synchronous = FULL; PRAGMA wal_checkpoint(TRUNCATE)"));
    return store.value<std::int64_t>("SELECT count(*) FROM trials");
}

std::filesystem::path with_suffix(const std::filesystem::path& file, std::string_view suffix)
{
    return file.parent_path() / (file.stem().string() + std::string{suffix} + file.extension().string());
}

std::filesystem::path log_of(const std::filesystem::path& file)
{
    return file.string() + "-wal";
}

std::filesystem::path beside(const std::filesystem::path& file, std::string_view kind, int number)
{
    return with_suffix(file, number == 1 ? fmt::format(".{}", kind) : fmt::format(".{}-{}", kind, number));
}

void remove_database(const std::filesystem::path& file)
{
    std::error_code ignored;
    for (const auto* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(file.string() + suffix, ignored);
}

StoreResult<> move(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::error_code error;
    std::filesystem::rename(from, to, error);
    if (error && error != std::errc::no_such_file_or_directory)
        return fail(StoreError{StoreError::Kind::database, error.message()});
    return {};
}

/// A second name for the file, or, on a file system that gives none, its only one.
StoreResult<> keep_aside(const std::filesystem::path& file, const std::filesystem::path& aside)
{
    std::error_code error;
    std::filesystem::create_hard_link(file, aside, error);
    if (!error || error == std::errc::no_such_file_or_directory)
        return {};
    if (error == std::errc::file_exists)
        return fail(StoreError{StoreError::Kind::database, error.message()});
    return move(file, aside);
}

/// Sets the damaged file aside with its log, which may hold the latest changes, and puts the new database in
/// its place. The damaged file keeps its name until it has another, so that whenever this is cut short a
/// start finds one of the two.
StoreResult<std::filesystem::path> put_in_place(const std::filesystem::path& file, const std::filesystem::path& built)
{
    const auto damaged = free_name_beside(file, damaged_kind);
    TRY(keep_aside(log_of(file), log_of(damaged)));
    TRY(keep_aside(file, damaged));
    // SQLite would take a log or shared memory left beside the new database for its own.
    std::error_code ignored;
    for (const auto* suffix : {"-wal", "-shm"})
        std::filesystem::remove(file.string() + suffix, ignored);
    TRY(move(built, file));
    return damaged;
}

} // namespace

StoreResult<bool> is_damaged(Store& store)
{
    const auto checked = store.value<std::string>("PRAGMA quick_check(1)");
    if (!checked)
        return checked.error().kind == StoreError::Kind::damaged ? StoreResult<bool>{true} : fail(checked.error());
    return *checked != "ok";
}

std::filesystem::path free_name_beside(const std::filesystem::path& file, std::string_view kind)
{
    int number = 1;
    while (std::filesystem::exists(beside(file, kind, number)) ||
           std::filesystem::exists(log_of(beside(file, kind, number))))
        ++number;
    return beside(file, kind, number);
}

void remove_set_aside_copies(const std::filesystem::path& file)
{
    std::error_code error;
    std::vector<std::filesystem::path> copies;
    for (const auto& entry : std::filesystem::directory_iterator{file.parent_path(), error})
        for (const auto kind : set_aside_kinds)
            if (entry.path().filename().string().starts_with(fmt::format("{}.{}", file.stem().string(), kind)))
                copies.push_back(entry.path());
    for (const auto& copy : copies)
        std::filesystem::remove(copy, error);
    remove_database(with_suffix(file, building_suffix));
}

StoreResult<Salvage> salvage(const std::filesystem::path& file, const std::stop_token& stop)
{
    // Until the new database is whole the damaged file stays where it is, so that a salvage cut short is
    // done again at the next start.
    const auto building = with_suffix(file, building_suffix);
    remove_database(building);
    const auto records = build(file, building, stop);
    auto damaged = records ? put_in_place(file, building) : fail(records.error());
    if (!damaged) {
        remove_database(building);
        return fail(std::move(damaged.error()));
    }
    return Salvage{.damaged = std::move(*damaged), .records = *records};
}

} // namespace keldora::store
