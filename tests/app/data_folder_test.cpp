/*
 * Runs the application while its folder or database is deleted, replaced, damaged or closed to
 * writing, and checks what is kept, what the pages are told and that reminders don't come twice.
 * The watch learns of a change either at its look after a minute, for which `let_a_minute_pass`
 * moves the clock, or at once from the system, for which `told` runs the main context. `crash`
 * followed by `launch` shows what had really reached the disk. Tests in a small file system return
 * one text of findings, which is compared outside it.
 */
#include "app/app_fixture.hpp"
#include "app/background/folder_watch.hpp"
#include "assistants/bridge.hpp"
#include "base/files.hpp"
#include "engine/opening.hpp"
#include "store/trials.hpp"
#include "store/values.hpp"
#include "support/small_filesystem.hpp"

#include <fmt/ranges.h>

#include <functional>
#include <tuple>

namespace keldora::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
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

    /// Whether the pages come to say `words` of saving, with no time passing on the clock. The main loop
    /// passes on what the system tells of the folder.
    bool told(std::string_view words)
    {
        // Takes the states as it goes, so a later `sent_trouble` finds just those sent afterwards.
        // `last_said` outlives the call: words told before still count if no newer state has come,
        // and a state without trouble clears them.
        return eventually([&] {
            while (g_main_context_iteration(nullptr, false)) {
            }
            for (const Json& state : states.take())
                last_said = state["saving_trouble"].is_string() ? state["saving_trouble"].get<std::string>() : "";
            return last_said.find(words) != std::string::npos;
        });
    }

    [[nodiscard]] fs::path database() const { return engine::database_file(data_folder); }

    /// The services in the database file, as another process would read them.
    std::vector<std::string> services_on_disk()
    {
        // Opens the file by its path, so it shows what is there now. The running store may still
        // hold a deleted or replaced file open and would not show the difference.
        auto store = must(store::open(database()));
        std::vector<std::string> services;
        for (const Trial& trial : must(store::list_trials(store)))
            services.push_back(trial.service);
        return services;
    }

    std::vector<std::string> services_in_the_running_store()
    {
        std::vector<std::string> services;
        for (const Trial& trial : must(app().engine.all_trials()))
            services.push_back(trial.service);
        return services;
    }

    /// Ends the run as a crash does: the database keeps what only its log and shared memory hold.
    void crash()
    {
        // The files are copied aside while the application still runs, as an orderly quit would
        // change them. Nothing may be saved during the copying, because database, log and shared
        // memory fit together only as they are at one moment.
        const auto kept = [&](const char* suffix) { return database().string() + suffix + ".crash"; };
        std::vector<const char*> there;
        for (const char* suffix : {"", "-wal", "-shm"})
            if (fs::exists(database().string() + suffix)) {
                fs::copy_file(database().string() + suffix, kept(suffix));
                // A file that wasn't there is not put back either, so a database without a log
                // stays one.
                there.push_back(suffix);
            }
        // Closing empties the log into the database and removes it.
        application.reset();
        // Removes what the orderly quit has left, so that nothing but the copies remains. A file
        // that is already gone is no error to `fs::remove`.
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(database().string() + suffix);
        for (const char* suffix : there)
            fs::rename(kept(suffix), database().string() + suffix);
    }

    void crash_with(const std::vector<std::string>& services)
    {
        // Launches again first, as the running application may belong to another folder than the
        // present `data_folder`.
        launch();
        for (const auto& service : services)
            add_trial(service, "2026-12-24");
        crash();
    }

    /// What the latest state sent to the pages says of saving.
    Json sent_trouble()
    {
        const auto sent = states.take();
        // The text for no state at all differs from null, which is what a state says when saving
        // is in order.
        return sent.empty() ? Json("nothing was sent") : sent.back()["saving_trouble"];
    }

    /// An assistant's call, through the bridge.
    std::string ask_as_an_assistant()
    {
        // Leads the bridge to this test's folder, and is undone when the function returns.
        const ScopedVariable chosen{"KELDORA_DATA_DIR", data_folder};
        const auto answer = assistants::forward(program, R"({"tool":"list_trials","with":{},"who":"Claude"})");
        // The first nine characters, `{"done":{`, tell that the call was carried out, whatever
        // trials the answer lists. An error is returned whole, so that a failing test shows it.
        return answer ? answer->substr(0, 9) : answer.error();
    }

    std::string last_said; ///< By `told`.
};

TEST_F(DataFolder, OneDeletedWhileRunningIsMadeAgainWithAllItHeldAndThePagesAreTold)
{
    add_trial("Figma", "2026-12-24");
    add_trial("Notion", "2026-12-28");
    watch();
    states.take();

    fs::remove_all(data_folder);
    // Nothing here runs the main context, unlike in the tests with `told`, so it is the watch's
    // look after a minute that has to find the loss.
    let_a_minute_pass();
    ASSERT_THAT(services_on_disk(), ElementsAre("Figma", "Notion"));
    EXPECT_EQ(sent_trouble(), fmt::format("Keldora's folder {} was deleted while it ran. What it held is saved again "
                                          "in a new one.",
                                          data_folder.string()));
    // The new folder must be as closed to others as one made at the start.
    EXPECT_EQ(fs::status(data_folder).permissions(), fs::perms::owner_all);

    // What changes from now on is saved in the new file too.
    add_trial("Canva", "2027-01-02");
    EXPECT_THAT(services_on_disk(), ElementsAre("Figma", "Notion", "Canva"));
}

TEST_F(DataFolder, OneDeletedIsSavedAgainAtOnceSoThatACrashRightAfterLosesNothing)
{
    // Named as a variable of the environment may name it.
    application.reset();
    // The empty last part adds a slash at the end. Such a path has an empty file name, and its
    // parent is the folder itself, not the one above.
    data_folder = home.path() / "data" / "";
    launch();
    add_trial("Figma", "2026-12-24");
    add_trial("Notion", "2026-12-28");
    watch();

    fs::remove_all(data_folder);
    // No time passes on the clock, so the loss has to be noticed from what the system tells. The
    // crash comes right after, before a minute's look could help.
    ASSERT_TRUE(told("was deleted while it ran")) << last_said;
    crash();
    launch();
    EXPECT_THAT(services_in_the_running_store(), ElementsAre("Figma", "Notion"));
}

TEST_F(DataFolder, AHalfMadeCopyThatACrashLeftIsRemovedAtStart)
{
    // Quits first, so that the files are there when the next start looks.
    application.reset();
    for (const char* name : {"keldora.db.new", "keldora.db.new-journal"})
        home.write(fs::path{"data"} / name, "half of a database");
    launch();
    EXPECT_FALSE(fs::exists(data_folder / "keldora.db.new"));
    EXPECT_FALSE(fs::exists(data_folder / "keldora.db.new-journal"));
}

TEST_F(DataFolder, AssistantsAreLetInAgainOnceTheFolderIsMadeAgain)
{
    must(set({{"assistants", true}}));
    // Asked before the loss as well, so that the later answer shows a way in that was opened
    // again.
    ASSERT_EQ(ask_as_an_assistant(), R"({"done":{)");
    watch();

    fs::remove_all(data_folder);
    ASSERT_TRUE(told("was deleted while it ran")) << last_said;
    // The pages may be told before the assistants are let in, so this waits rather than asking
    // once.
    EXPECT_TRUE(eventually([&] { return ask_as_an_assistant() == R"({"done":{)"; }));
}

TEST_F(DataFolder, AssistantsReachAFolderWhosePathNoSocketAddressCouldHold)
{
    application.reset();
    // On Linux a Unix socket's address has room for 108 bytes of path, and this one folder name
    // takes 120.
    data_folder = home / std::string(120, 'l') / "data";
    launch();
    must(set({{"assistants", true}}));
    EXPECT_EQ(ask_as_an_assistant(), R"({"done":{)");
}

TEST_F(DataFolder, ALogDeletedWhileRunningIsSavedAgainAtOnceWithTheRemindersGiven)
{
    const auto figma = add_trial("Figma", "2026-12-24");
    add_trial("Notion", "2026-12-28");
    must(app().engine.reminders_given(
        std::vector<Given>{{figma, NoticeKind::first, day("2026-12-24"), local("2026-12-21 09:00")}}));
    watch();

    // The database file itself stays, but without its log it lacks whatever had been saved to the
    // log alone.
    fs::remove(database().string() + "-wal");
    ASSERT_TRUE(told("was deleted while it ran")) << last_said;
    EXPECT_EQ(last_said,
              fmt::format("The log of Keldora's database in {} was deleted while it ran. What it held is saved "
                          "there again.",
                          data_folder.string()));
    // Saved after the repair and before the crash, so it shows that later changes last too.
    add_trial("Canva", "2027-01-02");
    crash();
    launch();
    EXPECT_THAT(services_in_the_running_store(), ElementsAre("Figma", "Notion", "Canva"));
    EXPECT_EQ(must(app().engine.given_reminders()).size(), 1U);
}

TEST_F(DataFolder, ABackupPutBackIsUsedWholeFromThenOnAndWhatItReplacedIsKeptWhereItCanBe)
{
    const std::tuple<std::string_view, std::function<void(const fs::path&, const fs::path&)>, std::string_view> ways[] =
        {
            {"renamed over it",
             [](const fs::path& backup, const fs::path& database) {
                 // Copied beside the database first, so that the rename is one step within a
                 // single folder. The old file loses its name but not its content, and the running
                 // store still has it open, which is why it can be kept.
                 fs::copy_file(backup, database.parent_path() / "restoring.db");
                 fs::rename(database.parent_path() / "restoring.db", database);
             },
             "is kept in {}/keldora.replaced.db"},
            {"copied over it",
             [](const fs::path& backup, const fs::path& database) {
                 // Writes into the very file that the running store has open, so the old content
                 // is gone and there is nothing left to keep.
                 fs::copy_file(backup, database, fs::copy_options::overwrite_existing);
             },
             "could not be kept, as the file itself was written over"},
        };
    for (const auto& [way, put_back, kept] : ways) {
        SCOPED_TRACE(way);
        application.reset();
        // Each way has a folder of its own, named after it, which the checks after the loop go
        // back to.
        data_folder = home / way;
        launch();
        const auto figma = add_trial("Figma", "2026-12-24");
        const auto backup = home / "backup.db";
        fs::remove(backup);
        {
            // A second connection makes the backup and is closed with this block, before the file
            // is put in place.
            auto other = must(store::open(database()));
            must(store::write_copy(other, backup));
        }
        // Saved after the backup, so its absence later shows that the backup is in use and not
        // what was held before.
        add_trial("Notion", "2026-12-28");
        // Given after the backup was made, the reminder must not come again from the backup.
        must(app().engine.reminders_given(
            std::vector<Given>{{figma, NoticeKind::first, day("2026-12-24"), local("2026-12-21 09:00")}}));
        watch();

        put_back(backup, database());
        ASSERT_TRUE(told("was replaced while it ran")) << last_said;
        // `kept` is formatted by itself first, as one of the two texts has a place for the folder
        // and the other has none. It needs `fmt::runtime` because it isn't a constant at compile
        // time.
        EXPECT_EQ(last_said, fmt::format("Keldora's database in {} was replaced while it ran, and Keldora now uses the "
                                         "one that was put there. What it held until then {}.",
                                         data_folder.string(), fmt::format(fmt::runtime(kept), data_folder.string())));
        add_trial("Canva", "2027-01-02");
        EXPECT_THAT(services_on_disk(), ElementsAre("Figma", "Canva"));

        crash();
        launch();
        EXPECT_THAT(services_in_the_running_store(), ElementsAre("Figma", "Canva"));
        // The backup knows nothing of this reminder, so the running application has to carry it
        // over.
        EXPECT_EQ(must(app().engine.given_reminders()).size(), 1U);
        auto again = must(store::open(database()));
        // A log of the old database applied to the new file would mix the pages of two databases,
        // which this check can find.
        EXPECT_EQ(must(again.value<std::string>("PRAGMA integrity_check")), "ok");
    }
    auto before = must(store::open(home / "renamed over it" / "keldora.replaced.db"));
    EXPECT_EQ(must(before.value<std::string>("PRAGMA integrity_check")), "ok");
    // Figma and Notion, as the old database held them just before it was replaced.
    EXPECT_EQ(must(store::list_trials(before)).size(), 2U);
    EXPECT_FALSE(fs::exists(home / "copied over it" / "keldora.replaced.db"));
}

TEST_F(DataFolder, AFileThatIsNoDatabasePutInItsPlaceIsSetAsideAndNothingIsLost)
{
    add_trial("Figma", "2026-12-24");
    watch();

    // The rename takes the name from the real database, while the running store still has the
    // content and can save it again.
    fs::rename(home.write("elsewhere.db", "not a database"), database());
    ASSERT_TRUE(told("can't use")) << last_said;
    EXPECT_EQ(last_said, fmt::format("Keldora's database in {0} was replaced while it ran by a file that it can't use "
                                     "(file is not a database). Keldora goes on with what it held, and has set that "
                                     "file aside as {0}/keldora.damaged.db.",
                                     data_folder.string()));
    add_trial("Notion", "2026-12-28");
    crash();
    launch();
    EXPECT_THAT(services_in_the_running_store(), ElementsAre("Figma", "Notion"));
    EXPECT_EQ(must(files::read(data_folder / "keldora.damaged.db")), "not a database");
}

TEST_F(DataFolder, OneThatCantBeWrittenAfterACrashIsSaidUntilItCanAndLosesNothing)
{
    const auto said = in_small_filesystem(1024 * 1024, [this](const fs::path& disk) {
        data_folder = disk / "data";
        // The crash leaves the log beside the database, so the next launch has to read both on a
        // disk that it may not write to.
        crash_with({"Figma", "Notion"});
        make_read_only(disk);
        launch();
        // `states` listens once the launch is done, so a new state is asked for to learn of the
        // trouble.
        app().refresh();
        const auto read_only = json::write(sent_trouble());
        const auto records = must(app().engine.all_trials()).size();

        make_writable(disk);
        // No watch runs in this test, so the look at the folder is called directly.
        must(app().engine.follow_folder());
        const auto writable = json::write(sent_trouble());
        add_trial("Canva", "2027-01-02");
        return fmt::format("{}|{} records; {}; then {}; {}", disk.string(), records, read_only, writable,
                           fmt::join(services_on_disk(), " "));
    });
    // The message names the folder, whose place is known only inside the file system, so the text
    // brings it along before the "|".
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
        // Saved before `crash_with`, whose own launch reads it back from the folder.
        must(set({{"island", false}}));
        // Figma charges on the 24th, so it reminds on the 21st and the 23rd at nine.
        crash_with({"Figma"});
        make_read_only(disk);
        launch();
        start();
        settle();
        std::vector<std::string> shown;
        // The first moment is when the reminder is due. At the others, a minute, six hours and a
        // day later, it could come again if the application forgot it; all lie before the second
        // one on the 23rd.
        for (const auto* moment : {"2026-12-21 09:00", "2026-12-21 09:01", "2026-12-21 15:00", "2026-12-22 10:00"}) {
            clock.jump_to(utc(moment));
            settle();
            for (const auto& title : notifications.shown.take())
                shown.push_back(fmt::format("{}: {}", moment, title.substr(0, title.find(" |"))));
        }
        return fmt::format("{}; {}", fmt::join(shown, ", "), json::write(sent_trouble()));
    });
    // The semicolon right after the first title is the check that it came once, as a second one
    // would follow after a comma.
    EXPECT_THAT(said,
                testing::StartsWith("2026-12-21 09:00: Figma charges €9.99 on Thursday; \"Keldora may not write"));
}

TEST_F(DataFolder, OneThatCantBeWrittenStartsWithWhatItCanReadAndRemindsOnceAcrossStarts)
{
    // After a crash the log is still there to be read; after a quit the database stands alone.
    // Both must open on a disk that takes no writes.
    for (const bool after_a_crash : {true, false}) {
        const auto said = in_small_filesystem(1024 * 1024, [&](const fs::path& disk) {
            data_folder = disk / "data";
            launch();
            must(set({{"island", false}}));
            // Figma charges on the 24th, so it reminds on the 21st and the 23rd at nine.
            add_trial("Figma", "2026-12-24");
            if (after_a_crash)
                crash();
            else
                application.reset();
            make_read_only(disk);

            std::vector<std::string> shown;
            for (const auto* moment :
                 {"2026-12-21 09:00", "2026-12-21 09:30", "2026-12-21 15:00", "2026-12-22 10:00"}) {
                // The clock moves before the launch, so each round is a fresh start at its moment.
                // What was given must therefore be remembered beyond the application's end, though
                // the folder can't be written.
                clock.jump_to(utc(moment));
                launch();
                start();
                settle();
                for (const auto& title : notifications.shown.take())
                    shown.push_back(fmt::format("{}: {}", moment, title.substr(0, title.find(" |"))));
                application.reset();
            }
            return fmt::format("{}; {}", fmt::join(shown, ", "), json::write(sent_trouble()));
        });
        EXPECT_THAT(said, testing::StartsWith("2026-12-21 09:00: Figma charges €9.99 on Thursday; \"Keldora may not "
                                              "write in its folder"))
            << (after_a_crash ? "after a crash" : "after a quit");
    }
}

TEST_F(DataFolder, ValuesEditedByHandBeyondWhatSettingsOffersTakeTheirDefaultsAndAreSaidOnce)
{
    add_trial("Figma", "2026-12-24");
    // Quits before the edit, so that the next start reads the edited values.
    application.reset();
    {
        auto edited = must(store::open(database()));
        // 200 has the right form, unlike the 256 that `save_settings` refuses, so it can be read,
        // but Settings doesn't offer it. `island` holds a permitted value and is kept.
        must(store::put_value(edited, "settings", R"({"first_warning_days":200,"island":false})"));
    }

    launch();
    start();
    settle();
    EXPECT_EQ(sent_trouble(),
              "Some of Keldora's settings held what Settings doesn't offer, and are back to their "
              "defaults: the first warning 3 days ahead, not 200. Change them in Settings if you like.");
    EXPECT_EQ(app().engine.settings().first_warning_days, 3);
    // Three days before the 24th. With 200 days the warning would have been due long ago.
    clock.jump_to(utc("2026-12-21 09:00"));
    settle();
    EXPECT_THAT(notifications.shown.take(), ElementsAre(testing::StartsWith("Figma charges €9.99 on Thursday")));

    application.reset();
    launch();
    // Has a state sent, so that the null below means no trouble and not that nothing came. The
    // first start has said it, and the second must not repeat it.
    app().refresh();
    EXPECT_EQ(sent_trouble(), Json());
}

} // namespace
} // namespace keldora::test
