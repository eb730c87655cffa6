#pragma once

/// Finds the amounts of money in a text, with their billing periods.

#include "base/pattern.hpp"
#include "core/money.hpp"

#include <vector>

namespace keldora::prices {

struct PriceFound {
    Money amount;
    std::optional<BillingPeriod> period;

    bool operator==(const PriceFound&) const = default;
};

struct PriceCandidate : PriceFound {
    std::size_t start = 0;
    std::size_t end = 0;
};

/// The one amount that a trial's mail says will be charged. `hint` is the sender's currency, if known.
[[nodiscard]] std::optional<PriceFound> find_price(const pattern::Text& text, std::string_view hint = {});

/// Every amount of a receipt above zero, in the order of the text.
[[nodiscard]] std::vector<PriceCandidate> candidates(const pattern::Text& text);

/// Where the amount that `part` belongs to begins, its currency included.
[[nodiscard]] std::size_t start_of_amount(const pattern::Text& text, const pattern::Capture& part);

/// The period of a match whose four groups stand for week, quarter, year and month.
[[nodiscard]] std::optional<BillingPeriod> period_by_group(const std::optional<pattern::Match>& match);

} // namespace keldora::prices
