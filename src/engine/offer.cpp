/*
 * Carries an offer to and from JSON under the same nine keys, and works out its end day and the
 * words of its notification. Reading stops at the first key that fails and returns that error. It
 * checks no ranges: is_usable in the feed's code does that afterwards.
 */
#include "engine/offer.hpp"

#include "base/json.hpp"

namespace keldora::engine {

Result<Offer> Offer::deserialize(const Json& json)
{
    Offer offer;
    TRY(json::expect_object(json, "Offer"));
    TRY(json::read(json, "id", offer.id));
    TRY(json::read(json, "service", offer.service));
    TRY(json::read(json, "count", offer.count));
    TRY(json::read(json, "unit", offer.unit));
    TRY(json::read(json, "url", offer.url));
    TRY(json::read(json, "opened", offer.opened));
    TRY(json::read(json, "price_minor", offer.price_minor));
    TRY(json::read(json, "currency", offer.currency));
    TRY(json::read(json, "period", offer.period));
    return offer;
}

void to_json(Json& json, const Offer& offer)
{
    json["id"] = offer.id;
    json["service"] = offer.service;
    json["count"] = offer.count;
    json["unit"] = offer.unit;
    json["url"] = offer.url;
    json["opened"] = offer.opened;
    json["price_minor"] = offer.price_minor;
    json["currency"] = offer.currency;
    json["period"] = offer.period;
}

namespace offers {
namespace {

/// "14 days" or "1 month".
std::string length_text(const Offer& offer)
{
    return fmt::format("{} {}{}", offer.count, name_of(offer.unit), offer.count == 1 ? "" : "s");
}

} // namespace

std::optional<Day> end_day(const Offer& offer, Day start)
{
    // Months differ in length, so they can't be turned into a fixed number of days as weeks can.
    if (offer.unit == OfferUnit::month)
        return add_months(start, offer.count);
    // Widened before multiplying, so that a large count can't wrap in 32 bits. Two weeks give 2 *
    // 7 = 14 days.
    return add_days(start, std::int64_t{offer.count} * (offer.unit == OfferUnit::week ? 7 : 1));
}

Announcement announcement(std::span<const Offer> fresh)
{
    // Taking the front needs at least one offer.
    const auto first = fmt::format("{} is free for {}", fresh.front().service, length_text(fresh.front()));
    if (fresh.size() == 1)
        return {first, "Open Keldora to start it. You’ll be reminded before it charges."};
    // Three offers give "3 new trials to try", and the body names the first alone.
    return {fmt::format("{} new trials to try", fresh.size()), first + ". The others are in Keldora."};
}

} // namespace offers
} // namespace keldora::engine
