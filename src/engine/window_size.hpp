#pragma once

#include "store/store.hpp"

#include <optional>

namespace keldora::engine {

/// The main window's size, in points.
struct WindowSize {
    double width = 0;
    double height = 0;

    bool operator==(const WindowSize&) const = default;
};

[[nodiscard]] std::optional<WindowSize> load_window_size(store::Store& store);
[[nodiscard]] store::StoreResult<> save_window_size(store::Store& store, WindowSize size);

} // namespace keldora::engine
