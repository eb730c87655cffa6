#include "base/files.hpp"
#include "store/trials.hpp"
#include "store/values.hpp"
#include "support/builders.hpp"
#include "support/programs.hpp"
#include "support/scratch.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <tuple>

namespace keldora::test {
namespace {

namespace fs = std::filesystem;

/// A database whose latest change is only in its log, and a backup from before that change.
struct Written {
    Written()
    {
        must(store::save_trial(*store, trial("Figma", "2026-12-31")));
        must(store::write_copy(*store, backup));
        must(store::save_trial(*store, trial("Notion", "2027-01-31")));
    }

    /// The services in the file, as the next start would read them.
    [[nodiscard]] std::string services_at_next_start() const
    {
        auto next = must(store::open(file));
        std::string services = must(next.value<std::string>("PRAGMA integrity_check"));
        for (const Trial& record : must(store::list_trials(next)))
            services += " " + record.service;
        return services;
    }

    ScratchFolder folder;
    fs::path file = folder / "keldora.db";
    fs::path backup = folder / "backup.db";
    std::optional<store::Store> store = must(store::open(file));
};

void put_back_by_rename(const Written& written)
{
    fs::copy_file(written.backup, written.folder / "restoring.db");
    fs::rename(written.folder / "restoring.db", written.file);
}

void put_back_in_place(const Written& written)
{
    fs::copy_file(written.backup, written.file, fs::copy_options::overwrite_existing);
}

TEST(StoreOutside, NamesWhatAnotherProgramDidToItsFiles)
{
    using enum sql::OutsideChange;
    const std::tuple<std::string_view, std::function<void(Written&)>, sql::OutsideChange> cases[] = {
        {"nothing", [](Written&) {}, none},
        {"its times touched",
         [](Written& written) { fs::last_write_time(written.file, fs::file_time_type::clock::now()); }, none},
        {"another connection's change",
         [](Written& written) {
             auto other = must(store::open(written.file));
             must(store::save_trial(other, trial("Canva", "2027-02-28")));
         },
         none},
        {"the log deleted", [](Written& written) { fs::remove(written.file.string() + "-wal"); }, log_gone},
        {"the shared memory deleted", [](Written& written) { fs::remove(written.file.string() + "-shm"); }, log_gone},
        {"a backup renamed over it", put_back_by_rename, replaced},
        {"a backup copied over it", put_back_in_place, rewritten},
        {"the file deleted", [](Written& written) { fs::remove(written.file); }, file_gone},
    };
    for (const auto& [what, act, expected] : cases) {
        Written written;
        act(written);
        EXPECT_EQ(written.store->outside_change(), expected) << what;
    }
}

TEST(StoreOutside, ClosingReplaysNothingOntoABackupPutInItsPlace)
{
    for (const auto put_back : {put_back_by_rename, put_back_in_place}) {
        Written written;
        put_back(written);
        written.store.reset();
        EXPECT_EQ(written.services_at_next_start(), "ok Figma");
    }
}

// Another program that opens the database, writes to it and closes must see a connection still there: if it
// took itself for the last one, it would empty the log into the file and delete it, and every change that the
// store wrote from then on would go to a log that no start finds.
TEST(StoreOutside, AnotherProgramThatClosesLeavesTheLogToTheStore)
{
    Written written;
    must(store::save_settings(*written.store, Settings{}));
    std::ignore = written.store->outside_change();
    run({"sqlite3", "-cmd", ".timeout 9000", written.file,
         "INSERT INTO sources (kind, display_name, account, state) VALUES ('imap', 'Mail', 'alex@example.com', 'ok')"});

    EXPECT_TRUE(fs::exists(written.file.string() + "-wal"));
    EXPECT_EQ(written.store->outside_change(), sql::OutsideChange::none);
    must(store::save_trial(*written.store, trial("Canva", "2027-02-28")));
    written.store.reset();
    EXPECT_EQ(written.services_at_next_start(), "ok Figma Notion Canva");
}

} // namespace
} // namespace keldora::test
