#pragma once

#include <string_view>

namespace keldora::base {

/// Keldora's version, such as "1.0.0".
[[nodiscard]] std::string_view version();

} // namespace keldora::base
