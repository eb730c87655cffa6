#include "engine/ui_state.hpp"

#include "engine/kept_offers.hpp"
#include "engine/page_entry.hpp"
#include "engine/site.hpp"
#include "store/events.hpp"
#include "store/sources.hpp"
#include "store/trials.hpp"
#include "store/values.hpp"

#include <algorithm>
#include <concepts>
#include <set>
#include <type_traits>

namespace keldora::engine {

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

namespace {

Json page_entries(const Entries& entries)
{
    Json listed = Json::array();
    for (const TrialView& entry : entries)
        listed.push_back(engine::page_entry(entry));
    return listed;
}

} // namespace

void to_json(Json& json, const UiState& state)
{
    each_state_member(state, [&](const char* name, const auto& value) {
        if constexpr (std::same_as<std::decay_t<decltype(value)>, Entries>)
            json[name] = page_entries(value);
        else
            json[name] = value;
    });
}

namespace {

std::string detail_of(const Source& source)
{
    switch (source.kind) {
    case SourceKind::spark: return "the accounts you allowed in Spark";
    case SourceKind::thunderbird:
    case SourceKind::apple_mail: return "local files";
    case SourceKind::gmail:
    case SourceKind::outlook:
    case SourceKind::imap: break;
    }
    return json::field<std::string>(source.config, "shown").value_or(source.account);
}

SourceView view_of(const Source& source)
{
    return {source.id, source.kind, source.display_name, detail_of(source), source.state, source.last_error};
}

/// The records to check that ask about a record in view. A record whose question is about one that has gone is a
/// find of its own.
store::StoreResult<std::vector<QuestionView>> questions_in(store::Store& store, const KeptViews& views)
{
    const std::vector<TrialId> waiting{views.waiting().begin(), views.waiting().end()};
    std::vector<QuestionView> questions;
    if (waiting.empty())
        return questions;

    std::set<TrialId> read;
    for (const Event& event : TRY(store::list_events_of(store, waiting))) {
        // Only the first find of a record tells what it is.
        if (event.kind != EventKind::found || !event.trial_id || !read.insert(*event.trial_id).second)
            continue;
        if (const auto question = question_in(event.payload); question && views.entry(question->about))
            questions.push_back({*event.trial_id, *question});
    }
    return questions;
}

} // namespace

store::StoreResult<UiState> stored_state(store::Store& store, KeptViews& views, Now now)
{
    const Day today = now.today();
    auto settings = TRY(store::load_settings(store));
    const auto reach = settings.subscriptions ? Reach::subscriptions : Reach::trials;
    if (const auto* kept = TRY(store::kept_trials(store)))
        views.follow(*kept, today, reach);
    else
        views.make(TRY(store::list_trials(store)), today, reach);

    UiState state{.today = today, .now = now.instant, .settings = std::move(settings)};
    for (const Source& source : TRY(store::list_sources(store))) {
        state.sources.push_back(view_of(source));
        state.last_scan_at = std::max(state.last_scan_at, source.last_scan_at);
    }
    state.trials = views.trials();
    state.refused = views.refused();
    state.stats = views.stats();
    state.history = views.history();
    state.questions = TRY(questions_in(store, views));
    state.alerts = TRY(alerts::current(
        store,
        [&](TrialId id) {
            const TrialView* entry = views.entry(id);
            return entry && entry->trial->status == Status::active;
        },
        today));
    state.paid = views.paid(TRY(payments::load_shared(store)));
    state.offers = TRY(offers::visible(store, today));
    state.offers_possible = offers::site_url("offers").has_value();
    return state;
}

} // namespace keldora::engine
