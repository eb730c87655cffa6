#include "app/background/giving_back.hpp"

#include "app/app.hpp"
#include "base/memory.hpp"

namespace keldora::app {
namespace {

/// Long enough for what follows a state, such as a page that asks for it in turn, to count as the same burst.
constexpr std::chrono::seconds time_to_rest{2};

} // namespace

void give_back_at_rest(App& app, const std::stop_token& stop)
{
    while (app.spent.wait(stop)) {
        // Memory handed back in the middle of a burst would only be taken again.
        while (app.spent.wait_for(app.clock, time_to_rest, stop)) {
        }
        if (stop.stop_requested())
            return;
        app.engine.rest();
        memory::give_back();
    }
}

} // namespace keldora::app
