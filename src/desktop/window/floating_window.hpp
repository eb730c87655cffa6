#pragma once

#include "app/window/placement.hpp"
#include "desktop/pages/page_view.hpp"

#include <gtkmm/window.h>

namespace keldora::desktop {

/// A window without a frame, above the others and on every workspace, of which only what its page
/// draws is seen.
class FloatingWindow : public Gtk::Window {
public:
    /// The radii with which the page rounds its panel. Without a compositor nothing can be transparent,
    /// and the window is cut to that shape instead.
    struct Corners {
        int top = 0;
        int bottom = 0;
    };

    /// `size` is in the page's own pixels, which are drawn `scale` times as large.
    FloatingWindow(PageHost& pages, app::Page page, const char* title, app::placement::Size size, double scale,
                   Corners corners);

    void set_size(app::placement::Size size, double scale);

private:
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cairo) override;
    void on_size_allocate(Gtk::Allocation& allocation) override;
    void cut_to_shape();

    const Corners corners_;
    double scale_ = 1;
    PageView page_;
};

} // namespace keldora::desktop
