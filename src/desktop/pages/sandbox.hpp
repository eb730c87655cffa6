#pragma once

#include "base/result.hpp"

#include <filesystem>
#include <optional>
#include <string_view>

namespace keldora::desktop {

/// Whether WebKit could put its web process into a sandbox here, or the reason that it could not. Containers and
/// some distributions forbid the namespaces that it needs, and a bus address whose folder is missing leaves it
/// nothing to bind: either way WebKit aborts when it finds that out for itself. Makes the runtime folder when it is
/// missing, as WebKit would, and runs a program, which takes some milliseconds.
[[nodiscard]] Result<> can_sandbox();

/// The folder that WebKit binds into the sandbox so that a proxy reaches the bus at this address, read as WebKit
/// reads it: the first `path=` of an address that begins with `unix:`, up to the next comma, without unescaping
/// and without splitting a list of addresses. None for an address that needs no folder.
[[nodiscard]] std::optional<std::filesystem::path> bound_bus_folder(std::string_view address);

} // namespace keldora::desktop
