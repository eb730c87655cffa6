#include "engine/ui_state.hpp"

#include "engine/kept_offers.hpp"
#include "engine/listing.hpp"
#include "engine/site.hpp"
#include "store/sources.hpp"

#include <algorithm>

namespace keldora {

void to_json(Json& json, const SourceView& source)
{
    json["id"] = source.id;
    json["kind"] = source.kind;
    json["name"] = source.name;
    json["detail"] = source.detail;
    json["state"] = source.state;
    json["error"] = source.error;
}

void to_json(Json& json, const UpdateInfo& update)
{
    json["version"] = update.version;
    json["notes"] = update.notes;
}

void to_json(Json& json, const UiState& state)
{
    json["demo"] = state.demo;
    json["today"] = state.today;
    json["now"] = state.now;
    json["last_scan_at"] = state.last_scan_at;
    json["scanning"] = state.scanning;
    json["trials"] = state.trials;
    json["stats"] = state.stats;
    json["sources"] = state.sources;
    json["settings"] = state.settings;
    json["notifications"] = state.notifications;
    json["reminders_failed"] = state.reminders_failed;
    json["updates_possible"] = state.updates_possible;
    json["update"] = state.update;
    json["offers"] = state.offers;
    json["offers_possible"] = state.offers_possible;
    json["alerts"] = state.alerts;
    json["refused"] = state.refused;
    json["paid"] = state.paid;
}

namespace engine {
namespace {

std::string detail_of(const Source& source)
{
    if (source.kind == "spark")
        return "the accounts you allowed in Spark";
    if (source.kind == "thunderbird" || source.kind == "apple_mail")
        return "local files";
    return json::field<std::string>(source.config, "shown").value_or(source.account);
}

SourceView view_of(const Source& source)
{
    return {source.id, source.kind, source.display_name, detail_of(source), source.state, source.last_error};
}

/// All that is left of a found record that was deleted for good. It only keeps scans from taking its mail up.
/// The record that a cancellation of something never tracked leaves has its closing day, and is shown.
bool is_stub(const Trial& dismissed)
{
    return dismissed.source_message_id && !dismissed.subject && !dismissed.closed_on;
}

std::vector<TrialView> refused(std::span<const Trial> trials, Day today)
{
    std::vector<const Trial*> dismissed;
    for (const Trial& trial : trials)
        if (trial.status == Status::dismissed && !is_stub(trial))
            dismissed.push_back(&trial);
    view::sort_recent_first(dismissed);

    std::vector<TrialView> views(dismissed.size());
    std::ranges::transform(dismissed, views.begin(),
                           [today](const Trial* trial) { return view::trial_view(*trial, today); });
    return views;
}

} // namespace

StoreResult<UiState> stored_state(Store& store, Now now)
{
    const Day today = now.today();
    auto listed = TRY(listing(store));

    UiState state{.today = today, .now = now.instant, .settings = listed.settings};
    for (const Source& source : TRY(store::list_sources(store))) {
        state.sources.push_back(view_of(source));
        state.last_scan_at = std::max(state.last_scan_at, source.last_scan_at);
    }
    state.trials = view::rows(listed.trials, today);
    state.refused = refused(listed.trials, today);
    state.stats = stats::compute(listed.trials, today);
    state.alerts = TRY(alerts::current(store, listed.trials, today));
    const auto paid = TRY(payments::load(store));
    // Payments belong only to subscriptions, and grouping every record by its service costs a lookup each.
    std::erase_if(listed.trials, [](const Trial& trial) { return trial.kind != TrialKind::subscription; });
    state.paid = payments::summaries(paid, RecordsByService{std::move(listed.trials)}, today);
    state.offers = TRY(offers::visible(store, today));
    state.offers_possible = offers::site_url("offers").has_value();
    return state;
}

} // namespace engine
} // namespace keldora
