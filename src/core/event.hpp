#pragma once

#include "base/json.hpp"
#include "core/trial.hpp"

namespace keldora {

/// What happened to a record, as its history keeps it.
enum class EventKind {
    found,              ///< A mail gave the record; its payload is what was read.
    updated_by_email,   ///< A later mail changed it.
    status,             ///< Its status changed; the payload has `from` and `to`.
    asked_again,        ///< Made a record to check again, for a mail that casts doubt on it.
    kept,               ///< A subscription that the user keeps.
    edited,             ///< Changed by the user.
    added,              ///< Added by the user.
    snoozed,            ///< Its reminder put off.
    opened_cancel_page, ///< The user opened the page that cancels it.
};

constexpr Names<9> names(EventKind)
{
    return {"found",   "updated_by_email",  "status", "asked_again", "kept", "edited", "added",
            "snoozed", "opened_cancel_page"};
}

/// One entry of a trial's history.
struct Event {
    std::int64_t id = 0;
    std::optional<TrialId> trial_id;
    EventKind kind = EventKind::found;
    UtcMoment at;
    Json payload = Json::object();
};

void to_json(Json& json, const Event& event);

} // namespace keldora
