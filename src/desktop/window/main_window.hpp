#pragma once

#include "app/app.hpp"
#include "desktop/pages/frame_drawing.hpp"
#include "desktop/pages/page_view.hpp"
#include "desktop/window/picture_overlay.hpp"
#include "engine/window_size.hpp"

#include <gtkmm/cssprovider.h>
#include <gtkmm/window.h>

#include <optional>

namespace keldora::theme {
class Theme;
} // namespace keldora::theme
namespace keldora::desktop {

/// The window of the main page. Closing it only hides it: Keldora has reminders to give.
class MainWindow : public Gtk::Window {
public:
    MainWindow(app::App& app, app::LaunchPictures& pictures, PageHost& pages, theme::Theme& theme,
               const app::App::FirstState& first_state);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    ~MainWindow() override;

    void bring_forward();
    void put_away();
    /// Shows the first frame that was drawn while the window was set up, waiting for its drawing if need be; before
    /// the main loop runs, so that the page's document has not yet started.
    void show_first_frame(const PageHost& pages);

private:
    bool on_delete_event(GdkEventAny* event) override;
    bool on_focus_in_event(GdkEventFocus* event) override;
    bool on_configure_event(GdkEventConfigure* event) override;
    void on_drag_data_received(const Glib::RefPtr<Gdk::DragContext>& context, int x, int y,
                               const Gtk::SelectionData& data, guint info, guint time) override;

    void add_shortcuts();
    void paint_background();
    [[nodiscard]] engine::WindowSize room() const;
    [[nodiscard]] static engine::WindowSize room_on(const Glib::RefPtr<Gdk::Monitor>& monitor);
    [[nodiscard]] engine::WindowSize size() const;
    void fit_screen(std::optional<engine::WindowSize> wanted);
    void settle();
    void remember_size();
    [[nodiscard]] app::LaunchPictures::Look look() const;
    [[nodiscard]] std::optional<FrameDrawing> draw_first_frame(app::App& app, const app::LaunchPictures& pictures,
                                                               const PageHost& pages, const theme::Theme& theme) const;
    void keep_picture();

    app::App& app_;
    theme::Theme& theme_;
    /// The first state, as the page's first script hands it over; kept only until the window is set up.
    std::string first_state_script_;
    /// The first frame, drawn while the webview starts, where the kept frame doesn't show the first state.
    std::optional<FrameDrawing> drawing_;
    PageView page_;
    PictureOverlay overlay_;
    app::KeptFrame& frame_; ///< Photographs through this window while it exists.
    Glib::RefPtr<Gtk::CssProvider> background_ = Gtk::CssProvider::create();
    engine::WindowSize fitted_to_;
    sigc::connection settling_;
    /// The kept frame, as the page's first script shows it; empty when none was kept.
    std::string kept_frame_script_;
};

} // namespace keldora::desktop
