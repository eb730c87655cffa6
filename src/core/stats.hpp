#pragma once

#include "core/money.hpp"
#include "core/trial.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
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

/// The totals of `compute` on one day, kept while records come and go, so that a change costs only what it
/// touched. A record is removed as it was added.
class Sums {
public:
    explicit Sums(Day today) : today_{today} {}

    void add(const Trial& trial) { count(trial, 1); }
    void remove(const Trial& trial) { count(trial, -1); }

    [[nodiscard]] Stats totals() const;

private:
    /// Each currency's exact sum, and how many amounts make it. A sum is cut to the range of an amount only
    /// when it is read, so that it is the same whatever order the records came and went in; for amounts of
    /// one sign, that is what adding them one by one up to the end of the range gives.
    __extension__ typedef __int128 Wide; // NOLINT(modernize-use-using): `using` would not take `__extension__`
    using Amounts = std::map<std::string, std::pair<Wide, std::int64_t>>;
    struct Counted {
        Amounts amounts;
        std::int64_t count = 0;
    };
    enum Kind { saved, saved_month, running, next_48h, soon, later, after_48h, subscriptions, yearly, kinds };

    void count(const Trial& trial, int sign);
    static void count(Counted& counted, const std::optional<Money>& price, int sign);
    [[nodiscard]] static std::vector<Money> money_of(const Counted& counted);

    Day today_;
    std::array<Counted, kinds> kinds_;
};

} // namespace stats
} // namespace keldora
