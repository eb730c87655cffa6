#include "helper/model/model_server.hpp"

#include "base/glib.hpp"
#include "base/json.hpp"
#include "base/text.hpp"
#include "helper/errors.hpp"

#include <algorithm>

namespace keldora::helper {
namespace {

constexpr std::chrono::seconds status_limit{5};
/// The application loses patience long before. This only ends a helper that it has left behind.
constexpr std::chrono::minutes answer_limit{2};
constexpr std::size_t body_limit = 1 << 20;

constexpr int still_loading = 503;

/// Put together anew from the parts that were checked, so that no other reader can see another host in it.
std::optional<std::string> loopback_base(const std::string& address)
{
    const Handle<GUri, g_uri_unref> uri{g_uri_parse(address.c_str(), G_URI_FLAGS_ENCODED, nullptr)};
    const char* const host = uri ? g_uri_get_host(uri.get()) : nullptr;
    if (!host || !connectors::is_loopback(host) || !text::is_one_of(g_uri_get_scheme(uri.get()), {"http", "https"}))
        return std::nullopt;

    const auto given = text::strip(g_uri_get_path(uri.get()), "/");
    const auto path = fmt::format("/{}", given.empty() ? "v1" : given);
    const glib::String base{g_uri_join(G_URI_FLAGS_ENCODED, g_uri_get_scheme(uri.get()), nullptr, host,
                                       g_uri_get_port(uri.get()), path.c_str(), nullptr, nullptr)};
    return base.get();
}

Json schema_of(const Question& question)
{
    Json schema{{"type", "object"}};
    for (const Field& field : question.fields) {
        Json property{{"type", field.type == Field::Type::number ? "number" : "string"},
                      {"description", field.description}};
        if (!field.any_of.empty())
            property["enum"] = field.any_of;
        schema["properties"][field.name] = std::move(property);
        schema["required"].push_back(field.name);
    }
    schema["additionalProperties"] = false;
    return schema;
}

Json chat_request(const std::string& model, const Question& question, std::string_view prompt)
{
    // Servers use the schema to limit what the model can write, but don't show it to the model.
    const Json schema = schema_of(question);
    const auto system =
        fmt::format("{}\n\nAnswer in JSON, by this schema: {}", question.instructions, json::write(schema));
    Json request{
        {"messages", {{{"role", "system"}, {"content", system}}, {{"role", "user"}, {"content", prompt}}}},
        {"response_format",
         {{"type", "json_schema"}, {"json_schema", {{"name", question.name}, {"strict", true}, {"schema", schema}}}}},
        {"temperature", 0},
        {"stream", false},
    };
    if (!model.empty())
        request["model"] = model;
    return request;
}

Result<Json> answer_in(std::string_view completion)
{
    const auto choices = TRY(json::field<std::vector<Json>>(TRY(json::parse(completion)), "choices"));
    if (choices.empty())
        return fail("no choice");
    return json::parse(TRY(json::field<std::string>(json::member(choices.front(), "message"), "content")));
}

bool fits(const Json& value, const Field& field)
{
    if (field.type == Field::Type::number)
        return value.is_number();
    return value.is_string() &&
           (field.any_of.empty() || std::ranges::count(field.any_of, value.get<std::string>()) > 0);
}

} // namespace

ModelServer::ModelServer(const std::string& address, std::string model)
    : base_{loopback_base(address)}, model_{std::move(model)}
{}

Availability ModelServer::availability() const
{
    if (!base_)
        return Availability::unsupported;
    const auto response =
        client_.send({.url = *base_ + "/models", .time_limit = status_limit, .body_limit = body_limit}, {});
    if (!response)
        return Availability::off;
    if (response->status == still_loading)
        return Availability::downloading;
    return response->is_success() ? Availability::available : Availability::unsupported;
}

Result<Json> ModelServer::respond(const Question& question, std::string_view prompt) const
{
    if (!base_)
        return fail(errors::model_silent);
    const http::Content chat{"application/json", json::write(chat_request(model_, question, prompt))};
    const auto response = client_.send(
        {.url = *base_ + "/chat/completions", .post = chat, .time_limit = answer_limit, .body_limit = body_limit}, {});
    if (!response || !response->body)
        return fail(errors::model_silent);
    if (!response->is_success())
        return fail(errors::model_refused);

    // Not every server holds its model to the schema.
    auto answer = answer_in(*response->body);
    const auto is_answered = [&](const Field& field) { return fits(json::member(*answer, field.name), field); };
    if (!answer || !std::ranges::all_of(question.fields, is_answered))
        return fail(errors::answer_off_schema);
    return answer;
}

} // namespace keldora::helper
