#pragma once

/// The words for months, numbers and units of time, in all seven languages.

#include "base/calendar.hpp"

#include <optional>
#include <string_view>

namespace keldora::dates {

struct Length {
    enum class Unit { days, months };

    int count = 0;
    Unit unit = Unit::days;

    [[nodiscard]] std::optional<Day> after(Day day) const;

    bool operator==(const Length&) const = default;
};

[[nodiscard]] std::optional<int> month_number(std::string_view word);

/// Of digits or of a number word.
[[nodiscard]] std::optional<int> number_value(std::string_view word);

/// Hours are rounded up to days, and an unknown unit counts as days.
[[nodiscard]] Length length_of(int count, std::string_view unit);

} // namespace keldora::dates
