#include "desktop/window/main_window.hpp"

#include "app/app.hpp"
#include "app/commands/channel.hpp"
#include "app/window/window_fit.hpp"
#include "desktop/pages/page_host.hpp"
#include "desktop/window/focus.hpp"
#include "desktop/window/monitors.hpp"
#include "theme/theme.hpp"

#include <gdkmm/display.h>
#include <giomm/file.h>
#include <glibmm/main.h>
#include <gtkmm/accelgroup.h>

namespace keldora::desktop {
namespace {

// The pages' own canvas, so that nothing flashes while they load or the window grows.
constexpr const char* light_canvas = "#dfe6fb";
constexpr const char* dark_canvas = "#10132a";

/// A generous guess: the desktop tells the real height only after the window has been placed.
constexpr int title_bar_height = 40;

constexpr unsigned settling_milliseconds = 500;

/// The largest first state that is drawn, of some hundreds of records. Drawing takes about a tenth of a second, and
/// a sixth more for each megabyte of the state, while the window is set up in about a seventh; a larger state would
/// hold the start back until it was drawn, and take tens of megabytes meanwhile.
constexpr std::size_t largest_drawn_state = 256 * 1024;

} // namespace

MainWindow::MainWindow(app::App& app, app::LaunchPictures& pictures, PageHost& pages, theme::Theme& theme,
                       const app::App::FirstState& first_state)
    : app_{app},
      theme_{theme},
      first_state_script_{app::channel::first_state_script(first_state.state, first_state.version)},
      drawing_{draw_first_frame(app, pictures, pages, theme)},
      page_{pages, app::Page::main, first_state_script_},
      overlay_{app, pictures, page_},
      frame_{pictures.frame}
{
    set_title("Keldora");
    set_position(Gtk::WIN_POS_CENTER);
    set_skip_taskbar_hint(first_state.state.settings.menu_bar_only);
    fit_screen(app.engine.window_size());
    // Its megabytes go now: assigning an empty text would keep them.
    std::string{}.swap(first_state_script_);
    kept_frame_script_ = pictures.frame.script(pages.first_frame_script());
    add(overlay_);
    page_.widget().grab_focus();

    get_style_context()->add_provider(background_, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    paint_background();
    theme.changed.connect(sigc::mem_fun(*this, &MainWindow::paint_background));

    if (!app.flags.hidden)
        overlay_.cover(look());
    app.on.first_paint.add([this] { overlay_.uncover(); });
    app.commands.add("keep_picture", {}, [this] { keep_picture(); });
    // A hidden window has no face to keep.
    pictures.frame.photograph_with([this](std::function<void(std::string_view)> keep) {
        if (get_visible())
            overlay_.photograph(std::move(keep));
    });

    add_shortcuts();
    drag_dest_set({Gtk::TargetEntry{"text/uri-list"}}, Gtk::DEST_DEFAULT_ALL, Gdk::ACTION_COPY);
}

MainWindow::~MainWindow()
{
    frame_.photograph_with({});
}

void MainWindow::bring_forward()
{
    desktop::bring_forward(gobj());
}

void MainWindow::put_away()
{
    remember_size();
    hide();
}

bool MainWindow::on_delete_event(GdkEventAny*)
{
    put_away();
    return true;
}

bool MainWindow::on_focus_in_event(GdkEventFocus* event)
{
    app_.on.focused();
    return Gtk::Window::on_focus_in_event(event);
}

bool MainWindow::on_configure_event(GdkEventConfigure* event)
{
    // These come by the hundred while the user drags.
    settling_.disconnect();
    settling_ = Glib::signal_timeout().connect(sigc::bind_return(sigc::mem_fun(*this, &MainWindow::settle), false),
                                               settling_milliseconds);
    return Gtk::Window::on_configure_event(event);
}

void MainWindow::on_drag_data_received(const Glib::RefPtr<Gdk::DragContext>&, int, int, const Gtk::SelectionData& data,
                                       guint, guint)
{
    for (const auto& address : data.get_uris()) {
        if (const auto path = Gio::File::create_for_uri(address)->get_path(); !path.empty()) {
            app_.on.file_dropped(path);
            return;
        }
    }
}

void MainWindow::add_shortcuts()
{
    // Accelerators, unlike key events, also work on a keyboard layout without Latin letters.
    const auto group = Gtk::AccelGroup::create();
    const auto add_shortcut = [&](guint key, gboolean (*action)(MainWindow*)) {
        gtk_accel_group_connect(group->gobj(), key, GDK_CONTROL_MASK, GtkAccelFlags{},
                                g_cclosure_new_swap(G_CALLBACK(action), this, nullptr));
    };
    add_shortcut(GDK_KEY_q, [](MainWindow* window) -> gboolean {
        window->app_.shell.quit();
        return true;
    });
    add_shortcut(GDK_KEY_w, [](MainWindow* window) -> gboolean {
        window->put_away();
        return true;
    });
    add_accel_group(group);
}

void MainWindow::paint_background()
{
    const char* const canvas = theme_.is_dark() ? dark_canvas : light_canvas;
    background_->load_from_data(fmt::format("window {{ background-color: {}; }}", canvas));
    page_.set_background(Gdk::RGBA{canvas});
}

engine::WindowSize MainWindow::room() const
{
    const auto native = Glib::RefPtr<Gdk::Window>::cast_const(get_window());
    return room_on(native ? Gdk::Display::get_default()->get_monitor_at_window(native) : primary_monitor());
}

engine::WindowSize MainWindow::room_on(const Glib::RefPtr<Gdk::Monitor>& monitor)
{
    const auto area = monitor ? desktop::work_area(*monitor.get()) : app::placement::Area{};
    // With every monitor switched off there is nothing to fit into.
    if (area.width <= 0 || area.height <= title_bar_height)
        return {G_MAXINT16, G_MAXINT16};
    return {static_cast<double>(area.width), static_cast<double>(area.height - title_bar_height)};
}

engine::WindowSize MainWindow::size() const
{
    int width = 0;
    int height = 0;
    get_size(width, height);
    return {static_cast<double>(width), static_cast<double>(height)};
}

void MainWindow::fit_screen(std::optional<engine::WindowSize> wanted)
{
    fitted_to_ = room();
    const auto fit = app::WindowFit::within(fitted_to_, wanted, desktop::text_scale());
    webkit_web_view_set_zoom_level(page_.web_view(), fit.zoom);
    page_.widget().set_size_request(static_cast<int>(fit.minimum.width), static_cast<int>(fit.minimum.height));
    resize(static_cast<int>(fit.size.width), static_cast<int>(fit.size.height));
}

/// The window has come to rest, perhaps on another monitor.
void MainWindow::settle()
{
    if (room() != fitted_to_)
        fit_screen(size());
    remember_size();
}

void MainWindow::remember_size()
{
    // A window never shown has no size of its own yet, and a full-screen one not the size to open at.
    const auto window = get_window();
    if (window && !(window->get_state() & Gdk::WINDOW_STATE_FULLSCREEN))
        app_.engine.remember_window_size(size());
}

app::LaunchPictures::Look MainWindow::look() const
{
    app::LaunchPictures::Look look{.dark = theme_.is_dark()};
    get_size(look.width, look.height);
    look.width *= get_scale_factor();
    look.height *= get_scale_factor();
    return look;
}

/// Starts drawing the first frame, for the window as it will open: its room in the page's pixels, which the text's
/// scale and the zoom enlarge, and the scale and appearance of its screen. It starts before the webview, which takes
/// about as long to set up as the drawing takes; where the kept frame shows the state, it ends before drawing.
std::optional<FrameDrawing> MainWindow::draw_first_frame(app::App& app, const app::LaunchPictures& pictures,
                                                         const PageHost& pages, const theme::Theme& theme) const
{
    if (app.flags.hidden || first_state_script_.size() > largest_drawn_state)
        return std::nullopt;
    const auto monitor = primary_monitor();
    const auto fit = app::WindowFit::within(room_on(monitor), app.engine.window_size(), text_scale());
    const double enlarged = fit.zoom * text_scale();
    const Look look{.width = fit.size.width / enlarged,
                    .height = fit.size.height / enlarged,
                    .scale = monitor ? double(monitor->get_scale_factor()) : 1.0,
                    .dark = theme.is_dark()};
    return FrameDrawing{{pages.draw_frame_script(), first_state_script_, look, pictures.frame.key()}};
}

/// Before the main loop runs, the web process has not yet started, and the frame's script still runs in the
/// page's first document. The drawing is waited for, which it seldom needs: starts whose drawing ran on into the
/// main loop, beside the JavaScript engine that reads the pages' messages, hung at times.
void MainWindow::show_first_frame(const PageHost& pages)
{
    const auto frame = drawing_ ? drawing_->take() : std::nullopt;
    drawing_.reset();
    if (frame) {
        page_.add_first_script(app::KeptFrame::script_showing(*frame, pages.first_frame_script()));
        app_.timing("frame drawn");
    } else if (!kept_frame_script_.empty()) {
        page_.add_first_script(kept_frame_script_);
    }
    std::string{}.swap(kept_frame_script_);
}

void MainWindow::keep_picture()
{
    if (app_.flags.demo)
        return;
    // A hidden window still has the size to open at next time, only no face to keep.
    remember_size();
    if (get_visible())
        overlay_.take(look());
}

} // namespace keldora::desktop
