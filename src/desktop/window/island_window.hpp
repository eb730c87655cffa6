#pragma once

#include "desktop/window/floating_window.hpp"

#include <optional>

namespace keldora {
class App;
class Island;
struct IslandPayload;
} // namespace keldora

namespace keldora::desktop {

/// The island's window, which exists only while something waits for an answer. It never takes the
/// keyboard from the application that the user is working in.
class IslandWindow {
public:
    IslandWindow(App& app, Island& island, PageHost& pages);

private:
    void follow(const IslandPayload& payload);
    void fit(placement::Size size);

    App& app_;
    PageHost& pages_;
    std::optional<FloatingWindow> window_;
};

} // namespace keldora::desktop
