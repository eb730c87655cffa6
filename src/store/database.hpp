#pragma once

#include "base/files.hpp"
#include "store/statement.hpp"

#include <array>
#include <cstdint>
#include <ctime>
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

/// What someone other than its connection has done to the files at a database's path.
enum class OutsideChange {
    none,
    file_gone, ///< No file is there any more.
    log_gone,  ///< Its log or its shared memory has gone, and with it what only they hold once the process ends.
    replaced,  ///< Another file has been put in its place.
    rewritten, ///< Another program has written over the file itself, under the log that was written for it.
};

/// An SQLite connection, for one thread at a time. Statements are prepared once and kept.
class Database {
public:
    Database(Database&&) noexcept = default;
    /// Closes the connection that it had before the descriptors that keep its locks.
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    /// Replays nothing of its log onto a file that another program has put at its path, or written over.
    ~Database();

    [[nodiscard]] static store::StoreResult<Database> open(const std::filesystem::path& file);
    /// The same for a file that must be there already: a missing one is an error, and stays missing.
    [[nodiscard]] static store::StoreResult<Database> open_existing(const std::filesystem::path& file);
    /// For reading a file that nobody can change while it is open, such as one in a folder that may not be written.
    [[nodiscard]] static store::StoreResult<Database> open_unchanging(const std::filesystem::path& file);

    /// Runs statements that take no arguments.
    [[nodiscard]] store::StoreResult<> execute(const std::string& script);

    /// Starts a statement, whose rows the caller steps through. It shares its prepared form with every other run
    /// of the same text, so that text cannot be started again while it lives.
    template <class... Values>
    [[nodiscard]] store::StoreResult<Statement> query(std::string_view text, const Values&... values)
    {
        Statement statement{TRY(prepared(text))};
        TRY(statement.bind(values...));
        return statement;
    }

    /// Nothing inside a transaction, whose changes may yet be undone.
    [[nodiscard]] store::StoreResult<std::optional<ChangeMark>> change_mark();

    /// The latest write that the disk or the system refused, until a write that changes rows gets through.
    /// A file that SQLite could open only for reading is refused from the start.
    [[nodiscard]] const std::optional<store::StoreError>& refusal() const { return refusal_; }
    /// SQLite could open the file for reading alone.
    [[nodiscard]] bool is_read_only() const;
    /// The file's full name; empty in memory.
    [[nodiscard]] std::filesystem::path file() const;
    /// Frees what SQLite keeps of the file's pages to read them again faster. Pages in use by a statement stay.
    void release_memory();
    /// What SQLite holds now of the file's pages, in bytes.
    [[nodiscard]] std::int64_t cache_bytes() const;
    /// Closing leaves the files at its path alone, and writes nothing: they are another database's once its own
    /// have been replaced there.
    void leave_path_when_closed();

    /// From now on, notices what other programs do to the files at its path, taking them as they are now for its
    /// own. Its checkpoints, which alone write to the file, leave it as it knows it.
    void watch_path();
    [[nodiscard]] OutsideChange outside_change() const;
    /// Copies the file at its path, as it is now, without letting go of what SQLite holds of it.
    [[nodiscard]] IoResult<> copy_file(const std::filesystem::path& to) const;
    /// Deletes the log and shared memory at its path while they are still its own, so that no database put there
    /// takes them for its own.
    void remove_own_companions() const;

    /// From now on, notes the rowids of the rows of `table` that this connection inserts, updates or deletes.
    void watch(std::string table);
    /// The rowids of `table` noted since the last time, each once.
    [[nodiscard]] std::set<std::int64_t> take_written(std::string_view table);
    /// From now on, counts the statements that change rows of `table`, which may be one that SQLite tells of no
    /// row of, such as a table without rowids.
    void count_writes(std::string table);
    /// The statements that changed rows of a counted `table`, ever, with every script that changed any. When it is
    /// the same as at an earlier mark and the mark now has seen all since that one (`ChangeMark::all_seen_since`),
    /// nothing in the table has changed.
    [[nodiscard]] std::int64_t writes_to(std::string_view table) const;

    /// Runs a statement that gives no rows.
    template <class... Values>
    [[nodiscard]] store::StoreResult<> run(std::string_view text, const Values&... values)
    {
        auto statement = TRY(query(text, values...));
        const Counts before = counts();
        auto stepped = noted(statement.step(), before);
        // Also when it failed part of the way.
        count_written(text, before);
        TRY(std::move(stepped));
        count_untold(text, before);
        return {};
    }

    /// Every row of a statement, each filled in by `read(statement, row)`.
    template <class Row, class... Values>
    [[nodiscard]] store::StoreResult<std::vector<Row>> rows(store::StoreResult<> (*read)(const Statement&, Row&),
                                                            std::string_view text, const Values&... values)
    {
        auto statement = TRY(query(text, values...));
        const Counts before = counts();
        // A read that fails says nothing of saving.
        const bool writes = writes_rows(text);
        std::vector<Row> found;
        auto read_all = [&]() -> store::StoreResult<> {
            while (TRY(writes ? noted(statement.step(), before) : statement.step()))
                TRY(read(statement, found.emplace_back()));
            return {};
        };
        auto all = read_all();
        // Also when it failed part of the way.
        if (writes)
            count_written(text, before);
        TRY(std::move(all));
        return found;
    }

    /// The first column of every row.
    template <class T, class... Values>
    [[nodiscard]] store::StoreResult<std::vector<T>> column(std::string_view text, const Values&... values)
    {
        return rows(+[](const Statement& statement, T& value) { return statement.read(value); }, text, values...);
    }

    /// The first column of a row that has to be there.
    template <class T, class... Values>
    [[nodiscard]] store::StoreResult<T> value(std::string_view text, const Values&... values)
    {
        auto found = TRY(column<T>(text, values...));
        if (found.empty())
            return fail(store::StoreError{store::StoreError::Kind::database, "no rows"});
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

        [[nodiscard]] store::StoreResult<> begin();
        [[nodiscard]] store::StoreResult<> commit();

    private:
        Database& database_;
        bool inner_;
        bool open_ = false;
    };

    explicit Database(sqlite3* connection) : connection_{connection} {}
    [[nodiscard]] static store::StoreResult<Database> open_with(const std::filesystem::path& file, int flags);

    [[nodiscard]] store::StoreResult<sqlite3_stmt*> prepared(std::string_view text);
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
    /// Counts a statement that changed rows of the counted tables that it writes to.
    void count_written(std::string_view text, Counts before);

    /// Keeps a write that the disk or the system refused, and forgets it once rows have been changed since.
    [[nodiscard]] store::StoreResult<bool> noted(store::StoreResult<bool> stepped, Counts before);
    /// Whether the prepared statement of `text` may change the file.
    [[nodiscard]] bool writes_rows(std::string_view text) const;

    struct Prepared {
        Handle<sqlite3_stmt, sqlite3_finalize> statement;
        /// By the statement itself or by the triggers that it sets off, as SQLite names them while preparing it.
        std::set<std::string, std::less<>> deletes_from;
        /// Likewise, the tables that it inserts into, updates or deletes from.
        std::set<std::string, std::less<>> writes_to;
    };

    /// Apart from the connection, so that its place stays where SQLite was told it is when a database moves.
    struct Written {
        std::int64_t seen = 0;
        std::map<std::string, std::set<std::int64_t>, std::less<>> rows;
        /// The statements that changed rows of each counted table.
        std::map<std::string, std::int64_t, std::less<>> writes;
        /// The statement being prepared, if any. SQLite prepares a statement again by itself when the schema
        /// changes, which tells nothing new here.
        Prepared* preparing = nullptr;
    };
    static void note_write(void* written, int operation, const char* schema, const char* table, sqlite3_int64 row);
    /// Told of every statement that SQLite prepares. Set once, since setting it makes SQLite prepare every
    /// statement again.
    static int note_target(void* written, int action, const char* table, const char* column, const char* schema,
                           const char* trigger);

public:
    /// What the shared memory says of the log, by which a checkpoint is known.
    struct LogMarks {
        std::array<char, 8> salt{};
        std::uint32_t frames = 0;
        std::uint32_t copied = 0; ///< Frames that a checkpoint has copied into the file.
    };

private:
    /// A file as its last writer left it.
    struct Contents {
        std::uintmax_t size = 0;
        timespec modified{};
        std::uint64_t digest = 0;
        LogMarks log;
    };

    /// The files at its path, as they were when the connection took them for its own.
    struct Footing {
        std::filesystem::path file; ///< Empty until watched.
        std::optional<files::FileId> database;
        std::optional<files::FileId> log;
        std::optional<files::FileId> shared;
        Contents written;
        bool rewritten = false; ///< Once seen, for good.
        /// The file and its shared memory are read only through these, which close after the connection.
        /// Closing any descriptor of a file lets go of every lock that the process holds on it, SQLite's
        /// too, and another program would then take itself for the last one there, empty the log into the
        /// file and delete it, and with it every change that this connection writes from then on.
        FileDescriptor own_file;
        FileDescriptor own_shared;

        [[nodiscard]] OutsideChange look();
        [[nodiscard]] bool is_rewritten();
        /// After this connection's checkpoint.
        void take_as_written();
    };
    /// In place of SQLite's own checkpoints after a commit, which would write into a file rewritten meanwhile.
    static int after_commit(void* footing, sqlite3* connection, const char* schema, int frames);

    // Made before the connection and so gone only after it.
    std::unique_ptr<Written> written_ = std::make_unique<Written>();
    std::unique_ptr<Footing> footing_ = std::make_unique<Footing>();
    Handle<sqlite3, sqlite3_close_v2> connection_;
    std::map<std::string, Prepared, std::less<>> prepared_;
    std::optional<store::StoreError> refusal_;
};

} // namespace keldora::sql
