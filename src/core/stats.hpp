#pragma once

#include "core/money.hpp"
#include "core/trial.hpp"

#include <cstddef>
#include <span>
#include <vector>

namespace keldora {

/// The totals that the pages show. Each list has one sum for each currency.
struct Stats {
    std::vector<Money> saved_total; ///< The prices of everything cancelled.
    std::size_t saved_count = 0;
    std::vector<Money> saved_month; ///< The same for this calendar month.
    std::size_t saved_month_count = 0;
    std::vector<Money> still; ///< What the running trials will charge if nobody acts.
    std::size_t running = 0;
    std::vector<Money> next_48h; ///< `still`, split by urgency.
    std::vector<Money> soon;
    std::vector<Money> later;
    std::vector<Money> after_48h; ///< `soon` and `later` together.
    std::size_t subscriptions = 0;
    std::vector<Money> per_month; ///< What the active subscriptions cost.
    std::vector<Money> per_year;

    bool operator==(const Stats&) const = default;
};

void to_json(Json& json, const Stats& stats);

namespace stats {

[[nodiscard]] Stats compute(std::span<const Trial> trials, Day today);

} // namespace stats
} // namespace keldora
