#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace keldora::assistants {

/// Makes a text from mail or from an assistant safe to show to the other: one line of at most `limit`
/// characters, with nothing invisible in it.
[[nodiscard]] std::string clean_text(std::string_view text, std::size_t limit);

} // namespace keldora::assistants
