/*
 * Each round updates the records, tells the subscribers, refreshes the offers and lastly starts
 * scans, one after another on the calling thread, and then sleeps.
 */
#include "app/background/background_loop.hpp"

#include "app/app.hpp"
#include "core/source.hpp"

namespace keldora::app {
namespace {

constexpr std::chrono::minutes between_rounds{15};
constexpr std::chrono::minutes between_scans{30};

void scan_idle_sources(App& app)
{
    const auto now = app.clock.utc_now();
    // A list that can't be read counts as empty. A source scanned at 10:01 isn't due at 10:30 and
    // waits for 10:45.
    for (const Source& source : app.engine.sources().value_or(std::vector<Source>{}))
        if (!source.last_scan_at || now - *source.last_scan_at >= between_scans)
            app.scanner.start_scans(source.id);
}

} // namespace

void background_loop(App& app, const std::stop_token& stop)
{
    do {
        // Nobody could act on a failure, and the next round tries again.
        std::ignore = app.engine.follow_calendar();
        app.on.round(stop);
        app.offer_feed.refresh_daily();
        scan_idle_sources(app);
    } while (app.clock.sleep_for(between_rounds, stop));
}

} // namespace keldora::app
