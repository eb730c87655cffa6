#pragma once

/// Days, times of day and moments. A moment on the wall clock and an instant in UTC are different
/// types, and only a `Zone` turns one into the other.

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

namespace keldora {

/// Microseconds, because nanoseconds would end in the year 2262 and mail may name any year.
using Duration = std::chrono::microseconds;
using Days = std::chrono::days;

using Day = std::chrono::local_days;
using LocalMoment = std::chrono::local_time<Duration>;
using UtcMoment = std::chrono::sys_time<Duration>;

struct TimeOfDay {
    Duration since_midnight{};

    auto operator<=>(const TimeOfDay&) const = default;
};

[[nodiscard]] constexpr TimeOfDay time_of_day(int hour, int minute, int second = 0)
{
    return {std::chrono::hours{hour} + std::chrono::minutes{minute} + std::chrono::seconds{second}};
}

[[nodiscard]] constexpr LocalMoment at(Day day, TimeOfDay time)
{
    return day + time.since_midnight;
}

[[nodiscard]] constexpr Day day_of(LocalMoment moment)
{
    return std::chrono::floor<Days>(moment);
}

[[nodiscard]] constexpr TimeOfDay time_of(LocalMoment moment)
{
    return {moment - day_of(moment)};
}

/// What a clock in Greenwich shows at that instant.
[[nodiscard]] constexpr LocalMoment utc_wall_clock(UtcMoment instant)
{
    return LocalMoment{instant.time_since_epoch()};
}

/// The instant at which a clock in Greenwich shows that moment.
[[nodiscard]] constexpr UtcMoment as_utc(LocalMoment moment)
{
    return UtcMoment{moment.time_since_epoch()};
}

/// Negative when `to` lies before `from`.
[[nodiscard]] constexpr std::int64_t days_between(Day from, Day to)
{
    return (to - from).count();
}

/// The day, if there is one like it in the years 0 to 9999: those that can be stored.
[[nodiscard]] std::optional<Day> make_day(std::int64_t year, std::int64_t month, std::int64_t day);
/// None beyond those years.
[[nodiscard]] std::optional<Day> add_days(Day day, std::int64_t count);
/// Keeps the day of the month, or takes the last day of a shorter month. None beyond those years.
[[nodiscard]] std::optional<Day> add_months(Day day, std::int64_t count);
/// The instant that many seconds after 1970 began. None beyond those years.
[[nodiscard]] std::optional<UtcMoment> from_unix_seconds(std::int64_t seconds);
[[nodiscard]] std::int64_t unix_seconds(UtcMoment instant);

[[nodiscard]] int year_of(Day day);
/// 1 to 12.
[[nodiscard]] int month_of(Day day);
[[nodiscard]] int day_of_month(Day day);

/// In English, whatever the locale.
[[nodiscard]] std::string_view month_name(Day day);
[[nodiscard]] std::string_view weekday_name(Day day);

} // namespace keldora
