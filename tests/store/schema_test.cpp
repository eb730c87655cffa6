/*
 * Checks the database's structure: what a new store contains, who may read its files, how version
 * 1 data is brought to version 6, and what happens when that fails or the version is unknown. The
 * Schema fixture writes a version 1 file through sql::Database, which leaves the version alone,
 * and the tests then let store::open migrate or refuse it. The last two tests use sql::Database by
 * itself.
 */
#include "base/files.hpp"
#include "store/embedded.hpp"
#include "store/sources.hpp"
#include "store/trials.hpp"
#include "support/builders.hpp"
#include "support/scratch.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

namespace keldora::test {
namespace {

class Schema : public testing::Test {
protected:
    Schema()
    {
        // The ids 12 and 3 leave gaps below them, so a counter that started from nothing or from
        // the number of rows would be noticed. The two times name the same instant, once in UTC
        // and once with an offset.
        change(std::string{store::embedded::v1_tables()} + R"(
            INSERT INTO trials (id, service, source, billing_period, status, ends_on, created_at, updated_at)
            VALUES (12, 'Figma', 'Gmail', 'monthly', 'active', '2026-12-31', '2026-12-01 09:00:00+00:00',
                    '2026-12-01T10:00:00+01:00');
            INSERT INTO sources (id, kind, display_name, state) VALUES (3, 'gmail', 'Gmail', 'connected');
            PRAGMA user_version = 1;)");
    }

    // Opens a connection for this one script and closes it again, so none is left open when a test
    // calls store::open.
    void change(const std::string& script) { must(must(sql::Database::open(file)).execute(script)); }
    std::int64_t number(std::string_view query)
    {
        return must(must(sql::Database::open(file)).value<std::int64_t>(query));
    }

    ScratchFolder folder;
    std::filesystem::path file = folder / "keldora.db";
};

TEST(NewStore, HasEveryTableIndexAndTriggerAndCountsIdsFromNothing)
{
    const ScratchFolder folder;
    auto store = must(store::open(folder / "keldora.db"));
    // Names that begin with sqlite_ belong to SQLite itself and are left out.
    EXPECT_EQ(must(store.column<std::string>("SELECT type || ' ' || name FROM sqlite_schema "
                                             "WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name")),
              (std::vector<std::string>{"index events_trial", "index trials_category", "index trials_status",
                                        "table events", "table given_reminders", "table last_ids", "table settings",
                                        "table sources", "table trials", "trigger source_ids", "trigger trial_ids"}));
    EXPECT_EQ(must(store.column<std::string>("SELECT kind || ' ' || id FROM last_ids ORDER BY kind")),
              (std::vector<std::string>{"source 0", "trial 0"}));
    EXPECT_EQ(must(store.value<std::int64_t>("PRAGMA user_version")), 6);
}

TEST(NewStore, ItsFilesAreTheOwnersAloneWhateverTheUmask)
{
    const ScratchFolder folder;
    const auto file = folder / "keldora.db";
    // Has to run while a store is open, since the log and the shared memory file go away when the
    // last connection closes.
    const auto modes = [&] {
        std::map<std::string, std::filesystem::perms> found;
        for (const auto& entry : std::filesystem::directory_iterator{folder.path()})
            found[entry.path().filename()] = entry.status().permissions();
        return found;
    };
    const auto owner_only = std::filesystem::perms{0600};
    const std::map<std::string, std::filesystem::perms> closed{
        {"keldora.db", owner_only}, {"keldora.db-shm", owner_only}, {"keldora.db-wal", owner_only}};

    // A umask of 0 takes no permission away, so the modes found are those the store asked for. It
    // applies to the whole process and is put back at the end.
    const auto usual = ::umask(0);
    auto store = must(store::open(file));
    must(store::save_trial(store, trial("Figma", "2026-12-31")));
    EXPECT_EQ(modes(), closed);

    // As an older version left them, open to everyone.
    for (const auto* name : {"keldora.db", "keldora.db-wal", "keldora.db-shm"})
        std::filesystem::permissions(folder / name, std::filesystem::perms{0666});
    // Opening must also tighten files that already exist, here while the first store still has
    // them open.
    const auto again = must(store::open(file));
    EXPECT_EQ(modes(), closed);
    ::umask(usual);
}

TEST_F(Schema, TheFirstVersionMigratesWithItsRows)
{
    auto store = must(store::open(file));

    auto expected = trial("Figma", "2026-12-31");
    expected.id = 12;
    expected.source = "Gmail";
    EXPECT_EQ(must(store::list_trials(store)), std::vector{expected});
    // The new ids follow the migrated rows: 13 after 12, and 4 after 3 for the source.
    EXPECT_EQ(must(store::save_trial(store, trial("Next", "2027-01-01"))), 13);
    EXPECT_EQ(must(store::upsert_source(store, SourceKind::imap, "IMAP", "me@example.org", Json::object())), 4);
    EXPECT_EQ(number("PRAGMA user_version"), 6);
}

TEST_F(Schema, ANewerOneIsRefusedUntouched)
{
    // 7 is one above the current version, and a negative number is refused in the same way.
    for (const int version : {7, -1}) {
        change(fmt::format("PRAGMA user_version = {}", version));
        const auto before = must(files::read(file));
        EXPECT_EQ(error_of(store::open(file)),
                  "This data was made by a newer version of Keldora. Please update the app.");
        EXPECT_TRUE(must(files::read(file)) == before);
    }
}

TEST_F(Schema, AMigrationThatFailsMidwayLeavesNoTraceAndIsTriedAgain)
{
    // A table with this name makes the migration fail when it comes to create its own.
    change("CREATE TABLE last_ids (in_the_way)");
    EXPECT_EQ(error_of(store::open(file)), "Keldora's database had a problem: table last_ids already exists");
    EXPECT_EQ(number("PRAGMA user_version"), 1);
    // There is one row per column, so 0 means that the column which the migration adds is absent
    // again, just as the version is still 1.
    EXPECT_EQ(number("SELECT count(*) FROM pragma_table_info('trials') WHERE name = 'warned_for'"), 0);

    change("DROP TABLE last_ids");
    auto store = must(store::open(file));
    EXPECT_EQ(must(store::get_trial(store, 12)).service, "Figma");
}

TEST_F(Schema, AFileThatIsNoDatabaseIsAnError)
{
    EXPECT_EQ(error_of(store::open(folder.write("notes.txt", std::string(4096, 'x')))),
              "Keldora's database is damaged: file is not a database");
}

TEST(Database, OpensAFileThatMustBeThereWithoutMakingIt)
{
    const ScratchFolder folder;
    EXPECT_FALSE(sql::Database::open_existing(folder / "gone.db"));
    EXPECT_FALSE(std::filesystem::exists(folder / "gone.db"));
    // SQLite takes a file of zero bytes for an empty database, so only a missing file is an error.
    EXPECT_TRUE(sql::Database::open_existing(folder.write("empty.db", "")));
}

TEST(Database, AChangeOfAWatchedTableIsSeenThoughSqliteTellsOfNoRow)
{
    auto database = must(sql::Database::open(":memory:"));
    must(database.execute("CREATE TABLE watched (x); CREATE TABLE pairs (k PRIMARY KEY, v) WITHOUT ROWID;"));
    database.watch("watched");
    for (int row = 0; row < 3; ++row)
        must(database.run("INSERT INTO watched VALUES (?1)", row));
    const auto before = must(database.change_mark()).value();

    // A change to a table that is not watched must not count as something missed.
    must(database.run("INSERT INTO pairs VALUES ('a', 1) ON CONFLICT(k) DO UPDATE SET v = 2"));
    EXPECT_TRUE(must(database.change_mark())->all_seen_since(before));
    // A whole table emptied at once is told of by no row.
    must(database.run("DELETE FROM watched"));
    // SQLite empties a table without visiting its rows when a DELETE has no WHERE, so its update
    // hook stays silent. The mark has to reveal that a change went by unseen.
    EXPECT_FALSE(must(database.change_mark())->all_seen_since(before));
}

} // namespace
} // namespace keldora::test
