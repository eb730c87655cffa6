#pragma once

#include "desktop/window/floating_window.hpp"

#include <optional>

namespace keldora::app {
class App;
class Island;
struct IslandPayload;
} // namespace keldora::app

namespace keldora::desktop {

/// The island's window, which exists only while something waits for an answer. It never takes the
/// keyboard from the application that the user is working in.
class IslandWindow {
public:
    IslandWindow(app::App& app, app::Island& island, PageHost& pages);

private:
    void follow(const app::IslandPayload& payload);
    void fit(app::placement::Size size);

    app::App& app_;
    PageHost& pages_;
    std::optional<FloatingWindow> window_;
};

} // namespace keldora::desktop
