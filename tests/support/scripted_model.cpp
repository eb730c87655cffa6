/*
 * Plays a language model over HTTP: the server hands each request to `reply_to`, which lists one
 * model or asks the script and wraps its answer as a chat completion. The requests that the server
 * has kept are what `chats` reads back afterwards.
 */
#include "support/scripted_model.hpp"

namespace keldora::test {
namespace {

constexpr std::string_view chat_path = "/v1/chat/completions";

HttpReply reply_to(const HttpRequest& request, const ScriptedModel::Script& script)
{
    if (request.method == "GET" && request.path == "/v1/models")
        return {.body = R"({"object":"list","data":[{"id":"scripted","object":"model"}]})"};
    if (request.method != "POST" || request.path != chat_path)
        return {.status = 404};

    Json chat = Json::parse(request.body);
    // The schema's name serves as the question, and the last message as the prompt.
    const Json answer = script(chat["response_format"]["json_schema"]["name"], chat["messages"].back()["content"]);
    if (answer.is_null())
        return {.status = 500, .body = R"({"error":{"message":"the context is full"}})"};
    // The answer travels as JSON text inside a JSON string, so it is written twice: {"kind":"x"}
    // becomes "{\"kind\":\"x\"}".
    const Json choice{{"index", 0}, {"message", {{"role", "assistant"}, {"content", json::write(answer)}}}};
    return {.body = json::write({{"object", "chat.completion"}, {"choices", Json::array({choice})}})};
}

} // namespace

// `server_` is declared before `address_`, so the URL exists when the variable is set, and the
// variable is restored before the server goes.
ScriptedModel::ScriptedModel(Script script)
    : server_{[script = std::move(script)](const HttpRequest& request) { return reply_to(request, script); }}
{}

ScriptedModel::Script ScriptedModel::always(Json sorting, Json standing, Json facts)
{
    // Copies are captured because the script outlives this call. An answer left at its default is
    // null, so asking for it gets status 500.
    return [=](const std::string& question, const std::string&) {
        return question == "Sorting" ? sorting : question == "Standing" ? standing : facts;
    };
}

Json ScriptedModel::signed_up(bool already)
{
    return {{"words", "Welcome"},
            {"stands", already ? "already signed up: it is running for them now"
                               : "not signed up: the email wants them to start, buy or upgrade"}};
}

Json ScriptedModel::facts(std::string_view first_charge, double price, std::string_view currency)
{
    return {{"firstCharge", first_charge}, {"price", price}, {"currency", currency}, {"period", "monthly"}};
}

std::vector<Json> ScriptedModel::chats() const
{
    std::vector<Json> chats;
    for (const auto& request : server_.requests())
        if (request.path == chat_path)
            chats.push_back(Json::parse(request.body));
    return chats;
}

} // namespace keldora::test
