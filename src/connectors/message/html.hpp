#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace keldora::message {

/// The words that a reader of the HTML would see, with a line feed for each br and paragraph. Stops
/// once it has more than `enough` bytes. No tree is built: any input takes linear time.
[[nodiscard]] std::string visible_text(std::string_view html, std::size_t enough);

} // namespace keldora::message
