#pragma once

#include "core/money.hpp"
#include "core/trial.hpp"

namespace keldora::detect {

enum class Level {
    hint,      ///< Too weak to keep, unless a language model confirms it.
    probable,  ///< The user is asked.
    certain,   ///< Plainly stated to be running.
    cancelled, ///< The mail confirms a cancellation.
};

/// What one mail shows about a trial or a subscription.
struct Finding {
    std::string service;
    std::optional<Money> price;
    std::optional<std::string> cancel_url;
    double confidence = 0;
    std::optional<Day> started_on;
    std::optional<Day> ends_on; ///< For a subscription, the next charge.
    TrialKind kind = TrialKind::trial;
    bool ends_stated = false; ///< `ends_on` stands in the mail, and was not just worked out from a length.
    Level level = Level::hint;
    std::optional<BillingPeriod> billing_period;
    /// A notice that the price changes from this day on. Nothing is charged then, so it is no next charge.
    std::optional<Day> price_from;
    /// The mail tells of a charge that failed: it may mark a subscription that the reader has, but makes none.
    bool payment_failed = false;

    bool operator==(const Finding&) const = default;
};

} // namespace keldora::detect
