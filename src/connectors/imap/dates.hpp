#pragma once

/// Dates as IMAP writes them, with English months in every locale.

#include "base/calendar.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace keldora::imap {

/// 07-Mar-2026
[[nodiscard]] std::string format_day(Day day);

/// 07-Mar-2026 09:30:00 +0100, where a space may take the place of the first digit.
[[nodiscard]] std::optional<UtcMoment> parse_date_time(std::string_view written);

} // namespace keldora::imap
