#pragma once

#include "app/reminders/request.hpp"

#include <filesystem>
#include <optional>
#include <vector>

namespace keldora::app {

/// Where requests wait while Keldora is not running.
class RequestFile {
public:
    /// Without a folder nothing is kept, as befits the demo.
    explicit RequestFile(const std::optional<std::filesystem::path>& data_folder);

    /// None when the file is missing or damaged.
    [[nodiscard]] std::optional<std::vector<ReminderRequest>> load();

    /// Leaves the disk alone when it holds just these already.
    [[nodiscard]] Result<> save(const std::vector<ReminderRequest>& requests);

private:
    std::optional<std::filesystem::path> path_;
    std::optional<std::vector<ReminderRequest>> on_disk_;
};

} // namespace keldora::app
