/*
 * Answers an assistant's request by running one named tool against the engine. call_tool takes a
 * single snapshot of the state, finds the tool in a table and hands it a Call with the engine, the
 * snapshot and the arguments. Tools that change something look the record up in the snapshot and
 * then call the engine, so the snapshot still shows how things stood before the change. Their
 * outcome carries an AssistantNote when something changed, and the server passes it on to the
 * user.
 */
#include "assistants/tools.hpp"

#include "assistants/clean_text.hpp"
#include "assistants/embedded.hpp"
#include "base/saturating.hpp"
#include "base/text.hpp"
#include "detect/catalogue.hpp"
#include "engine/engine.hpp"

#include <algorithm>

namespace keldora::assistants {

void to_json(Json& json, const AssistantNote& note)
{
    json["id"] = note.id;
    json["text"] = note.text;
}

namespace {

constexpr std::size_t longest_service = 60;
constexpr std::size_t longest_category = 40;
constexpr std::size_t longest_assistant_name = 30;

// Lives for one tool call and borrows all but who. The pointer that find_trial returns leads into
// state, so it must not outlast the call.
struct Call {
    engine::Engine& engine;
    const engine::UiState& state;
    const Json& with;
    std::string who;

    [[nodiscard]] Result<std::string> text(std::string_view key) const { return json::field<std::string>(with, key); }
};

std::string name_of(const Trial& trial)
{
    return clean_text(trial.service, longest_service);
}

Result<const Trial*> find_trial(const Call& call)
{
    const auto id = json::field<TrialId>(call.with, "id");
    if (!id)
        return fail("Say which one, by its id from list_trials or list_subscriptions.");
    for (const TrialView& row : call.state.trials)
        if (row.trial->id == *id)
            return row.trial.get();
    return fail("There's nothing with that id.");
}

// Reading.

bool fits(Status status, std::string_view show)
{
    if (show == "to_check")
        return status == Status::detected;
    if (show == "closed")
        return core::is_closed(status);
    // Running is the fallback, so a misspelt word lists the active records and isn't an error.
    return show == "all" || status == Status::active;
}

std::vector<TrialView> shown(const Call& call, TrialKind kind)
{
    const auto show = call.text("show").value_or("running");
    std::vector<TrialView> rows = call.state.trials;
    std::erase_if(rows,
                  [&](const TrialView& row) { return row.trial->kind != kind || !fits(row.trial->status, show); });
    return rows;
}

/// What trials and subscriptions are both listed with.
Json row_of(const Trial& trial)
{
    const auto price = money::of_trial(trial);
    // Without a price both keys stay, as null, so that rows keep one shape and no billing period
    // stands beside an unknown price.
    return {{"id", trial.id},
            {"service", name_of(trial)},
            {"status", trial.status},
            {"found_in", trial.source},
            {"price", price ? Json(money::format(*price)) : Json()},
            {"billing_period", price ? Json(trial.billing_period) : Json()}};
}

Json texts_of(const std::vector<Money>& amounts)
{
    Json texts = Json::array();
    std::ranges::transform(amounts, std::back_inserter(texts), money::format);
    return texts;
}

// What subscriptions are sorted by, in minor units: 999 charged 12 times a year counts as 11988. A
// record without a price counts as 0 and so comes after those that cost something.
std::int64_t yearly_cost(const TrialView& row)
{
    return saturating::multiply(row.trial->price_minor.value_or(0), core::charges_a_year(row.trial->billing_period));
}

Result<ToolOutcome> list_trials(const Call& call)
{
    Json rows = Json::array();
    for (const TrialView& view : shown(call, TrialKind::trial)) {
        // The reference holds until the next emplace_back, which may move the array, so each row
        // is completed before the loop goes on.
        Json& row = rows.emplace_back(row_of(*view.trial));
        row["charges_on"] = view.trial->ends_on;
        row["days_left"] = view.days_left;
    }
    return ToolOutcome{{{"today", call.state.today}, {"trials", rows}}};
}

Result<ToolOutcome> list_subscriptions(const Call& call)
{
    if (!call.state.settings.subscriptions)
        return fail(
            "The user hasn't asked Keldora to look for subscriptions. They can turn it on in Settings, Subscriptions.");

    auto subscriptions = shown(call, TrialKind::subscription);
    // Dearest first. The sort is stable, so records that cost the same keep the snapshot's order.
    std::ranges::stable_sort(subscriptions, std::greater{}, yearly_cost);
    Json rows = Json::array();
    for (const TrialView& view : subscriptions) {
        Json& row = rows.emplace_back(row_of(*view.trial));
        const auto& category = view.trial->category;
        row["category"] = category ? Json(clean_text(*category, longest_category)) : Json();
        row["last_paid"] = view.trial->started_on;
        row["next_payment"] = view.trial->ends_on;
    }
    return ToolOutcome{{{"today", call.state.today},
                        {"subscriptions", rows},
                        {"all_running_per_month", texts_of(call.state.stats.per_month)},
                        {"all_running_per_year", texts_of(call.state.stats.per_year)}}};
}

Result<ToolOutcome> how_to_cancel(const Call& call)
{
    const Trial& trial = *TRY(find_trial(call));
    const auto* const known = catalogue::find(trial.service);
    // Tells the assistant whether it gets the service's page or just a search. A service can be in
    // the catalogue and still have no cancel_url.
    const auto* const page_is = known && known->cancel_url
                                    ? "the service's own page about cancelling"
                                    : "a web search, because Keldora doesn't know this service's page. Make sure you "
                                      "end up on the service's real site";

    // Never the stored link: it came from mail, and an assistant would act on whatever that page says.
    return ToolOutcome{
        {{"id", trial.id},
         {"service", name_of(trial)},
         {"charges_on", trial.ends_on},
         {"page", catalogue::cancel_link(trial.service, std::nullopt)},
         {"page_is", page_is},
         {"next", "Open the page in a browser. The user signs in themselves. Before the last step, tell the user what "
                  "will be cancelled and wait for a yes. Call mark_cancelled only once the page confirms it."}}};
}

// Changing.

Json reply(TrialId id, const std::string& sentence)
{
    return {{"id", id}, {"result", sentence}};
}

/// The record that a yes to this one changes: for a question about a change, the record that it asks about, since the
/// question itself goes.
TrialId confirmed_in(const Call& call, TrialId id)
{
    // Searches the snapshot from before the change, where the question still stands. If question
    // 12 asks about trial 7, a yes to 12 gives 7; an id that is no question comes back unchanged.
    for (const engine::QuestionView& asked : call.state.questions)
        if (asked.id == id)
            return asked.question.about;
    return id;
}

// Shared by the tools that set a status. The word completes the answer to the assistant, the
// phrase the note to the user: "An assistant", "marked as kept:" and "Music" give "An assistant
// marked as kept: Music." A record that already is as asked gets an answer without a note.
Result<ToolOutcome> set_status_tool(const Call& call, Status status, std::string_view word, std::string_view phrase)
{
    const Trial& trial = *TRY(find_trial(call));
    const auto service = name_of(trial);
    // A subscription that was kept is still active, only silent.
    const bool kept = trial.kind == TrialKind::subscription && trial.status == Status::active && trial.warn_days == 0;

    // Must come before the comparison below: such a subscription is already active, so reopening
    // it would be answered with "was already running" and its reminders would stay off. Keeping it
    // twice needs its own test there, because its status is active and not kept.
    if (status == Status::active && kept)
        TRY(call.engine.resume_reminders(trial.id));
    else if (trial.status == status || (status == Status::kept && kept))
        return ToolOutcome{reply(trial.id, fmt::format("{} was already {}.", service, word))};
    else
        TRY(call.engine.set_status(trial.id, status));

    // A question's own id is gone once it has been answered, and the answer and the note need one
    // that still exists.
    const TrialId changed = status == Status::active ? confirmed_in(call, trial.id) : trial.id;
    return ToolOutcome{reply(changed, fmt::format("{} is now {}.", service, word)),
                       AssistantNote{changed, fmt::format("{} {} {}.", call.who, phrase, service)}};
}

Result<ToolOutcome> mark_cancelled(const Call& call)
{
    // Counts bytes after cleaning, and a missing confirmation counts as empty: "ok" has 2 and is
    // refused, "Ended 3 May" has 11 and passes. The text is just checked here, not stored.
    if (clean_text(call.text("confirmation").value_or(""), 300).size() < 8)
        return fail("Say how the service confirmed it. Without a confirmation it stays as it is, so the user is still "
                    "reminded.");
    return set_status_tool(call, Status::cancelled, "cancelled", "marked as cancelled:");
}

Result<ToolOutcome> keep_trial(const Call& call)
{
    return set_status_tool(call, Status::kept, "kept", "marked as kept:");
}

Result<ToolOutcome> reopen_trial(const Call& call)
{
    return set_status_tool(call, Status::active, "running", "put back on the timeline:");
}

Result<ToolOutcome> remind_later(const Call& call)
{
    const Trial& trial = *TRY(find_trial(call));
    const auto moment = TRY(call.engine.snooze(trial.id));
    const auto next = iso::format(day_of(moment)) + ' ' + iso::hour_minute(time_of(moment));
    return ToolOutcome{
        {{"id", trial.id}, {"next_reminder", next}},
        AssistantNote{trial.id, fmt::format("{} put off the reminder for {}.", call.who, name_of(trial))}};
}

Result<ToolOutcome> add_trial(const Call& call)
{
    const auto ends_on = json::field<Day>(call.with, "ends_on");
    if (!ends_on)
        return fail("Give the day it starts charging as YYYY-MM-DD.");
    if (*ends_on < call.state.today)
        return fail("That day has passed.");
    // Unlike a price or a currency, a billing period that can't be read ends the call instead of
    // falling back.
    const auto period = TRY(json::field<std::optional<BillingPeriod>>(call.with, "billing_period"));

    engine::Draft draft{.service = clean_text(call.text("service").value_or(""), longest_service),
                        .started_on = call.state.today,
                        .ends_on = *ends_on,
                        .currency =
                            text::upper(text::trim(call.text("currency").value_or(call.state.settings.currency))),
                        .billing_period = period.value_or(BillingPeriod::monthly),
                        .source = "Added by " + call.who};
    // A price that is missing or isn't a number leaves price_minor unset, and the trial is still
    // added. The currency must be in the draft by now, because it decides the factor: with 100
    // minor units to one, 9.99 becomes 999.
    if (const auto price = json::field<double>(call.with, "price"))
        draft.price_minor = saturating::round(*price * money::minor_per_major(draft.currency));

    const TrialId id = TRY(call.engine.save_trial(draft));
    return ToolOutcome{reply(id, draft.service + " added."),
                       AssistantNote{id, fmt::format("{} added {}.", call.who, draft.service)}};
}

// Ties each name to its function: call_tool searches here and tool_bodies lists the names in this
// order, so a tool without a row can't be called.
constexpr std::pair<std::string_view, Result<ToolOutcome> (*)(const Call&)> bodies[] = {
    {"list_trials", list_trials},     {"list_subscriptions", list_subscriptions},
    {"how_to_cancel", how_to_cancel}, {"mark_cancelled", mark_cancelled},
    {"keep_trial", keep_trial},       {"reopen_trial", reopen_trial},
    {"remind_later", remind_later},   {"add_trial", add_trial},
};

} // namespace

Json tools()
{
    // Here value() throws if the embedded text doesn't parse, so a broken definition isn't
    // returned as an error.
    return json::parse(embedded::tools()).value();
}

std::vector<std::string_view> tool_bodies()
{
    std::vector<std::string_view> names;
    for (const auto& [name, body] : bodies)
        names.push_back(name);
    return names;
}

Result<ToolOutcome> call_tool(engine::Engine& engine, const Json& request)
{
    const auto state = TRY(engine.ui_state());
    const auto who = json::field<std::string>(request, "who").value_or(nameless);
    const auto tool = json::field<std::string>(request, "tool").value_or("");
    for (const auto& [name, body] : bodies)
        if (name == tool)
            return body({engine, state, json::member(request, "with"), clean_text(who, longest_assistant_name)});
    return fail("Keldora has no such tool.");
}

} // namespace keldora::assistants
