/*
 * Turns notices into requests that can wait in a file, and turns due requests back into notices.
 * `DurableNotifier` passes what is due through `not_given`, `still_wanted` and `worded`, in that
 * order. Charges already given must go first, or one in the newest request could displace an older
 * one that never reached the user. `given_by` makes the records that a later `not_given` is
 * checked against.
 */
#include "app/reminders/request.hpp"

#include "base/json.hpp"

#include <algorithm>
#include <ranges>
#include <set>

namespace keldora::app {

Result<ReminderRequest::Charge> ReminderRequest::Charge::deserialize(const Json& json)
{
    Charge charge;
    TRY(json::read(json, "trial", charge.trial));
    TRY(json::read(json, "day", charge.day));
    // May be absent, in which case the charge keeps its default, `NoticeKind::final`; the other
    // two fields are required.
    TRY(json::read_if_present(json, "kind", charge.kind));
    return charge;
}

Result<ReminderRequest> ReminderRequest::deserialize(const Json& json)
{
    ReminderRequest request;
    TRY(json::read(json, "id", request.id));
    TRY(json::read(json, "at", request.at));
    TRY(json::read(json, "charges", request.charges));
    return request;
}

void to_json(Json& json, const ReminderRequest::Charge& charge)
{
    json = {{"trial", charge.trial}, {"day", charge.day}, {"kind", charge.kind}};
}

void to_json(Json& json, const ReminderRequest& request)
{
    json = {{"id", request.id}, {"at", request.at}, {"charges", request.charges}};
}

namespace {

const Trial* find(std::span<const Trial> trials, TrialId id)
{
    const auto found = std::ranges::find(trials, id, &Trial::id);
    return found == trials.end() ? nullptr : &*found;
}

/// A subscription's own end day moves on once it has renewed, so the request's day counts too.
bool is_to_come(const ReminderRequest::Charge& charge, std::span<const Trial> trials, Day today)
{
    const Trial* trial = find(trials, charge.trial);
    // An empty `ends_on` compares as less than any day, so a record without an end day is never to
    // come.
    return trial && trial->status == Status::active && trial->ends_on >= today && charge.day >= today;
}

} // namespace

ReminderRequest request_for(const Notice& notice, std::span<const Trial> trials)
{
    // Duplicates are found by comparing whole requests, so each one has to be rounded in the same
    // way.
    ReminderRequest request{.id = notice.id, .at = std::chrono::floor<std::chrono::minutes>(notice.at)};
    for (std::size_t i = 0; i < notice.trials.size(); ++i) {
        const TrialId id = notice.trials[i];
        // `reasons` runs parallel to `trials` but may be shorter: with two trials and one reason,
        // the second trial takes the notice's own kind.
        const NoticeKind kind = i < notice.reasons.size() ? notice.reasons[i] : notice.kind;
        if (const Trial* trial = find(trials, id); trial && trial->ends_on)
            request.charges.push_back({id, *trial->ends_on, kind});
    }
    return request;
}

std::vector<ReminderRequest> not_given(std::vector<ReminderRequest> requests, std::span<const Trial> trials,
                                       std::span<const Given> given, const Settings& settings)
{
    for (auto& request : requests)
        std::erase_if(request.charges, [&](const auto& charge) {
            // A charge whose trial is not listed stays here; `still_wanted` drops it.
            const Trial* trial = find(trials, charge.trial);
            return trial && reminders::is_given(given, *trial, charge.kind, charge.day, settings);
        });
    std::erase_if(requests, [](const auto& request) { return request.charges.empty(); });
    return requests;
}

std::vector<Given> given_by(const ReminderRequest& request)
{
    std::vector<Given> given;
    given.reserve(request.charges.size());
    for (const auto& charge : request.charges)
        given.push_back({.trial = charge.trial, .kind = charge.kind, .ends_on = charge.day, .at = request.at});
    return given;
}

std::vector<ReminderRequest> still_wanted(std::vector<ReminderRequest> overdue, std::span<const Trial> trials,
                                          Day today)
{
    // Sorted oldest first but walked backwards, so the newest request claims a trial: if Monday's
    // and Wednesday's both name trial 7, only Wednesday's keeps it.
    std::ranges::stable_sort(overdue, {}, &ReminderRequest::at);
    std::set<TrialId> spoken_of;
    for (auto& request : std::views::reverse(overdue))
        std::erase_if(request.charges, [&](const auto& charge) {
            // The order of the two tests matters: a charge that is no longer to come must not
            // claim its trial.
            return !is_to_come(charge, trials, today) || !spoken_of.insert(charge.trial).second;
        });
    std::erase_if(overdue, [](const auto& request) { return request.charges.empty(); });
    return overdue;
}

Notice worded(const ReminderRequest& request, std::span<const Trial> trials, LocalMoment now)
{
    std::vector<reminders::Reminder> due;
    due.reserve(request.charges.size());
    // `find` gives null for an unlisted trial, so the request must have passed `still_wanted` with
    // these same trials.
    for (const auto& charge : request.charges)
        due.push_back({NoticeKind::late, find(trials, charge.trial)});

    Notice notice = reminders::notice_for(now, std::move(due));
    notice.id = request.id;
    return notice;
}

} // namespace keldora::app
