/*
 * Keeps the offers of a feed in one stored document, together with the ids that the user has
 * hidden and the highest id already told. `replace` brings in a new feed, `visible` filters it for
 * display, and `find`, `start` and `take_new` build on that filter, so they agree on which offers
 * still stand. Changes to the document are made by loading it whole, altering it and saving it
 * whole.
 */
#include "engine/kept_offers.hpp"

#include "core/reminders.hpp"
#include "engine/by_service.hpp"
#include "store/documents.hpp"
#include "store/events.hpp"
#include "store/trials.hpp"

#include <algorithm>

namespace keldora::engine::offers {
namespace {

constexpr auto key = "offers";
// The last day counts: an offer opened on 1 June is still shown on 1 July, 30 days later, and is
// gone on 2 July.
constexpr Days shown_for{30};

struct Kept {
    std::vector<Offer> list;
    OfferId told = 0; ///< The highest id that the user has been told of, or that was passed over.
    std::vector<OfferId> hidden;

    static Result<Kept> deserialize(const Json& json)
    {
        Kept kept;
        TRY(json::expect_object(json, "Kept"));
        // Fields that are absent keep their defaults, so a document with only a list reads as
        // nothing told and nothing hidden.
        TRY(json::read_if_present(json, "list", kept.list));
        TRY(json::read_if_present(json, "told", kept.told));
        TRY(json::read_if_present(json, "hidden", kept.hidden));
        return kept;
    }

    [[nodiscard]] bool hides(OfferId id) const { return std::ranges::count(hidden, id) > 0; }
};

store::StoreResult<Kept> load(store::Store& store)
{
    return store::load_document<Kept>(store, key);
}

store::StoreResult<> save(store::Store& store, const Kept& kept)
{
    return store::save_document(store, key, {{"list", kept.list}, {"told", kept.told}, {"hidden", kept.hidden}});
}

// A dismissed record doesn't count, so the offer may show again once all records of its service
// are dismissed.
bool is_tracked(const Offer& offer, const RecordsByService& records)
{
    return std::ranges::any_of(records.of(offer.service),
                               [](const Trial& record) { return record.status != Status::dismissed; });
}

} // namespace

store::StoreResult<std::vector<Offer>> visible(store::Store& store, Day today)
{
    if (!TRY(store::load_settings(store)).offers)
        return {};
    auto kept = TRY(load(store));
    std::erase_if(kept.list,
                  [&](const Offer& offer) { return today - offer.opened > shown_for || kept.hides(offer.id); });
    // Every state asks, and with no offer left there is no need to go through thousands of records.
    if (kept.list.empty())
        return {};
    const RecordsByService records(TRY(store::list_trials(store)));
    std::erase_if(kept.list, [&](const Offer& offer) { return is_tracked(offer, records); });
    return std::move(kept.list);
}

// An offer that has since been hidden, outlived its days or become tracked fails here too, even
// though its id is still in the stored list.
Result<Offer> find(store::Store& store, OfferId id, Day today)
{
    for (const Offer& offer : TRY(visible(store, today)))
        if (offer.id == id)
            return offer;
    return fail("That offer has gone.");
}

Result<TrialId> start(store::Store& store, OfferId id, Now now)
{
    const auto offer = TRY(find(store, id, now.today()));
    auto trial = core::new_trial(offer.service, "New trials", now.instant);
    trial.started_on = now.today();
    trial.ends_on = end_day(offer, now.today());
    trial.price_minor = offer.price_minor;
    trial.currency = offer.currency;
    trial.billing_period = offer.period.value_or(BillingPeriod::monthly);
    // Below a hand-made record's, so that the service's own mail may correct the end day.
    trial.confidence = 0.9;

    trial.id = TRY(store::save_trial(store, trial));
    TRY(store::insert_event(store, trial.id, EventKind::added, now.instant, Json::object()));
    return trial.id;
}

store::StoreResult<> hide(store::Store& store, OfferId id)
{
    auto kept = TRY(load(store));
    if (!kept.hides(id))
        kept.hidden.push_back(id);
    return save(store, kept);
}

store::StoreResult<bool> replace(store::Store& store, const std::vector<Offer>& feed)
{
    auto kept = TRY(load(store));
    if (kept.list == feed)
        return false;
    kept.list = feed;
    // Hidden ids that the feed has dropped are forgotten, so the list can't grow for ever: with 4
    // and 7 hidden, a feed of 7 and 9 leaves only 7.
    std::erase_if(kept.hidden, [&](OfferId id) { return std::ranges::count(feed, id, &Offer::id) == 0; });
    TRY(save(store, kept));
    return true;
}

store::StoreResult<std::vector<Offer>> take_new(store::Store& store, LocalMoment now)
{
    const auto settings = TRY(store::load_settings(store));
    // Leaves before `told` moves, so offers that arrive in quiet hours are still new at a later
    // call.
    if (!settings.onboarded || !settings.offers || reminders::is_quiet(settings, time_of(now)))
        return {};
    auto kept = TRY(load(store));
    const OfferId newest = kept.list.empty() ? 0 : std::ranges::max_element(kept.list, {}, &Offer::id)->id;
    if (newest <= kept.told)
        return {};

    auto fresh = TRY(visible(store, day_of(now)));
    std::erase_if(fresh, [&](const Offer& offer) { return offer.id <= kept.told; });
    // Set from the whole list, not just the visible part. With `told` at 5 and offers 4, 6 and 8,
    // of which 6 is tracked, only 8 is returned and `told` becomes 8; 6 is passed over for good.
    kept.told = newest;
    TRY(save(store, kept));
    return fresh;
}

} // namespace keldora::engine::offers
