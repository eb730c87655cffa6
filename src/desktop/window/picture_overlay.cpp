/*
 * Lays a kept JPEG over the page until it is uncovered, and makes new JPEGs from snapshots of the
 * page. A snapshot runs from `photograph` to `on_snapshot` on the main loop, and from there to a
 * task that encodes it and calls `keep`. What the later steps need travels in a `Taking` and not
 * through the overlay, which may be gone by then.
 */
#include "desktop/window/picture_overlay.hpp"

#include "app/app.hpp"
#include "base/glib.hpp"
#include "desktop/pages/page_view.hpp"

#include <gdkmm/general.h>

namespace keldora::desktop {
namespace {

/// A snapshot on its way.
struct Taking {
    base::TaskGroup& tasks;
    std::function<void(std::string_view)> keep;
};

Glib::RefPtr<Gdk::Pixbuf> decode(const std::string& jpeg)
{
    // The stream borrows the bytes without copying them, so `jpeg` has to outlive the decoding,
    // which ends before this returns.
    const glib::Object<GInputStream> stream{
        g_memory_input_stream_new_from_data(jpeg.data(), static_cast<gssize>(jpeg.size()), nullptr)};
    return Glib::wrap(gdk_pixbuf_new_from_stream(stream.get(), nullptr, nullptr));
}

std::optional<std::string> encode(GdkPixbuf* picture)
{
    char* bytes = nullptr;
    gsize size = 0;
    if (!gdk_pixbuf_save_to_buffer(picture, &bytes, &size, "jpeg", nullptr, "quality", "90", nullptr))
        return std::nullopt;
    const Handle<char, g_free> owned{bytes};
    return std::string{bytes, size};
}

void on_snapshot(GObject* view, GAsyncResult* result, void* data)
{
    // Takes back what `photograph` released, so that it is freed on the early return too.
    const std::unique_ptr<Taking> taking{static_cast<Taking*>(data)};
    const Handle<cairo_surface_t, cairo_surface_destroy> surface{
        webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, nullptr)};
    if (!surface)
        return;

    // Its pixels are wanted as they are, whatever the screen's scale.
    cairo_surface_set_device_scale(surface.get(), 1, 1);
    // Shared with the task, which encodes after this function has returned.
    const std::shared_ptr<GdkPixbuf> picture = glib::Object<GdkPixbuf>{
        gdk_pixbuf_get_from_surface(surface.get(), 0, 0, cairo_image_surface_get_width(surface.get()),
                                    cairo_image_surface_get_height(surface.get()))};
    if (picture)
        taking->tasks.start("launch picture", [picture, keep = taking->keep](const std::stop_token&) {
            if (const auto jpeg = encode(picture.get()))
                keep(*jpeg);
        });
}

} // namespace

PictureOverlay::PictureOverlay(app::App& app, app::LaunchPictures& pictures, PageView& page)
    : app_{app}, pictures_{pictures}, page_{page}
{
    add(page.widget());
    show();
}

PictureOverlay::~PictureOverlay()
{
    // A snapshot still pending then finishes without a surface, and its `keep` is not called.
    taking_->cancel();
}

void PictureOverlay::cover(app::LaunchPictures::Look look)
{
    // No kept picture and one that can't be decoded end alike: the page stays uncovered.
    const auto jpeg = pictures_.find(look);
    const auto picture = jpeg ? decode(*jpeg) : Glib::RefPtr<Gdk::Pixbuf>{};
    if (!picture)
        return;

    cover_.emplace();
    cover_->signal_draw().connect([this, picture](const Cairo::RefPtr<Cairo::Context>& canvas) {
        // Stretches the picture over the overlay's present size: 1600 pixels across a width of 800
        // are drawn at 0.5. The factor 1.0 keeps the division from being done in integers.
        canvas->scale(1.0 * get_allocated_width() / picture->get_width(),
                      1.0 * get_allocated_height() / picture->get_height());
        Gdk::Cairo::set_source_pixbuf(canvas, picture);
        canvas->paint();
        return true;
    });
    add_overlay(*cover_);
    cover_->show();
    app_.timing("picture");
}

void PictureOverlay::uncover()
{
    cover_.reset();
}

void PictureOverlay::take(app::LaunchPictures::Look look)
{
    photograph(pictures_.begin_keeping(look));
}

void PictureOverlay::photograph(std::function<void(std::string_view jpeg)> keep)
{
    // Owned by the pending call from the release below until `on_snapshot` runs, which happens
    // after a cancellation as well.
    auto taking = std::make_unique<Taking>(Taking{app_.tasks, std::move(keep)});
    webkit_web_view_get_snapshot(page_.web_view(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                                 taking_->gobj(), on_snapshot, taking.release());
}

} // namespace keldora::desktop
