/*
 * Applies a batch of answers to detected records and returns what is needed to undo it. A settling
 * first works out which records the batch can change, copies them with their events and the
 * payments, and only then gives the answers in turn. Last it reads the same records again. Taking
 * back compares the present records with that second reading and writes the first one back.
 */
#include "engine/settling.hpp"

#include "base/json.hpp"
#include "engine/answer.hpp"
#include "engine/lifecycle.hpp"
#include "store/events.hpp"
#include "store/trials.hpp"

#include <algorithm>

namespace keldora::engine {

Result<Answer> Answer::deserialize(const Json& json)
{
    Answer answer;
    TRY(json::expect_object(json, "Answer"));
    TRY(json::read(json, "id", answer.id));
    TRY(json::read(json, "mine", answer.mine));
    TRY(json::read(json, "ends_on", answer.ends_on));
    return answer;
}

namespace {

/// The record as it is, or none once it has gone.
store::StoreResult<std::optional<Trial>> present(store::Store& store, TrialId id)
{
    // Only a missing record becomes none; other store errors are passed on.
    auto found = store::get_trial(store, id);
    if (!found && found.error().kind == store::StoreError::Kind::gone)
        return std::nullopt;
    return TRY(std::move(found));
}

/// The records that the answers may change: those answered, and those that they ask about.
store::StoreResult<std::vector<TrialId>> touched_by(store::Store& store, std::span<const Answer> answers)
{
    std::vector<TrialId> ids;
    for (const Answer& answer : answers) {
        const auto record = TRY(present(store, answer.id));
        // The same test as in `give`, so an answer that would be ignored there adds nothing to the
        // snapshot.
        if (!record || record->status != Status::detected)
            continue;
        ids.push_back(record->id);
        // A yes to a question changes the other record, which must therefore be copied too.
        if (const auto question = TRY(open_question(store, *record)))
            ids.push_back(question->about);
    }
    // Two questions may ask about one record. Sorted, 7, 3, 7 becomes 3, 7, 7, and `unique`, which
    // drops only neighbours, leaves 3, 7.
    std::ranges::sort(ids);
    ids.erase(std::ranges::unique(ids).begin(), ids.end());
    return ids;
}

/// A yes with an end day is the user's edit of the record, or of the change that it claims.
store::StoreResult<> confirm_with_end(store::Store& store, Trial record, Day ends_on, Now now)
{
    if (core::move_end(record, ends_on))
        record.confidence = 1.0;
    // True ends it here, with the new end already in the record handed over; otherwise the record
    // itself becomes active.
    if (TRY(answer_yes(store, record, now)))
        return {};
    record.status = Status::active;
    core::roll_renewal(record, now.today());
    TRY(store::save_with_event(store, std::move(record), EventKind::edited, now.instant));
    return {};
}

store::StoreResult<> give(store::Store& store, const Answer& answer, Now now)
{
    // Read afresh, since an earlier answer of the same batch may have changed or removed it.
    const auto record = TRY(present(store, answer.id));
    // Changed elsewhere while the user was deciding, and so no longer what they were asked about.
    if (!record || record->status != Status::detected)
        return {};
    if (!answer.mine)
        return set_status(store, record->id, Status::dismissed, now);
    if (answer.ends_on && answer.ends_on != record->ends_on)
        return confirm_with_end(store, *record, *answer.ends_on, now);
    return set_status(store, record->id, Status::active, now);
}

} // namespace

store::StoreResult<Settled> settle(store::Store& store, std::span<const Answer> answers, Now now)
{
    Settled settled;
    const auto ids = TRY(touched_by(store, answers));
    // A record missing here is an error, which ends the settling before any answer is given.
    for (const TrialId id : ids)
        settled.before.push_back(TRY(store::get_trial(store, id)));
    settled.history = TRY(store::list_events_of(store, ids));
    settled.paid = TRY(payments::load(store));

    for (const Answer& answer : answers)
        TRY(give(store, answer, now));
    // By position, `after` matches `before`, which `take_back` relies on.
    for (const TrialId id : ids)
        settled.after.push_back(TRY(present(store, id)));
    return settled;
}

Result<> take_back(store::Store& store, const Settled& settled, Day today)
{
    std::vector<TrialId> ids;
    for (std::size_t index = 0; index < settled.before.size(); ++index) {
        const TrialId id = settled.before[index].id;
        // A record that was removed and is still gone compares equal, none with none. Every record
        // is compared before the first write.
        if (TRY(present(store, id)) != settled.after.at(index))
            return fail("They have changed since, so they can't be put back.");
        ids.push_back(id);
    }
    for (const Trial& record : settled.before)
        TRY(store::save_trial(store, record));
    TRY(store::replace_events_of(store, ids, settled.history));
    // Listed after the saves, so that the payments meet the restored records.
    TRY(payments::record(store, settled.paid, RecordsByService{TRY(store::list_trials(store))}, today));
    return {};
}

} // namespace keldora::engine
