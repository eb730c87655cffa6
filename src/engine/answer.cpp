#include "engine/answer.hpp"

#include "engine/question.hpp"
#include "store/events.hpp"
#include "store/trials.hpp"

#include <algorithm>
#include <array>

namespace keldora::engine {
namespace {

constexpr std::array<std::string_view, 5> changes{"close", "end", "price", "renewal", "reopen"};

/// What the record's mail asks, if it asks about another record in a way that is understood.
StoreResult<std::optional<Question>> question_of(Store& store, const Trial& record)
{
    const TrialId ids[] = {record.id};
    for (const Event& event : TRY(store::list_events_of(store, ids)))
        if (event.kind == EventKind::found) {
            auto question = question_in(event.payload);
            const bool understood = question && std::ranges::count(changes, question->change) > 0;
            return understood ? question : std::nullopt;
        }
    return std::nullopt;
}

/// The record asked about, unless it has been deleted or dismissed since.
StoreResult<std::optional<Trial>> still_in_view(Store& store, TrialId id)
{
    auto found = store::get_trial(store, id);
    if (!found && found.error().kind == StoreError::Kind::gone)
        return std::nullopt;
    auto record = TRY(std::move(found));
    if (record.status == Status::dismissed)
        return std::nullopt;
    return record;
}

/// `claimed` is a copy of `record` with the mail's claim made, so only the fields that the claim is about are taken.
/// Written as the user's edit, so that older mail does not undo it.
StoreResult<> make_claim(Store& store, Trial record, const Trial& claimed, std::string_view change, Now now)
{
    if (change == "close") {
        TRY(store::set_status(store, record.id, Status::cancelled, claimed.closed_on.value_or(now.today()),
                              now.instant));
        return {};
    }
    const bool runs_again = change == "renewal" || change == "reopen";
    if (runs_again) {
        record.started_on = claimed.started_on;
        record.status = Status::active;
        record.closed_on.reset();
    }
    if (runs_again || change == "end")
        core::move_end(record, claimed.ends_on);
    if (runs_again || change == "price") {
        record.price_minor = claimed.price_minor;
        record.currency = claimed.currency;
        record.billing_period = claimed.billing_period;
    }
    TRY(store::save_with_event(store, std::move(record), EventKind::edited, now.instant));
    return {};
}

} // namespace

StoreResult<bool> answer_yes(Store& store, const Trial& record, Now now)
{
    const auto question = TRY(question_of(store, record));
    if (!question)
        return false;
    auto asked_about = TRY(still_in_view(store, question->about));
    if (!asked_about)
        return false;

    TRY(make_claim(store, std::move(*asked_about), record, question->change, now));
    // Its history goes with it: what it asked has become the other record's.
    TRY(store::delete_trial(store, record.id));
    return true;
}

} // namespace keldora::engine
