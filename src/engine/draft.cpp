/*
 * Reads the trial form from JSON and stores it as a new record or over an old one. Reading fills a
 * Draft without judging its values; save_draft then tidies a copy, checks that copy, loads or
 * makes the record and lays the form's values over it. Confirming a detected record may end in a
 * change to another one instead.
 */
#include "engine/draft.hpp"

#include "base/json.hpp"
#include "base/text.hpp"
#include "core/money.hpp"
#include "engine/answer.hpp"
#include "engine/categories.hpp"
#include "store/trials.hpp"

#include <algorithm>

namespace keldora::engine {
namespace {

// An array's values are matched to these names by position, so another order here would put values
// into the wrong fields.
constexpr Names<12> draft_keys{"id",       "kind",           "service", "started_on", "ends_on",   "price_minor",
                               "currency", "billing_period", "source",  "notes",      "warn_days", "category"};

Result<Json> with_keys(const Json& values)
{
    // Eleven or thirteen values are refused, as is an empty array, since there is no telling which
    // one is missing or extra.
    if (values.size() != draft_keys.size())
        return fail("invalid length {}, expected struct Draft with {} elements", values.size(), draft_keys.size());
    Json object;
    for (std::size_t index = 0; index < values.size(); ++index)
        object[draft_keys.at(index)] = values[index];
    return object;
}

} // namespace

Result<Draft> Draft::deserialize(const Json& json)
{
    // The array becomes an object first, so both forms share the reads below, and the second call
    // can't come back here.
    if (json.is_array())
        return deserialize(TRY(with_keys(json)));

    Draft draft;
    TRY(json::expect_object(json, "Draft"));
    TRY(json::read(json, "id", draft.id));
    TRY(json::read_if_present(json, "kind", draft.kind));
    TRY(json::read(json, "service", draft.service));
    TRY(json::read(json, "started_on", draft.started_on));
    TRY(json::read(json, "ends_on", draft.ends_on));
    TRY(json::read(json, "price_minor", draft.price_minor));
    TRY(json::read(json, "currency", draft.currency));
    TRY(json::read(json, "billing_period", draft.billing_period));
    TRY(json::read(json, "source", draft.source));
    TRY(json::read(json, "notes", draft.notes));
    TRY(json::read(json, "warn_days", draft.warn_days));
    TRY(json::read(json, "category", draft.category));
    return draft;
}

namespace {

constexpr std::int64_t highest_price = 100'000'000;
constexpr std::uint8_t most_warn_days = 90;
constexpr std::size_t longest_notes = 2000;

/// The draft with its texts and numbers in the form in which they are stored.
Draft tidied(Draft draft)
{
    draft.service = std::string{text::trim(draft.service)};
    draft.currency = text::ascii_upper(text::trim(draft.currency));
    draft.source = std::string{text::trim(draft.source)};
    draft.notes = std::string{text::first_characters(text::trim(draft.notes), longest_notes)};
    // An unset number compares as less than any other and stays unset; 120 becomes 90.
    if (draft.warn_days > most_warn_days)
        draft.warn_days = most_warn_days;
    return draft;
}

Result<> validate(const Draft& draft)
{
    if (draft.service.empty())
        return fail("Give it a name.");
    // With no start day the comparison is false, so an end alone passes, as does an end on the
    // start day itself.
    if (draft.ends_on && draft.ends_on < draft.started_on)
        return fail(draft.kind == TrialKind::subscription ? "The next payment can't come before the last one."
                                                          : "The trial can't end before it starts.");
    if (draft.price_minor && (*draft.price_minor < 0 || *draft.price_minor > highest_price))
        return fail("That price doesn't look right.");
    if (!money::is_currency_code(draft.currency))
        return fail("Choose a currency.");
    return {};
}

store::StoreResult<Trial> record_for(store::Store& store, const Draft& draft, UtcMoment now)
{
    if (draft.id)
        return store::get_trial(store, *draft.id);
    auto trial = core::new_trial(draft.service, "Added by hand", now);
    trial.kind = draft.kind;
    return trial;
}

void fill_in(Trial& trial, const Draft& draft)
{
    // The link was found for the old name, and may be another service's.
    if (trial.service != draft.service)
        trial.cancel_url.reset();
    if (core::move_end(trial, draft.ends_on))
        trial.confidence = 1.0;
    // A blank source keeps the stored one, whereas blank notes below clear theirs.
    if (!draft.source.empty())
        trial.source = draft.source;
    if (trial.status == Status::detected)
        trial.status = Status::active;

    trial.service = draft.service;
    trial.warn_days = draft.warn_days;
    trial.started_on = draft.started_on;
    trial.price_minor = draft.price_minor;
    // A currency is stored only beside a price, though validate asks for one either way.
    trial.currency = draft.price_minor ? std::optional{draft.currency} : std::nullopt;
    trial.billing_period = draft.billing_period;
    trial.notes = draft.notes;
}

} // namespace

Result<TrialId> save_draft(store::Store& store, const Draft& draft, Now now)
{
    const auto tidy = tidied(draft);
    TRY(validate(tidy));

    auto trial = TRY(record_for(store, tidy, now.instant));
    // Has to be read before fill_in, which makes a detected record active.
    const bool confirms = trial.status == Status::detected;
    fill_in(trial, tidy);
    // When answer_yes gives an id, that is the result, and the steps below, with their save and
    // event, are skipped.
    if (confirms)
        if (const auto changed = TRY(answer_yes(store, trial, now)))
            return *changed;
    trial.category = TRY(tidy_category(store, tidy.category));
    // Comes after fill_in, as it needs the days and the status set there.
    if (trial.status == Status::active)
        core::roll_renewal(trial, now.today());
    return TRY(store::save_with_event(store, trial, draft.id ? EventKind::edited : EventKind::added, now.instant));
}

} // namespace keldora::engine
