#pragma once

#include "base/calendar.hpp"
#include "base/pattern.hpp"
#include "detect/dates.hpp"

#include <span>

namespace keldora::dates {

/// No trial or paid period is taken to reach further than this.
inline constexpr Days horizon{400};

struct EndDate {
    Day day;
    bool charges = false; ///< The text says that money is taken then, not just that the trial ends.

    bool operator==(const EndDate&) const = default;
};

/// Of all dates in the text, the one that the words around it make the end or the first charge.
[[nodiscard]] std::optional<EndDate> find_end(const pattern::Text& text, Day today);
/// The same, of the dates already found in the text with that "today".
[[nodiscard]] std::optional<EndDate> find_end(const pattern::Text& text, std::span<const FoundDate> found, Day today);

} // namespace keldora::dates
