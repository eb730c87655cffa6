/*
 * Paints the icon with cairo and Pango into a buffer of its own and turns the pixels into the
 * bytes that the panel reads. All shapes are laid out on one fixed canvas, and a single scale fits
 * them to the size asked for. Later shapes cover earlier ones, so the ticket comes first, then the
 * dots or the countdown, and the badge last.
 */
#include "desktop/tray/tray_picture.hpp"

#include "base/glib.hpp"

#include <pango/pangocairo.h>

#include <algorithm>
#include <numbers>
#include <span>

namespace keldora::desktop {
namespace {

using std::numbers::pi;

struct Colour {
    double red, green, blue;
};

// A panel does not say what colour it is. Dark ink on pale paper shows on any.
constexpr Colour ink{0.063, 0.075, 0.165};
constexpr Colour paper{0.96, 0.97, 1.0};
constexpr Colour alarm{1.0, 0.36, 0.2};

// The drawing is made on a square of 36 units.
constexpr double canvas = 36;
constexpr double middle = canvas / 2;
// An outline two units wide reaches one unit beyond its path, so this margin keeps it whole at the
// sides.
constexpr double left = 1;
constexpr double right = canvas - left;
constexpr double top = 5;
constexpr double bottom = canvas - top;
constexpr double corner = 4;
constexpr double notch = 2.5;

void use(cairo_t* cairo, Colour colour)
{
    cairo_set_source_rgb(cairo, colour.red, colour.green, colour.blue);
}

void fill_and_outline(cairo_t* cairo, Colour colour)
{
    use(cairo, colour);
    // Filling would normally drop the path; it is kept for the outline, and the stroke then clears
    // it for the next shape.
    cairo_fill_preserve(cairo);
    use(cairo, ink);
    cairo_set_line_width(cairo, 2);
    cairo_stroke(cairo);
}

// Goes clockwise from the top right corner, and cairo joins the arcs with straight lines. The two
// notches are drawn the other way round, which makes them bite into the ticket instead of bulging
// out.
void draw_ticket(cairo_t* cairo)
{
    cairo_arc(cairo, right - corner, top + corner, corner, -pi / 2, 0);
    cairo_arc_negative(cairo, right, middle, notch, -pi / 2, pi / 2);
    cairo_arc(cairo, right - corner, bottom - corner, corner, 0, pi / 2);
    cairo_arc(cairo, left + corner, bottom - corner, corner, pi / 2, pi);
    cairo_arc_negative(cairo, left, middle, notch, pi / 2, -pi / 2);
    cairo_arc(cairo, left + corner, top + corner, corner, pi, 3 * pi / 2);
    cairo_close_path(cairo);
    fill_and_outline(cairo, paper);
}

void draw_tear_line(cairo_t* cairo)
{
    use(cairo, ink);
    for (const double offset : {-7.5, -2.5, 2.5, 7.5}) {
        cairo_arc(cairo, middle, middle + offset, 1.4, 0, 2 * pi);
        cairo_fill(cairo);
    }
}

void draw_countdown(cairo_t* cairo, const std::string& title)
{
    const Handle<PangoFontDescription, pango_font_description_free> font{
        pango_font_description_from_string("Sans Bold Condensed 100px")};
    const glib::Object<PangoLayout> layout{pango_cairo_create_layout(cairo)};
    pango_layout_set_font_description(layout.get(), font.get());
    // A whole word would be a smudge at this size.
    pango_layout_set_text(layout.get(), title == "today" ? "0d" : title.c_str(), -1);

    PangoRectangle drawn;
    pango_layout_get_pixel_extents(layout.get(), &drawn, nullptr);
    // A title of nothing but spaces leaves no ink, and the divisions below need both sides to be
    // above zero.
    if (drawn.width == 0 || drawn.height == 0)
        return;
    // The text gets at most 16 units high and 25 wide. Ink 80 high and 160 wide is scaled by 0.2
    // in height and 0.156 in width, so it is narrowed; at 200 wide the height gives way too, to
    // 0.17, so that letters never get narrower than 25/34 of their shape.
    const double tall = std::min(16.0 / drawn.height, 34.0 / drawn.width);
    const double wide = std::min(tall, 25.0 / drawn.width);

    cairo_save(cairo);
    cairo_translate(cairo, middle, middle);
    cairo_scale(cairo, wide, tall);
    // Centres the ink and not the layout box: with `drawn.x` 5 and a width of 80 the text starts
    // at -45, and its ink runs from -40 to 40.
    cairo_move_to(cairo, -drawn.x - drawn.width / 2.0, -drawn.y - drawn.height / 2.0);
    pango_cairo_layout_path(cairo, layout.get());
    use(cairo, ink);
    cairo_fill(cairo);
    cairo_restore(cairo);
}

void draw_badge(cairo_t* cairo)
{
    constexpr double radius = 5;
    cairo_arc(cairo, right - radius, right - radius, radius, 0, 2 * pi);
    fill_and_outline(cairo, alarm);
}

std::vector<std::uint8_t> straight_bytes(std::span<const std::uint32_t> premultiplied)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(premultiplied.size_bytes());
    for (const std::uint32_t pixel : premultiplied) {
        // Shifts read the pixel as a number, so the byte order of the machine does not matter.
        // Half-transparent white, 0x80808080, becomes 128, 255, 255, 255; a clear pixel divides by
        // 1 and not by 0.
        const std::uint32_t alpha = pixel >> 24U;
        bytes.push_back(static_cast<std::uint8_t>(alpha));
        for (const unsigned shift : {16U, 8U, 0U})
            bytes.push_back(static_cast<std::uint8_t>(((pixel >> shift) & 0xffU) * 255 / std::max(alpha, 1U)));
    }
    return bytes;
}

} // namespace

std::vector<std::uint8_t> tray_picture(const app::TrayFace& face, int size)
{
    // Starts out all transparent, and is declared before the surface that draws into it, so that
    // it outlives it.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
    const Handle<cairo_surface_t, cairo_surface_destroy> surface{cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32, size, size, size * 4)};
    const Handle<cairo_t, cairo_destroy> cairo{cairo_create(surface.get())};
    cairo_scale(cairo.get(), size / canvas, size / canvas);

    draw_ticket(cairo.get());
    if (face.title.empty())
        draw_tear_line(cairo.get());
    else
        draw_countdown(cairo.get(), face.title);
    if (face.urgent)
        draw_badge(cairo.get());

    // Cairo may hold drawing back until the flush, so the pixels are read only after it.
    cairo_surface_flush(surface.get());
    return straight_bytes(pixels);
}

} // namespace keldora::desktop
