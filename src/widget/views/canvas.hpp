#pragma once

/// The few things that the views are drawn with, on Cairo and Pango.

#include "base/glib.hpp"
#include "widget/views/tokens.hpp"

#include <pango/pangocairo.h>

#include <optional>
#include <string>
#include <vector>

namespace keldora::widget {

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    [[nodiscard]] double right() const { return x + width; }
    [[nodiscard]] double bottom() const { return y + height; }

    [[nodiscard]] Rect inset(double by) const { return {x + by, y + by, width - 2 * by, height - 2 * by}; }
    [[nodiscard]] Rect without_left(double length) const { return {x + length, y, width - length, height}; }
    [[nodiscard]] Rect without_right(double length) const { return {x, y, width - length, height}; }
    [[nodiscard]] Rect without_top(double length) const { return {x, y + length, width, height - length}; }
    [[nodiscard]] Rect without_bottom(double length) const { return {x, y, width, height - length}; }
    [[nodiscard]] Rect scaled(double by) const { return {x * by, y * by, width * by, height * by}; }
    /// A band of that height across the middle.
    [[nodiscard]] Rect middle(double length) const { return {x, y + (height - length) / 2, width, length}; }
};

enum class Weight { regular = 400, medium = 500, semibold = 600, bold = 700 };

struct Span {
    std::string words;
    Token colour = tokens::text_secondary;
    Weight weight = Weight::regular;
};

struct Text {
    double size = 0;
    std::vector<Span> spans;
    bool tabular = false; ///< All digits are equally wide.
    double letter_spacing = 0;

    /// The same in every font, so that the layout fits whichever the desktop has.
    [[nodiscard]] double height() const;
    [[nodiscard]] std::string plain() const;
};

/// A part of the picture, as a screen reader tells it and as it takes a click.
struct Element {
    Rect area;
    std::string label;
    std::optional<std::string> link;
};

/// What the desktop decides.
struct Look {
    bool dark = false;
    std::string font_family = "Sans";
    double corner_radius = 22;
    /// Of every length, text and all, for the desktop's Large Text.
    double scale = 1;
};

class Canvas {
public:
    Canvas(cairo_t* cairo, Look look);

    void fill(const Rect& area, const Token& colour, double radius = 0);
    /// One point wide, inside the area.
    void border(const Rect& area, const Token& colour, double radius);
    /// With lines that rise to the right.
    void hatch(const Rect& area);

    [[nodiscard]] double width_of(const Text& text) const;
    /// One line at the top of the area. What doesn't fit ends in an ellipsis.
    void write(const Text& text, const Rect& area, PangoAlignment alignment = PANGO_ALIGN_LEFT);
    /// In as many lines as it takes.
    void write_paragraph(const Text& text, const Rect& area);

    void describe(Element element) { elements_.push_back(std::move(element)); }
    [[nodiscard]] const std::vector<Element>& elements() const { return elements_; }

private:
    [[nodiscard]] const Colour& resolve(const Token& token) const { return look_.dark ? token.dark : token.light; }
    void use(const Token& colour);
    void trace(const Rect& area, double radius);
    [[nodiscard]] glib::Object<PangoLayout> lay_out(const Text& text) const;
    void show(PangoLayout* layout, const Text& text, const Rect& area);

    cairo_t* cairo_;
    Look look_;
    glib::Object<PangoContext> pango_;
    std::vector<Element> elements_;
};

} // namespace keldora::widget
