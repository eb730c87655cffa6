#pragma once

/// Days and moments as they are stored and sent. Fractions of a second are written only when they
/// are not zero.

#include "base/calendar.hpp"
#include "base/result.hpp"

#include <string>
#include <string_view>

namespace keldora::iso {

/// 2026-12-19
[[nodiscard]] std::string format(Day day);
/// 09:30:00
[[nodiscard]] std::string format(TimeOfDay time);
/// 2026-12-19T09:30:00
[[nodiscard]] std::string format(LocalMoment moment, char separator = 'T');
/// 2026-12-19T09:30:00Z
[[nodiscard]] std::string format(UtcMoment instant);
/// 09:30
[[nodiscard]] std::string hour_minute(TimeOfDay time);

// Months, days, hours, minutes and seconds are read with one digit or two.

[[nodiscard]] Result<Day> parse_day(std::string_view text);
/// Hour and minute, and nothing more.
[[nodiscard]] Result<TimeOfDay> parse_hour_minute(std::string_view text);
/// With or without seconds and their fraction.
[[nodiscard]] Result<TimeOfDay> parse_time(std::string_view text);
/// A "T" or a space stands between day and time.
[[nodiscard]] Result<LocalMoment> parse_local(std::string_view text);
/// Likewise, followed by "Z", by an offset, or by nothing for UTC.
[[nodiscard]] Result<UtcMoment> parse_utc(std::string_view text);

} // namespace keldora::iso
