#pragma once

/// Charges that the user should look at, and may want back.

#include "core/money.hpp"
#include "store/store.hpp"

#include <functional>
#include <span>
#include <variant>
#include <vector>

namespace keldora::engine {

struct Alert {
    /// It charged although it had been cancelled.
    struct Charged {
        Day cancelled_on;

        bool operator==(const Charged&) const = default;
    };

    /// It charged more than the time before.
    struct Dearer {
        Money before;

        bool operator==(const Dearer&) const = default;
    };

    using What = std::variant<Charged, Dearer>;

    TrialId trial = 0; ///< The subscription that charged.
    Day on;
    What what;
    std::optional<TrialId> from; ///< The cancelled trial that it grew out of.

    [[nodiscard]] static Result<Alert> deserialize(const Json& json);

    bool operator==(const Alert&) const = default;
};

void to_json(Json& json, const Alert& alert);

namespace alerts {

/// What is wrong with the charge that a mail has just put into `current`. `previous` is that record
/// as it was, or null when it is new; `same_service` are the records of its service.
[[nodiscard]] std::optional<Alert> check(std::span<const Trial> same_service, const Trial* previous,
                                         const Trial& current, Day today);

/// The alert of a notice that `current`'s price rises from the day `from`, as it has just been put into it.
[[nodiscard]] std::optional<Alert> repriced(const Trial& previous, const Trial& current, Day from);

/// Keeps the alert in place of its subscription's last one. The trial that it came from did charge
/// after all, and becomes converted.
[[nodiscard]] store::StoreResult<> record(store::Store& store, const Alert& alert, Day today, UtcMoment now);

/// The recent alerts about listed records that are active, as `is_active` tells by their id.
[[nodiscard]] store::StoreResult<std::vector<Alert>> current(store::Store& store,
                                                             const std::function<bool(TrialId)>& is_active, Day today);

/// Drops a subscription's alerts, and sets the trials that they converted back to cancelled.
[[nodiscard]] store::StoreResult<> settle(store::Store& store, TrialId subscription, UtcMoment now);

} // namespace alerts
} // namespace keldora::engine
