/*
 * Lays out and draws the whole widget for one entry, and collects the parts that a screen reader
 * or a click can reach. draw_widget paints the surface, then picks a message or the view for the
 * family, which writes its texts and describes them to the canvas as it goes. All of this is
 * measured before scaling: Cairo's matrix enlarges the picture, and the described areas are
 * multiplied by the same scale at the end. The parts are returned in the order in which they were
 * described.
 */
#include "widget/views/widget_view.hpp"

#include "widget/views/charge_parts.hpp"
#include "widget/views/mini_timeline.hpp"
#include "widget/wording.hpp"

#include <algorithm>
#include <ranges>

namespace keldora::widget {
namespace {

constexpr double margin = 16;
constexpr double least_gap_before_price = 8;

void draw_quiet(Canvas& canvas, const std::string& title, const std::string& words, const Rect& area)
{
    const Text heading{14, {{title, tokens::text, Weight::semibold}}};
    canvas.write(heading, area);
    const Rect below = area.without_top(heading.height() + 4);
    canvas.write_paragraph({12, {{words}}}, below);
    // The first part is what the second leaves free above it, the heading and its gap of 4, so the
    // two meet without overlapping.
    canvas.describe({area.without_bottom(below.height), title});
    canvas.describe({below, words});
}

std::string saved_so_far(const Snapshot& snapshot)
{
    if (snapshot.saved_total.empty())
        return "New trials show up here.";
    return fmt::format("You’ve saved {} so far.", total(snapshot.saved_total));
}

/// It shrinks, by two fifths at most, to fit the width.
Text big_count(const Canvas& canvas, const Charge& charge, double width)
{
    const bool today = charge.days < 1;
    const Span span{today ? "Today" : std::to_string(charge.days), countdown_colour(charge, tokens::text),
                    Weight::bold};
    Text count{.size = today ? 34.0 : 52.0, .spans = {span}, .tabular = true, .letter_spacing = -1.5};
    // Measured at full size first. A count 80 wide in a space of 60 gets the factor 0.75, so 52
    // becomes 39. The upper bound of 1 keeps a narrow count from growing; at the lower one the
    // text may still be too wide, and then ends in an ellipsis.
    count.size *= std::clamp(width / canvas.width_of(count), 0.6, 1.0);
    return count;
}

void draw_small(Canvas& canvas, const Charge& charge, const Rect& area)
{
    const auto& trial = charge.trial;
    const Rect top{area.x, area.y, area.width, 16};
    draw_bar(canvas, charge, top, top.height);
    canvas.write(service_name(charge, 13), top.without_left(bar_width + 6));

    const Text price{.size = 12, .spans = {{trial.price ? "Then " + *trial.price : "Price unknown"}}, .tabular = true};
    canvas.write(price, area.without_top(area.height - price.height()));

    const Text count = big_count(canvas, charge, area.width);
    const Text unit{13, {{charge.days == 1 ? "day left" : "days left"}}};
    const bool has_unit = charge.days >= 1;
    // The count and its unit are centred as one block between the name and the price. “Today” has
    // no unit, so no height is kept for one.
    const Rect between = area.without_top(top.height).without_bottom(price.height());
    const Rect middle = between.middle(count.height() + (has_unit ? unit.height() : 0));
    canvas.write(count, middle);
    if (has_unit)
        canvas.write(unit, middle.without_top(count.height()));

    const auto label = fmt::format("{}, {}, then {}", trial.service, days_caption(charge.days),
                                   trial.price.value_or("an unknown price"));
    // The negative inset undoes the margin, so the link covers the whole widget.
    canvas.describe({area.inset(-margin), label, link(trial)});
}

/// Gives the height that it has taken at the top of the area.
double draw_row(Canvas& canvas, const Charge& charge, const Rect& area)
{
    const Text name = service_name(charge, 13);
    const Text caption{11, {{days_caption(charge.days), countdown_colour(charge, tokens::text_secondary)}}};
    const Rect row{area.x, area.y, area.width, name.height() + 1 + caption.height()};
    draw_bar(canvas, charge, row, 24);

    Rect lines = row.without_left(bar_width + 8);
    if (charge.trial.price) {
        const Text price{.size = 13, .spans = {{*charge.trial.price, tokens::text, Weight::semibold}}, .tabular = true};
        canvas.write(price, lines.middle(price.height()), PANGO_ALIGN_RIGHT);
        // Taking the price's width off both lines makes a long name end in an ellipsis before it
        // reaches the price.
        lines = lines.without_right(canvas.width_of(price) + least_gap_before_price);
    }
    canvas.write(name, lines);
    canvas.write(caption, lines.without_top(name.height() + 1));
    canvas.describe(element_for(charge, row));
    return row.height;
}

Text sum(std::string label, std::span<const Money> amounts, const Token& colour)
{
    return {.size = 11, .spans = {{std::move(label)}, {total(amounts), colour, Weight::semibold}}, .tabular = true};
}

Text still_to_save(const Snapshot& snapshot)
{
    return sum("Still to save ", snapshot.still, tokens::text);
}

void draw_at_bottom(Canvas& canvas, const Text& text, const Rect& area)
{
    const Rect line = area.without_top(area.height - text.height());
    canvas.write(text, line);
    canvas.describe({line, text.plain()});
}

void draw_medium(Canvas& canvas, const Entry& entry, const Snapshot& snapshot, const Rect& area)
{
    const auto charges = entry.trials();
    // Each row takes its height and 7 more off the top of what is left. The total is placed by the
    // full area, so it stays at the bottom however many rows there are.
    Rect rest = area;
    for (const Charge& charge : charges | std::views::take(3))
        rest = rest.without_top(draw_row(canvas, charge, rest) + 7);
    draw_at_bottom(canvas, still_to_save(snapshot), area);
}

void draw_large(Canvas& canvas, const Entry& entry, const Snapshot& snapshot, const Rect& area)
{
    const Text saved = sum("Saved ", snapshot.saved_total, tokens::chip_saved_text);
    draw_mini_timeline(canvas, entry, area.without_bottom(saved.height() + 10));

    // Never more than half. If it is 90 in an area of 300, the text to its left has 202 after the
    // gap of 8. A box just as wide as its text also makes the text end at the right edge.
    const double saved_width = std::min(canvas.width_of(saved), area.width / 2);
    draw_at_bottom(canvas, still_to_save(snapshot), area.without_right(saved_width + 8));
    draw_at_bottom(canvas, saved, area.without_left(area.width - saved_width));
}

} // namespace

std::vector<Element> draw_widget(cairo_t* cairo, const Entry& entry, Family family, const Look& look)
{
    const auto [width, height] = size_of(family);
    const Rect whole{0, 0, static_cast<double>(width), static_cast<double>(height)};
    const Rect area = whole.inset(margin);
    // The layout is the same at every text size, so it fits as well when all of it grows.
    cairo_save(cairo);
    cairo_scale(cairo, look.scale, look.scale);
    Canvas canvas{cairo, look};
    canvas.fill(whole, tokens::surface, look.corner_radius);

    // The order of the checks matters: the snapshot has to exist before it is read, and the list
    // must hold a charge before the first is taken.
    const auto charges = entry.trials();
    if (!entry.snapshot)
        draw_quiet(canvas, "Keldora", "Open the app once to fill this in.", area);
    else if (charges.empty())
        draw_quiet(canvas, "Nothing ends soon", saved_so_far(*entry.snapshot), area);
    else if (family == Family::small)
        draw_small(canvas, charges.front(), area);
    else if (family == Family::medium)
        draw_medium(canvas, entry, *entry.snapshot, area);
    else
        draw_large(canvas, entry, *entry.snapshot, area);
    cairo_restore(cairo);

    // At a scale of 1.5, a part 200 wide becomes 300, the size in which the window lays out its
    // controls.
    auto elements = canvas.elements();
    for (Element& element : elements)
        element.area = element.area.scaled(look.scale);
    return elements;
}

} // namespace keldora::widget
