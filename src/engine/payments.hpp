#pragma once

/// The subscription payments seen in mail, kept for a year.

#include "core/money.hpp"
#include "engine/by_service.hpp"
#include "store/store.hpp"

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace keldora::engine {

/// One payment. It names its service and not a record, since records come and go.
struct Paid {
    std::string service;
    std::optional<std::string> account;
    Day on;
    Money price;

    [[nodiscard]] static Result<Paid> deserialize(const Json& json);

    bool operator==(const Paid&) const = default;
};

/// What one subscription has cost in the last year.
struct PaidSummary {
    TrialId trial = 0;
    std::size_t count = 0;
    std::vector<Money> total; ///< One sum for each currency.

    bool operator==(const PaidSummary&) const = default;
};

void to_json(Json& json, const Paid& paid);
void to_json(Json& json, const PaidSummary& summary);

namespace payments {

/// In the order in which they were recorded.
[[nodiscard]] store::StoreResult<std::vector<Paid>> load(store::Store& store);
/// The same, shared with every reader until they change: a year of payments is read for every state.
[[nodiscard]] store::StoreResult<std::shared_ptr<const std::vector<Paid>>> load_shared(store::Store& store);

/// Adds those not known yet. Drops what is a year old, and what belongs only to dismissed records.
[[nodiscard]] store::StoreResult<> record(store::Store& store, std::span<const Paid> seen,
                                          const RecordsByService& records, Day today);

/// Only drops, for when a record has been dismissed or deleted.
[[nodiscard]] store::StoreResult<> prune(store::Store& store, Day today);

/// By id. Subscriptions whose payments cannot be told apart get none.
[[nodiscard]] std::vector<PaidSummary> summaries(std::span<const Paid> list, const RecordsByService& records,
                                                 Day today);

} // namespace payments
} // namespace keldora::engine
