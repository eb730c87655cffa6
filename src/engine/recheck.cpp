#include "engine/recheck.hpp"

#include "base/log.hpp"
#include "base/zone.hpp"
#include "connectors/mail_paths.hpp"
#include "connectors/spark/tool.hpp"
#include "detect/analyze.hpp"
#include "detect/model_check.hpp"
#include "engine/engine.hpp"
#include "engine/lifecycle.hpp"
#include "store/documents.hpp"
#include "store/events.hpp"
#include "store/trials.hpp"

#include <algorithm>
#include <set>

namespace keldora::engine::recheck {
namespace {

constexpr auto done_key = "judged";

/// Whether the entry leaves the record as detection made it: any other means that the user has taken it in hand.
bool is_passive(EventKind kind)
{
    switch (kind) {
    case EventKind::found:
    case EventKind::updated_by_email:
    case EventKind::asked_again:
    case EventKind::opened_cancel_page: return true;
    case EventKind::status:
    case EventKind::kept:
    case EventKind::edited:
    case EventKind::added:
    case EventKind::snoozed: break;
    }
    return false;
}

/// A mail that needs the judge and gets no answer keeps the benefit of the doubt.
bool still_convinces(const MailMessage& mail, Reach reach, UtcMoment now, Judge& judge, const std::stop_token& stop)
{
    auto finding = detect::analyze(mail, reach, now);
    if (!finding)
        return false;
    if (detect::needs_model_check(*finding, mail)) {
        const auto answers = judge.judge({&mail, 1}, stop);
        if (answers.empty())
            return true;
        const auto& answer = answers.front();
        if (!answer)
            return true;
        detect::apply_extraction(*finding, *answer, mail);
    }
    return finding->level != detect::Level::hint;
}

} // namespace

void run(Engine& engine, Judge& judge, const std::stop_token& stop)
{
    const auto tool = connectors::spark_cli();
    if (!tool)
        return;
    const auto records = engine.begin_recheck();
    if (!records)
        return;

    const bool subscriptions_on = engine.settings().subscriptions;
    bool any_came_back = false;
    // Each mail's day is read in the zone found here.
    look_up_system_zone();
    for (const Trial& record : *records) {
        if (!record.source_message_id)
            continue;
        // A mail that cannot be read now is no reason to doubt the record.
        if (const auto mail = spark::message_by_id({*tool}, *record.source_message_id, stop).value_or(std::nullopt)) {
            any_came_back = true;
            const Reach reach =
                subscriptions_on || record.kind == TrialKind::subscription ? Reach::subscriptions : Reach::trials;
            // Each step back is kept at once, so a pass stopped halfway loses none of them.
            if (!still_convinces(*mail, reach, engine.clock().utc_now(), judge, stop))
                if (const auto stepped = engine.doubt(record); !stepped)
                    base::log_line("judging again", stepped.error());
        }
        if (stop.stop_requested())
            return;
    }

    if (any_came_back || records->empty())
        if (const auto ended = engine.end_recheck(); !ended)
            base::log_line("judging again", ended.error());
}

store::StoreResult<std::vector<Trial>> candidates(store::Store& store)
{
    if (TRY(store::load_document<std::int64_t>(store, done_key)) > 0)
        return {};

    std::set<std::optional<TrialId>> touched;
    for (const Event& event : TRY(store::list_events(store)))
        if (!is_passive(event.kind))
            touched.insert(event.trial_id);

    auto records = TRY(store::list_trials(store));
    std::erase_if(records, [&](const Trial& record) {
        return !core::is_open(record.status) || !record.source_message_id || touched.contains(record.id);
    });
    return records;
}

store::StoreResult<bool> step_back(store::Store& store, const Trial& listed, Now now)
{
    // Looked up anew: the user may have taken it in hand meanwhile, or another source's scan have
    // stepped it back already, and a record must not be stepped back twice.
    const auto records = TRY(candidates(store));
    const auto still = std::ranges::find(records, listed.id, &Trial::id);
    if (still == records.end() || still->status != listed.status)
        return false;
    if (still->status == Status::active)
        TRY(engine::ask_again(store, *still, now.instant));
    else
        TRY(store::set_status(store, still->id, Status::dismissed, now.today(), now.instant));
    return true;
}

store::StoreResult<> conclude(store::Store& store)
{
    return store::save_document(store, done_key, 1);
}

} // namespace keldora::engine::recheck
