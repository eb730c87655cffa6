#pragma once

#include "app/platform/widget.hpp"

#include <filesystem>

namespace keldora::app {

/// Leaves the snapshot in the data folder, and has the helper tell the widgets.
class WidgetFile final : public Widget {
public:
    WidgetFile(std::filesystem::path helper, std::filesystem::path data_folder)
        : helper_{std::move(helper)}, data_folder_{std::move(data_folder)}
    {}

    [[nodiscard]] Result<> publish(const Snapshot& snapshot, std::stop_token stop) override;

private:
    std::filesystem::path helper_;
    std::filesystem::path data_folder_;
};

} // namespace keldora::app
