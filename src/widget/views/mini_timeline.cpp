/*
 * Draws the days as equal columns first and then lays the cards over them. A card ends at the
 * right edge of the day of its charge and reaches back seven columns, or fewer where the strip
 * begins sooner. Cards get a row each, in the order of the entry's trials, and are described to
 * the canvas together with their labels.
 */
#include "widget/views/mini_timeline.hpp"

#include "widget/day.hpp"
#include "widget/views/charge_parts.hpp"
#include "widget/wording.hpp"

#include <algorithm>

namespace keldora::widget {
namespace {

constexpr int columns = 14;
constexpr int todays_column = 1;
constexpr double header = 26;

constexpr int most_cards = 4;
constexpr int columns_of_a_card = 7;
constexpr double pitch = 46;
constexpr double card_radius = 8;
constexpr double card_padding = 7;
constexpr double least_width_for_label = 130;

void draw_column(Canvas& canvas, int column, Day day, const Rect& area)
{
    const bool is_today = column == todays_column;
    const Span number{std::to_string(day_of_month(day)), is_today ? tokens::accent_text : tokens::text_secondary,
                      is_today ? Weight::bold : Weight::medium};
    const Text heading{.size = 11, .spans = {number}, .tabular = true};
    canvas.write(heading, Rect{area.x, area.y, area.width, header}.middle(heading.height()), PANGO_ALIGN_CENTER);

    const Rect body = area.without_top(header);
    if (column < todays_column || day::is_weekend(day))
        canvas.hatch(body);
    // Drawn after the hatching, so that the day's left edge and today's line lie on top of it.
    canvas.fill({body.x, body.y, 1, body.height}, tokens::hairline_soft);
    if (is_today)
        canvas.fill({body.x + body.width / 2 - 1, body.y, 2, body.height}, tokens::accent_line);
}

/// Gives the x at which the label ends.
double draw_label(Canvas& canvas, const Charge& charge, const Rect& area)
{
    const auto& price = charge.trial.price;
    const Text name = service_name(charge, 11);
    const Text detail{
        .size = 10, .spans = {{days_caption(charge.days) + (price ? " · " + *price : "")}}, .tabular = true};

    const Rect lines = area.middle(name.height() + detail.height());
    canvas.write(name, lines);
    canvas.write(detail, lines.without_top(name.height()));
    return area.x + std::min(area.width, std::max(canvas.width_of(name), canvas.width_of(detail)));
}

/// `row` is as wide as the strip. A label that the card is too narrow for stands to its right.
void draw_card(Canvas& canvas, const Charge& charge, Rect card, const Rect& row)
{
    canvas.fill(card, tokens::raised, card_radius);
    canvas.border(card, tokens::hairline, card_radius);
    const Rect inside = card.without_left(card_padding).without_right(card_padding);
    draw_bar(canvas, charge, inside, 22);

    // A label outside widens only the area that is described, as the card is already painted.
    // Beside a card from 0 to 100 it starts at 108, and if it ends at 190, the click area is 190
    // wide.
    if (card.width >= least_width_for_label)
        draw_label(canvas, charge, inside.without_left(bar_width + 6));
    else
        card.width = draw_label(canvas, charge, row.without_left(card.right() + 8 - row.x)) - card.x;
    canvas.describe(element_for(charge, card));
}

} // namespace

void draw_mini_timeline(Canvas& canvas, const Entry& entry, const Rect& area)
{
    const double column_width = area.width / columns;
    for (int column = 0; column < columns; ++column)
        draw_column(canvas, column, entry.date.today() + Days{column - todays_column},
                    {area.x + column_width * column, area.y, column_width, area.height});

    int cards = 0;
    for (const Charge& charge : entry.trials()) {
        // With today in column 1, a charge in 12 days takes the last column, 13, and one in 13
        // days is left out. Skipping it, not stopping, still gives a later charge that fits its
        // card.
        if (cards == most_cards || todays_column + charge.days >= columns)
            continue;
        const Rect row{area.x, area.y + header + 4 + pitch * cards++, area.width, pitch - 8};
        // A charge in 8 days ends after 10 columns and starts after 3. One in 2 days ends after 4,
        // and its start is held at 0, so its card is 4 columns wide.
        const double right = column_width * static_cast<double>(todays_column + charge.days + 1);
        const double left = std::max(right - column_width * columns_of_a_card, 0.0);
        draw_card(canvas, charge, {row.x + left, row.y, right - left, row.height}, row);
    }
}

} // namespace keldora::widget
