#include "engine/lifecycle.hpp"

#include "detect/catalogue.hpp"
#include "engine/answer.hpp"
#include "engine/payments.hpp"
#include "store/documents.hpp"
#include "store/events.hpp"
#include "store/trials.hpp"

namespace keldora::engine {
namespace {

/// It goes on counting and renewing; only its reminders stop.
store::StoreResult<> keep_subscription(store::Store& store, Trial subscription, UtcMoment now)
{
    subscription.status = Status::active;
    subscription.closed_on.reset();
    subscription.warn_days = 0;
    subscription.snoozed_until.reset();
    subscription.snoozed_time.reset();
    TRY(store::save_with_event(store, subscription, EventKind::kept, now));
    return {};
}

store::StoreResult<bool> pass_end_day(store::Store& store, Trial record, Now now)
{
    if (record.status != Status::active || !record.ends_on || *record.ends_on >= now.today())
        return false;
    if (record.kind == TrialKind::trial)
        TRY(store::set_status(store, record.id, Status::converted, now.today(), now.instant));
    else if (core::roll_renewal(record, now.today()))
        TRY(store::save_trial(store, record));
    else
        return false;
    return true;
}

store::StoreResult<bool> note_day(store::Store& store, Day today)
{
    constexpr auto key = "last_day";
    if (store::load_document<std::optional<Day>>(store, key).value_or(std::nullopt) == today)
        return false;
    TRY(store::save_document(store, key, today));
    return true;
}

} // namespace

store::StoreResult<> set_status(store::Store& store, TrialId id, Status status, Now now)
{
    const auto trial = TRY(store::get_trial(store, id));
    const bool asked = trial.status == Status::detected || trial.status == Status::dismissed;
    if (status == Status::kept && asked && TRY(open_question(store, trial)))
        // A question is answered yes or no: keeping it would make its claim a running record of its own.
        return fail(store::StoreError{store::StoreError::Kind::conflict});
    if (status == Status::kept && trial.kind == TrialKind::subscription)
        return keep_subscription(store, trial, now.instant);
    // Also a question said no to: it is still one, and its yes is a change to the record it is about.
    if (status == Status::active && asked && TRY(answer_yes(store, trial, now)))
        return {};

    TRY(store::set_status(store, id, status, now.today(), now.instant));
    return status == Status::dismissed ? payments::prune(store, now.today()) : store::StoreResult<>{};
}

store::StoreResult<> resume_reminders(store::Store& store, TrialId id, UtcMoment now)
{
    auto subscription = TRY(store::get_trial(store, id));
    subscription.warn_days.reset();
    TRY(store::save_with_event(store, std::move(subscription), EventKind::edited, now));
    return {};
}

store::StoreResult<> delete_trial(store::Store& store, TrialId id, Now now)
{
    const bool found_in_mail = TRY(store::get_trial(store, id)).source_message_id.has_value();
    TRY(found_in_mail ? store::forget_trial(store, id, now.instant) : store::delete_trial(store, id));
    return payments::prune(store, now.today());
}

store::StoreResult<> ask_again(store::Store& store, Trial record, UtcMoment now)
{
    record.status = Status::detected;
    TRY(store::save_with_event(store, std::move(record), EventKind::asked_again, now));
    return {};
}

store::StoreResult<std::string> open_cancel_page(store::Store& store, TrialId id, UtcMoment now)
{
    const auto trial = TRY(store::get_trial(store, id));
    TRY(store::insert_event(store, id, EventKind::opened_cancel_page, now, nullptr));
    return catalogue::cancel_link(trial.service, trial.cancel_url);
}

store::StoreResult<bool> follow_calendar(store::Store& store, Now now)
{
    bool changed = false;
    // Only those, since a transaction reads the records from the file rather than from what the store keeps.
    for (Trial& record : TRY(store::list_ended(store, now.today())))
        changed |= TRY(pass_end_day(store, std::move(record), now));
    // Noted only once the records have caught up with it.
    changed |= TRY(note_day(store, now.today()));
    return changed;
}

} // namespace keldora::engine
