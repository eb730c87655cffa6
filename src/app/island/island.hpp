#pragma once

#include "app/hooks.hpp"
#include "app/window/placement.hpp"
#include "base/json_fwd.hpp"
#include "core/notice.hpp"
#include "engine/offer.hpp"

#include <mutex>
#include <span>
#include <vector>

namespace keldora::app {

class App;

/// What waits for an answer on the island. Its page shows one kind at a time, in this order.
struct IslandPayload {
    std::vector<TrialId> due;
    std::vector<TrialId> found;
    std::vector<engine::OfferId> offers;

    [[nodiscard]] bool empty() const { return due.empty() && found.empty() && offers.empty(); }

    [[nodiscard]] static Result<IslandPayload> deserialize(const Json& json);

    bool operator==(const IslandPayload&) const = default;
};

void to_json(Json& json, const IslandPayload& payload);

/// The card that drops from the top of the screen, without its window. Safe to use from any thread.
class Island {
public:
    explicit Island(App& app);

    void show_due(std::span<const Notice> notices);
    void show_found(std::span<const TrialId> trials);
    void show_offers(std::span<const engine::OfferId> offers);

    [[nodiscard]] IslandPayload payload() const;

    /// There is this to show; the window goes when it is empty. Payloads come in order, under the lock
    /// that keeps them so.
    Hook<const IslandPayload&> changed;
    /// The page has measured its card. On the main thread.
    Hook<placement::Size> fitted;

private:
    void preview();
    void open_at_start();
    void close(const std::optional<IslandPayload>& done);

    App& app_;
    mutable std::mutex mutex_;
    IslandPayload queues_;
};

} // namespace keldora::app
