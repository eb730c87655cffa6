#pragma once

/// The words of a reminder. When one is due is decided in reminders.hpp.

#include "core/trial.hpp"

#include <string>
#include <vector>

namespace keldora {

enum class NoticeKind {
    first,   ///< Some days before the end.
    final,   ///< The last one before the charge.
    late,    ///< The last one, given late because its moment was missed.
    snoozed, ///< The one that a snooze put off.
    group,   ///< Several records at one moment.
};

constexpr Names<5> names(NoticeKind)
{
    return {"first", "final", "late", "snoozed", "group"};
}

/// One notification, as the person will read it.
struct Notice {
    std::string id; ///< 17:final, or group:2026-12-30T0900.
    std::vector<TrialId> trials;
    std::string title;
    std::string body;
    LocalMoment at;
    NoticeKind kind = NoticeKind::first;
    std::vector<NoticeKind> reasons; ///< Why each of `trials` is in it: never a group.

    bool operator==(const Notice&) const = default;
};

namespace reminders {

/// One record's reason to be in a notice.
struct Reminder {
    NoticeKind kind;
    const Trial* trial;
};

/// "today", "tomorrow", "on Monday" or "on 5 January".
[[nodiscard]] std::string when_text(Day day, Day seen_from);

[[nodiscard]] Notice single_notice(LocalMoment moment, NoticeKind kind, const Trial& trial);

/// The one notice for everything due at a moment: a record's own, or a group's, the soonest end first.
[[nodiscard]] Notice notice_for(LocalMoment moment, std::vector<Reminder> due);

} // namespace reminders
} // namespace keldora
