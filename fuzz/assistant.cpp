// An assistant's lines, through the protocol and the tools to the store.

#include "assistants/protocol.hpp"
#include "assistants/tools.hpp"
#include "base/json.hpp"
#include "base/text.hpp"
#include "connectors/secrets.hpp"
#include "core/demo.hpp"
#include "engine/engine.hpp"
#include "engine/opening.hpp"
#include "fuzzer.hpp"

// Feeds the input line by line to one protocol over one demo store, so a later line meets whatever
// the earlier ones have stored.
void keldora::fuzz(std::string_view input)
{
    const FixedClock clock{demo::now};
    connectors::MemorySecrets secrets;
    engine::Engine engine{engine::open_demo_store().value(), {.clock = clock, .secrets = secrets}};

    // A request that is not JSON, or a tool call that fails, goes back to the protocol as an error
    // through TRY and does not end the run.
    assistants::Protocol protocol{[&](const std::string& request) -> Result<std::string> {
        const auto outcome = TRY(assistants::call_tool(engine, TRY(json::parse(request))));
        return json::write({{"done", outcome.result}});
    }};
    for (const auto line : text::split(input, '\n'))
        if (const auto answer = protocol.answer(line))
            require(Json::accept(*answer) && !text::contains(text::trim_end(*answer), "\n"),
                    "an answer is one line of JSON");
    require(engine.ui_state().has_value(), "what was stored can be read again");
}
