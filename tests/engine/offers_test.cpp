/*
 * Checks how trial offers travel from a feed's JSON through the engine to what is shown,
 * announced, started or hidden. Some tests hand a list straight to the engine; others run an
 * OfferFeed against a test server that answers in turn, and poll the shown ids because the result
 * arrives later. Time passes when a test moves the fixture's clock. Entries get distinct ids, so
 * the ids left on show tell which entries got through.
 */
#include "engine/engine_fixture.hpp"
#include "engine/offer_feed.hpp"
#include "support/http_server.hpp"

namespace keldora::test {
namespace {

engine::Offer offer(engine::OfferId id, std::string service, std::string_view opened = "2026-12-19")
{
    return {
        .id = id, .service = std::move(service), .count = 14, .url = "https://offers.example", .opened = day(opened)};
}

std::vector<engine::OfferId> ids(const std::vector<engine::Offer>& offers)
{
    std::vector<engine::OfferId> found(offers.size());
    std::ranges::transform(offers, found.begin(), &engine::Offer::id);
    return found;
}

std::string feed_of(const Json& entries)
{
    return json::write({{"offers", entries}});
}

class Offers : public EngineFixture {
protected:
    Offers() { configure({.onboarded = true, .offers = true}); }

    std::vector<engine::OfferId> shown() { return ids(state().offers); }
};

TEST(SiteUrl, IsThereOnlyForAnHttpsAddress)
{
    // Outer spaces and trailing slashes go before the path is added. A scheme without a host
    // counts as no address.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {" https://site.example/// ", "https://site.example/api/offers"},
        {"https://", {}},
        {"http://site.example", {}},
        {"", {}}};
    for (const auto& [site, expected] : cases) {
        const ScopedVariable variable{"KELDORA_SITE_URL", site};
        EXPECT_EQ(engine::offers::site_url("offers"), expected) << site;
    }
}

TEST_F(Offers, AreShownWhileRecentUnhiddenAndUntracked)
{
    add(with(trial("Spotify Family", "2027-01-01"), [](Trial& t) { t.status = Status::cancelled; }));
    add(with(trial("Miro", "2027-01-01"), [](Trial& t) { t.status = Status::dismissed; }));
    // Offers 1 and 2 sit one day apart on either side of the age limit. Offer 3 is held back by
    // the Spotify Family record even though that is cancelled, while a dismissed record, as for
    // offer 2, does not count as tracked.
    const std::vector feed{offer(1, "Old", "2026-11-18"), offer(2, "Miro", "2026-11-19"), offer(3, "Spotify"),
                           offer(4, "Hidden")};
    must(engine.replace_offers(feed));
    must(engine.offer_hide(4));
    // The same list again must neither bring back offer 4 nor count as a change: three calls, two
    // changes.
    must(engine.replace_offers(feed));
    EXPECT_THAT(shown(), ElementsAre(2));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(error_of(engine.find_offer(4)), "That offer has gone.");

    must(engine.replace_offers({}));
    must(engine.replace_offers(feed));
    EXPECT_THAT(shown(), ElementsAre(2, 4)) << "hidden only while it stays in the feed";
    configure({.offers = false});
    EXPECT_THAT(shown(), IsEmpty());
}

TEST_F(Offers, AreToldOnceAndNotInQuietHours)
{
    must(engine.replace_offers({offer(12, "Told")}));
    const auto first = engine::offers::announcement(engine.take_new_offers());
    EXPECT_EQ(first.title, "Told is free for 14 days");

    add(trial("Tracked", "2027-01-01"));
    const auto month =
        with(offer(15, "Miro"), [](engine::Offer& it) { it.count = 1, it.unit = engine::OfferUnit::month; });
    // Two of these four are new to tell. Offer 10 was not in the earlier feed, but its id lies
    // below the 12 already told, and 13 is tracked.
    must(engine.replace_offers({offer(10, "Older"), offer(13, "Tracked"), month, offer(14, "Loom")}));
    clock.jump_to(utc("2026-12-19 23:00"));
    // Asking in quiet hours must not use the offers up: the same two are still due next morning.
    EXPECT_THAT(engine.take_new_offers(), IsEmpty());

    clock.jump_to(utc("2026-12-20 09:00"));
    const auto second = engine::offers::announcement(engine.take_new_offers());
    EXPECT_EQ(second.title, "2 new trials to try");
    EXPECT_EQ(second.body, "Miro is free for 1 month. The others are in Keldora.");
    EXPECT_THAT(engine.take_new_offers(), IsEmpty());
}

TEST_F(Offers, AreFetchedDailyThenStartedAndHidden)
{
    const auto priced = with(offer(1, "Miro"), [](engine::Offer& it) {
        it.count = 2, it.unit = engine::OfferUnit::week;
        it.price_minor = 999, it.currency = "EUR", it.period = BillingPeriod::yearly;
    });
    const HttpServer server{HttpServer::in_turn(
        {{.body = feed_of(std::vector{priced, offer(2, "Loom")})}, {.body = feed_of(std::vector{offer(3, "Zoom")})}})};
    engine::OfferFeed feed{engine, server.url("/api/offers")};
    feed.refresh_daily();
    ASSERT_TRUE(eventually([&] { return shown().size() == 2; }));

    const auto started = get(must(engine.offer_started(1)));
    // Two weeks are 14 days, which from 2026-12-19 gives 2027-01-02.
    EXPECT_EQ(std::tie(started.service, started.source, started.ends_on, started.price_minor, started.billing_period),
              std::tuple("Miro", "New trials", day("2027-01-02"), 999, BillingPeriod::yearly));
    EXPECT_EQ(error_of(engine.offer_started(1)), "That offer has gone.");
    must(engine.offer_hide(2));
    EXPECT_THAT(shown(), IsEmpty());

    // One second short of a day the call returns false and fetches nothing; a second later the
    // server's second answer, offer 3, replaces the list.
    clock.advance(Days{1} - std::chrono::seconds{1});
    EXPECT_FALSE(feed.refresh_daily());
    clock.advance(std::chrono::seconds{1});
    feed.refresh_daily();
    EXPECT_TRUE(eventually([&] { return shown() == std::vector<engine::OfferId>{3}; }));
}

TEST_F(Offers, ABadAnswerChangesNothingAndIsAskedForAgain)
{
    const auto padded_to = [](std::size_t size, engine::OfferId id) {
        auto body = feed_of(std::vector{offer(id, "Miro")});
        // Spaces after the JSON leave its meaning alone, so size alone separates the refused
        // 200,001 bytes from the accepted 200,000.
        body.resize(size, ' ');
        return body;
    };
    const HttpServer elsewhere{HttpServer::in_turn({{.body = padded_to(500, 9)}})};
    // The first six answers must each be refused for a reason of their own. Those that carry an
    // offer carry id 9, as does the redirect's target, so accepting one would show 9 and end the
    // wait.
    const HttpServer server{HttpServer::in_turn({
        {.status = 500, .body = padded_to(500, 9)},
        {.body = padded_to(200'001, 9)},
        {.body = R"({"offers":[)"},
        {.body = R"({"offers":{}})"},
        {.body = padded_to(500, 9), .fault = HttpReply::Fault::cut_body},
        {.status = 302, .headers = {{"Location", elsewhere.url("/")}}},
        {.body = padded_to(200'000, 2)},
    })};
    must(engine.replace_offers({offer(1, "Loom")}));

    engine::OfferFeed feed{engine, server.url("/api/offers")};
    // The test does not move the clock, so a failed fetch must leave the day's turn unused for the
    // next poll to try again.
    EXPECT_TRUE(eventually([&] { return feed.refresh_daily(), shown() != std::vector<engine::OfferId>{1}; }));
    EXPECT_THAT(shown(), ElementsAre(2));
    EXPECT_EQ(server.requests().size(), 7);
}

TEST_F(Offers, OnlySoundEntriesAmongTheFirstFiftyAreTaken)
{
    // Each row is merged over a sound entry, so these eleven rows spoil entries 1 to 11 and no
    // others.
    const Json faults[] = {
        {{"id", 0}},
        {{"service", " "}},
        {{"service", std::string(61, 'x')}},
        {{"service", "Next\u0085line"}},
        {{"url", "HTTPS://offers.example"}},
        {{"url", "https://offers.example/\n"}},
        {{"count", 367}},
        {{"unit", "year"}},
        {{"price_minor", 999}},
        {{"price_minor", 999}, {"currency", "eur"}, {"period", "monthly"}},
        {{"price_minor", 0}, {"currency", "EUR"}, {"period", "monthly"}},
    };
    Json entries = Json::array();
    for (engine::OfferId id = 1; id <= 60; ++id)
        entries.push_back(offer(id, "Miro"));
    for (std::size_t index = 0; index < std::size(faults); ++index)
        entries[index].update(faults[index]);

    const HttpServer server{HttpServer::in_turn({{.body = feed_of(entries)}})};
    engine::OfferFeed feed{engine, server.url("/")};
    feed.refresh_daily();
    ASSERT_TRUE(eventually([&] { return !shown().empty(); }));
    // The cut at fifty comes before spoiled entries are dropped. The other way round, the 49 sound
    // entries from 12 to 60 would all be shown.
    EXPECT_EQ(shown().front(), 12);
    EXPECT_EQ(shown().back(), 50);
}

} // namespace
} // namespace keldora::test
