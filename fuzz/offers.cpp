// The offers feed, through to what the pages show and the trials that the user starts.

#include "connectors/secrets.hpp"
#include "core/demo.hpp"
#include "engine/offer_feed.hpp"
#include "engine/opening.hpp"
#include "fuzzer.hpp"

void keldora::fuzz(std::string_view input)
{
    // A feed that can't be read, or that holds no offer, ends the run here, before a store is made
    // for it.
    const auto feed = engine::offers::read_feed(input);
    if (!feed || feed->empty())
        return;
    std::ignore = engine::offers::announcement(*feed);

    const FixedClock clock{demo::now};
    connectors::MemorySecrets secrets;
    engine::Engine engine{engine::open_demo_store().value(), {.clock = clock, .secrets = secrets}};
    Settings settings;
    settings.offers = true;
    engine.save_settings(settings).value();
    require(engine.replace_offers(*feed).has_value(), "the offers can be stored");
    // Starting an offer may fail, so its result is dropped. What counts is that the state can
    // still be built afterwards, with the feed and all these starts behind it.
    for (const engine::Offer& offer : *feed) {
        require(offer.url.starts_with("https://"), "an offer opens only a web page");
        std::ignore = engine.offer_started(offer.id);
    }
    require(engine.ui_state().has_value(), "what was stored can be read again");
}
