#pragma once

#include "base/calendar.hpp"

namespace keldora::app {

/// With the island on, a reminder's notification is scheduled this much later. It is a safety net: once
/// the island has shown the reminder, the next plan no longer lists it.
inline constexpr Duration islands_head_start = std::chrono::minutes{1};

/// Moments are on the wall clock, and nothing says when the computer changes its time zone.
inline constexpr Duration longest_sleep = std::chrono::minutes{15};

} // namespace keldora::app
