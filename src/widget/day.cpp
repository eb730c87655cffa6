/*
 * Reads days out of dashed text, and asks ICU which days of the week are weekend.
 */
#include "widget/day.hpp"

#include "base/handle.hpp"
#include "base/text.hpp"

#include <unicode/ucal.h>

namespace keldora::widget::day {

std::optional<Day> date(std::string_view text)
{
    std::vector<std::int64_t> numbers;
    for (const auto piece : text::split(text, '-'))
        if (const auto number = text::parse_number<std::int64_t>(piece.substr(piece.starts_with('+') ? 1 : 0)))
            numbers.push_back(*number);
    if (numbers.size() != 3)
        return std::nullopt;

    // Counting on from 1 January lets large numbers run over: 2024-13-05 goes twelve months on to
    // 1 January 2025, then four days to the 5th.
    const auto year = make_day(numbers[0], 1, 1);
    const auto month = year ? add_months(*year, numbers[1] - 1) : std::nullopt;
    return month ? add_days(*month, numbers[2] - 1) : std::nullopt;
}

bool is_weekend(Day day)
{
    UErrorCode status = U_ZERO_ERROR;
    const Handle<UCalendar, ucal_close> calendar{ucal_open(u"UTC", -1, nullptr, UCAL_GREGORIAN, &status)};
    // chrono counts Sunday as 0 and ICU as 1, so Saturday's 6 becomes 7.
    const auto weekday = static_cast<UCalendarDaysOfWeek>(UCAL_SUNDAY + std::chrono::weekday{day}.c_encoding());
    return ucal_getDayOfWeekType(calendar.get(), weekday, &status) != UCAL_WEEKDAY;
}

} // namespace keldora::widget::day
