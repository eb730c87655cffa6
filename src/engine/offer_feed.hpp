#pragma once

#include "base/task_group.hpp"
#include "connectors/http.hpp"
#include "engine/engine.hpp"
#include "engine/site.hpp"

#include <mutex>
#include <optional>
#include <string>

namespace keldora::engine {

namespace offers {

/// The sound entries among the feed's first.
[[nodiscard]] Result<std::vector<Offer>> read_feed(std::string_view body);

} // namespace offers

/// Reads the maker's offers into the engine, at most once a day.
class OfferFeed {
public:
    explicit OfferFeed(Engine& engine, std::optional<std::string> address = offers::site_url("offers"))
        : engine_{engine}, address_{std::move(address)}
    {}

    /// Starts a fetch when offers are switched on and one is due, and returns at once: true when it
    /// has started one.
    bool refresh_daily();

    /// Makes the next fetch due at once.
    void forget_last_check();

    /// Stops a running fetch and waits for it; none is started afterwards.
    void stop();

private:
    [[nodiscard]] bool claim_check();
    void fetch(const std::stop_token& stop);

    Engine& engine_;
    const std::optional<std::string> address_;
    http::Client client_;
    std::mutex mutex_;
    std::optional<UtcMoment> last_check_; ///< When the last fetch that has not failed was started.
    base::TaskGroup tasks_;
};

} // namespace keldora::engine
