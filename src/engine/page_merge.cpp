#include "engine/page_merge.hpp"

#include "detect/merge.hpp"
#include "engine/alerts.hpp"
#include "engine/lifecycle.hpp"
#include "engine/merge_rules.hpp"
#include "engine/payments.hpp"
#include "store/events.hpp"
#include "store/trials.hpp"

namespace keldora::merge {
namespace {

std::vector<Paid> payments_in(std::span<const FoundMail> mails)
{
    std::vector<Paid> seen;
    for (const auto& [mail, finding] : mails)
        if (finding.kind == TrialKind::subscription && finding.level == Level::certain && finding.price &&
            finding.started_on)
            seen.push_back({finding.service, mail.to, *finding.started_on, *finding.price});
    return seen;
}

/// Carries out one decision, and gives the id of the record that it was about.
struct Writer {
    Store& store;
    std::span<const Trial> same_service;
    Now now;

    StoreResult<TrialId> operator()(const Close& close) const
    {
        return TRY(store::set_status(store, close.id, Status::cancelled, close.on, now.instant)).id;
    }

    StoreResult<TrialId> operator()(const Create& create) const
    {
        Trial record = create.record;
        record.id = TRY(store::save_trial(store, record));
        TRY(raise_alert(nullptr, record));
        TRY(step_back_twins_of(record));
        TRY(store::insert_event(store, record.id, "found", now.instant, {{"confidence", record.confidence}}));
        return record.id;
    }

    StoreResult<TrialId> operator()(const Update& update) const
    {
        TRY(raise_alert(&update.before, update.after));
        return store::save_with_event(store, update.after, "updated_by_email", now.instant);
    }

    StoreResult<> raise_alert(const Trial* previous, const Trial& current) const
    {
        const auto alert = alerts::check(same_service, previous, current, now.today());
        return alert ? alerts::record(store, *alert, now.today(), now.instant) : StoreResult<>{};
    }

    /// A new plan has most likely replaced the one before it, and the user is asked whether it has.
    StoreResult<> step_back_twins_of(const Trial& record) const
    {
        const auto is_paid_for = [](const Trial& it) {
            return it.kind == TrialKind::subscription && it.status == Status::active;
        };
        for (const Trial& stored : same_service)
            if (is_paid_for(record) && is_paid_for(stored) && stored.source_message_id &&
                is_earlier_twin(record, stored))
                TRY(engine::ask_again(store, stored, now.instant));
        return {};
    }
};

bool starts_running(const Change& change)
{
    if (const auto* create = std::get_if<Create>(&change))
        return create->record.status == Status::active;
    const auto* update = std::get_if<Update>(&change);
    return update && update->before.status == Status::detected && update->after.status == Status::active;
}

/// One change may touch any record of its service, and the next mail must see them as they are now.
StoreResult<> read_again(Store& store, RecordsByService& records, std::span<const Trial> same_service, TrialId written)
{
    std::set<TrialId> ids{written};
    for (const Trial& record : same_service)
        ids.insert(record.id);
    for (const TrialId id : ids)
        records.put(TRY(store::get_trial(store, id)));
    return {};
}

} // namespace

StoreResult<Effects> page(Store& store, std::span<const FoundMail> mails, std::string_view source, Now now)
{
    Effects effects;
    if (mails.empty())
        return effects;
    RecordsByService records(TRY(store::list_trials(store)));
    for (const FoundMail& found : mails) {
        const auto same_service = records.of(found.finding.service);
        const auto change = decide(found, same_service, source, now);
        if (!change)
            continue;

        const TrialId id = TRY(std::visit(Writer{store, same_service, now}, *change));
        effects.changed = true;
        if (starts_running(*change))
            effects.found.insert(id);
        TRY(read_again(store, records, same_service, id));
    }

    // Last, or the first payment of a new subscription would be dropped as a dismissed forerunner's.
    if (const auto seen = payments_in(mails); !seen.empty())
        TRY(payments::record(store, seen, records, now.today()));
    return effects;
}

} // namespace keldora::merge
