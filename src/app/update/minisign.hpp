#pragma once

#include "base/result.hpp"

#include <string>
#include <string_view>

namespace keldora::app::minisign {

/// Succeeds only when the key's owner has signed exactly this content, and gives the trusted comment
/// that was signed with it. `signature` and `public_key` are the files that the minisign tool writes,
/// each in Base64 as a whole.
[[nodiscard]] Result<std::string> verify(std::string_view content, std::string_view signature,
                                         std::string_view public_key);

} // namespace keldora::app::minisign
