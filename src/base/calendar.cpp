/*
 * Does calendar arithmetic within the years 0 to 9999 and names days in English. Functions that
 * could leave that range test their input before they calculate, and return nothing when it
 * doesn't fit.
 */
#include "base/calendar.hpp"

#include <algorithm>
#include <array>

namespace keldora {
namespace {

using namespace std::chrono;

constexpr int last_year = 9999;
constexpr Day first_day{year{0} / January / 1};
constexpr Day last_day{year{last_year} / December / 31};

} // namespace

std::optional<Day> make_day(std::int64_t year, std::int64_t month, std::int64_t day)
{
    // Checked before the casts, since chrono's narrow fields can't hold every number. A day such
    // as 31 April passes here and is caught by ok().
    if (year < 0 || year > last_year || month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    const auto date = std::chrono::year{static_cast<int>(year)} / static_cast<int>(month) / static_cast<int>(day);
    return date.ok() ? std::optional{Day{date}} : std::nullopt;
}

std::optional<Day> add_days(Day day, std::int64_t count)
{
    // Compares the count with the room left on either side, so the addition can't overflow.
    if (count < days_between(day, first_day) || count > days_between(day, last_day))
        return std::nullopt;
    return day + Days{count};
}

std::optional<Day> add_months(Day day, std::int64_t count)
{
    // Months since January of year 0: January 2024 gives 24288, which leaves room for at most
    // 95711 more.
    const std::int64_t since_first = year_of(day) * 12 + month_of(day) - 1;
    if (count < -since_first || count >= (last_year + 1) * 12 - since_first)
        return std::nullopt;
    const auto date = year_month_day{day} + months{count};
    // 31 January 2024 plus one month is 31 February, which isn't ok, so it becomes 29 February.
    return date.ok() ? Day{date} : Day{date.year() / date.month() / last};
}

std::optional<UtcMoment> from_unix_seconds(std::int64_t seconds)
{
    const local_seconds moment{std::chrono::seconds{seconds}};
    // Tested in seconds, because a huge count would overflow as microseconds.
    if (moment < first_day || moment >= last_day + Days{1})
        return std::nullopt;
    return as_utc(moment);
}

std::int64_t unix_seconds(UtcMoment instant)
{
    // Rounds down, so half a second before 1970 gives -1 and not 0.
    return floor<seconds>(instant).time_since_epoch().count();
}

int year_of(Day day)
{
    return int{year_month_day{day}.year()};
}

int month_of(Day day)
{
    return static_cast<int>(unsigned{year_month_day{day}.month()});
}

int day_of_month(Day day)
{
    return static_cast<int>(unsigned{year_month_day{day}.day()});
}

std::string_view month_name(Day day)
{
    static constexpr std::array names{"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
    return names.at(month_of(day) - 1);
}

std::string_view weekday_name(Day day)
{
    static constexpr std::array names{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    return names.at(weekday{day}.c_encoding());
}

} // namespace keldora
