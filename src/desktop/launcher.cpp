#include "desktop/launcher.hpp"

#include "base/environment.hpp"
#include "base/log.hpp"
#include "base/program.hpp"
#include "base/task_group.hpp"
#include "base/text.hpp"
#include "desktop/desktop.hpp"
#include "desktop/embedded.hpp"
#include "desktop/instance.hpp"
#include "desktop/main_thread.hpp"
#include "desktop/pages/drawing.hpp"
#include "desktop/pages/sandbox.hpp"
#include "engine/opening.hpp"

#include <gdkmm/pixbufloader.h>
#include <glib-unix.h>
#include <gtkmm/application.h>
#include <gtkmm/messagedialog.h>

#include <csignal>
#include <cstdlib>
#include <future>
#include <utility>

namespace keldora::desktop {
namespace {

void introduce_to_desktop()
{
    // The name of the desktop entry, by which the taskbar finds our icon.
    g_set_prgname("app.keldora");
    g_set_application_name("Keldora");
    // On Wayland the popover and the island could neither place themselves nor stay on top.
    gdk_set_allowed_backends("x11,*");
}

void set_window_icon()
{
    const auto png = embedded::icon();
    const auto loader = Gdk::PixbufLoader::create("png");
    loader->write(reinterpret_cast<const guint8*>(png.data()), png.size());
    loader->close();
    Gtk::Window::set_default_icon(loader->get_pixbuf());
}

/// GTK reads options of its own, so it gets only what a running instance needs to know.
std::vector<std::string> command_line_for(const app::Flags& flags)
{
    std::vector<std::string> words{"keldora"};
    if (flags.hidden)
        words.emplace_back("--hidden");
    words.insert(words.end(), flags.links.begin(), flags.links.end());
    return words;
}

/// GTK only queues the message that gives up our name. An instance that still found it would hand its flags to us.
void flush_session_bus()
{
    if (const glib::Object<GDBusConnection> bus{g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)})
        g_dbus_connection_flush_sync(bus.get(), nullptr, nullptr);
}

/// The life of the process, from becoming the one instance to letting go of everything again.
class Launcher : public Gtk::Application {
public:
    Launcher(const app::Flags& flags, const app::Timing& timing, assets::Assets pages, std::future<bool> sandboxed)
        : Gtk::Application{instance_name(base::data_folder()),
                           Gio::APPLICATION_HANDLES_COMMAND_LINE |
                               (flags.demo ? Gio::APPLICATION_NON_UNIQUE : Gio::APPLICATION_FLAGS_NONE)},
          flags_{flags},
          timing_{timing},
          pages_{pages},
          sandboxed_{std::move(sandboxed)}
    {
        signal_shutdown().connect([this] { shut_down(); });
    }
    ~Launcher() override
    {
        for (const guint source : signal_sources_)
            g_source_remove(source);
    }

    [[nodiscard]] bool failed() const { return failed_; }
    [[nodiscard]] bool wants_restart() const { return wants_restart_; }

private:
    void on_startup() override
    {
        Gtk::Application::on_startup();
        set_window_icon();
        for (const int signal : {SIGTERM, SIGINT, SIGHUP})
            signal_sources_.push_back(g_unix_signal_add(signal, quit_on_signal, this));

        hold();
        if (const auto opening = open_store(); !opening)
            give_up(opening.error());
    }

    int on_command_line(const Glib::RefPtr<Gio::ApplicationCommandLine>& line) override
    {
        if (!line->is_remote() || !desktop_)
            return failed_ ? EXIT_FAILURE : EXIT_SUCCESS;

        int count = 0;
        const Handle<char*, g_strfreev> words{line->get_arguments(count)};
        desktop_->on_second_start(app::Flags::parse(std::vector<std::string>{words.get(), words.get() + count}));
        return EXIT_SUCCESS;
    }

    /// A logout asks as the tray's Quit does, so that nothing typed is lost with it; asked again, Keldora waits no
    /// longer for its pages.
    static gboolean quit_on_signal(void* self)
    {
        auto& launcher = *static_cast<Launcher*>(self);
        if (launcher.desktop_ && !std::exchange(launcher.signalled_, true))
            launcher.desktop_->quit_as_asked();
        else
            launcher.quit();
        return G_SOURCE_CONTINUE;
    }

    /// Salvaging a damaged database takes a while, during which a signal to quit must still be heard: the store
    /// opens on a thread of its own, and set-up goes on once it has.
    Result<> open_store()
    {
        timing_("setup");
        const auto folder = base::data_folder();
        if (!flags_.demo)
            claim_ = TRY(claim_folder(folder));
        const bool opening = opening_.start("opening", [this, folder](const std::stop_token& stop) {
            const auto tell = [this](std::string text) { salvaged_text_ = std::move(text); };
            opened_ = flags_.demo ? engine::open_demo_store() : engine::open_store(folder, tell, stop);
            main_thread_.post([this, folder] {
                if (const auto started = set_up(folder); !started)
                    give_up(started.error());
            });
        });
        if (!opening)
            return fail("The system would not let Keldora start a thread.");
        return {};
    }

    Result<> set_up(const std::filesystem::path& folder)
    {
        auto opened = std::exchange(opened_, std::nullopt);
        if (!opened)
            return fail("Keldora's data could not be opened.");
        auto store = TRY(std::move(*opened));
        desktop_.emplace(Desktop::Setup{.flags = flags_,
                                        .timing = timing_,
                                        .program = base::running_program(),
                                        .data_folder = folder,
                                        .pages = pages_,
                                        .sandboxed = sandboxed_.get(),
                                        .quit = [this] { quit(); }},
                         std::move(store));
        TRY(desktop_->start());
        if (salvaged_text_)
            tell_salvaged(*salvaged_text_);
        return {};
    }

    /// The user has to know that something was lost, and where to look for it.
    void tell_salvaged(const std::string& text)
    {
        salvaged_.emplace("Keldora's database was damaged", false, Gtk::MESSAGE_WARNING, Gtk::BUTTONS_CLOSE);
        salvaged_->set_title("Keldora");
        salvaged_->set_secondary_text(text::valid_utf8(text));
        salvaged_->set_skip_taskbar_hint(false);
        salvaged_->signal_response().connect([this](int) { salvaged_->hide(); });
        salvaged_->present();
    }

    /// Whoever started Keldora from a menu has no standard error to read.
    void give_up(const std::string& reason)
    {
        failed_ = true;
        shut_down();
        base::log_line("Keldora can't start", reason);

        failure_.emplace("Keldora can't start", false, Gtk::MESSAGE_ERROR, Gtk::BUTTONS_CLOSE);
        failure_->set_title("Keldora");
        failure_->set_secondary_text(text::valid_utf8(reason));
        failure_->set_skip_taskbar_hint(false);
        failure_->signal_response().connect([this](int) { quit(); });
        failure_->present();
    }

    /// While the name on the bus is still ours, so that the next instance finds the folder free.
    void shut_down()
    {
        // A salvage that is under way stops at its next page, and leaves the damaged file for the next start.
        opening_.request_stop();
        opening_.join();
        wants_restart_ = desktop_ && desktop_->wants_restart();
        desktop_.reset();
        claim_ = {};
    }

    const app::Flags flags_;
    const app::Timing timing_;
    const assets::Assets pages_;
    std::future<bool> sandboxed_;

    FileDescriptor claim_;
    MainThread main_thread_;
    // Written by `opening_` before it hands on to the main thread, and read there.
    std::optional<Result<store::Store>> opened_;
    std::optional<std::string> salvaged_text_;
    base::TaskGroup opening_; ///< Stopped and joined before what it writes to goes.
    std::optional<Desktop> desktop_;
    std::optional<Gtk::MessageDialog> failure_;
    std::optional<Gtk::MessageDialog> salvaged_;
    bool failed_ = false;
    bool wants_restart_ = false;
    bool signalled_ = false;
    std::vector<guint> signal_sources_; ///< They call on this object, and must not outlive it.
};

} // namespace

Exit run(const app::Flags& flags, const app::Timing& timing, assets::Assets pages)
{
    choose_drawing();
    introduce_to_desktop();
    // Without a display GTK would end the process with a warning of its own.
    if (!gtk_init_check(nullptr, nullptr)) {
        base::log_line("Keldora starts",
                       fmt::format("cannot open display: {}", base::environment("DISPLAY").value_or("")));
        return {.status = EXIT_FAILURE};
    }
    // The answer is there by the time that the application has started.
    auto sandboxed = std::async(std::launch::async, [] {
        const auto can = can_sandbox();
        if (!can)
            base::log_line("pages", fmt::format("running without WebKit's sandbox, since {}", can.error()));
        return can.has_value();
    });
    const Glib::RefPtr<Launcher> launcher{new Launcher{flags, timing, pages, std::move(sandboxed)}};

    auto words = command_line_for(flags);
    std::vector<char*> arguments;
    arguments.reserve(words.size());
    for (auto& word : words)
        arguments.push_back(word.data());
    const int status = launcher->run(static_cast<int>(arguments.size()), arguments.data());
    if (launcher->wants_restart())
        flush_session_bus();
    return {.status = launcher->failed() ? EXIT_FAILURE : status, .restart = launcher->wants_restart()};
}

} // namespace keldora::desktop
