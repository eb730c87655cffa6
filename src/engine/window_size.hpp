#pragma once

#include "store/store.hpp"

#include <optional>

namespace keldora {

/// The main window's size, in points.
struct WindowSize {
    double width = 0;
    double height = 0;

    bool operator==(const WindowSize&) const = default;
};

namespace engine {

[[nodiscard]] std::optional<WindowSize> load_window_size(store::Store& store);
[[nodiscard]] store::StoreResult<> save_window_size(store::Store& store, WindowSize size);

} // namespace engine
} // namespace keldora
