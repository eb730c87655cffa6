#pragma once

/// One Keldora for each data folder. A second start finds the first by its name on the session bus;
/// a lock on the folder holds where the two share no bus.

#include "base/files.hpp"

#include <filesystem>
#include <string>

namespace keldora::desktop {

/// The name on the session bus, which is the same for every path to the folder.
[[nodiscard]] std::string instance_name(const std::filesystem::path& data_folder);

/// Keeps other instances out of the folder for as long as the descriptor is open.
[[nodiscard]] Result<FileDescriptor> claim_folder(const std::filesystem::path& data_folder);

} // namespace keldora::desktop
