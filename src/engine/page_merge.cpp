#include "engine/page_merge.hpp"

#include "base/json.hpp"
#include "detect/authority.hpp"
#include "detect/catalogue.hpp"
#include "detect/merge.hpp"
#include "engine/alerts.hpp"
#include "engine/lifecycle.hpp"
#include "engine/merge_rules.hpp"
#include "engine/payments.hpp"
#include "store/events.hpp"
#include "store/trials.hpp"

#include <algorithm>

namespace keldora::engine::merge {
namespace {

/// A receipt counts only from the service itself: in the catalogue, from its billing; outside it, from the domain
/// that one of its records was found in with proof.
bool may_tell_of_payment(const FoundMail& found, const RecordsByService& records, const Origins& origins)
{
    if (catalogue::find(found.finding.service))
        return proof::speaks_for_service(found.mail, found.finding.service);
    return std::ranges::any_of(records.of(found.finding.service), [&](const Trial& record) {
        return !is_question(record, origins) && may_change(found.mail, record, origins);
    });
}

std::vector<Paid> payments_in(std::span<const FoundMail> mails, const RecordsByService& records, const Origins& origins)
{
    std::vector<Paid> seen;
    for (const FoundMail& found : mails) {
        const auto& [mail, finding] = found;
        if (finding.kind == TrialKind::subscription && finding.level == detect::Level::certain && finding.price &&
            finding.started_on && may_tell_of_payment(found, records, origins))
            seen.push_back({finding.service, mail.to, *finding.started_on, *finding.price});
    }
    return seen;
}

/// The user's own word on a record, which a mail written before it does not overrule.
bool is_users_word(const Event& event)
{
    switch (event.kind) {
    case EventKind::status: {
        const auto to = json::field<std::optional<Status>>(event.payload, "to");
        return to && *to == Status::active;
    }
    case EventKind::added:
    case EventKind::edited:
    case EventKind::snoozed: return true;
    case EventKind::found:
    case EventKind::updated_by_email:
    case EventKind::asked_again:
    case EventKind::kept:
    case EventKind::opened_cancel_page: break;
    }
    return false;
}

void mark_known_since(Origin& origin, UtcMoment since)
{
    origin.known_since = std::max(origin.known_since.value_or(since), since);
}

/// The origins kept in the events of the records that the page's mails may be about: a page reads the history of
/// its own services, not of the whole mailbox. Records found before the events kept them have none.
store::StoreResult<Origins> origins_in(store::Store& store, std::span<const FoundMail> mails,
                                       const RecordsByService& records)
{
    std::vector<TrialId> ids;
    for (const FoundMail& found : mails)
        for (const Trial& record : records.of(found.finding.service))
            ids.push_back(record.id);
    std::ranges::sort(ids);
    ids.erase(std::ranges::unique(ids).begin(), ids.end());

    Origins origins;
    for (const Event& event : TRY(store::list_events_of(store, ids))) {
        if (!event.trial_id)
            continue;
        Origin& origin = origins[*event.trial_id];
        if (is_users_word(event))
            mark_known_since(origin, event.at);
        if (event.kind != EventKind::found || !event.payload.is_object())
            continue;
        // Since proofs are kept, only a proved domain speaks for the record; before, its sender did.
        for (const std::string_view key : {"proof", "sender"})
            if (event.payload.contains(key)) {
                origin.kept = true;
                origin.found_from = json::field<std::optional<std::string>>(event.payload, key).value_or(std::nullopt);
                break;
            }
        origin.found_at = json::field<std::optional<std::string>>(event.payload, "reached").value_or(std::nullopt);
        origin.asks = engine::question_in(event.payload);
        if (const auto received =
                json::field<std::optional<UtcMoment>>(event.payload, "received").value_or(std::nullopt))
            mark_known_since(origin, *received);
    }
    return origins;
}

/// Carries out one decision, and gives the id of the record that it was about.
struct Writer {
    store::Store& store;
    const MailMessage& mail;
    std::span<const Trial> same_service;
    Origins& origins;
    Now now;

    store::StoreResult<TrialId> operator()(const Close& close) const
    {
        return TRY(store::set_status(store, close.id, Status::cancelled, close.on, now.instant)).id;
    }

    store::StoreResult<TrialId> operator()(const Create& create) const
    {
        Trial record = create.record;
        record.id = TRY(store::save_trial(store, record));
        if (create.vouched) {
            TRY(raise_alert(nullptr, record));
            TRY(step_back_twins_of(record));
        }
        const auto proof = create.asks ? std::nullopt : proof::proof_of_origin(mail);
        Json found{{"confidence", record.confidence},
                   {"sender", proof::origin_of(mail)},
                   {"received", mail.received},
                   {"proof", proof ? Json(*proof) : Json(nullptr)}};
        if (mail.reached)
            found["reached"] = *mail.reached;
        if (create.asks)
            found["asks"] = engine::to_json(*create.asks);
        TRY(store::insert_event(store, record.id, EventKind::found, now.instant, found));
        origins[record.id] = {.kept = true,
                              .found_from = proof,
                              .found_at = mail.reached,
                              .known_since = mail.received,
                              .asks = create.asks};
        return record.id;
    }

    store::StoreResult<TrialId> operator()(const Update& update) const
    {
        if (update.repriced_from) {
            if (const auto alert = alerts::repriced(update.before, update.after, *update.repriced_from))
                TRY(alerts::record(store, *alert, now.today(), now.instant));
        } else {
            TRY(raise_alert(&update.before, update.after));
        }
        return store::save_with_event(store, update.after, EventKind::updated_by_email, now.instant);
    }

    store::StoreResult<> raise_alert(const Trial* previous, const Trial& current) const
    {
        const auto alert = alerts::check(same_service, previous, current, now.today());
        if (!alert)
            return {};
        // The trial that a charge follows is converted by the alert, so the mail must speak for it too.
        if (alert->from) {
            const auto trial = std::ranges::find(same_service, *alert->from, &Trial::id);
            if (trial == same_service.end() || !may_change(mail, *trial, origins))
                return {};
        }
        return alerts::record(store, *alert, now.today(), now.instant);
    }

    /// A new plan has most likely replaced the one before it, and the user is asked whether it has.
    store::StoreResult<> step_back_twins_of(const Trial& record) const
    {
        const auto is_paid_for = [](const Trial& it) {
            return it.kind == TrialKind::subscription && it.status == Status::active;
        };
        for (const Trial& stored : same_service)
            if (is_paid_for(record) && is_paid_for(stored) && stored.source_message_id &&
                detect::is_earlier_twin(record, stored) && may_change(mail, stored, origins))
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
store::StoreResult<> read_again(store::Store& store, RecordsByService& records, std::span<const Trial> same_service,
                                TrialId written)
{
    std::set<TrialId> ids{written};
    for (const Trial& record : same_service)
        ids.insert(record.id);
    for (const TrialId id : ids)
        records.put(TRY(store::get_trial(store, id)));
    return {};
}

} // namespace

store::StoreResult<Effects> page(store::Store& store, std::span<const FoundMail> mails, std::string_view source,
                                 Now now)
{
    Effects effects;
    if (mails.empty())
        return effects;
    RecordsByService records(TRY(store::list_trials(store)));
    auto origins = TRY(origins_in(store, mails, records));
    for (const FoundMail& found : mails) {
        // What the reader's own server found forged is no claim at all, not even one to ask about.
        if (proof::is_forged(found.mail))
            continue;
        const auto same_service = records.of(found.finding.service);
        const auto change = decide(found, same_service, source, origins, now);
        if (!change)
            continue;

        const TrialId id = TRY(std::visit(Writer{store, found.mail, same_service, origins, now}, *change));
        effects.changed = true;
        if (starts_running(*change))
            effects.found.insert(id);
        TRY(read_again(store, records, same_service, id));
    }

    // Last, or the first payment of a new subscription would be dropped as a dismissed forerunner's.
    if (const auto seen = payments_in(mails, records, origins); !seen.empty())
        TRY(payments::record(store, seen, records, now.today()));
    return effects;
}

} // namespace keldora::engine::merge
