/*
 * Turns a charge into the pieces that the views are put together from. The bar has a colour for
 * each of three urgencies, while the countdown leaves the caller's colour only when the charge is
 * urgent.
 */
#include "widget/views/charge_parts.hpp"

#include "core/view.hpp"
#include "widget/wording.hpp"

namespace keldora::widget {

void draw_bar(Canvas& canvas, const Charge& charge, const Rect& area, double height)
{
    const Urgency urgency = view::urgency(charge.days);
    const Token& colour = urgency == Urgency::urgent ? tokens::urgent
                          : urgency == Urgency::soon ? tokens::soon
                                                     : tokens::later;
    // Half the width as the radius rounds the ends fully: 1.5 for a bar 3 wide.
    canvas.fill({area.x, area.middle(height).y, bar_width, height}, colour, bar_width / 2);
}

Token countdown_colour(const Charge& charge, const Token& calm)
{
    return view::urgency(charge.days) == Urgency::urgent ? tokens::chip_urgent_text : calm;
}

Text service_name(const Charge& charge, double size)
{
    return {size, {{charge.trial.service, tokens::text, Weight::semibold}}};
}

Element element_for(const Charge& charge, const Rect& area)
{
    // Read out as “Name, 3 days left, €9.99”; without a price it ends after the days.
    auto label = charge.trial.service + ", " + days_caption(charge.days);
    if (charge.trial.price)
        label += ", " + *charge.trial.price;
    return {area, std::move(label), link(charge.trial)};
}

} // namespace keldora::widget
