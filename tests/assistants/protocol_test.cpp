/*
 * Gives JSON-RPC lines to `Protocol` and compares its replies as text. `answer` takes a single
 * line, and `serve` does the same for a stream. Tool calls are passed to the function given at
 * construction, so tests that make none hand in a null one. The client's name is remembered from
 * `initialize` for later calls, which makes the order of the requests matter there.
 */
#include "assistants/protocol.hpp"

#include <gmock/gmock.h>

#include <sstream>

namespace keldora::test {
namespace {

using assistants::Protocol;
using testing::HasSubstr;

TEST(Protocol, AnswersRequestsAndNothingElse)
{
    const std::string not_json = R"({"error":{"code":-32700,"message":"That isn't JSON"},"id":null,"jsonrpc":"2.0"})";
    // No value means that no reply is sent. An id of null is treated like a missing one, while
    // false is an id and gets its answer. A carriage return at the end does no harm. The long row
    // of brackets would exhaust the stack of a parser that calls itself once for each.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {R"({"jsonrpc":"2.0","id":7,"method":"ping"})"
         "\r",
         R"({"id":7,"jsonrpc":"2.0","result":{}})"},
        {R"({"id":false,"method":3})",
         R"({"error":{"code":-32601,"message":"Keldora doesn't know that method"},"id":false,"jsonrpc":"2.0"})"},
        {R"({"id":null,"method":"ping"})", std::nullopt},
        {"[1]", std::nullopt},
        {"  ", std::nullopt},
        {R"({"a":1} x)", not_json},
        {std::string(100'000, '['), not_json},
    };
    Protocol protocol{nullptr};
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(protocol.answer(line), expected) << line.substr(0, 50);
}

TEST(Protocol, RefusesALineLongerThanTheSocketCarriesAndGoesOn)
{
    // 16 MiB, or 16,777,216 bytes. A line of exactly that length is still read, and being blank it
    // gets no reply; one byte more is refused. The rest of the refused line has to be skipped for
    // the last ping to be understood, which is answered although no newline ends it.
    constexpr std::size_t longest = 16 << 20;
    const std::string ping = R"({"id":1,"method":"ping"})";
    std::istringstream input{ping + "\n" + std::string(longest, ' ') + "\n" + std::string(longest + 1, '[') + "\n" +
                             ping};
    std::ostringstream output;
    Protocol{nullptr}.serve(input, output);

    const std::string pong = R"({"id":1,"jsonrpc":"2.0","result":{}})";
    EXPECT_EQ(output.str(),
              pong + "\n" +
                  R"({"error":{"code":-32700,"message":"That message is too long"},"id":null,"jsonrpc":"2.0"})" + "\n" +
                  pong + "\n");
}

TEST(Protocol, AgreesOnAVersionAndPassesTheClientsNameOn)
{
    std::string forwarded;
    // Hands the request back as if it were the reply, since only what was forwarded matters here.
    Protocol protocol{[&](std::string request) -> Result<std::string> { return forwarded = std::move(request); }};
    EXPECT_THAT(*protocol.answer(R"({"id":1,"method":"initialize","params":)"
                                 R"({"protocolVersion":"2024-11-05","clientInfo":{"name":"cli","title":"Claude"}}})"),
                HasSubstr(R"("protocolVersion":"2024-11-05")"));
    // A client that names no version is offered this one, whereas the client above got back the
    // version it asked for.
    EXPECT_THAT(*protocol.answer(R"({"id":2,"method":"initialize"})"), HasSubstr(R"("protocolVersion":"2025-06-18")"));

    // The second `initialize` named no client, yet the call still carries the name from the first.
    // It is the title, Claude, and not the shorter `cli`.
    std::ignore = protocol.answer(R"({"id":3,"method":"tools/call","params":{"name":"x","arguments":{"b":1,"a":2}}})");
    EXPECT_EQ(forwarded, R"({"tool":"x","who":"Claude","with":{"a":2,"b":1}})");
}

TEST(Protocol, ReportsAFailedCallAsTheToolsResult)
{
    // An error wins over `done` when both are there, and an empty reply means that the application
    // went away. Each failure comes as a result marked with isError, not as a JSON-RPC error.
    const std::pair<Result<std::string>, std::string_view> cases[] = {
        {R"({"done":{"id":3}})", R"("text":"{\"id\":3}","type":"text"}],"isError":false)"},
        {R"({"error":"No.","done":1})", R"("text":"No.","type":"text"}],"isError":true)"},
        {"", R"("text":"Keldora closed before it answered.","type":"text"}],"isError":true)"},
        {fail("Timed out"), R"("text":"Timed out","type":"text"}],"isError":true)"},
    };
    for (const auto& row : cases) {
        Protocol protocol{[&](const std::string&) { return row.first; }};
        EXPECT_THAT(*protocol.answer(R"({"id":1,"method":"tools/call"})"), HasSubstr(row.second));
    }
}

} // namespace
} // namespace keldora::test
