#pragma once

#include "base/result.hpp"

#include <filesystem>

namespace keldora::claude {

/// One word for a shell, whatever the path holds.
[[nodiscard]] std::string quoted(const std::filesystem::path& program);

/// Makes Keldora.mcpb, which the Claude app installs, and gives its path. Its script starts `program`.
[[nodiscard]] Result<std::filesystem::path> build_extension(const std::filesystem::path& program);

} // namespace keldora::claude
