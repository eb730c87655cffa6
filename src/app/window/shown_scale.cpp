#include "app/window/shown_scale.hpp"

#include <algorithm>
#include <cmath>

namespace keldora::app {
namespace {

/// Up to this share of what fits, text takes the size asked for.
constexpr double comfortable = 0.9;

/// `asked` as a share of what fits, eased smoothly towards the whole of it and never quite reaching it.
double eased(double asked)
{
    if (asked <= comfortable)
        return asked;
    const double room_left = 1 - comfortable;
    return comfortable + room_left * (1 - std::exp(-(asked - comfortable) / room_left));
}

} // namespace

double shown_scale(double text_scale, double most, double most_at_usual)
{
    // Larger text than this would leave too few words on a line to read.
    constexpr double largest = 2;
    // Smaller text than usual never needs more room than the usual text, which a small screen shrinks as
    // much as it has to and no more.
    const double usual = std::min(1.0, most_at_usual);
    const double asked = std::min(text_scale, largest);
    if (asked <= 1 || most <= 0)
        return std::max(0.0, asked) * usual;
    return std::max(usual, most * eased(asked / most));
}

} // namespace keldora::app
