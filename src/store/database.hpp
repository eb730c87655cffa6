#pragma once

#include "store/statement.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <type_traits>
#include <vector>

namespace keldora::sql {

/// Stays the same for as long as what the file holds does, whichever connection writes to it.
struct ChangeMark {
    std::int64_t own = 0;    ///< Rows that this connection has changed, also in transactions rolled back.
    std::int64_t others = 0; ///< Moves when another connection commits.
    std::int64_t seen = 0;   ///< Row changes that this connection was told of, or that no watched table had.

    bool operator==(const ChangeMark&) const = default;

    /// Whether each row of a watched table that changed after `before` was told of, and all by this connection.
    [[nodiscard]] bool all_seen_since(const ChangeMark& before) const
    {
        return others == before.others && own - before.own == seen - before.seen;
    }
};

/// An SQLite connection, for one thread at a time. Statements are prepared once and kept.
class Database {
public:
    [[nodiscard]] static StoreResult<Database> open(const std::filesystem::path& file);
    /// The same for a file that must be there already: a missing one is an error, and stays missing.
    [[nodiscard]] static StoreResult<Database> open_existing(const std::filesystem::path& file);

    /// Runs statements that take no arguments.
    [[nodiscard]] StoreResult<> execute(const std::string& script);

    /// Starts a statement, whose rows the caller steps through. It shares its prepared form with every other run
    /// of the same text, so that text cannot be started again while it lives.
    template <class... Values>
    [[nodiscard]] StoreResult<Statement> query(std::string_view text, const Values&... values)
    {
        Statement statement{TRY(prepared(text))};
        TRY(statement.bind(values...));
        return statement;
    }

    /// Nothing inside a transaction, whose changes may yet be undone.
    [[nodiscard]] StoreResult<std::optional<ChangeMark>> change_mark();

    /// The latest write that the disk or the system refused, until a write that changes rows gets through.
    /// A file that SQLite could open only for reading is refused from the start.
    [[nodiscard]] const std::optional<StoreError>& refusal() const { return refusal_; }
    /// SQLite could open the file for reading alone.
    [[nodiscard]] bool is_read_only() const;
    /// The file's full name; empty in memory.
    [[nodiscard]] std::filesystem::path file() const;
    /// Closing leaves the files at its path alone, as they are another database's once its own have been
    /// replaced there.
    void leave_path_when_closed();

    /// From now on, notes the rowids of the rows of `table` that this connection inserts, updates or deletes.
    void watch(std::string table);
    /// The rowids of `table` noted since the last time, each once.
    [[nodiscard]] std::set<std::int64_t> take_written(std::string_view table);

    /// Runs a statement that gives no rows.
    template <class... Values>
    [[nodiscard]] StoreResult<> run(std::string_view text, const Values&... values)
    {
        auto statement = TRY(query(text, values...));
        const Counts before = counts();
        TRY(noted(statement.step(), before));
        count_untold(text, before);
        return {};
    }

    /// Every row of a statement, each filled in by `read(statement, row)`.
    template <class Row, class... Values>
    [[nodiscard]] StoreResult<std::vector<Row>> rows(StoreResult<> (*read)(const Statement&, Row&),
                                                     std::string_view text, const Values&... values)
    {
        auto statement = TRY(query(text, values...));
        const Counts before = counts();
        // A read that fails says nothing of saving.
        const bool writes = writes_rows(text);
        std::vector<Row> found;
        while (TRY(writes ? noted(statement.step(), before) : statement.step()))
            TRY(read(statement, found.emplace_back()));
        return found;
    }

    /// The first column of every row.
    template <class T, class... Values>
    [[nodiscard]] StoreResult<std::vector<T>> column(std::string_view text, const Values&... values)
    {
        return rows(+[](const Statement& statement, T& value) { return statement.read(value); }, text, values...);
    }

    /// The first column of a row that has to be there.
    template <class T, class... Values>
    [[nodiscard]] StoreResult<T> value(std::string_view text, const Values&... values)
    {
        auto found = TRY(column<T>(text, values...));
        if (found.empty())
            return fail(StoreError{StoreError::Kind::database, "no rows"});
        return std::move(found.front());
    }

    /// Keeps all that `work` writes, or, when it or the commit fails, none of it. `work` returns a
    /// `Result`. Transactions may lie inside one another.
    template <class Work>
    [[nodiscard]] std::invoke_result_t<Work> transaction(Work work)
    {
        Transaction open{*this};
        TRY(open.begin());
        auto outcome = work();
        if (outcome)
            TRY(open.commit());
        return outcome;
    }

private:
    /// Rolls back unless it was committed.
    class Transaction {
    public:
        explicit Transaction(Database& database) : database_{database}, inner_{database.in_transaction()} {}
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        ~Transaction();

        [[nodiscard]] StoreResult<> begin();
        [[nodiscard]] StoreResult<> commit();

    private:
        Database& database_;
        bool inner_;
        bool open_ = false;
    };

    explicit Database(sqlite3* connection) : connection_{connection} {}
    [[nodiscard]] static StoreResult<Database> open_with(const std::filesystem::path& file, int flags);

    [[nodiscard]] StoreResult<sqlite3_stmt*> prepared(std::string_view text);
    [[nodiscard]] bool in_transaction() const;

    struct Counts {
        std::int64_t changes = 0;
        std::int64_t seen = 0;
    };
    [[nodiscard]] Counts counts() const;
    /// SQLite tells of no row of a table without rowids, such as the settings and the reminders given. The
    /// changes that a statement made and was not told of are counted as seen, so that they leave what is kept of
    /// the watched tables as it is, unless the statement deletes from one of those: deleting all of a table's
    /// rows at once is told of by no row either.
    void count_untold(std::string_view text, Counts before);

    /// Keeps a write that the disk or the system refused, and forgets it once rows have been changed since.
    [[nodiscard]] StoreResult<bool> noted(StoreResult<bool> stepped, Counts before);
    /// Whether the prepared statement of `text` may change the file.
    [[nodiscard]] bool writes_rows(std::string_view text) const;

    struct Prepared {
        Handle<sqlite3_stmt, sqlite3_finalize> statement;
        /// By the statement itself or by the triggers that it sets off, as SQLite names them while preparing it.
        std::set<std::string, std::less<>> deletes_from;
    };

    /// Apart from the connection, so that its place stays where SQLite was told it is when a database moves.
    struct Written {
        std::int64_t seen = 0;
        std::map<std::string, std::set<std::int64_t>, std::less<>> rows;
        /// The statement being prepared, if any. SQLite prepares a statement again by itself when the schema
        /// changes, which tells nothing new here.
        Prepared* preparing = nullptr;
    };
    static void note_write(void* written, int operation, const char* schema, const char* table, sqlite3_int64 row);
    /// Told of every statement that SQLite prepares. Set once, since setting it makes SQLite prepare every
    /// statement again.
    static int note_target(void* written, int action, const char* table, const char* column, const char* schema,
                           const char* trigger);

    // Made before the connection and so gone only after it.
    std::unique_ptr<Written> written_ = std::make_unique<Written>();
    Handle<sqlite3, sqlite3_close_v2> connection_;
    std::map<std::string, Prepared, std::less<>> prepared_;
    std::optional<StoreError> refusal_;
};

} // namespace keldora::sql
