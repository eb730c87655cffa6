#include "engine/answer.hpp"

#include "store/events.hpp"
#include "store/trials.hpp"

namespace keldora::engine {
namespace {

/// What the record's mail asks, if it asks about another record.
store::StoreResult<std::optional<Question>> question_of(store::Store& store, const Trial& record)
{
    const TrialId ids[] = {record.id};
    for (const Event& event : TRY(store::list_events_of(store, ids)))
        if (event.kind == EventKind::found)
            return question_in(event.payload);
    return std::nullopt;
}

/// The record asked about, unless it has been deleted or dismissed since.
store::StoreResult<std::optional<Trial>> still_in_view(store::Store& store, TrialId id)
{
    auto found = store::get_trial(store, id);
    if (!found && found.error().kind == store::StoreError::Kind::gone)
        return std::nullopt;
    auto record = TRY(std::move(found));
    if (record.status == Status::dismissed)
        return std::nullopt;
    return record;
}

/// `claimed` is a copy of `record` with the mail's claim made, so only the fields that the claim is about are taken.
/// Written as the user's edit, so that older mail does not undo it.
store::StoreResult<> make_claim(store::Store& store, Trial record, const Trial& claimed, Change change, Now now)
{
    if (change == Change::close) {
        TRY(store::set_status(store, record.id, Status::cancelled, claimed.closed_on.value_or(now.today()),
                              now.instant));
        return {};
    }
    const bool runs_again = change == Change::renewal || change == Change::reopen;
    if (runs_again) {
        record.started_on = claimed.started_on;
        record.status = Status::active;
        record.closed_on.reset();
    }
    if (runs_again || change == Change::end)
        core::move_end(record, claimed.ends_on);
    if (runs_again || change == Change::price) {
        record.price_minor = claimed.price_minor;
        record.currency = claimed.currency;
        record.billing_period = claimed.billing_period;
    }
    if (record.status == Status::active)
        core::roll_renewal(record, now.today());
    TRY(store::save_with_event(store, std::move(record), EventKind::edited, now.instant));
    return {};
}

} // namespace

store::StoreResult<std::optional<Question>> open_question(store::Store& store, const Trial& record)
{
    const auto question = TRY(question_of(store, record));
    if (!question || !TRY(still_in_view(store, question->about)))
        return std::nullopt;
    return question;
}

store::StoreResult<std::optional<TrialId>> answer_yes(store::Store& store, const Trial& confirmed, Now now)
{
    const auto question = TRY(open_question(store, confirmed));
    if (!question)
        return std::nullopt;
    TRY(make_claim(store, TRY(store::get_trial(store, question->about)), confirmed, question->change, now));
    // Its history goes with it: what it asked has become the other record's.
    TRY(store::delete_trial(store, confirmed.id));
    return question->about;
}

} // namespace keldora::engine
