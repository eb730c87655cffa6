#include "app/reminders/notifications.hpp"

#include "app/app.hpp"
#include "app/island/island.hpp"
#include "app/reminders/notification_settings.hpp"
#include "app/reminders/pace.hpp"
#include "base/iso_time.hpp"
#include "base/log.hpp"

namespace keldora::app {
namespace {

/// Close to the charge a snooze is only a few hours, which the button's "1 day" doesn't say.
void tell_snoozed(App& app, TrialId id, LocalMoment until, const std::stop_token& stop)
{
    const auto trial = app.engine.trial(id);
    if (!trial)
        return;
    // In the words of the pages' toast, so that a snooze says the same wherever it was asked for.
    const auto when = day_of(until) == app.clock.today() ? fmt::format("today at {}", iso::hour_minute(time_of(until)))
                                                         : std::string{"tomorrow"};
    const auto text = fmt::format("We’ll remind you about {} {}.", trial->service, when);
    if (const auto told = app.notifier.tell_found("Snoozed", text, {&id, 1}, stop); !told)
        base::log_line("reminders", told.error());
}

/// False when the engine refuses.
bool answer_quietly(App& app, NotificationAction action, TrialId id, const std::stop_token& stop)
{
    if (!app.routes.is_ready())
        app.shell.hide_main();
    if (action == NotificationAction::keep)
        return app.engine.set_status(id, Status::kept).has_value();
    const auto until = app.engine.snooze(id);
    if (until)
        tell_snoozed(app, id, *until, stop);
    return until.has_value();
}

bool open_cancel_page(App& app, TrialId id, const std::stop_token& stop)
{
    const auto address = app.engine.open_cancel_page(id);
    return address && open_url(app.opener, *address, stop);
}

/// A notification has no room for an error. Whatever fails, the window shows the trial.
void on_notification(App& app, NotificationAction action, std::optional<TrialId> trial, const std::stop_token& stop)
{
    using enum NotificationAction;
    if (!trial) {
        app.routes.show("timeline");
        return;
    }
    if ((action == snooze || action == keep) && answer_quietly(app, action, *trial, stop))
        return;
    const bool asked = action == cancel && open_cancel_page(app, *trial, stop);
    app.routes.show(fmt::format("{}/{}", asked ? "asked" : "trial", *trial));
}

Result<> ask_notifications(App& app, const std::stop_token& stop)
{
    const auto start = std::chrono::steady_clock::now();
    const engine::Permission permission = app.notifier.ask(stop);
    app.changed.notify();

    // So quick an answer was not the user's: nobody has been asked, and only the settings can help.
    const bool at_once = std::chrono::steady_clock::now() - start < std::chrono::seconds{1};
    return permission != engine::Permission::allowed && at_once ? open_notification_settings() : Result<>{};
}

/// With the island on, a reminder is the island's until its head start has passed: only then does the notifier
/// owe it, and only so far does it count as settled.
Now behind_the_island(App& app, Now now)
{
    if (app.engine.settings().island)
        now.instant -= islands_head_start;
    return now;
}

Notifier::Owner owner_of_notifier(App& app, Island& island)
{
    const auto trials = [&app] { return app.engine.trials(); };
    const auto given = [&app] { return app.engine.given_reminders(); };
    const auto note_given = [&app](std::span<const Given> shown) { return app.engine.reminders_given(shown); };
    const auto owed = [&app](Now now) { return app.engine.owed_reminders(behind_the_island(app, now)); };
    const auto settled = [&app](Now until) { return app.engine.reminders_settled(behind_the_island(app, until)); };
    const auto show_on_island = [&app, &island](const Notice& notice) {
        const bool is_on = app.engine.settings().island;
        if (is_on)
            island.show_due({&notice, 1});
        return is_on;
    };
    const auto answered = [&app](NotificationAction action, std::optional<TrialId> trial) {
        app.tasks.start("notification", [=, &app](const auto& stop) { on_notification(app, action, trial, stop); });
    };
    return {trials, given, note_given, owed, settled, show_on_island, {answered, [&app] { app.changed.notify(); }}};
}

} // namespace

void add_notifications(App& app, Island& island)
{
    app.notifier.serve(owner_of_notifier(app, island));
    app.on.started.add([&app] { app.tasks.start("notifier", [&app](const auto& stop) { app.notifier.run(stop); }); });

    app.commands.add_task("ask_notifications", {},
                          [&app](const std::stop_token& stop) { return ask_notifications(app, stop); });
    app.commands.add_task("open_notification_settings", {},
                          [](const std::stop_token&) { return open_notification_settings(); });
}

} // namespace keldora::app
