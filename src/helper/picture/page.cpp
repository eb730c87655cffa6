#include "helper/picture/page.hpp"

#include "base/files.hpp"
#include "base/glib.hpp"
#include "base/text.hpp"
#include "helper/errors.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <span>

namespace keldora::helper::picture {
namespace {

using Pixbuf = glib::Object<GdkPixbuf>;

constexpr std::size_t most_bytes = 100 << 20;
constexpr std::int64_t most_pixels = 120'000'000;

// Letters on an ordinary screen are too small for Tesseract, and a camera's pixels take too long.
constexpr double best_pixels = 5'000'000;
constexpr double most_enlargement = 2;
constexpr double longest_side = 30'000; // Its coordinates have sixteen bits.

Result<std::string> read_file(const std::string& path)
{
    // Opening a named pipe would never return.
    if (path.find('\0') != std::string::npos || !files::is_file(path))
        return fail(errors::unreadable_file);
    auto bytes = files::read(path, most_bytes + 1);
    if (!bytes)
        return fail(errors::unreadable_file);
    if (bytes->size() > most_bytes)
        return fail(errors::picture_too_large);
    return std::move(*bytes);
}

/// Only for what screens and cameras make. A drawing such as SVG could draw in other files.
glib::Object<GdkPixbufLoader> loader_for(std::span<const guchar> bytes)
{
    const glib::String type{g_content_type_guess(nullptr, bytes.data(), bytes.size(), nullptr)};
    if (!text::is_one_of(type.get(), {"image/png", "image/jpeg", "image/webp", "image/heif", "image/heic", "image/avif",
                                      "image/tiff", "image/gif", "image/bmp"}))
        return nullptr;
    return glib::Object<GdkPixbufLoader>{gdk_pixbuf_loader_new_with_mime_type(type.get(), nullptr)};
}

/// A small file may unfold to gigabytes. A size of zero stops its loader first.
void refuse_if_too_large(GdkPixbufLoader* loader, int width, int height, bool* refused)
{
    *refused = std::int64_t{width} * height > most_pixels;
    if (*refused)
        gdk_pixbuf_loader_set_size(loader, 0, 0);
}

Result<Pixbuf> decode_upright(std::string_view file)
{
    const std::span bytes{reinterpret_cast<const guchar*>(file.data()), file.size()};
    bool too_large = false;
    const auto loader = loader_for(bytes);
    if (!loader)
        return fail(errors::not_a_picture);

    g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(refuse_if_too_large), &too_large);
    const bool decoded = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), nullptr) &&
                         gdk_pixbuf_loader_close(loader.get(), nullptr);
    if (too_large)
        return fail(errors::picture_too_large);
    GdkPixbuf* const picture = decoded ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
    if (!picture)
        return fail(errors::not_a_picture);
    return Pixbuf{gdk_pixbuf_apply_embedded_orientation(picture)};
}

/// What is transparent becomes white.
Pixbuf at_best_size(const GdkPixbuf* picture)
{
    const double width = gdk_pixbuf_get_width(picture);
    const double height = gdk_pixbuf_get_height(picture);
    const double scale =
        std::min({std::sqrt(best_pixels / (width * height)), most_enlargement, longest_side / std::max(width, height)});
    const auto scaled = [scale](double side) { return static_cast<int>(std::ceil(side * scale)); };

    constexpr guint32 white = 0xffffff;
    return Pixbuf{gdk_pixbuf_composite_color_simple(picture, scaled(width), scaled(height), GDK_INTERP_BILINEAR, 255, 1,
                                                    white, white)};
}

Page in_grey(const GdkPixbuf* picture)
{
    Page page{.width = gdk_pixbuf_get_width(picture), .height = gdk_pixbuf_get_height(picture)};
    page.greys.reserve(static_cast<std::size_t>(page.width) * page.height);
    const int channels = gdk_pixbuf_get_n_channels(picture);
    const guint8* row = gdk_pixbuf_read_pixels(picture);
    for (int y = 0; y < page.height; ++y, row += gdk_pixbuf_get_rowstride(picture))
        for (const guint8* rgb = row; rgb != row + page.width * channels; rgb += channels)
            page.greys.push_back(static_cast<std::uint8_t>((77 * rgb[0] + 150 * rgb[1] + 29 * rgb[2]) / 256));
    return page;
}

/// Tesseract looks for dark letters.
void lighten_if_dark(Page& page)
{
    if (std::accumulate(page.greys.begin(), page.greys.end(), std::size_t{}) >= 100 * page.greys.size())
        return;
    for (auto& grey : page.greys)
        grey = static_cast<std::uint8_t>(255 - grey);
}

} // namespace

Result<Page> load_page(const std::string& path)
{
    const auto upright = TRY(decode_upright(TRY(read_file(path))));
    const auto sized = upright ? at_best_size(upright.get()) : nullptr;
    if (!sized)
        return fail(errors::picture_too_large);

    auto page = in_grey(sized.get());
    lighten_if_dark(page);
    return page;
}

} // namespace keldora::helper::picture
