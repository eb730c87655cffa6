#include "app/app_fixture.hpp"
#include "app/background/folder_watch.hpp"
#include "engine/opening.hpp"
#include "store/trials.hpp"
#include "support/small_filesystem.hpp"

#include <fmt/ranges.h>

namespace keldora::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class DataFolder : public AppTest {
protected:
    /// Alone, so that it is the clock's only sleeper.
    void watch()
    {
        app().tasks.start("folder", [this](const std::stop_token& stop) { app::watch_folder(app(), stop); });
        clock.await_sleepers(1);
    }

    /// Returns once the watch has looked, and sleeps again.
    void let_a_minute_pass()
    {
        clock.advance(1min);
        clock.await_sleepers(1);
    }

    /// The services in the database file, as another process would read them.
    std::vector<std::string> services_on_disk()
    {
        auto store = must(store::open(engine::database_file(data_folder)));
        std::vector<std::string> services;
        for (const Trial& trial : must(store::list_trials(store)))
            services.push_back(trial.service);
        return services;
    }

    /// The database as Keldora leaves it when it is killed: the latest changes only in its log.
    void crash_with(const std::vector<std::string>& services)
    {
        launch();
        for (const auto& service : services)
            add_trial(service, "2026-12-24");
        const auto database = engine::database_file(data_folder);
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::copy_file(database.string() + suffix, database.string() + suffix + ".crash");
        // Closing empties the log into the database and removes it.
        application.reset();
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::rename(database.string() + suffix + ".crash", database.string() + suffix);
    }

    /// What the latest state sent to the pages says of saving.
    Json sent_trouble()
    {
        const auto sent = states.take();
        return sent.empty() ? Json("nothing was sent") : sent.back()["saving_trouble"];
    }
};

TEST_F(DataFolder, OneDeletedWhileRunningIsMadeAgainWithAllItHeldAndThePagesAreTold)
{
    add_trial("Figma", "2026-12-24");
    add_trial("Notion", "2026-12-28");
    watch();
    states.take();

    fs::remove_all(data_folder);
    let_a_minute_pass();
    ASSERT_THAT(services_on_disk(), testing::ElementsAre("Figma", "Notion"));
    EXPECT_EQ(sent_trouble(), fmt::format("Keldora's folder {} was deleted while it ran. What it held is saved again "
                                          "in a new one.",
                                          data_folder.string()));
    EXPECT_EQ(fs::status(data_folder).permissions(), fs::perms::owner_all);

    // What changes from now on is saved in the new file too.
    add_trial("Canva", "2027-01-02");
    EXPECT_THAT(services_on_disk(), testing::ElementsAre("Figma", "Notion", "Canva"));
}

TEST_F(DataFolder, OneThatCantBeWrittenAfterACrashIsSaidUntilItCanAndLosesNothing)
{
    const auto said = in_small_filesystem(1024 * 1024, [this](const fs::path& disk) {
        data_folder = disk / "data";
        crash_with({"Figma", "Notion"});
        make_read_only(disk);
        launch();
        app().refresh();
        const auto read_only = json::write(sent_trouble());
        const auto records = must(app().engine.all_trials()).size();

        make_writable(disk);
        must(app().engine.follow_folder());
        const auto writable = json::write(sent_trouble());
        add_trial("Canva", "2027-01-02");
        return fmt::format("{}|{} records; {}; then {}; {}", disk.string(), records, read_only, writable,
                           fmt::join(services_on_disk(), " "));
    });
    const auto disk = said.substr(0, said.find('|'));
    EXPECT_EQ(said.substr(said.find('|') + 1),
              fmt::format(R"(2 records; "Keldora may not write in its folder {}/data. Allow it, then try again."; )"
                          "then null; Figma Notion Canva",
                          disk));
}

TEST_F(DataFolder, AReminderThatCantBeNotedAsGivenComesOnceInTheRun)
{
    const auto said = in_small_filesystem(1024 * 1024, [this](const fs::path& disk) {
        data_folder = disk / "data";
        launch();
        must(set({{"island", false}}));
        // Figma charges on the 24th, so it reminds on the 21st and the 23rd at nine.
        crash_with({"Figma"});
        make_read_only(disk);
        launch();
        start();
        settle();
        std::vector<std::string> shown;
        for (const auto* moment : {"2026-12-21 09:00", "2026-12-21 09:01", "2026-12-21 15:00", "2026-12-22 10:00"}) {
            clock.jump_to(utc(moment));
            settle();
            for (const auto& title : notifications.shown.take())
                shown.push_back(fmt::format("{}: {}", moment, title.substr(0, title.find(" |"))));
        }
        return fmt::format("{}; {}", fmt::join(shown, ", "), json::write(sent_trouble()));
    });
    EXPECT_THAT(said,
                testing::StartsWith("2026-12-21 09:00: Figma charges €9.99 on Thursday; \"Keldora may not write"));
}

} // namespace
} // namespace keldora::test
