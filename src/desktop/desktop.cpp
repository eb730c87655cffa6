#include "desktop/desktop.hpp"

#include "app/commands/channel.hpp"
#include "app/helper/helper_judge.hpp"
#include "app/helper/helper_process.hpp"
#include "app/helper/widget_file.hpp"
#include "app/reminders/durable_notifier.hpp"
#include "base/environment.hpp"
#include "connectors/secrets.hpp"
#include "core/demo.hpp"

#include <utility>

namespace keldora::desktop {
namespace {

std::unique_ptr<Clock> choose_clock(const app::Flags& flags)
{
    if (flags.demo)
        return std::make_unique<FixedClock>(demo::now);
    return std::make_unique<SystemClock>();
}

/// The keyring's entries belong to the usual data folder, and no other may read or remove them.
std::unique_ptr<connectors::Secrets> choose_secrets(const app::Flags& flags)
{
    if (flags.demo || base::environment("KELDORA_DATA_DIR"))
        return std::make_unique<connectors::MemorySecrets>();
    return std::make_unique<connectors::KeyringSecrets>();
}

/// The demo leaves the desktop alone, unless it is being used to try the desktop out.
bool reaches_desktop(const app::Flags& flags)
{
    return !flags.demo || base::environment("KELDORA_DEMO_SYSTEM");
}

/// None when the address leads nowhere. A bus that goes away later leaves Keldora running: by default
/// GLib would end the process with it.
glib::Object<GDBusConnection> session_bus()
{
    // GLib shares this connection within the process, so the setting below holds for its other
    // users too.
    glib::Object<GDBusConnection> bus{g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)};
    if (bus)
        g_dbus_connection_set_exit_on_close(bus.get(), false);
    return bus;
}

/// Like the requests, only outside the demo.
std::optional<std::filesystem::path> folder_to_keep(const Desktop::Setup& setup)
{
    return setup.flags.demo ? std::nullopt : std::optional{setup.data_folder};
}

std::unique_ptr<app::Notifier> choose_notifier(const Desktop::Setup& setup, const Clock& clock,
                                               app::NotificationServer& server)
{
    if (!reaches_desktop(setup.flags))
        return std::make_unique<app::NoNotifier>();
    // A demo that `KELDORA_DEMO_SYSTEM` lets reach the desktop gets a durable notifier without a
    // folder, since `folder_to_keep` goes by the demo flag alone.
    const app::RequestFile file{folder_to_keep(setup)};
    return std::make_unique<app::DurableNotifier>(clock, server, file);
}

std::optional<std::filesystem::path> usable_helper(const Desktop::Setup& setup)
{
    return reaches_desktop(setup.flags) ? app::platform::helper_path(setup.program) : std::nullopt;
}

std::unique_ptr<engine::Judge> choose_judge(const Desktop::Setup& setup)
{
    if (const auto helper = usable_helper(setup))
        return std::make_unique<app::HelperJudge>(*helper);
    return std::make_unique<engine::NoJudge>();
}

std::unique_ptr<app::Widget> choose_widget(const Desktop::Setup& setup)
{
    if (const auto helper = usable_helper(setup); helper && !setup.data_folder.empty())
        return std::make_unique<app::WidgetFile>(*helper, setup.data_folder);
    return std::make_unique<app::NoWidget>();
}

} // namespace

// Members are made in the order of the header, not of this list. `platform` dereferences the
// clock, secrets, judge, notifier and widget, so `application_` has to stay declared after them,
// and before the theme and the pages, which use `app_`.
Desktop::Desktop(const Setup& setup, store::Store store)
    : quit_{setup.quit},
      clock_{choose_clock(setup.flags)},
      secrets_{choose_secrets(setup.flags)},
      bus_{session_bus()},
      notifications_{bus_.get(), ShownFile{folder_to_keep(setup)}},
      notifier_{choose_notifier(setup, *clock_, notifications_)},
      judge_{choose_judge(setup)},
      widget_{choose_widget(setup)},
      application_{platform(setup), std::move(store)},
      theme_{app_.engine.settings().appearance},
      pages_{app_, setup.pages, setup.sandboxed}
{}

Desktop::~Desktop()
{
    // Empty when `start` never ran, or failed before making it. The queue is declared first and so
    // goes last, dropping the jobs that still wait.
    if (main_window_)
        main_window_->put_away();
    application_.stop();
}

app::Platform Desktop::platform(const Setup& setup)
{
    return {
        .flags = setup.flags,
        .timing = setup.timing,
        .program = setup.program,
        .data_folder = setup.data_folder,
        .clock = *clock_,
        .secrets = *secrets_,
        .make_source = engine::scan::real_sources(setup.data_folder, *clock_),
        .judge = *judge_,
        .shell = *this,
        .opener = opener_,
        .notifier = *notifier_,
        .widget = *widget_,
    };
}

Result<> Desktop::start()
{
    app_.timing("engine");
    const auto first_state = TRY(app_.first_state());
    main_window_.emplace(app_, application_.launch_pictures, pages_, theme_, first_state);
    if (!app_.flags.hidden)
        main_window_->bring_forward();
    app_.timing("window");

    application_.start();
    main_window_->show_first_frame(pages_);
    app_.timing("setup done");
    return {};
}

void Desktop::on_second_start(const app::Flags& flags)
{
    // `show_main` only queues, so the routes get the links before the window comes forward. With
    // `--hidden` the links are opened all the same.
    if (!flags.hidden)
        show_main();
    for (const auto& link : flags.links)
        app_.routes.open_deep_link(link);
}

void Desktop::post(std::function<void()> job)
{
    main_thread_.post(std::move(job));
}

void Desktop::emit(std::string_view event, const Json& payload)
{
    // The script is built on the caller's thread, so `event` and `payload` need not outlive the
    // call.
    post([this, script = app::channel::event_script(event, payload)] { pages_.run_script(script, std::nullopt); });
}

void Desktop::emit_to(app::Page page, std::string_view event, const Json& payload)
{
    post([this, page, script = app::channel::event_script(event, payload)] { pages_.run_script(script, page); });
}

void Desktop::show_main()
{
    // Jobs use the window without a check: `start` runs on the main thread, so they get their turn
    // only after it has returned with the window made.
    post([this] { main_window_->bring_forward(); });
}

void Desktop::hide_main()
{
    post([this] { main_window_->put_away(); });
}

void Desktop::set_appearance(Appearance appearance)
{
    post([this, appearance] { theme_.set_appearance(appearance); });
}

void Desktop::set_in_taskbar(bool shown)
{
    post([this, shown] { main_window_->set_skip_taskbar_hint(!shown); });
}

void Desktop::ask_where_to_save(app::SaveRequest request, PathChosen chosen)
{
    post([this, request = std::move(request), chosen = std::move(chosen)] {
        save_dialog_.ask(*main_window_, request, chosen);
    });
}

void Desktop::quit()
{
    // The flag is touched only in jobs on the main thread, and so needs no lock. It is never
    // cleared: a second Quit, while the pages are still finishing, does nothing.
    post([this] {
        if (!std::exchange(quitting_, true))
            pages_.finish_pages(quit_);
    });
}

} // namespace keldora::desktop
