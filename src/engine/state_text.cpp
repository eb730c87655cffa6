#include "engine/state_text.hpp"

namespace keldora::engine {
namespace {

void write_entries(base::JsonText& text, std::string_view name, const std::vector<TrialView>& entries)
{
    text.key(name);
    text.open_array();
    for (const TrialView& entry : entries)
        write_entry(text, entry);
    text.close_array();
}

void write_paid(base::JsonText& text, const std::vector<PaidSummary>& paid)
{
    text.key("paid");
    text.open_array();
    for (const PaidSummary& summary : paid) {
        text.open_object();
        text.member("trial", summary.trial);
        text.member("count", summary.count);
        text.member("total", summary.total);
        text.close_object();
    }
    text.close_array();
}

} // namespace

void write_entry(base::JsonText& text, const TrialView& entry)
{
    const Trial& trial = *entry.trial;
    text.open_object();
    text.member("id", trial.id);
    text.member("kind", trial.kind);
    text.member("service", trial.service);
    text.member("account_hint", trial.account_hint);
    text.member("source", trial.source);
    text.member("source_message_id", trial.source_message_id);
    text.member("subject", trial.subject);
    text.member("started_on", trial.started_on);
    text.member("ends_on", trial.ends_on);
    text.member("ends_time", trial.ends_time);
    text.member("price_minor", trial.price_minor);
    text.member("currency", trial.currency);
    text.member("billing_period", trial.billing_period);
    text.member("status", trial.status);
    text.member("cancel_url", trial.cancel_url);
    text.member("notes", trial.notes);
    if (trial.category)
        text.member("category", *trial.category);
    text.member("confidence", trial.confidence);
    text.member("warn_days", trial.warn_days);
    text.member("snoozed_until", trial.snoozed_until);
    text.member("snoozed_time", trial.snoozed_time);
    text.member("warned_for", trial.warned_for);
    text.member("warned_at", trial.warned_at);
    text.member("closed_on", trial.closed_on);
    text.member("created_at", trial.created_at);
    text.member("updated_at", trial.updated_at);
    text.member("days_left", entry.days_left);
    text.member("urgency", entry.urgency);
    text.close_object();
}

std::string state_text(const UiState& state)
{
    // An entry takes 700 to 900 bytes.
    constexpr std::size_t per_entry = 1'024;
    base::JsonText text;
    text.reserve((state.trials.size() + state.refused.size() + 4) * per_entry);
    text.open_object();
    text.member("demo", state.demo);
    text.member("today", state.today);
    text.member("now", state.now);
    text.member("last_scan_at", state.last_scan_at);
    text.member("scanning", state.scanning);
    write_entries(text, "trials", state.trials);
    text.member("stats", state.stats);
    text.member("sources", state.sources);
    text.member("settings", state.settings);
    text.member("notifications", state.notifications);
    text.member("reminders_failed", state.reminders_failed);
    text.member("saving_trouble", state.saving_trouble);
    text.member("updates_possible", state.updates_possible);
    text.member("update", state.update);
    text.member("offers", state.offers);
    text.member("offers_possible", state.offers_possible);
    text.member("alerts", state.alerts);
    write_entries(text, "refused", state.refused);
    write_paid(text, state.paid);
    text.member("questions", state.questions);
    text.close_object();
    return std::move(text).take();
}

} // namespace keldora::engine
