#pragma once

#include "base/result.hpp"

#include <filesystem>
#include <string>

namespace keldora::assistants {

/// Hands one request line to the running application, started by `program` if need be, and gives its answer line;
/// or, when it can't be reached, the user's sentence for why.
[[nodiscard]] Result<std::string> forward(const std::filesystem::path& program, std::string request);

/// `keldora --mcp`: speaks the protocol on standard input and output until the input ends, and passes
/// each tool call on to the running application. It opens no window, bus or database.
void run_bridge(const std::filesystem::path& program);

} // namespace keldora::assistants
