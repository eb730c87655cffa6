#pragma once

#include <filesystem>
#include <functional>
#include <stop_token>
#include <vector>

namespace keldora {
struct Settings;
} // namespace keldora

namespace keldora::engine {
struct UiState;
} // namespace keldora::engine

namespace keldora::app {

/// A moment in the application's life that features can join in. They do so while they are being
/// constructed, before any second thread runs, and are called in that order.
template <class... Arguments>
class Hook {
public:
    void add(std::function<void(Arguments...)> step) { steps_.push_back(std::move(step)); }

    void operator()(Arguments... arguments) const
    {
        for (const auto& step : steps_)
            step(arguments...);
    }

private:
    std::vector<std::function<void(Arguments...)>> steps_;
};

struct Hooks {
    // On the main thread, so these must not wait.

    /// The main window exists. Loops and servers start now.
    Hook<> started;
    /// The main page has painted, or has had its time to. Comes once.
    Hook<> first_paint;
    /// The main window has gained the focus.
    Hook<> focused;
    /// The popover has done its work, and should go.
    Hook<> popover_dismissed;
    /// The first of the files that were dropped on the main window.
    Hook<const std::filesystem::path&> file_dropped;
    /// The application is quitting: `App::tasks` have been asked to stop, and are joined afterwards.
    Hook<> stopping;

    // On any thread.

    /// The pages have been sent this state. States come in order, under the lock that keeps them so:
    /// a step must not change any data.
    Hook<const engine::UiState&> refreshed;
    /// Settings have been stored: those before, and those now.
    Hook<const Settings&, const Settings&> settings_changed;
    /// The background loop makes its round, at start and every fifteen minutes. A step may wait.
    Hook<std::stop_token> round;
    /// The data folder has been looked after, and may have been made again: what lives in it may have to be
    /// made there again too.
    Hook<> folder_looked_after;
};

} // namespace keldora::app
