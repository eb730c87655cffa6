#pragma once

#include "base/pattern.hpp"
#include "detect/date_words.hpp"

namespace keldora::dates {

/// A length, and where the text states it.
struct StatedLength {
    Length length;
    std::size_t start = 0;
    std::size_t end = 0;
};

/// The length of the free period that a text speaks of: "14-day free trial", "ein Monat kostenlos".
[[nodiscard]] std::optional<StatedLength> stated_length(const pattern::Text& text);

[[nodiscard]] std::optional<Length> trial_length(const pattern::Text& text);

} // namespace keldora::dates
