/*
 * Moves a test clock past the moments at which reminders fall due and checks what reaches the
 * notification server and the island, and how often. The base fixture adds one trial and the
 * helpers that jump, restart and collect; two fixtures on top of it switch the island off or on.
 * Most tests jump the clock, let the loops settle and then take what was shown, which empties the
 * record, so each expectation covers only what came since the one before. A restart keeps the data
 * folder, so whatever was shown earlier has to be known from there.
 */
#include "app/app_fixture.hpp"

#include "app/reminders/pace.hpp"
#include "base/files.hpp"

namespace keldora::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

/// Figma charges on Thursday 31 December, so it reminds on the 28th and the 30th at nine.
class Reminding : public AppTest {
protected:
    // The settings go in before the start, so that the first pass already works under them.
    // settle() then lets that pass finish before a test moves the clock.
    void start_with(const Json& settings)
    {
        must(set(settings));
        start();
        settle();
    }

    // The old application is gone before the clock jumps, so it can't react to the new moment
    // itself. The new one reads the same data folder. Nothing settles here, so a test that changes
    // something right after it has to call settle() first.
    void restart_at(std::string_view moment)
    {
        application.reset();
        clock.jump_to(utc(moment));
        launch();
        start();
    }

    /// What has been shown once the loops have had every chance to show more.
    std::vector<std::string> shown_at(std::string_view moment)
    {
        clock.jump_to(utc(moment));
        settle();
        return notifications.shown.take();
    }

    /// Likewise, but the first must come with nothing to prompt it.
    std::vector<std::string> shown_unprompted_at(std::string_view moment)
    {
        // The wait stands before shown_at and its settle(), so that the move of the clock alone
        // has to bring the first reminder. shown_at then jumps to the same moment again and
        // collects whatever follows. If nothing comes, the wait fails and the list is empty.
        clock.jump_to(utc(moment));
        EXPECT_TRUE(eventually([&] { return notifications.shown.size() > 0; }));
        return shown_at(moment);
    }

    // The flag changes before the listener is called, so that whoever the call wakes finds the new
    // state. Tests that set the flag directly leave the application to find out by itself.
    void set_server(bool running)
    {
        notifications.running = running;
        notifications.listener.came_or_went();
    }

    std::vector<TrialId> on_island() { return application->island.payload().due; }

    // Added while the fixture is constructed, so it is there before a derived constructor calls
    // start_with. Its id is 1, which the notice ids "1:first" and "1:final" below rely on.
    TrialId figma = add_trial("Figma", "2026-12-31");
    const std::filesystem::path request_file = data_folder / "pending-reminders.json";
};

// With the island off there is no head start to leave to it, so notifications are due at nine
// itself and not a minute later.
class Notified : public Reminding {
protected:
    Notified() { start_with({{"island", false}}); }
};

// The words follow the day on which a reminder is shown, not the one for which it was planned:
// three days ahead it names the weekday, the day before it says tomorrow, and on the day itself
// today.
constexpr auto first = "Figma charges €9.99 on Thursday | Cancel now and you keep the trial until then. []";
constexpr auto last = "Figma charges €9.99 tomorrow | Cancel now and you keep the trial until then. []";
constexpr auto on_the_day = "Figma charges €9.99 today | If you don't want to pay, cancel right away. []";

TEST_F(Notified, OnTimeAndOnce)
{
    EXPECT_THAT(shown_at("2026-12-28 08:59:59"), IsEmpty());
    EXPECT_THAT(shown_unprompted_at("2026-12-28 09:00"), ElementsAre(first));
    EXPECT_THAT(shown_unprompted_at("2026-12-30 09:00"), ElementsAre(last));

    // Twenty seconds after the last reminder a new process starts, which can know of it only from
    // the data folder and must not repeat it.
    restart_at("2026-12-30 09:00:20");
    EXPECT_THAT(shown_at("2026-12-30 09:00:20"), IsEmpty());
    EXPECT_THAT(shown_at("2026-12-31 12:00"), IsEmpty());
    EXPECT_THAT(on_island(), IsEmpty());
}

// The clock jumps straight to the 31st, past both nine o'clocks. The reminder of the 30th replaces
// that of the 28th, and it says "today" where it would have said "tomorrow" a day earlier.
TEST_F(Notified, AfterASuspendOfTheNewestOnlyInThatDaysWords)
{
    EXPECT_THAT(shown_unprompted_at("2026-12-31 11:00"), ElementsAre(on_the_day));
    EXPECT_THAT(shown_at("2026-12-31 11:30"), IsEmpty());
}

TEST_F(Notified, AtTheNextStart)
{
    using std::filesystem::perms;
    // The file is for its owner alone, mode 0600. The unqualified status() is found through its
    // path argument, as are remove(), copy() and rename() further down.
    EXPECT_EQ(status(request_file).permissions(), perms::owner_read | perms::owner_write);

    // Both reminders passed before this start, and only the later one is still shown. The second
    // start, a minute on, has to find it already done.
    restart_at("2026-12-30 15:00");
    EXPECT_THAT(shown_unprompted_at("2026-12-30 15:00"), ElementsAre(last));
    restart_at("2026-12-30 15:01");
    settle();
    EXPECT_THAT(shown_at("2026-12-30 15:30"), IsEmpty());
}

// The reminder of the 28th has to outlast a missing server and a restart. The server belongs to
// the fixture, so it is still away after restart_at. Both trials end on the same day, so they come
// as one notification.
TEST_F(Notified, WhenTheServerIsBackAlsoOfWhatWasAddedMeanwhile)
{
    set_server(false);
    add_trial("Notion", "2026-12-31");
    settle();
    EXPECT_EQ(app().engine.notification_state(), engine::Permission::unavailable);
    EXPECT_THAT(shown_at("2026-12-28 09:00"), IsEmpty());
    restart_at("2026-12-28 17:00");
    settle();

    set_server(true);
    EXPECT_THAT(shown_unprompted_at("2026-12-28 17:00"),
                ElementsAre("2 trials end on Thursday | Figma €9.99, Notion €9.99"));
    EXPECT_EQ(app().engine.notification_state(), engine::Permission::allowed);
}

TEST_F(Notified, ANewPermissionReachesThePagesWithoutAnotherPass)
{
    set_server(false);
    settle();
    ASSERT_EQ(states.take().back()["notifications"], "unavailable");

    // The server's return wakes the loop, and the pass that finds it there tells the pages as well. Each pass asks
    // for the server once, so by the time the pages hear of it, it has been asked for once.
    const int before = notifications.times_asked;
    set_server(true);
    // Set once, by the first state that says "allowed", so that passes after it don't add to the
    // count.
    std::optional<int> asked_when_told;
    EXPECT_TRUE(eventually([&] {
        clock.shorten_pauses(std::chrono::milliseconds{400});
        for (const Json& state : states.take())
            if (state["notifications"] == "allowed" && !asked_when_told)
                asked_when_told = notifications.times_asked - before;
        return asked_when_told.has_value();
    }));
    EXPECT_EQ(asked_when_told, 1);
}

TEST_F(Notified, AMinuteAfterTheServerRefused)
{
    // The listener isn't called, here or when the flag is set back, so nothing announces the
    // server's return. The notifier has to try again of its own accord: refused at 09:00, shown at
    // 09:01.
    notifications.running = false;
    clock.jump_to(utc("2026-12-28 09:00"));
    ASSERT_TRUE(eventually([&] { return notifications.refusals > 0; }));
    notifications.running = true;
    EXPECT_THAT(shown_unprompted_at("2026-12-28 09:01"), ElementsAre(first));
}

// By noon on the 30th only Figma is left to remind of. Kept has changed its status, Ended was over
// on the 29th, and Renewed has moved on by its yearly period, from 2026-12-29 to 2027-12-29.
TEST_F(Notified, NotOfWhatNoLongerRunsOrHasCharged)
{
    must(set({{"subscriptions", true}}));
    const auto kept = add_trial("Kept", "2026-12-31");
    add_trial("Ended", "2026-12-29");
    const auto renewed = must(app().engine.save_trial({.kind = TrialKind::subscription,
                                                       .service = "Renewed",
                                                       .ends_on = day("2026-12-29"),
                                                       .currency = "EUR",
                                                       .billing_period = BillingPeriod::yearly}));
    settle();

    set_server(false);
    EXPECT_THAT(shown_at("2026-12-28 12:00"), IsEmpty());
    must(app().engine.set_status(kept, Status::kept));
    // Launched but not started, so that the calendar is brought up to date before any loop can
    // hand over a reminder for a day that has passed.
    launch();
    clock.jump_to(utc("2026-12-30 12:00"));
    must(app().engine.follow_calendar());
    ASSERT_EQ(must(app().engine.trial(renewed)).ends_on, day("2027-12-29"));

    set_server(true);
    start();
    EXPECT_THAT(shown_at("2026-12-30 12:00"), ElementsAre(last));
}

TEST_F(Notified, OfTheLastWarningEvenWhenTheRequestsAreDamaged)
{
    application.reset();
    // The text breaks off inside a string, so it doesn't parse, and the reminder has to be found
    // again without it.
    home.write("data/pending-reminders.json", R"([{"id":"1:fi)");
    restart_at("2026-12-30 15:00");
    EXPECT_THAT(shown_unprompted_at("2026-12-30 15:00"), ElementsAre(last));
}

TEST_F(Notified, OnceWhateverBecomesOfTheFileWhileStopped)
{
    // Each trial's first reminder passes while Keldora is stopped, and the file is then damaged, lost, or stale:
    // it parses, but knows nothing of the reminder. Each case makes the file from what it held before the record,
    // or loses it.
    using Damage = std::function<std::optional<std::string>(const std::string& before)>;
    // Makes a damage that ignores the former content and leaves the given text. A damage that
    // returns nullopt stands for a lost file.
    const auto written = [](std::string_view text) { return Damage{[=](const auto&) { return std::string{text}; }}; };
    const std::pair<std::string_view, Damage> damages[] = {
        {"Asana", written("[{\"id\": 7, \"at\": []}]")},
        {"Basecamp", written("[{\"id\":\"1:fi")},
        {"Canva", written("")},
        {"Dropbox", [](const auto&) { return std::nullopt; }},
        {"Evernote", written("[]")},
        // As a crash before its rewrite or a restored backup leaves it.
        {"Freshbooks", [](const std::string& before) { return before; }},
        {"Gusto",
         written(
             R"([{"id":"9:final","at":"2026-12-20T09:00:00","charges":[{"trial":9,"day":"2026-12-21","kind":"final"}]}])")},
    };
    must(app().engine.set_status(figma, Status::cancelled));
    // Each case has a day of its own. Asana's is the 21st: its trial ends on the 24th, so its
    // first reminder fell at nine that morning, three days ahead, and the restart at noon finds it
    // overdue.
    int day_of_month = 21;
    for (const auto& [service, damage] : damages) {
        // Read before the case's trial is added, so for Freshbooks this is a sound file that lacks
        // its reminder.
        const auto before = must(files::read(request_file));
        const auto id = add_trial(std::string{service}, fmt::format("2026-12-{}", day_of_month + 3));
        settle();
        // The application goes first, so that it can't write the file again over the damage.
        const auto damaged = [&] {
            application.reset();
            if (const auto content = damage(before))
                home.write("data/pending-reminders.json", *content);
            else
                remove(request_file);
        };
        damaged();
        restart_at(fmt::format("2026-12-{} 12:00", day_of_month));
        EXPECT_THAT(shown_unprompted_at(fmt::format("2026-12-{} 12:00", day_of_month)),
                    ElementsAre(StartsWith(service)));
        // The same damage once more, now after the reminder was shown. The file can't tell the
        // next start about it, so the silence at 12:30 has to rest on something else that was
        // stored.
        damaged();
        restart_at(fmt::format("2026-12-{} 12:30", day_of_month));
        EXPECT_THAT(shown_at(fmt::format("2026-12-{} 12:30", day_of_month)), IsEmpty()) << service;
        // Otherwise this trial's last reminder, two days later, would turn up among those of a
        // later case.
        must(app().engine.set_status(id, Status::cancelled));
        day_of_month += 1;
    }
}

TEST_F(Notified, OnceWhenTheZoneMovesEastWhileStoppedAndTheFileIsLost)
{
    const ScopedVariable at_home{"TZ", "UTC0"};
    clock.move_to(Zone::system);
    // The last hand-over is at seven; in the new zone nine in the morning was two hours before it.
    EXPECT_THAT(shown_at("2026-12-28 07:00"), IsEmpty());
    application.reset();
    remove(request_file);
    // POSIX counts offsets westward, so -5 is a zone five hours east of UTC. The application is
    // stopped before the change and meets the new zone only at its next start.
    const ScopedVariable far_east{"TZ", "<+05>-5"};
    restart_at("2026-12-28 10:00");
    EXPECT_THAT(shown_unprompted_at("2026-12-28 10:00"), ElementsAre(first));

    application.reset();
    home.write("data/pending-reminders.json", "[{");
    restart_at("2026-12-28 10:30");
    EXPECT_THAT(shown_at("2026-12-28 10:30"), IsEmpty());
}

// The trial itself records that it was warned of, so losing the requests must not bring the last
// warning back.
TEST_F(Notified, NotAgainWhenTheFileIsLostAfterTheLastWarning)
{
    ASSERT_THAT(shown_unprompted_at("2026-12-30 09:00"), ElementsAre(last));
    application.reset();
    remove(request_file);
    restart_at("2026-12-30 15:00");
    EXPECT_THAT(shown_at("2026-12-30 15:00"), IsEmpty());
}

// At 08:00 nine o'clock lies ahead again, so the reminder could be planned anew, and at 09:30 it
// has passed for the second time. Having been shown once has to outweigh both.
TEST_F(Notified, OnceWhenTheClockGoesBackAndForth)
{
    ASSERT_THAT(shown_unprompted_at("2026-12-28 09:00"), ElementsAre(first));
    EXPECT_THAT(shown_at("2026-12-28 08:00"), IsEmpty());
    EXPECT_THAT(shown_at("2026-12-28 09:30"), IsEmpty());
}

TEST_F(Notified, ACrashAtTheHandOverRepeatsAtMostTheOneBeingHandedOver)
{
    add_trial("Notion", "2026-12-30");
    settle();
    application.reset();

    // A copy of the data at the moment the server takes the second one, as a crash would leave it.
    const auto crashed = home / "crashed";
    // Notion ends on the 30th, so its reminder was due before Figma's and is handed over first.
    // The copy is made while the server takes the second, when Notion's is on record and Figma's
    // isn't yet. Only Figma's may therefore come again from the copy.
    int taken = 0;
    notifications.on_shown = [&] {
        if (++taken == 2)
            copy(data_folder, crashed);
    };
    restart_at("2026-12-28 12:00");
    ASSERT_THAT(shown_unprompted_at("2026-12-28 12:00"), ElementsAre(StartsWith("Notion"), StartsWith("Figma")));

    application.reset();
    // The hook refers to locals of this test and has done its work.
    notifications.on_shown = {};
    remove_all(data_folder);
    rename(crashed, data_folder);
    restart_at("2026-12-28 12:00");
    EXPECT_THAT(shown_unprompted_at("2026-12-28 12:00"), ElementsAre(StartsWith("Figma")));
}

TEST_F(Notified, EvenWhenTheDiskRefusesTheirFileWhichIsNoRefusalByTheDesktop)
{
    remove(request_file);
    // A folder with something in it stands at the file's path, so the requests can neither be
    // written there nor be renamed into place.
    create_directories(request_file / "in the way");
    add_trial("Notion", "2026-12-24");
    settle();
    EXPECT_FALSE(app().engine.reminders_failed());
    EXPECT_THAT(shown_at("2026-12-21 09:00"), ElementsAre(StartsWith("Notion charges")));

    // Only a server that refuses them is reported as one.
    notifications.running = false;
    // Notion's last reminder, for the day before the 24th. This time the server is what fails, and
    // that has to show in reminders_failed().
    EXPECT_THAT(shown_at("2026-12-23 09:00"), IsEmpty());
    app().changed.notify();
    EXPECT_TRUE(eventually([&] {
        clock.shorten_pauses(400ms);
        return app().engine.reminders_failed();
    }));
}

TEST_F(Notified, UntilTheTrialNoLongerRuns)
{
    ASSERT_THAT(shown_at("2026-12-28 09:00"), ElementsAre(first));
    // This notification names no trial, so a change to a trial's status gives no cause to withdraw
    // it. After the cancellation it is the one that stays.
    must(notifier->tell_found("An offer", "", {}, {}));
    settle();
    EXPECT_EQ(notifications.showing().size(), 2U);

    must(app().engine.set_status(figma, Status::cancelled));
    settle();
    EXPECT_THAT(notifications.showing(), ElementsAre(testing::Field(&app::Notification::id, "found-0")));
}

TEST_F(Reminding, OnADayThatTheZoneSkipsAtTheFirstMomentThatComesAfterIt)
{
    // Samoa went from the end of 29 December 2011 straight to 31 December, ten hours after nine on the 30th.
    const ScopedVariable samoa{"TZ", "Pacific/Apia"};
    application.reset();
    clock.move_to(Zone::system);
    clock.jump_to(utc("2011-12-28 20:00"));
    launch();
    // Without a first warning only the one on the day before is left, and that day, the 30th,
    // doesn't exist in Samoa.
    start_with({{"island", false}, {"first_warning_days", 0}});
    add_trial("Aviva", "2011-12-31");

    EXPECT_THAT(shown_at("2011-12-30 09:00"), IsEmpty());
    EXPECT_THAT(shown_at("2011-12-30 09:59:59"), IsEmpty());
    // The 31st began there at 10:00 UTC on the 30th, the first moment after the skipped day. It is
    // already the day of the charge, hence "today".
    EXPECT_THAT(shown_unprompted_at("2011-12-30 10:00"), ElementsAre(StartsWith("Aviva charges €9.99 today")));
}

TEST_F(Reminding, APlanThatTheClockHasOvertakenShowsItsReminderOnce)
{
    // Planned once, before nine, and handed over four times after it, each time with a reminder
    // whose moment has passed. No loop is started, so only these calls reach the notifier.
    const auto plan = must(app().engine.plan_reminders(clock.now()));
    const auto schedule = [&] { must(notifier->schedule(plan.notices, plan.running, {})); };
    clock.jump_to(utc("2026-12-28 09:00"));
    for (int pass = 0; pass < 4; ++pass)
        schedule();
    EXPECT_THAT(notifications.shown.take(), ElementsAre(first));
}

TEST_F(Reminding, ANoticeIsEitherDeliveredOrStillPlanned)
{
    app::ReminderTimer timer{app(), application->island};
    const auto nine = utc("2026-12-28 09:00");
    // The boundary belongs to the delivery. A microsecond before nine the plan still begins with
    // "1:first" and the island is empty; at nine the island has it and the plan begins with
    // "1:final". At neither instant is it in both places or in none.
    for (const auto instant : {nine - 1us, nine}) {
        clock.jump_to(instant);
        const auto planned = must(timer.deliver_due()).plan.notices.front().id;
        EXPECT_EQ(planned, instant < nine ? "1:first" : "1:final");
        EXPECT_EQ(on_island().size(), instant < nine ? 0U : 1U);
    }
}

class OnTheIsland : public Reminding {
protected:
    OnTheIsland() { start_with({{"island", true}}); }

    // Checks that the island shows the reminder and that no notification follows. The server is
    // made available and the clock moved ten minutes on, far past the island's head start, so a
    // notification held back until then would appear. A failed ASSERT leaves only this helper, not
    // the test.
    void expect_island_alone_at(std::string_view moment)
    {
        clock.jump_to(utc(moment));
        ASSERT_TRUE(eventually([&] { return !on_island().empty(); }));
        settle();
        EXPECT_THAT(on_island(), ElementsAre(figma));
        must(call("island_fit"));

        set_server(true);
        clock.advance(10min);
        settle();
        EXPECT_THAT(notifications.shown.take(), IsEmpty());
        EXPECT_THAT(on_island(), IsEmpty());
    }
};

TEST_F(OnTheIsland, AReminderComesWithoutANotification)
{
    expect_island_alone_at("2026-12-28 09:00");
    // Fifty-nine seconds late is still within the island's minute. The next test shows that at
    // 09:01, with a server there, the notification takes over.
    expect_island_alone_at("2026-12-30 09:00:59");
}

/// A pass of the state loop plans before nine and hands its plan over after, as the island shows the reminder.
TEST_F(OnTheIsland, HasItsMinuteEvenWhenTheNotifierHearsOfTheReminderFirst)
{
    // Launched again without a start, so that no loop interferes and the calls below set the
    // order.
    application->stop();
    launch();
    app::ReminderTimer timer{app(), application->island};
    auto planned = must(timer.deliver_due()).plan;
    // With the island on, a notification falls due one head start after the island's own moment,
    // so the notice for 09:00 moves to 09:01.
    for (Notice& notice : planned.notices)
        notice.at += app::islands_head_start;

    clock.jump_to(utc("2026-12-28 09:00:30"));
    must(notifier->schedule(planned.notices, planned.running, {}));
    must(timer.deliver_due());
    EXPECT_THAT(on_island(), ElementsAre(figma));

    clock.jump_to(utc("2026-12-28 09:10"));
    // The new plan no longer holds the reminder, since the island had it. The notifier has to drop
    // the one it was given for 09:01 instead of showing it late.
    must(notifier->schedule({}, planned.running, {}));
    EXPECT_THAT(notifications.shown.take(), IsEmpty());
}

TEST_F(OnTheIsland, WhatItMissedByAMinuteIsNotifiedInstead)
{
    EXPECT_THAT(shown_unprompted_at("2026-12-30 09:01"), ElementsAre(last));
    EXPECT_THAT(on_island(), IsEmpty());
}

TEST_F(OnTheIsland, ComesWhatNoServerCanShowHoweverLate)
{
    set_server(false);
    settle();
    expect_island_alone_at("2026-12-28 16:00");

    // The helper above left the server running, so it is taken away again. The application is
    // about to be replaced, so the listener needn't hear of it.
    notifications.running = false;
    restart_at("2026-12-30 16:00");
    expect_island_alone_at("2026-12-30 16:00");
}

TEST_F(OnTheIsland, SwitchingItOffAtTheLastMomentLosesNothing)
{
    application->stop();
    launch();
    app::ReminderTimer timer{app(), application->island};
    // Plans while the island is still on. The reminder at nine must then reach the island although
    // the setting has changed since, or neither way would show it.
    must(timer.deliver_due());
    must(set({{"island", false}}));

    clock.jump_to(utc("2026-12-28 09:00"));
    must(timer.deliver_due());
    EXPECT_THAT(on_island(), ElementsAre(figma));
}

/// A desktop that wants to be asked, and whose user never answers.
class Reluctant final : public app::Notifier {
public:
    explicit Reluctant(app::NotificationServer& server) : server_{server} {}

    void serve(Owner) override {}
    void run(std::stop_token) override {}
    void forget_all() override {}
    engine::Permission permission(std::stop_token stop) override
    {
        // Never "allowed": with a server the question stays open, and without one the answer is
        // no.
        return server_.available(stop) ? engine::Permission::unasked : engine::Permission::denied;
    }
    engine::Permission ask(std::stop_token) override
    {
        ++questions;
        return engine::Permission::unasked;
    }
    Result<> schedule(std::span<const Notice>, std::span<const TrialId>, std::stop_token) override
    {
        return fail("No");
    }
    Result<> tell_found(const std::string&, const std::string&, std::span<const TrialId>, std::stop_token) override
    {
        return fail("No");
    }

    // Atomic, because a loop may ask on its own thread while the test reads the count.
    std::atomic<int> questions = 0;

private:
    app::NotificationServer& server_;
};

TEST_F(Reminding, PermissionIsAskedForOnceAfterOnboardingAndNothingIsScheduledWithoutIt)
{
    launch({}, std::make_unique<Reluctant>(notifications));
    const auto& questions = dynamic_cast<Reluctant&>(*notifier).questions;
    start_with({{"onboarded", false}});
    EXPECT_EQ(questions, 0);

    must(set({{"onboarded", true}}));
    // Settling twice gives a later pass the chance to ask again, which the count of one rules out.
    // Stopping before the checks keeps a pass from running alongside them.
    settle();
    settle();
    application->stop();
    EXPECT_EQ(questions, 1);
    EXPECT_FALSE(app().engine.reminders_failed());
    // A reminder that couldn't be shown must not count as given.
    EXPECT_EQ(must(app().engine.trial(figma)).warned_at, std::nullopt);
}

} // namespace
} // namespace keldora::test
