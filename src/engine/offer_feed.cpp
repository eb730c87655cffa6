/*
 * Fetches the offers in a background task and hands the usable ones to the engine in place of its
 * list. refresh_daily claims the day before the task starts, so that a second call can't start
 * another fetch meanwhile. A failed download gives the claim back; a failure to store is logged
 * and keeps it.
 */
#include "engine/offer_feed.hpp"

#include "base/json.hpp"
#include "base/log.hpp"
#include "base/text.hpp"
#include "core/money.hpp"

namespace keldora::engine {
namespace {

constexpr Days between_fetches{1};
constexpr std::size_t largest_feed = 200'000;
constexpr std::size_t most_entries = 50;
constexpr std::chrono::seconds feed_time_limit{20};

bool is_plain_text(std::string_view words, std::size_t most_characters)
{
    // Text with a control character in it differs from its stripped copy and is refused, as is
    // blank text.
    return text::replace_controls(words, "") == words && !text::trim(words).empty() &&
           text::count_characters(words) <= most_characters;
}

bool has_whole_price_or_none(const Offer& offer)
{
    // The three stand or fall together: a price without a currency or period makes the offer
    // unusable.
    if (!offer.price_minor || !offer.currency || !offer.period)
        return !offer.price_minor && !offer.currency && !offer.period;
    return *offer.price_minor >= 1 && *offer.price_minor <= 10'000'000 && money::is_currency_code(*offer.currency);
}

bool is_usable(const Offer& offer)
{
    return offer.id > 0 && is_plain_text(offer.service, 60) && is_plain_text(offer.url, 500) &&
           offer.url.starts_with("https://") && offer.count >= 1 && offer.count <= 366 &&
           has_whole_price_or_none(offer);
}

Result<std::vector<Offer>> download(const http::Client& client, const std::string& address, const std::stop_token& stop)
{
    const http::Request request{.url = address,
                                .time_limit = feed_time_limit,
                                // A slow connection may take all of the request's time: the feed can wait.
                                .connect_limit = feed_time_limit,
                                .body_limit = largest_feed,
                                .redirects = http::Redirects::https_only};
    const auto response = TRY(client.send(request, stop));
    // Checked before the body, so that an error status is what gets reported. Other statuses go on
    // to the parser.
    if (response.status >= 400 && response.status <= 599)
        return fail("status {}", response.status);
    return offers::read_feed(TRY(response.body));
}

} // namespace

Result<std::vector<Offer>> offers::read_feed(std::string_view body)
{
    // A body that isn't JSON, or has no "offers" list, fails as a whole; a bad entry is merely
    // left out below.
    auto entries = TRY(json::field<std::vector<Json>>(TRY(json::parse(body)), "offers"));
    // The cut comes before the check, so bad entries use up places: of 60 entries with 5 bad among
    // the first 50, 45 remain.
    entries.resize(std::min(entries.size(), most_entries));

    std::vector<Offer> usable;
    for (const Json& entry : entries)
        if (auto offer = Offer::deserialize(entry); offer && is_usable(*offer))
            usable.push_back(std::move(*offer));
    return usable;
}

bool OfferFeed::refresh_daily()
{
    // The claim comes last because it records the time: made earlier, it would use up the day even
    // with offers switched off.
    if (engine_.is_demo() || !address_ || !engine_.settings().offers || !claim_check())
        return false;
    return tasks_.start("offers", [this](const std::stop_token& stop) { fetch(stop); });
}

void OfferFeed::forget_last_check()
{
    const std::scoped_lock lock{mutex_};
    last_check_.reset();
}

void OfferFeed::stop()
{
    // Asked to stop first, or the join could wait out the whole download.
    tasks_.request_stop();
    tasks_.join();
}

bool OfferFeed::claim_check()
{
    const auto now = engine_.clock().utc_now();
    const std::scoped_lock lock{mutex_};
    // Test and claim share one lock, so two callers can't both pass. After a claim at 09:00, a
    // call at 08:59 the next day is refused and one at 09:00 passes.
    if (last_check_ && now - *last_check_ < between_fetches)
        return false;
    last_check_ = now;
    return true;
}

void OfferFeed::fetch(const std::stop_token& stop)
{
    // Being offline is nothing to report. The last good list stays, and the next pass tries again.
    if (!address_)
        return;
    // A feed that can't be parsed counts as failed too and leaves the engine's offers alone, while
    // a readable feed with no usable entry replaces them with none.
    const auto feed = download(client_, *address_, stop);
    if (!feed)
        forget_last_check();
    else if (const auto stored = engine_.replace_offers(*feed); !stored)
        base::log_line("offers", stored.error());
}

} // namespace keldora::engine
