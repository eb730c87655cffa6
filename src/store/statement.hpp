#pragma once

#include "base/calendar.hpp"
#include "base/handle.hpp"
#include "base/json_fwd.hpp"
#include "base/names.hpp"
#include "store/error.hpp"

#include <sqlite3.h>

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>

namespace keldora::sql {

/// The connection's last error as a failure to return.
[[nodiscard]] tl::unexpected<store::StoreError> failure(sqlite3* connection);

/// One run of a prepared statement: its arguments go in, and its rows come out as the types of our
/// records. SQLite would turn any column into any type; here a value that does not fit is an error.
class Statement {
public:
    explicit Statement(sqlite3_stmt* prepared) : run_{prepared} {}

    /// Sets ?1, ?2 and so on.
    template <class... Values>
    [[nodiscard]] store::StoreResult<> bind(const Values&... values)
    {
        [[maybe_unused]] int position = 0;
        if (((put(++position, values) == SQLITE_OK) && ...))
            return {};
        return failure(sqlite3_db_handle(run_.get()));
    }

    /// The same for values whose number is known only when running, each of a type that `bind` takes.
    template <class Value>
    [[nodiscard]] store::StoreResult<> bind_each(std::span<const Value> values)
    {
        int position = 0;
        for (const auto& value : values)
            if (put(++position, value) != SQLITE_OK)
                return failure(sqlite3_db_handle(run_.get()));
        return {};
    }

    /// Moves to the next row; false when there is none.
    [[nodiscard]] store::StoreResult<bool> step();

    /// Reads the current row's columns, from the first on.
    template <class... Fields>
    [[nodiscard]] store::StoreResult<> read(Fields&... fields) const
    {
        int column = -1;
        Result<> outcome;
        std::ignore = ((outcome = get(++column, fields)) && ...);
        if (outcome)
            return {};
        return misfit(column, outcome.error());
    }

private:
    int put(int position, std::nullopt_t);
    int put(int position, std::int64_t value);
    int put(int position, double value);
    int put(int position, std::string_view value);
    int put(int position, Day value);
    int put(int position, TimeOfDay value);
    int put(int position, LocalMoment value);
    int put(int position, UtcMoment value);
    int put(int position, std::integral auto value) { return put(position, static_cast<std::int64_t>(value)); }
    int put(int position, NamedEnum auto value) { return put(position, name_of(value)); }

    template <class T>
    int put(int position, const std::optional<T>& value)
    {
        return value ? put(position, *value) : put(position, std::nullopt);
    }

    template <class... Alternatives>
    int put(int position, const std::variant<Alternatives...>& value)
    {
        return std::visit([&](const auto& held) { return put(position, held); }, value);
    }

    Result<> get(int column, std::int64_t& field) const;
    Result<> get(int column, std::uint8_t& field) const;
    Result<> get(int column, double& field) const;
    Result<> get(int column, std::string& field) const;
    Result<> get(int column, Day& field) const;
    Result<> get(int column, TimeOfDay& field) const;
    Result<> get(int column, LocalMoment& field) const;
    Result<> get(int column, UtcMoment& field) const;
    Result<> get(int column, Json& field) const;

    template <NamedEnum E>
    Result<> get(int column, E& field) const
    {
        field = TRY(from_name<E>(TRY(text(column))));
        return {};
    }

    template <class T>
    Result<> get(int column, std::optional<T>& field) const
    {
        field.reset();
        return type(column) == SQLITE_NULL ? Result<>{} : get(column, field.emplace());
    }

    [[nodiscard]] int type(int column) const;
    [[nodiscard]] Result<std::string_view> text(int column) const;
    [[nodiscard]] tl::unexpected<store::StoreError> misfit(int column, std::string_view why) const;

    Handle<sqlite3_stmt, sqlite3_reset> run_;
};

} // namespace keldora::sql
