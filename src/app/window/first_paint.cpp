#include "app/window/first_paint.hpp"

#include "app/app.hpp"

namespace keldora::app {
namespace {

constexpr std::chrono::seconds time_to_paint{4};

} // namespace

FirstPaint::FirstPaint(App& app) : app_{app}
{
    app.commands.add("ready", {"painted"}, [this](bool painted) { ready(painted); });
    app.on.started.add([this] { start_fallback(); });
}

void FirstPaint::ready(bool painted)
{
    app_.timing(painted ? "first paint" : "content ready");
    if (painted)
        announce();
    else
        app_.routes.set_ready();
}

/// A page that is hidden or broken never paints, and the tray icon must come all the same.
void FirstPaint::start_fallback()
{
    if (app_.flags.hidden) {
        announce();
        return;
    }
    app_.tasks.start("first paint", [this](std::stop_token stop) {
        if (app_.clock.sleep_for(time_to_paint, std::move(stop)))
            announce();
    });
}

void FirstPaint::announce()
{
    if (!announced_.exchange(true))
        app_.shell.post([this] { app_.on.first_paint(); });
}

} // namespace keldora::app
