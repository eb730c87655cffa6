#pragma once

#include "theme/theme.hpp"
#include "widget/feed.hpp"
#include "widget/views/widget_view.hpp"

#include <gtkmm/fixed.h>
#include <gtkmm/gesturedrag.h>
#include <gtkmm/gesturemultipress.h>
#include <gtkmm/menu.h>
#include <gtkmm/window.h>

#include <memory>

namespace keldora::widget {

/// A window without a frame that lies on the desktop. It is dragged by any part of it, and closed from
/// its menu or with Ctrl+W.
class WidgetWindow : public Gtk::Window {
public:
    WidgetWindow(Family family, Feed& feed, theme::Theme& theme);

private:
    void lie_on_desktop();
    void follow_pointer();
    void add_menu();

    /// For the text size that the desktop asks for, on the screen that the widget lies on.
    [[nodiscard]] double scale() const;
    [[nodiscard]] Look look() const;
    void update();
    void add_element(const Element& element);
    void open(const std::string& link);
    void move_if_dragged(double across, double down);

    bool on_draw(const Cairo::RefPtr<Cairo::Context>& context) override;

    Family family_;
    Feed& feed_;
    theme::Theme& theme_;
    double scale_ = 1;

    /// Invisible controls over the drawing, which give it clicks, keyboard focus and names to read out.
    Gtk::Fixed layer_;
    std::vector<std::unique_ptr<Gtk::Widget>> elements_;

    Glib::RefPtr<Gtk::GestureDrag> drag_ = Gtk::GestureDrag::create(*this);
    Glib::RefPtr<Gtk::GestureMultiPress> right_click_ = Gtk::GestureMultiPress::create(*this);
    Gtk::Menu menu_;
    Gtk::MenuItem close_{"_Close", true};
};

} // namespace keldora::widget
