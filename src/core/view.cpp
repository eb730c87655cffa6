/*
 * Turns stored records into what the pages show on a given day: days left, urgency and order.
 * `rows` drops the dismissed, sorts the rest by `place_in_list` and wraps each in a `TrialView`.
 * The day is always passed in, so the same input gives the same result.
 */
#include "core/view.hpp"

#include "base/json.hpp"

#include <algorithm>
#include <limits>
#include <tuple>
#include <utility>

namespace keldora {

bool TrialView::operator==(const TrialView& other) const
{
    // Comparing the pointers first spares the full comparison when both views share one record.
    return (trial == other.trial || *trial == *other.trial) && days_left == other.days_left && urgency == other.urgency;
}

void to_json(Json& json, const TrialView& view)
{
    // Must come first, since it replaces the whole value and would wipe out keys set before it.
    json = *view.trial;
    json["days_left"] = view.days_left;
    json["urgency"] = view.urgency;
}

namespace view {

// Open records get 0 and closed ones 1, so the open lead. An open record that ended yesterday has
// -1 and stands before one ending today, and those without a day come last in their group. The id
// settles ties.
ListPlace place_in_list(const Trial& trial, Day today)
{
    constexpr auto undated = std::numeric_limits<std::int64_t>::max();
    if (core::is_closed(trial.status))
        return {1, trial.closed_on ? days_between(*trial.closed_on, today) : undated, trial.id};
    return {0, trial.ends_on ? days_between(today, *trial.ends_on) : undated, trial.id};
}

// Up to 2 days is urgent, overdue included; 3 to 7 is soon, and 8 or more is later.
Urgency urgency(std::int64_t days_left)
{
    if (days_left < 3)
        return Urgency::urgent;
    return days_left < 8 ? Urgency::soon : Urgency::later;
}

TrialView trial_view(SharedTrial trial, Day today)
{
    TrialView view{std::move(trial)};
    // Read through the view, because `trial` has been moved from.
    if (const Trial& record = *view.trial; record.ends_on) {
        view.days_left = days_between(today, *record.ends_on);
        if (record.status == Status::active)
            view.urgency = urgency(*view.days_left);
    }
    return view;
}

TrialView trial_view(const Trial& trial, Day today)
{
    return trial_view(std::make_shared<const Trial>(trial), today);
}

std::vector<TrialView> rows(std::span<const Trial> trials, Day today)
{
    // Each record's place is worked out once, not at every comparison.
    std::vector<std::pair<ListPlace, const Trial*>> listed;
    listed.reserve(trials.size());
    // The list points into `trials` rather than copying, so only records that are kept get copied,
    // once sorted.
    for (const Trial& trial : trials)
        if (trial.status != Status::dismissed)
            listed.emplace_back(place_in_list(trial, today), &trial);
    std::ranges::sort(listed, {}, &std::pair<ListPlace, const Trial*>::first);

    std::vector<TrialView> views;
    views.reserve(listed.size());
    for (const auto& [place, trial] : listed)
        views.push_back(trial_view(*trial, today));
    return views;
}

const TrialView* next_to_end(std::span<const TrialView> rows, std::int64_t days_left)
{
    const TrialView* next = nullptr;
    for (const TrialView& row : rows) {
        const bool running = row.trial->status == Status::active && row.trial->kind == TrialKind::trial;
        // An empty `days_left` compares below any number, so undated trials fail the second test.
        // The strict comparison keeps the first of equal ones.
        if (running && row.days_left >= days_left && (!next || row.days_left < next->days_left))
            next = &row;
    }
    return next;
}

void sort_recent_first(std::span<const Trial*> trials)
{
    // Only the pointers are reordered. Records changed at the same moment go by the higher id
    // first.
    std::ranges::sort(trials, std::greater{}, [](const Trial* trial) { return recency(*trial); });
}

std::pair<UtcMoment, TrialId> recency(const Trial& trial)
{
    return {trial.updated_at, trial.id};
}

} // namespace view
} // namespace keldora
