#include "app/commands/channel.hpp"

#include "app/commands/commands.hpp"
#include "base/log.hpp"
#include "base/text.hpp"
#include "engine/state_text.hpp"
#include "engine/ui_state.hpp"

namespace keldora::app::channel {
namespace {

using CallId = std::int64_t;

/// Without a "<", no text from mail can close a script element, wherever the script ends up.
std::string literal(const std::string& written)
{
    return text::replace_all(written, "<", "\\u003c");
}

std::string literal(const Json& value)
{
    return literal(json::write(value));
}

// Every script to a page is a plain call of a function on one JSON value, a form that WebKit reads as JSON. Any other
// form, such as an optional call, is compiled as a program, and a state of 20,000 records compiled so left the page
// 25 MB larger. A message that comes before the page's script has made the function is lost, as it always was.
std::string delivery(const Json& message)
{
    return fmt::format("window.__KELDORA_RECEIVE__({});", literal(message));
}

std::string answer_script(CallId id, const Commands::WrittenAnswer& answer)
{
    if (!answer)
        return delivery(Json{{"id", id}, {"error", answer.error()}});
    // Written around the answer, which may be the whole state, rather than through a message that holds it.
    return fmt::format(R"(window.__KELDORA_RECEIVE__({{"id":{},"result":{}}});)", id, literal(*answer));
}

/// A page can write what our reader refuses, such as half an emoji, and still needs its answer.
std::optional<CallId> id_of_unreadable(std::string_view message)
{
    constexpr std::string_view opening = R"({"id":)";
    if (!message.starts_with(opening))
        return std::nullopt;
    message.remove_prefix(opening.size());
    return text::parse_number<CallId>(message.substr(0, message.find(',')));
}

Result<> dispatch(const Commands& commands, std::string_view message, const Send& send)
{
    const auto call = TRY(json::parse(message));
    const auto id = TRY(json::field<CallId>(call, "id"));
    const auto name = TRY(json::field<std::string>(call, "command"));
    commands.call_written(name, json::member(call, "args"),
                          [id, send](const Commands::WrittenAnswer& answer) { send(answer_script(id, answer)); });
    return {};
}

} // namespace

void receive(const Commands& commands, std::string_view message, Send send)
{
    const auto dispatched = dispatch(commands, message, send);
    if (dispatched)
        return;
    if (const auto id = id_of_unreadable(message))
        send(answer_script(*id, fail("Keldora couldn't read that: {}", dispatched.error())));
    else
        base::log_line("pages", "a call without an id was dropped");
}

std::string event_script(std::string_view event, const Json& payload)
{
    // Written around the payload rather than through a message that holds it: a copy of a state with
    // thousands of records costs more than writing it.
    return fmt::format(R"(window.__KELDORA_RECEIVE__({{"event":{},"payload":{}}});)", literal(Json(event)),
                       literal(payload));
}

std::string first_state_script(const engine::UiState& state, std::int64_t version)
{
    return fmt::format("window.__KELDORA_FIRST__ = {}; window.__KELDORA_FIRST_VERSION__ = {};",
                       literal(engine::state_text(state)), version);
}

} // namespace keldora::app::channel
