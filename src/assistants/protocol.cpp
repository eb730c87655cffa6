/*
 * Reads JSON-RPC messages line by line and writes one answer line for each that needs one. serve
 * bounds and checks the input, answer parses a line and picks out its id, and result_of chooses
 * the method. Just tools/call goes through forward_ to the application. An initialize message sets
 * who_, which later tool calls send along, so it has to come first for the client's name to be
 * known.
 */
#include "assistants/protocol.hpp"

#include "assistants/embedded.hpp"
#include "base/text.hpp"
#include "base/version.hpp"

namespace keldora::assistants {
namespace {

constexpr auto newest_version = "2025-06-18";
constexpr int parse_error = -32700;
constexpr int method_not_found = -32601;
/// As much as the socket to the application carries.
constexpr std::size_t longest_line = 16 << 20;

struct InputLine {
    std::string text;
    bool is_too_long = false;
};

/// None at the end of the input. What is past `longest_line` is read and dropped.
std::optional<InputLine> next_line(std::istream& input)
{
    std::streambuf& buffer = *input.rdbuf();
    InputLine line;
    // `any` tells a last line without a newline, which still counts, from an input that has ended:
    // "a\nb" gives "a", then "b", then none.
    for (bool any = false;; any = true) {
        const auto character = buffer.sbumpc();
        if (character == std::char_traits<char>::eof())
            return any ? std::optional{std::move(line)} : std::nullopt;
        if (character == '\n')
            return line;
        // Reading on to the newline keeps the rest of a long line from being taken for the next
        // message.
        if (line.text.size() < longest_line)
            line.text.push_back(static_cast<char>(character));
        else
            line.is_too_long = true;
    }
}

std::string line_of(const Json& message)
{
    return json::write(json::sorted(message));
}

std::string response(const Json& id, const char* key, const Json& value)
{
    return line_of({{"jsonrpc", "2.0"}, {"id", id}, {key, value}});
}

std::string refusal(const Json& id, int code, const char* message)
{
    return response(id, "error", {{"code", code}, {"message", message}});
}

/// A tool that fails is no error of the protocol: the assistant is meant to read why.
Json tool_result(const Result<std::string>& outcome)
{
    const Json content{{"type", "text"}, {"text", outcome ? *outcome : outcome.error()}};
    return {{"content", Json::array({content})}, {"isError", !outcome}};
}

} // namespace

std::optional<std::string> Protocol::answer(std::string_view line)
{
    if (text::trim(line).empty())
        return std::nullopt;
    const auto message = json::parse(line);
    if (!message)
        return refusal(nullptr, parse_error, "That isn't JSON");

    const Json& id = json::member(*message, "id");
    // A missing id reads as null. Such a message is dropped before result_of, so its method has no
    // effect, not even tools/call.
    if (id.is_null())
        return std::nullopt;
    const auto method = json::field<std::string>(*message, "method").value_or("");
    const auto result = result_of(method, json::member(*message, "params"));
    return result ? response(id, "result", *result) : refusal(id, method_not_found, "Keldora doesn't know that method");
}

void Protocol::serve(std::istream& input, std::ostream& output)
{
    // A line that is too long skips the UTF-8 check, since the cut may fall inside a character. It
    // gets a refusal and serving goes on, while invalid UTF-8 ends the loop.
    const auto readable = [](const InputLine& line) { return line.is_too_long || text::is_valid_utf8(line.text); };
    for (auto line = next_line(input); output && line && readable(*line); line = next_line(input)) {
        const auto answer =
            line->is_too_long ? refusal(nullptr, parse_error, "That message is too long") : this->answer(line->text);
        // Flushed at once, as the client may wait for this answer before it sends more.
        if (answer)
            output << *answer << '\n' << std::flush;
    }
}

std::optional<Json> Protocol::result_of(std::string_view method, const Json& params)
{
    if (method == "ping")
        return Json::object();
    if (method == "initialize")
        return initialize(params);
    if (method == "tools/list")
        return Json{{"tools", tools()}};
    if (method == "tools/call")
        return tool_result(call(params));
    return std::nullopt;
}

Json Protocol::initialize(const Json& params)
{
    const Json& client = json::member(params, "clientInfo");
    // The title is preferred to the name; with neither, who_ stays as it was.
    who_ = json::field<std::string>(client, "title").value_or(json::field<std::string>(client, "name").value_or(who_));

    const auto wanted = json::field<std::string>(params, "protocolVersion").value_or("");
    // Either of the two older versions is given back as asked; any other wish, or none, is
    // answered with newest_version.
    return {{"protocolVersion", text::is_one_of(wanted, {"2024-11-05", "2025-03-26"}) ? wanted : newest_version},
            {"capabilities", {{"tools", Json::object()}}},
            {"serverInfo", {{"name", "keldora"}, {"title", "Keldora"}, {"version", base::version()}}},
            {"instructions", text::trim(embedded::instructions())}};
}

Result<std::string> Protocol::call(const Json& params)
{
    const Json request{
        {"tool", json::member(params, "name")}, {"with", json::member(params, "arguments")}, {"who", who_}};
    // A failed forward returns here with its own message, which tool_result turns into text with
    // isError set.
    const auto reply = json::parse(TRY(forward_(line_of(request))));
    if (!reply)
        return fail("Keldora closed before it answered.");
    if (const auto error = json::field<std::string>(*reply, "error"))
        return fail(*error);
    return line_of(json::member(*reply, "done"));
}

} // namespace keldora::assistants
