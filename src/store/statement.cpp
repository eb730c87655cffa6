/*
 * Carries typed values into a prepared SQLite statement and its rows back out. The templates
 * `bind` and `read` choose a `put` or `get` overload for each value by its type. A `put` gives a
 * SQLite code, which `bind` turns into an error through `failure`; a `get` gives a reason, to
 * which `misfit` adds the column. Arguments must be bound before the first `step`, and columns
 * read only after a `step` that gave true.
 */
#include "store/statement.hpp"

#include "base/iso_time.hpp"
#include "base/json.hpp"
#include "base/text.hpp"

#include <cerrno>
#include <filesystem>
#include <utility>

namespace keldora::sql {

namespace {

/// SQLite's words for these ("disk I/O error", "unable to open database file") say nothing that the user could act on.
store::StoreError::Kind cause_of(int code, int system_error)
{
    // The system's error is only the latest one's, which a logical error leaves as it was.
    if (code != SQLITE_IOERR && code != SQLITE_CANTOPEN)
        system_error = 0;
    // Tested first, so that a full disk is named even when SQLite reports it as SQLITE_IOERR or
    // SQLITE_CANTOPEN.
    if (code == SQLITE_FULL || system_error == ENOSPC || system_error == EDQUOT)
        return store::StoreError::Kind::full;
    if (code == SQLITE_READONLY || code == SQLITE_CANTOPEN || code == SQLITE_PERM || system_error == EROFS ||
        system_error == EACCES || system_error == EPERM)
        return store::StoreError::Kind::read_only;
    if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
        return store::StoreError::Kind::damaged;
    return store::StoreError::Kind::database;
}

// Empty when there is no connection or no file behind it, as with an in-memory database.
std::string folder_of(sqlite3* connection)
{
    const char* file = connection ? sqlite3_db_filename(connection, "main") : nullptr;
    return file && *file ? std::filesystem::path{file}.parent_path().string() : std::string{};
}

} // namespace

tl::unexpected<store::StoreError> failure(sqlite3* connection)
{
    // The low byte of an extended code is its primary code, which `cause_of` compares:
    // SQLITE_IOERR_WRITE, 778, becomes 10, SQLITE_IOERR. For `read_only` the error carries the
    // folder in place of SQLite's message.
    const auto kind = cause_of(sqlite3_extended_errcode(connection) & 0xff, sqlite3_system_errno(connection));
    return fail(store::StoreError{kind, kind == store::StoreError::Kind::read_only
                                            ? folder_of(connection)
                                            : std::string{sqlite3_errmsg(connection)}});
}

store::StoreResult<bool> Statement::step()
{
    const int code = sqlite3_step(run_.get());
    if (code != SQLITE_ROW && code != SQLITE_DONE)
        return failure(sqlite3_db_handle(run_.get()));
    return code == SQLITE_ROW;
}

int Statement::put(int position, std::nullopt_t)
{
    return sqlite3_bind_null(run_.get(), position);
}

int Statement::put(int position, std::int64_t value)
{
    return sqlite3_bind_int64(run_.get(), position, value);
}

int Statement::put(int position, double value)
{
    return sqlite3_bind_double(run_.get(), position, value);
}

int Statement::put(int position, std::string_view value)
{
    // Repaired on the way in, so that one stray byte never costs the reading of a whole table.
    const auto valid = text::valid_utf8(value);
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which it needs because `valid` is gone before
    // the statement runs.
    return sqlite3_bind_text64(run_.get(), position, valid.data(), valid.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

int Statement::put(int position, Day value)
{
    return put(position, iso::format(value));
}

int Statement::put(int position, TimeOfDay value)
{
    return put(position, iso::format(value));
}

int Statement::put(int position, LocalMoment value)
{
    return put(position, iso::format(value, ' '));
}

int Statement::put(int position, UtcMoment value)
{
    return put(position, iso::format(utc_wall_clock(value), ' ') + "+00:00");
}

Result<> Statement::get(int column, std::int64_t& field) const
{
    if (type(column) != SQLITE_INTEGER)
        return fail("not an integer");
    field = sqlite3_column_int64(run_.get(), column);
    return {};
}

Result<> Statement::get(int column, std::uint8_t& field) const
{
    // Read wide first, so that 256 is refused rather than cut down to 0.
    std::int64_t wide = 0;
    TRY(get(column, wide));
    if (!std::in_range<std::uint8_t>(wide))
        return fail("{} is out of range", wide);
    field = static_cast<std::uint8_t>(wide);
    return {};
}

Result<> Statement::get(int column, double& field) const
{
    // An integer is taken too, since SQLite may hold a whole number such as 5 as one.
    if (type(column) != SQLITE_FLOAT && type(column) != SQLITE_INTEGER)
        return fail("not a number");
    field = sqlite3_column_double(run_.get(), column);
    return {};
}

Result<> Statement::get(int column, std::string& field) const
{
    field = text::valid_utf8(TRY(text(column)));
    return {};
}

Result<> Statement::get(int column, Day& field) const
{
    field = TRY(iso::parse_day(TRY(text(column))));
    return {};
}

Result<> Statement::get(int column, TimeOfDay& field) const
{
    field = TRY(iso::parse_time(TRY(text(column))));
    return {};
}

Result<> Statement::get(int column, LocalMoment& field) const
{
    field = TRY(iso::parse_local(TRY(text(column))));
    return {};
}

Result<> Statement::get(int column, UtcMoment& field) const
{
    // Two stored forms are read: an integer counts Unix seconds, and text is parsed as a UTC time.
    // A null or a float ends in the error from `text`.
    if (type(column) != SQLITE_INTEGER)
        field = TRY(iso::parse_utc(TRY(text(column))));
    else if (const auto instant = from_unix_seconds(sqlite3_column_int64(run_.get(), column)))
        field = *instant;
    else
        return fail("input is out of range");
    return {};
}

Result<> Statement::get(int column, Json& field) const
{
    field = TRY(json::parse_stored(TRY(text(column))));
    return {};
}

int Statement::type(int column) const
{
    return sqlite3_column_type(run_.get(), column);
}

Result<std::string_view> Statement::text(int column) const
{
    // Checked before the bytes are asked for, as sqlite3_column_text would convert a number to
    // text and hide the misfit.
    if (type(column) != SQLITE_TEXT)
        return fail("not text");
    const auto* const bytes = reinterpret_cast<const char*>(sqlite3_column_text(run_.get(), column));
    // The view points into SQLite's own memory, which the next `step` or a reset invalidates, so
    // each `get` parses or copies it at once.
    return std::string_view{bytes, static_cast<std::size_t>(sqlite3_column_bytes(run_.get(), column))};
}

// Columns count from 0 here, while bound positions count from 1: a number in the third column,
// `state`, gives "column 2 (state): not text".
tl::unexpected<store::StoreError> Statement::misfit(int column, std::string_view why) const
{
    const auto* const name = sqlite3_column_name(run_.get(), column);
    return fail(
        store::StoreError{store::StoreError::Kind::database, fmt::format("column {} ({}): {}", column, name, why)});
}

} // namespace keldora::sql
