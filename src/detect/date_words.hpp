#pragma once

/// The words for months, numbers and units of time, in all seven languages.

#include "base/calendar.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace keldora::dates {

struct Length {
    enum class Unit { days, months };

    int count = 0;
    Unit unit = Unit::days;

    [[nodiscard]] std::optional<Day> after(Day day) const;

    bool operator==(const Length&) const = default;
};

/// The names of the months in every language, full and short, as one alternation for a pattern.
[[nodiscard]] std::string month_words();
/// Only the English ones, which may stand before the day.
[[nodiscard]] std::string english_month_words();
/// The days of the week in full, and their short forms, which count only with a full stop after them.
[[nodiscard]] std::string weekday_words();
[[nodiscard]] std::string short_weekday_words();

/// Of a name that `month_words` gives.
[[nodiscard]] std::optional<int> month_number(std::string_view word);
/// Of a name that `weekday_words` or `short_weekday_words` gives.
[[nodiscard]] std::optional<std::chrono::weekday> weekday_of(std::string_view word);

/// Of digits or of a number word.
[[nodiscard]] std::optional<int> number_value(std::string_view word);

/// Hours are rounded up to days, and an unknown unit counts as days.
[[nodiscard]] Length length_of(int count, std::string_view unit);

} // namespace keldora::dates
