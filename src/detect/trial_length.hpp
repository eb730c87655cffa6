#pragma once

#include "base/pattern.hpp"
#include "detect/date_words.hpp"

namespace keldora::dates {

/// The length of the free period that a text speaks of: "14-day free trial", "ein Monat kostenlos".
[[nodiscard]] std::optional<Length> trial_length(const pattern::Text& text);

} // namespace keldora::dates
