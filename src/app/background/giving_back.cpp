#include "app/background/giving_back.hpp"

#include "app/app.hpp"
#include "base/memory.hpp"

#include <algorithm>

namespace keldora::app {
namespace {

/// Long enough for what follows a state, such as a page that asks for it in turn, to count as the same burst.
constexpr std::chrono::seconds time_to_rest{2};
/// Work that never pauses for that long, such as a long scan's pages, is given back after this all the same.
constexpr std::chrono::seconds longest_burst{20};

/// Waits for the next part of the burst, if one comes before the rest or the burst's time is over.
bool burst_goes_on(App& app, UtcMoment until, const std::stop_token& stop)
{
    const auto left = until - app.clock.utc_now();
    return left > Duration::zero() && app.spent.wait_for(app.clock, std::min<Duration>(time_to_rest, left), stop);
}

} // namespace

void give_back_at_rest(App& app, const std::stop_token& stop)
{
    while (app.spent.wait(stop)) {
        // Memory handed back in the middle of a burst would only be taken again.
        const auto until = app.clock.utc_now() + longest_burst;
        while (burst_goes_on(app, until, stop)) {
        }
        if (stop.stop_requested())
            return;
        app.engine.rest();
        memory::give_back();
    }
}

} // namespace keldora::app
