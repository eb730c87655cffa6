#pragma once

/// The free trials that Keldora's maker suggests, and the words for them.

#include "base/result.hpp"
#include "core/trial.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace keldora::engine {

/// The feed's own number; a newer offer has a higher one.
using OfferId = std::int64_t;

enum class OfferUnit { day, week, month };

constexpr Names<3> names(OfferUnit)
{
    return {"day", "week", "month"};
}

struct Offer {
    OfferId id = 0;
    std::string service;
    std::uint32_t count = 0; ///< How many `unit`s are free.
    OfferUnit unit = OfferUnit::day;
    std::string url;
    Day opened;
    std::optional<std::int64_t> price_minor; ///< What it charges afterwards.
    std::optional<std::string> currency;
    std::optional<BillingPeriod> period;

    [[nodiscard]] static Result<Offer> deserialize(const Json& json);

    bool operator==(const Offer&) const = default;
};

void to_json(Json& json, const Offer& offer);

namespace offers {

/// The last day of the free time, for someone who starts it on `start`.
[[nodiscard]] std::optional<Day> end_day(const Offer& offer, Day start);

struct Announcement {
    std::string title;
    std::string body;
};

/// The notification about new offers, of which there is at least one.
[[nodiscard]] Announcement announcement(std::span<const Offer> fresh);

} // namespace offers
} // namespace keldora::engine
