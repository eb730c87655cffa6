#pragma once

/// Base64 with "-" and "_", as RFC 4648 has it for addresses.

#include <optional>
#include <string>
#include <string_view>

namespace keldora::base64url {

/// Without padding.
[[nodiscard]] std::string encode(std::string_view bytes);

/// With or without padding. None when the text holds anything else.
[[nodiscard]] std::optional<std::string> decode(std::string_view text);

} // namespace keldora::base64url
