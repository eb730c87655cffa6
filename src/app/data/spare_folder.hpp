#pragma once

#include <filesystem>

namespace keldora::app {

/// Where Keldora notes what its database can't take while its folder may not be written: the runtime folder's
/// own for this data folder, since the system lets each user write there. None without a runtime folder.
[[nodiscard]] std::filesystem::path spare_folder(const std::filesystem::path& data_folder);

} // namespace keldora::app
