#pragma once

/// Reminders that have been promised and not shown yet.

#include "base/json_fwd.hpp"
#include "core/notice.hpp"
#include "core/reminders.hpp"

#include <span>
#include <string>
#include <vector>

namespace keldora::app {

/// A notice without its words, which are only chosen on the day that it is shown.
struct ReminderRequest {
    /// The charge that is being warned of.
    struct Charge {
        TrialId trial = 0;
        Day day;
        NoticeKind kind = NoticeKind::final; ///< Why the record is in the request.

        [[nodiscard]] static Result<Charge> deserialize(const Json& json);

        bool operator==(const Charge&) const = default;
    };

    std::string id; ///< The notice's.
    LocalMoment at;
    std::vector<Charge> charges;

    [[nodiscard]] static Result<ReminderRequest> deserialize(const Json& json);

    bool operator==(const ReminderRequest&) const = default;
};

void to_json(Json& json, const ReminderRequest::Charge& charge);
void to_json(Json& json, const ReminderRequest& request);

/// Seconds are dropped from the notice's moment.
[[nodiscard]] ReminderRequest request_for(const Notice& notice, std::span<const Trial> trials);

/// The requests less what has reached the user already; a request with nothing left goes.
[[nodiscard]] std::vector<ReminderRequest> not_given(std::vector<ReminderRequest> requests,
                                                     std::span<const Trial> trials, std::span<const Given> given,
                                                     const Settings& settings);

/// What to note once the request has reached the user.
[[nodiscard]] std::vector<Given> given_by(const ReminderRequest& request);

/// What is left to say of requests whose moment has come, the oldest first. A record is spoken of only
/// in the newest of them, and only while it runs and its charge is still to come.
[[nodiscard]] std::vector<ReminderRequest> still_wanted(std::vector<ReminderRequest> overdue,
                                                        std::span<const Trial> trials, Day today);

/// The words for a request that is still wanted, as they are true at `now`.
[[nodiscard]] Notice worded(const ReminderRequest& request, std::span<const Trial> trials, LocalMoment now);

} // namespace keldora::app
