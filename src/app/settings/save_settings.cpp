#include "app/settings/save_settings.hpp"

#include "app/app.hpp"
#include "app/settings/launch_at_login.hpp"

namespace keldora::app {
namespace {

/// What has just been switched on should show something now, not in a quarter of an hour.
void start_what_was_switched_on(App& app, const Settings& before, const Settings& now)
{
    if (now.offers && !before.offers) {
        app.offer_feed.forget_last_check();
        app.offer_feed.refresh_daily();
    }
    // Read again: a later save may already have switched it off, and then no mail is to be read anew.
    if (now.subscriptions && !before.subscriptions && !app.engine.is_demo() && app.engine.settings().subscriptions)
        app.scanner.start_scans();
}

Result<> save_settings(App& app, Settings settings)
{
    Settings before;
    Result<> applied;
    {
        // The pages see the settings once they are in force.
        const auto hold = app.hold_refreshes();
        before = TRY(app.engine.save_settings(settings));
        applied = apply_settings(app, before, settings);
        if (!applied) {
            // The switch must show what will really happen at the next login.
            settings.launch_at_login = before.launch_at_login;
            TRY(app.engine.save_settings(settings));
        }
    }
    start_what_was_switched_on(app, before, settings);
    return applied;
}

} // namespace

void add_settings_commands(App& app)
{
    app.commands.add("save_settings", {"settings"},
                     [&](const Settings& settings) { return save_settings(app, settings); });
}

Result<> apply_settings(App& app, const Settings& before, const Settings& now)
{
    app.shell.set_appearance(now.appearance);
    if (now.menu_bar_only != before.menu_bar_only) {
        app.shell.set_in_taskbar(!now.menu_bar_only);
        app.shell.show_main();
    }
    app.on.settings_changed(before, now);

    if (now.launch_at_login == before.launch_at_login || app.flags.demo)
        return {};
    return now.launch_at_login ? launch_at_login::enable(app.program) : launch_at_login::disable();
}

} // namespace keldora::app
