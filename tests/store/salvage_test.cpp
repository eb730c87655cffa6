/*
 * Checks that store::salvage builds a usable database from a damaged one, sets the damaged file
 * aside under another name and counts the records it brought over. The tests save known data
 * through a store, spoil the file's bytes or its rows, run salvage on the path and reopen that
 * same path to compare. A checkpoint before byte damage puts the data in the main file, while the
 * log test copies a database whose newest changes are still in its log. Random damage comes from
 * generators with fixed seeds, so the order in which cases draw from them matters.
 */
#include "base/files.hpp"
#include "base/process.hpp"
#include "store/events.hpp"
#include "store/given.hpp"
#include "store/salvage.hpp"
#include "store/sources.hpp"
#include "store/trials.hpp"
#include "store/values.hpp"
#include "support/builders.hpp"
#include "support/scratch.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <set>
#include <tuple>

namespace keldora::test {
namespace {

// With 600 bytes of notes each, 80 records take at least 48000 bytes, about twelve pages of 4096,
// so damage to a few pages can lose some records and spare others.
constexpr int trial_count = 80;

/// A database of many trials on many pages, and the settings.
struct Saved {
    Saved()
    {
        auto store = must(store::open(file));
        for (int number = 1; number <= trial_count; ++number) {
            auto record = trial(fmt::format("Service {}", number), "2026-12-31");
            record.notes = std::string(600, 'n');
            must(store::save_trial(store, record));
        }
        auto settings = Settings{};
        settings.first_warning_days = 5;
        must(store::save_settings(store, settings));
        // Moves everything from the log into the main file and empties the log. Without it, damage
        // to the main file could miss data that is still in the log.
        must(store.execute("PRAGMA wal_checkpoint(TRUNCATE)"));
    }

    /// Writes `damage` over the file, and gives what it then holds.
    std::string damage(const std::function<void(std::string&)>& how)
    {
        auto content = must(files::read(file));
        how(content);
        must(files::write_atomically(file, content));
        return content;
    }

    // Must stay declared before `file`, which is built from it.
    ScratchFolder folder;
    std::filesystem::path file = folder / "keldora.db";
};

// Inheriting from Saved gives each test its own filled database, already closed when the body
// starts, and lets the body use `file`, `folder` and `damage` directly.
class Salvaging : public testing::Test, protected Saved {};

/// What the folder holds, by name.
std::set<std::string> names_in(const std::filesystem::path& folder)
{
    // A directory is listed in no fixed order; the set sorts the names so that they can be
    // compared as a whole.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator{folder})
        names.insert(entry.path().filename().string());
    return names;
}

TEST_F(Salvaging, KeepsWhatCanBeReadAndTheDamagedFileAsItWas)
{
    // The generator's output is fixed by the standard, so seed 19 spoils the file with the same
    // bytes on each run.
    std::mt19937 random{19};
    const std::pair<std::string_view, std::function<void(std::string&)>> cases[] = {
        {"cut in half", [](std::string& content) { content.resize(content.size() / 2); }},
        {"random bytes in the middle",
         [&](std::string& content) {
             // Spoils 16384 bytes, the length of four pages, from the middle on. The start of the
             // file stays intact, so the schema can still be read.
             for (std::size_t at = content.size() / 2; at < content.size() / 2 + 4 * 4096; ++at)
                 content[at] = static_cast<char>(random());
         }},
    };
    for (const auto& [what, how] : cases) {
        SCOPED_TRACE(what);
        // Salvaging replaces the file, so each case needs a database of its own.
        Saved fresh;
        const auto damaged = fresh.damage(how);
        {
            // Damage in the middle may go unnoticed on opening, so either a failed open or a
            // positive check counts. The block closes this connection before salvage starts.
            auto opened = store::open(fresh.file);
            EXPECT_TRUE(!opened || must(store::is_damaged(*opened)));
        }

        const auto saved = must(store::salvage(fresh.file));
        EXPECT_EQ(saved.damaged, fresh.folder / "keldora.damaged.db");
        EXPECT_TRUE(must(files::read(saved.damaged)) == damaged);

        auto store = must(store::open(fresh.file));
        EXPECT_FALSE(must(store::is_damaged(store)));
        const auto trials = must(store::list_trials(store));
        // The two bounds show that the damage really cost records and that salvage still brought
        // back more than a handful.
        EXPECT_GT(trials.size(), 5U);
        EXPECT_LT(trials.size(), std::size_t{trial_count});
        EXPECT_EQ(saved.records, static_cast<std::int64_t>(trials.size())) << "records, not rows";
        EXPECT_EQ(must(store::load_settings(store)).first_warning_days, 5);
        // Must be 81 even if record 80 is among the lost ones, because counting from the highest
        // surviving id would hand out an old id again.
        EXPECT_EQ(must(store::next_id(store, "trial")), trial_count + 1) << "no id is given twice";
    }
}

TEST_F(Salvaging, LeavesBehindTheRowsOfAKindThatKeldoraDoesNotKnow)
{
    {
        auto store = must(store::open(file));
        const auto id = must(store::list_trials(store)).front().id;
        // Makes two events and two sources, of which one each is garbled below. The one that stays
        // shows that salvage drops the single row and not its whole table.
        for (const auto kind : {EventKind::added, EventKind::edited})
            must(store::insert_event(store, id, kind, utc("2026-12-01 09:00"), Json::object()));
        for (const auto* account : {"ada@example.org", "bob@example.org"})
            must(store::upsert_source(store, SourceKind::imap, "Mail", account, nullptr));
        // The store's own calls take an enum for the kind, so a kind outside it has to be written
        // with plain SQL.
        must(store.run("UPDATE events SET kind = 'garbled' WHERE kind = 'edited'"));
        must(store.run("UPDATE sources SET kind = 'garbled' WHERE account = 'bob@example.org'"));
        must(store.execute("PRAGMA wal_checkpoint(TRUNCATE)"));
    }

    must(store::salvage(file));
    auto store = must(store::open(file));
    const auto events = must(store::list_events(store));
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events.front().kind, EventKind::added);
    const auto sources = must(store::list_sources(store));
    ASSERT_EQ(sources.size(), 1U);
    EXPECT_EQ(sources.front().account, "ada@example.org");
}

TEST_F(Salvaging, AFileThatIsNoDatabaseGivesAnEmptyOneAndIsNeverOverwritten)
{
    // 8192 equal bytes have the length of two pages but no SQLite header, so opening fails at once
    // and there is no row to bring back.
    const auto noise = damage([](std::string& content) { content.assign(8192, 'x'); });
    EXPECT_EQ(error_of(store::open(file)), "Keldora's database is damaged: file is not a database");

    const auto saved = must(store::salvage(file));
    EXPECT_EQ(saved.records, 0);
    EXPECT_TRUE(must(files::read(saved.damaged)) == noise);
    {
        // The block closes the store before the new file is damaged in its turn.
        auto store = must(store::open(file));
        EXPECT_TRUE(must(store::list_trials(store)).empty());
    }

    // A second damage in a row keeps the first damaged file too.
    damage([](std::string& content) { content.assign(8192, 'y'); });
    // The name keldora.damaged.db is taken by the first damaged file, so the second gets a number
    // instead of replacing it.
    EXPECT_EQ(must(store::salvage(file)).damaged, folder / "keldora.damaged-2.db");
    EXPECT_TRUE(must(files::read(folder / "keldora.damaged.db")) == noise);
}

/// 300 records with their history, and the settings: the pages of several trees lie mixed in the file.
struct ManyRecords {
    // The folder is local, so the files are gone once the constructor ends. What remains are the
    // records, the root page number and the file's bytes, from which each case makes its own
    // damaged copy.
    ManyRecords()
    {
        ScratchFolder folder;
        const auto file = folder / "keldora.db";
        auto store = must(store::open(file));
        for (int number = 1; number <= 300; ++number) {
            auto record = trial(fmt::format("Service {}", number), "2026-12-31");
            // Lengths run from 0 to 900 bytes: record 7 has no notes, record 300 has 900 because
            // 300 % 7 is 6.
            record.notes = std::string(static_cast<std::size_t>(number % 7) * 150, 'n');
            must(store::save_with_event(store, record, EventKind::added, utc("2026-12-01 09:00")));
        }
        auto settings = Settings{};
        settings.first_warning_days = 5;
        must(store::save_settings(store, settings));
        must(store.execute("PRAGMA wal_checkpoint(TRUNCATE)"));
        // Later checks look up a record at index id - 1, so this list must be in the order of ids,
        // from 1 to 300 without gaps.
        trials = must(store::list_trials(store));
        // SQLite counts pages from 1, so page n starts at byte (n - 1) * 4096.
        trials_root = static_cast<std::size_t>(
            must(store.value<std::int64_t>("SELECT rootpage FROM sqlite_schema WHERE name = 'trials'")));
        content = must(files::read(file));
    }

    std::vector<Trial> trials;
    std::size_t trials_root = 0;
    std::string content;
};

/// The rows of trials that the `sqlite3` shell's own dump prints of a file.
std::set<std::string> dumped_trials(const std::string& content)
{
    const ScratchFolder folder;
    const auto file = folder.write("copy.db", content);
    // The shell ends with an error on a damaged file, after printing what it could read.
    const auto dumped = process::run({"sqlite3", file.string(), ".dump"}, std::chrono::minutes{1}, {});
    // Fails only if the run itself gave an error; what the shell printed is used whatever its own
    // exit status.
    if (!dumped)
        throw std::runtime_error{dumped.error().message};
    std::set<std::string> rows;
    const std::string_view output = dumped->output;
    for (std::size_t start = 0; start < output.size();) {
        // The last line may have no newline: `find` then gives npos, `min` turns it into the end
        // of the output, and the next start lies past it, which ends the loop.
        const auto end = std::min(output.find('\n', start), output.size());
        if (const auto line = output.substr(start, end - start); line.starts_with("INSERT INTO trials VALUES("))
            rows.emplace(line);
        start = end + 1;
    }
    return rows;
}

TEST(SalvagingDamage, GivesBackAtLeastTheWholeRecordsThatSqlitesDumpReads)
{
    const ManyRecords saved;
    // The dump of the undamaged file is the yardstick. The count of 300 guards against a prefix
    // that matches nothing, since every later comparison would then pass with 0 against 0.
    const auto whole = dumped_trials(saved.content);
    ASSERT_EQ(whole.size(), 300U);

    // Damage as a disk or an interrupted copy does it, at places chosen once and for all.
    std::mt19937 random{2024};
    // Both ends are included. All cases draw from the one generator, so a case added in between
    // changes the damage of those after it.
    const auto place = [&](std::size_t from, std::size_t to) {
        return std::uniform_int_distribution<std::size_t>{from, to}(random);
    };
    struct Case {
        std::string what;
        std::string content;
        bool all_back = false; ///< Every record can still be read.
    };
    std::vector<Case> cases;
    // Cuts at byte 4096 at the earliest, which keeps the first page with the schema, and at size -
    // 1 at the latest, so at least one byte is lost.
    for (int cut = 1; cut <= 3; ++cut)
        cases.push_back({fmt::format("cut {}", cut), saved.content.substr(0, place(4096, saved.content.size() - 1))});
    for (int spoilt = 1; spoilt <= 3; ++spoilt) {
        auto content = saved.content;
        // Runs may fall anywhere, the header included. The latest start is size - 64, so that a
        // run ends at the last byte and never writes past it.
        for (int run = 0; run < 8; ++run)
            std::generate_n(content.begin() + static_cast<std::ptrdiff_t>(place(0, content.size() - 64)), 64,
                            [&] { return static_cast<char>(random()); });
        cases.push_back({fmt::format("8 runs of random bytes, {}", spoilt), content});
    }
    auto header = saved.content;
    // The header is the first 100 bytes. The schema's own tree follows it on the same page and is
    // left intact.
    std::generate_n(header.begin(), 100, [&] { return static_cast<char>(random()); });
    cases.push_back({"a wrong header", header, true});
    // Past its header the root's children and keys are nonsense, and its leaves are reached by no tree.
    auto root = saved.content;
    // For a root on page 4 this keeps bytes 12288 to 12299, the header of an interior page, and
    // spoils 12300 to 16383.
    std::generate_n(root.begin() + static_cast<std::ptrdiff_t>((saved.trials_root - 1) * 4096 + 12), 4096 - 12,
                    [&] { return static_cast<char>(random()); });
    cases.push_back({"the trials' root spoilt", root, true});
    // With the first page goes the schema, and each page's table is told by the shape of its rows.
    auto schema = saved.content;
    std::fill_n(schema.begin(), 4096, '\0');
    cases.push_back({"the first page zeroed", schema, true});

    for (const auto& [what, content, all_back] : cases) {
        SCOPED_TRACE(what);
        const ScratchFolder folder;
        const auto file = folder.write("keldora.db", content);
        const auto salvaged = must(store::salvage(file));

        auto store = must(store::open(file));
        const auto trials = must(store::list_trials(store));
        EXPECT_EQ(salvaged.records, static_cast<std::int64_t>(trials.size()));
        // A row of nonsense can pass for a trial in the dump, so only whole ones count on either side.
        const auto intact = std::ranges::count_if(trials, [&](const Trial& trial) {
            return trial.id >= 1 && trial.id <= 300 && trial == saved.trials.at(static_cast<std::size_t>(trial.id - 1));
        });
        const auto dumped =
            std::ranges::count_if(dumped_trials(content), [&](const auto& row) { return whole.contains(row); });
        // Salvage may find more than the dump but never less. Cuts and random runs may destroy
        // records for good, so an exact number is asked only where `all_back` is set.
        EXPECT_GE(intact, dumped);
        if (all_back) {
            EXPECT_EQ(intact, 300);
            EXPECT_EQ(must(store::list_events(store)).size(), 300U);
            EXPECT_EQ(must(store::load_settings(store)).first_warning_days, 5);
            EXPECT_EQ(must(store::next_id(store, "trial")), 301);
        }
    }
}

TEST(SalvagingReminders, KeepsEachReminderGivenFromEveryPageOfItsTree)
{
    // A table without rowids keeps entries on its interior pages too, not only on its leaves.
    for (const bool schema_lost : {false, true}) {
        SCOPED_TRACE(schema_lost ? "the first page zeroed" : "as found");
        const ScratchFolder folder;
        const auto file = folder / "keldora.db";
        {
            auto store = must(store::open(file));
            const auto id = must(store::save_trial(store, trial("Service", "2026-12-31")));
            std::vector<Given> given;
            given.reserve(1000);
            // Every minute gives another time, so all 1000 entries differ: minute 0 is 00:00 on
            // December 1 and minute 999 is 16:39 on the same day.
            for (int minute = 0; minute < 1000; ++minute)
                given.push_back({.trial = id,
                                 .kind = NoticeKind::first,
                                 .ends_on = day("2026-12-31"),
                                 .at = local(fmt::format("2026-12-{:02} {:02}:{:02}", 1 + minute / 60 / 24,
                                                         minute / 60 % 24, minute % 60))});
            must(store::add_given(store, given));
            must(store.execute("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        if (schema_lost) {
            auto content = must(files::read(file));
            std::fill_n(content.begin(), 4096, '\0');
            must(files::write_atomically(file, content));
        }

        must(store::salvage(file));
        auto store = must(store::open(file));
        // A reader that took entries from the leaves alone would come out below 1000.
        EXPECT_EQ(must(store::list_given(store)).size(), 1000U);
    }
}

TEST_F(Salvaging, TakesTheLatestChangesFromTheLogUpToItsLastWholeCommit)
{
    // The copy of a database and its log that a crash leaves, with changes that only the log holds.
    const auto crashed = folder / "crashed";
    std::filesystem::create_directory(crashed);
    {
        // The files must be copied while this store is open. Closing the last connection would
        // move the log into the database and delete it.
        auto store = must(store::open(file));
        auto first = must(store::get_trial(store, 1));
        for (int number = trial_count + 1; number <= trial_count + 5; ++number)
            must(store::save_trial(store, trial(fmt::format("Service {}", number), "2026-12-31")));
        // Saved after the five new records, so that this change is the last commit in the log and
        // the one lost when its end is spoilt.
        first.service = "Renamed";
        must(store::save_trial(store, first));
        for (const auto* name : {"keldora.db", "keldora.db-wal"})
            std::filesystem::copy_file(folder / name, crashed / name);
    }
    const auto log = must(files::read(crashed / "keldora.db-wal"));

    // The last frame holds the commit that renamed the first record; a frame that breaks the chain of
    // checksums is a torn write, and its commit never happened.
    const std::tuple<std::string_view, std::string, std::string_view> cases[] = {
        {"whole", log, "Renamed"},
        {"cut short", log.substr(0, log.size() - 10), "Service 1"},
        {"torn", log.substr(0, log.size() - 10) + std::string(10, 'x'), "Service 1"},
    };
    for (const auto& [what, written, first_service] : cases) {
        SCOPED_TRACE(what);
        const ScratchFolder copy;
        auto content = must(files::read(crashed / "keldora.db"));
        // Spoils the main file's header, so the database cannot be opened as it is, while its
        // pages and the log still hold the records.
        std::generate_n(content.begin(), 100, [] { return 'x'; });
        const auto damaged = copy.write("keldora.db", content);
        copy.write("keldora.db-wal", written);

        const auto saved = must(store::salvage(damaged));
        EXPECT_TRUE(std::filesystem::exists(saved.damaged.string() + "-wal")) << "the log goes with its file";
        auto store = must(store::open(damaged));
        // 85 in all three cases: the five new records were committed before the rename, so a
        // spoilt last frame costs the new name and no record.
        EXPECT_EQ(saved.records, trial_count + 5);
        EXPECT_EQ(must(store::get_trial(store, 1)).service, first_service);
    }
}

TEST_F(Salvaging, RunsNothingThatACraftedFileHolds)
{
    {
        auto crafted = must(sql::Database::open_existing(file));
        // Each object would leave a trace if salvage used it: the first view yields 20000
        // reminders, the second would push the next trial id past 1000000000, and the trigger
        // inserts into trials when a trial is deleted.
        must(crafted.execute(
            "DROP TABLE given_reminders;"
            "CREATE VIEW given_reminders AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
            "WHERE i < 20000) SELECT 1 AS trial_id, 'first' AS kind, '2026-12-31' AS ends_on, i AS at FROM n;"
            "DROP TABLE last_ids;"
            "CREATE VIEW last_ids AS SELECT 'trial' AS kind, 1000000000 AS id;"
            "CREATE TRIGGER spread AFTER DELETE ON trials BEGIN INSERT INTO trials SELECT * FROM trials; END;"));
    }

    const auto saved = must(store::salvage(file));

    auto store = must(store::open(file));
    EXPECT_EQ(saved.records, trial_count);
    // Reminders come from a real table or not at all, and the next id is 81, following the records
    // and not the view.
    EXPECT_TRUE(must(store::list_given(store)).empty());
    EXPECT_EQ(must(store::next_id(store, "trial")), trial_count + 1);
}

TEST_F(Salvaging, LeavesBehindARecordLargerThanAnyoneWrites)
{
    {
        auto store = must(store::open(file));
        auto huge = trial("Huge", "2026-12-31");
        // 4 MiB of notes in one record, against 600 bytes in each of the others.
        huge.notes = std::string(std::size_t{4} << 20, 'n');
        must(store::save_trial(store, huge));
    }

    const auto saved = must(store::salvage(file));
    EXPECT_EQ(saved.records, trial_count);
    // Each start reads every record, and would read this one too.
    EXPECT_LT(std::filesystem::file_size(file), std::size_t{1} << 20);
}

TEST_F(Salvaging, AStopLeavesTheDamagedFileWhereTheNextStartFindsIt)
{
    const auto damaged = damage([](std::string& content) { std::fill_n(content.begin(), 100, 'x'); });
    std::stop_source stop;
    // Requested before the call, so salvage meets the stop on its way and has to give up.
    stop.request_stop();

    EXPECT_FALSE(store::salvage(file, stop.get_token()));
    EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"keldora.db"}) << "nothing half made";
    EXPECT_TRUE(must(files::read(file)) == damaged);

    // The same path works again without a stop. Only the header was spoilt, so all 80 records
    // return.
    EXPECT_EQ(must(store::salvage(file)).records, trial_count);
}

} // namespace
} // namespace keldora::test
