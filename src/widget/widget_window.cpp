/*
 * Shows the widget as a frameless window and keeps it in step with the feed, the theme, the font,
 * the text size and the compositor. Their signals all lead to update, which works out the scale,
 * sizes the layer, rebuilds the invisible controls and asks for a redraw; on_draw then paints the
 * picture beneath them. Both run draw_widget with the feed's entry and the same look, so the
 * controls match the picture only if update runs after a change. The gestures see a press before
 * the controls do, and a drag claims it only once it has gone far enough.
 */
#include "widget/widget_window.hpp"

#include "base/log.hpp"

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/cssprovider.h>

#include <cmath>

namespace keldora::widget {
namespace {

constexpr const char* kind = "app.keldora.next";
constexpr const char* display_name = "Next charges";
constexpr const char* description = "The trials that start charging soonest.";

// The reset takes away the theme's background, which would hide the drawing. The outline stays,
// and GTK draws it around the button that has the keyboard focus.
constexpr const char* invisible_buttons =
    "button { all: unset; outline: 1px solid #7172f5; outline-offset: -1px; -gtk-outline-radius: 8px; }";

int whole(double length)
{
    return static_cast<int>(std::lround(length));
}

} // namespace

WidgetWindow::WidgetWindow(Family family, Feed& feed, theme::Theme& theme) : family_{family}, feed_{feed}, theme_{theme}
{
    set_title(display_name);
    set_role(kind);
    get_accessible()->set_description(description);
    lie_on_desktop();
    follow_pointer();
    add_menu();

    const auto style = Gtk::CssProvider::create();
    style->load_from_data(invisible_buttons);
    Gtk::StyleContext::add_provider_for_screen(get_screen(), style, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

    layer_.set_direction(Gtk::TEXT_DIR_LTR);
    layer_.show();
    add(layer_);

    const auto on_change = sigc::mem_fun(*this, &WidgetWindow::update);
    feed.changed.connect(on_change);
    theme.changed.connect(on_change);
    get_settings()->property_gtk_font_name().signal_changed().connect(on_change);
    get_screen()->signal_composited_changed().connect(on_change);
    // Large Text is the resolution of the screen's fonts.
    get_settings()->property_gtk_xft_dpi().signal_changed().connect(on_change);
    // Called once directly, as no signal announces the state at the start.
    update();
}

void WidgetWindow::lie_on_desktop()
{
    set_decorated(false);
    set_resizable(false);
    set_keep_below();
    stick();
    set_skip_taskbar_hint();
    set_skip_pager_hint();
    set_focus_on_map(false);

    // This leaves the background to on_draw, and a visual with alpha lets the desktop show around
    // rounded corners. The visual has to be set before the window is realized.
    set_app_paintable();
    if (const auto translucent = get_screen()->get_rgba_visual())
        gtk_widget_set_visual(Widget::gobj(), translucent->gobj());
}

void WidgetWindow::follow_pointer()
{
    add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON_MOTION_MASK);
    // Ahead of the links, which may cover the whole window.
    drag_->set_propagation_phase(Gtk::PHASE_CAPTURE);
    drag_->signal_drag_update().connect(sigc::mem_fun(*this, &WidgetWindow::move_if_dragged));
    right_click_->set_propagation_phase(Gtk::PHASE_CAPTURE);
    right_click_->set_button(GDK_BUTTON_SECONDARY);
    right_click_->signal_pressed().connect([this](int, double, double) { menu_.popup_at_pointer(nullptr); });
}

void WidgetWindow::add_menu()
{
    const auto keys = Gtk::AccelGroup::create();
    add_accel_group(keys);
    close_.add_accelerator("activate", keys, GDK_KEY_w, Gdk::CONTROL_MASK, Gtk::ACCEL_VISIBLE);
    close_.signal_activate().connect([this] { close(); });
    close_.show();
    menu_.append(close_);
    menu_.attach_to_widget(*this);
}

double WidgetWindow::scale() const
{
    constexpr double usual_resolution = 96;
    // GTK gives a negative resolution where none is set, and that counts as a scale of 1; 120
    // gives 1.25.
    const double resolution = get_screen()->get_resolution();
    const double text_scale = resolution > 0 ? resolution / usual_resolution : 1;

    const auto display = Gdk::Display::get_default();
    // Before the window is realized, as in the constructor, it has no Gdk::Window. Then the
    // primary monitor is used, or the first one if none is primary.
    const auto native = Glib::RefPtr<Gdk::Window>::cast_const(get_window());
    auto monitor = native ? display->get_monitor_at_window(native) : Glib::RefPtr<Gdk::Monitor>{};
    if (!monitor)
        monitor = display->get_primary_monitor() ? display->get_primary_monitor() : display->get_monitor(0);
    Gdk::Rectangle room;
    if (monitor)
        monitor->get_workarea(room);
    return widget_scale(family_, text_scale, {room.get_width(), room.get_height()});
}

Look WidgetWindow::look() const
{
    // Only the family is taken from the desktop's font; the sizes come from the views and the
    // scale.
    const Pango::FontDescription font{Gtk::Settings::get_default()->property_gtk_font_name().get_value()};
    Look look{.dark = theme_.is_dark(), .font_family = font.get_family(), .scale = scale_};
    // Without a compositor, what is left out of a corner is black.
    if (!get_screen()->is_composited())
        look.corner_radius = 0;
    return look;
}

void WidgetWindow::update()
{
    // Stored before anything else, since look reads it, both here and in on_draw.
    scale_ = scale();
    const auto [width, height] = size_of(family_, scale_);
    // A window that the user can't resize takes the size of what it holds.
    layer_.set_size_request(width, height);

    // Nothing shows on a surface of 0 by 0; this run is only for the elements that it returns.
    const auto nowhere = Cairo::Context::create(Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 0, 0));
    // Deleting the old controls also takes them out of the layer.
    elements_.clear();
    for (const Element& element : draw_widget(nowhere->cobj(), feed_.entry(), family_, look()))
        add_element(element);
    queue_draw();
}

void WidgetWindow::add_element(const Element& element)
{
    if (element.link) {
        auto button = std::make_unique<Gtk::Button>();
        button->set_focus_on_click(false);
        // The link is copied into the handler, since the element is gone by the time of a click.
        button->signal_clicked().connect([this, link = *element.link] { open(link); });
        elements_.push_back(std::move(button));
    } else {
        // A part without a link needs no clicks; the box only carries its name for a screen
        // reader.
        elements_.push_back(std::make_unique<Gtk::Box>());
        elements_.back()->get_accessible()->set_role(Atk::ROLE_LABEL);
    }

    Gtk::Widget& control = *elements_.back();
    control.get_accessible()->set_name(element.label.c_str());
    control.set_size_request(whole(element.area.width), whole(element.area.height));
    control.show();
    layer_.put(control, whole(element.area.x), whole(element.area.y));
}

void WidgetWindow::open(const std::string& link)
{
    glib::Error error;
    if (!gtk_show_uri_on_window(gobj(), link.c_str(), gtk_get_current_event_time(), error.out()))
        base::log_line("widget", error.message());
}

void WidgetWindow::move_if_dragged(double across, double down)
{
    // Below the desktop's drag threshold the press stays unclaimed, so it can still become a click
    // on a link.
    if (!drag_check_threshold(0, 0, whole(across), whole(down)))
        return;

    double x = 0;
    double y = 0;
    drag_->get_start_point(x, y);
    int screen_x = 0;
    int screen_y = 0;
    // The move has to start from where the press began, in the coordinates of the screen, not of
    // the window.
    get_window()->get_root_coords(whole(x), whole(y), screen_x, screen_y);

    // Claimed, the press is no click. From here on the window manager has the pointer, and its release.
    drag_->set_state(Gtk::EVENT_SEQUENCE_CLAIMED);
    begin_move_drag(GDK_BUTTON_PRIMARY, screen_x, screen_y, gtk_get_current_event_time());
    // The gesture won't see the release, so it is ended here and is ready for the next press.
    drag_->reset();
}

bool WidgetWindow::on_draw(const Cairo::RefPtr<Cairo::Context>& context)
{
    // The picture goes first, as the base class then draws the controls over it. The elements
    // returned here are dropped; update has already made controls of them.
    draw_widget(context->cobj(), feed_.entry(), family_, look());
    return Gtk::Window::on_draw(context);
}

} // namespace keldora::widget
