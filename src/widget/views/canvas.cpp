/*
 * Draws rectangles, hatching and text on a cairo context, in the colours and font of one look.
 * Shapes are rounded to whole pixels, traced as a path and then filled or stroked. Text is laid
 * out by Pango from spans with their own colour and weight, then placed by its baseline, so that
 * texts of one size line up whatever font supplies the letters.
 */
#include "widget/views/canvas.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace keldora::widget {
namespace {

// Of a text's size.
constexpr double line_height = 1.2;
constexpr double baseline = 0.96;

constexpr int hatch_pitch = 9;

/// With its edges between pixels, where they are sharp.
Rect snapped(const Rect& area)
{
    // The edges are rounded, not the width, so neighbours that share an edge still meet: from 0.4
    // with a width of 10.2, the right edge goes from 10.6 to 11 and the width becomes 11.
    const double x = std::round(area.x);
    const double y = std::round(area.y);
    return {x, y, std::round(area.right()) - x, std::round(area.bottom()) - y};
}

guint16 channel(double fraction)
{
    return static_cast<guint16>(std::lround(fraction * G_MAXUINT16));
}

} // namespace

double Text::height() const
{
    return std::round(size * line_height);
}

std::string Text::plain() const
{
    std::string words;
    for (const Span& span : spans)
        words += span.words;
    return words;
}

Canvas::Canvas(cairo_t* cairo, Look look)
    : cairo_{cairo}, look_{std::move(look)}, pango_{pango_cairo_create_context(cairo)}
{
    // Full hinting would distort the small sizes, and coloured fringes the tokens.
    const Handle<cairo_font_options_t, cairo_font_options_destroy> options{cairo_font_options_create()};
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(pango_.get(), options.get());
    cairo_set_line_width(cairo_, 1);
}

void Canvas::fill(const Rect& area, const Token& colour, double radius)
{
    use(colour);
    trace(snapped(area), radius);
    cairo_fill(cairo_);
}

void Canvas::border(const Rect& area, const Token& colour, double radius)
{
    use(colour);
    // A stroke lies half to each side of its path, so the path runs half a unit inside: for an
    // edge at 10 it follows 10.5 and covers 10 to 11.
    trace(snapped(area).inset(0.5), std::max(radius - 0.5, 0.0));
    cairo_stroke(cairo_);
}

void Canvas::hatch(const Rect& area)
{
    const auto [x, y, width, height] = snapped(area);
    cairo_save(cairo_);
    cairo_rectangle(cairo_, x, y, width, height);
    cairo_clip(cairo_);
    // Each line rises to the right at 45 degrees from the bottom edge. Starting at minus the
    // height fills the upper left corner too: a height of 20 gives starts at -20, -11, -2, 7 and
    // so on. The clip cuts off what sticks out.
    for (auto start = static_cast<int>(-height); start < width; start += hatch_pitch) {
        cairo_move_to(cairo_, x + start, y + height);
        cairo_rel_line_to(cairo_, height, -height);
    }
    use(tokens::hatch);
    cairo_stroke(cairo_);
    cairo_restore(cairo_);
}

double Canvas::width_of(const Text& text) const
{
    int width = 0;
    pango_layout_get_pixel_size(lay_out(text).get(), &width, nullptr);
    return width;
}

void Canvas::write(const Text& text, const Rect& area, PangoAlignment alignment)
{
    const auto layout = lay_out(text);
    pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
    pango_layout_set_alignment(layout.get(), alignment);
    show(layout.get(), text, area);
}

void Canvas::write_paragraph(const Text& text, const Rect& area)
{
    const auto layout = lay_out(text);
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    show(layout.get(), text, area);
}

void Canvas::use(const Token& colour)
{
    const auto [red, green, blue, alpha] = resolve(colour);
    cairo_set_source_rgba(cairo_, red, green, blue, alpha);
}

void Canvas::trace(const Rect& area, double radius)
{
    constexpr double quarter = std::numbers::pi / 2;
    // The centres of the corners. cairo_arc joins each arc to the last with a straight line, which
    // makes the sides; a radius of 0 leaves a plain rectangle.
    const Rect centres = area.inset(radius);
    cairo_new_path(cairo_);
    cairo_arc(cairo_, centres.right(), centres.bottom(), radius, 0, quarter);
    cairo_arc(cairo_, centres.x, centres.bottom(), radius, quarter, 2 * quarter);
    cairo_arc(cairo_, centres.x, centres.y, radius, 2 * quarter, 3 * quarter);
    cairo_arc(cairo_, centres.right(), centres.y, radius, 3 * quarter, 4 * quarter);
    cairo_close_path(cairo_);
}

// Names come from mail, so they are given to Pango as text with attributes and never as markup.
glib::Object<PangoLayout> Canvas::lay_out(const Text& text) const
{
    const Handle<PangoAttrList, pango_attr_list_unref> attributes{pango_attr_list_new()};
    // An attribute runs to the end of the text, unless a later one of its kind replaces it from
    // its own start.
    const auto add = [&](PangoAttribute* attribute, std::size_t start = 0) {
        attribute->start_index = static_cast<guint>(start);
        pango_attr_list_change(attributes.get(), attribute);
    };
    add(pango_attr_family_new(look_.font_family.c_str()));
    add(pango_attr_size_new_absolute(pango_units_from_double(text.size)));
    add(pango_attr_letter_spacing_new(pango_units_from_double(text.letter_spacing)));
    if (text.tabular)
        add(pango_attr_font_features_new("tnum"));

    std::size_t start = 0;
    for (const Span& span : text.spans) {
        const Colour& colour = resolve(span.colour);
        add(pango_attr_foreground_new(channel(colour.red), channel(colour.green), channel(colour.blue)), start);
        add(pango_attr_weight_new(static_cast<PangoWeight>(span.weight)), start);
        // Pango counts in bytes, as `size` does. After a first span of 5 bytes, the second's
        // colour and weight begin at 5 and end the first's there.
        start += span.words.size();
    }

    glib::Object<PangoLayout> layout{pango_layout_new(pango_.get())};
    pango_layout_set_text(layout.get(), text.plain().c_str(), -1);
    pango_layout_set_attributes(layout.get(), attributes.get());
    pango_layout_set_single_paragraph_mode(layout.get(), true);
    // An Arabic name, too, stands next to its bar.
    pango_layout_set_auto_dir(layout.get(), false);
    return layout;
}

void Canvas::show(PangoLayout* layout, const Text& text, const Rect& area)
{
    // Pango takes a width of -1 as no limit, so a negative one is raised to 0.
    pango_layout_set_width(layout, pango_units_from_double(std::max(area.width, 0.0)));
    const double ascent = pango_units_to_double(pango_layout_get_baseline(layout));
    cairo_set_source_rgb(cairo_, 0, 0, 0); // Pango takes the opacity from here.
    // Pango draws from the layout's top, so the ascent is taken off the rounded baseline. At y 10
    // and size 13 the baseline is 22.48, rounded to 22; with an ascent of 14 the drawing starts at
    // 8.
    cairo_move_to(cairo_, area.x, std::round(area.y + text.size * baseline) - ascent);
    pango_cairo_show_layout(cairo_, layout);
}

} // namespace keldora::widget
