#pragma once

#include "app/window/launch_pictures.hpp"

#include <gdkmm/pixbuf.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/overlay.h>

#include <functional>
#include <optional>
#include <string_view>

namespace keldora::desktop {

class PageView;

/// Holds the main page, takes its launch picture, and covers it with the last one while it loads.
class PictureOverlay : public Gtk::Overlay {
public:
    PictureOverlay(app::App& app, app::LaunchPictures& pictures, PageView& page);
    ~PictureOverlay() override;

    /// Does nothing unless a picture with that look has been kept.
    void cover(app::LaunchPictures::Look look);
    void uncover();

    /// Returns at once; the picture is kept when it is ready.
    void take(app::LaunchPictures::Look look);
    /// Returns at once; `keep` is called with a JPEG file of the page, away from the main thread, or never.
    void photograph(std::function<void(std::string_view jpeg)> keep);

private:
    app::App& app_;
    app::LaunchPictures& pictures_;
    PageView& page_;
    std::optional<Gtk::DrawingArea> cover_;
    Glib::RefPtr<Gio::Cancellable> taking_ = Gio::Cancellable::create();
};

} // namespace keldora::desktop
