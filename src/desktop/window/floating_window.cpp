#include "desktop/window/floating_window.hpp"

#include "desktop/window/monitors.hpp"

#include <algorithm>
#include <cmath>

namespace keldora::desktop {
namespace {

/// How far a corner reaches into the row that lies `distance` rows from its edge.
int inset(int radius, int distance)
{
    const double rise = std::max(0.0, radius - distance - 0.5);
    return static_cast<int>(std::lround(radius - std::sqrt(radius * radius - rise * rise)));
}

} // namespace

FloatingWindow::FloatingWindow(PageHost& pages, app::Page page, const char* title, app::placement::Size size,
                               double scale, Corners corners)
    : corners_{corners}, page_{pages, page}
{
    set_title(title);
    set_decorated(false);
    set_skip_taskbar_hint();
    set_skip_pager_hint();
    set_keep_above();
    stick();

    set_app_paintable(true);
    if (const auto visual = get_screen()->get_rgba_visual())
        gtk_widget_set_visual(Gtk::Widget::gobj(), visual->gobj());
    page_.set_background(Gdk::RGBA{"rgba(0, 0, 0, 0)"});
    get_screen()->signal_composited_changed().connect(sigc::mem_fun(*this, &FloatingWindow::cut_to_shape));

    add(page_.widget());
    set_size(size, scale);
}

void FloatingWindow::set_size(app::placement::Size page_size, double scale)
{
    // The webview enlarges the page by the text scale of its own accord; the zoom makes that the scale wanted.
    webkit_web_view_set_zoom_level(page_.web_view(), scale / desktop::text_scale());
    scale_ = scale;
    const auto size = app::placement::scaled(page_size, scale);
    // Told that it is not resizable, GTK would never make it smaller than the page is now.
    Gdk::Geometry limits{};
    limits.min_width = limits.max_width = size.width;
    limits.min_height = limits.max_height = size.height;
    set_geometry_hints(*this, limits, Gdk::HINT_MIN_SIZE | Gdk::HINT_MAX_SIZE);
    resize(size.width, size.height);
}

/// The page is drawn over what is there, and would not wipe out what it showed before.
bool FloatingWindow::on_draw(const Cairo::RefPtr<Cairo::Context>& cairo)
{
    cairo->save();
    cairo->set_operator(Cairo::OPERATOR_CLEAR);
    cairo->paint();
    cairo->restore();
    return Gtk::Window::on_draw(cairo);
}

void FloatingWindow::on_size_allocate(Gtk::Allocation& allocation)
{
    Gtk::Window::on_size_allocate(allocation);
    cut_to_shape();
}

void FloatingWindow::cut_to_shape()
{
    if (get_screen()->is_composited()) {
        gtk_widget_shape_combine_region(Gtk::Widget::gobj(), nullptr);
        return;
    }

    const int width = get_allocated_width();
    const int height = get_allocated_height();
    const int top = static_cast<int>(std::lround(corners_.top * scale_));
    const int bottom = static_cast<int>(std::lround(corners_.bottom * scale_));
    const auto shape = Cairo::Region::create();
    for (int row = 0; row < height; ++row) {
        const int cut =
            std::max(inset(std::min(top, height / 2), row), inset(std::min(bottom, height / 2), height - 1 - row));
        shape->do_union(Cairo::RectangleInt{cut, row, std::max(0, width - 2 * cut), 1});
    }
    shape_combine_region(shape);
}

} // namespace keldora::desktop
