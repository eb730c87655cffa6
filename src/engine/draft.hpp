#pragma once

#include "base/clock.hpp"
#include "core/trial.hpp"
#include "store/store.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace keldora::engine {

/// The trial form, as the pages and the assistants send it. Nothing in it has been checked.
struct Draft {
    std::optional<TrialId> id;         ///< None for a new record.
    TrialKind kind = TrialKind::trial; ///< A stored record keeps its own.
    std::string service;
    std::optional<Day> started_on;
    std::optional<Day> ends_on;
    std::optional<std::int64_t> price_minor;
    std::string currency;
    BillingPeriod billing_period = BillingPeriod::monthly;
    std::string source;
    std::string notes;
    std::optional<std::uint8_t> warn_days;
    std::optional<std::string> category;

    /// From an object, or from an array of the twelve values.
    [[nodiscard]] static Result<Draft> deserialize(const Json& json);
};

/// Checks the draft and stores it, which also confirms a record that was only detected. Gives its id; for a question
/// about another record, which the draft confirms, the id of the record that it changed.
[[nodiscard]] Result<TrialId> save_draft(store::Store& store, const Draft& draft, Now now);

} // namespace keldora::engine
