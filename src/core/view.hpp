#pragma once

#include "core/trial.hpp"

#include <span>
#include <tuple>
#include <utility>
#include <vector>

namespace keldora {

/// How close an end is: within two days, within a week, or further off.
enum class Urgency { urgent, soon, later };

constexpr Names<3> names(Urgency)
{
    return {"urgent", "soon", "later"};
}

/// A record as the pages show it on one day.
struct TrialView {
    SharedTrial trial;                     ///< Never null.
    std::optional<std::int64_t> days_left; ///< Negative once `ends_on` has passed.
    std::optional<Urgency> urgency;        ///< Only for an active record with an end.

    /// By the records' values, whether or not they are one copy.
    bool operator==(const TrialView& other) const;
};

void to_json(Json& json, const TrialView& view);

namespace view {

[[nodiscard]] Urgency urgency(std::int64_t days_left);

[[nodiscard]] TrialView trial_view(SharedTrial trial, Day today);
/// Of a copy of `trial`.
[[nodiscard]] TrialView trial_view(const Trial& trial, Day today);

/// Where a record stands in `rows` on one day: the lower the sooner. No two records share one.
using ListPlace = std::tuple<int, std::int64_t, TrialId>;
[[nodiscard]] ListPlace place_in_list(const Trial& trial, Day today);

/// All but the dismissed: open records by their end, then closed ones, the latest first.
[[nodiscard]] std::vector<TrialView> rows(std::span<const Trial> trials, Day today);

/// The running trial with the fewest days left, if those are at least `days_left`; the first of equal
/// ones. Never a subscription.
[[nodiscard]] const TrialView* next_to_end(std::span<const TrialView> rows, std::int64_t days_left);

/// The most recently changed first.
void sort_recent_first(std::span<const Trial*> trials);
/// Where a record stands in that order: the higher the sooner.
[[nodiscard]] std::pair<UtcMoment, TrialId> recency(const Trial& trial);

} // namespace view
} // namespace keldora
