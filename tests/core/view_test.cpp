/*
 * Checks what the lists of trials show and in which order. A single row gets its days left and its
 * urgency from a trial and the current day; rows builds the main list from records, and
 * sort_recent_first orders pointers for the dismissed ones. The days are counted from the demo's
 * fixed today, so the results don't change with the calendar.
 */
#include "core/demo.hpp"
#include "core/view.hpp"
#include "support/builders.hpp"

#include <gtest/gtest.h>

namespace keldora::test {
namespace {

Trial record(TrialId id, Status status, std::optional<Day> ends_on, std::optional<Day> closed_on = {})
{
    return {.id = id, .ends_on = ends_on, .status = status, .closed_on = closed_on};
}

TEST(TrialView, IsUrgentOnlyWhileActive)
{
    // The steps are at 2 and 3 days and at 7 and 8. An end already past, such as -9, is still
    // urgent, and a detected trial has no urgency even with one day left.
    const std::tuple<Status, int, std::optional<Urgency>> cases[] = {
        {Status::active, -9, Urgency::urgent}, {Status::active, 2, Urgency::urgent},
        {Status::active, 3, Urgency::soon},    {Status::active, 7, Urgency::soon},
        {Status::active, 8, Urgency::later},   {Status::detected, 1, std::nullopt},
    };
    for (const auto& [status, days, urgency] : cases) {
        // The record lives only until the end of this statement, so the checks below read the
        // row's own numbers and not its trial pointer.
        const auto row = view::trial_view(record(1, status, demo::today + Days{days}), demo::today);
        EXPECT_EQ(row.days_left, days);
        EXPECT_EQ(row.urgency, urgency) << days;
    }
}

TEST(Rows, PutTheNextEndFirstAndTheOldestClosingLast)
{
    const Day today = demo::today;
    const Trial records[] = {
        record(1, Status::converted, today),
        record(2, Status::cancelled, today, today - Days{10}),
        record(3, Status::active, {}),
        record(4, Status::kept, today, today - Days{1}),
        record(5, Status::dismissed, today),
        record(8, Status::active, today + Days{5}),
        record(7, Status::active, today + Days{5}),
        record(9, Status::detected, today + Days{2}),
    };
    std::vector<TrialId> ids;
    for (const auto& row : view::rows(records, today))
        ids.push_back(row.trial->id);
    // Open records come first by end day: 9 in two days, 7 and 8 tied in five and put in order by
    // id, then 3 without an end. Closed ones follow from the latest closing back, 4 before 2, with
    // 1 last for want of a closing day. The dismissed 5 is left out.
    EXPECT_EQ(ids, (std::vector<TrialId>{9, 7, 8, 3, 4, 2, 1}));
}

TEST(Rows, OfDismissedOnesPutTheLatestChangeFirst)
{
    Trial records[] = {record(4, Status::dismissed, {}), record(6, Status::dismissed, {}),
                       record(1, Status::dismissed, {})};
    // The same moment for 4 and 6 brings the tie rule into play: the higher id goes first, the
    // reverse of the ascending ids in the main list.
    records[0].updated_at = records[1].updated_at = utc("2026-12-19 10:00");
    records[2].updated_at = utc("2026-12-19 11:00");
    std::vector<const Trial*> listed{&records[0], &records[1], &records[2]};
    view::sort_recent_first(listed);

    std::vector<TrialId> ids;
    for (const Trial* trial : listed)
        ids.push_back(trial->id);
    EXPECT_EQ(ids, (std::vector<TrialId>{1, 6, 4}));
}

} // namespace
} // namespace keldora::test
