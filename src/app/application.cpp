#include "app/application.hpp"

#include "app/background/background_loop.hpp"
#include "app/background/folder_watch.hpp"
#include "app/background/giving_back.hpp"
#include "app/data/data_commands.hpp"
#include "app/feedback/feedback.hpp"
#include "app/helper/dropped_picture.hpp"
#include "app/inboxes/inbox_commands.hpp"
#include "app/reminders/notifications.hpp"
#include "app/settings/save_settings.hpp"
#include "app/trials/trial_commands.hpp"
#include "app/window/open_main.hpp"
#include "app/window/open_sheet.hpp"
#include "base/version.hpp"
#include "connectors/apple_mail/index.hpp"

namespace keldora::app {

Application::Application(Platform platform, store::Store store) : app{std::move(platform), std::move(store)}
{
    app::add_trial_commands(app);
    app::add_inbox_commands(app);
    app::add_settings_commands(app);
    app::add_data_commands(app, launch_pictures);
    app::add_feedback_commands(app);
    app::read_when_dropped(app);
    app::add_open_main_command(app);
    app::add_open_sheet_commands(app);
    app::add_notifications(app, island);
    app.commands.add("version", {}, [] { return base::version(); });
}

Application::~Application()
{
    stop();
}

void Application::start()
{
    for (const auto& link : app.flags.links)
        app.routes.open_deep_link(link);
    // Last of the steps of the paint, so that the window is uncovered and the tray built before this work.
    app.on.first_paint.add([this] { start_after_paint(); });
    app.on.started();
}

/// The first frame needs none of this, while the first round's scans, the watches and a state built on the main
/// thread would take the processor, the engine's lock and the main loop from the page that is being drawn. A
/// page that never paints still gets its fallback, so all of it starts in the end.
void Application::start_after_paint()
{
    // A paint that comes while quitting would leave a watch behind that nothing stops.
    if (stopped_)
        return;
    app.mail_watch.follow_sources();
    app.tasks.start("background", [this](const std::stop_token& stop) { app::background_loop(app, stop); });
    app.tasks.start("giving back", [this](const std::stop_token& stop) { app::give_back_at_rest(app, stop); });
    if (!app.flags.demo)
        app.tasks.start("data folder", [this](const std::stop_token& stop) { app::watch_folder(app, stop); });
    app.refresh();
}

void Application::stop()
{
    if (stopped_.exchange(true))
        return;
    app.tasks.request_stop();
    app.on.stopping();
    app.scanner.stop();
    app.offer_feed.stop();
    app.tasks.join();
    app.mail_watch.stop();

    if (!app.flags.demo)
        apple_mail::remove_index_copies(app.data_folder);
}

} // namespace keldora::app
