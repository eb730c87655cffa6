#pragma once

#include "base/result.hpp"

#include <filesystem>
#include <string_view>

namespace keldora::app::update {

/// Writes what a .tar.gz holds into an empty folder, and onto the disk. It may hold only files and
/// folders, and none whose name leads outside. After a failure the folder may be half filled.
[[nodiscard]] Result<> unpack(std::string_view tar_gz, const std::filesystem::path& folder);

} // namespace keldora::app::update
