#pragma once

#include "app/app.hpp"
#include "app/assistants/assistants.hpp"
#include "app/background/state_loop.hpp"
#include "app/island/island.hpp"
#include "app/update/updater.hpp"
#include "app/window/first_paint.hpp"
#include "app/window/launch_pictures.hpp"

#include <atomic>

namespace keldora::app {

/// Keldora without its windows: the shared context, and every feature on top of it. Those that keep
/// a state are members; the constructor adds the rest.
class Application {
public:
    Application(Platform platform, store::Store store);
    ~Application();

    /// Starts the loops, and once the main page has painted the watches, the background rounds and the first
    /// refresh. For the main thread, once the window exists.
    void start();
    /// Ends all work in the background and waits for it. Nothing starts afterwards.
    void stop();

    App app;
    Updater updater{app};
    FirstPaint first_paint{app};
    LaunchPictures launch_pictures{app};
    Island island{app};
    StateLoop state_loop{app, island};
    Assistants assistants{app};

private:
    void start_after_paint();

    std::atomic<bool> stopped_ = false;
};

} // namespace keldora::app
