/*
 * Decides whether a charge or a price rise on a subscription deserves an alert, and keeps the
 * alerts as one stored list. `check` judges a charge and `repriced` an announced rise; both only
 * compute, and `record` stores such an alert. `record` also turns the cancelled trial behind a
 * charge into a converted one, which `settle` undoes when it drops the alert. Both load the whole
 * list, edit it and save it back, while `current` filters its copy without saving.
 */
#include "engine/alerts.hpp"

#include "engine/by_service.hpp"
#include "store/documents.hpp"
#include "store/trials.hpp"

#include <algorithm>

namespace keldora::engine {
namespace {

// The variant is stored as an object whose only key names the case, as `to_json` writes it:
// "dearer" holds an object with "before". The size check comes first so that `begin()` has an
// element to point at.
Result<Alert::What> read_what(const Json& json)
{
    if (!json.is_object() || json.size() != 1)
        return json::invalid_type(json, "an object with one key");
    const auto only = json.begin();
    if (only.key() == "charged")
        return json::field<Day>(only.value(), "cancelled_on").map([](Day day) { return Alert::Charged{day}; });
    if (only.key() == "dearer")
        return json::field<Money>(only.value(), "before").map([](const Money& price) { return Alert::Dearer{price}; });
    return fail("unknown variant `{}`, expected `charged` or `dearer`", only.key());
}

} // namespace

Result<Alert> Alert::deserialize(const Json& json)
{
    Alert alert;
    TRY(json::expect_object(json, "Alert"));
    TRY(json::read(json, "trial", alert.trial));
    TRY(json::read(json, "on", alert.on));
    alert.what = TRY(read_what(TRY(json::field<Json>(json, "what"))));
    TRY(json::read(json, "from", alert.from));
    return alert;
}

void to_json(Json& json, const Alert& alert)
{
    json["trial"] = alert.trial;
    json["on"] = alert.on;
    if (const auto* charged = std::get_if<Alert::Charged>(&alert.what))
        json["what"]["charged"]["cancelled_on"] = charged->cancelled_on;
    else
        json["what"]["dearer"]["before"] = std::get<Alert::Dearer>(alert.what).before;
    json["from"] = alert.from;
}

namespace alerts {
namespace {

constexpr auto key = "alerts";

constexpr Days oldest_charge{45};
/// A charge this soon after cancelling was probably on its way already.
constexpr Days grace{3};
/// A later charge is a new subscription rather than the trial's.
constexpr Days latest_after_trial{60};

// A charge of exactly 45 days ago still counts. A day yet to come gives a negative difference and
// passes, so the alert of a coming price rise is kept.
bool is_recent(Day charged_on, Day today)
{
    return today - charged_on <= oldest_charge;
}

store::StoreResult<std::vector<Alert>> load(store::Store& store)
{
    return store::load_document<std::vector<Alert>>(store, key);
}

/// The earlier price, when a later payment for the same period is higher.
std::optional<Money> raised_from(const Trial& previous, const Trial& current)
{
    const auto before = money::of_trial(previous);
    const auto after = money::of_trial(current);
    // `previous.started_on` is tested by itself because an empty optional compares less than any
    // date and would pass as the earlier one.
    const bool comparable = before && after && before->currency == after->currency &&
                            previous.billing_period == current.billing_period && previous.started_on &&
                            previous.started_on < current.started_on;
    return comparable && before->minor < after->minor ? before : std::nullopt;
}

bool could_have_become(const Trial& trial, const Trial& subscription)
{
    if (trial.kind != TrialKind::trial || trial.status != Status::cancelled || !trial.closed_on ||
        !accounts_agree(trial.account_hint, subscription.account_hint))
        return false;
    const Day closed = *trial.closed_on;
    // The window opens after the grace days and closes 60 days after the later of closing and end.
    // A trial closed on day 10 that ends on day 14 can account for a subscription that starts on
    // days 14 to 74.
    const Day over = trial.ends_on ? std::max(closed, *trial.ends_on) : closed;
    return subscription.started_on > closed + grace && subscription.started_on <= over + latest_after_trial;
}

/// The trial cancelled last of those that a new subscription may have grown out of.
const Trial* origin_of(const Trial& subscription, std::span<const Trial> same_service)
{
    // Equal closing days are settled by the higher id, so the order of the records does not
    // matter.
    const Trial* origin = nullptr;
    for (const Trial& trial : same_service)
        if (could_have_become(trial, subscription) &&
            (!origin || std::pair{trial.closed_on, trial.id} > std::pair{origin->closed_on, origin->id}))
            origin = &trial;
    return origin;
}

} // namespace

std::optional<Alert> check(std::span<const Trial> same_service, const Trial* previous, const Trial& current, Day today)
{
    if (current.kind != TrialKind::subscription || current.status != Status::active || !current.started_on ||
        !is_recent(*current.started_on, today))
        return std::nullopt;

    const Day on = *current.started_on;
    // A record without a past is matched with the cancelled trials of its service; a known one is
    // compared with its own earlier state. One that was cancelled never reaches the price
    // comparison, even when its closing day is unknown.
    if (!previous) {
        if (const Trial* origin = origin_of(current, same_service); origin && origin->closed_on)
            return Alert{current.id, on, Alert::Charged{*origin->closed_on}, origin->id};
    } else if (previous->status == Status::cancelled) {
        if (previous->closed_on)
            return Alert{current.id, on, Alert::Charged{*previous->closed_on}};
    } else if (const auto before = raised_from(*previous, current)) {
        return Alert{current.id, on, Alert::Dearer{*before}};
    }
    return std::nullopt;
}

std::optional<Alert> repriced(const Trial& previous, const Trial& current, Day from)
{
    const auto before = money::of_trial(previous);
    const auto after = money::of_trial(current);
    const bool dearer = current.kind == TrialKind::subscription && current.status == Status::active && before &&
                        after && before->currency == after->currency &&
                        previous.billing_period == current.billing_period && before->minor < after->minor;
    return dearer ? std::optional{Alert{current.id, from, Alert::Dearer{*before}}} : std::nullopt;
}

store::StoreResult<> record(store::Store& store, const Alert& alert, Day today, UtcMoment now)
{
    // Done first, so that a failure here returns before the list is touched.
    if (alert.from)
        TRY(store::set_status(store, *alert.from, Status::converted, today, now));
    auto list = TRY(load(store));
    // Alerts older than 45 days are dropped here too, whichever subscription they belong to.
    std::erase_if(list, [&](const Alert& old) { return old.trial == alert.trial || !is_recent(old.on, today); });
    list.push_back(alert);
    return store::save_document(store, key, list);
}

store::StoreResult<std::vector<Alert>> current(store::Store& store, const std::function<bool(TrialId)>& is_active,
                                               Day today)
{
    auto list = TRY(load(store));
    std::erase_if(list, [&](const Alert& alert) { return !is_active(alert.trial) || !is_recent(alert.on, today); });
    return list;
}

store::StoreResult<> settle(store::Store& store, TrialId subscription, UtcMoment now)
{
    auto list = TRY(load(store));
    for (const Alert& alert : list) {
        const auto* charged = std::get_if<Alert::Charged>(&alert.what);
        if (alert.trial != subscription || !charged || !alert.from)
            continue;
        // Only a trial that is still converted goes back, with its old cancellation day, so
        // another status given to it since is kept. One that cannot be read is skipped, and the
        // alert is dropped all the same.
        if (const auto origin = store::get_trial(store, *alert.from); origin && origin->status == Status::converted)
            TRY(store::set_status(store, origin->id, Status::cancelled, charged->cancelled_on, now));
    }
    std::erase_if(list, [&](const Alert& alert) { return alert.trial == subscription; });
    return store::save_document(store, key, list);
}

} // namespace alerts
} // namespace keldora::engine
