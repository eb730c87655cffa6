#pragma once

#include <filesystem>

namespace keldora::assistants {

/// `keldora --mcp`: speaks the protocol on standard input and output until the input ends, and passes
/// each tool call on to the running application. It opens no window, bus or database.
void run_bridge(const std::filesystem::path& program);

} // namespace keldora::assistants
