#pragma once

/// The applications that are installed, as the desktop's menu knows them.

#include "base/result.hpp"

#include <filesystem>
#include <optional>
#include <string_view>

namespace keldora::desktop_entry {

/// The entry of the application with exactly that untranslated name. The user's own come first.
[[nodiscard]] std::optional<std::filesystem::path> find(std::string_view name);

/// Starts the application, with `document` to open if one is given, and does not wait for it.
[[nodiscard]] Result<> launch(const std::filesystem::path& entry, const std::filesystem::path& document = {});

} // namespace keldora::desktop_entry
