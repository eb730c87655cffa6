#pragma once

#include "base/result.hpp"

#include <stop_token>

namespace keldora {
struct Snapshot;
} // namespace keldora

namespace keldora::app {

/// Where the next charges go to be shown on the desktop.
class Widget {
public:
    virtual ~Widget() = default;

    /// May wait, so never call it on the main thread.
    [[nodiscard]] virtual Result<> publish(const Snapshot& snapshot, std::stop_token stop) = 0;
};

/// For the demo, and for a Keldora without its helper.
class NoWidget final : public Widget {
public:
    Result<> publish(const Snapshot&, std::stop_token) override { return {}; }
};

} // namespace keldora::app
