#include "store/database.hpp"

#include "base/files.hpp"
#include "base/log.hpp"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

namespace keldora::sql {

namespace {

/// SQLite makes its files readable by everyone the umask lets in, and its log and shared memory take the
/// database's mode. So the database is made the owner's alone before SQLite sees it, whatever the umask,
/// and one that an older version left open is closed.
void keep_to_owner(const std::filesystem::path& file)
{
    if (file.empty() || file.native().front() == ':')
        return;
    // Never opened when it is there already: closing a descriptor of a file that another connection in this
    // process has open would let go of that connection's locks.
    if (const auto made = FileDescriptor::open(file, O_RDWR | O_CREAT | O_EXCL, files::owner_only))
        ::fchmod(made->get(), files::owner_only);
    else
        ::chmod(file.c_str(), files::owner_only);
    for (const char* const suffix : {"-wal", "-shm"})
        ::chmod((file.native() + suffix).c_str(), files::owner_only);
}

} // namespace

store::StoreResult<Database> Database::open_with(const std::filesystem::path& file, int flags)
{
    // A file that must already be there is somebody else's copy: neither made nor closed here.
    if ((flags & SQLITE_OPEN_CREATE) != 0)
        keep_to_owner(file);
    sqlite3* connection = nullptr;
    const int code = sqlite3_open_v2(file.c_str(), &connection, flags, nullptr);
    Database database{connection};
    if (code == SQLITE_OK) {
        sqlite3_update_hook(connection, &Database::note_write, database.written_.get());
        sqlite3_set_authorizer(connection, &Database::note_target, database.written_.get());
        sqlite3_wal_hook(connection, &Database::after_commit, database.footing_.get());
        // SQLite says nothing when it falls back to reading a file that it may not write, as it does with
        // one whose log a crash has left behind.
        if (database.is_read_only())
            database.refusal_ =
                store::StoreError{store::StoreError::Kind::read_only, database.file().parent_path().string()};
        return database;
    }
    auto failed = failure(connection);
    // A connection that never opened doesn't know its file.
    if (failed.value().kind == store::StoreError::Kind::read_only)
        failed.value().detail = file.parent_path().string();
    return failed;
}

store::StoreResult<Database> Database::open_unchanging(const std::filesystem::path& file)
{
    std::string uri = "file:";
    for (const char letter : file.native())
        uri += letter == '%' || letter == '?' || letter == '#' ? fmt::format("%{:02X}", static_cast<int>(letter))
                                                               : std::string(1, letter);
    // Nobody can change the file while nobody may write in its folder, so SQLite needs no shared memory beside it.
    return open_with(uri + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
}

store::StoreResult<Database> Database::open(const std::filesystem::path& file)
{
    // File names as URIs let a damaged copy be attached read-only, to save what it still holds.
    return open_with(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI);
}

store::StoreResult<Database> Database::open_existing(const std::filesystem::path& file)
{
    return open_with(file, SQLITE_OPEN_READWRITE);
}

store::StoreResult<> Database::execute(const std::string& script)
{
    const Counts before = counts();
    store::StoreResult<bool> ran = true;
    if (sqlite3_exec(connection_.get(), script.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        ran = failure(connection_.get());
    // A script is not prepared where its tables could be told.
    count_written(script, before);
    TRY(noted(std::move(ran), before));
    return {};
}

void Database::release_memory()
{
    // Freeing less than all, when a statement holds some, changes nothing for the caller.
    static_cast<void>(sqlite3_db_release_memory(connection_.get()));
}

std::int64_t Database::cache_bytes() const
{
    int bytes = 0;
    int highest = 0;
    if (sqlite3_db_status(connection_.get(), SQLITE_DBSTATUS_CACHE_USED, &bytes, &highest, 0) != SQLITE_OK)
        return 0;
    return bytes;
}

bool Database::is_read_only() const
{
    return sqlite3_db_readonly(connection_.get(), "main") == 1;
}

std::filesystem::path Database::file() const
{
    const char* name = sqlite3_db_filename(connection_.get(), "main");
    return name ? name : "";
}

void Database::leave_path_when_closed()
{
    // A log that is kept is neither deleted nor is its shared memory: SQLite would do both by name.
    int keep = 1;
    sqlite3_file_control(connection_.get(), "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
    // Nor is it emptied into a file, which may be another program's now.
    sqlite3_db_config(connection_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

store::StoreResult<bool> Database::noted(store::StoreResult<bool> stepped, Counts before)
{
    using Kind = store::StoreError::Kind;
    if (!stepped && (stepped.error().kind == Kind::full || stepped.error().kind == Kind::read_only))
        refusal_ = stepped.error();
    else if (stepped && counts().changes != before.changes && !is_read_only())
        refusal_.reset();
    return stepped;
}

bool Database::writes_rows(std::string_view text) const
{
    const auto known = prepared_.find(text);
    return known != prepared_.end() && sqlite3_stmt_readonly(known->second.statement.get()) == 0;
}

store::StoreResult<sqlite3_stmt*> Database::prepared(std::string_view text)
{
    if (const auto known = prepared_.find(text); known != prepared_.end())
        return known->second.statement.get();

    std::string key{text};
    Prepared made;
    sqlite3_stmt* statement = nullptr;
    written_->preparing = &made;
    const int code =
        sqlite3_prepare_v3(connection_.get(), key.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    written_->preparing = nullptr;
    if (code != SQLITE_OK)
        return failure(connection_.get());
    made.statement.reset(statement);
    prepared_[std::move(key)] = std::move(made);
    return statement;
}

int Database::note_target(void* written, int action, const char* table, const char* /*column*/, const char* /*schema*/,
                          const char* /*trigger*/)
{
    auto* preparing = static_cast<Written*>(written)->preparing;
    if (!preparing || !table)
        return SQLITE_OK;
    if (action == SQLITE_DELETE)
        preparing->deletes_from.emplace(table);
    if (action == SQLITE_DELETE || action == SQLITE_INSERT || action == SQLITE_UPDATE)
        preparing->writes_to.emplace(table);
    return SQLITE_OK;
}

Database::Counts Database::counts() const
{
    return {sqlite3_total_changes64(connection_.get()), written_->seen};
}

void Database::count_untold(std::string_view text, Counts before)
{
    const auto known = prepared_.find(text);
    if (known == prepared_.end())
        return;
    for (const auto& [table, rows] : written_->rows)
        if (known->second.deletes_from.contains(table))
            return;
    const Counts after = counts();
    written_->seen += std::max<std::int64_t>((after.changes - before.changes) - (after.seen - before.seen), 0);
}

void Database::count_written(std::string_view text, Counts before)
{
    if (counts().changes == before.changes)
        return;
    const auto known = prepared_.find(text);
    for (auto& [table, writes] : written_->writes)
        if (known == prepared_.end() || known->second.writes_to.contains(table))
            ++writes;
}

store::StoreResult<std::optional<ChangeMark>> Database::change_mark()
{
    if (in_transaction())
        return std::nullopt;
    const Counts now = counts();
    return ChangeMark{now.changes, TRY(value<std::int64_t>("PRAGMA data_version")), now.seen};
}

void Database::watch(std::string table)
{
    written_->rows.try_emplace(std::move(table));
}

void Database::count_writes(std::string table)
{
    written_->writes.try_emplace(std::move(table));
}

std::int64_t Database::writes_to(std::string_view table) const
{
    const auto counted = written_->writes.find(table);
    return counted == written_->writes.end() ? 0 : counted->second;
}

std::set<std::int64_t> Database::take_written(std::string_view table)
{
    const auto watched = written_->rows.find(table);
    return watched == written_->rows.end() ? std::set<std::int64_t>{} : std::exchange(watched->second, {});
}

void Database::note_write(void* written, int /*operation*/, const char* schema, const char* table, sqlite3_int64 row)
{
    auto& noted = *static_cast<Written*>(written);
    ++noted.seen;
    if (std::string_view{schema} != "main")
        return;
    if (const auto watched = noted.rows.find(std::string_view{table}); watched != noted.rows.end())
        watched->second.insert(row);
}

bool Database::in_transaction() const
{
    return sqlite3_get_autocommit(connection_.get()) == 0;
}

store::StoreResult<> Database::Transaction::begin()
{
    TRY(database_.run(inner_ ? "SAVEPOINT part" : "BEGIN IMMEDIATE"));
    open_ = true;
    return {};
}

store::StoreResult<> Database::Transaction::commit()
{
    TRY(database_.run(inner_ ? "RELEASE part" : "COMMIT"));
    open_ = false;
    return {};
}

Database::Transaction::~Transaction()
{
    // After some errors, a full disk among them, SQLite has already rolled back by itself.
    if (!open_ || !database_.in_transaction())
        return;
    if (const auto undone = database_.execute(inner_ ? "ROLLBACK TO part; RELEASE part" : "ROLLBACK"); !undone)
        base::log_line("store", std::string{undone.error()});
}

} // namespace keldora::sql
