#pragma once

/// Finds the dates in a text, however people write them.

#include "base/calendar.hpp"
#include "base/pattern.hpp"

#include <vector>

namespace keldora::dates {

struct FoundDate {
    std::size_t start = 0;
    std::size_t end = 0;
    Day day;
};

/// In the order of the text, without overlap. `today` gives "tomorrow" and a missing year their meaning.
[[nodiscard]] std::vector<FoundDate> find_all(const pattern::Text& text, Day today);

// The forms that count down to a day instead of naming it.
extern const pattern::Pattern UNITS_LEFT;
extern const pattern::Pattern UNITS_REMAIN;
extern const pattern::Pattern DAYS_REMAINING;
extern const pattern::Pattern HINDI_ARABIC_COUNTDOWN;

} // namespace keldora::dates
