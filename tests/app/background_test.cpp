/*
 * Tests what the application does without a page asking for it: the rounds of the background loop,
 * the watch on mail folders and the clean-up at quitting. Loop and watch sleep on the manual
 * clock, so a test waits for the sleeper before it moves the time. Changes in folders arrive
 * through GLib's main context, which `change_folder` runs by hand.
 */
#include "app/app_fixture.hpp"
#include "app/background/background_loop.hpp"
#include "base/glib_signal.hpp"

namespace keldora::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

class BackgroundLoop : public AppTest {
protected:
    /// Alone, so that it is the clock's only sleeper.
    void run_first_round()
    {
        app().tasks.start("loop", [this](const std::stop_token& stop) { app::background_loop(app(), stop); });
        clock.await_sleepers(1);
    }

    void run_next_round()
    {
        clock.advance(15min);
        clock.await_sleepers(1);
    }
};

TEST_F(BackgroundLoop, ConvertsAndRenewsAsTheDaysPass)
{
    must(set({{"subscriptions", true}}));
    const auto trial = add_trial("Figma", "2026-12-19");
    const auto subscription = must(app().engine.save_trial(
        {.kind = TrialKind::subscription, .service = "Netflix", .ends_on = day("2026-12-19"), .currency = "EUR"}));

    run_first_round();
    // Drops the states sent by the saves and the first round, so that the next round is judged
    // alone.
    states.take();
    run_next_round();
    // At 10:15 on the 19th the trial's last day is still running, so nothing changes and no state
    // is sent.
    EXPECT_THAT(states.take(), IsEmpty());
    EXPECT_EQ(must(app().engine.trial(trial)).status, Status::active);

    // One minute into the 20th, the day has passed for both records: the trial converts, while the
    // subscription moves on a month, from 19 December to 19 January.
    clock.jump_to(utc("2026-12-20 00:01"));
    run_next_round();
    EXPECT_EQ(states.take().back()["today"], "2026-12-20");
    EXPECT_EQ(must(app().engine.trial(trial)).status, Status::converted);
    EXPECT_EQ(must(app().engine.trial(subscription)).ends_on, day("2027-01-19"));
}

TEST_F(BackgroundLoop, ScansWhatHasNotBeenReadForHalfAnHour)
{
    const auto inbox = add_source("thunderbird");
    // The clock stands still between rounds, so a scan made in this round has exactly the present
    // time, and an earlier one doesn't.
    const auto has_just_been_scanned = [&] {
        const auto state = must(app().engine.ui_state());
        return !state.scanning && state.last_scan_at == clock.utc_now();
    };

    run_first_round();
    ASSERT_TRUE(eventually(has_just_been_scanned));
    // These rounds fall at 10:15 and 10:30. Only the second is half an hour after the first scan,
    // hence two reads in all and not three.
    run_next_round();
    run_next_round();
    ASSERT_TRUE(eventually(has_just_been_scanned));
    EXPECT_THAT(reads.take(), ElementsAre(inbox, inbox));
}

class MailWatching : public AppTest {
protected:
    MailWatching()
    {
        home.write("Mail/V10/MailData/Envelope Index", "old");
        inbox = add_source("apple_mail");
        app().mail_watch.follow_sources();
    }

    /// Returns when the main loop has passed a change on to the watch.
    void change_folder()
    {
        const auto folder = home / "Mail/V10/MailData";
        const glib::Object<GFile> file{g_file_new_for_path(folder.c_str())};
        // A monitor tells of what happens after it was made, so the witness has to be there before
        // the changes.
        const glib::Object<GFileMonitor> witness{g_file_monitor_directory(file.get(), {}, nullptr, nullptr)};
        std::string last_seen;
        const glib::Connection seeing{witness.get(), "changed",
                                      [&](GFileMonitor*, GFile* entry, GFile*, GFileMonitorEvent) {
                                          last_seen = glib::String{g_file_get_basename(entry)}.get();
                                      }};

        // When the witness has seen the second change, every monitor has been told of the first.
        create_directory(folder / std::to_string(++changes));
        create_directory(folder / std::to_string(++changes));
        ASSERT_TRUE(eventually([&] {
            while (g_main_context_iteration(nullptr, false)) {
            }
            return last_seen == std::to_string(changes);
        }));
    }

    SourceId inbox = 0;
    // Counts on through all calls, as making a folder that is already there would be no change.
    int changes = 0;
};

TEST_F(MailWatching, ABurstIsOneScanAfterFourQuietSeconds)
{
    // Changes come at 0, 3, 6, 9 and 12 seconds, and each begins the four quiet seconds anew. At
    // 15 seconds the last is three seconds old, so one more second sets off the scan.
    for (int change = 0; change < 5; ++change) {
        change_folder();
        clock.await_sleepers(1);
        clock.advance(3s);
    }
    EXPECT_THAT(reads.take(), IsEmpty());

    clock.advance(1s);
    ASSERT_TRUE(eventually([&] { return reads.size() > 0; }));
    EXPECT_THAT(reads.take(), ElementsAre(inbox));
}

TEST_F(MailWatching, ABurstThatNeverEndsIsScannedAfterAMinute)
{
    // Twenty changes, from 0 to 57 seconds, bring the clock to a full minute without four quiet
    // seconds anywhere. The next change is then scanned with no more time passing.
    for (auto passed = 0s; passed < 60s; passed += 3s) {
        change_folder();
        clock.await_sleepers(1);
        clock.advance(3s);
    }
    EXPECT_THAT(reads.take(), IsEmpty());

    change_folder();
    EXPECT_TRUE(eventually([&] { return reads.size() > 0; }));
}

TEST_F(MailWatching, FollowsASourceThatWasRemovedAndAddedAgain)
{
    must(app().engine.remove_source(inbox, {}));
    const auto renewed = add_source("apple_mail");
    app().mail_watch.follow_sources();

    change_folder();
    clock.await_sleepers(1);
    clock.advance(4s);
    ASSERT_TRUE(eventually([&] { return reads.size() > 0; }));
    EXPECT_THAT(reads.take(), ElementsAre(renewed));
}

using Quitting = AppTest;

TEST_F(Quitting, RemovesCopiesOfTheMailIndexExceptInTheDemo)
{
    launch({.demo = true});
    const auto copy = home.write("data/mail-index-1/index", "private");
    application->stop();
    EXPECT_TRUE(exists(copy));

    launch();
    // Written again after the launch, so that it is `stop`, and not the start, that has to remove
    // it.
    home.write("data/mail-index-1/index", "private");
    application->stop();
    EXPECT_FALSE(exists(copy));
}

} // namespace
} // namespace keldora::test
