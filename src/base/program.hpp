#pragma once

#include <filesystem>

namespace keldora::base {

/// The running program's file; empty when it cannot be found. Ask at start: an update moves it.
[[nodiscard]] std::filesystem::path running_program();

/// Whether it was put there by an install or a package, rather than standing in a build folder.
[[nodiscard]] bool is_installed(const std::filesystem::path& program);

} // namespace keldora::base
