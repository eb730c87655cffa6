/*
 * Runs the client's JSON fetch against a local server with scripted replies, and checks the
 * outcome, the pauses and the number of requests for each script. The server hands out its replies
 * in order and goes on repeating the last, so a single 503 stands for a server that stays down.
 * The clock given to the client only records pauses, so scripts that ask for long waits finish at
 * once.
 */
#include "connectors/gather.hpp"

#include "connectors/gmail/records.hpp"
#include "support/builders.hpp"
#include "support/http_server.hpp"

#include <gtest/gtest.h>

namespace keldora::test {
namespace {

using Fault = HttpReply::Fault;

/// Notes each pause in milliseconds instead of making it.
struct HastyClock final : SystemClock {
    bool sleep_for(Duration duration, std::stop_token) const override
    {
        // The ticks are microseconds: 600'000 is noted as 600.
        pauses.push_back(duration.count() / 1000);
        return true;
    }

    mutable std::vector<std::int64_t> pauses;
};

HttpReply busy(const char* retry_after)
{
    return {429, "", {{"Retry-After", retry_after}}};
}

TEST(GetJson, TriesAgainOnlyWhereThatMayHelp)
{
    const HttpReply found{.body = R"({"id":"found","more":1})"};
    const HttpReply over_quota{403, R"({"reason":"userRateLimitExceeded"})"};
    const HttpReply nothing{.fault = Fault::hang_up};
    const HttpReply down{503, "", {{"Connection", "close"}}};
    const auto unreachable = "Couldn't reach Gmail. Keldora will try again.";
    const auto unreadable = "Gmail sent something Keldora couldn't read.";
    const struct {
        std::vector<HttpReply> replies;
        std::string outcome;
        std::vector<std::int64_t> pauses;
    } cases[] = {
        {{busy("120"), busy("+7"), busy("-5"), found}, "found", {30'000, 7000, 5400}},
        {{busy("Wed, 21 Oct 2026 07:28:00 GMT"), busy("18446744073709551615"), found}, "found", {600, 30'000}},
        {{down}, "Gmail answered with an error (503).", {600, 1800, 5400}},
        {{over_quota}, unreachable, {600, 1800, 5400}},
        {{nothing}, unreachable, {600, 1800}},
        {{down, down, nothing}, unreachable, {600, 1800}},
        {{{403, "ratelimitexceeded"}}, "Gmail refused access. Connect it again and allow reading email."},
        {{{401}}, "Sign in to Gmail again."},
        {{{404}}, "gone"},
        {{{410}}, "gone"},
        {{{302, "", {{"Location", "/elsewhere"}}}}, "Gmail answered with an error (302)."},
        {{{.body = "<html>"}}, unreadable},
        {{{.body = "{}"}}, unreadable},
        {{{.body = found.body + " ", .fault = Fault::cut_body}}, unreadable},
    };
    // Pauses follow the attempt, 600, 1800, then 5400, unless Retry-After gives whole seconds,
    // held to 30 at most. In the first row "120" becomes 30'000, "+7" becomes 7000, and "-5" is
    // not accepted, so the third step, 5400, applies.
    for (const auto& [replies, outcome, pauses] : cases) {
        const HttpServer server{HttpServer::in_turn(replies)};
        const HastyClock clock;
        const auto got = gather::Client{"Gmail", {clock}}.get_json<gmail::Id>(server.url(), "token", {});

        // A 404 or 410 counts as success without a value, which shows here as "gone".
        EXPECT_EQ(got ? got->value_or(gmail::Id{"gone"}).id : error_of(got), outcome);
        EXPECT_EQ(clock.pauses, pauses) << outcome;
        EXPECT_EQ(server.requests().size(), pauses.size() + 1) << outcome;
    }
}

} // namespace
} // namespace keldora::test
