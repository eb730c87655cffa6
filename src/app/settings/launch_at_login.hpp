#pragma once

/// Keldora's entry in the user's XDG autostart folder.

#include "base/result.hpp"

#include <filesystem>

namespace keldora::app::launch_at_login {

/// Has `program` started, hidden, at every login.
[[nodiscard]] Result<> enable(const std::filesystem::path& program);
[[nodiscard]] Result<> disable();

} // namespace keldora::app::launch_at_login
