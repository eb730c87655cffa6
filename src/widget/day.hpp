#pragma once

#include "base/calendar.hpp"

namespace keldora::widget::day {

/// The day of any three numbers between dashes. A thirteenth month or a 32nd day runs on into the next.
[[nodiscard]] std::optional<Day> date(std::string_view text);

/// By the custom of the user's region.
[[nodiscard]] bool is_weekend(Day day);

} // namespace keldora::widget::day
