#include "store/database.hpp"

#include "base/log.hpp"

namespace keldora::sql {

StoreResult<Database> Database::open(const std::filesystem::path& file)
{
    sqlite3* connection = nullptr;
    const int code = sqlite3_open_v2(file.c_str(), &connection,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr);
    Database database{connection};
    if (code == SQLITE_OK)
        return database;
    auto failed = failure(connection);
    // A connection that never opened doesn't know its file.
    if (failed.value().kind == StoreError::Kind::read_only)
        failed.value().detail = file.parent_path().string();
    return failed;
}

StoreResult<> Database::execute(const std::string& script)
{
    if (sqlite3_exec(connection_.get(), script.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return failure(connection_.get());
    return {};
}

StoreResult<sqlite3_stmt*> Database::prepared(std::string_view text)
{
    if (const auto known = prepared_.find(text); known != prepared_.end())
        return known->second.get();

    std::string key{text};
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(connection_.get(), key.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
        SQLITE_OK)
        return failure(connection_.get());
    prepared_[std::move(key)].reset(statement);
    return statement;
}

bool Database::in_transaction() const
{
    return sqlite3_get_autocommit(connection_.get()) == 0;
}

StoreResult<> Database::Transaction::begin()
{
    TRY(database_.run(inner_ ? "SAVEPOINT part" : "BEGIN IMMEDIATE"));
    open_ = true;
    return {};
}

StoreResult<> Database::Transaction::commit()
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
        log_line("store", std::string{undone.error()});
}

} // namespace keldora::sql
