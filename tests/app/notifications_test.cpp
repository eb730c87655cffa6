/*
 * Checks what happens when someone answers a notification, and how news of found trials and offers
 * is told. Answers go in through the notification listener, and their effects are read from the
 * trials, the notifications shown and the actions asked of the windows. News is prepared by
 * playing a scan through the engine by hand before the application starts, and then goes either to
 * notifications or to the island. The last test opens the desktop's own settings.
 */
#include "app/app_fixture.hpp"
#include "app/reminders/news.hpp"
#include "base/files.hpp"
#include "engine/found_mail.hpp"
#include "engine/source_read.hpp"

namespace keldora::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class Answering : public AppTest {
protected:
    Answering() { app().routes.set_ready(); }

    /// What the windows are asked to do.
    std::vector<std::string> answer(app::NotificationAction action, std::optional<TrialId> trial)
    {
        // The answer is worked off by a task, so the tasks are joined before the actions are read.
        // Otherwise the list could still be empty.
        notifications.listener.answered(action, trial);
        app().tasks.join();
        return shell.actions.take();
    }

    // Showing a route takes two actions in this order: the window is shown, and then told where to
    // go.
    static auto shows(std::string_view route)
    {
        return ElementsAre("show", fmt::format(R"(main: navigate "{}")", route));
    }

    // The first trial of a new database, so its id is 1 in the routes below.
    TrialId figma = add_trial("Figma", "2026-12-31");
};

TEST_F(Answering, SnoozeAndKeepWorkWithoutAWindow)
{
    // An empty list means that no window was shown or moved. The clock stands on 19 December, so
    // the snooze lasts until the 20th.
    EXPECT_THAT(answer(app::NotificationAction::snooze, figma), IsEmpty());
    EXPECT_EQ(must(app().engine.trial(figma)).snoozed_until, day("2026-12-20"));
    EXPECT_THAT(notifications.shown.take(), ElementsAre("Snoozed | We’ll remind you about Figma tomorrow."));
    EXPECT_THAT(answer(app::NotificationAction::keep, figma), IsEmpty());
    EXPECT_EQ(must(app().engine.trial(figma)).status, Status::kept);
}

TEST_F(Answering, ASnoozeCloseToTheChargeSaysThatItIsOnlyHours)
{
    // This trial ends tomorrow, so waiting a full day would bring the reminder on the day of the
    // charge. It comes later today instead, and the pattern leaves the exact hour open.
    const auto notion = add_trial("Notion", "2026-12-20");
    EXPECT_THAT(answer(app::NotificationAction::snooze, notion), IsEmpty());
    EXPECT_THAT(
        notifications.shown.take(),
        ElementsAre(testing::MatchesRegex("Snoozed \\| We’ll remind you about Notion today at [0-9]+:[0-9]+\\.")));
}

TEST_F(Answering, CancelOpensThePageAndAsksAndAClickShowsWhatItWasAbout)
{
    EXPECT_THAT(answer(app::NotificationAction::cancel, figma), shows("asked/1"));
    EXPECT_THAT(opener.opened.take(), ElementsAre(testing::StartsWith("https://")));
    EXPECT_THAT(answer(app::NotificationAction::open, figma), shows("trial/1"));
    // Without a trial there is nothing to act on, so even "keep" just shows the timeline.
    EXPECT_THAT(answer(app::NotificationAction::open, std::nullopt), shows("timeline"));
    EXPECT_THAT(answer(app::NotificationAction::keep, std::nullopt), shows("timeline"));
}

TEST_F(Answering, WhateverFailsShowsTheTrial)
{
    opener.works = false;
    // The page couldn't be opened, so the window shows the trial and doesn't ask whether it was
    // cancelled.
    EXPECT_THAT(answer(app::NotificationAction::cancel, figma), shows("trial/1"));
    // No trial has the id 99. The three actions fail on it, and each still leads to its route.
    for (const auto action :
         {app::NotificationAction::cancel, app::NotificationAction::snooze, app::NotificationAction::keep})
        EXPECT_THAT(answer(action, 99), shows("trial/99"));
}

TEST(FoundAnnouncement, SaysWhatIsKnown)
{
    // Adds the source that the text names. The records without it appear in the lists, which give
    // services alone.
    const auto from_mail = [](Trial record) {
        record.source = "Gmail";
        return record;
    };
    const auto a = trial("A", "2026-12-20", eur(999));
    const auto s = subscription("S", "2026-12-21");
    // Seen from Saturday 19 December, the 20th is "tomorrow" and the 21st "Monday". A trial with a
    // price charges and a free one ends. A date in the past is left out, though a subscription
    // still tells its cost. Lists stop after three names, so five finds end in "2 more", and the
    // title names both kinds when they are mixed.
    const std::pair<std::vector<Trial>, std::string_view> cases[] = {
        {{from_mail(a)}, "New trial: A | It charges €9.99 tomorrow. Found in Gmail."},
        {{from_mail(trial("A", "2026-12-19", eur(0)))}, "New trial: A | It ends today. Found in Gmail."},
        {{from_mail(trial("A", "2026-12-01", eur(999)))}, "New trial: A | Found in Gmail."},
        {{from_mail(s)}, "New subscription: S | It renews on Monday. Found in Gmail."},
        {{from_mail(subscription("S", "2026-12-01", usd(500)))}, "New subscription: S | It costs $5. Found in Gmail."},
        {{a, a, a}, "3 new trials found | A, A, A"},
        {{s, s}, "2 new subscriptions found | S, S"},
        {{a, s, a, s, a}, "5 new trials and subscriptions found | A, S, A, 2 more"},
    };
    for (const auto& [found, expected] : cases) {
        const auto [title, body] = app::found_announcement(found, day("2026-12-19"));
        EXPECT_EQ(title + " | " + body, expected);
    }
}

class News : public AppTest {
protected:
    // Leaves one found trial and one offer waiting, then lets the application start and hold its
    // rounds. The flag decides whether the island is on.
    void find_and_offer(bool island)
    {
        must(set({{"onboarded", true}, {"offers", true}, {"island", island}}));
        must(app().engine.replace_offers(
            {{.id = 7, .service = "Canva", .count = 14, .url = "https://offers.example", .opened = clock.today()}}));

        const auto inbox = add_source("thunderbird");
        // Figma's own billing, proved by the reader's server: only such mail starts a running trial.
        const engine::FoundMail mail{
            {.id = "1",
             .from_address = "billing@figma.com",
             .to = "me@example.org",
             .received = clock.utc_now(),
             .authentication = {"mx.google.com; dkim=pass header.d=figma.com"},
             .plain_sender = true,
             .recipients = {"me@example.org"},
             .reached = "me@example.org",
             .to_identity = true,
             .to_owner = true},
            {.service = "Figma", .ends_on = day("2026-12-31"), .level = detect::Level::certain}};
        // A page can be committed only inside a scan and a read that have begun, so the order of
        // these calls matters.
        ASSERT_TRUE(app().engine.begin_scan(inbox));
        must(app().engine.begin_read(inbox));
        must(app().engine.commit_page(inbox, {&mail, 1}, std::nullopt));
        std::ignore = app().engine.end_scan(inbox);
        // The inbox goes before the start, so the application has none to scan by itself. The
        // trial found in it stays and is still news.
        must(app().engine.remove_source(inbox, {}));

        // The first round comes before the first pass, and must leave the news to it.
        app().on.round({});
        start();
        settle();
        // A second round after the news has been told must not tell it again.
        app().on.round({});
    }
};

TEST_F(News, IsNotifiedOnce)
{
    find_and_offer(false);
    // The match is on the whole list, so a repeated notification would fail it as surely as a
    // missing one.
    EXPECT_THAT(notifications.shown.take(),
                ElementsAre("New trial: Figma | It ends on 31 December. Found in thunderbird.",
                            testing::StartsWith("Canva is free for 14 days | ")));
    EXPECT_TRUE(application->island.payload().empty());
}

TEST_F(News, GoesToTheIslandWhenThatIsOn)
{
    find_and_offer(true);
    // The same news arrives as ids, and the empty list below shows that it isn't told twice over.
    EXPECT_EQ(application->island.payload(), (app::IslandPayload{.found = {1}, .offers = {7}}));
    EXPECT_THAT(notifications.shown.take(), IsEmpty());
}

using NotificationSettings = AppTest;

TEST_F(NotificationSettings, OpenWhereTheDesktopHasThemAndAskingCannotHelp)
{
    const auto pane = home.write("bin/gnome-control-center", "#!/bin/sh\necho \"$@\" > \"$HOME/opened\"\n", 0700);
    // The search path holds this one folder, so no settings program of the machine can be started.
    const ScopedVariable path{"PATH", pane.parent_path()};
    {
        const ScopedVariable desktop{"XDG_CURRENT_DESKTOP", "KDE"};
        // Asking succeeds even where the settings can't be opened. Only the explicit wish to open
        // them gives an error.
        must(call("ask_notifications"));
        EXPECT_EQ(error_of(call("open_notification_settings")),
                  "Open your desktop's notification settings and allow Keldora.");
    }

    // The variable is a list separated by colons, and GNOME counts here although it isn't the
    // first entry.
    const ScopedVariable desktop{"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"};
    // With notifications not running, asking opens the settings instead. The program runs on its
    // own, so its file is waited for.
    notifications.running = false;
    must(call("ask_notifications"));
    EXPECT_TRUE(eventually([&] { return files::read(home / "opened") == std::string{"notifications\n"}; }));
}

} // namespace
} // namespace keldora::test
