#pragma once

/// The folder that the running program stands in.

#include "base/result.hpp"

#include <filesystem>
#include <string_view>

namespace keldora::app::update {

/// Whether the folder came from a release's archive and is the user's own. Not so a build folder, the
/// Debian package's, or one that holds anything else, which would be lost with it.
[[nodiscard]] bool can_replace(const std::filesystem::path& folder);

/// Puts the release in the folder's place in one step. After a failure nothing has changed.
[[nodiscard]] Result<> replace(const std::filesystem::path& folder, std::string_view archive);

} // namespace keldora::app::update
