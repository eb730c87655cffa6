#pragma once

/// When reminders come. A plan is made from scratch each time; all that survives between two plans
/// is in the records: their snooze, and the last warning that was handed over.

#include "base/clock.hpp"
#include "core/notice.hpp"
#include "core/settings.hpp"
#include "core/trial.hpp"

#include <optional>
#include <span>
#include <vector>

namespace keldora {

/// A last warning that was handed over. Without its end day, a moved date could pass in silence.
struct Warning {
    Day warned_for;
    LocalMoment warned_at;

    bool operator==(const Warning&) const = default;
};

/// One change to a record's stored warning; none clears it.
struct WarnMark {
    TrialId trial = 0;
    std::optional<Warning> warning;

    bool operator==(const WarnMark&) const = default;
};

/// A reminder that has reached the user. It is never planned again, whatever the clock does afterwards.
struct Given {
    TrialId trial = 0;
    NoticeKind kind = NoticeKind::final; ///< Never a group.
    Day ends_on;                         ///< The charge that it warned of.
    LocalMoment at;                      ///< For a snooze, the moment that the snooze was for.

    bool operator==(const Given&) const = default;
};

struct ReminderPlan {
    std::vector<Notice> notices;  ///< In the order of their moments.
    std::vector<TrialId> running; ///< Every active record.
    std::vector<WarnMark> marks;  ///< To be stored once the notices have been handed over.

    bool operator==(const ReminderPlan&) const = default;
};

namespace reminders {

[[nodiscard]] bool is_quiet(const Settings& settings, TimeOfDay time);

/// The time of day for reminders: the one chosen, unless that is quiet.
[[nodiscard]] TimeOfDay usual_time(const Settings& settings);

/// Whether the moment is still to come in now's zone.
[[nodiscard]] bool is_ahead(Now now, LocalMoment moment);

/// Every reminder that is still to come and was not given yet, one notice for each moment.
[[nodiscard]] std::vector<Notice> plan(std::span<const Trial> trials, const Settings& settings, Now now,
                                       std::span<const Given> given = {});

/// Whether the record's reminder of this kind, for the charge on `ends_on`, has reached the user. Once the
/// last one before a charge has, the first one is over too.
[[nodiscard]] bool is_given(std::span<const Given> given, const Trial& trial, NoticeKind kind, Day ends_on,
                            const Settings& settings);

/// What to keep of a reminder that the user has been shown, for the record at hand.
[[nodiscard]] Given given_now(const Trial& trial, NoticeKind kind, Day ends_on, LocalMoment at,
                              const Settings& settings);

/// What must change in the records' stored warnings once `notices` have been handed over.
[[nodiscard]] std::vector<WarnMark> warning_marks(std::span<const Notice> notices, std::span<const Trial> trials,
                                                  const Settings& settings, LocalMoment now);

/// The whole plan. Moments that passed within `look_back` still count as ahead.
[[nodiscard]] ReminderPlan make_plan(std::span<const Trial> trials, const Settings& settings, Now now,
                                     Duration look_back = {}, std::span<const Given> given = {});

} // namespace reminders
} // namespace keldora
