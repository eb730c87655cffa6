#pragma once

/// The last days to cancel, as an iCalendar file (RFC 5545).

#include "base/clock.hpp"
#include "core/trial.hpp"

#include <optional>
#include <span>
#include <string>

namespace keldora::app::calendar {

/// On the last day to cancel: at the usual time, or soon when that has passed. None when it is too late.
[[nodiscard]] std::optional<LocalMoment> event_start(Day ends_on, LocalMoment now, TimeOfDay notify_at);

/// With one event for each running record that can still be cancelled. None when there is no such record.
[[nodiscard]] std::optional<std::string> write(std::span<const Trial> trials, Now now, TimeOfDay notify_at);

} // namespace keldora::app::calendar
