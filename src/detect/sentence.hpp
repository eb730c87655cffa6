#pragma once

/// The words near a date or an amount: at most so many bytes, and never beyond its sentence.

#include "base/pattern.hpp"

namespace keldora::sentence {

[[nodiscard]] pattern::Window before(const pattern::Text& text, std::size_t start, std::size_t bytes);
[[nodiscard]] pattern::Window after(const pattern::Text& text, std::size_t end, std::size_t bytes);

} // namespace keldora::sentence
