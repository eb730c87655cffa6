#include "engine/state_text.hpp"

#include "engine/page_entry.hpp"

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
    text.open_object();
    engine::each_page_member(entry, [&](const char* name, const auto& value) { text.member(name, value); });
    text.close_object();
}

std::string state_text(const UiState& state)
{
    // An entry takes 300 to 500 bytes.
    constexpr std::size_t per_entry = 512;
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
