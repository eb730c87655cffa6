#pragma once

#include <string_view>

namespace keldora::base {

/// Writes "area: message" to standard error as one line. For failures that nobody can act on.
void log_line(std::string_view area, std::string_view message);

} // namespace keldora::base
